// The viewer's HTML engine on its own: parsing, repair of bad markup, and the
// layout's fonts, lines, lists, tables, rules, anchors and links.
#include <gtest/gtest.h>

#include <deque>

#include <cstdio>
#include <random>
#include <set>

#include "engine_fixtures.h"
#include "html.h"

namespace {

using htmltest::FixedMeasurer;
using htmltest::keep;
using htmltest::lay;
using htmltest::u8;

// Pointers into l.items in layout order, valid only while that layout lives unchanged.
std::vector<const html::Item*> texts(const html::Layout& l) {
  std::vector<const html::Item*> out;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::text) out.push_back(&i);
  return out;
}

// Joins the text pieces with one space each, so separate pieces such as "text" and "more" read
// "text more"; the space is skipped while s is still empty.
std::string all_text(const html::Layout& l) {
  std::string s;
  for (const html::Item* i : texts(l)) s += (s.empty() ? "" : " ") + u8(i->str);
  return s;
}

// Substring match returning the first piece in layout order, or null; a short word can match
// inside an earlier, longer piece.
const html::Item* find_text(const html::Layout& l, const std::string& word) {
  for (const html::Item* i : texts(l))
    if (u8(i->str).find(word) != std::string::npos) return i;
  return nullptr;
}

// Whole-piece match, for words like "a" or "." that find_text would find inside other pieces.
const html::Item* find_exact(const html::Layout& l, const std::string& word) {
  for (const html::Item* i : texts(l))
    if (u8(i->str) == word) return i;
  return nullptr;
}

// Runs of spaces and the newline collapse to one space, `&nbsp;` becomes U+00A0 (bytes C2 A0 in
// UTF-8), decimal and hex references decode, and an unknown name like `&bogus;` stays as written.
TEST(HtmlParse, EntitiesAndWhitespace) {
  const html::Layout l = lay("<p>a   &amp;\n b&nbsp;c &#65;&#x42; &bogus; &lt;x&gt; &copy;</p>");
  // The literal is split after \xA0 because a following "c" would otherwise be read as one more
  // hex digit of the escape.
  EXPECT_EQ(all_text(l), "a & b\xC2\xA0" "c AB &bogus; <x> \xC2\xA9");
}

TEST(HtmlParse, TitleScriptAndStyleAreNotShown) {
  // The title's entities decode, while the contents of style and script (including the bare "<" in
  // "a<b") produce no text.
  const html::Document d = html::parse(
      "<html><head><title>The &amp; title</title><style>p{}</style><script>if (a<b) x();</script></head>"
      "<body>shown</body></html>");
  EXPECT_EQ(u8(d.title), "The & title");
  FixedMeasurer m;
  EXPECT_EQ(all_text(html::layout(d, 600, m)), "shown");
}

TEST(HtmlParse, DecodesUtf8AndWindows1252) {
  EXPECT_EQ(html::decode_text("\xC5\xA0" "e"), u"\u0160e");          // UTF-8
  EXPECT_EQ(html::decode_text("\x8A" "e\xE9"), u"\u0160e\u00E9");    // 1252: 0x8A is S caron
  EXPECT_EQ(html::decode_text("\xEF\xBB\xBFok"), u"ok");             // mark dropped
}

TEST(HtmlParse, Colours) {
  uint32_t c = 0;
  EXPECT_TRUE(html::parse_color("#FF8000", c));
  EXPECT_EQ(c, 0xFF8000u);
  EXPECT_TRUE(html::parse_color("navy", c));
  EXPECT_EQ(c, 0x000080u);
  // A bare three-digit form doubles each digit: 0a0 gives 00 AA 00.
  EXPECT_TRUE(html::parse_color("0a0", c));
  EXPECT_EQ(c, 0x00AA00u);
  // Five hex digits are rejected; only the success cases check the value written to c.
  EXPECT_FALSE(html::parse_color("#12345", c));
  EXPECT_FALSE(html::parse_color("notacolour", c));
}

