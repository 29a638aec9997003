// The play actors in the real main form, driven headless through its frame loop
// by the demo player on the fixture stage sets (two eggs a stage).
#include <gtest/gtest.h>

#include <memory>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/shell/Main.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

struct PlayGame : ::testing::Test {
  TempFolder tmp;
  std::unique_ptr<test::HeadlessForm> run;
  TMainZubForm* form = nullptr;
  void SetUp() override { test::PrepareProgramFolder(tmp.path()); }
  void Start(const std::string& script) {
    run = std::make_unique<test::HeadlessForm>(tmp.path(), script);
    form = run->form.get();
  }
  void TearDown() override {
    run.reset();
    form = nullptr;
  }
  template <class P>
  bool RunUntil(P pred, int limit) {
    return run->RunUntil(pred, limit);
  }
};

TEST_F(PlayGame, DemoPlayerClearsStagesOfEasy) {
  AutoplayEnabled = true;
  Start("5 key F1\n");
  ASSERT_TRUE(RunUntil([] { return GameState == 3; }, 400)) << "state " << GameState;
  EXPECT_TRUE(Mole.get());
  EXPECT_EQ(GameRec->Lives, 2);
  EXPECT_EQ(GameRec->EggsLeft, 2);
  ASSERT_TRUE(RunUntil([] { return StageNo >= 3 && GameState == 3; }, 8000))
      << "stage " << StageNo << " state " << GameState << " eggs left " << GameRec->EggsLeft;
  EXPECT_GT(Score, 3 * 20);  // two eggs a stage, and caught chicks
  EXPECT_GE(GameRec->Lives, 2);    // each cleared stage gives the used life back
  EXPECT_TRUE(ScoreDigit(1)->Visible);  // the panel shows a score of two digits or more
}

// The actor scans answer by the actor's type from a table kept per class: for every
// sprite of a stage in play (eggs, balls, chicks, the mole, the monster, the panel's
// sprites) the answer is dynamic_cast's, as the mix of types changes frame by frame.
TEST_F(PlayGame, ActorScansAnswerAsDynamicCastForEverySprite) {
  AutoplayEnabled = true;
  Start("5 key F1\n");
  ASSERT_TRUE(RunUntil([] { return GameState == 3; }, 400)) << "state " << GameState;
  int checked = 0;
  for (int round = 0; round < 12; ++round) {
    RunUntil([] { return false; }, 40);
    TSpriteEngine* e = PlayEngine();
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < e->Count(); ++i) {
      TSprite* s = e->Items(i);
      EXPECT_EQ(ActorAs<TEggSprite>(s), dynamic_cast<TEggSprite*>(s));
      EXPECT_EQ(ActorAs<TDevadivSprite>(s), dynamic_cast<TDevadivSprite*>(s));
      EXPECT_EQ(ActorAs<TPiyoSprite>(s), dynamic_cast<TPiyoSprite*>(s));
      EXPECT_EQ(ActorAs<TZubZubSprite>(s), dynamic_cast<TZubZubSprite*>(s));
      EXPECT_EQ(ActorAs<TKaizyuSprite>(s), dynamic_cast<TKaizyuSprite*>(s));
      EXPECT_EQ(ActorAs<TMonsterActor>(s), dynamic_cast<TMonsterActor*>(s));
      EXPECT_EQ(ActorAs<TBossActor>(s), dynamic_cast<TBossActor*>(s));
      EXPECT_EQ(ActorAs<TBigBombSprite>(s), dynamic_cast<TBigBombSprite*>(s));
      EXPECT_EQ(ActorAs<TPlayActor>(s), dynamic_cast<TPlayActor*>(s));
      EXPECT_EQ(ActorAs<TImageSprite>(s), dynamic_cast<TImageSprite*>(s));
      ++checked;
    }
  }
  EXPECT_GT(checked, 12 * 10);
  EXPECT_EQ(ActorAs<TEggSprite>(nullptr), nullptr);
}

TEST_F(PlayGame, LosingEveryBallEndsTheRun) {
  Start("5 key F1\n");
  // Nobody plays: the countdown serves and the mole stands at the left edge.
  ASSERT_TRUE(RunUntil([] { return GameState >= 40; }, 20000)) << "state " << GameState;
  EXPECT_EQ(GameRec->Lives, 0);
  EXPECT_EQ(GameRec->BallsInPlay, 0);
  EXPECT_EQ(GameRec->ChicksAlive, 0);
}

TEST_F(PlayGame, PauseOnAOneFrameStateHoldsTheSceneUntilResumed) {
  // A miss (6) lasts one frame and a cleared stage (5) two; the mole walks out only
  // when it sees them. Paused on such a frame, the scene must wait for the actors.
  struct Case {
    int state;
    bool autoplay;
  } cases[] = {{6, false}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    AutoplayEnabled = c.autoplay;
    Start("5 key F1\n");
    const int state = c.state;
    ASSERT_TRUE(RunUntil([state] { return GameState == state; }, 20000)) << "state " << GameState;
    const int stage = StageNo;
    form->FormKeyDown(platform::Key::P, false, false, false);
    ASSERT_TRUE(Paused);
    for (int i = 0; i < 5; ++i) form->RunOneLoopPass();
    EXPECT_EQ(GameState, state);
    form->FormKeyDown(platform::Key::P, false, false, false);
    EXPECT_TRUE(RunUntil([] { return GameState == 3; }, 1500)) << "stuck in state " << GameState;
    EXPECT_EQ(StageNo, stage);
    TearDown();
  }
}

}  // namespace
