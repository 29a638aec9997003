/*
 * Parses CSS from a document's style text and style attributes, matches its rules against HTML
 * elements, and turns the winning declarations into a Box of computed values. cascade builds a
 * StyleSheet from doc.style_text. StyleSheet::add strips comments, add_rules splits the text into
 * rules and screen @media blocks, and add_rule files each parsed selector in a bucket keyed by its
 * rightmost compound. cascade then walks the tree, asks match for the rules each element meets,
 * and merges their declarations with the inline style into lists that elements share by index.
 * compute later reads one such list with a Context (parent and default font size, width, colour)
 * into a Box, and apply_text copies the box's set text fields onto a font. Selectors and
 * properties outside the supported set are dropped rather than guessed at.
 */
#include "css.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace css {
namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// ASCII only. Bytes from 0x80 up are returned unchanged, so UTF-8 names are compared byte for
// byte.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Bytes from 0x80 up count as name characters, so multibyte UTF-8 letters stay inside a class, id
// or tag name.
bool ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         uint8_t(c) >= 0x80;
}

// The text without its comments; an unclosed one runs to the end.
std::string strip_comments(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Inside a string, comment marks are kept as text. A backslash copies the next character too,
    // so an escaped quote does not end the string.
    if (quote) {
      out += c;
      if (c == '\\' && i + 1 < s.size()) out += s[++i];
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
      out += ' ';
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    out += c;
  }
  return out;
}

// Splits at `sep` outside quotes and brackets.
std::vector<std::string_view> split(std::string_view s, char sep, size_t max_parts) {
  std::vector<std::string_view> out;
  char quote = 0;
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      // The escaped character is skipped by this ++i and the loop's own, so an escaped quote
      // cannot close the string.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (c == sep && depth == 0) {
      out.push_back(s.substr(from, i - from));
      from = i + 1;
      // Once max_parts pieces are collected, the remaining text is dropped rather than returned as
      // a last piece. For example, split("1,2,3,4,5", ',', 4) gives 1, 2, 3, 4.
      if (out.size() >= max_parts) return out;
    }
  }
  out.push_back(s.substr(from));
  return out;
}

// Words of a value separated by white space, quotes and brackets kept whole.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // At most 64 words are returned, and text past them is ignored. Unlike split, square brackets
  // and backslashes have no special meaning here.
  while (i < s.size() && out.size() < 64) {
    while (i < s.size() && space(s[i])) ++i;
    if (i >= s.size()) break;
    const size_t from = i;
    char quote = 0;
    int depth = 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && depth > 0) {
        --depth;
      } else if (space(c) && depth == 0) {
        break;
      }
    }
    // "rgb(1, 2, 3) solid" gives two words, because the spaces inside the parentheses are at depth
    // 1.
    out.push_back(s.substr(from, i - from));
  }
  return out;
}

// Expects a lower-case name, which parse_declarations supplies. On a miss, p is left untouched and
// false is returned.
bool property_of(const std::string& name, Property& p) {
  static const std::map<std::string, Property, std::less<>> names = {
      {"color", kColor},
      {"background", kBackground},
      {"background-color", kBackgroundColor},
      {"font", kFont},
      {"font-family", kFontFamily},
      {"font-size", kFontSize},
      {"font-weight", kFontWeight},
      {"font-style", kFontStyle},
      {"text-decoration", kTextDecoration},
      {"text-align", kTextAlign},
      {"margin", kMargin},
      {"margin-top", kMarginTop},
      {"margin-right", kMarginRight},
      {"margin-bottom", kMarginBottom},
      {"margin-left", kMarginLeft},
      {"padding", kPadding},
      {"padding-top", kPaddingTop},
      {"padding-right", kPaddingRight},
      {"padding-bottom", kPaddingBottom},
      {"padding-left", kPaddingLeft},
      {"border", kBorder},
      {"border-width", kBorderWidth},
      {"border-style", kBorderStyle},
      {"border-color", kBorderColor},
      {"width", kWidth},
      {"height", kHeight},
      {"display", kDisplay},
      {"list-style", kListStyle},
      {"list-style-type", kListStyleType},
  };
  auto it = names.find(name);
  if (it == names.end()) return false;
  p = it->second;
  return true;
}