TEST(HtmlLayout, DefaultAndPreformattedFonts) {
  // Preformatted text keeps its leading and doubled spaces and breaks at the newline.
  const html::Layout l = lay("<p>plain</p><pre>  two  spaces\n\tnext</pre><code>x</code>");
  const html::Item* plain = find_text(l, "plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->font->face, "Times New Roman");
  EXPECT_EQ(plain->font->px, 16);
  const html::Item* pre = find_text(l, "two");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->font->face, "Courier New");
  EXPECT_EQ(u8(pre->str), "  two  spaces");
  const html::Item* next = find_text(l, "next");
  ASSERT_TRUE(next);
  EXPECT_EQ(u8(next->str), "        next");  // a tab to column 8
  EXPECT_GT(next->y, pre->y);
  EXPECT_EQ(find_text(l, "x")->font->face, "Courier New");
  // The fixed-pitch flag is what the sized-font and face cases below check.
  EXPECT_TRUE(pre->font->fixed);
  EXPECT_FALSE(plain->font->fixed);
  // A sized font inside preformatted text keeps its fixed pitch.
  const html::Layout k = lay("<pre><font size=5>big code</font></pre>");
  EXPECT_TRUE(find_text(k, "big")->font->fixed);
  // A face change inside pre drops the fixed pitch, unlike a size change.
  EXPECT_FALSE(find_text(lay("<pre><font face=Arial>arial</font></pre>"), "arial")->font->fixed);
}

TEST(HtmlLayout, HeadingsAndInlineStyles) {
  const html::Layout l = lay(
      "<h1>big</h1><h2>mid</h2><h6>tiny</h6><b>bo</b> <i>it</i> <u>un</u> <strong><em>both</em></strong>"
      " <font color=red size=5 face='Arial, sans'>fo</font>");
  struct Case {
    const char* word;
    int px;
    bool bold, italic, underline;
  } cases[] = {{"big", 32, true, false, false}, {"mid", 24, true, false, false},
               {"tiny", 10, true, false, false}, {"bo", 16, true, false, false},
               {"it", 16, false, true, false},  {"un", 16, false, false, true},
               {"both", 16, true, true, false}, {"fo", 24, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const html::Item* i = find_text(l, c.word);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->font->px, c.px);
    EXPECT_EQ(i->font->bold, c.bold);
    EXPECT_EQ(i->font->italic, c.italic);
    EXPECT_EQ(i->font->underline, c.underline);
  }
  EXPECT_EQ(find_text(l, "fo")->color, 0xFF0000u);
  // Only the first name of the face list is kept as the face.
  EXPECT_EQ(find_text(l, "fo")->font->face, "Arial");
  // y is a baseline, so a smaller y is higher on the page.
  EXPECT_LT(find_text(l, "big")->y, find_text(l, "mid")->y);
}

TEST(HtmlLayout, WrapsAtTheWidthAndBreaksLines) {
  std::string words;
  // Sixty words cannot fit in 300 pixels, so the paragraph must wrap onto many lines.
  for (int i = 0; i < 60; ++i) words += "word ";
  const html::Layout l = lay("<p>" + words + "</p><p>one<br>two</p>", 300);
  std::set<int> baselines;
  for (const html::Item* i : texts(l)) {
    // rfind with position 0 is a starts-with test.
    if (u8(i->str).rfind("word", 0) == 0) {  // a line's run of words
      baselines.insert(i->y);
      // An 8-pixel margin on each side leaves content from x 8 to 292.
      EXPECT_LE(i->x + i->w, 300 - 8);
      EXPECT_GE(i->x, 8);
    }
  }
  EXPECT_GT(baselines.size(), 5u);
  EXPECT_GT(find_text(l, "two")->y, find_text(l, "one")->y);
  // A br starts a new line at the same left edge.
  EXPECT_EQ(find_text(l, "two")->x, find_text(l, "one")->x);
  // The layout's height reaches below the last baseline, past the descent.
  EXPECT_GT(l.height, *baselines.rbegin());
}

