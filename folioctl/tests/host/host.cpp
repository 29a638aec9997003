// folio_host: a small Windows container that exercises the COM deliverables as
// a host program would. Run under wine by the CTest suite, one command a test:
//
//   folio_host register DLL...        DllRegisterServer, then the registry entries
//   folio_host resources DIR          create every `test` class, load every bitmap by name
//   folio_host properties             every IFO_Html member by DISPID, persistence
//   folio_host method1 PAGE OTHER     Method1 on pages and on a missing file
//   folio_host events PAGE            event sink: activation, clicks, paint, key presses
//   folio_host screenshot PAGE OUT    the control drawing a page, saved as OUT.png and OUT.bmp
//   folio_host unregister DLL...      DllUnregisterServer, then the entries are gone
//   folio_host resize PAGE SHORT OUT  resizing a sited control: re-wrap, repaint, scroll bar
//   folio_host images PAGE OUT        pictures of every format drawn at their given size
//   folio_host pagehost               property bag and object safety, as page hosts use them
//   folio_host mta                    IFO_Html called from a multithreaded apartment
//   folio_host regdump FILE           the registry entries of the deliverables, both views
//   folio_host loadtime MB FILE OCX...  time to show a long page, per control file
//   folio_host badnames PAGE          Method1 with no name, a null or empty argument, a NUL inside
//   folio_host widenames DIR          file names outside the ANSI code page
//   folio_host untrusted PAGE DIR     what an untrusted caller may open, pictures from shares
//   folio_host disabled PAGE          Enabled = 0 takes neither mouse nor keys
//   folio_host oom PAGE OTHER         every allocation of the control failing in turn
//   folio_host bigpage MB FILE        a page of MB megabytes loaded three times, resized
//   folio_host memory MB DIR          memory per byte of HTML, text-heavy and markup-heavy
//   folio_host resizetime MB FILE OCX... time of width changes with a long page, per control file
//   folio_host deepresize FILE        width changes deep in a long page keep the text at the top
//   folio_host urls PICTURE DIR       links and pictures by URL: escapes, queries, fragments, file:
//   folio_host typography DIR         struck text and raised or lowered text, as drawn
//   folio_host faces DIR              face lists tried in order, generic families as fallbacks
//   folio_host hscroll PAGE DIR       content wider than the view scrolls sideways
//   folio_host forms DIR              form controls drawn with their values
//   folio_host copies DIR COPYDIR     a second copy of a library registered and unregistered
//   folio_host encodings DIR          one Czech page in six encodings and as references draws the same
//   folio_host css DIR                a style sheet's colours, background, cell border, display: none, centring
//   folio_host select DIR             selecting by mouse and keys, copying as plain text, highlighted
//   folio_host frames DIR             framesets: frames side by side and nested, borders, targets, scrolling
//
// Prints one line per check and exits with 0 only when every check passed.
#include <objsafe.h>
#include <psapi.h>
#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "folio_ifaces.h"

using namespace folio;

namespace {

// The count of failed checks over the whole run. Each command returns it, and wmain turns any
// non-zero result into exit code 1.
int g_failures = 0;

// Prints "ok: " or "FAIL: " and the printf-style message as one line. It flushes at once, so lines
// already printed reach the log even if the control later takes the process down.
void check(bool ok, const char* what, ...) {
  va_list ap;
  va_start(ap, what);
  std::printf(ok ? "ok: " : "FAIL: ");
  std::vprintf(what, ap);
  std::printf("\n");
  std::fflush(stdout);
  va_end(ap);
  // The count rises after the line is printed, so the line is written whatever the outcome.
  if (!ok) ++g_failures;
}

// A line of what a command measured or did, which is no check of its own.
void note(const char* what, ...) {
  va_list ap;
  va_start(ap, what);
  std::printf("note: ");
  std::vprintf(what, ap);
  std::printf("\n");
  std::fflush(stdout);
  va_end(ap);
}

// Two passes: the first call, with no buffer, returns the byte count, and the second fills a
// string of that size. Empty input returns at once, because a zero count makes the conversion
// fail.
std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// The braced form used in registry key names. 40 characters hold its 38 and the terminating NUL.
std::wstring guid_str(REFGUID g) {
  wchar_t buf[40];
  StringFromGUID2(g, buf, 40);
  return buf;
}

// Reads one value under HKEY_CLASSES_ROOT; a null name reads the key's default value. The size
// passed is one character short of the buffer, so a NUL can always be put after the data, even
// when the stored string has none.
bool reg_string(const std::wstring& key, const wchar_t* name, std::wstring& out) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  wchar_t buf[1024];
  DWORD type = 0, size = sizeof(buf) - sizeof(wchar_t);
  LONG r = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS) return false;
  // size is in bytes, so size / 2 indexes the character just past the data.
  buf[size / sizeof(wchar_t)] = 0;
  out = buf;
  return true;
}

// Registry views: this host's own and the other architecture's.
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
// A 64-bit host's own view is the 64-bit one. kOtherView is always the opposite one.
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

// view 0 opens the key in the process's default view. That is the own view, unless the caller
// passes one of the two above.
bool reg_exists(const std::wstring& key, REGSAM view = 0) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// A class counts as registered in a view when its InprocServer32 key is there.
bool class_registered(REFGUID clsid, REGSAM view) {
  return reg_exists(L"CLSID\\" + guid_str(clsid) + L"\\InprocServer32", view);
}

// ------------------------------------------------------------------ what is served
struct Served {
  const wchar_t* file;
  const wchar_t* progid;
  GUID clsid, iid, libid;
  WORD major, minor;
  std::vector<std::pair<const wchar_t*, SIZE>> bitmaps;
};

// The type library GUID that the six resource libraries share, version 4.0. folioctl.ocx has its
// own.
constexpr GUID kPozadi = {0xB5DB0829, 0xDBC0, 0x11D2, {0xBC, 0x5F, 0xF6, 0xAD, 0x5E, 0xFC, 0x64, 0x5F}};

// Built once, on the first call. The order matters: cmd_copies takes element 0, and cmd_resources
// skips the control's entry because it lists no bitmaps.
const std::vector<Served>& served() {
  static const std::vector<Served> s = {
      {L"glyphset.dll", L"glyphset.test",
       {0x13A1744A, 0x5BB6, 0x11D3, {0xB7, 0x36, 0xB0, 0xE2, 0xF9, 0xA5, 0x5A, 0x96}},
       {0x13A1745F, 0x5BB6, 0x11D3, {0xB7, 0x36, 0xB0, 0xE2, 0xF9, 0xA5, 0x5A, 0x96}}, kPozadi, 4, 0,
       {{L"PIS63", {14, 30}},  {L"PIS138", {14, 30}}, {L"PIS141", {14, 30}}, {L"PIS142", {14, 30}},
        {L"PIS193", {14, 30}}, {L"PIS200", {14, 30}}, {L"PIS201", {14, 30}}, {L"PIS204", {14, 30}},
        {L"PIS205", {14, 30}}, {L"PIS207", {14, 30}}, {L"PIS210", {14, 30}}, {L"PIS211", {14, 30}},
        {L"PIS216", {14, 30}}, {L"PIS217", {14, 30}}, {L"PIS218", {14, 30}}, {L"PIS221", {14, 30}},
        {L"GLYPHSETNORM", {445, 30}}}},
      {L"panelset.dll", L"panelset.test",
       {0xF8A50F49, 0x690B, 0x11D3, {0xB7, 0x36, 0xB9, 0x0A, 0xB2, 0xB3, 0x37, 0x70}},
       {0xF8A50F48, 0x690B, 0x11D3, {0xB7, 0x36, 0xB9, 0x0A, 0xB2, 0xB3, 0x37, 0x70}}, kPozadi, 4, 0,
       {{L"LAB3_1", {282, 45}},  {L"LAB3_2", {282, 45}},  {L"LAB3_3", {282, 45}},
        {L"LAB3_4", {282, 45}},  {L"LAB3_1O", {282, 45}}, {L"LAB3_2O", {282, 45}},
        {L"LAB3_3O", {282, 45}}, {L"LAB3_4O", {282, 45}}, {L"STORNO3", {161, 41}},
        {L"STORNO3O", {161, 41}}}},
      {L"okwide.dll", L"okwide.test",
       {0x3C2B1089, 0x8B0C, 0x11D3, {0xB7, 0x36, 0xE2, 0x10, 0x4F, 0xD6, 0x1C, 0x0C}},
       {0x3C2B1095, 0x8B0C, 0x11D3, {0xB7, 0x36, 0xE2, 0x10, 0x4F, 0xD6, 0x1C, 0x0C}}, kPozadi, 4, 0,
       {{L"OK", {171, 39}}, {L"OK_A", {171, 39}}}},
      {L"ok.dll", L"ok.test",
       {0xB9AE6329, 0x6DB8, 0x11D3, {0xB7, 0x36, 0xDF, 0x99, 0x54, 0xC5, 0xE1, 0x39}},
       {0xB9AE6328, 0x6DB8, 0x11D3, {0xB7, 0x36, 0xDF, 0x99, 0x54, 0xC5, 0xE1, 0x39}}, kPozadi, 4, 0,
       {{L"OK", {66, 25}}, {L"OK_A", {66, 25}}, {L"OK_D", {66, 25}}}},
      {L"clockset.dll", L"clockset.test",
       {0x910E5A9E, 0x0AE2, 0x11D3, {0xB7, 0x1F, 0xCE, 0x5C, 0xA0, 0xA1, 0x66, 0x70}},
       {0x910E5A9D, 0x0AE2, 0x11D3, {0xB7, 0x1F, 0xCE, 0x5C, 0xA0, 0xA1, 0x66, 0x70}}, kPozadi, 4, 0,
       {{L"CISLO0", {14, 20}}, {L"CISLO1", {14, 20}}, {L"CISLO2", {14, 20}}, {L"CISLO3", {14, 20}},
        {L"CISLO4", {14, 20}}, {L"CISLO5", {14, 20}}, {L"CISLO6", {14, 20}}, {L"CISLO7", {14, 20}},
        {L"CISLO8", {14, 20}}, {L"CISLO9", {14, 20}}}},
      {L"buttonset.dll", L"buttonset.test",
       {0xFF2027E9, 0x598B, 0x11D3, {0xB7, 0x36, 0xAF, 0x5D, 0xB7, 0x03, 0xFB, 0xA4}},
       {0xFF2027FB, 0x598B, 0x11D3, {0xB7, 0x36, 0xAF, 0x5D, 0xB7, 0x03, 0xFB, 0xA4}}, kPozadi, 4, 0,
       {{L"PANELSET", {242, 59}}, {L"PANELSETA", {242, 59}}}},
      {L"folioctl.ocx", L"folioctl.FO_Html", CLSID_FO_Html, IID_IFO_Html, LIBID_folioctl, 1, 0, {}},
  };
  return s;
}

// Strips everything up to the last backslash or slash and compares the file name without case.
// Returns nullptr for a file that is not a deliverable.
const Served* find_served(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  for (const Served& s : served())
    if (lstrcmpiW(s.file, file.c_str()) == 0) return &s;
  return nullptr;
}

// ------------------------------------------------------------------ register / unregister
int cmd_register(int argc, wchar_t** argv, bool reg) {
  for (int i = 0; i < argc; ++i) {
    const std::wstring path = argv[i];
    const std::string name = utf8(path);
    const Served* s = find_served(path);
    if (!s) {
      check(false, "%s is not one of the deliverables", name.c_str());
      continue;
    }
    HMODULE m = LoadLibraryW(path.c_str());
    check(m != nullptr, "%s loads", name.c_str());
    if (!m) continue;
    using Fn = HRESULT(STDAPICALLTYPE*)();
    // GetProcAddress returns a FARPROC. Casting through void* converts it to the exact function
    // type without a cast between unrelated function types.
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, reg ? "DllRegisterServer" : "DllUnregisterServer")));
    check(fn != nullptr, "%s exports its %s entry", name.c_str(), reg ? "register" : "unregister");
    if (fn) {
      const HRESULT hr = fn();
      check(hr == S_OK, "%s %s returns S_OK (0x%08lx)", name.c_str(), reg ? "DllRegisterServer" : "DllUnregisterServer",
            static_cast<unsigned long>(hr));
    }
    const std::wstring key = L"CLSID\\" + guid_str(s->clsid);
    std::wstring value;
    wchar_t full[MAX_PATH];
    // The absolute path, because InprocServer32 is compared with it as registered.
    GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (reg) {
      check(reg_string(key + L"\\InprocServer32", nullptr, value) && lstrcmpiW(value.c_str(), full) == 0,
            "%s: InprocServer32 is the DLL's path", name.c_str());
      check(reg_string(key + L"\\InprocServer32", L"ThreadingModel", value) && value == L"Apartment",
            "%s: apartment threading", name.c_str());
      check(reg_string(std::wstring(s->progid) + L"\\CLSID", nullptr, value) && value == guid_str(s->clsid),
            "%s: ProgID %s names the class", name.c_str(), utf8(s->progid).c_str());
      check(reg_string(key + L"\\TypeLib", nullptr, value) && value == guid_str(s->libid),
            "%s: class names its type library", name.c_str());
      BSTR tlpath = nullptr;
      const HRESULT hr = QueryPathOfRegTypeLib(s->libid, s->major, s->minor, 1033, &tlpath);
      check(SUCCEEDED(hr), "%s: type library %d.%d registered", name.c_str(), s->major, s->minor);
      SysFreeString(tlpath);
      check(reg_exists(L"Interface\\" + guid_str(s->iid)), "%s: interface registered", name.c_str());
      if (s->clsid == CLSID_FO_Html) {
        check(reg_exists(key + L"\\Control"), "folioctl: marked as a control");
        // 73728 is the decimal form of 0x12000, as the value is stored as a string.
        check(reg_string(key + L"\\MiscStatus\\1", nullptr, value) && value == L"73728",
              "folioctl: misc status 0x12000");
        // The value is the server's full path followed by ", 1", the resource index.
        check(reg_string(key + L"\\ToolboxBitmap32", nullptr, value) &&
                  value == std::wstring(full) + L", 1",
              "folioctl: toolbox bitmap 1");
        check(reg_string(key, nullptr, value) && value == L"FO_Html Control", "folioctl: class name");
        // Page hosts ask IObjectSafety instead: nothing claims safety unasked.
        check(!reg_exists(key + L"\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}") &&
                  !reg_exists(key + L"\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"),
              "folioctl: no unconditional safe-for-scripting or safe-for-initialising category");
      }
      // The marshaller looks the library up under locale 0.
      BSTR neutral = nullptr;
      // Both lookups must succeed: locale 1033 above and locale 0 here.
      check(SUCCEEDED(QueryPathOfRegTypeLib(s->libid, s->major, s->minor, 0, &neutral)),
            "%s: type library found under locale 0", name.c_str());
      SysFreeString(neutral);
    } else {
      // Unregistering must remove the class key. The ProgID and interface keys depend on whether
      // the other architecture's server is still registered.
      check(!reg_exists(key), "%s: class key removed", name.c_str());
      // What both architectures share stays while the other one's server is registered.
      const bool other = class_registered(s->clsid, kOtherView);
      const std::wstring iface = L"Interface\\" + guid_str(s->iid);
      if (other) {
        check(reg_exists(s->progid) && reg_exists(iface, kOtherView),
              "%s: ProgID and interface stay for the other architecture's server", name.c_str());
      } else {
        check(!reg_exists(s->progid), "%s: ProgID removed", name.c_str());
        check(!reg_exists(iface, kOwnView) && !reg_exists(iface, kOtherView),
              "%s: interface key removed from both registry views", name.c_str());
      }
    }
    FreeLibrary(m);
  }
  if (!reg) {
    // The shared type library stays registered exactly while one of its
    // servers of this architecture is, and then loads from that server's file.
    for (const GUID* lib : {&kPozadi, &LIBID_folioctl}) {
      bool any = false;
      for (const Served& s : served()) any = any || (s.libid == *lib && class_registered(s.clsid, kOwnView));
      // Versions as in served(): 4.0 for the shared library, 1.0 for the control's.
      const WORD major = *lib == kPozadi ? 4 : 1;
      const char* libname = *lib == kPozadi ? "pozadi" : "folioctl";
      BSTR p = nullptr;
      const bool found = SUCCEEDED(QueryPathOfRegTypeLib(*lib, major, 0, 1033, &p));
      SysFreeString(p);
      ITypeLib* tl = nullptr;
      // Loading is tried only when the path lookup succeeded.
      const bool loads = found && SUCCEEDED(LoadRegTypeLib(*lib, major, 0, 0, &tl));
      if (tl) tl->Release();
      // The architecture-specific subkey, for example TypeLib\{...}\4.0\409\win64 in a 64-bit
      // host. 409 is hexadecimal for locale 1033.
      const std::wstring entry = L"TypeLib\\" + guid_str(*lib) + (major == 4 ? L"\\4.0" : L"\\1.0") +
                                 (sizeof(void*) == 8 ? L"\\409\\win64" : L"\\409\\win32");
      // Only this architecture's subkey is required to go, so the other architecture's
      // registration can stay.
      if (any)
        check(loads, "%s type library still registered for the remaining servers", libname);
      else
        check(!reg_exists(entry), "%s type library unregistered", libname);
    }
  }
  return g_failures;
}

// ------------------------------------------------------------------ resource libraries
int cmd_resources(const std::wstring& dir) {
  for (const Served& s : served()) {
    // Skips folioctl.ocx, the one entry without bitmaps.
    if (s.bitmaps.empty()) continue;
    const std::string name = utf8(s.file);
    IDispatch* d = nullptr;
    HRESULT hr = CoCreateInstance(s.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&d));
    check(SUCCEEDED(hr) && d, "%s: CoCreateInstance of class test (0x%08lx)", name.c_str(),
          static_cast<unsigned long>(hr));
    if (d) {
      IUnknown* t = nullptr;
      check(SUCCEEDED(d->QueryInterface(s.iid, reinterpret_cast<void**>(&t))), "%s: answers _test",
            name.c_str());
      if (t) t->Release();
      ITypeInfo* ti = nullptr;
      // GetTypeInfo index 0 is the only one a dispatch object offers.
      if (SUCCEEDED(d->GetTypeInfo(0, 0, &ti)) && ti) {
        TYPEATTR* ta = nullptr;
        if (SUCCEEDED(ti->GetTypeAttr(&ta))) {
          // The interface must have no functions and no variables.
          check(ta->guid == s.iid && ta->typekind == TKIND_DISPATCH && ta->cFuncs == 0 && ta->cVars == 0,
                "%s: _test is a dispinterface without members", name.c_str());
          ti->ReleaseTypeAttr(ta);
        }
        ITypeLib* tl = nullptr;
        UINT index = 0;
        if (SUCCEEDED(ti->GetContainingTypeLib(&tl, &index))) {
          TLIBATTR* la = nullptr;
          if (SUCCEEDED(tl->GetLibAttr(&la))) {
            check(la->guid == kPozadi && la->wMajorVerNum == 4 && la->wMinorVerNum == 0 && la->lcid == 1033,
                  "%s: type library identity 4.0, locale 1033", name.c_str());
            tl->ReleaseTLibAttr(la);
          }
          BSTR libname = nullptr;
          tl->GetDocumentation(-1, &libname, nullptr, nullptr, nullptr);
          // clockset.dll names its type library "clockset"; the others name theirs "pozadi".
          const std::wstring want = lstrcmpiW(s.file, L"clockset.dll") == 0 ? L"clockset" : L"pozadi";
          check(libname && want == libname, "%s: type library named %s", name.c_str(), utf8(want).c_str());
          SysFreeString(libname);
          tl->Release();
        }
        ti->Release();
      } else {
        check(false, "%s: type information", name.c_str());
      }
      DISPID id = 0;
      LPOLESTR member = const_cast<LPOLESTR>(L"Anything");
      // With no members, any name must be unknown.
      check(d->GetIDsOfNames(IID_NULL, &member, 1, 0, &id) == DISP_E_UNKNOWNNAME, "%s: no members",
            name.c_str());
    }
    // The server COM has loaded, found by base name. If it is not loaded, both unload checks are
    // skipped.
    HMODULE server = GetModuleHandleW(s.file);
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    auto can_unload = server ? reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(server, "DllCanUnloadNow"))) : nullptr;
    // Asked while d still holds the object, so the server must say it is busy. The same question
    // after the Release below must allow unloading.
    if (can_unload) check(can_unload() == S_FALSE, "%s: busy while an object lives", name.c_str());
    if (d) d->Release();
    if (can_unload) check(can_unload() == S_OK, "%s: unloadable once released", name.c_str());

    // The host's way to the pictures: the library as a resource module, bitmaps by name.
    const std::wstring path = dir + L"\\" + s.file;
    // Mapped as data, so no code in the file runs, while resources can still be found by name.
    HMODULE res = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(res != nullptr, "%s: loads as a resource module", name.c_str());
    if (!res) continue;
    for (const auto& [bname, size] : s.bitmaps) {
      // LR_CREATEDIBSECTION keeps the stored bit depth, so bmBitsPixel shows the file's 24 bits
      // rather than the screen's depth.
      HBITMAP b = static_cast<HBITMAP>(LoadImageW(res, bname, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
      BITMAP bm{};
      const bool got = b && GetObjectW(b, sizeof bm, &bm) == sizeof bm;
      check(got && bm.bmWidth == size.cx && bm.bmHeight == size.cy && bm.bmBitsPixel == 24,
            "%s: bitmap %s is %ldx%ld, 24 bits", name.c_str(), utf8(bname).c_str(),
            static_cast<long>(size.cx), static_cast<long>(size.cy));
      // The older API must also find the bitmap by its name.
      HBITMAP legacy = LoadBitmapW(res, bname);
      check(legacy != nullptr, "%s: LoadBitmap %s", name.c_str(), utf8(bname).c_str());
      if (legacy) DeleteObject(legacy);
      if (b) DeleteObject(b);
    }
    // A custom resource type with id 1. Its 20 bytes must be a DWORD holding 16 followed by the 16
    // raw bytes of the interface GUID.
    HRSRC r = FindResourceW(res, MAKEINTRESOURCEW(1), L"_IID_TEST");
    const BYTE* data = r ? static_cast<const BYTE*>(LockResource(LoadResource(res, r))) : nullptr;
    check(data && SizeofResource(res, r) == 20 && *reinterpret_cast<const DWORD*>(data) == 16 &&
              std::memcmp(data + 4, &s.iid, 16) == 0,
          "%s: _IID_TEST holds 16 and the interface GUID", name.c_str());
    FreeLibrary(res);
  }
  return g_failures;
}

// ------------------------------------------------------------------ dispatch helpers
HRESULT get_prop(IDispatch* d, DISPID id, VARIANT& out, EXCEPINFO* ei = nullptr) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VariantInit(&out);
  return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, ei, nullptr);
}

// A property put needs its one argument named DISPID_PROPERTYPUT. kind selects put or
// put-by-reference. v is neither copied nor cleared here, so a BSTR in it stays the caller's to
// free.
HRESULT put_prop(IDispatch* d, DISPID id, VARIANT v, WORD kind = DISPATCH_PROPERTYPUT,
                 EXCEPINFO* ei = nullptr) {
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS p{&v, &named, 1, 1};
  return d->Invoke(id, IID_NULL, 0, kind, &p, nullptr, ei, nullptr);
}

// The raw short is set as it is, so that tests can pass true values other than -1, such as 5.
VARIANT vt_bool(short raw) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BOOL;
  V_BOOL(&v) = raw;
  return v;
}
VARIANT vt_i4(LONG x) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = x;
  return v;
}
VARIANT vt_i2(SHORT x) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I2;
  V_I2(&v) = x;
  return v;
}

// Starts as DISPID_UNKNOWN, so a failed lookup matches none of the positive ids and none of the
// negative stock ids in the table below.
DISPID id_of(IDispatch* d, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
  return id;
}

// Creates the control through the registry. A failure is logged and returns nullptr.
IDispatch* create_control() {
  IDispatch* d = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FO_Html, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&d));
  check(SUCCEEDED(hr) && d, "FO_Html: CoCreateInstance (0x%08lx)", static_cast<unsigned long>(hr));
  return d;
}

