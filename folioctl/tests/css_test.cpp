// The viewer's style sheets: reading declarations and rules, matching
// selectors in cascade order, and what each property does to the layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <random>

#include "css.h"
#include "engine_fixtures.h"
#include "html.h"

namespace {

using htmltest::FixedMeasurer;
using htmltest::keep;
using htmltest::lay;
using htmltest::u8;

// The first text item, in paint order, whose UTF-8 holds w anywhere, so "word" also matches a
// longer piece. A null result is what the absence checks below rely on.
const html::Item* word(const html::Layout& l, const std::string& w) {
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::text && u8(i.str).find(w) != std::string::npos) return &i;
  return nullptr;
}

// Pointers in paint order, so index 0 is painted first. Pointers into one items vector also
// compare by paint order, as EXPECT_LT does further down.
std::vector<const html::Item*> of_kind(const html::Layout& l, html::Item::Kind k) {
  std::vector<const html::Item*> out;
  for (const html::Item& i : l.items)
    if (i.kind == k) out.push_back(&i);
  return out;
}

// Five declarations survive. The comment is skipped, and so are zoom (an unknown property),
// "width: ;" with no value, ": x" with no name, and text-align with "!bogus". The semicolon inside
// url() does not end the value, and values keep the case they were written in.
TEST(CssParse, DeclarationsKeepKnownPropertiesInOrder) {
  const css::Declarations d = css::parse_declarations(
      " color : Red ; /* a comment; with a semicolon */ zoom: 2; font-family: 'Courier New', monospace ;"
      "margin:1px 2px!important; background: url(a;b.png) #fff; width: ; : x; color: blue ! important;"
      "text-align: center !bogus");
  // ASSERT rather than EXPECT, so that d[4] below is never read past the end.
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].property, css::kColor);
  EXPECT_EQ(d[0].value, "Red");
  EXPECT_EQ(d[1].property, css::kFontFamily);
  EXPECT_EQ(d[1].value, "'Courier New', monospace");
  EXPECT_EQ(d[2].property, css::kMargin);
  EXPECT_TRUE(d[2].important);
  EXPECT_EQ(d[2].value, "1px 2px");
  EXPECT_EQ(d[3].value, "url(a;b.png) #fff");
  EXPECT_TRUE(d[4].important);
  EXPECT_EQ(d[4].value, "blue");
}

// Short hex expands (#F00 -> FF0000), percentages scale to 255, out-of-range components clamp (300
// -> 255, -5 -> 0), and names ignore case. Unlike html::parse_color, a bare "ff0000" without '#'
// is refused here.
TEST(CssParse, ColoursAndLengths) {
  const struct {
    const char* value;
    bool ok;
    uint32_t rgb;
  } colours[] = {{"#F00", true, 0xFF0000},         {"#12aB34", true, 0x12AB34}, {"rgb(255, 0, 128)", true, 0xFF0080},
                 {"rgb(100%,50%,0%)", true, 0xFF8000}, {"RGB(300,-5,0)", true, 0xFF0000}, {"navy", true, 0x000080},
                 {"WhiteSmoke", true, 0xF5F5F5},    {"ff0000", false, 0},         {"#ff00", false, 0},
                 {"rgb(1,2)", false, 0},            {"nonsense", false, 0},       {"", false, 0}};
  for (const auto& c : colours) {
    uint32_t rgb = 0;
    EXPECT_EQ(css::parse_color(c.value, rgb), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(rgb, c.rgb) << c.value;
    }
  }
  // parse_length(value, 20, 300, px) takes em from 20 (1.5em -> 30) and percent from 300 (50% ->
  // 150). 9pt -> 12 and 1in -> 96 at 96 pixels an inch, and a bare number counts as px. An
  // overflowing exponent is refused, while a huge plain number clamps to 100000.
  const struct {
    const char* value;
    bool ok;
    int px;
  } lengths[] = {{"12px", true, 12}, {"12", true, 12},   {"9pt", true, 12},    {"1.5em", true, 30},
                 {"50%", true, 150}, {"1in", true, 96},  {"-3px", true, -3},   {".5em", true, 10},
                 {"px", false, 0},   {"12qq", false, 0}, {"1e999px", false, 0}, {"99999999999999px", true, 100000}};
  for (const auto& c : lengths) {
    int px = 0;
    EXPECT_EQ(css::parse_length(c.value, 20, 300, px), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(px, c.px) << c.value;
    }
  }
}

