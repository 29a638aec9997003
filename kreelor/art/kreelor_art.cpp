// Build-time generator of the space game's character sets ("kreel1.chr" ..
// "kreel6.chr") and help text ("kreel.txt"), and of their contact sheet.
//
//   kreelor_art OUTDIR HELPSOURCE           write the six sets and the help text
//   kreelor_art --contact-sheet OUT.png DIR  draw every glyph of DIR's six sets
//   kreelor_art --icons DIR                  desktop icons DIR/NxN/apps/kreelor.png
//
// Set 0: button and value font, slider segments (94, 95), the pointer (134, 135).
// Set 1: the large banner and menu font. Set 2: the small banner font (its glyph
// widths carry their own spacing). Set 3: the help-text font.
// Set 4: GUI pictures: 1-10 LCD digits, 11 "LEVEL", 12 docking icon, 13 logo,
// 14 "SCORE", 15 "HIGH SCORE", 16 "SHIPS", 17 ship icon, 18 "SHIELD", 19 "SMART
// BOMBS", 20 shield gauge, 21 smart bomb icon, 22 title picture, 23-30 backgrounds.
// Set 5: particle sprites: 1-20 fireball, 21-47 shock wave, 48-64 sparks, 65 glow.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kreelor/art/chrfile.h"

using kreelorart::Glyph;
using kreelorart::rgb565;

namespace {

// π for the arcs and angles below. Cairo angles are in radians, so a full circle is 2 * PI.
constexpr double PI = 3.14159265358979323846;

// Deterministic generator for scattered detail (stars, puffs).
struct Rng {
  // Generator state. Each call to next() replaces it.
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed) {}
  // A linear congruential step that wraps modulo 2^32 through uint32_t overflow. The same seed
  // always yields the same sequence, so the art comes out identical on every run.
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  // Takes the top 24 bits of the next state and scales them by 2^-24. The result lies in [0, 1)
  // and never reaches 1.
  double unit() { return (next() >> 8) / 16777216.0; }
  // Maps unit() linearly from a towards b. The value a can be returned and b never is.
  double range(double a, double b) { return a + (b - a) * unit(); }
};

// A rendered canvas: w*h pixels in rows with no padding, read back from a cairo surface.
struct Img {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // cairo ARGB32, premultiplied
};

// Draws through `draw` on a fresh ARGB32 surface, which cairo starts fully transparent, and
// returns a packed copy of its pixels. The context and surface are freed before returning.
Img render(int w, int h, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  // Flushed before the raw data is read, so all drawing cairo still holds has reached memory.
  cairo_surface_flush(s);
  Img img;
  img.w = w, img.h = h;
  img.px.resize((size_t)w * h);
  const uint8_t* data = cairo_image_surface_get_data(s);
  // Cairo rows may be padded, so each row is read at its stride and not at 4 * w bytes.
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.px[(size_t)y * w + x] = *(const uint32_t*)(data + y * stride + 4 * x);
  cairo_surface_destroy(s);
  return img;
}

// Pixels with alpha below `threshold` become transparent; the others keep their
// colour as drawn over black (anti-aliased edges darken instead of blending).
uint16_t topixel(uint32_t argb, int threshold) {
  // The alpha is the top byte of cairo's ARGB32 word.
  int a = argb >> 24;
  if (a < threshold || a == 0) return 0;
  // The colour channels are premultiplied, so a half-transparent white edge pixel already holds
  // about half brightness. That is the "drawn over black" colour named above.
  return rgb565((argb >> 16) & 255, (argb >> 8) & 255, argb & 255);
}

// A half-open pixel rectangle: x0 <= x < x1 and y0 <= y < y1.
struct Box {
  int x0, y0, x1, y1;
  // True when either side has no extent, which includes an inverted box.
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box inkbox(const Img& img, int threshold) {
  // The box starts inverted (x0 = w, x1 = 0), so an image with no ink returns a box for which
  // empty() holds. Example: ink only at pixel (5, 3) gives {5, 3, 6, 4}.
  Box b{img.w, img.h, 0, 0};
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (topixel(img.px[(size_t)y * img.w + x], threshold)) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

// Copies the box's pixels into a Glyph, with padleft transparent columns before the ink and
// padright after it. framew/frameh record the whole canvas, and xoffset/yoffset record where the
// box sat in it, so the glyph can be put back where it was drawn.
Glyph cut(const Img& img, Box b, int threshold, int padleft = 0, int padright = 0) {
  Glyph g;
  // An empty box becomes a zero-size glyph, so the width is never negative.
  if (b.empty()) b = {0, 0, 0, 0};
  // Example: a box spanning x 4..14 with padleft 2 and padright 3 gives width 10 + 2 + 3 = 15.
  const int w = b.x1 - b.x0 + padleft + padright, h = b.y1 - b.y0;
  g.width = (int16_t)w, g.height = (int16_t)h;
  g.pixels.assign((size_t)w * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = b.x0; x < b.x1; ++x)
      g.pixels[(size_t)y * w + padleft + (x - b.x0)] = topixel(img.px[(size_t)(b.y0 + y) * img.w + x], threshold);
  g.framew = (int16_t)img.w, g.frameh = (int16_t)img.h;
  g.xoffset = (int16_t)b.x0, g.yoffset = (int16_t)b.y0;
  return g;
}

// A whole picture, every pixel kept (opaque art).
Glyph picture(const Img& img, int threshold = 128) { return cut(img, {0, 0, img.w, img.h}, threshold); }

// ---- Fonts ---------------------------------------------------------------------

struct Stop {
  // A gradient colour stop. `at` is the offset 0..1 along the gradient, and r, g, b lie in 0..1.
  double at, r, g, b;
};

// How one font set is drawn and cut. The defaults give the button font, and each *font() builder
// changes only what differs.
struct FontStyle {
  const char* family = "DejaVu Sans";
  bool bold = true;
  double size = 15;
  // cellh is the height of the render canvas and baseline the y of the text's baseline in it.
  // Every glyph of a style shares both, so yoffset values compare across glyphs.
  int cellh = 22, baseline = 17;
  bool smooth = true;
  double outline = 0;  // width of a dark outline drawn under the fill
  // The outline colour, used only when outline > 0.
  double or_ = 0, og = 0, ob = 0;
  std::vector<Stop> fill;  // vertical gradient, from the cap top to the baseline
  // Any alpha below this counts as empty, both when cropping and when converting (see topixel).
  int threshold = 96;
  // Transparent columns added left and right of each glyph's ink, which widens its advance.
  int padleft = 0, padright = 0;
  bool captop = false;  // vertical offsets from the capitals' top (see fontglyphs)
};

// Encodes a code point as UTF-8 for cairo's text calls. Every input here comes from cp1252, which
// returns values up to 0xFFFF, so one to three bytes are enough. Example: 0xE9 becomes 0xC3 0xA9.
std::string utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += (char)cp;
  } else if (cp < 0x800) {
    s += (char)(0xC0 | (cp >> 6)), s += (char)(0x80 | (cp & 63));
  } else {
    s += (char)(0xE0 | (cp >> 12)), s += (char)(0x80 | ((cp >> 6) & 63)), s += (char)(0x80 | (cp & 63));
  }
  return s;
}

