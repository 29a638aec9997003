// TFrameViewer: the HTML view the control's form holds. A child window with a
// vertical scroll bar that shows one document laid out by the html engine and
// painted with GDI. It keeps no navigation history.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "html.h"
#include "selection.h"

namespace folio {

// Runs f and turns anything it throws into fallback(out_of_memory): nothing
// thrown leaves a COM method, a window procedure, a paint or a callback.
template <class F, class Fallback>
auto guarded(F&& f, Fallback&& fallback) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return fallback(true);
  } catch (...) {
    return fallback(false);
  }
}

// Where a file name leads: a UNC share or a device (\\server\share, \\.\,
// \\?\, "CON", "COM1", ...), which an untrusted page or caller may not open.
bool is_unc_or_device(const std::wstring& path);
// The local file a link or picture URL names: "file:" URLs, %-escapes (as
// UTF-8), a "?query" dropped, "#fragment" returned apart. False for URLs of
// other schemes ("http:", "mailto:").
bool url_to_path(const std::string& url, std::wstring& path, std::string& fragment);
// The "\\server\share\" a UNC path starts with (lower case); empty for others.
std::wstring share_of(const std::wstring& path);

// Decoded pictures for <img>, read with the system's imaging component (WIC)
// and kept per file; a picture that cannot be read is remembered as such.
class Pictures {
 public:
  ~Pictures();
  void clear();
  // Natural size of the picture in `file`; false when it cannot be read.
  bool size(const std::wstring& file, int& w, int& h);
  // Draws the picture scaled to r; false when it cannot be read.
  bool draw(HDC dc, const std::wstring& file, const RECT& r);

 private:
  struct Picture {
    bool ok = false;
    int w = 0, h = 0;
    std::vector<uint8_t> bgra;  // premultiplied, top-down, natural size
    HBITMAP scaled = nullptr;   // the last size it was drawn at
    int sw = 0, sh = 0;
  };
  Picture& get(const std::wstring& file);
  std::map<std::wstring, Picture> cache_;
};

// Measures and paints text with GDI fonts, one font object per description.
// Widths add up cached advance widths of the characters, as GDI itself does.
class GdiFonts : public html::Measurer {
 public:
  GdiFonts();
  ~GdiFonts() override;
  HFONT font(const html::FontDesc& desc);
  int width(const html::FontDesc& font, std::u16string_view text) override;
  int ascent(const html::FontDesc& font) override;
  int descent(const html::FontDesc& font) override;
  bool image_size(const std::string& src, int& w, int& h) override;
  // Each character's advance, as width() adds them up; false (and nothing) for
  // text beyond the basic plane, which GDI spaces itself.
  bool advances(const html::FontDesc& font, std::u16string_view text, std::vector<INT>& dx);

  // Resolves an <img> source against the document's folder; empty when it is not a local file.
  std::function<std::wstring(const std::string& src)> resolve;
  Pictures* pictures = nullptr;

 private:
  struct Metrics {
    HFONT font;
    int ascent, descent;
    int extra;  // room left after slanted text
    std::unique_ptr<int[]> advance[256];  // per block of 256 characters, filled when first used
  };
  Metrics& get(const html::FontDesc& desc);
  bool installed(const std::wstring& face);
  std::map<std::wstring, bool> installed_;
  const int* block(Metrics& m, unsigned hi);
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  std::map<html::FontDesc, Metrics> cache_;
  const html::FontDesc* last_desc_ = nullptr;
  Metrics* last_ = nullptr;
};

struct FramePanes;

class TFrameViewer {
 public:
  TFrameViewer();
  ~TFrameViewer();
  TFrameViewer(const TFrameViewer&) = delete;
  TFrameViewer& operator=(const TFrameViewer&) = delete;

  // Design settings of the form's viewer.
  std::string DefFontName = "Times New Roman";
  std::string DefPreFontName = "Courier New";
  int HistoryMaxCount = 0;  // no back or forward
  bool NoSelect = false;
  bool NoBorder = true;     // fvNoBorder
  int Cursor = 2;
  int TabOrder = 0;
  int PrintMarginLeft = 2, PrintMarginRight = 2, PrintMarginTop = 2, PrintMarginBottom = 2;

  // Creates the (hidden) child window; the document survives window changes.
  bool create_window(HWND parent, const RECT& bounds);
  void destroy_window();
  HWND hwnd() const { return hwnd_; }

  // Loads the named file; a "#name" part scrolls to that anchor. On failure the
  // shown document stays, `error` says why ("Can't locate file: NAME") and the
  // result is E_FAIL, or E_OUTOFMEMORY when the new page did not fit in memory.
  HRESULT LoadFromFile(const std::wstring& name, std::wstring& error);

  // Set while the caller is not trusted (a page script): no UNC share or device
  // is opened for a page or a link, and a file that may not be opened gets
  // the same error as a missing one.
  bool Restricted = false;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void SetBounds(const RECT& r);
  RECT Bounds() const { return bounds_; }

  // Paints the document's visible part into dc at `area` (for drawing without a window too).
  void Paint(HDC dc, const RECT& area);

  int ScrollPos() const { return scroll_; }
  int DocumentHeight();
  bool ScrollToAnchor(const std::string& name);
  void ScrollTo(int y);
  void ScrollToX(int x);
  int ScrollX() const { return scroll_x_; }
  const std::wstring& CurrentFile() const { return file_; }
  bool HasDocument() const { return doc_ != nullptr; }
  size_t HistoryCount() const { return 0; }  // HistoryMaxCount 0: nothing is kept

