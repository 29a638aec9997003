// Scaled sprites from the current character set, added to the screen.
#include "kreelor/engine/sprite.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"

namespace kreelor {

namespace {

inline uint16_t load(const uint16_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// A sprite drawn larger than its glyph: each screen pixel blends the four
// glyph pixels around its centre in the channels of `channels` (the one a glow
// adds, or all three), so that a glow grown far beyond its glyph (the smart
// bomb's) stays a smooth disc instead of a mosaic of glyph-pixel squares.
// Glyph pixels past the edge repeat the edge.
template <class Put>
void magnified(const glyph_t& g, int64_t x0, int64_t y0, int64_t dw, int64_t dh, int64_t ux, int64_t uy, int64_t sx,
               int64_t sy, uint32_t channels, Put put) {
  uint32_t masks[3];
  int nmasks = 0;
  for (uint32_t m : {rmask, gmask, bmask})
    if (channels & m) masks[nmasks++] = m;
  auto clampx = [&](int64_t v) { return std::clamp<int64_t>(v, 0, g.width - 1); };
  auto clampy = [&](int64_t v) { return std::clamp<int64_t>(v, 0, g.height - 1); };
  uy += sy / 2 - 32768;  // sample at pixel centres
  ux += sx / 2 - 32768;
  for (int64_t row = 0; row < dh; ++row, uy += sy) {
    const int64_t ty = uy >> 16;
    const uint32_t fy = (uint32_t)(uy >> 8) & 255;
    const uint16_t* above = g.pixels + clampy(ty) * g.width;
    const uint16_t* below = g.pixels + clampy(ty + 1) * g.width;
    uint16_t* dst = reinterpret_cast<uint16_t*>(screen1 + (y0 + row) * (int64_t)screenpitch) + x0;
    int64_t u = ux;
    for (int64_t col = 0; col < dw; ++col, u += sx) {
      const int64_t tx = u >> 16, a = clampx(tx), b = clampx(tx + 1);
      const uint32_t p00 = load(above + a), p01 = load(above + b), p10 = load(below + a), p11 = load(below + b);
      if (!((p00 | p01 | p10 | p11) & channels)) continue;
      const uint32_t fx = (uint32_t)(u >> 8) & 255;
      uint32_t out = 0;
      for (int k = 0; k < nmasks; ++k) {  // channel values below 2^16: the sums stay within 32 bits
        const uint32_t m = masks[k];
        const uint32_t top = ((p00 & m) * (256 - fx) + (p01 & m) * fx) >> 8;
        const uint32_t bottom = ((p10 & m) * (256 - fx) + (p11 & m) * fx) >> 8;
        out |= ((top * (256 - fy) + bottom * fy) >> 8) & m;
      }
      put(dst[col], (uint16_t)out);
    }
  }
}

// Places particle p's sprite around (px, py) at the scale radius / distance and
// calls put(screen pixel, source pixel) for every covered pixel inside the window.
template <class Put>
void scaled(int32_t px, int32_t py, int32_t p, uint32_t channels, Put put) {
  if (!screen1 || p < 0 || p >= noparts) return;
  glyph_t g;
  if (!getglyph(charsetno, partgraph[p] + (partframe[p] >> 4), g)) return;
  if (g.width <= 0 || g.height <= 0) return;
  const int64_t r = partradius[p], s = std::max(partxsize[p], 1);
  if (r <= 0) return;
  const int64_t clipw = std::min(windowxs, screenxs), cliph = std::min(windowys, screenys);
  int64_t dw = std::max<int64_t>(r * g.width / s, 1), dh = std::max<int64_t>(r * g.height / s, 1);
  int64_t x0 = px - ((r * g.framew / s) >> 1) + r * g.xoffset / s;
  int64_t y0 = py - ((r * g.frameh / s) >> 1) + r * g.yoffset / s;
  if (x0 > clipw || y0 > cliph) return;
  const int64_t sx = ((int64_t)g.width << 16) / dw, sy = ((int64_t)g.height << 16) / dh;
  if (x0 + dw > clipw) dw = clipw - x0;
  if (y0 + dh > cliph) dh = cliph - y0;
  int64_t ux = 0, uy = 0;
  if (x0 < 0) ux = -x0 * sx, dw += x0, x0 = 0;
  if (y0 < 0) uy = -y0 * sy, dh += y0, y0 = 0;
  if (dw <= 0 || dh <= 0) return;
  if (sx < 65536 || sy < 65536) return magnified(g, x0, y0, dw, dh, ux, uy, sx, sy, channels, put);
  for (int64_t row = 0; row < dh; ++row, uy += sy) {
    const int64_t srow = std::min<int64_t>(uy >> 16, g.height - 1);
    const uint16_t* src = g.pixels + srow * g.width;
    uint16_t* dst = reinterpret_cast<uint16_t*>(screen1 + (y0 + row) * (int64_t)screenpitch) + x0;
    int64_t u = ux;
    for (int64_t col = 0; col < dw; ++col, u += sx) put(dst[col], load(src + std::min<int64_t>(u >> 16, g.width - 1)));
  }
}

inline uint32_t addsat(uint32_t a, uint32_t b, uint32_t m) { return std::min(m, (a & m) + (b & m)); }

}  // namespace

void scaleaddition(int32_t x, int32_t y, int32_t p, int32_t channel) {
  const uint32_t m = channel == 0 ? rmask : channel == 1 ? gmask : bmask;
  scaled(x, y, p, m, [m](uint16_t& d, uint16_t g) {
    if (g & m) d = (uint16_t)((d & ~m) | addsat(d, g, m));
  });
}

void scalefullcolor(int32_t x, int32_t y, int32_t p) {
  const uint32_t half = cmask, r = rmask, gm = gmask, b = bmask;
  scaled(x, y, p, r | gm | b, [=](uint16_t& d, uint16_t g) {
    const uint32_t v = (uint32_t)(g >> 1) & half;
    if (v) d = (uint16_t)(addsat(d, v, r) | addsat(d, v, gm) | addsat(d, v, b));
  });
}

}  // namespace kreelor
