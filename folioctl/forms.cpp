/*
 * Lays out HTML form controls as fixed-size inline boxes built from display-list pieces.
 * layout_control picks a routine by tag, and input, select, textarea and button each set the
 * control's width, height and baseline. Each routine pushes parts and text through a Builder,
 * which appends Pieces to the Control in paint order and fits every text to its room with the
 * Measurer. Attribute numbers pass through number() with caps, and clamp_size bounds the result
 * last, so no page can ask for a control larger than kMaxSide. group_frame and is_control serve
 * callers that draw fieldsets and decide which elements reach this code.
 */
#include "forms.h"

#include <algorithm>
#include <cstdlib>

namespace html::forms {
namespace {

// Limits that keep a hostile page's controls to a size a window can show.
constexpr int kMaxChars = 1000;   // size, cols
constexpr int kMaxRows = 1000;    // rows of a list box or text area
constexpr int kMaxSide = 10000;   // pixels, either way
constexpr uint32_t kText = 0x000000, kGreyText = 0x808080, kHighlightText = 0xFFFFFF;

constexpr int kBorder = 2;    // a sunken or raised 3-D edge
constexpr int kBoxPad = 2;    // between a box's edge and its text
constexpr int kButtonPadX = 6;
constexpr int kBoxSide = 13;  // check box and radio button
constexpr int kBoxMargin = 3;
constexpr int kBarWidth = 16;  // scroll bar and drop-down button

std::string trimmed(const std::string& v) {
  const char* ws = " \t\r\n\f";
  const size_t a = v.find_first_not_of(ws);
  // An all-blank value returns here. Otherwise find_last_not_of cannot be npos, and the length
  // below is at least 1.
  if (a == std::string::npos) return std::string();
  return v.substr(a, v.find_last_not_of(ws) - a + 1);
}

// A number attribute clamped to [lo, hi]; `fallback` when absent, not a
// number or below lo.
int number(const Node& n, const char* name, int fallback, int lo, int hi) {
  const std::string* v = n.attr(name);
  if (!v) return fallback;
  const std::string t = trimmed(*v);
  char* end = nullptr;
  const long x = std::strtol(t.c_str(), &end, 10);
  // strtol skips leading spaces and reads a leading decimal number, so "12px" yields 12, while
  // "px" leaves end at the start and takes the fallback. Example: size="5000" with hi 1000 gives
  // 1000, and size="0" with lo 1 gives the fallback.
  if (end == t.c_str() || x < lo) return fallback;
  return int(std::min<long>(x, hi));
}

// Attribute values are UTF-8.
std::u16string utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    // n is the count of continuation bytes the lead byte announces: 0 for ASCII, 1 for 110xxxxx, 2
    // for 1110xxxx and 3 for 11110xxx. Any other lead byte, including a stray continuation byte,
    // is -1 and becomes U+FFFD.
    const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // cp starts with the lead byte's payload bits, and each continuation byte shifts in six more.
    // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1Fu) : n == 2 ? (c & 0x0Fu) : (c & 0x07u);
    bool ok = n >= 0;
    for (int k = 1; ok && k <= n; ++k) {
      // A truncated sequence, or a byte that is not 10xxxxxx, fails the whole sequence. Only one
      // byte is then consumed, so the next byte is decoded afresh.
      if (i + size_t(k) >= s.size() || (uint8_t(s[i + size_t(k)]) >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3Fu);
    }
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += size_t(n) + 1;
    // Code points above U+FFFF become a surrogate pair. Example: 0x1F600 - 0x10000 = 0xF600,
    // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      // Values past U+10FFFF and encoded surrogates become U+FFFD, so no lone surrogate comes from
      // the input.
      out += char16_t(cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
    }
  }
  return out;
}

bool is_space(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// White space runs as one space, none at either end.
std::u16string collapsed(const std::u16string& t) {
  std::u16string out;
  bool space = false;
  for (char16_t c : t) {
    if (is_space(c)) {
      // A white-space run only sets a flag, and only once out has text, so leading space is
      // dropped. The space is written before the next visible character, so trailing space never
      // is. Example: "  a \n b  " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += u' ';
    space = false;
    out += c;
  }
  return out;
}

// The text of an element's content. Options and option groups inside it are
// not its text: an <option> need not be closed, so the next one may sit inside.
void gather(const Node& n, std::u16string& out, size_t depth) {
  // Recursion stops past 300 levels. Text nodes are those with an empty tag, and script and style
  // content is skipped.
  if (depth > 300) return;
  for (const auto& c : n.children) {
    if (c->tag.empty()) {
      out += c->text;
    } else if (c->tag != "option" && c->tag != "optgroup" && c->tag != "script" && c->tag != "style") {
      gather(*c, out, depth + 1);
    }
  }
}

struct Option {
  std::u16string text;
  bool selected = false;
  bool group = false;     // an <optgroup>'s label
  bool indented = false;  // an option inside a group
};

// Flattens a select's options and group labels in document order, so indices here are the row
// numbers select() uses. in_group marks options to indent.
void options_of(const Node& n, std::vector<Option>& out, bool in_group, size_t depth) {
  if (depth > 300) return;
  for (const auto& c : n.children) {
    if (c->tag == "option") {
      Option o;
      gather(*c, o.text, depth + 1);
      o.text = collapsed(o.text);
      o.selected = c->attr("selected") != nullptr;
      o.indented = in_group;
      out.push_back(std::move(o));
      // An unclosed option holds the options after it, and they are collected here. gather skipped
      // them, so their text is not also in this option's text.
      options_of(*c, out, in_group, depth + 1);
    } else if (c->tag == "optgroup") {
      Option g;
      // A group row takes its text from the label attribute, not its content; without one the row
      // is an empty label.
      if (const std::string* l = c->attr("label")) g.text = collapsed(utf16(*l));
      g.group = true;
      out.push_back(std::move(g));
      options_of(*c, out, true, depth + 1);
    } else if (!c->tag.empty()) {
      options_of(*c, out, in_group, depth + 1);
    }
  }
}

// Appends pieces to one Control in the order added, which is paint order. It holds references
// only, so the Control and Measurer must outlive it.
class Builder {
 public:
  Builder(Control& c, Measurer& m) : c_(c), m_(m) {}

  void part(Part p, int x, int y, int w, int h, uint8_t state) {
    Piece pc;
    pc.item.kind = Item::control;
    pc.item.part = p;
    pc.item.state = state;
    pc.item.x = x;
    pc.item.y = y;
    pc.item.w = std::max(0, w);
    pc.item.h = std::max(0, h);
    c_.pieces.push_back(std::move(pc));
  }

  // Text with its baseline at y, cut to the characters that fit in `room`.
  void text(const FontDesc& f, std::u16string t, int x, int y, int room, uint32_t color) {
    t = fit(f, std::move(t), room);
    if (t.empty()) return;
    Piece pc;
    pc.item.kind = Item::text;
    pc.item.x = x;
    pc.item.y = y;
    // Measured after fitting, so the width is that of the text actually kept.
    pc.item.w = m_.width(f, t);
    pc.item.h = m_.ascent(f) + m_.descent(f);
    pc.item.color = color;
    pc.font = f;
    pc.text = std::move(t);
    c_.pieces.push_back(std::move(pc));
  }

  // Text greyed the way disabled captions are: a light copy one pixel down
  // and right under the grey one.
  void caption(const FontDesc& f, const std::u16string& t, int x, int y, int room, bool disabled) {
    // The white copy is added first so that the grey text paints over it.
    if (disabled) text(f, t, x + 1, y + 1, room, 0xFFFFFF);
    text(f, t, x, y, room, disabled ? kGreyText : kText);
  }

  // The longest start of t no wider than room.
  std::u16string fit(const FontDesc& f, std::u16string t, int room) {
    if (room <= 0) return std::u16string();
    if (m_.width(f, t) <= room) return t;
    // The whole string was just found too wide, so hi starts there, and the empty start needs no
    // measuring. The loop ends with hi = lo + 1. Example: if 7 of 12 characters fit, lo ends at 7.
    size_t lo = 0, hi = t.size();  // lo fits, hi does not
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      if (m_.width(f, std::u16string_view(t).substr(0, mid)) <= room) lo = mid;
      else hi = mid;
    }
    if (lo > 0 && t[lo - 1] >= 0xD800 && t[lo - 1] < 0xDC00) --lo;  // never half a surrogate pair
    t.resize(lo);
    return t;
  }

 private:
  Control& c_;
  Measurer& m_;
};

int average_char(Measurer& m, const FontDesc& f) {
  // The 26 letters' width divided by 26, rounded to nearest by adding 13, and at least 1. Example:
  // 160 px gives (160 + 13) / 26 = 6.
  return std::max(1, (m.width(f, u"abcdefghijklmnopqrstuvwxyz") + 13) / 26);
}

std::string input_type(const Node& n) {
  const std::string* t = n.attr("type");
  // A missing type means text. The value is trimmed and lower-cased, so "Checkbox " matches.
  return t ? ascii_lower(trimmed(*t)) : std::string("text");
}

void clamp_size(Control& c) {
  c.w = std::clamp(c.w, 0, kMaxSide);
  c.h = std::clamp(c.h, 0, kMaxSide);
  // Clamped after h, so the baseline always lies within the control.
  c.baseline = std::clamp(c.baseline, 0, c.h);
}

// A one-line box showing `value`, `chars` average characters wide.
void text_box(Control& c, Builder& b, Measurer& m, const FontDesc& f, const std::u16string& value, int chars,
              bool disabled, int x0) {
  const int asc = m.ascent(f), line = asc + m.descent(f);
  // inner is the room for text, and border plus padding are added on each side. Example: 20 chars
  // at 6 px gives inner 120 and w = 120 + 2 * (2 + 2) = 128.
  const int inner = std::min(kMaxSide, chars * average_char(m, f));
  const int w = inner + 2 * (kBorder + kBoxPad), h = line + 2 * (kBorder + kBoxPad);
  b.part(field, x0, 0, w, h, disabled ? State::disabled : 0);
  b.text(f, value, x0 + kBorder + kBoxPad, kBorder + kBoxPad + asc, inner, disabled ? kGreyText : kText);
  // x0 lets a box follow another part in the same control. Width counts from the control's left,
  // and height keeps the taller of what is there.
  c.w = x0 + w;
  c.h = std::max(c.h, h);
  c.baseline = kBorder + kBoxPad + asc;
}

// A push button with its caption.
void button(Control& c, Builder& b, Measurer& m, const FontDesc& f, const std::u16string& caption, bool disabled,
            int x0) {
  const int asc = m.ascent(f), line = asc + m.descent(f);
  // The caption width is capped before padding is added, and the caption is fitted to that same
  // width.
  const int tw = std::min(kMaxSide, m.width(f, caption));
  const int w = tw + 2 * (kBorder + kButtonPadX), h = line + 2 * (kBorder + kBoxPad);
  b.part(face, x0, 0, w, h, disabled ? State::disabled : 0);
  b.caption(f, caption, x0 + kBorder + kButtonPadX, kBorder + kBoxPad + asc, tw, disabled);
  c.w = x0 + w;
  c.h = std::max(c.h, h);
  c.baseline = kBorder + kBoxPad + asc;
}

void input(Control& c, Builder& b, const Node& n, Measurer& m, const FontDesc& f, bool disabled) {
  const std::string type = input_type(n);
  const std::string* value = n.attr("value");
  std::u16string v = value ? utf16(*value) : std::u16string();
  // A hidden input returns with w and h left at 0 and no pieces.
  if (type == "hidden") return;
  if (type == "checkbox" || type == "radio") {
    const uint8_t state = uint8_t((n.attr("checked") ? State::checked : 0) | (disabled ? State::disabled : 0));
    b.part(type == "radio" ? radio : check, kBoxMargin, kBoxMargin, kBoxSide, kBoxSide, state);
    // The box sits kBoxMargin in from the left, top and right, and its bottom is the control's
    // bottom and baseline. Example: 13 + 2 * 3 = 19 wide, 13 + 3 = 16 high, baseline 16.
    c.w = kBoxSide + 2 * kBoxMargin;
    c.h = kBoxSide + kBoxMargin;
    c.baseline = c.h;  // the box stands on the baseline
    return;
  }
  if (type == "submit" || type == "reset" || type == "button") {
    // Only an absent value gets a default caption; value="" keeps an empty one.
    if (!value) v = type == "submit" ? u"Submit" : type == "reset" ? u"Reset" : u"";
    button(c, b, m, f, v, disabled, 0);
    return;
  }
  const int chars = number(n, "size", 20, 1, kMaxChars);
  if (type == "file") {
    text_box(c, b, m, f, std::u16string(), chars, disabled, 0);
    // The button starts 2 px right of the text box. button() then sets c.w to its own right edge
    // and keeps the taller height.
    button(c, b, m, f, u"Browse...", disabled, c.w + 2);
    return;
  }
  // Text, password and any type this viewer does not know: a text box.
  const int maxlength = number(n, "maxlength", -1, 0, 1 << 30);
  if (maxlength >= 0 && v.size() > size_t(maxlength)) v.resize(size_t(maxlength));
  // One bullet per UTF-16 unit of the already shortened value.
  if (type == "password") v.assign(v.size(), u'\u2022');
  text_box(c, b, m, f, v, chars, disabled, 0);
}

void select(Control& c, Builder& b, const Node& n, Measurer& m, const FontDesc& f, bool disabled) {
  std::vector<Option> opts;
  options_of(n, opts, false, 0);
  const bool multiple = n.attr("multiple") != nullptr;
  int rows = number(n, "size", 0, 0, kMaxRows);
  // A multiple select with no usable size shows 4 rows. A single select with size 0 or 1 becomes
  // the drop-down below.
  if (multiple && rows == 0) rows = 4;
  FontDesc group_font = f;
  group_font.bold = group_font.italic = true;
  // Options inside a group are indented by four spaces' width. Group labels use a bold italic copy
  // of the font.
  const int indent = m.width(f, u"    ");
  int widest = 0;
  for (const Option& o : opts)
    widest = std::max(widest, std::min(kMaxSide, o.group ? m.width(group_font, o.text)
                                                         : m.width(f, o.text) + (o.indented ? indent : 0)));
  // A single choice shows the last option marked selected, else the first.
  int chosen = -1;
  // The scan keeps the last selected option, and a group label is never chosen.
  for (size_t i = 0; i < opts.size(); ++i)
    if (!opts[i].group && opts[i].selected) chosen = int(i);
  const uint32_t color = disabled ? kGreyText : kText;
  const uint8_t state = disabled ? State::disabled : 0;
  const int asc = m.ascent(f), line = asc + m.descent(f);
  if (rows <= 1) {
    // With nothing selected the first real option shows. With no options, chosen stays -1 and no
    // text is drawn.
    if (chosen < 0)
      for (size_t i = 0; i < opts.size() && chosen < 0; ++i)
        if (!opts[i].group) chosen = int(i);
    const int inner = widest + 2 * kBoxPad;
    // Example: widest 80 gives 80 + 4 padding + 4 border + 16 for the arrow = 104.
    c.w = std::min(kMaxSide, inner + 2 * kBorder + kBarWidth);
    c.h = line + 2 * (kBorder + kBoxPad);
    c.baseline = kBorder + kBoxPad + asc;
    b.part(field, 0, 0, c.w, c.h, state);
    if (chosen >= 0)
      b.text(f, opts[size_t(chosen)].text, kBorder + kBoxPad, c.baseline, c.w - 2 * kBorder - kBarWidth - kBoxPad,
             color);
    b.part(arrow, c.w - kBorder - kBarWidth, kBorder, kBarWidth, c.h - 2 * kBorder, state);
    return;
  }
  // A list box: `rows` rows from the top, the selected ones highlighted.
  const bool bar = int(opts.size()) > rows;
  c.w = std::min(kMaxSide, widest + 2 * kBoxPad + 2 * kBorder + (bar ? kBarWidth : 0));
  c.h = std::min(kMaxSide, rows * line + 2 * kBorder);
  c.baseline = kBorder + asc;  // the first row's baseline
  b.part(field, 0, 0, c.w, c.h, state);
  const int row_w = c.w - 2 * kBorder - (bar ? kBarWidth : 0);
  for (int r = 0; r < rows && size_t(r) < opts.size(); ++r) {
    const Option& o = opts[size_t(r)];
    const int top = kBorder + r * line;
    // c.h may have been cut to kMaxSide, so a row that would cross the bottom border ends the
    // loop.
    if (top + line > c.h - kBorder) break;
    // A single-choice list lights only the chosen row even if several options carry selected,
    // while a multiple list lights every selected one. On a disabled list a lit row keeps grey
    // text.
    const bool lit = !o.group && o.selected && (multiple || r == chosen);
    if (lit) b.part(highlight, kBorder, top, row_w, line, state);
    const int x = kBorder + kBoxPad + (o.indented ? indent : 0);
    b.text(o.group ? group_font : f, o.text, x, top + asc, row_w - (x - kBorder) - kBoxPad,
           lit && !disabled ? kHighlightText : color);
  }
  if (bar) b.part(scrollbar, c.w - kBorder - kBarWidth, kBorder, kBarWidth, c.h - 2 * kBorder, state);
}

void textarea(Control& c, Builder& b, const Node& n, Measurer& m, const Settings& s, bool disabled) {
  FontDesc f;
  f.face = s.pre_face;
  f.fixed = true;
  // The preformatted face at 13/16 of the default size, at least 6 px; a 16 px default gives 13
  // px.
  f.px = std::max(6, s.default_px * 13 / 16);
  const int rows = number(n, "rows", 2, 1, kMaxRows);
  const int cols = number(n, "cols", 20, 1, kMaxChars);
  const int asc = m.ascent(f), line = asc + m.descent(f);
  // Columns are measured by the width of "0" in the fixed-width font, at least 1 px.
  const int inner_w = std::min(kMaxSide, cols * std::max(1, m.width(f, u"0")));
  c.w = std::min(kMaxSide, inner_w + 2 * (kBorder + kBoxPad) + kBarWidth);
  c.h = std::min(kMaxSide, rows * line + 2 * (kBorder + kBoxPad));
  c.baseline = kBorder + kBoxPad + asc;
  const uint8_t state = disabled ? State::disabled : 0;
  b.part(field, 0, 0, c.w, c.h, state);
  std::u16string t;
  gather(n, t, 0);
  // A line break right after the start tag is not part of the text.
  if (!t.empty() && t[0] == '\r') t.erase(0, 1);
  // Taking \r then \n drops one leading CRLF, lone CR or lone LF, and no more.
  if (!t.empty() && t[0] == '\n') t.erase(0, 1);
  const int room = c.w - 2 * (kBorder + kBoxPad) - kBarWidth;
  int y = kBorder + kBoxPad;
  // from may equal t.size(), so text ending in a newline gets an empty last line, and empty text
  // gets one empty line. Lines stop once the next would cross the bottom border.
  for (size_t from = 0; from <= t.size() && y + line <= c.h - kBorder; y += line) {
    size_t end = t.find(u'\n', from);
    if (end == std::u16string::npos) end = t.size();
    std::u16string l;
    // Carriage returns are dropped, and each line is cut at kMaxChars units before fitting.
    for (size_t i = from; i < end && l.size() < size_t(kMaxChars); ++i) {
      if (t[i] == '\r') continue;
      // A tab pads to the next multiple of 8: after 3 characters it adds 5 spaces.
      if (t[i] == '\t') l.append(8 - l.size() % 8, u' ');
      else l += t[i];
    }
    b.text(f, std::move(l), kBorder + kBoxPad, y + asc, room, disabled ? kGreyText : kText);
    // When end is t.size(), from passes the size and the loop ends.
    from = end + 1;
  }
  b.part(scrollbar, c.w - kBorder - kBarWidth, kBorder, kBarWidth, c.h - 2 * kBorder, state);
}

}  // namespace

FontDesc control_font(const Settings& s) {
  FontDesc f;
  f.face = "MS Sans Serif";
  f.alternates = "sans-serif";
  // 13/16 of the default size, at least 6 px; a 12 px default gives 9 px.
  f.px = std::max(6, s.default_px * 13 / 16);
  return f;
}

std::vector<Item> group_frame(int x0, int y0, int x1, int y1, int gap0, int gap1) {
  std::vector<Item> out;
  auto side = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    Item it;
    it.kind = Item::control;
    it.part = etch;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    out.push_back(it);
  };
  // The frame is at least 4 px each way, so the side pieces, which leave 2 px at top and bottom,
  // never get a negative height.
  x1 = std::max(x1, x0 + 4);
  y1 = std::max(y1, y0 + 4);
  if (gap1 > gap0) {
    // With a legend gap the top is split in two. gap0 and gap1 are clamped into [x0, x1], and
    // side() skips a piece left with no width.
    side(x0, y0, std::clamp(gap0, x0, x1) - x0, 2);
    side(std::clamp(gap1, x0, x1), y0, x1 - std::clamp(gap1, x0, x1), 2);
  } else {
    side(x0, y0, x1 - x0, 2);
  }
  side(x0, y0 + 2, 2, y1 - y0 - 4);
  side(x1 - 2, y0 + 2, 2, y1 - y0 - 4);
  side(x0, y1 - 2, x1 - x0, 2);
  return out;
}

