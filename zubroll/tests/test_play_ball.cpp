// The pig ball: flight steps, reflections, paddle bounce, stalls, effects.
#include <gtest/gtest.h>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "PlayWorld.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {
namespace {

class PlayBall : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState = 3;
    GameRec->BallSpeedCap = 1280;
  }
  // Builds a ball at pixel position x, y with the constructor's third argument 2. Headings are
  // degrees, where 0 runs along +X and 90 runs downward (towards the bottom of the field). The
  // default speed 512 is the one the step, wall and paddle tests work from.
  TDevadivSprite* Ball(int x, int y, int heading, int speed = 512) {
    auto* b = new TDevadivSprite(&w.Engine, x, y, 2);
    b->Heading = heading;
    b->Speed = speed;
    return b;
  }
  // The kind is passed to the constructor and the position is set afterwards. In these tests kind
  // 16 is counted as a hard egg and kind 10 as an ordinary one.
  TEggSprite* Egg(int kind, int x, int y) {
    auto* e = new TEggSprite(&w.Engine, kind);
    e->X = x;
    e->Y = y;
    return e;
  }
  TPlayWorld w;
};

// The speed and the number of 1000-unit sub-steps one FlightStep should take. The test name gives
// speed div 32 plus 1: 512 gives 17, 1280 gives 41, and 31 gives 1.
struct StepCase {
  int speed, steps;
};
class PlayBallSteps : public PlayBall, public ::testing::WithParamInterface<StepCase> {};

// Heading 0 moves along X only, and FixedX is in 1/4096 pixel. For 512 the ball starts at 100*4096
// = 409600 and moves 17*1000 units to 426600, which is pixel 104. FlightStep returns false because
// the ball stays in the field.
TEST_P(PlayBallSteps, MovesSpeedDiv32Plus1TableSteps) {
  TDevadivSprite* b = Ball(100, 100, 0, GetParam().speed);
  const int x0 = b->FixedX;
  EXPECT_FALSE(b->FlightStep());
  EXPECT_EQ(b->FixedX - x0, GetParam().steps * 1000);
  EXPECT_EQ(int(b->X), (x0 + GetParam().steps * 1000) / 4096);
}
INSTANTIATE_TEST_SUITE_P(Speeds, PlayBallSteps,
                         ::testing::Values(StepCase{512, 17}, StepCase{1280, 41}, StepCase{31, 1}));

// DoMove cuts the speed down to GameRec->BallSpeedCap, so 1300 ends at 1000.
TEST_F(PlayBall, SpeedIsCappedByTheStage) {
  GameRec->BallSpeedCap = 1000;
  TDevadivSprite* b = Ball(100, 100, 0, 1300);
  b->DoMove(1);
  EXPECT_EQ(b->Speed, 1000);
}

// At the right wall heading 20 becomes 180 - 20 = 160. Above the ceiling heading 250 becomes 360 -
// 250 = 110.
TEST_F(PlayBall, WallsReflect) {
  TDevadivSprite* b = Ball(354, 100, 20);
  b->FlightStep();
  EXPECT_EQ(b->Heading, 160);
  TDevadivSprite* c = Ball(100, -4, 250);
  c->FlightStep();
  EXPECT_EQ(c->Heading, 110);
}

// The flight step the ball and the demo player share, on its own: a free step, a
// side wall, the ceiling, a corner, and a step that ends below the field.
struct FlightCase {
  // Start pixel position, heading and speed.
  int x, y, heading, speed;
  // Expected pixel position and heading after one step.
  int to_x, to_y, to_heading;
  bool below;
};
class PlayBallFlight : public PlayBall, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(PlayBallFlight, OneStepOfFreeFlight) {
  const FlightCase c = GetParam();
  // The flag is set to the opposite of the expected value, so the test only passes if
  // BallFlightStep writes it. The start position is given in units, pixel times 4096.
  bool below = !c.below;
  const TBallFlight to = BallFlightStep({int64_t(c.x) * 4096, int64_t(c.y) * 4096, c.heading}, c.speed, &below);
  EXPECT_EQ(UnitsToPixels(to.X), c.to_x);
  EXPECT_EQ(UnitsToPixels(to.Y), c.to_y);
  EXPECT_EQ(to.Heading, c.to_heading);
  EXPECT_EQ(below, c.below);
  // The same step through a ball on the field.
  TDevadivSprite* b = Ball(c.x, c.y, c.heading, c.speed);
  // FlightStep returns the same below-the-field flag that BallFlightStep writes through its
  // pointer.
  EXPECT_EQ(b->FlightStep(), c.below);
  EXPECT_EQ(int64_t(b->FixedX), to.X);
  EXPECT_EQ(int64_t(b->FixedY), to.Y);
  EXPECT_EQ(b->Heading, to.Heading);
}
// In the wall cases the ball ends back inside: 354 becomes 350, and -4 becomes 0. The corner case
// reflects both axes: 225 becomes 315 horizontally, then 45 vertically.
INSTANTIATE_TEST_SUITE_P(
    Steps, PlayBallFlight,
    ::testing::Values(FlightCase{100, 100, 0, 512, 104, 100, 0, false},      // 17 steps of 1000 units
                      FlightCase{354, 100, 20, 512, 350, 101, 160, false},   // the right wall
                      FlightCase{100, -4, 250, 512, 98, 0, 110, false},      // the ceiling
                      FlightCase{-3, -5, 225, 512, 0, -2, 45, false},        // the corner: both
                      FlightCase{100, 356, 90, 512, 100, 360, 90, true}));   // past the bottom

