// Flat and additive fillers: one colour, or light added into one channel.
#pragma once
#include <cstdint>

#include "kreelor/engine/outline.h"

namespace kreelor {

void solidpoly(spancontext& c);                    // solidcolor over the polygon, last row included
void solidaddition(spancontext& c, uint32_t mask);  // the mask's channel to full intensity
void coloraddition(spancontext& c, uint32_t mask, uint32_t levels, uint32_t shift);  // light added into one channel

}  // namespace kreelor
