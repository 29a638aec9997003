/*
 * The EggKing boss is a body that creates and references a head, two hands, a back and an eye; the
 * hands, back and eye copy the body's position every step and die once that reference is empty.
 * Ball hits on the head cost a hit point, drop a row of eggs and throw fireballs; at zero the head
 * bounces to the floor and the body's State is set to 150 to run a dying countdown. The idle body
 * throws a big bomb at the mole, which bursts on the floor unless a group-2 sprite or a monster
 * kicks it away. LaughTimer, Counter and State time the shared animations.
 */
#include "zubroll/play/EggKing.h"

#include <algorithm>
#include <cmath>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/play/bbos.h"

namespace zubroll {

namespace {
bool IsMonsterGroup(int g) { return g == -4 || g == -5 || g == -6; }
}  // namespace

void CreateEggKing(int x, int y) {
  if (PlayEngine()) new TEggKingSprite(PlayEngine(), x + 22, y + 97);
}

void MoleLostBall() {
  ForEachActor<TEggKingSprite>([](TEggKingSprite* k) {
    TEKHeadSprite* h = k->Head.get();
    if (h && h->HitPoints > 0) k->LaughTimer = 35;
  });
}

int HomingTurn(int angle, int wanted) {
  // d is how far wanted lies clockwise of angle, folded into 0..359 even for negative differences;
  // e.g. angle 350 and wanted 10 give d 20 and a turn of +4.
  const int d = ((wanted - angle) % 360 + 360) % 360;
  if (d < 40) return 4;
  if (d < 180) return 8;
  if (d <= 320) return -8;
  return -4;
}

// ---------------------------------------------------------------------------
// Body

TEggKingSprite::TEggKingSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("EKBody");
  SetZ(8);
  CollisionGroup = 81;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{10, 0, 98, 55};
  X = x;
  Y = y;
  // X and Y are set first because the hand and back constructors read the body position.
  Head = new TEKHeadSprite(e, this, x + 16, y - 82);
  LeftHand = new TEKHandSprite(e, this, 0);
  RightHand = new TEKHandSprite(e, this, 1);
  Back = new TEKBackSprite(e, this);
  Eye = new TEKEyeSprite(e, this);
}

void TEggKingSprite::DoCollision(TSprite* S, bool&) {
  if (dynamic_cast<TDevadivSprite*>(S)) DenDen();
}

void TEggKingSprite::Laugh() { LaughTimer = 35; }

void TEggKingSprite::KnockAway() {
  // Step records the leap origin at State 50 and moves the body while State counts from 49 to 11.
  State = 50;
  if (TEKHandSprite* h = LeftHand.get()) {
    h->Limp = false;
    h->Ending = true;
    h->Timer = 80;
  }
}

void TEggKingSprite::Attack() {
  AttackCount = 0;
  TEKHeadSprite* head = Head.get();
  if (head) head->Counter = 20;
  const int bx = int(X) + 26, by = int(Y) - 52;
  // Thrown towards the mole: the frames until it comes down to the floor give its sideways speed.
  const TZubZubSprite* mole = Mole.get();
  const double target = mole ? mole->X + 32 : 188;
  // Finds the frame n at which the bomb's arc from TBigBombSprite::Step, with impulse 38000,
  // reaches y 320; e.g. by 200 gives n ≈ 104281 / 3000 ≈ 34.8, so a target 100 pixels right of the
  // bomb's center (bx + 29) gives vx ≈ 409600 / 34.8 ≈ 11780.
  const double a = 1500, b = -38000, c = -(320.0 - by) * 4096;
  const double n = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
  int vx = n > 0 ? int((target - (bx + 29)) * 4096 / n) : 0;
  vx = std::clamp(vx, -16000, 16000);
  new TBigBombSprite(Engine(), bx, by, vx, 38000);
  PlaySound("Paan", int(X) + 35);
  if (TEKHandSprite* h = LeftHand.get()) h->Timer = 36;
  if (TEKHandSprite* h = RightHand.get()) h->Timer = 36;
}

