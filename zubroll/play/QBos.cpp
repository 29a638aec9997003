/*
 * Builds the QBos boss: a body that counts down to attacks, a head that follows it and takes the
 * hits, rings of eggs orbiting the boss's cell, and hearts thrown in each attack. The body's
 * constructor makes the head, so CreateQBos can ask the head for rings only after building the
 * body. The head writes the body's AttackTimer, Anim and Dying. A defeat sets Anim to 150, and the
 * body's Step counts that down through explosions, chick release and sinking until both actors are
 * removed.
 */
#include "zubroll/play/QBos.h"

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {

bool HardSetLoaded() { return StageSet && StageSet->SetName.str() == "HARD.EGS"; }

void CreateQBos(int x, int y) {
  TSpriteEngine* e = PlayEngine();
  if (!e) return;
  auto* body = new TQBosSprite(e, x + 12, y);
  if (TQHeadSprite* head = body->Head.get()) head->CreateRings(x, y);
}

// ---------------------------------------------------------------------------
// Body

TQBosSprite::TQBosSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("QBOSBody");
  SetZ(8);
  CollisionGroup = 91;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{2, 48, 78, 102};
  X = x;
  Y = y;
  // Every countdown, the first one included, lasts Reload steps: 300 on the hard set and 500
  // otherwise.
  Reload = HardSetLoaded() ? 300 : 500;
  AttackTimer = Reload;
  // Made last because the head copies the body's position when it is constructed.
  Head = new TQHeadSprite(e, this);
}

void TQBosSprite::DoCollision(TSprite* S, bool&) {
  if (dynamic_cast<TDevadivSprite*>(S)) DenDen();
}

void TQBosSprite::Attack() {
  AttackTimer = Reload;
  if (TZubZubSprite* m = Mole.get()) m->ReverseTime = 150;
  // 18 hearts at 20-degree steps make a full circle, with speeds alternating between 10 and 14.
  for (int i = 0; i < 18; ++i) new THeartSprite(Engine(), int(X) + 60, int(Y) + 32, 20 * i, 10 + 4 * (i % 2));
  // Step shows frame 1 while Anim runs from 30 down to 17, and resets to frame 0 at 16.
  Anim = 30;
  PlaySound("Paan", int(X));
}

void TQBosSprite::ReleaseChicks() {
  const int x = int(X), y = int(Y) + 54;
  for (int i = 0; i < 10; ++i) {
    // Two mirrored rows of ten chicks each; the fifth argument staggers them as 0..18 in the first
    // row and 28..46 in the second.
    ReleaseChick(x - 6 + 6 * i, y, (i - 5) * 3096, 20, 2 * i, 40000);
    ReleaseChick(x - 8 + 6 * (9 - i), y, (5 - i) * 3096, 20, 2 * i + 28, 40000);
  }
}

