// Form controls in the viewer's layout: each control's size, the value it
// shows, its parts and their state, and how it sits in a line of text.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "forms.h"
#include "engine_fixtures.h"
#include "html.h"

namespace {

// Every character is half as wide as the font is high, rounded down.
class HalfWidthMeasurer : public html::Measurer {
 public:
  int width(const html::FontDesc& f, std::u16string_view t) override { return int(t.size()) * (f.px / 2); }
  int ascent(const html::FontDesc& f) override { return f.px * 3 / 4; }
  int descent(const html::FontDesc& f) override { return f.px - f.px * 3 / 4; }
};

using htmltest::keep;

html::Layout lay(const std::string& src, int width = 600) {
  HalfWidthMeasurer m;
  return html::layout(keep(html::parse(src)), width, m);
}

using htmltest::u8;

const char* part_name(uint8_t p) {
  static const char* names[] = {"field", "face", "check", "radio", "arrow", "scrollbar", "highlight", "etch"};
  return p < 8 ? names[p] : "?";
}

// The control parts of a layout as "field,arrow", and its texts as "a|b".
std::string parts(const html::Layout& l) {
  std::string s;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::control) s += (s.empty() ? "" : ",") + std::string(part_name(i.part));
  return s;
}
std::string texts(const html::Layout& l) {
  std::string s;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::text) s += (s.empty() ? "" : "|") + u8(i.str);
  return s;
}
// The extent of everything the control parts cover.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  int w() const { return x1 - x0; }
  int h() const { return y1 - y0; }
};
Box control_box(const html::Layout& l) {
  Box b;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::control) {
      b.x0 = std::min(b.x0, i.x), b.y0 = std::min(b.y0, i.y);
      b.x1 = std::max(b.x1, i.x + i.w), b.y1 = std::max(b.y1, i.y + i.h);
    }
  return b;
}

