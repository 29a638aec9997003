/*
 * Provides an 8-bit paletted drawing surface with fills, clipped blits with a transparent colour
 * key and nearest-colour lookup, together with text drawing through FreeType. Fonts are loaded
 * once, on first use, from a fixed system directory. TCanvas draws into its surface through walk,
 * which renders each byte as a monochrome glyph and returns the total advance. TextOutFit narrows
 * the glyphs sideways until the text fits a given width.
 */
#include "zubroll/sprite/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zubroll {

void TDirectDrawSurface::Fill(uint8_t colour) { std::fill(Pixels.begin(), Pixels.end(), colour); }

// Right and bottom are exclusive and everything is clipped to the surface. For example, Left 5 and
// Right 5 write nothing.
void TDirectDrawSurface::FillRect(const TRect& r, uint8_t colour) {
  const int l = std::max(0, r.Left), t = std::max(0, r.Top);
  const int rr = std::min(Width, r.Right), b = std::min(Height, r.Bottom);
  for (int y = t; y < b; ++y)
    std::memset(&Pixels[size_t(y) * Width + l], colour, size_t(std::max(0, rr - l)));
}

// The destination is clipped to the surface and the source is offset by the same amount, with
// pitch as the source row stride. With x=-3 and w=10, columns 0 to 6 receive source columns 3 to
// 9.
void TDirectDrawSurface::Blit(int x, int y, const uint8_t* src, int w, int h, int pitch,
                              bool transparent, uint8_t key) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(Width, x + w), y1 = std::min(Height, y + h);
  if (x0 >= x1 || y0 >= y1) return;
  for (int yy = y0; yy < y1; ++yy) {
    const uint8_t* s = src + size_t(yy - y) * pitch + (x0 - x);
    uint8_t* d = &Pixels[size_t(yy) * Width + x0];
    // An opaque blit copies whole rows; a transparent one leaves destination pixels alone wherever
    // the source byte equals key.
    if (!transparent) {
      std::memcpy(d, s, size_t(x1 - x0));
    } else {
      for (int xx = x0; xx < x1; ++xx, ++s, ++d)
        if (*s != key) *d = *s;
    }
  }
}

// Uses squared RGB distance, and the first entry with the lowest distance wins. Index 254 can be
// chosen only on an exact match.
uint8_t TDirectDrawSurface::NearestColour(TRGB c) const {
  int best = 0;
  long bestd = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = long(Palette[i].r) - c.r, dg = long(Palette[i].g) - c.g,
               db = long(Palette[i].b) - c.b;
    const long d = dr * dr + dg * dg + db * db;
    if (i == 254 && d != 0) continue;
    if (bestd < 0 || d < bestd) {
      bestd = d;
      best = i;
    }
  }
  return uint8_t(best);
}

// Packs each entry as 0x00RRGGBB.
void TDirectDrawSurface::PaletteAs0RGB(uint32_t out[256]) const {
  for (int i = 0; i < 256; ++i)
    out[i] = (uint32_t(Palette[i].r) << 16) | (uint32_t(Palette[i].g) << 8) | Palette[i].b;
}

namespace {

// The tried flag makes loading happen once even when it fails. Bold falls back to regular, and
// when both faces are null walk returns -1.
struct Fonts {
  FT_Library lib = nullptr;
  FT_Face regular = nullptr, bold = nullptr;
  bool tried = false;
  ~Fonts() {
    if (regular) FT_Done_Face(regular);
    if (bold) FT_Done_Face(bold);
    if (lib) FT_Done_FreeType(lib);
  }
  FT_Face face(bool b) {
    if (!tried) {
      tried = true;
      if (FT_Init_FreeType(&lib) == 0) {
        const char* dir = "/usr/share/fonts/truetype/dejavu/";
        std::string r = std::string(dir) + "DejaVuSans.ttf", bd = std::string(dir) + "DejaVuSans-Bold.ttf";
        if (FT_New_Face(lib, r.c_str(), 0, &regular) != 0) regular = nullptr;
        if (FT_New_Face(lib, bd.c_str(), 0, &bold) != 0) bold = nullptr;
      }
    }
    return b && bold ? bold : regular;
  }
};
// A function-local static, built on first use and destroyed at program exit.
Fonts& fonts() {
  static Fonts f;
  return f;
}

// Walks the glyphs of an 8-bit text (bytes above 127 are taken as Latin-1);
// calls draw for each rendered monochrome bitmap. Returns the advance width.
// xscale (16.16) narrows the glyphs sideways; the height stays the font's.
template <class Fn>
int walk(const std::string& text, const TFontSpec& font, Fn draw, FT_Fixed xscale = 0x10000) {
  FT_Face face = fonts().face(font.Bold);
  if (!face) return -1;
  // Sets Size in points at 96 dpi; FreeType takes the size in 26.6 fixed point, hence the factor
  // of 64.
  FT_Set_Char_Size(face, 0, font.Size * 64, 96, 96);
  FT_Matrix m{xscale, 0, 0, 0x10000};
  FT_Set_Transform(face, xscale == 0x10000 ? nullptr : &m, nullptr);
  // Glyph rows are placed against the ascender, so y names the top of the text line, not its
  // baseline.
  const int ascender = int(face->size->metrics.ascender >> 6);
  int pen = 0;
  for (unsigned char ch : text) {
    // A glyph that fails to load is skipped and adds no advance.
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    draw(pen + g->bitmap_left, ascender - g->bitmap_top, g->bitmap);
    pen += int(g->advance.x >> 6);
  }
  // Resets the transform, because the face is shared and later calls must not inherit the
  // narrowing.
  FT_Set_Transform(face, nullptr, nullptr);
  return pen;
}

}  // namespace

