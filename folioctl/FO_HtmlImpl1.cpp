/*
 * Implements an embeddable control made of two parts: TFO_Html is a bordered child window hosting
 * FrameViewer1, and FO_Html is the COM object a container creates through create_control. The
 * container sets a client site and calls DoVerb. activate then takes the in-place site, creates
 * the form's window under the site's window and, for UI activation, registers the control with the
 * frame. Property calls write the form's fields, and changed() repaints the window and notifies
 * the view sink. The form's callbacks, bound in Initialize, fire events on the one connected sink.
 * Stream and property bag persistence read and write the same fields, and each COM method runs
 * under guard so that an exception becomes an error result.
 */
#include "FO_HtmlImpl1.h"

#include <objsafe.h>
#include <olectl.h>
#include <windowsx.h>

#include <algorithm>
#include <new>
#include <vector>

#include "comreg.h"

namespace folio {

// The module handle used to load this control's type library; g_objects rises with each control
// and enumerator built here and falls when each is destroyed.
HINSTANCE g_module;
LONG g_objects;
LONG g_locks;

namespace {

// Window class name, registered once by create_window.
const wchar_t kFormClass[] = L"TFO_Html";
constexpr DWORD kMiscStatus = 0x12000;  // simple frame, acts like a label

// OleTranslateColor turns a system colour index or palette entry into RGB; a colour it cannot
// translate paints white.
COLORREF translate(OLE_COLOR c) {
  COLORREF out = 0;
  if (FAILED(OleTranslateColor(c, nullptr, &out))) out = RGB(255, 255, 255);
  return out;
}

// The form's cursor numbers (0 default, -1 none, -2 arrow ... -22 size all) as system cursors.
LPCWSTR system_cursor(SHORT form_cursor) {
  // Several form numbers share one system cursor, and any number not listed, including 0, falls
  // back to the arrow. -1 never reaches here, because WM_SETCURSOR sets no cursor for it.
  switch (form_cursor) {
    case -2: case -12: case -16: return IDC_ARROW;
    case -3: return IDC_CROSS;
    case -4: return IDC_IBEAM;
    case -5: case -22: return IDC_SIZEALL;
    case -6: return IDC_SIZENESW;
    case -7: case -15: return IDC_SIZENS;
    case -8: return IDC_SIZENWSE;
    case -9: case -14: return IDC_SIZEWE;
    case -10: return IDC_UPARROW;
    case -11: case -17: return IDC_WAIT;
    case -13: case -18: return IDC_NO;
    case -19: return IDC_APPSTARTING;
    case -20: return IDC_HELP;
    case -21: return IDC_HAND;
    default: return IDC_ARROW;
  }
}

// HIMETRIC is hundredths of a millimetre, 2540 to the inch, at an assumed 96 pixels per inch: 696
// pixels give 18415 and 480 give 12700.
LONG pixels_to_himetric(int px) { return MulDiv(px, 2540, 96); }
// The inverse conversion, rounded by MulDiv, so 18415 comes back as 696.
int himetric_to_pixels(LONG hm) { return MulDiv(hm, 96, 2540); }

// Sets the thread's error information and returns the failure: the way every
// property accessor and Method1 report failures to the container.
HRESULT fail(const wchar_t* message, HRESULT hr = E_FAIL) noexcept {
  // Each step may fail quietly; the caller still gets hr even when no error information was set.
  ICreateErrorInfo* cei = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&cei))) {
    // The GUID, source and description are what Invoke copies into an exception record for
    // dispatch callers.
    cei->SetGUID(IID_IFO_Html);
    cei->SetSource(const_cast<LPOLESTR>(L"FO_Html"));
    cei->SetDescription(const_cast<LPOLESTR>(message));
    IErrorInfo* ei = nullptr;
    if (SUCCEEDED(cei->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&ei)))) {
      // SetErrorInfo takes its own reference, so this one is released right after.
      SetErrorInfo(0, ei);
      ei->Release();
    }
    cei->Release();
  }
  return hr;
}
HRESULT fail(const std::wstring& message, HRESULT hr = E_FAIL) { return fail(message.c_str(), hr); }

// The safe-call wrapper around every method: an exception becomes a failed
// call with its message as error information, and the control stays as it was.
template <class F>
HRESULT guard(F&& f) noexcept {
  // The handler gets a flag: true gives E_OUTOFMEMORY and false gives E_UNEXPECTED, each with a
  // message set as error information.
  return guarded(std::forward<F>(f), [](bool out_of_memory) {
    return out_of_memory ? fail(L"Out of memory", E_OUTOFMEMORY) : fail(L"Unexpected error", E_UNEXPECTED);
  });
}

// Both set error information through fail, unlike the bare E_POINTER returns of the standard
// interfaces' methods below.
HRESULT bad_pointer() { return fail(L"Invalid pointer", E_POINTER); }
HRESULT bad_value() { return fail(L"Invalid property value", E_INVALIDARG); }

// VARIANT_TRUE is -1, not 1, so bools are converted here rather than cast.
VARIANT_BOOL vbool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// Finds the module holding this function's code without adding a reference, so the window class is
// registered to this DLL.
HMODULE self_module() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&self_module), &m);
  return m;
}

// Reads from TYPELIB 1 of the file that g_module names.
HRESULT load_typeinfo(REFGUID guid, ITypeInfo** out) { return comreg::load_typeinfo(g_module, guid, out); }

}  // namespace

// ================================================================== the form
TFO_Html::TFO_Html() {
  // The default OnCreate calls the empty ActiveFormCreate; FO_Html::Initialize later replaces it
  // with its own event.
  OnCreate = [this] { ActiveFormCreate(); };
  FrameViewer1.owner = this;
  // The viewer calls back with an opaque owner pointer; the key is passed by reference so the
  // form's handler can rewrite or cancel it before the viewer uses it.
  FrameViewer1.OnKeyPress = [](void* owner, wchar_t& key) {
    key = static_cast<TFO_Html*>(owner)->KeyPress(key);
  };
  // The viewer starts hidden and is shown only after Method1 loads a file.
  FrameViewer1.SetVisible(false);
}

// Destroying the window also fires OnDestroy when it is set; FO_Html clears that callback first in
// its own destructor.
TFO_Html::~TFO_Html() { destroy_window(); }

void TFO_Html::ActiveFormCreate() {}

RECT TFO_Html::client_inside_border(const RECT& r) const {
  RECT c = r;
  // Border widths in pixels: none 0, single 1, sunken and raised 2. Example: a 100 by 50 client
  // with a sunken border leaves 2,2 to 98,48.
  const int inset = AxBorderStyle == afbNone ? 0 : AxBorderStyle == afbSingle ? 1 : 2;
  InflateRect(&c, -inset, -inset);
  // A control smaller than twice the border gets an empty rectangle rather than an inverted one.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

bool TFO_Html::create_window(HWND parent, const RECT& pos) {
  // Registered once per process; a class already registered under this name also counts as
  // success.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;  // the border follows the size
    wc.lpfnWndProc = WndProc;
    wc.hInstance = self_module();
    wc.lpszClassName = kFormClass;
    registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    if (!registered) return false;
  }
  pos_ = pos;
  // this is passed as the creation parameter; WndProc stores it on WM_NCCREATE and sets hwnd_
  // there, so messages sent during creation already reach handle.
  hwnd_ = CreateWindowExW(0, kFormClass, Caption.c_str(),
                          WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP,
                          pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, parent,
                          nullptr, self_module(), this);
  if (!hwnd_) return false;
  // The viewer's rectangle is in the form's client coordinates, starting at 0,0, not at the form's
  // position in the parent.
  RECT client{0, 0, pos.right - pos.left, pos.bottom - pos.top};
  FrameViewer1.create_window(hwnd_, client_inside_border(client));
  // The window is created enabled, so a form disabled before activation is disabled here, viewer
  // first.
  if (!Enabled) {
    EnableWindow(FrameViewer1.hwnd(), FALSE);
    EnableWindow(hwnd_, FALSE);
  }
  // The window is created without WS_VISIBLE; SW_SHOWNA shows it without taking activation from
  // the container.
  if (Visible) ShowWindow(hwnd_, SW_SHOWNA);
  // OnCreate runs last, once both the window and the viewer exist.
  if (OnCreate) OnCreate();
  return true;
}

