// Frame conversion to 0x00RRGGBB rows (see pixels.h).
#include "pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::detail {
namespace {

// Eight 16-bit or four 32-bit lanes at a time with the compiler's vector types:
// SSE2 on x86-64, whatever the target has elsewhere.
typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef uint32_t u32x4 __attribute__((vector_size(16)));

template <class V>
inline V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
inline void store(uint32_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// Eight pixels from their red and blue-green lanes: 0x00RRGGBB is the word pair (GGBB, 00RR).
inline void store8(uint32_t* d, u16x8 r, u16x8 g, u16x8 b) {
  const u16x8 gb = b | (g << 8);
  store(d, __builtin_shufflevector(gb, r, 0, 8, 1, 9, 2, 10, 3, 11));
  store(d + 4, __builtin_shufflevector(gb, r, 4, 12, 5, 13, 6, 14, 7, 15));
}

// 5 and 6 bits widened by repeating their top bits, so that full scale maps to 255.
inline uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint32_t from565(uint32_t p) {
  return widen5((p >> 11) & 31) << 16 | widen6((p >> 5) & 63) << 8 | widen5(p & 31);
}
// 5-5-5 takes green's sixth bit from its top bit, as 5-6-5 hardware shows it.
inline uint32_t from555(uint32_t p) {
  const uint32_t g = (((p >> 5) & 31) << 1) | ((p >> 9) & 1);
  return widen5((p >> 10) & 31) << 16 | widen6(g) << 8 | widen5(p & 31);
}
// The same eight at a time, each channel's 8 bits computed in its 16-bit lane.
inline void from565x8(const uint8_t* s, uint32_t* d) {
  const u16x8 p = load<u16x8>(s);
  store8(d, ((p >> 8) & 0xF8) | (p >> 13), ((p >> 3) & 0xFC) | ((p >> 9) & 3), ((p << 3) & 0xF8) | ((p >> 2) & 7));
}
inline void from555x8(const uint8_t* s, uint32_t* d) {
  const u16x8 p = load<u16x8>(s);
  const u16x8 g5 = (p >> 5) & 31;
  store8(d, ((p >> 7) & 0xF8) | ((p >> 12) & 7), (g5 << 3) | ((g5 >> 4) << 2) | (g5 >> 3),
         ((p << 3) & 0xF8) | ((p >> 2) & 7));
}
// 0x00RRGGBB cut to 5-6-5 and widened: keep the top bits of each channel and repeat them below.
template <class V>
inline V cut565(V p) {
  const V m = p & 0xF8FCF8;
  return m | ((m >> 5) & 0x070007) | ((m >> 6) & 0x000300);
}

uint32_t lowzeros(uint32_t m) {
  uint32_t n = 0;
  while (n < 32 && !(m & (1u << n))) ++n;
  return n;
}

// A 32-bit (or narrower) pixel with any masks: each channel moved to the top of 8 bits.
struct Masks {
  uint32_t mask[3], shift[3];
  int up[3];  // left shift to 8 bits (negative: right)
};
Masks masks_of(const FrameSource& s) {
  Masks m{};
  const uint32_t ms[3] = {s.rmask, s.gmask, s.bmask};
  for (int c = 0; c < 3; ++c) {
    m.mask[c] = ms[c];
    m.shift[c] = lowzeros(ms[c]);
    int bits = 0;
    for (uint32_t v = ms[c] >> m.shift[c]; v & 1; v >>= 1) ++bits;
    m.up[c] = 8 - bits;
  }
  return m;
}
void row_masks(const uint8_t* src, uint32_t* dst, int n, const Masks& m) {
  for (int x = 0; x < n; ++x) {
    uint32_t p;
    std::memcpy(&p, src + size_t(x) * 4, 4);
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = (p & m.mask[k]) >> m.shift[k];
      c[k] = (m.up[k] >= 0 ? v << m.up[k] : v >> -m.up[k]) & 0xFF;
    }
    dst[x] = cut565((c[0] << 16) | (c[1] << 8) | c[2]);
  }
}

bool standard_masks(const FrameSource& s) { return s.rmask == 0xFF0000 && s.gmask == 0x00FF00 && s.bmask == 0x0000FF; }

}  // namespace

void palette_table(const uint32_t palette[256], PaletteTable& t) {
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = palette[i] & 0xFFFFFF;
    t.rgb[i] = c;
    t.b[i] = uint8_t(c);
    t.g[i] = uint8_t(c >> 8);
    t.r[i] = uint8_t(c >> 16);
  }
}

