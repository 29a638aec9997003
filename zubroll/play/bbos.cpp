/*
 * Runs the BBos boss. The head creates a body, two fans and two invisible side sensors; each
 * follows it every frame through Head and dies once the head is gone. The head loses a hit point
 * per flying-ball hit and answers by throwing weights. Once its points drop into 1..9 it bounces
 * across the field, and after more than four body hits it throws a big weight. Weights fly on a
 * parabola in 1/4096 pixel units, small ones carry a hidden hard egg the ball rebounds from, and
 * all bounce away after striking the mole or a monster. On death a rising spin sprite takes the
 * head's place and the body falls.
 */
#include "zubroll/play/bbos.h"

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {

namespace {
// Hits are ignored while the editor opens or is shown.
bool EditorShown() { return GameState == gsEditorOpens || GameState == gsEditor; }

// A hidden hard egg riding on its carrier: the ball bounces off the carrier.
class TRidingEggSprite : public TEggSprite {
 public:
  TRidingEggSprite(TSpriteEngine* e, TPlayActor* carrier, int dx, int dy)
      : TEggSprite(e, 19), Carrier(carrier), DX(dx), DY(dy) {
    Collisioned = false;
    Follow();
  }
  TRef<TPlayActor> Carrier;
  int DX, DY;
  bool Ready = true;  // cleared by a carrier while the ball may not bounce off it yet
  void Follow() {
    if (TPlayActor* c = Carrier.get()) {
      X = c->X + DX;
      Y = c->Y + DY;
    }
  }
  void DoMove(int) override {
    // The egg dies with its carrier, on a field reset, or once it is marked for removal.
    TPlayActor* c = Carrier.live();
    if (FieldReset || !c || RemoveMark) {
      Dead();
      return;
    }
    if (HitCooldown > 0) --HitCooldown;
    Follow();
    // The egg takes the ball only while its carrier collides, Ready is set and HitCooldown is 60
    // or below.
    Collisioned = Ready && c->Collisioned && HitCooldown <= 60;
  }
};
}  // namespace

TEggSprite* CreateRidingEgg(TSpriteEngine* e, TPlayActor* carrier, int dx, int dy) {
  return new TRidingEggSprite(e, carrier, dx, dy);
}

// ---------------------------------------------------------------------------
// Head

TBBosSprite::TBBosSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("BBosHead");
  SetZ(3);
  CollisionGroup = 80;
  TargetGroup = -3;
  Passive = true;
  CollisionRect = TRect{2, 0, 69, 34};
  X = x;
  Y = y;
  // Home is the rest height the bounce returns to; BaseY is the head's height before the fan
  // raise.
  Home = BaseY = y;
  Body = new TBBodySprite(e, this);
  LeftFan = new TBSensuSprite(e, this, 0);
  RightFan = new TBSensuSprite(e, this, 1);
  LeftSide = new TBBosHitSprite(e, this, 0);
  RightSide = new TBBosHitSprite(e, this, 1);
}

void TBBosSprite::Step() {
  if (Guard > 0) --Guard;
  // FanTimer drives a script. A hit sets it to 50, which lifts the head 16 px with frame 2; the
  // lift drops to 8 px at 10 left, and the head returns to rest with frame 1 at 6. The idle flap
  // of 6 only shows frame 1 until 0.
  const int f = FanTimer;
  if (f == 50) {
    AnimPos = 2;
    Raise = 16;
  } else if (f == 10) {
    Raise = 8;
  } else if (f == 6) {
    AnimPos = 1;
    Raise = 0;
  } else if (f == 0) {
    AnimPos = 0;
  }
  if (FanTimer > 0) --FanTimer;

  // Bouncing starts once hit points drop into 1..9, with Power 2. Before that, a resting head
  // flaps with a chance of 1 in 30 each frame.
  const bool in_play = GameState == gsPlaying || (GameState == gsServe && HitPoints <= 0);
  if (!Bouncing && in_play) {
    if (HitPoints >= 1 && HitPoints <= 9) {
      Bouncing = true;
      Power = 2;
    } else if (FanTimer == 0 && random(30) == 0) {
      FanTimer = 6;
    }
  }
  if (Bouncing) {
    // While bouncing, the head slides 1 px a frame between x 8 and 296.
    X += Dir;
    if (X < 8) {
      Dir = 1;
      X += 1;
      PlaySound("Bounds", int(X));
    } else if (X > 296) {
      Dir = -1;
      X -= 1;
      PlaySound("Bounds", int(X));
    }
    // BaseY = Home + (200P² - 400P)/4096 in integer arithmetic: P 2 gives Home, and P 48 gives
    // Home + 107. Power grows while falling and shrinks while rising.
    BaseY = int((int64_t(Home) * 4096 + 200LL * Power * Power - 400LL * Power) / 4096);
    if (Rising) --Power;
    else ++Power;
    // For a positive Home, rising to Power 1 puts BaseY one pixel above Home. That ends the bounce
    // there and starts the next fall, and outside play bouncing stops.
    if (BaseY < Home && HitPoints > 0) {
      BaseY = Home;
      Rising = false;
      Power = 2;
      if (GameState != gsPlaying) Bouncing = false;
    }
    // The floor at 270 turns the fall into a rise.
    if (BaseY > 270 && Visible) {
      BaseY = 270;
      Rising = true;
      --Power;
      PlaySound("Bounds", int(X));
    }
  }
  // The fan raise lifts only the head; the body follows BaseY.
  Y = BaseY - Raise;
  // More than four body hits throw a big weight and restart the fan script.
  if (Visible && GameState == gsPlaying && BodyHits > 4) {
    BodyHits = 0;
    FanTimer = 50;
    PlaySound("Paan", int(X) + 35);
    ThrowBigWeight();
  }
}

