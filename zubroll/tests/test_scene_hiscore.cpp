// The name-entry dialog and the high score check after a run, headless.
#include <gtest/gtest.h>

#include <memory>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"
#include "zubroll/shell/Hidilg.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Main.h"

using namespace zubroll;
using namespace platform::forms;
using zubroll::test::TempFolder;

namespace {

struct HiRun : test::HeadlessForm {
  explicit HiRun(const std::string& dir) : HeadlessForm(dir) {}
};

struct HiTest : ::testing::Test {
  TempFolder tmp;
  // Each test starts from the fixture data, the three stage sets in ZRStage and one music file in
  // ZRSound.
  void SetUp() override {
    ASSERT_TRUE(test::WriteFixtureData(tmp.path()));
    ASSERT_TRUE(platform::make_folder(tmp.path() + "ZRStage"));
    for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"})
      ASSERT_TRUE(test::WriteFixtureStageSet(tmp.path() + "ZRStage/" + n));
    ASSERT_TRUE(platform::make_folder(tmp.path() + "ZRSound"));
    // 2205 unsigned 8-bit samples at the midpoint 128 give a tenth of a second of silence at 22050
    // Hz mono.
    std::vector<uint8_t> pcm(2205, 128);
    ASSERT_TRUE(platform::write_file_atomic(tmp.path() + "ZRSound/ZRBGM1.WAV",
                                            platform::make_wav({22050, 1, 8}, pcm.data(), pcm.size())));
  }
};

}  // namespace

TEST_F(HiTest, DialogLayoutTextsAndColours) {
  HiRun r(tmp.path());
  // The last two arguments are zero-based indices: difficulty 1 and rank 3 show as NORMAL and 4th.
  THiForm d(r.f(), THiFormTexts{}, 1, 3);
  EXPECT_EQ(d.caption, "Congratulations!");
  EXPECT_EQ(d.client_width, 232);
  EXPECT_EQ(d.client_height, 122);
  EXPECT_EQ(d.font.name, "MS Sans Serif");
  EXPECT_EQ(d.font.size, 8);
  // Each entry pairs a control with its expected left, top, width and height. Label2, Label1 and
  // RankMessage are expected at zero size.
  struct Place { Control* c; int l, t, w, h; };
  for (Place p : {Place{d.Omedeto, 16, 8, 199, 20}, Place{d.HiMessage, 112, 32, 67, 17},
                  Place{d.StaticText2, 56, 72, 142, 17}, Place{d.HiName, 12, 92, 133, 21},
                  Place{d.OkBtn, 152, 92, 73, 21}, Place{d.Label2, 64, 32, 0, 0}, Place{d.Label1, 64, 52, 0, 0},
                  Place{d.RankMessage, 112, 52, 0, 0}}) {
    EXPECT_EQ(p.c->left, p.l) << p.c->name;
    EXPECT_EQ(p.c->top, p.t) << p.c->name;
    EXPECT_EQ(p.c->width, p.w) << p.c->name;
    EXPECT_EQ(p.c->height, p.h) << p.c->name;
  }
  EXPECT_EQ(d.Omedeto->caption, "You've earned a high score!");
  EXPECT_TRUE(d.Omedeto->font.bold);
  EXPECT_EQ(d.Omedeto->font.size, 10);
  EXPECT_EQ(d.Label2->caption, "LEVEL:");
  EXPECT_EQ(d.Label1->caption, "RANK:");
  EXPECT_EQ(d.StaticText2->caption, "Please enter your name!");
  EXPECT_EQ(d.HiMessage->caption, "NORMAL");
  EXPECT_EQ(d.HiMessage->font.color, clYellow);
  EXPECT_EQ(d.RankMessage->caption, "4th");
  EXPECT_EQ(d.RankMessage->font.color, clBlue);
  EXPECT_EQ(d.HiName->max_length, 16);
  EXPECT_EQ(d.OkBtn->caption, "OK");
  EXPECT_TRUE(d.OkBtn->is_default);
  EXPECT_FALSE(d.OkBtn->enabled);
  // OK is enabled exactly while a name is typed.
  d.HiName->set_text("Z");
  EXPECT_TRUE(d.OkBtn->enabled);
  d.HiName->set_text("");
  EXPECT_FALSE(d.OkBtn->enabled);
  // max_length cuts this 21-character name to its first 16 characters.
  d.HiName->set_text("ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(d.HiName->text(), "ABCDEFGHIJKLMNOP");
}

TEST_F(HiTest, LevelAndRankColours) {
  HiRun r(tmp.path());
  // The tables are indexed like the constructor's difficulty and rank arguments, and all 15 pairs
  // are checked.
  const uint32_t levels[3] = {clGreen, clYellow, clRed};
  const uint32_t ranks[5] = {clRed, clYellow, clGreen, clBlue, clPurple};
  const char* rank_names[5] = {"1st", "2nd", "3rd", "4th", "5th"};
  const char* level_names[3] = {"EASY", "NORMAL", "HARD"};
  for (int dif = 0; dif < 3; ++dif)
    for (int rank = 0; rank < 5; ++rank) {
      THiForm d(r.f(), THiFormTexts{}, dif, rank);
      EXPECT_EQ(d.HiMessage->font.color, levels[dif]);
      EXPECT_EQ(d.HiMessage->caption, level_names[dif]);
      EXPECT_EQ(d.RankMessage->font.color, ranks[rank]);
      EXPECT_EQ(d.RankMessage->caption, rank_names[rank]);
    }
}

TEST_F(HiTest, ShowingTheDialogPlaysNewHiScore) {
  HiRun r(tmp.path());
  // Effects must be on and the sound device running, or the playing count proves nothing.
  ASSERT_TRUE(r.f().Menu.SFXOptionItem->checked);
  ASSERT_TRUE(r.f().DXSound.Initialized());
  THiForm d(r.f(), THiFormTexts{}, 0, 0);
  TWaveCollectionItem* w = d.WaveList.FindOrNull("NewHiScore");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->HasWave());
  EXPECT_EQ(w->Wave().data.size(), r.f().DXWaveList.Find("HiScore")->Wave().data.size());
  d.FormShow();
  EXPECT_EQ(d.focused(), d.HiName);
  EXPECT_EQ(w->PlayingCount(), 1);
  EXPECT_EQ(w->Pan(), 0);
  // With effects unchecked, a second show starts no new play.
  r.f().Menu.SFXOptionItem->checked = false;
  d.FormShow();
  EXPECT_EQ(w->PlayingCount(), 1);  // effects off: silent
}

