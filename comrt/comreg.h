// Registry and module helpers shared by the in-process servers.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace comreg {

std::wstring guid_string(REFGUID g);          // "{XXXXXXXX-...}"
std::wstring module_path(HINSTANCE module);   // full path of the DLL
// The description of `guid` in the module's type library (resource TYPELIB 1).
HRESULT load_typeinfo(HINSTANCE module, REFGUID guid, ITypeInfo** out);

// Registry views: a 64-bit Windows keeps classes and interfaces of 32-bit and
// 64-bit servers apart. kOwnView is the view of this build, kOtherView the other.
constexpr REGSAM kView64 = KEY_WOW64_64KEY, kView32 = KEY_WOW64_32KEY;
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? kView64 : kView32;
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? kView32 : kView64;
constexpr SYSKIND kOwnSyskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

// Sets the value (name nullptr: the key's default value) under HKEY_CLASSES_ROOT\key,
// creating the key. False on any failure.
bool set_string(const std::wstring& key, const wchar_t* name, const std::wstring& value,
                REGSAM view = kOwnView);
// Reads a string value; false when missing.
bool get_string(const std::wstring& key, const wchar_t* name, std::wstring& value,
                REGSAM view = kOwnView);
// Removes HKEY_CLASSES_ROOT\key and everything below it; true if it is gone afterwards.
bool delete_tree(const std::wstring& key, REGSAM view = kOwnView);
bool key_exists(const std::wstring& key, REGSAM view = kOwnView);

// The file registered as the in-process server of a class in a view; empty if none.
std::wstring class_server(REFGUID clsid, REGSAM view);

// True when the two names lead to one file (the same path, or two names of it).
bool same_file(const std::wstring& a, const std::wstring& b);
// True when another file than `path` is the class's registered server in this
// view and still exists: unregistering this copy must leave that one alone.
bool registered_elsewhere(REFGUID clsid, const std::wstring& path);

// Registers the type library embedded as TYPELIB 1 in the module (or the one
// `path` names with a "\\N" suffix), under its own locale and under locale 0
// too, where the interface marshaller looks it up.
HRESULT register_typelib(const std::wstring& path);

// Undoes this module's share of a type library registration. Several modules
// may register one library identity: while one of `siblings` (the classes of
// the other modules, `count` of them) is still registered in this view, the
// library is registered again from that module's file instead of removed.
// When no module of this architecture is left, this architecture's entry goes,
// and the library's key with it once no architecture is left.
// `suffix` follows a module's path to name its registered type library ("\\2").
// An entry naming a file that no longer exists counts as this module's.
HRESULT release_typelib(REFGUID libid, WORD major, WORD minor, LCID lcid, const std::wstring& path,
                        const GUID* siblings, size_t count, const wchar_t* suffix = L"");

// Removes an interface's registration from both views, unless a server of
// `clsid` (the class that implements it) is still registered in either view.
void release_interface(REFIID iid, REFGUID clsid);
// release_interface for each of `count` interfaces and their classes: the
// interfaces a shared type library wrote for classes that are not registered go.
void release_interfaces(const GUID* iids, const GUID* clsids, size_t count);

}  // namespace comreg