// The colour a word is drawn in, on a page with a style sheet.
uint32_t colour_of(const std::string& sheet, const std::string& body, const std::string& w = "word") {
  // 0xDEAD stands for "word not found", a colour no case below expects.
  const html::Layout l = lay("<html><head><style>" + sheet + "</style></head><body>" + body + "</body></html>");
  const html::Item* i = word(l, w);
  return i ? i->color : 0xDEAD;
}

// In order, the cases show these rules. Tags and properties ignore case. Class lists split on
// white space and match whole tokens. An id beats a class whatever their order, and a class beats
// a tag. A later rule of equal weight wins, an inline style beats an id, and a sheet's !important
// beats an inline style. There is a descendant versus child combinator. :hover, + and [attr] never
// match, yet they do not spoil the rest of their group. @media print, @import and @font-face are
// skipped, and so are comment markers. A bad value leaves the earlier one in force, an unclosed
// block still applies, stray braces recover, and colour is inherited from body.
TEST(CssCascade, SelectorsSpecificityAndOrder) {
  const struct {
    const char* sheet;
    const char* body;
    uint32_t colour;
  } cases[] = {
      {"p { color: red }", "<p>word</p>", 0xFF0000},
      {"P { COLOR: RED }", "<p>word</p>", 0xFF0000},
      {".x { color: blue }", "<p class='a  x'>word</p>", 0x0000FF},
      {".x { color: blue }", "<p class='xx'>word</p>", 0x000000},
      {"p.x.y { color: blue }", "<p class='y x'>word</p>", 0x0000FF},
      {"p.x.y { color: blue }", "<p class='x'>word</p>", 0x000000},
      {"#i { color: red } .x { color: blue }", "<p id=i class=x>word</p>", 0xFF0000},
      {".x { color: blue } p { color: red }", "<p class=x>word</p>", 0x0000FF},
      {"p { color: red } p { color: blue }", "<p>word</p>", 0x0000FF},
      {"#i { color: red }", "<p id=i style='color: green'>word</p>", 0x008000},
      {"p { color: red !important }", "<p style='color: blue'>word</p>", 0xFF0000},
      {"div p { color: red }", "<div><span><p>word</p></span></div>", 0xFF0000},
      {"div p { color: red }", "<p>word</p>", 0x000000},
      {"div > b { color: red }", "<div><i><b>word</b></i></div>", 0x000000},
      {"div > b { color: red }", "<div><b>word</b></div>", 0xFF0000},
      {"ul li b { color: red }", "<ul><li>a <b>word</b></ul>", 0xFF0000},
      {"h1, .x, #y { color: red }", "<span class=x>word</span>", 0xFF0000},
      {"h1, .x, #y { color: red }", "<span id=y>word</span>", 0xFF0000},
      {"* { color: red }", "<span>word</span>", 0xFF0000},
      {"a:link { color: red }", "<a href='x.html'>word</a>", 0xFF0000},
      {"a:link { color: red }", "<a name='x'>word</a>", 0x000000},
      {"p:hover { color: red }", "<p>word</p>", 0x000000},
      {"p:hover, p.x { color: red }", "<p class=x>word</p>", 0xFF0000},
      {"p + p { color: red }", "<p>a</p><p>word</p>", 0x000000},
      {"p[title] { color: red }", "<p title=t>word</p>", 0x000000},
      {"@import 'x.css'; p { color: red }", "<p>word</p>", 0xFF0000},
      {"@media print { p { color: red } } p { color: blue }", "<p>word</p>", 0x0000FF},
      {"@media screen, print { p { color: red } }", "<p>word</p>", 0xFF0000},
      {"@font-face { font-family: x } p { color: red }", "<p>word</p>", 0xFF0000},
      {"/* p { color: blue } */ p { color: red }", "<p>word</p>", 0xFF0000},
      {"<!-- p { color: red } -->", "<p>word</p>", 0xFF0000},
      {"p { color: red; color: nonsense }", "<p>word</p>", 0xFF0000},
      {"p { color: red", "<p>word</p>", 0xFF0000},
      {"p { color: red } }} p { color: blue }", "<p>word</p>", 0x0000FF},
      {"body { color: teal }", "<p>word</p>", 0x008080},
  };
  // The sheet and body are printed with any failure, so the failing case can be found among the
  // table's entries.
  for (const auto& c : cases) EXPECT_EQ(colour_of(c.sheet, c.body), c.colour) << c.sheet << "  " << c.body;
  // A <style> for print or in another language is not read.
  EXPECT_EQ(colour_of("", "<style media=print>p{color:red}</style><p>word</p>"), 0x000000u);
  EXPECT_EQ(colour_of("", "<style type=text/less>p{color:red}</style><p>word</p>"), 0x000000u);
  EXPECT_EQ(colour_of("", "<style media='screen'>p{color:red}</style><p>word</p>"), 0xFF0000u);
  // A sheet after the elements still applies to them.
  EXPECT_EQ(colour_of("", "<p>word</p><style>p{color:red}</style>"), 0xFF0000u);
}

