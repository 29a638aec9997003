// Framesets on their own: rows and cols lists to pixel sizes, which pages are
// frameset pages, the frames and attributes read from them, and where the
// frames and the borders between them go.
#include <gtest/gtest.h>

#include <numeric>

#include "frameset.h"

namespace {

// One row of the size table: the value of a rows or cols attribute, the length in pixels that it
// divides, and the sizes html::frame_sizes must return, in list order.
struct SizeCase {
  const char* value;  // of rows or cols
  int total;
  std::vector<int> sizes;
};

// Fixed pixels are placed first, then percentages of the whole length, then relative shares split
// what is left by weight. For example, "100,20%,*" in 600 gives 100, then 20% of 600 = 120, and
// the star takes 600 - 220 = 380. For "*,2*" in 300 the weights 1 and 2 split 300 into 100 and
// 200. For "*,*" in 501 the odd pixel goes to the first frame: 251 and 250.
TEST(Frameset, SizesFromRowsAndCols) {
  // More of the rules the table holds. A fraction is dropped: "10.5" gives 10. A zero weight gets
  // nothing. Empty entries are ignored, so ",,100,," is one frame grown to 300. "0,0" splits
  // evenly. Percentages that fill the length leave a star 0. A zero or negative total gives all
  // zeros. A pixel count past the range of int still leaves the first frame exactly the whole 100,
  // never more. In "100,80%" in 300, 80% asks for 240 but only the 200 left after the pixels is
  // given.
  const SizeCase cases[] = {
      {"100,*", 500, {100, 400}},
      {"*,100", 500, {400, 100}},
      {"25%,75%", 400, {100, 300}},
      {"20%,*", 500, {100, 400}},
      {"*,*", 501, {251, 250}},
      {"*,2*", 300, {100, 200}},
      {"1*,3*", 400, {100, 300}},
      {"100,20%,*", 600, {100, 120, 380}},
      {"100,2*,*", 400, {100, 200, 100}},
      {" 120 , * ", 300, {120, 180}},
      {"*", 333, {333}},
      {"", 250, {250}},
      {"abc,100", 300, {200, 100}},           // not a number: "*"
      {"0*,*", 300, {0, 300}},
      {"100,200", 600, {200, 400}},            // no share: the fixed ones grow
      {"300,300", 300, {150, 150}},            // too big: they shrink in proportion
      {"600,*", 300, {300, 0}},
      {"60%,60%", 300, {150, 150}},
      {"100,80%", 300, {100, 200}},            // pixels first, then percentages
      {"100,*", 0, {0, 0}},
      {"100,*", -5, {0, 0}},
      {"50%,*,50%", 200, {100, 0, 100}},
      {"10.5,*", 100, {10, 90}},
      {"0,0", 100, {50, 50}},
      {",,100,,", 300, {300}},
      {"99999999999,*", 100, {100, 0}},
  };
  for (const SizeCase& c : cases) {
    // The value and the total go into the trace, so a failing comparison names its row.
    SCOPED_TRACE(std::string(c.value) + " in " + std::to_string(c.total));
    EXPECT_EQ(html::frame_sizes(c.value, c.total), c.sizes);
  }
}

// Whatever the list, the sizes are never negative and add up to exactly the total. The odd totals
// 1, 3, 97 and 1001 are chosen so that percentages and weights leave remainders that must land
// somewhere. "%,*," has a percentage with no number and a trailing empty entry.
TEST(Frameset, SizesAlwaysFillTheWholeLength) {
  const char* values[] = {"1,1,1", "33%,33%,33%", "*,*,*", "7*,11*,13*", "10,10%,1*,2*", "%,*,", "1%"};
  for (const char* value : values)
    for (int total : {0, 1, 2, 3, 97, 640, 1001}) {
      const std::vector<int> s = html::frame_sizes(value, total);
      // The accumulation starts from int 0, so the sum is taken in int, like the sizes.
      EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), total) << value << " in " << total;
      for (int v : s) EXPECT_GE(v, 0) << value;
    }
  // A list longer than any grid a page needs is cut.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "*,";
  // 1000 star entries must come back as exactly kMaxFrameLengths lengths, not 1000.
  EXPECT_EQ(html::parse_frame_lengths(many).size(), html::kMaxFrameLengths);
}

