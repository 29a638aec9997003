// The mole paddle: life start, walk-in, countdown and serve, steering, stuns, walk-out.
#include <gtest/gtest.h>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/Ending.h"
#include "zubroll/play/Guide.h"
#include "zubroll/play/Kaizyu.h"
#include "PlayWorld.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {
namespace {

// Each test starts from the same globals: GameState 4, three lives and eggs left so the stage
// keeps going. The mole is made before any frame runs, and the first Frame() then begins a life.
class PlayMole : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState = 4;
    GameRec->Lives = 3;
    GameRec->EggsLeft = 10;  // the stage goes on
    // The mole alone: the stage monster the life start brings waits far longer than a test runs.
    for (int i = 0; i < 2 * kStageCount; ++i) StageSet->MonsterFirstDelay[i] = 30000;
    mole = new TZubZubSprite(&w.Engine);
  }
  void Frame() { w.Frame(); }
  // Walks the mole in and serves; the mole then plays.
  void Serve() {
    // This waits up to 200 frames for the walk-in to reach PaddleState 1. An ASSERT inside this
    // void helper only leaves the helper, so the test that called it runs on after a failure.
    ASSERT_TRUE(w.RunUntil([&] { return mole->PaddleState == 1; }, 200));
    w.ButtonDown = true;
    Frame();
    w.ButtonDown = false;
    ASSERT_EQ(mole->PaddleState, 3);
  }
  TPlayWorld w;
  TZubZubSprite* mole = nullptr;
};

TEST_F(PlayMole, LifeStartCarriesABallAndUsesALife) {
  int recordings = 0;
  w.Probe.OnStartRecording = [&] { ++recordings; };
  // StageNo 4 picks index 4 of the set's per-stage arrays. The values GameRec takes at the life
  // start therefore come from these lines and from the 30000 delay set in SetUp.
  StageNo = 4;
  StageSet->BallSpeed[4] = 600;  // stage 4's own parameters and monster
  StageSet->MonsterStunTime[4] = 45;
  StageSet->MonsterKind[4] = 2;
  Frame();
  EXPECT_EQ(mole->PaddleState, 2);
  EXPECT_TRUE(mole->Visible);
  EXPECT_EQ(GameRec->Lives, 2);
  EXPECT_EQ(GameRec->BallSpeed, 600);
  EXPECT_EQ(GameRec->MonsterStunTime, 45);
  EXPECT_EQ(GameRec->MonsterFirstDelay, 30000);
  ASSERT_TRUE(FirstMonster());
  EXPECT_TRUE(ActorAs<TNinjyaSprite>(FirstMonster()));
  EXPECT_EQ(recordings, 1);
  ASSERT_TRUE(Ball.get());
  EXPECT_EQ(Ball->BallState, 0);
  EXPECT_EQ(GameRec->BallsInPlay, 1);
}

TEST_F(PlayMole, ClickDuringWalkInDoesNothingDuringCountdownLaunches) {
  // The button is held from the first frame and the walk-in ignores it. The mole reaches the
  // countdown at X 155 with the ball in BallState 1.
  w.ButtonDown = true;
  ASSERT_TRUE(w.RunUntil([&] { return mole->PaddleState == 1; }, 200));
  EXPECT_EQ(mole->X, 155);
  EXPECT_EQ(Ball->BallState, 1);
  // The next frame finds the button still down in the countdown and serves. GameState 3, ball
  // state 2 and BallLaunched come together.
  Frame();
  EXPECT_EQ(mole->PaddleState, 3);
  EXPECT_EQ(GameState, 3);
  EXPECT_EQ(Ball->BallState, 2);
  EXPECT_TRUE(BallLaunched);
  EXPECT_TRUE(w.Played("ShootButa"));
}

TEST_F(PlayMole, CountdownServesByItselfWithThreeTicks) {
  ASSERT_TRUE(w.RunUntil([&] { return GameState == 3; }, 400));
  EXPECT_EQ(std::count(w.Sounds.begin(), w.Sounds.end(), "TimeCount"), 3);
  EXPECT_EQ(mole->Countdown, 0);
}