TEST(HtmlLayout, ListsHaveMarkersAndIndent) {
  // Items without end tags close at the next li or at the list's end.
  const html::Layout l = lay("<ol><li>alpha<li>beta<ul><li>inner</ul></ol><ul><li>dot</ul>");
  EXPECT_TRUE(find_text(l, "1."));
  EXPECT_TRUE(find_text(l, "2."));
  EXPECT_TRUE(find_text(l, "\xE2\x80\xA2"));  // bullet
  const html::Item* alpha = find_text(l, "alpha");
  const html::Item* inner = find_text(l, "inner");
  ASSERT_TRUE(alpha && inner);
  // Each list level indents 40 pixels from the 8-pixel margin: alpha at 48, the nested inner at
  // 88.
  EXPECT_EQ(alpha->x, 8 + 40);
  EXPECT_EQ(inner->x, 8 + 80);
  EXPECT_LT(find_text(l, "1.")->x, alpha->x);
  // The marker sits left of its item's text on the same baseline.
  EXPECT_EQ(find_text(l, "1.")->y, alpha->y);
}

TEST(HtmlLayout, RulesAnchorsAndLinks) {
  std::string filler;
  // Thirty paragraphs push the anchor far enough down for the check that it is below 500.
  for (int i = 0; i < 30; ++i) filler += "<p>filler</p>";
  const html::Layout l = lay("<a href='#end'>go</a><hr>" + filler + "<h2><a name='end'>End</a></h2>");
  bool rule = false;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::rule) {
      rule = true;
      // A rule spans the 600-pixel width less both 8-pixel margins, 584.
      EXPECT_EQ(i.w, 600 - 16);
    }
  EXPECT_TRUE(rule);
  // links holds each href once; a text item's link is an index into it, -1 for none.
  ASSERT_EQ(l.links, std::vector<std::string>{"#end"});
  const html::Item* go = find_text(l, "go");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->link, 0);
  EXPECT_TRUE(go->font->underline);
  EXPECT_EQ(go->color, 0x0000FFu);
  // link_at hit-tests a point just above the baseline inside "go"; 200 pixels below hits nothing.
  EXPECT_EQ(l.link_at(go->x + 1, go->y - 2), 0);
  EXPECT_EQ(l.link_at(go->x + 1, go->y + 200), -1);
  ASSERT_TRUE(l.anchors.count("end"));
  const html::Item* end = find_text(l, "End");
  // For the 24-pixel h2 the ascent is 18, so the anchor is the baseline less 18.
  EXPECT_EQ(l.anchors.at("end"), end->y - 24 * 3 / 4);  // top of the anchor's line: baseline less ascent
  EXPECT_GT(l.anchors.at("end"), 500);
}

TEST(HtmlLayout, TablesPlaceCellsInColumnsAndRows) {
  const html::Layout l = lay(
      "<table border=1><tr><th>Head</th><th>Other</th></tr>"
      "<tr><td>a</td><td bgcolor=yellow>longer cell text</td></tr>"
      "<tr><td colspan=2>wide</td></tr></table><p>after</p>");
  const html::Item* head = find_text(l, "Head");
  const html::Item* a = find_exact(l, "a");
  const html::Item* other = find_text(l, "Other");
  const html::Item* longer = find_text(l, "longer");
  ASSERT_TRUE(head && a && other && longer);
  EXPECT_TRUE(head->font->bold);
  EXPECT_LE(a->x, head->x);  // first column: the centred heading starts at or after the cell text
  EXPECT_GT(a->y, head->y);
  EXPECT_EQ(a->y, longer->y);
  EXPECT_GT(longer->x, a->x);
  EXPECT_LT(head->x + head->w, longer->x + 200);
  EXPECT_GT(find_text(l, "wide")->y, a->y);
  EXPECT_GT(find_text(l, "after")->y, find_text(l, "wide")->y);
  // Frames are cell and table borders; yellow rect items are cell fills.
  int frames = 0, fills = 0;
  for (const html::Item& i : l.items) {
    frames += i.kind == html::Item::frame;
    // Yellow is 0xFFFF00, matching only the bgcolor cell.
    if (i.kind == html::Item::rect && i.color == 0xFFFF00) ++fills;
  }
  EXPECT_EQ(frames, 5 + 1);  // five cells and the table
  EXPECT_EQ(fills, 1);
}