// Windows-1252 codes 128..255 as Unicode (undefined codes as a middle dot).
uint32_t cp1252(int code) {
  // Indexed by code - 128 for codes 128..159.
  static const uint16_t high[32] = {0x20AC, 0x00B7, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x00B7, 0x017D, 0x00B7,
                                    0x00B7, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x00B7, 0x017E, 0x0178};
  if (code >= 128 && code < 160) return high[code - 128];
  // Codes below 128 and from 160 to 255 are the same in Windows-1252 and Unicode, so they pass
  // through unchanged.
  return (uint32_t)code;
}

// Selects face, size and rendering on the context. Callers use it before both measuring and
// drawing, so the extents match what is drawn.
void setfont(cairo_t* cr, const FontStyle& fs) {
  cairo_select_font_face(cr, fs.family, CAIRO_FONT_SLANT_NORMAL, fs.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, fs.size);
  cairo_font_options_t* fo = cairo_font_options_create();
  // The font options govern glyph rendering and hinting. Full hinting with hinted metrics snaps
  // outlines and advances to whole pixels.
  cairo_font_options_set_antialias(fo, fs.smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);
  // styledtext fills the text as a path, not with show_text. The path antialias set here is
  // therefore what decides between smooth and hard edges.
  cairo_set_antialias(cr, fs.smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

// Sets a vertical linear gradient as the source, with stop offset 0 at y0 and 1 at y1. Cairo keeps
// its own reference, so the pattern can be released at once.
void gradientfill(cairo_t* cr, const std::vector<Stop>& stops, double y0, double y1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  for (auto& s : stops) cairo_pattern_add_color_stop_rgb(p, s.at, s.r, s.g, s.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// Draws `text` with the style's outline and gradient at (x, baseline).
void styledtext(cairo_t* cr, const FontStyle& fs, const std::string& text, double x, double baseline) {
  setfont(cr, fs);
  cairo_move_to(cr, x, baseline);
  // The text becomes the current path, so it can be stroked and then filled with the same outline.
  cairo_text_path(cr, text.c_str());
  if (fs.outline > 0) {
    cairo_set_source_rgb(cr, fs.or_, fs.og, fs.ob);
    cairo_set_line_width(cr, fs.outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroked first and preserved. The fill afterwards covers the inner half of the stroke, so
    // only the outer half shows as an outline.
    cairo_stroke_preserve(cr);
  }
  // The gradient runs from 0.75 of the size above the baseline, roughly the capitals' top, down to
  // the baseline. For size 15 on baseline 17 that is y 5.75 to 17.
  gradientfill(cr, fs.fill, baseline - fs.size * 0.75, baseline);
  cairo_fill(cr);
}

// Renders one code point at x 4 on a canvas of the style's cell height, then crops it to its ink.
Glyph textglyph(const FontStyle& fs, uint32_t cp) {
  // The width leaves room for wide glyphs and the outline: size 15 gives 41 pixels and size 40
  // gives 96.
  const int w = (int)(fs.size * 2.2) + 8;
  Img img = render(w, fs.cellh, [&](cairo_t* cr) { styledtext(cr, fs, utf8(cp), 4, fs.baseline); });
  Box b = inkbox(img, fs.threshold);
  if (b.empty()) {  // nothing to show: a narrow empty glyph keeps the spacing sensible
    Glyph g;
    // Space, and any glyph that leaves no ink, ends here. Its width is size/4 with a minimum of 1,
    // e.g. 3 for size 15 and 10 for size 40.
    g.width = (int16_t)std::max(1, (int)(fs.size / 4));
    g.height = 1;
    g.pixels.assign((size_t)g.width, 0);
    g.framew = g.width, g.frameh = 1;
    return g;
  }
  Glyph g = cut(img, b, fs.threshold, fs.padleft, fs.padright);
  // The horizontal offset is dropped, so the glyph's advance is just its width, padding included.
  // The vertical offset stays relative to the canvas top, which keeps letters aligned on the
  // baseline.
  g.xoffset = 0;
  // The frame is the cropped glyph itself, not the render canvas.
  g.framew = g.width, g.frameh = g.height;
  return g;
}

// Glyphs for codes first..last, code 128 and up through Windows-1252. With
// `captop` the vertical offsets count from the top of the capitals, so a
// text's height (getylen) is the height of its letters, not of the font's
// accent room: accented capitals reach above with a negative offset.
void fontglyphs(std::vector<Glyph>& out, const FontStyle& fs, int first, int last) {
  // With captop, the top row of capital 'H' becomes offset 0. For example, if 'H' starts at row 9,
  // a glyph starting at row 5 gets -4.
  const int top = fs.captop ? textglyph(fs, 'H').yoffset : 0;
  for (int code = first; code <= last; ++code) {
    Glyph g = textglyph(fs, cp1252(code));
    // Glyphs with no ink are left as textglyph made them and are not shifted.
    const bool ink = std::any_of(g.pixels.begin(), g.pixels.end(), [](uint16_t p) { return p != 0; });
    if (ink) g.yoffset = (int16_t)(g.yoffset - top);
    // One glyph is appended per code, in order, so out grows by last - first + 1.
    out.push_back(g);
  }
}

// Button and value font: 15 pixels, no outline, with a vertical gradient fill.
FontStyle buttonfont() {
  FontStyle fs;
  fs.size = 15, fs.cellh = 22, fs.baseline = 17;
  fs.outline = 0;
  fs.fill = {{0, 1.0, 1.0, 0.92}, {0.55, 0.78, 1.0, 0.70}, {1, 0.45, 0.90, 0.38}};
  return fs;
}

// Large banner and menu font: 40 pixels with a dark outline 3 wide.
FontStyle bannerfont() {
  FontStyle fs;
  fs.size = 40, fs.cellh = 52, fs.baseline = 42;
  fs.outline = 3, fs.or_ = 0.02, fs.og = 0.10, fs.ob = 0.22;
  fs.fill = {{0, 0.95, 1.0, 1.0}, {0.45, 0.45, 0.85, 1.0}, {0.5, 0.20, 0.55, 0.95}, {1, 0.70, 0.95, 1.0}};
  // Banner spacing: "GAME OVER" is about 330 pixels wide, as the game's
  // banner placement (165 left of its centre) expects.
  fs.padleft = 2, fs.padright = 3;
  // Menu lines stand 36 pixels apart: a line's height is its capitals' height.
  fs.captop = true;
  return fs;
}

// Small banner font: hard edges and no outline.
FontStyle smallfont() {
  FontStyle fs;
  fs.size = 13, fs.cellh = 18, fs.baseline = 14;
  fs.bold = true;
  fs.smooth = false;
  fs.fill = {{0, 1.0, 1.0, 0.85}, {1, 0.55, 1.0, 0.85}};
  // This set is drawn without the printer's 2-pixel gap, so the glyphs carry
  // their own: "Press ESC for options" is about 214 pixels wide, as its
  // placement (107 left of the banner's centre) expects.
  fs.padleft = 2, fs.padright = 2;
  return fs;
}

// Help-text font: 11 pixels, regular weight, hard edges.
FontStyle helpfont() {
  FontStyle fs;
  fs.size = 11, fs.cellh = 15, fs.baseline = 11;
  fs.bold = false;
  fs.smooth = false;
  fs.fill = {{0, 0.93, 1.0, 0.90}, {1, 0.80, 0.97, 0.78}};
  return fs;
}

// Slider segment: a lit bar piece; the last three of a bar are red.
Glyph segment(bool hot) {
  // A 12×14 canvas holding a 10×12 bar inset by one pixel, so the 1-pixel border stroke stays on
  // the canvas.
  Img img = render(12, 14, [&](cairo_t* cr) {
    cairo_rectangle(cr, 1, 1, 10, 12);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, 13);
    if (hot) {
      cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.85, 0.55);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.80, 0.15, 0.05);
    } else {
      cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 1.0, 0.65);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.65, 0.10);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.05, 0.15, 0.04);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  // picture keeps the full 12×14 frame, transparent border included.
  return picture(img);
}

// The mouse pointer: an arrow; the highlighted one glows amber.
Glyph pointer(bool hot) {
  // The arrow's tip sits at (1, 1) on a 16×22 canvas. picture keeps that frame, so the tip stays
  // at that offset.
  Img img = render(16, 22, [&](cairo_t* cr) {
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 1, 17);
    cairo_line_to(cr, 5, 13);
    cairo_line_to(cr, 8, 20);
    cairo_line_to(cr, 11, 19);
    cairo_line_to(cr, 8, 12);
    cairo_line_to(cr, 13, 12);
    cairo_close_path(cr);
    // Antialiasing is off so the arrow has hard edges. The setting also covers the stroke below.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (hot)
      cairo_set_source_rgb(cr, 1.0, 0.85, 0.25);
    else
      cairo_set_source_rgb(cr, 0.92, 1.0, 0.92);
    cairo_fill_preserve(cr);
    // The normal and highlighted arrows get different outline colours.
    cairo_set_source_rgb(cr, hot ? 0.45 : 0.05, hot ? 0.15 : 0.25, 0.02);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  });
  return picture(img);
}

// Glyph n is the character of code n + 32, for codes 33..125 and 128..165. The two slider segments
// take the places codes 126 and 127 would have, which keeps that numbering. The set holds 135
// glyphs in all.
std::vector<Glyph> set0() {
  std::vector<Glyph> g;
  FontStyle fs = buttonfont();
  fontglyphs(g, fs, 33, 125);  // glyphs 1..93
  g.push_back(segment(false));  // 94
  g.push_back(segment(true));   // 95
  fontglyphs(g, fs, 128, 165);  // 96..133
  g.push_back(pointer(false));  // 134
  g.push_back(pointer(true));   // 135
  return g;
}

// Covers the full range 33..255, which is 223 glyphs.
std::vector<Glyph> fontset(const FontStyle& fs) {
  std::vector<Glyph> g;
  fontglyphs(g, fs, 33, 255);  // glyph index = code - 32 for every code
  return g;
}

// ---- GUI pictures (set 4) ---------------------------------------------------------

void roundrect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starting a new sub-path means no line joins the previous current point to the first arc.
  cairo_new_sub_path(cr);
  // Four quarter arcs run clockwise from the top-right corner. r must be at most half of w and
  // half of h, or the corners overlap.
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 1.5 * PI);
  cairo_close_path(cr);
}

