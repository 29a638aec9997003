// The reflection-map filler: u and v stepped separately, no light.
#include "kreelor/engine/reflect.h"

#include <algorithm>

#include "kreelor/engine/dataload.h"

namespace kreelor {

void reflectmapped(spancontext& c) {
  if (!c.screen1 || !c.reflectmap) return;
  minmaxywrap(c);
  const uint16_t* shade = reinterpret_cast<const uint16_t*>(c.reflectmap) + 96 * 256;
  const uint8_t* map = c.reflectmap + TEXELOFFSET;
  for (int32_t y = c.miny; y <= c.maxy; ++y) {
    int32_t x0 = c.xmin[y];
    const int32_t x1 = std::min<int32_t>(c.xmax[y], c.windowxs);
    // Coordinates wrap at 256 texels: unsigned steps keep only the bits that matter.
    uint32_t u = (uint32_t)c.nxmin[y], v = (uint32_t)c.nymin[y];
    const uint32_t du = (uint32_t)c.xtextdx, dv = (uint32_t)c.xtextdy;
    if (x0 < 0) u += du * (uint32_t)-x0, v += dv * (uint32_t)-x0, x0 = 0;
    if (x1 <= x0) continue;
    auto* p = reinterpret_cast<uint16_t*>(c.screen1 + (int64_t)y * c.screenpitch) + x0;
    for (int32_t n = x1 - x0; n > 0; --n, ++p, u += du, v += dv) *p = shade[map[(v & 0xFF00) + ((u >> 8) & 255)]];
  }
}

}  // namespace kreelor
