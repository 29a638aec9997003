// The display's converter against the plain per-pixel formulas, and the window and
// the capture showing the same pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/display_sdl.h"
#include "platform/host.h"
#include "platform/pixels.h"

using namespace platform;
using platform::detail::FrameSource;

namespace {

uint32_t widen(uint32_t v, int bits) { return bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4); }

// The formulas one pixel at a time, as the display has always shown them.
uint32_t ref565(uint32_t p) {
  return widen((p >> 11) & 31, 5) << 16 | widen((p >> 5) & 63, 6) << 8 | widen(p & 31, 5);
}
uint32_t ref555(uint32_t p) {
  uint32_t g = ((p >> 5) & 31) << 1 | ((p >> 9) & 1);
  return widen((p >> 10) & 31, 5) << 16 | widen(g, 6) << 8 | widen(p & 31, 5);
}
// A 32-bit pixel cut to a 5-6-5 frame and shown from it.
uint32_t ref32(uint32_t p) {
  uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return ref565(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

TEST(Pixels, SixteenBitRowsMatchThePixelFormulasForEveryValue) {
  // Every value, in rows of every length 0..17 and one long row (tails and vector steps).
  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[size_t(i)] = uint16_t(i);
  for (PixelFormat f : {PixelFormat::RGB565, PixelFormat::RGB555}) {
    std::vector<uint32_t> out(65536, 0xDEADBEEF);
    (f == PixelFormat::RGB565 ? detail::row_rgb565 : detail::row_rgb555)(
        reinterpret_cast<const uint8_t*>(all.data()), out.data(), 65536);
    for (int i = 0; i < 65536; ++i)
      ASSERT_EQ(out[size_t(i)], f == PixelFormat::RGB565 ? ref565(i) : ref555(i)) << int(f) << " value " << i;
    for (int n = 0; n <= 17; ++n) {
      std::vector<uint32_t> row(20, 0xDEADBEEF);
      (f == PixelFormat::RGB565 ? detail::row_rgb565 : detail::row_rgb555)(
          reinterpret_cast<const uint8_t*>(all.data() + 40000), row.data(), n);
      for (int x = 0; x < 20; ++x)
        EXPECT_EQ(row[size_t(x)], x < n ? (f == PixelFormat::RGB565 ? ref565(40000 + x) : ref555(40000 + x))
                                        : 0xDEADBEEFu)
            << "length " << n << " x " << x;
    }
  }
}

TEST(Pixels, ThirtyTwoBitRowsShowWhatAFiveSixFiveFrameShows) {
  std::vector<uint32_t> px;
  for (uint32_t c = 0; c < 256; ++c) px.push_back(c * 0x010101u), px.push_back(c << 16 | (255 - c) << 8 | (c * 7 & 255));
  for (uint32_t i = 0; i < 4096; ++i) px.push_back((i * 2654435761u) | 0xFF000000u);  // the top byte is ignored
  std::vector<uint32_t> out(px.size());
  detail::row_xrgb565(reinterpret_cast<const uint8_t*>(px.data()), out.data(), int(px.size()));
  for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(out[i], ref32(px[i])) << std::hex << px[i];
}

TEST(Pixels, PaletteRowsLookUpEveryIndex) {
  // Rows of every length around the 64-pixel vector step, over every index, with
  // palettes whose top byte is set (it is never shown).
  std::vector<uint8_t> px(700);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(255 - i * 3 + (i >> 8) * 11);
  for (uint32_t seed : {0x00010307u, 0x9E3779B9u}) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = (i * seed) ^ (i << 24);
    detail::PaletteTable t;
    detail::palette_table(pal, t);
    for (int n : {0, 1, 7, 8, 63, 64, 65, 127, 128, 200, 512, 700}) {
      for (int vector = 0; vector < 2; ++vector) {
        std::vector<uint32_t> out(size_t(n) + 1, 7);
        (vector ? detail::row_indexed : detail::row_indexed_plain)(px.data(), out.data(), n, t);
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(out[size_t(i)], pal[px[size_t(i)]] & 0xFFFFFF) << "length " << n << " pixel " << i << " vector " << vector;
        EXPECT_EQ(out.back(), 7u) << "length " << n;
      }
    }
  }
}

// Where a small image lands in a 6 x 4 frame: a table of placements, each checked
// against the frame built pixel by pixel.
TEST(Pixels, PlacementClipsOnceAndBlacksTheRest) {
  struct Case {
    int dx, dy;
  } cases[] = {{0, 0}, {2, 1}, {-2, -1}, {4, 3}, {-3, 2}, {6, 0}, {0, 4}, {-5, 0}, {0, -3}, {100, 100}, {-100, 0}};
  const int iw = 5, ih = 3, fw = 6, fh = 4;
  uint8_t ind[ih][iw + 3];  // pitch wider than the image
  uint16_t w16[ih][iw + 1];
  uint32_t w32[ih][iw];
  uint32_t pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = 0xFF000000u | uint32_t(i) * 0x030201u;  // the top byte is not shown
  for (int y = 0; y < ih; ++y)
    for (int x = 0; x < iw; ++x) {
      ind[y][x] = uint8_t(1 + y * iw + x);
      w16[y][x] = uint16_t(0x1234 + 977 * (y * iw + x));
      w32[y][x] = 0x102030u * uint32_t(1 + y * iw + x);
    }
  for (const Case& c : cases)
    for (int kind = 0; kind < 4; ++kind) {
      FrameSource s;
      s.w = iw, s.h = ih, s.dst_x = c.dx, s.dst_y = c.dy;
      if (kind == 0) s.kind = FrameSource::Kind::Indexed, s.pixels = &ind[0][0], s.pitch = iw + 3, s.palette = pal;
      if (kind == 1 || kind == 2) {
        s.kind = FrameSource::Kind::RGB16, s.pixels = reinterpret_cast<const uint8_t*>(&w16[0][0]);
        s.pitch = 2 * (iw + 1), s.fmt = kind == 1 ? PixelFormat::RGB565 : PixelFormat::RGB555;
      }
      if (kind == 3) s.kind = FrameSource::Kind::RGB32, s.pixels = reinterpret_cast<const uint8_t*>(&w32[0][0]), s.pitch = 4 * iw;
      std::vector<uint32_t> out(size_t(fw + 2) * fh, 0xDEADBEEF);  // pitch 8: the last two columns stay
      detail::convert_frame(s, out.data(), fw + 2, fw, fh);
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw + 2; ++x) {
          const int ix = x - c.dx, iy = y - c.dy;
          uint32_t want = 0;
          if (x >= fw) want = 0xDEADBEEF;
          else if (ix >= 0 && iy >= 0 && ix < iw && iy < ih)
            want = kind == 0 ? pal[ind[iy][ix]] & 0xFFFFFF
                   : kind == 1 ? ref565(w16[iy][ix])
                   : kind == 2 ? ref555(w16[iy][ix])
                               : ref32(w32[iy][ix]);
          ASSERT_EQ(out[size_t(y) * (fw + 2) + x], want)
              << "kind " << kind << " at " << c.dx << "," << c.dy << " pixel " << x << "," << y;
        }
      if (kind == 1) {
        std::vector<uint16_t> copy(size_t(fw) * fh, 0xBEEF);
        detail::copy_frame16(s, reinterpret_cast<uint8_t*>(copy.data()), fw * 2, fw, fh);
        for (int y = 0; y < fh; ++y)
          for (int x = 0; x < fw; ++x) {
            const int ix = x - c.dx, iy = y - c.dy;
            const bool in = ix >= 0 && iy >= 0 && ix < iw && iy < ih;
            ASSERT_EQ(copy[size_t(y) * fw + x], in ? w16[iy][ix] : 0) << c.dx << "," << c.dy << " pixel " << x << "," << y;
          }
      }
    }
}