// No width limit is applied; false means only that no font could be loaded.
bool TCanvas::TextOut(int x, int y, const std::string& text, const TFontSpec& font) {
  return TextOutFit(x, y, text, font, -1) >= 0;
}

// Returns the drawn width capped at max_width, or -1 without a font. The first scale is
// max_width/natural in 16.16, so natural 200 with max 150 gives 0xC000 (0.75). Up to 8 more tries
// then lower it by 0x400 each, never below 0x4000, which is a quarter of the width.
int TCanvas::TextOutFit(int x, int y, const std::string& text, const TFontSpec& font, int max_width) {
  FT_Fixed xscale = 0x10000;
  if (max_width >= 0) {
    const int natural = TextWidth(text, font);
    if (natural < 0) return -1;
    if (natural > max_width) {
      // Narrow the glyphs until the text fits; rounded advances may need a second try.
      xscale = std::max<FT_Fixed>(0x4000, FT_Fixed((int64_t(max_width) << 16) / std::max(1, natural)));
      for (int tries = 0; tries < 8 && xscale > 0x4000; ++tries) {
        if (walk(text, font, [](int, int, const FT_Bitmap&) {}, xscale) <= max_width) break;
        xscale = std::max<FT_Fixed>(0x4000, xscale - 0x400);
      }
    }
  }
  // The colour is resolved once, to the nearest palette index, before any glyph is drawn.
  const uint8_t colour = surface_->NearestColour(font.Colour);
  const int w = walk(
      text, font,
      [&](int gx, int gy, const FT_Bitmap& bm) {
        for (unsigned r = 0; r < bm.rows; ++r) {
          const unsigned char* row = bm.buffer + long(r) * bm.pitch;
          for (unsigned c = 0; c < bm.width; ++c) {
            const int px = gx + int(c);
            if (max_width >= 0 && px >= max_width) break;  // never past the room given
            // Monochrome bitmaps pack 8 pixels per byte with the leftmost in the high bit, and
            // each row is pitch bytes long.
            if (row[c >> 3] & (0x80 >> (c & 7))) surface_->SetPixel(x + px, y + gy + int(r), colour);
          }
        }
      },
      xscale);
  return w < 0 ? -1 : (max_width >= 0 ? std::min(w, max_width) : w);
}

// A result of -1 (no font) is reported as a width of 0.
int TCanvas::TextWidth(const std::string& text, const TFontSpec& font) {
  return std::max(0, walk(text, font, [](int, int, const FT_Bitmap&) {}));
}

// Draws the text in the outline colour at the 8 surrounding offsets, then in its own colour on
// top. The return value reflects only that last draw.
bool TCanvas::TextOutOutlined(int x, int y, const std::string& text, const TFontSpec& font, TRGB outline) {
  TFontSpec ring = font;
  ring.Colour = outline;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) TextOut(x + dx, y + dy, text, ring);
  return TextOut(x, y, text, font);
}

// Counts down from font.Size and returns the first size that fits, or min_size if none does; a
// size already at or below min_size returns min_size without measuring. Size 12 with min 8 tries
// 12 to 9 before falling back to 8.
int TCanvas::FittingSize(const std::string& text, TFontSpec font, int max_width, int min_size) {
  for (; font.Size > min_size; --font.Size)
    if (TextWidth(text, font) <= max_width) return font.Size;
  return min_size;
}

}  // namespace zubroll
