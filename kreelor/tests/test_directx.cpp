// Pixel format, display-mode rule, surfaces and the screen copy, clock, errors.
#include <gtest/gtest.h>

#include "common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/print.h"
#include "kreelor/game/graphics.h"

using namespace kreelor;

// Each case gives three channel masks and the values setpixelformat must derive from them. For 565
// green, mask 0x07E0 has its lowest bit at 5, so gshift is 5. Shifted down it is 63, so gmult is
// 64. It is 6 bits wide, so gsize is 8 - 6 = 2. cmask is the whole mask with each channel's top
// bit cleared: 0x7BEF for 565 and 0x7F7F7F for 888.
TEST(PixelFormat, Derivation565And555And888) {
  struct Case {
    uint32_t r, g, b;
    uint32_t rshift, gshift, bshift, rmult, gmult, bmult, rsize, gsize, bsize, cmask;
  } cases[] = {
      {0xF800, 0x07E0, 0x001F, 11, 5, 0, 32, 64, 32, 3, 2, 3, 0x7BEF},
      {0x7C00, 0x03E0, 0x001F, 10, 5, 0, 32, 32, 32, 3, 3, 3, 0x3DEF},
      {0xFF0000, 0x00FF00, 0x0000FF, 16, 8, 0, 256, 256, 256, 0, 0, 0, 0x7F7F7F},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(setpixelformat(16, c.r, c.g, c.b));
    EXPECT_EQ(rshift, c.rshift);
    EXPECT_EQ(gshift, c.gshift);
    EXPECT_EQ(bshift, c.bshift);
    EXPECT_EQ(rmult, c.rmult);
    EXPECT_EQ(gmult, c.gmult);
    EXPECT_EQ(bmult, c.bmult);
    EXPECT_EQ(rsize, c.rsize);
    EXPECT_EQ(gsize, c.gsize);
    EXPECT_EQ(bsize, c.bsize);
    EXPECT_EQ(cmask, c.cmask);
    // dmask repeats cmask in both 16-bit halves of a 32-bit word, so it fits two 16-bit pixels
    // held in one word.
    EXPECT_EQ(dmask, c.cmask | (c.cmask << 16));
  }
  // A zero red mask is refused.
  EXPECT_FALSE(setpixelformat(16, 0, 0x07E0, 0x001F));
  // The loop left the 888 values in the globals, so the 565 format is set again before the halving
  // check.
  ktest::format565();
  // Halving with cmask keeps channels apart: white halves to each channel's half.
  EXPECT_EQ((0xFFFFu >> 1) & cmask, 0x7BEFu);
}

// The table marks the edges of the rule. 32, 16 and 15 bits are kept; 8 and 24 are not. 1199 wide
// is kept but 1200 is not, and 1599 high is kept but 1600 is not.
TEST(DisplayMode, RuleTable) {
  struct Case {
    int w, h, bits;
    bool keep;
  } cases[] = {{1024, 768, 32, true}, {800, 600, 16, true},   {640, 480, 15, true},   {1280, 1024, 32, false},
               {1200, 900, 32, false}, {1199, 900, 32, true}, {1024, 768, 8, false},  {1100, 1600, 32, false},
               {1100, 1599, 16, true}, {1920, 1080, 24, false}};
  for (const Case& c : cases) EXPECT_EQ(keepdesktopmode(c.w, c.h, c.bits), c.keep) << c.w << "x" << c.h << "x" << c.bits;
}

// Every display test starts from the engine's start state, with no screens, the program active and
// the window tables initialised. TearDown drops the desktop override and the failure mask so that
// later tests see neither.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    ktest::resetengine();
    releasescreens();
    bActive = 1;
    initwindows();
  }
  void TearDown() override {
    releasescreens();
    desktopoverride[0] = 0;
    ddfailmask = 0;
  }
  // The override stands in for the desktop mode initprimary finds; on failure the assert prints
  // the box that was shown.
  void open(int w, int h, int bits) {
    desktopoverride[0] = w, desktopoverride[1] = h, desktopoverride[2] = bits;
    ASSERT_EQ(initprimary(1), 1) << ktest::onebox();
  }
  // Takes the next free window number, fills its position, size and type, then creates its
  // surface.
  int makewindow(int x, int y, int w, int h, int32_t type = 0) {
    int n = nowindows++;
    winxpos[n] = x, winypos[n] = y, winxsize[n] = w, winysize[n] = h, wintype[n] = type;
    EXPECT_EQ(createwindow(n), 1);
    return n;
  }
};

