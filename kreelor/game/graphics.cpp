// The GUI window layer and the dashboard.
#include "kreelor/game/graphics.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/draw.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/outline.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/screen.h"

namespace kreelor {

// Parallel arrays form the window table: entry n of each array belongs to window n, addwindow
// hands out indices from 0 upward, and the setters write into the entry of currentwindow.
int32_t wintype[MAXWINDOWS], winxpos[MAXWINDOWS], winypos[MAXWINDOWS];
int32_t winxsize[MAXWINDOWS], winysize[MAXWINDOWS], winxoff[MAXWINDOWS], winyoff[MAXWINDOWS];
int32_t winxscale[MAXWINDOWS], winyscale[MAXWINDOWS];
const char* wintext[MAXWINDOWS];
int32_t wingraph[MAXWINDOWS], winvalue[MAXWINDOWS], winkey[MAXWINDOWS], winpress[MAXWINDOWS];
int32_t wintimer[MAXWINDOWS], wintime[MAXWINDOWS], winwidth[MAXWINDOWS], winbackground[MAXWINDOWS];
int32_t wincolor[MAXWINDOWS], winborder[MAXWINDOWS];
int32_t winframes[MAXWINDOWS], winxdest[MAXWINDOWS], winydest[MAXWINDOWS];
// startwindow is the lowest index that checkmouse and checkwindow look at; windowabove is the
// hovered window, or -1; addwindow copies defaultback into each new window's winbackground.
int32_t nowindows = 0, currentwindow = 0, startwindow = 0, windowabove = -1, defaultback = 0;
int32_t mainbright = 65536;

// -1 marks a dashboard window that does not exist yet; valid() rejects it, so the value and light
// calls do nothing on it.
int32_t backwindow = -1, mainwindow = -1, liveswindow = -1, shieldwindow = -1, missilewindow = -1, sparkwindow = -1;
int32_t gamewindow = -1, fullwindow = -1;
int32_t backgraph = 0;

constexpr int KEYENTER = 28;  // scan code of Return

// Checks only the table bounds, not nowindows, so a slot not yet handed out still passes.
static bool valid(int n) { return n >= 0 && n < MAXWINDOWS; }

// Resets all MAXWINDOWS slots and the named window indices, but leaves defaultback, mainbright and
// backgraph as they are.
void initwindows() {
  for (int i = 0; i < MAXWINDOWS; ++i) {
    wintype[i] = winxpos[i] = winypos[i] = winxsize[i] = winysize[i] = 0;
    winxoff[i] = winyoff[i] = winxscale[i] = winyscale[i] = 0;
    wintext[i] = nullptr;
    wingraph[i] = winvalue[i] = winpress[i] = wintimer[i] = wintime[i] = 0;
    winkey[i] = KEYDEFAULT;
    winwidth[i] = 2;
    winbackground[i] = 0;
    wincolor[i] = winborder[i] = winframes[i] = winxdest[i] = winydest[i] = 0;
  }
  nowindows = currentwindow = startwindow = 0;
  windowabove = -1;
  backwindow = mainwindow = liveswindow = shieldwindow = missilewindow = sparkwindow = -1;
  gamewindow = fullwindow = -1;
}

// Each channel is raised by 280/256 and clamped, then scaled by the engine's channel multiplier
// and shifted into place. For example, 240 becomes 262 and is capped at 255, and 100 becomes 109.
uint32_t remapcolor(int32_t r, int32_t g, int32_t b) {
  auto gain = [](int32_t c) { return (uint32_t)std::clamp(c * 280 / 256, 0, 255); };
  return (((gain(r) * rmult) >> 8) << rshift) | (((gain(g) * gmult) >> 8) << gshift) |
         (((gain(b) * bmult) >> 8) << bshift);
}

// ---- Creation and setters --------------------------------------------------------

int addwindow(int32_t type) {
  // When the table is full, no window is made and the current one is returned, so the setters that
  // follow change that window instead.
  if (nowindows >= MAXWINDOWS) return currentwindow;
  const int n = nowindows++;
  currentwindow = n;
  winxpos[n] = winypos[n] = winxoff[n] = winyoff[n] = 0;
  winxscale[n] = winyscale[n] = 0;
  winxsize[n] = winysize[n] = 4;
  wintext[n] = nullptr;
  wingraph[n] = winvalue[n] = 0;
  winkey[n] = KEYDEFAULT;
  winpress[n] = wintimer[n] = wintime[n] = 0;
  wincolor[n] = winborder[n] = 0;
  winframes[n] = winxdest[n] = winydest[n] = 0;
  winwidth[n] = 2;
  winbackground[n] = defaultback;
  // Every new window starts lit, and kind 0 is also marked as producing no output.
  wintype[n] = type | WINLIT;
  if ((type & 31) == 0) wintype[n] |= WINNOOUTPUT;
  return n;
}

void setposition(int32_t x, int32_t y) {
  // x is rounded down to a multiple of 4, so 30 becomes 28; y is kept as given.
  winxpos[currentwindow] = x & ~3;
  winypos[currentwindow] = y;
}

void setsize(int32_t w, int32_t h) {
  const int n = currentwindow;
  // The width is at least 8 and rounded up to a multiple of 4 (5 gives 8, 161 gives 164), and the
  // height is at least 8. The surface is created here, so the kind must be set before the size.
  winxsize[n] = (std::max(w, 8) + 3) & ~3;
  winysize[n] = std::max(h, 8);
  createwindow(n);
}

void setscale(int32_t x, int32_t y) { winxscale[currentwindow] = x, winyscale[currentwindow] = y; }
void setoffset(int32_t x, int32_t y) { winxoff[currentwindow] = x, winyoff[currentwindow] = y; }
void settext(const char* text) { wintext[currentwindow] = text; }

// Measures the text already given by settext, so settext must come first.
void setsizetext(int set) {
  setcharset(set);
  const char* t = wintext[currentwindow];
  setsize(getxlen(t), getylen(t));
}

// The size comes from the picture's glyph in set 4, or 8 by 8 when that glyph is missing.
void setgraphic(int32_t picture) {
  wingraph[currentwindow] = picture;
  glyph_t g{};
  if (getglyph(4, picture, g))
    setsize(g.width, g.height);
  else
    setsize(8, 8);
}

void setkey(int32_t key) { winkey[currentwindow] = key; }
void settransparent() { wintype[currentwindow] |= WINKEYED; }
void setoutputoff() { wintype[currentwindow] |= WINNOOUTPUT; }
void setoutputon() { wintype[currentwindow] &= ~WINNOOUTPUT; }
void setbackwindow(int32_t window) { winbackground[currentwindow] = window; }
void setdefaultback(int32_t r, int32_t g, int32_t b) { defaultback = (int32_t)remapcolor(r, g, b); }

// The window becomes the drawing target: clip, centre and projection ratios.
// A scale of s gives 128/s of the plain projection (the dashboard view's
// (68, 128) spreads the corridor across the wide window).
static void drawto(int n) {
  windowxs = winxsize[n];
  windowys = winysize[n];
  xcentre = windowxs / 2;
  ycentre = windowys / 2;
  scrxscale = winxscale[n];
  // The ratios are 14-bit fixed point, where 16384 is the plain projection. Scale 128 gives 16384,
  // scale 68 gives 2097152 / 68 = 30840 (about 1.88), and scale 0 falls back to 16384.
  scrxratio = winxscale[n] > 0 ? (128 << 14) / winxscale[n] : 16384;
  scryratio = winyscale[n] > 0 ? (128 << 14) / winyscale[n] : 16384;
}

// This changes both the target of the setters and the drawing target.
void setcurrent(int window) {
  if (!valid(window)) return;
  currentwindow = window;
  drawto(window);
}

// ---- Values, lighting and blinking -------------------------------------------------

void setvalue(int window, int32_t value) {
  // A value equal to the current one does nothing. A non-blinking window is lit, and wintimer is
  // set to 1024, during which setlightoff will not turn the light off.
  if (!valid(window) || winvalue[window] == value) return;
  if (!(wintype[window] & WINFLASH)) wintype[window] |= WINLIT;
  winvalue[window] = value;
  wintimer[window] = 1024;
  setwindowon(window);
}

// Like setvalue, but without the timer, and it lights the window even while it blinks.
void storevalue(int window, int32_t value) {
  if (!valid(window) || winvalue[window] == value) return;
  wintype[window] |= WINLIT;
  winvalue[window] = value;
  setwindowon(window);
}

void setlighton(int window) {
  if (!valid(window) || (wintype[window] & WINLIT)) return;
  wintype[window] |= WINLIT;
  setwindowon(window);
}

void setlightoff(int window) {
  if (!valid(window) || !(wintype[window] & WINLIT)) return;
  // A non-blinking window keeps its light while its wintimer is above zero.
  if (!(wintype[window] & WINFLASH) && wintimer[window] > 0) return;
  wintype[window] &= ~WINLIT;
  setwindowon(window);
}

void setflashon(int window) {
  if (!valid(window) || (wintype[window] & WINFLASH)) return;
  wintype[window] |= WINFLASH;
  // While wintime is above zero, updatewindow blinks in 16 ms phases and counts this down by
  // deltatime, so the fast blink lasts about 256 ms.
  wintime[window] = 256;
}

// A window that stops blinking is shown lit, not left in its dark phase.
void setflashoff(int window) {
  if (!valid(window) || !(wintype[window] & WINFLASH)) return;
  wintype[window] = (wintype[window] & ~WINFLASH) | WINLIT;
  setwindowon(window);
}

// setwindowon sets both send bits. The first call here clears WINSEND1 and the second clears
// WINSEND2, so a window stays marked for two calls.
void setwindowoff(int n) {
  if (!valid(n)) return;
  if (wintype[n] & WINSEND1)
    wintype[n] &= ~WINSEND1;
  else
    wintype[n] &= ~WINSEND2;
}

void setwindowon(int n) {
  if (!valid(n)) return;
  wintype[n] |= WINSEND1 | WINSEND2;
  updatewindow(n);
}

void windowson() {
  for (int i = 0; i < nowindows; ++i) setwindowon(i);
}

// Clears only WINSEND2 and leaves WINSEND1 as it is.
void windowsoff() {
  for (int i = 0; i < nowindows; ++i) wintype[i] &= ~WINSEND2;
}

// ---- Drawing routines --------------------------------------------------------------

static void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  // The rectangle is clipped to the window, and an empty or inverted one writes nothing. Pixels
  // are written as 16-bit values on rows screenpitch bytes apart from screen1.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, windowxs), y1 = std::min(y1, windowys);
  for (int32_t y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(screen1 + (int64_t)y * screenpitch);
    for (int32_t x = x0; x < x1; ++x) row[x] = (uint16_t)colour;
  }
}

