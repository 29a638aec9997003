/*
 * Holds what every boss shares: a boss actor dies on a field reset and otherwise runs Step each
 * frame. Cell codes 10..13 become bosses, and the ball's heading bends according to the collision
 * group of the boss part it struck. GBos is a body with a popping head, a base and three invisible
 * sensors, all linked through TRef so a part that vanishes reads as null. The sensors report the
 * ball to the body (BallNear, BallAtMouth), and the head reports HeadHurt and HeadDied. The body's
 * Timer then counts down a scripted swallow-and-spit sequence, while the head's H counts down its
 * pop cycle.
 */
#include "zubroll/play/GBos.h"

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/QBos.h"
#include "zubroll/play/bbos.h"

namespace zubroll {

namespace {
int norm360(int d) {
  d %= 360;
  return d < 0 ? d + 360 : d;
}
}  // namespace

// ---------------------------------------------------------------------------
// Shared rules

void TBossActor::DoMove(int) {
  // On a field reset every boss part dies without running Step.
  if (FieldReset) {
    Dead();
    return;
  }
  if (den_cooldown_ > 0) --den_cooldown_;
  Step();
}

void TBossActor::DenDen() {
  // After a sound, further hits stay silent until DoMove has counted the 4 frames off.
  if (den_cooldown_ > 0) return;
  PlaySound("DenDen", int(X));
  den_cooldown_ = 4;
}

void DyingFlash(int x, int y) {
  // No flash while the serve or the miss-wait state is showing.
  if (GameState == gsServe || GameState == gsMissWait) return;
  CreateFlash(x, y, false);
}

// Headings below 180 are mirrored: 30 becomes 330, and 0 stays 0 after norm360.
int DownFlip(int h) { return h < 180 ? norm360(360 - h) : h; }
// Headings above 180 are mirrored: 300 becomes 60; 180 and below are unchanged.
int UpFlip(int h) { return h > 180 ? 360 - h : h; }
// Headings below 90 or above 270 become 180-h: 30 becomes 150, and 300 becomes 240.
int RightFlip(int h) { return (h < 90 || h > 270) ? norm360(540 - h) : h; }
// Headings strictly between 90 and 270 become 180-h: 120 becomes 60.
int LeftFlip(int h) { return (h > 90 && h < 270) ? norm360(540 - h) : h; }

// Each boss applies its own offset to the cell position; codes outside 10..13 create nothing.
void CreateBoss(int code, int x, int y) {
  TSpriteEngine* e = PlayEngine();
  if (!e) return;
  switch (code) {
    case 10: new TGBosSprite(e, x + 12, y + 29); break;
    case 11: new TBBosSprite(e, x + 17, y); break;
    case 12: CreateQBos(x, y); break;
    case 13: CreateEggKing(x, y); break;
    default: break;
  }
}

int BossHitPointsLeft() {
  int hp = 0;
  ForEachActor<TBossActor>([&](TBossActor* b) {
    // Parts that are not heads answer -1, so only the first head in engine order with hit points
    // above 0 counts.
    if (hp == 0 && b->BossHitPoints() > 0) hp = b->BossHitPoints();
  });
  return hp;
}

namespace {
// The side rules shared by groups 71, 80, 90 and 104 after their first test.
void SideRule(TDevadivSprite& b, int bx, int sx) {
  // A ball left of the part's X gets RightFlip, and a ball more than 60 px right of it gets
  // LeftFlip. A ball in between keeps its heading.
  if (bx < sx) b.Heading = RightFlip(b.Heading);
  else if (sx + 60 < bx) b.Heading = LeftFlip(b.Heading);
}
}  // namespace

void BallHitsBoss(TDevadivSprite* ball, TSprite* part) {
  if (!ball || !part) return;
  TDevadivSprite& b = *ball;
  const int g = part->CollisionGroup;
  const int bx = int(b.X), by = int(b.Y), sx = int(part->X), sy = int(part->Y);
  int& h = b.Heading;
  // The heading is normalised before any range test, so a heading of -30 is tested as 330.
  h = norm360(h);
  // Shared by groups 71, 80, 90 and 104. BounceLock 2 also makes the next two group 70 contacts
  // count only as lock decrements.
  auto lock = [&] {
    b.BounceLock = 2;
    b.StallCount = 0;
  };
  switch (g) {
    case 70: {
      // After a group 70 bounce, the next two contacts only count the lock down, and the third
      // bounces again.
      if (b.BounceLock > 0) {
        --b.BounceLock;
        return;
      }
      b.BounceLock = 2;
      b.Speed += 4;
      const int bottom = part->CollisionRect.Bottom, right = part->CollisionRect.Right;
      // The side zones are bx <= sx-7 on the left and bx > sx+right-16 on the right (sx+32 when
      // right is 48). In these zones the horizontal flip applies only to a ball moving into the
      // part; otherwise the top and bottom tests decide.
      if (bx <= sx - 7) {
        if (h < 90 || h > 270) h = RightFlip(h);
        else if (by < sy + 26) h = DownFlip(h);
        else if (by > sy + bottom - 12) h = UpFlip(h);
      } else if (bx > sx + right - 16) {
        if (h > 90 && h < 270) h = LeftFlip(h);
        else if (by < sy + 26 && h < 90) h = DownFlip(h);
        else if (by > sy + bottom - 12 && h > 270) h = UpFlip(h);
      } else if (by < sy + 24) {
        h = DownFlip(h);
      } else if (by < sy + 29 && h < 180) {
        h = DownFlip(h);
      } else if (by > sy + bottom - 14) {
        h = UpFlip(h);
      }
      break;
    }
    case 71:
    case 90:
      // Group 71 adds 6 to the speed, and group 90 adds 16.
      b.Speed += g == 71 ? 6 : 16;
      lock();
      if (by < sy + 8) h = DownFlip(h);
      else SideRule(b, bx, sx);
      break;
    case 80:
      b.Speed += 12;
      lock();
      // Group 80 tests whether the part's Y lies below the ball's Y, not against an offset.
      if (sy > by) h = DownFlip(h);
      else SideRule(b, bx, sx);
      break;
    case 81:
      b.Speed += 8;
      if (sy > by + 4) h = DownFlip(h);
      else if (by > sy + 60) h = UpFlip(h);
      else SideRule(b, bx, sx);
      break;
    case 91:
      b.Speed += 8;
      if (by < sy + 60) h = DownFlip(h);
      else if (by > sy + 80) h = UpFlip(h);
      else SideRule(b, bx, sx);
      break;
    case 100: {
      b.Speed += 16;
      const int r = random(3);
      // The heading follows the ball's height against the part: a ball 10 px below gives 2*10 + r
      // + 340, which is 360 and up, so 0..2. A result of 0 is replaced by 1 or 2 below.
      h = norm360(2 * ((by + 20) - (sy + 34)) + r + 340);
      if (h == 0) h = 1 + random(2);
      break;
    }
    case 101: {
      b.Speed += 16;
      const int r = random(3);
      // Mirrors group 100 around 180: an offset of 10 gives 180 - r, and an exact 180 is pushed
      // just below it.
      h = norm360(200 - (2 * ((by + 20) - (sy + 34)) + r));
      if (h == 180) h = 179 - random(2);
      break;
    }
    case 104:
      b.Speed += 24;
      lock();
      if (by < sy + 8) {
        h = DownFlip(h);
        // A top hit on group 104 keeps the new heading within about 210..330, so the ball never
        // leaves too flat.
        if (h < 210) h = 210 + random(4);
        else if (h > 330) h = 330 - random(4);
      } else {
        SideRule(b, bx, sx);
      }
      break;
    default:
      // Other groups leave the heading as it was and skip the final normalisation.
      return;
  }
  h = norm360(h);
}

// ---------------------------------------------------------------------------
// GBos

TGBosSprite::TGBosSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("GBossBody");
  SetZ(4);
  CollisionGroup = 70;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{4, 40, 48, 66};
  X = x;
  Y = y;
  // The parts are created after X and Y are set, because the head and the sensors copy their
  // owner's position. The base sits at x+9, y+60.
  Head = new TGHeadSprite(e, this);
  Base = new TGBaseSprite(e, x + 9, y + 60);
  Alert = new TButaHitSprite(e, this, TButaHitSprite::kAlert);
  Mouth = new TButaHitSprite(e, this, TButaHitSprite::kMouth);
}