// At y 354 heading down, one move loses the ball. Its BallState becomes 3 and BallsInPlay drops to
// 0, while the sprite still counts in BallSprites until its arc ends within 100 moves. The music
// speed is set once on creation and once on the loss.
TEST_F(PlayBall, BelowTheFieldTheBallIsLostAndArcsAway) {
  int tunings = 0;
  w.Probe.OnBgmSetSpeed = [&] { ++tunings; };
  TDevadivSprite* b = Ball(100, 354, 90);
  b->DoMove(1);
  EXPECT_EQ(b->BallState, 3);
  EXPECT_EQ(GameRec->BallsInPlay, 0);
  EXPECT_EQ(GameRec->BallSprites, 1);
  EXPECT_EQ(tunings, 2);  // creation and loss
  for (int f = 0; f < 100 && !b->Deaded(); ++f) b->DoMove(1);
  EXPECT_TRUE(b->Deaded());
  EXPECT_EQ(GameRec->BallSprites, 0);
}

// Mole X 100 puts the ball's X at 100 + 32 - 12 = 120, the dead centre. The bounce adds 4 to the
// speed and sets BounceLock 3. The lock is what makes the second DoCollision leave the speed at
// 516.
TEST_F(PlayBall, PaddleDeadCentreSendsTo275) {
  auto* mole = new TZubZubSprite(&w.Engine);
  mole->PaddleState = 3;
  mole->X = 100;
  TDevadivSprite* b = Ball(100 + 32 - 12, 300, 90);
  bool done = false;
  b->DoCollision(mole, done);
  EXPECT_EQ(b->Heading, 275);
  EXPECT_EQ(b->Speed, 516);
  EXPECT_EQ(b->BounceLock, 3);
  b->DoCollision(mole, done);  // the second contact of the pair is ignored
  EXPECT_EQ(b->Speed, 516);
}

// Offsets from the centre x: -10 aims at 230, 3 at 280 and 10 at 310. Offsets of ±40 reach 210 and
// 330.
TEST_F(PlayBall, PaddleOffsetsAimInStepsOf5WithinLimits) {
  auto* mole = new TZubZubSprite(&w.Engine);
  mole->PaddleState = 3;
  mole->X = 100;
  struct C {
    int d, heading;
  } cases[] = {{-40, 210}, {-10, 230}, {10, 310}, {3, 280}, {40, 330}};
  for (const C& c : cases) {
    TDevadivSprite* b = Ball(100 + 32 - 12 + c.d, 300, 90);
    bool done = false;
    b->DoCollision(mole, done);
    EXPECT_EQ(b->Heading, c.heading) << "offset " << c.d;
  }
}

// The eggs are stacked in one column and the ball meets both from the left. Reflecting sideways
// once gives 540 - 300 = 240. If the second egg reflected from the already reflected heading, the
// ball would turn back to 300.
TEST_F(PlayBall, StackedEggsReflectSidewaysFromTheHeadingBeforeEitherContact) {
  Egg(10, 100, 100);
  Egg(10, 100, 131);
  TDevadivSprite* b = Ball(90, 115, 300);
  w.Engine.Collisions();
  EXPECT_EQ(b->EggsHit, 2);
  EXPECT_EQ(b->Heading, 240);
  EXPECT_EQ(b->X, 89);  // pushed one pixel away
}

