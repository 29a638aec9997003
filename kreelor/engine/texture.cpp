// Texture fillers. Coordinates and light are interpolated linearly in screen
// space; u and v travel packed in one 32-bit word, u in the high half.
#include "kreelor/engine/texture.h"

#include <algorithm>
#include <chrono>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "kreelor/engine/dataload.h"

namespace kreelor {

namespace {

inline uint16_t* rowat(const spancontext& c, int32_t y) {
  return reinterpret_cast<uint16_t*>(c.screen1 + (int64_t)y * c.screenpitch);
}

// One row's span, clipped: first x, end x, and how many pixels the clip skipped.
struct span_t {
  int32_t x0, x1, skip, len;
};
inline bool rowspan(const spancontext& c, int32_t y, span_t& s) {
  s.len = c.xmax[y] - c.xmin[y];
  s.x1 = std::min<int32_t>(c.xmax[y], c.windowxs);
  s.x0 = c.xmin[y];
  s.skip = s.x0 < 0 ? -s.x0 : 0;
  s.x0 += s.skip;
  return s.x1 > s.x0;
}

// One lit span of n pixels from p: texel word w stepped by `step` per pixel,
// light l stepped by `lstep` every second pixel (pairs share a palette row).
void litspanplain(uint16_t* p, int32_t n, uint32_t w, uint32_t step, int32_t l, int32_t lstep, const uint16_t* pal,
                  const uint8_t* map) {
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

#if defined(__x86_64__) || defined(__i386__)
// The same span, 8 pixels per step with gathers: the texel gather reads the
// 4 bytes ending at the texel (so it never reads past the texel map), the
// palette gather the 4 bytes starting at the entry (the texels follow the
// palette rows in the record). The light's row times 256 is l & 0x7F00.
__attribute__((target("avx2"))) void litspanavx2(uint16_t* p, int32_t n, uint32_t w, uint32_t step, int32_t l,
                                                 int32_t lstep, const uint16_t* pal, const uint8_t* map) {
  if (n >= 8) {
    const uint32_t ul = (uint32_t)l, us = (uint32_t)lstep;
    __m256i wv = _mm256_setr_epi32((int)w, (int)(w + step), (int)(w + 2 * step), (int)(w + 3 * step),
                                   (int)(w + 4 * step), (int)(w + 5 * step), (int)(w + 6 * step), (int)(w + 7 * step));
    __m256i lv = _mm256_setr_epi32((int)ul, (int)ul, (int)(ul + us), (int)(ul + us), (int)(ul + 2 * us),
                                   (int)(ul + 2 * us), (int)(ul + 3 * us), (int)(ul + 3 * us));
    const __m256i wstep = _mm256_set1_epi32((int)(8 * step)), lst = _mm256_set1_epi32((int)(4 * us));
    const __m256i vmask = _mm256_set1_epi32(0xFF00), rowmask = _mm256_set1_epi32(0x7F00);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const int* texels = reinterpret_cast<const int*>(map - 3);
    const int* entries = reinterpret_cast<const int*>(pal);
    const int32_t runs = n / 8;
    for (int32_t r = 0; r < runs; ++r) {
      const __m256i idx = _mm256_or_si256(_mm256_and_si256(wv, vmask), _mm256_srli_epi32(wv, 24));
      const __m256i tex = _mm256_srli_epi32(_mm256_i32gather_epi32(texels, idx, 1), 24);
      const __m256i entry = _mm256_or_si256(_mm256_and_si256(lv, rowmask), tex);
      const __m256i pix = _mm256_and_si256(_mm256_i32gather_epi32(entries, entry, 2), low16);
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(pix, pix), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
      wv = _mm256_add_epi32(wv, wstep);
      lv = _mm256_add_epi32(lv, lst);
      p += 8;
    }
    n -= runs * 8;
    w += (uint32_t)runs * 8 * step;
    l = (int32_t)(ul + (uint32_t)runs * 4 * us);
  }
  litspanplain(p, n, w, step, l, lstep, pal, map);
}

bool hasavx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

using litspan_t = void (*)(uint16_t*, int32_t, uint32_t, uint32_t, int32_t, int32_t, const uint16_t*, const uint8_t*);

#if defined(__x86_64__) || defined(__i386__)
const bool avx2spans = hasavx2();

// Seconds for the best of a few runs of a span loop over a scratch texture record
// (128 palette rows, then a 256 x 256 texel map) and a 640-pixel row: spans that
// step a tenth, four tenths and a whole texel per pixel, as near and far polygons do
// (gathers gain on the near ones and lose where every pixel is a new cache line).
double spantime(litspan_t span) {
  static std::vector<uint8_t> record;
  static std::vector<uint16_t> row(640);
  if (record.empty()) {
    record.resize(128 * 256 * 2 + 65536 + 4);
    for (size_t i = 0; i < record.size(); ++i) record[i] = (uint8_t)(i * 2654435761u >> 13);
  }
  const auto* pal = reinterpret_cast<const uint16_t*>(record.data());
  const uint8_t* map = record.data() + 128 * 256 * 2;
  const uint32_t steps[3] = {0x0019001Au, 0x00660060u, 0x010000F0u};  // u in the high half, texels x 256
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int y = 0; y < 48; ++y)
      span(row.data(), 640, (uint32_t)y * 0x01230457u, steps[y % 3], y * 256, 17, pal, map);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Gathers are fast on some processors that have them and slower than the plain
// loop on others, so the first lit span measures both and keeps the faster.
void litspanfirst(uint16_t* p, int32_t n, uint32_t w, uint32_t step, int32_t l, int32_t lstep, const uint16_t* pal,
                  const uint8_t* map);
litspan_t litspan = avx2spans ? litspanfirst : litspanplain;

litspan_t measuredspan() {
  double plain = 1e30, vector = 1e30;
  for (int round = 0; round < 3; ++round) {  // alternated, so a busy moment hurts both alike
    plain = std::min(plain, spantime(litspanplain));
    vector = std::min(vector, spantime(litspanavx2));
  }
  return vector < plain ? litspanavx2 : litspanplain;
}

void litspanfirst(uint16_t* p, int32_t n, uint32_t w, uint32_t step, int32_t l, int32_t lstep, const uint16_t* pal,
                  const uint8_t* map) {
  litspan = measuredspan();
  litspan(p, n, w, step, l, lstep, pal, map);
}
#else
const bool avx2spans = false;
litspan_t litspan = litspanplain;
#endif

}  // namespace

bool vectorspans(bool on) {
#if defined(__x86_64__) || defined(__i386__)
  if (litspan == litspanfirst) litspan = measuredspan();
  const bool was = litspan == litspanavx2;
  litspan = on && avx2spans ? litspanavx2 : litspanplain;
  return was;
#else
  (void)on;
  return false;
#endif
}

bool vectorspansavailable() { return avx2spans; }

void texturewrapped(spancontext& c) {
  if (!c.screen1 || !c.texturemap) return;
  minmaxywrap(c);
  const auto* pal = reinterpret_cast<const uint16_t*>(c.texturemap);
  const uint8_t* map = c.texturemap + TEXELOFFSET;
  const uint32_t step = ((uint32_t)(c.xtextdx / 4) << 16) + (uint32_t)(c.xtextdy / 4);
  for (int32_t y = c.miny; y < c.maxy; ++y) {
    span_t s;
    if (!rowspan(c, y, s)) continue;
    const uint32_t w = ((uint32_t)(c.nxmin[y] / 4) << 16) + (uint32_t)(c.nymin[y] / 4) + step * (uint32_t)s.skip;
    const int32_t lstep = 2 * (c.lmax[y] - c.lmin[y]) / s.len;
    const int32_t l = c.lmin[y] + (int32_t)((int64_t)lstep * (s.skip >> 1));
    litspan(rowat(c, y) + s.x0, s.x1 - s.x0, w, step, l, lstep, pal, map);
  }
}

// One palette row for the whole polygon: the lit span with a light that stays.
void texturewrappedsolid(spancontext& c) {
  if (!c.screen1 || !c.texturemap) return;
  minmaxywrap(c);
  const auto* pal = reinterpret_cast<const uint16_t*>(c.texturemap);
  const uint8_t* map = c.texturemap + TEXELOFFSET;
  const uint32_t step = ((uint32_t)c.xtextdx << 16) + (uint32_t)c.xtextdy;
  for (int32_t y = c.miny; y < c.maxy; ++y) {
    span_t s;
    if (!rowspan(c, y, s)) continue;
    const uint32_t w = ((uint32_t)c.nxmin[y] << 16) + (uint32_t)c.nymin[y] + step * (uint32_t)s.skip;
    litspan(rowat(c, y) + s.x0, s.x1 - s.x0, w, step, c.solidlight, 0, pal, map);
  }
}

void electricspark(spancontext& c) {
  if (!c.screen1 || !c.sparkbuffer) return;
  minmaxywrap(c);
  const uint16_t* spark = c.sparkbuffer;
  const uint32_t mask = c.sparkmask;
  const uint32_t step = ((uint32_t)(c.xtextdy / 8) << 16) + (uint32_t)(c.xtextdx / 8);
  for (int32_t y = c.miny; y < c.maxy; ++y) {
    span_t s;
    if (!rowspan(c, y, s)) continue;
    uint32_t w = ((uint32_t)(c.nymin[y] / 8) << 16) + (uint32_t)(c.nxmin[y] / 8 + c.sparkypos) + step * (uint32_t)s.skip;
    uint16_t* p = rowat(c, y) + s.x0;
    for (int32_t n = s.x1 - s.x0; n > 0; --n, ++p, w += step) {
      const uint32_t add = spark[((w >> 7) & 127) * 128 + ((w >> 25) & 127)] & mask;
      if (!add) continue;
      const uint32_t ch = std::min<uint32_t>(mask, (*p & mask) + add);
      *p = (uint16_t)((*p & ~mask) | ch);
    }
  }
}

}  // namespace kreelor