// A kept desktop leaves introtype at 0 and the primary at the desktop size. A refused one, such as
// 1280 x 1024 or 8 bits, sets introtype to 1 and switches to 640 x 480 in 565, as the cmask shows.
TEST_F(Display, KeptDesktopAndForcedModeSetIntroType) {
  open(1024, 768, 32);
  EXPECT_EQ(introtype, 0);
  EXPECT_EQ(lpDDSPrimary->width, 1024);
  EXPECT_EQ(cbits, 32u);
  EXPECT_NE(surfacepixel(lpDDSPrimary, 5, 5), 0u);  // the desktop scene is on the screen
  releasescreens();
  open(1280, 1024, 32);
  EXPECT_EQ(introtype, 1);
  EXPECT_EQ(lpDDSPrimary->width, 640);
  EXPECT_EQ(lpDDSPrimary->height, 480);
  EXPECT_EQ(cmask, 0x7BEFu);
  releasescreens();
  open(800, 600, 8);
  EXPECT_EQ(introtype, 1);
}

// ddfailmask makes the chosen call fail. Each failure makes initprimary return 0 and show exactly
// one stop box with the DirectX note.
TEST_F(Display, FailuresShowTheirMessages) {
  struct Case {
    uint32_t call;
    const char* message;
  } cases[] = {{DDC_CREATE, "Error Creating Main DirectDraw Object"},
               {DDC_COOPERATIVE, "Error Setting Cooperative Level"},
               {DDC_GETMODE, "Error Getting Display Mode"},
               {DDC_PRIMARY, "Error Creating The Primary Surface"},
               {DDC_BACK, "Error Creating The Back Buffer"},
               {DDC_DESCRIBE, "Error Getting Surface Description"}};
  for (const Case& c : cases) {
    releasescreens();
    ktest::resetboxes();
    ddfailmask = c.call;
    desktopoverride[0] = 1024, desktopoverride[1] = 768, desktopoverride[2] = 16;
    EXPECT_EQ(initprimary(1), 0);
    EXPECT_EQ(ktest::onebox(), std::string("Kreelor|") + c.message + "\n\nThis Program Requires DirectX 7 Or Higher|stop");
  }
  releasescreens();
  ktest::resetboxes();
  // The desktop is refused here (1600 is not below 1200 wide), so initprimary has to set a mode,
  // and that is the call made to fail.
  ddfailmask = DDC_SETMODE;
  desktopoverride[0] = 1600, desktopoverride[1] = 1200, desktopoverride[2] = 32;
  EXPECT_EQ(initprimary(1), 0);
  EXPECT_NE(ktest::onebox().find("Error Setting Display Mode"), std::string::npos);

  struct Reset {
    uint32_t call;
    const char* message;
  } resets[] = {{DDC_SETMODE, "Error Setting The Display Mode"},
                {DDC_PRIMARY, "Error Reseting The Primary Surface"},
                {DDC_BACK, "Error Resetting The Back Buffer"},
                {DDC_DESCRIBE, "Error Getting Surface Description"}};
  // Each reset failure comes after a good open and has its own wording, distinct from the start-up
  // messages.
  for (const Reset& r : resets) {
    releasescreens();
    ddfailmask = 0;
    open(1024, 768, 32);
    ktest::resetboxes();
    ddfailmask = r.call;
    EXPECT_EQ(setprimary(640, 480, 16), 0);
    EXPECT_NE(ktest::onebox().find(r.message), std::string::npos) << r.message;
  }
  // ddfailmask is still DDC_DESCRIBE from the last reset case and is replaced here by the surface
  // failure.
  ddfailmask = DDC_SURFACE;
  ktest::resetboxes();
  winxsize[3] = winysize[3] = 16;
  EXPECT_EQ(createwindow(3), 0);
  EXPECT_NE(ktest::onebox().find("Error Creating DirectX Surface"), std::string::npos);
  ddfailmask = DDC_TIMER;
  ktest::resetboxes();
  settimerrate(100);
  EXPECT_NE(ktest::onebox().find("Error Setting Timer"), std::string::npos);
}