TEST(HtmlLayout, BodyColours) {
  // bgcolor becomes the layout's background, text the default text colour and link the link colour
  // (lime is 00FF00).
  const html::Layout l = lay("<body bgcolor='#102030' text='#FFFFFF' link=lime>t <a href=x>l</a></body>");
  EXPECT_EQ(l.background, 0x102030u);
  EXPECT_EQ(find_text(l, "t")->color, 0xFFFFFFu);
  EXPECT_EQ(find_text(l, "l")->color, 0x00FF00u);
}

TEST(HtmlRobustness, BadMarkupIsRepaired) {
  // Broken markup of every kind; each only has to lay out without failing and give a non-negative
  // height.
  const std::vector<std::string> cases = {
      "",
      "<",
      "<p",
      "<p class='open",
      "text </div></p></table> more",
      "<table><td>cell without row</td></table>",
      "<ul><li>one<li>two</ul></li></ul>",
      "<!-- never closed",
      "<a href=>x</a><a name>y</a>",
      "&#0; &#xFFFFFFFF; &#55296; &",
      "<table><tr><td><table><tr><td>nested</td></tr></table></td></tr></table>",
      "<font size=99 color=#zzz>z</font><hr size=-4 width=999%>",
      "<table cellpadding=100000 border=-1 width=-5><tr><td colspan=99999>c</td></tr></table>",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const html::Layout l = lay(c, 200);
    EXPECT_GE(l.height, 0);
  }
  // Stray end tags are dropped without losing the text on either side.
  EXPECT_EQ(all_text(lay("text </div></p></table> more")), "text more");
  EXPECT_EQ(all_text(lay("<table><td>cell without row</td></table>")), "cell without row");
}

TEST(HtmlRobustness, DeepNestingAndRandomBytes) {
  std::string deep;
  // Five thousand levels each of bold, table, row and cell, never closed.
  for (int i = 0; i < 5000; ++i) deep += "<b><table><tr><td>";
  deep += "bottom";
  const html::Layout d = lay(deep, 300);
  EXPECT_GE(d.height, 0);

  // A fixed seed makes every run see the same inputs.
  std::mt19937 rng(1234);
  // Mostly characters that matter to markup and entities, plus letters that can form tag names.
  const std::string alphabet = "<>/=\"' &#;abcdefghijklmnoptrxyz\n\t";
  for (int round = 0; round < 300; ++round) {
    std::string s;
    const int n = int(rng() % 400);
    for (int i = 0; i < n; ++i)
      s += (rng() % 4 == 0) ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
    // Widths run from 1 to 500, never zero.
    const html::Layout l = lay(s, 1 + int(rng() % 500));
    EXPECT_GE(l.height, 0);
  }
}

TEST(HtmlLayout, WordsOfOneStyleShareAPieceAndUnderlinesStopAtTheWord) {
  const html::Layout l = lay("<p>plain words here <u>under lined</u> next <a href=x>a link</a>.</p>");
  const html::Item* plain = find_text(l, "plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(u8(plain->str), "plain words here");
  // The expression reduces to 128: 16 characters, spaces included, at 8 pixels each for a 16-pixel
  // font.
  EXPECT_EQ(plain->w, 16 * 8 * 16 / 2 / 8);  // 16 characters, spaces included
  const html::Item* under = find_exact(l, "under lined");
  ASSERT_TRUE(under);
  EXPECT_TRUE(under->font->underline);
  // "under lined" is 11 characters, 88 pixels.
  EXPECT_EQ(under->w, 11 * 8);  // no trailing space inside the underline
  const html::Item* link = find_exact(l, "a link");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->w, 6 * 8);
  EXPECT_EQ(find_exact(l, ".")->x, link->x + link->w);  // the full stop follows without a gap
  // The gap between pieces of different styles is one space wide.
  EXPECT_EQ(under->x, plain->x + plain->w + 8);
}