// Dashboard label: a dark green plate with a bright rim and bevelled lettering.
Glyph label(const char* text, int w, int h) {
  Img img = render(w, h, [&](cairo_t* cr) {
    // Inset by 1.5 so the 2-pixel rim stroked below stays inside the canvas.
    roundrect(cr, 1.5, 1.5, w - 3, h - 3, 7);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.30, 0.08);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.09, 0.02);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.35, 0.85, 0.28);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    FontStyle fs;
    // The lettering starts at half the plate's height, with a near-black outline 2 wide.
    fs.size = h * 0.5, fs.outline = 2, fs.or_ = 0.0, fs.og = 0.08, fs.ob = 0.0;
    fs.fill = {{0, 1, 1, 0.9}, {1, 0.5, 0.95, 0.4}};
    setfont(cr, fs);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Text must fit in w - 18, leaving 9 pixels each side. For example, "SMART BOMBS" on a
    // 170-wide plate must fit in 152, and an advance of 190 would scale the size by 152 / 190 =
    // 0.8.
    if (e.x_advance > w - 18) {  // long labels get a smaller size that fits the plate
      fs.size *= (w - 18) / e.x_advance;
      setfont(cr, fs);
      cairo_text_extents(cr, text, &e);
    }
    // Centred horizontally by the advance. Putting the baseline 0.36 of the size below the middle
    // centres the capitals vertically.
    styledtext(cr, fs, text, (w - e.x_advance) / 2, h / 2.0 + fs.size * 0.36);
  });
  return picture(img);
}

// Seven-segment digit on a dark cell.
Glyph lcddigit(int d) {
  // Bit i of seg[d] lights segment s[i]. d must be 0..9.
  static const int seg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  Img img = render(18, 28, [&](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 18, 28);
    cairo_set_source_rgb(cr, 0.02, 0.07, 0.02);
    cairo_fill(cr);
    // A segment rectangle as x, y, width and height on the 18×28 cell.
    struct S {
      double x, y, w, h;
    } s[7] = {{4, 2, 10, 3}, {13, 4, 3, 9}, {13, 15, 3, 9}, {4, 23, 10, 3}, {2, 15, 3, 9}, {2, 4, 3, 9}, {4, 12.5, 10, 3}};
    for (int i = 0; i < 7; ++i) {
      // Unlit segments are still drawn, in a dim green.
      bool on = seg[d] & (1 << i);
      roundrect(cr, s[i].x, s[i].y, s[i].w, s[i].h, 1.2);
      if (on)
        cairo_set_source_rgb(cr, 0.55, 1.0, 0.45);
      else
        cairo_set_source_rgb(cr, 0.06, 0.16, 0.05);
      cairo_fill(cr);
    }
  });
  return picture(img);
}

// Adds a closed ship outline to the path, nose at (cx, top) and pointing up, scaled by s. It is
// 0.5 s wide on each side of cx and 0.95 s tall. Callers fill or stroke it.
void shipshape(cairo_t* cr, double cx, double top, double s) {
  cairo_move_to(cr, cx, top);
  cairo_line_to(cr, cx + 0.18 * s, top + 0.45 * s);
  cairo_line_to(cr, cx + 0.50 * s, top + 0.72 * s);
  cairo_line_to(cr, cx + 0.50 * s, top + 0.86 * s);
  cairo_line_to(cr, cx + 0.14 * s, top + 0.78 * s);
  cairo_line_to(cr, cx + 0.10 * s, top + 0.95 * s);
  cairo_line_to(cr, cx - 0.10 * s, top + 0.95 * s);
  cairo_line_to(cr, cx - 0.14 * s, top + 0.78 * s);
  cairo_line_to(cr, cx - 0.50 * s, top + 0.86 * s);
  cairo_line_to(cr, cx - 0.50 * s, top + 0.72 * s);
  cairo_line_to(cr, cx - 0.18 * s, top + 0.45 * s);
  cairo_close_path(cr);
}