TEST_F(PlayMole, SteeringClosesAQuarterOfTheGapAtMost32) {
  Serve();
  Ball->BallState = 0;  // keep the ball out of the way
  // The target is the pointer less 32, here 300, which is 134 right of the mole's 166. The first
  // step is a quarter of 134 cut to 32, and the second is (300 - 198) / 4 = 25.
  w.PointerX = 32 + 300;
  int last = int(mole->X);
  std::vector<int> steps;
  for (int f = 0; f < 8; ++f) {
    mole->StunTime = 0;
    Frame();
    steps.push_back(int(mole->X) - last);
    last = int(mole->X);
  }
  EXPECT_EQ(steps[0], 32);  // a quarter of 134, limited to 32
  EXPECT_EQ(steps[1], (300 - (166 + 32)) / 4);
  for (int s : steps) EXPECT_LE(s, 32);
  // A target of -32 stops the mole at X -11 and one of 372 stops it at X 320, the two ends of its
  // walk.
  w.PointerX = 32 - 32;
  for (int f = 0; f < 60; ++f) Frame();
  EXPECT_EQ(mole->X, -11);
  w.PointerX = 32 + 372;
  for (int f = 0; f < 60; ++f) Frame();
  EXPECT_EQ(mole->X, 320);
}

TEST_F(PlayMole, ReversedControlsMirrorTheTarget) {
  Serve();
  Ball->BallState = 0;
  w.PointerX = 32 + 166;  // where the mole stands: no move
  Frame();
  mole->ReverseTime = 150;
  Frame();  // the flip frame: cursor moved, no jump
  const int x0 = int(mole->X);
  w.PointerX = 32 + 100;  // the mouse moves left ...
  Frame();
  EXPECT_GT(int(mole->X), x0);  // ... the mole goes right
  EXPECT_EQ(mole->Arrow->ArrowTime, mole->ReverseTime + 1);
}

TEST_F(PlayMole, FallingEggStunsAndScores) {
  Serve();
  auto* e = new TEggSprite(&w.Engine, 10);
  e->Mode = 2;
  bool done = false;
  mole->DoCollision(e, done);
  EXPECT_EQ(mole->StunTime, 8);
  EXPECT_EQ(Score, 3);
  EXPECT_TRUE(w.Played("HitZub"));
}

TEST_F(PlayMole, LostBallWalksOutSaysOhNoAndStartsANewLife) {
  Serve();
  GameRec->EggsLeft = 10;
  // Heading 90 points straight down. FixedX and FixedY carry 4096 units per pixel, so the ball
  // starts at (330, 350).
  Ball->Heading = 90;
  Ball->FixedX = 330 * 4096;  // away from the mole
  Ball->FixedY = 350 * 4096;
  // The lost ball brings GameState 7 with one OhNo. The walk-out then ends in a new life start
  // (PaddleState 2) that uses a second life and carries a new ball.
  ASSERT_TRUE(w.RunUntil([&] { return GameState == 7; }, 200));
  EXPECT_EQ(std::count(w.Sounds.begin(), w.Sounds.end(), "OhNo"), 1);
  ASSERT_TRUE(w.RunUntil([&] { return mole->PaddleState == 2; }, 200));
  EXPECT_EQ(GameRec->Lives, 1);
  EXPECT_EQ(GameRec->BallsInPlay, 1);
}

TEST_F(PlayMole, BigMoleUsesItsDouble) {
  Serve();
  // While BigTime runs, the mole hides and its Double shows, with the collision rectangle's top at
  // -14. Two frames later the plain mole shows again and Dekazub2 has played.
  BigTime = 2;
  Frame();
  EXPECT_FALSE(mole->Visible);
  EXPECT_TRUE(mole->Double->Visible);
  EXPECT_EQ(mole->CollisionRect.Top, -14);
  Frame();
  Frame();
  EXPECT_TRUE(mole->Visible);
  EXPECT_TRUE(w.Played("Dekazub2"));
}

TEST_F(PlayMole, GuideFollowsThePointerInsideThePanel) {
  TGuideSprite* g = nullptr;
  ForEachActor<TGuideSprite>([&](TGuideSprite* x) { g = x; });
  ASSERT_TRUE(g);
  // Pointer 0 puts the guide at 8 and pointer 500 stops it at 331 + 8, so the guide stays inside
  // the panel.
  w.PointerX = 0;
  Frame();
  EXPECT_EQ(g->X, 8);
  w.PointerX = 500;
  Frame();
  EXPECT_EQ(g->X, 331 + 8);
  EXPECT_TRUE(g->Visible);
}

