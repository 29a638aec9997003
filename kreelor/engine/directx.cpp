// Display, frame clock, program entry and window procedure over platform/.
#include "kreelor/engine/directx.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/task.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/startup.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/host.h"
#include "platform/msgbox.h"
#include "platform/trace.h"

namespace kreelor {

// Bits tested against the DDC_ constants; each set bit makes its matching step fail along its
// normal error path. For example, DDC_PRIMARY makes createprimary return DDERR_GENERIC, and
// initprimary then reports "Error Creating The Primary Surface".
uint32_t ddfailmask = 0;

// hwnd becomes 1 once the display opens and goes back to 0 in the WM_CLOSE handling, so the
// WM_DESTROY that handling sends itself is sent only once.
int32_t hinst = 0, hwnd = 0;
ddobject_t* lpDD = nullptr;
ddsurface_t* lpDDSPrimary = nullptr;
ddsurface_t* lpDDSBack = nullptr;
// One surface per window index, owned here. releasewindow and releasescreens delete them; the
// window functions check the index against MAXWINDOWS before touching an entry.
ddsurface_t* ddsurface[256] = {};
// 0 when the desktop mode is kept and the primary is painted with the desktop picture; 1 when
// initprimary switched to 640x480x16 and painted nothing.
int32_t introtype = 0;

// Points into the pixels of the surface last chosen by settarget. Because flipscreens swaps the
// page vectors, a pointer taken by lockback refers, after the flip, to the buffer the primary now
// holds.
uint8_t* screen1 = nullptr;
int32_t screenpitch = 0, screenxs = 0, screenys = 0;
int32_t windowxs = 0, windowys = 0;

// Filled by setpixelformat from the mode's channel masks.
uint32_t cbits = 0, rmask = 0, gmask = 0, bmask = 0, rshift = 0, gshift = 0, bshift = 0;
// rmult is the number of levels in a channel, and rsize the left shifts that bring that count up
// to 256. cmask keeps every channel bit except each channel's top bit, and dmask repeats cmask in
// both 16-bit halves of a word.
uint32_t rmult = 0, gmult = 0, bmult = 0, rsize = 0, gsize = 0, bsize = 0, cmask = 0, dmask = 0;

uint8_t* desktop = nullptr;
int32_t desktopxs = 0, desktopys = 0;
// 128 rows of 256 entries, built by makeshadetables.
uint32_t* shadetab = nullptr;

uint32_t newtime = 0, lasttime = 0;
// Half the frame's milliseconds, with the frame capped at 40 ms, so at most 20.
int32_t deltatime = 1;
int32_t time = 0;
int32_t framenumber = 0, framerate = 0;
// The least number of ticks a frame may take; WinMain raises it to 20 when headless.
uint32_t frameminimum = 2;

static uint32_t platformticks() { return platform::ticks(); }
static void platformwait(uint32_t until) { platform::wait_until(until); }
// Function pointers, so replacing them changes the clock that both gettime and the timer in
// peekmessage read.
uint32_t (*gettickcount)() = platformticks;
void (*waitticks)(uint32_t) = platformwait;

// bActive follows WM_ACTIVATEAPP. timerflag 0 lets WM_TIMER run the sound update.
int32_t bActive = 1, timerflag = 0;
int32_t fatalerror = 0;

static void platformbox(const char* caption, const char* text, uint32_t style) {
  // MB_OK | MB_ICONSTOP from errormessage gives the Error icon, while memoryerror's plain MB_OK
  // gives no icon.
  const uint32_t icon = style & 0xF0;  // one icon value, as on the system
  platform::message_box(caption, text, platform::MsgButtons::Ok,
                        icon == MB_ICONSTOP            ? platform::MsgIcon::Error
                        : icon == MB_ICONEXCLAMATION ? platform::MsgIcon::Warning
                                                     : platform::MsgIcon::None);
}
void (*messagebox)(const char*, const char*, uint32_t) = platformbox;

enginehooks_t enginehooks;
// Width, height and depth used instead of the desktop mode; a width of 0 means the real desktop
// mode is read.
int32_t desktopoverride[3] = {0, 0, 0};
// rgb555mode is copied into lpDD->rgb555 by initprimary and selects the 5-5-5 masks for 16-bit
// modes.
bool rgb555mode = false, fullscreenmode = false;
void (*tracegame)(platform::TraceLine&) = nullptr;
void (*fullscreenchanged)() = nullptr;

// ---- Message queue and timer ----------------------------------------------

namespace {
struct message_t {
  uint32_t message;
  intptr_t wparam;
};
// A FIFO queue: WinMain takes messages from the front, and postmessage appends them at the back.
std::deque<message_t> messages;
// A timerinterval of 0 means no timer is running. nexttimer is the tick at which the next WM_TIMER
// becomes due.
uint32_t timerinterval = 0, nexttimer = 0;
bool windowopen = false;
// Accumulate capped frame times so gettime can report a framerate averaged over each run of 40
// frames.
int32_t framesum = 0, framecount = 0;
}  // namespace

void postmessage(uint32_t message, intptr_t wparam) {
  // Win32 keeps one pending WM_TIMER at most. A close already pending needs no
  // second one: fatal errors repeated before the loop runs again must not grow the queue.
  if (message == WM_TIMER || message == WM_CLOSE)
    for (auto& m : messages)
      if (m.message == message) return;
  // Other messages are appended even when an equal one is already queued, so two focus changes
  // stay two entries.
  messages.push_back({message, wparam});
}

// The code travels in wparam, and WinMain returns it as the program's result.
void postquitmessage(int code) { postmessage(WM_QUIT, code); }

size_t pendingmessages() { return messages.size(); }

// Hands the platform's events to the window procedure and the input devices.
static void pumpevents() {
  // Nothing is polled before initprimary has opened the display.
  if (!windowopen) return;
  platform::Event ev;
  while (platform::poll_event(ev)) {
    switch (ev.type) {
      case platform::EventType::Quit: postmessage(WM_CLOSE); break;
      case platform::EventType::FocusLost: postmessage(WM_ACTIVATEAPP, 0); break;
      case platform::EventType::FocusGained: postmessage(WM_ACTIVATEAPP, 1); break;
      case platform::EventType::Raise: platform::display_raise(); break;
      case platform::EventType::KeyDown:
        // A held key's repeats are ignored, so F10 or Alt+Return toggles fullscreen once per
        // press. F10 still reaches inputevent afterwards.
        if (!ev.repeat && (ev.key == platform::Key::F10 || (ev.key == platform::Key::Return && ev.alt))) {
          togglefullscreen();
          if (ev.key == platform::Key::Return) continue;  // not an Enter for the menus
        }
        break;
      default: break;
    }
    // Every event reaches the input devices, including Quit and the focus events, except an
    // Alt+Return that toggled the mode.
    inputevent(ev);
  }
}

bool peekmessage() {
  pumpevents();
  if (timerinterval) {
    uint32_t now = gettickcount();
    // The signed difference keeps working when the tick counter wraps. With interval 10, nexttimer
    // 1000 and now 1003, a tick is posted and nexttimer becomes 1010.
    if ((int32_t)(now - nexttimer) >= 0) {
      postmessage(WM_TIMER, 1);
      nexttimer += timerinterval;
      // A late call would otherwise leave nexttimer behind now. With now 1035, nexttimer 1010 is
      // already due again, so it is reset to 1045; one tick is posted per call instead of a burst.
      if ((int32_t)(now - nexttimer) >= 0) nexttimer = now + timerinterval;
    }
  }
  return !messages.empty();
}

// ---- Pixel format -----------------------------------------------------------

static uint32_t lowzeros(uint32_t m) {
  // Counts trailing zero bits; a zero mask would give 32, but setpixelformat refuses zero masks.
  uint32_t n = 0;
  while (n < 32 && !(m & (1u << n))) ++n;
  return n;
}

bool setpixelformat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b) {
  if (!r || !g || !b) return false;
  cbits = bits;
  rmask = r, gmask = g, bmask = b;
  rshift = lowzeros(r), gshift = lowzeros(g), bshift = lowzeros(b);
  // Levels per channel: for 0xF800 the shift is 11, 0xF800 >> 11 is 31, so rmult is 32.
  rmult = (r >> rshift) + 1, gmult = (g >> gshift) + 1, bmult = (b >> bshift) + 1;
  auto doublings = [](uint32_t levels) {
    uint32_t n = 0;
    while (levels < 256) levels <<= 1, ++n;
    return n;
  };
  rsize = doublings(rmult), gsize = doublings(gmult), bsize = doublings(bmult);
  // For 5-6-5, 0xF800 & 0x7C00 is 0x7800, so each channel loses its top bit.
  cmask = (r & (r >> 1)) | (g & (g >> 1)) | (b & (b >> 1));
  dmask = cmask | (cmask << 16);
  return true;
}

