// IUnknown of a server's object that answers one interface `Interface` (and
// those it derives from): a reference count from 1 that deletes the object at
// 0, and QueryInterface for IUnknown and the interfaces it names.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <initializer_list>

namespace comreg {

template <class Derived, class Interface>
class Unknown : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete static_cast<Derived*>(this);
    return n;
  }

 protected:
  // QueryInterface's work: this object as `Interface` when `riid` is IUnknown
  // or one of `iids`, else E_NOINTERFACE.
  HRESULT query(REFIID riid, void** out, std::initializer_list<const IID*> iids) {
    if (!out) return E_POINTER;
    bool known = riid == IID_IUnknown;
    for (const IID* iid : iids) known = known || riid == *iid;
    if (!known) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  LONG refs_ = 1;
};

}  // namespace comreg