void row_indexed_plain(const uint8_t* src, uint32_t* dst, int n, const PaletteTable& pal) {
  const uint32_t* palette = pal.rgb;
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    uint64_t v;
    std::memcpy(&v, src + x, 8);
    dst[x + 0] = palette[v & 255];
    dst[x + 1] = palette[(v >> 8) & 255];
    dst[x + 2] = palette[(v >> 16) & 255];
    dst[x + 3] = palette[(v >> 24) & 255];
    dst[x + 4] = palette[(v >> 32) & 255];
    dst[x + 5] = palette[(v >> 40) & 255];
    dst[x + 6] = palette[(v >> 48) & 255];
    dst[x + 7] = palette[v >> 56];
  }
  for (; x < n; ++x) dst[x] = palette[src[x]];
}

#if defined(__x86_64__)
namespace {
// 64 indices a step: each channel is a 256-byte table in four registers; two
// two-register byte permutes look up the low 128 entries and the high 128, the
// index's top bit picks. Then every 16 pixels are interleaved to B, G, R, 0 bytes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void row_indexed_vbmi(const uint8_t* src, uint32_t* dst,
                                                                              int n, const PaletteTable& pal) {
  const __m512i b0 = _mm512_load_si512(pal.b), b1 = _mm512_load_si512(pal.b + 64);
  const __m512i b2 = _mm512_load_si512(pal.b + 128), b3 = _mm512_load_si512(pal.b + 192);
  const __m512i g0 = _mm512_load_si512(pal.g), g1 = _mm512_load_si512(pal.g + 64);
  const __m512i g2 = _mm512_load_si512(pal.g + 128), g3 = _mm512_load_si512(pal.g + 192);
  const __m512i r0 = _mm512_load_si512(pal.r), r1 = _mm512_load_si512(pal.r + 64);
  const __m512i r2 = _mm512_load_si512(pal.r + 128), r3 = _mm512_load_si512(pal.r + 192);
  // Output byte j of a 16-pixel group is channel j % 4 of pixel j / 4: blue from the
  // first permute source, green from the second (index + 64), red separately.
  struct Selectors {
    alignas(64) uint8_t bg[64], r[64];
  };
  static const Selectors sel = [] {
    Selectors s;
    for (int j = 0; j < 64; ++j) {
      s.bg[j] = uint8_t(j % 4 == 1 ? 64 + j / 4 : j / 4);
      s.r[j] = uint8_t(j / 4);
    }
    return s;
  }();
  const __m512i bgsel = _mm512_load_si512(sel.bg), rsel = _mm512_load_si512(sel.r);
  const __mmask64 bgmask = 0x3333333333333333ull, rmask = 0x4444444444444444ull;
  int x = 0;
  for (; x + 64 <= n; x += 64) {
    const __m512i idx = _mm512_loadu_si512(src + x);
    const __mmask64 high = _mm512_movepi8_mask(idx);
    const __m512i b = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(b0, idx, b1),
                                             _mm512_permutex2var_epi8(b2, idx, b3));
    const __m512i g = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(g0, idx, g1),
                                             _mm512_permutex2var_epi8(g2, idx, g3));
    const __m512i r = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(r0, idx, r1),
                                             _mm512_permutex2var_epi8(r2, idx, r3));
    for (int k = 0; k < 4; ++k) {
      const __m512i step = _mm512_set1_epi8(char(16 * k));
      __m512i out = _mm512_maskz_permutex2var_epi8(bgmask, b, _mm512_add_epi8(bgsel, step), g);
      out = _mm512_mask_permutexvar_epi8(out, rmask, _mm512_add_epi8(rsel, step), r);
      _mm512_storeu_si512(dst + x + 16 * k, out);
    }
  }
  row_indexed_plain(src + x, dst + x, n - x, pal);
}

bool has_vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}
const bool vbmi = has_vbmi();
}  // namespace

void row_indexed(const uint8_t* src, uint32_t* dst, int n, const PaletteTable& pal) {
  if (vbmi) row_indexed_vbmi(src, dst, n, pal);
  else row_indexed_plain(src, dst, n, pal);
}
bool vector_palette_rows() { return vbmi; }
#else
void row_indexed(const uint8_t* src, uint32_t* dst, int n, const PaletteTable& pal) {
  row_indexed_plain(src, dst, n, pal);
}
bool vector_palette_rows() { return false; }
#endif

