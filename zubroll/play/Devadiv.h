// The pig ball and its effects: slow star, sparks, hyper flash.
#pragma once
#include "zubroll/play/Field.h"

namespace zubroll {

// The pig ball's states (BallState), in the order of its life.
enum TBallState : int {
  bsHeld = 0,    // on the mole, before the countdown
  bsAiming = 1,  // on the mole during the countdown
  bsFlying = 2,
  bsLost = 3,    // below the field, arcing away
};

class TSlowSprite;
class TEggSprite;

// The aiming ball's swing anchor and the hyper flash cooldown (counted down by the play state).

// A ball in free flight: its position in field units (4096 to the pixel) and its
// heading in degrees (0 right, 90 down).
struct TBallFlight {
  int64_t X = 0, Y = 0;
  int Heading = 0;
};
// One frame of free flight at `speed`: speed div 32 + 1 table steps along the
// heading. A step that ends past a side wall (pixel x below -4 or above 356) is
// taken again from the start with the heading mirrored sideways, one that ends
// above the ceiling (y below -6) likewise with the heading mirrored down. The
// heading is used as given (the ball keeps its own within 0 .. 359). `below`, if
// given, tells whether the step first ended under y 356 (the ball is lost).
// Nothing else is read or written: the ball and the demo player's look-ahead
// both fly with it.
TBallFlight BallFlightStep(const TBallFlight& from, int speed, bool* below = nullptr);

// BallsInPlay changes, each followed by the music's re-tuning.
void BallsInPlayUp();
void BallsInPlayDown();

class TDevadivSprite : public TPlayActor {
 public:
  TDevadivSprite(TSpriteEngine* e, int x, int y, int state);
  ~TDevadivSprite() override;
  int BallState = bsHeld;  // TBallState
  int Speed = 512;
  int Heading = 270;
  int SwingDir = -1;
  int FixedX = 0, FixedY = 0;
  int AnimPhase = 0, SpeedClass = 0;
  int HyperTime = 0;
  int EggsHit = 0, HardEggsHit = 0;
  int FirstEggX = 0, FirstEggY = 0, HardEggX = 0, HardEggY = 0, FirstHeading = 270;
  int BounceLock = 0;
  int StallCount = 0;
  int FallX0 = 0, FallY0 = 0, FallFrame = 0;
  bool SlowMark = false;
  TRef<TSlowSprite> SlowStar;
  int GhostTime = 0;
  bool Held = false;

  void DoMove(int MoveCount) override;
  void DoCollision(TSprite* S, bool& Done) override;
  // One flight step (BallFlightStep); true when the ball went below the field.
  bool FlightStep();
  void Jiggle();
  void HitEgg(TEggSprite* egg);
  void SetFixedFromXY();
  // The stage is over: the ball vanishes in a burst of sparks.
  void Vanish();

 private:
  bool counted_ = true;  // still counted in BallSprites
  void SideReflect(int dx);
  void TopBottomReflect(int dy);
  void Reverse();
};

// The first ball in engine order, or none.
TDevadivSprite* FirstBall();

class TSlowSprite : public TPlayActor {
 public:
  TSlowSprite(TSpriteEngine* e, TDevadivSprite* ball);
  TRef<TDevadivSprite> Ball;
  int Frame = 0;
  void DoMove(int MoveCount) override;
};

class TSparkSprite : public TPlayActor {
 public:
  TSparkSprite(TSpriteEngine* e, int x, int y, int set);
  int SparkFrame = 0, SparkSet = 0;
  void DoMove(int MoveCount) override;
};

class TSparkGhostSprite : public TPlayActor {
 public:
  explicit TSparkGhostSprite(TSpriteEngine* e);
  int Frame = 0;
  void DoMove(int MoveCount) override;
};

// A flash at (x - 18, y - 40); tangible flashes break eggs like a ball.
TSparkGhostSprite* CreateFlash(int x, int y, bool Tangible);

}  // namespace zubroll
