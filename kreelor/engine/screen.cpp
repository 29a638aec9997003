// The graphic scaler.
#include "kreelor/engine/screen.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/outline.h"
#include "kreelor/engine/print.h"
#include "kreelor/game/graphics.h"

namespace kreelor {

int32_t scrxscale = 0;

void remapsizegraphic(int window, int32_t level) {
  if (window < 0 || window >= MAXWINDOWS || !screen1) return;
  glyph_t g;
  if (!getglyph(4, wingraph[window], g) || g.width <= 0 || g.height <= 0) return;
  const int32_t dw = std::min(winxsize[window], screenxs), dh = std::min(winysize[window], screenys);
  if (dw <= 0 || dh <= 0 || winxsize[window] <= 0 || winysize[window] <= 0) return;
  level = std::clamp(level, 0, 65536);
  // Dimmed, the three channels are scaled and cut to the levels of the coarsest
  // one (32 in 5-6-5), then spread over each channel's own: a finer green alone
  // would keep a dim picture green after its red and blue have gone to 0.
  const uint32_t q = std::min({rmult, gmult, bmult});
  auto dim = [&](uint32_t c, uint32_t top, uint32_t mult) {  // c of 0..top in the picture
    const uint64_t f = (uint64_t)c * 65535 / top * (uint32_t)level >> 16;
    const uint64_t v = std::min<uint64_t>((f * q + 32768) >> 16, q - 1);  // rounded: no channel lags
    return (uint32_t)((v * (mult - 1) + (q - 1) / 2) / std::max<uint32_t>(q - 1, 1));
  };
  const uint32_t xstep = ((uint32_t)g.width << 16) / (uint32_t)winxsize[window];
  const uint32_t ystep = ((uint32_t)g.height << 16) / (uint32_t)winysize[window];
  const int bytes = cbits <= 16 ? 2 : (int)cbits / 8;
  uint32_t sy = 0;
  for (int y = 0; y < dh; ++y, sy += ystep) {
    const uint8_t* src = reinterpret_cast<const uint8_t*>(g.pixels) + (size_t)(sy >> 16) * g.width * 2;
    uint8_t* dst = screen1 + (int64_t)y * screenpitch;
    uint32_t sx = 0, last = 0, out = 0;
    for (int x = 0; x < dw; ++x, sx += xstep) {
      uint16_t p;
      std::memcpy(&p, src + (sx >> 16) * 2, 2);
      if (x == 0 || p != last) {  // a run of equal source pixels is converted once
        last = p;
        if (!p) {
          out = 0;
        } else {
          uint32_t r, gg, b;
          if (level == 65536) {  // full light: the picture as it is
            r = std::min<uint32_t>(((p & 0xF800u) * rmult) >> 16, rmult - 1);
            gg = std::min<uint32_t>(((p & 0x07E0u) * gmult) >> 11, gmult - 1);
            b = std::min<uint32_t>(((p & 0x001Fu) * bmult) >> 5, bmult - 1);
          } else {
            r = dim(p >> 11, 31, rmult), gg = dim((p >> 5) & 63, 63, gmult), b = dim(p & 31, 31, bmult);
          }
          out = (r << rshift) | (gg << gshift) | (b << bshift);
        }
      }
      uint8_t* d = dst + (size_t)x * bytes;
      for (int k = 0; k < bytes; ++k) d[k] = (uint8_t)(out >> (8 * k));
    }
  }
}

}  // namespace kreelor

// ---- Desktop-picture filler -----------------------------------------------------------

namespace kreelor {

template <int bytes>
static void texturescreenbytes(spancontext& c) {
  if (!c.screen1 || !desktop || !shadetab || desktopxs <= 0 || desktopys <= 0) return;
  minmaxywrap(c);
  const int64_t du = c.xtextdx, dv = c.xtextdy;
  for (int32_t y = c.miny; y < c.maxy; ++y) {
    const int32_t len = c.xmax[y] - c.xmin[y];
    if (len <= 0) continue;
    int32_t x0 = c.xmin[y];
    const int32_t x1 = std::min<int32_t>(c.xmax[y], c.windowxs);
    int64_t u = c.nxmin[y], v = c.nymin[y], l = (int64_t)c.lmin[y] << 8;
    const int64_t lstep = ((int64_t)(c.lmax[y] - c.lmin[y]) << 8) / len;
    if (x0 < 0) u += du * -x0, v += dv * -x0, l += lstep * -x0, x0 = 0;
    uint8_t* p = c.screen1 + (int64_t)y * c.screenpitch + (int64_t)x0 * bytes;
    for (int32_t x = x0; x < x1; ++x, p += bytes, u += du, v += dv, l += lstep) {
      // Coordinates outside the picture are held at its edges.
      const int64_t sx = std::clamp<int64_t>(u >> 10, 0, desktopxs - 1), sy = std::clamp<int64_t>(v >> 10, 0, desktopys - 1);
      const uint8_t* px = desktop + (sy * desktopxs + sx) * 4;
      const uint32_t* shade = shadetab + (((l >> 16) & 127) << 8);
      const uint32_t out = ((shade[px[0]] >> bsize) << bshift) | ((shade[px[1]] >> gsize) << gshift) |
                           ((shade[px[2]] >> rsize) << rshift);
      for (int k = 0; k < bytes; ++k) p[k] = (uint8_t)(out >> (8 * k));
    }
  }
}

void texturescreen16(spancontext& c) { texturescreenbytes<2>(c); }
void texturescreen24(spancontext& c) { texturescreenbytes<3>(c); }
void texturescreen32(spancontext& c) { texturescreenbytes<4>(c); }

void texturescreen(spancontext& c) {
  if (cbits == 24)
    texturescreen24(c);
  else if (cbits == 32)
    texturescreen32(c);
  else
    texturescreen16(c);
}

}  // namespace kreelor
