// A layout made a few blocks at a time: finished, it is the whole layout item
// for item; made from a later block, it is the document's layout from there,
// moved up or down as a whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "engine_fixtures.h"
#include "html.h"

namespace {

using htmltest::FixedMeasurer;
using htmltest::keep;

// Pages of every kind the layout handles, each long enough for many runs.
std::string section(int i) {
  char buf[600];
  std::snprintf(buf, sizeof buf,
                "<h2><a name='s%d'>Section %d</a></h2>\n<p id='p%d'>Paragraph %d with <b>bold</b>, <i>italic</i>, "
                "<a href='#s%d'>a link</a>, <sup>up</sup> and <font color=red size=5>big red</font> words "
                "that wrap at a narrow width.</p>\n",
                i, i, i, i, i / 2);
  std::string s = buf;
  if (i % 3 == 0) s += "<ul><li>one</li><li>two <a href='x.html'>there</a></li><li></li></ul>\n";
  if (i % 4 == 1) s += "<ol start=3><li>three<ul><li>inner</li></ul></li></ol>\n";
  if (i % 5 == 2) s += "<pre>\nline\tone\n  <b>two</b>\n</pre>\n";
  if (i % 6 == 3)
    s += "<table border=1 width=80%><tr><td bgcolor=yellow>cell <a href='#s1'>a</a></td><td>b<br>c</td></tr>"
         "<tr><td colspan=2><table><tr><td>nested</td></tr></table></td></tr></table>\n";
  if (i % 7 == 4) s += "loose text between blocks <img src='20x10.png' alt='pic'> and <img alt='none'>\n";
  if (i % 8 == 5) s += "<hr width=50%><blockquote>quoted <tt>code</tt></blockquote><dl><dt>t</dt><dd>d</dd></dl>\n";
  return s;
}

std::string page(const std::string& open, const std::string& close, int sections = 40) {
  std::string s = "<html><head><title>t</title></head><body link=green>" + open;
  for (int i = 0; i < sections; ++i) s += section(i);
  return s + close + "</body></html>";
}

const char* const kPages[][2] = {
    {"", ""},                                        // the body's children
    {"<div align=center>", "</div>"},                // one wrapper
    {"<font face=Arial><blockquote>", "</blockquote></font>"},  // wrappers in wrappers
    {"text before ", ""},                            // a line open where the blocks start
    // A style sheet, styled blocks and inline backgrounds, form controls.
    {"<style>p { color: blue; margin: 4px 10px } .c { background: yellow } #p3 { display: none }</style>"
     "<p class=c>styled <span class=c>run</span></p><input value=typed><select><option>a</select>"
     "<input type=checkbox checked> <textarea rows=2>text</textarea>",
     ""},
};

void expect_same(const html::Layout& a, const html::Layout& b, const std::string& what) {
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(a.content_width, b.content_width) << what;
  EXPECT_EQ(a.background, b.background) << what;
  EXPECT_EQ(a.links, b.links) << what;
  EXPECT_EQ(a.images, b.images) << what;
  EXPECT_EQ(a.anchors, b.anchors) << what;
  ASSERT_EQ(a.items.size(), b.items.size()) << what;
  for (size_t i = 0; i < a.items.size(); ++i) {
    const html::Item &x = a.items[i], &y = b.items[i];
    const bool same = x.kind == y.kind && x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h &&
                      x.str == y.str && x.color == y.color && x.link == y.link && x.image == y.image &&
                      x.border == y.border && x.part == y.part && x.state == y.state && x.before == y.before &&
                      (x.font == nullptr) == (y.font == nullptr) &&
                      (!x.font || *x.font == *y.font);
    ASSERT_TRUE(same) << what << ": item " << i << " differs";
  }
  ASSERT_EQ(a.link_areas.size(), b.link_areas.size()) << what;
  for (size_t i = 0; i < a.link_areas.size(); ++i) {
    const html::LinkArea &x = a.link_areas[i], &y = b.link_areas[i];
    ASSERT_TRUE(x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h && x.link == y.link) << what << ": area " << i;
  }
  ASSERT_EQ(a.spans.size(), b.spans.size()) << what;
  for (size_t i = 0; i < a.spans.size(); ++i)
    ASSERT_TRUE(a.spans[i].top == b.spans[i].top && a.spans[i].bottom == b.spans[i].bottom) << what << ": span " << i;
}

TEST(LayoutJob, FinishedInAnyNumberOfRunsItIsTheWholeLayout) {
  FixedMeasurer m;
  html::Settings margins;  // a frame's own margins
  margins.margin = 3;
  margins.margin_height = 20;
  for (const auto& p : kPages) {
    const html::Document& doc = keep(html::parse(page(p[0], p[1])));
    for (int width : {120, 333, 640, 1500}) {
      const html::Settings& s = width == 333 ? margins : html::Settings();
      const html::Layout whole = html::layout(doc, width, m, s);
      for (size_t blocks : {1, 3, 17, 100000}) {
        html::LayoutJob job(doc, width, m, s);
        size_t runs = 0, next = 0;
        int height = 0;
        while (!job.step(blocks)) {
          ++runs;
          // What it has so far grows from the top: a longer start of the whole.
          EXPECT_GT(job.next(), next);
          EXPECT_GE(job.layout().height, height);
          next = job.next();
          height = job.layout().height;
          ASSERT_LE(job.layout().items.size(), whole.items.size());
          if (job.layout().items.empty()) continue;
          const html::Item& last = job.layout().items.back();
          const html::Item& same = whole.items[job.layout().items.size() - 1];
          ASSERT_TRUE(last.y == same.y && last.str == same.str);
        }
        const std::string what = std::string(p[0]) + " at " + std::to_string(width) + ", " +
                                 std::to_string(blocks) + " blocks a run";
        if (blocks == 1) {
          EXPECT_GT(runs, 100u) << what;
        }
        expect_same(job.layout(), whole, what);
        EXPECT_EQ(job.next(), job.blocks());
      }
    }
  }
}

// The block heights it records find the block at a height.
TEST(LayoutJob, BlocksAndTheirHeights) {
  FixedMeasurer m;
  const html::Document& doc = keep(html::parse(page("", "")));
  html::LayoutJob job(doc, 400, m);
  while (!job.step(5)) {
  }
  const html::Layout whole = html::layout(doc, 400, m);
  ASSERT_GT(job.blocks(), 100u);
  const int y = whole.anchors.at("s20");
  const size_t b = job.block_at(y);
  EXPECT_LE(job.block_y(b), y);
  EXPECT_GT(job.block_y(b + 1), y - 40);
  for (size_t i = 1; i < job.blocks(); ++i) ASSERT_GE(job.block_y(i), job.block_y(i - 1));
}

// A window from a later block at an estimated height is the layout from that
// block on, moved as a whole; its links and pictures are its own.
TEST(LayoutJob, AWindowIsTheLayoutFromItsBlockMoved) {
  FixedMeasurer m;
  for (const auto& p : kPages) {
    const html::Document& doc = keep(html::parse(page(p[0], p[1])));
    for (int width : {200, 700}) {
      html::LayoutJob whole(doc, width, m);
      while (!whole.step(1000)) {
      }
      const html::Layout& all = whole.layout();
      for (size_t first : {size_t(7), whole.blocks() / 2}) {
        html::LayoutJob window(doc, width, m, html::Settings(), first, 5000);
        EXPECT_EQ(window.first(), first);
        while (!window.step(4)) {
        }
        const html::Layout& w = window.layout();
        ASSERT_FALSE(w.items.empty());
        // The whole layout's items from the block's first word on.
        size_t k = 0;
        while (k < all.items.size() && all.items[k].y < whole.block_y(first)) ++k;
        const html::Item& start = w.items[0];
        while (k < all.items.size() &&
               !(all.items[k].kind == start.kind && all.items[k].x == start.x && all.items[k].str == start.str))
          ++k;
        ASSERT_LT(k, all.items.size());
        ASSERT_EQ(all.items.size() - k, w.items.size()) << p[0] << " from block " << first;
        const int dy = w.items[0].y - all.items[k].y;
        EXPECT_NEAR(dy, 5000 - whole.block_y(first), 40);
        const int dlink = all.links.size() - w.links.size();
        for (size_t i = 0; i < w.items.size(); ++i) {
          const html::Item &a = all.items[k + i], &b = w.items[i];
          ASSERT_TRUE(a.kind == b.kind && a.x == b.x && a.y + dy == b.y && a.str == b.str && (!a.font) == (!b.font) &&
                      (!a.font || *a.font == *b.font))
              << i;
          ASSERT_EQ(a.link < 0 ? -1 : a.link - dlink, b.link) << i;
          if (b.link >= 0) {
            ASSERT_EQ(all.links[size_t(a.link)], w.links[size_t(b.link)]);
          }
          if (b.image >= 0) {
            ASSERT_EQ(all.images[size_t(a.image)], w.images[size_t(b.image)]);
          }
        }
        EXPECT_EQ(w.height, all.height + dy);
        for (const html::LinkArea& a : w.link_areas) EXPECT_EQ(w.link_at(a.x + 1, a.y + 1), a.link);
      }
    }
  }
}

// Pages without blocks to share out, and a job of a page that is one block.
TEST(LayoutJob, SmallAndOddPages) {
  FixedMeasurer m;
  for (const char* src : {"", "just text", "<p>one</p>", "<pre>a\nb</pre>", "<html><body></body></html>",
                          "<table><tr><td>x</td></tr></table><p>y", "<div><div><p>a<p>b</div></div>"}) {
    const html::Document& doc = keep(html::parse(src));
    html::LayoutJob job(doc, 300, m);
    while (!job.step(1)) {
    }
    expect_same(job.layout(), html::layout(doc, 300, m), src);
    // A window beyond the last block is empty and finished.
    html::LayoutJob past(doc, 300, m, html::Settings(), 1000, 50);
    past.step(1);
    EXPECT_TRUE(past.done());
  }
}

}  // namespace
