// The reflection-map filler: u and v stepped separately, no light.
#include "kreelor/engine/reflect.h"

#include <algorithm>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/outline.h"

namespace kreelor {

void reflectmapped() {
  if (!screen1 || !reflectmap) return;
  minmaxywrap();
  const uint16_t* shade = reinterpret_cast<const uint16_t*>(reflectmap) + 96 * 256;
  const uint8_t* map = reflectmap + TEXELOFFSET;
  for (int32_t y = miny; y <= maxy; ++y) {
    int32_t x0 = xmin[y];
    const int32_t x1 = std::min<int32_t>(xmax[y], windowxs);
    // Coordinates wrap at 256 texels: unsigned steps keep only the bits that matter.
    uint32_t u = (uint32_t)nxmin[y], v = (uint32_t)nymin[y];
    const uint32_t du = (uint32_t)xtextdx, dv = (uint32_t)xtextdy;
    if (x0 < 0) u += du * (uint32_t)-x0, v += dv * (uint32_t)-x0, x0 = 0;
    if (x1 <= x0) continue;
    auto* p = reinterpret_cast<uint16_t*>(screen1 + (int64_t)y * screenpitch) + x0;
    for (int32_t n = x1 - x0; n > 0; --n, ++p, u += du, v += dv) *p = shade[map[(v & 0xFF00) + ((u >> 8) & 255)]];
  }
}

}  // namespace kreelor