static void clearall() { fill(0, 0, windowxs, windowys, 0); }

void button(int n) {
  static const int32_t released[5][3] = {{20, 85, 15}, {34, 146, 25}, {7, 33, 5}, {26, 113, 19}, {1, 6, 1}};
  static const int32_t pressed[5][3] = {{17, 74, 13}, {7, 33, 5}, {34, 146, 25}, {1, 6, 1}, {26, 113, 19}};
  // The pressed table swaps the light and dark edge rows, so the button looks pushed in. An unlit
  // button halves every component through the shift.
  const auto& c = winpress[n] == 2 ? pressed : released;
  const int shift = (wintype[n] & WINLIT) ? 0 : 1;
  uint32_t col[5];
  for (int i = 0; i < 5; ++i) col[i] = remapcolor(c[i][0] >> shift, c[i][1] >> shift, c[i][2] >> shift);
  // Corners where a light and a dark edge meet take the mean of the two.
  auto mid = [&](int a, int b) {
    // For example, the released top-right corner, mid(1, 4), gives (34+26)/2 = 30, (146+113)/2 =
    // 129 and (25+19)/2 = 22 before the shift.
    return remapcolor(((c[a][0] + c[b][0]) / 2) >> shift, ((c[a][1] + c[b][1]) / 2) >> shift,
                      ((c[a][2] + c[b][2]) / 2) >> shift);
  };
  const int32_t w = std::max(0, winwidth[n]), xs = windowxs, ys = windowys;
  // The face is filled first and the edge bands are drawn over it. With width 2 on a 160 by 20
  // window, the top band covers x 2..157 and y 0..1.
  fill(0, 0, xs, ys, col[0]);
  fill(w, 0, xs - w, w, col[1]);        // top
  fill(w, ys - w, xs - w, ys, col[2]);  // bottom
  fill(0, w, w, ys - w, col[3]);        // left
  fill(xs - w, w, xs, ys - w, col[4]);  // right
  fill(0, 0, w, w, col[1]);             // top-left: light
  fill(xs - w, ys - w, xs, ys, col[2]); // bottom-right: dark
  fill(xs - w, 0, xs, w, mid(1, 4));    // top-right
  fill(0, ys - w, w, ys, mid(2, 3));    // bottom-left
}