void row_rgb565(const uint8_t* src, uint32_t* dst, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) from565x8(src + 2 * x, dst + x);
  for (; x < n; ++x) {
    uint16_t p;
    std::memcpy(&p, src + 2 * x, 2);
    dst[x] = from565(p);
  }
}

void row_rgb555(const uint8_t* src, uint32_t* dst, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) from555x8(src + 2 * x, dst + x);
  for (; x < n; ++x) {
    uint16_t p;
    std::memcpy(&p, src + 2 * x, 2);
    dst[x] = from555(p);
  }
}

void row_xrgb565(const uint8_t* src, uint32_t* dst, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    store(dst + x, cut565(load<u32x4>(src + 4 * x)));
    store(dst + x + 4, cut565(load<u32x4>(src + 4 * x + 16)));
  }
  for (; x < n; ++x) {
    uint32_t p;
    std::memcpy(&p, src + 4 * x, 4);
    dst[x] = cut565(p);
  }
}

Placement place(const FrameSource& src, int fw, int fh) {
  Placement p;
  if (!src.pixels || src.w <= 0 || src.h <= 0) return p;
  p.x0 = std::max(0, src.dst_x);
  p.y0 = std::max(0, src.dst_y);
  p.x1 = int(std::min<int64_t>(fw, int64_t(src.dst_x) + src.w));
  p.y1 = int(std::min<int64_t>(fh, int64_t(src.dst_y) + src.h));
  return p;
}

void convert_frame(const FrameSource& src, uint32_t* dst, int dst_pitch, int fw, int fh) {
  const Placement p = place(src, fw, fh);
  if (p.empty()) {
    for (int y = 0; y < fh; ++y) std::fill_n(dst + size_t(y) * dst_pitch, fw, 0u);
    return;
  }
  // Decided once for the frame: the row loop and what it needs.
  PaletteTable palette;
  Masks masks{};
  enum { Pal, P565, P555, X565, Any } loop;
  switch (src.kind) {
    case FrameSource::Kind::Indexed:
      palette_table(src.palette, palette);
      loop = Pal;
      break;
    case FrameSource::Kind::RGB16: loop = src.fmt == PixelFormat::RGB555 ? P555 : P565; break;
    default:
      loop = standard_masks(src) ? X565 : Any;
      masks = masks_of(src);
      break;
  }
  const int bpp = src.bytes_per_pixel();
  const int n = p.x1 - p.x0;
  const uint8_t* row = src.pixels + size_t(p.y0 - src.dst_y) * src.pitch + size_t(p.x0 - src.dst_x) * bpp;
  for (int y = 0; y < fh; ++y) {
    uint32_t* d = dst + size_t(y) * dst_pitch;
    if (y < p.y0 || y >= p.y1) {
      std::fill_n(d, fw, 0u);
      continue;
    }
    std::fill_n(d, p.x0, 0u);
    std::fill_n(d + p.x1, fw - p.x1, 0u);
    switch (loop) {
      case Pal: row_indexed(row, d + p.x0, n, palette); break;
      case P565: row_rgb565(row, d + p.x0, n); break;
      case P555: row_rgb555(row, d + p.x0, n); break;
      case X565: row_xrgb565(row, d + p.x0, n); break;
      case Any: row_masks(row, d + p.x0, n, masks); break;
    }
    row += src.pitch;
  }
}

void copy_frame16(const FrameSource& src, uint8_t* dst, int dst_pitch, int fw, int fh) {
  const Placement p = place(src, fw, fh);
  for (int y = 0; y < fh; ++y) {
    uint8_t* d = dst + size_t(y) * dst_pitch;
    if (p.empty() || y < p.y0 || y >= p.y1) {
      std::memset(d, 0, size_t(fw) * 2);
      continue;
    }
    const uint8_t* s = src.pixels + size_t(y - src.dst_y) * src.pitch + size_t(p.x0 - src.dst_x) * 2;
    std::memset(d, 0, size_t(p.x0) * 2);
    std::memcpy(d + size_t(p.x0) * 2, s, size_t(p.x1 - p.x0) * 2);
    std::memset(d + size_t(p.x1) * 2, 0, size_t(fw - p.x1) * 2);
  }
}

}  // namespace platform::detail
