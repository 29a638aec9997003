// Flat and additive fillers.
#include "kreelor/engine/solid.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/outline.h"

namespace kreelor {

static inline uint16_t* rowat(int32_t y) { return reinterpret_cast<uint16_t*>(screen1 + (int64_t)y * screenpitch); }

// Rows miny..maxy (last included), spans xmin up to but not including xmax,
// clipped to the window; f(row pointer, first x, end x).
template <typename F>
static void flatspans(F f) {
  for (int32_t y = miny; y <= maxy; ++y) {
    const int32_t x0 = std::max<int32_t>(xmin[y], 0), x1 = std::min<int32_t>(xmax[y], windowxs);
    if (x1 > x0) f(rowat(y), x0, x1);
  }
}

// Spans are copied from a row of the colour as wide as the widest span, so
// that each row is one block copy.
void solidpoly() {
  if (!screen1) return;
  minmaxyflat();
  static uint16_t pattern[MAXROWS + 8];
  int32_t widest = 0;
  for (int32_t y = miny; y <= maxy; ++y)
    widest = std::max(widest, std::min<int32_t>(xmax[y], windowxs) - std::max<int32_t>(xmin[y], 0));
  if (widest <= 0) return;
  std::fill(pattern, pattern + std::min<int32_t>(widest, MAXROWS), (uint16_t)solidcolor);
  flatspans([](uint16_t* row, int32_t x0, int32_t x1) {
    std::memcpy(row + x0, pattern, (size_t)std::min<int32_t>(x1 - x0, MAXROWS) * 2);
  });
}

void solidaddition(uint32_t mask) {
  if (!screen1) return;
  minmaxyflat();
  const uint16_t m = (uint16_t)mask;
  flatspans([m](uint16_t* row, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x < x1; ++x) row[x] |= m;
  });
}

void coloraddition(uint32_t mask, uint32_t levels, uint32_t shift) {
  if (!screen1) return;
  minmaxy();
  for (int32_t y = miny; y < maxy; ++y) {
    const int32_t len = xmax[y] - xmin[y];
    if (len <= 0) continue;
    int64_t a = ((int64_t)(((int64_t)lmin[y] * levels) >> 7)) << shift;
    const int64_t b = ((int64_t)(((int64_t)lmax[y] * levels) >> 7)) << shift;
    const int64_t step = (b - a) / len;
    int32_t x0 = xmin[y];
    const int32_t x1 = std::min<int32_t>(xmax[y], windowxs);
    if (x0 < 0) a += step * -x0, x0 = 0;
    uint16_t* row = rowat(y);
    for (int32_t x = x0; x < x1; ++x, a += step) {
      const uint32_t p = row[x];
      const uint32_t add = (uint32_t)(a >> 8) & mask;
      const uint32_t ch = std::min<uint32_t>(mask, (p & mask) + add);
      row[x] = (uint16_t)((p & ~mask) | ch);
    }
  }
}

}  // namespace kreelor
