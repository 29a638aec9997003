// Keyboard table, buffered mouse and joystick, fed by platform events.
#include <gtest/gtest.h>

#include <utility>

#include "common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/mouse.h"
#include "platform/events.h"

using namespace kreelor;
using platform::Event;
using platform::EventType;
using platform::Key;

namespace {
// Each of these is read by one of the fake joystick functions that SetUp installs. A test sets
// sticks, axes or buttons to control what readjoystick and initinput see.
int sticks = 0;
int axes[2] = {0, 0};
bool buttons[3] = {false, false, false};

// SetUp puts fakes in place of the three joystick hooks and clears all the input globals. It then
// starts input with no stick, so every test begins with a device list that holds only the
// keyboard.
struct Input : ::testing::Test {
  // These hold the real hooks so that TearDown can put them back and later tests get the real ones
  // again.
  int (*keepcount)() = nullptr;
  int (*keepaxis)(int, int) = nullptr;
  bool (*keepbutton)(int, int) = nullptr;
  void SetUp() override {
    ktest::resetengine();
    // The real hooks are saved before the fakes replace them. Doing it in the other order would
    // keep the fakes.
    keepcount = joystickcount, keepaxis = joystickaxis, keepbutton = joystickbutton;
    joystickcount = [] { return sticks; };
    // Only the low bit of the axis index picks an entry, so any axis number stays inside the
    // two-element array. The stick number is ignored.
    joystickaxis = [](int, int a) { return axes[a & 1]; };
    // Buttons 3 and up always read as up, which keeps the lookup inside the three-element array.
    joystickbutton = [](int, int b) { return b < 3 && buttons[b]; };
    // The state is reset on every run because these globals outlive each test.
    sticks = 0;
    axes[0] = axes[1] = 0;
    buttons[0] = buttons[1] = buttons[2] = false;
    systemswapbuttons = false;
    inputfocus = true;
    joyxpos1 = joyypos1 = joystickbuttons = joystickbounce = joystickrelease = joystickreleased = 0;
    // ASSERT stops the test at once if start-up fails. With sticks at 0 the keyboard is the only
    // device found.
    ASSERT_EQ(initinput(0, 0), 1);
  }
  void TearDown() override {
    // No swap left on for the tests that run next (a new mouse device starts
    // with no button held).
    releasedevices();
    systemswapbuttons = false;
    joystickcount = keepcount, joystickaxis = keepaxis, joystickbutton = keepbutton;
  }
  // The helper goes through inputevent, as a platform event would. The key only shows in keybuffer
  // after the next readkeyboard.
  static void key(Key k, bool down) {
    Event e;
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    e.key = k;
    inputevent(e);
  }
  // The move is relative and is applied at the next readmouse.
  static void move(int dx, int dy) {
    Event e;
    e.type = EventType::MouseMove;
    e.dx = dx, e.dy = dy;
    inputevent(e);
  }
  static void button(uint8_t b, bool down) {
    Event e;
    e.type = down ? EventType::MouseDown : EventType::MouseUp;
    e.button = b;
    inputevent(e);
  }
};
// These are the DirectInput scan codes that dik_of returns for Escape and the left arrow. They
// index keybuffer and the key queries.
const int ESC = 1, LEFT = 0xCB;
}  // namespace

TEST_F(Input, DeviceListAndScanCodes) {
  EXPECT_EQ(totaldevices, 1);
  EXPECT_EQ(founddevices[0]->kind, DEVKEYBOARD);
  EXPECT_EQ(joystick, 0);
  EXPECT_EQ(platform::dik_of(Key::Escape), ESC);
  EXPECT_EQ(platform::dik_of(Key::Left), LEFT);
}

