// The frame viewer's style sheets: a CSS subset read from <style> blocks and
// `style` attributes, matched to the document's elements once after parsing.
// Plain C++ with no Windows headers, like the HTML engine it serves.
//
// Selectors: type, class, id, the universal selector, :link and :visited on
// links, descendant and child combinators, grouping with commas. Specificity
// and source order decide as CSS defines them, the style attribute last and
// !important above all. Everything else (other pseudo-classes, attribute
// selectors, sibling combinators, unknown properties, bad values, @rules but
// @media for the screen) is skipped.
#pragma once
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html.h"

namespace css {

// The properties the viewer knows; every other one is dropped when read.
enum Property : uint8_t {
  kColor,
  kBackground,
  kBackgroundColor,
  kFont,
  kFontFamily,
  kFontSize,
  kFontWeight,
  kFontStyle,
  kTextDecoration,
  kTextAlign,
  kMargin,
  kMarginTop,
  kMarginRight,
  kMarginBottom,
  kMarginLeft,
  kPadding,
  kPaddingTop,
  kPaddingRight,
  kPaddingBottom,
  kPaddingLeft,
  kBorder,
  kBorderWidth,
  kBorderStyle,
  kBorderColor,
  kWidth,
  kHeight,
  kDisplay,
  kListStyle,
  kListStyleType,
};

struct Declaration {
  Property property;
  bool important = false;
  std::string value;  // as written, trimmed, without "!important"
};
using Declarations = std::vector<Declaration>;

// The declarations of a `style` attribute or a rule's block, in order.
Declarations parse_declarations(std::string_view text);

// One compound selector of a complex one: tag (empty for any), id, classes.
struct Compound {
  std::string tag, id;
  std::vector<std::string> classes;
  bool link = false;    // :link or :visited: an <a> with an href
  bool child = false;   // joined to the compound before it by '>' rather than a space
};

struct Rule {
  std::vector<Compound> parts;  // left to right
  uint32_t specificity = 0;     // ids << 16 | classes << 8 | types
  uint32_t block = 0;           // index of its declarations in the sheet
};

class StyleSheet {
 public:
  // Reads a style sheet's text and adds its rules after the ones read before.
  void add(std::string_view text);
  size_t rules() const { return rules_.size(); }
  const Declarations& block(uint32_t i) const { return blocks_[i]; }
  const Rule& rule(uint32_t i) const { return rules_[i]; }
  // The rules that match element `n` under `path` (its ancestors, outermost
  // first), in cascade order: by specificity, then as written.
  // Each rule tried costs one of `budget`; none is tried once it is spent.
  void match(const html::Node& n, const std::vector<const html::Node*>& path, std::vector<uint32_t>& out,
             size_t& budget) const;

  // Bounds against hostile sheets; what lies beyond is ignored.
  static constexpr size_t kMaxRules = 20000, kMaxParts = 32, kMaxClasses = 16;
  // Rules tried for a whole document, and declarations kept per property of an element.
  static constexpr size_t kMatchBudget = 40'000'000, kKeptPerProperty = 8;

 private:
  void add_rules(std::string_view text, int nesting);
  void add_rule(std::string_view selectors, std::string_view body);
  std::vector<Rule> rules_;
  std::vector<Declarations> blocks_;
  // Rules by what their last compound requires, so an element meets only its candidates.
  std::map<std::string, std::vector<uint32_t>, std::less<>> by_id_, by_class_, by_tag_;
  std::vector<uint32_t> any_;
};

// Whether a <style> element with these attributes is for the screen (its
// type text/css or none, its media all, screen or none).
bool for_screen(const std::vector<std::pair<std::string, std::string>>& attrs);

// What CSS sets on one element, read against its context. Unset fields leave
// the element as its tag and its parent make it.
struct Context {
  int parent_px = 16;   // the parent's font size: em and % of font sizes
  int default_px = 16;  // the viewer's default size: "medium"
  int width = 0;        // the width percentages of lengths refer to
  uint32_t color = 0;   // the inherited text colour: borders without a colour
};

struct Box {
  static constexpr int kUnset = INT_MIN;
  enum Display : uint8_t { as_tag, none, block, inline_ } display = as_tag;
  // Text: inherited by what the element holds.
  bool has_face = false;
  std::string face, alternates;
  bool fixed = false;  // the face list asks for a monospace family
  int px = 0;          // font size; 0 unset
  int8_t bold = -1, italic = -1, underline = -1, strike = -1;  // -1 unset, else 0 or 1
  bool has_color = false;
  uint32_t color = 0;
  int align = -1;      // 0 left, 1 centre, 2 right; -1 unset
  // The element's own box.
  bool has_background = false;
  uint32_t background = 0;
  int margin[4] = {kUnset, kUnset, kUnset, kUnset};  // top, right, bottom, left, pixels
  int padding[4] = {kUnset, kUnset, kUnset, kUnset};
  int border = -1;                                    // width in pixels; -1 unset, 0 none
  uint32_t border_color = 0;
  int width = -1, height = -1;  // pixels, percentages already taken of the context's width
  bool width_percent = false;
  bool no_marker = false;       // list-style: none

  // Sets the text properties the element sets on a font, colour and alignment.
  void apply_text(html::FontDesc& font, uint32_t& text_color, int& text_align) const;
  int margin_or(int side, int fallback) const { return margin[side] == kUnset ? fallback : margin[side]; }
  int padding_or(int side, int fallback) const { return padding[side] == kUnset ? fallback : padding[side]; }
  // Whether margins, padding, border or background change the element's box.
  bool boxed() const;
};

Box compute(const Declarations& d, const Context& ctx);

// Colour of a CSS value: #rgb, #rrggbb, rgb(r, g, b) in numbers or percentages, a name.
bool parse_color(std::string_view value, uint32_t& rgb);
// A length in pixels: px, pt, pc, in, cm, mm, em, ex, % of `percent_of`; a bare number is pixels.
bool parse_length(std::string_view value, int em_px, int percent_of, int& px);

// The style of a document: for each styled element (Node::style) the
// declarations that apply to it, in the order they apply.
class Cascade {
 public:
  const Declarations& at(int i) const { return lists_[size_t(i)]; }
  size_t size() const { return lists_.size(); }

 private:
  friend void cascade(html::Document& doc);
  std::vector<Declarations> lists_;
};

// Matches the document's style sheet and style attributes to its elements:
// sets each styled element's Node::style and the document's styles.
void cascade(html::Document& doc);

}  // namespace css