Glyph shipicon() {
  // The engine glow is painted first, under the hull. Its radial gradient fades to alpha 0 at
  // radius 9 around (19, 37).
  Img img = render(38, 40, [&](cairo_t* cr) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(19, 37, 0, 19, 37, 9);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.8, 0.3, 1);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.3, 0.0, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // With s = 34 from top 2, the ship spans x 2..36 and y 2..34.3 on the 38×40 canvas.
    shipshape(cr, 19, 2, 34);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, 36);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.25, 0.55, 0.85);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.05, 0.15, 0.3);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_arc(cr, 19, 15, 3, 0, 2 * PI);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.6);
    cairo_fill(cr);
  });
  // Threshold 48 keeps more of the glow's fringe than the default 128.
  return picture(img, 48);
}

Glyph bombicon() {
  // The ball is centred at (19, 26) with radius 13, lit by a radial gradient offset towards the
  // upper left. The cap, the fuse curve and its spark follow.
  Img img = render(38, 44, [&](cairo_t* cr) {
    cairo_arc(cr, 19, 26, 13, 0, 2 * PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(14, 21, 1, 19, 26, 14);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 1.0, 0.55, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.08, 0.02);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, 15, 7, 8, 7);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
    cairo_fill(cr);
    cairo_move_to(cr, 19, 7);
    cairo_curve_to(cr, 20, 2, 26, 4, 27, 1);
    cairo_set_source_rgb(cr, 0.9, 0.8, 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_arc(cr, 27, 2, 2, 0, 2 * PI);
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.6);
    cairo_fill(cr);
  });
  return picture(img, 48);
}

// Shield gauge: ten segments from red (empty) to green (full).
Glyph gauge() {
  Img img = render(92, 44, [&](cairo_t* cr) {
    roundrect(cr, 1, 6, 90, 32, 5);
    cairo_set_source_rgb(cr, 0.03, 0.08, 0.03);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.75, 0.25);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 10; ++i) {
      double t = i / 9.0;
      // The colour runs from red to green through yellow. Red stays 1 while green rises over the
      // first half, then red falls. For example, i = 3 gives t = 0.33, with red 1 and green 0.67.
      double r = t < 0.5 ? 1.0 : 1.0 - (t - 0.5) * 2, g = t < 0.5 ? t * 2 : 1.0;
      // Segments stand 8.4 apart starting at x 5. The last one runs from 80.6 to 87.2, inside the
      // plate's 1..91.
      roundrect(cr, 5 + i * 8.4, 11, 6.6, 22, 1.5);
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 11, 0, 33);
      cairo_pattern_add_color_stop_rgb(p, 0, std::min(1.0, r + 0.4), std::min(1.0, g + 0.4), 0.5);
      cairo_pattern_add_color_stop_rgb(p, 1, r * 0.6, g * 0.6, 0.05);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
    }
  });
  return picture(img);
}

Glyph dockicon() {
  Img img = render(40, 40, [&](cairo_t* cr) {
    cairo_set_line_width(cr, 4);
    // A ring of radius 15, stroked 4 wide.
    cairo_arc(cr, 20, 20, 15, 0, 2 * PI);
    cairo_set_source_rgb(cr, 0.75, 0.85, 0.95);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
      // Four spokes at 45°, 135°, 225° and 315°, from radius 5 to 14. The source is not changed,
      // so they keep the ring's colour.
      double a = i * PI / 2 + PI / 4;
      cairo_move_to(cr, 20 + 5 * std::cos(a), 20 + 5 * std::sin(a));
      cairo_line_to(cr, 20 + 14 * std::cos(a), 20 + 14 * std::sin(a));
    }
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, 20, 20, 5, 0, 2 * PI);
    cairo_set_source_rgb(cr, 0.4, 1.0, 0.5);
    cairo_fill(cr);
  });
  return picture(img, 48);
}

// Draws text in the banner style at any size, centred on cx by its advance, with an outline one
// eighth of the size.
void logotext(cairo_t* cr, const char* text, double cx, double baseline, double size) {
  FontStyle fs = bannerfont();
  fs.size = size, fs.outline = size / 8;
  setfont(cr, fs);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  styledtext(cr, fs, text, cx - e.x_advance / 2, baseline);
}

Glyph smalllogo() {
  // "KREELOR" at 30 pixels, centred at x 80 on a 160×40 canvas, with an outline of 3.75.
  Img img = render(160, 40, [&](cairo_t* cr) { logotext(cr, "KREELOR", 80, 32, 30); });
  return picture(img, 64);
}

// Deep space: a gradient, nebula clouds in the scene's colours, stars, planets.
struct Scene {
  // The first nebula colour; the three fields below give the colour used by some of the blobs.
  double r1, g1, b1;  // nebula colour
  double r2, g2, b2;  // second cloud colour
  // The seed fixes every random draw, so each scene comes out the same on every run.
  uint32_t seed;
  // The number of planets; 0 gives none.
  int planets;
};