// A press and its release queued before one readkeyboard leave the key up. No query reports the
// press.
TEST_F(Input, PressAndReleaseInOneFrameLeavesNothing) {
  key(Key::Escape, true);
  key(Key::Escape, false);
  readkeyboard();
  EXPECT_EQ(keybuffer[ESC], 0);
  EXPECT_EQ(checkkey(ESC), 0);
  EXPECT_EQ(releasekey(ESC), 0);
  EXPECT_EQ(bouncekey(ESC), 0);
}

// Trace for releasekey: 1 on the first query after the press, 0 while the key is held, 2 on the
// first query after the release, then 0 again. bouncekey reports a press once. It fires again only
// for a press that follows a query which saw the key up.
TEST_F(Input, ReleaseAndBounceQueries) {
  key(Key::Left, true);
  readkeyboard();
  std::vector<int> rel, bounce;
  for (int frame = 0; frame < 3; ++frame) {
    readkeyboard();
    rel.push_back(releasekey(LEFT));
    bounce.push_back(bouncekey(LEFT));
  }
  key(Key::Left, false);
  for (int frame = 0; frame < 2; ++frame) {
    readkeyboard();
    rel.push_back(releasekey(LEFT));
    bounce.push_back(bouncekey(LEFT));
  }
  EXPECT_EQ(rel, (std::vector<int>{1, 0, 0, 2, 0}));
  EXPECT_EQ(bounce, (std::vector<int>{1, 0, 0, 0, 0}));
  key(Key::Left, true);
  readkeyboard();
  EXPECT_EQ(bouncekey(LEFT), 1);  // again after a query saw it up
  // 300 is outside the 256 scan codes, and checkkey gives 0 for it.
  EXPECT_EQ(checkkey(300), 0);
}

// Events are dropped while the focus is lost. The first readkeyboard after FocusGained only
// re-acquires the device. Only presses queued after that read count, so two frames pass before the
// key shows.
TEST_F(Input, FocusLossDropsEventsAndReacquires) {
  key(Key::Left, true);
  Event lost;
  lost.type = EventType::FocusLost;
  inputevent(lost);
  readkeyboard();  // lost: re-acquire fails without the focus
  EXPECT_EQ(keybuffer[LEFT], 0);
  Event got;
  got.type = EventType::FocusGained;
  inputevent(got);
  key(Key::Left, true);  // not acquired yet: dropped
  readkeyboard();        // re-acquires, no events this frame
  EXPECT_EQ(keybuffer[LEFT], 0);
  key(Key::Left, true);
  readkeyboard();
  EXPECT_EQ(keybuffer[LEFT], 1);
}

// The 40 events are queued with no read. The device count stops at DEVICEBUFFER, and the extra
// events are not counted.
TEST_F(Input, KeyboardBufferHoldsThirtyTwoEvents) {
  for (int i = 0; i < 40; ++i) key(i % 2 ? Key::A : Key::B, true);
  didevice_t* k = founddevices[0];
  EXPECT_EQ(k->count, DEVICEBUFFER);
}

// The pointer starts at the centre of 640 x 480. Bit 0 of mouseflags is cleared at start and set
// by mouseon. mouseoff undoes it so the pointer is hidden again.
TEST_F(Input, MouseStartsCentredAndHidden) {
  EXPECT_EQ(mousexp, 320);
  EXPECT_EQ(mouseyp, 240);
  EXPECT_EQ(mouseflags & 1, 0);
  mouseon();
  EXPECT_EQ(mouseflags & 1, 1);
  mouseoff();
}

// Trace: x 320 - 1000 is held at 0, but mousedx keeps the raw -1000. mousexo holds the x before
// the read, 320. Then 0 + 2000 and 245 + 1000 are held at 635 and 475. A read with no events gives
// a mousedx of 0.
TEST_F(Input, MouseLimitsAndMovement) {
  move(-1000, 5);
  EXPECT_EQ(readmouse(), 1);
  EXPECT_EQ(mousexp, 0);
  EXPECT_EQ(mousedx, -1000);
  EXPECT_EQ(mouseyp, 245);
  EXPECT_EQ(mousexo, 320);
  move(2000, 1000);
  readmouse();
  EXPECT_EQ(mousexp, 635);
  EXPECT_EQ(mouseyp, 475);
  EXPECT_EQ(mousexo, 0);
  readmouse();
  EXPECT_EQ(mousedx, 0);
}

