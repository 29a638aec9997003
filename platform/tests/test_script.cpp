/*
 * Turns script text into ScriptEvents, each tagged with the frame it fires in; a ScriptEvent is
 * either an input event or, for "answer", a reply kept in its answer field. Events come back
 * ordered by frame. A bad line fails the whole parse with a "file:line: message" error and leaves
 * the vector empty. The key, pad-button and pad-axis name tables are checked to round-trip.
 */
#include <gtest/gtest.h>

#include "platform/script.h"

using namespace platform;

// These 15 event lines give 16 events because "key" expands to a press and a release. Comment
// lines, blank lines and trailing "#" comments are skipped.
TEST(Script, ParsesEveryEventKind) {
  const char* text =
      "# comment line\n"
      "\n"
      "120 move 250 300\n"
      "121 down left\n"
      "122 up right   # trailing comment\n"
      "130 key F1 shift ctrl\n"
      "131 keydown Left\n"
      "140 keyup left\n"
      "150 menu EasyItem\n"
      "160 focus lost\n"
      "161 focus gained\n"
      "170 answer My Name\n"
      "180 joy x -20000\n"
      "181 joybutton 2 down\n"
      "182 text hello world\n"
      "183 wheel -1\n"
      "900 quit\n";
  std::vector<ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(parse_script(text, "t.txt", ev, err)) << err;
  ASSERT_EQ(ev.size(), 16u);  // "key" gives a press and a release
  EXPECT_EQ(ev[0].event.type, EventType::MouseMove);
  EXPECT_EQ(ev[0].event.x, 250);
  EXPECT_EQ(ev[0].event.y, 300);
  EXPECT_EQ(ev[0].frame, 120);
  EXPECT_EQ(ev[1].event.button, MouseLeft);
  EXPECT_EQ(ev[2].event.type, EventType::MouseUp);
  EXPECT_EQ(ev[2].event.button, MouseRight);
  EXPECT_EQ(ev[3].event.type, EventType::KeyDown);
  EXPECT_EQ(ev[3].event.key, Key::F1);
  EXPECT_TRUE(ev[3].event.shift && ev[3].event.ctrl && !ev[3].event.alt);
  EXPECT_EQ(ev[4].event.type, EventType::KeyUp);
  EXPECT_EQ(ev[4].frame, 130);
  // ev[6] comes from "keyup left": key names match regardless of case.
  EXPECT_EQ(ev[6].event.key, Key::Left);
  EXPECT_EQ(ev[7].event.text, "EasyItem");
  EXPECT_EQ(ev[8].event.type, EventType::FocusLost);
  // "answer" keeps the rest of the line, spaces included, and yields an Answer entry rather than
  // an input event.
  EXPECT_EQ(ev[10].kind, ScriptEvent::Answer);
  EXPECT_EQ(ev[10].answer, "My Name");
  // Joystick axis "x" maps to axis 0.
  EXPECT_EQ(ev[11].event.axis, 0);
  EXPECT_EQ(ev[11].event.value, -20000);
  EXPECT_EQ(ev[12].event.type, EventType::JoyButtonDown);
  EXPECT_EQ(ev[12].event.button, 2);
  EXPECT_EQ(ev[13].event.text, "hello world");
  EXPECT_EQ(ev[14].event.dy, -1);
  EXPECT_EQ(ev[15].event.type, EventType::Quit);
}

// Pad button and axis names match regardless of case ("B"). Axes take -32768..32767, while
// triggers, per the errors below, take only 0..32767. The loops check that every enum value's name
// parses back to it.
TEST(Script, GamepadButtonsAndAxesByName) {
  struct Case {
    const char* line;
    EventType type;
    int button_or_axis;
    int value;
  } cases[] = {
      {"5 pad a down", EventType::PadButtonDown, int(PadButton::A), 0},
      {"5 pad B up", EventType::PadButtonUp, int(PadButton::B), 0},
      {"5 pad start down", EventType::PadButtonDown, int(PadButton::Start), 0},
      {"5 pad back down", EventType::PadButtonDown, int(PadButton::Back), 0},
      {"5 pad leftshoulder down", EventType::PadButtonDown, int(PadButton::LeftShoulder), 0},
      {"5 pad dpup down", EventType::PadButtonDown, int(PadButton::DpadUp), 0},
      {"5 pad dpright up", EventType::PadButtonUp, int(PadButton::DpadRight), 0},
      {"5 padaxis leftx -32768", EventType::PadAxis, int(PadAxis::LeftX), -32768},
      {"5 padaxis righty 32767", EventType::PadAxis, int(PadAxis::RightY), 32767},
      {"5 padaxis lefttrigger 0", EventType::PadAxis, int(PadAxis::LeftTrigger), 0},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> ev;
    std::string err;
    ASSERT_TRUE(parse_script(c.line, "s", ev, err)) << c.line << ": " << err;
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].event.type, c.type) << c.line;
    if (c.type == EventType::PadAxis) {
      EXPECT_EQ(ev[0].event.axis, c.button_or_axis) << c.line;
      EXPECT_EQ(ev[0].event.value, c.value) << c.line;
    } else {
      EXPECT_EQ(ev[0].event.button, c.button_or_axis) << c.line;
    }
  }
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    EXPECT_EQ(pad_button_from_name(pad_button_name(PadButton(i))), PadButton(i));
  for (size_t i = 0; i < size_t(PadAxis::Count); ++i)
    EXPECT_EQ(pad_axis_from_name(pad_axis_name(PadAxis(i))), PadAxis(i));
}