TEST(HtmlLayout, PreformattedTextIgnoresTheLineBreakAfterItsStartTag) {
  // The newline straight after the start tag is ignored, so a and b lay out alike.
  const html::Layout a = lay("<pre>\nfirst\nsecond</pre>");
  const html::Layout b = lay("<pre>first\nsecond</pre>");
  ASSERT_TRUE(find_text(a, "first") && find_text(b, "first"));
  EXPECT_EQ(find_text(a, "first")->y, find_text(b, "first")->y);
  EXPECT_EQ(a.height, b.height);
  // CRLF counts as the one ignored break and the second newline leaves a blank line, putting
  // "after" below b's first line.
  const html::Layout c = lay("<pre>\r\n\nafter a blank line</pre>");
  EXPECT_GT(find_text(c, "after")->y, find_text(b, "first")->y);
}

TEST(HtmlLayout, ImagesTakeTheirGivenOrNaturalSize) {
  struct Case {
    const char* html;
    int w, h;
  } cases[] = {
      {"<img src='40x30.png'>", 40, 30},
      {"<img src='40x30.png' width=80>", 80, 60},
      {"<img src='40x30.png' height=15>", 20, 15},
      {"<img src='40x30.png' width=10 height=90>", 10, 90},
      {"<img src='missing.gif' width=50 height=20 alt='gone'>", 50, 20},
      {"<img src='40x30.png' width=50%>", 292, 219},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const html::Layout l = lay(std::string("<p>before ") + c.html + " after</p>");
    const html::Item* pic = nullptr;
    for (const html::Item& i : l.items)
      if (i.kind == html::Item::picture) pic = &i;
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->w, c.w);
    EXPECT_EQ(pic->h, c.h);
    ASSERT_EQ(l.images.size(), 1u);
    // The src value starts after the 10 characters of "<img src='", so this compares the recorded
    // name with the attribute.
    EXPECT_EQ(l.images[size_t(pic->image)], std::string(c.html).substr(10, l.images[0].size()));
    const html::Item* before = find_text(l, "before");
    const html::Item* after = find_text(l, "after");
    // The picture's bottom edge sits on the text baseline.
    EXPECT_EQ(pic->y + pic->h, before->y);  // standing on the baseline
    // One 8-pixel space separates the picture from the words on each side.
    EXPECT_EQ(pic->x, before->x + before->w + 8);
    EXPECT_EQ(after->x, pic->x + pic->w + 8);  // the box takes its room in the line
    EXPECT_GE(before->h, pic->h);  // the line is at least as tall as the picture
  }
  const html::Layout missing = lay("<img src='missing.gif' alt='gone'>");
  EXPECT_EQ(all_text(missing), "[gone]");  // no size at all: the alternative text
  // A missing picture with neither size nor alt text leaves no item at all.
  EXPECT_TRUE(lay("<img src='missing.gif'>").items.empty());
  // After "w " (16 pixels), one 500-pixel picture fits in 584 but a second does not.
  const html::Layout wide = lay("<p>w <img src='500x10.png'> <img src='500x10.png'></p>");
  std::vector<int> ys;
  for (const html::Item& i : wide.items)
    if (i.kind == html::Item::picture) ys.push_back(i.y);
  ASSERT_EQ(ys.size(), 2u);
  EXPECT_GT(ys[1], ys[0]);  // a picture that does not fit wraps to the next line
}

