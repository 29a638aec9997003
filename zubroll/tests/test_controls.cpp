// The paddle from the keyboard, driven headless through the real main form: the
// arrows move the pointer with acceleration while a stage is played, Space serves,
// a stage cleared by keys alone is saved as a replay that plays back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/msgbox.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/shell/KeyPaddle.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Replay.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

// The input script written as the run goes: each line is delivered at the start of
// the next frame, through the same path as a script read from a file.
void ScriptNext(const std::string& line) {
  std::vector<platform::ScriptEvent> ev;
  std::string err;
  const std::string text = std::to_string(platform::frame_number() + 1) + " " + line + "\n";
  ASSERT_TRUE(platform::parse_script(text, "live", ev, err)) << err;
  auto& st = platform::detail::state();
  st.script.insert(st.script.end(), ev.begin(), ev.end());
}

int PointerX() { return platform::detail::state().input.x; }

struct ControlsTest : ::testing::Test {
  TempFolder tmp;
  void SetUp() override { test::PrepareProgramFolder(tmp.path()); }
  std::string dir() const { return tmp.path(); }
};

// What a frame of a stage looks like: pointer, mole, score, eggs left, lives, first ball.
using Row = std::tuple<int, int, int, int, int, int, int>;
Row Snapshot(const TMainZubForm& f) {
  const TDevadivSprite* b = nullptr;
  ForEachActor<TDevadivSprite>([&](TDevadivSprite* s) {
    if (!b) b = s;
  });
  return {f.PaddleX, Mole ? int(Mole->X) : -1, Score, GameRec->EggsLeft, GameRec->Lives,
          b ? int(b->X) : -1, b ? int(b->Y) : -1};
}

}  // namespace

// Held arrows: 4 pixels the first frame, one more each frame up to 16, stopping at the
// ends of the paddle's run; a turn starts slow again; letting go stops at once.
TEST_F(ControlsTest, ArrowsMoveThePointerWithAcceleration) {
  test::HeadlessForm r(dir(), "5 key F1\n");
  ASSERT_GE(r.Until([] { return GameState == gsServe; }, 400), 0);
  const int start = r.f().PaddleX;
  ScriptNext("keydown Right");
  std::vector<int> steps;
  int last = start;
  for (int i = 0; i < 40; ++i) {
    r.Frames(1);
    steps.push_back(r.f().PaddleX - last);
    last = r.f().PaddleX;
  }
  // From the left end: 4, 5, ... 16, then 16 until the right end (372).
  for (int i = 0; i < 13; ++i) EXPECT_EQ(steps[size_t(i)], 4 + i) << i;
  EXPECT_EQ(last, 372);
  EXPECT_EQ(steps.back(), 0);
  // Both arrows held: no direction.
  ScriptNext("keydown Left");
  r.Frames(3);
  EXPECT_EQ(r.f().PaddleX, 372);
  ScriptNext("keyup Right");
  r.Frames(3);
  EXPECT_EQ(r.f().PaddleX, 372 - 4 - 5 - 6);
  ScriptNext("keyup Left");
  r.Frames(3);
  EXPECT_EQ(r.f().PaddleX, 372 - 15);
  // A turn: the speed starts again from 4.
  ScriptNext("keydown Left");
  r.Frames(5);
  ScriptNext("keyup Left");
  ScriptNext("keydown Right");
  const int before = r.f().PaddleX;
  r.Frames(1);
  EXPECT_EQ(r.f().PaddleX - before, 4);
  ScriptNext("keyup Right");
  r.Frames(1);

  // Paused, the arrows move nothing.
  ScriptNext("key P");
  r.Frames(1);
  ASSERT_TRUE(Paused);
  const int px = PointerX();
  ScriptNext("keydown Left");
  r.Frames(5);
  EXPECT_EQ(PointerX(), px);
  ScriptNext("keyup Left");
  ScriptNext("key P");
  r.Frames(2);
  EXPECT_FALSE(Paused);

  // Off a stage (the title after Esc) the arrows leave the pointer alone.
  ScriptNext("key Escape");
  ASSERT_GE(r.Until([] { return GameState == gsTitle; }, 300), 0);
  const int tx = PointerX();
  ScriptNext("keydown Right");
  r.Frames(5);
  EXPECT_EQ(PointerX(), tx);
  ScriptNext("keyup Right");
  r.Frames(1);
}