// Paints the background, nebula, stars and planets, in that order. Every random value comes from
// one Rng in a fixed order, so adding or reordering a draw changes everything after it.
void spacescene(cairo_t* cr, int w, int h, const Scene& sc) {
  Rng rng(sc.seed);
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(bg, 0, 0.01, 0.01, 0.04);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0.03, 0.02, 0.07);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);
  // Nebula: many soft blobs along a wandering band.
  double bx = rng.range(0, w), by = rng.range(h * 0.2, h * 0.8), dir = rng.range(-0.5, 0.5);
  // The nebula is 90 soft blobs laid along a random walk that starts at a random point and turns a
  // little at each step.
  for (int i = 0; i < 90; ++i) {
    // Each step moves w / 60 along the current heading.
    bx += std::cos(dir) * w / 60.0;
    by += std::sin(dir) * w / 60.0;
    dir += rng.range(-0.35, 0.35);
    // Once past w + 60, the walk jumps back by w + 120 to x = -60 and carries on.
    if (bx > w + 60) bx -= w + 120;
    // Beyond 40 pixels above or below the canvas, the heading is mirrored so the walk turns back.
    if (by < -40 || by > h + 40) dir = -dir;
    const double r = rng.range(h * 0.08, h * 0.28);
    // About 35% of the blobs take the second colour.
    const bool second = rng.unit() < 0.35;
    cairo_pattern_t* p = cairo_pattern_create_radial(bx, by, 0, bx, by, r);
    // Each blob fades from alpha 0.16 at its centre to nothing at radius r.
    cairo_pattern_add_color_stop_rgba(p, 0, second ? sc.r2 : sc.r1, second ? sc.g2 : sc.g1, second ? sc.b2 : sc.b1, 0.16);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  }
  // Stars: many faint points, a few bright ones with a glint.
  for (int i = 0; i < w * h / 260; ++i) {
    // The loop draws w*h/260 stars: 836 for a 640×340 background and 1181 for the 640×480 title.
    // Cubing a uniform value makes most stars faint: v passes 0.5 only when unit() exceeds about
    // 0.69.
    double x = rng.range(0, w), y = rng.range(0, h), v = 0.25 + 0.75 * std::pow(rng.unit(), 3);
    // Each star is one whole pixel at the floored position, so it stays sharp.
    cairo_rectangle(cr, std::floor(x), std::floor(y), 1, 1);
    cairo_set_source_rgb(cr, v, v, std::min(1.0, v * 1.1));
    cairo_fill(cr);
  }
  // Fourteen bright stars, each a glow of radius 2r with a cross 6r across.
  for (int i = 0; i < 14; ++i) {
    double x = rng.range(0, w), y = rng.range(0, h), r = rng.range(2, 5);
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r * 2);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.6, 0.7, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r * 2, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.8, 0.9, 1, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, x - r * 3, y), cairo_line_to(cr, x + r * 3, y);
    cairo_move_to(cr, x, y - r * 3), cairo_line_to(cr, x, y + r * 3);
    cairo_stroke(cr);
  }
  // Planets lit from the upper left, as every light in the game.
  for (int i = 0; i < sc.planets; ++i) {
    // The radius is 8% to 30% of h. The centre keeps 0.3 r from each edge, so a planet may run off
    // the canvas by most of its radius.
    double r = rng.range(h * 0.08, h * 0.3), x = rng.range(r * 0.3, w - r * 0.3), y = rng.range(r * 0.3, h - r * 0.3);
    double pr = rng.range(0.3, 1.0), pg = rng.range(0.3, 1.0), pb = rng.range(0.3, 1.0);
    cairo_arc(cr, x, y, r, 0, 2 * PI);
    // The highlight sits 0.45 r up and left of the centre.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.45, y - r * 0.45, r * 0.05, x, y, r);
    cairo_pattern_add_color_stop_rgb(p, 0, std::min(1.0, pr + 0.3), std::min(1.0, pg + 0.3), std::min(1.0, pb + 0.3));
    cairo_pattern_add_color_stop_rgb(p, 0.6, pr * 0.5, pg * 0.5, pb * 0.5);
    cairo_pattern_add_color_stop_rgb(p, 1, pr * 0.04, pg * 0.04, pb * 0.06);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Cloud bands: soft-edged stripes of a lighter and a darker tint, bent
    // a little with the sphere, then the night side shaded over them again.
    cairo_save(cr);
    // Clipped to the disc so the bands and shading stay on the planet. The save/restore pair lifts
    // the clip afterwards.
    cairo_arc(cr, x, y, r, 0, 2 * PI);
    cairo_clip(cr);
    for (int band = 0; band < 6; ++band) {
      // Six bands spaced evenly down the disc, each jittered by up to 8% of r.
      const double yy = y - r + (band + 0.5) * 2 * r / 6 + rng.range(-r * 0.08, r * 0.08);
      // Odd bands are lighter by 0.35 and even bands darker by 0.25, clamped to 0..1 below.
      const double bh = r * rng.range(0.10, 0.22), light = band & 1 ? 0.35 : -0.25;
      const double cr_ = std::clamp(pr + light, 0.0, 1.0), cg = std::clamp(pg + light, 0.0, 1.0),
                   cb = std::clamp(pb + light, 0.0, 1.0);
      cairo_pattern_t* q = cairo_pattern_create_linear(0, yy - bh, 0, yy + bh);
      cairo_pattern_add_color_stop_rgba(q, 0, cr_, cg, cb, 0);
      cairo_pattern_add_color_stop_rgba(q, 0.5, cr_, cg, cb, 0.16);
      cairo_pattern_add_color_stop_rgba(q, 1, cr_, cg, cb, 0);
      cairo_set_source(cr, q);
      // The bend is zero at the equator and grows with the band's distance from the centre,
      // curving the stripe's edges with the sphere.
      const double bend = (yy - y) * 0.12;
      cairo_move_to(cr, x - r, yy - bh + bend);
      cairo_curve_to(cr, x - r * 0.3, yy - bh - bend, x + r * 0.3, yy - bh - bend, x + r, yy - bh + bend);
      cairo_line_to(cr, x + r, yy + bh + bend);
      cairo_curve_to(cr, x + r * 0.3, yy + bh - bend, x - r * 0.3, yy + bh - bend, x - r, yy + bh + bend);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_pattern_destroy(q);
    }
    // The night side is transparent near the lit corner and reaches alpha 0.85 at 1.35 r from a
    // point up-left of the centre, so the lower right ends up darkest.
    cairo_pattern_t* night = cairo_pattern_create_radial(x - r * 0.45, y - r * 0.45, r * 0.3, x - r * 0.2, y - r * 0.2, r * 1.35);
    cairo_pattern_add_color_stop_rgba(night, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(night, 0.55, 0, 0, 0, 0.15);
    cairo_pattern_add_color_stop_rgba(night, 1, 0, 0, 0.02, 0.85);
    cairo_set_source(cr, night);
    cairo_paint(cr);
    cairo_pattern_destroy(night);
    cairo_restore(cr);
  }
}

// Backgrounds 23..30 of set 4, in order. Each entry holds the nebula colour, the second colour,
// the seed and the planet count.
const Scene scenes[8] = {
    {0.15, 0.35, 0.95, 0.55, 0.20, 0.85, 11, 1}, {0.65, 0.20, 0.85, 0.95, 0.35, 0.45, 23, 1},
    {0.10, 0.75, 0.70, 0.20, 0.35, 0.95, 37, 2}, {0.95, 0.25, 0.15, 0.95, 0.65, 0.20, 41, 1},
    {0.20, 0.85, 0.30, 0.10, 0.55, 0.75, 53, 1}, {0.95, 0.70, 0.25, 0.75, 0.30, 0.15, 67, 2},
    {0.90, 0.20, 0.70, 0.30, 0.20, 0.90, 71, 1}, {0.70, 0.85, 1.00, 0.35, 0.55, 0.85, 83, 2},
};