// The control font is 13 px at the default size: characters 6 wide, lines 13
// high (ascent 9). Boxes have a 2-pixel edge and 2 pixels of padding.
TEST(HtmlForms, ControlsSizesValuesAndParts) {
  struct Case {
    const char* html;
    int w, h;  // of all the parts together; -1: not checked
    const char* parts;
    const char* texts;
  };
  const Case cases[] = {
      {"<input>", 20 * 6 + 8, 13 + 8, "field", ""},
      {"<input size=5 value=hello>", 5 * 6 + 8, 21, "field", "hello"},
      {"<input size=3 value=abcdefgh>", 3 * 6 + 8, 21, "field", "abc"},
      {"<input value=abcdef maxlength=2>", 128, 21, "field", "ab"},
      {"<input value=abc maxlength=0>", 128, 21, "field", ""},
      {"<input value=abc maxlength=x>", 128, 21, "field", "abc"},
      {"<input type=password value=abc>", 128, 21, "field", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
      {"<input type=PassWord value=ab maxlength=1>", 128, 21, "field", "\xE2\x80\xA2"},
      {"<input type=text value=\"a &amp; b\">", 128, 21, "field", "a & b"},
      {"<input type=frobnicate value=v size=2>", 2 * 6 + 8, 21, "field", "v"},
      {"<input type=submit>", 6 * 6 + 16, 21, "face", "Submit"},
      {"<input type=reset>", 5 * 6 + 16, 21, "face", "Reset"},
      {"<input type=submit value=\"Go now\">", 6 * 6 + 16, 21, "face", "Go now"},
      {"<input type=button>", 16, 21, "face", ""},
      {"<input type=button value=\"\">", 16, 21, "face", ""},
      {"<input type=checkbox>", 13, 13, "check", ""},
      {"<input type=checkbox checked>", 13, 13, "check", ""},
      {"<input type=radio checked value=x>", 13, 13, "radio", ""},
      {"<input type=hidden value=secret>", -1, -1, "", ""},
      {"<input type=file size=10>", 68 + 2 + 9 * 6 + 16, 21, "field,face", "Browse..."},
      {"<button>Press <b>me</b></button>", 8 * 6 + 16, 21, "face", "Press me"},
      {"<button></button>", 16, 21, "face", ""},
      {"<select><option>One<option selected>Two<option>Three</select>", 5 * 6 + 8 + 16, 21, "field,arrow", "Two"},
      {"<select><option>One</option><option>Two</option></select>", 3 * 6 + 8 + 16, 21, "field,arrow", "One"},
      {"<select><option selected>A<option selected>Bb</select>", 2 * 6 + 8 + 16, 21, "field,arrow", "Bb"},
      {"<select></select>", 8 + 16, 21, "field,arrow", ""},
      {"<select size=1><optgroup label=Group><option>x</optgroup></select>", 5 * 6 + 8 + 16, 21, "field,arrow",
       "x"},
      {"<select size=3><option>A<option selected>B<option>C<option>D</select>", 6 + 8 + 16, 3 * 13 + 4,
       "field,highlight,scrollbar", "A|B|C"},
      {"<select size=3><option>A<option>B</select>", 6 + 8, 3 * 13 + 4, "field", "A|B"},
      {"<select multiple><option selected>A<option>B<option selected>C</select>", 6 + 8, 4 * 13 + 4,
       "field,highlight,highlight", "A|B|C"},
      {"<select size=2><option selected>A<option selected>B</select>", 6 + 8, 2 * 13 + 4, "field,highlight",
       "A|B"},
      {"<select size=4><optgroup label=G><option>x</optgroup><option>y</select>", 5 * 6 + 8, 4 * 13 + 4, "field",
       "G|x|y"},
      {"<textarea rows=3 cols=10>\nline1\nline2\nline3\nline4</textarea>", 10 * 6 + 8 + 16, 3 * 13 + 8,
       "field,scrollbar", "line1|line2|line3"},
      {"<textarea cols=3>abcdef\n<b>x</b> &lt;</textarea>", 3 * 6 + 8 + 16, 2 * 13 + 8, "field,scrollbar",
       "abc|<b>"},
      {"<textarea></textarea>", 20 * 6 + 8 + 16, 2 * 13 + 8, "field,scrollbar", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const html::Layout l = lay(c.html);
    EXPECT_EQ(parts(l), c.parts);
    EXPECT_EQ(texts(l), c.texts);
    if (c.w >= 0) {
      const Box b = control_box(l);
      EXPECT_EQ(b.w(), c.w);
      EXPECT_EQ(b.h(), c.h);
    }
  }
}

TEST(HtmlForms, CheckedAndDisabledStates) {
  struct Case {
    const char* html;
    uint8_t state;
  };
  const Case cases[] = {
      {"<input type=checkbox>", 0},
      {"<input type=checkbox checked>", html::forms::checked},
      {"<input type=radio checked=checked disabled>", html::forms::checked | html::forms::disabled},
      {"<input disabled>", html::forms::disabled},
      {"<select disabled><option>a</select>", html::forms::disabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const html::Layout l = lay(c.html);
    ASSERT_FALSE(l.items.empty());
    for (const html::Item& i : l.items) {
      if (i.kind == html::Item::control) {
        EXPECT_EQ(i.state, c.state);
      }
    }
  }
  // Disabled text is grey; a disabled caption is embossed (a white copy under it).
  const html::Layout box = lay("<input disabled value=v>");
  ASSERT_EQ(texts(box), "v");
  for (const html::Item& i : box.items) {
    if (i.kind == html::Item::text) {
      EXPECT_EQ(i.color, 0x808080u);
    }
  }
  const html::Layout button = lay("<button disabled>Go</button>");
  EXPECT_EQ(texts(button), "Go|Go");
  // A selected row is light text on the highlight.
  const html::Layout list = lay("<select size=2><option>a<option selected>b</select>");
  for (const html::Item& i : list.items) {
    if (i.kind == html::Item::text) {
      EXPECT_EQ(i.color, u8(i.str) == "b" ? 0xFFFFFFu : 0u) << u8(i.str);
    }
  }
}

TEST(HtmlForms, ControlsSitOnTheBaselineOfTheirLine) {
  // Body text is 16 px (ascent 12); a text box's text has its baseline 4 + 9
  // pixels below its top.
  const html::Layout l = lay("<p>Name <input size=4 value=ab> end <input type=checkbox> box</p>");
  int name_base = -1, value_base = -1, end_base = -1;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::text) {
      if (u8(i.str) == "Name") name_base = i.y;
      if (u8(i.str) == "ab") value_base = i.y;
      if (u8(i.str).find("end") == 0) end_base = i.y;
    }
  EXPECT_EQ(value_base, name_base);
  EXPECT_EQ(end_base, name_base);
  const html::Item* field = nullptr;
  const html::Item* check = nullptr;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::control) (i.part == html::forms::field ? field : check) = &i;
  ASSERT_TRUE(field && check);
  EXPECT_EQ(field->y + 4 + 9, name_base);
  EXPECT_EQ(check->y + check->h, name_base);  // the box stands on the baseline
  // The text box is as tall as its line needs: its top and bottom inside the line.
  EXPECT_GT(field->x, 8 + 4 * 8);  // after "Name" and a space
  EXPECT_GE(l.height, field->y + field->h);
}

TEST(HtmlForms, ControlsWrapAndWidenTheirCells) {
  // Two 128-pixel boxes do not fit in 200 pixels: the second goes on the next line.
  const html::Layout l = lay("<input><input>", 200);
  std::vector<const html::Item*> fields;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::control) fields.push_back(&i);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0]->x, fields[1]->x);
  EXPECT_GE(fields[1]->y, fields[0]->y + fields[0]->h);
  // A table cell is as wide as the control in it.
  const html::Layout t = lay("<table border=1><tr><td><input size=30></td><td>x</td></tr></table>");
  int cell_w = 0;
  for (const html::Item& i : t.items)
    if (i.kind == html::Item::frame && i.w < 500) {
      cell_w = i.w;
      break;
    }
  EXPECT_GE(cell_w, 30 * 6 + 8);
  // Options, captions and text area text are not also shown as page text.
  EXPECT_EQ(texts(lay("<select><option>a<option selected>b</select><textarea>t</textarea>")), "b|t");
}