// Text with its shadow 2 pixels right and 1 up, in set 0.
static void shadowtext(int32_t x, int32_t y, const char* text, bool lit) {
  setprintcolor(lit ? remapcolor(10, 42, 7) : remapcolor(5, 21, 3));
  locate(x + 2, y - 1);
  // The shadow is printed first so that the text printed after it lies on top.
  print("%c%s%c", text);
  locate(x, y);
  if (lit)
    print("%s", text);
  else
    print("%h%s%h", text);
}

void puttext(int n) {
  const char* text = wintext[n];
  if (!text) return;
  setcharset(0);
  // Left-aligned text starts at x 20; otherwise it is centred, so text 60 wide in a 160 wide
  // window starts at 50. A pressed button moves the text 2 pixels right.
  int32_t x = (wintype[n] & WINLEFT) ? 20 : (windowxs - getxlen(text)) / 2;
  const int32_t y = (windowys - getylen(text)) / 2;
  if (winpress[n] == 2) x += 2;
  shadowtext(x, y, text, (wintype[n] & WINLIT) != 0);
}

// In the caller's character set (the credits print one line in set 3).
void printshadow(int32_t x, int32_t y, const char* text) {
  shadowtext(x, y, text, true);
}

void putbar(int n) {
  setcharset(0);
  setprintcolor(remapcolor(10, 42, 7));
  // There are 16 marks, 15 pixels apart, starting at x 200 (202 when pressed). The last three use
  // glyph 95 instead of 94.
  const int32_t x0 = winpress[n] == 2 ? 202 : 200;
  for (int i = 0; i < 16; ++i) {
    const int32_t x = x0 + 15 * i;
    const int g = i < 13 ? 94 : 95;
    locate(x + 2, 7);
    print("%c%g%c", g);
    locate(x, 8);
    // Mark i is lit when the value is above 128 + 8i. A value of 160 lights marks 0 to 3, a value
    // of 256 lights all of them, and 128 or less lights none.
    if (128 + 8 * i < winvalue[n])
      print("%g", g);
    else
      print("%h%g%h", g);
  }
}

