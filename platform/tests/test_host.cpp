// The headless backend driven as a game would drive it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"

using namespace platform;

namespace {

// Each run gets a fresh temporary directory holding the script as in.txt. The constructor builds
// the command line "game --headless --input DIR/in.txt" plus any extra options, then parses and
// inits. The destructor calls shutdown() before deleting the directory. frame() is the per-frame
// call a game makes.
struct HeadlessRun {
  std::string dir;
  explicit HeadlessRun(const std::string& script, std::vector<std::string> extra = {}) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. The trailing
    // "/" lets file names be appended directly.
    char tmpl[] = "/tmp/platform-host-XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    std::ofstream(dir + "in.txt") << script;
    std::vector<std::string> args = {"game", "--headless", "--input", dir + "in.txt"};
    for (auto& e : extra) args.push_back(e);
    std::vector<const char*> argv;
    // argv points into the strings held by args, so args must stay alive until parse_options has
    // run.
    for (auto& a : args) argv.push_back(a.c_str());
    Options o;
    std::string err;
    EXPECT_TRUE(parse_options(int(argv.size()), argv.data(), o, err)) << err;
    EXPECT_TRUE(init(o, err)) << err;
  }
  ~HeadlessRun() {
    shutdown();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::vector<Event> frame() {
    begin_frame();
    std::vector<Event> got;
    // Drains every event queued for the frame that begin_frame just started. An empty vector means
    // the script has nothing for that frame.
    for (Event e; poll_event(e);) got.push_back(e);
    return got;
  }
};

}  // namespace