// Type bit 0x10000 puts a window in system memory. losesurfaces loses the video-memory window and
// the primary, but not the system-memory surface.
TEST_F(Display, WindowSurfacesInVideoOrSystemMemory) {
  open(640, 480, 16);
  int video = makewindow(0, 0, 16, 8), sys = makewindow(0, 0, 16, 8, 0x10000);
  EXPECT_FALSE(ddsurface[video]->sysmem);
  EXPECT_TRUE(ddsurface[sys]->sysmem);
  losesurfaces();
  EXPECT_TRUE(ddsurface[video]->lost);
  EXPECT_FALSE(ddsurface[sys]->lost);
  EXPECT_TRUE(lpDDSPrimary->lost);
}

// The 0x60 bits ask for a copy on each page. One send and flip put the window on the primary, a
// second pair puts it on the other page, and after that both bits are clear.
TEST_F(Display, SentWindowReachesBothBuffersThenCostsNoCopy) {
  open(640, 480, 16);
  int n = makewindow(8, 4, 8, 8);
  clearwindow(n, 0x1234);
  wintype[n] |= 0x60;
  deltatime = 1;
  sendwindows();
  EXPECT_EQ(surfacepixel(lpDDSBack, 8, 4), 0x1234u);
  flipscreens();
  EXPECT_EQ(surfacepixel(lpDDSPrimary, 8, 4), 0x1234u);
  sendwindows();
  flipscreens();
  EXPECT_EQ(surfacepixel(lpDDSPrimary, 8, 4), 0x1234u);
  EXPECT_EQ(surfacepixel(lpDDSBack, 8, 4), 0x1234u);
  EXPECT_EQ(wintype[n] & 0x60, 0);
  clearwindow(n, 0x4321);  // changed but not marked: not copied
  sendwindows();
  EXPECT_EQ(surfacepixel(lpDDSBack, 8, 4), 0x1234u);
  EXPECT_EQ(wintimer[n], -3);  // lowered by deltatime on every pass
}

// The back buffer is 0x00FF before either window is sent. With 0x200 the zero pixels of the keyed
// window leave it showing through. The 0x2000 window is marked to be sent but never reaches the
// page.
TEST_F(Display, ColourKeyAndNeverSendBits) {
  open(640, 480, 16);
  clearback(0x00FF);
  int keyed = makewindow(0, 0, 8, 8, 0x200 | 0x60);
  int never = makewindow(16, 0, 8, 8, 0x2000 | 0x60);
  clearwindow(never, 0x5555);
  lockwindow(keyed);
  reinterpret_cast<uint16_t*>(screen1)[1] = 0x7777;  // one opaque pixel, the rest 0
  unlockwindow(keyed);
  sendwindows();
  EXPECT_EQ(surfacepixel(lpDDSBack, 0, 0), 0x00FFu);
  EXPECT_EQ(surfacepixel(lpDDSBack, 1, 0), 0x7777u);
  EXPECT_EQ(surfacepixel(lpDDSBack, 16, 0), 0x00FFu);
}

TEST_F(Display, BusySurfacesRetryLostSurfacesRestoreAndRedraw) {
  open(640, 480, 16);
  int n = makewindow(0, 0, 8, 8, 0x60);
  clearwindow(n, 0x0F0F);
  // A surface still busy three times over is retried, and the copy lands within the same
  // sendwindows call.
  ddsurface[n]->busy = 3;
  sendwindows();
  EXPECT_EQ(surfacepixel(lpDDSBack, 0, 0), 0x0F0Fu);
  // Lost while inactive: the restore fails and the window keeps waiting.
  wintype[n] |= 0x60;
  bActive = 0;
  losesurfaces();
  sendwindows();
  EXPECT_TRUE(ddsurface[n]->lost);
  bActive = 1;
  wintype[n] |= 0x60;
  sendwindows();  // restored: the window is marked again for both pages
  EXPECT_FALSE(ddsurface[n]->lost);
  EXPECT_FALSE(lpDDSPrimary->lost);
  EXPECT_NE(wintype[n] & 0x40, 0);
  flipscreens();
  EXPECT_EQ(restorewindow(n), 1);
}