// From the cases: pt is 4/3 px (15pt -> 20, 10pt -> 13), and em and percent are of the default 16
// (2em -> 32, 150% -> 24). Sizes clamp to 4..400, and an unknown keyword leaves 16. A face list
// keeps its first face, with the rest, unquoted, in alternates. "font: bold Arial" has no size, so
// the whole shorthand is dropped: neither bold nor Arial.
TEST(CssLayout, FontProperties) {
  const struct {
    const char* style;
    int px;
    bool bold, italic, underline, strike;
    const char* face;
    const char* alternates;
  } cases[] = {
      {"font-size: 20px", 20, false, false, false, false, "Times New Roman", ""},
      {"font-size: 15pt", 20, false, false, false, false, "Times New Roman", ""},
      {"font-size: 2em", 32, false, false, false, false, "Times New Roman", ""},
      {"font-size: 150%", 24, false, false, false, false, "Times New Roman", ""},
      {"font-size: large", 18, false, false, false, false, "Times New Roman", ""},
      {"font-size: xx-small", 9, false, false, false, false, "Times New Roman", ""},
      {"font-size: 99999px", 400, false, false, false, false, "Times New Roman", ""},
      {"font-size: -5px", 4, false, false, false, false, "Times New Roman", ""},
      {"font-size: huge", 16, false, false, false, false, "Times New Roman", ""},
      {"font-weight: bold; font-style: italic", 16, true, true, false, false, "Times New Roman", ""},
      {"font-weight: 700", 16, true, false, false, false, "Times New Roman", ""},
      {"text-decoration: underline line-through", 16, false, false, true, true, "Times New Roman", ""},
      {"font-family: Verdana, \"Trebuchet MS\", sans-serif", 16, false, false, false, false, "Verdana",
       "Trebuchet MS, sans-serif"},
      {"font: italic bold 12px/1.5 Georgia, serif", 12, true, true, false, false, "Georgia", "serif"},
      {"font: 10pt Arial", 13, false, false, false, false, "Arial", ""},
      {"font: bold Arial", 16, false, false, false, false, "Times New Roman", ""},
  };
  for (const auto& c : cases) {
    const html::Layout l = lay(std::string("<p>x <span style='") + c.style + "'>word</span></p>");
    const html::Item* i = word(l, "word");
    ASSERT_TRUE(i) << c.style;
    EXPECT_EQ(i->font->px, c.px) << c.style;
    EXPECT_EQ(i->font->bold, c.bold) << c.style;
    EXPECT_EQ(i->font->italic, c.italic) << c.style;
    EXPECT_EQ(i->font->underline, c.underline) << c.style;
    EXPECT_EQ(i->font->strike, c.strike) << c.style;
    EXPECT_EQ(i->font->face, c.face) << c.style;
    EXPECT_EQ(i->font->alternates, c.alternates) << c.style;
  }
  // Em sizes are of the parent's size, and CSS beats the tag's own look.
  const html::Layout l = lay(
      "<style>h1 { font-size: 10px; font-weight: normal } a { text-decoration: none; color: maroon }"
      " .mono { font-family: monospace }</style>"
      "<div style='font-size: 20px'><span style='font-size: 1.5em'>big</span></div><h1>head</h1>"
      "<a href=x>link</a><p class=mono>code</p><pre style='font-family: Arial'>pre</pre>");
  // 1.5em of the parent's 20 px gives 30, not 1.5 times the default 16.
  EXPECT_EQ(word(l, "big")->font->px, 30);
  EXPECT_EQ(word(l, "head")->font->px, 10);
  EXPECT_FALSE(word(l, "head")->font->bold);
  EXPECT_FALSE(word(l, "link")->font->underline);
  EXPECT_EQ(word(l, "link")->color, 0x800000u);
  // The monospace generic family gives the fixed font on a <p>, while a named face on <pre> turns
  // fixed off.
  EXPECT_TRUE(word(l, "code")->font->fixed);
  EXPECT_EQ(word(l, "pre")->font->face, "Arial");
  EXPECT_FALSE(word(l, "pre")->font->fixed);
}