TEST(HtmlLayout, SpansCoverEveryItemForPainting) {
  std::string page;
  for (int i = 0; i < 500; ++i) page += "<p>line " + std::to_string(i) + " <b>bold</b></p>";
  const html::Layout l = lay(page);
  // Spans group kSpan consecutive items each, the count rounded up.
  ASSERT_EQ(l.spans.size(), (l.items.size() + html::Layout::kSpan - 1) / html::Layout::kSpan);
  // A 300-pixel band halfway down the page.
  const int top = l.height / 2, bottom = top + 300;
  size_t visited = 0, inside = 0;
  l.visit(top, bottom, [&](const html::Item&) { ++visited; });
  for (const html::Item& i : l.items) {
    // An item's top is its baseline y less its height.
    const int t = i.y - i.h;
    if (t < bottom && t + i.h > top) ++inside;
  }
  EXPECT_GE(visited, inside);
  EXPECT_GT(inside, 0u);
  // visit walks whole spans, so spans straddling the band's two edges can add up to 2 * kSpan
  // items beyond those inside.
  EXPECT_LE(visited, inside + 2 * html::Layout::kSpan);  // only runs near the band
}

TEST(HtmlLayout, SlantedTextKeepsItsRoomOnlyAtThePiecesEnd) {
  // As the GDI measurer does: italic text is 3 pixels wider wherever it is measured.
  struct Slanted : FixedMeasurer {
    // Adds the 3-pixel slant once per measured non-empty italic string.
    int width(const html::FontDesc& f, std::u16string_view t) override {
      return FixedMeasurer::width(f, t) + (f.italic && !t.empty() ? 3 : 0);
    }
  } m;
  const html::Layout l = html::layout(keep(html::parse("<p><i>one two three</i> plain</p>")), 600, m);
  const html::Item* slanted = find_exact(l, "one two three");
  const html::Item* plain = find_exact(l, "plain");
  ASSERT_TRUE(slanted && plain);
  // The slant is counted once for the piece, not once per word: 13 characters at 8 plus 3.
  EXPECT_EQ(slanted->w, 13 * 8 + 3);  // the spaces between the words at their own advance
  // The plain piece starts one 8-pixel space after the slanted piece's full width.
  EXPECT_EQ(plain->x, slanted->x + slanted->w + 8);
}

// Byte-order marks and the charset a page names in a <meta>: the engine's own
// encodings decode themselves, the others go to the converter it is given.
TEST(HtmlParse, EncodingsFromMarksAndMeta) {
  // The explicit length of 8 keeps the embedded NUL bytes; after the mark FF FE each pair is low
  // byte first, so 0D 01 is U+010D.
  EXPECT_EQ(html::decode_text(std::string("\xFF\xFE<\0a\0\x0D\x01", 8)), u"<a\u010D");     // UTF-16 LE
  EXPECT_EQ(html::decode_text(std::string("\xFE\xFF\0<\0a\x01\x0D", 8)), u"<a\u010D");     // UTF-16 BE
  // An invalid byte after the mark becomes U+FFFD.
  EXPECT_EQ(html::decode_text("\xEF\xBB\xBF" "a\xFF"), u"a\uFFFD");                          // marked UTF-8, one bad byte
  struct Case {
    std::string page;
    unsigned asked;  // the code page the converter is asked for; 0: none
  };
  // Charset names match in any case and with quotes, and the http-equiv content form is read too;
  // iso-8859-2 maps to 28592 and koi8-r to 20866, while an unknown name asks for nothing.
  const Case cases[] = {
      {"<meta charset=windows-1250><p>\xE8", 1250},
      {"<META CHARSET=\"Windows-1250\"><p>\xE8", 1250},
      {"<meta http-equiv='Content-Type' content='text/html; charset=iso-8859-2'><p>\xE8", 28592},
      {"<meta http-equiv=Content-Type content=\"text/html;charset=koi8-r\"><p>\xE8", 20866},
      {"<meta charset=x-unknown><p>\xE8", 0},
      {"<p>\xE8", 0},
  };
  for (const Case& c : cases) {
    unsigned asked = 0;
    // Records the code page asked for and returns a fixed string, so the result shows whether the
    // converter was used.
    const html::Converter convert = [&](unsigned cp, std::string_view, std::u16string& out) {
      asked = cp;
      out = u"converted";
      return true;
    };
    const std::u16string text = html::decode_text(c.page, convert);
    EXPECT_EQ(asked, c.asked) << c.page;
    if (c.asked) EXPECT_EQ(text, u"converted") << c.page;
    else EXPECT_EQ(text.back(), u'\u00E8') << c.page;  // the default: Windows-1252
  }
  // The engine's own: a page that says UTF-8 or Latin-1 needs no converter.
  EXPECT_EQ(html::decode_text("<meta charset=utf-8>\xC4\x8D").back(), u'\u010D');
  // "<meta charset=iso-8859-1>" is 25 characters; the rest decodes as Windows-1252, where C4 is
  // U+00C4 and 8D has no character, giving U+FFFD.
  EXPECT_EQ(html::decode_text("<meta charset=iso-8859-1>\xC4\x8D").substr(25), u"\u00C4\uFFFD");  // as Windows-1252
  EXPECT_EQ(html::codepage_of("Windows-1258"), 1258u);
  EXPECT_EQ(html::codepage_of("cp1250"), 1250u);
  // Only names of real Windows code pages map; 1259 gives 0.
  EXPECT_EQ(html::codepage_of("windows-1259"), 0u);
  // A converter that cannot convert leaves the default.
  const html::Converter refuse = [](unsigned, std::string_view, std::u16string&) { return false; };
  // Declining leaves the Windows-1252 default, so E8 is U+00E8.
  EXPECT_EQ(html::decode_text("<meta charset=windows-1250>\xE8", refuse).back(), u'\u00E8');
}

