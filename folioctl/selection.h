// Text selection in a laid-out page: positions in the display list's text,
// hit testing from a point to the nearest character, words, and the selected
// text as plain text for the clipboard. Plain C++ on the html engine's Layout;
// the viewer keeps the selection, paints it and talks to the clipboard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "html.h"

namespace html {

// A place between two characters: before character `offset` of the text item
// `item` (offset == its length: after its last character).
struct TextPos {
  size_t item = 0;
  size_t offset = 0;
  bool operator==(const TextPos& o) const { return item == o.item && offset == o.offset; }
  bool operator!=(const TextPos& o) const { return !(*this == o); }
  bool operator<(const TextPos& o) const { return item < o.item || (item == o.item && offset < o.offset); }
};

// What the user selected: from `anchor` (where the drag began) to `caret`
// (where it is now), in the layout of width `width`. Their places in the
// page's text (`anchor_at`, `caret_at`, see text_offset) do not depend on the
// width, so a selection outlives a new layout for another width.
struct Selection {
  TextPos anchor, caret;
  int width = -1;  // -1: nothing selected
  uint64_t anchor_at = 0, caret_at = 0;
  bool active() const { return width >= 0; }
  bool empty() const { return !active() || anchor == caret; }
  TextPos from() const { return caret < anchor ? caret : anchor; }
  TextPos to() const { return caret < anchor ? anchor : caret; }
};

// The place nearest to (x, y) in document coordinates: the text item whose
// line is nearest, then the character boundary nearest to x within it. False
// when the layout has no text.
bool hit_test(const Layout& lay, Measurer& m, int x, int y, TextPos& out);

// The first and the last place of the page's text (false: no text).
bool text_start(const Layout& lay, TextPos& out);
bool text_end(const Layout& lay, TextPos& out);

// The word around `at` (letters, digits and joiners of one text item); an
// empty range between spaces or punctuation.
void word_at(const Layout& lay, TextPos at, TextPos& from, TextPos& to);

// The characters of item `item` that lie in [from, to): [a, b), false when none.
bool selected_part(const Layout& lay, TextPos from, TextPos to, size_t item, size_t& a, size_t& b);

// The text between from and to as plain text: entities decoded (the layout
// holds them so), preformatted spaces kept, a space where a line wrapped,
// CRLF between lines and blocks, a tab between the cells of a table row.
std::u16string copy_text(const Layout& lay, TextPos from, TextPos to);

// The place's distance from the start of the page's text, counting each
// item's characters and those of the join before it: the same for every
// width the page is laid out at (only where lines wrap changes with it).
uint64_t text_offset(const Layout& lay, TextPos at);
// The place at a distance from the start (clamped to the page's text).
TextPos position_at(const Layout& lay, uint64_t offset);

}  // namespace html
