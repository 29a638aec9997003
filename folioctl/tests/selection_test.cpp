// Selection in a laid-out page: hit testing, words, the text a range copies
// as, and places that outlive a layout for another width.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine_fixtures.h"
#include "html.h"
#include "selection.h"

namespace {

using htmltest::FixedMeasurer;
using htmltest::keep;

// One measurer shared by layout and by hit testing, so the widths a layout was built with are the
// ones hit_test and point_of measure again.
FixedMeasurer g_m;

html::Layout lay(const html::Document& doc, int width) { return html::layout(doc, width, g_m); }

std::string u8(const std::u16string& s) { return html::narrow_utf8(s); }

// Copies from the text's first place to its last; a layout with no text yields "<no text>" rather
// than an empty string, so that case is told apart in a failure message.
std::string all_of(const html::Layout& l) {
  html::TextPos a, b;
  if (!html::text_start(l, a) || !html::text_end(l, b)) return "<no text>";
  return u8(html::copy_text(l, a, b));
}

// The place of the n-th character of the first text item holding `word` at its offset.
html::TextPos at_word(const html::Layout& l, const std::u16string& word, size_t plus = 0) {
  // Items are searched in order and only text items count, so the first match wins; {i, k + plus}
  // names item i and an offset in its string, e.g. "beta" found at 6 with plus 1 gives offset 7.
  for (size_t i = 0; i < l.items.size(); ++i) {
    if (l.items[i].kind != html::Item::text) continue;
    const size_t k = l.items[i].str.find(word);
    if (k != std::u16string_view::npos) return {i, k + plus};
  }
  // A non-fatal failure: the test goes on with a default place, and the checks that use it report
  // the mismatch.
  ADD_FAILURE() << "no item holds " << u8(word);
  return {};
}

// The document point in the middle of a character's left half.
void point_of(const html::Layout& l, html::TextPos p, int& x, int& y) {
  const html::Item& it = l.items[p.item];
  // The width of the characters before the offset puts x at the character's left edge; one pixel
  // more lands in its left half, which hit testing resolves to the place before that character,
  // that is, p itself.
  x = it.x + g_m.width(*it.font, it.str.substr(0, p.offset)) + 1;
  // Two pixels above the item's y, inside its line, as the hit-test cases below also take y - 3 to
  // be.
  y = it.y - 2;
}

// Each case is a page, the width it is laid out at and the exact text a full copy gives: line ends
// come out as "\r\n", table cells as tabs, list markers and control values as words.
TEST(Selection, WholePageCopiesAsPlainText) {
  const struct {
    const char* name;
    const char* html;
    int width;
    const char* text;
  } cases[] = {
      {"wrapped lines join with a space", "<p>one two three four five six seven eight</p>", 120,
       "one two three four five six seven eight"},
      {"paragraphs and headings end lines", "<h1>Title</h1><p>first para</p><p>second</p>", 600,
       "Title\r\nfirst para\r\nsecond"},
      {"line breaks, an empty line counts", "a<br>b<br><br>c", 600, "a\r\nb\r\n\r\nc"},
      {"styles meet with or without a space", "<p>a<b>b</b> <i>c</i> <u>d</u>e</p>", 600, "ab c de"},
      {"styled words across a wrap", "<p>aaaa <b>bbbb</b> cccc <i>dddd</i>eeee</p>", 80, "aaaa bbbb cccc ddddeeee"},
      {"entities already decoded", "<p>&lt;b&gt; &amp; &eacute;&nbsp;&frac12;</p>", 600,
       "<b> & \xC3\xA9\xC2\xA0\xC2\xBD"},
      {"table cells by tabs, rows by line ends",
       "<p>before</p><table><tr><td>a</td><td>b c</td></tr><tr><td>d</td><td></td><td>f</td></tr></table>after",
       600, "before\r\na\tb c\r\nd\t\tf\r\nafter"},
      {"a cell of wrapped words", "<table><tr><td>x</td><td>one two three four</td></tr></table>", 100,
       "x\tone two three four"},
      {"nested table in a cell", "<table><tr><td>a</td><td><table><tr><td>b</td><td>c</td></tr></table></td></tr></table>",
       600, "a\tb\tc"},
      {"preformatted spaces and empty lines kept", "<pre>  x  y\n\n z\tw</pre><p>p</p>", 600,
       "  x  y\r\n\r\n z      w\r\np"},
      {"preformatted lines never join", "<pre>aaaaaaaaaaaaaaaaaaaa\nbb</pre>", 60, "aaaaaaaaaaaaaaaaaaaa\r\nbb"},
      {"list items with their markers", "<ul><li>one<li>two</ul><ol><li>x</ol>", 600,
       "\xE2\x80\xA2 one\r\n\xE2\x80\xA2 two\r\n1. x"},
      {"a marker beside its own item, not text before it", "<ul>loose text<li>item</ul>", 600,
       "loose text\r\n\xE2\x80\xA2 item"},
      {"a picture copies as nothing, its gaps kept", "<p>a <img src='10x10.png'> b<br><img src='5x5.png'>c</p>", 600,
       "a b\r\nc"},
      {"alternative text of a picture without size", "<p>see <img alt='map'> here</p>", 600, "see [map] here"},
      {"links are text", "<p>go <a href='x.html'>there</a>.</p>", 600, "go there."},
      {"form controls copy as words in the line, wrapped or not",
       "<p>Name: <input value='Jane'> <input type=submit><input type=checkbox> box <select><option>pick</select></p>",
       40, "Name: Jane Submit box pick"},
      {"no markup, script or title", "<html><head><title>T</title><script>var x;</script></head><body>b</body>", 600,
       "b"},
  };
  // Every page is laid out twice, at its own width and at 2000, and both copies must equal the
  // same text.
  for (const auto& c : cases) {
    const html::Document& doc = keep(html::parse(c.html));
    EXPECT_EQ(all_of(lay(doc, c.width)), c.text) << c.name;
    // Where lines wrap does not change the text.
    EXPECT_EQ(all_of(lay(doc, 2000)), c.text) << c.name << " (wide)";
  }
}

// Each case names its two ends as a word plus a character offset; e.g. "over a wrapped line"
// starts two characters into "beta" and ends three into "delta", copying "ta gamma del". The
// "backwards" case swaps the ends and expects the same text, so copy_text takes them in either
// order.
TEST(Selection, DragRangesCopyWhatTheyCover) {
  const struct {
    const char* name;
    const char* html;
    int width;
    const char16_t *from_word, *to_word;
    size_t from_plus, to_plus;
    const char* text;
  } cases[] = {
      {"within a word", "<p>alpha beta gamma</p>", 600, u"beta", u"beta", 1, 3, "et"},
      {"over a wrapped line", "<p>alpha beta gamma delta epsilon</p>", 100, u"beta", u"delta", 2, 3, "ta gamma del"},
      {"backwards the same", "<p>alpha beta gamma delta epsilon</p>", 100, u"delta", u"beta", 3, 2, "ta gamma del"},
      {"from one cell into the next row",
       "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>", 600, u"1", u"a2", 0, 2,
       "1\tb1\r\na2"},
      {"inside a pre block", "<pre>int  x;\n  y = 2;</pre>", 600, u"x;", u"y =", 0, 3, "x;\r\n  y ="},
      {"across a block", "<p>one</p><p>two</p>", 600, u"ne", u"tw", 0, 1, "ne\r\nt"},
  };
  for (const auto& c : cases) {
    const html::Layout l = lay(keep(html::parse(c.html)), c.width);
    // Through points: the places the mouse lands on are the ones meant.
    int x0, y0, x1, y1;
    const html::TextPos want_from = at_word(l, c.from_word, c.from_plus), want_to = at_word(l, c.to_word, c.to_plus);
    point_of(l, want_from, x0, y0);
    point_of(l, want_to, x1, y1);
    html::TextPos from, to;
    // ASSERT ends the whole test at the first point that misses the text, since the checks after
    // it would use an unset place.
    ASSERT_TRUE(html::hit_test(l, g_m, x0, y0, from)) << c.name;
    ASSERT_TRUE(html::hit_test(l, g_m, x1, y1, to)) << c.name;
    EXPECT_EQ(from, want_from) << c.name;
    EXPECT_EQ(to, want_to) << c.name;
    EXPECT_EQ(u8(html::copy_text(l, from, to)), c.text) << c.name;
  }
}

TEST(Selection, HitTestFindsTheNearestCharacter) {
  const html::Layout l = lay(keep(html::parse("<p>abcd efgh</p><table><tr><td>left</td><td>right</td></tr></table>"
                                              "<p>last line</p>")),
                             600);
  const html::TextPos first = at_word(l, u"abcd"), left = at_word(l, u"left"), right = at_word(l, u"right"),
                      last = at_word(l, u"last");
  // These references into l.items stay valid because l is const and never changes in this test.
  const html::Item& f = l.items[first.item];
  const html::Item& r = l.items[right.item];
  const html::Item& e = l.items[last.item];
  // The cases take a character here as 8 pixels wide: f.x + 8 + 5 is five pixels into "b", its
  // right half, giving offset 2; f.x + 8 + 3 is in its left half, offset 1; four characters plus
  // one pixel past "left" is just beyond its end, offset 4; r.x - 2 is nearer the start of "right"
  // than the end of "left".
  const struct {
    const char* name;
    int x, y;
    html::TextPos want;
  } cases[] = {
      {"left of a line: its start", 0, f.y - 3, first},
      {"right half of a character: after it", f.x + 8 + 5, f.y - 3, {first.item, 2}},
      {"left half of a character: before it", f.x + 8 + 3, f.y - 3, {first.item, 1}},
      {"past a line's end: its end", 590, f.y - 3, {first.item, f.str.size()}},
      {"above the page: the first line", f.x, -500, first},
      {"below the page: the last line's end", 590, l.height + 500, {last.item, e.str.size()}},
      {"in a cell", r.x + 1, r.y - 3, right},
      {"between two cells: the nearer", r.x - 2, r.y - 3, right},
      {"left cell's end", l.items[left.item].x + 4 * 8 + 1, r.y - 3, {left.item, 4}},
  };
  for (const auto& c : cases) {
    html::TextPos got;
    ASSERT_TRUE(html::hit_test(l, g_m, c.x, c.y, got)) << c.name;
    EXPECT_EQ(got, c.want) << c.name << ": got item " << got.item << " offset " << got.offset;
  }
  // hit_test reports false when the layout holds no text, both for a rule alone and for an empty
  // document.
  html::TextPos none;
  EXPECT_FALSE(html::hit_test(lay(keep(html::parse("<hr>")), 600), g_m, 10, 10, none)) << "a page without text";
  EXPECT_FALSE(html::hit_test(lay(keep(html::parse("")), 600), g_m, 10, 10, none)) << "an empty page";
}

// Underscores and accented letters count as parts of a word, commas, brackets and spaces do not. A
// place touching a word's end still picks that word: ", (" at offset 0 sits right after "fox". "
// (" plus 1 sits between a space and "(", so the word found is empty.
TEST(Selection, WordsAndParts) {
  const html::Layout l = lay(keep(html::parse("<p>the quick_fox, (jumps) \xC3\xA9t\xC3\xA9</p>")), 600);
  const struct {
    const char16_t* at;
    size_t plus;
    const char* word;
  } cases[] = {
      {u"quick", 2, "quick_fox"}, {u"quick", 0, "quick_fox"}, {u", (", 0, "quick_fox"},  // touching its end
      {u"jumps", 5, "jumps"},     {u"\u00e9t\u00e9", 1, "\xC3\xA9t\xC3\xA9"},        {u" (", 1, ""},
  };
  for (const auto& c : cases) {
    html::TextPos a, b;
    html::word_at(l, at_word(l, c.at, c.plus), a, b);
    EXPECT_EQ(u8(html::copy_text(l, a, b)), c.word) << u8(c.at) << "+" << c.plus;
  }
  // The part of each item a selection covers, for painting.
  const html::TextPos from = at_word(l, u"quick", 1), to = at_word(l, u"jumps", 2);
  size_t a = 0, b = 0;
  // The ends are passed reversed, yet the covered part comes back in ascending order, from
  // from.offset to to.offset, both places lying in this one item.
  ASSERT_TRUE(html::selected_part(l, to, from, from.item, a, b));
  EXPECT_EQ(a, from.offset);
  EXPECT_EQ(b, to.offset);
  EXPECT_FALSE(html::selected_part(l, from, from, from.item, a, b)) << "an empty selection covers nothing";
  // An item five past the start's is outside the selection, so selected_part reports false.
  EXPECT_FALSE(html::selected_part(l, from, to, from.item + 5, a, b));
}

TEST(Selection, PlacesOutliveALayoutForAnotherWidth) {
  // A long text wraps differently at each width; a place found at one width
  // names the same character at every other.
  std::string body = "<p>";
  // Every seventh word from word3 on (i = 3, 10, 17, ...) is followed by a bold "bold", so the
  // paragraph splits into styled items; at_word finds the first, after word3.
  for (int i = 0; i < 60; ++i) body += "word" + std::to_string(i) + (i % 7 == 3 ? " <b>bold</b> " : " ");
  body += "</p><table><tr><td>cell one</td><td>cell two</td></tr></table><pre>  pre  text</pre>end";
  const html::Document& doc = keep(html::parse(body));
  const html::Layout wide = lay(doc, 900), narrow = lay(doc, 150);
  // Differing item counts show the two layouts wrap differently; without that the round trips
  // below would prove nothing, so the test stops.
  ASSERT_NE(wide.items.size(), narrow.items.size()) << "the widths should wrap differently";
  for (const char16_t* w : {u"word17", u"word44", u"bold", u"two", u"pre", u"end"}) {
    for (size_t plus : {size_t(0), size_t(2)}) {
      const html::TextPos p = at_word(wide, w, plus);
      // text_offset turns a place in the wide layout into a count along the text that wrapping
      // does not change; position_at turns that count back into a place in the narrow layout.
      const html::TextPos q = html::position_at(narrow, html::text_offset(wide, p));
      html::TextPos start;
      html::text_start(narrow, start);
      // The same text up to there, and the same character after it.
      html::TextPos wstart;
      html::text_start(wide, wstart);
      // Equal text before both places means q and p name the same character.
      EXPECT_EQ(u8(html::copy_text(narrow, start, q)), u8(html::copy_text(wide, wstart, p))) << u8(w) << "+" << plus;
      // In the layout it came from, the offset maps back to the very same place.
      EXPECT_EQ(html::position_at(wide, html::text_offset(wide, p)), p) << u8(w) << "+" << plus;
    }
  }
  // Out of range: clamped to the text's end.
  html::TextPos end;
  html::text_end(narrow, end);
  // The largest offset is clamped to the text's end.
  EXPECT_EQ(html::position_at(narrow, ~0ull), end);
  // A range ending at an item index past the layout's items copies nothing.
  EXPECT_EQ(html::copy_text(narrow, end, {narrow.items.size() + 10, 5}), u"");
}

}  // namespace