// The table shows what find_frameset accepts. A frameset counts only when no visible content comes
// before it. A head, whitespace, an enclosing body or a leading noframes block are allowed before
// it. A paragraph of text, bare text or an image make the page an ordinary one.
TEST(Frameset, WhichPagesAreFramesetPages) {
  const struct {
    const char* page;
    bool frameset;
  } cases[] = {
      {"<html><head><title>t</title></head><frameset cols='*,*'><frame src=a.html><frame src=b.html></frameset></html>", true},
      {"<frameset rows=50%,50%><frame src=a></frameset>", true},
      {"<html><body>\n  <frameset cols=*><frame src=a></frameset></body></html>", true},
      {"<noframes>No frames here</noframes><frameset cols=*><frame src=a></frameset>", true},
      {"<html><body><p>Text first</p><frameset cols=*><frame src=a></frameset></body></html>", false},
      {"Some text<frameset cols=*><frame src=a></frameset>", false},
      {"<html><body><p>No frames at all</p></body></html>", false},
      {"<img src=x.png><frameset><frame src=a></frameset>", false},
  };
  for (const auto& c : cases) {
    // A fresh Frameset for each case, so that one case's result cannot carry into the next.
    html::Frameset fs;
    EXPECT_EQ(html::find_frameset(html::parse(c.page), fs), c.frameset) << c.page;
  }
}

// "frameborder=no" reads as 0. A nested frameset becomes the nested member of the cell it fills.
// The noframes block adds no cell, so the outer frameset has exactly two cells.
TEST(Frameset, FramesAndTheirAttributes) {
  html::Frameset fs;
  ASSERT_TRUE(html::find_frameset(
      html::parse("<frameset cols='120,*' border=7 frameborder=no>"
                  "<frame src='menu.html' name=menu scrolling=no marginwidth=3 marginheight=4 noresize>"
                  "<frameset rows='40%,*' frameborder=1>"
                  "<frame src=\"top.html#part\" name=top scrolling=yes frameborder=0 />"
                  "<frame src=sub/bottom.html name=bottom scrolling=auto>"
                  "</frameset>"
                  "<noframes><body>Frames are off</body></noframes>"
                  "</frameset>"),
      fs));
  ASSERT_EQ(fs.cols.size(), 2u);
  EXPECT_EQ(fs.cols[0].kind, html::FrameLength::pixels);
  EXPECT_EQ(fs.cols[0].value, 120);
  EXPECT_EQ(fs.cols[1].kind, html::FrameLength::relative);
  // With no rows attribute, rows still holds one entry: a single row over the whole height.
  EXPECT_EQ(fs.rows.size(), 1u);
  EXPECT_EQ(fs.border, 7);
  EXPECT_EQ(fs.frameborder, 0);
  ASSERT_EQ(fs.cells.size(), 2u);
  const html::Frame& menu = fs.cells[0];
  EXPECT_EQ(menu.src, "menu.html");
  EXPECT_EQ(menu.name, "menu");
  EXPECT_EQ(menu.scrolling, html::Frame::scroll_no);
  EXPECT_EQ(menu.margin_width, 3);
  EXPECT_EQ(menu.margin_height, 4);
  EXPECT_TRUE(menu.noresize);
  // ASSERT rather than EXPECT, because the next line dereferences nested.
  ASSERT_TRUE(fs.cells[1].nested);
  const html::Frameset& inner = *fs.cells[1].nested;
  EXPECT_EQ(inner.frameborder, 1);
  ASSERT_EQ(inner.cells.size(), 2u);
  EXPECT_EQ(inner.cells[0].src, "top.html#part");
  EXPECT_EQ(inner.cells[0].scrolling, html::Frame::scroll_yes);
  EXPECT_EQ(inner.cells[0].frameborder, 0);
  EXPECT_EQ(inner.cells[1].src, "sub/bottom.html");
  EXPECT_EQ(inner.cells[1].scrolling, html::Frame::scroll_auto);
  // -1 marks a margin that the page did not give. It differs from an explicit 0.
  EXPECT_EQ(inner.cells[1].margin_width, -1);
  EXPECT_FALSE(inner.cells[1].noresize);

  // framespacing stands for border; a frame's border attribute alone turns its side off.
  ASSERT_TRUE(html::find_frameset(html::parse("<frameset rows=*,* framespacing=2><frame><frame></frameset>"), fs));
  // The same fs is reused, so find_frameset must overwrite what the first page left.
  // framespacing=2 gives border 2, and frameborder stays at -1 because the page never set it.
  EXPECT_EQ(fs.border, 2);
  EXPECT_EQ(fs.frameborder, -1);
}