TEST(CssLayout, AlignmentMarginsPaddingAndBackgrounds) {
  // Page 600 wide, margins 8: lines run from 8 to 592. "word" at 16 px is 32 wide.
  const html::Layout centred = lay("<p style='text-align: center'>word</p><p>left</p>");
  // The line is 592 - 8 = 584 wide, so centring "word" (32 wide) puts it at 8 + 276 = 284.
  EXPECT_EQ(word(centred, "word")->x, 8 + (584 - 32) / 2);
  EXPECT_EQ(word(centred, "left")->x, 8);
  const html::Layout right = lay("<style>.r { text-align: right }</style><div class=r><p>word</p></div>");
  // Alignment is inherited from the div into its <p>, which puts "word" at 592 - 32 = 560.
  EXPECT_EQ(word(right, "word")->x, 592 - 32);

  const html::Layout boxed = lay(
      "<p>above</p><div style='margin: 10px 20px 30px 40px; padding: 5px; background-color: #102030'>word</div>"
      "<p>below</p>");
  const html::Item* w = word(boxed, "word");
  // Page margin 8, then margin-left 40, then padding 5: the text starts at 53.
  EXPECT_EQ(w->x, 8 + 40 + 5);
  const auto rects = of_kind(boxed, html::Item::rect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0]->color, 0x102030u);
  EXPECT_EQ(rects[0]->x, 8 + 40);
  // The background covers the margin box's inside: 584 less the left margin 40 and the right
  // margin 20 gives 524.
  EXPECT_EQ(rects[0]->w, 584 - 40 - 20);
  EXPECT_EQ(rects[0]->y, w->y - w->h - 5 + 4);  // ascent 12 of 16: the line's top is y - 12
  EXPECT_EQ(rects[0]->h, 5 + 16 + 5);
  const html::Item* above = word(boxed, "above");
  EXPECT_EQ(rects[0]->y, above->y + 4 + 16);  // the larger of the margins 16 and 10
  // The below line's top (baseline minus ascent 12) sits 30 under the box: the div's bottom
  // margin, being larger than the <p>'s, is the gap.
  EXPECT_EQ(word(boxed, "below")->y - 12, rects[0]->y + rects[0]->h + 30);
  // The rect is painted before the text it lies under.
  EXPECT_LT(rects[0], w);

  // An inline background runs under its words only; body backgrounds fill the page.
  const html::Layout spans = lay("<body style='background: #eeeeee; margin: 0'>x <span style='background: yellow'>word</span></body>");
  // A body background becomes the layout's background rather than a rect, and margin: 0 puts "x"
  // at 0.
  EXPECT_EQ(spans.background, 0xEEEEEEu);
  const auto marks = of_kind(spans, html::Item::rect);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->color, 0xFFFF00u);
  EXPECT_EQ(marks[0]->x, word(spans, "word")->x);
  // The inline rect is exactly the span's text, 32 wide, and does not run to the line's end.
  EXPECT_EQ(marks[0]->w, 32);
  EXPECT_EQ(word(spans, "x")->x, 0);
  const html::Layout html_bg = lay("<html style='background-color: navy'><body>t</body></html>");
  EXPECT_EQ(html_bg.background, 0x000080u);
}