bool keepdesktopmode(int32_t width, int32_t height, int32_t bits) {
  // False when the height is at least 1600, the width at least 1200, or the depth below 15. A
  // 1920x1080x32 desktop therefore gives false, and initprimary switches to 640x480x16.
  return !(height >= 1600 || width >= 1200 || bits < 15);
}

static void modemasks(const ddobject_t& dd, uint32_t& r, uint32_t& g, uint32_t& b) {
  // A 15-bit mode, or a 16-bit mode flagged rgb555, uses 5-5-5 masks; any other 16-bit mode uses
  // 5-6-5; 24 and 32 bits use 8-8-8.
  if (dd.bits == 15 || (dd.bits == 16 && dd.rgb555)) {
    r = 0x7C00, g = 0x03E0, b = 0x001F;
  } else if (dd.bits == 16) {
    r = 0xF800, g = 0x07E0, b = 0x001F;
  } else {
    r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
  }
}

// ---- Surfaces ----------------------------------------------------------------

static ddsurface_t* newsurface(int32_t w, int32_t h, int32_t bits, bool sysmem) {
  // Sizes outside 1..8192 give null, which callers report as out of memory or as a surface error.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  auto* s = new ddsurface_t;
  s->width = w, s->height = h;
  // Bytes per pixel rounded up, so a 15-bit depth takes 2. Rows are unpadded: pitch is width times
  // bytes.
  s->bytes = (bits + 7) / 8;
  s->pitch = w * s->bytes;
  s->sysmem = sysmem;
  s->pixels.assign((size_t)s->pitch * h, 0);
  return s;
}