void putvalue(int n) {
  clearall();
  setcharset(0);
  locate(windowxs - 4, -4);
  print("%v", winvalue[n]);
}

void putlarge(int n) {
  clearall();
  setcharset(1);
  locate(0, 0);
  if (wintype[n] & WINLIT)
    print("%s", wintext[n]);
  else
    print("%h%s%h", wintext[n]);
}

void graphic(int n) {
  clearall();
  setcharset(4);
  locate(0, 0);
  if (wintype[n] & WINLIT)
    print("%g", wingraph[n]);
  else
    print("%h%g%h", wingraph[n]);
}

void multigraph(int n) {
  clearall();
  glyph_t g{};
  if (!getglyph(4, wingraph[n], g) || g.width <= 0) return;
  setcharset(4);
  // The number of copies is capped by how many glyphs fit across the window. The lives window is
  // sized four glyphs wide, so it shows at most four, and a value of 0 or less draws none.
  const int32_t fit = std::min<int32_t>(winvalue[n], windowxs / g.width);
  for (int32_t i = 0; i < fit; ++i) {
    locate(i * g.width, (windowys - g.height) / 2);
    print("%g", wingraph[n]);
  }
}

void graphlength(int n) {
  clearall();
  glyph_t g{};
  if (!getglyph(4, wingraph[n], g)) return;
  // The value, clamped to 0..256, sets the fraction of the glyph width shown: 128 on a glyph 100
  // wide gives 50 columns.
  const int32_t cols = std::clamp(winvalue[n], 0, 256) * g.width / 256;
  if (cols <= 0) return;
  const int32_t keep = windowxs;
  // The print is clipped by narrowing windowxs for a moment. The width is restored afterwards
  // because the other drawing routines read it.
  windowxs = std::min(windowxs, cols);
  setcharset(4);
  locate(0, 0);
  print("%g", wingraph[n]);
  windowxs = keep;
}