void TEggKingSprite::ReleaseChicks() {
  for (int i = 0; i < 20; ++i)
    ReleaseChick(int(X) + 32, int(Y) + 16, (5 - random(10)) * 3500, 30, 8 * i, 60000);
}

void TEggKingSprite::Step() {
  TEKHeadSprite* head = Head.get();
  if (LaughTimer > 0) {
    // l is the value before the decrement, so from a LaughTimer of 35 the laugh face starts on the
    // 21st step and the sound plays on the 25th.
    const int l = LaughTimer--;
    if (l == 15 && head && head->HitPoints > 0) head->Counter = 39;
    if (l == 11) PlaySound("WahaKing", int(X));
  }
  const int s = State;
  // Any head animation (Counter not 0), a beaten head or no head resets the count; it only builds
  // up in State 0, and once State is set it stops at 10 and never returns to 0.
  if (GameState != gsPlaying || !head || head->Counter != 0) {
    AttackCount = 0;
  } else if (s == 0) {
    if (++AttackCount > 100) Attack();
  }
  if (s > 100) {
    const int fx = int(X) - 20 + random(150), fy = int(Y) - 50 + random(100);
    DyingFlash(fx, fy);
    if (s % 8 == 0) {
      PlaySound("Bomb2", fx);
      StarBurst(fx, fy);
    }
  }
  // A dying king counts down through 100 and 50, so it releases chicks and then leaps like a
  // knocked-away one.
  if (s == 100) ReleaseChicks();
  if (s == 50) {
    LeapX0 = int(X) * 4096;
    LeapY0 = int(Y) * 4096;
    LeapFrame = 0;
  }
  if (s > 10 && s < 50) {
    const int64_t n = LeapFrame++;
    X = UnitsToPixels(14000 * n + LeapX0);
    // Over 39 frames the body moves 14000 units right a frame along a 1500n² − 40000n arc, never
    // above y 0.
    Y = std::max(0, UnitsToPixels(1500 * n * n + LeapY0 - 40000 * n));
  }
  if (State > 10) --State;
  AnimPos = 0;
  Visible = true;
}

// ---------------------------------------------------------------------------
// Head

TEKHeadSprite::TEKHeadSprite(TSpriteEngine* e, TEggKingSprite* body, int x, int y) : TBossActor(e), Body(body) {
  UseImage("EKHead");
  SetZ(4);
  CollisionGroup = 104;
  IgnoreGroup = 10;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{0, 15, 76, 94};
  X = x;
  Y = y;
}

void TEKHeadSprite::Step() {
  if (Guard > 0) --Guard;
  if (HitPoints <= 0) {
    ++DeadFrame;
    AnimPos = DeadFrame <= 2 ? 7 : DeadFrame <= 6 ? 6 : DeadFrame <= 10 ? 5 : 4;
    if (Landings >= 4) return;
    const int64_t n = ++FallFrame;
    // Each landing past y 290 snaps back and weakens the bounce by 3000 (25000, 22000, 19000,
    // 16000); after the fourth landing the head lies still.
    Y = UnitsToPixels(1000 * n * n + FallY0 - int64_t(FallImpulse) * n);
    if (Y > 290) {
      Y = 290;
      ++Landings;
      FallFrame = 0;
      FallY0 = 290 * 4096;
      FallImpulse -= 3000;
    }
    return;
  }
  const int c = Counter;
  // Counter 39..22 alternates patterns 0 and 1 for the laugh; a count from 20 shows pose 1, then
  // 2, then 3 for 18..3, then 2 and 1; 100 is never decremented.
  if (c >= 22 && c <= 39) AnimPos = (c / 2) % 2;
  else if (c == 21 || c == 20 || c == 1) AnimPos = 1;
  else if (c == 19 || c == 2) AnimPos = 2;
  else if (c >= 3 && c <= 18) AnimPos = 3;
  else AnimPos = 0;
  if (Counter > 0 && Counter < 100) --Counter;
}