// ------------------------------------------------------------------ properties
int cmd_properties() {
  // Walks every member of the control's interface by DISPID: defaults, round trips, refused
  // values, read-only members, the font object, class and status information, and persistence to a
  // stream.
  IDispatch* d = create_control();
  if (!d) return g_failures;
  // The negative ids are the standard stock DISPIDs: caption -518, back colour -501, font -512,
  // enabled -514.
  struct Member {
    const wchar_t* name;
    DISPID id;
  } members[] = {{L"Visible", 1},       {L"AutoScroll", 2},     {L"AutoSize", 3},
                 {L"AxBorderStyle", 4}, {L"Caption", -518},     {L"Color", -501},
                 {L"Font", -512},       {L"KeyPreview", 5},     {L"PixelsPerInch", 6},
                 {L"PrintScale", 7},    {L"Scaled", 8},         {L"Active", 9},
                 {L"DropTarget", 10},   {L"HelpFile", 11},      {L"DoubleBuffered", 12},
                 {L"VisibleDockClientCount", 13}, {L"Enabled", -514}, {L"Cursor", 14},
                 {L"Method1", 17}};
  for (const Member& m : members)
    check(id_of(d, m.name) == m.id, "DISPID of %s is %ld", utf8(m.name).c_str(), static_cast<long>(m.id));

  // Booleans: the form's defaults, then every non-zero value sets true and reads back -1.
  struct Bool {
    const wchar_t* name;
    DISPID id;
    bool initial;
  } bools[] = {{L"Visible", 1, true},      {L"AutoScroll", 2, true},   {L"AutoSize", 3, false},
               {L"KeyPreview", 5, false},  {L"Scaled", 8, false},      {L"DropTarget", 10, false},
               {L"DoubleBuffered", 12, false}, {L"Enabled", -514, true}};
  // For each boolean: read the default, cycle through zero and non-zero raw values, then restore
  // the default. The restore matters because later checks expect the starting values.
  for (const Bool& b : bools) {
    const std::string n = utf8(b.name);
    VARIANT v;
    HRESULT hr = get_prop(d, b.id, v);
    check(SUCCEEDED(hr) && V_VT(&v) == VT_BOOL && V_BOOL(&v) == (b.initial ? -1 : 0), "%s starts %s",
          n.c_str(), b.initial ? "-1" : "0");
    // 5, 1 and 0x7FFF are all true and must read back as -1. Zero sits between them, so every true
    // value is set over a false one.
    for (short raw : {short(0), short(5), short(0), short(-1), short(1), short(0x7FFF)}) {
      hr = put_prop(d, b.id, vt_bool(raw));
      VARIANT r;
      HRESULT hg = get_prop(d, b.id, r);
      check(SUCCEEDED(hr) && SUCCEEDED(hg) && V_BOOL(&r) == (raw ? -1 : 0), "%s set to %d reads %d",
            n.c_str(), raw, raw ? -1 : 0);
    }
    put_prop(d, b.id, vt_bool(b.initial ? -1 : 0));
  }
  // The same through the vtable of the dual interface.
  IFO_Html* f = nullptr;
  d->QueryInterface(IID_IFO_Html, reinterpret_cast<void**>(&f));
  check(f != nullptr, "IFO_Html through QueryInterface");
  if (f) {
    VARIANT_BOOL vb = 0;
    // The vtable path normalises too: 7 reads back as VARIANT_TRUE.
    f->put_Visible(7);
    f->get_Visible(&vb);
    check(vb == VARIANT_TRUE, "vtable: Visible set to 7 reads -1");
    f->put_Visible(0);
    f->get_Visible(&vb);
    check(vb == VARIANT_FALSE, "vtable: Visible set to 0 reads 0");
    // Visible is left true for the checks that follow.
    f->put_Visible(VARIANT_TRUE);
    check(f->get_Visible(nullptr) == E_POINTER, "vtable: a null result pointer fails");
  }

  // Enumerations, numbers, strings and colour.
  VARIANT v;
  get_prop(d, 4, v);
  check(V_I4(&v) == afbNone, "AxBorderStyle starts afbNone");
  // The cycle ends at 0, so the border style is back at afbNone for the refusal check.
  for (LONG s : {1L, 2L, 3L, 0L}) {
    put_prop(d, 4, vt_i4(s));
    get_prop(d, 4, v);
    check(V_I4(&v) == s, "AxBorderStyle %ld reads back", static_cast<long>(s));
  }
  EXCEPINFO ei{};
  // 9 is out of range. The control answers DISP_E_EXCEPTION and fills EXCEPINFO. Its strings
  // belong to the caller and are freed below.
  HRESULT hr = put_prop(d, 4, vt_i4(9), DISPATCH_PROPERTYPUT, &ei);
  check(hr == DISP_E_EXCEPTION && ei.bstrDescription &&
            std::wstring(ei.bstrDescription) == L"Invalid property value",
        "AxBorderStyle 9 is refused with its message");
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrSource);
  get_prop(d, 4, v);
  check(V_I4(&v) == afbNone, "a refused value leaves the property unchanged");

  get_prop(d, 7, v);
  check(V_I4(&v) == poProportional, "PrintScale starts poProportional");
  put_prop(d, 7, vt_i4(poPrintToFit));
  get_prop(d, 7, v);
  check(V_I4(&v) == poPrintToFit, "PrintScale poPrintToFit reads back");

  get_prop(d, 6, v);
  check(V_I4(&v) == 96, "PixelsPerInch starts 96");
  put_prop(d, 6, vt_i4(120));
  get_prop(d, 6, v);
  check(V_I4(&v) == 120, "PixelsPerInch 120 reads back");
  // Cleared before reuse, so the freed strings of the last call are not freed again.
  ZeroMemory(&ei, sizeof ei);
  check(put_prop(d, 6, vt_i4(-5), DISPATCH_PROPERTYPUT, &ei) == DISP_E_EXCEPTION, "PixelsPerInch -5 is refused");
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrSource);

  get_prop(d, -501, v);
  // OLE_COLOR may come back as a signed or unsigned four-byte integer; either is accepted.
  check(V_VT(&v) == VT_I4 || V_VT(&v) == VT_UI4, "Color is an OLE colour");
  check(V_I4(&v) == 0xFFFFFF, "Color starts clWhite");
  put_prop(d, -501, vt_i4(0x00336699));
  get_prop(d, -501, v);
  check(V_I4(&v) == 0x00336699, "Color reads back");
  put_prop(d, -501, vt_i4(0x80000005));  // the system's window colour
  get_prop(d, -501, v);
  // Read through V_UI4, because the high bit makes the value negative as a LONG.
  check(V_UI4(&v) == 0x80000005u, "Color takes a system colour");
  // Back to the default, so the colour does not affect the saved properties below.
  put_prop(d, -501, vt_i4(0xFFFFFF));

  get_prop(d, 14, v);
  // Cursor is a two-byte integer, unlike the other numbers.
  check(V_VT(&v) == VT_I2 && V_I2(&v) == 0, "Cursor starts crDefault");
  put_prop(d, 14, vt_i2(-21));
  get_prop(d, 14, v);
  check(V_I2(&v) == -21, "Cursor reads back -21");

  // Caption (-518) and HelpFile (11) start as "FO_Html" and empty. Each must keep a string with
  // non-ASCII characters unchanged.
  for (DISPID id : {DISPID(-518), DISPID(11)}) {
    get_prop(d, id, v);
    // A null BSTR counts as empty.
    const std::wstring start = V_BSTR(&v) ? V_BSTR(&v) : L"";
    check(V_VT(&v) == VT_BSTR && start == (id == -518 ? L"FO_Html" : L""), "%s starts as designed",
          id == -518 ? "Caption" : "HelpFile");
    VariantClear(&v);
    VARIANT s;
    V_VT(&s) = VT_BSTR;
    V_BSTR(&s) = SysAllocString(L"Folio \u00e9t\u00e9 text");
    // put_prop leaves s alone, so it is cleared right after to free the string.
    put_prop(d, id, s);
    VariantClear(&s);
    get_prop(d, id, v);
    check(V_BSTR(&v) && std::wstring(V_BSTR(&v)) == L"Folio \u00e9t\u00e9 text", "%s reads back",
          id == -518 ? "Caption" : "HelpFile");
    VariantClear(&v);
  }

  // Read-only members refuse writes.
  get_prop(d, 9, v);
  // Active and VisibleDockClientCount only report state. A put must fail and leave them as they
  // are.
  check(V_BOOL(&v) == 0, "Active starts false");
  check(FAILED(put_prop(d, 9, vt_bool(-1))), "Active cannot be set");
  get_prop(d, 13, v);
  check(V_I4(&v) == 0, "VisibleDockClientCount is 0");
  check(FAILED(put_prop(d, 13, vt_i4(3))), "VisibleDockClientCount cannot be set");

  // Font: the form's font through the font dispatch wrapper. The font object
  // reports its realised face and size, so compare with a reference font made
  // from the same description.
  auto make_font = [](const wchar_t* face, LONGLONG size, SHORT weight) {
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(face), {}, weight, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    fd.cySize.int64 = size;
    IFontDisp* font = nullptr;
    OleCreateFontIndirect(&fd, IID_IFontDisp, reinterpret_cast<void**>(&font));
    return font;
  };
  // Compares name, size and boldness through each font's own dispatch, and stops at the first
  // difference. A null font on either side is never the same.
  auto same_font = [](IDispatch* a, IDispatch* b) {
    bool same = a && b;
    for (DISPID id : {DISPID(DISPID_FONT_NAME), DISPID(DISPID_FONT_SIZE), DISPID(DISPID_FONT_BOLD)}) {
      if (!same) break;
      VARIANT x, y;
      get_prop(a, id, x);
      get_prop(b, id, y);
      // The types must match first, because VarCmp would otherwise compare across types.
      same = V_VT(&x) == V_VT(&y) && VarCmp(&x, &y, 0, 0) == static_cast<HRESULT>(VARCMP_EQ);
      VariantClear(&x);
      VariantClear(&y);
    }
    return same;
  };
  hr = get_prop(d, -512, v);
  check(SUCCEEDED(hr) && V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v), "Font is a font object");
  IFontDisp* reference = make_font(L"MS Sans Serif", 80000, FW_NORMAL);
  check(V_VT(&v) == VT_DISPATCH && same_font(V_DISPATCH(&v), reference), "Font is MS Sans Serif, 8 points");
  if (reference) reference->Release();
  VariantClear(&v);
  // Both put-by-reference and put-by-value must replace the font: Arial by reference, Courier New
  // by value, each bold 12 points.
  for (WORD kind : {WORD(DISPATCH_PROPERTYPUTREF), WORD(DISPATCH_PROPERTYPUT)}) {
    const wchar_t* face = kind == DISPATCH_PROPERTYPUTREF ? L"Arial" : L"Courier New";
    IFontDisp* font = make_font(face, 120000, FW_BOLD);
    VARIANT fv;
    V_VT(&fv) = VT_DISPATCH;
    V_DISPATCH(&fv) = font;
    hr = put_prop(d, -512, fv, kind);
    check(SUCCEEDED(hr), "Font set by %s", kind == DISPATCH_PROPERTYPUTREF ? "reference" : "value");
    get_prop(d, -512, v);
    check(V_VT(&v) == VT_DISPATCH && same_font(V_DISPATCH(&v), font), "Font reads back %s, 12 points, bold",
          utf8(face).c_str());
    VariantClear(&v);
    // The host's reference is released after the put. The control keeps whatever reference it took
    // for itself.
    if (font) font->Release();
  }
  ZeroMemory(&ei, sizeof ei);
  VARIANT nofont;
  V_VT(&nofont) = VT_DISPATCH;
  V_DISPATCH(&nofont) = nullptr;
  // A null font is refused by reference, with an exception and EXCEPINFO strings to free.
  check(put_prop(d, -512, nofont, DISPATCH_PROPERTYPUTREF, &ei) == DISP_E_EXCEPTION, "a null font is refused");
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrSource);

  // Error information, class information, status flags.
  ISupportErrorInfo* sei = nullptr;
  d->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&sei));
  check(sei && sei->InterfaceSupportsErrorInfo(IID_IFO_Html) == S_OK, "IFO_Html supports error information");
  if (sei) sei->Release();
  IProvideClassInfo2* pci = nullptr;
  d->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&pci));
  GUID events{};
  // The default source interface must be the event dispinterface that a sink connects to.
  check(pci && SUCCEEDED(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)) && events == DIID_IFO_HtmlEvents,
        "default source is IFO_HtmlEvents");
  if (pci) {
    ITypeInfo* ci = nullptr;
    if (SUCCEEDED(pci->GetClassInfo(&ci)) && ci) {
      BSTR doc = nullptr;
      ci->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
      check(doc && std::wstring(doc) == L"FO_Html Control", "class help string");
      SysFreeString(doc);
      ci->Release();
    }
    pci->Release();
  }
  IOleObject* ole = nullptr;
  d->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
  DWORD misc = 0;
  // The status flags reported at run time must equal the MiscStatus value in the registry.
  check(ole && SUCCEEDED(ole->GetMiscStatus(DVASPECT_CONTENT, &misc)) && misc == 0x12000, "misc status 0x12000");
  SIZEL ext{};
  // The extent is in HIMETRIC, hundredths of a millimetre. 2540 of them make an inch, so MulDiv(x,
  // 96, 2540) gives pixels at 96 per inch.
  check(ole && SUCCEEDED(ole->GetExtent(DVASPECT_CONTENT, &ext)) && MulDiv(ext.cx, 96, 2540) == 696 &&
            MulDiv(ext.cy, 96, 2540) == 480,
        "designed size 696 x 480");
  if (ole) ole->Release();

  // Persistence: what one control saves, another loads.
  put_prop(d, 2, vt_bool(0));
  put_prop(d, 4, vt_i4(afbSunken));
  IPersistStreamInit* ps = nullptr;
  d->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&ps));
  IStream* stream = nullptr;
  // TRUE frees the memory when the stream is released.
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  check(ps && stream && ps->Save(stream, TRUE) == S_OK, "properties save to a stream");
  if (ps) ps->Release();
  IDispatch* d2 = create_control();
  if (d2 && stream) {
    LARGE_INTEGER zero{};
    // The stream was written to its end. It must be rewound before the second control reads it.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    IPersistStreamInit* ps2 = nullptr;
    d2->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&ps2));
    check(ps2 && ps2->Load(stream) == S_OK, "properties load from the stream");
    VARIANT a, b, c;
    get_prop(d2, 2, a);
    get_prop(d2, 4, b);
    get_prop(d2, -518, c);
    check(V_BOOL(&a) == 0 && V_I4(&b) == afbSunken && c.bstrVal && std::wstring(c.bstrVal) == L"Folio \u00e9t\u00e9 text",
          "loaded control has the saved properties");
    VariantClear(&c);
    // A damaged stream is refused and changes nothing.
    IStream* bad = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &bad);
    // Twelve bytes that no control wrote. Load must fail, and the border style loaded before must
    // stay.
    const DWORD junk[3] = {8, 0x12345678, 1};
    bad->Write(junk, sizeof junk, nullptr);
    bad->Seek(zero, STREAM_SEEK_SET, nullptr);
    check(ps2 && FAILED(ps2->Load(bad)), "a damaged stream is refused");
    get_prop(d2, 4, b);
    check(V_I4(&b) == afbSunken, "a refused stream changes nothing");
    bad->Release();
    if (ps2) ps2->Release();
  }
  if (d2) d2->Release();
  if (stream) stream->Release();
  if (f) f->Release();
  d->Release();
  return g_failures;
}

// ------------------------------------------------------------------ a container
// A window with one site: enough container for in-place activation.
class Site final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  explicit Site(HWND w) : window_(w) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IOleWindow is reached through the in-place site, and IOleInPlaceUIWindow through the frame,
    // each through the single base that derives from it.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) *out = static_cast<IOleInPlaceFrame*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the host's stack
  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** m) override { if (m) *m = nullptr; return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** c) override { if (c) *c = nullptr; return E_NOINTERFACE; }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* w) override { *w = window_; return S_OK; }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  // inplace and ui record the control's activation calls, for the commands to check.
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { inplace = true; return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { ui = true; return S_OK; }
  // Hands back this object as the frame, with a reference for the caller, and no document window.
  // Position and clip are the designed 696 x 480, and the frame window is the host window, with no
  // accelerators.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    *frame = this;
    AddRef();
    *doc = nullptr;
    SetRect(pos, 0, 0, 696, 480);
    *clip = *pos;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { ui = false; return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { inplace = false; return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
  // IOleInPlaceUIWindow / IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  // active_object tells whether a control has set itself as the active object. A null pointer
  // clears it.
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* o, LPCOLESTR) override {
    active_object = o != nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE: the frame handled no accelerator.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // Public so that commands can read the state the callbacks set.
  bool inplace = false, ui = false, active_object = false;

 private:
  HWND window_;
  ULONG refs_ = 1;
};

// The host's event sink: records what arrives and answers key presses.
class Sink final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_IFO_HtmlEvents) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Every DISPID is recorded in order. A key press must carry one argument, a pointer to a
  // two-byte integer. The key is recorded and, when it equals replace_from, overwritten through
  // the pointer, so the control continues with the host's key. Any other argument shape sets
  // bad_key_args.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    seen.push_back(id);
    if (id == kOnKeyPress && p && p->cArgs == 1 && V_VT(&p->rgvarg[0]) == (VT_I2 | VT_BYREF)) {
      SHORT* key = V_I2REF(&p->rgvarg[0]);
      keys.push_back(*key);
      if (*key == replace_from) *key = replace_to;
    } else if (id == kOnKeyPress) {
      bad_key_args = true;
    }
    return S_OK;
  }
  int count(DISPID id) const {
    int n = 0;
    for (DISPID x : seen) n += x == id;
    return n;
  }
  std::vector<DISPID> seen;
  std::vector<SHORT> keys;
  // -1 matches no key, so nothing is replaced until a command sets replace_from.
  SHORT replace_from = -1, replace_to = 0;
  bool bad_key_args = false;
  // Starts at 1 for the stack owner. After the last Unadvise, a count back at 1 shows that the
  // control released every reference it took.
  ULONG refs = 1;
};

// A sink connected to a control's events, as the disabled and selection
// commands listen; `disconnect_sink` before the control goes.
struct Connection {
  IConnectionPointContainer* cpc = nullptr;
  IConnectionPoint* cp = nullptr;
  DWORD cookie = 0;
};

// Any failing step leaves the pointers null and the cookie 0. disconnect_sink handles such a
// partial connection.
Connection connect_sink(IDispatch* d, Sink& sink) {
  Connection c;
  d->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&c.cpc));
  if (c.cpc && SUCCEEDED(c.cpc->FindConnectionPoint(DIID_IFO_HtmlEvents, &c.cp))) c.cp->Advise(&sink, &c.cookie);
  return c;
}

void disconnect_sink(Connection& c) {
  if (c.cp) {
    c.cp->Unadvise(c.cookie);
    c.cp->Release();
  }
  if (c.cpc) c.cpc->Release();
  // Reset, so a second call does nothing.
  c = Connection{};
}

// The return of RegisterClassW is ignored, so later calls reuse the class the first call
// registered. The outer size of 760 x 560 leaves room for the 696 x 480 control.
HWND make_host_window() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FolioHost";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"FolioHost", L"folio host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 760,
                           560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(w, SW_SHOW);
  return w;
}

// Dispatches every queued message and returns when the queue is empty, without waiting for more.
void pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The control's form window is a direct child of the host window. A null class returns the form;
// otherwise the first child of that class inside it is returned.
HWND find_child(HWND parent, const wchar_t* cls) {
  HWND form = FindWindowExW(parent, nullptr, L"TFO_Html", nullptr);
  if (!cls || !form) return form;
  return FindWindowExW(form, nullptr, cls, nullptr);
}

// Invokes DISPID 17, Method1, with one positional string. VariantClear frees the string
// afterwards.
HRESULT call_method1(IDispatch* d, const std::wstring& arg, EXCEPINFO* ei) {
  VARIANT a;
  V_VT(&a) = VT_BSTR;
  V_BSTR(&a) = SysAllocString(arg.c_str());
  DISPPARAMS p{&a, nullptr, 1, 0};
  HRESULT hr = d->Invoke(17, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, ei, nullptr);
  VariantClear(&a);
  return hr;
}

// One hosted control: the host window, its site, and two interfaces of the control. unhost
// releases everything it holds.
struct Hosted {
  HWND window = nullptr;
  Site* site = nullptr;
  IDispatch* d = nullptr;
  IOleObject* ole = nullptr;
  // The rectangle is the designed 696 x 480. Pumping afterwards lets the messages that activation
  // posts run before the caller checks anything.
  bool activate(LONG verb) {
    RECT r{0, 0, 696, 480};
    HRESULT hr = ole->DoVerb(verb, nullptr, site, 0, window, &r);
    pump();
    return SUCCEEDED(hr);
  }
};

// Creates the control through the registry and gives it the site. On a false return h may be
// partly filled, and unhost still releases it.
bool host(Hosted& h, Site& site, HWND window) {
  h.window = window;
  h.site = &site;
  h.d = create_control();
  if (!h.d) return false;
  h.d->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&h.ole));
  if (!h.ole) return false;
  h.ole->SetClientSite(&site);
  return true;
}

// The same from a control file of its own, not the registered one (to time
// one build against another).
bool host_file(Hosted& h, Site& site, HWND window, const wchar_t* ocx) {
  h.window = window;
  h.site = &site;
  HMODULE m = LoadLibraryW(ocx);
  using GetClass = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto get = m ? reinterpret_cast<GetClass>(reinterpret_cast<void*>(GetProcAddress(m, "DllGetClassObject"))) : nullptr;
  IClassFactory* cf = nullptr;
  if (!get || FAILED(get(CLSID_FO_Html, IID_IClassFactory, reinterpret_cast<void**>(&cf)))) return false;
  cf->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&h.d));
  cf->Release();
  if (!h.d) return false;
  h.d->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&h.ole));
  if (!h.ole) return false;
  h.ole->SetClientSite(&site);
  return true;
}

// Close, detach the site, release, and only then destroy the host window the control was drawn in.
void unhost(Hosted& h) {
  if (h.ole) {
    h.ole->Close(OLECLOSE_NOSAVE);
    h.ole->SetClientSite(nullptr);
    h.ole->Release();
  }
  if (h.d) h.d->Release();
  if (h.window) DestroyWindow(h.window);
}

// The vertical scroll position, which shows where a page or anchor opened.
int scroll_pos(HWND viewer) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  GetScrollInfo(viewer, SB_VERT, &si);
  return si.nPos;
}