// After the focus comes back, every window is on both pages again, whether
// its surface was lost (video memory) or not (system memory), and whether or
// not it changed.
TEST_F(Display, LostPagesGetEveryWindowBack) {
  // Three frames at deltatime 1 are enough for both windows to settle with their 0x60 bits clear,
  // which the asserts check before focus is lost.
  open(640, 480, 16);
  int video = makewindow(0, 0, 8, 8, 0x60);
  int sys = makewindow(16, 0, 8, 8, 0x60 | 0x10000);
  clearwindow(video, 0x0F0F);
  clearwindow(sys, 0x3333);
  deltatime = 1;
  for (int frame = 0; frame < 3; ++frame) sendwindows(), flipscreens();
  ASSERT_EQ(wintype[video] & 0x60, 0);
  ASSERT_EQ(wintype[sys] & 0x60, 0);
  bActive = 0;
  losesurfaces();
  sendwindows(), flipscreens();  // inactive: nothing can be restored
  EXPECT_TRUE(lpDDSPrimary->lost);
  bActive = 1;
  // Once active again, four frames restore the pages and resend both windows. This includes the
  // system-memory window, whose own surface was never lost.
  for (int frame = 0; frame < 4; ++frame) sendwindows(), flipscreens();
  EXPECT_FALSE(lpDDSPrimary->lost);
  EXPECT_FALSE(ddsurface[video]->lost);
  for (ddsurface_t* page : {lpDDSPrimary, lpDDSBack}) EXPECT_EQ(surfacepixel(page, 16, 0), 0x3333u);
  EXPECT_EQ(wintype[video] & 0x60, 0);  // sent, and settled again
  EXPECT_EQ(wintype[sys] & 0x60, 0);
}

// redrawwindows puts every window on both pages, the ones below startwindow
// too, and leaves startwindow as it was; removewindows lowers nowindows.
TEST_F(Display, RedrawBothPagesAndRemoveWindows) {
  open(640, 480, 16);
  int a = makewindow(0, 0, 4, 4), b = makewindow(8, 0, 4, 4);
  clearwindow(a, 0x1111);
  clearwindow(b, 0x2222);
  lockback();
  reinterpret_cast<uint16_t*>(screen1)[20] = 0x7777;  // litter that the redraw clears
  unlockback();
  // startwindow is 1, yet window 0 below it must still be redrawn and startwindow must stay 1.
  startwindow = 1;
  redrawwindows();
  EXPECT_EQ(startwindow, 1);
  for (ddsurface_t* page : {lpDDSPrimary, lpDDSBack}) {
    EXPECT_EQ(surfacepixel(page, 0, 0), 0x1111u);
    EXPECT_EQ(surfacepixel(page, 8, 0), 0x2222u);
    EXPECT_EQ(surfacepixel(page, 20, 0), 0u);
  }
  // The copy of the picture window: whole surface, top-left, no colour key.
  int c = makewindow(0, 8, 4, 4);
  winbackground[c] = b;
  blitgraphic(c);
  lockwindow(c);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(screen1)[0], 0x2222);
  unlockwindow(c);
  // Removes every window from number 1 up, including c, so only window 0 is left.
  removewindows(1);
  EXPECT_EQ(nowindows, 1);
  EXPECT_EQ(ddsurface[1], nullptr);
  EXPECT_EQ(ddsurface[2], nullptr);
  EXPECT_NE(ddsurface[0], nullptr);
  removewindow(0);
  EXPECT_EQ(nowindows, 0);
  startwindow = 0;
}