// display: none removes whole subtrees: text, a nested table, a list item and a picture. display:
// block breaks a line both before and after the span, and display: inline keeps two <p> on one
// line.
TEST(CssLayout, DisplayNoneBlockAndInline) {
  const html::Layout l = lay(
      "<style>.hide { display: none } .blk { display: block } .inl { display: inline }</style>"
      "<p>one <span class=hide>hidden</span> two</p><div class=hide><p>gone</p><table><tr><td>cell</table></div>"
      "<p>a <span class=blk>block</span> after</p><p class=inl>in1</p><p class=inl>in2</p>"
      "<ul><li>shown<li style='display:none'>nope<li>also</ul><img class=hide src=10x10.png>");
  EXPECT_FALSE(word(l, "hidden"));
  EXPECT_FALSE(word(l, "gone"));
  EXPECT_FALSE(word(l, "cell"));
  EXPECT_FALSE(word(l, "nope"));
  EXPECT_TRUE(word(l, "also"));
  EXPECT_TRUE(of_kind(l, html::Item::picture).empty());
  EXPECT_EQ(word(l, "one")->y, word(l, "two")->y);
  EXPECT_GT(word(l, "block")->y, word(l, "a")->y);
  EXPECT_GT(word(l, "after")->y, word(l, "block")->y);
  EXPECT_EQ(word(l, "in1")->y, word(l, "in2")->y);
  // list-style: none drops the markers
  const html::Layout bare = lay("<ul style='list-style: none; padding-left: 0'><li>item</ul>");
  EXPECT_FALSE(word(bare, "\xE2\x80\xA2"));
  // With padding-left 0 the item starts at the page margin 8, and no indent is left for a marker.
  EXPECT_EQ(word(bare, "item")->x, 8);
}

TEST(CssLayout, TableAndCellBordersAndWidths) {
  const html::Layout l = lay(
      "<style>table.t { width: 300px; border: 3px solid #00ff00; background: #f0f0f0 }"
      " td.b { border: 2px dashed red; padding: 10px; background-color: #0000ff }</style>"
      "<table class=t cellspacing=0><tr><td class=b>word</td><td>plain</td></tr></table>");
  // Frames are painted cell first, then table: frames[0] is the red cell and frames[1] the green
  // table.
  const auto frames = of_kind(l, html::Item::frame);
  ASSERT_EQ(frames.size(), 2u);  // the cell's and the table's; the plain cell has none
  EXPECT_EQ(frames[0]->color, 0xFF0000u);
  EXPECT_EQ(frames[0]->border, 2);
  EXPECT_EQ(frames[1]->color, 0x00FF00u);
  EXPECT_EQ(frames[1]->border, 3);
  EXPECT_NEAR(frames[1]->w, 300, 2);  // columns share the width in whole pixels
  const auto rects = of_kind(l, html::Item::rect);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0]->color, 0xF0F0F0u);
  EXPECT_EQ(rects[1]->color, 0x0000FFu);
  // The text starts the cell's 10 px padding right of the cell frame's x.
  EXPECT_EQ(word(l, "word")->x, frames[0]->x + 10);
  // Percent widths of tables and pictures; a border attribute still frames cells.
  const html::Layout p = lay("<table style='width: 50%' border=1><tr><td>a</td></tr></table>"
                             "<img src=100x50.png style='width: 200px'><img src=100x50.png style='width:10%; height: 7px'>");
  const auto pf = of_kind(p, html::Item::frame);
  ASSERT_EQ(pf.size(), 2u);
  // pf[1] is the table, since border=1 framed the cell first. 50% of 584 is 292.
  EXPECT_EQ(pf[1]->w, 292);
  const auto pics = of_kind(p, html::Item::picture);
  ASSERT_EQ(pics.size(), 2u);
  // With only a width given, the height follows the picture's proportions: 200 wide gives 100
  // high. 10% of 584 is 58.4, which becomes 58, and an explicit height is kept as it is.
  EXPECT_EQ(pics[0]->w, 200);
  EXPECT_EQ(pics[0]->h, 100);
  EXPECT_EQ(pics[1]->w, 58);
  EXPECT_EQ(pics[1]->h, 7);
  // "border: 1px" has no style: no frame; a style alone is 3 pixels of the text's colour.
  const html::Layout s = lay("<table><tr><td style='border: 1px'>a</td><td style='border-style: solid; color: olive'>b</td></tr></table>");
  const auto sf = of_kind(s, html::Item::frame);
  ASSERT_EQ(sf.size(), 1u);
  EXPECT_EQ(sf[0]->border, 3);
  EXPECT_EQ(sf[0]->color, 0x808000u);
}

