/*
 * Runs the ball actor and its effect sprites. Each frame DoMove handles resets and timers, caps
 * the speed, then moves the ball by BallState: riding left while held, swinging on an arc around
 * an anchor while aiming, flying through BallFlightStep, or falling on a parabola once below the
 * field. DoCollision turns paddle, monster and board contacts into headings from the horizontal
 * offset, while egg contacts go through HitEgg, which uses per-frame egg tallies to resolve
 * several contacts as one bounce. Position is held both in pixels and in fixed units of 4096 per
 * pixel, and each move updates both; counted_ keeps one ball from being passed to CountDown twice.
 */
#include "zubroll/play/Devadiv.h"

#include <algorithm>
#include <cstdlib>

#include "zubroll/play/Egg.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {


void BallsInPlayUp() {
  if (!GameRec) return;
  ++GameRec->BallsInPlay;
  if (Ops) Ops->BgmSetSpeed();
}

void BallsInPlayDown() {
  if (!GameRec) return;
  --GameRec->BallsInPlay;
  if (Ops) Ops->BgmSetSpeed();
}

namespace {
// C++ % keeps the dividend's sign, so -5 is lifted to 355; 725 becomes 5.
int norm360(int d) {
  d %= 360;
  return d < 0 ? d + 360 : d;
}
int BallSpeedOfGame() { return GameRec ? GameRec->BallSpeed : 512; }
// Mirrors a heading left for right: 30 gives 150, 300 gives 240, 0 gives 180; inputs in 0 .. 359
// stay in range.
int MirrorSide(int h) { return h > 180 ? 540 - h : 180 - h; }
}  // namespace

TDevadivSprite::TDevadivSprite(TSpriteEngine* e, int x, int y, int state) : TPlayActor(e) {
  UseImage("Devadiv");
  SetZ(18);
  CollisionGroup = -3;
  CollisionRect = TRect{5, 5, 18, 18};
  X = x;
  Y = y;
  BallState = state;
  Speed = BallSpeedOfGame();
  SetFixedFromXY();
  BallsInPlayUp();
  if (GameRec) ++GameRec->BallSprites;
}

TDevadivSprite::~TDevadivSprite() = default;

void TDevadivSprite::SetFixedFromXY() {
  FixedX = int(X) * 4096;
  FixedY = int(Y) * 4096;
}

TDevadivSprite* FirstBall() {
  TDevadivSprite* first = nullptr;
  ForEachActor<TDevadivSprite>([&](TDevadivSprite* b) {
    if (!first) first = b;
  });
  return first;
}

TBallFlight BallFlightStep(const TBallFlight& from, int speed, bool* below) {
  // Speed 512 gives 17 table steps a frame, 1024 gives 33.
  const int k = speed / 32 + 1;
  TBallFlight to = from;
  to.X = from.X + int64_t(k) * CosOf(to.Heading);
  to.Y = from.Y + int64_t(k) * SinOf(to.Heading);
  if (below) *below = UnitsToPixels(to.Y) > 356;
  const int x = UnitsToPixels(to.X);
  // Each bounce retakes only its own axis from the frame's start point, so a ball can leave a side
  // wall and the ceiling in the same frame.
  if (x < -4 || x > 356) {
    to.Heading = MirrorSide(to.Heading);
    to.X = from.X + int64_t(k) * CosOf(to.Heading);
  }
  if (UnitsToPixels(to.Y) < -6) {
    to.Heading = 360 - to.Heading;
    to.Y = from.Y + int64_t(k) * SinOf(to.Heading);
  }
  return to;
}

bool TDevadivSprite::FlightStep() {
  bool below = false;
  const TBallFlight to = BallFlightStep({FixedX, FixedY, norm360(Heading)}, Speed, &below);
  Heading = to.Heading;
  X = UnitsToPixels(to.X);
  Y = UnitsToPixels(to.Y);
  FixedX = int(to.X);
  FixedY = int(to.Y);
  return below;
}