void TQBosSprite::Step() {
  TQHeadSprite* head = Head.get();
  if (Sinking) {
    Y += 4;
    if (head) head->Y = Y;
    if (Y > 400) {
      if (head) head->Dead();
      Dead();
    }
    return;
  }
  if (Dying) {
    // While dying, AttackTimer only counts frames, wrapping back to Reload, to time the bomb
    // sounds.
    if (GameState == gsPlaying) AttackTimer = AttackTimer > 0 ? AttackTimer - 1 : Reload;
    const int a = Anim;
    // Counting down from 150, steps 150..101 flash, 100 releases the chicks and 50 starts the
    // sinking.
    if (a > 100) {
      AnimPos = 3;
      const int fx = int(X) - 50 + random(150), fy = int(Y) - 50 + random(100);
      DyingFlash(fx, fy);
      if (GameState == gsPlaying && AttackTimer % 8 == 0) {
        PlaySound("Bomb2", fx);
        StarBurst(fx, fy);
      }
    }
    if (a == 100) ReleaseChicks();
    if (a == 50) {
      Sinking = true;
      SetZ(-1);
      if (head) head->SetZ(-1);
      return;
    }
    if (Anim > 0) --Anim;
    return;
  }
  if (GameState != gsPlaying) {
    AttackTimer = Reload;
  } else {
    if (AttackTimer == 0 && Anim == 0) Attack();
    if (AttackTimer == 50) PlaySound("WinkReady", int(X));
    if (AttackTimer > 0) {
      --AttackTimer;
      ++Idle;
      if (Idle > 222 && Anim == 0) {
        // After more than 222 counted idle steps with no animation running, a random idle
        // animation starts.
        Anim = random(2) == 0 ? 45 : 41;
        Idle = 0;
      }
    }
  }
  // Tracing Anim 45: 45-44 show frame 2, 43-42 frame 0, 41-40 frame 2, and 39 returns to 0; a
  // start at 41 runs only the tail. Anim 15, set when the head is touched, shows frame 3 down to
  // 1.
  const int a = Anim;
  if (a == 16) {
    Anim = 0;
    AnimPos = 0;
  } else if (a > 16 && a <= 30) {
    AnimPos = 1;
  } else if (a >= 1 && a <= 15) {
    AnimPos = 3;
  } else if (a == 45 || a == 44 || a == 41 || a == 40) {
    AnimPos = 2;
  } else if (a == 43 || a == 42) {
    AnimPos = 0;
  } else if (a == 39) {
    AnimPos = 0;
    Anim = 0;
  } else if (a == 0) {
    AnimPos = 0;
  }
  if (Anim > 0 && Anim == a) --Anim;
}

// ---------------------------------------------------------------------------
// Head and rings

TQHeadSprite::TQHeadSprite(TSpriteEngine* e, TQBosSprite* body) : TBossActor(e), Body(body) {
  UseImage("QBOSHead");
  SetZ(4);
  CollisionGroup = 90;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{6, 8, 74, 74};
  X = body->X;
  Y = body->Y;
  Visible = false;
  if (GameRec) Number = ++GameRec->QBosCount;
}

void TQHeadSprite::CreateRings(int anchor_x, int anchor_y) {
  if (GameState == gsEditorOpens || GameState == gsEditor || GameState == gsStageSelect) return;
  const bool hard = HardSetLoaded();
  static const int kEasyRadius[4] = {2000, 1750, 1500, 1250};
  static const int kEasyCode[4] = {7, 5, 4, 2};
  static const int kHardRadius[5] = {2250, 2000, 1750, 1500, 1250};
  static const int kHardCode[5] = {7, 5, 4, 3, 2};
  // Easy sets get 4 rings of 8 eggs 45 degrees apart; the hard set gets 5 rings of 9 eggs 40
  // degrees apart.
  const int rings = hard ? 5 : 4, per_ring = hard ? 9 : 8, step = hard ? 40 : 45;
  const TZubZubSprite* mole = Mole.get();
  const int n = mole ? mole->WalkInCount : 0;
  // 86 minus WalkInCount, rounded to an even number: a WalkInCount of 5 gives 81/2 = 40, so d =
  // 80.
  const int d = 2 * ((86 - n) / 2);
  // Winds an angle back by d times its speed and folds it into 0..359: angle 45, speed 2 and d 86
  // give -127, which becomes 233.
  auto wind = [](int angle, int speed, int d) { return ((angle - d * speed) % 360 + 360) % 360; };
  for (int r = 0; r < rings; ++r) {
    const int code = hard ? kHardCode[r] : kEasyCode[r];
    const int radius = hard ? kHardRadius[r] : kEasyRadius[r];
    for (int i = 0; i < per_ring; ++i) {
      auto* egg = new TEggSprite(Engine(), code + 9);
      egg->AnimPos = code - 1;
      if (egg->Kind == 16) egg->CollisionRect = TRect{0, -1, 25, 31};
      egg->Mode = 1;
      egg->OrbitCenterX = (anchor_x + 40) * 4096;
      egg->OrbitCenterY = (anchor_y + 40) * 4096;
      egg->OrbitRadius = radius;
      egg->OrbitSpeed1 = 2;
      egg->OrbitSpeed2 = 1;
      egg->OrbitSpeed3 = 0;
      egg->OrbitAngle1 = wind(step * i, 2, d);
      egg->OrbitAngle2 = wind(60, 1, d);
      egg->OrbitAngle3 = wind(70, 0, d);
      egg->X = anchor_x + 40;
      egg->Y = anchor_y + 40;
      Ring.push_back(egg);
    }
  }
}