void scrolltext(int n) {
  if (!wintext[n]) return;
  setcharset(3);
  showtext(wintext[n], winyoff[n]);  // a larger offset moves the text down, towards its beginning
}

// Blue lightning across the window: segments 16 pixels apart wandering by up
// to 30 pixels, at full brightness one time in four.
void lightning(int n) {
  // winvalue counts 0 to 4, and the window is cleared only at 0, so each clear lets five frames of
  // bolts build up.
  if (winvalue[n] == 0) clearall();
  winvalue[n] = (winvalue[n] + 1) % 5;
  // At least 16 rows and 32 columns are needed, because the y range below is windowys - 15.
  if (windowys < 16 || windowxs < 32) return;
  const uint32_t keepmask = sparkmask;
  sparkmask = bmask;
  const bool bright = (rand() & 3) == 0;
  // The dim colour shifts the blue mask right and masks it again, which halves the blue field.
  const uint32_t colour = bright ? bmask : (bmask >> 1) & bmask;
  int32_t y = 1 + rand() % (windowys - 15);
  for (int32_t x = 0; x + 16 < windowxs; x += 16) {
    int32_t ny = y + rand() % 61 - 30;
    ny = std::clamp(ny, 0, windowys - 15);
    xpos1 = x, ypos1 = y, xpos2 = x + 16, ypos2 = ny;
    thickline(colour);
    y = ny;
  }
  sparkmask = keepmask;
}

// ---- Window update -----------------------------------------------------------------

void updatewindow(int n) {
  // A window without a surface is skipped.
  if (!valid(n) || !ddsurface[n]) return;
  if (wintype[n] & WINFLASH) {  // 64 ms phases, 16 ms while the fast blink lasts
    // For example, with wintime at 100 the phase follows bit 16 of time; once wintime reaches 0 it
    // follows bit 64.
    const bool on = wintime[n] > 0 ? (time & 16) != 0 : (time & 64) != 0;
    if (wintime[n] > 0) wintime[n] -= deltatime;
    wintype[n] = on ? wintype[n] | WINLIT : wintype[n] & ~WINLIT;
  }
  const int kind = wintype[n] & 31;
  // The 3D kinds blit their background window (when it is another valid window with a surface),
  // lock the window and render it. The ratios are set again after locking, just before render.
  if (kind == WINVIEW || kind == WINSCREEN) {
    drawto(n);
    if (valid(winbackground[n]) && winbackground[n] != n && ddsurface[winbackground[n]]) blitgraphic(n);
    lockwindow(n);
    drawto(n);
    uint16_t* keepspark = sparkbuffer;
    sparkbuffer = nullptr;
    // A view renders its sparks into the spark window's pixels only when that surface is 16-bit
    // and at least 128 by 128. Otherwise sparkbuffer stays null, and the old pointer is restored
    // afterwards.
    if (kind == WINVIEW && valid(sparkwindow) && ddsurface[sparkwindow] && ddsurface[sparkwindow]->bytes == 2 &&
        ddsurface[sparkwindow]->width >= 128 && ddsurface[sparkwindow]->height >= 128)
      sparkbuffer = reinterpret_cast<uint16_t*>(ddsurface[sparkwindow]->pixels.data());
    if (screen1) render(n);
    sparkbuffer = keepspark;
    unlockwindow(n);
    return;
  }
  lockwindow(n);
  if (!screen1) return unlockwindow(n);
  // The other kinds draw with printmode 0, and the caller's printmode and window size are restored
  // afterwards.
  const int32_t keepxs = windowxs, keepys = windowys;
  drawto(n);
  const int32_t keepmode = printmode;
  printmode = 0;
  switch (kind) {
    case WINPICTURE: graphic(n); break;
    case WINBUTTON: button(n), puttext(n); break;
    case WINVALUE: putvalue(n); break;
    case WINSCROLL: button(n), scrolltext(n); break;
    case WINPANEL: button(n); break;
    case WINSLIDER: button(n), puttext(n), putbar(n); break;
    case WINICONS: multigraph(n); break;
    case WINLARGE: putlarge(n); break;
    case WINGAUGE: graphlength(n); break;
    case WINSPARK: lightning(n); break;
    case WINSCALED: remapsizegraphic(n, mainbright); break;
    default: break;
  }
  printmode = keepmode;
  unlockwindow(n);
  windowxs = keepxs, windowys = keepys;
}