void TDevadivSprite::Jiggle() {
  // A few degrees either way; a heading that then lies within about five degrees of right, down,
  // left or up is redrawn on its side of that axis.
  Heading = norm360(Heading - random(10) + 5);
  const int h = Heading;
  if (h >= 86 && h <= 90) Heading = 85 - random(10);
  else if (h >= 91 && h <= 95) Heading = 95 + random(10);
  else if (h >= 176 && h <= 180) Heading = 175 - random(10);
  else if (h >= 181 && h <= 185) Heading = 185 + random(10);
  else if (h >= 266 && h <= 270) Heading = 270 - random(10);
  else if (h >= 271 && h <= 275) Heading = 275 + random(10);
  else if (h >= 356 && h <= 359) Heading = 355 - random(10);
  else if (h >= 0 && h <= 4) Heading = 5 + random(10);
}

void TDevadivSprite::Vanish() {
  // Runs once; counted_ is cleared so no later path passes this ball to CountDown.
  if (Deaded()) return;
  Dead();
  counted_ = false;
  if (GameRec) {
    // Both totals are zeroed outright, not lowered by one, so the first ball to vanish clears them
    // for all balls.
    GameRec->BallsInPlay = 0;
    GameRec->BallSprites = 0;
    if (Ops) Ops->BgmSetSpeed();
  }
  for (int i = 0; i < 16; ++i) {
    const int dx = random(48) - 12;
    const int dy = random(48) - 12;
    new TSparkSprite(Engine(), int(X) + dx, int(Y) + dy, 6);
  }
}

void TDevadivSprite::DoMove(int) {
  // A field reset removes the ball in any state, after taking it out of both counts.
  if (FieldReset) {
    BallsInPlayDown();
    if (GameRec && counted_) CountDown(GameRec->BallSprites);
    counted_ = false;
    Dead();
    return;
  }
  if (GameState == gsStageCleared) {
    Vanish();
    return;
  }
  if (HyperTrigger) HyperTime += 600;
  if (HyperTime > 0) {
    if (random(6) < 2 && GameState != gsServe && GameState != gsMissWait) {
      const int dx = random(24) - 8;
      const int dy = random(24) - 8;
      new TSparkSprite(Engine(), int(X) + dx, int(Y) + dy, 0);
    }
    --HyperTime;
  }
  // Up to 850 uses sprite row 0, up to 1180 row 1, else row 2; above 1250 the 16-frame spin runs
  // at double rate. Speed 900 gives AnimPos of phase + 16.
  SpeedClass = Speed <= 850 ? 0 : Speed <= 1180 ? 1 : 2;
  AnimPhase = (AnimPhase + (Speed > 1250 ? 2 : 1)) % 16;
  AnimPos = AnimPhase + 16 * SpeedClass;
  // The egg tallies cover one frame, letting HitEgg tell a single contact from a row or corner of
  // eggs touched together.
  EggsHit = 0;
  HardEggsHit = 0;
  // While above zero, paddle, monster and board bounces are refused, so a ball still overlapping
  // them is not turned again on the next frames.
  if (BounceLock > 0) --BounceLock;
  if (GameRec) Speed = std::min(Speed, GameRec->BallSpeedCap);
  // Above 1 collisions stay off; reaching 1 turns them back on and frees a held ball.
  if (GhostTime > 1) {
    --GhostTime;
    Collisioned = false;
  } else if (GhostTime == 1) {
    GhostTime = 0;
    Collisioned = true;
    Held = false;
  }
  switch (BallState) {
    case bsHeld:
      // The anchor for the aiming swing is kept 40 pixels below the held ball.
      X -= 4;
      SetFixedFromXY();
      SwingAnchorX = int(X);
      SwingAnchorY = int(Y) + 40;
      break;
    case bsAiming:
      // Swings 4 degrees a frame between 220 and 320, turning at each end; the ball sits 160 table
      // units from the anchor in fixed coordinates.
      Heading += 4 * SwingDir;
      if (Heading > 320) {
        Heading = 320;
        SwingDir = -1;
      } else if (Heading < 220) {
        Heading = 220;
        SwingDir = 1;
      }
      FixedX = 160 * CosOf(Heading) + SwingAnchorX * 4096;
      FixedY = 160 * SinOf(Heading) + SwingAnchorY * 4096;
      X = FixedX / 4096.0;
      Y = FixedY / 4096.0;
      break;
    case bsLost: {
      const int k = Speed / 32 + 1;
      // X keeps the flight speed along the heading; Y follows 2000 f squared minus 50000 f from
      // the loss point, rising until about frame 12, back at its start height at frame 25, then
      // falling.
      const int64_t fx = int64_t(k) * CosOf(Heading) * FallFrame + FallX0;
      const int64_t fy = 2000LL * FallFrame * FallFrame + FallY0 - 50000LL * FallFrame;
      ++FallFrame;
      FixedX = int(fx);
      FixedY = int(fy);
      X = UnitsToPixels(fx);
      Y = UnitsToPixels(fy);
      if (Y > 400 || X > 376 || X < -32) {
        if (GameRec && counted_) CountDown(GameRec->BallSprites);
        counted_ = false;
        Dead();
      }
      break;
    }
    case bsFlying:
      if (Held) break;
      // BallsInPlay drops as the ball crosses the bottom; BallSprites only when the fall leaves
      // the screen.
      if (FlightStep()) {
        BallsInPlayDown();
        BallState = bsLost;
        FallX0 = FixedX;
        FallY0 = FixedY;
        FallFrame = 0;
      }
      if (SlowTrigger) {
        Speed = BallSpeedOfGame();
        SlowStar = new TSlowSprite(Engine(), this);
        SlowMark = true;
        StallCount = 0;
      }
      // StallCount counts frames since the paddle, a monster, the board or most eggs last reset
      // it; past 2400 the ball is put back at (180, 50) heading down, a little under 64 or 124
      // degrees.
      ++StallCount;
      if (StallCount == 1200 || StallCount == 1400 || StallCount == 1800 || StallCount == 1900 ||
          StallCount == 2100) {
        Jiggle();
      } else if (StallCount > 2400) {
        StallCount = 0;
        const int a = random(2);
        Heading = 60 * a - random(8) + 64;
        FixedX = 180 * 4096;
        FixedY = 50 * 4096;
        X = 180;
        Y = 50;
        PlaySound("SlowButa", 180);
      }
      break;
    default:
      break;
  }
  // Saved every frame: a kind-15 first hit does not set FirstHeading, so this copy is what later
  // contacts restore.
  FirstHeading = Heading;
}