TEST(HtmlForms, HostileAttributesAreClamped) {
  const char* pages[] = {
      "<input size=99999999999 value=x maxlength=-5>",
      "<input size=-3>",
      "<textarea rows=2147483647 cols=2147483647>x</textarea>",
      "<textarea rows=-1 cols=0>x</textarea>",
      "<select size=99999999><option>a</select>",
      "<select multiple size=-7><option>a</select>",
      "<input type=checkbox size=9999999 checked>",
  };
  for (const char* p : pages) {
    SCOPED_TRACE(p);
    const html::Layout l = lay(p);
    const Box b = control_box(l);
    EXPECT_GT(b.w(), 0);
    EXPECT_LE(b.w(), 10000);
    EXPECT_LE(b.h(), 10000);
    EXPECT_LE(l.items.size(), 2000u);
  }
  // A list box of many options shows its rows only.
  std::string many = "<select size=3>";
  for (int i = 0; i < 5000; ++i) many += "<option>o" + std::to_string(i);
  const html::Layout l = lay(many + "</select>");
  EXPECT_EQ(texts(l), "o0|o1|o2");
}

TEST(HtmlForms, ImageInputIsAPictureAndFormsAndLabelsFlow) {
  const html::Layout l = lay("<form>A <label>B <input type=image src=\"20x10.png\" width=20 height=10></label></form>");
  int pictures = 0;
  for (const html::Item& i : l.items) pictures += i.kind == html::Item::picture;
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(parts(l), "");
  EXPECT_EQ(texts(l), "A B");
}

}  // namespace

namespace {

TEST(HtmlForms, FieldsetIsAFramedGroupWithItsLegendInTheTopSide) {
  const html::Layout l = lay("<p>before</p><fieldset><legend>Group</legend>inside</fieldset><p>after</p>", 400);
  std::vector<const html::Item*> sides;
  for (const html::Item& i : l.items)
    if (i.kind == html::Item::control && i.part == html::forms::etch) sides.push_back(&i);
  // The top side in two pieces around the legend, the left, right and bottom sides.
  ASSERT_EQ(sides.size(), 5u);
  const html::Item* legend = nullptr;
  const html::Item* inside = nullptr;
  const html::Item* before = nullptr;
  const html::Item* after = nullptr;
  for (const html::Item& i : l.items) {
    if (i.kind != html::Item::text) continue;
    const std::string t = u8(i.str);
    (t == "Group" ? legend : t == "inside" ? inside : t == "before" ? before : after) = &i;
  }
  ASSERT_TRUE(legend && inside && before && after);
  const html::Item& left_top = *sides[0];
  const html::Item& right_top = *sides[1];
  const html::Item& bottom = *sides[4];
  EXPECT_EQ(left_top.y, right_top.y);
  EXPECT_LE(left_top.x + left_top.w, legend->x);                // the gap holds the legend
  EXPECT_GE(right_top.x, legend->x + legend->w);
  EXPECT_GT(left_top.y, legend->y - legend->h);                 // the side runs through the legend's line
  EXPECT_LT(left_top.y, legend->y);
  EXPECT_GT(inside->x, left_top.x + 2);                         // content inside the frame
  EXPECT_GT(inside->y - inside->h, legend->y);
  EXPECT_LT(inside->y, bottom.y);
  EXPECT_GT(after->y - after->h, bottom.y + bottom.h - 1);      // the next block below it
  EXPECT_LT(before->y, left_top.y);
  EXPECT_EQ(bottom.x + bottom.w, sides[3]->x + sides[3]->w);    // the right side closes it
  // Paint order: the frame first, then what it holds.
  EXPECT_LT(sides[0], legend);
  // Without a legend the top side is whole; in a table cell the frame fits the content.
  const html::Layout plain = lay("<fieldset>x</fieldset>");
  int plain_sides = 0;
  for (const html::Item& i : plain.items) plain_sides += i.kind == html::Item::control;
  EXPECT_EQ(plain_sides, 4);
  const html::Layout cell = lay("<table><tr><td><fieldset><legend>L</legend>abc</fieldset></td></tr></table>");
  for (const html::Item& i : cell.items) {
    if (i.kind == html::Item::control) {
      EXPECT_LT(i.x + i.w, 150);
    }
  }
}

}  // namespace
