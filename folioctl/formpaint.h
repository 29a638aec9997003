// Painting of the form controls the HTML engine lays out (html::forms): each
// part of a control in the classic 3-D look, in the system's colours.
#pragma once
#include <windows.h>

#include "html.h"

namespace folio {

// Paints one Item::control at its place shifted by (ox, oy).
void paint_control(HDC dc, const html::Item& it, int ox, int oy);

}  // namespace folio
