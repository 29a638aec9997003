/*
 * Drives the mole paddle through a life: it walks in from the right, counts down the serve, steers
 * toward the pointer, may be stunned or held by a monster, and walks out on a miss or a clear. The
 * mole owns a big double and an arrow. Each frame they copy its X, and they die once FieldReset is
 * set or Mole is empty. The globals Mole and Ball let them and other actors reach the current mole
 * and its ball. PaddleState picks the per-frame branch of DoMove, and DoCollision acts only while
 * the mole is playing or held.
 */
#include "zubroll/play/ZubZub.h"

#include <algorithm>
#include <cstdlib>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/Ending.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"

namespace zubroll {

TRef<TZubZubSprite> Mole;
TRef<TDevadivSprite> Ball;

namespace {
const TRect kSmallRect{16, 4, 50, 40};
const TRect kBigRect{10, -14, 58, 44};
// Without Ops the pointer reads as x 0, y 378, so the mole drifts to the left edge.
int PadX() { return Ops ? Ops->PaddleX() : 0; }
int PadY() { return Ops ? Ops->PaddleY() : 378; }
void CursorTo(int x, int y) {
  if (Ops) Ops->SetCursorToPaddle(x, y);
}
}  // namespace

TZubZubSprite::TZubZubSprite(TSpriteEngine* e) : TPlayActor(e) {
  UseImage("ZubZub");
  SetZ(15);
  CollisionGroup = 2;
  CollisionRect = kSmallRect;
  X = 200;
  Y = 328;
  Visible = false;
  Double = new TBigZubSprite(e);
  Arrow = new TArrowSprite(e);
  // Mole points at the newest mole; the double and the arrow look it up every frame to follow it.
  Mole = this;
}

TZubZubSprite::~TZubZubSprite() = default;

void TZubZubSprite::Go() {
  if (TBigZubSprite* d = Double.get()) d->Dead();
  if (TArrowSprite* a = Arrow.get()) a->Dead();
  Dead();
}

void TZubZubSprite::SayOhNo() {
  // OhNoSaid limits the sound and MoleLostBall to once per life; psNewLife clears it.
  if (OhNoSaid) return;
  PlaySound("OhNo", int(X));
  MoleLostBall();
  OhNoSaid = true;
}

void TZubZubSprite::Launch() {
  if (TDevadivSprite* b = Ball.get()) b->BallState = bsFlying;
  PlaySound("ShootButa", 200);
  PaddleState = psPlaying;
  CursorTo(int(X) + 40, PadY());
  GameState = gsPlaying;
  BallLaunched = true;
  TitleLocked = false;
}

void TZubZubSprite::Steer() {
  int t = PadX();
  // p is the steering point, 11 px right of X; after the step X is written back as p - 11.
  int p = int(X) + 11;
  if (ReverseTime > 0) {
    // While reversed, the target mirrors the pointer (340 - PadX). When ReverseTime is 150, and
    // again when it reaches 0, the pointer is moved 38 px right of the mirrored target. On the
    // last frame p jumps straight to that target.
    t = 340 - PadX();
    if (ReverseTime == 150) {
      CursorTo(t + 38, PadY());
      t = PadX();
    }
    --ReverseTime;
    if (ReverseTime == 0) {
      CursorTo(t + 38, PadY());
      p = t;
      PlaySound("QBNormal", int(X));
    }
  }
  // The mole closes a quarter of the gap each frame, at most 32 px: a target of 200 from p 100
  // steps 25 to 125, and a gap of 200 steps 32. Clamping p keeps X within -11..320.
  int step = std::clamp((t - p) / 4, -32, 32);
  p += step;
  if (p < 0) {
    p = 0;
    step = 0;
  } else if (p > 331) {
    p = 331;
    step = 0;
  }
  X = p - 11;
  Y = 328;
  if (TBigZubSprite* d = Double.get()) d->X = X - 7;
  if (TArrowSprite* a = Arrow.get()) a->X = X + 16;
  // StepPhase runs 0..15 and advances twice as fast on steps of 16 px or more. Walking frames are
  // 0..7 leftward and 8..15 rightward; idle frames are 16..19.
  StepPhase += 1;
  if (std::abs(step) >= 16) StepPhase += 1;
  StepPhase %= 16;
  if (step != 0) {
    AnimPos = StepPhase / 2 + (step > 0 ? 8 : 0);
    // Any steering step resets the touch run, so a grab needs five monster touches with no step
    // between them.
    TouchCount = 0;
  } else {
    AnimPos = StepPhase / 4 + 16;
  }
  if (GameRec && GameRec->BallsInPlay <= 0 && GameRec->BallSprites > 0) SayOhNo();
}

void TZubZubSprite::DoMove(int) {
  // A field reset removes the mole together with its double and arrow.
  if (FieldReset) {
    Go();
    return;
  }
  if (BigTime > 0) {
    --BigTime;
    // The sound marks the frame on which the big form ends.
    if (BigTime == 0) PlaySound("Dekazub2", int(X));
  }
  const bool big = BigTime > 0;
  // While big, the larger rect catches hits and the mole itself is hidden behind its double.
  CollisionRect = big ? kBigRect : kSmallRect;
  Visible = !big;
  // A miss or a stage clear starts the walk out once, from any state except walking out.
  if ((GameState == gsMiss || GameState == gsStageCleared) && PaddleState != psWalkingOut) {
    if (GameRec && GameRec->BallsInPlay <= 0) SayOhNo();
    PaddleState = psWalkingOut;
  }
  if (TArrowSprite* a = Arrow.get()) a->ArrowTime = ReverseTime;

  switch (PaddleState) {
    case psNewLife:
      PaddleState = psWalkingIn;
      Visible = true;
      // The new life starts off screen at 488 and walks in 4 px a frame, reaching 155 after 84
      // frames.
      X = 488;
      BigTime = 0;
      Countdown = 165;
      StunTime = ChickRun = ReverseTime = 0;
      Ball = new TDevadivSprite(Engine(), int(X) + 19, int(Y) - 40, 0);
      OhNoSaid = false;
      BallLaunched = false;
      ShowStageTally(StageNo);
      if (GameRec && GameRec->Lives > 0) --GameRec->Lives;
      ShowLives();
      // The stage parameters and the monster are set up only when the life begins at a serve.
      if (GameState == gsServe) {
        ApplyStageParameters(StageNo);
        SpawnMonster(StageNo);
      }
      WalkInCount = 0;
      if (Ops) Ops->StartRecording();
      break;
    case psWalkingIn:
      X -= 4;
      ++WalkInCount;
      StepPhase = (StepPhase + 1) % 16;
      AnimPos = StepPhase / 2;
      if (X <= 155) {
        ++WalkInCount;
        X = 155;
        PaddleState = psCountdown;
        if (TDevadivSprite* b = Ball.get()) b->BallState = bsAiming;
      }
      break;
    case psCountdown: {
      --Countdown;
      StepPhase = (StepPhase + 1) % 16;
      AnimPos = StepPhase / 4 + 16;
      // From 165, the countdown shows 3, 2 and 1 at 90, 60 and 30 frames left (Countdown / 30); a
      // button press serves early.
      if (Countdown == 90 || Countdown == 60 || Countdown == 30) {
        PlaySound("TimeCount", int(X));
        ShowPoints(Countdown / 30, int(X) + 24, int(Y) - 24, 0, 1, 0);
      }
      bool go = Countdown <= 0;
      const bool pressed = Ops && Ops->ButtonPressed();
      if (go || pressed) Launch();
      break;
    }
    case psPlaying:
      if (StunTime > 0) {
        --StunTime;
        // Stuns above 100 alternate frames 21 and 22 and end when the count reaches 100, so the
        // 130 of group 24 stuns for 30 frames. Shorter stuns show frame 20 and run to 0. There is
        // no steering while stunned.
        if (StunTime > 100) AnimPos = 21 + (StunTime % 2);
        else AnimPos = 20;
        if (StunTime == 100) StunTime = 0;
      } else {
        Steer();
      }
      break;
    case psWalkingOut:
      Visible = true;
      BallLaunched = false;
      X += 4;
      ReverseTime = 0;
      StepPhase = (StepPhase + 1) % 16;
      AnimPos = StepPhase / 2 + 8;
      // At 376 the mole has left the field, and a new life begins unless the game is over.
      if (X > 312) TitleLocked = true;
      if (X >= 376) {
        if (GameState == gsGameOverLetters) {
          Go();
          return;
        }
        PaddleState = psNewLife;
        if (GameState == gsServe && Ops) Ops->SaveReplay();
      }
      break;
    case psHeld: {
      TMonsterActor* m = GrabbedBy.get();
      // While held, StunTime is the hold time: the hidden mole rides 4 px right of the monster.
      // When it runs out, the monster is released with 20. A monster that no longer grabs simply
      // frees the mole.
      if (m && m->MonsterGrabbing() && StunTime > 0) {
        Visible = false;
        --StunTime;
        X = m->X + 4;
        ReverseTime = 0;
      } else if (m && m->MonsterGrabbing()) {
        Visible = true;
        PaddleState = psPlaying;
        m->MonsterRelease(20);
      } else {
        Visible = true;
        PaddleState = psPlaying;
      }
      break;
    }
    case psToEndingSpot: {
      Visible = true;
      BallLaunched = false;
      BigTime = 0;
      ReverseTime = 0;
      // The mole walks 4 px a frame toward x 177 from either side, stops exactly there and tells
      // the game record it has arrived.
      const int dir = X < 177 ? 1 : -1;
      X += 4 * dir;
      StepPhase = (StepPhase + 1) % 16;
      AnimPos = StepPhase / 2 + (dir > 0 ? 8 : 0);
      if ((dir > 0 && X >= 177) || (dir < 0 && X <= 177)) {
        X = 177;
        PaddleState = psEndingBack;
        if (GameRec) GameRec->MoleArrived = true;
      }
      break;
    }
    case psEndingBack:
      CreateEndBack(179, int(Y) - 8);
      Go();
      return;
    default:
      break;
  }
  // While big the double shows the mole.
  if (BigTime > 0 && PaddleState != psHeld) Visible = false;
}

void TZubZubSprite::DoCollision(TSprite* S, bool&) {
  // Walking, the countdown and the ending ignore all hits.
  if (PaddleState != psPlaying && PaddleState != psHeld) return;
  const int g = S->CollisionGroup;
  switch (g) {
    // Each hitting group sets a stun length and may add score; group 10 stuns for 8 frames and
    // adds 3.
    case 10:
      StunTime = 8;
      PlaySound("HitZub", int(X));
      Score += 3;
      break;
    case 18:
      StunTime = 18;
      PlaySound("HitZub", int(X));
      Score += 1;
      break;
    case 20:
      StunTime = 18;
      Score += 1;
      break;
    case 21:
      StunTime = 22;
      Score += 5;
      break;
    case 23:
      StunTime = 14;
      Score += 5;
      break;
    case 24:
      // A held mole keeps its StunTime, because that value is its hold time.
      if (PaddleState != psHeld) StunTime = 130;
      break;
    case 81:
      StunTime = 22;
      PlaySound("HitZub", int(X));
      break;
    case -18:
      StunTime = 12;
      PlaySound("HitZub", int(X));
      break;
    case -3: {
      auto* b = dynamic_cast<TDevadivSprite*>(S);
      // Only a flying ball stuns; a ball that is still aiming passes.
      if (b && b->BallState == bsFlying) StunTime = 8;
      break;
    }
    case -4:
    case -5:
    case -6: {
      auto* m = dynamic_cast<TMonsterActor*>(S);
      if (!m || !m->MonsterIdle()) break;
      ++TouchCount;
      // Five touches by an idle monster, with no stun running, let it grab. TouchCount restarts at
      // -40, so the next grab needs 45 more touches unless steering resets the count first.
      // StunTime 30 is the hold.
      if (TouchCount >= 5 && StunTime == 0) {
        m->MonsterGrab();
        PaddleState = psHeld;
        TouchCount = -40;
        StunTime = 30;
        PlaySound("CatchKaizyu", int(X));
        GrabbedBy = m;
      }
      break;
    }
    case -2: {
      auto* c = dynamic_cast<TPiyoSprite*>(S);
      if (!c || c->ChickKind <= 0) break;
      const int n = c->ChickKind;
      // ChickRun counts the chicks caught this life. Catching exactly n chicks of kind 10 or 20
      // pays 5000 or 9999 and restarts the run.
      ++ChickRun;
      if (ChickRun == n && (n == 10 || n == 20)) {
        const int pay = n == 10 ? 5000 : 9999;
        Score += pay;
        ShowPoints(pay, int(X), int(Y) - 32, 0, std::max(GameRec ? GameRec->BallSprites : 0, 1), 3);
        ChickRun = 0;
      }
      break;
    }
    default:
      break;
  }
}

TBigZubSprite::TBigZubSprite(TSpriteEngine* e) : TPlayActor(e) {
  UseImage("BigZub");
  SetZ(16);
  CollisionGroup = 8;
  IgnoreGroup = 2;
  Passive = true;
  Collisioned = false;
  CollisionRect = TRect{16, 2, 64, 60};
  Y = 310;
  Visible = false;
}

void TBigZubSprite::DoMove(int) {
  TZubZubSprite* m = Mole.get();
  if (FieldReset || !m) {
    Dead();
    return;
  }
  X = m->X - 7;
  Y = 310;
  AnimPos = m->AnimPos;
  // The double shows only while BigTime runs and the mole is not held, which is the reverse of the
  // mole's own visibility.
  Visible = BigTime > 0 && m->PaddleState != psHeld;
}

TArrowSprite::TArrowSprite(TSpriteEngine* e) : TPlayActor(e) {
  UseImage("Arrow");
  SetZ(17);
  IgnoreGroup = 2;
  Passive = true;
  Collisioned = false;
  Visible = false;
}

void TArrowSprite::DoMove(int) {
  TZubZubSprite* m = Mole.get();
  if (FieldReset || !m) {
    Dead();
    return;
  }
  X = m->X + 16;
  // The arrow is raised 10 px while the mole is big.
  Y = BigTime > 0 ? 290 : 300;
  if (ArrowTime > 0) {
    const int phase = ArrowFrame / 4;
    // The arrow shows steadily until the last 50 frames of reversal, then blinks in 4-frame
    // phases; AnimPos alternates with the same phase.
    Visible = ArrowTime > 50 || phase % 2 == 1;
    AnimPos = phase % 2;
    ++ArrowFrame;
  } else {
    Visible = false;
    ArrowFrame = 0;
  }
}

}  // namespace zubroll