// ------------------------------------------------------------------ Method1
int cmd_method1(const std::wstring& page, const std::wstring& other) {
  // Checks Method1 on a missing file (both the IDispatch and the vtable path), a page, anchors, a
  // failure after a success, and one page replacing another.
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE) && site.inplace, "control activates in place");
  HWND form = find_child(h.window, nullptr);
  HWND viewer = find_child(h.window, L"TFrameViewer");
  check(form && IsWindowVisible(form), "the white form shows");
  check(viewer && !IsWindowVisible(viewer), "FrameViewer1 starts hidden");

  // A file name that does not exist, in the page's folder. The substring keeps the trailing
  // backslash.
  const std::wstring missing = page.substr(0, page.find_last_of(L'\\') + 1) + L"no-such-page.html";
  EXCEPINFO ei{};
  HRESULT hr = call_method1(h.d, missing, &ei);
  const std::wstring want = L"Can't locate file: " + missing;
  // The exception's scode must fail as well, and the description must be exactly the prefix
  // followed by the path given.
  check(hr == DISP_E_EXCEPTION && FAILED(ei.scode), "Method1 on a missing file fails");
  check(ei.bstrDescription && want == ei.bstrDescription, "the error says \"%s\"", utf8(want).c_str());
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrSource);
  check(!IsWindowVisible(viewer), "a failed Method1 leaves the viewer hidden");
  IFO_Html* f = nullptr;
  h.d->QueryInterface(IID_IFO_Html, reinterpret_cast<void**>(&f));
  if (f) {
    BSTR b = SysAllocString(missing.c_str());
    hr = f->Method1(b);
    SysFreeString(b);
    IErrorInfo* info = nullptr;
    BSTR desc = nullptr;
    // The vtable call reports its text through the error object. GetErrorInfo returns S_FALSE when
    // none was set, which fails the check.
    const bool got = GetErrorInfo(0, &info) == S_OK && info && SUCCEEDED(info->GetDescription(&desc));
    check(FAILED(hr) && got && desc && want == desc, "vtable Method1 fails with the message as error information");
    SysFreeString(desc);
    if (info) info->Release();
  }

  hr = call_method1(h.d, page, nullptr);
  pump();
  check(hr == S_OK, "Method1 shows %s", utf8(page).c_str());
  check(IsWindowVisible(viewer), "FrameViewer1 is visible after Method1");
  VARIANT v;
  get_prop(h.d, 1, v);
  check(V_BOOL(&v) == VARIANT_TRUE, "the form is visible after Method1");
  check(scroll_pos(viewer) == 0, "a page opens at its top");

  // The page holds an anchor named "tables" below its first screen, so scrolling to it leaves a
  // position above 0.
  hr = call_method1(h.d, page + L"#tables", nullptr);
  pump();
  const int at_anchor = scroll_pos(viewer);
  check(hr == S_OK && at_anchor > 0, "a \"#\" part scrolls to its anchor (%d)", at_anchor);
  hr = call_method1(h.d, page + L"#no-such-anchor", nullptr);
  pump();
  check(hr == S_OK, "an unknown anchor still loads the page");

  // A failed Method1 after a good one keeps the page.
  call_method1(h.d, page + L"#tables", nullptr);
  pump();
  const int before = scroll_pos(viewer);
  hr = call_method1(h.d, missing, nullptr);
  check(FAILED(hr) && IsWindowVisible(viewer) && scroll_pos(viewer) == before, "a failed Method1 keeps the shown page");

  hr = call_method1(h.d, other, nullptr);
  pump();
  check(hr == S_OK && scroll_pos(viewer) == 0, "a second Method1 replaces the document");
  // No history: the viewer offers nothing to go back to (no back command exists).
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(viewer, SB_VERT, &si);
  // nMax + 1 is the content height in pixels. Under 480, the short page alone is shown.
  check(int(si.nMax) + 1 < 480, "the second (short) page fits without scrolling: it replaced the long one");

  if (f) f->Release();
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ events
int cmd_events(const std::wstring& page) {
  // Connects a sink and checks each event: creation, paint, activation, clicks, key presses the
  // host may change, following a link, frozen events, deactivation and disconnection.
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;

  IConnectionPointContainer* cpc = nullptr;
  h.d->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
  IConnectionPoint* cp = nullptr;
  check(cpc && SUCCEEDED(cpc->FindConnectionPoint(DIID_IFO_HtmlEvents, &cp)) && cp, "IFO_HtmlEvents connection point");
  IEnumConnectionPoints* en = nullptr;
  // The first connection point in the enumeration must be the one for the event interface.
  if (cpc && SUCCEEDED(cpc->EnumConnectionPoints(&en)) && en) {
    IConnectionPoint* first = nullptr;
    ULONG got = 0;
    IID iid{};
    check(en->Next(1, &first, &got) == S_OK && got == 1 && SUCCEEDED(first->GetConnectionInterface(&iid)) &&
              iid == DIID_IFO_HtmlEvents,
          "connection points enumerate");
    if (first) first->Release();
    en->Release();
  }
  Sink sink, second;
  DWORD cookie = 0, cookie2 = 0;
  check(cp && SUCCEEDED(cp->Advise(&sink, &cookie)) && cookie != 0, "sink connects");
  // Only one sink may connect. A second Advise gets CONNECT_E_ADVISELIMIT.
  check(cp && cp->Advise(&second, &cookie2) == CONNECT_E_ADVISELIMIT, "a second sink is refused");

  check(h.activate(OLEIVERB_INPLACEACTIVATE), "in-place activation");
  check(sink.count(kOnCreate) == 1, "OnCreate reaches the sink");
  HWND form = find_child(h.window, nullptr);
  HWND viewer = find_child(h.window, L"TFrameViewer");
  // Invalidating and then updating sends WM_PAINT at once, so OnPaint has arrived before the
  // check.
  InvalidateRect(form, nullptr, TRUE);
  UpdateWindow(form);
  check(sink.count(kOnPaint) >= 1, "OnPaint reaches the sink");
  check(h.activate(OLEIVERB_UIACTIVATE) && site.ui && site.active_object, "UI activation");
  check(sink.count(kOnActivate) == 1, "OnActivate reaches the sink");
  VARIANT v;
  get_prop(h.d, 9, v);
  check(V_BOOL(&v) == VARIANT_TRUE, "Active is true while UI active");

  // SendMessageW delivers the message before it returns, so each event count can be checked right
  // after.
  SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  check(sink.count(kOnClick) == 1, "OnClick reaches the sink");
  SendMessageW(form, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
  check(sink.count(kOnDblClick) == 1, "OnDblClick reaches the sink");

  SendMessageW(form, WM_CHAR, 'a', 0);
  check(sink.keys.size() == 1 && sink.keys[0] == 'a' && !sink.bad_key_args,
        "OnKeyPress gets the key by reference");

  // Keys typed in the shown page: space pages down unless the host cancels it.
  call_method1(h.d, page, nullptr);
  pump();
  check(IsWindowVisible(viewer) && scroll_pos(viewer) == 0, "page shown at its top");
  // The sink turns space into 0, so the control must ignore the key and the page stays at its top.
  sink.replace_from = ' ';
  sink.replace_to = 0;
  SendMessageW(viewer, WM_CHAR, ' ', 0);
  check(sink.keys.back() == ' ' && scroll_pos(viewer) == 0, "a key the host sets to 0 does not reach the form");
  SendMessageW(viewer, WM_CHAR, 'x', 0);
  check(scroll_pos(viewer) == 0, "'x' does nothing in the page");
  // Now 'x' becomes space, which pages down. This shows that the control uses the host's value.
  sink.replace_from = 'x';
  sink.replace_to = ' ';
  SendMessageW(viewer, WM_CHAR, 'x', 0);
  const int paged = scroll_pos(viewer);
  check(sink.keys.back() == 'x' && paged > 0, "a key the host changes arrives changed ('x' became space: %d)", paged);
  sink.replace_from = -1;
  SendMessageW(viewer, WM_CHAR, ' ', 0);
  check(scroll_pos(viewer) > paged, "an unchanged space pages down");

  // A click on a link follows it: find the first link-coloured pixel of the
  // page as the control draws it (form and viewer share their origin while the
  // form has no border; the contents list links to anchors further down).
  SendMessageW(viewer, WM_KEYDOWN, VK_HOME, 0);
  check(scroll_pos(viewer) == 0, "Home goes back to the top");
  {
    RECT rc;
    GetClientRect(viewer, &rc);
    // A 32-bit DIB the size of the viewer. A negative height makes it top-down, so row y is at
    // offset y times the width.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    IViewObject* view = nullptr;
    h.d->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    RECTL bounds{0, 0, rc.right, rc.bottom};
    if (view) {
      // -1 asks for the whole content. The control draws itself into the memory DC.
      view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0);
      view->Release();
    }
    GdiFlush();
    POINT hit{-1, -1};
    // Scans from the top for the first pixel in the link colour. The point clicked is two pixels
    // right of it, and the outer loop stops once a hit is found.
    for (int y = 0; y < rc.bottom && hit.x < 0; ++y)
      for (int x = 0; x < rc.right; ++x) {
        const DWORD px = static_cast<DWORD*>(bits)[size_t(y) * rc.right + x];
        if ((px & 0xFFFFFF) == 0x0033AA) {  // the page's link colour
          hit = {x + 2, y};
          break;
        }
      }
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    check(hit.x >= 0, "a link is drawn in the page's link colour");
    if (hit.x >= 0) {
      SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.x, hit.y));
      SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(hit.x, hit.y));
      check(scroll_pos(viewer) > 0, "clicking the link scrolls to its anchor (%d)", scroll_pos(viewer));
    }
  }

  // Frozen events are not delivered.
  IOleControl* oc = nullptr;
  h.d->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&oc));
  const size_t before = sink.seen.size();
  // While events are frozen, a click must add nothing to what the sink has seen.
  if (oc) oc->FreezeEvents(TRUE);
  SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  check(sink.seen.size() == before, "no events while the container freezes them");
  if (oc) {
    oc->FreezeEvents(FALSE);
    oc->Release();
  }

  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  // UI deactivation must fire OnDeactivate and clear the site's ui flag. In-place deactivation
  // destroys the window, which fires OnDestroy and clears inplace.
  if (ipo) ipo->UIDeactivate();
  check(sink.count(kOnDeactivate) == 1 && !site.ui, "OnDeactivate reaches the sink");
  if (ipo) ipo->InPlaceDeactivate();
  check(sink.count(kOnDestroy) == 1 && !site.inplace, "OnDestroy reaches the sink when the window goes");
  if (ipo) ipo->Release();

  check(cp && cp->Unadvise(cookie) == S_OK, "sink disconnects");
  check(cp && cp->Unadvise(cookie) == CONNECT_E_NOCONNECTION, "a second disconnect is refused");
  // After Unadvise, activating again must reach the sink with nothing.
  const size_t after = sink.seen.size();
  h.activate(OLEIVERB_UIACTIVATE);
  check(sink.seen.size() == after, "a disconnected sink hears nothing");
  check(sink.refs == 1, "the control let go of the sink");
  if (cp) cp->Release();
  if (cpc) cpc->Release();
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ screenshot
void put_be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

// Bitwise CRC-32 with the reflected polynomial PNG uses. (0u - (c & 1)) is all ones when the low
// bit is set, so the polynomial is applied only then. The caller inverts the result.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return c;
}

// PNG with stored (uncompressed) deflate blocks: no compression library needed.
std::vector<uint8_t> png(int w, int h, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + long(size_t(y) * w * 3), rgb.begin() + long(size_t(y + 1) * w * 3));
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size();) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // Only the last block has its final bit set.
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  }
  // Adler-32 of the uncompressed bytes. Reducing modulo 65521 at each byte keeps both sums in
  // range.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put_be32(z, (b << 16) | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each chunk is its length, then type and data, then a CRC over the type and data only.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    put_be32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32(&out[start], out.size() - start) ^ 0xFFFFFFFFu);
  };
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, uint32_t(w));
  put_be32(ihdr, uint32_t(h));
  // Bit depth 8, colour type 2 (RGB), no interlace.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

// Writes to path.tmp and then renames it over path, so the final name never holds a partly written
// file. False when any step fails.
bool write_file(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  const std::wstring tmp = path + L".tmp";
  HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
  CloseHandle(f);
  return ok && MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Loads a page, has the control draw itself into a 24-bit DIB, checks there is text, and writes
// the picture as PNG and as BMP.
int cmd_screenshot(const std::wstring& page, const std::wstring& out) {
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  check(call_method1(h.d, page, nullptr) == S_OK, "Method1 loads the page");
  pump();

  const int W = 696, H = 480;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = W;
  bi.bmiHeader.biHeight = -H;  // top-down for easy reading
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  IViewObject* view = nullptr;
  h.d->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
  RECTL bounds{0, 0, W, H};
  HRESULT hr = view ? view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0)
                    : E_NOINTERFACE;
  check(SUCCEEDED(hr), "IViewObject::Draw paints the control");
  GdiFlush();
  // 24-bit rows are padded to a multiple of 4 bytes. 696 * 3 = 2088 needs no padding.
  const int stride = (W * 3 + 3) & ~3;
  std::vector<uint8_t> rgb(size_t(W) * H * 3);
  size_t dark = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = static_cast<uint8_t*>(bits) + size_t(y) * stride + size_t(x) * 3;
      uint8_t* q = &rgb[(size_t(y) * W + x) * 3];
      // DIB pixels are stored blue, green, red; PNG wants red first.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      // A pixel whose three channels add up to under 200 counts as text.
      dark += (p[0] + p[1] + p[2]) < 200;
    }
  check(dark > 2000, "the drawn page has text on it (%lu dark pixels)", static_cast<unsigned long>(dark));
  check(write_file(out + L".png", png(W, H, rgb)), "screenshot written to %s.png", utf8(out).c_str());
  // The same picture as a Windows bitmap file, bottom-up as BMP files are.
  std::vector<uint8_t> bmp(14 + 40);
  const uint32_t image = uint32_t(stride) * H;
  // Writes n bytes of x little-endian at offset at.
  auto le = [&](size_t at, uint32_t x, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = uint8_t(x >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // Offsets 2 and 10 hold the file size and the pixel data offset; 14, 18 and 22 hold the header
  // size, the width and a positive (bottom-up) height; 26 and 28 the planes and bits; 34 the image
  // size.
  le(2, 54 + image, 4);
  le(10, 54, 4);
  le(14, 40, 4);
  le(18, W, 4);
  le(22, H, 4);
  le(26, 1, 2);
  le(28, 24, 2);
  le(34, image, 4);
  // The DIB is top-down, so rows are copied from the last to the first.
  for (int y = H - 1; y >= 0; --y) {
    const uint8_t* row = static_cast<uint8_t*>(bits) + size_t(y) * stride;
    bmp.insert(bmp.end(), row, row + stride);
  }
  check(write_file(out + L".bmp", bmp), "screenshot written to %s.bmp", utf8(out).c_str());
  if (view) view->Release();
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  unhost(h);
  return g_failures;
}


// ------------------------------------------------------------------ window pictures
// The pixels of a window's client area as they are on the screen, 0xRRGGBB.
struct Capture {
  // px holds w * h pixels row by row, with the top byte cleared.
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  bool dark(int x, int y) const {
    const uint32_t c = at(x, y);
    // The threshold of 300 for dark is looser than the screenshot's 200.
    return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 300;
  }
};

// Copies what the window shows on the screen now. A repaint that misses part of the window
// therefore shows in the capture, unlike a drawing through IViewObject. A window with no client
// area gives an empty capture.
Capture capture_window(HWND w) {
  Capture c;
  RECT rc;
  GetClientRect(w, &rc);
  c.w = rc.right;
  c.h = rc.bottom;
  if (c.w <= 0 || c.h <= 0) return c;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = c.w;
  bi.bmiHeader.biHeight = -c.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC wdc = GetDC(w);
  HDC mem = CreateCompatibleDC(wdc);
  HBITMAP dib = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, c.w, c.h, wdc, 0, 0, SRCCOPY);
  GdiFlush();
  c.px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(c.w) * size_t(c.h));
  // The fourth byte of each 32-bit pixel is not colour, so it is masked off.
  for (uint32_t& p : c.px) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(w, wdc);
  return c;
}

bool save_png(const std::wstring& out, const Capture& c) {
  std::vector<uint8_t> rgb(size_t(c.w) * size_t(c.h) * 3);
  for (size_t i = 0; i < c.px.size(); ++i) {
    rgb[i * 3] = uint8_t(c.px[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(c.px[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(c.px[i]);
  }
  return write_file(out, png(c.w, c.h, rgb));
}

// Paints the whole viewer anew, then reads it back: what a correct repaint shows.
Capture repainted(HWND viewer) {
  RedrawWindow(viewer, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  pump();
  return capture_window(viewer);
}

// Pictures of different sizes give the largest size_t, so any check for 0 differences fails.
size_t differing(const Capture& a, const Capture& b) {
  if (a.w != b.w || a.h != b.h) return size_t(-1);
  size_t n = 0;
  for (size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

// nMax of the vertical range, or 0 when the window has no scroll information.
int scroll_max(HWND viewer) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  if (!GetScrollInfo(viewer, SB_VERT, &si)) return 0;
  return si.nMax;
}

// The style bit is set exactly while the scroll bar is shown.
bool has_vscroll(HWND viewer) { return (GetWindowLongW(viewer, GWL_STYLE) & WS_VSCROLL) != 0; }

// ------------------------------------------------------------------ resize
int cmd_resize(const std::wstring& page, const std::wstring& short_page, const std::wstring& out) {
  // Shrinks and grows the sited control, checking the re-wrap, that the window matches a full
  // repaint, and that the scroll bar appears and goes as the page fits.
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  check(call_method1(h.d, page, nullptr) == S_OK, "Method1 loads the page");
  pump();
  HWND viewer = find_child(h.window, L"TFrameViewer");
  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  if (!viewer || !ipo) {
    check(false, "viewer window and IOleInPlaceObject");
    unhost(h);
    return g_failures;
  }
  UpdateWindow(viewer);
  // The range at the full width, to compare with the narrow and the restored layouts.
  const int wide_height = scroll_max(viewer);
  RECT wide_client;
  GetClientRect(viewer, &wide_client);

  // Narrower: the text wraps at the new width, and all of it is painted anew.
  RECT narrow{0, 0, 360, 480};
  check(SUCCEEDED(ipo->SetObjectRects(&narrow, &narrow)), "SetObjectRects to 360 x 480");
  pump();
  UpdateWindow(viewer);
  const Capture small = capture_window(viewer);
  check(small.w > 300 && small.w <= 360, "the viewer follows the new size (%d wide)", small.w);
  check(scroll_max(viewer) > wide_height, "the narrower page is longer: its text wrapped anew (%d > %d)",
        scroll_max(viewer), wide_height);
  // Each row is scanned from the right edge down to the rightmost ink found so far, so later rows
  // look only at columns beyond it.
  int rightmost = -1;
  for (int y = 0; y < small.h; ++y)
    for (int x = small.w - 1; x > rightmost; --x)
      if (small.dark(x, y)) rightmost = x;
  // The ink must end at least four pixels before the right edge.
  check(rightmost >= 0 && rightmost < small.w - 4, "no text is cut at the right edge (rightmost ink at %d of %d)",
        rightmost, small.w);
  const Capture small_again = repainted(viewer);
  // The capture taken right after the resize must equal the one after forcing a full repaint. Any
  // stale strip shows as differing pixels.
  check(differing(small, small_again) == 0, "after shrinking, the window shows what a full repaint shows (%lu pixels differ)",
        static_cast<unsigned long>(differing(small, small_again)));
  check(save_png(out + L".png", small), "resize screenshot written to %s.png", utf8(out).c_str());

  // Wider again: the whole view is painted, not only the newly uncovered strip.
  RECT wide{0, 0, 696, 480};
  check(SUCCEEDED(ipo->SetObjectRects(&wide, &wide)), "SetObjectRects back to 696 x 480");
  pump();
  UpdateWindow(viewer);
  const Capture big = capture_window(viewer);
  RECT client;
  GetClientRect(viewer, &client);
  check(client.right == wide_client.right && scroll_max(viewer) == wide_height,
        "the page is laid out as before at the old size");
  const Capture big_again = repainted(viewer);
  check(differing(big, big_again) == 0, "after growing, the window shows what a full repaint shows (%lu pixels differ)",
        static_cast<unsigned long>(differing(big, big_again)));
  check(save_png(out + L"-wide.png", big), "screenshot written to %s-wide.png", utf8(out).c_str());

  // The scroll bar shows only while the page does not fit.
  check(has_vscroll(viewer), "a long page has a scroll bar");
  check(call_method1(h.d, short_page, nullptr) == S_OK, "Method1 loads a short page");
  pump();
  check(!has_vscroll(viewer), "a page that fits has no scroll bar");
  // A 60-pixel control is too low for the short page, so it must get a scroll bar.
  RECT tiny{0, 0, 696, 60};
  ipo->SetObjectRects(&tiny, &tiny);
  pump();
  check(has_vscroll(viewer), "the same page in a low control gets its scroll bar");
  ipo->SetObjectRects(&wide, &wide);
  pump();
  check(!has_vscroll(viewer), "and loses it when the control grows back");
  ipo->Release();
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ images
// The image page holds four pictures, one per format, each a solid colour
// inside a black frame, drawn at twice their natural size; and one missing
// picture with its alternative text.
int cmd_images(const std::wstring& page, const std::wstring& out) {
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  check(call_method1(h.d, page, nullptr) == S_OK, "Method1 loads the image page");
  pump();
  HWND viewer = find_child(h.window, L"TFrameViewer");
  UpdateWindow(viewer);
  const Capture c = capture_window(viewer);
  // The PNG is also shown once more at its natural size: 36 x 26 inside its frame.
  struct Colour {
    const char* format;
    uint32_t rgb;
    int tolerance;
    int extra;
  } colours[] = {{"BMP", 0xD02020, 0, 0}, {"PNG", 0x20A040, 0, 36 * 26}, {"GIF", 0x2040D0, 0, 0},
                 {"JPEG", 0xE0C020, 40, 0}};
  for (const Colour& col : colours) {
    size_t n = 0;
    int minx = c.w, maxx = -1, miny = c.h, maxy = -1;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const uint32_t p = c.at(x, y);
        const int dr = int((p >> 16) & 255) - int((col.rgb >> 16) & 255);
        const int dg = int((p >> 8) & 255) - int((col.rgb >> 8) & 255);
        const int db = int(p & 255) - int(col.rgb & 255);
        if (std::abs(dr) <= col.tolerance && std::abs(dg) <= col.tolerance && std::abs(db) <= col.tolerance) {
          ++n;
          minx = std::min(minx, x), maxx = std::max(maxx, x);
          miny = std::min(miny, y), maxy = std::max(maxy, y);
        }
      }
    // 40 x 30 pictures with a 2-pixel frame, shown at 80 x 60: a 72 x 52 inside.
    const int bw = maxx - minx + 1, bh = maxy - miny + 1;
    // Each scaled picture holds 72 * 52 = 3744 pixels of its colour, 4680 for the PNG. The count
    // may lie between 85% and 105% of that: 3182 to 3931 for the BMP.
    const size_t want = 72 * 52 + size_t(col.extra);
    // The box size is not checked for the PNG, because its two showings make one bounding box
    // larger than either.
    const bool box = col.extra > 0 || (std::abs(bw - 72) <= 2 && std::abs(bh - 52) <= 2);
    check(n >= want * 85 / 100 && n <= want * 105 / 100 && box,
          "the %s picture is drawn, scaled to 80 x 60 (%lu pixels of its colour in %d x %d)", col.format,
          static_cast<unsigned long>(n), bw, bh);
  }
  // The missing picture keeps its 120 x 40 box: a grey frame of that size.
  int frame = 0;
  // Looks for grey corners 119 pixels apart across and 39 down. The break ends the inner loop, and
  // frame ends the outer one.
  for (int y = 0; y + 39 < c.h && !frame; ++y)
    for (int x = 0; x + 119 < c.w; ++x)
      if (c.at(x, y) == 0xA0A0A0 && c.at(x + 119, y) == 0xA0A0A0 && c.at(x, y + 39) == 0xA0A0A0 &&
          c.at(x + 119, y + 39) == 0xA0A0A0) {
        frame = 1;
        break;
      }
  check(frame == 1, "a picture that cannot be read keeps its box, framed, with its alternative text");
  check(save_png(out + L".png", c), "image screenshot written to %s.png", utf8(out).c_str());
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ page hosts
class PropertyBag final : public IPropertyBag, public IErrorLog {
 public:
  ~PropertyBag() {
    for (auto& [name, v] : values) VariantClear(&v);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) *out = static_cast<IPropertyBag*>(this);
    else if (riid == IID_IErrorLog) *out = static_cast<IErrorLog*>(this);
    if (!*out) return E_NOINTERFACE;
    return S_OK;
  }
  // Lives on the stack, so the counts are fixed and nothing is deleted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // A missing name gives E_INVALIDARG. An empty requested type gets a copy; any other type is
  // converted, so "2" read as an integer gives 2, while "many" fails to convert.
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* v, IErrorLog*) override {
    auto it = values.find(name);
    if (it == values.end()) return E_INVALIDARG;
    if (V_VT(v) == VT_EMPTY) return VariantCopy(v, &it->second);
    return VariantChangeType(v, &it->second, 0, V_VT(v));
  }
  // operator[] creates the slot if needed. Any old value is cleared before the copy.
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* v) override {
    VARIANT& slot = values[name];
    VariantClear(&slot);
    return VariantCopy(&slot, v);
  }
  // Records the property name. The EXCEPINFO strings are freed here.
  HRESULT STDMETHODCALLTYPE AddError(LPCOLESTR name, EXCEPINFO* ei) override {
    errors.push_back(name);
    if (ei) {
      SysFreeString(ei->bstrSource);
      SysFreeString(ei->bstrDescription);
      SysFreeString(ei->bstrHelpFile);
    }
    return S_OK;
  }
  void set(const wchar_t* name, const wchar_t* text) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text);
    Write(name, &v);
    VariantClear(&v);
  }
  std::map<std::wstring, VARIANT> values;
  std::vector<std::wstring> errors;
};

int cmd_pagehost() {
  // Checks the persistence and safety interfaces a page host uses. Safety options: offered but
  // off, then enabled; other interfaces refused. The bag: string values converted, bad ones logged
  // and skipped, saved and loaded by a second control.
  IDispatch* d = create_control();
  if (!d) return g_failures;
  IPersistPropertyBag* ppb = nullptr;
  check(SUCCEEDED(d->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&ppb))) && ppb,
        "IPersistPropertyBag is answered");
  IObjectSafety* safety = nullptr;
  check(SUCCEEDED(d->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety))) && safety,
        "IObjectSafety is answered");
  if (safety) {
    // Both options are asked for the dispatch interface, the dual interface and property-bag
    // persistence.
    const DWORD both = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    const IID* iids[] = {&IID_IDispatch, &IID_IFO_Html, &IID_IPersistPropertyBag};
    for (const IID* iid : iids) {
      DWORD supported = 0, enabled = 0;
      check(SUCCEEDED(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled)) && (supported & both) == both &&
                enabled == 0,
            "safe for scripting and for initialising offered, not yet enabled");
    }
    for (const IID* iid : iids) {
      DWORD supported = 0, enabled = 0;
      check(safety->SetInterfaceSafetyOptions(*iid, both, both) == S_OK, "a page host enables both");
      check(SUCCEEDED(safety->GetInterfaceSafetyOptions(*iid, &supported, &enabled)) && enabled == both,
            "and reads them back enabled");
    }
    DWORD supported = 0, enabled = 0;
    check(safety->GetInterfaceSafetyOptions(IID_IOleObject, &supported, &enabled) == E_NOINTERFACE,
          "no safety is claimed for other interfaces");
    // A bit outside both defined options is refused.
    check(safety->SetInterfaceSafetyOptions(IID_IDispatch, 0x80, 0x80) == E_FAIL, "unknown safety options are refused");
    check(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled) == E_POINTER, "null pointers are refused");
    safety->Release();
  }
  if (ppb) {
    CLSID cls{};
    check(SUCCEEDED(ppb->GetClassID(&cls)) && cls == CLSID_FO_Html, "property bag persistence names the class");
    check(ppb->InitNew() == S_OK, "InitNew");
    // As a page passes them: every value a string.
    PropertyBag bag;
    bag.set(L"Caption", L"From the page");
    bag.set(L"Visible", L"0");
    bag.set(L"AxBorderStyle", L"2");
    bag.set(L"Color", L"255");
    bag.set(L"Cursor", L"-21");
    bag.set(L"PixelsPerInch", L"many");  // not a number
    bag.set(L"PrintScale", L"7");        // out of range
    bag.set(L"FontName", L"Arial");
    bag.set(L"FontBold", L"-1");
    // Load must succeed even though two values are refused. Each refusal goes to the error log
    // instead.
    check(ppb->Load(&bag, &bag) == S_OK, "Load from a property bag");
    VARIANT v;
    get_prop(d, -518, v);
    check(V_VT(&v) == VT_BSTR && std::wstring(V_BSTR(&v)) == L"From the page", "Caption from the bag");
    VariantClear(&v);
    get_prop(d, 1, v);
    check(V_BOOL(&v) == VARIANT_FALSE, "Visible from the bag");
    get_prop(d, 4, v);
    check(V_I4(&v) == afbSunken, "AxBorderStyle from the bag");
    get_prop(d, -501, v);
    check(V_I4(&v) == 255, "Color from the bag");
    get_prop(d, 14, v);
    check(V_I2(&v) == -21, "Cursor from the bag");
    get_prop(d, 6, v);
    check(V_I4(&v) == 96, "a value that is no number leaves PixelsPerInch as it was");
    get_prop(d, 7, v);
    check(V_I4(&v) == poProportional, "an out-of-range PrintScale is not taken");
    bool logged_ppi = false, logged_ps = false;
    for (const std::wstring& e : bag.errors) {
      logged_ppi = logged_ppi || e == L"PixelsPerInch";
      logged_ps = logged_ps || e == L"PrintScale";
    }
    // Exactly the two bad values are logged, nothing else.
    check(logged_ppi && logged_ps && bag.errors.size() == 2, "both bad values are reported to the error log");
    get_prop(d, -512, v);
    if (V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v)) {
      // The font object reports the face it realised: compare with one made for "Arial".
      FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"Arial"), {}, FW_BOLD, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
      // Only the face name is compared, so the 8-point size of the reference makes no difference.
      fd.cySize.int64 = 80000;
      IFontDisp* arial = nullptr;
      OleCreateFontIndirect(&fd, IID_IFontDisp, reinterpret_cast<void**>(&arial));
      VARIANT name, bold, want;
      VariantInit(&want);
      get_prop(V_DISPATCH(&v), DISPID_FONT_NAME, name);
      get_prop(V_DISPATCH(&v), DISPID_FONT_BOLD, bold);
      if (arial) get_prop(arial, DISPID_FONT_NAME, want);
      check(V_VT(&name) == VT_BSTR && V_VT(&want) == VT_BSTR && std::wstring(V_BSTR(&name)) == V_BSTR(&want) &&
                V_BOOL(&bold) == VARIANT_TRUE,
            "the font from the bag (%s, bold %d)", V_VT(&name) == VT_BSTR ? utf8(V_BSTR(&name)).c_str() : "?",
            V_BOOL(&bold));
      VariantClear(&name);
      VariantClear(&want);
      if (arial) arial->Release();
    } else {
      check(false, "the font from the bag");
    }
    VariantClear(&v);

    // What one control saves, another loads.
    PropertyBag saved;
    // Clears the dirty flag and writes every property.
    check(ppb->Save(&saved, TRUE, TRUE) == S_OK, "Save to a property bag");
    check(saved.values.count(L"Caption") && saved.values.count(L"AxBorderStyle") && saved.values.count(L"FontName") &&
              saved.values.count(L"_ExtentX"),
          "the bag holds the properties by name");
    IDispatch* d2 = create_control();
    IPersistPropertyBag* ppb2 = nullptr;
    if (d2) d2->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&ppb2));
    // The saved bag must load with no errors logged.
    check(ppb2 && ppb2->Load(&saved, &saved) == S_OK && saved.errors.empty(), "a second control loads the saved bag");
    if (d2) {
      get_prop(d2, -518, v);
      const bool caption = V_VT(&v) == VT_BSTR && std::wstring(V_BSTR(&v)) == L"From the page";
      VariantClear(&v);
      get_prop(d2, 4, v);
      check(caption && V_I4(&v) == afbSunken, "with the same properties");
    }
    if (ppb2) ppb2->Release();
    if (d2) d2->Release();
    check(ppb->Load(nullptr, nullptr) == E_POINTER, "a null bag is refused");
    ppb->Release();
  }
  d->Release();
  return g_failures;
}