TEST(Frameset, NoframesGoesAndBaseTargetIsRead) {
  html::Document doc = html::parse(
      "<html><head><base target=main></head><body><p>Shown</p><noframes><p>Hidden</p></noframes>"
      "<div><noframes>Also hidden</noframes>Also shown</div></body></html>");
  // noframes elements are removed at any depth, including one inside a div, while the text around
  // them stays.
  html::strip_noframes(doc);
  // A std::function rather than a plain lambda, so that the search can call itself on each child.
  // It is true when the text appears in the node or anywhere below it.
  std::function<bool(const html::Node&, const char*)> has = [&](const html::Node& n, const char* t) {
    if (html::narrow_utf8(n.text).find(t) != std::string::npos) return true;
    for (const auto& c : n.children)
      if (has(*c, t)) return true;
    return false;
  };
  EXPECT_TRUE(has(doc.root, "Shown"));
  EXPECT_TRUE(has(doc.root, "Also shown"));
  EXPECT_FALSE(has(doc.root, "Hidden"));
  EXPECT_FALSE(has(doc.root, "Also hidden"));
  EXPECT_EQ(html::base_target(doc), "main");
  // A page with no base element gives an empty target.
  EXPECT_EQ(html::base_target(html::parse("<p>none</p>")), "");
}