// The two eggs sit in one row and the ball comes from above, so the top/bottom reflection turns 60
// into 360 - 60 = 300.
TEST_F(PlayBall, SideBySideEggsReflectTopBottom) {
  Egg(10, 100, 100);
  Egg(10, 126, 100);
  TDevadivSprite* b = Ball(110, 90, 60);  // from above, over both
  w.Engine.Collisions();
  EXPECT_EQ(b->EggsHit, 2);
  EXPECT_EQ(b->Heading, 300);
}

// With three contacts the heading is reversed: 300 becomes 300 - 180 = 120.
TEST_F(PlayBall, ThreeEggsReverse) {
  Egg(10, 100, 100);
  Egg(10, 100, 131);
  Egg(10, 110, 115);
  TDevadivSprite* b = Ball(95, 115, 300);
  w.Engine.Collisions();
  EXPECT_EQ(b->EggsHit, 3);
  EXPECT_EQ(b->Heading, 120);
}

// A hard egg adds 4 to the speed, turns the heading from 90 to 270, leaves StallCount at 77, and
// sets the egg's HitCooldown to 2. The egg survives.
TEST_F(PlayBall, HardEggBookkeeping) {
  TEggSprite* e = Egg(16, 100, 100);
  TDevadivSprite* b = Ball(100, 85, 90);  // from above
  b->StallCount = 77;
  w.Engine.Collisions();
  EXPECT_EQ(b->HardEggsHit, 1);
  EXPECT_EQ(b->Speed, 516);
  EXPECT_EQ(b->StallCount, 77);
  EXPECT_EQ(e->HitCooldown, 2);
  EXPECT_EQ(b->Heading, 270);
  EXPECT_FALSE(e->Deaded());
}

// Each hard contact pushes the ball one pixel (90 becomes 88) and adds 4 to the speed (512 becomes
// 520). The two contacts play two different sounds, in order.
TEST_F(PlayBall, StackedHardEggsReflectSidewaysFromTheFirstHeading) {
  Egg(16, 100, 100);
  Egg(16, 100, 131);
  TDevadivSprite* b = Ball(90, 115, 300);
  w.Engine.Collisions();
  EXPECT_EQ(b->EggsHit, 2);
  EXPECT_EQ(b->HardEggsHit, 2);
  EXPECT_EQ(b->Heading, 240);
  EXPECT_EQ(b->X, 88);  // pushed away at each contact
  EXPECT_EQ(b->Speed, 520);
  EXPECT_EQ(w.Sounds, (std::vector<std::string>{"EggRe", "EggSi"}));
}

TEST_F(PlayBall, ThreeHardEggsReverseAndLockTheBounce) {
  Egg(16, 100, 100);
  Egg(16, 100, 131);
  Egg(16, 110, 115);
  TDevadivSprite* b = Ball(95, 115, 300);
  w.Engine.Collisions();
  EXPECT_EQ(b->HardEggsHit, 3);
  EXPECT_EQ(b->Heading, 120);  // the heading before the contacts, reversed
  EXPECT_EQ(b->BounceLock, 1);
}

// The seed is saved, one random(10) is drawn, and the seed is restored, so the ball's own draw
// repeats r. At 1200 the heading becomes 45 - r + 5, within ±5. At 2400 the count resets, the ball
// is placed at pixel (180, 50) and relaunched in 57..64 or 117..124.
TEST_F(PlayBall, StallJigglesAt1200AndRelaunchesAfter2400) {
  TDevadivSprite* b = Ball(180, 150, 45);
  b->StallCount = 1199;
  const uint32_t seed = RandSeed;
  const int r = random(10);
  RandSeed = seed;
  b->DoMove(1);
  EXPECT_EQ(b->StallCount, 1200);
  EXPECT_EQ(b->Heading, 45 - r + 5);
  b->StallCount = 2400;
  b->DoMove(1);
  EXPECT_EQ(b->StallCount, 0);
  EXPECT_EQ(b->FixedX, 180 * 4096);
  EXPECT_EQ(b->FixedY, 50 * 4096);
  EXPECT_TRUE((b->Heading >= 57 && b->Heading <= 64) || (b->Heading >= 117 && b->Heading <= 124));
  EXPECT_TRUE(w.Played("SlowButa"));
}

