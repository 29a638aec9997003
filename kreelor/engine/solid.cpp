// Flat and additive fillers.
#include "kreelor/engine/solid.h"

#include <algorithm>
#include <cstring>

namespace kreelor {

static inline uint16_t* rowat(const spancontext& c, int32_t y) {
  return reinterpret_cast<uint16_t*>(c.screen1 + (int64_t)y * c.screenpitch);
}

// Rows miny..maxy (last included), spans xmin up to but not including xmax,
// clipped to the window; f(row pointer, first x, end x).
template <typename F>
static void flatspans(const spancontext& c, F f) {
  for (int32_t y = c.miny; y <= c.maxy; ++y) {
    const int32_t x0 = std::max<int32_t>(c.xmin[y], 0), x1 = std::min<int32_t>(c.xmax[y], c.windowxs);
    if (x1 > x0) f(rowat(c, y), x0, x1);
  }
}

// Spans are copied from a row of the colour as wide as the widest span, so
// that each row is one block copy.
void solidpoly(spancontext& c) {
  if (!c.screen1) return;
  minmaxyflat(c);
  static uint16_t pattern[MAXSPANWIDTH + 8];
  int32_t widest = 0;
  for (int32_t y = c.miny; y <= c.maxy; ++y)
    widest = std::max(widest, std::min<int32_t>(c.xmax[y], c.windowxs) - std::max<int32_t>(c.xmin[y], 0));
  if (widest <= 0) return;
  std::fill(pattern, pattern + std::min<int32_t>(widest, MAXSPANWIDTH), (uint16_t)c.solidcolor);
  flatspans(c, [](uint16_t* row, int32_t x0, int32_t x1) {
    std::memcpy(row + x0, pattern, (size_t)std::min<int32_t>(x1 - x0, MAXSPANWIDTH) * 2);
  });
}

void solidaddition(spancontext& c, uint32_t mask) {
  if (!c.screen1) return;
  minmaxyflat(c);
  const uint16_t m = (uint16_t)mask;
  flatspans(c, [m](uint16_t* row, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x < x1; ++x) row[x] |= m;
  });
}

void coloraddition(spancontext& c, uint32_t mask, uint32_t levels, uint32_t shift) {
  if (!c.screen1) return;
  minmaxy(c);
  for (int32_t y = c.miny; y < c.maxy; ++y) {
    const int32_t len = c.xmax[y] - c.xmin[y];
    if (len <= 0) continue;
    int64_t a = ((int64_t)(((int64_t)c.lmin[y] * levels) >> 7)) << shift;
    const int64_t b = ((int64_t)(((int64_t)c.lmax[y] * levels) >> 7)) << shift;
    const int64_t step = (b - a) / len;
    int32_t x0 = c.xmin[y];
    const int32_t x1 = std::min<int32_t>(c.xmax[y], c.windowxs);
    if (x0 < 0) a += step * -x0, x0 = 0;
    uint16_t* row = rowat(c, y);
    for (int32_t x = x0; x < x1; ++x, a += step) {
      const uint32_t p = row[x];
      const uint32_t add = (uint32_t)(a >> 8) & mask;
      const uint32_t ch = std::min<uint32_t>(mask, (p & mask) + add);
      row[x] = (uint16_t)((p & ~mask) | ch);
    }
  }
}

}  // namespace kreelor