TEST(Pixels, OtherMasksWidenEachChannelToEightBits) {
  // 0x00BBGGRR and a 10-10-10 layout: the same colours as 0x00RRGGBB.
  const uint32_t rgb[] = {0xFFFFFF, 0x123456, 0x80FF01, 0x000000, 0xF0E0D0};
  for (uint32_t c : rgb) {
    const uint32_t r = c >> 16, g = (c >> 8) & 255, b = c & 255;
    uint32_t bgr = b << 16 | g << 8 | r, ten = (r << 2 | r >> 6) << 20 | (g << 2 | g >> 6) << 10 | (b << 2 | b >> 6);
    for (int layout = 0; layout < 2; ++layout) {
      FrameSource s;
      s.kind = FrameSource::Kind::RGB32;
      s.pixels = reinterpret_cast<const uint8_t*>(layout ? &ten : &bgr);
      s.w = s.h = 1, s.pitch = 4;
      if (layout == 0) s.rmask = 0xFF, s.gmask = 0xFF00, s.bmask = 0xFF0000;
      else s.rmask = 0x3FF00000, s.gmask = 0xFFC00, s.bmask = 0x3FF;
      uint32_t out = 0;
      detail::convert_frame(s, &out, 1, 1, 1);
      EXPECT_EQ(out, ref32(c)) << std::hex << c << " layout " << layout;
    }
  }
}