// Every one of the 252 character entities of HTML 4.01 decodes, each to its
// own character (a few checked by value), with or without the semicolon.
TEST(HtmlParse, AllHtml4NamedEntities) {
  const std::string names =
      "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg "
      "plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 "
      "iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave "
      "Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute "
      "Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig ccedil egrave "
      "eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc otilde ouml "
      "divide oslash ugrave uacute ucirc uuml yacute thorn yuml fnof Alpha Beta Gamma Delta "
      "Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi Omicron Pi Rho Sigma Tau Upsilon Phi "
      "Chi Psi Omega alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi "
      "omicron pi rho sigmaf sigma tau upsilon phi chi psi omega thetasym upsih piv bull hellip "
      "prime Prime oline frasl weierp image real trade alefsym larr uarr rarr darr harr crarr "
      "lArr uArr rArr dArr hArr forall part exist empty nabla isin notin ni prod sum minus "
      "lowast radic prop infin ang and or cap cup int there4 sim cong asymp ne equiv le ge sub "
      "sup nsub sube supe oplus otimes perp sdot lceil rceil lfloor rfloor lang rang loz spades "
      "clubs hearts diams quot amp lt gt OElig oelig Scaron scaron Yuml circ tilde ensp emsp "
      "thinsp zwnj zwj lrm rlm ndash mdash lsquo rsquo sbquo ldquo rdquo bdquo dagger Dagger "
      "permil lsaquo rsaquo euro";
  std::string page;
  size_t count = 0;
  // Each name becomes "&name;|"; for the last name find gives npos and min clamps it to the end.
  for (size_t at = 0; at < names.size();) {
    const size_t end = std::min(names.find(' ', at), names.size());
    page += "&" + names.substr(at, end - at) + ";|";
    ++count;
    at = end + 1;
  }
  EXPECT_EQ(count, 252u);
  const html::Document d = html::parse("<pre>" + page + "</pre>");
  std::u16string text;
  // Follows first children down to the first leaf, the text inside pre.
  for (const html::Node* n = &d.root; n;) {
    if (!n->children.empty()) {
      n = n->children[0].get();
      continue;
    }
    text = n->text;
    break;
  }
  std::set<char16_t> seen;
  size_t decoded = 0;
  for (size_t at = 0; at < text.size();) {
    // Searching from at + 1 makes every piece at least one character long.
    const size_t bar = text.find(u'|', at + 1);
    if (bar == std::u16string::npos) break;
    const std::u16string one = text.substr(at, bar - at);
    decoded += one.size() == 1;  // a name left as written would be longer
    if (one.size() == 1) seen.insert(one[0]);
    at = bar + 1;
  }
  EXPECT_EQ(decoded, 252u) << html::narrow_utf8(text);
  // Distinct characters show no two names decode to the same one.
  EXPECT_EQ(seen.size(), 252u);
  // Spot checks include "&euro" without its semicolon and numeric references with x, X and
  // mixed-case hex digits.
  const std::pair<const char*, char16_t> some[] = {
      {"&Ccedil;", 0xC7}, {"&ntilde;", 0xF1}, {"&plusmn;", 0xB1}, {"&frac12;", 0xBD}, {"&yen;", 0xA5},
      {"&sup2;", 0xB2},   {"&thetasym;", 0x3D1}, {"&there4;", 0x2234}, {"&diams;", 0x2666}, {"&lrm;", 0x200E},
      {"&yuml;", 0xFF},   {"&Yuml;", 0x178},  {"&sigmaf;", 0x3C2},  {"&euro", 0x20AC},    {"&#x10D;", 0x10D},
      {"&#269;", 0x10D},  {"&#X10d;", 0x10D},
  };
  for (const auto& [ref, want] : some) {
    const html::Document one = html::parse(std::string("<pre>") + ref + "</pre>");
    // The root's first child is the pre element, whose first child holds the decoded text.
    const html::Node* n = one.root.children[0].get();
    ASSERT_FALSE(n->children.empty()) << ref;
    EXPECT_EQ(n->children[0]->text, std::u16string(1, want)) << ref;
  }
}