TEST_F(PlayMole, FieldResetRemovesTheMoleAndItsHelpers) {
  Frame();
  // FieldReset is on for exactly one frame. That frame takes away the global Mole and zeroes both
  // ball counts, and the flag is cleared so no later frame sees it.
  FieldReset = true;
  Frame();
  FieldReset = false;
  EXPECT_FALSE(Mole.get());
  EXPECT_EQ(GameRec->BallSprites, 0);
  EXPECT_EQ(GameRec->BallsInPlay, 0);
}

}  // namespace
}  // namespace zubroll

namespace zubroll {
namespace {

// A stand-in monster with the interface the monster unit implements.
class TTestMonster : public TMonsterActor {
 public:
  // A monster whose whole behaviour is its State field. It stands at (150, 330), 40 by 40, in
  // collision group -4, the group a spawned TKaizyuSprite also has.
  explicit TTestMonster(TSpriteEngine* e) : TMonsterActor(e) {
    CollisionGroup = -4;
    X = 150;
    Y = 330;
    Width = Height = 40;
  }
  int State = 0;  // 0 idle, 10 grabbing, 99 dying
  int Wait = 0;
  bool MonsterIdle() const override { return State == 0; }
  bool MonsterDying() const override { return State == 99; }
  void MonsterGrab() override { State = 10; }
  bool MonsterGrabbing() const override { return State == 10; }
  void MonsterRelease(int wait) override {
    State = 0;
    Wait = wait;
  }
};

TEST_F(PlayMole, FiveTouchesOfAnIdleMonsterGetTheMoleGrabbedUntilTheGrabTimeRunsOut) {
  Serve();
  auto* m = new TTestMonster(&w.Engine);
  bool done = false;
  // Four contacts with the idle monster leave the mole playing. The fifth is a grab: PaddleState
  // 5, the monster grabbing and a StunTime of 30.
  for (int i = 0; i < 4; ++i) mole->DoCollision(m, done);
  EXPECT_EQ(mole->PaddleState, 3);
  mole->DoCollision(m, done);
  EXPECT_EQ(mole->PaddleState, 5);
  EXPECT_EQ(m->State, 10);
  EXPECT_EQ(mole->StunTime, 30);
  EXPECT_TRUE(w.Played("CatchKaizyu"));
  Ball->BallState = 0;
  // For each of the 30 frames the mole stays hidden at the monster's X + 4. The 31st frame returns
  // it to PaddleState 3 and releases the monster to idle with a wait of 20.
  for (int f = 0; f < 30; ++f) {
    mole->DoMove(1);
    EXPECT_FALSE(mole->Visible);
    EXPECT_EQ(mole->X, m->X + 4);
  }
  mole->DoMove(1);
  EXPECT_EQ(mole->PaddleState, 3);
  EXPECT_TRUE(mole->Visible);
  EXPECT_EQ(m->State, 0);
  EXPECT_EQ(m->Wait, 20);
}

TEST_F(PlayMole, BallBouncesOffAMonster) {
  auto* m = new TTestMonster(&w.Engine);
  // The ball starts at 150 + 36 - 12 = 174. Heading down into the monster, it leaves at heading
  // 280 and 14 faster than GameRec->BallSpeed.
  auto* b = new TDevadivSprite(&w.Engine, 150 + 36 - 12, 300, 2);
  b->Heading = 90;
  bool done = false;
  b->DoCollision(m, done);
  EXPECT_EQ(b->Heading, 280);
  EXPECT_EQ(b->Speed, GameRec->BallSpeed + 14);
  EXPECT_TRUE(w.Played("HitKaizyu"));
  m->State = 99;
  w.Sounds.clear();
  // Clearing the lock the first bounce left means the missing HitKaizyu comes from State 99 alone.
  b->BounceLock = 0;
  b->DoCollision(m, done);
  EXPECT_FALSE(w.Played("HitKaizyu"));
}

TEST_F(PlayMole, EndingWalkTurnsIntoTheBackView) {
  Frame();
  // PaddleState 10 walks the mole until its state changes, stopping at X 177 with MoleArrived set.
  // The next frame puts one TBackSprite at X 179 in its place and clears Mole.
  mole->PaddleState = 10;
  for (int f = 0; f < 200 && mole->PaddleState == 10; ++f) Frame();
  EXPECT_EQ(mole->X, 177);
  EXPECT_TRUE(GameRec->MoleArrived);
  Frame();
  std::vector<int> backs;
  ForEachActor<TBackSprite>([&](TBackSprite* b) { backs.push_back(int(b->X)); });
  EXPECT_EQ(backs, std::vector<int>{179});
  EXPECT_FALSE(Mole.get());
}

}  // namespace
}  // namespace zubroll