// ------------------------------------------------------------------ shared by the checks below
// What the control shows, drawn through IViewObject into a bitmap of w x h.
Capture drawn(IDispatch* d, int w = 696, int h = 480) {
  Capture c;
  c.w = w;
  c.h = h;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  IViewObject* view = nullptr;
  d->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
  RECTL bounds{0, 0, w, h};
  if (view) {
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0);
    view->Release();
  }
  GdiFlush();
  c.px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * size_t(h));
  for (uint32_t& p : c.px) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  return c;
}

// Pixels exactly equal to rgb.
size_t count_colour(const Capture& c, uint32_t rgb) {
  size_t n = 0;
  for (uint32_t p : c.px) n += p == rgb;
  return n;
}

// Method1 by DISPID with any argument; the error text comes back in `error`.
HRESULT method1_variant(IDispatch* d, VARIANT arg, std::wstring& error, HRESULT* scode = nullptr) {
  DISPPARAMS p{&arg, nullptr, 1, 0};
  EXCEPINFO ei{};
  const HRESULT hr = d->Invoke(17, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, &ei, nullptr);
  error = ei.bstrDescription ? std::wstring(ei.bstrDescription, SysStringLen(ei.bstrDescription)) : L"";
  if (scode) *scode = ei.scode;
  SysFreeString(ei.bstrDescription);
  SysFreeString(ei.bstrSource);
  SysFreeString(ei.bstrHelpFile);
  return hr;
}

// SysAllocStringLen copies the full length, so characters after an embedded NUL stay, unlike
// call_method1's SysAllocString.
HRESULT method1_text(IDispatch* d, const std::wstring& name, std::wstring& error, HRESULT* scode = nullptr) {
  VARIANT a;
  V_VT(&a) = VT_BSTR;
  V_BSTR(&a) = SysAllocStringLen(name.data(), UINT(name.size()));
  const HRESULT hr = method1_variant(d, a, error, scode);
  VariantClear(&a);
  return hr;
}

// Keeps the trailing backslash. A path with no backslash gives an empty folder.
std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

bool write_text(const std::wstring& path, const std::string& text) {
  return write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// ------------------------------------------------------------------ bad names
int cmd_badnames(const std::wstring& page) {
  // Each bad argument must give the missing-file error and change nothing: an empty string, an
  // empty variant, a null string, a null through the vtable, a name with an embedded NUL. They are
  // tried first with no page shown, then with one shown.
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  HWND viewer = find_child(h.window, L"TFrameViewer");
  IFO_Html* f = nullptr;
  h.d->QueryInterface(IID_IFO_Html, reinterpret_cast<void**>(&f));
  // Every bad argument, before a page is shown and after: the call fails with
  // the missing-file error and nothing changes.
  const std::wstring with_nul = page + std::wstring(1, L'\0') + L"junk";
  // The first pass runs with no page shown, the second with the page shown at its anchor.
  for (int shown = 0; shown < 2; ++shown) {
    if (shown) {
      check(call_method1(h.d, page + L"#tables", nullptr) == S_OK, "a page is shown");
      pump();
    }
    const int pos = scroll_pos(viewer);
    const bool visible = IsWindowVisible(viewer) != 0;
    std::wstring error;
    HRESULT scode = S_OK;
    HRESULT hr = method1_text(h.d, L"", error, &scode);
    check(hr == DISP_E_EXCEPTION && FAILED(scode) && error == L"Can't locate file: ",
          "an empty name fails with \"Can't locate file: \" (%s)", utf8(error).c_str());
    VARIANT empty;
    VariantInit(&empty);
    hr = method1_variant(h.d, empty, error, &scode);
    check(FAILED(hr) && error == L"Can't locate file: ", "an empty variant fails the same way (0x%08lx, %s)",
          static_cast<unsigned long>(hr), utf8(error).c_str());
    VARIANT null_string;
    V_VT(&null_string) = VT_BSTR;
    V_BSTR(&null_string) = nullptr;
    hr = method1_variant(h.d, null_string, error, &scode);
    check(hr == DISP_E_EXCEPTION && error == L"Can't locate file: ", "a null string fails the same way");
    hr = f ? f->Method1(nullptr) : E_NOINTERFACE;
    check(FAILED(hr), "a null string through the vtable fails");
    hr = method1_text(h.d, with_nul, error, &scode);
    // The NUL appears in the message as a backslash followed by 0, and the text after it is kept.
    check(hr == DISP_E_EXCEPTION && error == L"Can't locate file: " + page + L"\\0junk",
          "a name with a NUL inside is not cut at the NUL: \"%s\"", utf8(error).c_str());
    pump();
    check(scroll_pos(viewer) == pos && (IsWindowVisible(viewer) != 0) == visible,
          shown ? "the shown page stays where it was" : "the viewer stays hidden");
  }
  if (f) f->Release();
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ wide names
// Pages whose names the ANSI code page cannot spell, each with a block of its
// own colour, and an ASCII look-alike the narrow conversion used to pick.
int cmd_widenames(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  struct Named {
    std::wstring name;
    const char* colour;
    uint32_t rgb;
  };
  // The third name is what the first becomes without its diacritics. It holds a red page, so
  // opening it by mistake is visible.
  const Named pages[] = {
      {L"\u010De\u0161tina.html", "#00C000", 0x00C000},  // čeština
      {L"\u65E5\u672C.html", "#0000C0", 0x0000C0},        // 日本
      {L"cestina.html", "#C00000", 0xC00000},
  };
  for (const Named& p : pages) {
    const std::string html = std::string("<html><body><table bgcolor='") + p.colour +
                             "' width=200><tr><td height=100>&nbsp;</td></tr></table></body></html>";
    check(write_text(dir + L"\\" + p.name, html), "%s written", utf8(p.name).c_str());
  }
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  for (const Named& p : pages) {
    std::wstring error;
    const HRESULT hr = method1_text(h.d, dir + L"\\" + p.name, error);
    pump();
    const Capture c = drawn(h.d);
    // The table is 200 x 100 = 20000 pixels, so 3000 of its colour show that the right page was
    // drawn.
    check(hr == S_OK && count_colour(c, p.rgb) > 3000, "%s opens and shows its own page (0x%08lx, %lu pixels)",
          utf8(p.name).c_str(), static_cast<unsigned long>(hr), static_cast<unsigned long>(count_colour(c, p.rgb)));
  }
  // "čestina.html" does not exist; "cestina.html" does and must not be opened.
  const std::wstring missing = dir + L"\\\u010Destina.html";
  // The blue page is shown first, so a wrong mapping to the red look-alike would show.
  call_method1(h.d, dir + L"\\" + pages[1].name, nullptr);
  pump();
  std::wstring error;
  const HRESULT hr = method1_text(h.d, missing, error);
  pump();
  const Capture c = drawn(h.d);
  check(hr == DISP_E_EXCEPTION && error == L"Can't locate file: " + missing,
        "a missing name is reported missing, not mapped to a look-alike (%s)", utf8(error).c_str());
  check(count_colour(c, 0xC00000) == 0 && count_colour(c, 0x0000C0) > 3000, "and the shown page stays");
  // A name no file system can hold (a lone surrogate) is a missing file too.
  const std::wstring unpaired = dir + L"\\x\xD800y.html";
  check(method1_text(h.d, unpaired, error) == DISP_E_EXCEPTION && error == L"Can't locate file: " + unpaired,
        "an unmappable name gives the missing-file error");
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ untrusted callers
int cmd_untrusted(const std::wstring& page, const std::wstring& dir) {
  // With the caller marked untrusted, every refused kind of name gives the missing-file error, so
  // the error does not show whether the file exists. Pictures by device-namespace or share paths
  // are never opened.
  CreateDirectoryW(dir.c_str(), nullptr);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  // A file that exists but cannot be opened: held open here with no sharing.
  const std::wstring locked = dir + L"\\locked.html";
  write_text(locked, "<html><body>locked</body></html>");
  // Share mode 0 lets no other handle open the file while this one is held.
  HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  check(hold != INVALID_HANDLE_VALUE, "a page held open without sharing");
  const std::wstring missing = dir + L"\\no-such-page.html";
  std::wstring error;
  // Trusted (a desktop program): the errors say what happened, as before.
  method1_text(h.d, locked, error);
  // A trusted caller is told that the file cannot be read rather than that it is missing.
  check(error == L"Can't read file: " + locked, "trusted: a page that cannot be read says so (%s)", utf8(error).c_str());

  IObjectSafety* safety = nullptr;
  h.d->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety));
  const DWORD caller = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
  // Only the untrusted-caller option is enabled, on the dispatch interface.
  check(safety && safety->SetInterfaceSafetyOptions(IID_IDispatch, caller, caller) == S_OK,
        "a page host makes the caller untrusted");
  struct Case {
    std::wstring name;
    const char* what;
  };
  const Case refused[] = {
      {missing, "a missing file"},
      {locked, "a file that may not be opened"},
      {dir, "a folder"},
      {L"\\\\host\\share\\page.html", "a UNC path"},
      {L"//host/share/page.html", "a UNC path with slashes"},
      {L"\\\\?\\" + page, "a path in the device namespace"},
      {L"\\\\.\\" + page, "a device path"},
      {folder_of(page) + L"CON", "a DOS device name"},
      {folder_of(page) + L"nul.html", "a DOS device name with an extension"},
      {page + L":stream", "an alternate stream"},
  };
  for (const Case& c : refused) {
    const HRESULT hr = method1_text(h.d, c.name, error);
    check(hr == DISP_E_EXCEPTION && error == L"Can't locate file: " + c.name,
          "untrusted: %s gives the missing-file error (%s)", c.what, utf8(error).c_str());
  }
  check(method1_text(h.d, page, error) == S_OK, "untrusted: a local page still shows");
  pump();
  if (hold != INVALID_HANDLE_VALUE) CloseHandle(hold);
  if (safety) {
    // Clearing the enabled options trusts the caller again.
    check(safety->SetInterfaceSafetyOptions(IID_IDispatch, caller, 0) == S_OK, "the host trusts the caller again");
    safety->Release();
  }

  // Pictures: the same picture by its plain path and by a device-namespace
  // path; only the first is ever opened, whoever the caller is.
  const std::wstring pic = folder_of(page) + L"picture.png";
  const std::string pic8 = utf8(pic);
  // Three 200 x 100 pictures stacked with line breaks: by the plain path, by the same path behind
  // the device-namespace prefix, and by a share path with slashes.
  const std::string html = "<html><body style='margin:0'><img src='" + pic8 +
                           "' width=200 height=100 alt='local'><br><img src='\\\\?\\" + pic8 +
                           "' width=200 height=100 alt='share'><br><img src='//host/share/p.png' width=200 "
                           "height=100 alt='share'></body></html>";
  const std::wstring pics = dir + L"\\pictures.html";
  write_text(pics, html);
  check(call_method1(h.d, pics, nullptr) == S_OK, "a page with pictures by local and share paths");
  pump();
  const Capture c = drawn(h.d);
  // Rows 8..108 hold the local picture, 108.. the others: count non-white ink in each band.
  auto ink = [&](int y0, int y1) {
    size_t n = 0;
    for (int y = y0; y < y1 && y < c.h; ++y)
      for (int x = 0; x < 220 && x < c.w; ++x) n += c.at(x, y) != 0xFFFFFF;
    return n;
  };
  // One band inside each picture's place. A drawn picture fills most of its 90 rows, while an
  // unopened one leaves only a box and its alternative text, under 3000.
  const size_t local = ink(10, 100), share = ink(120, 200), unc = ink(230, 310);
  check(local > 10000, "the local picture is drawn (%lu pixels)", static_cast<unsigned long>(local));
  check(share < 3000 && unc < 3000, "pictures by share or device paths are not opened (%lu, %lu pixels)",
        static_cast<unsigned long>(share), static_cast<unsigned long>(unc));
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ disabled
int cmd_disabled(const std::wstring& page) {
  // With the control disabled, the viewer must give up the focus and ignore paging keys, space and
  // the wheel, and the sink must hear no key press. Enabled again, it must page.
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  Sink sink;
  Connection events = connect_sink(h.d, sink);
  check(h.activate(OLEIVERB_UIACTIVATE), "UI activation");
  check(call_method1(h.d, page, nullptr) == S_OK, "Method1 shows the page");
  pump();
  HWND viewer = find_child(h.window, L"TFrameViewer");
  SetFocus(viewer);
  check(GetFocus() == viewer, "the viewer has the focus");
  check(SUCCEEDED(put_prop(h.d, DISPID_ENABLED, vt_bool(0))), "Enabled = 0");
  pump();
  check(GetFocus() != viewer, "the disabled viewer gives up the focus");
  const size_t keys = sink.keys.size();
  // Keys as the focused window would get them, and sent to the viewer directly.
  for (HWND target : {GetFocus(), viewer}) {
    if (!target) continue;
    SendMessageW(target, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageW(target, WM_KEYDOWN, VK_END, 0);
    SendMessageW(target, WM_CHAR, ' ', 0);
    // The wheel delta goes in the high word as a signed value: -3 * 120 = -360, three notches
    // down. The cast through USHORT keeps the sign from spreading into the low word.
    SendMessageW(target, WM_MOUSEWHEEL, WPARAM(DWORD(USHORT(SHORT(-WHEEL_DELTA * 3))) << 16), 0);
  }
  pump();
  check(scroll_pos(viewer) == 0, "PageDown, End, space and the wheel do not scroll a disabled control");
  check(sink.keys.size() == keys, "and no key press reaches the host");
  check(SUCCEEDED(put_prop(h.d, DISPID_ENABLED, vt_bool(-1))), "Enabled = -1");
  SendMessageW(viewer, WM_KEYDOWN, VK_NEXT, 0);
  check(scroll_pos(viewer) > 0, "an enabled control scrolls with PageDown again");
  disconnect_sink(events);
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ failing allocations
// The control's C runtime allocator, replaced in its import table: the
// allocation after g_alloc_budget more fails, and while g_alloc_above is set
// every allocation larger than that fails, as when memory runs out. (Failing
// every allocation at once would leave the runtime no room to report the
// failure, which no real shortage does.)
using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
// The control's own allocator entries, saved by patch_allocator before the slots are replaced.
MallocFn real_malloc;
CallocFn real_calloc;
ReallocFn real_realloc;
long g_alloc_budget = -1;  // -1: no single failure to come
size_t g_alloc_above = 0;  // 0: no size limit
long g_alloc_failed = 0;
// The size limit is checked first. With a budget of n, n allocations pass and the next one fails.
// The budget is then -1, so all later ones pass. For example, with budget 2: 2→1 passes, 1→0
// passes, 0→-1 fails.
bool take_allocation(size_t n) {
  if (g_alloc_above && n > g_alloc_above) {
    ++g_alloc_failed;
    return false;
  }
  if (g_alloc_budget < 0) return true;
  if (g_alloc_budget-- == 0) {
    ++g_alloc_failed;
    return false;
  }
  return true;
}
void* __cdecl failing_malloc(size_t n) { return take_allocation(n) ? real_malloc(n) : nullptr; }
// Counted by the product of count and size.
void* __cdecl failing_calloc(size_t a, size_t b) { return take_allocation(a * b) ? real_calloc(a, b) : nullptr; }
void* __cdecl failing_realloc(void* p, size_t n) { return take_allocation(n) ? real_realloc(p, n) : nullptr; }

// Walks the control's import table. For the msvcrt.dll entry it pairs each name in the name table
// with its slot in the address table, skips imports by ordinal, saves the original pointer of
// malloc, calloc and realloc, and writes the replacement, making the slot writable just for the
// write. Only calls through this module's imports are affected.
bool patch_allocator(HMODULE m) {
  auto* base = reinterpret_cast<BYTE*>(m);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int patched = 0;
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), "msvcrt.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* fn = reinterpret_cast<const char*>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      void* replacement = nullptr;
      if (std::strcmp(fn, "malloc") == 0) {
        real_malloc = reinterpret_cast<MallocFn>(slots->u1.Function);
        replacement = reinterpret_cast<void*>(failing_malloc);
      } else if (std::strcmp(fn, "calloc") == 0) {
        real_calloc = reinterpret_cast<CallocFn>(slots->u1.Function);
        replacement = reinterpret_cast<void*>(failing_calloc);
      } else if (std::strcmp(fn, "realloc") == 0) {
        real_realloc = reinterpret_cast<ReallocFn>(slots->u1.Function);
        replacement = reinterpret_cast<void*>(failing_realloc);
      }
      if (!replacement) continue;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
      ++patched;
    }
  }
  // True when at least two slots were replaced and malloc was among the imports found.
  return patched >= 2 && real_malloc;
}

// Method1 out of memory: an exception whose scode is E_OUTOFMEMORY.
bool out_of_memory(HRESULT hr, HRESULT scode) { return hr == DISP_E_EXCEPTION && scode == E_OUTOFMEMORY; }

int cmd_oom(const std::wstring& page, const std::wstring& other) {
  // Patches the control's allocator, then loads a second page with each allocation in turn
  // failing; each load must either succeed or fail cleanly with the first page kept. Then a limit
  // of 256 bytes runs window messages, painting, drawing, resizing and members by DISPID, and the
  // host must survive.
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_UIACTIVATE), "control activates");
  check(call_method1(h.d, page, nullptr) == S_OK, "the first page shows");
  pump();
  HWND viewer = find_child(h.window, L"TFrameViewer");
  UpdateWindow(viewer);
  // The first page as drawn, to compare with after each failed load.
  const Capture first = drawn(h.d);
  const int first_max = scroll_max(viewer);
  // Patched only now, so the first page loads with the real allocator.
  check(patch_allocator(GetModuleHandleW(L"folioctl.ocx")), "the control's allocator can be made to fail");

  // Method1 of the second page with the n-th allocation failing, for every n
  // until the load needs no more: each call either shows the new page or
  // fails with E_OUTOFMEMORY and the first page as it was.
  int failed_calls = 0, kept = 0, bad = 0;
  long n = 0;
  // n steps by 1 up to 300, then by a fortieth of itself: 300, 307, 314, and so on. Long loads are
  // covered in fewer calls.
  for (;; n = n < 300 ? n + 1 : n + n / 40) {
    g_alloc_failed = 0;
    // With FOLIO_TRACE set, the budget is printed before each call, so a crash shows which
    // allocation it failed at.
    if (getenv("FOLIO_TRACE")) std::printf("budget %ld\n", n), std::fflush(stdout);
    g_alloc_budget = n;
    std::wstring error;
    HRESULT scode = S_OK;
    const HRESULT hr = method1_text(h.d, other, error, &scode);
    // Reset before pumping, so painting after the call is not made to fail.
    g_alloc_budget = -1;
    pump();
    UpdateWindow(viewer);
    // No allocation failed, so the budget outlasted the whole load. The loop ends here.
    if (g_alloc_failed == 0) {
      check(hr == S_OK, "with allocation %ld and on free, the second page shows", n);
      break;
    }
    // An allocation failed but the load still succeeded, so the control recovered. The first page
    // is shown again, so the next round compares with the same baseline.
    if (hr == S_OK) {
      call_method1(h.d, page, nullptr);  // shown after all: back to the first page
      pump();
      continue;
    }
    ++failed_calls;
    const Capture now = drawn(h.d);
    // Kept means E_OUTOFMEMORY with the message "Out of memory", the same scroll range, and an
    // identical drawing.
    const bool same = out_of_memory(hr, scode) && error == L"Out of memory" && scroll_max(viewer) == first_max &&
                      differing(now, first) == 0;
    kept += same;
    // Only the first five mismatches are printed; bad counts them all.
    if (!same && bad++ < 5)
      check(false, "allocation %ld failing: 0x%08lx \"%s\", page %s", n, static_cast<unsigned long>(scode),
            utf8(error).c_str(), differing(now, first) == 0 ? "kept" : "changed");
  }
  check(failed_calls > 50 && kept == failed_calls,
        "%d loads ran out of memory at a different allocation; every one failed with E_OUTOFMEMORY and kept the page",
        failed_calls);

  // Everything else with no memory for anything but the smallest blocks: window messages, painting, drawing,
  // resizing, members by DISPID. Nothing may throw out of the control.
  check(call_method1(h.d, other, nullptr) == S_OK, "the second page shows");
  pump();
  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  g_alloc_failed = 0;
  // Any request over 256 bytes fails until the limit is cleared below.
  g_alloc_above = 256;
  RECT small{0, 0, 300, 200}, big{0, 0, 696, 480};
  if (ipo) ipo->SetObjectRects(&small, &small);
  InvalidateRect(viewer, nullptr, TRUE);
  UpdateWindow(viewer);
  for (UINT key : {VK_NEXT, VK_END, VK_HOME}) SendMessageW(viewer, WM_KEYDOWN, key, 0);
  SendMessageW(viewer, WM_CHAR, ' ', 0);
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
  SendMessageW(viewer, WM_SETCURSOR, WPARAM(viewer), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  drawn(h.d, 500, 300);
  VARIANT caption;
  V_VT(&caption) = VT_BSTR;
  V_BSTR(&caption) = SysAllocString(std::wstring(300, L'c').c_str());  // more than the allocator grants
  const HRESULT put = put_prop(h.d, DISPID_CAPTION, caption);
  VariantClear(&caption);
  std::wstring error;
  HRESULT scode = S_OK;
  const HRESULT load = method1_text(h.d, other, error, &scode);
  if (ipo) ipo->SetObjectRects(&big, &big);
  pump();
  g_alloc_above = 0;
  // Reaching this line at all shows that nothing threw out of the control.
  check(g_alloc_failed > 0, "with no memory, %ld allocations failed and the host is still running", g_alloc_failed);
  check(FAILED(put), "a property that needs memory fails (0x%08lx)", static_cast<unsigned long>(put));
  check(out_of_memory(load, scode), "Method1 with no memory fails with E_OUTOFMEMORY");
  pump();
  UpdateWindow(viewer);
  check(call_method1(h.d, page, nullptr) == S_OK && differing(drawn(h.d), first) == 0,
        "with memory back, the control works as before");
  if (ipo) ipo->Release();
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ large pages
// Handles messages until the viewer has laid out the whole page: a long page
// is laid out a few blocks at a time, and its scroll range settles when done.
// Done when neither the range nor the thread's processor time moves for a while.
void settle(HWND viewer) {
  // The thread's kernel plus user time, in 100-nanosecond units.
  auto cpu = [] {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return (uint64_t(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
           (uint64_t(user.dwHighDateTime) << 32 | user.dwLowDateTime);
  };
  int last = -1, same = 0;
  uint64_t was = cpu();
  // At most 6000 rounds of 20 ms. The loop ends after 12 rounds in a row, about a quarter of a
  // second, in which the range did not move and the thread used under 20000 units.
  for (int round = 0; round < 6000 && same < 12; ++round) {
    pump();
    Sleep(20);
    const int now = scroll_max(viewer);
    const uint64_t used = cpu();
    same = now == last && used - was < 20000 ? same + 1 : 0;  // less than 2 ms
    last = now;
    was = used;
  }
  pump();
}

// Committed private memory of the process, summed over its address space
// (the process counters are not filled in everywhere).
SIZE_T private_bytes() {
  // Walks the address space region by region from address 0. It stops when the query fails past
  // the top, or when the next address does not advance.
  SIZE_T sum = 0;
  MEMORY_BASIC_INFORMATION mbi;
  for (BYTE* p = nullptr; VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi;) {
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) sum += mbi.RegionSize;
    BYTE* next = static_cast<BYTE*>(mbi.BaseAddress) + mbi.RegionSize;
    if (next <= p) break;
    p = next;
  }
  return sum;
}

// Defined further down, with the load-time command.
std::string long_page(int mb);

// A text-heavy page: paragraphs of plain prose with a heading now and then.
std::string text_page(int mb) {
  std::string s = "<html><head><title>Text</title></head><body>\n";
  const size_t target = size_t(mb) << 20;
  char buf[160];
  for (int i = 0; s.size() < target; ++i) {
    if (i % 20 == 0) {
      std::snprintf(buf, sizeof buf, "<h2>Chapter %d</h2>\n", i / 20);
      s += buf;
    }
    s += "<p>";
    for (int k = 0; k < 6; ++k)
      s += "The quick brown fox jumps over the lazy dog while the patient reader follows every line of "
           "this long and plain document, which says little but says it at length. ";
    s += "</p>\n";
  }
  return s + "</body></html>\n";
}

// Writes a page of mb megabytes and loads it three times. Each load is either shown or out of
// memory with the old page kept, with the memory per byte of HTML in the message; each is followed
// by a narrow and a wide resize.
int cmd_bigpage(int mb, const std::wstring& file) {
  std::string page = long_page(mb);
  check(write_text(file, page), "%d MB page written", mb);
  const size_t bytes = page.size();
  // Swapping with an empty string frees the host's copy before memory is measured.
  std::string().swap(page);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  HWND viewer = find_child(h.window, L"TFrameViewer");
  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  const SIZE_T base = private_bytes();
  int shown = 0;
  for (int round = 1; round <= 3; ++round) {
    std::wstring error;
    HRESULT scode = S_OK;
    const HRESULT hr = method1_text(h.d, file, error, &scode);
    pump();
    UpdateWindow(viewer);
    shown += hr == S_OK;
    check(hr == S_OK || out_of_memory(hr, scode), "load %d of the %d MB page: %s, %.1f bytes of memory per byte", round,
          mb, hr == S_OK ? "shown" : "out of memory, old page kept",
          double(private_bytes() - base) / double(bytes));
    // The narrow width grows with the round: 450, 500, 550.
    RECT narrow{0, 0, 400 + 50 * round, 480}, wide{0, 0, 696, 480};
    if (ipo) {
      ipo->SetObjectRects(&narrow, &narrow);
      pump();
      UpdateWindow(viewer);
      ipo->SetObjectRects(&wide, &wide);
      pump();
      UpdateWindow(viewer);
    }
    note("resized after load %d", round);
  }
  check(shown >= 1, "the page was shown %d of 3 times", shown);
  if (ipo) ipo->Release();
  unhost(h);
  return g_failures;
}

// Memory the control holds for a shown page, per byte of its HTML: a
// text-heavy page and the markup-heavy long page; and what a reload adds.
int cmd_memory(int mb, const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  struct Kind {
    const char* name;
    std::wstring file;
    double limit;
  };
  const Kind kinds[] = {{"text-heavy", dir + L"\\text.html", 4.0}, {"markup-heavy", dir + L"\\markup.html", 0}};
  for (const Kind& k : kinds) {
    const std::string page = k.limit > 0 ? text_page(mb) : long_page(mb);
    write_text(k.file, page);
    const double bytes = double(page.size());
    HWND w = make_host_window();
    Site site(w);
    Hosted h;
    if (!host(h, site, w)) return g_failures;
    h.activate(OLEIVERB_INPLACEACTIVATE);
    HWND viewer = find_child(h.window, L"TFrameViewer");
    // Taken after activation and before the load, so only the page's memory counts.
    const SIZE_T base = private_bytes();
    check(call_method1(h.d, k.file, nullptr) == S_OK, "%s page of %.1f MB shown", k.name, bytes / 1048576);
    settle(viewer);
    UpdateWindow(viewer);
    const double shown = double(private_bytes() - base) / bytes;
    check(call_method1(h.d, k.file, nullptr) == S_OK, "and shown again");
    settle(viewer);
    UpdateWindow(viewer);
    const double again = double(private_bytes() - base) / bytes;
    if (k.limit > 0)
      check(shown <= k.limit, "%s: %.2f bytes per byte of HTML while shown (at most %.1f); %.2f after a reload",
            k.name, shown, k.limit, again);
    else
      note("%s: %.2f bytes per byte of HTML while shown; %.2f after a reload", k.name, shown, again);
    // A reload may add at most 30% and half a byte per byte. For example, shown 3.0 allows up to
    // 4.4.
    check(again < shown * 1.3 + 0.5, "a reload does not keep the old document (%.2f, then %.2f)", shown, again);
    unhost(h);
  }
  return g_failures;
}

// ------------------------------------------------------------------ copies of a library
HRESULT call_server(const std::wstring& path, bool reg) {
  HMODULE m = LoadLibraryW(path.c_str());
  if (!m) return E_FAIL;
  using Fn = HRESULT(STDAPICALLTYPE*)();
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(m, reg ? "DllRegisterServer" : "DllUnregisterServer")));
  const HRESULT hr = fn ? fn() : E_FAIL;
  FreeLibrary(m);
  return hr;
}