// Space during the countdown serves at once, as a click does, and the serve goes into
// the replay as the button's slot.
TEST_F(ControlsTest, SpaceServes) {
  test::HeadlessForm r(dir(), "5 key F1\n");
  ASSERT_GE(r.Until([] { return Mole && Mole->PaddleState == psCountdown; }, 600), 0);
  r.Frames(10);
  ASSERT_EQ(Mole->PaddleState, psCountdown);
  ASSERT_GT(Mole->Countdown, 100);
  EXPECT_EQ(GameState, gsServe);
  ScriptNext("keydown Space");
  r.Frames(1);
  EXPECT_EQ(Mole->PaddleState, psPlaying);
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_EQ(ReplayRec->Slots[ReplayFrame - 1], kReplayButton);
  ScriptNext("keyup Space");
  r.Frames(1);
}

// A stage cleared with the arrows and Space alone (no pointer move, no click), and
// the same with a pad's d-pad and A, and with its stick and A: the player's wishes
// come from the demo player's choice of a pointer point, turned into presses as a
// person would make them. The replay saved when the mole walks out plays the stage
// back frame for frame.
TEST_F(ControlsTest, AStageClearedByKeysOrPadReplaysTheSame) {
  struct Controls {
    const char* what;
    const char *left_down, *left_up, *right_down, *right_up, *serve_down, *serve_up;
  } table[] = {
      {"keys", "keydown Left", "keyup Left", "keydown Right", "keyup Right", "keydown Space", "keyup Space"},
      {"d-pad", "pad dpleft down", "pad dpleft up", "pad dpright down", "pad dpright up", "pad a down", "pad a up"},
      {"stick", "padaxis leftx -32768", "padaxis leftx 0", "padaxis leftx 20000", "padaxis leftx 0",
       "pad a down", "pad a up"},
  };
  for (const Controls& c : table) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    test::PrepareProgramFolder(t.path());
    // A script that speaks of a pad has one (plugged in from the first frame).
    test::HeadlessForm r(t.path(), std::string(c.left_down[0] == 'p' ? "1 padaxis leftx 0\n" : "") + "5 key F1\n");
    std::vector<Row> live;
    bool started = false, space = false, left = false, right = false, served = false;
    auto set = [](bool& held, bool want, const char* down, const char* up) {
      if (held == want) return;
      held = want;
      ScriptNext(want ? down : up);
    };
    ASSERT_GE(r.Until(
                  [&] {
                    if (InputMode == imRecording) {
                      started = true;
                      live.push_back(Snapshot(r.f()));
                    }
                    if (started && InputMode == imFree) return true;
                    // The wish of the frame to come, from the field as this one left it.
                    const TAutoplayMove m = AutoplayDecide();
                    if (m.button) served = true;
                    set(space, m.button, c.serve_down, c.serve_up);
                    const int gap = m.steer ? m.x - PointerX() : 0;
                    const int slack = std::max(4, r.f().KeyPaddle.CurrentSpeed());
                    // One stick: a turn lets go of the other side first.
                    if (gap < -slack / 2) set(right, false, c.right_down, c.right_up);
                    if (gap > slack / 2) set(left, false, c.left_down, c.left_up);
                    set(left, gap < -slack / 2, c.left_down, c.left_up);
                    set(right, gap > slack / 2, c.right_down, c.right_up);
                    return false;
                  },
                  20000),
              0);
    set(space, false, c.serve_down, c.serve_up);
    set(left, false, c.left_down, c.left_up);
    set(right, false, c.right_down, c.right_up);
    EXPECT_TRUE(served);
    // The stage was cleared (the next one has begun), not lost.
    EXPECT_EQ(StageNo, 1);
    ASSERT_GT(live.size(), 100u);
    // The presses moved the pointer: many places, none of them from the mouse.
    std::set<int> xs;
    for (const Row& row : live) xs.insert(std::get<0>(row));
    EXPECT_GT(xs.size(), 10u);
    std::vector<uint8_t> b;
    ASSERT_TRUE(platform::read_file(t.path() + "ZRReplay/EASY01.RPY", b));
    ASSERT_EQ(b.size(), 29448u);

    ASSERT_GE(r.Until([] { return GameState == gsPlaying || GameState == gsServe || GameState == gsMissWait; }, 2000),
              0);
    r.f().QuitToTitle();
    ASSERT_GE(r.Until([] { return GameState == gsTitle; }, 100), 0);
    platform::push_answer("EASY01.RPY");
    r.f().Menu.ReplayItem->on_click();
    ASSERT_EQ(InputMode, imReplayLoaded);
    std::vector<Row> played;
    started = false;
    ASSERT_GE(r.Until(
                  [&] {
                    if (InputMode == imPlayback) {
                      started = true;
                      played.push_back(Snapshot(r.f()));
                    }
                    return started && InputMode == imFree;
                  },
                  20000),
              0);
    // Playback reads the end marker one frame after the live run saved. In the first
    // frame the pointer was read before the recording began.
    ASSERT_EQ(played.size(), live.size() + 1);
    std::get<0>(played[0]) = std::get<0>(live[0]);
    for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(played[i], live[i]) << "frame " << i;
  }
}