// The 640×480 title picture, drawn over its own scene with no random planets.
Glyph titlepicture() {
  Img img = render(640, 480, [&](cairo_t* cr) {
    spacescene(cr, 640, 480, {0.25, 0.40, 0.95, 0.70, 0.25, 0.80, 7, 0});
    // A large planet low on the left, its rim catching the light.
    cairo_arc(cr, 110, 520, 260, 0, 2 * PI);
    // The planet's centre (110, 520) lies below the canvas, so only its upper part shows. The
    // highlight at (20, 330) is towards its upper left.
    cairo_pattern_t* p = cairo_pattern_create_radial(20, 330, 10, 110, 520, 262);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.80, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.10, 0.25, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.01, 0.03, 0.08);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A squadron crossing towards the viewer.
    const double ships[5][3] = {{470, 300, 60}, {540, 270, 38}, {410, 250, 30}, {590, 340, 26}, {380, 330, 22}};
    // Each ship row holds centre x, nose y and size. The engine dot sits one size below the nose.
    for (auto& s : ships) {
      shipshape(cr, s[0], s[1], s[2]);
      cairo_pattern_t* q = cairo_pattern_create_linear(0, s[1], 0, s[1] + s[2]);
      cairo_pattern_add_color_stop_rgb(q, 0, 0.9, 0.95, 1.0);
      cairo_pattern_add_color_stop_rgb(q, 1, 0.2, 0.3, 0.5);
      cairo_set_source(cr, q);
      cairo_fill(cr);
      cairo_pattern_destroy(q);
      cairo_arc(cr, s[0], s[1] + s[2], s[2] * 0.12, 0, 2 * PI);
      cairo_set_source_rgb(cr, 1.0, 0.6, 0.2);
      cairo_fill(cr);
    }
    // The logo is 96 pixels, on baseline 170, centred at 320.
    logotext(cr, "KREELOR", 320, 170, 96);
    FontStyle fs = smallfont();
    // The subtitle uses the small font, smoothed, at 18 pixels.
    fs.smooth = true;
    fs.size = 18;
    setfont(cr, fs);
    const char* sub = "DEFEND THE CORRIDOR";
    cairo_text_extents_t e;
    cairo_text_extents(cr, sub, &e);
    styledtext(cr, fs, sub, 320 - e.x_advance / 2, 210);
  });
  return picture(img);
}

// Builds the 30 glyphs in the order the numbers in the comments give.
std::vector<Glyph> set4() {
  std::vector<Glyph> g;
  for (int d = 0; d < 10; ++d) g.push_back(lcddigit(d));  // 1..10
  g.push_back(label("LEVEL", 120, 36));                    // 11
  g.push_back(dockicon());                                 // 12
  g.push_back(smalllogo());                                // 13
  g.push_back(label("SCORE", 150, 38));                    // 14
  g.push_back(label("HIGH SCORE", 180, 38));               // 15
  g.push_back(label("SHIPS", 120, 38));                    // 16
  g.push_back(shipicon());                                 // 17
  g.push_back(label("SHIELD", 170, 44));                   // 18
  g.push_back(label("SMART BOMBS", 170, 44));              // 19
  g.push_back(gauge());                                    // 20
  g.push_back(bombicon());                                 // 21
  g.push_back(titlepicture());                             // 22
  // Each background is a 640×340 picture drawn from the scene table.
  for (const Scene& sc : scenes)                           // 23..30
    g.push_back(picture(render(640, 340, [&](cairo_t* cr) { spacescene(cr, 640, 340, sc); })));
  return g;
}

// ---- Particle sprites (set 5) ---------------------------------------------------------

Glyph sprite(const Img& img) { return cut(img, inkbox(img, 8), 8); }

// Frame i of 20, with t running from 0 to 1. The core radius 6 + 22√t grows from 6 to 28, and the
// brightness factor fade drops from 1 to 0.15.
Glyph fireball(int i) {
  const double t = i / 19.0;
  return sprite(render(64, 64, [&](cairo_t* cr) {
    // A constant seed for every frame.
    Rng rng(1000 + 17 * 3);  // the same puffs in every frame, so they visibly grow and fade
    const double core = 6 + 22 * std::sqrt(t), fade = 1.0 - t * 0.85;
    for (int k = 0; k < 9; ++k) {
      double a = rng.range(0, 2 * PI), d = rng.range(0.2, 0.7) * core, r = rng.range(0.35, 0.6) * core;
      double x = 32 + std::cos(a) * d, y = 32 + std::sin(a) * d;
      cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
      // Fade scales only the colour, darkening the puffs; the alpha stops stay at 1 and 0.
      cairo_pattern_add_color_stop_rgba(p, 0, 1.0 * fade, (0.55 - 0.35 * t) * fade, 0.10 * fade, 1);
      cairo_pattern_add_color_stop_rgba(p, 1, 0.3 * fade, 0.05 * fade, 0, 0);
      cairo_set_source(cr, p);
      cairo_arc(cr, x, y, r, 0, 2 * PI);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(32, 32, 0, 32, 32, core);
    cairo_pattern_add_color_stop_rgba(p, 0, fade, fade * (1.0 - 0.5 * t), fade * (0.8 - 0.8 * t), 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, fade, fade * 0.55, 0.1 * fade, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.4 * fade, 0.05 * fade, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 32, 32, core, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }));
}

// Frame i of 27. The ring radius grows from 4 to 30, the line width shrinks from 7 to 2, and
// brightness falls from 1 to 0.1.
Glyph shockwave(int i) {
  const double t = i / 26.0;
  return sprite(render(64, 64, [&](cairo_t* cr) {
    const double r = 4 + 26 * t, fade = 1.0 - t * 0.9;
    cairo_set_line_width(cr, 2 + 5 * (1 - t));
    cairo_arc(cr, 32, 32, r, 0, 2 * PI);
    cairo_set_source_rgb(cr, 0.55 * fade, 0.75 * fade, 1.0 * fade);
    cairo_stroke(cr);
    // The same seed in every frame, so the sparks keep their angles and move outward with the
    // ring.
    Rng rng(4242);
    for (int k = 0; k < 14; ++k) {  // debris sparks riding the wave
      double a = rng.range(0, 2 * PI), d = r * rng.range(0.6, 1.15);
      double x = 32 + std::cos(a) * d, y = 32 + std::sin(a) * d;
      cairo_arc(cr, x, y, 1.0 + 1.5 * (1 - t), 0, 2 * PI);
      cairo_set_source_rgb(cr, fade, fade, 0.7 * fade);
      cairo_fill(cr);
    }
    // The central flash appears only while t < 0.4, i.e. frames 0..10. Its alpha 1 - 2.5t drops to
    // about 0.04 at frame 10.
    if (t < 0.4) {
      cairo_pattern_t* p = cairo_pattern_create_radial(32, 32, 0, 32, 32, 14);
      cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1 - t * 2.5);
      cairo_pattern_add_color_stop_rgba(p, 1, 0.3, 0.5, 1, 0);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
    }
  }));
}

Glyph spark(int i) {
  // The cross grows from 5 to 21 pixels across, on a canvas 2 pixels larger.
  const int size = 5 + i;  // 5..21
  // Odd frames are blue and even frames warm.
  const bool blue = i % 2;
  return sprite(render(size + 2, size + 2, [&](cairo_t* cr) {
    const double c = (size + 2) / 2.0, r = size / 2.0;
    cairo_move_to(cr, c - r, c), cairo_line_to(cr, c + r, c);
    cairo_move_to(cr, c, c - r), cairo_line_to(cr, c, c + r);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, blue ? 0.6 : 1.0, blue ? 0.8 : 0.9, blue ? 1.0 : 0.5);
    cairo_stroke(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, r * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, blue ? 0.3 : 1, blue ? 0.5 : 0.6, blue ? 1 : 0.2, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  }));
}

Glyph glow() {
  return sprite(render(64, 64, [&](cairo_t* cr) {
    // A radial gradient from opaque white at the centre to transparent at radius 31.
    cairo_pattern_t* p = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.25, 0.85, 0.85, 0.85, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  }));
}

// Builds 65 sprites. The comments give their 1-based glyph numbers.
std::vector<Glyph> set5() {
  std::vector<Glyph> g;
  for (int i = 0; i < 20; ++i) g.push_back(fireball(i));   // 1..20
  for (int i = 0; i < 27; ++i) g.push_back(shockwave(i));  // 21..47
  for (int i = 0; i < 17; ++i) g.push_back(spark(i));      // 48..64
  g.push_back(glow());                                     // 65
  return g;
}

// ---- Help text --------------------------------------------------------------------------

// Paragraphs separated by blank lines become one line each ending in CR LF, so
// the help screen can justify them; "#" lines are comments; a blank line in the
// output is a bare CR LF. Tabs are kept (they move to the second column).
std::string helpfile(const std::string& source) {
  std::istringstream in(source);
  std::string line, para, out;
  auto flush = [&] {
    if (!para.empty()) out += para + "\r\n";
    para.clear();
  };
  // lastblank starts true, so leading blank lines write nothing, and a run of blank lines writes a
  // single bare CR LF. Example: "A", "B", "", "C" becomes "A B\r\n\r\nC\r\n".
  bool lastblank = true;
  while (std::getline(in, line)) {
    // The trailing CR of a CRLF source line is stripped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comment lines are dropped without ending a paragraph or changing lastblank.
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty()) {
      flush();
      if (!lastblank) out += "\r\n";
      lastblank = true;
      continue;
    }
    // A line that holds a tab, or starts with "- ", ends the current paragraph and is written on
    // its own.
    if (line.find('\t') != std::string::npos || (line.size() > 1 && line[0] == '-' && line[1] == ' ')) {
      flush();  // table rows and list items stand on their own lines
      out += line + "\r\n";
    } else {
      // Any other line joins the paragraph after one space.
      para += (para.empty() ? "" : " ") + line;
    }
    lastblank = false;
  }
  // Writes the last paragraph when the source does not end with a blank line.
  flush();
  return out;
}

