// The display on a real X server, run by run_under_x.sh without a window manager
// and under one that ignores the standard full-screen request. Full screen must
// cover the whole display either way; the window must come back centred.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/display_sdl.h"
#include "platform/display_x11.h"
// Last: its macros (None, Bool, ...) would clash with the test framework.
#include <X11/Xlib.h>

namespace {

class X11Display : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under run_under_x.sh";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen_), 0);
    if (managed()) WaitForManager();
  }
  // A manager that is still starting would take the window over mid-test: wait
  // until it has put its own windows on the root.
  static void WaitForManager() {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    unsigned count = 0;
    for (int waited = 0; waited < 10000 && count == 0; waited += 50) {
      Window root, parent, *children = nullptr;
      if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count) && children) XFree(children);
      if (count == 0) SDL_Delay(50);
    }
    XCloseDisplay(dpy);
    ASSERT_GT(count, 0u) << "the window manager did not start";
  }
  void TearDown() override {
    platform::display_close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Lets the server and a manager act, the way a few frames of the game would.
  static void settle() {
    for (int i = 0; i < 20; ++i) {
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  }
  SDL_Rect real() {
    SDL_Rect r{};
    EXPECT_TRUE(platform::x11::real_geometry(platform::display_sdl_window(), r));
    return r;
  }
  // The server's geometry once it has the size asked for (a busy machine may
  // take its time), or whatever it has after twenty seconds.
  SDL_Rect real_when(int w, int h) {
    SDL_Rect r{};
    for (int waited = 0; waited < 20000; waited += 20) {
      SDL_PumpEvents();
      r = real();
      if (r.w == w && r.h == h) break;
      SDL_Delay(20);
    }
    settle();
    return real();
  }
  bool managed() const { return std::string(std::getenv("PLATFORM_TEST_WM") ? std::getenv("PLATFORM_TEST_WM") : "") != ""; }
  SDL_Rect screen_{};
};

TEST_F(X11Display, FullScreenCoversTheDisplayAndComesBack) {
  std::string err;
  ASSERT_TRUE(platform::display_open({"test", 512, 400, false, 1, false}, err)) << err;
  SDL_Rect w = real_when(512, 400);
  EXPECT_EQ(w.w, 512);
  EXPECT_EQ(w.h, 400);

  for (int round = 0; round < 2; ++round) {
    platform::display_set_mode(640, 480, true);
    w = real_when(screen_.w, screen_.h);
    EXPECT_EQ(w.x, screen_.x) << "round " << round;
    EXPECT_EQ(w.y, screen_.y) << "round " << round;
    EXPECT_EQ(w.w, screen_.w) << "round " << round;
    EXPECT_EQ(w.h, screen_.h) << "round " << round;
    // The 640 x 480 frame sits whole and centred in the covered display.
    SDL_Rect f = platform::display_frame_rect();
    EXPECT_EQ(f.w % 640, 0);
    EXPECT_EQ(f.w / 640, f.h / 480);
    EXPECT_EQ(f.x, (screen_.w - f.w) / 2);
    EXPECT_EQ(f.y, (screen_.h - f.h) / 2);
    EXPECT_TRUE(platform::display_fullscreen());
    // What is presented reaches the window: a white frame shows white in the middle of the screen.
    std::vector<uint8_t> white(640 * 480, 1);
    uint32_t pal[256] = {0, 0xFFFFFF};
    platform::display_present_indexed(white.data(), 640, 480, 640, pal);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, screen_.w, screen_.h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(SDL_RenderReadPixels(platform::display_sdl_renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch),
              0);
    const uint32_t* px = static_cast<const uint32_t*>(shot->pixels);
    EXPECT_EQ(px[(screen_.h / 2) * (shot->pitch / 4) + screen_.w / 2] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);  // letterbox
    SDL_FreeSurface(shot);

    platform::display_set_mode(512, 400, false);
    w = real_when(512, 400);
    EXPECT_EQ(w.w, 512) << "round " << round;
    EXPECT_EQ(w.h, 400) << "round " << round;
    EXPECT_FALSE(platform::display_fullscreen());
    // Centred on the display; a manager's decorations may shift it a little.
    const int slack = managed() ? 40 : 0;
    EXPECT_NEAR(w.x + w.w / 2, screen_.x + screen_.w / 2, slack + 1) << "round " << round;
    EXPECT_NEAR(w.y + w.h / 2, screen_.y + screen_.h / 2, slack + 1) << "round " << round;
  }
}

TEST_F(X11Display, WindowLargerThanTheDisplayIsScaledDownAndCentred) {
  std::string err;
  // Twice the display size was asked for: the scale gives way so the window fits.
  ASSERT_TRUE(platform::display_open({"test", screen_.w, screen_.h, false, 2, false}, err)) << err;
  settle();
  EXPECT_EQ(platform::display_scale(), 1);
  platform::display_set_mode(320, 240, false);
  SDL_Rect w = real_when(640, 480);
  EXPECT_EQ(platform::display_scale(), 2);
  EXPECT_EQ(w.w, 640);
  EXPECT_EQ(w.h, 480);
  const int slack = managed() ? 40 : 0;
  EXPECT_NEAR(w.x + w.w / 2, screen_.x + screen_.w / 2, slack + 1);
  EXPECT_NEAR(w.y + w.h / 2, screen_.y + screen_.h / 2, slack + 1);
}

}  // namespace
