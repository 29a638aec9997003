// The in-process server of a module with one creatable class: DllMain and the
// four standard exports (exports.def), with the class factory, the server's
// counts and the registry entries of the class and its type library. Each
// module defines `g_server`, what it creates and registers; the exports read it.
#pragma once
#include <windows.h>

#include <cstddef>

#include "classfactory.h"

namespace comrt {

// A value the class key carries beyond the common ones: under the class key's
// `subkey` ("\\Control", "\\MiscStatus\\1"), the value `name` (nullptr: the
// key's default value) holds `data`, after the module's path when `after_path`.
struct ClassValue {
  const wchar_t* subkey;
  const wchar_t* name;
  const wchar_t* data;
  bool after_path;
};

struct Server {
  // The creatable class and the module's state the exports keep.
  const GUID* clsid;
  comreg::ClassFactory::Create create;  // a new instance, asked for an interface
  HINSTANCE* module;                    // DllMain stores the module's handle here
  LONG* objects;                        // live objects and class factories
  LONG* locks;                          // IClassFactory::LockServer

  // The class's registry entries: "CLSID\\{clsid}" with its server, threading
  // model, ProgID, `values`, type library and version; the ProgID's key with
  // the description and the class.
  const wchar_t* description;  // default value of the class key and of the ProgID key
  const wchar_t* progid;
  const wchar_t* version;  // "1.0"
  const ClassValue* values;
  size_t value_count;

  // The type library it registers: the module's resource TYPELIB 1, or the
  // one `typelib_suffix` names after the module's path ("\\2").
  const GUID* libid;
  WORD lib_major, lib_minor;
  LCID lib_lcid;
  const wchar_t* typelib_suffix;
  // The classes of the modules that register the same type library identity:
  // it stays registered while one of them is (comreg::release_typelib).
  const GUID* siblings;
  size_t sibling_count;
  // The interfaces the type library registers and the class implementing
  // each: an interface goes with the last registered server of its class.
  const GUID* interfaces;
  const GUID* interface_classes;
  size_t interface_count;
};

}  // namespace comrt

extern const comrt::Server g_server;
