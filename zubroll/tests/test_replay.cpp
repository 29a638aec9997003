// Replays (recording, the file, playback, the browser) and the music engine (music
// item, fades behind the blind, speed, the volume dialog), driven headless through
// the real main form.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Field.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Blind.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/shell/Music.h"
#include "zubroll/shell/OpenRepDlgs.h"
#include "zubroll/shell/Replay.h"
#include "zubroll/shell/Volchg.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
int16_t I16(const std::vector<uint8_t>& b, size_t at) { return int16_t(uint16_t(b[at]) | uint16_t(b[at + 1]) << 8); }

struct ReplayRun : test::HeadlessForm {
  std::string dir;

  // The fixture program folder: data, three stage sets, five music files (1 s each,
  // 22050 Hz; ZRBGM<n> at rate 11025 n so that the one loaded can be told apart).
  static void Prepare(const std::string& dir) {
    ASSERT_TRUE(test::WriteFixtureData(dir));
    ASSERT_TRUE(platform::make_folder(dir + "ZRStage"));
    for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"})
      ASSERT_TRUE(test::WriteFixtureStageSet(dir + "ZRStage/" + n));
    ASSERT_TRUE(platform::make_folder(dir + "ZRSound"));
    for (int n = 1; n <= 5; ++n) {
      std::vector<uint8_t> pcm(11025 * n, uint8_t(128 + 40));
      ASSERT_TRUE(platform::write_file_atomic(dir + "ZRSound/ZRBGM" + std::to_string(n) + ".WAV",
                                              platform::make_wav({11025 * n, 1, 8}, pcm.data(), pcm.size())));
    }
  }

  ReplayRun(const std::string& folder, const std::string& script) : HeadlessForm(folder, script), dir(folder) {}
  // Runs until pred holds (true) or n frames have passed (false).
  template <class P>
  bool Until(P pred, int n) {
    return HeadlessForm::Until(pred, n) >= 0;
  }
};

struct ReplayTest : ::testing::Test {
  TempFolder tmp;
  void SetUp() override { ReplayRun::Prepare(tmp.path()); }
  std::string dir() const { return tmp.path(); }
};

// What a frame of a stage looks like: score, eggs left, lives and the first ball.
using Row = std::tuple<int, int, int, int, int>;
Row Snapshot() {
  const TDevadivSprite* b = nullptr;
  ForEachActor<TDevadivSprite>([&](TDevadivSprite* s) {
    if (!b) b = s;
  });
  return {Score, GameRec->EggsLeft, GameRec->Lives, b ? int(b->X) : -1, b ? int(b->Y) : -1};
}

// A replay record written by hand: a stage of `set`, a straight pointer line, the end
// marker after `frames` frames.
std::vector<uint8_t> MakeReplay(const std::string& set, int stage, int frames, int x = 200) {
  TReplayRec r{};
  r.Header.set(kReplayHeaderText);
  r.SetFile.set(set);
  r.StartStage = stage;
  r.Lives = 2;
  r.Score = 4321;
  r.ShownScore = 4321;
  r.NextExtraLife = 100000;
  r.StageParams[0] = 600;
  r.StageParams[1] = 1024;
  r.StageParams[2] = 300;
  r.StageParams[3] = 300;
  r.StageParams[4] = 100;
  r.Seed = 12345;
  for (int i = 0; i < frames && i < kReplaySlots; ++i) r.Slots[i] = int16_t(x);
  r.Slots[std::min(frames, kReplaySlots - 1)] = kReplayEnd;
  std::vector<uint8_t> bytes(sizeof r);
  std::memcpy(bytes.data(), static_cast<const void*>(&r), sizeof r);
  return bytes;
}

}  // namespace

TEST(ReplayFile, NamesFromTheSetAndTheStage) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"/p/ZRStage/EASY.EGS", 9, "EASY10.RPY"},  {"/p/ZRStage/EASY.EGS", 8, "EASY09.RPY"},
      {"/p/ZRStage/NORMAL.EGS", 2, "NORMAL03.RPY"}, {"/p/ZRStage/HARD.EGS", 31, "HARD32.RPY"},
      {"/p/ZRStage/EDIT.EGG", 0, "EDIT01.RPY"},  {"MINE", 4, "MINE05.RPY"},
  };
  for (auto [path, stage, name] : cases) EXPECT_EQ(ReplayFileName(path, stage), name) << path << " " << stage;
}

