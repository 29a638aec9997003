// The window layer: creation and setters, values and lighting, the click and
// key rules of buttons, hover, the kinds' drawing, and the dashboard.
#include <gtest/gtest.h>

#include <cstring>

#include "common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/print.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/setup.h"

using namespace kreelor;

namespace {

// Each test starts from a reset engine with an empty window list, the desktop forced to 640 x 480
// at 16 bits, cleared key, bounce and mouse state, time 0 and a 10 ms frame step, so the pixel,
// size and timing numbers below hold.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    ktest::resetengine();
    releasescreens();
    initwindows();
    // The override is written before initprimary, which must then succeed. TearDown puts the first
    // entry back to 0.
    desktopoverride[0] = 640, desktopoverride[1] = 480, desktopoverride[2] = 16;
    ASSERT_EQ(initprimary(1), 1) << ktest::onebox();
    std::memset(keybuffer, 0, sizeof keybuffer);
    std::memset(bouncebuffer, 0, sizeof bouncebuffer);
    mousepressed = mousebounce = 0;
    mouseflags = 0;
    kreelor::time = 0;
    deltatime = 10;
    // Set 0: font (glyphs 8 x 10), set 4: pictures (glyph i is 10 + i wide).
    std::vector<std::vector<uint8_t>> sets(6, ktest::testset(140, 8, 10));
    std::vector<kreelorart::Glyph> pics;
    for (int i = 1; i <= 40; ++i) {
      kreelorart::Glyph g;
      // Picture i is filled with 0x0100 + i, so a test can tell which picture a pixel came from.
      // For example, picture 20 is 30 wide and its pixels read 0x0114.
      g.width = (int16_t)(10 + i), g.height = 12, g.framew = g.width, g.frameh = 12;
      g.pixels.assign((size_t)g.width * 12, (uint16_t)(0x0100 + i));
      pics.push_back(g);
    }
    // Only set 4 is replaced by these pictures; the other five keep the generated 8 x 10 test set.
    sets[4] = kreelorart::encode_chr(pics);
    ktest::loadsets(sets);
    initsqrt();
    initobjects();
  }
  void TearDown() override {
    releasescreens();
    desktopoverride[0] = 0;
  }
  // Reads one pixel of window n's surface as 16 bits, matching the 16-bit mode SetUp asks for.
  uint16_t pixel(int n, int x, int y) { return (uint16_t)surfacepixel(ddsurface[n], x, y); }
};

}  // namespace

// Widths are rounded up to a multiple of 4 (30 -> 32, 5 -> 8), while a height of 10 stays 10. X
// positions are rounded down (23 -> 20). A window of type 0 gets WINNOOUTPUT.
TEST_F(Windows, AddWindowDefaultsAndSizeRules) {
  setdefaultback(10, 20, 30);
  const int n = addwindow(WINBUTTON | WINHOVER);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(currentwindow, 0);
  EXPECT_EQ(nowindows, 1);
  EXPECT_EQ(wintype[n], WINBUTTON | WINHOVER | WINLIT);
  EXPECT_EQ(winkey[n], 0x200);
  EXPECT_EQ(winwidth[n], 2);
  EXPECT_EQ(winxsize[n], 4);
  EXPECT_EQ(winbackground[n], defaultback);
  EXPECT_EQ(addwindow(0), 1);
  EXPECT_TRUE(wintype[1] & WINNOOUTPUT);
  setcurrent(0);
  setsize(5, 5);
  EXPECT_EQ(winxsize[0], 8);
  EXPECT_EQ(winysize[0], 8);
  EXPECT_NE(ddsurface[0], nullptr);
  setsize(30, 10);
  EXPECT_EQ(winxsize[0], 32);
  EXPECT_EQ(winysize[0], 10);
  setposition(23, 7);
  EXPECT_EQ(winxpos[0], 20);
  EXPECT_EQ(winypos[0], 7);
  setgraphic(5);
  EXPECT_EQ(winxsize[0], 16);  // picture 5 is 15 wide, rounded up to 16
  EXPECT_EQ(winysize[0], 12);
  settext("ABC");
  setsizetext(0);
  EXPECT_EQ(winxsize[0], 32);  // 3 x (8 + 2) = 30 -> 32
}

