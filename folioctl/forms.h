// Form controls of the viewer: <input>, <button>, <select> and <textarea>
// laid out as inline boxes the size a browser gives them, made of display-list
// items (Item::control parts and the text they show). Plain C++ like the rest
// of the engine; the controls only show their values, they take no input.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "html.h"

namespace html::forms {

// What an Item::control paints over its rectangle, in the system's colours of
// the classic 3-D look (Item::part).
enum Part : uint8_t {
  field,      // a sunken white well: text box, list box, text area, drop-down box
  face,       // a raised button face
  check,      // a check box: a sunken white square, with its mark when checked
  radio,      // a radio button: a sunken white circle, with its dot when checked
  arrow,      // the drop-down button of a select, with its arrow
  scrollbar,  // a vertical scroll bar at rest: track and both arrow buttons
  highlight,  // a selected row of a list box
  etch,       // one side of a group's etched frame (two pixels thick)
};
// Item::state bits of a control part.
enum State : uint8_t { checked = 1, disabled = 2 };

// One item of a control, placed relative to the control's top left (a text
// piece's y is its baseline). Text pieces carry their own font and characters.
struct Piece {
  Item item;
  FontDesc font;
  std::u16string text;
};

struct Control {
  int w = 0, h = 0;  // 0 x 0: nothing shown (a hidden input)
  int baseline = 0;  // from the top: where the line's baseline meets the control
  std::vector<Piece> pieces;  // in paint order
};

// True for the elements this unit lays out: input (but not type=image, which
// is a picture), button, select, textarea.
bool is_control(const Node& n);
// An <input type=image>: laid out as the picture it names.
bool is_image_input(const Node& n);

// Lays a control out. Its text is in the system's font for controls (the
// preformatted face for a text area) at a size that follows the default size.
Control layout_control(const Node& n, Measurer& m, const Settings& s);

// The face and size of the text in buttons, boxes and lists.
FontDesc control_font(const Settings& s);

// The etched frame of a <fieldset> around (x0, y0)-(x1, y1), its top side
// open between gap0 and gap1 where the legend stands (no gap when gap1 <= gap0).
std::vector<Item> group_frame(int x0, int y0, int x1, int y1, int gap0, int gap1);

}  // namespace html::forms