// The byte reader LoadReplay uses: a record that is not whole or names no set of the
// stage folder is refused untouched; hostile header values are brought inside what
// play can take (eight score digits, points added in play cannot overflow) and a
// record without an end marker still ends.
TEST(ReplayFile, ReaderRefusesOrTamesHostileRecords) {
  const std::vector<uint8_t> good = MakeReplay("EASY.EGS", 3, 100);
  TReplayRec rec{};
  rec.StartStage = -7;
  const std::tuple<const char*, std::vector<uint8_t>> refused[] = {
      {"empty", {}},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"a path for a set", MakeReplay("../ZRStage/EASY.EGS", 0, 100)},
      {"a folder for a set", MakeReplay("..", 0, 100)},
      {"no set name", MakeReplay("", 0, 100)},
      {"stage 32", MakeReplay("EASY.EGS", 32, 100)},
      {"stage -1", MakeReplay("EASY.EGS", -1, 100)},
      {"no header", [&] {
         std::vector<uint8_t> b = good;
         std::fill(b.begin(), b.begin() + 256, uint8_t(0));
         return b;
       }()},
  };
  for (const auto& [what, bytes] : refused) {
    EXPECT_FALSE(ReadReplay(bytes.data(), bytes.size(), rec)) << what;
    EXPECT_EQ(rec.StartStage, -7) << what;
  }
  EXPECT_FALSE(ReadReplay(nullptr, sizeof(TReplayRec), rec));

  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 10, 0xEE);
  ASSERT_TRUE(ReadReplay(longer.data(), longer.size(), rec));
  EXPECT_EQ(rec.SetFile.str(), "EASY.EGS");
  EXPECT_EQ(rec.StartStage, 3);
  EXPECT_EQ(rec.Lives, 2);
  EXPECT_EQ(rec.Score, 4321);
  EXPECT_EQ(rec.NextExtraLife, 100000);
  EXPECT_EQ(rec.Seed, 12345);
  EXPECT_EQ(rec.StageParams[0], 600);
  EXPECT_EQ(rec.StageParams[4], 100);
  EXPECT_EQ(rec.Slots[99], 200);
  EXPECT_EQ(rec.Slots[100], kReplayEnd);

  TReplayRec h{};
  std::memcpy(static_cast<void*>(&h), good.data(), sizeof h);
  h.Lives = 2147483647;
  h.Score = 2147483600;
  h.NextExtraLife = -2147483647 - 1;
  h.RouletteSlot = -5;
  h.ExtraLetters = 99;
  h.ChickLampCount = 1 << 30;
  h.RouletteTimer = -1;
  h.RoulettePending = 2147483647;
  h.StageParams[0] = 2147483647;
  h.StageParams[2] = -2147483647 - 1;  // made the monster's countdown overflow
  for (int16_t& slot : h.Slots) slot = 300;  // no end marker anywhere
  ASSERT_TRUE(ReadReplay(reinterpret_cast<const uint8_t*>(&h), sizeof h, rec));
  EXPECT_EQ(rec.Lives, 98);
  EXPECT_EQ(rec.Score, 99999999);
  EXPECT_EQ(rec.NextExtraLife, 0);
  EXPECT_EQ(rec.RouletteSlot, 0);
  EXPECT_EQ(rec.ExtraLetters, 4);
  EXPECT_EQ(rec.ChickLampCount, 11);
  EXPECT_EQ(rec.RouletteTimer, 0);
  EXPECT_EQ(rec.RoulettePending, 100);
  EXPECT_EQ(rec.StageParams[0], kStageParamMax);
  EXPECT_EQ(rec.StageParams[1], 1024);
  EXPECT_EQ(rec.StageParams[2], 0);
  EXPECT_EQ(rec.Slots[kReplayFrameLimit - 1], 300);
  EXPECT_EQ(rec.Slots[kReplayFrameLimit], kReplayEnd);
  EXPECT_EQ(rec.Slots[kReplayFrameLimit + 1], kReplayEnd);
}

