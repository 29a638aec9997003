// Texture fillers. Coordinates and light are interpolated linearly in screen
// space; u and v travel packed in one 32-bit word, u in the high half.
#include "kreelor/engine/texture.h"

#include <algorithm>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/draw.h"
#include "kreelor/engine/outline.h"

namespace kreelor {

static inline uint16_t* rowat(int32_t y) { return reinterpret_cast<uint16_t*>(screen1 + (int64_t)y * screenpitch); }

// One row's span, clipped: first x, end x, and how many pixels the clip skipped.
struct span_t {
  int32_t x0, x1, skip, len;
};
static inline bool rowspan(int32_t y, span_t& s) {
  s.len = xmax[y] - xmin[y];
  s.x1 = std::min<int32_t>(xmax[y], windowxs);
  s.x0 = xmin[y];
  s.skip = s.x0 < 0 ? -s.x0 : 0;
  s.x0 += s.skip;
  return s.x1 > s.x0;
}

void texturewrapped() {
  if (!screen1 || !texturemap) return;
  minmaxywrap();
  const auto* pal = reinterpret_cast<const uint16_t*>(texturemap);
  const uint8_t* map = texturemap + TEXELOFFSET;
  const uint32_t step = ((uint32_t)(xtextdx / 4) << 16) + (uint32_t)(xtextdy / 4);
  for (int32_t y = miny; y < maxy; ++y) {
    span_t s;
    if (!rowspan(y, s)) continue;
    uint32_t w = ((uint32_t)(nxmin[y] / 4) << 16) + (uint32_t)(nymin[y] / 4) + step * (uint32_t)s.skip;
    const int32_t lstep = 2 * (lmax[y] - lmin[y]) / s.len;
    int32_t l = lmin[y] + (int32_t)((int64_t)lstep * (s.skip >> 1));
    uint16_t* p = rowat(y) + s.x0;
    int32_t n = s.x1 - s.x0;
    // Pairs of pixels share one palette row; the light moves every second pixel.
    while (n >= 2) {
      const uint16_t* shade = pal + ((l >> 8) & 127) * 256;
      p[0] = shade[map[(w & 0xFF00) | (w >> 24)]];
      w += step;
      p[1] = shade[map[(w & 0xFF00) | (w >> 24)]];
      w += step;
      p += 2, n -= 2, l += lstep;
    }
    if (n) *p = pal[((l >> 8) & 127) * 256 + map[(w & 0xFF00) | (w >> 24)]];
  }
}

void texturewrappedsolid() {
  if (!screen1 || !texturemap) return;
  minmaxywrap();
  const uint16_t* shade = reinterpret_cast<const uint16_t*>(texturemap) + ((solidlight >> 8) & 127) * 256;
  const uint8_t* map = texturemap + TEXELOFFSET;
  const uint32_t step = ((uint32_t)xtextdx << 16) + (uint32_t)xtextdy;
  for (int32_t y = miny; y < maxy; ++y) {
    span_t s;
    if (!rowspan(y, s)) continue;
    uint32_t w = ((uint32_t)nxmin[y] << 16) + (uint32_t)nymin[y] + step * (uint32_t)s.skip;
    uint16_t* p = rowat(y) + s.x0;
    for (int32_t n = s.x1 - s.x0; n > 0; --n, ++p, w += step) *p = shade[map[(w & 0xFF00) | (w >> 24)]];
  }
}

void electricspark() {
  if (!screen1 || !sparkbuffer) return;
  minmaxywrap();
  const uint32_t mask = sparkmask;
  const uint32_t step = ((uint32_t)(xtextdy / 8) << 16) + (uint32_t)(xtextdx / 8);
  for (int32_t y = miny; y < maxy; ++y) {
    span_t s;
    if (!rowspan(y, s)) continue;
    uint32_t w = ((uint32_t)(nymin[y] / 8) << 16) + (uint32_t)(nxmin[y] / 8 + sparkypos) + step * (uint32_t)s.skip;
    uint16_t* p = rowat(y) + s.x0;
    for (int32_t n = s.x1 - s.x0; n > 0; --n, ++p, w += step) {
      const uint32_t add = sparkbuffer[((w >> 7) & 127) * 128 + ((w >> 25) & 127)] & mask;
      if (!add) continue;
      const uint32_t ch = std::min<uint32_t>(mask, (*p & mask) + add);
      *p = (uint16_t)((*p & ~mask) | ch);
    }
  }
}

}  // namespace kreelor
