#include "frameviewer.h"
#include "formpaint.h"

#include "frames.h"

#include <wincodec.h>
#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cwctype>
#include <vector>

namespace folio {
namespace {

const wchar_t kViewerClass[] = L"TFrameViewer";
HINSTANCE module_instance() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&module_instance), &m);
  return m;
}

COLORREF to_colorref(uint32_t rgb) { return RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

const wchar_t* as_w(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }

}  // namespace

std::wstring widen(const std::string& s, UINT codepage) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(codepage, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(codepage, 0, s.data(), int(s.size()), &w[0], n);
  return w;
}

std::string narrow(const std::wstring& s, UINT codepage) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(codepage, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string a(size_t(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(codepage, 0, s.data(), int(s.size()), &a[0], n, nullptr, nullptr);
  return a;
}

// ------------------------------------------------------------------ pictures
namespace {

// The imaging factory's identities, spelled out so no import library is needed.
constexpr GUID kClsidWicFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr size_t kMaxPicturePixels = size_t(1) << 26;  // 64 M pixels: 256 MB decoded
constexpr size_t kMaxScaledPixels = size_t(1) << 22;   // larger drawings stretch the decoded picture

IWICImagingFactory* wic_factory() {
  IWICImagingFactory* f = nullptr;
  if (FAILED(CoCreateInstance(kClsidWicFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&f))))
    return nullptr;
  return f;
}

template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

Pictures::~Pictures() { clear(); }

void Pictures::clear() {
  for (auto& [file, p] : cache_)
    if (p.scaled) DeleteObject(p.scaled);
  cache_.clear();
}

Pictures::Picture& Pictures::get(const std::wstring& file) {
  auto it = cache_.find(file);
  if (it != cache_.end()) return it->second;
  Picture& p = cache_[file];
  IWICImagingFactory* f = wic_factory();
  IWICBitmapDecoder* dec = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* conv = nullptr;
  UINT w = 0, h = 0;
  if (f && !file.empty() &&
      SUCCEEDED(f->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                             WICDecodeMetadataCacheOnDemand, &dec)) &&
      SUCCEEDED(dec->GetFrame(0, &frame)) && SUCCEEDED(f->CreateFormatConverter(&conv)) &&
      SUCCEEDED(conv->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                 nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(conv->GetSize(&w, &h)) && w > 0 && h > 0 && size_t(w) * h <= kMaxPicturePixels) {
    p.bgra.resize(size_t(w) * h * 4);
    if (SUCCEEDED(conv->CopyPixels(nullptr, w * 4, UINT(p.bgra.size()), p.bgra.data()))) {
      p.ok = true;
      p.w = int(w);
      p.h = int(h);
    } else {
      p.bgra.clear();
    }
  }
  release(conv);
  release(frame);
  release(dec);
  release(f);
  return p;
}

bool Pictures::size(const std::wstring& file, int& w, int& h) {
  Picture& p = get(file);
  if (!p.ok) return false;
  w = p.w;
  h = p.h;
  return true;
}

bool Pictures::draw(HDC dc, const std::wstring& file, const RECT& r) {
  Picture& p = get(file);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!p.ok || w <= 0 || h <= 0) return p.ok;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  if (size_t(w) * h > kMaxScaledPixels) {
    bi.bmiHeader.biWidth = p.w;
    bi.bmiHeader.biHeight = -p.h;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left, r.top, w, h, 0, 0, p.w, p.h, p.bgra.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    return true;
  }
  if (!p.scaled || p.sw != w || p.sh != h) {
    if (p.scaled) DeleteObject(p.scaled);
    p.scaled = nullptr;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b) return true;
    IWICImagingFactory* f = wic_factory();
    IWICBitmap* src = nullptr;
    IWICBitmapScaler* scaler = nullptr;
    bool done = false;
    if (f && SUCCEEDED(f->CreateBitmapFromMemory(UINT(p.w), UINT(p.h), GUID_WICPixelFormat32bppPBGRA,
                                                 UINT(p.w) * 4, UINT(p.bgra.size()), p.bgra.data(), &src)) &&
        SUCCEEDED(f->CreateBitmapScaler(&scaler))) {
      const bool init =
          SUCCEEDED(scaler->Initialize(src, UINT(w), UINT(h), WICBitmapInterpolationModeFant)) ||
          SUCCEEDED(scaler->Initialize(src, UINT(w), UINT(h), WICBitmapInterpolationModeNearestNeighbor));
      done = init && SUCCEEDED(scaler->CopyPixels(nullptr, UINT(w) * 4, UINT(w) * 4 * UINT(h),
                                                  static_cast<BYTE*>(bits)));
    }
    release(scaler);
    release(src);
    release(f);
    if (!done) {
      DeleteObject(b);
      return true;
    }
    p.scaled = b;
    p.sw = w;
    p.sh = h;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, p.scaled);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, r.left, r.top, w, h, mem, 0, 0, w, h, blend);
  SelectObject(mem, old);
  DeleteDC(mem);
  return true;
}

// ------------------------------------------------------------------ fonts
GdiFonts::GdiFonts() : dc_(CreateCompatibleDC(nullptr)) {
  // Measure in a true-colour DC: glyphs are hinted differently for the
  // monochrome bitmap a fresh memory DC holds, and their advances differ from
  // those of the text as it is painted.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 1;
  bi.bmiHeader.biHeight = 1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_) old_bitmap_ = SelectObject(dc_, bitmap_);
}

GdiFonts::~GdiFonts() {
  for (auto& [desc, m] : cache_) DeleteObject(m.font);
  if (bitmap_) {
    SelectObject(dc_, old_bitmap_);
    DeleteObject(bitmap_);
  }
  DeleteDC(dc_);
}