// A live stage is recorded, saved when it ends, and the saved file played back from
// the browser gives the same stage frame by frame and the same final score; the
// player's own score and lives come back afterwards.
TEST_F(ReplayTest, RecordSaveAndPlayBackTheSameStage) {
  ReplayRun r(dir(), "5 key F1\n");
  AutoplayEnabled = true;
  std::vector<Row> live;
  bool started = false;
  ASSERT_TRUE(r.Until(
      [&] {
        if (InputMode == 1) {
          started = true;
          live.push_back(Snapshot());
        }
        return started && InputMode == 0;
      },
      16000));
  AutoplayEnabled = false;
  ASSERT_GT(live.size(), 100u);
  const std::string file = dir() + "ZRReplay/EASY01.RPY";
  std::vector<uint8_t> b;
  ASSERT_TRUE(platform::read_file(file, b));
  ASSERT_EQ(b.size(), 29448u);
  // Header, set name, start stage, the five roulette values, lives, scores, parameters, seed.
  EXPECT_EQ(b[0], 14);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 15), "ZUBROLLW001000");
  EXPECT_EQ(b[256], 8);
  EXPECT_EQ(std::string(b.begin() + 257, b.begin() + 265), "EASY.EGS");
  EXPECT_EQ(I32(b, 512), 0);
  for (size_t at = 516; at < 536; at += 4) EXPECT_EQ(I32(b, at), 0) << at;
  EXPECT_EQ(I32(b, 536), 2);  // after the first serve
  EXPECT_EQ(I32(b, 540), 0);
  EXPECT_EQ(I32(b, 544), 0);  // the score drawn by then
  EXPECT_EQ(I32(b, 548), 100000);
  EXPECT_EQ(I32(b, 552), StageSet->BallSpeed[0]);
  EXPECT_EQ(I32(b, 556), StageSet->BallSpeedCap[0]);
  EXPECT_EQ(I32(b, 560), StageSet->MonsterFirstDelay[0]);
  EXPECT_EQ(I32(b, 564), StageSet->MonsterReturnDelay[0]);
  EXPECT_EQ(I32(b, 568), StageSet->MonsterStunTime[0]);
  EXPECT_EQ(I32(b, 572), StageSet->MonsterKind[0]);
  EXPECT_NE(I32(b, 576), 0);
  for (size_t at = 580; at < 644; ++at) EXPECT_EQ(b[at], 0) << at;
  // Slots: positions, serve presses, the end marker.
  int end = -1, presses = 0;
  for (int i = 0; i < kReplaySlots && end < 0; ++i) {
    const int v = I16(b, 644 + 2 * size_t(i));
    if (v == 9999) end = i;
    else if (v == 10000) ++presses;
    else EXPECT_TRUE(v >= -100 && v < 700) << i << " " << v;
  }
  // One slot a frame after the serve frame, one more for each press.
  EXPECT_EQ(end, int(live.size()) + presses);
  EXPECT_LE(presses, 1);
  const Row last_live = live.back();

  // Back to the title with a score of the player's own.
  ASSERT_TRUE(r.Until([] { return GameState == 3 || GameState == 4 || GameState == 7; }, 2000));
  r.f().QuitToTitle();
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 100));
  Score = 777;
  ShownScore = 777;
  NextExtraLife = 200000;
  ExtraLetters = 3;
  RouletteSnapshot = LiveBonusState();

  platform::push_answer("EASY01.RPY");
  r.f().Menu.ReplayItem->on_click();
  EXPECT_EQ(GameRec->ReplayState, 2);
  EXPECT_EQ(GameRec->Difficulty, 99);
  EXPECT_EQ(InputMode, 3);
  std::vector<Row> played;
  started = false;
  ASSERT_TRUE(r.Until(
      [&] {
        if (InputMode == 2) {
          started = true;
          played.push_back(Snapshot());
        }
        return started && InputMode == 0;
      },
      16000));
  // Playback reads the end marker one frame after the frame in which the live run
  // saved (that frame is played once more, as it was live).
  ASSERT_EQ(played.size(), live.size() + 1);
  for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(played[i], live[i]) << "frame " << i;
  EXPECT_EQ(std::get<0>(played.back()), std::get<0>(last_live));
  // The end: 40 (then 32 in the same frame's scene step), 42, the title; the player's values back.
  EXPECT_EQ(GameState, 32);
  EXPECT_EQ(Score, 777);
  EXPECT_EQ(ShownScore, 777);  // put one below the score, then drawn again
  EXPECT_EQ(NextExtraLife, 200000);
  EXPECT_EQ(ExtraLetters, 3);
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 200));
  EXPECT_EQ(GameRec->Lives, 3);
  EXPECT_EQ(InputMode, 0);
}

// Esc and Q discard a recording; a replay is never recorded; "Save Replay Files"
// unchecked records without writing.
TEST_F(ReplayTest, RecordingRules) {
  ReplayRun r(dir(), "5 key F1\n");
  ASSERT_TRUE(r.Until([] { return InputMode == 1; }, 400));
  EXPECT_GT(ReplayFrame, -1);
  r.Frames(20);
  EXPECT_GE(ReplayFrame, 19);
  r.f().QuitToTitle();
  EXPECT_EQ(InputMode, 0);
  EXPECT_EQ(ReplayRec->Slots[0], kReplayEnd);
  EXPECT_FALSE(platform::file_exists(dir() + "ZRReplay/EASY01.RPY"));
  // Unchecked: made, ended, not written.
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 100));
  r.f().Menu.RecReplayItem->checked = false;
  r.f().StartGame(1);
  ASSERT_TRUE(r.Until([] { return InputMode == 1; }, 400));
  r.Frames(10);
  SaveReplay(r.f());
  EXPECT_EQ(InputMode, 0);
  EXPECT_EQ(ReplayRec->Slots[ReplayFrame], kReplayEnd);
  EXPECT_FALSE(platform::file_exists(dir() + "ZRReplay/NORMAL01.RPY"));
  // Difficulty 99 (a replay): the serve does not record.
  InputMode = 0;
  GameRec->Difficulty = 99;
  StartRecording(r.f());
  EXPECT_EQ(InputMode, 0);
  GameRec->Difficulty = 3;  // a test game from the editor is recorded
  StartRecording(r.f());
  EXPECT_EQ(InputMode, 1);
}

