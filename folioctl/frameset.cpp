/*
 * Reads a page's first <frameset> into a Frameset tree and lays that tree out as frame rectangles
 * and the border bars between them. find_frameset accepts a frameset only when no visible content
 * comes before it. read_frameset and collect_cells then turn each rows/cols pair and its <frame>
 * and nested <frameset> children into cells. arrange_frameset walks the tree, sizing each row and
 * column with frame_sizes and handing the border width and 3-D flag down to nested sets.
 * strip_noframes drops <noframes> content, and base_target reads the target of the head's <base>.
 */
#include "frameset.h"

#include <algorithm>
#include <cmath>

namespace html {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole number a value starts with ("12.5" is 12); false when it starts with none.
bool leading_number(std::string_view s, int& out) {
  // Digits stop at the first non-digit, and the running value is capped at 100000 at each step, so
  // a long digit string cannot overflow.
  s = trim(s);
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = std::min(100000L, v * 10 + (c - '0'));
  }
  out = int(v);
  return true;
}

int int_attr(const Node& n, const char* name, int fallback, int most) {
  int v = 0;
  const std::string* a = n.attr(name);
  // An absent or non-numeric value takes the fallback. A number is capped at most and is never
  // negative.
  if (!a || !leading_number(*a, v)) return fallback;
  return std::min(v, most);
}

int frameborder_attr(const Node& n) {
  const std::string* a = n.attr("frameborder");
  // -1 means unset, so the value can be inherited. "0", "no" and "false" give 0, "yes" and "true"
  // give 1, and any other number gives 1 when above 0, so "2" is 1 and "0px" is 0.
  if (!a) return -1;
  const std::string v = ascii_lower(trim(*a));
  if (v == "0" || v == "no" || v == "false") return 0;
  if (v == "yes" || v == "true") return 1;
  int k = 0;
  return leading_number(v, k) ? (k > 0 ? 1 : 0) : -1;
}

constexpr int kMaxNesting = 16;      // framesets inside framesets of one page
constexpr size_t kMaxCells = 4096;  // <frame>s one frameset keeps

void read_frameset(const Node& n, Frameset& fs, int depth);

void collect_cells(const Node& n, Frameset& fs, int depth) {
  for (const auto& child : n.children) {
    // Cells past kMaxCells are ignored, including any found inside an unclosed <frame>.
    if (fs.cells.size() >= kMaxCells) return;
    const Node& c = *child;
    if (c.tag == "frame") {
      Frame f;
      if (const std::string* v = c.attr("src")) f.src = std::string(trim(*v));
      if (const std::string* v = c.attr("name")) f.name = *v;
      if (const std::string* v = c.attr("scrolling")) {
        const std::string s = ascii_lower(trim(*v));
        // Any other scrolling value keeps the default.
        if (s == "no" || s == "noscroll" || s == "0") f.scrolling = Frame::scroll_no;
        else if (s == "yes" || s == "scroll" || s == "1") f.scrolling = Frame::scroll_yes;
      }
      // Margins are -1 when absent and capped at 1000.
      f.margin_width = int_attr(c, "marginwidth", -1, 1000);
      f.margin_height = int_attr(c, "marginheight", -1, 1000);
      f.noresize = c.attr("noresize") != nullptr;
      f.frameborder = frameborder_attr(c);
      fs.cells.push_back(std::move(f));
      // A <frame> left open holds what follows it.
      collect_cells(c, fs, depth);
    } else if (c.tag == "frameset") {
      Frame f;
      f.nested = std::make_unique<Frameset>();
      // Past kMaxNesting the nested set still takes its cell but stays empty, with no rows,
      // columns or cells read.
      if (depth < kMaxNesting) read_frameset(c, *f.nested, depth + 1);
      fs.cells.push_back(std::move(f));
    }
  }
}

void read_frameset(const Node& n, Frameset& fs, int depth) {
  const std::string* rows = n.attr("rows");
  const std::string* cols = n.attr("cols");
  fs.rows = parse_frame_lengths(rows ? *rows : std::string());
  fs.cols = parse_frame_lengths(cols ? *cols : std::string());
  fs.border = int_attr(n, "border", -1, 100);
  // framespacing is read only when border is absent or not a number; both are capped at 100.
  if (fs.border < 0) fs.border = int_attr(n, "framespacing", -1, 100);
  fs.frameborder = frameborder_attr(n);
  collect_cells(n, fs, depth);
}

