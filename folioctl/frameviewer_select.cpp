// TFrameViewer's text selection: the mouse (drag with auto-scroll, double
// click for a word, shift+click to extend), the keys (Ctrl+A, Ctrl+C,
// Ctrl+Insert, Escape), painting the selected text in the system's highlight
// colours, and copying it to the clipboard as Unicode text.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frameviewer.h"

namespace folio {

namespace {

constexpr UINT_PTR kAutoScrollTimer = 0x5E1;

const wchar_t* text_of(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }

}  // namespace

int TFrameViewer::view_width() const {
  RECT rc;
  if (hwnd_ && GetClientRect(hwnd_, &rc)) return rc.right;
  return bounds_.right - bounds_.left;
}

// The selection in `lay`, laid out at `width`: its places come from their
// offsets in the page's text when the layout is another width's.
bool TFrameViewer::selection_in(const html::Layout& lay, int width, html::TextPos& from, html::TextPos& to) {
  if (!selection_.active() || NoSelect) return false;
  // Blocks laid out ahead around the view after a width change are numbered
  // from their own first block: the selection shows once the layout from the
  // top reaches them.
  if (ahead_ && &lay == &ahead_->layout()) return false;
  const html::LayoutJob* job = window_job();
  if (selection_.width != width && job && &lay == &job->layout() && !job->done()) {
    // Still being laid out: places from the offsets, kept once it is whole.
    const html::TextPos a = html::position_at(lay, selection_.anchor_at);
    const html::TextPos c = html::position_at(lay, mouse_.caret_stale ? selection_.anchor_at : selection_.caret_at);
    from = c < a ? c : a;
    to = c < a ? a : c;
    return from != to;
  }
  if (selection_.width != width) {
    if (mouse_.caret_stale) selection_.caret_at = selection_.anchor_at;
    mouse_.caret_stale = false;
    selection_.anchor = html::position_at(lay, selection_.anchor_at);
    selection_.caret = html::position_at(lay, selection_.caret_at);
    selection_.width = width;
  }
  from = selection_.from();
  to = selection_.to();
  return from != to;
}

void TFrameViewer::paint_selected(HDC dc, const html::Layout& lay, size_t item, size_t a, size_t b,
                                  const html::TextPos& to, int ox, int oy) {
  const html::Item& it = lay.items[item];
  const std::u16string_view s = it.str;
  const int x0 = it.x + (a ? fonts_.width(*it.font, s.substr(0, a)) : 0);
  const int x1 = it.x + fonts_.width(*it.font, s.substr(0, b));
  const int bottom = it.y + fonts_.descent(*it.font);
  RECT r{x0 + ox, bottom - std::max(1, it.h) + oy, x1 + ox, bottom + oy};
  FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  // The space to a selected piece further along the same line is selected too.
  if (b == s.size() && item < to.item && item + 1 < lay.items.size()) {
    const html::Item& next = lay.items[item + 1];
    if (next.kind == html::Item::text && next.before == html::Item::kSpace && next.x >= x1 &&
        next.y - next.h < it.y && next.y > it.y - it.h) {
      RECT gap{x1 + ox, r.top, next.x + ox, r.bottom};
      FillRect(dc, &gap, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
  // The whole piece again in the highlight's text colour, inside the highlight only.
  const int save = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  std::vector<INT> dx;
  if (fonts_.advances(*it.font, s, dx))
    ExtTextOutW(dc, it.x + ox, it.y + oy, 0, nullptr, text_of(s), UINT(s.size()), dx.data());
  else
    TextOutW(dc, it.x + ox, it.y + oy, text_of(s), int(s.size()));
  RestoreDC(dc, save);
}

void TFrameViewer::SelectAll() {
  if (NoSelect || !doc_) return;
  const int w = view_width();
  const html::Layout& lay = layout_for(w);
  html::TextPos a, b;
  if (!html::text_start(lay, a) || !html::text_end(lay, b)) return;
  selection_.anchor = a;
  selection_.caret = b;
  selection_.width = w;
  selection_.anchor_at = 0;
  selection_.caret_at = html::text_offset(lay, b);
  mouse_.caret_stale = false;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TFrameViewer::ClearSelection() {
  const bool shown = !selection_.empty();
  selection_ = html::Selection();
  mouse_.caret_stale = false;
  if (shown && hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

std::wstring TFrameViewer::SelText() {
  if (!doc_) return {};
  const int w = view_width();
  const html::Layout& lay = layout_for(w);
  html::TextPos from, to;
  if (!selection_in(lay, w, from, to)) return {};
  const std::u16string text = html::copy_text(lay, from, to);
  return std::wstring(text_of(text), text.size());
}

bool TFrameViewer::CopyToClipboard() {
  const std::wstring text = SelText();
  if (text.empty()) return false;  // the clipboard keeps what it holds
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (!mem) return false;
  if (void* p = GlobalLock(mem)) {
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
  } else {
    GlobalFree(mem);
    return false;
  }
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int tries = 0; tries < 10 && !(open = OpenClipboard(hwnd_) != 0); ++tries) Sleep(10);
  if (!open) {
    GlobalFree(mem);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(mem);  // the clipboard owns it only when it took it
  return ok;
}

// Characters after the form's key-press hook: Ctrl+A (1) selects all,
// Ctrl+C (3) copies, Escape clears. A key the host cancelled never gets here.
bool TFrameViewer::select_key(wchar_t key) {
  if (NoSelect) return false;
  switch (key) {
    case 1: SelectAll(); return true;
    case 3: CopyToClipboard(); return true;
    case 27: ClearSelection(); return true;
    default: return false;
  }
}

// Moves the caret to the place nearest to a client point.
void TFrameViewer::drag_to(POINT pt) {
  const int w = view_width();
  const html::Layout& lay = layout_for(w);
  html::TextPos p;
  if (!selection_.active() || !html::hit_test(lay, fonts_, pt.x + scroll_x_, pt.y + scroll_, p)) return;
  if (selection_.width != w) {  // laid out anew while dragging: the anchor follows
    html::TextPos from, to;
    selection_in(lay, w, from, to);
  }
  if (p == selection_.caret) return;
  selection_.caret = p;
  selection_.width = w;
  mouse_.caret_stale = true;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// The mouse's part in selecting. True when the message is handled; false lets
// the viewer handle it as before (focus on a press, a link on a click).
bool TFrameViewer::select_message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = 0;
  HWND h = hwnd_;
  switch (msg) {
    case WM_LBUTTONDOWN: {
      if (NoSelect || !doc_ || !input_allowed()) return false;
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      mouse_.down = true;
      mouse_.moved = false;
      mouse_.words = false;
      mouse_.at = mouse_.last = pt;
      SetCapture(h);
      if ((wp & MK_SHIFT) && selection_.active()) {
        // Shift+click moves the selection's far end here.
        mouse_.moved = true;
        drag_to(pt);
      } else {
        const int w = view_width();
        const html::Layout& lay = layout_for(w);
        const bool shown = !selection_.empty();
        selection_ = html::Selection();
        html::TextPos p;
        if (html::hit_test(lay, fonts_, pt.x + scroll_x_, pt.y + scroll_, p)) {
          selection_.anchor = selection_.caret = p;
          selection_.width = w;
          selection_.anchor_at = selection_.caret_at = html::text_offset(lay, p);
        }
        mouse_.caret_stale = false;
        if (shown) InvalidateRect(h, nullptr, FALSE);
      }
      return false;  // the viewer takes the focus as before
    }
    case WM_LBUTTONDBLCLK: {
      if (NoSelect || !doc_ || !input_allowed()) return false;
      const int w = view_width();
      const html::Layout& lay = layout_for(w);
      html::TextPos p, from, to;
      if (html::hit_test(lay, fonts_, GET_X_LPARAM(lp) + scroll_x_, GET_Y_LPARAM(lp) + scroll_, p)) {
        html::word_at(lay, p, from, to);
        selection_.anchor = from;
        selection_.caret = to;
        selection_.width = w;
        selection_.anchor_at = html::text_offset(lay, from);
        selection_.caret_at = html::text_offset(lay, to);
        mouse_.caret_stale = false;
        InvalidateRect(h, nullptr, FALSE);
      }
      mouse_.words = true;
      SetFocus(h);
      return true;
    }
    case WM_MOUSEMOVE: {
      if (!mouse_.down) return false;
      const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      mouse_.last = pt;
      if (!mouse_.moved && std::abs(pt.x - mouse_.at.x) <= GetSystemMetrics(SM_CXDRAG) &&
          std::abs(pt.y - mouse_.at.y) <= GetSystemMetrics(SM_CYDRAG))
        return true;  // still a click
      mouse_.moved = true;
      drag_to(pt);
      // Past an edge the page scrolls while the button is held.
      RECT rc;
      GetClientRect(h, &rc);
      if (pt.y < 0 || pt.y >= rc.bottom || pt.x < 0 || pt.x >= rc.right)
        SetTimer(h, kAutoScrollTimer, 50, nullptr);
      else
        KillTimer(h, kAutoScrollTimer);
      return true;
    }
    case WM_TIMER: {
      if (wp != kAutoScrollTimer) return false;
      if (!mouse_.down) {
        KillTimer(h, kAutoScrollTimer);
        return true;
      }
      RECT rc;
      GetClientRect(h, &rc);
      const POINT pt = mouse_.last;
      // The further past the edge, the faster, up to half a page a step.
      const auto step = [](int past, int limit) { return std::clamp(past, -limit, limit); };
      const int dy = pt.y < 0 ? pt.y : pt.y >= rc.bottom ? pt.y - rc.bottom + 1 : 0;
      const int dx = pt.x < 0 ? pt.x : pt.x >= rc.right ? pt.x - rc.right + 1 : 0;
      if (dy) ScrollTo(scroll_ + step(dy, std::max(16, page() / 2)));
      if (dx) ScrollToX(scroll_x_ + step(dx, std::max(16, int(rc.right) / 2)));
      drag_to(pt);
      return true;
    }
    case WM_LBUTTONUP: {
      if (mouse_.words) {  // the end of a double click
        mouse_.words = false;
        return true;
      }
      if (!mouse_.down) return false;
      mouse_.down = false;
      KillTimer(h, kAutoScrollTimer);
      if (GetCapture() == h) ReleaseCapture();
      if (mouse_.moved) {
        // A drag selected: its end gets its place in the text; no link is followed.
        if (mouse_.caret_stale && selection_.width == view_width())
          selection_.caret_at = html::text_offset(layout_for(selection_.width), selection_.caret);
        mouse_.caret_stale = false;
        return true;
      }
      // A click: the press cleared the selection and left its start here for
      // a shift+click; a link is followed as before.
      return false;
    }
    case WM_CAPTURECHANGED:
      if (mouse_.down && HWND(lp) != h) {
        mouse_.down = false;
        KillTimer(h, kAutoScrollTimer);
        if (mouse_.caret_stale && selection_.width == view_width())
          selection_.caret_at = html::text_offset(layout_for(selection_.width), selection_.caret);
        mouse_.caret_stale = false;
      }
      return false;
    case WM_KEYDOWN:
      // Ctrl+Insert makes no character: it copies here. Ctrl+C and Ctrl+A
      // come as characters, after the form's key-press hook.
      if (wp == VK_INSERT && GetKeyState(VK_CONTROL) < 0 && !NoSelect && input_allowed()) {
        CopyToClipboard();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace folio