void TGBosSprite::DoCollision(TSprite* S, bool&) {
  // The body itself only makes the sound; the bounce off group 70 is done by BallHitsBoss.
  if (dynamic_cast<TDevadivSprite*>(S)) DenDen();
}

void TGBosSprite::SensorsOff(int frames) {
  // A timer of 1000 or more (off for good) is kept. Any shorter timer is replaced by `frames`: a
  // running 80 with frames 50 becomes 50.
  if (TButaHitSprite* s = Alert.get()) s->OffTimer = std::max(s->OffTimer < 1000 ? 0 : s->OffTimer, frames);
  if (TButaHitSprite* s = Mouth.get()) s->OffTimer = std::max(s->OffTimer < 1000 ? 0 : s->OffTimer, frames);
}

void TGBosSprite::BallNear() {
  TGHeadSprite* head = Head.get();
  if (Beaten || !head || head->HitPoints <= 0) return;
  // The head pops only while it is down (H below 10) and the body is idle. Timer 40 then holds
  // until the head's H reaches 1.
  if (head->H < 10 && Timer == 0) {
    head->H = 30;
    Timer = 40;
  }
}

void TGBosSprite::Swallow() {
  // Sensors go off for 50 frames, the head is raised (H 90) and Timer 90 starts the swallow script
  // in Step.
  SensorsOff(50);
  if (TGHeadSprite* head = Head.get()) head->H = 90;
  Timer = 90;
}