// The sort is by frame only and stable: the frame-20 line comes first in the file but ends up
// last, and the two frame-10 moves keep their order.
TEST(Script, EventsAreOrderedByFrameKeepingFileOrderWithinAFrame) {
  std::vector<ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(parse_script("20 down left\n10 move 1 1\n10 move 2 2\n", "s", ev, err)) << err;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].event.x, 1);
  EXPECT_EQ(ev[1].event.x, 2);
  EXPECT_EQ(ev[2].frame, 20);
}

// Line numbers are 1-based and count comment lines, so the bad line after "# ok" is reported as
// s:2. Even when earlier lines parsed, as in "1 move 1 2", a failure leaves ev empty. Moves and
// wheel values are limited to -32768..32767. A number too big to parse at all is reported as not a
// whole number.
TEST(Script, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expect;  // substring of the error
  } cases[] = {
      {"10 move 1\n", "s:1: usage: FRAME move X Y"},
      {"# ok\nabc move 1 2\n", "s:2: frame number expected"},
      {"-5 move 1 2\n", "s:1: frame number expected"},
      {"10 jump\n", "s:1: unknown event \"jump\""},
      {"10 key NoSuchKey\n", "unknown key \"NoSuchKey\""},
      {"10 key A meta\n", "unknown modifier"},
      {"10 keydown A shift\n", "modifiers are only for \"key\""},
      {"10 down sideways\n", "button must be left, right or middle"},
      {"10 focus maybe\n", "lost or gained"},
      {"10 joy z 5\n", "axis must be x, y or 0..7"},
      {"10 joy x 40000\n", "-32768..32767"},
      {"10 joybutton 1 sideways\n", "down or up"},
      {"10 answer\n", "value expected"},
      {"10 pad z down\n", "pad: unknown button \"z\""},
      {"10 pad a sideways\n", "pad: down or up expected"},
      {"10 pad a\n", "usage: FRAME pad BUTTON down|up"},
      {"10 padaxis leftz 5\n", "padaxis: unknown axis \"leftz\""},
      {"10 padaxis leftx 32768\n", "padaxis: value must be -32768..32767"},
      {"10 padaxis lefttrigger -1\n", "padaxis: a trigger's value must be 0..32767"},
      {"10 padaxis lefty\n", "usage: FRAME padaxis AXIS VALUE"},
      {"10\n", "event expected"},
      {"1 move 1 2\n2 move x 2\n", "s:2: move: X and Y must be whole numbers"},
      // Numbers that fit a long but would overflow the games' int pointer and wheel arithmetic.
      {"1 move 1 2\n2 move 2147483647 0\n", "s:2: move: X and Y must be -32768..32767"},
      {"3 move 0 -9223372036854775807\n", "s:1: move: X and Y must be -32768..32767"},
      {"3 move 32768 0\n", "s:1: move: X and Y must be -32768..32767"},
      {"3 move 0 -32769\n", "s:1: move: X and Y must be -32768..32767"},
      {"3 move 99999999999999999999 0\n", "s:1: move: X and Y must be whole numbers"},
      {"4 wheel -2147483648\n", "s:1: wheel: N must be -32768..32767"},
      {"4 wheel 32768\n", "s:1: wheel: N must be -32768..32767"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(parse_script(c.text, "s", ev, err)) << c.text;
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << " -> " << err;
    EXPECT_TRUE(ev.empty());
  }
}

// An unreadable path fails with a "cannot read" message.
TEST(Script, MissingFileIsAClearError) {
  std::vector<ScriptEvent> ev;
  std::string err;
  EXPECT_FALSE(load_script("/nonexistent/script.txt", ev, err));
  EXPECT_NE(err.find("cannot read"), std::string::npos);
}

// Names accept aliases (Esc, enter) and any case, and digits map to NumN. vk_of gives the Windows
// virtual-key code (0x70 is VK_F1) and dik_of the DirectInput scan code. The loop starts at 1,
// skipping value 0, and checks that every key's name and scan code map back to it.
TEST(Keys, NamesAndCodesRoundTrip) {
  EXPECT_EQ(key_from_name("escape"), Key::Escape);
  EXPECT_EQ(key_from_name("Esc"), Key::Escape);
  EXPECT_EQ(key_from_name("enter"), Key::Return);
  EXPECT_EQ(key_from_name("f10"), Key::F10);
  EXPECT_EQ(key_from_name("q"), Key::Q);
  EXPECT_EQ(key_from_name("7"), Key::Num7);
  EXPECT_EQ(key_from_name(""), Key::None);
  EXPECT_EQ(vk_of(Key::F1), 0x70);
  EXPECT_EQ(vk_of(Key::P), 'P');
  EXPECT_EQ(dik_of(Key::Escape), 0x01);
  EXPECT_EQ(dik_of(Key::Left), 0xCB);
  EXPECT_EQ(dik_of(Key::Space), 0x39);
  for (int i = 1; i < int(Key::Count); ++i) {
    Key k = Key(i);
    EXPECT_EQ(key_from_name(key_name(k)), k) << key_name(k);
    EXPECT_EQ(key_from_dik(dik_of(k)), k) << key_name(k);
  }
}

// Both ends of -32768..32767 are accepted, and the wheel count lands in dy.
TEST(Script, CoordinatesAndWheelAtTheirLimits) {
  std::vector<ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(parse_script("1 move -32768 32767\n2 wheel -32768\n3 wheel 32767\n", "s", ev, err)) << err;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].event.x, -32768);
  EXPECT_EQ(ev[0].event.y, 32767);
  EXPECT_EQ(ev[1].event.dy, -32768);
  EXPECT_EQ(ev[2].event.dy, 32767);
}