// Left is bit 1 and right is bit 2. mousebounce holds only the buttons seen newly down at a read.
// A release and a new press within one frame never leave the button seen as up, so there is no
// bounce.
TEST_F(Input, ButtonSetsAndBounce) {
  button(platform::MouseLeft, true);
  readmouse();
  EXPECT_EQ(mousebuttons, 1);
  EXPECT_EQ(mousepressed, 1);
  EXPECT_EQ(mouserelease, 1);
  EXPECT_EQ(mousebounce, 1);
  button(platform::MouseLeft, false);
  button(platform::MouseLeft, true);
  readmouse();  // pressed again in the next frame: no bounce
  EXPECT_EQ(mousebuttons, 1);
  EXPECT_EQ(mousebounce, 0);
  button(platform::MouseLeft, false);
  readmouse();
  EXPECT_EQ(mousebuttons, 0);
  EXPECT_EQ(mousepressed, 0);
  EXPECT_EQ(mouserelease, 1);
  EXPECT_EQ(mousereleased, 1);
  button(platform::MouseRight, true);
  readmouse();
  EXPECT_EQ(mousebounce, 2);
}

TEST_F(Input, SwappedButtons) {
  // SetUp has already started input. The devices are released so that initinput runs again with
  // the swap set.
  releasedevices();
  systemswapbuttons = true;
  ASSERT_EQ(initinput(0, 0), 1);
  EXPECT_EQ(mousebutton1, 2);
  EXPECT_EQ(mousebutton2, 1);
  button(platform::MouseLeft, true);
  readmouse();
  EXPECT_EQ(mousebuttons, 2);
  button(platform::MouseRight, true);
  readmouse();
  EXPECT_EQ(mousebuttons, 1);
}

// With no stick, every call returns 0 and leaves the position and buttons at zero.
TEST_F(Input, NoJoystick) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(readjoystick(), 0);
  EXPECT_EQ(joyxpos1, 0);
  EXPECT_EQ(joystickbuttons, 0);
}

// The raw range of -32768 to 32767 maps to about ±16384, with values up to about 6553 in size read
// as 0. Worked example: 19660 gives (19660 - 6553) * 16384 / (32767 - 6553), which is about 8192.
// EXPECT_NEAR allows a difference of 1 for rounding.
TEST_F(Input, JoystickRangeDeadZoneAndButtons) {
  releasedevices();
  sticks = 1;
  ASSERT_EQ(initinput(0, 0), 1);
  ASSERT_EQ(totaldevices, 2);
  EXPECT_EQ(joystick, 1);
  EXPECT_EQ(founddevices[1]->kind, DEVJOYSTICK);
  struct Case {
    int raw, expect;
  } cases[] = {{0, 0}, {6000, 0}, {-6553, 0}, {32767, 16384}, {-32768, -16384}, {19660, 8191}};
  for (auto& c : cases) {
    axes[0] = c.raw;
    EXPECT_EQ(readjoystick(), 1);
    EXPECT_NEAR(joyxpos1, c.expect, 1) << c.raw;
  }
  // With no button held, joystickreleased reads 1.
  readjoystick();
  EXPECT_EQ(joystickreleased, 1);
  // Button index 1 is bit 2 in joystickbuttons. Bounce and release report the press for one read
  // only, and release reports the let-go for one read.
  buttons[1] = true;
  readjoystick();
  EXPECT_EQ(joystickbuttons, 2);
  EXPECT_EQ(joystickbounce, 2);
  EXPECT_EQ(joystickrelease, 1);
  readjoystick();
  EXPECT_EQ(joystickbounce, 0);
  EXPECT_EQ(joystickrelease, 0);
  buttons[1] = false;
  readjoystick();
  EXPECT_EQ(joystickrelease, 1);
  EXPECT_EQ(joystickbuttons, 0);
}