void TGBosSprite::BallAtMouth(TDevadivSprite* ball) {
  if (Beaten || !ball || ball->BallState != bsFlying) return;
  // Any flying ball touching the mouth gets 5 ghost frames. Only one ball is held at a time, and a
  // second one just passes.
  ball->GhostTime = 5;
  if (HeldBall.live()) return;
  ball->GhostTime = 32;
  ball->SetZ(1);
  ball->Held = true;
  HeldBall = ball;
  Swallow();
  PlaySound("EatButa", int(X));
}

void TGBosSprite::HeadHurt() {
  // A hit while a ball is held restarts the swallow script. Otherwise 20 frames of the hurt frame
  // follow.
  if (HeldBall.live()) {
    Swallow();
    return;
  }
  Timer = 20;
  AnimPos = 3;
}

void TGBosSprite::HeadDied() {
  Beaten = true;
  Timer = 100;
  AnimPos = 1;
  // OffTimer 1000 switches both sensors off for good.
  if (TButaHitSprite* s = Alert.get()) s->OffTimer = 1000;
  if (TButaHitSprite* s = Mouth.get()) s->OffTimer = 1000;
  // A held ball is put back in play above the body with heading 230 or 310. SetFixedFromXY follows
  // the writes to X and Y.
  if (TDevadivSprite* b = HeldBall.live()) {
    b->X = X + 16;
    b->Y = Y + 16;
    b->SetFixedFromXY();
    b->Heading = random(2) == 0 ? 230 : 310;
    b->Visible = true;
    b->Collisioned = true;
    b->Held = false;
    b->GhostTime = 0;
    b->SetZ(18);
  }
  HeldBall = nullptr;
  // Five chicks at the base; the calls differ only in 8*i.
  for (int i = 0; i < 5; ++i) ReleaseChick(int(X) + 11, int(Y) + 76, 0, 1, 8 * i, 1000);
}

void TGBosSprite::Spit() {
  TDevadivSprite* b = HeldBall.live();
  TGHeadSprite* head = Head.get();
  if (!b) return;
  // When random(5) is below 3, the ball leaves downward (heading 90) from Y+68. Otherwise it
  // leaves from Y+16 toward the far side: heading 0 when X is below 168, else 180.
  if (random(5) < 3) {
    b->Heading = 90;
    b->X = X + 16;
    b->Y = Y + 68;
    AnimPos = 2;
    if (head) head->H = 0;
  } else {
    b->Heading = X < 168 ? 0 : 180;
    b->X = X + 16;
    b->Y = Y + 16;
    AnimPos = 1;
    if (head) head->H = 30;
  }
  b->Visible = true;
  b->Held = false;
  b->SetFixedFromXY();
  PlaySound("ShootButa", 200);
}

