// The display's converter: a finished frame (8-bit palettised, 16-bit 5-6-5 or 5-5-5,
// or 32-bit) to 0x00RRGGBB pixels, row by row. Where the image sits, what is clipped
// and which row loop runs are decided once per frame; the row loops have no
// per-pixel branches. The window's texture (or its surface) and the headless capture
// both come out of convert_frame, so what a screenshot holds is what the window shows.
#pragma once
#include <cstdint>

#include "display.h"

namespace platform::detail {

struct FrameSource {
  enum class Kind : uint8_t { Indexed, RGB16, RGB32 };
  Kind kind = Kind::Indexed;
  const uint8_t* pixels = nullptr;
  int w = 0, h = 0, pitch = 0;  // pitch in bytes
  int dst_x = 0, dst_y = 0;     // where the image's top left corner goes in the frame
  PixelFormat fmt = PixelFormat::RGB565;  // RGB16 only
  const uint32_t* palette = nullptr;      // Indexed only: 256 entries 0x00RRGGBB (the top byte is ignored)
  uint32_t rmask = 0xFF0000, gmask = 0x00FF00, bmask = 0x0000FF;  // RGB32 only

  int bytes_per_pixel() const { return kind == Kind::Indexed ? 1 : kind == Kind::RGB16 ? 2 : 4; }
};

// The part of the image inside a fw x fh frame; empty when none of it is.
struct Placement {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // frame coordinates covered by the image
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
Placement place(const FrameSource& src, int fw, int fh);

// Writes the whole fw x fh frame to dst (dst_pitch in pixels): the image where it is
// placed, black around it.
void convert_frame(const FrameSource& src, uint32_t* dst, int dst_pitch, int fw, int fh);

// Copies a 16-bit frame as it is (no conversion) into dst, black around the image:
// for a texture that takes the frame's own format.
void copy_frame16(const FrameSource& src, uint8_t* dst, int dst_pitch_bytes, int fw, int fh);

// A palette as the row loops read it, made once per frame: 0x00RRGGBB entries, and
// each channel as a byte table for the vector row.
struct PaletteTable {
  alignas(64) uint8_t b[256], g[256], r[256];
  uint32_t rgb[256];
};
void palette_table(const uint32_t palette[256], PaletteTable& t);

// One row of each kind, exposed for the tests: n source pixels to n 0x00RRGGBB pixels.
// row_indexed takes 64 pixels a step with byte permutes where the processor has them
// (AVX-512 VBMI), else the plain loop, row_indexed_plain.
void row_indexed(const uint8_t* src, uint32_t* dst, int n, const PaletteTable& pal);
void row_indexed_plain(const uint8_t* src, uint32_t* dst, int n, const PaletteTable& pal);
bool vector_palette_rows();
void row_rgb565(const uint8_t* src, uint32_t* dst, int n);
void row_rgb555(const uint8_t* src, uint32_t* dst, int n);
// A 32-bit 0x00RRGGBB row shown at 5-6-5 depth (the display's depth: every frame it
// shows is 5-6-5 or less), exactly as if each pixel were cut to 5-6-5 and widened.
void row_xrgb565(const uint8_t* src, uint32_t* dst, int n);

}  // namespace platform::detail