// The first frame() call is frame 1, so nothing arrives there, and both frame-2 lines arrive
// together in file order. "key" queues a press and a release in the same frame, so Escape is no
// longer held afterwards. The scripted answer only takes effect once frame 4 has begun.
TEST(Headless, ScriptEventsArriveInTheirFrame) {
  HeadlessRun run("2 move 100 50\n2 down left\n4 key Escape\n4 answer yes\n");
  EXPECT_TRUE(run.frame().empty());  // frame 1
  auto f2 = run.frame();
  ASSERT_EQ(f2.size(), 2u);
  EXPECT_EQ(f2[0].type, EventType::MouseMove);
  EXPECT_EQ(f2[1].type, EventType::MouseDown);
  // The "down" line gives no position; x comes from the preceding move to 100,50.
  EXPECT_EQ(f2[1].x, 100);  // a scripted press happens where the pointer is
  EXPECT_EQ(mouse_buttons(), MouseLeft);
  int x, y;
  EXPECT_TRUE(pointer_position(x, y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_TRUE(run.frame().empty());  // frame 3
  EXPECT_EQ(message_box("Q", "before the answer", MsgButtons::YesNo), MsgResult::No);  // default is No
  auto f4 = run.frame();
  ASSERT_EQ(f4.size(), 2u);
  EXPECT_EQ(f4[0].type, EventType::KeyDown);
  EXPECT_EQ(f4[1].type, EventType::KeyUp);
  EXPECT_FALSE(key_down(Key::Escape));
  EXPECT_EQ(message_box("Q", "answered", MsgButtons::YesNo), MsgResult::Yes);
  EXPECT_EQ(frame_number(), 4);
}

// Pad lines in the script give one scripted gamepad at index 0, counted even before the first
// frame. An axis keeps its last value across frames. Frame 3 delivers its three lines as three
// events.
TEST(Headless, ScriptedGamepadEventsKeepThePadState) {
  HeadlessRun run("2 pad a down\n2 padaxis leftx -20000\n3 pad a up\n3 pad dpleft down\n3 padaxis righttrigger 32767\n");
  EXPECT_EQ(gamepad_count(), 1);
  EXPECT_EQ(joystick_count(), 0);  // a pad is not also a plain joystick
  EXPECT_TRUE(run.frame().empty());
  auto f2 = run.frame();
  ASSERT_EQ(f2.size(), 2u);
  EXPECT_EQ(f2[0].type, EventType::PadButtonDown);
  EXPECT_EQ(f2[0].joy, 0);
  EXPECT_EQ(PadButton(f2[0].button), PadButton::A);
  EXPECT_EQ(f2[1].type, EventType::PadAxis);
  EXPECT_EQ(PadAxis(f2[1].axis), PadAxis::LeftX);
  EXPECT_EQ(f2[1].value, -20000);
  EXPECT_TRUE(gamepad_button(0, PadButton::A));
  EXPECT_EQ(gamepad_axis(0, PadAxis::LeftX), -20000);
  // Index 1 is past the single pad and reads as released rather than failing.
  EXPECT_FALSE(gamepad_button(1, PadButton::A));
  auto f3 = run.frame();
  ASSERT_EQ(f3.size(), 3u);
  EXPECT_EQ(f3[0].type, EventType::PadButtonUp);
  EXPECT_FALSE(gamepad_button(0, PadButton::A));
  EXPECT_TRUE(gamepad_button(0, PadButton::DpadLeft));
  EXPECT_EQ(gamepad_axis(0, PadAxis::LeftX), -20000);  // held until moved
  EXPECT_EQ(gamepad_axis(0, PadAxis::RightTrigger), 32767);
  EXPECT_EQ(gamepad_name(0), "Scripted gamepad");
}

// A "joy" line alone yields a plain joystick and no gamepad, so pad queries on index 0 read
// released and 0.
TEST(Headless, NoGamepadWithoutPadEventsInTheScript) {
  HeadlessRun run("2 joy x 100\n");
  EXPECT_EQ(gamepad_count(), 0);
  EXPECT_EQ(joystick_count(), 1);
  EXPECT_FALSE(gamepad_button(0, PadButton::A));
  EXPECT_EQ(gamepad_axis(0, PadAxis::LeftX), 0);
}

// The virtual clock starts at 0 and moves only through wait_until and delay. time_of_day_ms starts
// at noon: 12*3600*1000 = 43,200,000, plus 133 here.
TEST(Headless, VirtualClockMovesOnlyWhenWaiting) {
  HeadlessRun run("");
  uint32_t t0 = ticks();
  EXPECT_EQ(t0, 0u);
  EXPECT_EQ(ticks(), t0);  // no real time leaks in
  wait_until(33);
  EXPECT_EQ(ticks(), 33u);
  wait_until(10);  // the past: nothing moves
  EXPECT_EQ(ticks(), 33u);
  delay(100);
  EXPECT_EQ(ticks(), 133u);
  EXPECT_EQ(time_of_day_ms(), 12u * 3600 * 1000 + 133);
}

// "--frames 3" makes end_frame return true only at frame 3. "--screenshot 2:PATH" saves what was
// presented during frame 2. Each frame fills all 32 pixels with palette index f, so frame 2 is
// entirely pal[2], green.
TEST(Headless, FramesEndTheRunAndScreenshotsCaptureThePresentedFrame) {
  char tmpl[] = "/tmp/platform-shot-XXXXXX";
  std::string d = std::string(mkdtemp(tmpl)) + "/";
  {
    HeadlessRun run("", {"--frames", "3", "--screenshot", "2:" + d + "two.png"});
    std::string err;
    ASSERT_TRUE(display_open({"t", 8, 4, false, 0, false}, err)) << err;
    uint32_t pal[256] = {};
    pal[1] = 0xFF0000;
    pal[2] = 0x00FF00;
    for (int f = 1; f <= 3; ++f) {
      run.frame();
      uint8_t px[8 * 4];
      std::fill(std::begin(px), std::end(px), uint8_t(f));  // frame 2 is all green
      // A pitch of 8 bytes is one row of 8 one-byte indices.
      display_present_indexed(px, 8, 4, 8, pal);
      EXPECT_EQ(end_frame(), f == 3);
    }
  }
  int w, h;
  std::vector<uint32_t> px;
  ASSERT_TRUE(read_png_rgb(d + "two.png", w, h, px));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(px[0], 0x00FF00u);
  std::system(("rm -rf '" + d + "'").c_str());
}

// Each 16-bit channel widens by repeating its top bits, so a full 5-bit 31 becomes 255, not 248.
// 0xF800 in 5-6-5 is all red. 0x03E0 in 5-5-5 is all green. The pitch of 4 is two 2-byte pixels.
TEST(Headless, SixteenBitFramesWidenToFullScale) {
  HeadlessRun run("");
  std::string err;
  ASSERT_TRUE(display_open({"t", 2, 1, false, 0, false}, err));
  uint16_t px565[2] = {0xFFFF, 0xF800};
  display_present_rgb16(px565, 2, 1, 4, PixelFormat::RGB565);
  int w, h;
  EXPECT_EQ(display_last_frame(w, h)[0], 0xFFFFFFu);
  EXPECT_EQ(display_last_frame(w, h)[1], 0xFF0000u);
  uint16_t px555[2] = {0x7FFF, 0x03E0};
  display_present_rgb16(px555, 2, 1, 4, PixelFormat::RGB555);
  EXPECT_EQ(display_last_frame(w, h)[0], 0xFFFFFFu);
  EXPECT_EQ(display_last_frame(w, h)[1], 0x00FF00u);
}

// The capture's length follows virtual time, not real time: 1500 ms of stereo 16-bit audio is
// rate*3/2 frames of 4 bytes each. At 22050 Hz that is 33075*4 = 132300 bytes.
TEST(Headless, AudioCaptureFollowsTheVirtualClock) {
  char tmpl[] = "/tmp/platform-audio-XXXXXX";
  std::string d = std::string(mkdtemp(tmpl)) + "/";
  {
    HeadlessRun run("", {"--audio-out", d + "a.wav"});
    wait_until(1000);
    wait_until(1500);
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(read_file(d + "a.wav", bytes));
  WavData wav;
  std::string err;
  ASSERT_TRUE(parse_wav(bytes.data(), bytes.size(), wav, err)) << err;
  EXPECT_EQ(wav.format.channels, 2);
  EXPECT_EQ(wav.format.bits, 16);
  EXPECT_EQ(wav.data.size(), size_t(wav.format.rate) * 3 / 2 * 4);  // 1.5 s of stereo 16-bit
  std::system(("rm -rf '" + d + "'").c_str());
}

// The slicing assumes make_wav's layout: a 12-byte RIFF header, a 24-byte "fmt " chunk at 12, and
// the data chunk from byte 36. Cutting at 8 loses the WAVE tag, cutting at 30 ends inside "fmt ",
// and cutting at 36 leaves no data chunk.
TEST(Wav, ChunksInAnyOrderAndFormatErrors) {
  WaveFormat f{11025, 1, 8};
  uint8_t data[5] = {128, 129, 130, 131, 132};
  std::vector<uint8_t> w = make_wav(f, data, 5);
  WavData out;
  std::string err;
  ASSERT_TRUE(parse_wav(w.data(), w.size(), out, err)) << err;
  EXPECT_EQ(out.format.rate, 11025);
  EXPECT_EQ(out.data.size(), 5u);
  // "data" before "fmt ".
  std::vector<uint8_t> swapped(w.begin(), w.begin() + 12);
  swapped.insert(swapped.end(), w.begin() + 36, w.end());
  swapped.insert(swapped.end(), w.begin() + 12, w.begin() + 36);
  ASSERT_TRUE(parse_wav(swapped.data(), swapped.size(), out, err)) << err;
  EXPECT_EQ(out.data[4], 132);
  struct Bad {
    size_t cut;
    const char* msg;
  } bad[] = {{8, "not a RIFF WAVE"}, {30, "chunk runs past"}, {36, "no data chunk"}};
  for (const Bad& b : bad) {
    std::vector<uint8_t> t(w.begin(), w.begin() + long(b.cut));
    // This rewrites the RIFF size, little-endian in bytes 4..7, to fit the truncated buffer, so
    // the expected error comes from the chunks rather than from the header size.
    if (b.cut >= 12) {
      uint32_t riff = uint32_t(t.size() - 8);
      for (int i = 0; i < 4; ++i) t[4 + i] = uint8_t(riff >> (8 * i));
    }
    EXPECT_FALSE(parse_wav(t.data(), t.size(), out, err)) << b.cut;
    EXPECT_NE(err.find(b.msg), std::string::npos) << err;
  }
}