uint32_t surfacepixel(const ddsurface_t* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  const uint8_t* p = &s->pixels[(size_t)y * s->pitch + (size_t)x * s->bytes];
  uint32_t v = 0;
  // Pixels are stored little-endian; an out-of-range position or a null surface reads as 0.
  for (int i = 0; i < s->bytes; ++i) v |= (uint32_t)p[i] << (8 * i);
  return v;
}

static void putraw(uint8_t* p, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

static int32_t ddlock(ddsurface_t* s) {
  if (!s) return DDERR_INVALIDPARAMS;
  while (s->busy > 0) --s->busy;  // DDLOCK_WAIT
  // The surface is marked locked even when it is lost; the caller still gets the lost result.
  s->locked = true;
  return s->lost ? DDERR_SURFACELOST : DD_OK;
}

static int32_t ddblt(ddsurface_t* dst, int x, int y, ddsurface_t* src, bool srckey) {
  if (!dst || !src) return DDERR_INVALIDPARAMS;
  // Each attempt takes one off the busy count, so withretry's loop ends once the count reaches
  // zero.
  if (dst->busy > 0) return --dst->busy, DDERR_WASSTILLDRAWING;
  if (src->busy > 0) return --src->busy, DDERR_WASSTILLDRAWING;
  if (dst->lost || src->lost) return DDERR_SURFACELOST;
  // Surfaces with different bytes per pixel cannot be copied row by row.
  if (dst->bytes != src->bytes) return DDERR_INVALIDPARAMS;
  int sx = 0, sy = 0, w = src->width, h = src->height;
  // Clips to the destination. For x = -5 and a source 20 wide, sx becomes 5, w becomes 15 and x
  // becomes 0.
  if (x < 0) sx = -x, w += x, x = 0;
  if (y < 0) sy = -y, h += y, y = 0;
  if (x + w > dst->width) w = dst->width - x;
  if (y + h > dst->height) h = dst->height - y;
  if (w <= 0 || h <= 0) return DD_OK;
  const int b = dst->bytes;
  for (int row = 0; row < h; ++row) {
    const uint8_t* s = &src->pixels[(size_t)(sy + row) * src->pitch + (size_t)sx * b];
    uint8_t* d = &dst->pixels[(size_t)(y + row) * dst->pitch + (size_t)x * b];
    if (!srckey) {
      std::memcpy(d, s, (size_t)w * b);
      continue;
    }
    for (int i = 0; i < w; ++i, s += b, d += b) {
      bool zero = true;
      // With the key on, a pixel whose bytes are all zero is skipped, leaving the destination
      // pixel as it was.
      for (int k = 0; k < b; ++k) zero = zero && s[k] == 0;
      if (!zero) std::memcpy(d, s, b);
    }
  }
  return DD_OK;
}

static int32_t ddfill(ddsurface_t* dst, uint32_t colour) {
  if (!dst) return DDERR_INVALIDPARAMS;
  if (dst->busy > 0) return --dst->busy, DDERR_WASSTILLDRAWING;
  if (dst->lost) return DDERR_SURFACELOST;
  for (int y = 0; y < dst->height; ++y) {
    uint8_t* d = &dst->pixels[(size_t)y * dst->pitch];
    // putraw writes the low bytes of colour, so on a 2-byte surface only its low 16 bits are used.
    for (int x = 0; x < dst->width; ++x) putraw(d + (size_t)x * dst->bytes, dst->bytes, colour);
  }
  return DD_OK;
}

static int32_t ddrestore(ddsurface_t* s) {
  if (!s) return DDERR_INVALIDPARAMS;
  if (!s->lost) return DD_OK;
  // While this fails, a lost surface stays lost. withretry gives up the frame, and the restore is
  // tried again on later frames.
  if (!bActive) return DDERR_GENERIC;  // exclusive mode is not ours while inactive
  s->lost = false;
  std::fill(s->pixels.begin(), s->pixels.end(), 0);  // contents are undefined after a restore
  return DD_OK;
}

void losesurfaces() {
  if (lpDDSPrimary) lpDDSPrimary->lost = true;
  if (lpDDSBack) lpDDSBack->lost = true;
  // Surfaces made with the system-memory flag keep their contents.
  for (auto* s : ddsurface)
    if (s && !s->sysmem) s->lost = true;
}

// The retry rule: busy -> again at once; lost -> restore and give up this frame.
template <class Op, class Restore>
static void withretry(Op op, Restore restore) {
  // A busy result repeats the operation at once. A lost result restores once and returns without
  // running the operation again, and any other result, an error included, simply returns.
  for (;;) {
    int32_t r = op();
    if (r == DDERR_WASSTILLDRAWING) continue;
    if (r == DDERR_SURFACELOST) restore();
    return;
  }
}

int32_t GetSurface(ddsurface_t* surface) {
  if (!surface || !lpDD) return DDERR_INVALIDPARAMS;
  // The size is recorded before the failure check, so it is set even when the description fails.
  screenxs = surface->width;
  screenys = surface->height;
  if (ddfailmask & DDC_DESCRIBE) return DDERR_GENERIC;
  uint32_t r, g, b;
  modemasks(*lpDD, r, g, b);
  // A 15-bit mode is given cbits 16, which matches its 2-byte surfaces.
  if (!setpixelformat(lpDD->bits == 15 ? 16 : (uint32_t)lpDD->bits, r, g, b)) return DDERR_GENERIC;
  return DD_OK;
}

static int32_t createprimary() {
  if (ddfailmask & DDC_PRIMARY) return DDERR_GENERIC;
  lpDDSPrimary = newsurface(lpDD->width, lpDD->height, lpDD->bits, false);
  return lpDDSPrimary ? DD_OK : DDERR_OUTOFMEMORY;
}

static int32_t attachback() {
  if (ddfailmask & DDC_BACK) return DDERR_GENERIC;
  // The back buffer is owned by the primary; releaseprimary deletes both of them.
  lpDDSPrimary->back = newsurface(lpDD->width, lpDD->height, lpDD->bits, false);
  lpDDSBack = lpDDSPrimary->back;
  return lpDDSBack ? DD_OK : DDERR_OUTOFMEMORY;
}

static void releaseprimary() {
  if (lpDDSPrimary) {
    delete lpDDSPrimary->back;
    delete lpDDSPrimary;
  }
  lpDDSPrimary = nullptr;
  lpDDSBack = nullptr;
  // Cleared because screen1 pointed into the pixels just freed.
  screen1 = nullptr;
}

static int32_t setdisplaymode(int32_t w, int32_t h, int32_t bits) {
  if ((ddfailmask & DDC_SETMODE) || !lpDD) return DDERR_GENERIC;
  // Only the depths newsurface and modemasks handle are accepted.
  if (w <= 0 || h <= 0 || !(bits == 15 || bits == 16 || bits == 24 || bits == 32)) return DDERR_INVALIDPARAMS;
  lpDD->width = w, lpDD->height = h, lpDD->bits = bits;
  // A mode change loses every surface in video memory.
  for (auto* s : ddsurface)
    if (s && !s->sysmem) s->lost = true;
  if (windowopen) platform::display_set_mode(w, h, fullscreenmode);
  return DD_OK;
}

// Fills the new primary with the desktop scene: the picture the program starts over.
static void paintdesktop() {
  auto pic = platform::desktop_picture(lpDDSPrimary->width, lpDDSPrimary->height);
  for (int y = 0; y < lpDDSPrimary->height; ++y)
    for (int x = 0; x < lpDDSPrimary->width; ++x) {
      uint32_t c = pic[(size_t)y * lpDDSPrimary->width + x];
      uint32_t r8 = (c >> 16) & 255, g8 = (c >> 8) & 255, b8 = c & 255;
      // Scales each 8-bit channel to the channel's levels. In 5-6-5, red 255 gives 255 * 32 >> 8 =
      // 31, which is then shifted up by 11.
      uint32_t v = (((r8 * rmult) >> 8) << rshift) | (((g8 * gmult) >> 8) << gshift) |
                   (((b8 * bmult) >> 8) << bshift);
      putraw(&lpDDSPrimary->pixels[(size_t)y * lpDDSPrimary->pitch + (size_t)x * lpDDSPrimary->bytes],
             lpDDSPrimary->bytes, v);
    }
}

int initprimary(int show) {
  (void)show;
  // Window: class and title "Kreelor", popup, the size of the screen.
  int32_t dw = desktopoverride[0], dh = desktopoverride[1], db = desktopoverride[2];
  if (!dw) {
    auto m = platform::desktop_mode();
    dw = m.width, dh = m.height, db = m.bits;
  }
  if (!windowopen) {
    if (ddfailmask & DDC_WINDOW) return errormessage("Error Creating Window");
    platform::DisplayConfig cfg;
    cfg.title = "Kreelor";
    // The window falls back to 640x480 for a non-positive mode size; the mode check below still
    // fails that case.
    cfg.width = dw > 0 ? dw : 640;
    cfg.height = dh > 0 ? dh : 480;
    cfg.fullscreen = fullscreenmode;
    cfg.scale = platform::options().scale;
    std::string err;
    if (!platform::display_open(cfg, err)) {
      std::fprintf(stderr, "kreelor: %s\n", err.c_str());
      return errormessage("Error Creating Window");
    }
    windowopen = true;
    hwnd = 1;
    platform::cursor_show(false);  // the game draws its own pointer
  }
  if (ddfailmask & DDC_CREATE) return errormessage("Error Creating Main DirectDraw Object");
  lpDD = new ddobject_t;
  lpDD->rgb555 = rgb555mode;
  if (ddfailmask & DDC_COOPERATIVE) return errormessage("Error Setting Cooperative Level");
  lpDD->exclusive = true;
  if ((ddfailmask & DDC_GETMODE) || dw <= 0 || dh <= 0 || db <= 0)
    return errormessage("Error Getting Display Mode");
  lpDD->width = dw, lpDD->height = dh, lpDD->bits = db;
  introtype = 0;
  if (!keepdesktopmode(dw, dh, db)) {
    // The 640x480x16 mode replaces a desktop mode that keepdesktopmode rejects; introtype 1
    // records the switch.
    if (setdisplaymode(640, 480, 16) != DD_OK) return errormessage("Error Setting Display Mode");
    introtype = 1;
  } else if (db != 15 && db != 16 && db != 24 && db != 32) {
    // A depth the surfaces cannot hold is treated like a failed mode read.
    return errormessage("Error Getting Display Mode");
  }
  if (createprimary() != DD_OK) return errormessage("Error Creating The Primary Surface");
  if (attachback() != DD_OK) return errormessage("Error Creating The Back Buffer");
  if (GetSurface(lpDDSPrimary) != DD_OK) return errormessage("Error Getting Surface Description");
  // Applies the chosen mode, which may be the switched one, to the window.
  if (windowopen) platform::display_set_mode(lpDD->width, lpDD->height, fullscreenmode);
  if (!introtype) paintdesktop();
  return 1;
}

int setprimary(int32_t width, int32_t height, int32_t bits) {
  // The old pages are freed first, so screen1 is null until the caller locks a page again.
  releaseprimary();
  if (setdisplaymode(width, height, bits) != DD_OK) return errormessage("Error Setting The Display Mode");
  if (createprimary() != DD_OK) return errormessage("Error Reseting The Primary Surface");
  if (attachback() != DD_OK) return errormessage("Error Resetting The Back Buffer");
  if (GetSurface(lpDDSPrimary) != DD_OK) return errormessage("Error Getting Surface Description");
  return 1;
}

int createwindow(int n) {
  if (n < 0 || n >= MAXWINDOWS) return errormessage("Error Creating DirectX Surface");
  releasewindow(n);
  ddsurface_t* s = nullptr;
  if (!(ddfailmask & DDC_SURFACE) && lpDD)
    s = newsurface(winxsize[n], winysize[n], lpDD->bits, (wintype[n] & 0x10000) != 0);
  if (!s) return errormessage("Error Creating DirectX Surface");
  ddsurface[n] = s;
  return 1;
}

void releasewindow(int n) {
  if (n < 0 || n >= MAXWINDOWS) return;
  delete ddsurface[n];
  ddsurface[n] = nullptr;
}

void removewindow(int n) {
  releasewindow(n);
  // Frees the surface at n and lowers nowindows by one, never below zero; windows above n are not
  // moved.
  if (nowindows > 0) --nowindows;
}

void removewindows(int first) {
  if (first < 0) first = 0;
  for (int i = first; i < nowindows; ++i) releasewindow(i);
  // Every window from first up is freed, and the count is cut to first.
  if (first < nowindows) nowindows = first;
}

static void settarget(ddsurface_t* s, int32_t xs, int32_t ys) {
  if (!s) {
    screen1 = nullptr;
    screenpitch = 0;
    screenxs = screenys = 0;
    return;
  }
  // The lock result is ignored, since a lost surface still has its memory.
  ddlock(s);  // lock results are ignored; a lost surface still has its memory
  screen1 = s->pixels.data();
  screenpitch = s->pitch;
  screenxs = xs, screenys = ys;
}

void lockwindow(int n) {
  if (n < 0 || n >= MAXWINDOWS) return settarget(nullptr, 0, 0);
  ddsurface_t* s = ddsurface[n];
  // The drawable size is the smaller of the window's size and its surface's size.
  settarget(s, s ? std::min(winxsize[n], s->width) : 0, s ? std::min(winysize[n], s->height) : 0);
}

void unlockwindow(int n) {
  if (n >= 0 && n < MAXWINDOWS && ddsurface[n]) ddsurface[n]->locked = false;
}

void lockprimary() {
  settarget(lpDDSPrimary, lpDDSPrimary ? lpDDSPrimary->width : 0, lpDDSPrimary ? lpDDSPrimary->height : 0);
  // windowxs and windowys follow the page size only for the two pages, not for the windows.
  windowxs = screenxs, windowys = screenys;
}
void unlockprimary() {
  if (lpDDSPrimary) lpDDSPrimary->locked = false;
}
void lockback() {
  settarget(lpDDSBack, lpDDSBack ? lpDDSBack->width : 0, lpDDSBack ? lpDDSBack->height : 0);
  windowxs = screenxs, windowys = screenys;
}
void unlockback() {
  if (lpDDSBack) lpDDSBack->locked = false;
}

int32_t restoreprimary() {
  if (!lpDDSPrimary) return DDERR_INVALIDPARAMS;
  // Checked before restoring, because ddrestore clears the lost flags.
  const bool waslost = lpDDSPrimary->lost || (lpDDSBack && lpDDSBack->lost);
  int32_t r = ddrestore(lpDDSPrimary);
  // The back page is restored only after the primary succeeds.
  if (r == DD_OK) r = ddrestore(lpDDSBack);
  if (r != DD_OK) return r;
  // Both pages came back empty: every window goes to both of them again, also
  // the ones whose contents did not change (and which nothing else would send).
  if (waslost)
    for (int i = 0; i < nowindows && i < MAXWINDOWS; ++i) wintype[i] |= 0x60;
  // Success here is 1, not DD_OK, and restorewindow checks for 1.
  return 1;
}

int32_t restorewindow(int n) {
  int32_t r = restoreprimary();
  if (r != 1) return r;
  if (n < 0 || n >= MAXWINDOWS) return DDERR_INVALIDPARAMS;
  // The primary is restored before the window itself.
  r = ddrestore(ddsurface[n]);
  if (r != DD_OK) return r;
  setwindowon(n);
  return 1;
}

void blitgraphic(int n) {
  if (n < 0 || n >= MAXWINDOWS) return;
  // Copies window winbackground[n]'s surface into window n at its origin, without the zero key.
  int src = winbackground[n];
  if (src < 0 || src >= MAXWINDOWS) return;
  withretry([&] { return ddblt(ddsurface[n], 0, 0, ddsurface[src], false); },
            [&] {
              // Only the surfaces that are actually lost are restored.
              if (ddsurface[src] && ddsurface[src]->lost) restorewindow(src);
              if (ddsurface[n] && ddsurface[n]->lost) restorewindow(n);
            });
}

void clearwindow(int n, uint32_t colour) {
  if (n < 0 || n >= MAXWINDOWS) return;
  withretry([&] { return ddfill(ddsurface[n], colour); }, [&] { restorewindow(n); });
}

void clearback(uint32_t colour) {
  withretry([&] { return ddfill(lpDDSBack, colour); }, [] { restoreprimary(); });
}

void sendwindows() {
  for (int i = startwindow; i < nowindows && i < MAXWINDOWS; ++i) {
    if (i < 0) continue;
    // The timer runs down for every window in range, whether or not it is sent this frame.
    wintimer[i] -= deltatime;
    if ((wintype[i] & 0x60) && !(wintype[i] & 0x2000)) {
      // wintype bit 0x200 turns on the zero-pixel key for the copy to the back page.
      bool key = (wintype[i] & 0x200) != 0;
      withretry([&] { return ddblt(lpDDSBack, winxpos[i], winypos[i], ddsurface[i], key); },
                [&] {
                  if (lpDDSBack && lpDDSBack->lost) restoreprimary();
                  if (ddsurface[i] && ddsurface[i]->lost) restorewindow(i);
                });
    }
    // Called for every window in range, sent or not.
    setwindowoff(i);
  }
}

void flipscreens() {
  withretry(
      []() -> int32_t {
        if (!lpDDSPrimary || !lpDDSBack) return DDERR_INVALIDPARAMS;
        if (lpDDSPrimary->busy > 0) return --lpDDSPrimary->busy, DDERR_WASSTILLDRAWING;
        if (lpDDSPrimary->lost || lpDDSBack->lost) return DDERR_SURFACELOST;
        // The buffers are exchanged rather than copied, so afterwards the back page holds the
        // previous front page.
        std::swap(lpDDSPrimary->pixels, lpDDSBack->pixels);
        return DD_OK;
      },
      [] { restoreprimary(); });
}

void redrawwindows() {
  // Both pages need every window, so all are marked and startwindow is set to 0 for the two
  // passes. The first pass becomes the front page at the flip; the second refills the new back
  // page.
  for (int i = 0; i < nowindows && i < MAXWINDOWS; ++i) wintype[i] |= 0x60;
  int32_t keep = startwindow;
  startwindow = 0;
  clearback(0);
  sendwindows();
  flipscreens();
  erasemouse();
  showmouse();
  clearback(0);
  sendwindows();
  startwindow = keep;
}

// Runs on both WM_CLOSE and the WM_DESTROY that follows it; the second run finds the pointers
// already null.
void releasescreens() {
  releaseprimary();
  for (auto& s : ddsurface) {
    delete s;
    s = nullptr;
  }
  delete lpDD;
  lpDD = nullptr;
  freememory(shadetab);
  shadetab = nullptr;
  freedesktop();
}

void freedesktop() {
  freememory(desktop);
  desktop = nullptr;
}

int createdesktop() {
  if (!lpDDSPrimary || GetSurface(lpDDSPrimary) != DD_OK)
    return errormessage("Error Getting Primary Surface Description");
  lockprimary();
  desktopxs = lpDDSPrimary->width;
  desktopys = lpDDSPrimary->height;
  freedesktop();
  // One more row and column than the page, at 4 bytes per pixel.
  desktop = (uint8_t*)getmemory((size_t)(desktopxs + 1) * (desktopys + 1) * 4);
  if (!desktop) {
    unlockprimary();
    // The allocation failure returns 0 without a message box, unlike the description failure
    // above.
    return 0;
  }
  // 2 bytes for 16-bit modes, 3 for 24 and 4 for 32, read little-endian as on the page.
  const int bytes = (int)cbits / 8;
  uint8_t* out = desktop;
  for (int y = 0; y < desktopys; ++y) {
    const uint8_t* row = screen1 + (size_t)y * screenpitch;
    for (int x = 0; x < desktopxs; ++x) {
      uint32_t pixel = 0;
      for (int k = 0; k < bytes; ++k) pixel |= (uint32_t)row[x * bytes + k] << (8 * k);
      // Each channel is widened to 8 bits. A 5-6-5 red of 31 becomes 31 << 3 = 248, and a green of
      // 63 becomes 63 << 2 = 252.
      out[0] = (uint8_t)(((pixel & bmask) >> bshift) << bsize);
      out[1] = (uint8_t)(((pixel & gmask) >> gshift) << gsize);
      out[2] = (uint8_t)(((pixel & rmask) >> rshift) << rsize);
      out += 4;  // the fourth byte is not written
    }
  }
  unlockprimary();
  makeshadetables();
  return 1;
}

void makeshadetables() {
  freememory(shadetab);
  shadetab = (uint32_t*)getmemory(128 * 256 * sizeof(uint32_t));
  if (!shadetab) return;
  for (uint32_t i = 0; i < 96; ++i)
    for (uint32_t c = 0; c < 256; ++c) shadetab[i * 256 + c] = c * i / 96;
  for (uint32_t i = 96; i < 128; ++i)
    for (uint32_t c = 0; c < 256; ++c) shadetab[i * 256 + c] = c + (((255 - c) * (i - 96)) >> 5);
}

// ---- Clock -------------------------------------------------------------------

void gettime() {
  lasttime = newtime;
  uint32_t duration;
  for (;;) {
    newtime = gettickcount();
    duration = newtime - lasttime;
    // Waits until at least frameminimum ticks have passed since the last frame; the loop repeats
    // in case the wait returns early.
    if (duration >= frameminimum) break;
    waitticks(lasttime + frameminimum);
  }
  // time receives the whole duration; only the framerate and deltatime use the capped value.
  time += (int32_t)duration;
  if (duration > 40) duration = 40;
  framesum += (int32_t)duration;
  if (++framecount == 40) {
    // If every frame took 20 ms, framesum is 800 and framerate is 40 * 1000 / 800 = 50.
    framerate = 40 * 1000 / (framesum ? framesum : 1);
    framesum = framecount = 0;
  }
  // A 33 ms frame gives 16; a 100 ms frame is capped to 40 and gives 20.
  deltatime = (int32_t)(duration >> 1);
}

void settimerrate(int persecond) {
  if ((ddfailmask & DDC_TIMER) || persecond <= 0 || persecond > 1000) {
    errormessage("Error Setting Timer");
    return;
  }
  // A rate of 100 per second gives a tick every 10 ms.
  timerinterval = 1000u / (uint32_t)persecond;
  nexttimer = gettickcount() + timerinterval;
}

void enabletimer() { timerflag = 0; }
void disabletimer() { timerflag = 1; }

void updateframe() {
  gettime();
  // Same start as runframe, without the input reads, tasks or presentation.
  if (enginehooks.camera && enginehooks.attract && enginehooks.attract()) enginehooks.camera();
  if (enginehooks.control) enginehooks.control();
  if (enginehooks.updateobjects) enginehooks.updateobjects();
  updateparticles();
}

// ---- Errors -------------------------------------------------------------------

int errormessage(const char* text) {
  // Always returns 0, so callers can write return errormessage(...). postmessage keeps at most one
  // pending close.
  std::string s = text ? text : "";
  s += "\n\nThis Program Requires DirectX 7 Or Higher";
  fatalerror = 1;
  messagebox("Kreelor", s.c_str(), MB_OK | MB_ICONSTOP);
  postmessage(WM_CLOSE);
  return 0;
}

int memoryerror() {
  fatalerror = 1;
  messagebox("Kreelor", "Out of Memory", MB_OK);  // only an OK button, no icon
  postmessage(WM_CLOSE);
  return 0;
}

int initfail() {
  postmessage(WM_CLOSE);
  return 0;
}

void exitgame() { postmessage(WM_CLOSE); }

// ---- Window procedure ---------------------------------------------------------

intptr_t windowproc(int32_t window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  (void)lparam;
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
      releasescreens();
      releasedevices();
      if (enginehooks.releasesound) enginehooks.releasesound();
      freecharsets();
      freetextures();
      postquitmessage(0);
      // The default handling of WM_CLOSE destroys the window, which sends WM_DESTROY.
      if (message == WM_CLOSE && hwnd) {
        hwnd = 0;
        windowproc(window, WM_DESTROY, 0, 0);
      }
      return 0;
    case WM_ACTIVATEAPP:
      bActive = (int32_t)wparam;
      // Losing focus marks the video-memory surfaces lost. Gaining it restores nothing here; the
      // next withretry that finds a lost surface restores it.
      if (!bActive) losesurfaces();
      return 0;
    case WM_SETCURSOR:
      if (windowopen) platform::cursor_show(false);
      return 1;
    case WM_TIMER:
      // Sound updates run only while the program is active and the timer is enabled.
      if (bActive && timerflag == 0 && enginehooks.updatesounds) enginehooks.updatesounds();
      return 0;
    default:
      return 0;
  }
}