// Each band starts 2 or 3 degrees from an axis (0, 90, 180 or 270). Jiggle must push it to the far
// side of that gap: 88 lands in 76..85 and 93 in 95..104. Thirty random draws per band test the
// whole range.
TEST_F(PlayBall, JiggleMovesHeadingsOffTheAxes) {
  TDevadivSprite* b = Ball(180, 150, 0);
  struct Band {
    int from, lo, hi;  // a heading landing in from's band ends in lo..hi
  } bands[] = {{88, 76, 85}, {93, 95, 104}, {178, 166, 175}, {183, 185, 194},
               {268, 261, 270}, {273, 275, 284}, {357, 346, 355}, {2, 5, 14}};
  for (const Band& band : bands)
    for (int i = 0; i < 30; ++i) {
      const uint32_t seed = RandSeed;
      const int r = random(10);
      RandSeed = seed;
      b->Heading = band.from + r - 5;  // so that the first step lands on band.from
      b->Jiggle();
      EXPECT_GE(b->Heading, band.lo) << band.from;
      EXPECT_LE(b->Heading, band.hi) << band.from;
    }
}

// HitEgg runs every frame for 12 frames. The HypBomb flash sounds only at frames 0, 3, 6 and 9, so
// a cooldown of three PlayStateStep calls separates them.
TEST_F(PlayBall, HyperBallFlashesWithACooldown) {
  TEggSprite* e = Egg(16, 100, 100);
  TDevadivSprite* b = Ball(100, 80, 90);
  b->HyperTime = 100;
  GameRec->EggsLeft = 5;  // the stage goes on
  std::vector<int> flashes;
  for (int f = 0; f < 12; ++f) {
    const size_t before = w.Sounds.size();
    b->HitEgg(e);
    for (size_t i = before; i < w.Sounds.size(); ++i)
      if (w.Sounds[i] == "HypBomb") flashes.push_back(f);
    PlayStateStep();  // counts the cooldown down (state 3)
  }
  EXPECT_EQ(flashes, (std::vector<int>{0, 3, 6, 9}));
}

// A tangible flash created at x 100 stands at 82. It keeps collision on through one move and drops
// it on the second. It is dead after the third.
TEST_F(PlayBall, TangibleFlashTakesPartInTwoPasses) {
  TSparkGhostSprite* f = CreateFlash(100, 100, true);
  EXPECT_EQ(f->X, 82);
  EXPECT_TRUE(f->Collisioned);
  f->DoMove(1);
  EXPECT_TRUE(f->Collisioned);
  f->DoMove(1);
  EXPECT_FALSE(f->Collisioned);
  f->DoMove(1);
  EXPECT_TRUE(f->Deaded());
}

// In GameState 5 one Move and Dead remove both balls, leaving 16 sparks each (32 in all) and both
// ball counters at 0.
TEST_F(PlayBall, StageClearVanishesEveryBallInSparks) {
  Ball(100, 100, 0);
  Ball(200, 100, 0);
  GameState = 5;
  w.Engine.Move(1);
  w.Engine.Dead();
  int balls = 0, sparks = 0;
  ForEachActor<TDevadivSprite>([&](TDevadivSprite*) { ++balls; });
  ForEachActor<TSparkSprite>([&](TSparkSprite*) { ++sparks; });
  EXPECT_EQ(balls, 0);
  EXPECT_EQ(sparks, 32);
  EXPECT_EQ(GameRec->BallsInPlay, 0);
  EXPECT_EQ(GameRec->BallSprites, 0);
}

// SlowTrigger is set only around one DoMove. That move resets the speed from 900 to
// GameRec->BallSpeed and sets SlowMark, which clears again within 20 engine moves.
TEST_F(PlayBall, SlowTriggerResetsSpeedAndAttachesAStar) {
  TDevadivSprite* b = Ball(100, 100, 0, 900);
  SlowTrigger = true;
  b->DoMove(1);
  SlowTrigger = false;
  EXPECT_EQ(b->Speed, GameRec->BallSpeed);
  EXPECT_TRUE(b->SlowMark);
  for (int f = 0; f < 20; ++f) w.Engine.Move(1);
  EXPECT_FALSE(b->SlowMark);
}

// Constructor argument 1 with a swing anchor below the ball: over 60 moves the heading sweeps
// exactly from 220 to 320.
TEST_F(PlayBall, AimingSwingsBetween220And320) {
  auto* b = new TDevadivSprite(&w.Engine, 100, 300, 1);
  SwingAnchorX = 100;
  SwingAnchorY = 340;
  int lo = 360, hi = 0;
  for (int f = 0; f < 60; ++f) {
    b->DoMove(1);
    lo = std::min(lo, b->Heading);
    hi = std::max(hi, b->Heading);
  }
  EXPECT_EQ(lo, 220);
  EXPECT_EQ(hi, 320);
}

}  // namespace
}  // namespace zubroll