// setvalue lights the window, starts a 1024 timer and sets both 0x60 bits. setlightoff acts only
// once that timer is 0. setflashon does nothing while a blink is already running.
TEST_F(Windows, ValuesLightAndBlink) {
  const int n = addwindow(WINVALUE);
  setsize(160, 20);
  wintype[n] &= ~WINLIT;
  setvalue(n, 5);
  EXPECT_TRUE(wintype[n] & WINLIT);
  EXPECT_EQ(wintimer[n], 1024);
  EXPECT_EQ(wintype[n] & 0x60, 0x60);
  setlightoff(n);  // timer still running: stays lit
  EXPECT_TRUE(wintype[n] & WINLIT);
  wintimer[n] = 0;
  setlightoff(n);
  EXPECT_FALSE(wintype[n] & WINLIT);
  setflashon(n);
  EXPECT_EQ(wintime[n], 256);
  wintime[n] = 100;
  setflashon(n);  // already blinking: nothing
  EXPECT_EQ(wintime[n], 100);
  // Fast blink (16 ms) while wintime lasts, then 64 ms phases.
  wintime[n] = 0;
  // With wintime spent, 64 falls in an odd 64 ms phase and is lit, and 128 in an even one and is
  // dark.
  kreelor::time = 64;
  setwindowon(n);
  EXPECT_TRUE(wintype[n] & WINLIT);
  kreelor::time = 128;
  setwindowon(n);
  EXPECT_FALSE(wintype[n] & WINLIT);
  setflashoff(n);
  EXPECT_FALSE(wintype[n] & WINFLASH);
  EXPECT_TRUE(wintype[n] & WINLIT);
  storevalue(n, 9);
  EXPECT_EQ(winvalue[n], 9);
}

// winpress acts as a small state machine: 0 means not yet seen released, 1 means armed, 2 means
// pressed. A click key (0x400 plus a key index) fires only on the release that follows 1 -> 2, so
// a press held from before the button appeared never fires.
TEST_F(Windows, ClickButtonActivatesOnReleaseOnlyAfterBeingSeenIdle) {
  const int n = addwindow(WINBUTTON | WINHOVER | WINHOVERLIT);
  setposition(100, 100);
  setsize(200, 30);
  setkey(0x400 | 57);  // click on Space
  keybuffer[57] = 1;   // held before the button appeared
  EXPECT_EQ(checkwindow(n), 0);
  EXPECT_EQ(winpress[n], 0);
  EXPECT_EQ(checkwindow(n), 0);
  keybuffer[57] = 0;  // let go of the old press: armed
  EXPECT_EQ(checkwindow(n), 0);
  EXPECT_EQ(winpress[n], 1);
  keybuffer[57] = 1;
  EXPECT_EQ(checkwindow(n), 0);
  EXPECT_EQ(winpress[n], 2);
  keybuffer[57] = 0;
  EXPECT_EQ(checkwindow(n), 1);
  EXPECT_EQ(winpress[n], 0);
  // Escape acts on a button whose key is 0x401.
  const int esc = addwindow(WINBUTTON);
  setsize(100, 20);
  setkey(0x401);
  int fired = 0;
  // Traced: idle arms it (1), down presses it (2), down holds it, up fires once and resets to 0,
  // and idle re-arms it without firing. The total is 1.
  const int held[] = {0, 1, 1, 0, 0};
  for (int h : held) keybuffer[1] = (uint8_t)h, fired += checkwindow(esc);
  EXPECT_EQ(fired, 1);
  // The mouse button counts only on the hover window.
  mouseflags = 1;
  mousexp = 150, mouseyp = 110;
  checkmouse();
  EXPECT_EQ(windowabove, n);
  winpress[n] = 1;
  mousepressed = 1;
  EXPECT_EQ(checkwindow(n), 0);
  EXPECT_EQ(winpress[n], 2);
  EXPECT_EQ(checkwindow(esc), 0);
  EXPECT_EQ(winpress[esc], 1);  // not the hover window: stays armed
  mousepressed = 0;
  EXPECT_EQ(checkwindow(n), 1);
  // Windows below startwindow never activate.
  startwindow = 1;
  winpress[n] = 2;
  EXPECT_EQ(checkwindow(n), 0);
}

// A hold key (0x800) fires on every frame the key is down and gives nothing on release. A default
// key (0x200) fires only on the frame it goes down.
TEST_F(Windows, HoldAndDefaultModes) {
  const int hold = addwindow(WINBUTTON);
  setsize(50, 20);
  setkey(0x800 | 30);
  keybuffer[30] = 1;
  EXPECT_EQ(checkwindow(hold), 1);
  EXPECT_EQ(checkwindow(hold), 1);
  EXPECT_EQ(winpress[hold], 2);
  keybuffer[30] = 0;
  EXPECT_EQ(checkwindow(hold), 0);
  EXPECT_EQ(winpress[hold], 0);
  const int def = addwindow(WINBUTTON | WINHOVER);
  setposition(0, 100);
  setsize(50, 20);
  setkey(0x200 | 31);
  keybuffer[31] = 1;
  EXPECT_EQ(checkwindow(def), 1);  // the frame the key goes down
  EXPECT_EQ(checkwindow(def), 0);
  keybuffer[31] = 0;
  EXPECT_EQ(checkwindow(def), 0);
  // Enter on the hover window toggles and fires every second frame.
  mouseflags = 1, mousexp = 10, mouseyp = 110;
  checkmouse();
  ASSERT_EQ(windowabove, def);
  keybuffer[28] = 1;
  int fired = 0;
  // Key index 28 held on the hover window alternates the state on each check, so 6 frames fire 3
  // times.
  for (int f = 0; f < 6; ++f) fired += checkwindow(def);
  EXPECT_EQ(fired, 3);
}