// A number at the start of s: its value and where it ends; false when none.
bool leading_number(std::string_view s, double& value, size_t& end) {
  size_t i = 0;
  bool negative = false;
  // "-.5em" reads the sign, finds no integer digits, then reads ".5", giving -0.5 with end 3. "+"
  // or "." alone has no digit and fails.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0;
  bool digits = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Once v reaches 1e9, further integer digits are consumed but no longer added, so v stays
    // bounded and end still moves past them.
    if (v < 1e9) v = v * 10 + (s[i] - '0');
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      v += (s[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return false;
  value = negative ? -v : v;
  end = i;
  return true;
}

// The inner clamp keeps lround within long range. For example, 3e9 becomes 1e6, which the outer
// clamp cuts to 100000.
int clamp_px(double v) { return int(std::clamp(std::lround(std::clamp(v, -1e6, 1e6)), -100000L, 100000L)); }

// Colour names beyond the ones HTML attributes know.
bool named_color(const std::string& name, uint32_t& rgb) {
  // Keys are lower case. parse_color lowers the value before looking it up here.
  static const std::map<std::string, uint32_t, std::less<>> names = {
      {"aliceblue", 0xF0F8FF},   {"beige", 0xF5F5DC},      {"coral", 0xFF7F50},     {"crimson", 0xDC143C},
      {"cyan", 0x00FFFF},        {"darkcyan", 0x008B8B},   {"darkgray", 0xA9A9A9},  {"darkgrey", 0xA9A9A9},
      {"darkorange", 0xFF8C00},  {"dimgray", 0x696969},    {"dimgrey", 0x696969},   {"gainsboro", 0xDCDCDC},
      {"gold", 0xFFD700},        {"honeydew", 0xF0FFF0},   {"indigo", 0x4B0082},    {"ivory", 0xFFFFF0},
      {"khaki", 0xF0E68C},       {"lavender", 0xE6E6FA},   {"lightcyan", 0xE0FFFF}, {"lightgreen", 0x90EE90},
      {"linen", 0xFAF0E6},       {"magenta", 0xFF00FF},    {"mintcream", 0xF5FFFA}, {"orangered", 0xFF4500},
      {"pink", 0xFFC0CB},        {"plum", 0xDDA0DD},       {"salmon", 0xFA8072},    {"seagreen", 0x2E8B57},
      {"skyblue", 0x87CEEB},     {"slategray", 0x708090},  {"slategrey", 0x708090}, {"snow", 0xFFFAFA},
      {"steelblue", 0x4682B4},   {"tan", 0xD2B48C},        {"tomato", 0xFF6347},    {"violet", 0xEE82EE},
      {"wheat", 0xF5DEB3},       {"whitesmoke", 0xF5F5F5}, {"darkslategray", 0x2F4F4F},
      {"midnightblue", 0x191970}, {"royalblue", 0x4169E1}, {"firebrick", 0xB22222}, {"forestgreen", 0x228B22},
  };
  auto it = names.find(name);
  if (it == names.end()) return false;
  rgb = it->second;
  return true;
}

// Border widths and styles of a `border` or `border-width`/`-style` value.
bool border_width(std::string_view w, int em_px, int& px) {
  const std::string l = html::ascii_lower(w);
  // The keywords map to fixed widths of 1, 3 and 5 px, whatever the font size.
  if (l == "thin") return px = 1, true;
  if (l == "medium") return px = 3, true;
  if (l == "thick") return px = 5, true;
  // Percentages get a base of 0 in parse_length, and the '%' check then refuses them, so "50%" is
  // not a width.
  return parse_length(w, em_px, 0, px) && l.find('%') == std::string::npos;
}
int border_style(std::string_view s) {  // 1 drawn, 0 none, -1 not a style
  const std::string l = html::ascii_lower(s);
  if (l == "none" || l == "hidden") return 0;
  // "hidden" is treated like "none" above, and every other known style counts as drawn.
  for (const char* drawn : {"solid", "dotted", "dashed", "double", "groove", "ridge", "inset", "outset"})
    if (l == drawn) return 1;
  return -1;
}

// Returns 1 or 0 through an int. Keyword sizes scale with ctx.default_px: "large" with a 20 px
// default gives 18 * 20 / 16 = 22 after integer division.
int font_size(std::string_view v, const Context& ctx, int& px) {
  static const std::pair<const char*, int> keywords[] = {{"xx-small", 9},  {"x-small", 10}, {"small", 13},
                                                         {"medium", 16},   {"large", 18},   {"x-large", 24},
                                                         {"xx-large", 32}};
  const std::string l = html::ascii_lower(v);
  for (const auto& [name, size] : keywords)
    if (l == name) return px = size * ctx.default_px / 16, true;
  // Integer scaling of the parent size: a 16 px parent gives 80 / 6 = 13 for "smaller" and 96 / 5
  // = 19 for "larger".
  if (l == "smaller") return px = ctx.parent_px * 5 / 6, true;
  if (l == "larger") return px = ctx.parent_px * 6 / 5, true;
  // em and % are taken relative to the parent's size, so "150%" of a 16 px parent gives 24 and
  // "2em" gives 32.
  return parse_length(v, ctx.parent_px, ctx.parent_px, px);
}

bool weight(std::string_view v, int8_t& bold) {
  const std::string l = html::ascii_lower(v);
  if (l == "bold" || l == "bolder") return bold = 1, true;
  if (l == "normal" || l == "lighter") return bold = 0, true;
  // Only the numeric weights 100 to 900 are accepted. 600 and above count as bold, so "500" is
  // normal and "950" is refused.
  if (l.size() == 3 && l[0] >= '1' && l[0] <= '9' && l.substr(1) == "00") return bold = l[0] >= '6', true;
  return false;
}

bool slant(std::string_view v, int8_t& italic) {
  const std::string l = html::ascii_lower(v);
  if (l == "italic" || l == "oblique") return italic = 1, true;
  if (l == "normal") return italic = 0, true;
  return false;
}

// A font-family list: the first name, the rest as written, and whether a
// monospace family is asked for.
bool family(std::string_view v, Box& b) {
  std::vector<std::string> names;
  for (std::string_view part : split(v, ',', 32)) {
    part = trim(part);
    // One matching pair of outer quotes is removed, so "'Courier New'" gives Courier New.
    if (part.size() >= 2 && (part.front() == '"' || part.front() == '\'') && part.back() == part.front())
      part = part.substr(1, part.size() - 2);
    part = trim(part);
    if (part.empty() || part.size() > 64) continue;
    std::string name;
    for (char c : part)
      if (c != '"' && c != '\'' && c != ',') name += c;
    names.push_back(name);
  }
  if (names.empty()) return false;
  b.has_face = true;
  b.face = names[0];
  b.alternates.clear();
  // Names after the first are rejoined with ", ". For "'Courier New', Courier, monospace" the face
  // is Courier New and the alternates are "Courier, monospace".
  for (size_t i = 1; i < names.size(); ++i) b.alternates += (i > 1 ? ", " : "") + names[i];
  b.fixed = false;
  for (const std::string& n : names) {
    const std::string l = html::ascii_lower(n);
    if (l == "monospace") b.fixed = true;
    // Scanning stops at the first generic family. "Courier, monospace" sets fixed, while "serif,
    // monospace" does not.
    if (l == "monospace" || l == "serif" || l == "sans-serif") break;
  }
  return true;
}

// The 1 to 4 lengths of a margin or padding: top, right, bottom, left.
void sides(std::string_view v, const Context& ctx, int em_px, int out[4], bool margins) {
  const auto w = words(v);
  // An empty list, a list of more than four values, or any unparsable value leaves out unchanged,
  // so the whole declaration is ignored.
  if (w.empty() || w.size() > 4) return;
  int px[4];
  for (size_t i = 0; i < w.size(); ++i) {
    if (margins && html::ascii_lower(w[i]) == "auto") {
      px[i] = 0;
      continue;
    }
    if (!parse_length(w[i], em_px, ctx.width, px[i])) return;
  }
  // Row n-1 maps n values onto top, right, bottom, left. For example, "1px 2px 3px" uses row
  // {0,1,2,1} and gives {1,2,3,2}.
  static const int from[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  for (int k = 0; k < 4; ++k) out[k] = px[from[w.size() - 1][k]];
}

void one_side(std::string_view v, const Context& ctx, int em_px, int& out, bool margins) {
  int px;
  // An unparsable value leaves out as it was, so an earlier value for the same side survives.
  if (margins && html::ascii_lower(trim(v)) == "auto") out = 0;
  else if (parse_length(trim(v), em_px, ctx.width, px)) out = px;
}

}  // namespace

Declarations parse_declarations(std::string_view text) {
  Declarations out;
  const std::string clean = strip_comments(text);
  // The body is split only at ';' outside quotes and brackets, so a ';' inside a quoted font name
  // does not end a declaration. At most 1024 declarations are read.
  for (std::string_view d : split(clean, ';', 1024)) {
    const size_t colon = d.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = html::ascii_lower(trim(d.substr(0, colon)));
    Property p;
    // Unsupported properties are dropped here, so every Declaration kept has a known Property.
    if (!property_of(name, p)) continue;
    std::string_view value = trim(d.substr(colon + 1));
    bool important = false;
    // For "red ! IMPORTANT" the text after the last '!' lowers to "important", so the value
    // becomes "red" with important set. Any other text after '!' drops the declaration.
    if (const size_t bang = value.rfind('!'); bang != std::string_view::npos) {
      if (html::ascii_lower(trim(value.substr(bang + 1))) != "important") continue;  // a bad declaration
      important = true;
      value = trim(value.substr(0, bang));
    }
    // Empty values, and values over 4096 characters, are dropped.
    if (value.empty() || value.size() > 4096) continue;
    out.push_back({p, important, std::string(value)});
  }
  return out;
}

bool parse_color(std::string_view value, uint32_t& rgb) {
  const std::string v = html::ascii_lower(trim(value));
  if (v.empty()) return false;
  // Splitting with a limit of 4 makes a fourth component fail the size check. For example,
  // "rgb(50%, 0, 255)" gives 127.5, rounded to 128, then 0, then 255, which is 0x8000FF.
  if (v.compare(0, 4, "rgb(") == 0 && v.back() == ')') {
    const auto parts = split(std::string_view(v).substr(4, v.size() - 5), ',', 4);
    if (parts.size() != 3) return false;
    uint32_t out = 0;
    for (std::string_view p : parts) {
      p = trim(p);
      double x;
      size_t end;
      if (!leading_number(p, x, end)) return false;
      const std::string_view unit = trim(p.substr(end));
      // Percentages are scaled to 0–255. Any other unit fails the whole colour, and out-of-range
      // numbers are clamped.
      if (unit == "%") x = x * 255 / 100;
      else if (!unit.empty()) return false;
      out = out << 8 | uint32_t(std::clamp(std::lround(x), 0L, 255L));
    }
    rgb = out;
    return true;
  }
  if (v[0] == '#') {
    const std::string_view hex = std::string_view(v).substr(1);
    if ((hex.size() != 3 && hex.size() != 6) ||
        !std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      return false;
    // Only "#" followed by exactly 3 or 6 hex digits reaches html::parse_color. Other lengths or
    // characters fail here.
    return html::parse_color(v, rgb);
  }
  if (named_color(v, rgb)) return true;
  // The names HTML attributes know; never bare hexadecimal digits.
  if (std::all_of(v.begin(), v.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    // A bare word of 3 or 6 letters all between a and f, such as "facade", is refused before it
    // reaches html::parse_color.
    if (v.size() == 3 || v.size() == 6) {
      if (std::all_of(v.begin(), v.end(), [](char c) { return c <= 'f'; })) return false;
    }
    return html::parse_color(v, rgb);
  }
  return false;
}

bool parse_length(std::string_view value, int em_px, int percent_of, int& px) {
  value = trim(value);
  double v;
  size_t end;
  if (!leading_number(value, v, end)) return false;
  const std::string unit = html::ascii_lower(value.substr(end));
  // A unitless number counts as px. For example, "12pt" gives 16, "1in" gives 96, "2.54cm" gives
  // 96, "2ex" with em_px 16 gives 16, and "50%" of 300 gives 150.
  if (unit.empty() || unit == "px") v = v * 1;
  else if (unit == "pt") v = v * 4 / 3;
  else if (unit == "pc") v = v * 16;
  else if (unit == "in") v = v * 96;
  else if (unit == "cm") v = v * 96 / 2.54;
  else if (unit == "mm") v = v * 96 / 25.4;
  else if (unit == "em") v = v * em_px;
  else if (unit == "ex") v = v * em_px / 2;
  else if (unit == "%") v = v * percent_of / 100;
  else return false;
  px = clamp_px(v);
  return true;
}

// False when a type attribute names anything but text/css, or a media attribute names neither all
// nor screen. Attribute names are compared as given, and empty values pass.
bool for_screen(const std::vector<std::pair<std::string, std::string>>& attrs) {
  for (const auto& [k, v] : attrs) {
    const std::string l = html::ascii_lower(trim(v));
    if (k == "type" && !l.empty() && l != "text/css") return false;
    if (k == "media" && !l.empty() && l.find("all") == std::string::npos && l.find("screen") == std::string::npos)
      return false;
  }
  return true;
}

// ------------------------------------------------------------------ style sheets
void StyleSheet::add(std::string_view text) { add_rules(strip_comments(text), 0); }

void StyleSheet::add_rules(std::string_view s, int nesting) {
  size_t i = 0;
  // The end of the block that opens at s[open], or s.size().
  auto block_end = [&](size_t open) {
    int depth = 0;
    char quote = 0;
    for (size_t k = open; k < s.size(); ++k) {
      const char c = s[k];
      if (quote) {
        if (c == '\\') ++k;
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        return k;
      }
    }
    return s.size();
  };
  // Parsing stops once kMaxRules rules exist. Rules later in the text are then never read.
  while (i < s.size() && rules_.size() < kMaxRules) {
    while (i < s.size() && (space(s[i]) || s[i] == ';' || s[i] == '}')) ++i;
    if (i >= s.size()) break;
    // The markup comment marks old pages put around a sheet.
    if (s.compare(i, 4, "<!--") == 0 || s.compare(i, 3, "-->") == 0) {
      // The check runs before prelude scanning, so "<!--" is never taken as a selector.
      i += s[i] == '<' ? 4 : 3;
      continue;
    }
    // The prelude: up to a block, or up to ';' for an @rule without one.
    size_t k = i;
    char quote = 0;
    const bool at = s[i] == '@';
    for (; k < s.size(); ++k) {
      const char c = s[k];
      if (quote) {
        if (c == '\\') ++k;
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{' || (at && c == ';')) {
        break;
      }
    }
    if (k >= s.size()) break;  // a selector with no block
    // Reached only for an @rule that ends at ';' before any '{', such as an import. It is skipped.
    if (s[k] == ';') {
      i = k + 1;
      continue;
    }
    const std::string_view prelude = s.substr(i, k - i);
    const size_t end = block_end(k);
    // min keeps the length from wrapping when block_end returns a position before k + 1.
    const std::string_view body = s.substr(k + 1, end - std::min(end, k + 1));
    if (at) {
      // Rules for the screen inside @media; any other @rule is skipped whole.
      const std::string p = html::ascii_lower(prelude);
      // Only top-level @media whose prelude mentions all or screen is read. A nested @media, or
      // one for print only, is dropped with its whole block.
      if (nesting == 0 && p.compare(0, 6, "@media") == 0 &&
          (p.find("all") != std::string::npos || p.find("screen") != std::string::npos))
        add_rules(body, nesting + 1);
    } else {
      add_rule(prelude, body);
    }
    // Resumes after the closing '}'. For an unclosed block, end is s.size(), so the loop ends.
    i = end + 1;
  }
}

namespace {

// One complex selector; false when it uses what the viewer cannot match.
bool parse_selector(std::string_view s, Rule& r) {
  s = trim(s);
  if (s.empty()) return false;
  uint32_t ids = 0, classes = 0, types = 0;
  size_t i = 0;
  bool child = false;
  while (i < s.size()) {
    // Runs of spaces and '>' are one combinator. Any '>' among them makes the next compound a
    // child of the previous one.
    if (space(s[i]) || s[i] == '>') {
      for (; i < s.size() && (space(s[i]) || s[i] == '>'); ++i)
        if (s[i] == '>') child = true;
      continue;
    }
    if (r.parts.size() >= StyleSheet::kMaxParts) return false;
    Compound c;
    c.child = child && !r.parts.empty();
    // A selector that starts with '>' has no left side and is refused.
    if (child && r.parts.empty()) return false;
    child = false;
    if (s[i] == '*') {
      ++i;
    } else if (ident_char(s[i])) {
      while (i < s.size() && ident_char(s[i])) c.tag += lower(s[i++]);
      ++types;
    }
    while (i < s.size() && !space(s[i]) && s[i] != '>') {
      const char k = s[i++];
      std::string name;
      while (i < s.size() && ident_char(s[i])) name += lower(s[i++]);
      if (name.empty()) return false;
      if (k == '.') {
        if (c.classes.size() >= StyleSheet::kMaxClasses) return false;
        c.classes.push_back(name);
        ++classes;
      } else if (k == '#') {
        if (!c.id.empty() && c.id != name) return false;
        c.id = name;
        ++ids;
      } else if (k == ':' && (name == "link" || name == "visited")) {
        c.link = true;
        ++classes;
      } else {
        return false;  // other pseudo-classes, pseudo-elements, attribute selectors, + and ~
      }
    }
    // A compound must test a tag, id, class or link, or be the universal '*'. The '*' case is
    // detected by the last character read.
    if (c.tag.empty() && c.id.empty() && c.classes.empty() && !c.link && s[i - 1] != '*') return false;
    r.parts.push_back(std::move(c));
  }
  if (r.parts.empty() || child) return false;
  // Each count is capped at 255 so they cannot spill into the next byte. For example, "div#main
  // .note a:link" has 1 id, 2 classes and 2 types, giving 0x010202.
  r.specificity = std::min(ids, 255u) << 16 | std::min(classes, 255u) << 8 | std::min(types, 255u);
  return true;
}

// The class names of an element, lower case.
bool has_class(const html::Node& n, const std::string& name) {
  const std::string* cls = n.attr("class");
  if (!cls) return false;
  const std::string& v = *cls;
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && space(v[i])) ++i;
    size_t j = i;
    while (j < v.size() && !space(v[j])) ++j;
    // Tokens are compared only when their length matches. name must already be lower case, because
    // only the attribute's characters are lowered.
    if (j - i == name.size()) {
      size_t k = 0;
      while (k < name.size() && lower(v[i + k]) == name[k]) ++k;
      if (k == name.size()) return true;
    }
    i = j;
  }
  return false;
}

// Only the first argument is lowered, so the caller passes the other already in lower case.
bool same_ci(const std::string& a, const std::string& lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower_b[i]) return false;
  return true;
}

bool matches(const Compound& c, const html::Node& n) {
  if (!c.tag.empty() && n.tag != c.tag) return false;
  if (!c.id.empty()) {
    const std::string* id = n.attr("id");
    if (!id || !same_ci(*id, c.id)) return false;
  }
  for (const std::string& k : c.classes)
    if (!has_class(n, k)) return false;
  // Both :link and :visited are matched by any a element with an href.
  if (c.link && (n.tag != "a" || !n.attr("href"))) return false;
  return true;
}

// Right to left: each ancestor compound matched by the nearest ancestor that
// fits, which is exact for descendant combinators and never matches wrongly.
bool matches(const Rule& r, const html::Node& n, const std::vector<const html::Node*>& path) {
  if (!matches(r.parts.back(), n)) return false;
  // path runs from the outermost ancestor to the parent at its end, so --up walks outward from the
  // element.
  size_t up = path.size();  // ancestors still to look at: path[0, up)
  for (size_t k = r.parts.size() - 1; k-- > 0;) {
    // The child flag sits on the compound to the right and means this compound must match the
    // immediate parent.
    const bool child = r.parts[k + 1].child;
    bool found = false;
    while (up > 0) {
      const html::Node* a = path[--up];
      // An ancestor with an empty tag, or one starting with '#', ends the walk with no match.
      if (a->tag.empty() || a->tag[0] == '#') return false;
      if (matches(r.parts[k], *a)) {
        found = true;
        break;
      }
      // For a child combinator only the nearest remaining ancestor is tried, so a mismatch fails
      // the rule.
      if (child) return false;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

void StyleSheet::add_rule(std::string_view selectors, std::string_view body) {
  Declarations d = parse_declarations(body);
  if (d.empty()) return;
  // Every selector in the list shares this block index. It stays valid because a block is pushed
  // only when some selector was kept.
  const uint32_t block = uint32_t(blocks_.size());
  bool used = false;
  for (std::string_view one : split(selectors, ',', 256)) {
    if (rules_.size() >= kMaxRules) break;
    Rule r;
    if (!parse_selector(one, r)) continue;
    r.block = block;
    const uint32_t index = uint32_t(rules_.size());
    const Compound& last = r.parts.back();
    // Each rule is filed once, under the most selective key of its rightmost compound: id, then
    // first class, then tag. :link rules go under "a", and the rest go in any_.
    if (!last.id.empty()) by_id_[last.id].push_back(index);
    else if (!last.classes.empty()) by_class_[last.classes[0]].push_back(index);
    else if (!last.tag.empty()) by_tag_[last.tag].push_back(index);
    else if (last.link) by_tag_["a"].push_back(index);
    else any_.push_back(index);
    rules_.push_back(std::move(r));
    used = true;
  }
  if (used) blocks_.push_back(std::move(d));
}

void StyleSheet::match(const html::Node& n, const std::vector<const html::Node*>& path,
                       std::vector<uint32_t>& out, size_t& budget) const {
  // out is cleared even when no rule can match, so the caller never reuses a previous element's
  // results.
  out.clear();
  if (rules_.empty()) return;
  auto consider = [&](const std::vector<uint32_t>& candidates) {
    for (uint32_t i : candidates) {
      // budget is shared across calls. When it runs out, later candidates and later elements get
      // no matches at all.
      if (budget == 0) return;
      --budget;
      if (matches(rules_[i], n, path)) out.push_back(i);
    }
  };
  // Selector ids are lower case, so the element's id is lowered before the lookup. The exact
  // comparison is then redone case-insensitively in matches.
  if (const std::string* id = n.attr("id"); id && !by_id_.empty())
    if (auto it = by_id_.find(html::ascii_lower(*id)); it != by_id_.end()) consider(it->second);
  if (const std::string* cls = n.attr("class"); cls && !by_class_.empty()) {
    std::vector<std::string> seen;
    for (std::string_view w : words(*cls)) {
      std::string name = html::ascii_lower(w);
      // A class listed twice on one element is looked up once, so a rule is never added twice.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      if (auto it = by_class_.find(name); it != by_class_.end()) consider(it->second);
      seen.push_back(std::move(name));
    }
  }
  if (auto it = by_tag_.find(n.tag); it != by_tag_.end()) consider(it->second);
  consider(any_);
  // Ascending specificity, with ties in source order, so later entries override earlier ones when
  // applied in sequence.
  std::sort(out.begin(), out.end(), [&](uint32_t a, uint32_t b) {
    return rules_[a].specificity != rules_[b].specificity ? rules_[a].specificity < rules_[b].specificity : a < b;
  });
}

// ------------------------------------------------------------------ the cascade
void cascade(html::Document& doc) {
  // Only the document's own style text is read, so an empty doc.style_text leaves only style
  // attributes to apply.
  StyleSheet sheet;
  if (!doc.style_text.empty()) sheet.add(doc.style_text);
  auto styles = std::make_shared<Cascade>();
  // Elements matched by the same rules and holding the same style attribute share one list.
  std::map<std::pair<std::vector<uint32_t>, std::string>, int> lists;
  std::vector<const html::Node*> path;
  std::vector<uint32_t> matched;
  size_t budget = StyleSheet::kMatchBudget;
  // Depth first without recursion: the node, and the index of its next child.
  std::vector<std::pair<html::Node*, size_t>> stack{{&doc.root, 0}};
  while (!stack.empty()) {
    // next is advanced before any push below, so the pushed child starts at index 0.
    auto& [node, next] = stack.back();
    if (next >= node->children.size()) {
      stack.pop_back();
      // path holds every open element except the root. The root's own pop finds path empty.
      if (!path.empty()) path.pop_back();
      continue;
    }
    html::Node& n = *node->children[next++];
    // Nodes with an empty tag get no style and no descent.
    if (n.tag.empty()) continue;
    sheet.match(n, path, matched, budget);
    const std::string* inline_style = n.attr("style");
    if (!matched.empty() || (inline_style && !inline_style->empty())) {
      auto key = std::make_pair(matched, inline_style ? *inline_style : std::string());
      auto it = lists.find(key);
      if (it == lists.end()) {
        Declarations all, important;
        for (uint32_t r : matched)
          for (const Declaration& d : sheet.block(sheet.rule(r).block)) (d.important ? important : all).push_back(d);
        if (inline_style)
          for (Declaration& d : parse_declarations(*inline_style)) (d.important ? important : all).push_back(std::move(d));
        // Important declarations are appended last, so they end up after every normal declaration.
        all.insert(all.end(), std::make_move_iterator(important.begin()), std::make_move_iterator(important.end()));
        // The last few of each property: the one that applies, and earlier ones for when it holds a bad value.
        size_t seen[kListStyleType + 1] = {};
        size_t kept = all.size();
        for (size_t i = all.size(); i-- > 0;)
          if (seen[all[i].property]++ < StyleSheet::kKeptPerProperty && --kept != i) all[kept] = std::move(all[i]);
        all.erase(all.begin(), all.begin() + long(kept));
        // Elements with the same rules and the same style text reuse this entry without rebuilding
        // it.
        it = lists.emplace(std::move(key), all.empty() ? -1 : int(styles->lists_.size())).first;
        if (!all.empty()) styles->lists_.push_back(std::move(all));
      }
      n.style = it->second;
    }
    // Childless elements are not pushed, so path never holds a leaf.
    if (!n.children.empty()) {
      path.push_back(&n);
      stack.emplace_back(&n, 0);
    }
  }
  // When no list was made, doc.styles is left as it was.
  if (styles->size() > 0) doc.styles = std::move(styles);
}

// ------------------------------------------------------------------ computed values
bool Box::boxed() const {
  // Any margin or padding side set, a background, or a visible border makes the element boxed.
  for (int k = 0; k < 4; ++k)
    if (margin[k] != kUnset || padding[k] != kUnset) return true;
  return has_background || border > 0;
}

// Copies only the fields the declarations set. A px of 0, or a negative flag or alignment, means
// unset and leaves the caller's value in place.
void Box::apply_text(html::FontDesc& font, uint32_t& text_color, int& text_align) const {
  if (has_face) {
    font.face = face;
    font.alternates = alternates;
    font.fixed = fixed;
  }
  if (px > 0) font.px = px;
  if (bold >= 0) font.bold = bold;
  if (italic >= 0) font.italic = italic;
  if (underline >= 0) font.underline = underline;
  if (strike >= 0) font.strike = strike;
  if (has_color) text_color = color;
  if (align >= 0) text_align = align;
}

Box compute(const Declarations& decls, const Context& ctx) {
  Box b;
  // The font size first: the element's em lengths depend on it.
  for (const Declaration& d : decls) {
    int px;
    if (d.property == kFontSize && font_size(d.value, ctx, px)) b.px = px;
    if (d.property == kFont) {
      // [style] [weight] size[/line-height] family
      for (std::string_view w : words(d.value)) {
        const size_t slash = w.find('/');
        // The size is the first word whose part before '/' parses as a size. Its em and % are
        // relative to the parent, so "12px/1.5 serif" gives 12.
        if (font_size(w.substr(0, slash), ctx, px)) {
          b.px = px;
          break;
        }
      }
    }
  }
  // The clamp to 4–400 px is skipped when no size was set.
  if (b.px != 0) b.px = std::clamp(b.px, 4, 400);
  // Lengths in this element's own em use its new font size, or the parent's size when none was
  // given.
  const int em = b.px > 0 ? b.px : ctx.parent_px;
  int border_w = -1, border_s = -1;
  bool has_border_color = false;
  for (const Declaration& d : decls) {
    const std::string_view v = d.value;
    const std::string l = html::ascii_lower(v);
    uint32_t c;
    int px;
    switch (d.property) {
      case kColor:
        if (parse_color(v, c)) b.has_color = true, b.color = c;
        break;
      case kBackgroundColor:
      case kBackground:
        if (l == "transparent" || l == "none") {
          b.has_background = false;
          break;
        }
        for (std::string_view w : words(v))
          if (parse_color(w, c)) {
            b.has_background = true, b.background = c;
            break;
          }
        break;
      case kFont: {
        const auto w = words(v);
        size_t k = 0;
        // The shorthand resets bold and italic to 0 unless its leading words set them.
        int8_t bold = 0, italic = 0;
        for (; k < w.size(); ++k) {
          const std::string t = html::ascii_lower(w[k]);
          if (t == "normal" || t == "small-caps") continue;
          if (weight(w[k], bold) || slant(w[k], italic)) continue;
          break;
        }
        // Leading normal, small-caps, weight and style words are passed over. The shorthand is
        // dropped when no size follows them.
        if (k >= w.size() || !font_size(w[k].substr(0, w[k].find('/')), ctx, px)) break;
        // Offset in v just past the size word. This relies on words returning views into v.
        size_t rest = size_t(w[k].data() + w[k].size() - v.data());
        // A line height after a lone slash: "12px / 1.5".
        std::string_view tail = trim(v.substr(rest));
        if (!tail.empty() && tail[0] == '/') {
          tail = trim(tail.substr(1));
          const auto lh = words(tail);
          // For "12px / 1.5 serif", the tail "/ 1.5 serif" loses the slash and then the first
          // word, leaving "serif".
          tail = lh.empty() ? std::string_view() : trim(tail.substr(lh[0].size()));
        }
        // Without a family the shorthand's bold and italic are not applied, though its size
        // already counted in the first pass.
        if (!family(tail, b)) break;
        b.bold = bold, b.italic = italic;
        break;
      }
      case kFontFamily:
        family(v, b);
        break;
      case kFontWeight:
        weight(v, b.bold);
        break;
      case kFontStyle:
        slant(v, b.italic);
        break;
      case kTextDecoration: {
        int8_t under = 0, strike = 0;
        bool ok = true;
        for (std::string_view w : words(v)) {
          const std::string t = html::ascii_lower(w);
          if (t == "underline") under = 1;
          else if (t == "line-through") strike = 1;
          else if (t != "none" && t != "overline" && t != "blink") ok = false;
        }
        // One unknown word voids the declaration. "none" clears both flags, and "underline
        // line-through" sets both.
        if (ok) b.underline = under, b.strike = strike;
        break;
      }
      case kTextAlign:
        // justify is drawn as left alignment.
        if (l == "left" || l == "justify") b.align = 0;
        if (l == "center") b.align = 1;
        if (l == "right") b.align = 2;
        break;
      case kMargin:
        sides(v, ctx, em, b.margin, true);
        break;
      case kMarginTop:
      case kMarginRight:
      case kMarginBottom:
      case kMarginLeft:
        // Relies on the four side properties being consecutive in top, right, bottom, left order,
        // so the offset indexes the side.
        one_side(v, ctx, em, b.margin[d.property - kMarginTop], true);
        break;
      case kPadding:
        sides(v, ctx, em, b.padding, false);
        break;
      case kPaddingTop:
      case kPaddingRight:
      case kPaddingBottom:
      case kPaddingLeft:
        one_side(v, ctx, em, b.padding[d.property - kPaddingTop], false);
        break;
      case kBorder: {
        // Width, style and colour in any order; what is left out takes its initial value.
        int w = 3, s = 0;
        uint32_t col = 0;
        bool has_col = false, ok = true;
        for (std::string_view word : words(v)) {
          const int st = border_style(word);
          // Style is tried before width and colour, so a word is read as the first of these it
          // parses as.
          if (st >= 0) s = st;
          else if (border_width(word, em, px)) w = px;
          else if (parse_color(word, c)) col = c, has_col = true;
          else ok = false;
        }
        if (!ok) break;
        // The shorthand replaces earlier width, style and colour, including a previously given
        // border-color.
        border_w = w, border_s = s;
        has_border_color = has_col;
        b.border_color = col;
        break;
      }
      case kBorderWidth: {
        const auto w = words(v);
        // These three take only their first word, so per-side lists use the top value.
        if (!w.empty() && border_width(w[0], em, px)) border_w = px;
        break;
      }
      case kBorderStyle: {
        const auto w = words(v);
        if (!w.empty() && border_style(w[0]) >= 0) border_s = border_style(w[0]);
        break;
      }
      case kBorderColor: {
        const auto w = words(v);
        if (!w.empty() && parse_color(w[0], c)) has_border_color = true, b.border_color = c;
        break;
      }
      case kWidth:
      case kHeight: {
        int& out = d.property == kWidth ? b.width : b.height;
        if (l == "auto") {
          out = -1;
        } else if (parse_length(v, em, ctx.width, px) && px >= 0) {
          out = px;
          if (d.property == kWidth) b.width_percent = l.find('%') != std::string::npos;
        }
        break;
      }
      case kDisplay:
        // list-item, table and inline-block are laid out as blocks, and unknown values leave
        // display unchanged.
        if (l == "none") b.display = Box::none;
        else if (l == "block" || l == "list-item" || l == "table" || l == "inline-block") b.display = Box::block;
        else if (l == "inline") b.display = Box::inline_;
        break;
      case kListStyle:
      case kListStyleType:
        for (std::string_view w : words(v)) {
          const std::string t = html::ascii_lower(w);
          // The last marker word wins. "square none" hides the marker, while "none square" shows
          // it.
          if (t == "none") b.no_marker = true;
          else if (t == "disc" || t == "circle" || t == "square" || t == "decimal") b.no_marker = false;
        }
        break;
      case kFontSize:
        break;
    }
  }
  // A border is drawn when it has a style; its colour is the text's unless given.
  if (border_s >= 0 || border_w >= 0) {
    // A width with no style gives border 0. A style with no width uses 3, and widths are clamped
    // to 0–20.
    b.border = border_s > 0 ? std::clamp(border_w < 0 ? 3 : border_w, 0, 20) : 0;
    // Without an explicit border colour, the text colour set here is used, otherwise ctx.color.
    if (!has_border_color) b.border_color = b.has_color ? b.color : ctx.color;
  }
  for (int k = 0; k < 4; ++k) {
    // Negative margins and paddings become 0, and sides still unset stay kUnset.
    if (b.margin[k] != Box::kUnset) b.margin[k] = std::clamp(b.margin[k], 0, 1000);
    if (b.padding[k] != Box::kUnset) b.padding[k] = std::clamp(b.padding[k], 0, 1000);
  }
  return b;
}

}  // namespace css