TEST(CssRobustness, HostileSheetsAndValues) {
  std::string many = "<style>";
  // A selector group of 30000 classes, a 200-step descendant chain and 5000 unclosed braces must
  // all be read in bounded time.
  for (int i = 0; i < 30000; ++i) many += ".c" + std::to_string(i) + ",";
  many += "p { color: red }";
  for (int i = 0; i < 200; ++i) many += "div ";
  many += "p { color: blue } ";
  many += std::string(5000, '{') + "p { color: green }" + std::string(100, '}');
  many += "</style>";
  std::string body = "<div><div><div>";
  // Overflowing lengths clamp: the font to 400 px, and margins to a bounded width (content_width
  // at most 100000 plus the page's 600). Below it, 300 nested divs with em margins test depth.
  body += "<p class=c5 style='font-size: 99999999999999999999px; margin: 99999999999999999999px; width: -5px; border: 999px solid'>deep</p>";
  for (int i = 0; i < 300; ++i) body += "<div class=c" + std::to_string(i) + " style='margin: 1em'>";
  const html::Layout l = lay(many + body);
  const html::Item* deep = word(l, "deep");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->font->px, 400);
  EXPECT_LE(l.content_width, 100000 + 600);

  // Many rules that all match many elements: the work is bounded, and an
  // element keeps the declarations that decide it.
  std::string rules = "<style>", divs;
  // The 3000 rules alternate fe and ff. The last, i = 2999, is odd and so gives 0000ff, and the
  // two invalid colours after it change nothing: the last valid declaration decides.
  for (int i = 0; i < 3000; ++i) rules += "div { color: #0000" + std::string(i % 2 ? "ff" : "fe") + " }";
  rules += "div { color: bad } div { color: also-bad }</style>";
  for (int i = 0; i < 2000; ++i) divs += "<div>d</div>";
  const html::Layout many_rules = lay(rules + divs + "<div>last</div>");
  EXPECT_EQ(word(many_rules, "d")->color, 0x0000FFu);

  // A fixed seed makes every round the same on each run, so a failure reproduces.
  std::mt19937 rng(7);
  const std::string alphabet = "{}();:,.#*>+~@!'\"/\\ abcdpx%-0123456789\n";
  for (int round = 0; round < 300; ++round) {
    std::string junk;
    // The junk is 300 characters drawn from CSS punctuation, letters and digits. It feeds the
    // sheet parser, the declaration parser and a layout through both <style> and a style
    // attribute. There is no expectation: each round must simply return.
    for (int k = 0; k < 300; ++k) junk += alphabet[rng() % alphabet.size()];
    css::StyleSheet sheet;
    sheet.add(junk);
    css::parse_declarations(junk);
    lay("<style>" + junk + "</style><div class=a id=b style=\"" + junk + "\"><p>t</p></div>", 100);
  }
}

}  // namespace