TEST_F(Windows, HoverLightsOnlyTheWindowUnderThePointer) {
  const int a = addwindow(WINBUTTON | WINHOVER | WINHOVERLIT);
  setposition(0, 0);
  setsize(100, 40);
  const int b = addwindow(WINBUTTON | WINHOVER | WINHOVERLIT);
  setposition(0, 40);
  setsize(100, 40);
  mouseflags = 1;
  // Edges count as inside, so the point lies in both windows and the later window, b, becomes
  // windowabove.
  mousexp = 100, mouseyp = 40;  // the shared edge: both contain it, the last wins
  checkmouse();
  EXPECT_EQ(windowabove, b);
  EXPECT_TRUE(wintype[b] & WINLIT);
  mousexp = 300;
  checkmouse();
  EXPECT_EQ(windowabove, -1);
  EXPECT_FALSE(wintype[a] & WINLIT);
  EXPECT_FALSE(wintype[b] & WINLIT);
  mouseflags = 0;  // pointer off: nothing hovers
  mousexp = 10, mouseyp = 10;
  checkmouse();
  EXPECT_EQ(windowabove, -1);
  // setmouse puts the pointer 20 in from the right and 16 up from the bottom of the window: (0 +
  // 100 - 20, 0 + 40 - 16).
  setmouse(a);
  EXPECT_EQ(mousexp, 100 - 20);
  EXPECT_EQ(mouseyp, 40 - 16);
}

// The gauge shows value / 256 of the picture's width, capped at the whole picture. 256 fills
// columns 0..29, 1000 stops at 29, 128 fills 0..14, and 0 fills nothing.
TEST_F(Windows, GaugeAndIconCounts) {
  const int g = addwindow(WINGAUGE);
  setgraphic(20);  // 30 wide
  const int keyv = 0x0100 + 20;
  setvalue(g, 256);
  EXPECT_EQ(pixel(g, 29, 5), keyv);
  setvalue(g, 1000);  // never more than the picture
  EXPECT_EQ(pixel(g, 29, 5), keyv);
  EXPECT_EQ(pixel(g, 30, 5), 0);
  setvalue(g, 128);
  EXPECT_EQ(pixel(g, 14, 5), keyv);
  EXPECT_EQ(pixel(g, 15, 5), 0);
  setvalue(g, 0);
  EXPECT_EQ(pixel(g, 0, 5), 0);
  // The icon window draws one 27-wide picture per unit of value, limited to the four that fit. A
  // value of 2 lights the icon at x 27 but leaves the one at x 54 dark.
  const int lives = addwindow(WINICONS);
  wingraph[lives] = 17;  // 27 wide
  setsize(4 * 27, 12);
  setvalue(lives, 9);
  int icons = 0;
  for (int x = 0; x < winxsize[lives]; x += 27) icons += pixel(lives, x + 1, 5) != 0;
  EXPECT_EQ(icons, 4);
  setvalue(lives, 2);
  EXPECT_NE(pixel(lives, 28, 5), 0);
  EXPECT_EQ(pixel(lives, 55, 5), 0);
}

TEST_F(Windows, ButtonBevelInBothFormats) {
  // The same expectations run in 565 and 555 modes, because remapcolor builds each colour in
  // whichever format the rebuilt screens use.
  for (int format = 0; format < 2; ++format) {
    releasescreens();
    initwindows();
    desktopoverride[2] = 16;
    rgb555mode = format == 1;
    ASSERT_EQ(initprimary(1), 1);
    const int n = addwindow(WINPANEL);
    setsize(40, 20);
    setwindowon(n);
    EXPECT_EQ(pixel(n, 20, 10), remapcolor(20, 85, 15));
    EXPECT_EQ(pixel(n, 20, 0), remapcolor(34, 146, 25));
    EXPECT_EQ(pixel(n, 20, 19), remapcolor(7, 33, 5));
    EXPECT_EQ(pixel(n, 0, 10), remapcolor(26, 113, 19));
    EXPECT_EQ(pixel(n, 39, 10), remapcolor(1, 6, 1));
    // Pressed (winpress 2), the face darkens and the top edge takes the bottom edge's dark colour.
    winpress[n] = 2;
    setwindowon(n);
    EXPECT_EQ(pixel(n, 20, 10), remapcolor(17, 74, 13));
    EXPECT_EQ(pixel(n, 20, 0), remapcolor(7, 33, 5));
    wintype[n] &= ~WINLIT;
    winpress[n] = 0;
    setwindowon(n);
    EXPECT_EQ(pixel(n, 20, 10), remapcolor(10, 42, 7));  // every colour halved
  }
  // Restored so that later tests use the default format.
  rgb555mode = false;
}

