/*
 * Wraps the registry and OLE Automation calls that the in-process servers use to register and
 * remove themselves. It covers string forms of GUIDs, versions and locales, string values and
 * whole key trees under HKEY_CLASSES_ROOT in a chosen view, and file identity checks.
 * register_typelib and release_typelib build on these so that several modules can share one type
 * library registration. A removal first hands the entry to a sibling module that is still
 * registered, and deletes keys only when none is left. release_interface removes the interface
 * keys a type library wrote once no server of the implementing class remains in either view.
 */
#include "comreg.h"

#include <oleauto.h>

#include <cwchar>

namespace comreg {

// StringFromGUID2 writes the braced form, 38 characters plus the terminator, so a buffer of 40
// always holds it.
std::wstring guid_string(REFGUID g) {
  wchar_t buf[40];
  StringFromGUID2(g, buf, 40);
  return buf;
}

std::wstring module_path(HINSTANCE module) {
  std::wstring path(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the buffer size when it truncates, so only a count below the size
  // is a whole path; otherwise the buffer doubles and the call repeats. Example: a 300-character
  // path first gives n == 260, the buffer grows to 520, and the second call returns 300.
  for (;;) {
    DWORD n = GetModuleFileNameW(module, &path[0], DWORD(path.size()));
    // Zero is a failure; callers get an empty path, which register_server treats as an error.
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// REGKIND_NONE reads the library from the module's own file without touching the registry; the
// library reference is dropped once the description is taken.
HRESULT load_typeinfo(HINSTANCE module, REFGUID guid, ITypeInfo** out) {
  ITypeLib* tl = nullptr;
  HRESULT hr = LoadTypeLibEx(module_path(module).c_str(), REGKIND_NONE, &tl);
  if (FAILED(hr)) return hr;
  hr = tl->GetTypeInfoOfGuid(guid, out);
  tl->Release();
  return hr;
}

// Opens the key for writing in the given view, creating it if missing. The stored size counts the
// terminating null, as REG_SZ values carry one.
bool set_string(const std::wstring& key, const wchar_t* name, const std::wstring& value, REGSAM view) {
  HKEY h;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

bool get_string(const std::wstring& key, const wchar_t* name, std::wstring& value, REGSAM view) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS)
    return false;
  wchar_t buf[1024];
  // The size handed to the query leaves one wchar_t free, so the terminator written below always
  // lands inside buf even when the stored value has none.
  DWORD type = 0, size = sizeof(buf) - sizeof(wchar_t);
  LONG r = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  // Only string types count; a DWORD or binary value under the same name reads as missing.
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // size is in bytes; dividing by sizeof(wchar_t) gives the index just past the data, so a value
  // stored with its own null simply ends at that null.
  buf[size / sizeof(wchar_t)] = 0;
  value = buf;
  return true;
}

bool key_exists(const std::wstring& key, REGSAM view) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

// Recursive: each child subtree goes before the key itself, because RegDeleteKeyExW removes only a
// key without subkeys.
bool delete_tree(const std::wstring& key, REGSAM view) {
  HKEY h;
  // A key that cannot be opened counts as removed only when it is really absent; one that exists
  // but refuses write access reports false.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | KEY_WRITE | view, &h) !=
      ERROR_SUCCESS)
    return !key_exists(key, view);
  // Remove children first; the index stays 0 because each removal shifts the rest.
  for (;;) {
    wchar_t child[256];
    DWORD len = 256;
    if (RegEnumKeyExW(h, 0, child, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    // A child that will not go stops the loop; otherwise index 0 would keep returning that same
    // child forever.
    if (!delete_tree(key + L"\\" + child, view)) break;
  }
  RegCloseKey(h);
  // The delete's own result is not used; the existence check decides the return value, so a key
  // already gone also counts as success.
  RegDeleteKeyExW(HKEY_CLASSES_ROOT, key.c_str(), view, 0);
  return !key_exists(key, view);
}

namespace {

// Number of subkeys of HKCR\key; -1 when the key is missing.
int subkey_count(const std::wstring& key) {
  HKEY h;
  // Opens in the default view only, unlike the helpers that take a view.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
  DWORD n = 0;
  // n starts at 0, so a failed query reports no subkeys.
  RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
  RegCloseKey(h);
  return int(n);
}

std::wstring version_key(REFGUID libid, WORD major, WORD minor) {
  wchar_t v[32];
  // Type library version keys are hexadecimal: version 1.0 gives \1.0, version 10.2 gives \a.2.
  std::swprintf(v, 32, L"\\%x.%x", major, minor);
  return L"TypeLib\\" + guid_string(libid) + v;
}

std::wstring lcid_name(LCID lcid) {
  wchar_t v[16];
  // Hexadecimal without leading zeros: lcid 1033 gives 409, and lcid 0 gives 0, the neutral locale
  // key.
  std::swprintf(v, 16, L"%lx", static_cast<unsigned long>(lcid));
  return v;
}

// Any SYSKIND other than SYS_WIN64 is written as win32; the callers here pass only kOwnSyskind.
const wchar_t* syskind_name(SYSKIND s) { return s == SYS_WIN64 ? L"win64" : L"win32"; }

}  // namespace

std::wstring class_server(REFGUID clsid, REGSAM view) {
  std::wstring path;
  // Reads the default value of InprocServer32; a missing key and a non-string value both give an
  // empty result.
  if (!get_string(L"CLSID\\" + guid_string(clsid) + L"\\InprocServer32", nullptr, path, view)) return {};
  return path;
}

namespace {

// Any attributes at all count, so a directory also exists by this test.
bool file_exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The path without a type library resource suffix ("\\2").
std::wstring module_of(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  // A trailing all-digit segment is taken as a resource number only when the whole path is not
  // itself a file. Example: ...\m.dll\2 with no such file gives ...\m.dll, while ...\m.dll stays
  // as it is because its last segment has letters; a trailing backslash is never stripped.
  if (slash != std::wstring::npos && slash + 1 < path.size() &&
      path.find_first_not_of(L"0123456789", slash + 1) == std::wstring::npos && !file_exists(path))
    return path.substr(0, slash);
  return path;
}

}  // namespace

bool same_file(const std::wstring& a, const std::wstring& b) {
  // Equal names, ignoring case, need no file access; otherwise both files are opened and their
  // volume serial and file index compared, which matches two different spellings of one file.
  if (lstrcmpiW(a.c_str(), b.c_str()) == 0) return true;
  auto identity = [](const std::wstring& p, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks for no read or write rights, and full sharing keeps the open from conflicting
    // with other handles to the file.
    HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  // A file that cannot be opened makes the pair count as different.
  return identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

bool registered_elsewhere(REFGUID clsid, const std::wstring& path) {
  const std::wstring other = class_server(clsid, kOwnView);
  // An empty registration, one naming this same file, or one whose file is gone is not elsewhere,
  // so this copy removes a stale entry itself.
  return !other.empty() && !same_file(other, path) && file_exists(other);
}

HRESULT register_typelib(const std::wstring& path) {
  ITypeLib* tl = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &tl);
  if (FAILED(hr)) return hr;
  // RegisterTypeLib writes the entries under the library's own locale; the help directory is left
  // unset.
  hr = RegisterTypeLib(tl, const_cast<wchar_t*>(path.c_str()), nullptr);
  TLIBATTR* attr = nullptr;
  if (SUCCEEDED(hr) && SUCCEEDED(tl->GetLibAttr(&attr))) {
    // The marshaller of automation interfaces asks for the library under the
    // neutral locale 0; a library written for one locale is found only there.
    if (attr->lcid != 0) {
      const std::wstring ver = version_key(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum);
      const std::wstring sys = syskind_name(kOwnSyskind);
      std::wstring file;
      // The file RegisterTypeLib just wrote under the library's own locale is copied to locale 0
      // for this architecture. If either step fails, the call reports TYPE_E_REGISTRYACCESS even
      // though the library itself was registered.
      if (!get_string(ver + L"\\" + lcid_name(attr->lcid) + L"\\" + sys, nullptr, file, 0) ||
          !set_string(ver + L"\\0\\" + sys, nullptr, file, 0))
        hr = TYPE_E_REGISTRYACCESS;
    }
    tl->ReleaseTLibAttr(attr);
  }
  tl->Release();
  return hr;
}

HRESULT release_typelib(REFGUID libid, WORD major, WORD minor, LCID lcid, const std::wstring& module,
                        const GUID* siblings, size_t count, const wchar_t* suffix) {
  const std::wstring path = module + suffix;
  const std::wstring ver = version_key(libid, major, minor);
  const std::wstring sys = syskind_name(kOwnSyskind);
  const std::wstring entry = ver + L"\\" + lcid_name(lcid) + L"\\" + sys;
  std::wstring registered;
  if (!get_string(entry, nullptr, registered, 0)) return S_OK;  // nothing of this architecture
  // Another module's entry stays, unless its file is gone.
  if (lstrcmpiW(registered.c_str(), path.c_str()) != 0 && !same_file(module_of(registered), module) &&
      file_exists(module_of(registered)))
    return S_OK;
  // Hand the registration to a module of the same architecture that stays.
  for (size_t i = 0; i < count; ++i) {
    // Each sibling is a class of another module. When its registered server in this view exists
    // and is not this module, the library is registered again from that file, which overwrites
    // this module's entry. A sibling whose registration fails is passed over and the next one is
    // tried.
    const std::wstring other = class_server(siblings[i], kOwnView);
    if (other.empty() || same_file(other, module) || !file_exists(other)) continue;
    if (SUCCEEDED(register_typelib(other + suffix))) return S_OK;
  }
  // The last one of this architecture: remove its entries, and the library's
  // key when no other architecture's entry is left.
  for (const std::wstring& l : {lcid_name(lcid), std::wstring(L"0")}) {
    // Both the library's own locale and the neutral locale 0 that register_typelib adds lose this
    // architecture's entry. A locale key left with no subkeys goes too, while one still holding
    // the other architecture's entry stays. When lcid is 0, the second pass finds the key already
    // gone.
    delete_tree(ver + L"\\" + l + L"\\" + sys, 0);
    if (subkey_count(ver + L"\\" + l) == 0) delete_tree(ver + L"\\" + l, 0);
  }
  HKEY h;
  bool other_locale = false;
  // Any remaining subkey of the version key other than FLAGS and HELPDIR is a locale still in use,
  // and that keeps both the version key and the library key.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, ver.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
    wchar_t child[256];
    // The index counts up from 0 here because nothing is deleted inside this loop.
    for (DWORD i = 0;; ++i) {
      DWORD len = 256;
      if (RegEnumKeyExW(h, i, child, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (lstrcmpiW(child, L"FLAGS") != 0 && lstrcmpiW(child, L"HELPDIR") != 0) other_locale = true;
    }
    RegCloseKey(h);
  }
  if (!other_locale) {
    // The whole version goes first, then the library's GUID key once no other version is left
    // under it.
    delete_tree(ver, 0);
    const std::wstring lib = L"TypeLib\\" + guid_string(libid);
    if (subkey_count(lib) == 0) delete_tree(lib, 0);
  }
  // Deletion results are not passed back; every path ends in S_OK.
  return S_OK;
}

void release_interfaces(const GUID* iids, const GUID* clsids, size_t count) {
  // iids and clsids are parallel arrays of count entries each.
  for (size_t i = 0; i < count; ++i) release_interface(iids[i], clsids[i]);
}

void release_interface(REFIID iid, REFGUID clsid) {
  // A server registered in either view keeps the interface keys of both views; only when the class
  // is gone from both views are they deleted.
  if (!class_server(clsid, kView64).empty() || !class_server(clsid, kView32).empty()) return;
  // Registering a type library writes the interface into both views.
  const std::wstring key = L"Interface\\" + guid_string(iid);
  delete_tree(key, kView64);
  delete_tree(key, kView32);
}

}  // namespace comreg
