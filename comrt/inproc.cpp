#include "inproc.h"

#include <olectl.h>

#include <string>

#include "comreg.h"

namespace {

std::wstring clsid_key() { return L"CLSID\\" + comreg::guid_string(*g_server.clsid); }

HRESULT register_server() {
  const comrt::Server& s = g_server;
  const std::wstring path = comreg::module_path(*s.module);
  if (path.empty()) return SELFREG_E_CLASS;
  const std::wstring key = clsid_key();
  bool ok = comreg::set_string(key, nullptr, s.description) &&
            comreg::set_string(key + L"\\InprocServer32", nullptr, path) &&
            comreg::set_string(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
            comreg::set_string(key + L"\\ProgID", nullptr, s.progid);
  for (size_t i = 0; ok && i < s.value_count; ++i) {
    const comrt::ClassValue& v = s.values[i];
    ok = comreg::set_string(key + v.subkey, v.name, v.after_path ? path + v.data : std::wstring(v.data));
  }
  ok = ok && comreg::set_string(key + L"\\TypeLib", nullptr, comreg::guid_string(*s.libid)) &&
       comreg::set_string(key + L"\\Version", nullptr, s.version) &&
       comreg::set_string(s.progid, nullptr, s.description) &&
       comreg::set_string(std::wstring(s.progid) + L"\\CLSID", nullptr, comreg::guid_string(*s.clsid));
  if (!ok) {
    DllUnregisterServer();
    return SELFREG_E_CLASS;
  }
  const HRESULT hr = comreg::register_typelib(path + s.typelib_suffix);
  // A type library that describes other modules' classes registers their
  // interfaces too: those of classes that are not registered go again.
  comreg::release_interfaces(s.interfaces, s.interface_classes, s.interface_count);
  if (FAILED(hr)) {
    DllUnregisterServer();
    return SELFREG_E_TYPELIB;
  }
  return S_OK;
}

HRESULT unregister_server() {
  const comrt::Server& s = g_server;
  const std::wstring path = comreg::module_path(*s.module);
  // Another copy of this module is the registered one: it stays registered
  // as it is, and this copy has nothing to take away.
  if (comreg::registered_elsewhere(*s.clsid, path)) return S_OK;
  // The ProgID key is shared by both registry views: it stays while the
  // other architecture's server is registered.
  const bool ok = comreg::delete_tree(clsid_key()) &&
                  (!comreg::class_server(*s.clsid, comreg::kOtherView).empty() ||
                   comreg::delete_tree(s.progid));
  // The type library stays registered while another module still uses it.
  const HRESULT hr = comreg::release_typelib(*s.libid, s.lib_major, s.lib_minor, s.lib_lcid, path,
                                            s.siblings, s.sibling_count, s.typelib_suffix);
  // Each interface goes with its class's last server in either view, and a
  // hand-over of a shared type library writes no interface of an unregistered class.
  comreg::release_interfaces(s.interfaces, s.interface_classes, s.interface_count);
  if (!ok) return SELFREG_E_CLASS;
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    *g_server.module = module;
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
  return comreg::ClassFactory::Get(clsid, *g_server.clsid, riid, out, g_server.create, g_server.objects,
                                   g_server.locks);
}

STDAPI DllCanUnloadNow() { return (*g_server.objects == 0 && *g_server.locks == 0) ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  try {
    return register_server();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return unregister_server();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