void TDevadivSprite::SideReflect(int dx) {
  // dx is ball centre minus egg centre; the mirror happens only while the heading still points
  // toward the egg, and within 18 pixels the ball is also pushed one pixel out.
  if ((dx > 0 && Heading > 90 && Heading < 270) || (dx <= 0 && (Heading <= 90 || Heading >= 270))) {
    Heading = MirrorSide(Heading);
    if (std::abs(dx) < 18) {
      const int step = dx > 0 ? 1 : -1;
      X += step;
      FixedX += step * 4096;
    }
  }
}

void TDevadivSprite::TopBottomReflect(int dy) {
  if ((dy > 0 && Heading > 180) || (dy <= 0 && Heading <= 180)) {
    Heading = 360 - Heading;
    if (std::abs(dy) < 18) {
      const int step = dy > 0 ? 1 : -1;
      Y += step;
      FixedY += step * 4096;
    }
  }
}

void TDevadivSprite::Reverse() { Heading = norm360(Heading + 180); }

void TDevadivSprite::HitEgg(TEggSprite* egg) {
  // Kinds 10 .. 15 count as plain eggs, 16 and 19 as hard ones, and 17 only adds speed.
  const int kind = egg->Kind;
  const int ex = int(egg->X), ey = int(egg->Y);
  // While hyper, a hit sets off a tangible flash, then FlashCooldown holds off the next one.
  if (HyperTime > 0 && FlashCooldown == 0) {
    CreateFlash(int(X), int(Y), true);
    PlaySound("HypBomb", int(X));
    FlashCooldown = 3;
  }
  const bool hard = kind == 16 || kind == 19;
  switch (kind) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      ++EggsHit;
      StallCount = 0;
      if (EggsHit == 1) {
        FirstEggX = ex;
        FirstEggY = ey;
        FirstHeading = Heading;
      }
      if (kind >= 13) {
        BounceLock = 2;
        Speed += 2;
      }
      break;
    case 15:
      ++EggsHit;
      StallCount = 0;
      Speed += 2;
      if (EggsHit == 1) {
        FirstEggX = ex;
        FirstEggY = ey;
      }
      break;
    case 16:
    case 19:
      ++EggsHit;
      ++HardEggsHit;
      egg->HitCooldown += 2;
      Speed += 4;
      if (EggsHit == 1) {
        FirstEggX = HardEggX = ex;
        FirstEggY = HardEggY = ey;
        FirstHeading = Heading;
      } else if (HardEggsHit == 1) {
        HardEggX = ex;
        HardEggY = ey;
        if (kind == 16) {
          if (ex == FirstEggX) {
            if (EggsHit == 2) Heading = FirstHeading;
            else FirstHeading = Heading;
          } else {
            Heading = FirstHeading;
          }
        } else if (ex != FirstEggX) {
          FirstHeading = Heading;
        }
      }
      break;
    case 17:
      Speed += 3;
      break;
    default:
      break;
  }

  const int bx = int(X), by = int(Y);
  const int dx = (bx + 12) - (ex + 13);
  const int dy = (by + 12) - (ey + 16);
  // Repeated hard contacts: the saved heading comes back, then two hard eggs in one column reflect
  // sideways, in one row vertically, else the ball turns back; three or more reverse with a
  // one-frame lock.
  if (hard && HardEggsHit != 1) {
    if (EggsHit < 3 || HardEggsHit == 3) Heading = FirstHeading;
    if (HardEggsHit == 2) {
      if (ex == HardEggX) SideReflect(dx);
      else if (ey == HardEggY) TopBottomReflect(dy);
      else Reverse();
    } else if (HardEggsHit > 2) {
      Reverse();
      BounceLock = 1;
    }
  } else if (EggsHit > 1) {
    if (HardEggsHit == 0) Heading = FirstHeading;
    if (EggsHit == 2) {
      if (ex == FirstEggX) {
        if (HardEggsHit == 1 && FirstEggX == HardEggX) Heading = FirstHeading;
        SideReflect(dx);
      } else if (ey == FirstEggY) {
        TopBottomReflect(dy);
      } else {
        Reverse();
      }
    } else {
      if (HardEggsHit == 2) Heading = FirstHeading;
      Reverse();
    }
  } else if (dy * dy - 4 < dx * dx) {
    const int h = Heading;
    if ((h > 180 && h < 270 && dx > 0) || (h >= 270 && dx <= 0) || (h < 90 && dx < 0) ||
        (h >= 90 && h <= 180 && dx >= 0)) {
      Heading = MirrorSide(h);
      if (hard && std::abs(dx) < 18) {
        const int step = dx > 0 ? 1 : -1;
        X += step;
        FixedX += step * 4096;
      }
    }
  } else {
    const int h = Heading;
    if ((h < 180 && dy < 0) || (h >= 180 && dy >= 0)) {
      Heading = 360 - h;
      if (std::abs(dy) < 18) {
        const int step = dy > 0 ? 1 : -1;
        Y += step;
        FixedY += step * 4096;
      }
    }
  }
}