// The pad: the d-pad and the stick beyond its dead zone steer as the arrows do, a
// stick near its centre does nothing, A serves and Start pauses and resumes.
TEST_F(ControlsTest, PadSteersServesAndPauses) {
  test::HeadlessForm r(dir(), "1 padaxis leftx 0\n5 key F1\n");
  ASSERT_GE(r.Until([] { return Mole && Mole->PaddleState == psCountdown; }, 600), 0);
  const struct {
    const char *down, *up;
    int moved;  // after 3 frames
  } steer[] = {
      {"pad dpright down", "pad dpright up", 4 + 5 + 6},
      {"pad dpleft down", "pad dpleft up", -(4 + 5 + 6)},
      {"padaxis leftx 30000", "padaxis leftx 0", 4 + 5 + 6},
      {"padaxis leftx -30000", "padaxis leftx 0", -(4 + 5 + 6)},
      {"padaxis leftx 9000", "padaxis leftx 0", 0},
      {"padaxis lefty 30000", "padaxis lefty 0", 0},
  };
  for (const auto& s : steer) {
    SCOPED_TRACE(s.down);
    const int before = r.f().PaddleX;
    ScriptNext(s.down);
    r.Frames(3);
    EXPECT_EQ(r.f().PaddleX - before, s.moved);
    ScriptNext(s.up);
    r.Frames(1);
  }
  ASSERT_EQ(Mole->PaddleState, psCountdown);
  ScriptNext("pad start down");
  r.Frames(1);
  EXPECT_TRUE(Paused);
  ScriptNext("pad start up");
  r.Frames(1);
  ScriptNext("pad start down");
  r.Frames(1);
  EXPECT_FALSE(Paused);
  ScriptNext("pad start up");
  r.Frames(1);
  ASSERT_EQ(Mole->PaddleState, psCountdown);
  ScriptNext("pad a down");
  r.Frames(1);
  EXPECT_EQ(Mole->PaddleState, psPlaying);
  EXPECT_EQ(ReplayRec->Slots[ReplayFrame - 1], kReplayButton);
}