void TEKHeadSprite::DropEggRow(int hits_before) {
  // Codes grow with the hits taken: 0..4 give 1, 5..9 give 2, and 25 or more give 7, so egg kinds
  // run 10..16; hits_before 12 gives kind 12.
  const int code = hits_before >= 25 ? 7 : hits_before / 5 + 1;
  for (int i = 0; i < 10; ++i) {
    auto* egg = new TEggSprite(Engine(), code + 9);
    egg->AnimPos = code - 1;
    // x runs 4, 30, ..., 108, then after a 104-pixel gap 238, ..., 342.
    egg->X = 26 * i + 4 + (i > 4 ? 104 : 0);
    egg->Y = -32;
    egg->StartFall(0, random(64));
    egg->SetZ(17);
    if (egg->Kind != 16 && GameRec) ++GameRec->EggsLeft;
  }
}

void TEKHeadSprite::ThrowFan() {
  const int x = int(X) + 28, y = int(Y) + 64;
  const bool reversed = random(2) == 0;
  for (int i = 0; i < 6; ++i) {
    // Delays 0..5 release the balls a frame apart, starting from either end of the fan at random;
    // sideways speeds run from 20000 down to -20000.
    auto* f = new TFireBallSprite(Engine(), x + 3 * i, y, reversed ? 5 - i : i);
    f->VX = 20000 - 8000 * i;
  }
}

void TEKHeadSprite::ThrowHoming() {
  const int x = int(X) + 28, y = int(Y) + 64;
  for (int i = 0; i < 4; ++i) {
    auto* f = new TFireBallSprite(Engine(), x, y, 4 * i);
    f->Homing = true;
    f->Speed = 28 + random(14);
    f->Angle = 240 + 20 * i;
  }
}

void TEKHeadSprite::Die() {
  TEggKingSprite* body = Body.get();
  if (body) {
    body->State = 150;
    if (TEKHandSprite* h = body->LeftHand.get()) h->Limp = true;
    if (TEKHandSprite* h = body->RightHand.get()) h->Limp = true;
  }
  SetZ(1);
  Score += 15000;
  PlaySound("EKDead", int(X));
  Collisioned = false;
  Counter = 100;
  FallY0 = int(Y) * 4096;
  FallFrame = 0;
  BurstAllEggs();
}

void TEKHeadSprite::DoCollision(TSprite* S, bool&) {
  if (Guard > 0 || Counter >= 100 || HitPoints <= 0 || Deaded()) return;
  // Guard and the mouth animation start on any touch, even one that costs no hit point.
  Guard = 8;
  Counter = 20;
  auto* ball = dynamic_cast<TDevadivSprite*>(S);
  if (!ball || ball->BallState != bsFlying) return;
  // Assumes the default 30 starting hit points.
  const int hits_before = 30 - HitPoints;
  --HitPoints;
  if (HitPoints <= 0) {
    Die();
    return;
  }
  PlaySound("Thunder", int(X));
  StarBurst(int(ball->X) + 12, int(ball->Y) + 12);
  DropEggRow(hits_before);
  if (TEggKingSprite* body = Body.get()) body->AttackCount = 0;
  Score += 150;
  // With 29..10 points left the fan is thrown; with 9..1 left, homing balls are thrown.
  if (HitPoints >= 10) ThrowFan();
  else ThrowHoming();
}

// ---------------------------------------------------------------------------
// Hands, back, eye

TEKHandSprite::TEKHandSprite(TSpriteEngine* e, TEggKingSprite* body, int side)
    : TBossActor(e), Side(side), Body(body) {
  UseImage("EKHand");
  SetZ(7);
  CollisionGroup = side == 0 ? 101 : 100;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = side == 0 ? TRect{10, 20, 56, 62} : TRect{0, 20, 44, 62};
  X = body->X + (side == 0 ? -30 : 84);
  Y = body->Y - 26;
  AnimPos = side == 0 ? 0 : 8;
}