// A window on SDL's dummy driver: what its renderer shows is what display_last_frame
// (the screenshots' and the dialogs' copy) holds, for each kind of frame, placed off
// the origin, and after the caller has drawn over its own buffer; at scale 1 (the frame
// written straight into the window) and 2 (through the texture), and again after the
// scale changes and the window redraws the kept frame the other way.
TEST(Window, ShowsWhatTheCaptureHolds) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Options o;
  std::string err;
  ASSERT_TRUE(init(o, err)) << err;
  for (int scale = 1; scale <= 2; ++scale) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(display_open({"t", 40, 30, false, scale, false}, err)) << err;
    std::vector<uint8_t> ind(32 * 20);
    std::vector<uint16_t> w16(32 * 20);
    std::vector<uint32_t> w32(32 * 20);
    uint32_t pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = uint32_t(i) * 0x00050301u;
    for (size_t i = 0; i < ind.size(); ++i) {
      ind[i] = uint8_t(i * 7);
      w16[i] = uint16_t(i * 2741);
      w32[i] = uint32_t(i * 0x01F3A5);
    }
    for (int kind = 0; kind < 4; ++kind) {
      display_present_indexed(nullptr, 0, 0, 0, pal);  // an empty frame: black, nothing read
      if (kind == 0) display_present_indexed(ind.data(), 32, 20, 32, pal, 3, 5);
      if (kind == 1) display_present_rgb16(w16.data(), 32, 20, 64, PixelFormat::RGB565, -4, 2);
      if (kind == 2) display_present_rgb16(w16.data(), 32, 20, 64, PixelFormat::RGB555, 10, 15);
      if (kind == 3) display_present_rgb32(w32.data(), 32, 20, 128, 0xFF0000, 0xFF00, 0xFF, 0, 0);
      SDL_Renderer* r = display_sdl_renderer();
      ASSERT_NE(r, nullptr);
      // The renderer's target after the present is the frame just shown: one frame pixel
      // of every s x s block, now and after a redraw at the other scale.
      auto read = [&](std::vector<uint32_t>& shown) {
        SDL_Rect fr = display_frame_rect();
        const int s = display_scale();
        ASSERT_EQ(fr.w, 40 * s);
        ASSERT_EQ(fr.h, 30 * s);
        std::vector<uint32_t> px(size_t(fr.w) * fr.h);
        ASSERT_EQ(SDL_RenderReadPixels(r, &fr, SDL_PIXELFORMAT_RGB888, px.data(), fr.w * 4), 0) << SDL_GetError();
        shown.resize(40 * 30);
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) shown[y * 40 + x] = px[size_t(y * s) * fr.w + x * s];
      };
      std::vector<uint32_t> shown, redrawn;
      read(shown);
      display_set_scale(3 - scale);
      read(redrawn);
      display_set_scale(scale);
      std::vector<uint8_t> ind_before = ind;
      std::fill(ind.begin(), ind.end(), 0xFF);
      std::fill(w16.begin(), w16.end(), 0xFFFF);
      std::fill(w32.begin(), w32.end(), 0xFFFFFFu);
      int w, h;
      const std::vector<uint32_t>& cap = display_last_frame(w, h);
      ASSERT_EQ(w, 40);
      ASSERT_EQ(h, 30);
      for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i] & 0xFFFFFF, cap[i]) << "kind " << kind << " pixel " << i;
      for (size_t i = 0; i < redrawn.size(); ++i)
        ASSERT_EQ(redrawn[i] & 0xFFFFFF, cap[i]) << "kind " << kind << " redrawn pixel " << i;
      // Not all black: the frame is really there.
      size_t lit = 0;
      for (uint32_t p : cap) lit += p != 0;
      EXPECT_GT(lit, 300u) << "kind " << kind;
      ind = ind_before;
      for (size_t i = 0; i < ind.size(); ++i) {
        w16[i] = uint16_t(i * 2741);
        w32[i] = uint32_t(i * 0x01F3A5);
      }
    }
  }
  shutdown();
}

}  // namespace