// ---- Input -------------------------------------------------------------------------

void checkmouse() {
  windowabove = -1;
  const bool on = (mouseflags & 1) != 0;
  // The edges count as inside, so a window at x 28 with width 164 covers x 28 to 192. No window is
  // hovered while bit 0 of mouseflags is clear.
  auto inside = [&](int i) {
    return on && mousexp >= winxpos[i] && mousexp <= winxpos[i] + winxsize[i] && mouseyp >= winypos[i] &&
           mouseyp <= winypos[i] + winysize[i];
  };
  for (int i = std::max(0, startwindow); i < nowindows; ++i) {
    const bool in = inside(i);
    // A later window overwrites an earlier one, so where windows overlap, the highest index wins.
    if (in && (wintype[i] & WINHOVER)) windowabove = i;
    // Hover-lit windows lose their light when the pointer is not over them, and then the hovered
    // one gains it.
    if ((wintype[i] & WINHOVERLIT) && !in && (wintype[i] & WINLIT)) {
      wintype[i] &= ~WINLIT;
      setwindowon(i);
    }
  }
  if (windowabove >= 0 && (wintype[windowabove] & WINHOVERLIT) && !(wintype[windowabove] & WINLIT)) {
    wintype[windowabove] |= WINLIT;
    setwindowon(windowabove);
  }
  // Blinking windows follow the clock: redraw them every frame.
  for (int i = std::max(0, startwindow); i < nowindows; ++i)
    if (wintype[i] & WINFLASH) setwindowon(i);
}

static void press(int n, int32_t state) {
  if (winpress[n] == state) return;
  winpress[n] = state;
  setwindowon(n);
}

int checkwindow(int n) {
  if (!valid(n) || n < startwindow || n >= nowindows) return 0;
  // The low byte of winkey is the scan code (0 for none) and the next byte is the click rule. The
  // mouse button and Return count only over the hovered window.
  const int key = winkey[n] & 0xFF;
  const int32_t mode = winkey[n] & 0xFF00;
  const bool hover = n == windowabove;
  const bool keyheld = key != 0 && checkkey(key);
  const bool mouseheld = hover && (mousepressed & 1);
  const bool enterheld = hover && checkkey(KEYENTER);
  const bool held = keyheld || mouseheld || enterheld;
  // The click rule works as a state machine. State 0 waits until nothing is held, then arms to 1;
  // a press moves it to 2; releasing returns to 0 and reports 1. A key already held when the
  // window appears therefore fires nothing until it is released and pressed again.
  if (mode == KEYCLICK) {
    if (winpress[n] == 0) {
      if (!held) winpress[n] = 1;  // seen released: armed
      return 0;
    }
    if (winpress[n] == 1) {
      if (held) press(n, 2);
      return 0;
    }
    if (!held) {
      press(n, 0);
      return 1;
    }
    return 0;
  }
  // The hold rule reports 1 in every frame the input is held, and shows the window pressed for as
  // long as it is.
  if (mode == KEYHOLD) {
    press(n, held ? 2 : 0);
    return held ? 1 : 0;
  }
  // The default rule fires on a bounced key or mouse click. While Return is held over the window,
  // each frame flips the pressed look and reports 1 in the frames where it becomes pressed.
  if ((key != 0 && bouncekey(key)) || (hover && (mousebounce & 1))) return 1;
  if (enterheld) {
    press(n, winpress[n] == 2 ? 0 : 2);
    return winpress[n] == 2 ? 1 : 0;
  }
  return 0;
}