void togglefullscreen() {
  fullscreenmode = !fullscreenmode;
  // Switches the display at the current mode's size; the game is then told through
  // fullscreenchanged.
  if (windowopen && lpDD) platform::display_set_mode(lpDD->width, lpDD->height, fullscreenmode);
  if (fullscreenchanged) fullscreenchanged();
}

// ---- Presentation -------------------------------------------------------------

void presentprimary() {
  if (!windowopen || !lpDDSPrimary) return;
  ddsurface_t* s = lpDDSPrimary;
  if (s->bytes == 2) {
    platform::display_present_rgb16(reinterpret_cast<const uint16_t*>(s->pixels.data()), s->width,
                                    s->height, s->pitch,
                                    rmask == 0x7C00 ? platform::PixelFormat::RGB555
                                                    : platform::PixelFormat::RGB565);
    return;
  }
  if (s->bytes == 4) {
    // The display converts 32-bit pages itself, in one pass.
    platform::display_present_rgb32(reinterpret_cast<const uint32_t*>(s->pixels.data()), s->width, s->height,
                                    s->pitch, rmask, gmask, bmask);
    return;
  }
  // A 24-bit page: widened row by row to 32 bits first (no display takes 3-byte pixels).
  static std::vector<uint32_t> frame;
  frame.resize((size_t)s->width * s->height);
  for (int y = 0; y < s->height; ++y) {
    const uint8_t* p = &s->pixels[(size_t)y * s->pitch];
    uint32_t* d = &frame[(size_t)y * s->width];
    // Bytes are read low to high, giving the same value as the page's little-endian 24-bit pixel.
    for (int x = 0; x < s->width; ++x, p += 3) d[x] = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
  }
  platform::display_present_rgb32(frame.data(), s->width, s->height, s->width * 4, rmask, gmask, bmask);
}