namespace {
// Aiming from an offset: ((d f + 270) div q) q, clamped, nudged off straight up.
int AimFrom(int d, int f, int q, int lo, int hi, int up) {
  int h = ((d * f + 270) / q) * q;
  h = std::clamp(h, lo, hi);
  return h == 270 ? up : h;
}
}  // namespace

void TDevadivSprite::DoCollision(TSprite* S, bool&) {
  if (BallState != bsFlying || Deaded()) return;
  const int g = S->CollisionGroup;
  const int bx = int(X), sx = int(S->X);
  if (g == 2) {
    auto* mole = dynamic_cast<TZubZubSprite*>(S);
    if (!mole || mole->PaddleState != psPlaying || BounceLock != 0) return;
    // Offset 10 from the paddle's centre gives (40 + 270) / 5 * 5 = 310; offset 0 gives 270, which
    // is nudged to 275.
    Heading = AimFrom((bx + 12) - (sx + 32), 4, 5, 210, 330, 275);
    Speed += 4;
    PlaySound("HitZub", bx);
    StallCount = 0;
    BounceLock = 3;
  } else if (g == -4 || g == -5 || g == -6) {
    if (BounceLock != 0) return;
    Heading = AimFrom((bx + 12) - (sx + 36), 3, 10, 210, 330, 280);
    Speed += 14;
    auto* m = dynamic_cast<TMonsterActor*>(S);
    if (!m || !m->MonsterDying()) PlaySound("HitKaizyu", bx);
    StallCount = 0;
    BounceLock = 2;
  } else if (g == 7) {
    auto* board = dynamic_cast<TKanbanSprite*>(S);
    if (!board || board->BoardState <= 5 || BounceLock != 0) return;
    // Board, once its state is past 5: the clamps land on 355 and 195 instead of the bounds, so
    // offset 30 gives 360, then 355.
    int h = (((bx + 12) - (sx + 20)) * 3 + 270) / 10 * 10;
    if (h > 350) h = 355;
    if (h < 190) h = 195;
    if (h == 270) h = 280;
    Heading = h;
    Speed += 4;
    BounceLock = 4;
    StallCount = 0;
  } else if (g == 10) {
    if (auto* egg = dynamic_cast<TEggSprite*>(S)) HitEgg(egg);
  } else if (g == 70 || g == 71 || g == 80 || g == 81 || g == 90 || g == 91 || g == 100 ||
             g == 101 || g == 104) {
    BallHitsBoss(this, S);
  }
}