void setmouse(int n) {
  if (!valid(n)) return;
  // The pointer is placed 20 pixels left of the window's right edge and 16 above its bottom.
  mousexp = winxpos[n] + winxsize[n] - 20;
  mouseyp = winypos[n] + winysize[n] - 16;
}

void movewindow(int n) {
  if (!valid(n)) return;
  if (winframes[n] <= deltatime) {
    winframes[n] = 0;
    winxoff[n] = winxdest[n];
    winyoff[n] = winydest[n];
    return;
  }
  // The offset covers the remaining distance in proportion to deltatime over the remaining time.
  // From 0 towards 100 with 50 left and deltatime 10, it steps 20 and then (100-20)*10/40 = 20
  // again. The last step snaps to the destination.
  winxoff[n] += (winxdest[n] - winxoff[n]) * deltatime / winframes[n];
  winyoff[n] += (winydest[n] - winyoff[n]) * deltatime / winframes[n];
  winframes[n] -= deltatime;
}

// ---- Dashboard ---------------------------------------------------------------------

static int32_t glyphwidth(int picture) {
  glyph_t g{};
  return getglyph(4, picture, g) ? g.width : 8;
}
static int32_t glyphheight(int picture) {
  glyph_t g{};
  return getglyph(4, picture, g) ? g.height : 8;
}

// The graphic is set last because setgraphic sizes the window and creates its surface.
static void picturewindow(int32_t type, int32_t picture, int32_t x, int32_t y) {
  addwindow(type);
  setposition(x, y);
  setgraphic(picture);
}

void setmainscreen() {
  setcharset(4);
  // The level's background picture is drawn only as the main view's background: it has no output
  // of its own, and updatewindow blits it before rendering the view.
  backwindow = addwindow(WINPICTURE | WINSYSMEM | WINNOOUTPUT);
  setgraphic(23 + backgraph);
  mainwindow = addwindow(WINVIEW | WINSYSMEM);
  setbackwindow(backwindow);
  setscale(68, 128);
  setposition(0, 82);
  setsize(640, 340);
  picturewindow(WINPICTURE, 14, 30, 15);
  addwindow(WINVALUE);
  setposition(24, 58);
  setsize(160, 20);
  picturewindow(WINPICTURE, 15, 200, 15);
  addwindow(WINVALUE | WINLIT);
  setposition(220, 58);
  setsize(160, 20);
  liveswindow = addwindow(WINICONS);
  // wingraph is written directly rather than through setgraphic, because setgraphic would size the
  // window to one glyph; it is sized four icons wide here.
  wingraph[liveswindow] = 17;
  setposition(405, 15);
  setsize(4 * glyphwidth(17), glyphheight(17));
  shieldwindow = addwindow(WINPICTURE);
  setposition(16, 425);
  setgraphic(18);
  picturewindow(WINGAUGE, 20, 196, 425);
  missilewindow = addwindow(WINPICTURE);
  setposition(291, 425);
  setgraphic(19);
  addwindow(WINICONS);
  wingraph[currentwindow] = 21;
  setposition(467, 425);
  setsize(4 * glyphwidth(21), glyphheight(21));
}

}  // namespace kreelor