void TBBosSprite::ThrowWeights() {
  TSpriteEngine* e = Engine();
  const int x = int(X), y = int(Y) + 16;
  // At 10 or more hit points, four weights fly out at -3, -1, 1 and 3 px a frame.
  if (HitPoints >= 10) {
    for (int i = 0; i < 4; ++i) new TOmoriSprite(e, x + 2 + 16 * i, y, (2 * i - 3) * 4096, 42000, 0);
    return;
  }
  // Below 10 points, seven weights spread with the bounce direction added, and Power adds lift of
  // 10·q², at most 23040 on top of 42000. At 6..9 points they leave one per frame in a sweep from
  // either end; below 6 they leave in two waves.
  const int q = std::min(Power, 48);
  const bool reversed = random(2) == 0;
  for (int i = 0; i < 7; ++i) {
    int delay;
    if (HitPoints >= 6) delay = reversed ? 6 - i : i;
    else delay = i % 2;
    new TOmoriSprite(e, x + 2 + 8 * i, y, (i - 3 + Dir) * 4096, 42000 + 10 * q * q, delay);
  }
}

void TBBosSprite::ThrowBigWeight() {
  // When not bouncing, the big weight drops straight. While bouncing, it takes the head's
  // direction, and its lift grows while rising and shrinks while falling, by 10·Power² with Power
  // capped at 50.
  int vx = 0, impulse = 38000;
  if (Bouncing) {
    const int q = std::min(Power, 50);
    vx = 4096 * Dir;
    impulse += Rising ? 10 * q * q : -10 * q * q;
  }
  new TBigOmoriSprite(Engine(), int(X) + 2, int(Y) + 24, vx, impulse);
}

void TBBosSprite::Die(TSprite* ball) {
  (void)ball;
  PlaySound("BBosD", int(X));
  Score += 10000;
  const int x = int(X), y = int(Y);
  // The body is left behind to fall from its current height, every egg bursts, and ten chicks
  // scatter.
  Collisioned = false;
  Visible = false;
  Dead();
  new TBSpinSprite(Engine(), x, y);
  BurstAllEggs();
  for (int i = 0; i < 10; ++i) ReleaseChick(x + 5 * i + 2, y - 10, (i - 5) * 2048, 10, 2 * i, 45000);
  if (TBBodySprite* b = Body.get()) {
    b->Falling = true;
    b->FallFrame = 0;
    b->FallY0 = int(b->Y) * 4096;
  }
}

void TBBosSprite::DoCollision(TSprite* S, bool&) {
  auto* ball = dynamic_cast<TDevadivSprite*>(S);
  // A hit counts only from a flying ball, with hit points left, after the 16-frame Guard has run
  // out and outside the editor.
  if (!ball || ball->BallState != bsFlying || HitPoints <= 0 || Guard > 0 || EditorShown() || Deaded()) return;
  --HitPoints;
  Guard = 16;
  Rising = true;
  if (HitPoints <= 0) {
    Die(ball);
    return;
  }
  Score += 100;
  PlaySound("BBosV", int(X));
  StarBurst(int(ball->X) + 12, int(ball->Y) + 12);
  FanTimer = 50;
  // Weights are thrown after the decrement, so ThrowWeights chooses its pattern from the points
  // left.
  ThrowWeights();
}