// A stage longer than 14400 frames: the slots stop at 14400 and the file ends with
// the marker at 14394.
TEST_F(ReplayTest, FrameLimitPutsTheEndMarkerAt14394) {
  ReplayRun r(dir(), "5 key F1\n");
  ASSERT_TRUE(r.Until([] { return InputMode == 1; }, 400));
  ReplayFrame = 14399;
  r.Frames(3);
  EXPECT_EQ(ReplayFrame, 14400);  // stops growing
  SaveReplay(r.f());
  std::vector<uint8_t> b;
  ASSERT_TRUE(platform::read_file(dir() + "ZRReplay/EASY01.RPY", b));
  ASSERT_EQ(b.size(), 29448u);
  EXPECT_EQ(I16(b, 644 + 2 * 14394), 9999);
  EXPECT_NE(I16(b, 644 + 2 * 14393), 9999);
}

// An attract replay ends after 900 frames of play even when its recording is longer,
// silently, and goes back to the title.
TEST_F(ReplayTest, AttractReplayEndsAt900FramesSilently) {
  ReplayRun r(dir(), "");
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRReplay/EASY01.RPY", MakeReplay("EASY.EGS", 0, 5000)));
  ASSERT_TRUE(r.Until([] { return InputMode == 3; }, 1200));  // the title's sequence reaches it
  EXPECT_EQ(GameRec->ReplayState, 1);
  EXPECT_EQ(GameRec->AttractIndex, 1);
  EXPECT_EQ(GameRec->Lives, 3);  // header lives + 1
  EXPECT_EQ(Score, 4321);
  EXPECT_EQ(GameRec->BallSpeedCap, 1024);
  EXPECT_FALSE(BgmPlaying);
  int frames = 0;
  ASSERT_TRUE(r.Until([&] {
    if (InputMode == 2) ++frames;
    return frames > 0 && InputMode == 0;
  }, 3000));
  EXPECT_EQ(frames, 1 + 900);  // the serve frame, then 900 frames of play
  EXPECT_EQ(GameState, 32);
  EXPECT_FALSE(BgmPlaying);
  EXPECT_EQ(r.f().BgmItem->PlayingCount(), 0);
  EXPECT_EQ(Score, 0);  // the title's values back
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 200));
}

// A click during an attract replay cuts it off at once (back to the title, values back).
TEST_F(ReplayTest, ClickCutsAnAttractReplay) {
  ReplayRun r(dir(), "");
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRReplay/EASY01.RPY", MakeReplay("EASY.EGS", 0, 5000)));
  ASSERT_TRUE(r.Until([] { return InputMode == 2; }, 1500));
  r.f().DXDrawMouseDown(platform::MouseLeft, 100, 100);
  EXPECT_EQ(GameState, 33);
  EXPECT_EQ(InputMode, 0);
  EXPECT_EQ(GameRec->ReplayState, 0);
  EXPECT_EQ(Score, 0);
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 10));
}

// A replay ends through state 32, which gives the title its three lives again: the
// panel's life icons show them (a replay that had none left its panel empty).
TEST_F(ReplayTest, TheTitleAfterAReplayShowsItsThreeLives) {
  ASSERT_TRUE(platform::make_folder(dir() + "ZRReplay"));
  std::vector<uint8_t> bytes = MakeReplay("EASY.EGS", 0, 60);
  bytes[536] = 0;  // the recorded run had no spare life: the first serve takes the one given back
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRReplay/NOLIFE01.RPY", bytes));
  ReplayRun r(dir(), "5 answer NOLIFE01.RPY\n5 menu ReplayItem\n");
  ASSERT_TRUE(r.Until([] { return InputMode == 2; }, 600));
  auto shown = [] {
    int n = 0;
    ForEachActor<TSButaSprite>([&](TSButaSprite* s) { n += s->Visible ? 1 : 0; });
    return n;
  };
  EXPECT_EQ(shown(), 0);
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 600));
  EXPECT_EQ(GameRec->Lives, 3);
  EXPECT_EQ(shown(), 3);
}

