/*
 * Runs the stage monsters. TKaizyuSprite is a state machine on MonsterState and MonsterTimer:
 * hidden waits, entry, standing, walking, stunned, holding the mole, leaving, knocked out and the
 * ending walk. Subclasses hook in through StandingTimeUp, WalkTimeUp, LeavesByItself, BombStun and
 * OwnState; OwnState handles their extra states before the shared switch runs. Ninjya adds
 * vanish-and-appear teleports, and Ballet adds spins and jumps on a fixed-point arc. DoCollision
 * turns contacts into stuns, knock-outs or a grab by the struck sprite's collision group, and the
 * free functions find, spawn, dismiss and stun monsters through the engine scan.
 */
#include "zubroll/play/Kaizyu.h"

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/Ending.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {

namespace {
// The monster enters and hides at X 376, which is also the right limit of its walk.
constexpr int kEntryX = 376;
bool LostOrCleared() { return GameState == gsMiss || GameState == gsStageCleared; }
}  // namespace

// ---------------------------------------------------------------------------
// Kaizyu: the plain walker, and the states every monster shares.

TKaizyuSprite::TKaizyuSprite(TSpriteEngine* e) : TMonsterActor(e) {
  UseImage("Kaizyu");
  SetZ(14);
  CollisionGroup = -4;
  CollisionRect = TRect{23, 5, 54, 63};
  // It starts hidden and without collision; the hidden states place it at the entry point.
  X = 400;
  Y = 318;
  Visible = false;
  Collisioned = false;
}

// Standing, walking and stun counts pause while no ball is launched.
bool TKaizyuSprite::TimerRuns() const { return BallLaunched; }

void TKaizyuSprite::Hide() {
  Visible = false;
  Collisioned = false;
  X = kEntryX;
  Y = home_y_;
}

void TKaizyuSprite::StartWalking(int wait) {
  // The monster walks toward the middle: at X 188 or more it walks left.
  MonsterState = X >= 188 ? kMonWalkLeft : kMonWalkRight;
  MonsterTimer = wait;
}

void TKaizyuSprite::StandingTimeUp() { StartWalking(50 + random(100)); }

void TKaizyuSprite::WalkTimeUp() {
  MonsterState = kMonStanding;
  MonsterTimer = 50 + random(100);
}

void TKaizyuSprite::MonsterRelease(int wait) {
  MonsterState = kMonStanding;
  MonsterTimer = wait;
}

void TKaizyuSprite::Stun(int frames) {
  StunLeft = frames;
  MonsterState = kMonStunned;
}

void TKaizyuSprite::BombStun() {
  // Only a standing or walking monster is stunned by a bomb, for 39.
  if (MonsterState == kMonStanding || MonsterState == kMonWalkLeft || MonsterState == kMonWalkRight)
    Stun(39);
}

void TKaizyuSprite::KnockOut() {
  PlaySound("KillKaizyu", int(X));
  MonsterState = kMonKnockedOut;
  // The fall starts from the current position in 4096ths of a pixel.
  KnockX0 = int(X) * 4096;
  KnockY0 = int(Y) * 4096;
  KnockFrame = 0;
  // Pays 100 per ball sprite, at least 100.
  Score += 100 * std::max(GameRec ? GameRec->BallSprites : 0, 1);
  // The monster flies away from the middle: right of it, at heading 240 with pattern 0, else at
  // 300.
  if (int(X) - 31 > 188) {
    KnockAngle = 240;
    KnockPattern = 0;
  } else {
    KnockAngle = 300;
    KnockPattern = 1;
  }
}

void TKaizyuSprite::DoMove(int) {
  // Gone with the field, and once the run is over (game over, back to the title).
  if (FieldReset || GameState == gsGameOverLetters || GameState == gsAfterGame || GameState == gsTitleBegins || GameState == gsTitle ||
      GameState == gsBackToTitle) {
    Dead();
    return;
  }
  ++Frame;
  // WalkPhase cycles 0..15 and is the walking frame.
  WalkPhase = (WalkPhase + 1) % 16;
  const bool hidden = MonsterState == kMonBeforeEntry || MonsterState == kMonWaitEnter ||
                      MonsterState == kMonWaitReturn;
  // On a miss or a clear, a visible monster that is not knocked out, leaving or in the ending
  // starts leaving. Ballet states that leave by themselves are exempt.
  if (LostOrCleared() && !hidden && MonsterState != kMonKnockedOut && MonsterState != kMonLeaving &&
      MonsterState < kMonToEndingSpot && !LeavesByItself())
    MonsterState = kMonLeaving;
  // Once the monster has entered (FirstWait cleared), a stage clear makes it die instead of
  // waiting to come back.
  if (GameState == gsStageCleared && !FirstWait) GoAtClear = true;

  // A subclass state handled by OwnState skips the shared switch for this frame.
  if (OwnState()) return;
  switch (MonsterState) {
    case kMonBeforeEntry:
      Hide();
      if (Dismissed || GoAtClear) {
        Dead();
        return;
      }
      // The delay is reloaded each frame until the launch, so the countdown starts fresh from
      // MonsterFirstDelay.
      MonsterTimer = GameRec ? GameRec->MonsterFirstDelay : 0;
      if (BallLaunched) MonsterState = kMonWaitEnter;
      break;
    case kMonWaitEnter:
      Hide();
      if (Dismissed || GoAtClear) {
        Dead();
        return;
      }
      // A ball lost before the entry sends the monster to the return wait.
      if (!BallLaunched) {
        MonsterState = kMonWaitReturn;
        break;
      }
      --MonsterTimer;
      // The timer must go below 0, so a delay of N lasts N+1 launched frames.
      if (MonsterTimer < 0) {
        Visible = true;
        Collisioned = true;
        PlaySound("EnterKaizyu", kEntryX);
        MonsterTimer = 50;
        FirstWait = false;
        MonsterState = kMonWalkLeft;
      }
      break;
    case kMonWaitReturn:
      Hide();
      if (GoAtClear) {
        Dead();
        return;
      }
      // MonsterReturnDelay is reloaded each frame until the next launch.
      MonsterTimer = GameRec ? GameRec->MonsterReturnDelay : 0;
      if (BallLaunched) MonsterState = kMonWaitEnter;
      break;
    case kMonStanding:
      AnimPos = stand_pattern_;
      if (TimerRuns()) --MonsterTimer;
      if (MonsterTimer < 0) StandingTimeUp();
      break;
    case kMonWalkLeft:
      X -= 2;
      if (X < 0) MonsterState = kMonWalkRight;
      AnimPos = WalkPhase;
      if (TimerRuns()) --MonsterTimer;
      if (MonsterTimer < 0) WalkTimeUp();
      break;
    case kMonWalkRight:
      X += 2;
      // The right turn comes where the monster's right edge would pass 376.
      if (X + right_edge_ > 376) MonsterState = kMonWalkLeft;
      AnimPos = WalkPhase + (right_walk_offset_ ? 16 : 0);
      if (TimerRuns()) --MonsterTimer;
      if (MonsterTimer < 0) WalkTimeUp();
      break;
    case kMonStunned:
      AnimPos = stunned_base_ + Frame % 2;
      if (TimerRuns()) --StunLeft;
      // Stun 39 lasts 40 running frames, then the monster stands for 20.
      if (StunLeft < 0) {
        MonsterState = kMonStanding;
        MonsterTimer = 20;
      }
      break;
    case kMonLeaving:
      // Leaving walks right 4 px a frame until it passes the entry point, then dies or waits to
      // return.
      Collisioned = true;
      X += 4;
      Y = home_y_;
      AnimPos = WalkPhase + (right_walk_offset_ ? 16 : 0);
      if (X > kEntryX) {
        if (GoAtClear) {
          Dead();
          return;
        }
        MonsterState = kMonWaitReturn;
        Hide();
      }
      break;
    case kMonHolding: {
      AnimPos = holding_base_ + (Frame / 2) % 2;
      // The mole got away (its grab ended, or it is gone): back to standing.
      const TZubZubSprite* m = Mole.get();
      // Holding ends (standing 20) as soon as the mole is gone, grabbed by another or not held.
      if (!m || m->GrabbedBy.get() != this || m->PaddleState != psHeld) MonsterRelease(20);
      break;
    }
    case kMonToEndingSpot: {
      Collisioned = false;
      Visible = true;
      Y = home_y_;
      // The ending walk goes 4 px a frame toward X 138 and snaps there. From X 300 that takes 41
      // frames.
      const int dir = X < 138 ? 1 : -1;
      X += 4 * dir;
      AnimPos = WalkPhase + (dir > 0 ? 16 : 0);
      if ((dir > 0 && X >= 138) || (dir < 0 && X <= 138)) {
        X = 138;
        MonsterState = kMonEndingBack;
        if (GameRec) GameRec->MonsterArrived = true;
      }
      break;
    }
    case kMonEndingBack:
      CreateEndBack(138, int(Y) + 2);
      Dead();
      return;
    case kMonKnockedOut: {
      const int64_t f = KnockFrame;
      // x moves cos*32/4096 per frame: about -3.9 px at angle 240 with the table in thousandths. y
      // = Y0 + (2000f² - 50000f)/4096 peaks near f 12 to 13, about 76 px up, and the fall ends
      // once Y passes 400.
      X = UnitsToPixels(int64_t(CosOf(KnockAngle)) * 32 * f + KnockX0);
      Y = UnitsToPixels(2000 * f * f + KnockY0 - 50000 * f);
      ++KnockFrame;
      AnimPos = knocked_base_ + KnockPattern;
      if (Y > 400) {
        if (GoAtClear) {
          Dead();
          return;
        }
        Hide();
        MonsterState = kMonWaitReturn;
        // Each knock-out shortens the return delay by 20 frames, down to 16.
        if (GameRec) GameRec->MonsterReturnDelay = std::max(GameRec->MonsterReturnDelay - 20, 16);
      }
      break;
    }
    default:
      break;
  }
}

void TKaizyuSprite::DoCollision(TSprite* S, bool&) {
  // Knocked-out and later states, and airborne or invisible monsters, take no contact.
  if (Deaded() || MonsterState >= kMonKnockedOut || !Grounded() || !Visible) return;
  const int g = S->CollisionGroup;
  const bool leaving = MonsterState == kMonLeaving;
  switch (g) {
    case 2:
      // Group 2 knocks the monster out during BigTime or when stunned. It grabs only if the mole
      // is held by this monster, and it stops a walk for 20..69 frames.
      if (BigTime > 0) {
        KnockOut();
      } else if (MonsterState == kMonStanding) {
        TZubZubSprite* m = Mole.get();
        if (m && m->GrabbedBy.get() == this && m->PaddleState == psHeld) MonsterState = kMonHolding;
      } else if (MonsterState == kMonWalkLeft || MonsterState == kMonWalkRight) {
        MonsterState = kMonStanding;
        MonsterTimer = 20 + random(50);
      } else if (MonsterState == kMonStunned) {
        KnockOut();
      }
      break;
    case -3: {
      auto* b = dynamic_cast<TDevadivSprite*>(S);
      if (b && b->BallState == bsFlying) Stun(GameRec ? GameRec->MonsterStunTime : 0);
      break;
    }
    case 10:
    case 18: {
      if (leaving) break;
      auto* egg = dynamic_cast<TEggSprite*>(S);
      // From groups 10 and 18, an egg stuns only in mode 2 or as kind 19; a sprite that is not an
      // egg always stuns.
      if (egg && egg->Mode != 2 && egg->Kind != 19) break;  // only falling eggs
      Stun(GameRec ? GameRec->MonsterStunTime : 0);
      PlaySound("HitKaizyu", int(X));
      break;
    }
    case 20:
      if (!leaving) Stun(GameRec ? GameRec->MonsterStunTime : 0);
      break;
    case 21:
      if (!leaving) Stun(22);
      break;
    case 23:
      if (!leaving) Stun(24);
      break;
    case 24:
      if (leaving) break;
      Stun(30);
      PlaySound("HitKaizyu", int(X));
      break;
    case 81:
      if (leaving) break;
      Stun(22);
      PlaySound("HitKaizyu", int(X));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Ninjya

TNinjyaSprite::TNinjyaSprite(TSpriteEngine* e) : TKaizyuSprite(e) {
  UseImage("Ninjya");
  CollisionGroup = -5;
}

void TNinjyaSprite::StandingTimeUp() {
  // The monster vanishes when random(4) is above 1 or a teleport run is going on. When no run is
  // going on, a 1-in-4 draw starts a run of 3 more.
  if (random(4) > 1 || TeleportsLeft > 0) {
    PlaySound("Doron", int(X));
    MonsterState = X >= 152 ? kMonVanishRight : kMonVanishLeft;
    MonsterTimer = 6;
    if (TeleportsLeft == 0 && random(4) == 0) TeleportsLeft = 3;
  } else {
    TeleportsLeft = 0;
    StartWalking(50 + random(100));
  }
}

bool TNinjyaSprite::OwnState() {
  switch (MonsterState) {
    case kMonVanishLeft:
    case kMonVanishRight: {
      const int t = MonsterTimer;
      // Frame 39 shows for the first frames, then 43-t or 47-t as t runs 3..0.
      if (t > 3) AnimPos = 39;
      else AnimPos = (MonsterState == kMonVanishLeft ? 47 : 43) - t;
      if (TimerRuns()) --MonsterTimer;
      if (MonsterTimer < 0) {
        // The monster reappears in the other half: vanishing left picks X 148..307, and vanishing
        // right picks 8..167.
        X = MonsterState == kMonVanishLeft ? 148 + random(160) : 8 + random(160);
        MonsterState = kMonAppear;
        MonsterTimer = 3;
      }
      return true;
    }
    case kMonAppear:
      AnimPos = MonsterTimer + 41;
      if (TimerRuns()) --MonsterTimer;
      if (MonsterTimer < 0) {
        MonsterState = kMonStanding;
        if (TeleportsLeft > 0) {
          --TeleportsLeft;
          // Between chained teleports it stands only 8 frames.
          MonsterTimer = 8;
        } else {
          MonsterTimer = 50 + random(100);
        }
      }
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Ballet

TBalletSprite::TBalletSprite(TSpriteEngine* e) : TKaizyuSprite(e) {
  UseImage("Ballet");
  CollisionGroup = -6;
  CollisionRect = TRect{18, 18, 60, 78};
  Y = 300;
  home_y_ = 300;
  // Ballet has its own height, right edge and frame bases, and one frame set for both walking
  // directions.
  right_edge_ = 70;
  stand_pattern_ = 34;
  stunned_base_ = 28;
  holding_base_ = 32;
  knocked_base_ = 30;
  right_walk_offset_ = false;
}

void TBalletSprite::BombStun() {
  // Bombs also stun Ballet while it spins.
  if (MonsterState == kMonSpinLeft || MonsterState == kMonSpinRight) Stun(39);
  else TKaizyuSprite::BombStun();
}

void TBalletSprite::StandingTimeUp() { StartWalking(30 + random(30)); }

void TBalletSprite::WalkTimeUp() {
  // When a walk ends, Ballet either spins for 50 frames or jumps in its walking direction, at even
  // odds.
  if (random(2) == 0) {
    MonsterState = MonsterState == kMonWalkLeft ? kMonSpinLeft : kMonSpinRight;
    MonsterTimer = 50;
  } else {
    StartJump(MonsterState == kMonWalkLeft ? kMonJumpLeft : kMonJumpRight);
  }
}

bool TBalletSprite::LeavesByItself() const {
  // These states are not switched to leaving directly: LandAtClear is set instead, and Land sends
  // the monster off.
  return MonsterState == kMonSpinLeft || MonsterState == kMonSpinRight ||
         MonsterState == kMonJumpLeft || MonsterState == kMonJumpRight ||
         MonsterState == kMonJumpInPlace;
}

void TBalletSprite::StartJump(int state) {
  MonsterState = state;
  JumpDir = state == kMonJumpLeft ? -1 : 1;
  MonsterTimer = 50;
  PlaySound("Poyon", int(X));
  // One jump in five is high.
  HighJump = random(5) == 0;
  JumpY0 = int(Y) * 4096;
  JumpFrame = 0;
  LandAtClear = false;
}

bool TBalletSprite::Arc(int impulse) {
  const int64_t n = JumpFrame;
  // y = Y0 + (1000n² - impulse*n)/4096. With 30000 from Y 300 the apex is near n 15, about 55 px
  // up, and it lands at n 30; with 43000 it rises about 113 px and lands at n 43.
  const int y = UnitsToPixels(1000 * n * n + JumpY0 - int64_t(impulse) * n);
  ++JumpFrame;
  // n > 0 keeps the start frame, which is already at 300, from counting as a landing.
  if (y >= 300 && n > 0) {
    Y = 300;
    IsGrounded = true;
    return true;
  }
  Y = std::min(y, 300);
  IsGrounded = false;
  return false;
}

void TBalletSprite::Land() {
  if (LostOrCleared() || LandAtClear) {
    MonsterState = kMonLeaving;
  } else {
    MonsterState = kMonStanding;
    MonsterTimer = 30 + random(20);
  }
}

bool TBalletSprite::OwnState() {
  // A miss or clear during a spin or jump sets LandAtClear, and the timers then run even without a
  // launched ball.
  if (LostOrCleared() && LeavesByItself()) LandAtClear = true;
  switch (MonsterState) {
    case kMonSpinLeft:
    case kMonSpinRight: {
      const int base = MonsterState == kMonSpinLeft ? 24 : 26;
      // The first 6 spin frames (timer 50..45) show the base frame, then base+1.
      AnimPos = base + (MonsterTimer > 44 ? 0 : 1);
      if (TimerRuns() || LandAtClear) --MonsterTimer;
      if (MonsterTimer < 0) {
        if (LandAtClear || LostOrCleared()) {
          MonsterState = kMonLeaving;
        } else if (random(2) == 0) {
          MonsterState = MonsterState == kMonSpinLeft ? kMonWalkLeft : kMonWalkRight;
          MonsterTimer = 30 + random(40);
        } else {
          MonsterState = kMonJumpInPlace;
          MonsterTimer = 50;
          JumpY0 = int(Y) * 4096;
          JumpFrame = 0;
        }
      }
      return true;
    }
    case kMonJumpLeft:
    case kMonJumpRight: {
      const bool was_air = !IsGrounded || JumpFrame == 0;
      // After touching down, landed stays true each frame, so the monster waits on the ground
      // until the timer is used up.
      bool landed = IsGrounded && JumpFrame > 0;
      if (!landed) {
        landed = Arc(HighJump ? 43000 : 30000);
        if (!landed) {
          X += (HighJump ? 8 : 5) * JumpDir;
          // The jump bounces off the left edge and off a right edge at X+70 past 376.
          if (X < 0 || X + 70 > 376) {
            JumpDir = -JumpDir;
            PlaySound("Poyon", int(X));
          }
          if (HighJump) new TSparkSprite(Engine(), int(X) + 30 + random(16), int(Y) + 40, 0);
        }
      }
      (void)was_air;
      const bool left = JumpDir < 0;
      AnimPos = (left ? 20 : 22) + (landed ? 1 : 0);
      if (TimerRuns() || LandAtClear) --MonsterTimer;
      if (landed && MonsterTimer < 0) Land();
      return true;
    }
    case kMonJumpInPlace: {
      const int t = MonsterTimer;
      bool landed = IsGrounded && JumpFrame > 0;
      // For timer 50..43 Ballet crouches. At 42 a bonus marker appears at X+35, Y 340, and then
      // the arc runs.
      if (t >= 43) {
        AnimPos = 16;
      } else {
        if (t == 42) {
          PlaySound("Poyon", int(X));
          new TJPBonusSprite(Engine(), int(X) + 35, 340);
        }
        if (!landed) {
          landed = Arc(30000);
          AnimPos = JumpFrame >= 28 ? 19 : t >= 34 ? 17 : 18;
        } else {
          AnimPos = 16;
        }
      }
      if (TimerRuns() || LandAtClear) --MonsterTimer;
      if (landed && MonsterTimer < 0) Land();
      return true;
    }
    default:
      // Ordinary states count as grounded.
      IsGrounded = true;
      return false;
  }
}

// ---------------------------------------------------------------------------
// Jump bonus marker

TJPBonusSprite::TJPBonusSprite(TSpriteEngine* e, int x, int y, int kind) : TPlayActor(e), Kind(kind) {
  UseImage("Inviso");
  Visible = false;
  SetZ(14);
  CollisionGroup = -20;
  TargetGroup = 2;
  // An invisible 4x4 marker that only pays out on contact with group 2.
  CollisionRect = TRect{0, 0, 4, 4};
  X = x;
  Y = y;
}

void TJPBonusSprite::DoMove(int) {
  // It dies on a field reset or once Life counts below 0.
  if (FieldReset || --Life < 0) Dead();
}

void TJPBonusSprite::DoCollision(TSprite* S, bool&) {
  if (Deaded() || S->CollisionGroup != 2) return;
  // Pays 10 for kind 0 and 5 for any other kind.
  const int pay = Kind == 0 ? 10 : 5;
  Score += pay;
  ShowPoints(pay, int(X), int(Y) - 24, 0, 1, 1);
  Dead();
}

// ---------------------------------------------------------------------------
// What the field and the mole call

TKaizyuSprite* FirstMonster() {
  TKaizyuSprite* first = nullptr;
  ForEachActor<TKaizyuSprite>([&](TKaizyuSprite* m) {
    // Returns the first live one in engine order.
    if (!first) first = m;
  });
  return first;
}

void SpawnMonster(int stage) {
  if (!PlayEngine()) return;
  // Only one monster at a time: existing ones die first. MonsterKind 1 gives Ballet, 2 gives
  // Ninjya and any other value gives Kaizyu.
  ForEachActor<TKaizyuSprite>([](TKaizyuSprite* m) { m->Dead(); });
  int kind = 0;
  if (StageSet && stage >= 0 && stage < kStageCount) kind = StageSet->MonsterKind[stage];
  TSpriteEngine* e = PlayEngine();
  switch (kind) {
    case 1: new TBalletSprite(e); break;
    case 2: new TNinjyaSprite(e); break;
    default: new TKaizyuSprite(e); break;
  }
}

void DismissMonsters() {
  // Dismissed is read only in the before-entry and wait-to-enter states, where the monster then
  // dies; a visible monster goes on.
  ForEachActor<TKaizyuSprite>([](TKaizyuSprite* m) { m->Dismissed = true; });
}

void StunMonsters() {
  ForEachActor<TKaizyuSprite>([](TKaizyuSprite* m) { m->BombStun(); });
}

}  // namespace zubroll