  // Called for every character typed in the viewer before it acts on it; the
  // hook may change the key or set it to 0 to cancel it.
  void (*OnKeyPress)(void* owner, wchar_t& key) = nullptr;
  void* owner = nullptr;

  // The selection (NoSelect False: the mouse and Ctrl+A select, Ctrl+C and
  // Ctrl+Insert copy, Escape or a click clears; a new page clears it).
  void SelectAll();
  void ClearSelection();
  std::wstring SelText();   // the selected text, as it is copied
  bool CopyToClipboard();   // as Unicode text; false with nothing selected

  // Handles a character as the viewer does after the form's key-press hook.
  void KeyPressed(wchar_t key);

  // Frames. A frameset page divides the view among child viewers, one per
  // frame, each with its own document, scroll bars and frames.
  std::string Name;   // the frame's name, which links target
  int Scrolling = 0;  // as html::Frame::Scrolling: auto, yes (bars always), no (never)
  int MarginWidth = -1, MarginHeight = -1;  // the page's margins; -1: the layout's own
  bool HasFrames() const { return frames_ != nullptr; }
  size_t FrameCount() const;            // the frames of this view's page, nested ones not counted
  TFrameViewer* FrameAt(size_t i);      // null for a cell no <frame> fills
  TFrameViewer* FindFrame(const std::string& name);  // this view's frames and theirs, in order
  TFrameViewer* FrameParent() const { return frame_parent_; }

 private:
  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  const html::Layout& layout_for(int width);
  // The window's layout at `width`, made a few blocks at a time on a long page.
  struct Mark {  // the text at the top of the view
    const char16_t* text = nullptr;
    int offset = 0;     // the scroll position less the top of its line
    size_t block = 0;   // the block that holds it
    int block_offset = 0;
    bool ok = false;
  };
  html::LayoutJob& job_for(int width);
  html::LayoutJob* window_job();
  const html::Layout& view(int width);
  const html::Layout& view_layout();
  Mark mark_at(int y);
  bool find_mark(const html::LayoutJob& job, const Mark& m, int& y);
  int scroll_to_mark(const html::LayoutJob& job, const Mark& m);
  void place_ahead(size_t block, int y, const Mark* keep);
  void cover(int top, int bottom);
  bool catch_up();
  void layout_slice();
  int estimated_height();
  int estimate_y(size_t block);
  html::Settings settings() const;
  void update_scrollbar();
  int full_width() const;  // the client width without a scroll bar
  std::wstring resolve(const std::string& src) const;
  bool picture_allowed(const std::wstring& file) const;
  bool input_allowed() const;
  // Selection (frameviewer_select.cpp).
  int view_width() const;
  bool selection_in(const html::Layout& lay, int width, html::TextPos& from, html::TextPos& to);
  void paint_selected(HDC dc, const html::Layout& lay, size_t item, size_t a, size_t b, const html::TextPos& to,
                      int ox, int oy);
  bool select_message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  bool select_key(wchar_t key);
  void drag_to(POINT pt);
  void drop_layouts();
  void paint_document(HDC dc, const RECT& area);
  int page() const;
  void follow_link(const std::string& href, const std::string& frame = std::string());

  HWND hwnd_ = nullptr;
  RECT bounds_{0, 0, 0, 0};
  bool visible_ = false;
  std::unique_ptr<html::Document> doc_;
  std::wstring file_;
  // The layouts for the two widths last asked for: the window's and a drawing's.
  // The window's may be unfinished on a long page: then `ahead_` holds the
  // blocks around the view at an estimated height until it catches up.
  std::unique_ptr<html::LayoutJob> layout_, other_layout_, ahead_;
  int layout_width_ = -1, other_width_ = -1;
  int view_width_ = -1;  // the width scroll_ refers to
  LONGLONG last_bars_ = 0;  // when a layout slice last set the scroll bars
  bool updating_ = false;
  Pictures pictures_;
  int scroll_ = 0;
  int scroll_x_ = 0;  // horizontal scroll position, when the content is wider than the view
  html::Selection selection_;
  struct Mouse {
    bool down = false;    // pressed in the page: a drag may select
    bool moved = false;   // dragged (or shift-clicked) since: no link is followed
    bool words = false;   // a double click selected a word; its button-up does nothing more
    bool caret_stale = false;  // selection_.caret_at not yet counted for the caret
    POINT at{0, 0}, last{0, 0};  // where it was pressed and where it is, in the client area
  } mouse_;
  GdiFonts fonts_;

  // Frames (frames.cpp).
  // The frames of a frameset page, made before the page is shown (null for
  // any other page); shown with it by load_frames.
  std::unique_ptr<FramePanes> prepare_frames(const html::Document& doc);
  void load_frames(std::unique_ptr<FramePanes> frames);
  void arrange_frames();
  void paint_frames(HDC dc, const RECT& area);
  bool frames_scroll_to_anchor(const std::string& name);
  void show_message(const std::wstring& text);  // a short text in place of the page
  void focus_frame();  // the keyboard to the first frame with a window
  TFrameViewer* top();
  TFrameViewer* link_destination(const std::string& target);
  size_t frames_below() const;
  uint64_t frame_bytes() const;  // what the frames below read for their pages
  uint64_t page_bytes_ = 0;      // a frame's page as its frameset loaded it
  TFrameViewer* frame_parent_ = nullptr;
  int frame_depth_ = 0;
  std::unique_ptr<FramePanes> frames_, retired_frames_;
};

std::wstring widen(const std::string& s, UINT codepage = CP_ACP);
std::string narrow(const std::wstring& s, UINT codepage = CP_ACP);

}  // namespace folio