void TFO_Html::destroy_window() {
  // With no window this returns at once, so the destructor and InPlaceDeactivate may both call it.
  if (!hwnd_) return;
  if (OnDestroy) OnDestroy();
  FrameViewer1.destroy_window();
  HWND h = hwnd_;
  // hwnd_ and the window's stored pointer are cleared before DestroyWindow, so WndProc hands the
  // destruction messages to DefWindowProcW instead of handle.
  hwnd_ = nullptr;
  SetWindowLongPtrW(h, GWLP_USERDATA, 0);
  DestroyWindow(h);
}

void TFO_Html::SetBounds(const RECT& pos) {
  // Width and Height follow the new position even without a window, so Layout and later drawing
  // use them.
  pos_ = pos;
  Width = pos.right - pos.left;
  Height = pos.bottom - pos.top;
  if (hwnd_) MoveWindow(hwnd_, pos.left, pos.top, Width, Height, TRUE);
  Layout();
}

void TFO_Html::Layout() {
  // Layout works from the stored size, not the window, so it also works before create_window.
  RECT client{0, 0, Width, Height};
  FrameViewer1.SetBounds(client_inside_border(client));
}

void TFO_Html::SetVisible(bool v) {
  Visible = v;
  if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

void TFO_Html::SetEnabled(bool v) {
  Enabled = v;
  if (!hwnd_) return;
  // The viewer goes with the form: a disabled control takes neither mouse nor
  // keys, and the focus leaves it for the container.
  const HWND focus = GetFocus();
  // Read before anything is disabled, so the check sees where the focus was.
  const bool inside = focus && (focus == hwnd_ || IsChild(hwnd_, focus));
  if (FrameViewer1.hwnd()) EnableWindow(FrameViewer1.hwnd(), v);
  EnableWindow(hwnd_, v);
  if (!v && inside) SetFocus(GetParent(hwnd_));
}

void TFO_Html::SetActive(bool active) {
  // A call with the current state fires nothing, so OnActivate and OnDeactivate always alternate.
  if (active == Active) return;
  Active = active;
  if (active) {
    if (OnActivate) OnActivate();
  } else {
    if (OnDeactivate) OnDeactivate();
  }
}

void TFO_Html::Invalidate() {
  // The form erases its background; the viewer repaints without erasing.
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  if (FrameViewer1.hwnd()) InvalidateRect(FrameViewer1.hwnd(), nullptr, FALSE);
}

void TFO_Html::paint_frame(HDC dc, const RECT& r) {
  // A brush is made and deleted on each paint from the translated Color property.
  HBRUSH bg = CreateSolidBrush(translate(Color));
  FillRect(dc, &r, bg);
  DeleteObject(bg);
  RECT edge = r;
  // afbNone, and any value not listed, draws no border over the background.
  switch (AxBorderStyle) {
    case afbSingle: {
      HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
      FrameRect(dc, &edge, b);
      DeleteObject(b);
      break;
    }
    case afbSunken: DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT); break;
    case afbRaised: DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT); break;
    default: break;
  }
}

void TFO_Html::PaintTo(HDC dc, const RECT& r) {
  paint_frame(dc, r);
  // A hidden viewer leaves only the background and the border in the picture.
  if (FrameViewer1.Visible()) {
    // The viewer fills the client area; its scroll bar is the window's, not drawn here.
    RECT inner = client_inside_border(r);
    FrameViewer1.Paint(dc, inner);
  }
}

wchar_t TFO_Html::KeyPress(wchar_t key) {
  // The handler may change key in place; the returned value is what the caller then uses.
  if (OnKeyPress) OnKeyPress(key);
  return key;
}

LRESULT CALLBACK TFO_Html::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE is the first message carrying the create parameters, so the pointer is stored
  // there before any other message reaches handle.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
    static_cast<TFO_Html*>(cs->lpCreateParams)->hwnd_ = h;
  }
  auto* self = reinterpret_cast<TFO_Html*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // A message that arrives before WM_NCCREATE, or after destroy_window has let the window go, goes
  // to the default procedure.
  if (!self || self->hwnd_ != h) return DefWindowProcW(h, msg, wp, lp);
  // An exception from handle returns 0 for the message instead of crossing into the system's
  // message dispatch.
  return guarded([&] { return self->handle(msg, wp, lp); }, [](bool) { return LRESULT(0); });
}

LRESULT TFO_Html::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // paint_frame draws the background in WM_PAINT, so the erase step is skipped.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT rc;
      GetClientRect(hwnd_, &rc);
      paint_frame(dc, rc);
      EndPaint(hwnd_, &ps);
      // OnPaint fires after EndPaint, once the frame has been drawn.
      if (OnPaint) OnPaint();
      return 0;
    }
    case WM_SIZE:
      // The client size arrives packed in lp: low word width, high word height.
      Width = LOWORD(lp);
      Height = HIWORD(lp);
      Layout();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      // A press on a disabled form neither takes the focus nor starts a click.
      if (!IsWindowEnabled(hwnd_)) return 0;
      pressed_ = true;
      SetFocus(hwnd_);
      return 0;
    case WM_LBUTTONUP:
      // A click fires only for a release that follows a press on this form, not for a button
      // pressed elsewhere and released here.
      if (pressed_) {
        pressed_ = false;
        if (OnClick) OnClick();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick();
      return 0;
    case WM_CHAR:
      if (!IsWindowEnabled(hwnd_)) return 0;
      KeyPress(wchar_t(wp));  // a key that is left non-zero has no further use on the bare form
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog manager for character messages, so WM_CHAR reaches the form inside a
      // dialog-style container.
      return DLGC_WANTCHARS;
    case WM_SETCURSOR:
      // Only over the form's own client area; the viewer child and non-client areas get default
      // handling.
      if (LOWORD(lp) == HTCLIENT && HWND(wp) == hwnd_) {
        // Cursor -1 hides the pointer; any other number maps through system_cursor.
        SetCursor(Cursor == -1 ? nullptr : LoadCursorW(nullptr, system_cursor(Cursor)));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// ================================================================== the control
namespace {

class FO_Html;

// One enumerator shape for connection points and connections.
template <class Enum, class Item, const IID* Iid>
class Enumerator final : public Enum {
 public:
  // Each held item gets a reference at construction and loses it at destruction, so the enumerator
  // keeps its connection points or sinks alive on its own.
  Enumerator(std::vector<Item> items, size_t at = 0) : items_(std::move(items)), at_(at) {
    for (Item& i : items_) add(i);
    InterlockedIncrement(&g_objects);
  }
  ~Enumerator() {
    for (Item& i : items_) drop(i);
    InterlockedDecrement(&g_objects);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == *Iid) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }); }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* out, ULONG* fetched) override { return guard([&]() -> HRESULT {
    // One item may be fetched without a count pointer; more than one needs fetched.
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    while (n < count && at_ < items_.size()) {
      out[n] = items_[at_++];
      // Each item handed out gets its own reference, which the caller releases.
      add(out[n]);
      ++n;
    }
    if (fetched) *fetched = n;
    // S_FALSE when fewer than count items remained. Example: 3 items with at_ 2 and count 5 give
    // one item, fetched 1, S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }); }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return guard([&]() -> HRESULT {
    // Skipping past the end stops at the end. Example: 3 items with at_ 1 and Skip(5) leave at_ 3
    // and return S_FALSE, while Skip(0) gives S_OK.
    at_ = std::min<size_t>(items_.size(), at_ + size_t(count));
    return at_ < items_.size() || count == 0 ? S_OK : S_FALSE;
  }); }
  HRESULT STDMETHODCALLTYPE Reset() override { return guard([&]() -> HRESULT {
    at_ = 0;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE Clone(Enum** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) Enumerator(items_, at_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }); }

 private:
  // The overloads pick the reference counting for each item type: the connection point itself, or
  // the sink's IUnknown inside CONNECTDATA.
  static void add(IConnectionPoint* p) { p->AddRef(); }
  static void drop(IConnectionPoint* p) { p->Release(); }
  static void add(CONNECTDATA& d) { d.pUnk->AddRef(); }
  static void drop(CONNECTDATA& d) { d.pUnk->Release(); }
  std::vector<Item> items_;
  size_t at_;
  LONG refs_ = 1;
};

using ConnectionPointEnum = Enumerator<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints>;
using ConnectionEnum = Enumerator<IEnumConnections, CONNECTDATA, &IID_IEnumConnections>;

