// Scenarios: the main form's own frame loop, headless, with the demo player: each
// boss stage of the shipped sets is opened through the stage selection, the
// boss is beaten and the stage is cleared.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/QBos.h"
#include "zubroll/play/Stage.h"
#include "zubroll/play/bbos.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Selector.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

struct BossRun : test::HeadlessForm {
  explicit BossRun(const std::string& dir) : HeadlessForm(dir) {}
};

// Leaves the boss head `hp` hit points; true when a head was found.
bool SetBossHitPoints(int hp) {
  bool found = false;
  ForEachActor<TBossActor>([&](TBossActor* a) {
    if (a->BossHitPoints() <= 0) return;
    found = true;
    if (auto* h = dynamic_cast<TGHeadSprite*>(a)) h->HitPoints = hp;
    if (auto* h = dynamic_cast<TBBosSprite*>(a)) h->HitPoints = hp;
    if (auto* h = dynamic_cast<TQHeadSprite*>(a)) h->HitPoints = hp;
    if (auto* h = dynamic_cast<TEKHeadSprite*>(a)) h->HitPoints = hp;
  });
  return found;
}

struct BossCase {
  const char* set;
  int difficulty, stage, boss_kind;
};

std::string BossName(const ::testing::TestParamInfo<BossCase>& info) {
  static const char* const kNames[] = {"None", "GBos", "BBos", "QBos", "EggKing"};
  return kNames[info.param.boss_kind];
}

class BossScenario : public ::testing::TestWithParam<BossCase> {
 protected:
  TempFolder tmp;
  void SetUp() override {
    const std::string dir = tmp.path();
    ASSERT_TRUE(test::WriteFixtureData(dir));
    ASSERT_TRUE(platform::make_folder(dir + "ZRStage"));
    for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"}) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(platform::read_file(std::string(ZUBROLL_STAGE_DIR) + "/" + n, bytes)) << n;
      ASSERT_TRUE(platform::write_file_atomic(dir + "ZRStage/" + n, bytes));
    }
  }
};

// Opens the case's stage through the stage selection and lets the demo player
// play it; `hp` above 0 leaves the boss that many hit points.
void PlayBossStage(const std::string& dir, const BossCase& c, int hp, int frame_limit) {
  BossRun r(dir);
  AutoplayEnabled = true;
  r.Frames(2);
  GameRec->BestStage[c.difficulty] = 31;
  GameRec->LastStage[c.difficulty] = c.stage;
  r.form->StartStageSelect(c.difficulty);
  ASSERT_EQ(GameState, 21);
  ASSERT_GT(r.Until([] { return !BlindActive; }, 300), 0);
  ASSERT_EQ(SelectStageNo, c.stage);
  platform::cursor_warp(kSelBtnX[1] + 10, kSelBtnY + 10);  // "play"
  LeftButton = true;
  r.Frames(1);
  LeftButton = false;
  ASSERT_EQ(StageNo, c.stage);
  ASSERT_EQ(StageBossKind(c.stage), c.boss_kind);
  // The boss stands on the field once the stage is laid out.
  ASSERT_GT(r.Until([] { return (GameState == 3 || GameState == 4) && BossHitPointsLeft() > 0; }, 600), 0);
  if (hp > 0) {
    ASSERT_TRUE(SetBossHitPoints(hp));
  }
  int lowest = BossHitPointsLeft();
  const int frames = r.Until(
      [&] {
        lowest = std::min(lowest, BossHitPointsLeft());
        return StageNo != c.stage || (GameState == 4 && SceneStep == 999) || GameState >= 40;
      },
      frame_limit);
  ASSERT_GT(frames, 0) << "hit points " << BossHitPointsLeft() << " eggs left " << GameRec->EggsLeft;
  EXPECT_LT(GameState, 40) << "the run was lost with the boss at " << BossHitPointsLeft();
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(BossHitPointsLeft(), 0);
  // Cleared: the next stage (or, after the set's last stage, the ending).
  EXPECT_TRUE(StageNo == c.stage + 1 || (GameState == 4 && SceneStep == 999));
}

// A short fight: the boss is left 3 hit points.
TEST_P(BossScenario, TheDemoPlayerBeatsTheBossAndClearsTheStage) { PlayBossStage(tmp.path(), GetParam(), 3, 20000); }

// The last boss of the hard set at full strength, with its fireballs, bombs and
// egg rows all through the fight.
TEST_F(BossScenario, TheDemoPlayerBeatsAFullStrengthEggKing) {
  PlayBossStage(tmp.path(), BossCase{"HARD.EGS", 2, 31, 4}, 0, 12000);
}

INSTANTIATE_TEST_SUITE_P(ShippedSets, BossScenario,
                         ::testing::Values(BossCase{"EASY.EGS", 0, 7, 1}, BossCase{"HARD.EGS", 2, 15, 2},
                                           BossCase{"HARD.EGS", 2, 23, 3}, BossCase{"HARD.EGS", 2, 31, 4}),
                         BossName);

}  // namespace