TEST_F(Windows, SliderShowsItsLevel) {
  const int n = addwindow(WINSLIDER);
  setsize(480, 30);
  settext("MUSIC");
  // Counts the 16 segments (15 apart, from x 200) that show the lit colour: 0x1000 + 94 for the
  // first 13 and + 95 for the last 3.
  auto litsegments = [&] {
    int lit = 0;
    for (int i = 0; i < 16; ++i) lit += pixel(n, 200 + 15 * i + 3, 12) == 0x1000 + (i < 13 ? 94 : 95);
    return lit;
  };
  setvalue(n, 128);
  EXPECT_EQ(litsegments(), 0);
  setvalue(n, 256);
  EXPECT_EQ(litsegments(), 16);
  // Segments light only above 128: (192 - 128) x 16 / 128 = 8.
  setvalue(n, 192);
  EXPECT_EQ(litsegments(), 8);
}

TEST_F(Windows, SlideMovesTheOffsetsToTheDestination) {
  const int n = addwindow(WINSCROLL);
  // The first 10 ms step moves a tenth of the way (200 -> 20, -100 -> -10). The next steps end
  // exactly on the destination, with winframes at 0.
  winframes[n] = 100, winxdest[n] = 200, winydest[n] = -100;
  deltatime = 10;
  movewindow(n);
  EXPECT_EQ(winxoff[n], 20);
  EXPECT_EQ(winyoff[n], -10);
  for (int k = 0; k < 20; ++k) movewindow(n);
  EXPECT_EQ(winxoff[n], 200);
  EXPECT_EQ(winyoff[n], -100);
  EXPECT_EQ(winframes[n], 0);
}

TEST_F(Windows, DashboardLayout) {
  // setup builds the dashboard in a fixed order, so each window's index and place can be checked
  // directly.
  setup();
  EXPECT_EQ(backwindow, 0);
  EXPECT_EQ(mainwindow, 1);
  EXPECT_EQ(wintype[backwindow] & 31, 2);
  EXPECT_TRUE(wintype[backwindow] & WINNOOUTPUT);
  EXPECT_TRUE(wintype[backwindow] & WINSYSMEM);
  EXPECT_EQ(winxsize[mainwindow], 640);
  EXPECT_EQ(winysize[mainwindow], 340);
  EXPECT_EQ(winypos[mainwindow], 82);
  EXPECT_EQ(winbackground[mainwindow], backwindow);
  EXPECT_EQ(winxscale[mainwindow], 68);
  EXPECT_EQ(winyscale[mainwindow], 128);
  EXPECT_EQ(wingraph[mainwindow + 1], 14);
  EXPECT_EQ(winxpos[mainwindow + 2], 24);
  EXPECT_TRUE(wintype[mainwindow + 4] & WINLIT);
  EXPECT_EQ(liveswindow, mainwindow + 5);
  EXPECT_EQ(winxsize[liveswindow], 4 * 27 + 0);  // picture 17 is 27 wide, 108 rounded to 4
  EXPECT_EQ(winxpos[liveswindow], 404);           // 405 rounded down to a multiple of 4
  EXPECT_EQ(shieldwindow, mainwindow + 6);
  EXPECT_EQ(wintype[shieldwindow + 1] & 31, 21);
  EXPECT_EQ(winxpos[shieldwindow + 1], 196);
  EXPECT_EQ(missilewindow, mainwindow + 8);
  EXPECT_EQ(winxpos[missilewindow + 1], 464);
  EXPECT_EQ(sparkwindow, missilewindow + 2);
  EXPECT_EQ(wintype[sparkwindow] & 31, 22);
  EXPECT_TRUE(wintype[sparkwindow] & WINNOOUTPUT);
  EXPECT_EQ(winxsize[sparkwindow], 128);
  // Redrawing the view leaves the setters' window alone.
  setcurrent(mainwindow + 2);
  setwindowon(mainwindow);
  EXPECT_EQ(currentwindow, mainwindow + 2);
  // The view renders through the current window's ratios.
  setcurrent(mainwindow);
  // The centre is half the view: 640 / 2 and 340 / 2.
  EXPECT_EQ(xcentre, 320);
  EXPECT_EQ(ycentre, 170);
  EXPECT_EQ(windowxs, 640);
}