// The IFO_HtmlEvents connection point: one sink at a time.
class EventConnection final : public IConnectionPoint {
 public:
  // owner_ is a raw pointer: this connection point is a member of FO_Html, so it never outlives
  // its owner.
  explicit EventConnection(IConnectionPointContainer* owner) : owner_(owner) {}
  ~EventConnection() { drop(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
      *out = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }); }
  // Lives inside the control: its references are the control's.
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override { return guard([&]() -> HRESULT {
    if (!iid) return E_POINTER;
    *iid = DIID_IFO_HtmlEvents;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = owner_;
    owner_->AddRef();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override { return guard([&]() -> HRESULT {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // One sink at a time: a second Advise fails until the first is Unadvised.
    if (sink_) return CONNECT_E_ADVISELIMIT;
    IDispatch* d = nullptr;
    // The sink is asked for the event interface first and for plain IDispatch second; either way
    // it is called through IDispatch::Invoke.
    if (FAILED(sink->QueryInterface(DIID_IFO_HtmlEvents, reinterpret_cast<void**>(&d))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
      return CONNECT_E_CANNOTCONNECT;
    sink_ = d;  // EventSinkChanged: the new sink, as IFO_HtmlEvents
    // The sink's IUnknown is kept with its own reference for EnumConnections, separate from the
    // IDispatch reference that QueryInterface returned.
    sink->AddRef();
    unknown_ = sink;
    *cookie = ++cookie_;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return guard([&]() -> HRESULT {
    if (!sink_ || cookie != cookie_) return CONNECT_E_NOCONNECTION;
    drop();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    std::vector<CONNECTDATA> items;
    // At most one connection to list.
    if (sink_) items.push_back({unknown_, cookie_});
    *out = new (std::nothrow) ConnectionEnum(items);
    return *out ? S_OK : E_OUTOFMEMORY;
  }); }

  IDispatch* sink() const { return sink_; }

 private:
  void drop() {
    // Both fields are cleared before the releases, so they never point at released objects even if
    // a release calls back into this object.
    IDispatch* d = sink_;
    IUnknown* u = unknown_;
    sink_ = nullptr;
    unknown_ = nullptr;
    if (d) d->Release();
    if (u) u->Release();
  }
  IConnectionPointContainer* owner_;
  IDispatch* sink_ = nullptr;
  IUnknown* unknown_ = nullptr;
  DWORD cookie_ = 0;
};

// Writes and reads the persistent properties through a stream.
struct Record {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  // put copies the raw bytes of each value, so field sizes and byte order follow the build's
  // types.
  void put(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  template <class T>
  void put(T v) {
    put(&v, sizeof v);
  }
  // A string is its length in characters as uint32_t, followed by its wchar_t units with no
  // terminator. Example: "Hi" becomes 2 and then four bytes of characters.
  void put_string(const std::wstring& s) {
    put(uint32_t(s.size()));
    put(s.data(), s.size() * sizeof(wchar_t));
  }
  bool get(void* p, size_t n) {
    // Compared against what remains, so at + n cannot overflow; a short record fails instead of
    // reading past its end.
    if (n > bytes.size() - at) return false;
    std::copy(bytes.begin() + long(at), bytes.begin() + long(at + n), static_cast<uint8_t*>(p));
    at += n;
    return true;
  }
  template <class T>
  bool get(T& v) {
    return get(&v, sizeof v);
  }
  bool get_string(std::wstring& s) {
    uint32_t n = 0;
    // Lengths above 32768 characters, or beyond the bytes left, fail before resize, so a bad
    // length cannot ask for a huge allocation.
    if (!get(n) || n > 32768 || n * sizeof(wchar_t) > bytes.size() - at) return false;
    s.resize(n);
    // An empty string passes nullptr with zero bytes, which get accepts.
    return get(s.empty() ? nullptr : &s[0], n * sizeof(wchar_t));
  }
};
constexpr uint32_t kRecordMagic = 0x31484F46;  // "FOH1"

class FO_Html final : public IFO_Html,
                      public IProvideClassInfo2,
                      public ISupportErrorInfo,
                      public IConnectionPointContainer,
                      public IOleObject,
                      public IOleInPlaceObject,
                      public IOleInPlaceActiveObject,
                      public IOleControl,
                      public IViewObject2,
                      public IPersistStreamInit,
                      public IPersistPropertyBag,
                      public IObjectSafety {
 public:
  // events_ gets this as its container before the body runs; the connection point's reference
  // counting goes to the control.
  FO_Html() : events_(static_cast<IConnectionPointContainer*>(this)) {
    InterlockedIncrement(&g_objects);
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"MS Sans Serif"), {}, FW_NORMAL,
                DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    fd.cySize.int64 = 80000;  // 8 points
    // If creation fails, font_ stays null; the font members then report failure and persistence
    // skips the font.
    OleCreateFontIndirect(&fd, IID_IFont, reinterpret_cast<void**>(&font_));
    Initialize();
  }
  ~FO_Html() {
    form_.OnDestroy = nullptr;  // nobody is listening any more
    form_.destroy_window();
    release_site();
    if (client_site_) client_site_->Release();
    if (advise_holder_) advise_holder_->Release();
    if (view_sink_) view_sink_->Release();
    if (font_) font_->Release();
    if (info_) info_->Release();
    InterlockedDecrement(&g_objects);
  }

  // The control's own initialisation: the form's events go to the sink.
  void Initialize() {
    // Each form callback becomes a dispatch call on the event sink through fire; KeyPress goes
    // through KeyPressEvent so that the sink can change the key.
    form_.OnActivate = [this] { fire(kOnActivate); };
    form_.OnClick = [this] { fire(kOnClick); };
    form_.OnCreate = [this] { fire(kOnCreate); };
    form_.OnDblClick = [this] { fire(kOnDblClick); };
    form_.OnDeactivate = [this] { fire(kOnDeactivate); };
    form_.OnDestroy = [this] { fire(kOnDestroy); };
    form_.OnPaint = [this] { fire(kOnPaint); };
    form_.OnKeyPress = [this](wchar_t& key) { KeyPressEvent(key); };
  }

  // ---------------------------------------------------------------- IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown and IDispatch both resolve to the IFO_Html base, so every request for IUnknown
    // returns the same pointer.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IFO_Html)
      *out = static_cast<IFO_Html*>(this);
    else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
      *out = static_cast<IProvideClassInfo2*>(this);
    else if (riid == IID_ISupportErrorInfo)
      *out = static_cast<ISupportErrorInfo*>(this);
    else if (riid == IID_IConnectionPointContainer)
      *out = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IOleObject)
      *out = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
      *out = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleInPlaceActiveObject)
      *out = static_cast<IOleInPlaceActiveObject*>(this);
    else if (riid == IID_IOleControl)
      *out = static_cast<IOleControl*>(this);
    else if (riid == IID_IViewObject || riid == IID_IViewObject2)
      *out = static_cast<IViewObject2*>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistStreamInit)
      *out = static_cast<IPersistStreamInit*>(this);
    else if (riid == IID_IPersistPropertyBag)
      *out = static_cast<IPersistPropertyBag*>(this);
    else if (riid == IID_IObjectSafety)
      *out = static_cast<IObjectSafety*>(this);
    // An unknown interface leaves *out null.
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }); }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

  // ---------------------------------------------------------------- IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return guard([&]() -> HRESULT {
    if (!n) return E_POINTER;
    *n = 1;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // The type information loads on first use and stays in info_ until the control is destroyed.
    HRESULT hr = typeinfo();
    if (FAILED(hr)) return hr;
    info_->AddRef();
    *out = info_;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override { return guard([&]() -> HRESULT {
    // Only IID_NULL is accepted for riid.
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    HRESULT hr = typeinfo();
    if (FAILED(hr)) return hr;
    // Names resolve through the type library, so the DISPIDs match the ones Invoke dispatches.
    return DispGetIDsOfNames(info_, names, count, ids);
  }); }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argerr) override { return guard([&]() -> HRESULT {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    HRESULT hr = typeinfo();
    if (FAILED(hr)) return hr;
    // Clears error information left by an earlier call, so a failure below carries only its own.
    SetErrorInfo(0, nullptr);
    // ITypeInfo::Invoke calls the matching IFO_Html method, which runs under guard like any direct
    // call.
    hr = info_->Invoke(static_cast<IFO_Html*>(this), id, flags, params, result, excep, argerr);
    // A failed member leaves its error information; callers through IDispatch get it
    // as an exception record.
    if (FAILED(hr) && hr != DISP_E_EXCEPTION && excep && hr != DISP_E_MEMBERNOTFOUND &&
        hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_PARAMNOTFOUND &&
        hr != DISP_E_PARAMNOTOPTIONAL && hr != DISP_E_BADVARTYPE) {
      // The dispatch errors listed above describe the call itself and pass through unchanged. Any
      // other failure, given an EXCEPINFO to fill, becomes an exception record built from the
      // error information the member set through fail.
      IErrorInfo* ei = nullptr;
      if (GetErrorInfo(0, &ei) == S_OK && ei) {
        ZeroMemory(excep, sizeof *excep);
        ei->GetSource(&excep->bstrSource);
        ei->GetDescription(&excep->bstrDescription);
        excep->scode = hr;
        SetErrorInfo(0, ei);  // still there for GetErrorInfo callers
        ei->Release();
        return DISP_E_EXCEPTION;
      }
    }
    return hr;
  }); }

  // ---------------------------------------------------------------- IFO_Html
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.Visible); }); }
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL v) override { return guard([&]() -> HRESULT {
    // Visibility reaches the window and redraws at once, while properties set through set() only
    // mark the control dirty.
    form_.SetVisible(v != 0);
    changed();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_AutoScroll(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.AutoScroll); }); }
  HRESULT STDMETHODCALLTYPE put_AutoScroll(VARIANT_BOOL v) override { return guard([&]() -> HRESULT { return set(form_.AutoScroll, v); }); }
  HRESULT STDMETHODCALLTYPE get_AutoSize(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.AutoSize); }); }
  HRESULT STDMETHODCALLTYPE put_AutoSize(VARIANT_BOOL v) override { return guard([&]() -> HRESULT { return set(form_.AutoSize, v); }); }
  HRESULT STDMETHODCALLTYPE get_AxBorderStyle(TxActiveFormBorderStyle* v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = form_.AxBorderStyle;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE put_AxBorderStyle(TxActiveFormBorderStyle v) override { return guard([&]() -> HRESULT {
    // Values outside afbNone to afbRaised fail through bad_value, and the border stays as it was.
    if (v < afbNone || v > afbRaised) return bad_value();
    form_.AxBorderStyle = v;
    // Layout resizes the viewer for the new border width before the repaint.
    form_.Layout();
    changed();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_Caption(BSTR* v) override { return guard([&]() -> HRESULT { return get_string(v, form_.Caption); }); }
  HRESULT STDMETHODCALLTYPE put_Caption(BSTR v) override { return guard([&]() -> HRESULT {
    // The form keeps narrow text, as its framework does.
    form_.Caption = widen(narrow(v ? std::wstring(v, SysStringLen(v)) : std::wstring()));
    // The window title follows when the window exists; otherwise create_window uses Caption when
    // it makes the window.
    if (form_.hwnd()) SetWindowTextW(form_.hwnd(), form_.Caption.c_str());
    // Caption only marks the control dirty; the frame is not redrawn.
    dirty_ = true;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR* v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = form_.Color;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR v) override { return guard([&]() -> HRESULT {
    // The colour is only checked here; translate converts it again on each paint.
    COLORREF dummy;
    if (FAILED(OleTranslateColor(v, nullptr, &dummy))) return bad_value();
    form_.Color = v;
    changed();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = nullptr;
    // A font that could not be created at construction shows up here as an error.
    if (!font_) return fail(L"Font not available");
    // The caller gets the control's own font object through IFontDisp.
    return font_->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(v));
  }); }
  // Both put and putref copy the attributes into the control's font rather than keeping the
  // caller's object.
  HRESULT STDMETHODCALLTYPE put_Font(IFontDisp* v) override { return guard([&]() -> HRESULT { return assign_font(v); }); }
  HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* v) override { return guard([&]() -> HRESULT { return assign_font(v); }); }
  HRESULT STDMETHODCALLTYPE get_KeyPreview(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.KeyPreview); }); }
  HRESULT STDMETHODCALLTYPE put_KeyPreview(VARIANT_BOOL v) override { return guard([&]() -> HRESULT { return set(form_.KeyPreview, v); }); }
  HRESULT STDMETHODCALLTYPE get_PixelsPerInch(LONG* v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = form_.PixelsPerInch;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE put_PixelsPerInch(LONG v) override { return guard([&]() -> HRESULT {
    // Accepted range is 36 to 4800; any other value fails through bad_value and the old value
    // stays.
    if (v < 36 || v > 4800) return bad_value();
    form_.PixelsPerInch = v;
    dirty_ = true;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_PrintScale(TxPrintScale* v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = form_.PrintScale;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE put_PrintScale(TxPrintScale v) override { return guard([&]() -> HRESULT {
    // The same range Load checks, so a saved value always loads back.
    if (v < poNone || v > poPrintToFit) return bad_value();
    form_.PrintScale = v;
    dirty_ = true;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_Scaled(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.Scaled); }); }
  HRESULT STDMETHODCALLTYPE put_Scaled(VARIANT_BOOL v) override { return guard([&]() -> HRESULT { return set(form_.Scaled, v); }); }
  HRESULT STDMETHODCALLTYPE get_Active(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.Active); }); }
  HRESULT STDMETHODCALLTYPE get_DropTarget(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.DropTarget); }); }
  HRESULT STDMETHODCALLTYPE put_DropTarget(VARIANT_BOOL v) override { return guard([&]() -> HRESULT { return set(form_.DropTarget, v); }); }
  HRESULT STDMETHODCALLTYPE get_HelpFile(BSTR* v) override { return guard([&]() -> HRESULT { return get_string(v, form_.HelpFile); }); }
  HRESULT STDMETHODCALLTYPE put_HelpFile(BSTR v) override { return guard([&]() -> HRESULT {
    // Like Caption, the help file name goes through narrow and back.
    form_.HelpFile = widen(narrow(v ? std::wstring(v, SysStringLen(v)) : std::wstring()));
    dirty_ = true;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_DoubleBuffered(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT {
    return get(v, form_.DoubleBuffered);
  }); }
  HRESULT STDMETHODCALLTYPE put_DoubleBuffered(VARIANT_BOOL v) override { return guard([&]() -> HRESULT {
    return set(form_.DoubleBuffered, v);
  }); }
  HRESULT STDMETHODCALLTYPE get_VisibleDockClientCount(LONG* v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = 0;  // nothing docks into this form
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override { return guard([&]() -> HRESULT { return get(v, form_.Enabled); }); }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override { return guard([&]() -> HRESULT {
    // SetEnabled moves the focus out when the control is disabled while holding it.
    form_.SetEnabled(v != 0);
    changed();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE get_Cursor(SHORT* v) override { return guard([&]() -> HRESULT {
    if (!v) return bad_pointer();
    *v = form_.Cursor;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE put_Cursor(SHORT v) override { return guard([&]() -> HRESULT {
    // No range check: a number that system_cursor does not know shows the arrow.
    form_.Cursor = v;
    dirty_ = true;
    return S_OK;
  }); }

  // Loads and shows an HTML file; on failure nothing changes.
  HRESULT STDMETHODCALLTYPE Method1(BSTR xx) override { return guard([&]() -> HRESULT {
    // The name goes to the file system as the caller wrote it, in wide characters.
    const std::wstring name = xx ? std::wstring(xx, SysStringLen(xx)) : std::wstring();
    std::wstring error;
    // LoadFromFile reports failure as an HRESULT plus a message, which fail turns into error
    // information; the viewer's Restricted flag, set from the scripting safety options, is in
    // force for this load.
    const HRESULT hr = form_.FrameViewer1.LoadFromFile(name, error);
    if (FAILED(hr)) return fail(error, hr);
    // The viewer and the form are shown only after success, so a failed load leaves both as they
    // were.
    form_.FrameViewer1.SetVisible(true);
    form_.SetVisible(true);
    changed();
    return S_OK;
  }); }

  // ---------------------------------------------------------------- class info, errors
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    // The coclass description comes from this DLL's own type library and is loaded anew on each
    // call.
    return load_typeinfo(CLSID_FO_Html, out);
  }); }
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    // Only the default source interface is answered: the events dispinterface.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *out = DIID_IFO_HtmlEvents;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override { return guard([&]() -> HRESULT {
    // Only IFO_Html's members set error information through fail, so only that interface claims
    // support.
    return riid == IID_IFO_Html ? S_OK : S_FALSE;
  }); }

  // ---------------------------------------------------------------- connection points
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ConnectionPointEnum({static_cast<IConnectionPoint*>(&events_)});
    return *out ? S_OK : E_OUTOFMEMORY;
  }); }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the events dispinterface has a connection point.
    if (riid != DIID_IFO_HtmlEvents) return CONNECT_E_NOCONNECTION;
    *out = &events_;
    events_.AddRef();
    return S_OK;
  }); }

  // ---------------------------------------------------------------- IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override { return guard([&]() -> HRESULT {
    // AddRef comes before Release, so passing the site already held does not free it midway.
    if (site) site->AddRef();
    if (client_site_) client_site_->Release();
    client_site_ = site;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = client_site_;
    if (client_site_) client_site_->AddRef();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override { return guard([&]() -> HRESULT {
    // Close only leaves in-place activation; the client site stays, and nothing is saved here.
    InPlaceDeactivate();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return guard([&]() -> HRESULT { return E_NOTIMPL; }); }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override { return guard([&]() -> HRESULT {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }); }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return guard([&]() -> HRESULT { return E_NOTIMPL; }); }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** out) override { return guard([&]() -> HRESULT {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }); }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND,
                                   LPCRECT) override { return guard([&]() -> HRESULT {
    // A site passed with the verb replaces the stored one before activation uses it.
    if (site && site != client_site_) SetClientSite(site);
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_UIACTIVATE:
        // Primary, show and UI-activate all end in full UI activation; in-place activation leaves
        // the frame and the focus alone.
        return activate(true);
      case OLEIVERB_INPLACEACTIVATE:
        return activate(false);
      case OLEIVERB_HIDE:
        UIDeactivate();
        // Hiding ends UI activation but keeps in-place activation and the window, which is only
        // hidden.
        if (form_.hwnd()) ShowWindow(form_.hwnd(), SW_HIDE);
        return S_OK;
      case OLEIVERB_OPEN:
      case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
      default:
        // An unknown positive verb gets the defined invalid-verb success code; a negative one gets
        // E_NOTIMPL.
        return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
  }); }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** out) override { return guard([&]() -> HRESULT {
    // Verbs, and the user type names below, come from the class's registry entries.
    return OleRegEnumVerbs(CLSID_FO_Html, out);
  }); }
  HRESULT STDMETHODCALLTYPE Update() override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = CLSID_FO_Html;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* out) override { return guard([&]() -> HRESULT {
    return OleRegGetUserType(CLSID_FO_Html, form, out);
  }); }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override { return guard([&]() -> HRESULT {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // Negative sizes are rejected; zero is allowed.
    if (!size || size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    extent_ = *size;
    // With a window, its size stays under SetObjectRects; without one, the form's pixel size
    // follows the extent. Example: 18415 by 12700 HIMETRIC gives 696 by 480 pixels.
    if (!form_.hwnd()) {
      form_.Width = himetric_to_pixels(size->cx);
      form_.Height = himetric_to_pixels(size->cy);
      form_.Layout();
    }
    dirty_ = true;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override { return guard([&]() -> HRESULT {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* cookie) override { return guard([&]() -> HRESULT {
    // The advise holder is made on the first Advise and kept until the control is destroyed.
    if (!advise_holder_ && FAILED(CreateOleAdviseHolder(&advise_holder_))) return E_OUTOFMEMORY;
    return advise_holder_->Advise(sink, cookie);
  }); }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return guard([&]() -> HRESULT {
    if (!advise_holder_) return OLE_E_NOCONNECTION;
    return advise_holder_->Unadvise(cookie);
  }); }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // No holder yet means no advises: S_OK with a null enumerator.
    if (!advise_holder_) return S_OK;
    return advise_holder_->EnumAdvise(out);
  }); }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override { return guard([&]() -> HRESULT {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return guard([&]() -> HRESULT { return E_NOTIMPL; }); }

  // ---------------------------------------------------------------- IOleWindow / in-place
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = form_.hwnd();
    // Before in-place activation and after deactivation there is no window: E_FAIL with a null
    // handle.
    return form_.hwnd() ? S_OK : E_FAIL;
  }); }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return guard([&]() -> HRESULT { return E_NOTIMPL; }); }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return guard([&]() -> HRESULT {
    // With no in-place site nothing is active, so a repeated call returns at once.
    if (!inplace_site_) return S_OK;
    UIDeactivate();
    form_.destroy_window();
    // The site is cleared before OnInPlaceDeactivate, so a call back into the control sees it
    // inactive.
    IOleInPlaceSite* site = inplace_site_;
    inplace_site_ = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return guard([&]() -> HRESULT {
    // UI deactivation clears the frame's active object, tells the site, then fires OnDeactivate
    // through the form; a second call returns at once.
    if (!ui_active_) return S_OK;
    ui_active_ = false;
    if (frame_) {
      frame_->SetActiveObject(nullptr, nullptr);
      frame_->Release();
      frame_ = nullptr;
    }
    if (inplace_site_) inplace_site_->OnUIDeactivate(FALSE);
    form_.SetActive(false);
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT) override { return guard([&]() -> HRESULT {
    if (!pos) return E_POINTER;
    form_.SetBounds(*pos);
    // The extent follows the new pixel size: 696 by 480 pixels store 18415 by 12700 HIMETRIC.
    extent_ = {pixels_to_himetric(pos->right - pos->left), pixels_to_himetric(pos->bottom - pos->top)};
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return guard([&]() -> HRESULT { return INPLACE_E_NOTUNDOABLE; }); }

  // IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override { return guard([&]() -> HRESULT { return S_FALSE; }); }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return guard([&]() -> HRESULT { return S_OK; }); }

  // ---------------------------------------------------------------- IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* ci) override { return guard([&]() -> HRESULT {
    if (!ci) return E_POINTER;
    // No accelerators, so the control claims no mnemonic keys.
    ci->cb = sizeof(CONTROLINFO);
    ci->hAccel = nullptr;
    ci->cAccel = 0;
    ci->dwFlags = 0;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE OnMnemonic(LPMSG) override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override { return guard([&]() -> HRESULT { return S_OK; }); }
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override { return guard([&]() -> HRESULT {
    // Freezes nest: each freeze needs its own thaw, and a thaw with none pending is ignored. fire
    // and KeyPressEvent drop events while the count is above zero.
    if (freeze)
      ++frozen_;
    else if (frozen_ > 0)
      --frozen_;
    return S_OK;
  }); }

  // ---------------------------------------------------------------- IViewObject2
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                                 LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                 ULONG_PTR) override { return guard([&]() -> HRESULT {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    // Without bounds, the form's own pixel size is drawn at the origin; otherwise the container's
    // rectangle is used as given.
    RECT r{0, 0, form_.Width, form_.Height};
    if (bounds) r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    // PaintTo draws into the given DC rather than the window, so drawing for the container needs
    // no window.
    form_.PaintTo(dc, r);
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                        LOGPALETTE** out) override { return guard([&]() -> HRESULT {
    if (out) *out = nullptr;
    return S_FALSE;  // any colours
  }); }
  HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return guard([&]() -> HRESULT { return E_NOTIMPL; }); }
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return guard([&]() -> HRESULT { return E_NOTIMPL; }); }
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override { return guard([&]() -> HRESULT {
    // Same AddRef-then-Release order as SetClientSite; a null sink stops the view notifications
    // from changed().
    if (sink) sink->AddRef();
    if (view_sink_) view_sink_->Release();
    view_sink_ = sink;
    view_aspects_ = aspects;
    view_flags_ = flags;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override { return guard([&]() -> HRESULT {
    if (aspects) *aspects = view_aspects_;
    if (flags) *flags = view_flags_;
    if (sink) {
      *sink = view_sink_;
      if (view_sink_) view_sink_->AddRef();
    }
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override { return guard([&]() -> HRESULT {
    return get_extent(aspect, size);
  }); }

  // ---------------------------------------------------------------- IPersistStreamInit
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override { return guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = CLSID_FO_Html;
    return S_OK;
  }); }
  // Dirty after any property set; cleared by Load and by a save asked to clear it.
  HRESULT STDMETHODCALLTYPE IsDirty() override { return guard([&]() -> HRESULT { return dirty_ ? S_OK : S_FALSE; }); }
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override { return guard([&]() -> HRESULT {
    if (!stream) return E_POINTER;
    Record r;
    uint32_t size = 0;
    ULONG got = 0;
    // The record starts with its byte length; a short read or a length over 1u << 20 bytes fails
    // before any allocation.
    if (FAILED(stream->Read(&size, sizeof size, &got)) || got != sizeof size || size > (1u << 20))
      return STG_E_READFAULT;
    r.bytes.resize(size);
    if (size && (FAILED(stream->Read(r.bytes.data(), size, &got)) || got != size))
      return STG_E_READFAULT;
    // Read everything first; the control changes only when the record is whole.
    TFO_Html f;
    // A scratch form takes the strings and the fields of the form's own types, so the control's
    // form changes only after every check below has passed.
    uint32_t magic = 0;
    uint8_t vis, ascroll, asize, kp, sc, dt, db, en;
    int32_t border, ps;
    SIZEL ext;
    std::wstring face;
    int64_t cy;
    uint8_t bold, italic, under, strike;
    // Field order must match Save exactly: magic, the flags and values in Save's order, the
    // extent, then the font's face, size and four styles. The ranges checked are those of the
    // border style, print scale, pixels per inch and extent setters.
    const bool ok = r.get(magic) && magic == kRecordMagic && r.get(vis) && r.get(ascroll) &&
                    r.get(asize) && r.get(border) && r.get_string(f.Caption) && r.get(f.Color) &&
                    r.get(kp) && r.get(f.PixelsPerInch) && r.get(ps) && r.get(sc) && r.get(dt) &&
                    r.get_string(f.HelpFile) && r.get(db) && r.get(en) && r.get(f.Cursor) &&
                    r.get(ext) && r.get_string(face) && r.get(cy) && r.get(bold) &&
                    r.get(italic) && r.get(under) && r.get(strike) && border >= afbNone &&
                    border <= afbRaised && ps >= poNone && ps <= poPrintToFit &&
                    f.PixelsPerInch >= 36 && f.PixelsPerInch <= 4800 && ext.cx >= 0 && ext.cy >= 0;
    if (!ok) return STG_E_READFAULT;
    // From here on the values are applied; Visible and Enabled go through their setters so that
    // the window follows.
    form_.SetVisible(vis != 0);
    form_.AutoScroll = ascroll;
    form_.AutoSize = asize;
    form_.AxBorderStyle = TxActiveFormBorderStyle(border);
    form_.Caption = f.Caption;
    form_.Color = f.Color;
    form_.KeyPreview = kp;
    form_.PixelsPerInch = f.PixelsPerInch;
    form_.PrintScale = TxPrintScale(ps);
    form_.Scaled = sc;
    form_.DropTarget = dt;
    form_.HelpFile = f.HelpFile;
    form_.DoubleBuffered = db;
    form_.SetEnabled(en != 0);
    form_.Cursor = f.Cursor;
    // SetExtent also resizes a form that has no window yet.
    SetExtent(DVASPECT_CONTENT, &ext);
    if (font_) {
      BSTR b = SysAllocString(face.c_str());
      // Font setter results are not checked; the font keeps what it accepts.
      font_->put_Name(b);
      SysFreeString(b);
      CY size_cy;
      size_cy.int64 = cy;
      font_->put_Size(size_cy);
      font_->put_Bold(bold);
      font_->put_Italic(italic);
      font_->put_Underline(under);
      font_->put_Strikethrough(strike);
    }
    // changed() sets dirty_, so it is cleared on both sides: a freshly loaded control is clean,
    // yet it is repainted and its view sink is told.
    dirty_ = false;
    changed();
    dirty_ = false;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clear_dirty) override { return guard([&]() -> HRESULT {
    if (!stream) return E_POINTER;
    Record r;
    // The layout mirrors Load field for field, so a new field must be added to both at the same
    // place.
    r.put(kRecordMagic);
    r.put(uint8_t(form_.Visible));
    r.put(uint8_t(form_.AutoScroll));
    r.put(uint8_t(form_.AutoSize));
    r.put(int32_t(form_.AxBorderStyle));
    r.put_string(form_.Caption);
    r.put(form_.Color);
    r.put(uint8_t(form_.KeyPreview));
    r.put(form_.PixelsPerInch);
    r.put(int32_t(form_.PrintScale));
    r.put(uint8_t(form_.Scaled));
    r.put(uint8_t(form_.DropTarget));
    r.put_string(form_.HelpFile);
    r.put(uint8_t(form_.DoubleBuffered));
    r.put(uint8_t(form_.Enabled));
    r.put(form_.Cursor);
    r.put(extent_);
    std::wstring face;
    // Without a font, the record still carries an empty face, a zero size and cleared styles, so
    // its layout stays fixed.
    CY cy{};
    BOOL bold = FALSE, italic = FALSE, under = FALSE, strike = FALSE;
    if (font_) {
      BSTR b = nullptr;
      if (SUCCEEDED(font_->get_Name(&b)) && b) face = b;
      SysFreeString(b);
      font_->get_Size(&cy);
      font_->get_Bold(&bold);
      font_->get_Italic(&italic);
      font_->get_Underline(&under);
      font_->get_Strikethrough(&strike);
    }
    r.put_string(face);
    r.put(int64_t(cy.int64));
    r.put(uint8_t(bold != 0));
    r.put(uint8_t(italic != 0));
    r.put(uint8_t(under != 0));
    r.put(uint8_t(strike != 0));
    // The length prefix that Load expects comes before the body; both writes must complete in
    // full, or the save fails.
    const uint32_t size = uint32_t(r.bytes.size());
    ULONG put = 0;
    if (FAILED(stream->Write(&size, sizeof size, &put)) || put != sizeof size ||
        FAILED(stream->Write(r.bytes.data(), size, &put)) || put != size)
      return STG_E_CANTSAVE;
    // dirty_ stays set when the container saves a copy without clearing.
    if (clear_dirty) dirty_ = false;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override { return guard([&]() -> HRESULT {
    if (!size) return E_POINTER;
    // An estimate: a 4-byte length prefix, the two strings' characters, and 256 plus 128 bytes for
    // the rest. Example: Caption "Hi" and no help file give 4 + 256 + 4 + 128 = 392.
    size->QuadPart = 4 + 256 + (form_.Caption.size() + form_.HelpFile.size()) * sizeof(wchar_t) + 128;
    return S_OK;
  }); }
  // A new control keeps the defaults its constructors set.
  HRESULT STDMETHODCALLTYPE InitNew() override { return guard([&]() -> HRESULT { return S_OK; }); }

  // ---------------------------------------------------------------- IPersistPropertyBag
  // The properties by their names, as a page host passes them (<param name= value=>).
  // A value that does not fit its property is reported to the error log and
  // skipped; the others still apply.
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override { return guard([&]() -> HRESULT {
    if (!bag) return E_POINTER;
    // Properties are read in the table's order: the form's first, then the font's, with the extent
    // last.
    for (const BagProperty& p : bag_properties()) {
      VARIANT v;
      VariantInit(&v);  // the bag's own type, converted below
      if (FAILED(bag->Read(p.name, &v, nullptr))) continue;  // not given
      // Converted in place to the property's type: a bag string "1" for a VT_I4 property becomes
      // 1, and a string that does not convert fails like a bad value.
      HRESULT hr = VariantChangeType(&v, &v, 0, p.vt);
      // apply goes through the same setters as IFO_Html, so their range checks and side effects
      // hold.
      if (SUCCEEDED(hr)) hr = apply(p.id, v);
      VariantClear(&v);
      if (FAILED(hr) && log) {
        EXCEPINFO ei{};
        ei.bstrSource = SysAllocString(L"FO_Html");
        ei.bstrDescription = SysAllocString(L"Invalid property value");
        ei.scode = hr;
        // The log gets one entry per rejected property, under the name the page used.
        log->AddError(p.name, &ei);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
      }
    }
    // Cleared after loading, because the setters apply calls mark the control dirty.
    dirty_ = false;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clear_dirty, BOOL) override { return guard([&]() -> HRESULT {
    if (!bag) return E_POINTER;
    for (const BagProperty& p : bag_properties()) {
      VARIANT v;
      VariantInit(&v);
      // A property that cannot be read is left out of the bag; a write failure stops the save with
      // that error.
      if (FAILED(read(p.id, v))) continue;
      const HRESULT hr = bag->Write(p.name, &v);
      VariantClear(&v);
      if (FAILED(hr)) return hr;
    }
    if (clear_dirty) dirty_ = false;
    return S_OK;
  }); }

  // ---------------------------------------------------------------- IObjectSafety
  // Safe for scripting (its automation interface) and for initialisation
  // (its persistence interfaces) when a host asks for it: an untrusted caller
  // may show local pages and nothing more (see SetInterfaceSafetyOptions).
  HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid, DWORD* supported,
                                                      DWORD* enabled) override { return guard([&]() -> HRESULT {
    if (!supported || !enabled) return E_POINTER;
    *supported = *enabled = 0;
    // The scripting and persistence interfaces offer the same two options; any other interface
    // gives E_NOINTERFACE.
    const DWORD options = safety_options(riid);
    if (!options) return E_NOINTERFACE;
    *supported = options;
    *enabled = safety_for(riid) & options;
    return S_OK;
  }); }
  HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override { return guard([&]() -> HRESULT {
    const DWORD options = safety_options(riid);
    if (!options) return E_NOINTERFACE;
    // A request to change an option the interface lacks fails and changes nothing.
    if (mask & ~options) return E_FAIL;
    DWORD& safety = safety_for(riid);
    // Only the bits in mask change. Example: with both options set, a mask holding only the
    // untrusted-caller bit and enabled 0 leaves only the untrusted-data bit.
    safety = (safety & ~mask) | (enabled & mask);
    // A caller that is not trusted gets what a page may have: no shares, no
    // devices, and no difference between a missing file and a forbidden one.
    form_.FrameViewer1.Restricted = (safety_script_ & INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0;
    return S_OK;
  }); }

 private:
  // What a host asked of the automation interface, and of the persistence interfaces.
  DWORD& safety_for(REFIID riid) {
    // IDispatch and IFO_Html share the scripting word; the persistence interfaces share the data
    // word.
    return riid == IID_IDispatch || riid == IID_IFO_Html ? safety_script_ : safety_data_;
  }
  static DWORD safety_options(REFIID riid) {
    if (riid == IID_IDispatch || riid == IID_IFO_Html)
      return INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    if (riid == IID_IPersistPropertyBag || riid == IID_IPersistStreamInit || riid == IID_IPersist)
      return INTERFACESAFE_FOR_UNTRUSTED_DATA | INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    return 0;
  }

  // One row per persisted property: the bag name, the DISPID that apply and read use, and the
  // VARIANT type the bag value is converted to.
  struct BagProperty {
    const wchar_t* name;
    DISPID id;
    VARTYPE vt;
  };
  static const std::vector<BagProperty>& bag_properties() {
    // Built once, on first call; the names are the ones a page gives as parameter names.
    static const std::vector<BagProperty> props = {
        {L"Visible", 1, VT_BOOL},          {L"AutoScroll", 2, VT_BOOL},
        {L"AutoSize", 3, VT_BOOL},         {L"AxBorderStyle", 4, VT_I4},
        {L"Caption", DISPID_CAPTION, VT_BSTR}, {L"Color", DISPID_BACKCOLOR, VT_I4},
        {L"KeyPreview", 5, VT_BOOL},       {L"PixelsPerInch", 6, VT_I4},
        {L"PrintScale", 7, VT_I4},         {L"Scaled", 8, VT_BOOL},
        {L"DropTarget", 10, VT_BOOL},      {L"HelpFile", 11, VT_BSTR},
        {L"DoubleBuffered", 12, VT_BOOL},  {L"Enabled", DISPID_ENABLED, VT_BOOL},
        {L"Cursor", 14, VT_I2},            {L"FontName", kFontName, VT_BSTR},
        {L"FontSize", kFontSize, VT_CY},   {L"FontBold", kFontBold, VT_BOOL},
        {L"FontItalic", kFontItalic, VT_BOOL}, {L"FontUnderline", kFontUnderline, VT_BOOL},
        {L"_ExtentX", kExtentX, VT_I4},    {L"_ExtentY", kExtentY, VT_I4},
    };
    return props;
  }
  // Identifiers of the stored values that are not members of IFO_Html.
  static constexpr DISPID kFontName = 1001, kFontSize = 1002, kFontBold = 1003, kFontItalic = 1004,
                          kFontUnderline = 1005, kExtentX = 1006, kExtentY = 1007;

  // Sets one stored value through the member that sets it, so every check applies.
  HRESULT apply(DISPID id, const VARIANT& v) {
    // Each case calls the public setter, so a bad value returns that setter's failure along with
    // its error information.
    switch (id) {
      case 1: return put_Visible(V_BOOL(&v));
      case 2: return put_AutoScroll(V_BOOL(&v));
      case 3: return put_AutoSize(V_BOOL(&v));
      case 4: return put_AxBorderStyle(TxActiveFormBorderStyle(V_I4(&v)));
      case DISPID_CAPTION: return put_Caption(V_BSTR(&v));
      case DISPID_BACKCOLOR: return put_Color(OLE_COLOR(V_I4(&v)));
      case 5: return put_KeyPreview(V_BOOL(&v));
      case 6: return put_PixelsPerInch(V_I4(&v));
      case 7: return put_PrintScale(TxPrintScale(V_I4(&v)));
      case 8: return put_Scaled(V_BOOL(&v));
      case 10: return put_DropTarget(V_BOOL(&v));
      case 11: return put_HelpFile(V_BSTR(&v));
      case 12: return put_DoubleBuffered(V_BOOL(&v));
      case DISPID_ENABLED: return put_Enabled(V_BOOL(&v));
      case 14: return put_Cursor(V_I2(&v));
      case kFontName: return font_ ? font_->put_Name(V_BSTR(&v)) : E_FAIL;
      case kFontSize:
        // CY carries four decimal places, as in the constructor's 80000 for 8 points, so the
        // accepted sizes run from just above 0 up to 1638 points.
        if (V_CY(&v).int64 <= 0 || V_CY(&v).int64 > 16380000) return E_INVALIDARG;
        return font_ ? font_->put_Size(V_CY(&v)) : E_FAIL;
      case kFontBold: return font_ ? font_->put_Bold(V_BOOL(&v) != 0) : E_FAIL;
      case kFontItalic: return font_ ? font_->put_Italic(V_BOOL(&v) != 0) : E_FAIL;
      case kFontUnderline: return font_ ? font_->put_Underline(V_BOOL(&v) != 0) : E_FAIL;
      case kExtentX:
      case kExtentY: {
        SIZEL ext = extent_;
        (id == kExtentX ? ext.cx : ext.cy) = V_I4(&v);
        return SetExtent(DVASPECT_CONTENT, &ext);
      }
      default: return E_INVALIDARG;
    }
  }
  // Reads one stored value.
  HRESULT read(DISPID id, VARIANT& v) {
    // v starts empty, so a failing case leaves nothing to clear.
    VariantInit(&v);
    BOOL b = FALSE;
    switch (id) {
      case kFontName:
        V_VT(&v) = VT_BSTR;
        // The BSTR from get_Name belongs to v; Save frees it with VariantClear.
        return font_ ? font_->get_Name(&V_BSTR(&v)) : E_FAIL;
      case kFontSize:
        V_VT(&v) = VT_CY;
        return font_ ? font_->get_Size(&V_CY(&v)) : E_FAIL;
      case kFontBold:
      case kFontItalic:
      case kFontUnderline: {
        if (!font_) return E_FAIL;
        // The three styles share one path; strikethrough has no bag entry.
        const HRESULT hr = id == kFontBold ? font_->get_Bold(&b)
                           : id == kFontItalic ? font_->get_Italic(&b) : font_->get_Underline(&b);
        V_VT(&v) = VT_BOOL;
        V_BOOL(&v) = vbool(b != 0);
        return hr;
      }
      case kExtentX:
      case kExtentY:
        V_VT(&v) = VT_I4;
        V_I4(&v) = id == kExtentX ? extent_.cx : extent_.cy;
        return S_OK;
      default: {
        // Every other DISPID is an IFO_Html property, read through the type information's Invoke
        // as a property get with no arguments.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        HRESULT hr = typeinfo();
        if (FAILED(hr)) return hr;
        return info_->Invoke(static_cast<IFO_Html*>(this), id, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
      }
    }
  }

  HRESULT typeinfo() {
    if (info_) return S_OK;
    return load_typeinfo(IID_IFO_Html, &info_);
  }

  HRESULT get_extent(DWORD aspect, LPSIZEL size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
  }

  HRESULT get(VARIANT_BOOL* out, bool value) {
    if (!out) return bad_pointer();
    *out = vbool(value);
    return S_OK;
  }
  HRESULT set(bool& field, VARIANT_BOOL v) {
    field = v != 0;  // any non-zero value is true
    dirty_ = true;
    return S_OK;
  }
  HRESULT get_string(BSTR* out, const std::wstring& value) {
    if (!out) return bad_pointer();
    *out = SysAllocStringLen(value.data(), UINT(value.size()));
    // A null result from SysAllocStringLen means failure; an empty string still allocates a
    // zero-length BSTR.
    return *out ? S_OK : fail(L"Out of memory", E_OUTOFMEMORY);
  }
  HRESULT assign_font(IFontDisp* v) {
    if (!v) return bad_pointer();
    IFont* src = nullptr;
    // A font object without IFont fails with error information and leaves the control's font
    // unchanged.
    if (FAILED(v->QueryInterface(IID_IFont, reinterpret_cast<void**>(&src))))
      return fail(L"Invalid font object", E_INVALIDARG);
    // The form's font takes the given font's attributes; it stays the form's own object.
    BSTR name = nullptr;
    CY size{};
    BOOL bold = FALSE, italic = FALSE, under = FALSE, strike = FALSE;
    SHORT charset = DEFAULT_CHARSET;
    // Getter results are not checked; any value the source cannot give keeps its default from
    // above.
    src->get_Name(&name);
    src->get_Size(&size);
    src->get_Bold(&bold);
    src->get_Italic(&italic);
    src->get_Underline(&under);
    src->get_Strikethrough(&strike);
    src->get_Charset(&charset);
    src->Release();
    if (font_) {
      // A source with no name leaves the current face.
      if (name) font_->put_Name(name);
      font_->put_Size(size);
      font_->put_Bold(bold);
      font_->put_Italic(italic);
      font_->put_Underline(under);
      font_->put_Strikethrough(strike);
      font_->put_Charset(charset);
    }
    SysFreeString(name);
    changed();
    return S_OK;
  }

  void changed() {
    // Marks the control dirty, repaints the form and viewer, and tells the view advise sink about
    // the content aspect.
    dirty_ = true;
    form_.Invalidate();
    if (view_sink_) view_sink_->OnViewChange(DVASPECT_CONTENT, -1);
  }

  // Invokes an event on the connected sink; nothing while none is connected or
  // while the container has frozen events.
  void fire(DISPID id, VARIANT* args = nullptr, UINT count = 0) {
    IDispatch* sink = events_.sink();
    if (!sink || frozen_ > 0) return;
    // The sink is held across the call, so an Unadvise from inside the event handler does not free
    // it mid-call.
    sink->AddRef();
    DISPPARAMS dp{args, nullptr, count, 0};
    // The result and any exception record are ignored; a failing handler does not affect the
    // control.
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
    sink->Release();
  }

  void KeyPressEvent(wchar_t& key) {
    // Checked here too, so no VARIANT is built when fire would drop the event.
    if (!events_.sink() || frozen_ > 0) return;
    SHORT value = SHORT(key);
    VARIANT arg;
    VariantInit(&arg);
    // Passed by reference, so the handler can write a new key code into value.
    V_VT(&arg) = VT_I2 | VT_BYREF;
    V_I2REF(&arg) = &value;
    fire(kOnKeyPress, &arg, 1);
    key = wchar_t(USHORT(value));  // the sink may change the key or cancel it with 0
  }

  HRESULT activate(bool ui) {
    // Activation needs a client site, set by SetClientSite or by DoVerb.
    if (!client_site_) return E_UNEXPECTED;
    if (!inplace_site_) {
      IOleInPlaceSite* site = nullptr;
      if (FAILED(client_site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site))))
        return E_NOINTERFACE;
      // Only S_OK allows activation; S_FALSE from the site counts as a refusal.
      if (site->CanInPlaceActivate() != S_OK) {
        site->Release();
        return E_FAIL;
      }
      // The site is kept only after it agrees; its reference from QueryInterface becomes
      // inplace_site_.
      site->OnInPlaceActivate();
      inplace_site_ = site;
    }
    if (!form_.hwnd()) {
      HWND parent = nullptr;
      // The form's window is a child of the site's window, which must exist.
      if (FAILED(inplace_site_->GetWindow(&parent)) || !parent) return E_FAIL;
      IOleInPlaceFrame* frame = nullptr;
      IOleInPlaceUIWindow* doc = nullptr;
      RECT pos{0, 0, form_.Width, form_.Height}, clip = pos;
      OLEINPLACEFRAMEINFO info{};
      info.cb = sizeof info;
      // pos and clip start as the form's own size in case the site leaves them unset; the document
      // window is not used and is released at once.
      inplace_site_->GetWindowContext(&frame, &doc, &pos, &clip, &info);
      if (doc) doc->Release();
      // A frame kept from an earlier activation is replaced.
      if (frame_) frame_->Release();
      frame_ = frame;
      // The form takes the size the site gives before the window exists, so Layout and painting
      // use it.
      form_.Width = pos.right - pos.left;
      form_.Height = pos.bottom - pos.top;
      if (!form_.create_window(parent, pos)) return E_FAIL;
    } else if (form_.Visible) {
      // An existing window may have been hidden by OLEIVERB_HIDE; it comes back only when Visible
      // allows.
      ShowWindow(form_.hwnd(), SW_SHOWNA);
    }
    if (ui && !ui_active_) {
      ui_active_ = true;
      inplace_site_->OnUIActivate();
      // A frame that in-place activation did not provide is asked for again here.
      if (!frame_) {
        IOleInPlaceUIWindow* doc = nullptr;
        RECT pos, clip;
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        inplace_site_->GetWindowContext(&frame_, &doc, &pos, &clip, &info);
        if (doc) doc->Release();
      }
      // Registers the control as the frame's active object, so the frame sends it its activation
      // and accelerator calls.
      if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
      // The focus goes to the viewer when it is showing a page, otherwise to the form; a disabled
      // form takes no focus.
      if (form_.Enabled)
        SetFocus(form_.FrameViewer1.Visible() && form_.FrameViewer1.hwnd() ? form_.FrameViewer1.hwnd()
                                                                           : form_.hwnd());
      // OnActivate fires last, once the site and the frame know.
      form_.SetActive(true);
    }
    return S_OK;
  }

  void release_site() {
    // Drops the references without telling the site; only the destructor calls this, after
    // destroy_window.
    if (frame_) {
      frame_->Release();
      frame_ = nullptr;
    }
    if (inplace_site_) {
      inplace_site_->Release();
      inplace_site_ = nullptr;
    }
  }

  // Starts at 1 for the creator's reference, which create_control drops after QueryInterface.
  LONG refs_ = 1;
  TFO_Html form_;
  EventConnection events_;
  ITypeInfo* info_ = nullptr;
  IFont* font_ = nullptr;
  IOleClientSite* client_site_ = nullptr;
  IOleInPlaceSite* inplace_site_ = nullptr;
  IOleInPlaceFrame* frame_ = nullptr;
  IOleAdviseHolder* advise_holder_ = nullptr;
  IAdviseSink* view_sink_ = nullptr;
  DWORD view_aspects_ = 0, view_flags_ = 0;
  // Default size of 696 by 480 pixels, stored as 18415 by 12700 HIMETRIC.
  SIZEL extent_{pixels_to_himetric(696), pixels_to_himetric(480)};
  bool ui_active_ = false;
  bool dirty_ = false;
  // The options a host enabled: one word for scripting, one for persistence.
  DWORD safety_script_ = 0, safety_data_ = 0;
  // Depth of FreezeEvents calls not yet thawed.
  int frozen_ = 0;
};

}  // namespace

HRESULT create_control(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Construction runs under guard, so an allocation or setup exception becomes a failed result
  // instead of escaping to the caller.
  return guard([&]() -> HRESULT {
    FO_Html* c = new FO_Html;
    // The new control starts at one reference. QueryInterface adds the caller's, and Release then
    // leaves exactly that one, or destroys the control when the interface is unknown.
    HRESULT hr = c->QueryInterface(riid, out);
    c->Release();
    return hr;
  });
}

}  // namespace folio