TEST_F(Input, SetupFailuresShowTheirMessagesAndStopStartUp) {
  // seen is static because the lambda stored in messagebox is a plain function pointer and cannot
  // capture.
  static std::vector<std::string> seen;
  auto keep = messagebox;
  messagebox = [](const char*, const char* t, uint32_t) { seen.push_back(t); };
  const std::string note = "\n\nThis Program Requires DirectX 7 Or Higher";
  struct Case {
    const char* step;
    bool keyboard;  // a keyboard step is followed by "Error Initializing Keyboard"
  } cases[] = {{"Error Initializing Direct Input", false},
               {"Error Initializing Keyboard", true},
               {"Error Setting Keyboard Data Format", true},
               {"Error Setting Keyboard Cooperative Level", true},
               {"Error Setting Keyboard Buffer Size", true},
               {"Error getting Keyboard Device Info", true},
               {"Error Creating Direct Input Interface", false},
               {"Error Creating Interface To The Mouse", false},
               {"Error Setting Mouse Data Format", false},
               {"Error Setting Mouse Cooperative Level", false},
               {"Error Creating Mouse Event", false},
               {"Error Setting Mouse Event", false},
               {"Error Setting Mouse Data Buffer", false},
               {"Error Setting Buffer Property", false}};
  for (auto& c : cases) {
    seen.clear();
    releasedevices();
    // inputfailat names the step that is to fail. initinput then shows that step's message with
    // the DirectX note and returns 0.
    inputfailat = c.step;
    EXPECT_EQ(initinput(0, 0), 0) << c.step;
    // The same box twice in a row is shown once.
    const bool second = c.keyboard && std::string(c.step) != "Error Initializing Keyboard";
    ASSERT_EQ(seen.size(), second ? 2u : 1u) << c.step;
    EXPECT_EQ(seen[0], c.step + note);
    if (second) {
      EXPECT_EQ(seen[1], "Error Initializing Keyboard" + note);
    }
  }
  // Clearing the failure point and restoring messagebox lets later tests start input normally.
  inputfailat = nullptr;
  messagebox = keep;
}

// A script's "move X Y" puts the pointer on screen point (X, Y), whatever the
// relative mouse did before and however many moves come in one frame.
TEST_F(Input, ScriptedMovesGoToTheirPoint) {
  // A scripted move carries an absolute point in x and y. The dx and dy of 9999 check that they
  // are ignored.
  auto to = [](int x, int y) {
    Event e;
    e.type = EventType::MouseMove;
    e.scripted = true;
    e.x = x, e.y = y;
    e.dx = 9999, e.dy = 9999;  // the script's own step is not what counts
    inputevent(e);
  };
  to(100, 50);
  readmouse();
  EXPECT_EQ(mousexp, 100);
  EXPECT_EQ(mouseyp, 50);
  // The pointer started at 320, so the move to 100 reads as a step of 100 - 320 = -220.
  EXPECT_EQ(mousedx, -220);
  move(7, 3);  // the real mouse moves it on
  readmouse();
  EXPECT_EQ(mousexp, 107);
  to(600, 400);
  to(20, 30);  // two moves in one frame: the last one wins
  readmouse();
  EXPECT_EQ(mousexp, 20);
  EXPECT_EQ(mouseyp, 30);
  to(1000, -5);  // off screen: held at the limits like any movement
  readmouse();
  EXPECT_EQ(mousexp, 635);
  EXPECT_EQ(mouseyp, 0);
  to(635, 0);
  readmouse();
  // A move to the point the pointer is already on gives a step of 0.
  EXPECT_EQ(mousedx, 0);
}