// A replay opened from the menu that cannot be played: a file that is no replay
// (empty, short, garbage, hostile values) says the replay file is damaged (caption and
// text from the text file when it has them); one whose stage set is missing says
// "Can't find stage data". No game starts either way.
TEST_F(ReplayTest, ABrokenReplayOrAMissingSetGivesItsOwnMessage) {
  const std::string damaged = "[message box] REPLAY DATA ERROR: The replay file is damaged.";
  const std::string no_set = "[message box] STAGE DATA ERROR: Can't find stage data";
  std::vector<uint8_t> garbage(sizeof(TReplayRec));
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 7 + 3);
  std::vector<uint8_t> wrong_header = MakeReplay("EASY.EGS", 0, 100);
  wrong_header[5] = 'X';
  const std::vector<uint8_t> good = MakeReplay("EASY.EGS", 0, 100);
  const std::tuple<std::string, std::vector<uint8_t>, std::string> cases[] = {
      {"empty file", {}, damaged},
      {"short file", std::vector<uint8_t>(good.begin(), good.begin() + 600), damaged},
      {"truncated by a byte", std::vector<uint8_t>(good.begin(), good.end() - 1), damaged},
      {"garbage", garbage, damaged},
      {"another header", wrong_header, damaged},
      {"a path for a set", MakeReplay("../ZRStage/EASY.EGS", 0, 100), damaged},
      {"stage out of range", MakeReplay("EASY.EGS", 40, 100), damaged},
      {"missing set", MakeReplay("NOPE.EGS", 0, 100), no_set},
  };
  for (const auto& [what, bytes, message] : cases) {
    SCOPED_TRACE(what);
    TempFolder t;
    ReplayRun::Prepare(t.path());
    ASSERT_TRUE(platform::make_folder(t.path() + "ZRReplay"));
    ASSERT_TRUE(platform::write_file_atomic(t.path() + "ZRReplay/BAD.RPY", bytes));
    ReplayRun r(t.path(), "5 answer BAD.RPY\n5 menu ReplayItem\n");
    testing::internal::CaptureStderr();
    r.Frames(8);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(GameRec->ReplayState, 0);
    EXPECT_EQ(InputMode, 0);
    EXPECT_EQ(GameState, 31);
    EXPECT_NE(GameRec->Difficulty, 99);
  }
  // A translated text file names it in its own words.
  TempFolder t;
  ReplayRun::Prepare(t.path());
  ASSERT_TRUE(platform::make_folder(t.path() + "ZRReplay"));
  ASSERT_TRUE(platform::write_file_atomic(t.path() + "ZRReplay/BAD.RPY", std::vector<uint8_t>(10, 0)));
  ASSERT_TRUE(test::WriteFile(t.path() + "Zrdata.res",
                              "[MISC]\nREPLAYERRORCAPTION=Wiederholung\nREPLAYDAMAGED=Die Datei ist kaputt.\n"));
  ReplayRun r(t.path(), "5 answer BAD.RPY\n5 menu ReplayItem\n");
  testing::internal::CaptureStderr();
  r.Frames(8);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("[message box] Wiederholung: Die Datei ist kaputt."), std::string::npos) << said;
}

// The browser: its texts, the preview of the replay's stage, and the empty preview
// for anything that is not a replay of an existing set.
TEST_F(ReplayTest, BrowserPreviewShowsTheStage) {
  ReplayRun r(dir(), "");
  r.Frames(2);
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRReplay/EASY01.RPY", MakeReplay("EASY.EGS", 0, 100)));
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRReplay/GONE01.RPY", MakeReplay("GONE.EGS", 0, 100)));
  ASSERT_TRUE(test::WriteFile(dir() + "ZRReplay/NOTE.RPY", "not a replay at all"));
  TOpenReplayDialog d(r.f());
  EXPECT_EQ(d.Dialog.title, "Select Replay File");
  EXPECT_EQ(d.Dialog.filter, "Replay File (*.RPY)|*.RPY");
  EXPECT_EQ(d.Dialog.default_ext, "RPY");
  EXPECT_EQ(d.Dialog.preview.caption, "[ Stage Preview ]");
  d.DoSelectionChange(dir() + "ZRReplay/EASY01.RPY");
  EXPECT_EQ(d.StageName, "EASY.EGS");
  int drawn = 0;
  for (uint32_t p : d.Preview) drawn += p != 0xFFFFFF;
  EXPECT_GT(drawn, 20);  // the stage's egg
  // Its miniature: cell v of "SmallEgg" at (4 c - 3, 12 r - 9), in the picture's colours
  // (the fixture's second half cell two columns on covers the last column).
  ASSERT_TRUE(LoadStageSet(dir() + "ZRStage/EASY.EGS"));
  int found = 0;
  for (int row = 0; row < kStageRows; ++row)
    for (int col = 0; col < kStageCols; ++col) {
      const int v = StageSet->Cell(0, row, col);
      if (v < 1 || v > 9) continue;
      ++found;
      const TDIB& egg = r.f().SmallEgg;
      for (int y = 0; y < egg.Height; ++y)
        for (int x = 0; x < 8; ++x) {
          const int px = 4 * col - 3 + x, py = 12 * row - 9 + y;
          if (px < 0 || py < 0 || px >= 128 || py >= 128) continue;
          const TRGB c = egg.Palette[egg.Pixels[size_t(y) * egg.Width + 9 * v + x]];
          ASSERT_EQ(d.Preview[size_t(py) * 128 + px], uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b)
              << x << "," << y << " v " << v << " at " << row << "," << col;
        }
    }
  EXPECT_EQ(found, 2);
  for (const char* other : {"ZRReplay/GONE01.RPY", "ZRReplay/NOTE.RPY", "ZRReplay/NONE.RPY", ""}) {
    d.DoSelectionChange(other[0] ? dir() + other : std::string());
    EXPECT_EQ(d.StageName, "None") << other;
    for (uint32_t p : d.Preview) ASSERT_EQ(p, 0xFFFFFFu) << other;
  }
  platform::forms::PreviewPicture pic;
  d.DoSelectionChange(dir() + "ZRReplay/EASY01.RPY");
  d.PaintBoxPaint(pic);
  EXPECT_EQ(pic.width, 128);
  EXPECT_EQ(pic.to_rgb(), d.Preview);
}