// In document order: the first <frameset>, or null when content comes first.
enum class Seen { nothing, frameset, content };
Seen first_frameset(const Node& n, const Node*& found) {
  for (const auto& child : n.children) {
    const Node& c = *child;
    if (c.tag.empty()) {
      // Text counts as content unless every character is white space or a no-break space.
      if (std::any_of(c.text.begin(), c.text.end(), [](char16_t ch) {
            return !(ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\f' || ch == 0xA0);
          }))
        return Seen::content;
      continue;
    }
    if (c.tag == "frameset") {
      found = &c;
      return Seen::frameset;
    }
    // Whatever <html> or <body> decides, frameset or content, ends the search. Example:
    // <body><p>x</p><frameset> finds content first and yields no frameset.
    if (c.tag == "html" || c.tag == "body") {
      const Seen s = first_frameset(c, found);
      if (s != Seen::nothing) return s;
      continue;
    }
    static const char* const kQuiet[] = {"head",  "title", "meta", "link",     "base",
                                         "style", "script", "noframes", "basefont", "bgsound"};
    // Head-type elements and <noframes> are passed over; any other element is content.
    if (std::none_of(std::begin(kQuiet), std::end(kQuiet), [&](const char* q) { return c.tag == q; }))
      return Seen::content;
  }
  return Seen::nothing;
}

void strip(Node& n, int depth) {
  auto& kids = n.children;
  // Children that are <noframes> go at this level before the walk goes deeper. Past 4096 levels
  // nothing more is removed.
  kids.erase(std::remove_if(kids.begin(), kids.end(), [](const std::unique_ptr<Node>& c) { return c->tag == "noframes"; }),
             kids.end());
  if (depth > 4096) return;
  for (auto& c : kids) strip(*c, depth + 1);
}

// A <base> stands in the head: only <html> and <head> are looked into, so a
// long page is not walked for it.
const Node* find_base(const Node& n) {
  for (const auto& c : n.children) {
    if (c->tag == "base") return c.get();
    if (c->tag == "html" || c->tag == "head")
      if (const Node* f = find_base(*c)) return f;
  }
  return nullptr;
}

int effective_border(const Frame& f, int frameset_border) {
  // A frame's own frameborder wins, then that of the set it holds, then the enclosing set's value.
  if (f.frameborder >= 0) return f.frameborder;
  if (f.nested && f.nested->frameborder >= 0) return f.nested->frameborder;
  return frameset_border;
}

void arrange(const Frameset& fs, int x, int y, int w, int h, std::vector<FrameBox>& frames,
             std::vector<BorderBox>& borders, size_t max_frames, int inherited_width, int inherited_3d, int depth) {
  // The 3-D flag and the border width come from the enclosing set unless this set gives its own.
  // arrange_frameset starts with 3-D on and width unset.
  const int three_d = fs.frameborder >= 0 ? fs.frameborder : inherited_3d;
  const int explicit_width = fs.border >= 0 ? fs.border : inherited_width;
  // With no width given, a 3-D set uses kDefaultFrameBorder and a flat one uses 0.
  const int width = explicit_width >= 0 ? explicit_width : (three_d ? kDefaultFrameBorder : 0);
  static const std::vector<FrameLength> kWhole(1);
  const std::vector<FrameLength>& cols = fs.cols.empty() ? kWhole : fs.cols;
  const std::vector<FrameLength>& rows = fs.rows.empty() ? kWhole : fs.rows;
  const int ncols = int(cols.size()), nrows = int(rows.size());
  // Borders that leave no room for the frames themselves are dropped.
  const int bx = w - (ncols - 1) * width >= 0 ? width : 0;
  const int by = h - (nrows - 1) * width >= 0 ? width : 0;
  const std::vector<int> widths = frame_sizes(cols, std::max(0, w - (ncols - 1) * bx));
  const std::vector<int> heights = frame_sizes(rows, std::max(0, h - (nrows - 1) * by));
  const auto cell_3d = [&](size_t i) { return i < fs.cells.size() ? effective_border(fs.cells[i], three_d) : three_d; };
  int cy = y;
  for (int r = 0; r < nrows; ++r) {
    int cx = x;
    const int ch = heights[size_t(r)];
    for (int c = 0; c < ncols; ++c) {
      // Reaching max_frames stops the whole layout, remaining borders included.
      if (frames.size() >= max_frames) return;
      const int cw = widths[size_t(c)];
      // Cells are matched row by row, and a place with no cell gives a box with a null frame.
      const size_t i = size_t(r) * size_t(ncols) + size_t(c);
      const Frame* f = i < fs.cells.size() ? &fs.cells[i] : nullptr;
      if (f && f->nested) {
        // A nested set past kMaxNesting gets no boxes, and its area stays empty.
        if (depth < kMaxNesting)
          arrange(*f->nested, cx, cy, cw, ch, frames, borders, max_frames, explicit_width, three_d, depth + 1);
      } else {
        frames.push_back({cx, cy, cw, ch, f});
      }
      // The bar right of a column runs down past the bar below it, so that
      // the bars between rows end at it.
      if (c + 1 < ncols && bx > 0)
        borders.push_back({cx + cw, cy, bx, ch + (r + 1 < nrows ? by : 0), true, cell_3d(i) || cell_3d(i + 1)});
      // A bar is raised when either cell it separates is 3-D. cell_3d gives the set's own flag for
      // a place with no cell.
      if (r + 1 < nrows && by > 0)
        borders.push_back({cx, cy + ch, cw, by, false, cell_3d(i) || cell_3d(i + size_t(ncols))});
      cx += cw + bx;
    }
    cy += ch + by;
  }
}

}  // namespace