void TEKHandSprite::Step() {
  TEggKingSprite* body = Body.get();
  if (!body) {
    Dead();
    return;
  }
  X = body->X + (Side == 0 ? -30 : 84);
  Y = body->Y - 26;
  if (Guard > 0) --Guard;
  int offset = 0;
  const int t = Timer;
  if (Limp) {
    Collisioned = false;
  } else if (Ending) {
    // While ending, Timer cycles from 83 down to 72 and jumps back, so the wave repeats.
    if (t == 72) {
      offset = 4;
      Timer = 83;
    } else if (t > 72) {
      offset = t % 4 + 4;
    }
  } else if (t == 10) {
    Timer = 0;
  } else if (t >= 11 && t <= 49) {
    offset = t % 4 + 4;
  } else if (t >= 3 && t <= 9) {
    offset = 3;
  } else if (t == 2 || t == 1) {
    offset = t;
  }
  AnimPos = (Side == 0 ? 0 : 8) + offset;
  // The check Timer == t skips the decrement on frames that just reassigned Timer.
  if (!Limp && Timer > 0 && Timer == t) --Timer;
}

void TEKHandSprite::DoCollision(TSprite* S, bool&) {
  if (Limp || Guard > 0 || !dynamic_cast<TDevadivSprite*>(S)) return;
  Guard = 4;
  Timer = 8;
  PlaySound("HitKanban", int(X));
}

TEKBackSprite::TEKBackSprite(TSpriteEngine* e, TEggKingSprite* body) : TBossActor(e), Body(body) {
  UseImage("EKBack");
  SetZ(3);
  Collisioned = false;
  X = body->X + 26;
  Y = body->Y - 2;
}

void TEKBackSprite::Step() {
  TEggKingSprite* body = Body.get();
  if (!body) {
    Dead();
    return;
  }
  X = body->X + 26;
  Y = body->Y - 2;
}

TEKEyeSprite::TEKEyeSprite(TSpriteEngine* e, TEggKingSprite* body) : TBossActor(e), Body(body) {
  UseImage("EKEye");
  SetZ(5);
  Collisioned = false;
  Visible = false;
}

void TEKEyeSprite::Step() {
  TEggKingSprite* body = Body.get();
  if (!body) {
    Dead();
    return;
  }
  ++Frame;
  X = body->X + 38;
  Y = body->Y - 36;
  const TEKHeadSprite* head = body->Head.get();
  // Blinks for 4 of every 125 frames while the head is alive and idle.
  Visible = head && head->HitPoints > 0 && head->Counter == 0 && Frame % 125 < 4;
}

// ---------------------------------------------------------------------------
// Fireballs

TFireBallSprite::TFireBallSprite(TSpriteEngine* e, int x, int y, int delay) : TBossActor(e), Delay(delay) {
  UseImage("Inviso");
  // The ball itself stays invisible; the TFBSparkSprite it leaves on each moving frame is what
  // shows it.
  Visible = false;
  SetZ(20);
  CollisionGroup = 24;
  IgnoreGroup = 10;
  CollisionRect = TRect{0, 0, 16, 16};
  Collisioned = false;
  X = x;
  Y = y;
  X0 = FX = x * 4096;
  Y0 = FY = y * 4096;
}

void TFireBallSprite::Explode() {
  PlaySound("Bomb2", int(X));
  CreateFlash(int(X) - 8, int(Y), true);
  Dead();
}

void TFireBallSprite::Step() {
  if (Delay > 0) {
    --Delay;
    return;
  }
  ++Frame;
  if (Homing) {
    const TZubZubSprite* mole = Mole.get();
    // Targets a point 24 pixels right of and 64 below the mole, or (200, 392) when there is no
    // mole.
    const double tx = mole ? mole->X + 24 : 200, ty = mole ? mole->Y + 64 : 392;
    const double dx = tx - (X + 8), dy = ty - (Y + 8);
    int wanted = int(std::lround(std::atan2(dy, dx) * 180.0 / 3.14159265358979));
    wanted = (wanted % 360 + 360) % 360;
    // The heading turns at most 8 degrees a frame.
    Angle = ((Angle + HomingTurn(Angle, wanted)) % 360 + 360) % 360;
    FX += Speed * CosOf(Angle);
    FY += Speed * SinOf(Angle);
    X = UnitsToPixels(FX);
    Y = UnitsToPixels(FY);
    Collisioned = true;
    if (X < -16 || X > 376 || Y < -16) {
      Dead();
      return;
    }
  } else {
    const int64_t n = Frame;
    X = UnitsToPixels(int64_t(VX) * n + X0);
    Y = UnitsToPixels(1500 * n * n + Y0);
    // A fan ball only collides once it is below y 300.
    Collisioned = Y >= 300;
    if (X < -16 || X > 376) {
      Dead();
      return;
    }
  }
  new TFBSparkSprite(Engine(), int(X), int(Y));
  if (Y > 348) Explode();
}

