// Character sets and the formatted text printer.
#include "kreelor/engine/print.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/screen.h"
#include "kreelor/game/graphics.h"

namespace kreelor {

// Each set is one heap block as loaded from its file; glyph pixels point straight into it.
uint8_t* charsets[MAXCHARSETS] = {};
int32_t charsetsizes[MAXCHARSETS] = {};
// Stops remapcharsets converting a set's pixels twice.
static bool charsetremapped[MAXCHARSETS] = {};
int32_t nocharsets = 0;
uint8_t* charset = nullptr;
int32_t charsetno = 0, nochars = 0;

int32_t xcursor = 0, ycursor = 0, spacesize = 8, spacing = 8;
int32_t printmode = 0;
uint32_t printcolor = 0, printmask = 0;

// Little-endian reads byte by byte, so odd offsets inside a set are fine.
static int16_t rd16(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }
static uint32_t rd32(const uint8_t* p) { return (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// A set is checked whole when it is loaded, so drawing never reads past it.
static bool validset(const uint8_t* b, int32_t size) {
  if (size < 8) return false;
  int n = b[0];
  // The layout checked: byte 0 holds the glyph count n, 4-byte offsets for glyphs 1..n start at
  // byte 4, and each glyph has a 12-byte header followed by width*height 16-bit pixels.
  if (n < 1 || 4 * n + 4 > size) return false;
  for (int i = 1; i <= n; ++i) {
    uint32_t off = rd32(b + 4 * i);
    // 64-bit sums so a huge offset cannot wrap past the size test.
    if ((uint64_t)off + 12 > (uint64_t)size) return false;
    int w = rd16(b + off + 4), h = rd16(b + off + 6);
    if (w < 0 || h < 0 || (uint64_t)off + 12 + 2ull * w * h > (uint64_t)size) return false;
  }
  return true;
}

bool getglyph(int set, int index, glyph_t& g) {
  if (set < 0 || set >= nocharsets || !charsets[set]) return false;
  const uint8_t* b = charsets[set];
  // Glyphs count from 1; sendchar passes a character code minus 32 and handles 0 (space) itself.
  if (index < 1 || index > b[0]) return false;
  const uint8_t* p = b + rd32(b + 4 * index);
  g.framew = rd16(p), g.frameh = rd16(p + 2), g.width = rd16(p + 4), g.height = rd16(p + 6);
  g.xoffset = rd16(p + 8), g.yoffset = rd16(p + 10);
  // Points into the set itself, which may be unaligned; readers go through memcpy.
  g.pixels = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(p + 12));
  return true;
}

void initprint() {
  freecharsets();
  printmode = 0;
  spacesize = 8;
  // printmask picks the bits that printing mode 64 adds into.
  printmask = gmask;
}

void loadcharset(const char* name) {
  if (nocharsets >= MAXCHARSETS) return;
  std::FILE* f = openread(name);
  if (!f) return;
  int32_t size = filesize(f);
  // At least one byte, so an empty file still gets a block, which validset then rejects.
  auto* block = (uint8_t*)getmemory((size_t)std::max(size, 1));
  if (!block) return fileclose(f);
  if (!fileread(f, (size_t)size, block)) {
    freememory(block);
    return fileclose(f);
  }
  fileclose(f);
  // Here only a malformed set raises an error message; a missing file or failed read returns
  // quietly.
  if (!validset(block, size)) {
    freememory(block);
    errormessage("Error Reading File");
    return;
  }
  charsets[nocharsets] = block;
  charsetsizes[nocharsets] = size;
  charsetremapped[nocharsets] = false;
  ++nocharsets;
}

void setcharset(int n) {
  // An out-of-range number falls back to set 0; with no sets loaded charset is null and nochars 0.
  if (n < 0 || n >= nocharsets) n = 0;
  charsetno = n;
  charset = n < nocharsets ? charsets[n] : nullptr;
  nochars = charset ? charset[0] : 0;
  // The space width follows the set: glyph '1' plus 2 pixels.
  spacesize = getxsize('1' - 32) + 2;
}

void remapcharsets() {
  for (int s = 0; s < nocharsets; ++s) {
    if (charsetremapped[s]) continue;
    for (int i = 1; i <= charsets[s][0]; ++i) {
      glyph_t g;
      if (!getglyph(s, i, g)) continue;
      uint8_t* p = reinterpret_cast<uint8_t*>(g.pixels);
      for (int k = 0; k < g.width * g.height; ++k) {
        uint16_t v;
        // memcpy because pixel rows may start at an odd address.
        std::memcpy(&v, p + 2 * k, 2);
        v = palettecolour(v);
        std::memcpy(p + 2 * k, &v, 2);
      }
    }
    charsetremapped[s] = true;
  }
}

void freecharsets() {
  for (int i = 0; i < nocharsets; ++i) {
    freememory(charsets[i]);
    charsets[i] = nullptr;
    charsetremapped[i] = false;
  }
  nocharsets = 0;
  charset = nullptr;
  nochars = 0;
  charsetno = 0;
}

void locate(int32_t x, int32_t y) { xcursor = x, ycursor = y; }
void setprintcolor(uint32_t pixel) { printcolor = pixel; }

static inline uint16_t ld(const uint16_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void sendchar(int index) {
  const int mode = printmode & 127;
  // Only these exact modes draw; a combination such as 2|8 returns before the cursor moves.
  if (mode != 0 && mode != 2 && mode != 8 && mode != 16 && mode != 32 && mode != 64) return;
  if (index == 0) {
    xcursor += spacesize;
    return;
  }
  // Indices past the set's glyphs are ignored without moving the cursor.
  if (index < 0 || index > nochars) return;
  glyph_t g;
  if (!getglyph(charsetno, index, g)) return;
  const int32_t x0 = xcursor, y0 = ycursor + g.yoffset;
  // The cursor advances before the screen checks, so clipped text or text with no screen1 still
  // measures the same; set 2 packs glyphs with no gap.
  xcursor += g.width + (charsetno != 2 ? 2 : 0);
  if (!screen1) return;
  const int32_t clipw = std::min(windowxs, screenxs), cliph = std::min(windowys, screenys);
  if (x0 >= clipw || y0 >= cliph) return;
  // sx and sy skip columns and rows left of or above the screen; ex and ey stop at its right and
  // bottom edges.
  const int sx = std::max(0, -x0), sy = std::max(0, -y0);
  const int ex = std::min<int>(g.width, clipw - x0), ey = std::min<int>(g.height, cliph - y0);
  const uint16_t pm = (uint16_t)printmask;
  for (int row = sy; row < ey; ++row) {
    const uint16_t* src = g.pixels + row * g.width;
    uint16_t* dst = reinterpret_cast<uint16_t*>(screen1 + (int64_t)(y0 + row) * screenpitch) + x0;
    for (int col = sx; col < ex; ++col) {
      const uint16_t s = ld(src + col);
      // Zero pixels are transparent in every mode.
      if (!s) continue;
      uint16_t& p = dst[col];
      switch (mode) {
        case 0: p = s; break;
        case 2: p = (uint16_t)printcolor; break;
        // Mode 8 draws the glyph at half brightness, 16 halves the background under it, 32 writes
        // 0xFFFF.
        case 8: p = (uint16_t)((s >> 1) & cmask); break;
        case 16: p = (uint16_t)((p >> 1) & cmask); break;
        case 32: p = 0xFFFF; break;
        case 64:
          // Saturating add within printmask: the glyph's masked bits are added to the pixel's and
          // capped at the mask, other bits untouched.
          if (s & pm) p = (uint16_t)((p & ~pm) | std::min<uint32_t>(pm, (uint32_t)(p & pm) + (s & pm)));
          break;
      }
    }
  }
}

static void printva(const char* format, va_list* ap);

// A variadic wrapper so printnum and printgrp can feed printva a va_list.
static void printstr(const char* s, ...) {
  va_list ap;
  va_start(ap, s);
  printva(s, &ap);
  va_end(ap);
}

void printnum(int32_t value, int base) {
  // The digit loop prints nothing for 0, so it is handled first.
  if (value == 0) return printstr("0");
  static const char digits[] = "0123456789ABCDEF";
  if (base < 2 || base > 16) base = 10;
  char buf[24];
  int pos = 23;
  buf[pos] = 0;
  // Negating in 64 bits keeps INT32_MIN exact; e.g. -255 in base 16 prints "-FF".
  uint64_t v = value < 0 ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
  int count = 0;
  while (v && count < 22) buf[--pos] = digits[v % base], v /= base, ++count;
  if (value < 0) buf[--pos] = '-';
  printstr(buf + pos);
}

void printgrp(int32_t value) {
  const int32_t keepx = xcursor, keepy = ycursor;
  uint64_t v = value < 0 ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
  int32_t x = keepx;
  // Always 11 digits with leading zeros, right to left in 14-pixel steps ending left of the
  // cursor; the sign is dropped. E.g. 42 puts '2' at x-14 and '4' at x-28.
  for (int i = 0; i < 11; ++i) {
    x -= 14;
    xcursor = x;
    ycursor = keepy;
    // %g sends a glyph index, here that of the digit character.
    printstr("%g", (int)('0' - 32 + v % 10));
    v /= 10;
  }
  // The cursor is restored, so the number does not move following text.
  xcursor = keepx, ycursor = keepy;
}

static void printva(const char* format, va_list* ap) {
  if (!format) return;
  for (const unsigned char* p = (const unsigned char*)format; *p; ++p) {
    if (*p != '%') {
      // Plain bytes become glyph indices by subtracting 32: 'A' (65) is glyph 33.
      sendchar((int)*p - 32);
      continue;
    }
    const unsigned char code = *++p;
    // A lone '%' at the end stops printing.
    if (!code) break;
    switch (code) {
      case 'g': sendchar(va_arg(*ap, int)); break;
      // The nested string shares ap, so its own % codes take the caller's next arguments.
      case 's': printva(va_arg(*ap, const char*), ap); break;
      case 'd': printnum(va_arg(*ap, int), 10); break;
      case 'x': printnum(va_arg(*ap, int), 16); break;
      case 'b': printnum(va_arg(*ap, int), 2); break;
      case 'v': printgrp(va_arg(*ap, int)); break;
      // Style codes toggle printmode bits; one code turns a style on, the next one off.
      case 't': printmode ^= 1; break;
      case 'c': printmode ^= 2; break;
      case 'f': printmode ^= 4; break;
      case 'h': printmode ^= 8; break;
      case 'e': printmode ^= 16; break;
      case 'l': printmode ^= 32; break;
      case 'a': printmode ^= 64; break;
      case '%': sendchar('%' - 32); break;
      default: break;  // unknown codes draw nothing and take no argument
    }
  }
}

void print(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  printva(format, &ap);
  va_end(ap);
}

int32_t getxsize(int index) {
  if (index == 0) return spacesize;
  glyph_t g;
  if (index < 0 || index > nochars || !getglyph(charsetno, index, g)) return 0;
  return g.width;
}

int32_t getysize(int index) {
  glyph_t g;
  if (index < 0 || index > nochars || !getglyph(charsetno, index, g)) return 0;
  return g.height;
}

// The advance sendchar gives a character, so that measured text is drawn text:
// no 2-pixel gap in character set 2, nothing for a code past the set's glyphs.
static int32_t charwidth(unsigned char c) {
  if (c < 32) return 0;
  if (c == ' ') return spacesize;
  glyph_t g;
  if (c - 32 > nochars || !getglyph(charsetno, c - 32, g)) return 0;
  return g.width + (charsetno != 2 ? 2 : 0);
}

int32_t getxlen(const char* text) {
  if (!text) return 0;
  int32_t n = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) n += charwidth(*p);
  return n;
}

int32_t getylen(const char* text) {
  if (!text) return 0;
  int32_t most = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    if (*p < 32) continue;
    int index = *p == ' ' ? 37 : *p - 32;
    glyph_t g;
    // Height is taken with the glyph's vertical offset, matching where sendchar draws it.
    if (index <= nochars && getglyph(charsetno, index, g)) most = std::max<int32_t>(most, g.height + g.yoffset);
  }
  return most;
}

static bool wordend(unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == 0; }

int getline(const char* text) {
  const int32_t limit = scrxscale;
  int32_t used = 0;
  int words = 0;
  bool broke = false;
  const unsigned char* p = (const unsigned char*)text;
  // At most 100 words per line; a '\r' or the end of text closes the line early.
  while (p && *p && words < 100) {
    int32_t w = 0;
    const unsigned char* q = p;
    while (!wordend(*q)) w += charwidth(*q++);
    const int32_t add = (words ? spacesize : 0) + w;
    // The first word always goes on the line, so a word wider than the line cannot stall the text.
    if (words > 0 && used + add > limit) {
      broke = true;
      break;
    }
    used += add;
    ++words;
    if (*q == '\r' || *q == 0) break;
    p = q + 1;
  }
  // Justification: on a broken line the slack is spread over the gaps; e.g. limit 300, used 260
  // and 5 words give spacesize + 40/4, 10 more pixels per gap.
  spacing = (broke && words > 1) ? spacesize + (limit - used) / (words - 1) : spacesize;
  return words;
}

// One glyph in the help-text look: coloured shadow one row up and 2 right, then the glyph.
static void shadowedchar(int index) {
  const int32_t keepmode = printmode, x = xcursor;
  // Mode 2 draws the shadow in printcolor.
  printmode = 2;
  xcursor = x + 2;
  ycursor -= 1;
  sendchar(index);
  ycursor += 1;
  printmode = 0;
  xcursor = x;
  sendchar(index);
  printmode = keepmode;
}

void showtext(const char* text, int32_t y) {
  if (!text) return;
  // Help text always uses this shadow colour.
  printcolor = remapcolor(10, 42, 7);
  ycursor = y;
  const unsigned char* p = (const unsigned char*)text;
  while (*p && ycursor < windowys) {
    xcursor = 15;
    // left counts the words getline fitted; each space, newline, tab or '\r' uses one up.
    int left = getline((const char*)p);
    const int32_t linespace = spacing;
    while (*p && left > 0) {
      const unsigned char c = *p++;
      if (c == ' ' || c == '\n') {
        if (c == ' ') xcursor += linespace;
        --left;
      } else if (c == '\t') {
        // A tab jumps to the second column at half the window width.
        xcursor = windowxs / 2 + 15;
        --left;
      } else if (c == '\r') {
        xcursor = 15;
        --left;
        // The character after '\r' is skipped, e.g. the '\n' of a "\r\n" pair.
        if (*p) ++p;
      } else {
        shadowedchar(c - 32);
      }
    }
    // Lines are 13 pixels apart.
    ycursor += 13;
    spacesize = getxsize('1' - 32) + 2;
  }
}

void normaltext(const char* text, int32_t y) {
  if (!text) return;
  xcursor = 0;
  ycursor = y;
  // Stops 20 pixels past the window's bottom.
  for (const unsigned char* p = (const unsigned char*)text; *p && ycursor <= windowys + 20; ++p) {
    if (*p == '\n') {
      xcursor = 0;
      ycursor += 14;
    } else if (*p == ' ') {
      xcursor += 8;
    } else if (*p >= 32) {
      const int32_t cell = xcursor;
      // Fixed 8-pixel cells, each glyph centred within 10 pixels: a glyph 6 wide starts 2 pixels
      // in.
      xcursor = cell + (10 - getxsize(*p - 32)) / 2;
      shadowedchar(*p - 32);
      xcursor = cell + 8;
    }
  }
}

}  // namespace kreelor