bool is_image_input(const Node& n) { return n.tag == "input" && input_type(n) == "image"; }

bool is_control(const Node& n) {
  const std::string& t = n.tag;
  // A quick reject: the four control tags have 5 to 8 letters.
  if (t.size() < 5 || t.size() > 8) return false;
  if (t == "input") return !is_image_input(n);
  return t == "button" || t == "select" || t == "textarea";
}

Control layout_control(const Node& n, Measurer& m, const Settings& s) {
  Control c;
  Builder b(c, m);
  const bool disabled = n.attr("disabled") != nullptr;
  const FontDesc f = control_font(s);
  // Any other tag leaves the control empty, clamped to 0 x 0 below.
  if (n.tag == "input") {
    input(c, b, n, m, f, disabled);
  } else if (n.tag == "button") {
    std::u16string caption;
    gather(n, caption, 0);
    // The caption is the content text with white space collapsed, leaving out nested option,
    // script and style content.
    button(c, b, m, f, collapsed(caption), disabled, 0);
  } else if (n.tag == "select") {
    select(c, b, n, m, f, disabled);
  } else if (n.tag == "textarea") {
    textarea(c, b, n, m, s, disabled);
  }
  // Clamping last bounds every routine's result, including the baseline.
  clamp_size(c);
  return c;
}

}  // namespace html::forms
