// Scenario tests: the play world's frame loop on small stages.
#include <gtest/gtest.h>

#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "PlayWorld.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {
namespace {

TEST(PlayScenario, AutoplayClearsASmallStage) {
  TPlayWorld w;
  TPlayWorld::PutStage(*StageSet, 0, {"", "", "     1 1 1 2 2 2 3 3 3 1 1 1"});
  TPlayWorld::PutStage(*StageSet, 1, {"", "", "          1 1 1"});
  w.Autoplay = true;
  w.StartRun(0);
  ASSERT_TRUE(w.RunUntil([] { return StageNo == 1 && GameState == 3; }, 20000))
      << "state " << GameState << " eggs left " << GameRec->EggsLeft << " score " << Score;
  EXPECT_TRUE(w.Played("ClearStage"));
  EXPECT_GT(Score, 120);
}

}  // namespace
}  // namespace zubroll

namespace zubroll {
namespace {

TEST(PlayAutoplay, ServesOnceAndStandsUnderTheFallingBall) {
  TPlayWorld w;
  TPlayWorld::PutStage(*StageSet, 0, {"", "          1 1 1"});
  w.StartRun(0);
  ASSERT_TRUE(w.RunUntil([] { return Mole.get() && Mole->PaddleState == 1; }, 400));
  int presses = 0;
  for (int f = 0; f < 170 && GameState != 3; ++f) {
    presses += AutoplayDecide().button;
    w.Frame();
  }
  EXPECT_EQ(presses, 1);
  TDevadivSprite* b = Ball.get();
  ASSERT_TRUE(b);
  b->Heading = 90;  // straight down from where it is
  b->FixedX = 200 * 4096;
  b->X = 200;
  const TAutoplayMove m = AutoplayDecide();
  EXPECT_TRUE(m.steer);
  EXPECT_FALSE(m.button);
  // The pointer that puts the paddle's centre under the ball's centre, give or take the aim.
  EXPECT_NEAR(m.x, 200 + 23, 14);
}

TEST(PlayAutoplay, TraceCarriesThePlayValues) {
  TPlayWorld w;
  RouletteSlot = 7;
  ExtraLetters = 2;
  auto* b = new TDevadivSprite(&w.Engine, 100, 100, 2);
  b->Heading = 123;
  platform::TraceLine t;
  AddPlayTraceFields(t);
  EXPECT_EQ(t.str().find("ChickChain=0 RouletteSlot=7 RouletteTimer=0 ExtraLetters=2 ChickLampCount=0"),
            t.str().find("ChickChain"));
  EXPECT_NE(t.str().find("Speed=512"), std::string::npos);
  EXPECT_NE(t.str().find("Heading=123"), std::string::npos);
}


// A ball coming down by the left wall on a GBos stage: the demo player asks only
// for a place the mole can reach (its left edge stays at -11 or more), so the
// bounce it planned is the bounce the ball gets.
TEST(PlayAutoplay, AsksOnlyForABounceThePaddleCanGive) {
  TPlayWorld w;
  TPlayWorld::PutStage(*StageSet, 0, {"", "", "          a"});
  w.StartRun(0);
  ASSERT_TRUE(w.RunUntil([] { return Mole.get() && Mole->PaddleState == 1; }, 400));
  ASSERT_GT(BossHitPointsLeft(), 0);
  TDevadivSprite* b = Ball.get();
  ASSERT_TRUE(b);
  b->BallState = 2;
  Mole->PaddleState = 3;
  GameState = 3;
  for (int x : {0, 2, 5, 8}) {
    b->Heading = 130;
    b->FixedX = x * 4096;
    b->FixedY = 300 * 4096;
    b->X = x;
    b->Y = 300;
    const TAutoplayMove m = AutoplayDecide();
    EXPECT_GE(m.x - 43, -11) << "ball at " << x;
  }
}

// EggKing hurt by the ball throws fireballs at the mole (a fan above 10 hit points,
// homing ones below): the demo player keeps clear of them and keeps the ball.
TEST(PlayAutoplay, KeepsClearOfEggKingsFireballs) {
  for (int hp : {30, 9}) {
    TPlayWorld w;
    TPlayWorld::PutStage(*StageSet, 0, {"", "", "         d", "", "", "", "", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"});
    w.Autoplay = true;
    w.StartRun(0);
    ASSERT_TRUE(w.RunUntil([] { return GameState == 3 && Ball.get() && Ball->Y < 200; }, 1000));
    TEKHeadSprite* head = nullptr;
    ForEachActor<TEKHeadSprite>([&](TEKHeadSprite* h) { head = h; });
    ASSERT_TRUE(head);
    head->HitPoints = hp;
    bool done = false;
    head->DoCollision(Ball.get(), done);
    int fireballs = 0;
    ForEachActor<TFireBallSprite>([&](TFireBallSprite*) { ++fireballs; });
    ASSERT_EQ(fireballs, hp - 1 >= 10 ? 6 : 4);
    int longest_stun = 0;
    for (int f = 0; f < 120; ++f) {
      w.Frame();
      if (Mole.get()) longest_stun = std::max(longest_stun, Mole->StunTime);
      ASSERT_NE(GameState, 6) << "hit points " << hp << " frame " << f;
    }
    EXPECT_LT(longest_stun, 100) << "hit points " << hp;  // a fireball stuns for 130 - 100 frames
  }
}

}  // namespace
}  // namespace zubroll
