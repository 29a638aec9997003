// Framesets: what a <frameset> page divides its view into. Plain C++ over the
// html engine's document tree: the viewer asks whether a page is a frameset,
// reads its grid and frames, and places them in its rectangle.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html.h"

namespace html {

// One entry of a rows or cols list: "120" pixels, "25%" of the frameset, "*"
// or "3*" a share of what the others leave.
struct FrameLength {
  enum Kind { pixels, percent, relative } kind = relative;
  int value = 1;
};

// At most this many entries of a rows or cols list count; the rest are dropped.
constexpr size_t kMaxFrameLengths = 64;

// The entries of a rows or cols value. Empty, or a value with no usable
// entry, is one "*". An entry that is not a number counts as "*".
std::vector<FrameLength> parse_frame_lengths(std::string_view value);

// Pixel sizes of the entries in `total` pixels, adding up to exactly `total`
// (none below 0): pixels first, then percentages, then the relative entries
// share the rest by weight. When fixed sizes do not fit they shrink in
// proportion; when nothing is relative the fixed ones grow to fill.
std::vector<int> frame_sizes(const std::vector<FrameLength>& lengths, int total);
std::vector<int> frame_sizes(std::string_view value, int total);

struct Frameset;

// One cell of a frameset: a frame, or a frameset nested in the same page.
struct Frame {
  std::string src, name;
  enum Scrolling { scroll_auto, scroll_yes, scroll_no } scrolling = scroll_auto;
  int margin_width = -1, margin_height = -1;  // -1: the viewer's own margin
  bool noresize = false;
  int frameborder = -1;  // 1 a 3-D border, 0 none, -1 as the frameset says
  std::unique_ptr<Frameset> nested;
};

struct Frameset {
  std::vector<FrameLength> rows, cols;  // each at least one entry
  int border = -1;       // border or framespacing in pixels; -1: as the enclosing one says
  int frameborder = -1;  // 1, 0, or -1: as the enclosing one says
  std::vector<Frame> cells;  // row by row; fewer than the grid leaves cells empty
};

// The frameset a page consists of, when the page is a frameset page: its
// first <frameset> comes before any content of a body (white space, the head,
// <noframes> and the <html> and <body> tags themselves may come first).
bool find_frameset(const Document& doc, Frameset& out);

// Removes every <noframes> element: a viewer that shows frames does not show
// what stands in for them.
void strip_noframes(Document& doc);

// The target a <base target=...> of the page gives its links; empty for none.
std::string base_target(const Document& doc);

// The border between frames when no frameset says: 4 pixels, drawn in 3-D.
constexpr int kDefaultFrameBorder = 4;

struct FrameBox {
  int x = 0, y = 0, w = 0, h = 0;
  const Frame* frame = nullptr;  // null: a grid cell no <frame> fills
};

struct BorderBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool vertical = false;  // between two columns (else between two rows, or a crossing)
  bool raised = true;     // drawn in 3-D; else flat
};

// Places the frames of `fs` (nested framesets included) in the rectangle
// (x, y, w, h): one box per leaf cell in document order and the borders
// between them. At most `max_frames` frame boxes are made.
void arrange_frameset(const Frameset& fs, int x, int y, int w, int h, std::vector<FrameBox>& frames,
                      std::vector<BorderBox>& borders, size_t max_frames = 256);

}  // namespace html