// A gamepad's buttons stand for the game's keys in play and for the menus' keys
// while the menus are up; its stick (20% dead zone) or d-pad gives the steering
// axis; with no pad or no focus nothing is held.
TEST_F(Input, GamepadButtonsStandForKeysAndTheStickSteers) {
  // These are static so the captureless lambdas below can reach them.
  static int pressed = -1, stick = 0, pads = 1;
  // The real gamepad hooks are saved here and restored near the end of the test.
  const auto keepcount = gamepadcount;
  const auto keepbutton = gamepadbutton;
  const auto keepaxis = gamepadaxis;
  gamepadcount = [] { return pads; };
  gamepadbutton = [](int, int b) { return b == pressed; };
  // Only the left stick's x axis returns the test value. Every other axis reads 0.
  gamepadaxis = [](int, int a) { return a == (int)platform::PadAxis::LeftX ? stick : 0; };
  using platform::PadButton;
  // A menu value of 0 means play and 1 means the menus are up. The same button holds a different
  // scan code in each, for example A gives 0x1D in play and 0x1C in the menus.
  struct Case {
    int menu;
    PadButton button;
    int key;  // scan code held
  } cases[] = {{0, PadButton::A, 0x1D},        {0, PadButton::B, 0x39},         {0, PadButton::Start, 0x01},
               {1, PadButton::A, 0x1C},        {1, PadButton::B, 0x01},         {1, PadButton::Start, 0x01},
               {1, PadButton::DpadUp, 0xC8},   {1, PadButton::DpadDown, 0xD0}, {1, PadButton::DpadLeft, 0xCB},
               {1, PadButton::DpadRight, 0xCD}};
  for (const Case& c : cases) {
    padmenu = c.menu;
    pressed = (int)c.button;
    ASSERT_EQ(readgamepad(), 1);
    // All 256 codes are checked, so the button must hold exactly its one key and nothing else.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(checkkey(k) != 0, k == c.key) << (int)c.button << " key " << k;
    EXPECT_EQ(bouncekey(c.key), 1);
    pressed = -1;
    readgamepad();
    EXPECT_EQ(checkkey(c.key), 0);
    EXPECT_EQ(bouncekey(c.key), 0);
  }
  padmenu = 0;
  pressed = (int)PadButton::DpadLeft;  // in play the d-pad steers, and is no arrow key
  readgamepad();
  EXPECT_EQ(padxpos, -16384);
  EXPECT_EQ(checkkey(0xCB), 0);
  pressed = -1;
  // The pad uses the same dead zone and ends of the range as the joystick.
  for (auto [raw, want] : {std::pair{0, 0}, {6000, 0}, {-6553, 0}, {32767, 16384}, {-32768, -16384}}) {
    stick = raw;
    readgamepad();
    EXPECT_EQ(padxpos, want) << raw;
  }
  // At 20000 the stick is past the dead zone but short of full, so the value lies strictly between
  // 0 and 16384.
  stick = 20000;
  readgamepad();
  EXPECT_GT(padxpos, 0);
  EXPECT_LT(padxpos, 16384);
  // A press is seen once by padbounce.
  pressed = (int)PadButton::Y;
  readgamepad();
  EXPECT_EQ(padbounce, PADY);
  readgamepad();
  EXPECT_EQ(padbounce, 0);
  EXPECT_EQ(padbuttons, PADY);
  // Without focus the read returns 0 and clears both the buttons and the axis.
  inputfocus = false;
  EXPECT_EQ(readgamepad(), 0);
  EXPECT_EQ(padbuttons, 0);
  EXPECT_EQ(padxpos, 0);
  inputfocus = true;
  pads = 0;
  EXPECT_EQ(readgamepad(), 0);
  EXPECT_EQ(padbuttons, 0);
  pads = 1;
  // The real hooks go back before the last read, so no fake press remains held after the test.
  gamepadcount = keepcount, gamepadbutton = keepbutton, gamepadaxis = keepaxis;
  padmenu = 0;
  readgamepad();
}
