/*
 * Paints one laid-out form control part with GDI in the system colours. paint_control shifts the
 * item's box by the offset and picks the drawing by the item's part, using small helpers that
 * fill, raise a button edge, draw an arrow or draw a two-colour circle. The disabled and checked
 * state bits switch the well to the face colour and the marks to grey. Nothing is kept between
 * calls.
 */
#include "formpaint.h"

#include <algorithm>

#include "forms.h"

namespace folio {
namespace {

void fill(HDC dc, const RECT& r, int sys_color) { FillRect(dc, &r, GetSysColorBrush(sys_color)); }

// A small arrow (4 rows: 7, 5, 3, 1 pixels) centred in r, pointing down or up.
void arrow_glyph(HDC dc, const RECT& r, bool down, bool disabled) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    // Pointing down, rows 7, 5, 3, 1 run from cy-2 to cy+1; pointing up, they run from cy+1 to
    // cy-2, so the widest row is at the bottom. For example, with cx 10 the first row covers x 7
    // to 13.
    const int y = down ? cy - 2 + i : cy + 1 - i;
    RECT row{cx - 3 + i, y, cx + 4 - i, y + 1};
    if (disabled) {
      // A disabled arrow is first drawn in the highlight colour one pixel down and right, and the
      // grey row then goes over it, giving an etched look.
      RECT light = row;
      OffsetRect(&light, 1, 1);
      fill(dc, light, COLOR_BTNHIGHLIGHT);
    }
    fill(dc, row, disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  }
}

void button_face(HDC dc, RECT r) {
  fill(dc, r, COLOR_BTNFACE);
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);  // a push button's: light outside, dark below
}

// A circle of two colours: `upper` on its upper left half, `lower` on the rest.
void two_tone_circle(HDC dc, const RECT& r, int upper, int lower) {
  // With the null pen, Ellipse paints only its brush and draws no outline.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetSysColorBrush(lower));
  // Ellipse leaves out the right and bottom edges, so adding 1 treats r as inclusive.
  Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  // The saved state holds the clip region, and RestoreDC undoes the half-circle clip.
  const int save = SaveDC(dc);
  // This triangle covers the half above the diagonal from top right to bottom left.
  POINT tri[3] = {{r.left, r.top}, {r.right + 1, r.top}, {r.left, r.bottom + 1}};
  if (HRGN half = CreatePolygonRgn(tri, 3, WINDING)) {
    ExtSelectClipRgn(dc, half, RGN_AND);
    DeleteObject(half);
    SelectObject(dc, GetSysColorBrush(upper));
    Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  }
  RestoreDC(dc, save);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

}  // namespace

void paint_control(HDC dc, const html::Item& it, int ox, int oy) {
  RECT r{it.x + ox, it.y + oy, it.x + it.w + ox, it.y + it.h + oy};
  // An empty or inverted box paints nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  const bool disabled = (it.state & html::forms::disabled) != 0;
  const bool checked = (it.state & html::forms::checked) != 0;
  const int well = disabled ? COLOR_BTNFACE : COLOR_WINDOW;
  const int mark = disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  switch (it.part) {
    case html::forms::field:
      fill(dc, r, well);
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
      break;
    case html::forms::face:
      button_face(dc, r);
      break;
    case html::forms::check: {
      fill(dc, r, well);
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
      if (checked) {
        // The classic mark: seven columns of three pixels, down then up.
        static const int top[7] = {4, 5, 6, 5, 4, 3, 2};
        // Centres the mark, which is 7 wide and 9 tall (largest top of 6 plus 3). For example, a
        // 13-pixel box puts x0 at left + 3.
        const int x0 = r.left + (r.right - r.left - 7) / 2, y0 = r.top + (r.bottom - r.top - 9) / 2;
        for (int i = 0; i < 7; ++i) {
          RECT col{x0 + i, y0 + top[i], x0 + i + 1, y0 + top[i] + 3};
          fill(dc, col, mark);
        }
      }
      break;
    }
    case html::forms::radio: {
      // The rings go from outside in: shadow over highlight, then dark shadow over light. Together
      // they give a sunken circle around the well-coloured hole.
      const RECT outer{r.left, r.top, r.right - 1, r.bottom - 1};
      two_tone_circle(dc, outer, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
      const RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
      two_tone_circle(dc, inner, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
      const RECT hole{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
      two_tone_circle(dc, hole, well, well);
      if (checked) {
        const RECT dot{hole.left + 2, hole.top + 2, hole.right - 2, hole.bottom - 2};
        two_tone_circle(dc, dot, mark, mark);
      }
      break;
    }
    case html::forms::arrow:
      button_face(dc, r);
      arrow_glyph(dc, r, true, disabled);
      break;
    case html::forms::scrollbar: {
      fill(dc, r, COLOR_SCROLLBAR);
      // Each arrow button is as tall as the bar is wide, but never more than half its height, so
      // the two buttons cannot overlap.
      const int side = std::min<int>(r.right - r.left, (r.bottom - r.top) / 2);
      RECT up{r.left, r.top, r.right, r.top + side}, down{r.left, r.bottom - side, r.right, r.bottom};
      button_face(dc, up);
      arrow_glyph(dc, up, false, disabled);
      button_face(dc, down);
      arrow_glyph(dc, down, true, disabled);
      break;
    }
    case html::forms::highlight:
      fill(dc, r, disabled ? COLOR_BTNSHADOW : COLOR_HIGHLIGHT);
      break;
    case html::forms::etch:
      // A box that is wider than tall, or square, is etched as a horizontal line, with a dark top
      // row over light. Otherwise it is etched as a vertical line, with a dark left column.
      if (r.bottom - r.top <= r.right - r.left) {
        fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, COLOR_BTNSHADOW);
        fill(dc, RECT{r.left, r.top + 1, r.right, r.bottom}, COLOR_BTNHIGHLIGHT);
      } else {
        fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, COLOR_BTNSHADOW);
        fill(dc, RECT{r.left + 1, r.top, r.right, r.bottom}, COLOR_BTNHIGHLIGHT);
      }
      break;
  }
}

}  // namespace folio
