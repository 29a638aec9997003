// Scaled sprites: glyphs of the current character set drawn around a
// particle's screen point at the particle's size, added to the screen.
#pragma once
#include <cstdint>

namespace kreelor {

// Adds one channel (0 red, 1 green, 2 blue) of the sprite of particle p,
// centred at (x, y), to the same channel of the screen, saturating.
void scaleaddition(int32_t x, int32_t y, int32_t p, int32_t channel);
// Adds the sprite of particle p at half brightness in every channel, saturating.
void scalefullcolor(int32_t x, int32_t y, int32_t p);

}  // namespace kreelor