// ---------------------------------------------------------------------------
// Music

// Pausing and resuming through the menu item, or a focus gained without a loss
// before it, must not start a second voice of the music.
TEST_F(ReplayTest, MusicNeverPlaysTwiceOverItself) {
  ReplayRun r(dir(), "3 key S\n10 key F1\n400 menu PauseItem\n450 menu PauseItem\n470 focus gained\n480 key P\n490 key P\n");
  r.Frames(500);
  ASSERT_NE(r.f().BgmItem, nullptr);
  EXPECT_TRUE(BgmPlaying);
  EXPECT_EQ(r.f().BgmItem->CopyCount(), 1);
  EXPECT_EQ(r.f().BgmItem->PlayingCount(), 1);
}

// With the music volume at -1800 a reloaded music starts at -4800 and fades in.
TEST_F(ReplayTest, ReloadStartsBelowTheVolume) {
  ReplayRun r(dir(), "");
  r.Frames(2);
  BgmVolume = -1800;
  BgmUnload(r.f());
  EXPECT_FALSE(r.f().BgmItem->HasWave());
  BgmReload(r.f());
  EXPECT_EQ(r.f().BgmItem->Volume(), -4800);
  EXPECT_EQ(BgmRate, 11025);
  EXPECT_EQ(BgmRateStep, 11025 / 34);
  for (int i = 0; i < 100; ++i) BgmFadeIn(r.f());
  EXPECT_EQ(r.f().BgmItem->Volume(), -1800);  // not above the music volume
  BgmVolume = 0;
  BgmReload(r.f());
  EXPECT_EQ(r.f().BgmItem->Volume(), -3000);
  for (int i = 0; i < 200; ++i) BgmFadeOut(r.f());
  EXPECT_EQ(r.f().BgmItem->Volume(), -10000);
}

// A boss stage changes the music behind the blind: the old one fades out, the blind
// closes, the boss music is loaded and fades in from 3000 below the volume.
TEST_F(ReplayTest, BlindChangesToTheBossMusic) {
  ReplayRun r(dir(), "5 key F1\n");
  BgmVolume = -600;
  ASSERT_TRUE(r.Until([] { return GameState == 2; }, 20));
  // Stage 0 gets a QBos cell: the blind started in this state chooses ZRBGM4.
  StageSet->Cell(0, 5, 10) = 12;
  CancelBlind(r.f());
  StartBlind(r.f(), 0);
  ASSERT_EQ(CountActors<TBGMFaderSprite>(r.f().DXSpriteEngine), 1);
  EXPECT_NE(GameRec->BgmPath.find("ZRBGM4.WAV"), std::string::npos);
  std::vector<int> volume;
  ASSERT_TRUE(r.Until([&] {
    volume.push_back(r.f().BgmItem->Volume());
    return CountActors<TBGMFaderSprite>(r.f().DXSpriteEngine) == 0;
  }, 200));
  EXPECT_EQ(GameRec->BgmNumber, 3);
  EXPECT_EQ(BgmRate, 44100);
  EXPECT_EQ(volume.back(), -600);
  // Fading out first, then silent, then up from -3600 by 70 a frame.
  EXPECT_LT(volume[10], volume[5]);
  EXPECT_NE(std::find(volume.begin(), volume.end(), -10000), volume.end());
  EXPECT_NE(std::find(volume.begin(), volume.end(), -3600 + 70), volume.end());
  EXPECT_TRUE(BgmPlaying);
  EXPECT_EQ(r.f().BgmItem->CopyCount(), 1);
}