// The absolute path, or the path unchanged when it cannot be resolved.
std::wstring full_name(const std::wstring& p) {
  wchar_t full[MAX_PATH];
  return GetFullPathNameW(p.c_str(), MAX_PATH, full, nullptr) ? full : p;
}

// The shared type library as registered: its file, and whether it describes
// the class and interface of every library registered in this view.
struct SharedLib {
  std::wstring file;
  bool describes_registered = true;
  int described = 0;
};
// The file is the one registered for locale 1033. For every library of the shared type library
// registered in this view, both its class and its interface must be in the loaded library;
// described counts those found.
SharedLib shared_lib() {
  SharedLib r;
  BSTR p = nullptr;
  if (SUCCEEDED(QueryPathOfRegTypeLib(kPozadi, 4, 0, 1033, &p)) && p) r.file = p;
  SysFreeString(p);
  ITypeLib* tl = nullptr;
  if (FAILED(LoadRegTypeLib(kPozadi, 4, 0, 0, &tl)) || !tl) {
    r.describes_registered = false;
    return r;
  }
  for (const Served& s : served()) {
    if (s.libid != kPozadi || !class_registered(s.clsid, kOwnView)) continue;
    ITypeInfo* a = nullptr;
    ITypeInfo* b = nullptr;
    const bool ok = SUCCEEDED(tl->GetTypeInfoOfGuid(s.clsid, &a)) && SUCCEEDED(tl->GetTypeInfoOfGuid(s.iid, &b));
    if (a) a->Release();
    if (b) b->Release();
    r.describes_registered = r.describes_registered && ok;
    r.described += ok;
  }
  tl->Release();
  return r;
}

// True when the shared type library's file ("...\\x.dll\\2") is the registered
// server of one of the libraries in this view.
bool shared_file_registered(const std::wstring& tlb) {
  // Cuts the resource index after the last backslash: "C:\x\glyphset.dll\2" becomes
  // "C:\x\glyphset.dll".
  const std::wstring file = tlb.substr(0, tlb.find_last_of(L'\\'));
  for (const Served& s : served()) {
    std::wstring v;
    if (s.libid == kPozadi && reg_string(L"CLSID\\" + guid_str(s.clsid) + L"\\InprocServer32", nullptr, v) &&
        lstrcmpiW(v.c_str(), file.c_str()) == 0)
      return true;
  }
  return false;
}

// Expects the libraries of `dir` registered (the suite's fixture) and leaves them so.
int cmd_copies(const std::wstring& dir, const std::wstring& copy_dir) {
  CreateDirectoryW(copy_dir.c_str(), nullptr);
  // Element 0 of served(), glyphset.dll.
  const Served& lib = served()[0];  // glyphset
  const std::wstring original = full_name(dir + L"\\" + lib.file), copy = full_name(copy_dir + L"\\" + lib.file);
  check(CopyFileW(original.c_str(), copy.c_str(), FALSE) != 0, "an identical copy of %s in another folder",
        utf8(lib.file).c_str());
  const std::wstring key = L"CLSID\\" + guid_str(lib.clsid);
  const std::wstring iface = L"Interface\\" + guid_str(lib.iid);
  // The class's InprocServer32 path as registered now, or empty.
  auto server = [&] {
    std::wstring v;
    reg_string(key + L"\\InprocServer32", nullptr, v);
    return v;
  };
  // The three checks for the file expected as the registered one: class, ProgID and interface, a
  // registered server as the type library's file, and a library that describes every registered
  // class.
  auto whole = [&](const std::wstring& file, const char* when) {
    const SharedLib sl = shared_lib();
    check(lstrcmpiW(server().c_str(), file.c_str()) == 0 && reg_exists(lib.progid) && reg_exists(iface),
          "%s: class, ProgID and interface registered for %s", when, utf8(file).c_str());
    check(shared_file_registered(sl.file), "%s: the shared type library loads from a registered library (%s)", when,
          utf8(sl.file).c_str());
    check(sl.describes_registered && sl.described >= 1,
          "%s: the shared type library describes every registered library's class (%d)", when, sl.described);
  };
  whole(original, "as registered");
  // Unregistering the copy that is not registered touches nothing.
  check(call_server(copy, false) == S_OK, "the unregistered copy's DllUnregisterServer returns S_OK");
  whole(original, "after unregistering the other copy");
  // The copy registered over the original, then the original unregistered:
  // the copy stays registered, whole.
  check(call_server(copy, true) == S_OK, "the copy registers");
  whole(copy, "with the copy registered");
  check(call_server(original, false) == S_OK, "the original's DllUnregisterServer returns S_OK");
  whole(copy, "after unregistering the original");
  // The registered copy unregistered: nothing of this library is left, and
  // what the libraries share points at files that are registered.
  check(call_server(copy, false) == S_OK, "the registered copy unregisters");
  const SharedLib sl = shared_lib();
  // ProgID and interface are shared with the other architecture's server, if that is registered.
  const bool other = class_registered(lib.clsid, kOtherView);
  // The class key must be gone from this view. The ProgID and interface must be gone too, unless
  // the other architecture's server is still registered.
  check(!reg_exists(key, kOwnView) && (other || (!reg_exists(lib.progid) && !reg_exists(iface, kOwnView))),
        "the library's class is gone, and its ProgID and interface unless the other architecture's server uses them");
  // The type library's file must no longer name glyphset.dll, and must be the server of a library
  // that is still registered.
  check(sl.file.find(lib.file) == std::wstring::npos && shared_file_registered(sl.file) && sl.describes_registered,
        "the shared type library moved to a library that is registered (%s)", utf8(sl.file).c_str());
  // No library of the shared type library that is registered in neither view may leave an
  // interface key behind.
  for (const Served& s : served())
    if (s.libid == kPozadi && !class_registered(s.clsid, kOwnView) && !class_registered(s.clsid, kOtherView))
      check(!reg_exists(L"Interface\\" + guid_str(s.iid), kOwnView),
            "no interface key of an unregistered library (%s)", utf8(s.file).c_str());
  check(call_server(original, true) == S_OK, "the original registers again");
  whole(original, "registered again");
  // The copy is deleted; the original stays registered, as the fixture expects.
  DeleteFileW(copy.c_str());
  return g_failures;
}

// ------------------------------------------------------------------ encodings
std::string encoded(const std::wstring& text, UINT cp) {
  // Characters outside the code page become its default character. A failed conversion gives an
  // empty string.
  const int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(cp, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Every character beyond ASCII as a reference: by its HTML 4 name where it has
// one, otherwise by number, decimal and hexadecimal in turn.
std::string referenced(const std::wstring& text) {
  static const std::map<wchar_t, const char*> names = {
      {0xFD, "yacute"}, {0xE1, "aacute"}, {0xED, "iacute"}, {0xE9, "eacute"}, {0xFA, "uacute"},
      {0x160, "Scaron"}, {0x161, "scaron"}};
  std::string out;
  // Toggles after each numbered reference. The page's first three characters beyond ASCII become
  // "&#381;" (decimal), "&#x165;" (hexadecimal) and "&#269;", and ý becomes "&yacute;".
  bool hex = false;
  for (wchar_t c : text) {
    if (c < 0x80) {
      out += char(c);
    } else if (names.count(c)) {
      out += std::string("&") + names.at(c) + ";";
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, hex ? "&#x%X;" : "&#%d;", unsigned(c));
      out += buf;
      hex = !hex;
    }
  }
  return out;
}

// A byte-order mark, then each UTF-16 unit as two bytes in the chosen order. The text holds no
// characters above the basic plane.
std::string utf16(const std::wstring& text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t c : text) {
    const char lo = char(c & 0xFF), hi = char((c >> 8) & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  }
  return out;
}

// Writes one text in each encoding and draws it. Every page must draw exactly as the UTF-8 one,
// except the page that names no encoding.
int cmd_encodings(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  // Each page names its encoding in a <meta> the viewer does not draw, so all
  // of them lay out alike.
  auto page = [](const wchar_t* meta) {
    return std::wstring(L"<html><head>") + meta +
           L"</head><body><font size=7>\u017Dlu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl</font>"
           L"<p>\u010Ce\u0161tina: \u0159\u00ED\u0161e, \u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED\u00E9</p></body></html>";
  };
  struct Encoded {
    const wchar_t* file;
    std::string bytes;
    bool same;  // draws as the UTF-8 page
  };
  const Encoded pages[] = {
      {L"utf8.html", encoded(page(L"<meta charset=x>"), CP_UTF8), true},
      {L"cp1250.html", encoded(page(L"<meta charset=windows-1250>"), 1250), true},
      {L"iso88592.html",
       encoded(page(L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">"), 28592), true},
      {L"utf16le.html", utf16(page(L"<meta charset=x>"), false), true},
      {L"utf16be.html", utf16(page(L"<meta charset=x>"), true), true},
      {L"entities.html", referenced(page(L"<meta charset=x>")), true},
      {L"unmarked.html", encoded(page(L"<meta charset=x>"), 1250), false},  // says nothing: read as Windows-1252
  };
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  Capture ref;
  for (const Encoded& p : pages) {
    const std::wstring file = dir + L"\\" + p.file;
    write_text(file, p.bytes);
    const HRESULT hr = call_method1(h.d, file, nullptr);
    pump();
    const Capture c = drawn(h.d);
    // The first page, UTF-8, becomes the reference. Each later page is compared with it.
    if (ref.px.empty()) {
      ref = c;
      check(hr == S_OK, "%s shown", utf8(p.file).c_str());
      continue;
    }
    const size_t diff = differing(c, ref);
    check(hr == S_OK && (diff == 0) == p.same, "%s draws %s the UTF-8 page (%lu pixels differ)", utf8(p.file).c_str(),
          p.same ? "as" : "unlike", static_cast<unsigned long>(diff));
    if (std::wstring(p.file) == L"cp1250.html") save_png(dir + L"\\cp1250.png", c);
  }
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ URLs
std::string file_url(const std::wstring& path) {
  std::string out = "file:///";
  for (char c : utf8(path)) {
    if (c == '\\') out += '/';
    else if (c == ' ') out += "%20";
    else out += c;
  }
  return out;
}

int cmd_urls(const std::wstring& picture, const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  // The anchor comes after 60 filler paragraphs, so opening at it leaves the scroll position above
  // 0. The green background covers the whole view.
  const std::wstring target = dir + L"\\space page.html";
  std::string tall = "<html><body bgcolor='#00C000'>";
  for (int i = 0; i < 60; ++i) tall += "<p>filler line</p>";
  tall += "<p><a name='target'>the target</a></p>";
  for (int i = 0; i < 60; ++i) tall += "<p>filler line</p>";
  write_text(target, tall + "</body></html>");
  CopyFileW(picture.c_str(), (dir + L"\\pic ture.png").c_str(), FALSE);
  CopyFileW(picture.c_str(), (dir + L"\\picture.png").c_str(), FALSE);
  // A large link at the top left of the page. The click at 24, 35 lands on it.
  auto go = [](const std::string& href) {
    return "<html><body><a href=\"" + href + "\"><font size=7>GO GO</font></a></body></html>";
  };
  struct Link {
    const char* file;
    std::string html;
  };
  const Link links[] = {
      {"escaped.html", go("space%20page.html?x=1&y=2#target")},
      {"fileurl.html", go(file_url(target) + "#target")},
      {"filehost.html", go("file://localhost/" + file_url(target).substr(8) + "?q#target")},
  };
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  HWND viewer = find_child(h.window, L"TFrameViewer");
  for (const Link& l : links) {
    const std::wstring page = dir + L"\\" + std::wstring(l.file, l.file + std::strlen(l.file));
    write_text(page, l.html);
    check(call_method1(h.d, page, nullptr) == S_OK, "%s shown", l.file);
    pump();
    SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(24, 35));
    SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(24, 35));
    pump();
    const Capture c = drawn(h.d);
    // 100000 green pixels is most of the 696 x 480 view.
    check(count_colour(c, 0x00C000) > 100000 && scroll_pos(viewer) > 0,
          "%s: the link opens \"space page.html\" at its target (%d)", l.file, scroll_pos(viewer));
  }
  // Method1 takes file: URLs too, with escapes and a fragment.
  const std::string url = file_url(target) + "#target";
  check(call_method1(h.d, std::wstring(url.begin(), url.end()), nullptr) == S_OK, "Method1 opens %s", url.c_str());
  pump();
  check(count_colour(drawn(h.d), 0x00C000) > 100000 && scroll_pos(viewer) > 0, "at its target");
  std::wstring error;
  // The error shows the escape decoded and the slashes turned into backslashes.
  check(method1_text(h.d, L"file:///Z:/no/such%20page.html", error) == DISP_E_EXCEPTION &&
            error == L"Can't locate file: Z:\\no\\such page.html",
        "a missing file: URL names the file it looked for (%s)", utf8(error).c_str());
  check(method1_text(h.d, target + L"?x=1", error) == S_OK, "a query after a file name is no part of it");
  // Pictures by escaped names and file: URLs draw as the plain one.
  const std::string pic = "<html><body><img src=\"%s\" width=120 height=60></body></html>";
  const std::string srcs[] = {"picture.png", "pic%20ture.png", "pic%20ture.png?v=2#x",
                              file_url(dir + L"\\pic ture.png")};
  Capture plain;
  for (const std::string& src : srcs) {
    std::string html = pic;
    // The placeholder is replaced by hand, because src itself holds percent signs.
    html.replace(html.find("%s"), 2, src);
    write_text(dir + L"\\pics.html", html);
    call_method1(h.d, dir + L"\\pics.html", nullptr);
    pump();
    const Capture c = drawn(h.d);
    // The first, plain picture is the reference for the others.
    if (plain.px.empty()) {
      plain = c;
      size_t ink = 0;
      for (uint32_t px : c.px) ink += px != 0xFFFFFF;
      check(ink > 5000, "the plain picture is drawn (%lu pixels)", static_cast<unsigned long>(ink));
      continue;
    }
    check(differing(c, plain) == 0, "<img src=\"%s\"> draws the picture", src.c_str());
  }
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ typography
struct Ink {
  // -1 on every side while no ink has been found.
  int left = -1, right = -1, top = -1, bottom = -1;
};
// The extent of dark pixels in columns [x0, x1) of a capture.
Ink ink_in(const Capture& c, int x0, int x1) {
  Ink k;
  for (int y = 0; y < c.h; ++y)
    for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x)
      if (c.dark(x, y)) {
        if (k.left < 0 || x < k.left) k.left = x;
        k.right = std::max(k.right, x);
        // Rows are scanned from the top, so the first dark row found is the top.
        if (k.top < 0) k.top = y;
        k.bottom = y;
      }
  return k;
}
// The first column after x0 with ink that is followed by a blank column: the end of a glyph.
int glyph_end(const Capture& c, int x0) {
  bool inked = false;
  for (int x = x0; x < c.w; ++x) {
    bool any = false;
    for (int y = 0; y < c.h && !any; ++y) any = c.dark(x, y);
    if (any) inked = true;
    else if (inked) return x;
  }
  return c.w;
}

