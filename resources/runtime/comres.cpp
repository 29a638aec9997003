/*
 * Serves the `test` COM object, a dispatch object whose interface has no members: name lookups and
 * calls through Invoke fail with dispatch errors, while its type information is loaded from the
 * module's type library on first request and then cached. create_test builds an object, asks it
 * for the requested interface and releases its local reference. Each object adds itself to
 * g_objects while it lives.
 */
#include "comres.h"

#include <oleauto.h>

#include <new>

#include "comreg.h"
#include "unknown.h"

namespace comres {

HINSTANCE g_module;
LONG g_objects;
LONG g_locks;

namespace {

// One instance of `test`: IDispatch as `_test`, which has no members.
class Test final : public comreg::Unknown<Test, IDispatch> {
 public:
  // The constructor and destructor keep g_objects equal to the number of live Test objects; the
  // destructor also drops the cached type information.
  Test() { InterlockedIncrement(&g_objects); }
  ~Test() {
    if (info_) info_->Release();
    InterlockedDecrement(&g_objects);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return query(riid, out, {&IID_IDispatch, &kTestInterface});
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (!n) return E_POINTER;
    *n = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // GetTypeInfoCount reports one type, so only index 0 is valid.
    if (index != 0) return DISP_E_BADINDEX;
    HRESULT hr = load_info();
    if (FAILED(hr)) return hr;
    info_->AddRef();
    *out = info_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    // Every requested name is set to DISPID_UNKNOWN before the error is returned, so a caller that
    // reads `ids` never sees leftovers.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // The first successful load is kept in info_ until the object dies; GetTypeInfo adds a reference
  // to each copy it hands out.
  HRESULT load_info() {
    if (info_) return S_OK;
    return comreg::load_typeinfo(g_module, kTestInterface, &info_);
  }

  ITypeInfo* info_ = nullptr;
};

}  // namespace

HRESULT create_test(REFIID riid, void** out) {
  // nothrow new turns an allocation failure into E_OUTOFMEMORY instead of an exception leaving the
  // function.
  Test* t = new (std::nothrow) Test;
  if (!t) return E_OUTOFMEMORY;
  HRESULT hr = t->QueryInterface(riid, out);
  t->Release();
  return hr;
}

}  // namespace comres