TEST(Frameset, FramesAndBordersArePlaced) {
  html::Frameset fs;
  ASSERT_TRUE(html::find_frameset(
      html::parse("<frameset cols='100,*'><frame src=a name=a>"
                  "<frameset rows='50%,50%'><frame src=b name=b><frame src=c name=c></frameset></frameset>"),
      fs));
  std::vector<html::FrameBox> frames;
  std::vector<html::BorderBox> borders;
  // The outer frameset is laid into 404 x 204 at the origin. The frames come back in document
  // order a, b, c, with one BorderBox for each gap. Column a takes its 100 pixels. The nested
  // frameset gets what is left after a border of width d, and its 50%,50% rows each get 100 of the
  // height.
  html::arrange_frameset(fs, 0, 0, 404, 204, frames, borders);
  ASSERT_EQ(frames.size(), 3u);
  const int d = html::kDefaultFrameBorder;
  EXPECT_EQ(frames[0].frame->name, "a");
  EXPECT_EQ(frames[0].x, 0);
  EXPECT_EQ(frames[0].w, 100);
  EXPECT_EQ(frames[0].h, 204);
  EXPECT_EQ(frames[1].frame->name, "b");
  EXPECT_EQ(frames[1].x, 100 + d);
  EXPECT_EQ(frames[1].w, 404 - 100 - d);
  EXPECT_EQ(frames[1].y, 0);
  EXPECT_EQ(frames[1].h, 100);
  EXPECT_EQ(frames[2].frame->name, "c");
  EXPECT_EQ(frames[2].y, 100 + d);
  EXPECT_EQ(frames[2].h, 100);
  // One vertical border between the columns at x 100, over the full height. One horizontal border
  // between the nested rows, starting where the nested frameset starts, at 100 + d.
  ASSERT_EQ(borders.size(), 2u);
  EXPECT_TRUE(borders[0].vertical);
  EXPECT_EQ(borders[0].x, 100);
  EXPECT_EQ(borders[0].w, d);
  EXPECT_EQ(borders[0].h, 204);
  EXPECT_TRUE(borders[0].raised);
  EXPECT_FALSE(borders[1].vertical);
  EXPECT_EQ(borders[1].x, 100 + d);
  EXPECT_EQ(borders[1].y, 100);

  // Border width and style: frameborder=0 alone leaves no border, with a
  // border width a flat one; a grid larger than its frames has empty cells.
  const struct {
    // Each style row gives a page, the border width expected, whether the border is raised, and
    // the number of FrameBoxes made at 300 x 100.
    const char* page;
    int width;
    bool raised;
    size_t frames;
  } styles[] = {
      {"<frameset cols=*,*><frame><frame></frameset>", d, true, 2},
      {"<frameset cols=*,* frameborder=0><frame><frame></frameset>", 0, false, 2},
      {"<frameset cols=*,* frameborder=0 border=6><frame><frame></frameset>", 6, false, 2},
      {"<frameset cols=*,* border=9><frame><frame></frameset>", 9, true, 2},
      {"<frameset cols=*,* frameborder=no border=3><frame frameborder=yes><frame></frameset>", 3, true, 2},
      {"<frameset cols=*,*,*><frame></frameset>", d, true, 3},
  };
  for (const auto& s : styles) {
    SCOPED_TRACE(s.page);
    ASSERT_TRUE(html::find_frameset(html::parse(s.page), fs));
    frames.clear();
    borders.clear();
    html::arrange_frameset(fs, 0, 0, 300, 100, frames, borders);
    EXPECT_EQ(frames.size(), s.frames);
    // With no border, nothing separates the frames, so the two widths must add up to the full 300.
    if (s.width == 0) {
      EXPECT_TRUE(borders.empty());
      EXPECT_EQ(frames[0].w + frames[1].w, 300);
    } else {
      ASSERT_FALSE(borders.empty());
      EXPECT_EQ(borders[0].w, s.width);
      EXPECT_EQ(borders[0].raised, s.raised);
    }
  }
  // After the loop fs holds the last style, three columns with one frame. The third FrameBox is an
  // empty cell, with a null frame pointer.
  EXPECT_EQ(frames.back().frame, nullptr);
}

// The grid asks for 200 rows and 200 columns and supplies 5000 frames. The deep page opens 3000
// framesets and never closes one.
TEST(Frameset, HostileFramesetsStayBounded) {
  // A grid of 64 x 64 cells and framesets nested far deeper than any page
  // needs: the frames made are capped, and nothing recurses without end.
  std::string grid = "<frameset rows='";
  for (int i = 0; i < 200; ++i) grid += "*,";
  grid += "' cols='";
  for (int i = 0; i < 200; ++i) grid += "*,";
  grid += "'>";
  for (int i = 0; i < 5000; ++i) grid += "<frame src=x>";
  html::Frameset fs;
  ASSERT_TRUE(html::find_frameset(html::parse(grid), fs));
  std::vector<html::FrameBox> frames;
  std::vector<html::BorderBox> borders;
  // The last argument caps the FrameBoxes made at 100.
  html::arrange_frameset(fs, 0, 0, 100, 100, frames, borders, 100);
  EXPECT_EQ(frames.size(), 100u);
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<frameset rows=*,*><frame src=a>";
  ASSERT_TRUE(html::find_frameset(html::parse(deep), fs));
  frames.clear();
  borders.clear();
  // The same cap applies to the deep page. At least one frame must still be placed: the first one,
  // at the top level.
  html::arrange_frameset(fs, 0, 0, 1000, 1000, frames, borders, 100);
  EXPECT_LE(frames.size(), 100u);
  EXPECT_GE(frames.size(), 1u);
}

}  // namespace