void TBBosSprite::BodyStruck(TSprite* S) {
  ++BodyHits;
  // A ball only adds to BodyHits. Anything else also calls TurnAwayFrom with 1 when it lies left
  // of the head and -1 otherwise.
  if (dynamic_cast<TDevadivSprite*>(S)) return;
  TurnAwayFrom(S->X < X ? 1 : -1);
}

// ---------------------------------------------------------------------------
// Body, fans, side sensors

TBBodySprite::TBBodySprite(TSpriteEngine* e, TBBosSprite* head) : TBossActor(e), Head(head) {
  UseImage("BBosBody");
  SetZ(9);
  CollisionGroup = 81;
  Passive = true;
  CollisionRect = TRect{1, -4, 84, 76};
  X = head->X - 7;
  Y = head->Y + 25;
}

void TBBodySprite::Step() {
  if (Falling) {
    Collisioned = false;
    ++FallFrame;
    // The falling body accelerates at 1500 units per frame² from its start height and dies below
    // 400.
    Y = UnitsToPixels(1500LL * FallFrame * FallFrame + FallY0);
    if (Y > 400) Dead();
    return;
  }
  TBBosSprite* h = Head.get();
  if (!h) {
    Dead();
    return;
  }
  X = h->X - 7;
  // The body tracks BaseY, so the fan raise leaves it in place.
  Y = h->BaseY + 25;
}

void TBBodySprite::DoCollision(TSprite* S, bool&) {
  const int g = S->CollisionGroup;
  // Chicks, weights, side sensors (group 26) and group 10 pass the body without counting, as does
  // anything while den_cooldown_ runs.
  if (Falling || g == 10 || g == -2 || g == 20 || g == 21 || g == 26 || den_cooldown_ > 0) return;
  DenDen();
  if (TBBosSprite* h = Head.get()) h->BodyStruck(S);
}

TBSensuSprite::TBSensuSprite(TSpriteEngine* e, TBBosSprite* head, int side)
    : TBossActor(e), Head(head), Side(side) {
  UseImage("BBOSSensu");
  SetZ(3);
  Collisioned = false;
  AnimPos = 3 * side;
}

void TBSensuSprite::Step() {
  TBBosSprite* h = Head.live();
  if (!h) {
    Dead();
    return;
  }
  ++Frame;
  // Fans hang 40 px left or 62 px right of the head and flap 0, 1, 2, 1, two frames per step,
  // while FanTimer runs.
  X = h->X + (Side == 0 ? -40 : 62);
  Y = h->Y + 14;
  static const int kFlap[4] = {0, 1, 2, 1};
  AnimPos = 3 * Side + (h->FanTimer > 0 ? kFlap[(Frame / 2) % 4] : 0);
}

TBBosHitSprite::TBBosHitSprite(TSpriteEngine* e, TBBosSprite* head, int side)
    : TBossActor(e), Head(head), Side(side) {
  UseImage("Inviso");
  Visible = false;
  SetZ(3);
  CollisionGroup = 26;
  TargetGroup = 81;
  // The invisible strips stand just outside each side of the head, 110 px tall. They react only to
  // a group-81 body that is not the own one, and such a touch turns the head away.
  CollisionRect = side == 0 ? TRect{-15, 0, -8, 110} : TRect{80, 0, 88, 110};
  X = head->X;
  Y = head->Y;
}

void TBBosHitSprite::Step() {
  TBBosSprite* h = Head.live();
  if (!h) {
    Dead();
    return;
  }
  X = h->X;
  Y = h->Y;
}

void TBBosHitSprite::DoCollision(TSprite* S, bool&) {
  TBBosSprite* h = Head.live();
  if (!h || S->CollisionGroup != 81 || S == h->Body.get()) return;
  h->TurnAwayFrom(Side == 0 ? 1 : -1);
}

// ---------------------------------------------------------------------------
// Weights

