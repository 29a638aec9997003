// Flat and additive fillers: one colour, or light added into one channel.
#pragma once
#include <cstdint>

namespace kreelor {

void solidpoly();                    // solidcolor over the polygon, last row included
void solidaddition(uint32_t mask);   // the mask's channel to full intensity
void coloraddition(uint32_t mask, uint32_t levels, uint32_t shift);  // light added into one channel

}  // namespace kreelor
