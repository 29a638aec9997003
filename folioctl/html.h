// The frame viewer's HTML engine: a forgiving parser for an HTML subset and a
// layout that turns the document into a display list for a given width.
// Plain C++ with no Windows headers: the viewer measures and paints through
// the Measurer it is given (GDI in the control, a fixed-width fake in tests).
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace css {
class Cascade;
}

namespace html {

// ------------------------------------------------------------------ document tree
struct Node {
  std::string tag;  // lower case; empty for a text node
  int id = 0;       // the layout's number for the tag (0: none it treats specially)
  int style = -1;   // its CSS declarations in Document::styles; -1 when none apply
  // Lower-case names, each once, in the order written: few per element, so a
  // list is both smaller and quicker than a tree.
  std::vector<std::pair<std::string, std::string>> attrs;
  // Text nodes: decoded characters. Outside preformatted text every run of
  // white space is one space already, so a line of words is one piece of it.
  std::u16string text;
  std::vector<std::unique_ptr<Node>> children;
  const std::string* attr(std::string_view name) const {
    for (const auto& [k, v] : attrs)
      if (k == name) return &v;
    return nullptr;
  }
};

struct Document {
  Node root;  // tag "#document"
  std::u16string title;
  std::string style_text;  // every <style> block for the screen, in order
  std::shared_ptr<const css::Cascade> styles;  // the declarations of styled elements
};

// Converts bytes of a Windows code page to UTF-16; false when it cannot. The
// viewer passes the platform's converter; without one only the encodings this
// engine knows itself decode.
using Converter = std::function<bool(unsigned codepage, std::string_view bytes, std::u16string& out)>;

// Decodes the file's bytes and parses them. Never fails: bad markup is repaired.
// The encoding is, in this order: a byte-order mark (UTF-8, UTF-16 LE or BE);
// the charset a <meta> in the first 1024 bytes names (charset= or http-equiv
// Content-Type), when this engine or the converter knows it; else UTF-8 when
// the bytes are valid UTF-8, otherwise Windows-1252.
Document parse(std::string_view bytes, const Converter& convert = {});
std::u16string decode_text(std::string_view bytes, const Converter& convert = {});
// The Windows code page a charset label names (windows-1250 -> 1250, utf-8 ->
// 65001, iso-8859-2 -> 28592, shift_jis -> 932, ...); 0 when unknown.
unsigned codepage_of(std::string_view label);
Document parse_text(const std::u16string& text);

// ------------------------------------------------------------------ layout
struct FontDesc {
  std::string face;
  // The rest of a face list as written ("Verdana, Arial, sans-serif"): tried
  // in order after `face`, a generic family last; empty for a single face.
  std::string alternates;
  int px = 16;  // character height in pixels
  bool bold = false, italic = false, underline = false;
  bool strike = false;  // a line through the text: <s>, <strike>, <del>
  bool fixed = false;  // the preformatted font: fixed pitch wherever the face is missing
  bool operator<(const FontDesc& o) const;
  bool operator==(const FontDesc& o) const;
};

class Measurer {
 public:
  virtual ~Measurer() = default;
  virtual int width(const FontDesc& font, std::u16string_view text) = 0;
  virtual int ascent(const FontDesc& font) = 0;
  virtual int descent(const FontDesc& font) = 0;
  // The natural size of the picture an <img> names (its src as written), when
  // it can be read; false leaves the layout to the element's own width and height.
  virtual bool image_size(const std::string& src, int& w, int& h) {
    (void)src, (void)w, (void)h;
    return false;
  }
};

struct Settings {
  std::string default_face = "Times New Roman";
  std::string pre_face = "Courier New";
  int default_px = 16;
  uint32_t text = 0x000000, background = 0xFFFFFF, link = 0x0000FF;  // 0xRRGGBB
  int margin = 8;
  int margin_height = -1;  // above and below the page; -1: `margin`
};

// One thing to paint. Items are small: their text is a view of the document's
// own text wherever the characters stand together there, and their font one
// of the layout's fonts; a layout lives no longer than its document.
struct Item {
  enum Kind : uint8_t { text, rect, frame, rule, disc, picture, control } kind = text;
  uint8_t border = 0;              // picture, frame: frame width (a frame's 0 is 1)
  uint8_t part = 0, state = 0;     // control: what it paints and how (forms::Part, forms::State)
  // Text and pictures: what stands between it and the text before it when
  // the page is copied as plain text: nothing, a space (a gap between words,
  // also where a line wrapped), kLineEnd + n for n + 1 line ends, or kTab + n
  // for n + 1 tabs (the next cell of a table row).
  uint8_t before = kLineEnd;
  static constexpr uint8_t kNone = 0, kSpace = 1, kLineEnd = 2, kTab = 128;
  int x = 0, y = 0, w = 0, h = 0;  // text: x and baseline y (raised or lowered for <sup>, <sub>); others: top left
  const FontDesc* font = nullptr;  // text; picture: the font of its alternative text
  std::u16string_view str;         // text; picture: its alternative text
  uint32_t color = 0;              // text colour, fill, frame or rule colour
  int link = -1;                   // index into Layout::links
  int image = -1;                  // picture: index into Layout::images
};

struct LinkArea {
  int x, y, w, h;
  int link;
};

struct Layout {
  Layout() = default;
  Layout(Layout&&) = default;
  Layout& operator=(Layout&&) = default;
  Layout(const Layout&) = delete;  // items point into its fonts and texts
  Layout& operator=(const Layout&) = delete;

