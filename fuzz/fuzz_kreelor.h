// The space game's engine state for the fuzz targets: silent fatal boxes, a
// 5-6-5 pixel format and a 640 x 480 drawing target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/screen.h"

#ifdef FUZZ_KREELOR_FONTS
#include "kreelor/art/chrfile.h"
#endif

namespace fuzz {

inline void kreelor_env() {
  kreelor::messagebox = [](const char*, const char*, uint32_t) {};
  kreelor::setpixelformat(16, 0xF800, 0x07E0, 0x001F);
  kreelor::fatalerror = 0;
}

// The locked drawing target the printers draw into.
inline void kreelor_target() {
  static std::vector<uint16_t> pixels(640 * 480);
  kreelor::screen1 = reinterpret_cast<uint8_t*>(pixels.data());
  kreelor::screenpitch = 640 * 2;
  kreelor::screenxs = kreelor::windowxs = 640;
  kreelor::screenys = kreelor::windowys = 480;
}

#ifdef FUZZ_KREELOR_FONTS
// Character sets 0..5 of 224 glyphs each, of varied sizes, loaded once.
inline void kreelor_fonts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  kreelor::initprint();
  for (int s = 0; s < 6; ++s) {
    std::vector<kreelorart::Glyph> glyphs;
    for (int i = 1; i <= 224; ++i) {
      kreelorart::Glyph g;
      g.width = int16_t(3 + (i + s) % 9), g.height = int16_t(5 + s);
      g.framew = g.width, g.frameh = g.height, g.yoffset = int16_t(i % 3);
      g.pixels.assign(size_t(g.width) * g.height, uint16_t(0x1000 + i));
      glyphs.push_back(g);
    }
    const std::vector<uint8_t> file = kreelorart::encode_chr(glyphs);
    kreelor::loadcharset(write("font" + std::to_string(s) + ".chr", file.data(), file.size()).c_str());
  }
}
#endif

}  // namespace fuzz