// The music's speed follows the balls in play.
TEST_F(ReplayTest, SpeedFollowsTheBallsInPlay) {
  ReplayRun r(dir(), "");
  r.Frames(2);
  const std::tuple<int, int> cases[] = {{0, 11025}, {-1, 11025}, {1, 11025}, {2, 11025 + 324}, {3, 11025 + 648}};
  for (auto [balls, hz] : cases) {
    GameRec->BallsInPlay = balls;
    BgmSetSpeed(r.f());
    EXPECT_EQ(BgmCurrentFrequency(r.f()), hz) << balls;
  }
}

// Unchecking "BG&M" during a stage stops the music at once; checking it again
// restarts the current file from its beginning.
TEST_F(ReplayTest, MusicSwitchDuringAStage) {
  ReplayRun r(dir(), "5 key F1\n");
  ASSERT_TRUE(r.Until([] { return GameState == 4; }, 100));
  EXPECT_TRUE(BgmPlaying);
  r.f().BGMOptionItemClick();
  EXPECT_FALSE(r.f().Menu.BGMOptionItem->checked);
  EXPECT_FALSE(BgmPlaying);
  EXPECT_EQ(r.f().BgmItem->PlayingCount(), 0);
  r.f().BGMOptionItemClick();
  EXPECT_TRUE(BgmPlaying);
  EXPECT_EQ(r.f().BgmItem->PlayingCount(), 1);
  EXPECT_EQ(r.f().BgmItem->Volume(), BgmVolume);
}

// The volume dialog: the bars show the volumes; OK keeps the bars' values; Cancel
// after moving both bars restores both volumes and the music's volume.
TEST_F(ReplayTest, VolumeDialogOkAndCancel) {
  ReplayRun r(dir(), "");
  r.Frames(2);
  BgmStop(r.f());  // the title's music, stopped: the dialog plays it only while it shows
  SfxVolume = -400;
  BgmVolume = -1000;
  {
    TVolForm v(r.f());
    v.FormShow();
    EXPECT_EQ(v.SFXBar->position(), -2);
    EXPECT_EQ(v.BGMBar->position(), -5);
    EXPECT_EQ(v.SFXBar->min(), -9);
    EXPECT_EQ(v.BGMBar->max(), 0);
    EXPECT_TRUE(BgmPlaying);  // heard while the dialog shows
    v.SFXBar->set_position(-7);
    v.BGMBar->set_position(-1);
    EXPECT_EQ(SfxVolume, -1400);
    EXPECT_EQ(BgmVolume, -200);
    EXPECT_EQ(r.f().BgmItem->Volume(), -200);
    v.CancelBtnClick();
    EXPECT_EQ(SfxVolume, -400);
    EXPECT_EQ(BgmVolume, -1000);
    EXPECT_EQ(r.f().BgmItem->Volume(), -1000);
    EXPECT_FALSE(BgmPlaying);  // it was not playing before
  }
  // Headless: the bars from the answer, then OK.
  platform::push_answer("SFXBar=-5;BGMBar=-2");
  r.f().SoundVolumeClick();
  EXPECT_EQ(SfxVolume, -1000);
  EXPECT_EQ(BgmVolume, -400);
  EXPECT_TRUE(r.f().Menu.SFXOptionItem->checked);
  // The effects switch off: the dialog turns it on for the test sound and back.
  r.f().Menu.SFXOptionItem->checked = false;
  platform::push_answer("cancel");
  r.f().SoundVolumeClick();
  EXPECT_FALSE(r.f().Menu.SFXOptionItem->checked);
  EXPECT_EQ(SfxVolume, -1000);
}

// Attract replays are silent; a replay opened from the browser plays effects and music.
TEST_F(ReplayTest, AttractSilentBrowserNot) {
  ReplayRun r(dir(), "");
  r.Frames(2);
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRReplay/EASY01.RPY", MakeReplay("EASY.EGS", 0, 3000)));
  GameRec->ReplayState = 1;
  ASSERT_TRUE(LoadReplay(r.f(), dir() + "ZRReplay/EASY01.RPY"));
  EXPECT_FALSE(BgmPlaying);
  r.f().PlaySound("OhNo", 200, false);
  EXPECT_EQ(r.f().DXWaveList.Find("OhNo")->PlayingCount(), 0);
  r.f().QuitToTitle();
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 20));
  platform::push_answer("EASY01.RPY");
  r.f().ReplayItemClick();
  EXPECT_EQ(GameRec->ReplayState, 2);
  EXPECT_TRUE(BgmPlaying);
  r.f().PlaySound("OhNo", 200, false);
  EXPECT_EQ(r.f().DXWaveList.Find("OhNo")->PlayingCount(), 1);
}