int cmd_typography(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  // Writes the body in a font of size 7, shows the page and returns the control's drawing of it.
  auto show = [&](const char* name, const std::string& body) {
    const std::wstring file = dir + L"\\" + std::wstring(name, name + std::strlen(name));
    write_text(file, "<html><body><font size=7>" + body + "</font></body></html>");
    call_method1(h.d, file, nullptr);
    pump();
    return drawn(h.d);
  };
  // A struck word has one row of ink across nearly all of it; the plain word has none.
  auto longest_row = [](const Capture& c, const Ink& k) {
    // The longest horizontal run of dark pixels inside the ink's box. Each gap restarts the run.
    int best = 0;
    for (int y = k.top; y <= k.bottom; ++y) {
      int run = 0;
      for (int x = k.left; x <= k.right; ++x) {
        run = c.dark(x, y) ? run + 1 : 0;
        best = std::max(best, run);
      }
    }
    return best;
  };
  const Capture plain = show("plain.html", "MMMMMM");
  const Ink pk = ink_in(plain, 0, plain.w);
  const int plain_run = longest_row(plain, pk);
  for (const char* tag : {"s", "strike", "del"}) {
    const std::string name = std::string(tag) + ".html";
    const Capture c = show(name.c_str(), std::string("<") + tag + ">MMMMMM</" + tag + ">");
    const Ink k = ink_in(c, 0, c.w);
    const int run = longest_row(c, k);
    const int width = k.right - k.left + 1;
    // The line must cover at least 90% of the ink's width, and the plain word's longest run must
    // be under half of it. For a width of 300: at least 270 and under 150.
    check(run >= width * 9 / 10 && plain_run < width / 2,
          "<%s> strikes its text through (a line of %d of %d pixels; plain text's longest %d)", tag, run, width,
          plain_run);
    if (std::strcmp(tag, "s") == 0) save_png(dir + L"\\struck.png", c);
  }
  // "x" then a raised, a level or a lowered "x": where the second one's ink ends.
  struct Case {
    const char* file;
    const char* body;
    int sign;  // -1 raised, 0 level, +1 lowered
  };
  // The level case uses <small>, so its second x is small like the raised and lowered ones but
  // sits on the first one's baseline.
  const Case cases[] = {{"level.html", "x<small>x</small>", 0},
                        {"sup.html", "x<sup>x</sup>", -1},
                        {"sub.html", "x<sub>x</sub>", 1}};
  for (const Case& t : cases) {
    const Capture c = show(t.file, t.body);
    const Ink first = ink_in(c, 0, c.w);
    // The first ink-free column after the first glyph separates the two x's.
    const int split = glyph_end(c, first.left);
    const Ink a = ink_in(c, 0, split), b = ink_in(c, split, c.w);
    const int offset = b.bottom - a.bottom;  // + lower, - higher
    // Raised: ends at least 10 pixels higher. Lowered: at least 5 lower. Level: within 1.
    const bool ok = t.sign < 0 ? offset <= -10 : t.sign > 0 ? offset >= 5 : std::abs(offset) <= 1;
    check(ok && b.left > a.right, "%s: the second x ends %d pixels %s the first's baseline", t.body, std::abs(offset),
          offset < 0 ? "above" : "below");
    if (t.sign < 0) save_png(dir + L"\\sup.png", c);
  }
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ face lists
int CALLBACK face_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}
bool face_installed(const wchar_t* face) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, face_found, LPARAM(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

int cmd_faces(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  const wchar_t* face = nullptr;
  // The first face from the list that is installed.
  for (const wchar_t* f : {L"Tahoma", L"Courier New", L"Arial", L"Verdana", L"Liberation Sans", L"DejaVu Sans"})
    if (!face && face_installed(f)) face = f;
  check(face != nullptr, "an installed face to list: %s", face ? utf8(face).c_str() : "none");
  if (!face) return g_failures;
  const std::string f8 = utf8(face);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  int n = 0;
  auto show = [&](const std::string& faces, const char* text) {
    const std::wstring file = dir + L"\\face" + std::to_wstring(n++) + L".html";
    write_text(file, "<html><body><font size=7 face=\"" + faces + "\">" + text + "</font></body></html>");
    call_method1(h.d, file, nullptr);
    pump();
    return drawn(h.d);
  };
  const char* words = "Handgloves 0123";
  // Two missing faces followed by the installed one must draw exactly as the installed face alone.
  // A lone missing face must draw differently.
  const Capture listed = show("Missing Face One, 'Missing Two', " + f8, words);
  const Capture direct = show(f8, words);
  const Capture missing = show("Missing Face One", words);
  check(differing(listed, direct) == 0, "a list of two missing faces and %s draws in %s", f8.c_str(), f8.c_str());
  check(differing(direct, missing) > 0, "and not in the fallback of a lone missing face");
  // Generic families: monospace gives every character one width; sans-serif
  // differs from the serif a lone missing face falls back to.
  auto width_ratio = [](const Capture& c) {
    const Ink all = ink_in(c, 0, c.w);
    // Rows above split belong to the first line, rows below to the second. The ratio is the width
    // of eight i's over that of eight M's: near 1 in a fixed-pitch face, small in a proportional
    // one.
    int split = all.top;  // the first blank row below the first line of ink
    for (int y = all.top; y <= all.bottom; ++y) {
      bool any = false;
      for (int x = 0; x < c.w && !any; ++x) any = c.dark(x, y);
      if (!any) {
        split = y;
        break;
      }
    }
    Ink a, b;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (c.dark(x, y)) {
          Ink& k = y < split ? a : b;
          if (k.left < 0 || x < k.left) k.left = x;
          k.right = std::max(k.right, x);
        }
    return double(a.right - a.left + 1) / double(std::max(1, b.right - b.left + 1));
  };
  const double mono = width_ratio(show("Missing, monospace", "iiiiiiii<br>MMMMMMMM"));
  const double serif = width_ratio(show("Missing, serif", "iiiiiiii<br>MMMMMMMM"));
  // Thresholds: above 0.75 for monospace, under 0.5 for serif.
  check(mono > 0.75 && serif < 0.5, "monospace after a missing face is fixed pitch (i to M widths %.2f; serif %.2f)",
        mono, serif);
  const Capture sans = show("Missing, sans-serif", words);
  check(differing(sans, missing) > 0, "sans-serif after a missing face is not the serif fallback");
  save_png(dir + L"\\sans.png", sans);
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ horizontal scrolling
bool has_hscroll(HWND viewer) { return (GetWindowLongW(viewer, GWL_STYLE) & WS_HSCROLL) != 0; }

// A page that fits must have no horizontal scroll bar. Three wide pages must get one, show their
// red right end once scrolled fully right, and return to the first picture when scrolled back.
int cmd_hscroll(const std::wstring& fits, const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  HWND viewer = find_child(h.window, L"TFrameViewer");
  check(call_method1(h.d, fits, nullptr) == S_OK, "a page that fits");
  pump();
  check(!has_hscroll(viewer), "has no horizontal scroll bar");
  // Wide content of three kinds, each with red ink at its far right end (the
  // long word is red all through: it is one word, drawn in one style).
  const std::string end = "<font color='#FF0000'><b>END</b></font>";
  const struct {
    const char* file;
    std::string body;
  } wide[] = {
      {"pre.html", "<pre>" + std::string(300, 'W') + end + "</pre>"},
      {"word.html", "<p><font color='#FF0000'>" + std::string(200, 'W') + "</font></p>"},
      {"table.html", "<table width=2000><tr><td>left</td><td align=right>" + end + "</td></tr></table>"},
  };
  for (const auto& p : wide) {
    const std::wstring file = dir + L"\\" + std::wstring(p.file, p.file + std::strlen(p.file));
    write_text(file, "<html><body>" + p.body + "</body></html>");
    check(call_method1(h.d, file, nullptr) == S_OK, "%s shown", p.file);
    pump();
    UpdateWindow(viewer);
    // The long word is red all through, so red shows before scrolling. Only the other two must
    // start with none.
    const bool word = std::strcmp(p.file, "word.html") == 0;
    const Capture first = capture_window(viewer);
    const size_t before = count_colour(first, 0xFF0000);
    check(has_hscroll(viewer) && (word || before == 0), "%s: a horizontal scroll bar, the right end out of view", p.file);
    // SB_RIGHT scrolls to the far right.
    SendMessageW(viewer, WM_HSCROLL, SB_RIGHT, 0);
    pump();
    UpdateWindow(viewer);
    const Capture c = capture_window(viewer);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    GetScrollInfo(viewer, SB_HORZ, &si);
    check(count_colour(c, 0xFF0000) > 20 && si.nPos > 0 && differing(first, c) > 0,
          "%s: scrolled to the right (%d), its end shows (%lu red pixels)", p.file, si.nPos,
          static_cast<unsigned long>(count_colour(c, 0xFF0000)));
    if (std::strcmp(p.file, "pre.html") == 0) save_png(dir + L"\\pre-right.png", c);
    // Both the arrow key and SB_LEFT are sent; the picture must then equal the first one exactly.
    SendMessageW(viewer, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(viewer, WM_HSCROLL, SB_LEFT, 0);
    pump();
    UpdateWindow(viewer);
    check(differing(capture_window(viewer), first) == 0, "%s: and back at the left", p.file);
  }
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ style sheets
// The pixels of one colour in a capture: their bounding box and count.
struct Patch {
  int left = -1, right = -1, top = -1, bottom = -1;
  size_t n = 0;
};
// Rows are scanned from the top, so the first row found is the top and the last is the bottom.
Patch patch_of(const Capture& c, uint32_t rgb) {
  Patch p;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.at(x, y) == rgb) {
        if (p.left < 0 || x < p.left) p.left = x;
        p.right = std::max(p.right, x);
        if (p.top < 0) p.top = y;
        p.bottom = y;
        ++p.n;
      }
  return p;
}

// Draws one page with a style sheet and checks each rule by its colour: a class, an id with a
// background, a cell border, display: none and centring. Then the same page without the sheet must
// show none of them.
int cmd_css(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  // The sheet goes into a style element in the head. A CSS comment comes before it.
  auto show = [&](const char* name, const std::string& sheet) {
    const std::wstring file = dir + L"\\" + std::wstring(name, name + std::strlen(name));
    write_text(file,
               "<html><head><style type='text/css'>\n/* the page's look */\n" + sheet +
                   "</style></head><body>\n"
                   "<p style='font-size: 24px'>plain <span class=run>MMMM</span> plain</p>\n"
                   "<div id=band>&nbsp;</div>\n"
                   "<table><tr><td class=framed>cell text</td></tr></table>\n"
                   "<div class=hide style='color: #C0A000; background: #C0A000'>HIDDEN</div>\n"
                   "<p class=mid style='font-size: 24px; color: #8000C0'>MMMM</p>\n"
                   "</body></html>");
    check(call_method1(h.d, file, nullptr) == S_OK, "%s shown", name);
    pump();
    return drawn(h.d);
  };
  const std::string sheet =
      ".run { color: #E01010 }\n"
      "#band { background-color: #20C040; padding: 4px; margin: 6px 0 }\n"
      "table td.framed { border: 3px solid #1030E0; padding: 6px }\n"
      ".hide { display: none }\n"
      "p.mid { text-align: center }\n"
      "@media print { .run { color: black } }\n";
  const Capture c = show("css.html", sheet);
  save_png(dir + L"\\css.png", c);

  const Patch band = patch_of(c, 0x20C040);
  const Patch run = patch_of(c, 0xE01010);
  // The run is after "plain ", so it starts over 40 pixels in, and it is above the band.
  check(run.n > 50 && run.left > 40 && run.bottom < band.top, "a run in its class's colour (%lu pixels from x %d)",
        static_cast<unsigned long>(run.n), run.left);

  const int band_w = band.right - band.left + 1, band_h = band.bottom - band.top + 1;
  // A solid band: its count equals the area of its box. It is nearly as wide as the view and at
  // least 16 rows high, with its 4 pixels of padding.
  check(band.n == size_t(band_w) * size_t(band_h) && band_w >= c.w - 20 && band_h >= 16,
        "a block's background colour: a full %d by %d band", band_w, band_h);

  // A cell border: a frame three pixels wide, blue on all four sides, the cell's text inside.
  const Patch frame = patch_of(c, 0x1030E0);
  // Each of the three outer columns on both sides, and each of the three outer rows on top and
  // bottom, must be blue at every pixel.
  bool sides = frame.n > 0;
  for (int k = 0; k < 3 && sides; ++k)
    for (int y = frame.top; y <= frame.bottom && sides; ++y)
      sides = c.at(frame.left + k, y) == 0x1030E0 && c.at(frame.right - k, y) == 0x1030E0;
  for (int k = 0; k < 3 && sides; ++k)
    for (int x = frame.left; x <= frame.right && sides; ++x)
      sides = c.at(x, frame.top + k) == 0x1030E0 && c.at(x, frame.bottom - k) == 0x1030E0;
  size_t text = 0;  // dark pixels inside the frame
  for (int y = frame.top + 3; y <= frame.bottom - 3; ++y)
    for (int x = frame.left + 3; x <= frame.right - 3; ++x) text += c.dark(x, y) && c.at(x, y) != 0x1030E0;
  // A ring three pixels thick around W x H covers W * H - (W - 6)(H - 6) = 6(W + H) - 36 pixels.
  // For 100 x 40 that is 804.
  const size_t perimeter = 3 * 2 * size_t(frame.right - frame.left + 1 + frame.bottom - frame.top + 1) - 36;
  check(sides && frame.n == perimeter && frame.top > band.bottom && text > 20,
        "a cell's border: a 3-pixel frame of %d by %d around its text", frame.right - frame.left + 1,
        frame.bottom - frame.top + 1);

  check(patch_of(c, 0xC0A000).n == 0, "an element with display: none is not drawn");

  const Patch mid = patch_of(c, 0x8000C0);
  const int centre = (mid.left + mid.right) / 2;
  // The middle of the purple ink must be within 4 pixels of the view's centre, and below the
  // frame.
  check(mid.n > 50 && std::abs(centre - c.w / 2) <= 4 && mid.top > frame.bottom,
        "a centred line: its ink's middle at x %d of %d", centre, c.w);

  // The same page without the sheet: nothing of the above.
  const Capture bare = show("bare.html", "");
  // Without the sheet, the hidden block shows (over 100 gold pixels) and the purple line starts
  // within 20 pixels of the left.
  check(patch_of(bare, 0xE01010).n == 0 && patch_of(bare, 0x20C040).n == 0 && patch_of(bare, 0x1030E0).n == 0 &&
            patch_of(bare, 0xC0A000).n > 100 && patch_of(bare, 0x8000C0).left < 20,
        "without the sheet: no run colour, band or frame, the hidden block shown, the line at the left");
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ frames
// The frame windows of a viewer (or of a frame), top to bottom, left to right.
struct FrameWindow {
  HWND hwnd;
  // Mapped from screen to parent client coordinates.
  RECT r;  // in the parent's client coordinates
};

// Only the parent's direct children of the viewer class. The sort gives rows from the top, then
// columns from the left.
std::vector<FrameWindow> frames_of(HWND parent) {
  std::vector<FrameWindow> out;
  for (HWND c = FindWindowExW(parent, nullptr, L"TFrameViewer", nullptr); c;
       c = FindWindowExW(parent, c, L"TFrameViewer", nullptr)) {
    RECT r;
    GetWindowRect(c, &r);
    // Two points: the corners of the rectangle.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    out.push_back({c, r});
  }
  std::sort(out.begin(), out.end(), [](const FrameWindow& a, const FrameWindow& b) {
    return a.r.top != b.r.top ? a.r.top < b.r.top : a.r.left < b.r.left;
  });
  return out;
}

// Counts frame windows at every depth below parent.
size_t frame_windows_below(HWND parent) {
  size_t n = 0;
  for (const FrameWindow& f : frames_of(parent)) n += 1 + frame_windows_below(f.hwnd);
  return n;
}

// Pixels of one colour inside a rectangle of a capture.
size_t colour_in(const Capture& c, const RECT& r, uint32_t rgb) {
  size_t n = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(c.h, int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(c.w, int(r.right)); ++x) n += c.at(x, y) == rgb;
  return n;
}

// GetSysColor gives 0x00BBGGRR, while Capture holds 0xRRGGBB.
uint32_t sys_rgb(int index) {
  const COLORREF c = GetSysColor(index);
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Forces a full repaint of the viewer and all its children, then reads the screen.
Capture shown(HWND viewer) {
  pump();
  RedrawWindow(viewer, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  return capture_window(viewer);
}

void click(HWND w, int x, int y) {
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  pump();
}

// Writes a set of frame pages and checks placement, backgrounds, borders, scroll bars, focus,
// disabled frames, targets, resizing, fragments, nesting, a missing page, _top and _parent, flat
// gaps, margins, a limit on what frames read, a page that frames itself, and a page without
// frames.
int cmd_frames(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  // Each page has its own background colour, so each frame's content is recognised by its pixels.
  constexpr uint32_t kLeft = 0xFFE0E0, kRight = 0xE0FFE0, kOther = 0xE0E0FF, kTop = 0xFFFFC0, kSingle = 0xC0FFFF;
  // Targets the frame named "right".
  const std::string big_link = "<font size=7><a href='other.html' target='right'>GO</a></font>";
  std::string long_text;
  for (int i = 0; i < 80; ++i) long_text += "<p>Line " + std::to_string(i) + " of a long frame</p>\n";
  write_text(dir + L"\\left.html", "<html><body bgcolor='#FFE0E0'>" + big_link + "<p>Left frame</p></body></html>");
  write_text(dir + L"\\right.html", "<html><body bgcolor='#E0FFE0'>" + long_text + "<p><a name='deep'>Deep</a></p>" +
                                        long_text + "</body></html>");
  write_text(dir + L"\\other.html", "<html><body bgcolor='#E0E0FF'><p>Other page</p></body></html>");
  write_text(dir + L"\\top.html", "<html><body bgcolor='#FFFFC0'>" + long_text + "</body></html>");
  write_text(dir + L"\\single.html", "<html><body bgcolor='#C0FFFF'><p>A page of its own</p></body></html>");
  write_text(dir + L"\\a.html", "<html><body bgcolor='#E0FFE0'><font size=7><a href='single.html' target='_top'>TOP</a>"
                                "</font></body></html>");
  write_text(dir + L"\\cols.html",
             "<html><head><title>Two frames</title></head>\n<frameset cols='200,*'>\n"
             "<frame src='left.html' name='left'>\n<frame src='right.html' name='right'>\n"
             "<noframes><body><font color='#FF0000' size=7>No frames</font></body></noframes>\n</frameset></html>");
  CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
  write_text(dir + L"\\sub\\nested.html",
             "<html><frameset rows='30%,*'><frame src='../top.html' name='top' scrolling='no'>"
             "<frameset cols='50%,50%'><frame src='../a.html' name='a'><frame src='missing.html' name='b'>"
             "</frameset></frameset></html>");
  // This page holds itself as its first frame.
  write_text(dir + L"\\self.html", "<frameset cols='*,*'><frame src='self.html'><frame src='other.html'></frameset>");

  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  HWND viewer = find_child(h.window, L"TFrameViewer");
  RECT vr;
  GetClientRect(viewer, &vr);
  // The highlight and dark shadow colours that a raised border draws.
  const uint32_t light = sys_rgb(COLOR_3DHILIGHT), dark = sys_rgb(COLOR_3DDKSHADOW);

  // Two columns: 200 pixels and the rest, a 3-D border between them.
  check(call_method1(h.d, dir + L"\\cols.html", nullptr) == S_OK, "Method1 shows a frameset page");
  std::vector<FrameWindow> f = frames_of(viewer);
  check(f.size() == 2, "two frame windows (%d)", int(f.size()));
  if (f.size() != 2) {
    unhost(h);
    return g_failures;
  }
  HWND left = f[0].hwnd, right = f[1].hwnd;
  // The left frame is 200 wide and the border 4, so the right frame starts at 204 and reaches the
  // edge.
  check(f[0].r.left == 0 && f[0].r.right == 200 && f[0].r.bottom == vr.bottom && f[1].r.left == 204 &&
            f[1].r.right == vr.right,
        "cols='200,*': the left frame 0-200, the right one 204-%ld", vr.right);
  Capture c = shown(viewer);
  save_png(dir + L"\\cols.png", c);
  // The right frame's area without its scroll bar, which is not page background.
  const RECT lr = f[0].r, rr = {f[1].r.left, f[1].r.top, f[1].r.right - GetSystemMetrics(SM_CXVSCROLL), f[1].r.bottom};
  check(colour_in(c, lr, kLeft) > 150 * 300 && colour_in(c, lr, kRight) == 0,
        "the left frame's background fills its region (%lu pixels)", static_cast<unsigned long>(colour_in(c, lr, kLeft)));
  check(colour_in(c, rr, kRight) > 250 * 300 && colour_in(c, rr, kLeft) == 0,
        "the right frame's background fills its region (%lu pixels)", static_cast<unsigned long>(colour_in(c, rr, kRight)));
  const int mid = vr.bottom / 2;
  // A raised border: the highlight at x 200, the dark shadow at x 203, and neither background in
  // between.
  check(c.at(200, mid) == light && c.at(203, mid) == dark && c.at(201, mid) != kLeft && c.at(202, mid) != kRight,
        "a raised border between them (%06x %06x %06x %06x)", c.at(200, mid), c.at(201, mid), c.at(202, mid),
        c.at(203, mid));
  check(count_colour(c, 0xFF0000) == 0, "the <noframes> text is not shown");
  check(!has_vscroll(viewer) && !has_vscroll(left) && has_vscroll(right),
        "a scroll bar in the long right frame only");
  // Drawn without windows (IViewObject), the frames and the border are there too.
  const Capture d = drawn(h.d);
  // The highlight column of the border runs the full height, so its pixels are at least as many as
  // the view is high.
  check(count_colour(d, kLeft) > 150 * 300 && count_colour(d, kRight) > 200 * 300 && count_colour(d, light) >= size_t(vr.bottom),
        "drawn through IViewObject: both frames and the border");
  // The keyboard goes to the first frame when the view gets it.
  SetFocus(viewer);
  check(GetFocus() == left, "focus on the view goes to its first frame");
  // A disabled control's frames take no keys either.
  check(SUCCEEDED(put_prop(h.d, DISPID_ENABLED, vt_bool(0))), "Enabled = 0");
  SendMessageW(right, WM_KEYDOWN, VK_NEXT, 0);
  // The high word holds the signed delta, one notch down.
  SendMessageW(right, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  pump();
  check(scroll_pos(right) == 0, "a disabled control's frame does not scroll (%d)", scroll_pos(right));
  put_prop(h.d, DISPID_ENABLED, vt_bool(-1));
  // Each frame scrolls on its own.
  const Capture left_before = capture_window(left);
  SendMessageW(right, WM_KEYDOWN, VK_NEXT, 0);
  Capture c2 = shown(viewer);
  check(scroll_pos(right) > 0 && scroll_pos(left) == 0 && differing(capture_window(left), left_before) == 0,
        "the right frame scrolls (%d), the left one stays", scroll_pos(right));
  // A link with a target loads into the named frame; the other frame stays.
  click(left, 30, 30);
  c2 = shown(viewer);
  save_png(dir + L"\\target.png", c2);
  // f still holds the earlier rectangles: the link must not rebuild the frames.
  check(frames_of(viewer).size() == 2 && colour_in(c2, f[1].r, kOther) > 250 * 300 && colour_in(c2, f[1].r, kRight) == 0,
        "the link with target='right' shows its page in the right frame");
  // The new page in the right frame is short, so its scroll bar must go.
  check(differing(capture_window(left), left_before) == 0 && !has_vscroll(right), "the left frame is unchanged");
  // A resized control places its frames anew: the left one keeps its 200 pixels.
  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  if (ipo) {
    // At 460 pixels the left frame keeps its 200, and the right one gets 204 to 460.
    const RECT narrow{0, 0, 460, 480}, wide{0, 0, 696, 480};
    ipo->SetObjectRects(&narrow, &narrow);
    pump();
    std::vector<FrameWindow> n = frames_of(viewer);
    RECT now;
    GetClientRect(viewer, &now);
    check(n.size() == 2 && now.right == 460 && n[0].r.right == 200 && n[1].r.left == 204 && n[1].r.right == 460,
          "resized to 460 pixels: the frames at 0-200 and 204-%ld", n.size() == 2 ? n[1].r.right : -1L);
    ipo->SetObjectRects(&wide, &wide);
    pump();
    ipo->Release();
  }
  // Method1's #fragment: the first frame holding that anchor scrolls to it.
  check(call_method1(h.d, dir + L"\\cols.html#deep", nullptr) == S_OK, "Method1 with a #fragment");
  f = frames_of(viewer);
  check(f.size() == 2 && scroll_pos(f[1].hwnd) > 0 && scroll_pos(f[0].hwnd) == 0,
        "the frame holding the anchor scrolls to it");

  // Nested framesets, a relative folder, scrolling=no, a missing file.
  check(call_method1(h.d, dir + L"\\sub\\nested.html", nullptr) == S_OK,
        "Method1 shows a nested frameset with a missing frame page");
  f = frames_of(viewer);
  check(f.size() == 3, "three frame windows (%d)", int(f.size()));
  if (f.size() == 3) {
    // 30% of the height left after one 4-pixel border. For a 480-pixel view: 476 * 3 / 10 = 142.
    const int top_h = (vr.bottom - 4) * 3 / 10;
    check(std::abs(int(f[0].r.bottom) - top_h) <= 1 && f[0].r.right == vr.right && f[1].r.top == f[0].r.bottom + 4 &&
              f[1].r.left == 0 && f[2].r.left == f[1].r.right + 4 && f[2].r.right == vr.right,
          "rows='30%%,*' and cols='50%%,50%%' inside: top %ld high, bottom frames at %ld and %ld", f[0].r.bottom,
          f[1].r.left, f[2].r.left);
    c = shown(viewer);
    save_png(dir + L"\\nested.png", c);
    check(colour_in(c, f[0].r, kTop) > 500 * 100 && !has_vscroll(f[0].hwnd),
          "the top frame (scrolling='no') shows its long page without a scroll bar");
    // The border between the rows starts at the top frame's bottom edge: highlight there, dark
    // shadow three rows below.
    check(c.at(vr.right / 4, f[0].r.bottom) == light && c.at(vr.right / 4, f[0].r.bottom + 3) == dark,
          "a raised border between the rows");
    check(colour_in(c, f[1].r, kRight) > 100 * 100, "the frame from ../a.html");
    const Capture missing = capture_window(f[2].hwnd);
    Ink ink = ink_in(missing, 0, missing.w);
    // The frame of the missing page is mostly white, with some ink for its error text.
    check(count_colour(missing, 0xFFFFFF) > 100 * 100 && ink.left >= 0,
          "the missing page's frame shows an error text");
    // target='_top' replaces the whole view.
    click(f[1].hwnd, 20, 30);
    c = shown(viewer);
    check(frames_of(viewer).empty() && count_colour(c, kSingle) > 600 * 400, "a link with target='_top' shows its page in the whole view");
  }
  // A frameset page inside a frame: <base target='_parent'> loads into the
  // frame that holds it; a name no frame has loads into the whole view.
  write_text(dir + L"\\outer.html",
             "<frameset cols='200,*'><frame src='left.html' name='left'><frame src='inner.html' name='box'></frameset>");
  write_text(dir + L"\\inner.html",
             "<frameset rows='*,*'><frame src='up.html' name='up'><frame src='other.html' name='down'></frameset>");
  write_text(dir + L"\\up.html", "<html><head><base target='_parent'></head><body bgcolor='#FFFFC0'><font size=7>"
                                  "<a href='single.html'>PARENT</a></font></body></html>");
  check(call_method1(h.d, dir + L"\\outer.html", nullptr) == S_OK, "Method1 shows a frameset with a frameset in a frame");
  f = frames_of(viewer);
  std::vector<FrameWindow> inner = f.size() == 2 ? frames_of(f[1].hwnd) : std::vector<FrameWindow>();
  check(f.size() == 2 && inner.size() == 2, "two frames, the second with two of its own");
  if (inner.size() == 2) {
    shown(viewer);
    const Capture left_was = capture_window(f[0].hwnd);
    click(inner[0].hwnd, 30, 30);
    c = shown(viewer);
    // The link replaces only the inner frameset: two outer frames remain, the second with no
    // frames of its own, filled with the linked page, and the left frame unchanged.
    check(frames_of(viewer).size() == 2 && frames_of(f[1].hwnd).empty() && colour_in(c, f[1].r, kSingle) > 400 * 400 &&
              differing(capture_window(f[0].hwnd), left_was) == 0,
          "<base target='_parent'>: the link's page replaces the frameset in the frame, the other frame stays "
          "(%d frames, %d in the second, %lu pixels of its page)", int(frames_of(viewer).size()),
          int(frames_of(f[1].hwnd).size()), static_cast<unsigned long>(colour_in(c, f[1].r, kSingle)));
    save_png(dir + L"\\parent.png", c);
    click(f[0].hwnd, 30, 30);  // target='right': no frame of that name
    c = shown(viewer);
    check(frames_of(viewer).empty() && count_colour(c, kOther) > 600 * 400,
          "a target no frame is named loads into the whole view");
  }
  // No 3-D border but a gap of 6 pixels; scrolling='yes' and margins of the frame's own.
  write_text(dir + L"\\flat.html",
             "<frameset cols='50%,50%' frameborder='0' border='6'><frame src='other.html' scrolling='yes' "
             "marginwidth='40' marginheight='0'><frame src='other.html'></frameset>");
  check(call_method1(h.d, dir + L"\\flat.html", nullptr) == S_OK, "Method1 shows a frameset without 3-D borders");
  f = frames_of(viewer);
  // With frameborder 0, border='6' gives a gap of exactly 6 pixels between the frames.
  check(f.size() == 2 && f[1].r.left - f[0].r.right == 6, "frameborder='0' border='6': a gap of 6 pixels");
  if (f.size() == 2) {
    c = shown(viewer);
    save_png(dir + L"\\flat.png", c);
    const uint32_t face = sys_rgb(COLOR_3DFACE);
    bool flat = true;
    // Every column of the gap, at two heights, must be the face colour.
    for (int x = f[0].r.right; x < f[1].r.left; ++x) flat = flat && c.at(x, mid) == face && c.at(x, 10) == face;
    check(flat, "the gap is flat, in the face colour");
    check(has_vscroll(f[0].hwnd) && !has_vscroll(f[1].hwnd), "scrolling='yes' shows a scroll bar on a short page");
    const Capture a = capture_window(f[0].hwnd), b = capture_window(f[1].hwnd);
    const Ink ia = ink_in(a, 0, a.w), ib = ink_in(b, 0, b.w);
    // The first frame's text is 32 pixels further right and 8 pixels higher than the second's.
    check(ia.left - ib.left == 32 && ib.top - ia.top == 8,
          "marginwidth='40' marginheight='0' move the text by 32 and -8 pixels (%d, %d)", ia.left - ib.left,
          ia.top - ib.top);
  }
  // One large page named by many frames: its frames read no more than one page may be.
  {
    // A page of at least 20 MB, named by all four frames.
    std::string big = "<html><body bgcolor='#E0E0FF'>";
    const std::string para = "<p>" + std::string(200, 'x') + " words and more words of a large page</p>\n";
    while (big.size() < (size_t(20) << 20)) big += para;
    write_text(dir + L"\\big.html", big + "</body></html>");
    write_text(dir + L"\\bigs.html", "<frameset cols='*,*,*,*'><frame src='big.html'><frame src='big.html'>"
                                      "<frame src='big.html'><frame src='big.html'></frameset>");
    check(call_method1(h.d, dir + L"\\bigs.html", nullptr) == S_OK, "Method1 on four frames of a 20 MB page");
    f = frames_of(viewer);
    c = shown(viewer);
    // The first three frames show the page. The fourth has none of its colour, only ink for a
    // message.
    check(f.size() == 4 && colour_in(c, f[0].r, kOther) > 0 && colour_in(c, f[2].r, kOther) > 0 &&
              colour_in(c, f[3].r, kOther) == 0 && ink_in(capture_window(f[3].hwnd), 0, 100).left >= 0,
          "three frames show it, the fourth says it is too large");
    save_png(dir + L"\\bigs.png", c);
    // The large file is removed once it has been checked.
    DeleteFileW((dir + L"\\big.html").c_str());
  }
  // A frameset page that holds itself as a frame ends at the depth limit.
  check(call_method1(h.d, dir + L"\\self.html", nullptr) == S_OK, "Method1 on a page that frames itself");
  const size_t all = frame_windows_below(viewer);
  // Two frame windows per level, five levels down: 10.
  check(all == 10, "its frames end five levels down (%d frame windows)", int(all));
  save_png(dir + L"\\self.png", shown(viewer));
  // A page without frames is shown as before: no frame windows.
  check(call_method1(h.d, dir + L"\\single.html", nullptr) == S_OK && frames_of(viewer).empty() &&
            count_colour(shown(viewer), kSingle) > 600 * 400,
        "a page without frames fills the view again");
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ other apartments
// A multithreaded apartment reaches the control through the type library's
// marshaller, which finds the library through the registry.
struct MtaCall {
  // Filled by mta_thread, read by the main thread after the thread has ended.
  IStream* stream = nullptr;
  HRESULT got = E_FAIL, visible = E_FAIL, caption = E_FAIL, dispatch = E_FAIL;
  std::wstring caption_text;
  VARIANT_BOOL visible_value = 0;
};

// Joins a multithreaded apartment and unmarshals a proxy, which also releases the stream. It calls
// the vtable getters and setters, then Invoke through get_prop, which the dual interface allows.
// Only HRESULTs and values are stored, for the main thread to check.
DWORD WINAPI mta_thread(void* arg) {
  MtaCall& c = *static_cast<MtaCall*>(arg);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IFO_Html* f = nullptr;
  c.got = CoGetInterfaceAndReleaseStream(c.stream, IID_IFO_Html, reinterpret_cast<void**>(&f));
  if (SUCCEEDED(c.got) && f) {
    c.visible = f->get_Visible(&c.visible_value);
    BSTR b = SysAllocString(L"Set from another apartment");
    c.caption = f->put_Caption(b);
    SysFreeString(b);
    BSTR back = nullptr;
    if (SUCCEEDED(c.caption)) c.caption = f->get_Caption(&back);
    if (back) c.caption_text = back;
    SysFreeString(back);
    VARIANT v;
    c.dispatch = get_prop(f, 2, v);
    f->Release();
  }
  CoUninitialize();
  return 0;
}

int cmd_mta() {
  IDispatch* d = create_control();
  if (!d) return g_failures;
  IFO_Html* f = nullptr;
  d->QueryInterface(IID_IFO_Html, reinterpret_cast<void**>(&f));
  MtaCall call;
  // Marshals the interface into a stream that the other thread unmarshals.
  HRESULT hr = f ? CoMarshalInterThreadInterfaceInStream(IID_IFO_Html, f, &call.stream) : E_NOINTERFACE;
  check(SUCCEEDED(hr), "IFO_Html marshals to another apartment (0x%08lx)", static_cast<unsigned long>(hr));
  if (SUCCEEDED(hr)) {
    HANDLE t = CreateThread(nullptr, 0, mta_thread, &call, 0, nullptr);
    // The control's apartment serves the calls while the other thread waits.
    while (MsgWaitForMultipleObjects(1, &t, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) pump();
    CloseHandle(t);
    check(SUCCEEDED(call.got), "the multithreaded apartment gets a proxy (0x%08lx)", static_cast<unsigned long>(call.got));
    check(SUCCEEDED(call.visible) && call.visible_value == VARIANT_TRUE, "Visible through the proxy");
    check(SUCCEEDED(call.caption) && call.caption_text == L"Set from another apartment", "Caption through the proxy");
    check(SUCCEEDED(call.dispatch), "IDispatch::Invoke through the proxy");
    VARIANT v;
    get_prop(d, -518, v);
    check(V_VT(&v) == VT_BSTR && std::wstring(V_BSTR(&v)) == L"Set from another apartment",
          "the control itself has the caption set from the other apartment");
    VariantClear(&v);
  }
  if (f) f->Release();
  d->Release();
  return g_failures;
}

// ------------------------------------------------------------------ registry state
// Writes every registry entry the deliverables may touch, in both views, to a
// text file, so that two states can be compared.
void dump_key(FILE* out, HKEY root, const std::wstring& key, REGSAM view, const char* label) {
  HKEY h;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return;
  std::fprintf(out, "[%s] %s\n", label, utf8(key).c_str());
  // Values first: strings printed as text, other types as their byte count.
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD nlen = 512, type = 0;
    BYTE data[4096];
    DWORD dlen = sizeof data;
    if (RegEnumValueW(h, i, name, &nlen, nullptr, &type, data, &dlen) != ERROR_SUCCESS) break;
    if (type == REG_SZ || type == REG_EXPAND_SZ)
      std::fprintf(out, "  \"%s\" = %s\n", utf8(name).c_str(),
                   utf8(std::wstring(reinterpret_cast<wchar_t*>(data), dlen / sizeof(wchar_t)).c_str()).c_str());
    else
      std::fprintf(out, "  \"%s\" = (%lu bytes)\n", utf8(name).c_str(), static_cast<unsigned long>(dlen));
  }
  // Subkey names are collected before the handle is closed. The recursion then opens each child
  // itself, so no handles stay open down the tree.
  std::vector<std::wstring> children;
  for (DWORD i = 0;; ++i) {
    wchar_t child[512];
    DWORD len = 512;
    if (RegEnumKeyExW(h, i, child, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.push_back(child);
  }
  RegCloseKey(h);
  for (const std::wstring& c : children) dump_key(out, root, key + L"\\" + c, view, label);
}

// For every deliverable: its class, interface and ProgID keys; then the event interface and both
// type libraries. Each is dumped in the 64-bit view, in the 32-bit view, and under Wow6432Node
// through the 64-bit view.
int cmd_regdump(const std::wstring& file) {
  FILE* out = _wfopen(file.c_str(), L"w");
  if (!out) {
    check(false, "cannot write %s", utf8(file).c_str());
    return g_failures;
  }
  std::vector<std::wstring> keys;
  for (const Served& s : served()) {
    keys.push_back(L"CLSID\\" + guid_str(s.clsid));
    keys.push_back(L"Interface\\" + guid_str(s.iid));
    keys.push_back(s.progid);
  }
  keys.push_back(L"Interface\\" + guid_str(DIID_IFO_HtmlEvents));
  keys.push_back(L"TypeLib\\" + guid_str(kPozadi));
  keys.push_back(L"TypeLib\\" + guid_str(LIBID_folioctl));
  for (const std::wstring& k : keys) {
    dump_key(out, HKEY_CLASSES_ROOT, k, KEY_WOW64_64KEY, "64");
    dump_key(out, HKEY_CLASSES_ROOT, k, KEY_WOW64_32KEY, "32");
    dump_key(out, HKEY_CLASSES_ROOT, L"Wow6432Node\\" + k, KEY_WOW64_64KEY, "64");
  }
  std::fclose(out);
  std::printf("ok: registry state written to %s\n", utf8(file).c_str());
  return g_failures;
}

// ------------------------------------------------------------------ load time
// Writes a long page (about `mb` megabytes of paragraphs, lists, links,
// preformatted text and small tables) and times each control file in turn:
// Method1 until the first paint is on the screen. Prints one line per file.
std::string long_page(int mb) {
  // Section i has anchor s<i> and a link back to s<i-1>; s0 links to itself. Every tenth section
  // adds a pre block and a table. It stops once the page reaches mb megabytes.
  std::string s = "<html><head><title>Long page</title></head><body>\n";
  const size_t target = size_t(mb) << 20;
  char buf[1024];
  for (int i = 0; s.size() < target; ++i) {
    std::snprintf(buf, sizeof buf,
                  "<h2><a name='s%d'>Section %d</a></h2>\n<p>This is paragraph %d of a long page with <b>bold "
                  "words</b>, <i>italic words</i>, <a href='#s%d'>a link back</a> and <font color=red>coloured "
                  "text</font> that wraps over several lines when the control is narrow enough; the quick brown "
                  "fox jumps over the lazy dog again and again.</p>\n<ul><li>first point</li><li>second point "
                  "with &amp; entity</li></ul>\n",
                  i, i, i, i > 0 ? i - 1 : 0);
    s += buf;
    if (i % 10 == 0)
      s += "<pre>\ncode line one\n  code line two</pre>\n<table border=1><tr><td>cell a</td><td>cell "
           "b</td></tr></table>\n";
  }
  return s + "</body></html>\n";
}

// Processor time of the thread, in seconds.
double thread_cpu() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ticks = [](const FILETIME& f) { return (uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  // FILETIME counts 100-nanosecond units, so dividing by 1e7 gives seconds.
  return double(ticks(kernel) + ticks(user)) / 1e7;
}

double wall_seconds() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(f.QuadPart);
}

// For each control file: host it, time Method1 until the first paint, and note the processor time
// until the whole layout is done.
int cmd_loadtime(int mb, const std::wstring& file, int argc, wchar_t** ocx) {
  const std::string page = long_page(mb);
  check(write_file(file, std::vector<uint8_t>(page.begin(), page.end())), "%d MB page written", mb);
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  for (int i = 0; i < argc; ++i) {
    HWND w = make_host_window();
    Site site(w);
    Hosted h;
    if (!host_file(h, site, w, ocx[i])) {
      check(false, "%s creates the control", utf8(ocx[i]).c_str());
      unhost(h);
      continue;
    }
    IDispatch* d = h.d;
    h.activate(OLEIVERB_INPLACEACTIVATE);
    // Wall time, and the thread's processor time, which other work on a busy
    // machine does not inflate.
    const auto cpu = thread_cpu;
    LARGE_INTEGER t0, t1;
    const double c0 = cpu();
    QueryPerformanceCounter(&t0);
    const HRESULT hr = call_method1(d, file, nullptr);
    HWND viewer = find_child(w, L"TFrameViewer");
    // UpdateWindow paints before the clock stops, so the time includes the first paint.
    if (viewer) UpdateWindow(viewer);
    QueryPerformanceCounter(&t1);
    const double c1 = cpu();
    const double seconds = double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart);
    check(hr == S_OK, "%s shows the %d MB page in %.2f s (%.2f s of processor time)", utf8(ocx[i]).c_str(), mb,
          seconds, c1 - c0);
    // A long page is laid out further after its first paint.
    if (viewer) settle(viewer);
    note("%s: the whole page laid out after %.2f s of processor time", utf8(ocx[i]).c_str(), cpu() - c0);
    unhost(h);
  }
  return g_failures;
}

// ------------------------------------------------------------------ form controls
// The smallest box holding every pixel of a capture that is not `bg`.
struct Extent {
  int left = -1, top = -1, right = -1, bottom = -1;
  // left is -1 until a pixel is found.
  bool found() const { return left >= 0; }
  int w() const { return right - left + 1; }
  int h() const { return bottom - top + 1; }
};
Extent extent_except(const Capture& c, uint32_t bg) {
  Extent e;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.at(x, y) != bg) {
        if (e.left < 0 || x < e.left) e.left = x;
        if (e.top < 0) e.top = y;
        e.right = std::max(e.right, x);
        e.bottom = y;
      }
  return e;
}

// Pixels of colour rgb (or dark ones, for rgb ~0u) in columns [x0, x1) and rows [y0, y1).
int count_in(const Capture& c, int x0, int y0, int x1, int y1, uint32_t rgb) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) n += rgb == ~0u ? c.dark(x, y) : c.at(x, y) == rgb;
  return n;
}

// Form controls drawn on a green page, one page a control, found by the pixels
// that are not green: a text box's sunken frame, a check mark only in a checked
// box, a raised button face, the arrow of a drop-down box.
int cmd_forms(const std::wstring& dir) {
  // One page per control. The extent of the non-green pixels is each control's box. Its edges must
  // be the system's 3-D colours, and the inside must hold the expected well, mark, face or arrow.
  CreateDirectoryW(dir.c_str(), nullptr);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  const uint32_t green = 0x00FF00;
  auto show = [&](const char* name, const std::string& body) {
    const std::wstring file = dir + L"\\" + std::wstring(name, name + std::strlen(name));
    write_text(file, "<html><body bgcolor='#00FF00'>" + body + "</body></html>");
    check(call_method1(h.d, file, nullptr) == S_OK, "%s shown", name);
    pump();
    return drawn(h.d);
  };
  const uint32_t shadow = sys_rgb(COLOR_BTNSHADOW), dark = sys_rgb(COLOR_3DDKSHADOW),
                 light = sys_rgb(COLOR_BTNHIGHLIGHT), face = sys_rgb(COLOR_BTNFACE), window = sys_rgb(COLOR_WINDOW),
                 ink = sys_rgb(COLOR_WINDOWTEXT), button_ink = sys_rgb(COLOR_BTNTEXT);
  // The sides of a 3-D edge, corners left out: the colours of its outer and inner rings.
  auto edge_faults = [](const Capture& c, const Extent& e, uint32_t outer_tl, uint32_t inner_tl, uint32_t outer_br) {
    int bad = 0;
    for (int y = e.top + 2; y <= e.bottom - 2; ++y)
      bad += (c.at(e.left, y) != outer_tl) + (c.at(e.left + 1, y) != inner_tl) + (c.at(e.right, y) != outer_br);
    for (int x = e.left + 2; x <= e.right - 2; ++x)
      bad += (c.at(x, e.top) != outer_tl) + (c.at(x, e.top + 1) != inner_tl) + (c.at(x, e.bottom) != outer_br);
    return bad;
  };

  const Capture box = show("textbox.html", "<input size=10 value='Hello'>");
  save_png(dir + L"\\textbox.png", box);
  const Extent tb = extent_except(box, green);
  check(tb.found() && tb.w() >= 50 && tb.w() <= 200 && tb.h() >= 15 && tb.h() <= 40, "a text box of %d x %d pixels",
        tb.w(), tb.h());
  if (tb.found()) {
    // Sunken: shadow outside on the top and left, dark shadow inside them, highlight on the bottom
    // and right.
    check(edge_faults(box, tb, shadow, dark, light) == 0, "the text box has a sunken frame (%d pixels off)",
          edge_faults(box, tb, shadow, dark, light));
    // The area inside the two-pixel edge.
    const int inside = (tb.w() - 4) * (tb.h() - 4);
    const int white = count_in(box, tb.left + 2, tb.top + 2, tb.right - 1, tb.bottom - 1, window);
    const int text = count_in(box, tb.left + 2, tb.top + 2, tb.right - 1, tb.bottom - 1, ~0u);
    check(white > inside / 2 && text > 15, "a white well with its value in it (%d of %d white, %d dark)", white, inside,
          text);
  }

  // marks[0] is for the unchecked box, marks[1] for the checked one: pixels of the text colour
  // inside each. -1 means no box was found.
  int marks[2] = {-1, -1};
  for (int checked = 0; checked < 2; ++checked) {
    const Capture c = show(checked ? "checked.html" : "unchecked.html",
                           checked ? "<input type=checkbox checked>" : "<input type=checkbox>");
    const Extent e = extent_except(c, green);
    // The box must be exactly 13 x 13.
    check(e.found() && e.w() == 13 && e.h() == 13, "a check box of 13 x 13 pixels (%d x %d)", e.w(), e.h());
    if (!e.found()) continue;
    check(edge_faults(c, e, shadow, dark, light) == 0, "the check box is sunken");
    marks[checked] = count_in(c, e.left + 2, e.top + 2, e.right - 1, e.bottom - 1, ink);
    if (checked) save_png(dir + L"\\checked.png", c);
  }
  check(marks[1] >= 15 && marks[0] == 0, "a check mark in the checked box only (%d and %d pixels)", marks[1],
        marks[0]);

  const Capture button = show("button.html", "<input type=submit value='Go'>");
  save_png(dir + L"\\button.png", button);
  const Extent bt = extent_except(button, green);
  check(bt.found() && bt.w() >= 20 && bt.h() >= 15, "a button of %d x %d pixels", bt.w(), bt.h());
  if (bt.found()) {
    int bad = 0;  // raised: light above and left, dark below and right
    for (int y = bt.top + 2; y <= bt.bottom - 2; ++y)
      bad += (button.at(bt.left, y) != light) + (button.at(bt.right, y) != dark);
    for (int x = bt.left + 2; x <= bt.right - 2; ++x)
      bad += (button.at(x, bt.top) != light) + (button.at(x, bt.bottom) != dark);
    const int inside = (bt.w() - 4) * (bt.h() - 4);
    const int faced = count_in(button, bt.left + 2, bt.top + 2, bt.right - 1, bt.bottom - 1, face);
    const int text = count_in(button, bt.left + 2, bt.top + 2, bt.right - 1, bt.bottom - 1, ~0u);
    check(bad == 0 && faced > inside / 2 && text > 10,
          "a raised button face with its caption (%d edge pixels off, %d of %d face, %d dark)", bad, faced, inside,
          text);
  }

  const Capture drop = show("select.html", "<select><option>Alpha<option selected>Beta</select>");
  save_png(dir + L"\\select.png", drop);
  const Extent sd = extent_except(drop, green);
  check(sd.found() && sd.w() >= 40 && sd.h() >= 15, "a drop-down box of %d x %d pixels", sd.w(), sd.h());
  if (sd.found()) {
    check(edge_faults(drop, sd, shadow, dark, light) == 0, "the drop-down box is sunken");
    // The arrow: rows of 7, 5, 3 and 1 pixels of button text, one under the other, in the rightmost 20 columns.
    std::vector<int> runs;
    for (int y = sd.top; y <= sd.bottom; ++y) {
      // Pixels of button text in the rightmost 20 columns of each row. Rows with none are left
      // out.
      const int n = count_in(drop, sd.right - 19, y, sd.right + 1, y + 1, button_ink);
      if (n > 0) runs.push_back(n);
    }
    check(runs == std::vector<int>({7, 5, 3, 1}), "the drop-down arrow's rows (%d rows)", int(runs.size()));
    const int faced = count_in(drop, sd.right - 17, sd.top + 2, sd.right - 1, sd.bottom - 1, face);
    check(faced > 100, "on a button face (%d pixels)", faced);
    const int text = count_in(drop, sd.left + 2, sd.top + 2, sd.right - 20, sd.bottom - 1, ~0u);
    check(text > 15, "the selected option shown (%d dark pixels)", text);
  }

  // Every kind together, for the eye; a list box shows its selected row highlighted.
  const Capture all = show(
      "all.html",
      "<form><p>Name: <input value='Jane Doe' size=12> Password: <input type=password value=secret size=8>"
      " <input type=submit> <input type=reset> <input type=button value=Help>"
      "<fieldset><legend>Choices</legend><label><input type=checkbox checked> Checked</label>"
      " <label><input type=checkbox> Not</label>"
      " <input type=radio name=r checked> One <input type=radio name=r> Two"
      " <input type=checkbox checked disabled> <input disabled value=off size=5>"
      " <button>A <b>button</b></button> <input type=file size=10> <input type=hidden value=x></fieldset>"
      "<p>Pick <select><option>First<option selected>Second choice</select>"
      " <select size=3><option>Red<option selected>Green<option>Blue<option>Cyan</select>"
      " <select multiple><optgroup label=Fruit><option selected>Apple<option>Pear</optgroup>"
      "<option selected>Nut</select>"
      "<p><textarea rows=3 cols=24>First line\n\tTabbed\nA line too long for the box to hold</textarea>"
      " <input maxlength=3 value=abcdef size=6> <input type=number value=42 size=4>"
      "</form>");
  save_png(dir + L"\\forms.png", all);
  // The list boxes' selected rows are the only highlight on the page.
  check(count_colour(all, sys_rgb(COLOR_HIGHLIGHT)) > 100, "selected rows of list boxes highlighted (%lu pixels)",
        static_cast<unsigned long>(count_colour(all, sys_rgb(COLOR_HIGHLIGHT))));

  // Sizes from a hostile page are held to what a window can show.
  const Capture huge = show("huge.html",
                            "<input size=2147483647 maxlength=-1 value=x><textarea rows=99999999 cols=99999999>"
                            "x</textarea><select size=99999999 multiple><option selected>x</select>");
  // The huge controls must still draw edges in the shadow colour.
  check(count_colour(huge, shadow) > 100, "a page of huge controls draws");
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ selection
// The clipboard's Unicode text; `none` when it holds none.
std::wstring clipboard_text(const wchar_t* none = L"<none>") {
  std::wstring out = none;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = p;
      GlobalUnlock(data);
    }
  CloseClipboard();
  return out;
}

// The clipboard takes the memory when SetClipboardData succeeds. Otherwise it is still the host's
// to free.
void set_clipboard(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(mem);
  if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

// Escapes line ends and tabs, for messages.
std::string shown_text(const std::wstring& w) {
  std::string s;
  // Line ends and tabs are shown as \r, \n and \t.
  for (char c : utf8(w)) s += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
  return s;
}

// Like sys_rgb, but for any COLORREF.
uint32_t rgb_of(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

// Rows of the view that hold ink, grouped into lines: [top, bottom] of each.
std::vector<std::pair<int, int>> ink_lines(const Capture& c) {
  std::vector<std::pair<int, int>> lines;
  bool in = false;
  for (int y = 0; y < c.h; ++y) {
    bool any = false;
    for (int x = 0; x < c.w - 24 && !any; ++x) any = c.dark(x, y);  // not the scroll bar
    if (any && !in && (lines.empty() || y - lines.back().second > 2)) lines.push_back({y, y});
    if (any) lines.back().second = y;
    in = any;
  }
  return lines;
}

// Checks selection by keys and mouse, copying as plain text, the highlight, what the host may
// cancel, and how selection behaves across resizes, links, new pages and automatic scrolling.
int cmd_select(const std::wstring& dir) {
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring page = dir + L"\\select.html", other = dir + L"\\other.html", long_page = dir + L"\\long.html";
  write_text(page,
             "<html><body><p>Alpha beta gamma &amp; delta.</p>"
             "<table><tr><td>cell one</td><td>cell two</td></tr></table>"
             "<pre>  pre  line\nsecond</pre>"
             "<p><a href=\"other.html\">a link here</a> after</p></body></html>");
  write_text(other, "<html><body bgcolor='#00C000'><p>The other page</p></body></html>");
  std::string lines = "<html><body>";
  for (int i = 0; i < 80; ++i) lines += "Line " + std::to_string(i) + "<br>";
  write_text(long_page, lines + "</body></html>");
  // Paragraphs are separated by CRLF and table cells by a tab; the pre block keeps its spaces.
  const std::wstring all = L"Alpha beta gamma & delta.\r\ncell one\tcell two\r\n  pre  line\r\nsecond\r\na link here after";

  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  Sink sink;
  Connection events = connect_sink(h.d, sink);
  check(h.activate(OLEIVERB_UIACTIVATE), "UI activation");
  check(call_method1(h.d, page, nullptr) == S_OK, "Method1 shows the page");
  pump();
  HWND viewer = find_child(h.window, L"TFrameViewer");
  SetFocus(viewer);
  UpdateWindow(viewer);
  const uint32_t highlight = rgb_of(GetSysColor(COLOR_HIGHLIGHT));
  const Capture plain = capture_window(viewer);
  check(count_colour(plain, highlight) == 0, "nothing highlighted at first");
  save_png(dir + L"\\plain.png", plain);
  const std::vector<std::pair<int, int>> rows = ink_lines(plain);
  std::string bands;
  for (const auto& r : rows) bands += ' ' + std::to_string(r.first) + '-' + std::to_string(r.second);
  check(rows.size() == 5, "five lines of text drawn (rows%s)", bands.c_str());
  if (rows.size() != 5) {
    unhost(h);
    return g_failures;
  }
  const auto mid = [&](size_t line) { return (rows[line].first + rows[line].second) / 2; };
  // 40 pixels from the right edge, past the end of every line.
  const int right = plain.w - 40;
  // The clipboard is first set to a marker, so an untouched clipboard is recognised. The function
  // then sends Ctrl+C as character 3 and checks that the sink saw it.
  auto copied = [&](const char* what) {
    set_clipboard(L"<before>");
    sink.keys.clear();
    SendMessageW(viewer, WM_CHAR, 3, 0);  // Ctrl+C
    check(sink.keys.size() == 1 && sink.keys[0] == 3, "%s: OnKeyPress sees Ctrl+C as 3", what);
    return clipboard_text();
  };
  auto shot = [&] {
    UpdateWindow(viewer);
    return capture_window(viewer);
  };
  // Down, two moves, up: a middle point, then the end.
  auto drag = [&](POINT a, POINT b, WPARAM extra = 0) {
    SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON | extra, MAKELPARAM(a.x, a.y));
    SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((a.x + b.x) / 2, (a.y + b.y) / 2));
    SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
    pump();
  };

  // Ctrl+A selects everything; Ctrl+C copies it as plain Unicode text.
  sink.keys.clear();
  // Character 1 is Ctrl+A.
  SendMessageW(viewer, WM_CHAR, 1, 0);
  check(sink.keys.size() == 1 && sink.keys[0] == 1, "OnKeyPress sees Ctrl+A as 1");
  const Capture selected = shot();
  const size_t lit = count_colour(selected, highlight);
  check(lit > 3000, "Ctrl+A highlights the text (%lu pixels in the highlight colour)", static_cast<unsigned long>(lit));
  save_png(dir + L"\\selected.png", selected);
  std::wstring got = copied("Ctrl+A");
  check(got == all, "Ctrl+C copies all of it: \"%s\"", shown_text(got).c_str());

  // It survives a resize: its places are in the text, not on the screen.
  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  RECT narrow{0, 0, 150, 480}, wide{0, 0, 696, 480};
  if (ipo) ipo->SetObjectRects(&narrow, &narrow);
  pump();
  check(count_colour(shot(), highlight) > 1000, "still highlighted in a narrow view");
  got = copied("narrow");
  check(got == all, "and copies the same text after re-wrapping: \"%s\"", shown_text(got).c_str());
  if (ipo) ipo->SetObjectRects(&wide, &wide);
  pump();
  check(count_colour(shot(), highlight) == lit, "wide again, the same highlight");

  // Escape clears; so does a click; Ctrl+C then leaves the clipboard alone.
  SendMessageW(viewer, WM_CHAR, 27, 0);
  check(count_colour(shot(), highlight) == 0, "Escape clears the selection");
  check(copied("nothing selected") == L"<before>", "Ctrl+C with nothing selected leaves the clipboard");
  SendMessageW(viewer, WM_CHAR, 1, 0);
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(right, mid(0)));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(right, mid(0)));
  check(count_colour(shot(), highlight) == 0 && copied("clicked") == L"<before>", "a click clears the selection");

  // The host may cancel Ctrl+A and Ctrl+C in OnKeyPress.
  sink.replace_from = 1;
  sink.replace_to = 0;
  SendMessageW(viewer, WM_CHAR, 1, 0);
  check(count_colour(shot(), highlight) == 0, "Ctrl+A the host set to 0 selects nothing");
  sink.replace_from = 3;
  SendMessageW(viewer, WM_CHAR, 1, 0);
  check(count_colour(shot(), highlight) == lit && copied("cancelled") == L"<before>",
        "Ctrl+C the host set to 0 copies nothing");
  sink.replace_from = -1;

  // Ctrl+Insert copies too (it makes no character).
  set_clipboard(L"<before>");
  // Ctrl+Insert is faked by setting the Control key as held in this thread's keyboard state, then
  // restoring it after the key press.
  BYTE keys[256];
  GetKeyboardState(keys);
  const BYTE was = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(viewer, WM_KEYDOWN, VK_INSERT, 0);
  keys[VK_CONTROL] = was;
  SetKeyboardState(keys);
  check(clipboard_text() == all, "Ctrl+Insert copies the selection");

  // Drags: left of the first line to past its end; down into the pre block.
  drag({2, mid(0)}, {right, mid(0)});
  const Capture line = shot();
  check(count_colour(line, highlight) > 300, "a drag highlights what it covers");
  save_png(dir + L"\\drag.png", line);
  got = copied("drag");
  check(got == L"Alpha beta gamma & delta.", "a drag over the first line copies it: \"%s\"", shown_text(got).c_str());
  // From past the end of the pre line's first row, up to the start of the first line.
  drag({right, mid(2)}, {2, mid(0)});
  got = copied("drag up");
  check(got == L"Alpha beta gamma & delta.\r\ncell one\tcell two\r\n  pre  line",
        "a drag upwards from a pre line's end copies lines, cells and spaces: \"%s\"", shown_text(got).c_str());
  // Shift+click extends from the last click.
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, mid(3)));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(2, mid(3)));
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(right, mid(3)));
  SendMessageW(viewer, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(right, mid(3)));
  got = copied("shift+click");
  check(got == L"second", "shift+click extends the selection: \"%s\"", shown_text(got).c_str());
  // A double click selects a word.
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, mid(0)));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(12, mid(0)));
  SendMessageW(viewer, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, mid(0)));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(12, mid(0)));
  got = copied("double click");
  check(got == L"Alpha", "a double click selects a word: \"%s\"", shown_text(got).c_str());

  // On a link: a drag selects and stays; a click follows it and the new page
  // starts with nothing selected.
  int link_x = -1;
  for (int x = 0; x < plain.w && link_x < 0; ++x)
    for (int y = rows[4].first; y <= rows[4].second && link_x < 0; ++y)
      if (plain.at(x, y) == 0x0000FF) link_x = x;
  check(link_x >= 0, "the link is drawn (at x %d)", link_x);
  drag({link_x + 1, mid(4)}, {right, mid(4)});
  got = copied("drag on a link");
  check(got == L"a link here after", "a drag starting on a link selects: \"%s\"", shown_text(got).c_str());
  check(count_colour(shot(), 0x00C000) == 0, "and does not follow the link");
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link_x + 1, mid(4)));
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(link_x + 1, mid(4)));
  pump();
  const Capture followed = shot();
  check(count_colour(followed, 0x00C000) > 10000 && count_colour(followed, highlight) == 0,
        "a click on the link follows it; nothing is selected on the new page");
  check(copied("new page") == L"<before>", "and nothing is copied there");
  SendMessageW(viewer, WM_CHAR, 1, 0);
  check(copied("new page, Ctrl+A") == L"The other page", "Ctrl+A there selects its text");
  call_method1(h.d, page, nullptr);
  pump();
  check(count_colour(shot(), highlight) == 0, "Method1 with another page clears the selection");

  // A drag past the bottom edge scrolls the page and selects on.
  call_method1(h.d, long_page, nullptr);
  pump();
  RECT rc;
  GetClientRect(viewer, &rc);
  // The button goes down near the top, then the mouse moves 60 pixels below the view. For 600 ms,
  // messages are handled, so the automatic scrolling can run before the button goes up.
  SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 12));
  SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, rc.bottom + 60));
  const DWORD until = GetTickCount() + 600;
  while (GetTickCount() < until) {
    pump();
    Sleep(10);
  }
  SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(40, rc.bottom + 60));
  const int scrolled = scroll_pos(viewer);
  got = copied("auto-scroll");
  // Lines copied: the line feeds plus one.
  const size_t line_count = std::count(got.begin(), got.end(), L'\n') + 1;
  check(scrolled > 0 && got.rfind(L"Line 0\r\nLine 1\r\n", 0) == 0 && line_count > size_t(rc.bottom / 16),
        "dragging past the bottom scrolls (to %d) and selects %lu lines", scrolled,
        static_cast<unsigned long>(line_count));
  save_png(dir + L"\\autoscroll.png", shot());
  if (ipo) ipo->Release();
  disconnect_sink(events);
  unhost(h);
  return g_failures;
}

