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

// Places particle p's sprite around (px, py) at the scale radius / distance and
// calls put(screen pixel, source pixel) for every covered pixel inside the window.
template <class Put>
void scaled(int32_t px, int32_t py, int32_t p, Put put) {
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
  scaled(x, y, p, [m](uint16_t& d, uint16_t g) {
    if (g & m) d = (uint16_t)((d & ~m) | addsat(d, g, m));
  });
}

void scalefullcolor(int32_t x, int32_t y, int32_t p) {
  const uint32_t half = cmask, r = rmask, gm = gmask, b = bmask;
  scaled(x, y, p, [=](uint16_t& d, uint16_t g) {
    const uint32_t v = (uint32_t)(g >> 1) & half;
    if (v) d = (uint16_t)(addsat(d, v, r) | addsat(d, v, gm) | addsat(d, v, b));
  });
}

}  // namespace kreelor