TSlowSprite::TSlowSprite(TSpriteEngine* e, TDevadivSprite* ball) : TPlayActor(e), Ball(ball) {
  UseImage("Star3");
  Collisioned = false;
  SetZ(19);
  X = ball->X + 12;
  Y = ball->Y + 12;
}

void TSlowSprite::DoMove(int) {
  TDevadivSprite* b = Ball.get();
  if (FieldReset || !b) {
    Dead();
    return;
  }
  // Lives 16 frames, showing patterns 0 .. 7 at two frames each, then clears the ball's SlowMark.
  if (Frame >= 16) {
    b->SlowMark = false;
    Dead();
    return;
  }
  X = b->X + 12;
  Y = b->Y + 12;
  AnimPos = Frame / 2;
  ++Frame;
}

// SparkSet picks a block of six patterns: 0 for hyper sparks, 6 for the vanishing burst.
TSparkSprite::TSparkSprite(TSpriteEngine* e, int x, int y, int set) : TPlayActor(e) {
  UseImage("Star2");
  Collisioned = false;
  Passive = true;
  SetZ(19);
  IgnoreGroup = 10;
  X = x;
  Y = y;
  SparkSet = set;
  SparkFrame = random(15);
  AnimPos = (SparkFrame / 10) * 2 + SparkSet + (SparkFrame % 2);
}

void TSparkSprite::DoMove(int) {
  if (FieldReset) {
    Dead();
    return;
  }
  // Frames 0 .. 9, 10 .. 19 and 20 .. 28 show pattern pairs 0/1, 2/3 and 4/5 of the set,
  // alternating each frame.
  Y += 1;
  ++SparkFrame;
  if (SparkFrame > 28) {
    Dead();
    return;
  }
  AnimPos = (SparkFrame / 10) * 2 + SparkSet + (SparkFrame % 2);
}

TSparkGhostSprite::TSparkGhostSprite(TSpriteEngine* e) : TPlayActor(e) {
  UseImage("Flash");
  CollisionRect = TRect{0, 0, 60, 96};
  CollisionGroup = -11;
  IgnoreGroup = -3;
  SetZ(2);
}

void TSparkGhostSprite::DoMove(int) {
  // Pattern 0, then pattern 1 with collisions off, then gone: a flash collides at most in its
  // first frame.
  ++Frame;
  if (Frame == 1) {
    AnimPos = 0;
  } else if (Frame == 2) {
    AnimPos = 1;
    Collisioned = false;
  } else {
    Dead();
  }
}

TSparkGhostSprite* CreateFlash(int x, int y, bool Tangible) {
  TSpriteEngine* e = PlayEngine();
  if (!e) return nullptr;
  auto* f = new TSparkGhostSprite(e);
  f->X = x - 18;
  f->Y = y - 40;
  f->Collisioned = Tangible;
  return f;
}

}  // namespace zubroll