TOmoriSprite::TOmoriSprite(TSpriteEngine* e, int x, int y, int vx, int impulse, int delay)
    : TBossActor(e), Delay(delay), VX(vx), Impulse(impulse) {
  UseImage("Egg");
  AnimPos = 21;
  SetZ(2);
  CollisionGroup = 20;
  CollisionRect = TRect{6, 20, 17, 31};
  X = x;
  Y = y;
  // X0 and Y0 hold the start point in 1/4096 pixels for the trajectory.
  X0 = x * 4096;
  Y0 = y * 4096;
  // A delayed weight stays hidden and cannot collide until its delay runs out.
  Visible = Delay <= 0;
  Collisioned = false;
  Rider = CreateRidingEgg(e, this, 0, 0);
}

void TOmoriSprite::Bounce(int impulse, int vx) {
  Away = true;
  Collisioned = false;
  Frame = 0;
  // Bounce restarts the parabola from the weight's current position, with no more collisions and
  // without its egg.
  X0 = int(X) * 4096;
  Y0 = int(Y) * 4096;
  Impulse = impulse;
  VX = vx;
  if (TEggSprite* r = Rider.get()) r->Dead();
}

void TOmoriSprite::Step() {
  if (Delay > 0) {
    --Delay;
    Visible = false;
    Collisioned = false;
    return;
  }
  Visible = true;
  ++Frame;
  if (Frame == front_after_) SetZ(17);
  X = UnitsToPixels(int64_t(VX) * Frame + X0);
  // With impulse 42000, the weight peaks after 14 frames, about 72 px above its start.
  Y = UnitsToPixels(1500LL * Frame * Frame + Y0 - int64_t(Impulse) * Frame);
  if (!Away) Collisioned = true;
  // The riding egg takes the ball only after 32 frames of flight.
  if (auto* r = dynamic_cast<TRidingEggSprite*>(Rider.get())) r->Ready = Frame > 32;
  if (Y > 400 || X < -32 || X > 376) Dead();
}

void TOmoriSprite::DoCollision(TSprite* S, bool&) {
  if (Away || Deaded()) return;
  const int g = S->CollisionGroup;
  if (g == 2) {
    PlaySound("HitZub", int(X));
    // The mole (group 2), or a monster that is neither leaving nor dying, knocks the weight away
    // with impulse 20000 and leaves its VX unchanged.
    Bounce(20000, VX);
  } else if (g == -4 || g == -5 || g == -6) {
    auto* m = dynamic_cast<TKaizyuSprite*>(S);
    if (m && (m->MonsterState == kMonLeaving || m->MonsterDying())) return;
    PlaySound("HitKaizyu", int(X));
    Bounce(20000, VX);
  }
}

TBigOmoriSprite::TBigOmoriSprite(TSpriteEngine* e, int x, int y, int vx, int impulse)
    : TOmoriSprite(e, x, y, vx, impulse, 0) {
  UseImage("BigOmori");
  AnimPos = 0;
  CollisionGroup = 21;
  CollisionRect = TRect{6, 8, 58, 50};
  // The big weight is drawn in front from frame 10 and carries no egg.
  front_after_ = 10;
  if (TRidingEggSprite* r = dynamic_cast<TRidingEggSprite*>(Rider.get())) r->Dead();
  Rider = nullptr;
}

void TBigOmoriSprite::DoCollision(TSprite* S, bool&) {
  if (Away || Deaded()) return;
  const int g = S->CollisionGroup;
  if (g == 2 || g == -4 || g == -5 || g == -6) {
    auto* m = dynamic_cast<TKaizyuSprite*>(S);
    if (m && (m->MonsterState == kMonLeaving || m->MonsterDying())) return;
    PlaySound("BigOmori", int(X));
    // The big weight bounces away from whatever hit it, at 3 px a frame.
    const int away = S->X + 32 < X + 32 ? 4096 * 3 : -4096 * 3;
    Bounce(20000, away);
  }
}

TBSpinSprite::TBSpinSprite(TSpriteEngine* e, int x, int y) : TBossActor(e) {
  UseImage("BBosHead");
  SetZ(3);
  Collisioned = false;
  X = x;
  Y = y;
}

void TBSpinSprite::Step() {
  ++Frame;
  AnimPos = (Frame / 2) % 3;
  // The spin rises 8 px a frame, flashing, with a bomb sound and a star burst every 8 frames,
  // until it is above -40.
  Y -= 8;
  DyingFlash(int(X) - 50 + random(150), int(Y) - 60 + random(100));
  if (Frame % 8 == 0) {
    PlaySound("Bomb2", int(X));
    StarBurst(int(X) + 35, int(Y) + 17);
  }
  if (Y < -40) Dead();
}

}  // namespace zubroll