// ------------------------------------------------------------------ resize time
// Times width changes of a control showing the long page: from the size
// change until the visible part is painted, at the top of the page and 70%
// down it; and the processor time the rest of the layout takes after it.
int cmd_resizetime(int mb, const std::wstring& file, int argc, wchar_t** ocx) {
  const std::string page = long_page(mb);
  check(write_file(file, std::vector<uint8_t>(page.begin(), page.end())), "%d MB page written", mb);
  size_t sections = 0;
  // Counts the section anchors, to find the one 70% of the way down.
  for (size_t at = page.find("name='s"); at != std::string::npos; at = page.find("name='s", at + 1)) ++sections;
  for (int i = 0; i < argc; ++i) {
    HWND w = make_host_window();
    Site site(w);
    Hosted h;
    if (!host_file(h, site, w, ocx[i])) {
      check(false, "%s creates the control", utf8(ocx[i]).c_str());
      unhost(h);
      continue;
    }
    IDispatch* d = h.d;
    h.activate(OLEIVERB_INPLACEACTIVATE);
    IOleInPlaceObject* ipo = nullptr;
    d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
    HWND viewer = find_child(w, L"TFrameViewer");
    check(call_method1(d, file, nullptr) == S_OK && ipo && viewer, "%s shows the %d MB page", utf8(ocx[i]).c_str(), mb);
    const int widths[] = {700, 500, 900};
    // Each pass starts at 700 pixels wide and settled, then times 700 to 500 and 500 to 900.
    for (const char* where : {"top", "70%"}) {
      RECT r{0, 0, widths[0], 480};
      ipo->SetObjectRects(&r, &r);
      settle(viewer);
      if (where[0] == '7') {
        // For example, 1000 sections give #s700.
        const std::wstring anchor = L"#s" + std::to_wstring(sections * 7 / 10);
        call_method1(d, anchor, nullptr);
        settle(viewer);
      }
      UpdateWindow(viewer);
      for (size_t k = 1; k < 3; ++k) {
        RECT to{0, 0, widths[k], 480};
        const double c0 = thread_cpu(), t0 = wall_seconds();
        ipo->SetObjectRects(&to, &to);
        UpdateWindow(viewer);
        const double c1 = thread_cpu(), t1 = wall_seconds();
        settle(viewer);
        const double c2 = thread_cpu();
        note("%s, %s of the page, %d -> %d px: painted after %.0f ms of processor time (%.0f ms wall); "
             "the rest of the layout %.0f ms of processor time",
             utf8(ocx[i]).c_str(), where, widths[k - 1], widths[k], (c1 - c0) * 1000, (t1 - t0) * 1000,
             (c2 - c1) * 1000);
      }
    }
    if (ipo) ipo->Release();
    unhost(h);
  }
  return g_failures;
}