// Timer scripts: 90 shows the mouth, 88 hides the ball, 64 spits, 54 drops the reference and
// brings the ball forward, and 52 resets the frame. At 50 the timer jumps straight to 0, so the
// swallow lasts 40 frames. A beaten body is frozen at Timer 100.
void TGBosSprite::Step() {
  if (Beaten) {
    Timer = 100;
    AnimPos = 1;
    return;
  }
  TGHeadSprite* head = Head.get();
  const int h = head ? head->H : 0;
  const int t = Timer;
  bool hold = false;
  switch (t) {
    case 40:
      AnimPos = 1;
      if (h == 1) Timer = 0;
      else hold = true;
      break;
    case 90:
      AnimPos = 1;
      break;
    case 88:
      if (TDevadivSprite* b = HeldBall.live()) b->Visible = false;
      AnimPos = 0;
      break;
    case 64:
      Spit();
      break;
    case 54:
      if (TDevadivSprite* b = HeldBall.live()) b->SetZ(18);
      HeldBall = nullptr;
      break;
    case 52:
      if (AnimPos == 2) AnimPos = 0;
      break;
    case 50:
      Timer = 0;
      break;
    case 0:
      if (h < 1) AnimPos = 0;
      break;
    default:
      if (t > 0 && t <= 20) AnimPos = 3;
      break;
  }
  // `t == Timer` stops a case that already changed Timer (50 to 0, 40 to 0) from also being
  // decremented. `hold` keeps 40 until the head comes down.
  if (!hold && Timer > 0 && t == Timer) --Timer;
  // On the last hurt frame (1 down to 0) the idle frame returns only if the head is down.
  if (t > 0 && t <= 20 && Timer == 0 && h < 1) AnimPos = 0;
}

TGHeadSprite::TGHeadSprite(TSpriteEngine* e, TGBosSprite* body) : TBossActor(e), Body(body) {
  UseImage("GBossHead");
  SetZ(8);
  CollisionGroup = 71;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{10, 1, 41, 13};
  X = body->X + 1;
  Y = body->Y;
  Sensor = new TButaHitSprite(e, this, TButaHitSprite::kHead);
}

void TGHeadSprite::Step() {
  TGBosSprite* body = Body.get();
  if (!body) {
    Dead();
    return;
  }
  if (Guard > 0) --Guard;
  int up = 0;
  // H sets the lift: 90, 89 and 88 give 56, 48 and 40; 51..87 give 40 and 31..50 give 0. Then 30
  // gives 26, 29 gives 35 and 10..28 give 40, and below 10 the lift sinks as 4*H.
  if (H >= 88 && H <= 90) up = 40 + 8 * (H - 88);
  else if (H > 50) up = 40;
  else if (H > 30) up = 0;
  else if (H == 30) up = 26;
  else if (H == 29) up = 35;
  else if (H >= 10) up = 40;
  else up = 4 * H;
  X = body->X + 1;
  Y = body->Y - up;
  // The head can be hit only during the alert pop (H 1..30), not while the body swallows.
  Collisioned = HitPoints > 0 && H >= 1 && H <= 30;
  // H counts down to 0 and stays there, so the alert pop from 30 lasts 30 frames.
  if (H >= 1 && H <= 99) --H;
}

