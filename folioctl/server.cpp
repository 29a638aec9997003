// The control's in-process server: the class factory for FO_Html, the four
// standard exports and the registry entries for the class and its type library.
#include <olectl.h>
#include <windows.h>

#include <new>
#include <string>

#include "FO_HtmlImpl1.h"
#include "classfactory.h"
#include "comreg.h"

namespace folio {
namespace {

constexpr wchar_t kProgId[] = L"folioctl.FO_Html";
constexpr wchar_t kDescription[] = L"FO_Html Control";
constexpr DWORD kMiscStatus = 0x12000;
constexpr int kToolboxBitmap = 1;
// The control registers no "safe for scripting" or "safe for initialising"
// category: a page host asks IObjectSafety, which limits what an untrusted
// caller may open.

std::wstring clsid_key() { return L"CLSID\\" + comreg::guid_string(CLSID_FO_Html); }

}  // namespace

HRESULT register_server();
HRESULT unregister_server();

}  // namespace folio

using namespace folio;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
  return comreg::ClassFactory::Get(clsid, CLSID_FO_Html, riid, out, create_control, &g_objects, &g_locks);
}

STDAPI DllCanUnloadNow() { return (g_objects == 0 && g_locks == 0) ? S_OK : S_FALSE; }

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

HRESULT folio::register_server() {
  const std::wstring path = comreg::module_path(g_module);
  if (path.empty()) return SELFREG_E_CLASS;
  const std::wstring key = clsid_key();
  const std::wstring clsid = comreg::guid_string(CLSID_FO_Html);
  const bool ok =
      comreg::set_string(key, nullptr, kDescription) &&
      comreg::set_string(key + L"\\InprocServer32", nullptr, path) &&
      comreg::set_string(key + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
      comreg::set_string(key + L"\\ProgID", nullptr, kProgId) &&
      comreg::set_string(key + L"\\Control", nullptr, L"") &&
      comreg::set_string(key + L"\\MiscStatus", nullptr, L"0") &&
      comreg::set_string(key + L"\\MiscStatus\\1", nullptr, std::to_wstring(kMiscStatus)) &&
      comreg::set_string(key + L"\\ToolboxBitmap32", nullptr,
                         path + L", " + std::to_wstring(kToolboxBitmap)) &&
      comreg::set_string(key + L"\\TypeLib", nullptr, comreg::guid_string(LIBID_folioctl)) &&
      comreg::set_string(key + L"\\Version", nullptr, L"1.0") &&
      comreg::set_string(kProgId, nullptr, kDescription) &&
      comreg::set_string(std::wstring(kProgId) + L"\\CLSID", nullptr, clsid);
  if (!ok) {
    DllUnregisterServer();
    return SELFREG_E_CLASS;
  }
  if (FAILED(comreg::register_typelib(path))) {
    DllUnregisterServer();
    return SELFREG_E_TYPELIB;
  }
  return S_OK;
}

HRESULT folio::unregister_server() {
  const std::wstring path = comreg::module_path(g_module);
  // Another copy of the control is the registered one: it stays as it is.
  if (comreg::registered_elsewhere(CLSID_FO_Html, path)) return S_OK;
  // The ProgID key is shared by both registry views: it stays while the
  // other architecture's server is registered.
  const bool ok = comreg::delete_tree(clsid_key()) &&
                  (!comreg::class_server(CLSID_FO_Html, comreg::kOtherView).empty() ||
                   comreg::delete_tree(kProgId));
  const HRESULT hr =
      comreg::release_typelib(LIBID_folioctl, kLibMajor, kLibMinor, kLibLcid, path, nullptr, 0);
  comreg::release_interface(IID_IFO_Html, CLSID_FO_Html);
  comreg::release_interface(DIID_IFO_HtmlEvents, CLSID_FO_Html);
  if (!ok) return SELFREG_E_CLASS;
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}