GdiFonts::Metrics& GdiFonts::get(const html::FontDesc& desc) {
  if (last_ && *last_desc_ == desc) return *last_;
  auto found = cache_.find(desc);
  if (found == cache_.end()) {
    LOGFONTW lf{};
    lf.lfHeight = -std::max(1, desc.px);
    lf.lfWeight = desc.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = desc.italic;
    lf.lfUnderline = desc.underline;
    lf.lfStrikeOut = desc.strike;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    // The faces of the list in order: the first one installed. A generic
    // family names its usual face; the family tells the font mapper what to
    // pick when no face of the list is installed (serif unless the list says).
    enum Family { serif, sans, mono } family = desc.fixed ? mono : serif;
    std::wstring face;
    std::wstring list = widen(desc.face, CP_UTF8);
    if (!desc.alternates.empty()) list += L"," + widen(desc.alternates, CP_UTF8);
    bool family_named = false;
    for (size_t at = 0; at <= list.size();) {
      size_t end = list.find(L',', at);
      if (end == std::wstring::npos) end = list.size();
      std::wstring name = list.substr(at, end - at);
      at = end + 1;
      name.erase(0, name.find_first_not_of(L" \t\"'"));
      name.erase(name.find_last_not_of(L" \t\"'") + 1);
      std::wstring key = name;
      for (wchar_t& c : key) c = wchar_t(std::towlower(c));
      const wchar_t* generic = nullptr;
      if (key == L"sans-serif" || key == L"sans") generic = L"Arial", family = sans;
      else if (key == L"serif") generic = L"Times New Roman", family = serif;
      else if (key == L"monospace" || key == L"mono") generic = L"Courier New", family = mono;
      if (generic) {
        family_named = true;
        if (face.empty()) face = generic;
        break;
      }
      if (face.empty() && !name.empty() && installed(name)) face = name;
    }
    if (!family_named && face.empty()) {
      // No face installed and no family named: the names tell the family.
      std::wstring l = list;
      for (wchar_t& c : l) c = wchar_t(std::towlower(c));
      for (const wchar_t* n : {L"arial", L"helvetica", L"verdana", L"tahoma", L"sans", L"geneva", L"trebuchet"})
        if (l.find(n) != std::wstring::npos) family = sans;
      for (const wchar_t* n : {L"courier", L"mono", L"consol", L"lucida console"})
        if (l.find(n) != std::wstring::npos) family = mono;
    }
    if (face.empty()) face = family == sans ? L"Arial" : family == mono ? L"Courier New" : widen(desc.face, CP_UTF8);
    lf.lfPitchAndFamily = family == mono ? BYTE(FIXED_PITCH | FF_MODERN)
                          : family == sans ? BYTE(VARIABLE_PITCH | FF_SWISS)
                                           : BYTE(VARIABLE_PITCH | FF_ROMAN);
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    found = cache_.try_emplace(desc).first;
    Metrics& m = found->second;
    m.font = CreateFontIndirectW(&lf);
    m.ascent = desc.px * 4 / 5;
    m.descent = desc.px / 4;
    // Slanted glyphs lean past their advance; leave them room before the next piece.
    m.extra = desc.italic ? std::max(1, desc.px / 8) : 0;
    if (m.font) {
      HGDIOBJ old = SelectObject(dc_, m.font);
      TEXTMETRICW tm;
      if (GetTextMetricsW(dc_, &tm)) {
        m.ascent = tm.tmAscent;
        m.descent = tm.tmDescent;
      }
      SelectObject(dc_, old);
    }
  }
  last_desc_ = &found->first;
  last_ = &found->second;
  return found->second;
}

namespace {
int CALLBACK found_face(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}
}  // namespace

bool GdiFonts::installed(const std::wstring& face) {
  auto it = installed_.find(face);
  if (it != installed_.end()) return it->second;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(dc_, &lf, found_face, LPARAM(&found), 0);
  installed_[face] = found;
  return found;
}

const int* GdiFonts::block(Metrics& m, unsigned hi) {
  std::unique_ptr<int[]>& b = m.advance[hi & 255];
  if (b) return b.get();
  b = std::make_unique<int[]>(256);
  HGDIOBJ old = SelectObject(dc_, m.font);
  const UINT first = hi << 8;
  if (!GetCharWidth32W(dc_, first, first + 255, b.get())) {
    for (UINT c = 0; c < 256; ++c) {
      const wchar_t ch = wchar_t(first + c);
      SIZE sz{0, 0};
      GetTextExtentPoint32W(dc_, &ch, 1, &sz);
      b[c] = sz.cx;
    }
  }
  SelectObject(dc_, old);
  return b.get();
}

HFONT GdiFonts::font(const html::FontDesc& desc) { return get(desc).font; }

int GdiFonts::width(const html::FontDesc& desc, std::u16string_view text) {
  Metrics& m = get(desc);
  if (text.empty()) return 0;
  int sum = 0;
  for (char16_t c : text) {
    if (c >= 0xD800 && c < 0xE000) {
      // Characters beyond the basic plane: ask GDI for the whole run.
      HGDIOBJ old = SelectObject(dc_, m.font);
      SIZE sz{0, 0};
      GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()), &sz);
      SelectObject(dc_, old);
      return sz.cx + m.extra;
    }
    sum += block(m, c >> 8)[c & 255];
  }
  return sum + m.extra;
}

bool GdiFonts::advances(const html::FontDesc& desc, std::u16string_view text, std::vector<INT>& dx) {
  Metrics& m = get(desc);
  dx.clear();
  for (char16_t c : text) {
    if (c >= 0xD800 && c < 0xE000) {
      dx.clear();
      return false;
    }
    dx.push_back(block(m, c >> 8)[c & 255]);
  }
  return true;
}

int GdiFonts::ascent(const html::FontDesc& desc) { return get(desc).ascent; }
int GdiFonts::descent(const html::FontDesc& desc) { return get(desc).descent; }

bool GdiFonts::image_size(const std::string& src, int& w, int& h) {
  if (!pictures || !resolve) return false;
  return pictures->size(resolve(src), w, h);
}

// ------------------------------------------------------------------ viewer
TFrameViewer::TFrameViewer() {
  fonts_.pictures = &pictures_;
  fonts_.resolve = [this](const std::string& src) { return resolve(src); };
}

namespace {

bool is_sep(wchar_t c) { return c == L'\\' || c == L'/'; }
bool is_unc(const std::wstring& p) { return p.size() >= 2 && is_sep(p[0]) && is_sep(p[1]); }

// A DOS device name as the last part of a path ("CON", "nul.txt", "COM1:"), or
// a colon past the drive letter (a device or a file's alternate stream).
bool is_device(const std::wstring& p) {
  if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1]) && p.size() >= 3 && (p[2] == L'.' || p[2] == L'?'))
    return true;
  const size_t colon = p.find(L':', 2);
  if (colon != std::wstring::npos) return true;
  if (p.size() >= 2 && p[1] == L':' && !(p[0] < 128 && std::isalpha(int(p[0])))) return true;
  size_t start = p.find_last_of(L"\\/");
  start = start == std::wstring::npos ? (p.size() >= 2 && p[1] == L':' ? 2 : 0) : start + 1;
  std::wstring base = p.substr(start, p.find(L'.', start) == std::wstring::npos ? std::wstring::npos
                                                                                : p.find(L'.', start) - start);
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = c < 128 ? wchar_t(std::toupper(int(c))) : c;
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
  for (const wchar_t* d : kDevices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
      base[3] >= L'0' && base[3] <= L'9')
    return true;
  return false;
}