// "Play Stage Set...": the set chosen in the stage-file dialog is played from its
// first stage as the edit set's test play is (difficulty 3, the run reset), and its
// cleared stage is saved as a replay named after the set. Cancel changes nothing; a
// file that is no stage set says so and leaves the title as it was.
TEST_F(ControlsTest, PlayStageSetPlaysTheChosenSet) {
  // A set of its own: the fixture's, with one more egg on its first stage.
  const std::string mine = dir() + "ZRStage/MINE.EGG";
  ASSERT_TRUE(test::WriteFixtureStageSet(mine));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::read_file(mine, bytes));
  ASSERT_EQ(bytes.size(), sizeof(TStageSet));
  TStageSet set;
  std::memcpy(static_cast<void*>(&set), bytes.data(), sizeof set);
  set.Cell(0, 3, 20) = 1;
  std::memcpy(bytes.data(), static_cast<const void*>(&set), sizeof set);
  ASSERT_TRUE(platform::write_file_atomic(mine, bytes));
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRStage/JUNK.EGG", std::vector<uint8_t>(100, 7)));

  {
    test::HeadlessForm r(dir(), "5 answer MINE.EGG\n6 menu PlaySetItem\n");
    r.Frames(7);
    EXPECT_EQ(GameRec->StageSetPath, mine);
    EXPECT_EQ(GameRec->Difficulty, 3);
    EXPECT_EQ(StageNo, 0);
    EXPECT_EQ(GameRec->Lives, 3);
    EXPECT_EQ(Score, 0);
    ASSERT_NE(StageSet, nullptr);
    EXPECT_EQ(StageSet->Cell(0, 3, 20), 1);
    EXPECT_FALSE(r.f().Menu.PlaySetItem->enabled);  // not while a run is on
    AutoplayEnabled = true;
    ASSERT_GE(r.Until([] { return StageNo == 1 && InputMode == imFree; }, 20000), 0);
    AutoplayEnabled = false;
    std::vector<uint8_t> replay;
    ASSERT_TRUE(platform::read_file(dir() + "ZRReplay/MINE01.RPY", replay));
    EXPECT_EQ(replay.size(), 29448u);
    EXPECT_EQ(std::string(replay.begin() + 257, replay.begin() + 265), "MINE.EGG");
  }
  struct Case {
    const char* what;
    const char* answer;
    const char* said;  // a message the player sees, or "" for none
  } cases[] = {
      {"cancelled", "cancel", ""},
      {"no stage set", "JUNK.EGG", "[message box] STAGE DATA ERROR"},
      {"a missing file (the dialog refuses it)", "NONE.EGG", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::HeadlessForm r(dir(), std::string("5 answer ") + c.answer + "\n6 menu PlaySetItem\n");
    testing::internal::CaptureStderr();
    r.Frames(12);
    const std::string said = testing::internal::GetCapturedStderr();
    if (*c.said) EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(GameState, gsTitle);
    EXPECT_NE(GameRec->Difficulty, 3);
    EXPECT_TRUE(r.f().Menu.PlaySetItem->enabled);
  }
}

// The window scale chosen from the menu applies at once, is kept in the settings
// file's byte 5592 (the file stays 9748 bytes, every other byte as before) and is in
// force at the next start; "--scale" overrides it for one run without changing it;
// a value no menu item offers counts as the largest that fits.
TEST_F(ControlsTest, WindowScaleIsChosenFromTheMenuAndKept) {
  const std::string ini = dir() + "Zubroll.ini";
  auto checked = [](TMainZubForm& f) {
    int n = -1, count = 0;
    for (int s = 0; s <= kMaxWindowScale; ++s)
      if (f.Menu.ScaleItems[s]->checked) n = s, ++count;
    return count == 1 ? n : -2;
  };
  std::vector<uint8_t> before, after;
  {
    test::HeadlessForm r(dir(), "");
    EXPECT_EQ(checked(r.f()), 0);
    r.Frames(2);
    r.f().FormClose();
  }
  ASSERT_TRUE(platform::read_file(ini, before));
  ASSERT_EQ(before.size(), 9748u);
  EXPECT_EQ(before[5592], 0);
  {
    test::HeadlessForm r(dir(), "5 menu Scale3Item\n");
    r.Frames(6);
    EXPECT_EQ(platform::display_requested_scale(), 3);
    EXPECT_EQ(checked(r.f()), 3);
    r.f().FormClose();
  }
  ASSERT_TRUE(platform::read_file(ini, after));
  ASSERT_EQ(after.size(), 9748u);
  EXPECT_EQ(after[5592], 3);
  for (size_t i = 0; i < after.size(); ++i)
    if (i != 5592) ASSERT_EQ(after[i], before[i]) << "byte " << i;
  {
    test::HeadlessForm r(dir(), "");
    EXPECT_EQ(platform::display_requested_scale(), 3);
    EXPECT_EQ(checked(r.f()), 3);
    r.f().FormClose();
  }
  {
    test::HeadlessForm r(dir(), "", {"--scale", "2"});
    EXPECT_EQ(platform::display_requested_scale(), 2);
    EXPECT_EQ(checked(r.f()), 2);
    r.f().FormClose();
  }
  ASSERT_TRUE(platform::read_file(ini, after));
  EXPECT_EQ(after[5592], 3);
  after[5592] = 77;
  ASSERT_TRUE(platform::write_file_atomic(ini, after));
  {
    test::HeadlessForm r(dir(), "5 menu ScaleAutoItem\n");
    EXPECT_EQ(platform::display_requested_scale(), 0);
    EXPECT_EQ(checked(r.f()), 0);
    r.Frames(6);
    r.f().FormClose();
  }
  ASSERT_TRUE(platform::read_file(ini, after));
  EXPECT_EQ(after[5592], 0);
}
