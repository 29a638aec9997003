// The class every bitmap library serves: `test`, with its member-less
// dispatch interface `_test`. The COM runtime (comrt) creates and registers
// it; each library's identity (library.cpp) names its GUIDs and ProgID.
#pragma once
#include <windows.h>

namespace comres {

// The type library every bitmap library carries: identity, version 4.0, locale 1033.
constexpr GUID kLibId = {0xB5DB0829, 0xDBC0, 0x11D2, {0xBC, 0x5F, 0xF6, 0xAD, 0x5E, 0xFC, 0x64, 0x5F}};
constexpr WORD kLibMajor = 4, kLibMinor = 0;
constexpr LCID kLibLcid = 1033;
// The registered one is the shared type library, resource TYPELIB 2 of every
// library: it describes the classes of all six.
constexpr wchar_t kSharedTypeLib[] = L"\\2";

// This library's `_test` interface (library.cpp).
extern const GUID kTestInterface;

// A new `test` object, asked for `riid`.
HRESULT create_test(REFIID riid, void** out);

// The module's handle and counts the runtime keeps.
extern HINSTANCE g_module;
extern LONG g_objects;  // live objects and factories
extern LONG g_locks;    // IClassFactory::LockServer

}  // namespace comres