void TFireBallSprite::DoCollision(TSprite* S, bool&) {
  if (Deaded() || Delay > 0) return;
  const int g = S->CollisionGroup;
  if (g == 2 || IsMonsterGroup(g)) Explode();
}

TFBSparkSprite::TFBSparkSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("Fireball");
  SetZ(20);
  Collisioned = false;
  X = x;
  Y = y;
}

void TFBSparkSprite::Step() {
  AnimPos = Frame;
  if (++Frame > 8) {
    Dead();
    return;
  }
  Y += 1;
}

// ---------------------------------------------------------------------------
// Big bomb

TBigBombSprite::TBigBombSprite(TSpriteEngine* e, int x, int y, int vx, int impulse, int delay)
    : TBossActor(e), Frame(-delay), VX(vx), Impulse(impulse) {
  UseImage("BigBomb");
  SetZ(7);
  CollisionGroup = 23;
  CollisionRect = TRect{8, 26, 51, 85};
  X = x;
  Y = y;
  X0 = x * 4096;
  Y0 = y * 4096;
  Rider = CreateRidingEgg(e, this, 16, 40);
}

void TBigBombSprite::Kick(int dir) {
  // A kicked bomb loses collision, so it can neither burst nor be kicked again; it flies a fresh
  // arc from where it is until it falls below y 400.
  Collisioned = false;
  X0 = int(X) * 4096;
  Y0 = int(Y) * 4096;
  Frame = 0;
  VX = 10000 * dir;
  Impulse = 30000;
  if (TEggSprite* r = Rider.get()) r->Dead();
}

void TBigBombSprite::Step() {
  // Frame starts at -delay, which hides the bomb for delay frames.
  if (Frame < 0) {
    ++Frame;
    Visible = false;
    return;
  }
  Visible = true;
  const int64_t n = Frame++;
  X = UnitsToPixels(n * VX + X0);
  Y = UnitsToPixels(1500 * n * n + Y0 - n * Impulse);
  if (Frame == 10) SetZ(17);
  // Only an unkicked bomb bursts: it stuns monsters, stuns a playing mole for 140 frames and
  // removes its rider.
  if (Collisioned && Y > 320) {
    StunMonsters();
    if (TZubZubSprite* m = Mole.get())
      if (m->PaddleState == psPlaying) m->StunTime = 140;
    FoldSignboards();
    if (TEggSprite* r = Rider.get()) r->Dead();
    BigStarBurst(int(X) + 24, int(Y) + 40);
    CreateFlash(int(X) + 24, int(Y) + 40, true);
    PlaySound("Bomb3", int(X));
    Dead();
    return;
  }
  if (Y > 400) Dead();
}

void TBigBombSprite::DoCollision(TSprite* S, bool&) {
  if (!Collisioned || Deaded() || Frame <= 0) return;
  const int g = S->CollisionGroup;
  if (g == 2) {
    PlaySound("Goon", int(X));
    // Sends the bomb away from the toucher, comparing the toucher's center (x + 32, or x + 36 for
    // monsters) with the bomb's own (x + 29).
    Kick(S->X + 32 < X + 29 ? 1 : -1);
  } else if (IsMonsterGroup(g)) {
    auto* m = dynamic_cast<TKaizyuSprite*>(S);
    if (m && (m->MonsterState == kMonLeaving || m->MonsterDying())) return;
    PlaySound("HitKaizyu", int(X));
    Kick(S->X + 36 < X + 29 ? 1 : -1);
  }
}

}  // namespace zubroll