  int width = 0, height = 0;  // height of the whole document
  int content_width = 0;      // at least `width`; more when a line or table does not fit
  std::set<FontDesc> fonts;            // every font an item uses, once
  std::deque<std::u16string> texts;    // item texts the document does not hold as they are shown
  uint32_t background = 0xFFFFFF;
  std::vector<Item> items;    // in paint order
  std::vector<std::string> links;            // hrefs
  std::map<int, std::string> link_targets;   // the target a link names (a frame), by link
  std::vector<LinkArea> link_areas;
  std::map<std::string, int> anchors;        // name -> y of its line
  std::vector<std::string> images;           // src of every <img>, as written
  // Vertical extent of each run of kSpan consecutive items, so that painting
  // visits only the runs that meet the visible band.
  static constexpr size_t kSpan = 64;
  struct Span {
    int top, bottom;
  };
  std::vector<Span> spans;
  // The link under (x, y) in document coordinates, or -1.
  int link_at(int x, int y) const;
  // Calls f(item) for every item that may meet the band [top, bottom), in paint order.
  template <class F>
  void visit(int top, int bottom, F&& f) const {
    for (size_t k = 0; k < spans.size(); ++k) {
      if (spans[k].bottom < top || spans[k].top > bottom) continue;
      const size_t end = std::min(items.size(), (k + 1) * kSpan);
      for (size_t i = k * kSpan; i < end; ++i) f(items[i]);
    }
  }
};

// Lays the document out for a width. With parse(), the whole engine from bytes
// to a display list: plain C++ a fuzzer or benchmark can drive natively.
Layout layout(const Document& doc, int width, Measurer& m, const Settings& s = Settings());

// A layout made a few blocks at a time, for a viewer that shows what it has
// and finishes the rest later. The blocks are the children of the document's
// main container: the body, or a single element that wraps all of it. Made
// from the top, a finished job's layout equals layout() item for item; made
// from a later block (`first`) at an estimated height `y`, it is a window of
// the document whose links, pictures and anchors are its own.
class LayoutJob {
 public:
  LayoutJob(const Document& doc, int width, Measurer& m, const Settings& s = Settings(), size_t first = 0,
            int y = 0);
  ~LayoutJob();
  LayoutJob(const LayoutJob&) = delete;
  LayoutJob& operator=(const LayoutJob&) = delete;
  // Lays out up to `blocks` more blocks; true when the layout is finished. A
  // job that threw (out of memory) is not to be stepped again.
  bool step(size_t blocks);
  bool done() const { return done_; }
  // What is laid out so far: its height is the height reached.
  const Layout& layout() const { return out_; }
  int width() const { return out_.width; }
  size_t blocks() const;  // of the container
  size_t first() const { return first_; }
  size_t next() const;    // the first block not laid out yet
  // The height at which block i (first() <= i < next()) starts.
  int block_y(size_t i) const;
  // The block that holds the height y (first() when y is above all of them).
  size_t block_at(int y) const;

 private:
  struct Run;
  const Document& doc_;
  Measurer& m_;
  Settings s_;
  Layout out_;
  std::unique_ptr<Run> run_;
  size_t first_ = 0;
  bool done_ = false;
};

// Colour from an attribute ("#RRGGBB", "RRGGBB" or a colour name); false if unknown.
bool parse_color(const std::string& value, uint32_t& rgb);

std::string narrow_utf8(const std::u16string& s);  // for hrefs and names
// ASCII letters in lower case, other bytes as they are: names and keywords
// of markup and style sheets compare this way.
std::string ascii_lower(std::string_view s);

}  // namespace html