void TGHeadSprite::DoCollision(TSprite* S, bool&) {
  auto* ball = dynamic_cast<TDevadivSprite*>(S);
  if (!ball || ball->BallState != bsFlying || HitPoints <= 0 || Guard > 0 || Deaded()) return;
  // With 3 hit points, two hits hurt and the third kills. A surviving hit sets 16 guard frames.
  Guard = 4;
  --HitPoints;
  TGBosSprite* body = Body.get();
  if (HitPoints > 0) {
    Guard = 16;
    Score += 100;
    PlaySound("GBossV", int(X));
    StarBurst(int(ball->X) + 12, int(ball->Y) + 12);
    // H 0 drops the head at once.
    H = 0;
    if (body) body->HeadHurt();
    return;
  }
  // HitPoints is now 0, so this head no longer answers IsBossHead, and BurstAllEggs can run unless
  // another head lives.
  Score += 2000;
  new TGSpinSprite(Engine(), int(X), int(Y));
  Collisioned = false;
  Visible = false;
  if (TButaHitSprite* s = Sensor.get()) s->OffTimer = 1000;
  Dead();
  if (body) body->HeadDied();
  BurstAllEggs();
}

TGBaseSprite::TGBaseSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("GBossBase");
  SetZ(3);
  CollisionGroup = 70;
  Passive = true;
  CollisionRect = TRect{0, -8, 35, 42};
  X = x;
  Y = y;
}

void TGBaseSprite::Step() {
  if (Cooldown > 0) --Cooldown;
}

void TGBaseSprite::DoCollision(TSprite* S, bool&) {
  if (!dynamic_cast<TDevadivSprite*>(S) || Cooldown > 0) return;
  PlaySound("EggSi", int(X));
  // At most one sound per 6 frames.
  Cooldown = 6;
}

TButaHitSprite::TButaHitSprite(TSpriteEngine* e, TPlayActor* owner, Kind kind)
    : TBossActor(e), SensorKind(kind), Owner(owner) {
  UseImage("Inviso");
  Visible = false;
  SetZ(4);
  Passive = true;
  TargetGroup = -3;
  // The alert area is much wider than the mouth. The head sensor is in group 70, so the ball
  // bounces off it as off the body.
  switch (kind) {
    case kAlert:
      CollisionGroup = 25;
      CollisionRect = TRect{-28, 9, 82, 40};
      break;
    case kMouth:
      CollisionGroup = 25;
      CollisionRect = TRect{20, 14, 33, 43};
      break;
    case kHead:
      CollisionGroup = 70;
      CollisionRect = TRect{2, 9, 50, 36};
      break;
  }
  // The owner must be non-null here; afterwards the sensor follows it every frame.
  X = owner->X;
  Y = owner->Y;
}

void TButaHitSprite::Step() {
  TPlayActor* o = Owner.get();
  if (!o) {
    Dead();
    return;
  }
  X = o->X;
  Y = o->Y;
  // 0 means active and 1..999 counts down; 1000 or more never counts.
  if (OffTimer > 0 && OffTimer < 1000) --OffTimer;
  Collisioned = OffTimer == 0;
}

void TButaHitSprite::DoCollision(TSprite* S, bool&) {
  auto* ball = dynamic_cast<TDevadivSprite*>(S);
  if (!ball || OffTimer > 0 || Deaded()) return;
  switch (SensorKind) {
    case kAlert:
      // Owner is held as a plain play actor, so the body is found by cast; a head sensor only
      // makes the sound.
      if (auto* body = dynamic_cast<TGBosSprite*>(Owner.get())) body->BallNear();
      break;
    case kMouth:
      if (auto* body = dynamic_cast<TGBosSprite*>(Owner.get())) body->BallAtMouth(ball);
      break;
    case kHead:
      PlaySound("DenDen", int(X));
      break;
  }
}

TGSpinSprite::TGSpinSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("GBossSpin");
  SetZ(8);
  Collisioned = false;
  X = x;
  Y = y;
}

void TGSpinSprite::Step() {
  ++Frame;
  AnimPos = Frame % 12;
  // For 30 frames the spin stays in place with a voice every other frame. Then it rises 12 px a
  // frame with flashes and bursts until it passes Y -32.
  if (Frame <= 30) {
    if (Frame % 2 == 0) PlaySound("GBossV", int(X));
    return;
  }
  Y -= 12;
  DyingFlash(int(X) - 20 + random(100), int(Y) + 50 + random(50));
  if (Frame % 2 == 0) {
    PlaySound("Bomb2", int(X));
    StarBurst(int(X) + 26, int(Y) + 18);
  }
  if (Y < -32) Dead();
}

}  // namespace zubroll