// Writes to path + ".tmp" and then renames it over path, so path receives a file only once the
// whole write has succeeded. Returns false if the write, the close or the rename fails.
bool writefile(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  std::ofstream f(tmp, std::ios::binary);
  f.write(bytes.data(), (std::streamsize)bytes.size());
  f.close();
  // Checked after close, so an error from the final flush also counts.
  if (!f) return false;
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Reads the whole file in binary, so CR bytes are kept (helpfile strips them).
bool readfile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

// ---- Desktop icons ---------------------------------------------------------------------

// The player's ship climbing out of a starfield on a rounded tile, on a 64-unit square.
void drawicon(cairo_t* cr) {
  // Works in 64 units: a tile inset 2 from each edge, with corners of radius 12.
  cairo_new_path(cr);
  const double r = 12;
  cairo_arc(cr, 64 - r - 2, r + 2, r, -PI / 2, 0);
  cairo_arc(cr, 64 - r - 2, 64 - r - 2, r, 0, PI / 2);
  cairo_arc(cr, r + 2, 64 - r - 2, r, PI / 2, PI);
  cairo_arc(cr, r + 2, r + 2, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 2, 0, 62);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.02, 0.03, 0.12);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.10, 0.12, 0.35);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  cairo_set_source_rgb(cr, 0.45, 0.6, 0.9);
  cairo_set_line_width(cr, 2);
  // Preserved so the same tile path can serve as the clip.
  cairo_stroke_preserve(cr);
  cairo_save(cr);
  // The clip keeps the stars and the glow inside the tile. The restore below lifts it before the
  // ship is drawn.
  cairo_clip(cr);
  Rng rng(64);
  for (int i = 0; i < 26; ++i) {
    const double x = rng.range(4, 60), y = rng.range(4, 60), b = rng.range(0.4, 1.0);
    cairo_arc(cr, x, y, rng.range(0.5, 1.3), 0, 2 * PI);
    cairo_set_source_rgba(cr, 0.8, 0.9, 1.0, b);
    cairo_fill(cr);
  }
  // The engine's glow, then the ship over it.
  cairo_pattern_t* glow = cairo_pattern_create_radial(32, 56, 0, 32, 56, 16);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.85, 0.35, 1);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.3, 0.0, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_restore(cr);
  // With s = 50 the ship runs from y 7 to 54.5.
  shipshape(cr, 32, 7, 50);
  cairo_pattern_t* hull = cairo_pattern_create_linear(0, 7, 0, 55);
  cairo_pattern_add_color_stop_rgb(hull, 0, 0.95, 1.0, 1.0);
  cairo_pattern_add_color_stop_rgb(hull, 1, 0.25, 0.55, 0.85);
  cairo_set_source(cr, hull);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(hull);
  cairo_set_source_rgb(cr, 0.03, 0.1, 0.25);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_arc(cr, 32, 26, 4.5, 0, 2 * PI);
  cairo_set_source_rgb(cr, 0.1, 0.3, 0.6);
  cairo_fill(cr);
}

// For each size, draws the same 64-unit icon scaled by size / 64 (0.25 for 16, 4 for 256) and
// writes DIR/NxN/apps/kreelor.png. Stops with 1 at the first failure.
int icons(const std::string& dir) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, size / 64.0, size / 64.0);
    drawicon(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    // A directory error is reported through ec instead of throwing, and is checked together with
    // the PNG write.
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/kreelor.png";
    const bool ok = !ec && cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) return std::fprintf(stderr, "kreelor_art: cannot write %s\n", path.c_str()), 1;
  }
  return 0;
}

// ---- Contact sheet ---------------------------------------------------------------------

const char* setnames[6] = {"set 0: buttons, values, slider, pointer", "set 1: banners and menus",
                           "set 2: small banners", "set 3: help text", "set 4: GUI pictures",
                           "set 5: particle sprites"};