// A later stage of a run replays as it was played, although the replay reaches its
// serve by another way (the run's start instead of the previous stage's end).
TEST_F(ReplayTest, ALaterStageOfARunPlaysBackTheSame) {
  ReplayRun r(dir(), "5 key F1\n");
  AutoplayEnabled = true;
  std::vector<Row> live;
  ASSERT_TRUE(r.Until(
      [&] {
        if (InputMode == 1 && ReplayRec->StartStage == 1) live.push_back(Snapshot());
        return !live.empty() && InputMode == 0;
      },
      30000));
  AutoplayEnabled = false;
  ASSERT_TRUE(platform::file_exists(dir() + "ZRReplay/EASY02.RPY"));
  r.f().QuitToTitle();
  ASSERT_TRUE(r.Until([] { return GameState == 31; }, 100));
  GameRec->ReplayState = 2;
  ASSERT_TRUE(LoadReplay(r.f(), dir() + "ZRReplay/EASY02.RPY"));
  std::vector<Row> played;
  ASSERT_TRUE(r.Until(
      [&] {
        if (InputMode == 2) played.push_back(Snapshot());
        return !played.empty() && InputMode == 0;
      },
      30000));
  ASSERT_EQ(played.size(), live.size() + 1);
  for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(played[i], live[i]) << "frame " << i;
}

// The ending's fade: 59 frames down by 70 each, then the music stops at its volume.
TEST_F(ReplayTest, FadeOnlyStopsTheMusicAfter60Frames) {
  ReplayRun r(dir(), "5 key F1\n");
  ASSERT_TRUE(r.Until([] { return GameState == 4; }, 100));
  BgmRestoreVolume(r.f());
  ASSERT_TRUE(BgmPlaying);
  new TBGMFadeOnlySprite(&r.f().DXSpriteEngine);
  r.Frames(59);
  EXPECT_EQ(r.f().BgmItem->Volume(), BgmVolume - 59 * 70);
  EXPECT_TRUE(BgmPlaying);
  r.Frames(1);
  EXPECT_FALSE(BgmPlaying);
  EXPECT_EQ(r.f().BgmItem->Volume(), BgmVolume);
  EXPECT_EQ(CountActors<TBGMFadeOnlySprite>(r.f().DXSpriteEngine), 0);
}

// Sliding the effects bar plays the test sound once per position, panned with the bar.
TEST_F(ReplayTest, EffectsBarPlaysThePannedTestSound) {
  ReplayRun r(dir(), "");
  r.Frames(2);
  SfxVolume = 0;
  TVolForm v(r.f());
  v.FormShow();
  TWaveCollectionItem* ohno = r.f().DXWaveList.Find("OhNo");
  const std::tuple<int, int> cases[] = {{-9, -800}, {-5, 0}, {0, 1000}};
  for (auto [pos, pan] : cases) {
    v.SFXBar->set_position(pos);
    EXPECT_EQ(ohno->Pan(), pan) << pos;
    EXPECT_EQ(ohno->Volume(), pos * 200) << pos;
  }
  const int copies = ohno->PlayingCount();
  v.SFXBarChange();  // the same position again: no sound
  EXPECT_EQ(ohno->PlayingCount(), copies);
  v.OkBtnClick();
}

// A music file that is there but cannot be read as a wave: the set-up fails, the sound
// switches are unchecked and disabled and the game runs silent. A boss music missing
// later leaves the music silent until the next good reload.
TEST_F(ReplayTest, MusicSetupFailureAndAMissingBossMusic) {
  ASSERT_TRUE(test::WriteFile(dir() + "ZRSound/ZRBGM1.WAV", "not a wave"));
  {
    ReplayRun r(dir(), "");
    r.Frames(1);
    EXPECT_FALSE(BgmAvailable);
    EXPECT_EQ(r.f().BgmItem, nullptr);
    EXPECT_FALSE(r.f().DXSound.Initialized());
    for (const char* item : {"SFXOptionItem", "BGMOptionItem"}) {
      EXPECT_FALSE(r.f().MainMenu.find(item)->checked) << item;
      EXPECT_FALSE(r.f().MainMenu.find(item)->enabled) << item;
    }
    EXPECT_FALSE(r.f().Menu.SoundVolume->enabled);
    BgmPlay(r.f());  // nothing to play
    EXPECT_FALSE(BgmPlaying);
  }
  std::vector<uint8_t> pcm(22050, 160);
  ASSERT_TRUE(platform::write_file_atomic(dir() + "ZRSound/ZRBGM1.WAV",
                                          platform::make_wav({22050, 1, 8}, pcm.data(), pcm.size())));
  ASSERT_TRUE(platform::remove_file(dir() + "ZRSound/ZRBGM3.WAV"));
  ReplayRun r(dir(), "");
  r.Frames(1);
  ASSERT_TRUE(BgmAvailable);
  SelectBgm(2);
  BgmReload(r.f());
  EXPECT_FALSE(r.f().BgmItem->HasWave());
  EXPECT_FALSE(BgmPlaying);
  SelectBgm(0);
  BgmReload(r.f());
  EXPECT_TRUE(r.f().BgmItem->HasWave());
  EXPECT_TRUE(BgmPlaying);
}
