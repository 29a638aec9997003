// The viewer's frames: a frameset page's frames as child viewers, their
// places and borders, their pages, and where a link with a target loads.
#include "frames.h"

#include <algorithm>

namespace folio {
namespace {

void fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A border between frames: a raised bar (light on its left or top edge, dark
// on the other) or a flat one.
void draw_bar(HDC dc, const RECT& r, bool vertical, bool raised) {
  fill(dc, r, GetSysColor(COLOR_3DFACE));
  const int size = vertical ? r.right - r.left : r.bottom - r.top;
  if (!raised || size < 2) return;
  const auto line = [&](int at, COLORREF c) {
    const RECT l = vertical ? RECT{r.left + at, r.top, r.left + at + 1, r.bottom}
                            : RECT{r.left, r.top + at, r.right, r.top + at + 1};
    fill(dc, l, c);
  };
  line(0, GetSysColor(COLOR_3DHILIGHT));
  line(size - 1, GetSysColor(COLOR_3DDKSHADOW));
  if (size >= 4) {
    line(1, GetSysColor(COLOR_3DLIGHT));
    line(size - 2, GetSysColor(COLOR_3DSHADOW));
  }
}

}  // namespace

TFrameViewer* TFrameViewer::top() {
  TFrameViewer* v = this;
  while (v->frame_parent_) v = v->frame_parent_;
  return v;
}

size_t TFrameViewer::FrameCount() const { return frames_ ? frames_->views.size() : 0; }

TFrameViewer* TFrameViewer::FrameAt(size_t i) {
  return frames_ && i < frames_->views.size() ? frames_->views[i].get() : nullptr;
}

TFrameViewer* TFrameViewer::FindFrame(const std::string& name) {
  if (!frames_ || name.empty()) return nullptr;
  for (auto& v : frames_->views)
    if (v && v->Name == name) return v.get();
  for (auto& v : frames_->views)
    if (v)
      if (TFrameViewer* found = v->FindFrame(name)) return found;
  return nullptr;
}

size_t TFrameViewer::frames_below() const {
  if (!frames_) return 0;
  size_t n = 0;
  for (const auto& v : frames_->views)
    if (v) n += 1 + v->frames_below();
  return n;
}

uint64_t TFrameViewer::frame_bytes() const {
  if (!frames_) return 0;
  uint64_t n = 0;
  for (const auto& v : frames_->views)
    if (v) n += v->page_bytes_ + v->frame_bytes();
  return n;
}

TFrameViewer* TFrameViewer::link_destination(const std::string& target) {
  std::string name = target;
  if (name.empty() && doc_) name = html::base_target(*doc_);
  const std::string low = html::ascii_lower(name);
  if (name.empty() || low == "_self") return this;
  if (low == "_parent") return frame_parent_ ? frame_parent_ : this;
  // This viewer opens no windows of its own: a new one (_blank, or a name no
  // frame has) is the whole view, as is the top.
  if (low == "_top" || low == "_blank") return top();
  if (TFrameViewer* named = top()->FindFrame(name)) return named;
  return top();
}

void TFrameViewer::show_message(const std::wstring& text) {
  guarded(
      [&] {
        std::u16string escaped;
        for (wchar_t c : text) {
          if (c == L'&') escaped += u"&amp;";
          else if (c == L'<') escaped += u"&lt;";
          else if (c == L'>') escaped += u"&gt;";
          else escaped += char16_t(c);
        }
        auto doc = std::make_unique<html::Document>(html::parse_text(u"<html><body><p>" + escaped + u"</p></body></html>"));
        if (frames_) {
          for (auto& v : frames_->views)
            if (v) v->destroy_window();
          retired_frames_ = std::move(frames_);
        }
        doc_ = std::move(doc);
        drop_layouts();
        pictures_.clear();
        scroll_ = scroll_x_ = 0;
        if (hwnd_) {
          update_scrollbar();
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
      },
      [](bool) {});
}

std::unique_ptr<FramePanes> TFrameViewer::prepare_frames(const html::Document& doc) {
  html::Frameset fs;
  if (!html::find_frameset(doc, fs)) return nullptr;
  auto panes = std::make_unique<FramePanes>();
  panes->set = std::move(fs);
  panes->doc = &doc;
  html::arrange_frameset(panes->set, 0, 0, 1000, 1000, panes->boxes, panes->borders, panes->max_frames);
  panes->views.resize(panes->boxes.size());
  for (size_t i = 0; i < panes->boxes.size(); ++i) {
    const html::Frame* f = panes->boxes[i].frame;
    if (!f) continue;
    auto v = std::make_unique<TFrameViewer>();
    v->frame_parent_ = this;
    v->frame_depth_ = frame_depth_ + 1;
    v->Name = f->name;
    v->Scrolling = int(f->scrolling);
    v->MarginWidth = f->margin_width;
    v->MarginHeight = f->margin_height;
    v->DefFontName = DefFontName;
    v->DefPreFontName = DefPreFontName;
    v->NoSelect = NoSelect;
    v->NoBorder = true;
    v->OnKeyPress = OnKeyPress;
    v->owner = owner;
    v->visible_ = true;
    panes->views[i] = std::move(v);
  }
  return panes;
}

void TFrameViewer::load_frames(std::unique_ptr<FramePanes> panes) {
  // The frames of the page before go. Their objects stay until the next page:
  // the link that replaced them may be running in one of them.
  retired_frames_.reset();
  const bool had_frames = frames_ != nullptr;
  if (frames_) {
    for (auto& v : frames_->views)
      if (v) v->destroy_window();
    retired_frames_ = std::move(frames_);
  }
  if (!panes) {
    if (had_frames && hwnd_) {
      guarded([&] { update_scrollbar(); }, [](bool) {});
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
    return;
  }
  if (frame_depth_ >= kMaxFrameDepth) {
    guarded([&] { show_message(L"Frames nested too deeply: " + file_); }, [](bool) {});
    return;
  }
  TFrameViewer* root = top();
  const size_t used = root->frames_below();
  if (used >= kMaxFrames) {
    guarded([&] { show_message(L"Too many frames: " + file_); }, [](bool) {});
    return;
  }
  // The frames past what the view may still hold are not made.
  panes->max_frames = kMaxFrames - used;
  if (panes->views.size() > panes->max_frames) {
    panes->views.resize(panes->max_frames);
    panes->boxes.resize(panes->max_frames);
  }
  frames_ = std::move(panes);
  scroll_ = scroll_x_ = 0;
  // A frame with no room for its window stays without one; it is made when
  // the frames are placed again.
  guarded(
      [&] {
        if (hwnd_)
          update_scrollbar();  // places the frames and makes their windows
        else
          arrange_frames();
      },
      [](bool) {});
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  // Each frame's page, relative to this page's folder. A frame that cannot
  // show its page shows why, in its own place.
  const size_t slash = file_.find_last_of(L"\\/");
  for (size_t i = 0; frames_ && i < frames_->views.size() && i < frames_->boxes.size(); ++i) {
    TFrameViewer* v = frames_->views[i].get();
    if (!v || !frames_->boxes[i].frame) continue;
    const html::Frame& frame = *frames_->boxes[i].frame;
    if (frame.src.empty()) continue;  // an empty frame
    guarded(
        [&] {
          std::wstring path, error;
          std::string fragment;
          HRESULT hr = E_FAIL;
          if (!url_to_path(frame.src, path, fragment)) {
            error = L"Can't locate file: " + widen(frame.src, CP_UTF8);
          } else {
            if (path.empty()) path = file_;  // "#name" alone: this page
            const bool absolute = path.size() > 1 && (path[1] == L':' || path[0] == L'\\');
            if (!absolute && slash != std::wstring::npos) path = file_.substr(0, slash + 1) + path;
            // No share or device is asked for anything on an untrusted caller's behalf.
            WIN32_FILE_ATTRIBUTE_DATA data{};
            const bool may_ask = !(root->Restricted && is_unc_or_device(path));
            const uint64_t bytes = may_ask && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)
                                       ? (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow
                                       : 0;
            if (!fragment.empty()) path += L"#" + widen(fragment, CP_UTF8);
            v->Restricted = root->Restricted;
            if (bytes > 0 && root->frame_bytes() + bytes > kMaxFrameBytes) {
              // Refused as LoadFromFile refuses a page too large to read; an
              // untrusted caller learns no more than that the file is missing.
              error = (root->Restricted ? L"Can't locate file: " : L"File too large: ") + path;
            } else {
              hr = v->LoadFromFile(path, error);
              if (SUCCEEDED(hr)) v->page_bytes_ = bytes;
            }
          }
          if (FAILED(hr)) v->show_message(error);
        },
        [&](bool) { guarded([&] { v->show_message(L"Out of memory"); }, [](bool) {}); });
  }
}

void TFrameViewer::arrange_frames() {
  if (!frames_) return;
  RECT rc{0, 0, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  FramePanes& f = *frames_;
  f.boxes.clear();
  f.borders.clear();
  html::arrange_frameset(f.set, 0, 0, std::max(0L, rc.right), std::max(0L, rc.bottom), f.boxes, f.borders,
                         f.max_frames);
  for (size_t i = 0; i < f.views.size() && i < f.boxes.size(); ++i) {
    TFrameViewer* v = f.views[i].get();
    if (!v) continue;
    const html::FrameBox& b = f.boxes[i];
    const RECT r{b.x, b.y, b.x + b.w, b.y + b.h};
    if (hwnd_ && !v->hwnd_) {
      v->create_window(hwnd_, r);
    } else if (v->hwnd_) {
      if (!EqualRect(&r, &v->bounds_)) v->SetBounds(r);
    } else {
      v->bounds_ = r;
      v->arrange_frames();
    }
  }
}

void TFrameViewer::paint_frames(HDC dc, const RECT& area) {
  const FramePanes& f = *frames_;
  const int w = area.right - area.left, h = area.bottom - area.top;
  RECT client{0, 0, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top};
  if (hwnd_) GetClientRect(hwnd_, &client);
  // The frames as the window places them; a drawing of another size places them anew.
  const bool as_window = client.right == w && client.bottom == h && f.boxes.size() == f.views.size();
  std::vector<html::FrameBox> boxes;
  std::vector<html::BorderBox> borders;
  if (!as_window) html::arrange_frameset(f.set, 0, 0, w, h, boxes, borders, f.max_frames);
  const auto& bx = as_window ? f.boxes : boxes;
  const auto& bd = as_window ? f.borders : borders;
  fill(dc, area, GetSysColor(COLOR_3DFACE));
  for (bool vertical : {false, true})
    for (const html::BorderBox& b : bd)
      if (b.vertical == vertical)
        draw_bar(dc, RECT{area.left + b.x, area.top + b.y, area.left + b.x + b.w, area.top + b.y + b.h}, b.vertical,
                 b.raised);
  for (size_t i = 0; i < bx.size(); ++i) {
    RECT r{area.left + bx[i].x, area.top + bx[i].y, area.left + bx[i].x + bx[i].w, area.top + bx[i].y + bx[i].h};
    TFrameViewer* v = i < f.views.size() ? f.views[i].get() : nullptr;
    if (!v) {
      fill(dc, r, GetSysColor(COLOR_WINDOW));
      continue;
    }
    // A frame's scroll bars are its window's: its page fills the rest.
    RECT inside;
    if (as_window && v->hwnd_ && GetClientRect(v->hwnd_, &inside)) {
      r.right = std::min(r.right, r.left + inside.right);
      r.bottom = std::min(r.bottom, r.top + inside.bottom);
    }
    v->Paint(dc, r);
  }
}

void TFrameViewer::focus_frame() {
  for (auto& v : frames_->views)
    if (v && v->hwnd_) {
      SetFocus(v->hwnd_);
      return;
    }
}

bool TFrameViewer::frames_scroll_to_anchor(const std::string& name) {
  // The first frame, in document order, that holds the anchor.
  for (auto& v : frames_->views)
    if (v && v->ScrollToAnchor(name)) return true;
  return false;
}

}  // namespace folio