std::vector<FrameLength> parse_frame_lengths(std::string_view value) {
  std::vector<FrameLength> out;
  // At most kMaxFrameLengths entries are read, and empty entries between commas are skipped.
  while (out.size() < kMaxFrameLengths) {
    const size_t comma = value.find(',');
    const std::string_view entry = trim(value.substr(0, comma));
    if (!entry.empty()) {
      FrameLength l;
      int v = 0;
      if (entry.back() == '*') {
        l.kind = FrameLength::relative;
        // "*" alone, or a star after no number, weighs 1; "3*" weighs 3.
        l.value = leading_number(entry.substr(0, entry.size() - 1), v) ? v : 1;
      } else if (entry.back() == '%' && leading_number(entry, v)) {
        l.kind = FrameLength::percent;
        l.value = v;
      } else if (leading_number(entry, v)) {
        l.kind = FrameLength::pixels;
        l.value = v;
      }  // anything else is "*"
      out.push_back(l);
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  // An empty or blank value gives one default entry, so every set has at least one row and column.
  if (out.empty()) out.push_back(FrameLength{});
  return out;
}

std::vector<int> frame_sizes(const std::vector<FrameLength>& lengths, int total) {
  total = std::max(0, total);
  const size_t n = lengths.size();
  std::vector<double> want(n, 0.0);
  double pixels = 0, percent = 0, weight = 0;
  for (size_t i = 0; i < n; ++i) {
    const FrameLength& l = lengths[i];
    if (l.kind == FrameLength::pixels) want[i] = l.value, pixels += l.value;
    // Percentages are of the whole total. Example: "100,50%,*" in 500 px wants 100 and 250.
    if (l.kind == FrameLength::percent) want[i] = double(l.value) * total / 100.0, percent += want[i];
    if (l.kind == FrameLength::relative) weight += l.value;
  }
  const auto scale = [&](FrameLength::Kind kind, double f) {
    for (size_t i = 0; i < n; ++i)
      if (lengths[i].kind == kind) want[i] *= f;
  };
  double left = total;
  // Pixels are served first and percentages next, each scaled down when too little is left;
  // relative entries share only the rest. Example continued: 500 - 100 - 250 leaves 150 for the *.
  // "300,300" in 400 px scales both to 200 and zeroes every percentage.
  if (pixels > left) {
    scale(FrameLength::pixels, left / pixels);
    scale(FrameLength::percent, 0.0);
    left = 0;
  } else {
    left -= pixels;
    if (percent > left) {
      scale(FrameLength::percent, percent > 0 ? left / percent : 0.0);
      left = 0;
    } else {
      left -= percent;
    }
  }
  if (left > 0 && weight > 0) {
    for (size_t i = 0; i < n; ++i)
      if (lengths[i].kind == FrameLength::relative) want[i] = left * lengths[i].value / weight;
    left = 0;
  }
  if (left > 0) {
    // Nothing takes the rest: every sized entry grows in proportion, or all
    // share it evenly when none has a size.
    double sized = 0;
    for (double v : want) sized += v;
    // Example: "100,100" in 400 px grows both to 200. When every entry wants 0, each gets total /
    // n.
    for (size_t i = 0; i < n; ++i) want[i] = sized > 0 ? want[i] + left * want[i] / sized : double(total) / double(n);
  }
  // Rounded by running sums: the sizes add up to exactly `total`.
  std::vector<int> out(n, 0);
  double sum = 0;
  int given = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += want[i];
    // Each boundary is the rounded running sum, clamped so no size is negative, and the last is
    // forced to total. Example: three equal shares of 100 give sums 33.3, 66.7 and 100, and sizes
    // 33, 34 and 33.
    const int upto = i + 1 == n ? total : std::clamp(int(std::lround(sum)), given, total);
    out[i] = upto - given;
    given = upto;
  }
  return out;
}

std::vector<int> frame_sizes(std::string_view value, int total) { return frame_sizes(parse_frame_lengths(value), total); }

bool find_frameset(const Document& doc, Frameset& out) {
  const Node* found = nullptr;
  // With no frameset before content the page is not a frameset page, and out is left untouched.
  if (first_frameset(doc.root, found) != Seen::frameset || !found) return false;
  out = Frameset();
  read_frameset(*found, out, 0);
  return true;
}

void strip_noframes(Document& doc) { strip(doc.root, 0); }

std::string base_target(const Document& doc) {
  const Node* base = find_base(doc.root);
  // The target is trimmed but not lower-cased; with no <base> or no target the result is empty.
  const std::string* t = base ? base->attr("target") : nullptr;
  return t ? std::string(trim(*t)) : std::string();
}

void arrange_frameset(const Frameset& fs, int x, int y, int w, int h, std::vector<FrameBox>& frames,
                      std::vector<BorderBox>& borders, size_t max_frames) {
  arrange(fs, x, y, w, h, frames, borders, max_frames, -1, 1, 0);
}

}  // namespace html