// ------------------------------------------------------------------ deep resize
// A long page whose paragraphs say who they are in the colour of their text:
// red 0x80, green and blue the paragraph's number. Each holds a link to
// another paragraph.
constexpr int kCodedParagraphs = 6000;
// Paragraph 10 links to (10 * 7 + 13) % 6000 = 83.
int link_target(int n) { return (n * 7 + 13) % kCodedParagraphs; }

std::string coded_page() {
  std::string s = "<html><body>\n";
  char buf[700];
  for (int n = 0; n < kCodedParagraphs; ++n) {
    // The colour gives red 0x80, then the high and low bytes of n. Paragraph 4200 is #801068.
    std::snprintf(buf, sizeof buf,
                  "<p><a name='p%d'></a><font color='#80%02X%02X'>Paragraph %d tells a short story about a "
                  "long page that is laid out while it is shown, one block after another, and then</font> "
                  "<a href='#p%d'>goes on</a> <font color='#80%02X%02X'>to the end of its words with a few "
                  "more of them.</font></p>\n",
                  n, (n >> 8) & 255, n & 255, n, link_target(n), (n >> 8) & 255, n & 255);
    s += buf;
  }
  return s + "</body></html>\n";
}

// The paragraph whose text is at the top of the view, or -1.
int top_paragraph(const Capture& c) {
  for (int y = 0; y < c.h; ++y) {
    std::map<int, int> votes;
    // From the first row that holds coded text, the six rows from there vote. The code seen most
    // often (the low 16 bits) wins. Links are drawn blue and have no red 0x80, so they never vote.
    for (int dy = 0; dy < 6 && y + dy < c.h; ++dy)
      for (int x = 0; x < c.w; ++x) {
        const uint32_t p = c.at(x, y + dy);
        if ((p >> 16) == 0x80) ++votes[int(p & 0xFFFF)];
      }
    if (votes.empty()) continue;
    auto best = votes.begin();
    for (auto v = votes.begin(); v != votes.end(); ++v)
      if (v->second > best->second) best = v;
    return best->first;
  }
  return -1;
}

// Clicks the first link in view; `from` is the paragraph it is in.
bool click_link(HWND viewer, int& from) {
  const Capture c = capture_window(viewer);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (c.at(x, y) != 0x0000FF) continue;
      from = -1;
      // The paragraph is read from any coded pixel within 4 rows of the link, in any column.
      for (int xx = 0; xx < c.w && from < 0; ++xx)
        for (int dy = -4; dy <= 4 && from < 0; ++dy)
          if (y + dy >= 0 && y + dy < c.h && (c.at(xx, y + dy) >> 16) == 0x80) from = int(c.at(xx, y + dy) & 0xFFFF);
      SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      return from >= 0;
    }
  return false;
}

// Scrolls 70% down a long page of coded paragraphs, then changes the width again and again, before
// and after the layout finishes. The same paragraph must stay at the top; links must lead to their
// targets; and the finished range and position must match a control loaded at that width.
int cmd_deepresize(const std::wstring& file) {
  check(write_text(file, coded_page()), "a page of %d paragraphs written", kCodedParagraphs);
  HWND w = make_host_window();
  Site site(w);
  Hosted h;
  if (!host(h, site, w)) return g_failures;
  check(h.activate(OLEIVERB_INPLACEACTIVATE), "control activates in place");
  HWND viewer = find_child(h.window, L"TFrameViewer");
  IOleInPlaceObject* ipo = nullptr;
  h.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo));
  if (!viewer || !ipo || call_method1(h.d, file, nullptr) != S_OK) {
    check(false, "the page is shown");
    unhost(h);
    return g_failures;
  }
  pump();
  UpdateWindow(viewer);
  check(top_paragraph(capture_window(viewer)) == 0, "the first paragraph is at the top");
  settle(viewer);
  // 6000 * 7 / 10 = 4200.
  const int deep = kCodedParagraphs * 7 / 10;
  call_method1(h.d, L"#p" + std::to_wstring(deep), nullptr);
  pump();
  UpdateWindow(viewer);
  check(top_paragraph(capture_window(viewer)) == deep, "paragraph %d is at the top 70%% down the page", deep);
  // Each width change keeps the paragraph at the top of the view, before the
  // layout is finished and after.
  const int widths[] = {500, 900, 380, 696};
  for (int width : widths) {
    RECT r{0, 0, width, 480};
    ipo->SetObjectRects(&r, &r);  // no messages handled: the layout goes on only on the timer
    UpdateWindow(viewer);
    const Capture now = capture_window(viewer);
    check(top_paragraph(now) == deep, "at %d px, paragraph %d stays at the top (%d shows)", width, deep,
          top_paragraph(now));
    if (width == 380) save_png(file + L"-380.png", now);
  }
  // A link followed while the layout is not finished leads where it says.
  RECT narrow{0, 0, 520, 480};
  ipo->SetObjectRects(&narrow, &narrow);
  UpdateWindow(viewer);
  int from = -1;
  bool clicked = click_link(viewer, from);
  check(clicked, "a link in view is clicked (in paragraph %d)", from);
  UpdateWindow(viewer);
  check(from >= 0 && top_paragraph(capture_window(viewer)) == link_target(from),
        "the link of paragraph %d leads to paragraph %d (%d shows)", from, link_target(from),
        top_paragraph(capture_window(viewer)));
  call_method1(h.d, L"#p" + std::to_wstring(deep), nullptr);
  RECT wide{0, 0, 760, 480};
  ipo->SetObjectRects(&wide, &wide);
  UpdateWindow(viewer);
  // The range while the layout is not yet finished, noted beside the finished one.
  const int estimated = scroll_max(viewer);
  check(top_paragraph(capture_window(viewer)) == deep, "wider again, paragraph %d at the top", deep);
  // Finished: the same paragraph at the top, the range of the whole page, and links that lead where they say.
  settle(viewer);
  UpdateWindow(viewer);
  check(top_paragraph(capture_window(viewer)) == deep, "the layout finished, paragraph %d is still at the top (%d shows)",
        deep, top_paragraph(capture_window(viewer)));
  const int range = scroll_max(viewer);
  const int pos = scroll_pos(viewer);
  note("the scroll range: %d while laid out, %d when finished", estimated, range);
  const Capture finished = capture_window(viewer);
  check(differing(finished, repainted(viewer)) == 0, "the view shows what a full repaint shows");
  {
    // A second control loaded at 760 from the start gives the range and position that the resized
    // control must reach.
    HWND w2 = make_host_window();
    Site site2(w2);
    Hosted h2;
    if (host(h2, site2, w2) && h2.activate(OLEIVERB_INPLACEACTIVATE)) {
      IOleInPlaceObject* ipo2 = nullptr;
      h2.d->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo2));
      HWND viewer2 = find_child(h2.window, L"TFrameViewer");
      if (ipo2) ipo2->SetObjectRects(&wide, &wide);
      call_method1(h2.d, file, nullptr);
      settle(viewer2);
      call_method1(h2.d, L"#p" + std::to_wstring(deep), nullptr);
      pump();
      UpdateWindow(viewer2);
      check(scroll_max(viewer2) == range, "the scroll range is the whole page's (%d, loaded at this width %d)", range,
            scroll_max(viewer2));
      // Within 40 pixels of the same position.
      check(std::abs(scroll_pos(viewer2) - pos) < 40, "and the position that of paragraph %d (%d, there %d)", deep, pos,
            scroll_pos(viewer2));
      if (ipo2) ipo2->Release();
    }
    unhost(h2);
  }
  clicked = click_link(viewer, from);
  check(clicked, "a link in view is clicked (in paragraph %d)", from);
  pump();
  UpdateWindow(viewer);
  check(from >= 0 && top_paragraph(capture_window(viewer)) == link_target(from),
        "finished, the link of paragraph %d leads to paragraph %d (%d shows)", from, link_target(from),
        top_paragraph(capture_window(viewer)));
  ipo->Release();
  unhost(h);
  return g_failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // With no command, prints usage and exits 2.
  if (argc < 2) {
    std::printf("usage: folio_host register|resources|properties|method1|events|screenshot|unregister|"
                "resize|images|pagehost|mta|regdump|loadtime ...\n");
    return 2;
  }
  // OleInitialize makes this thread a single-threaded apartment with the OLE services that
  // in-place activation and the clipboard use.
  if (FAILED(OleInitialize(nullptr))) {
    std::printf("FAIL: OleInitialize\n");
    return 1;
  }
  const std::wstring cmd = argv[1];
  // A command name or argument count not listed below prints FAIL and leaves rc at 2, so the exit
  // code is 1.
  int rc = 2;
  if (cmd == L"register") rc = cmd_register(argc - 2, argv + 2, true);
  else if (cmd == L"unregister") rc = cmd_register(argc - 2, argv + 2, false);
  else if (cmd == L"resources" && argc == 3) rc = cmd_resources(argv[2]);
  else if (cmd == L"properties") rc = cmd_properties();
  else if (cmd == L"method1" && argc == 4) rc = cmd_method1(argv[2], argv[3]);
  else if (cmd == L"events" && argc == 3) rc = cmd_events(argv[2]);
  else if (cmd == L"screenshot" && argc == 4) rc = cmd_screenshot(argv[2], argv[3]);
  else if (cmd == L"resize" && argc == 5) rc = cmd_resize(argv[2], argv[3], argv[4]);
  else if (cmd == L"images" && argc == 4) rc = cmd_images(argv[2], argv[3]);
  else if (cmd == L"pagehost") rc = cmd_pagehost();
  else if (cmd == L"mta") rc = cmd_mta();
  else if (cmd == L"regdump" && argc == 3) rc = cmd_regdump(argv[2]);
  else if (cmd == L"badnames" && argc == 3) rc = cmd_badnames(argv[2]);
  else if (cmd == L"widenames" && argc == 3) rc = cmd_widenames(argv[2]);
  else if (cmd == L"untrusted" && argc == 4) rc = cmd_untrusted(argv[2], argv[3]);
  else if (cmd == L"disabled" && argc == 3) rc = cmd_disabled(argv[2]);
  else if (cmd == L"oom" && argc == 4) rc = cmd_oom(argv[2], argv[3]);
  else if (cmd == L"bigpage" && argc == 4) rc = cmd_bigpage(_wtoi(argv[2]), argv[3]);
  else if (cmd == L"memory" && argc == 4) rc = cmd_memory(_wtoi(argv[2]), argv[3]);
  else if (cmd == L"encodings" && argc == 3) rc = cmd_encodings(argv[2]);
  else if (cmd == L"urls" && argc == 4) rc = cmd_urls(argv[2], argv[3]);
  else if (cmd == L"typography" && argc == 3) rc = cmd_typography(argv[2]);
  else if (cmd == L"faces" && argc == 3) rc = cmd_faces(argv[2]);
  else if (cmd == L"hscroll" && argc == 4) rc = cmd_hscroll(argv[2], argv[3]);
  else if (cmd == L"forms" && argc == 3) rc = cmd_forms(argv[2]);
  else if (cmd == L"copies" && argc == 4) rc = cmd_copies(argv[2], argv[3]);
  else if (cmd == L"css" && argc == 3) rc = cmd_css(argv[2]);
  else if (cmd == L"select" && argc == 3) rc = cmd_select(argv[2]);
  else if (cmd == L"frames" && argc == 3) rc = cmd_frames(argv[2]);
  else if (cmd == L"loadtime" && argc >= 5) rc = cmd_loadtime(_wtoi(argv[2]), argv[3], argc - 4, argv + 4);
  else if (cmd == L"resizetime" && argc >= 5) rc = cmd_resizetime(_wtoi(argv[2]), argv[3], argc - 4, argv + 4);
  else if (cmd == L"deepresize" && argc == 3) rc = cmd_deepresize(argv[2]);
  else std::printf("FAIL: unknown command or arguments\n");
  OleUninitialize();
  std::printf("%s: %d failed check(s)\n", utf8(cmd).c_str(), g_failures);
  // 0 only when the command returned no failures.
  return rc == 0 ? 0 : 1;
}