void TQHeadSprite::Step() {
  TQBosSprite* body = Body.get();
  if (!body) {
    Dead();
    return;
  }
  X = body->X;
  Y = body->Y;
  if (Guard > 0) --Guard;
  if (HitPoints <= 0) {
    Visible = true;
    AnimPos = 2;
    Collisioned = false;
    return;
  }
  if (Counter > 0) {
    --Counter;
    // The head shows frame 1 while Counter is 14..4, frame 0 otherwise, and is hidden once Counter
    // reaches 0.
    AnimPos = Counter >= 4 && Counter <= 14 ? 1 : 0;
  }
  Visible = Counter > 0;
}

void TQHeadSprite::DoCollision(TSprite* S, bool&) {
  if (Guard > 0 || HitPoints <= 0 || Deaded()) return;
  TQBosSprite* body = Body.get();
  // Any touch, ball or not, sets a 4-step guard, delays the body's next attack to 300 steps,
  // starts the body's frame-3 reaction and shows the head for 16 steps.
  Guard = 4;
  if (body) {
    body->AttackTimer = 300;
    body->Anim = 15;
  }
  Counter = 16;
  auto* ball = dynamic_cast<TDevadivSprite*>(S);
  if (!ball || ball->BallState != bsFlying) return;
  --HitPoints;
  if (HitPoints > 0) {
    Guard = 16;
    Score += 100;
    PlaySound("QBossV", int(X));
    StarBurst(int(ball->X) + 12, int(ball->Y) + 12);
    // Starting from 20 hit points, falling to 15, 10 and 5 raises the rings' OrbitSpeed1 to 3, 4
    // and 5.
    const int speed = HitPoints == 15 ? 3 : HitPoints == 10 ? 4 : HitPoints == 5 ? 5 : 0;
    if (speed)
      for (auto& r : Ring)
        if (TEggSprite* egg = r.live()) egg->OrbitSpeed1 = speed;
    return;
  }
  PlaySound("QBossD", int(X));
  Score += 10000;
  Visible = true;
  AnimPos = 2;
  Collisioned = false;
  if (body) {
    body->Anim = 150;
    body->Dying = true;
  }
  BurstAllEggs();
  // Each chick scores 10 per ball in play, counting at least one ball: 2 balls give 20 points per
  // chick.
  const int m = std::max(GameRec ? GameRec->BallsInPlay : 0, 1);
  for (auto& r : Ring) {
    TEggSprite* egg = r.live();
    if (!egg) continue;
    if (egg->Kind >= 10 && egg->Kind <= 14 && egg->Mode != 2) {
      ReleaseChick(int(egg->X) - 3, int(egg->Y), 0, 0, 0, 10000);
      Score += 10 * m;
      egg->Dead();
    } else if (egg->Kind == 16 && egg->Mode == 1) {
      egg->StartFall(CosOf(egg->OrbitAngle1) * 30);
    }
  }
  if (GameRec && GameRec->QBosCount > 0) --GameRec->QBosCount;
}

THeartSprite::THeartSprite(TSpriteEngine* e, int x, int y, int angle, int speed)
    : TBossActor(e), X0(x * 4096), Y0(y * 4096), Angle(angle), Speed(speed) {
  UseImage("Heart");
  SetZ(19);
  Collisioned = false;
  X = x;
  Y = y;
}

void THeartSprite::Step() {
  ++Frame;
  if (Frame > 24) {
    Dead();
    return;
  }
  // The position is the origin plus the cosine or sine times Speed times Frame, multiplied in 64
  // bits; each heart lasts 24 frames.
  X = UnitsToPixels(int64_t(CosOf(Angle)) * Speed * Frame + X0);
  Y = UnitsToPixels(int64_t(SinOf(Angle)) * Speed * Frame + Y0);
  AnimPos = (Frame / 3) % 4;
}

}  // namespace zubroll