namespace {
// A run of the difficulty that ends with `score`; the scene step after the game.
void EndRun(HiRun& r, int difficulty, int score) {
  // Two frames first start the scene loop before the end-of-run values are set.
  r.Frames(2);
  GameRec->Difficulty = difficulty;
  GameRec->StartStage = 2;
  StageNo = 5;
  Score = score;
  FpsAverage = 29;
  GameState = 42;
  // One more frame runs the step that checks the score and, when it ranks, shows the dialog that
  // takes the pushed answer.
  r.Frames(1);
}
}  // namespace

TEST_F(HiTest, AHighScoreIsEnteredWithTheTypedName) {
  HiRun r(tmp.path());
  platform::push_answer("ALICE");
  EndRun(r, 0, 45000);  // between 50000 and 40000: 2nd
  // In the difficulty-0 table the entry lands at index 1 and lower entries move down one: 40000
  // from index 1 to 2, and 20000 from index 3 to 4.
  const THighScoreRec& h = *HiScoreRec;
  EXPECT_EQ(h.Names[0][0].str(), "DEVADIV");
  EXPECT_EQ(h.Names[0][1].str(), "ALICE");
  EXPECT_EQ(h.Score[0][1], 45000);
  EXPECT_EQ(h.StartStage[0][1], 2);
  EXPECT_EQ(h.EndStage[0][1], 5);
  EXPECT_EQ(h.FrameRate[0][1], 29);
  EXPECT_EQ(h.Score[0][2], 40000);
  EXPECT_EQ(h.Score[0][4], 20000);  // 10000 dropped out
  EXPECT_EQ(GameState, 30);
  EXPECT_TRUE(r.f().IdleLoopActive);  // the frame driver is back
  EXPECT_EQ(r.f().DXSound.Options & soGlobalFocus, 0u);
}

TEST_F(HiTest, RankRuleAndWhenNoEntryIsOffered) {
  // Rank -1 means no entry and no dialog. An equal score ranks below the existing entry: 10000
  // does not enter, and 50000 lands at index 1. A secret run and difficulties 3 and 99 record
  // nothing.
  struct Case { int difficulty, score; bool secret; int rank; };
  for (Case c : {Case{1, 10000, false, -1}, Case{1, 10001, false, 4}, Case{2, 50000, false, 1},
                 Case{2, 50001, false, 0}, Case{0, 99999999, true, -1}, Case{3, 99999999, false, -1},
                 Case{99, 99999999, false, -1}}) {
    platform::remove_file(tmp.path() + "Hiscore.dat");  // fresh tables for every case
    HiRun r(tmp.path());
    SecretUnlocked = c.secret;
    platform::push_answer("BOB");
    EndRun(r, c.difficulty, c.score);
    SecretUnlocked = false;
    // Difficulties above 4 are looked up in table 4.
    const int d = std::min(c.difficulty, 4);
    for (int i = 0; i < 5; ++i) {
      const bool mine = HiScoreRec->Names[d][i].str() == "BOB";
      EXPECT_EQ(mine, i == c.rank) << c.difficulty << " " << c.score << " entry " << i;
    }
    std::string left;
    // An answer still queued means the dialog never ran, which is expected only for cases without
    // a rank.
    EXPECT_EQ(platform::take_answer(left), c.rank < 0) << "dialog shown for " << c.score;
  }
}

TEST_F(HiTest, ClosingWithoutANameStoresAnEmptyName) {
  HiRun r(tmp.path());
  // Cancel closes the dialog without a name. The score is still stored at rank 0 with an empty
  // name, and the old top entry moves to index 1.
  platform::push_answer("cancel");
  EndRun(r, 2, 60000);
  EXPECT_EQ(HiScoreRec->Score[2][0], 60000);
  EXPECT_EQ(HiScoreRec->Names[2][0].str(), "");
  EXPECT_EQ(HiScoreRec->Names[2][1].str(), "PERIWINKL");
}