// The window procedure's other messages: activation, the cursor, the timer.
TEST_F(Display, ActivationCursorAndTimerMessages) {
  open(640, 480, 16);
  // static because the hook takes a lambda without captures, which can only reach a variable that
  // is not local.
  static int soundwork = 0;
  soundwork = 0;
  auto keep = enginehooks.updatesounds;
  enginehooks.updatesounds = [] { ++soundwork; };
  struct Case {
    int32_t active, flag;
    int work;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  for (auto& c : cases) {
    soundwork = 0;
    windowproc(hwnd, WM_ACTIVATEAPP, c.active, 0);
    EXPECT_EQ(bActive, c.active);
    c.flag ? disabletimer() : enabletimer();
    EXPECT_EQ(timerflag, c.flag);
    windowproc(hwnd, WM_TIMER, 1, 0);
    EXPECT_EQ(soundwork, c.work) << c.active << c.flag;
  }
  EXPECT_TRUE(lpDDSPrimary->lost);  // deactivating a full-screen program loses its pages
  EXPECT_EQ(windowproc(hwnd, WM_SETCURSOR, 0, 0), 1);
  windowproc(hwnd, WM_ACTIVATEAPP, 1, 0);
  enabletimer();
  // Puts the real sound hook back for the tests that follow.
  enginehooks.updatesounds = keep;
}

// Closing frees DirectDraw, the primary, every window surface and the character sets. The later
// destroy and close messages then find nothing left to free.
TEST_F(Display, CloseReleasesEverythingOnceAndTwiceIsSafe) {
  open(640, 480, 16);
  makewindow(0, 0, 8, 8);
  windowproc(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(lpDD, nullptr);
  EXPECT_EQ(lpDDSPrimary, nullptr);
  EXPECT_EQ(ddsurface[0], nullptr);
  EXPECT_EQ(nocharsets, 0);
  windowproc(hwnd, WM_DESTROY, 0, 0);  // a second clean-up finds nothing
  windowproc(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(lpDD, nullptr);
  hwnd = 1;
}

TEST_F(Display, DesktopCopyAndShadeTables) {
  open(1024, 768, 16);
  lockprimary();
  uint16_t* p = reinterpret_cast<uint16_t*>(screen1);
  p[0] = 0xF800, p[1] = 0x07E0, p[2] = 0x001F;
  unlockprimary();
  ASSERT_EQ(createdesktop(), 1);
  EXPECT_EQ(desktopxs, 1024);
  EXPECT_EQ(desktopys, 768);
  // Each desktop pixel is four bytes, with blue, green and red first. 565 red 31 becomes 248 (31
  // << 3) and green 63 becomes 252 (63 << 2).
  const uint8_t expect[3][3] = {{0, 0, 248}, {0, 252, 0}, {248, 0, 0}};  // blue, green, red
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(desktop[i * 4 + c], expect[i][c]) << i << "," << c;
  // shadetab holds a row of 256 entries for each shade. Row 48 halves 200 to 100, row 95 takes 255
  // to 252, row 96 keeps 100 as it is, and row 127 lifts 0 to 247.
  ASSERT_NE(shadetab, nullptr);
  EXPECT_EQ(shadetab[0 * 256 + 255], 0u);
  EXPECT_EQ(shadetab[48 * 256 + 200], 100u);
  EXPECT_EQ(shadetab[95 * 256 + 255], 252u);
  EXPECT_EQ(shadetab[96 * 256 + 100], 100u);
  EXPECT_EQ(shadetab[127 * 256 + 0], (255u * 31) >> 5);
  EXPECT_EQ(shadetab[112 * 256 + 255], 255u);
  // The same describe failure gives a different message here, naming the primary surface.
  ddfailmask = DDC_DESCRIBE;
  ktest::resetboxes();
  EXPECT_EQ(createdesktop(), 0);
  EXPECT_NE(ktest::onebox().find("Error Getting Primary Surface Description"), std::string::npos);
}

TEST(Errors, MessageNoteCaptionAndOutOfMemory) {
  ktest::resetboxes();
  // errormessage returns 0 and adds the DirectX note and the stop icon. The out-of-memory box
  // below has neither.
  EXPECT_EQ(errormessage("Error Reading File"), 0);
  EXPECT_EQ(ktest::onebox(), "Kreelor|Error Reading File\n\nThis Program Requires DirectX 7 Or Higher|stop");
  ktest::resetboxes();
  // With a limit of 100 bytes, a request of 101 fails but a request of exactly 100 succeeds.
  memorylimit = 100;
  EXPECT_EQ(getmemory(101), nullptr);
  EXPECT_EQ(ktest::onebox(), "Kreelor|Out of Memory");
  void* p = getmemory(100);
  EXPECT_NE(p, nullptr);
  freememory(p);
  memorylimit = 0;
}

// Every failed lookup of a hostile sound library is a fatal error; the fuzzer saw the
// queue grow by one close request per error until memory ran out. One is pending at most.
TEST(Errors, RepeatedFatalErrorsKeepOneCloseRequest) {
  ktest::resetboxes();
  // Counts messages already queued, so only the growth caused by the 1000 errors is measured.
  const size_t before = pendingmessages();
  for (int i = 0; i < 1000; ++i) errormessage("Error Reading File");
  EXPECT_LE(pendingmessages(), before + 1);
  EXPECT_GE(pendingmessages(), 1u);
  ktest::resetboxes();
}

// A linear congruential generator that returns bits 16 to 30 of its state. From seed 2 the state
// becomes 2207042835, and the first value is 33676 & 0x7FFF = 908.
TEST(Random, RuntimeGenerator) {
  kreelor::srand(2);
  uint32_t state = 2;
  for (int i = 0; i < 5; ++i) {
    state = state * 1103515245u + 12345u;
    EXPECT_EQ(kreelor::rand(), (int32_t)((state >> 16) & 0x7FFF));
  }
}

namespace {
uint32_t faketicks = 0;
std::vector<uint32_t> waits;
uint32_t fakeget() { return faketicks; }
// A wait jumps the fake clock straight to its target and records it, so no test really sleeps.
void fakewait(uint32_t t) {
  waits.push_back(t);
  faketicks = t;
}
}  // namespace

class Clock : public ::testing::Test {
 protected:
  uint32_t (*keepget)() = nullptr;
  void (*keepwait)(uint32_t) = nullptr;
  // The real tick hooks are kept for TearDown. The clock starts at 1000 ms with a 2 ms minimum
  // frame.
  void SetUp() override {
    ktest::resetengine();
    keepget = gettickcount, keepwait = waitticks;
    gettickcount = fakeget;
    waitticks = fakewait;
    faketicks = 1000;
    newtime = 1000;
    kreelor::time = 0;
    frameminimum = 2;
    waits.clear();
  }
  void TearDown() override { gettickcount = keepget, waitticks = keepwait; }
};

// A 2 ms step gives deltatime 1 and a 7 ms step gives 3. The 100 ms frame is clamped to 20, while
// time still advances by the full 100.
TEST_F(Clock, NeverZeroAndClampedSteps) {
  gettime();  // no time passed: waits until 2 ms are over
  EXPECT_EQ(deltatime, 1);
  EXPECT_EQ(kreelor::time, 2);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0], 1002u);
  faketicks += 100;  // a 100 ms frame
  gettime();
  EXPECT_EQ(deltatime, 20);
  EXPECT_EQ(kreelor::time, 102);
  faketicks += 7;
  gettime();
  EXPECT_EQ(deltatime, 3);
}

TEST_F(Clock, FrameRateEveryFortyFramesAndHeadlessStep) {
  framerate = -1;
  for (int i = 0; i < 80; ++i) {  // the last full count of 40 frames is all 25 ms frames
    faketicks += 25;
    gettime();
  }
  EXPECT_EQ(framerate, 40);
  // With a 20 ms minimum the step becomes 10, and the wait goes to newtime rather than to the real
  // tick count.
  frameminimum = 20;  // headless: every frame is one fixed step of the virtual clock
  gettime();
  EXPECT_EQ(deltatime, 10);
  EXPECT_EQ(waits.back(), newtime);
}

TEST_F(Display, PointerDrawnOnTheVisiblePageAndErasedFromTheOldOne) {
  open(640, 480, 16);
  // Set 0 with 135 glyphs of 3 x 4; 134 is the pointer, 135 the highlighted one.
  ktest::loadsets({ktest::testset(135, 3, 4)});
  // Both pages are cleared to 0x0101, so erasing the pointer can be checked against that colour.
  clearback(0x0101);
  flipscreens();
  clearback(0x0101);
  mousexp = 100, mouseyp = 50;
  windowabove = -1;
  mouseon();
  showmouse();
  // testset gives glyph 134 the pixel value 0x1000 + 134. The glyph is 3 pixels wide, so x = 103
  // keeps the page colour.
  EXPECT_EQ(surfacepixel(lpDDSPrimary, 100, 50), 0x1000u + 134);
  EXPECT_EQ(surfacepixel(lpDDSPrimary, 103, 50), 0x0101u);
  flipscreens();  // the page with the pointer becomes the back buffer
  mousexo = 100, mouseyo = 50;
  erasemouse();
  EXPECT_EQ(surfacepixel(lpDDSBack, 100, 50), 0x0101u);
  // Over a lit hover window the highlighted pointer shows; at the edge it is cut to the page.
  wintype[0] = 0x80;
  windowabove = 0;
  mousexp = 638, mouseyp = 478;
  showmouse();
  // Window 0 has type 0x80 and is the window under the pointer, so the highlighted glyph 135 is
  // chosen.
  EXPECT_EQ(mousegraph, 135);
  // At 638, 478 the 3 x 4 glyph reaches past the page, so only the part inside is drawn, down to
  // 639, 479.
  EXPECT_EQ(surfacepixel(lpDDSPrimary, 639, 479), 0x1000u + 135);
  mouseoff();
  windowabove = -1;
  freecharsets();
}