// Reads and decodes the six sets from DIR, lays them out, writes the glyph pixels straight into
// the surface, and saves the PNG through a .tmp file and a rename. Returns 1 at the first failing
// read, decode or write.
int contactsheet(const std::string& out, const std::string& dir) {
  std::vector<std::vector<Glyph>> sets(6);
  for (int s = 0; s < 6; ++s) {
    std::string bytes, err;
    const std::string path = dir + "/kreel" + std::to_string(s + 1) + ".chr";
    if (!readfile(path, bytes)) return std::fprintf(stderr, "kreelor_art: cannot read %s\n", path.c_str()), 1;
    if (!kreelorart::decode_chr(std::vector<uint8_t>(bytes.begin(), bytes.end()), sets[s], err))
      return std::fprintf(stderr, "kreelor_art: %s: %s\n", path.c_str(), err.c_str()), 1;
  }
  const int sheetw = 1400, margin = 16;
  // Lay out: each glyph in a cell holding its (scaled) block and its number.
  struct Place {
    // In scale, a negative value (-2) means the glyph is shown doubled, and a positive value
    // shrinks it by that factor.
    int set, index, x, y, scale;
  };
  std::vector<Place> places;
  std::vector<int> headers;
  int y = margin;
  for (int s = 0; s < 6; ++s) {
    headers.push_back(y);
    y += 26;
    int x = margin, rowh = 0;
    for (size_t i = 0; i < sets[s].size(); ++i) {
      const Glyph& g = sets[s][i];
      // The shrink factor is the smallest that keeps the width at 330 or less. A 640-wide
      // background gets 2, which shows as 320 pixels.
      int scale = 1;
      while (g.width / scale > 330) ++scale;
      // Only glyphs up to 24×32 are doubled, and those never need shrinking, so a place is either
      // doubled or shrunk, never both.
      int zoom = (g.width <= 24 && g.height <= 32) ? 2 : 1;  // small glyphs shown doubled
      // A cell is at least 34 wide, with 8 pixels of padding and 20 below for the label.
      const int cw = std::max(34, g.width * zoom / scale + 8), ch = g.height * zoom / scale + 20;
      // Wraps to a new row when the cell would cross the right margin.
      if (x + cw > sheetw - margin) x = margin, y += rowh + 6, rowh = 0;
      places.push_back({s, (int)i + 1, x, y, zoom > 1 ? -zoom : scale});
      x += cw + 6;
      rowh = std::max(rowh, ch);
    }
    y += rowh + 24;
  }
  // The height comes from the layout, so all rows fit.
  const int sheeth = y;
  // RGB24 ignores the top byte, so the pixels written below need no alpha.
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetw, sheeth);
  cairo_t* cr = cairo_create(surf);
  cairo_set_source_rgb(cr, 0.13, 0.14, 0.17);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  for (int s = 0; s < 6; ++s) {
    cairo_set_font_size(cr, 15);
    cairo_set_source_rgb(cr, 0.9, 0.95, 0.8);
    cairo_move_to(cr, margin, headers[s] + 16);
    std::string title = "kreel" + std::to_string(s + 1) + ".chr  " + setnames[s] + "  (" +
                        std::to_string(sets[s].size()) + " glyphs)";
    cairo_show_text(cr, title.c_str());
  }
  cairo_surface_flush(surf);
  uint8_t* data = cairo_image_surface_get_data(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  cairo_set_font_size(cr, 9);
  for (const Place& p : places) {
    const Glyph& g = sets[p.set][p.index - 1];
    const int zoom = p.scale < 0 ? -p.scale : 1, shrink = p.scale > 0 ? p.scale : 1;
    const int bw = g.width * zoom / shrink, bh = g.height * zoom / shrink;
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);  // the cell: transparent pixels show dark
    cairo_rectangle(cr, p.x, p.y, std::max(bw, 26) + 4, bh + 4);
    cairo_fill(cr);
    // Flushed before the pixel data is written directly and marked dirty afterwards, so cairo's
    // own drawing and the direct writes stay in step.
    cairo_surface_flush(surf);
    for (int yy = 0; yy < bh; ++yy)
      for (int xx = 0; xx < bw; ++xx) {
        // Nearest-neighbour sampling: column xx reads source column xx * shrink / zoom. For
        // example, pixel 5 of a doubled glyph reads source pixel 2.
        uint16_t c = g.pixels[(size_t)(yy * shrink / zoom) * g.width + xx * shrink / zoom];
        // Transparent pixels are skipped so the dark cell shows through.
        if (!c) continue;
        int r, gg, b;
        kreelorart::rgb_of_565(c, r, gg, b);
        *(uint32_t*)(data + (p.y + 2 + yy) * stride + 4 * (p.x + 2 + xx)) = (uint32_t)(r << 16 | gg << 8 | b);
      }
    cairo_surface_mark_dirty(surf);
    cairo_set_source_rgb(cr, 0.6, 0.7, 0.9);
    cairo_move_to(cr, p.x + 1, p.y + bh + 14);
    std::string label = std::to_string(p.index);
    if (zoom > 1) label += " x2";
    if (shrink > 1) label += " 1/" + std::to_string(shrink);
    cairo_show_text(cr, label.c_str());
  }
  cairo_destroy(cr);
  // Written to a .tmp file and renamed, so OUT.png is replaced only by a complete image.
  const cairo_status_t st = cairo_surface_write_to_png(surf, (out + ".tmp").c_str());
  cairo_surface_destroy(surf);
  if (st != CAIRO_STATUS_SUCCESS || std::rename((out + ".tmp").c_str(), out.c_str()) != 0)
    return std::fprintf(stderr, "kreelor_art: cannot write %s\n", out.c_str()), 1;
  return 0;
}

}  // namespace

// Declared ahead because generate is defined after main.
static int generate(int argc, char** argv);

int main(int argc, char** argv) {
  // generate's result is returned only after the library caches are released.
  int r = generate(argc, argv);
  // Drop the font caches so a sanitizer run sees no leaks of cairo's or fontconfig's.
  cairo_debug_reset_static_data();
  FcFini();
  return r;
}

static int generate(int argc, char** argv) {
  // The options are checked first, so a three-argument "--icons DIR" never reaches set generation.
  if (argc == 4 && std::string(argv[1]) == "--contact-sheet") return contactsheet(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "--icons") return icons(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kreelor_art OUTDIR HELPSOURCE | --contact-sheet OUT.png DIR | --icons DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The sets are in file order: kreel1.chr holds set0, and fontset produces sets 1 to 3.
  std::vector<std::vector<Glyph>> sets = {set0(), fontset(bannerfont()), fontset(smallfont()),
                                          fontset(helpfont()), set4(), set5()};
  for (size_t s = 0; s < sets.size(); ++s) {
    auto bytes = kreelorart::encode_chr(sets[s]);
    const std::string path = dir + "/kreel" + std::to_string(s + 1) + ".chr";
    // Each set is written separately. A failure stops with 1, and the files already written stay
    // on disk.
    if (!writefile(path, std::string(bytes.begin(), bytes.end())))
      return std::fprintf(stderr, "kreelor_art: cannot write %s\n", path.c_str()), 1;
  }
  std::string source;
  // The help source is read only after all six sets are written, so a missing source still leaves
  // the sets in place.
  if (!readfile(argv[2], source)) return std::fprintf(stderr, "kreelor_art: cannot read %s\n", argv[2]), 1;
  if (!writefile(dir + "/kreel.txt", helpfile(source)))
    return std::fprintf(stderr, "kreelor_art: cannot write %s/kreel.txt\n", dir.c_str()), 1;
  return 0;
}