// ---- Entry ------------------------------------------------------------------------

static void traceframe() {
  if (!platform::trace_active()) return;
  platform::TraceLine line;
  line.add("frame", framenumber)
      .add("time", time)
      .add("deltatime", deltatime)
      .add("notasks", notasks)
      .add("nowindows", nowindows)
      .add("framerate", framerate)
      .add("introtype", introtype);
  // The game can add its own fields to the same line before it is written.
  if (tracegame) tracegame(line);
  platform::trace_write(line);
}

int WinMain(int32_t instance, int32_t previous, const char* cmdline, int show) {
  (void)previous;
  (void)cmdline;
  hinst = instance;
  // newtime is seeded so that the first gettime measures from program start.
  if (platform::headless()) frameminimum = 20;
  newtime = gettickcount();
  // All three initialisations run even if an earlier one failed, and only then are the results
  // checked.
  int ok1 = initprimary(show);
  int ok2 = initinput(hinst, hwnd);
  int ok3 = enginehooks.initsound ? enginehooks.initsound(hwnd) : 1;
  if (!ok1 || !ok2 || !ok3) {
    initfail();
    return 0;
  }
  startup();
  // Seeded from the tick count, so each run differs.
  srand(gettickcount());
  settimerrate(100);
  registertasks();
  for (;;) {
    // Every queued message is handled before another frame runs; a WM_CLOSE leads to the WM_QUIT
    // that ends the loop.
    if (peekmessage()) {
      message_t m = messages.front();
      messages.pop_front();
      if (m.message == WM_QUIT) return (int)m.wparam;
      windowproc(hwnd, m.message, m.wparam, 0);
      continue;
    }
    // runframe returns true when the platform asks to end, which is turned into a normal close.
    if (runframe()) postmessage(WM_CLOSE);
  }
}

bool runframe() {
  // Order per frame: events, clock, input, tasks, sending windows to the back page, flip, pointer,
  // sounds, and then presenting the new front page.
  platform::begin_frame();
  pumpevents();
  if (enginehooks.autoinput && windowopen) enginehooks.autoinput();
  gettime();
  if (enginehooks.camera && enginehooks.attract && enginehooks.attract()) enginehooks.camera();
  readkeyboard();
  readmouse();
  readjoystick();
  readgamepad();
  if (enginehooks.checkmouse) enginehooks.checkmouse();
  taskmanager();
  sendwindows();
  flipscreens();
  erasemouse();
  showmouse();
  if (enginehooks.checksounds) enginehooks.checksounds();
  presentprimary();
  framenumber += 1;
  traceframe();
  return platform::end_frame();
}

}  // namespace kreelor