std::wstring full_path(const std::wstring& p) {
  const DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (n == 0) return p;
  std::wstring out(n, L'\0');
  const DWORD got = GetFullPathNameW(p.c_str(), n, &out[0], nullptr);
  if (got == 0 || got >= n) return p;
  out.resize(got);
  return out;
}

// A file name as an error message shows it: characters the message could not
// carry (a NUL) are spelled out.
std::wstring shown(const std::wstring& name) {
  std::wstring out;
  for (wchar_t c : name) {
    if (c == L'\0')
      out += L"\\0";
    else
      out += c;
  }
  return out;
}

// Closes a file handle however the reading ends.
struct FileHandle {
  HANDLE h;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

bool is_unc_or_device(const std::wstring& path) { return is_unc(path) || is_device(path); }

bool url_to_path(const std::string& url, std::wstring& path, std::string& fragment) {
  std::string u = url;
  fragment.clear();
  if (const size_t hash = u.find('#'); hash != std::string::npos) {
    fragment = u.substr(hash + 1);
    u.erase(hash);
  }
  // A query means nothing to a file: it goes.
  if (const size_t q = u.find('?'); q != std::string::npos) u.erase(q);
  std::string lower = u.substr(0, 16);
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  if (lower.rfind("file:", 0) == 0) {
    u.erase(0, 5);
    if (u.rfind("//", 0) == 0) {
      u.erase(0, 2);
      std::string host = u.substr(0, u.find('/'));
      for (char& c : host) c = char(std::tolower(uint8_t(c)));
      if (host.empty() || host == "localhost")
        u.erase(0, host.size());  // file:///C:/x or file://localhost/C:/x
      else
        u = "//" + u;  // file://server/share/x: a share
    }
    // "/C:/x" is the drive path "C:/x".
    if (u.size() >= 3 && u[0] == '/' && std::isalpha(uint8_t(u[1])) && (u[2] == ':' || u[2] == '|')) {
      u.erase(0, 1);
      u[1] = ':';
    }
  } else {
    // Another scheme ("http:", "mailto:", "javascript:") names no local file;
    // a drive letter is not a scheme.
    const size_t colon = u.find(':');
    if (colon != std::string::npos && colon > 1 &&
        std::all_of(u.begin(), u.begin() + long(colon), [](char c) {
          return std::isalnum(uint8_t(c)) || c == '+' || c == '-' || c == '.';
        }))
      return false;
  }
  // Percent escapes stand for bytes of UTF-8.
  std::string bytes;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '%' && i + 2 < u.size() && std::isxdigit(uint8_t(u[i + 1])) && std::isxdigit(uint8_t(u[i + 2]))) {
      bytes += char(std::stoi(u.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += u[i];
    }
  }
  path = widen(bytes, CP_UTF8);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return true;
}

std::wstring share_of(const std::wstring& path) {
  if (!is_unc(path) || is_device(path)) return {};
  const size_t server_end = path.find_first_of(L"\\/", 2);
  if (server_end == std::wstring::npos || server_end == 2) return {};
  size_t share_end = path.find_first_of(L"\\/", server_end + 1);
  if (share_end == std::wstring::npos) share_end = path.size();
  if (share_end == server_end + 1) return {};
  std::wstring share = L"\\\\" + path.substr(2, share_end - 2) + L"\\";
  for (wchar_t& c : share) c = is_sep(c) ? L'\\' : wchar_t(std::towlower(c));
  return share;
}

std::wstring TFrameViewer::resolve(const std::string& src) const {
  std::wstring out;
  std::string fragment;
  if (!url_to_path(src, out, fragment) || out.empty()) return {};
  const bool absolute = out.size() > 1 && (out[1] == L':' || out[0] == L'\\');
  if (!absolute) {
    const size_t slash = file_.find_last_of(L"\\/");
    out = (slash == std::wstring::npos ? std::wstring() : file_.substr(0, slash + 1)) + out;
  }
  return picture_allowed(out) ? out : std::wstring();
}

// A picture never comes from a share or a device, whoever the caller is,
// unless the page itself was read from that same share.
bool TFrameViewer::picture_allowed(const std::wstring& file) const {
  if (file.empty()) return false;
  const std::wstring full = full_path(file);
  if (is_device(file) || is_device(full)) return false;
  if (!is_unc(file) && !is_unc(full)) return true;
  const std::wstring page = share_of(file_), own = share_of(full);
  return !page.empty() && page == own;
}

bool TFrameViewer::input_allowed() const {
  if (!hwnd_ || !IsWindowEnabled(hwnd_)) return false;
  if (frame_parent_) return frame_parent_->input_allowed();
  const HWND parent = GetParent(hwnd_);
  return !parent || IsWindowEnabled(parent);
}

TFrameViewer::~TFrameViewer() { destroy_window(); }

bool TFrameViewer::create_window(HWND parent, const RECT& bounds) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Any change of size repaints the whole view: the text wraps anew.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = module_instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewerClass;
    registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    if (!registered) return false;
  }
  bounds_ = bounds;
  hwnd_ = CreateWindowExW(NoBorder ? 0 : WS_EX_CLIENTEDGE, kViewerClass, L"FrameViewer1",
                          WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | (visible_ ? WS_VISIBLE : 0),
                          bounds.left, bounds.top, bounds.right - bounds.left,
                          bounds.bottom - bounds.top, parent, nullptr, module_instance(), this);
  if (hwnd_) update_scrollbar();
  return hwnd_ != nullptr;
}

void TFrameViewer::destroy_window() {
  if (hwnd_) {
    HWND h = hwnd_;
    for (FramePanes* f : {frames_.get(), retired_frames_.get()})
      if (f)
        for (auto& v : f->views)
          if (v) v->destroy_window();
    hwnd_ = nullptr;
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    DestroyWindow(h);
  }
}