// <sup> rises and <sub> sinks from the baseline of the text around it, nested
// ones further; <s>, <strike> and <del> strike their text through.
TEST(HtmlLayout, RaisedLoweredAndStruck) {
  const html::Layout l = lay("<p>x<sup>up<sup>top</sup></sup> y<sub>down</sub> <s>s1</s> <strike>s2</strike> "
                             "<del>s3</del> plain</p>");
  const html::Item* x = find_exact(l, "x");
  ASSERT_TRUE(x && find_text(l, "up") && find_text(l, "top") && find_text(l, "down"));
  EXPECT_LT(find_text(l, "up")->y, x->y);
  EXPECT_LT(find_text(l, "top")->y, find_text(l, "up")->y);
  EXPECT_GT(find_text(l, "down")->y, x->y);
  // Raised text is set in a smaller size than the text around it.
  EXPECT_LT(find_text(l, "up")->font->px, x->font->px);
  for (const char* w : {"s1", "s2", "s3"}) {
    ASSERT_TRUE(find_text(l, w)) << w;
    EXPECT_TRUE(find_text(l, w)->font->strike) << w;
  }
  EXPECT_FALSE(find_text(l, "plain")->font->strike);
  // The line makes room for what rises above it.
  const html::Layout flat = lay("<p>x y</p><p>z</p>"), raised = lay("<p>x<sup>y</sup></p><p>z</p>");
  ASSERT_TRUE(find_text(raised, "x") && find_text(flat, "x"));
  EXPECT_GT(find_text(raised, "x")->y, find_text(flat, "x")->y);
}

// A face list keeps its first name as the face and the rest, in order, for
// the viewer to try after it.
TEST(HtmlLayout, FaceListsKeepTheirOrder) {
  // The list is trimmed and unquoted: the first name becomes the face, and the rest keep their
  // order and inner spacing.
  const html::Layout l = lay("<font face=\" 'Gill Sans' , Verdana,Arial, sans-serif \">a</font> "
                             "<font face=Georgia>b</font> <tt><font face='x, monospace'>c</font></tt>");
  ASSERT_TRUE(find_text(l, "a") && find_text(l, "b") && find_text(l, "c"));
  EXPECT_EQ(find_text(l, "a")->font->face, "Gill Sans");
  EXPECT_EQ(find_text(l, "a")->font->alternates, "Verdana,Arial, sans-serif");
  EXPECT_EQ(find_text(l, "b")->font->alternates, "");
  // Inside tt the face list still splits, leaving "monospace" as the only alternate.
  EXPECT_EQ(find_text(l, "c")->font->alternates, "monospace");
}

}  // namespace