void TFrameViewer::SetVisible(bool v) {
  visible_ = v;
  if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

void TFrameViewer::SetBounds(const RECT& r) {
  bounds_ = r;
  if (hwnd_)
    MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

html::Settings TFrameViewer::settings() const {
  html::Settings s;
  s.default_face = DefFontName;
  s.pre_face = DefPreFontName;
  if (MarginWidth >= 0) s.margin = MarginWidth;
  if (MarginHeight >= 0) s.margin_height = MarginHeight;
  return s;
}

namespace {
const html::Document kEmptyDocument;
// A long page is laid out a few blocks at a time: at once only its top, or
// the blocks the view shows; the rest in slices of a few milliseconds on a
// timer, which waits while the window has input and paints to handle.
constexpr size_t kFirstItems = 8000;  // laid out before the first paint
constexpr size_t kBlocksPerStep = 16;
constexpr UINT_PTR kLayoutTimer = 1;

// The mean height of the blocks a layout has laid out so far.
double mean_block_height(const html::LayoutJob& job) {
  return double(job.layout().height) / double(std::max<size_t>(1, job.next()));
}
}  // namespace

html::LayoutJob& TFrameViewer::job_for(int width) {
  width = std::max(width, 16);
  if (layout_ && layout_width_ == width) return *layout_;
  std::swap(layout_, other_layout_);
  std::swap(layout_width_, other_width_);
  if (layout_ && layout_width_ == width) return *layout_;
  // The layout this one replaces goes first: the two are never held at once.
  layout_.reset();
  layout_width_ = -1;
  layout_ = std::make_unique<html::LayoutJob>(doc_ ? *doc_ : kEmptyDocument, width, fonts_, settings());
  layout_width_ = width;
  return *layout_;
}

// A whole layout, for the window or for a drawing at another width.
const html::Layout& TFrameViewer::layout_for(int width) {
  html::LayoutJob& job = job_for(width);
  if (!job.done() && &job == window_job()) {
    while (!job.done()) job.step(job.blocks() + 1);
    catch_up();
  }
  while (!job.done()) job.step(job.blocks() + 1);
  return job.layout();
}

html::LayoutJob* TFrameViewer::window_job() {
  if (layout_ && layout_width_ == view_width_) return layout_.get();
  if (other_layout_ && other_width_ == view_width_) return other_layout_.get();
  return nullptr;
}

// What the window shows: the layout from the top, or the blocks laid out
// ahead of it around the view.
const html::Layout& TFrameViewer::view_layout() {
  if (ahead_) return ahead_->layout();
  if (html::LayoutJob* job = window_job()) return job->layout();
  return layout_for(std::max(view_width_, 16));
}

// The window's layout at a width; a new width keeps the text at the top of the view there.
const html::Layout& TFrameViewer::view(int width) {
  width = std::max(width, 16);
  if (width == view_width_ && window_job()) return view_layout();
  Mark mark;
  if (scroll_ > 0 && (ahead_ || window_job())) mark = mark_at(scroll_);
  ahead_.reset();
  html::LayoutJob& job = job_for(width);
  view_width_ = width;
  while (!job.done() && job.layout().items.size() < kFirstItems) job.step(kBlocksPerStep);
  if (mark.ok) {
    if (mark.block < job.next())
      scroll_ = scroll_to_mark(job, mark);
    else
      place_ahead(mark.block, estimate_y(mark.block), &mark);
  }
  if (!job.done() && hwnd_) SetTimer(hwnd_, kLayoutTimer, 1, nullptr);
  return view_layout();
}

// The first word of the top line in view, and the block it is in.
TFrameViewer::Mark TFrameViewer::mark_at(int y) {
  Mark m;
  html::LayoutJob* job = ahead_ ? ahead_.get() : window_job();
  if (!job) return m;
  const html::Item* best = nullptr;
  int best_top = 0;
  job->layout().visit(y, y + page(), [&](const html::Item& it) {
    if (it.kind != html::Item::text || it.str.empty()) return;
    const int top = it.y - it.h;
    if (top + it.h <= y) return;
    if (!best || top < best_top || (top == best_top && it.x < best->x)) {
      best = &it;
      best_top = top;
    }
  });
  m.block = job->block_at(best ? best->y : y);
  m.block_offset = y - job->block_y(m.block);
  if (best) {
    m.text = best->str.data();
    m.offset = y - best_top;
  }
  m.ok = true;
  return m;
}

// Where the marked text's line is in a layout: the top the mark measures from.
bool TFrameViewer::find_mark(const html::LayoutJob& job, const Mark& m, int& y) {
  if (!m.text) return false;
  const std::less<const char16_t*> before;
  bool found = false;
  auto test = [&](const html::Item& it) {
    if (found || it.kind != html::Item::text || it.str.empty()) return;
    if (!before(m.text, it.str.data()) && before(m.text, it.str.data() + it.str.size())) {
      found = true;
      y = it.y - it.h;
    }
  };
  job.layout().visit(job.block_y(m.block), job.block_y(m.block + 1), test);
  for (size_t i = 0; !found && i < job.layout().items.size(); ++i) test(job.layout().items[i]);
  return found;
}

// The scroll position that shows the marked text at the top of the view in a
// layout that has laid out its block; the marked place in the block when the
// text is not found.
int TFrameViewer::scroll_to_mark(const html::LayoutJob& job, const Mark& m) {
  int top = 0;
  if (find_mark(job, m, top)) return std::max(0, top + m.offset);
  return std::max(0, job.block_y(m.block) + m.block_offset);
}

int TFrameViewer::estimate_y(size_t block) {
  html::LayoutJob* job = window_job();
  if (!job) return 0;
  if (block < job->next()) return job->block_y(block);
  return job->layout().height + int(mean_block_height(*job) * double(block - job->next()));
}

int TFrameViewer::estimated_height() {
  html::LayoutJob* job = window_job();
  html::LayoutJob* at = ahead_ ? ahead_.get() : job;
  if (!at) return 0;
  if (at->done()) return at->layout().height;
  const double avg = job ? mean_block_height(*job) : 16.0;
  return at->layout().height + int(avg * double(at->blocks() - at->next())) + settings().margin;
}

// Lays out the blocks from `block` on at height y ahead of the layout from
// the top, as far as the view needs; `keep` is text to keep at the top.
void TFrameViewer::place_ahead(size_t block, int y, const Mark* keep) {
  html::LayoutJob* job = window_job();
  if (!job || !doc_) return;
  ahead_ = std::make_unique<html::LayoutJob>(*doc_, view_width_, fonts_, settings(), block, y);
  const int pg = page();
  const int want = keep ? y + keep->block_offset + 2 * pg : scroll_ + 2 * pg;
  while (!ahead_->done() && (ahead_->layout().height < want || (keep && ahead_->next() <= keep->block)))
    ahead_->step(kBlocksPerStep);
  if (keep) scroll_ = scroll_to_mark(*ahead_, *keep);
}

// Lays out what the band [top, bottom) of the view needs.
void TFrameViewer::cover(int top, int bottom) {
  if (!doc_) return;
  catch_up();
  html::LayoutJob* job = window_job();
  if (!job || (job->done() && !ahead_)) return;
  const int pg = page();
  const double avg = mean_block_height(*job);
  // A block near the height y: exactly in the layout from the top, else estimated.
  const auto block_near = [&](int y) {
    if (y < job->layout().height) return job->block_at(y);
    const size_t b = job->next() + size_t(double(y - job->layout().height) / std::max(1.0, avg));
    return std::min(b, job->blocks() > 0 ? job->blocks() - 1 : 0);
  };
  if (!ahead_) {
    if (job->done() || bottom <= job->layout().height) return;
    if (bottom - job->layout().height <= 3 * pg) {
      while (!job->done() && job->layout().height < bottom) job->step(kBlocksPerStep);
      return;
    }
    // Far below what is laid out: its blocks first, at their estimated height.
    const size_t b = block_near(top - pg);
    place_ahead(b, estimate_y(b), nullptr);
  } else {
    const int start = ahead_->block_y(ahead_->first());
    if (top < start && ahead_->first() > 0) {
      if (start - top > 3 * pg) {
        const size_t b = block_near(top - pg);
        if (b < job->next()) {  // back where the layout from the top has been
          ahead_.reset();
          while (!job->done() && job->layout().height < bottom) job->step(kBlocksPerStep);
          return;
        }
        place_ahead(b, estimate_y(b), nullptr);
      } else {
        // The blocks just above: laid out before the window's own, which stay where they are.
        const size_t first = ahead_->first();
        const size_t k = size_t(double(start - top + pg) / std::max(1.0, avg)) + 1;
        const size_t from = first > k ? first - k : 0;
        auto up = std::make_unique<html::LayoutJob>(*doc_, view_width_, fonts_, settings(), from,
                                                    start - int(avg * double(first - from)));
        while (!up->done() && up->next() <= first) up->step(kBlocksPerStep);
        const int d = up->block_y(first) - start;
        scroll_ += d;
        bottom += d;
        ahead_ = std::move(up);
      }
    }
    if (bottom - ahead_->layout().height > 3 * pg && !ahead_->done())
      place_ahead(block_near(top - pg), estimate_y(block_near(top - pg)), nullptr);
  }
  while (ahead_ && !ahead_->done() && ahead_->layout().height < scroll_ + pg) ahead_->step(kBlocksPerStep);
  // At the end of the page, the view shows its last page.
  if (ahead_ && ahead_->done()) scroll_ = std::max(0, std::min(scroll_, ahead_->layout().height - pg));
}

// When the layout from the top has reached the text at the top of the view,
// the view moves over to it and what was laid out ahead goes.
bool TFrameViewer::catch_up() {
  html::LayoutJob* job = window_job();
  if (!ahead_ || !job || job->next() <= ahead_->first()) return false;
  const Mark m = mark_at(scroll_);
  if (!m.ok || (m.block >= job->next() && !job->done())) return false;
  scroll_ = scroll_to_mark(*job, m);
  ahead_.reset();
  while (!job->done() && job->layout().height < scroll_ + page()) job->step(kBlocksPerStep);
  return true;
}

// One slice of the window's layout, from the timer.
void TFrameViewer::layout_slice() {
  html::LayoutJob* job = window_job();
  if (!job || job->done()) {
    if (hwnd_) KillTimer(hwnd_, kLayoutTimer);
    return;
  }
  const int reached = job->layout().height;
  LARGE_INTEGER freq, t0, t;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  try {
    // A look at the queue costs a call to the window system: every few steps.
    for (int n = 1;; ++n) {
      job->step(kBlocksPerStep * 4);
      QueryPerformanceCounter(&t);
      if (job->done() || (t.QuadPart - t0.QuadPart) * 1000 >= freq.QuadPart * 8) break;
      if (n % 8 == 0 && GetQueueStatus(QS_INPUT | QS_PAINT)) break;
    }
  } catch (...) {
    // No room to go on: the layouts go, and the next paint starts again.
    drop_layouts();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    throw;
  }
  const bool moved = catch_up();
  if (job->done() && hwnd_) KillTimer(hwnd_, kLayoutTimer);
  // The scroll bars follow the estimate a few times a second, and the end.
  if (job->done() || moved || (t.QuadPart - last_bars_) * 4 >= freq.QuadPart) {
    last_bars_ = t.QuadPart;
    update_scrollbar();
  }
  if (hwnd_ && (moved || (!ahead_ && reached < scroll_ + page()))) InvalidateRect(hwnd_, nullptr, FALSE);
}

int TFrameViewer::page() const {
  RECT rc;
  if (hwnd_ && GetClientRect(hwnd_, &rc)) return std::max(1L, rc.bottom - rc.top);
  return std::max(1L, bounds_.bottom - bounds_.top);
}

int TFrameViewer::full_width() const {
  RECT rc;
  if (!hwnd_ || !GetClientRect(hwnd_, &rc)) return bounds_.right - bounds_.left;
  int w = rc.right;
  if (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VSCROLL) w += GetSystemMetrics(SM_CXVSCROLL);
  return w;
}

int TFrameViewer::DocumentHeight() {
  RECT rc = bounds_;
  int w = rc.right - rc.left - GetSystemMetrics(SM_CXVSCROLL);
  if (hwnd_ && GetClientRect(hwnd_, &rc)) w = rc.right;
  view(w);
  return estimated_height();  // exact once the layout is finished
}

void TFrameViewer::update_scrollbar() {
  if (!hwnd_ || updating_) return;
  struct Updating {
    bool& flag;
    explicit Updating(bool& f) : flag(f) { flag = true; }
    ~Updating() { flag = false; }
  } updating(updating_);
  if (frames_ && frames_->doc == doc_.get()) {
    // A frameset scrolls nothing itself: its frames do.
    ShowScrollBar(hwnd_, SB_BOTH, FALSE);
    scroll_ = scroll_x_ = 0;
    arrange_frames();
    return;
  }
  // The scroll bar shows only when the page does not fit. Try the narrower
  // width first: a long page needs the bar, and is then laid out only once.
  const int full = full_width(), bar = GetSystemMetrics(SM_CXVSCROLL);
  const int pg = page();
  view(full - bar);
  bool need = estimated_height() > pg;
  if (!need) {
    view(full);
    need = estimated_height() > pg;
  }
  ShowScrollBar(hwnd_, SB_VERT, need);
  if (Scrolling == 1) ShowScrollBar(hwnd_, SB_VERT, TRUE);  // scrolling=yes: always a bar
  const int h = DocumentHeight();
  const int max_scroll = std::max(0, h - page());
  scroll_ = std::clamp(scroll_, 0, max_scroll);
  // Without SIF_DISABLENOSCROLL a range that fits the page keeps the bar hidden.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, h - 1);
  si.nPage = UINT(page());
  si.nPos = scroll_;
  // scrolling=yes: the bar stays, disabled when the page fits; no: no range, no bar.
  if (Scrolling == 1) si.fMask |= SIF_DISABLENOSCROLL;
  if (Scrolling == 2) si.nMax = 0;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  // The horizontal bar shows while the content is wider than the view.
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int view = std::max(1L, rc.right);
  const int wide = this->view(view).content_width;
  ShowScrollBar(hwnd_, SB_HORZ, wide > view);
  scroll_x_ = std::clamp(scroll_x_, 0, std::max(0, wide - view));
  si.nMax = std::max(0, wide - 1);
  if (Scrolling == 2) si.nMax = 0;
  si.nPage = UINT(view);
  si.nPos = scroll_x_;
  SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
}

void TFrameViewer::ScrollToX(int x) {
  RECT rc{0, 0, 0, 0};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  const int view = std::max(1L, rc.right);
  const int pos = std::clamp(x, 0, std::max(0, this->view(view).content_width - view));
  if (pos == scroll_x_) return;
  scroll_x_ = pos;
  if (hwnd_) {
    update_scrollbar();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

void TFrameViewer::ScrollTo(int y) {
  const int max_scroll = std::max(0, DocumentHeight() - page());
  const int pos = std::clamp(y, 0, max_scroll);
  if (pos == scroll_) return;
  scroll_ = pos;
  if (hwnd_) {
    cover(scroll_, scroll_ + page());
    update_scrollbar();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

bool TFrameViewer::ScrollToAnchor(const std::string& name) {
  if (frames_) return frames_scroll_to_anchor(name);
  DocumentHeight();  // lays out for the current width
  html::LayoutJob* job = window_job();
  if (!job) return false;
  // The layout from the top, as far as the anchor and a page after it.
  const auto& anchors = job->layout().anchors;
  while (!anchors.count(name) && !job->done()) job->step(kBlocksPerStep * 4);
  const auto anchor = anchors.find(name);
  if (anchor == anchors.end()) return false;
  const int y = anchor->second;
  if (ahead_) {
    ahead_.reset();
    scroll_ = -1;  // the view moves over to the layout from the top
  }
  while (!job->done() && job->layout().height < y + page()) job->step(kBlocksPerStep);
  ScrollTo(y);
  return true;
}

void TFrameViewer::drop_layouts() {
  if (hwnd_) KillTimer(hwnd_, kLayoutTimer);
  ahead_.reset();
  layout_.reset();
  other_layout_.reset();
  layout_width_ = other_width_ = -1;
  view_width_ = -1;
}

HRESULT TFrameViewer::LoadFromFile(const std::wstring& name, std::wstring& error) {
  std::wstring file = name, target;
  if (size_t hash = name.find(L'#'); hash != std::wstring::npos) {
    file = name.substr(0, hash);
    target = name.substr(hash + 1);
  }
  // A file: URL names its file with escapes; a query means nothing to a file
  // (no file name holds a '?').
  if (name.size() > 5 && _wcsnicmp(name.c_str(), L"file:", 5) == 0 && name.find(L'\0') == std::wstring::npos) {
    std::string fragment;
    if (!url_to_path(narrow(name, CP_UTF8), file, fragment)) file.clear();
    target = widen(fragment, CP_UTF8);
  } else {
    // The "\\?\" of the device namespace is no query.
    const bool device_prefix = file.size() >= 4 && file[2] == L'?' && (file[0] == L'\\' || file[0] == L'/');
    if (const size_t q = file.find(L'?', device_prefix ? 3 : 0); q != std::wstring::npos) file.erase(q);
  }
  const auto missing = [&](const std::wstring& what) {
    error = L"Can't locate file: " + shown(what);
    return E_FAIL;
  };
  // No name, or one the file system would read only in part, names no file.
  if (name.empty() || name.find(L'\0') != std::wstring::npos) return missing(name);
  if (file.empty()) {
    // "#name" alone moves within the shown document.
    if (!doc_) return missing(name);
    if (!target.empty()) ScrollToAnchor(narrow(target, CP_UTF8));
    return S_OK;
  }
  // An untrusted caller learns nothing about files it may not open: every
  // failure reads as a missing file.
  const auto refused = [&](const wchar_t* why) {
    if (Restricted) return missing(file);
    error = why + shown(file);
    return E_FAIL;
  };
  if (Restricted && (is_unc_or_device(file) || is_unc_or_device(full_path(file)))) return missing(file);
  const DWORD attr = GetFileAttributesW(file.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return missing(file);
  constexpr LONGLONG kMaxFile = LONGLONG(64) << 20;
  std::string bytes;
  {
    FileHandle h{CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (h.h == INVALID_HANDLE_VALUE) return refused(L"Can't read file: ");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.h, &size)) return refused(L"Can't read file: ");
    if (size.QuadPart > kMaxFile) return refused(L"File too large: ");
    // The old page's layouts can be made again from its document; they go
    // now, so that only the documents meet in memory.
    drop_layouts();
    bytes.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(h.h, &bytes[0], DWORD(bytes.size()), &got, nullptr) || got != bytes.size()))
      return refused(L"Can't read file: ");
  }
  const std::wstring full = full_path(file);
  // The new document is whole before the shown one changes; the bytes and
  // the decoded text go as soon as the next step has what it needs.
  auto doc = std::make_unique<html::Document>();
  {
    // Code pages the engine does not decode itself, the system converts.
    const html::Converter convert = [](unsigned cp, std::string_view b, std::u16string& out) {
      if (b.empty() || b.size() > size_t(INT_MAX)) return false;
      const int n = MultiByteToWideChar(cp, 0, b.data(), int(b.size()), nullptr, 0);
      if (n <= 0) return false;
      out.resize(size_t(n));
      return MultiByteToWideChar(cp, 0, b.data(), int(b.size()), reinterpret_cast<wchar_t*>(&out[0]), n) == n;
    };
    std::u16string text = html::decode_text(bytes, convert);
    std::string().swap(bytes);
    *doc = html::parse_text(text);
    html::strip_noframes(*doc);  // frames are on
  }
  std::unique_ptr<FramePanes> frames = prepare_frames(*doc);
  std::wstring next_file = full;
  // The new page is laid out in place of the old; if that runs out of memory
  // the old document comes back as it was.
  const int old_scroll = scroll_;
  doc_.swap(doc);
  file_.swap(next_file);
  scroll_ = 0;
  const int old_scroll_x = scroll_x_;
  scroll_x_ = 0;
  try {
    if (hwnd_) {
      // A new page is laid out whole while the old one is still there to come
      // back: a load costs and fails as it always did. Width changes go a few
      // blocks at a time.
      layout_for(full_width() - GetSystemMetrics(SM_CXVSCROLL));  // in one run, as a long page shows
      update_scrollbar();
      layout_for(view_width_);
      update_scrollbar();
    }
  } catch (...) {
    doc_.swap(doc);
    file_.swap(next_file);
    scroll_ = old_scroll;
    scroll_x_ = old_scroll_x;
    drop_layouts();
    guarded([&] { update_scrollbar(); }, [](bool) {});
    throw;
  }
  doc.reset();  // the old document
  pictures_.clear();
  ClearSelection();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  load_frames(std::move(frames));
  if (!target.empty()) guarded([&] { ScrollToAnchor(narrow(target, CP_UTF8)); }, [](bool) {});
  return S_OK;
}

void TFrameViewer::Paint(HDC dc, const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  const int save = SaveDC(dc);
  guarded([&] { paint_document(dc, area); },
          [&](bool) {
            // No room to lay the page out: the background alone.
            RestoreDC(dc, save);
            SaveDC(dc);
            HBRUSH bg = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(dc, &area, bg);
            DeleteObject(bg);
          });
  RestoreDC(dc, save);
}

void TFrameViewer::paint_document(HDC dc, const RECT& area) {
  if (frames_) {
    paint_frames(dc, area);
    return;
  }
  const int w = area.right - area.left, h = area.bottom - area.top;
  // The window's width shows what it has laid out; a drawing at another width has all of it.
  if (w == view_width_) cover(scroll_, scroll_ + h);
  const html::Layout& lay = w == view_width_ ? view_layout() : layout_for(w);
  HBRUSH bg = CreateSolidBrush(to_colorref(lay.background));
  FillRect(dc, &area, bg);
  DeleteObject(bg);
  const int save = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  const int ox = area.left - scroll_x_, oy = area.top - scroll_;
  HGDIOBJ first_font = nullptr;
  std::vector<INT> dx;
  html::TextPos sel_from, sel_to;
  const bool selected = selection_in(lay, w, sel_from, sel_to);
  lay.visit(scroll_, scroll_ + h, [&](const html::Item& it) {
    const int top = it.kind == html::Item::text ? it.y - it.h : it.y;
    if (top + oy > area.bottom || top + it.h + oy < area.top) return;
    switch (it.kind) {
      case html::Item::text: {
        HGDIOBJ was = SelectObject(dc, fonts_.font(*it.font));
        if (!first_font) first_font = was;
        SetTextColor(dc, to_colorref(it.color));
        // Each character goes where the layout measured it: the text, its
        // underline and the next piece then meet exactly.
        if (fonts_.advances(*it.font, it.str, dx))
          ExtTextOutW(dc, it.x + ox, it.y + oy, 0, nullptr, as_w(it.str), UINT(it.str.size()), dx.data());
        else
          TextOutW(dc, it.x + ox, it.y + oy, as_w(it.str), int(it.str.size()));
        size_t a, b;
        if (selected && html::selected_part(lay, sel_from, sel_to, size_t(&it - lay.items.data()), a, b))
          paint_selected(dc, lay, size_t(&it - lay.items.data()), a, b, sel_to, ox, oy);
        break;
      }
      case html::Item::rect: {
        RECT r{it.x + ox, it.y + oy, it.x + it.w + ox, it.y + it.h + oy};
        HBRUSH b = CreateSolidBrush(to_colorref(it.color));
        FillRect(dc, &r, b);
        DeleteObject(b);
        break;
      }
      case html::Item::frame: {
        RECT r{it.x + ox, it.y + oy, it.x + it.w + ox, it.y + it.h + oy};
        HBRUSH b = CreateSolidBrush(to_colorref(it.color));
        // A frame `border` pixels wide (one when not given), drawn inwards.
        for (int k = 0; k < std::max(1, int(it.border)) && r.right > r.left && r.bottom > r.top; ++k) {
          FrameRect(dc, &r, b);
          InflateRect(&r, -1, -1);
        }
        DeleteObject(b);
        break;
      }
      case html::Item::rule: {
        // A sunken line: dark above, light below.
        RECT r{it.x + ox, it.y + oy, it.x + it.w + ox, it.y + it.h + oy};
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        break;
      }
      case html::Item::disc: {
        HBRUSH b = CreateSolidBrush(to_colorref(it.color));
        HGDIOBJ old = SelectObject(dc, b);
        Ellipse(dc, it.x + ox, it.y + oy, it.x + it.w + ox, it.y + it.h + oy);
        SelectObject(dc, old);
        DeleteObject(b);
        break;
      }
      case html::Item::picture: {
        RECT r{it.x + ox, it.y + oy, it.x + it.w + ox, it.y + it.h + oy};
        const size_t i = size_t(it.image);
        const std::wstring file = i < lay.images.size() ? resolve(lay.images[i]) : std::wstring();
        if (!pictures_.draw(dc, file, r)) {
          // Not readable: the alternative text inside a grey frame.
          HBRUSH b = CreateSolidBrush(RGB(160, 160, 160));
          FrameRect(dc, &r, b);
          DeleteObject(b);
          if (!it.str.empty() && it.font) {
            HGDIOBJ was = SelectObject(dc, fonts_.font(*it.font));
            if (!first_font) first_font = was;
            SetTextColor(dc, to_colorref(it.color));
            RECT inner = r;
            InflateRect(&inner, -2, -2);
            SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
            DrawTextW(dc, as_w(it.str), int(it.str.size()), &inner, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
            SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
          }
        }
        for (int k = 0; k < it.border; ++k) {
          HBRUSH b = CreateSolidBrush(to_colorref(it.color));
          RECT e = r;
          InflateRect(&e, k + 1, k + 1);
          FrameRect(dc, &e, b);
          DeleteObject(b);
        }
        break;
      }
      case html::Item::control:
        paint_control(dc, it, ox, oy);
        break;
    }
  });
  if (first_font) SelectObject(dc, first_font);
  RestoreDC(dc, save);
}

void TFrameViewer::follow_link(const std::string& href, const std::string& frame) {
  if (href.empty()) return;
  // The frame the link names (or the whole view), where it loads.
  TFrameViewer* into = link_destination(frame);
  if (into != this && (href[0] == '#' || href[0] == '?')) {
    std::wstring error;
    into->Restricted = top()->Restricted;
    into->LoadFromFile(file_ + widen(href.substr(href.find('#') == std::string::npos ? href.size() : href.find('#')),
                                     CP_UTF8), error);
    return;
  }
  if (href[0] == '#') {
    ScrollToAnchor(href.substr(1));
    return;
  }
  std::wstring target;
  std::string fragment;
  if (!url_to_path(href, target, fragment)) return;  // not a local file
  if (target.empty()) {  // "?x=1#name": this page
    if (!fragment.empty()) ScrollToAnchor(fragment);
    return;
  }
  const bool absolute = target.size() > 1 && (target[1] == L':' || target[0] == L'\\');
  if (!absolute) {
    const size_t slash = file_.find_last_of(L"\\/");
    target = (slash == std::wstring::npos ? std::wstring() : file_.substr(0, slash + 1)) + target;
  }
  if (!fragment.empty()) target += L"#" + widen(fragment, CP_UTF8);
  std::wstring error;
  into->Restricted = top()->Restricted;
  into->LoadFromFile(target, error);  // a broken or refused link leaves the page as it is
}

void TFrameViewer::KeyPressed(wchar_t key) {
  if (select_key(key)) return;
  if (key == L' ') ScrollTo(scroll_ + page() * 9 / 10);
}

LRESULT CALLBACK TFrameViewer::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
    static_cast<TFrameViewer*>(cs->lpCreateParams)->hwnd_ = h;
  }
  auto* self = reinterpret_cast<TFrameViewer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self || self->hwnd_ != h) return DefWindowProcW(h, msg, wp, lp);
  // A message that runs out of memory is dropped; the view stays as it was.
  return guarded([&] { return self->handle(msg, wp, lp); }, [](bool) { return LRESULT(0); });
}

LRESULT TFrameViewer::handle(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = hwnd_;
  if (LRESULT r = 0; select_message(msg, wp, lp, r)) return r;
  switch (msg) {
    case WM_SIZE:
      // Wrap the text anew for the new width and paint all of it.
      if (h && !updating_) {
        update_scrollbar();
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_TIMER:
      if (wp == kLayoutTimer) {
        layout_slice();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      // Paint off screen, then copy: no flicker while scrolling.
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(1L, rc.right), std::max(1L, rc.bottom));
      if (mem && bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        Paint(mem, rc);  // never throws
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
      } else {
        Paint(dc, rc);
      }
      if (bmp) DeleteObject(bmp);
      if (mem) DeleteDC(mem);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_VSCROLL: {
      if (!input_allowed()) return 0;
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_VERT, &si);
      int pos = scroll_;
      switch (LOWORD(wp)) {
        case SB_LINEUP: pos -= 16; break;
        case SB_LINEDOWN: pos += 16; break;
        case SB_PAGEUP: pos -= page() * 9 / 10; break;
        case SB_PAGEDOWN: pos += page() * 9 / 10; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = DocumentHeight(); break;
        default: break;
      }
      ScrollTo(pos);
      return 0;
    }
    case WM_HSCROLL: {
      if (!input_allowed()) return 0;
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_HORZ, &si);
      int pos = scroll_x_;
      RECT rc;
      GetClientRect(h, &rc);
      switch (LOWORD(wp)) {
        case SB_LINELEFT: pos -= 16; break;
        case SB_LINERIGHT: pos += 16; break;
        case SB_PAGELEFT: pos -= rc.right * 9 / 10; break;
        case SB_PAGERIGHT: pos += rc.right * 9 / 10; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_LEFT: pos = 0; break;
        case SB_RIGHT: pos = si.nMax; break;
        default: break;
      }
      ScrollToX(pos);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!input_allowed()) return 0;
      ScrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(wp) * 48 / WHEEL_DELTA);
      return 0;
    case WM_KEYDOWN:
      // A disabled control takes no keys, even while its viewer has the focus.
      if (!input_allowed()) return 0;
      switch (wp) {
        case VK_UP: ScrollTo(scroll_ - 16); return 0;
        case VK_LEFT: ScrollToX(scroll_x_ - 16); return 0;
        case VK_RIGHT: ScrollToX(scroll_x_ + 16); return 0;
        case VK_DOWN: ScrollTo(scroll_ + 16); return 0;
        case VK_PRIOR: ScrollTo(scroll_ - page() * 9 / 10); return 0;
        case VK_NEXT: ScrollTo(scroll_ + page() * 9 / 10); return 0;
        case VK_HOME: ScrollTo(0); return 0;
        case VK_END: ScrollTo(DocumentHeight()); return 0;
        default: break;
      }
      break;
    case WM_CHAR: {
      if (!input_allowed()) return 0;
      wchar_t key = wchar_t(wp);
      if (OnKeyPress) OnKeyPress(owner, key);
      if (key != 0) KeyPressed(key);
      return 0;
    }
    case WM_SETFOCUS:
      if (frames_) focus_frame();  // a frameset takes no keys itself: its first frame does
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      if (input_allowed()) SetFocus(h);
      return 0;
    case WM_LBUTTONUP: {
      if (!doc_ || !input_allowed()) return 0;
      RECT rc;
      GetClientRect(h, &rc);
      const html::Layout& lay = view(rc.right);
      const int link = lay.link_at(GET_X_LPARAM(lp) + scroll_x_, GET_Y_LPARAM(lp) + scroll_);
      if (link >= 0 && size_t(link) < lay.links.size()) {
        const std::string href = lay.links[size_t(link)];
        const auto frame = lay.link_targets.find(link);
        follow_link(href, frame == lay.link_targets.end() ? std::string() : frame->second);
      }
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT && doc_) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(h, &pt);
        RECT rc;
        GetClientRect(h, &rc);
        const bool over_link = view(rc.right).link_at(pt.x + scroll_x_, pt.y + scroll_) >= 0;
        SetCursor(LoadCursorW(nullptr, over_link ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace folio
