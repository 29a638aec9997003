/*
 * The egg actors of the play field. TEggSprite shows each kind's pattern, orbits or falls, and
 * when a ball or blast hits it releases a chick, launches a new ball, sets off a blast or counts
 * the hit. A block egg creates a sensor and a hidden kind-19 egg that follow its position through
 * their Owner links; it rests on eggs the sensor touches, falls once unsupported, and bursts into
 * a TPopBlockEggSprite when struck. GameRec's counters (hits this frame, eggs left, balls in play,
 * blasts alive) are shared by all of them.
 */
#include "zubroll/play/Egg.h"

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"

namespace zubroll {


namespace {

// Notes are skipped with no GameRec or once more than four hits are counted this frame, so a crowd
// of hits plays at most a few sounds.
bool NoteAllowed() { return GameRec && GameRec->HitsThisFrame <= 4; }

// The step cycles 1,2,3,0; odd steps play one note and even steps the other, so successive breaks
// alternate.
void SingleNote(int x) {
  if (!NoteAllowed()) return;
  SingleNoteStep = (SingleNoteStep + 1) % 4;
  PlaySound(SingleNoteStep % 2 == 1 ? "EggSo" : "EggDo", x);
}

void MultiNote(int x) {
  if (!NoteAllowed()) return;
  MultiNoteStep = (MultiNoteStep + 1) % 4;
  PlaySound(MultiNoteStep % 2 == 1 ? "EggRa" : "EggRe", x);
}

void HardNote(int x) {
  if (!NoteAllowed()) return;
  HardNoteStep = 1 - HardNoteStep;
  PlaySound(HardNoteStep == 1 ? "EggRe" : "EggSi", x);
}

// Fall offset in units for a frame, the frame held in 0..50; 0 without a GameRec.
int EggFall(int frame) {
  return GameRec ? GameRec->EggFallTable[std::clamp(frame, 0, 50)] : 0;
}

}  // namespace

// Kind 19 is the hidden egg of a block: invisible, pattern 6, ignoring group 18, the block egg's
// own group.
TEggSprite::TEggSprite(TSpriteEngine* e, int kind) : TPlayActor(e), Kind(kind) {
  UseImage("Egg");
  SetZ(2);
  CollisionGroup = 10;
  IgnoreGroup = 22;
  Passive = true;
  CollisionRect = TRect{0, 1, 25, 30};
  if (Kind == 19) {
    Visible = false;
    TargetGroup = -3;
    IgnoreGroup = 18;
    AnimPos = 6;
  }
}

// The fall waits `delay` frames (FallFrame counts up from minus delay) and starts from the current
// pixel position in units of 4096 per pixel.
void TEggSprite::StartFall(int vx, int delay) {
  Mode = 2;
  FallVX = vx;
  FallFrame = -delay;
  FallX0 = int(X) * 4096;
  FallY0 = int(Y) * 4096;
}

void TEggSprite::DoMove(int) {
  if (FieldReset) {
    Dead();
    return;
  }
  if (HitCooldown > 0) --HitCooldown;
  switch (Kind) {
    case 11: AnimPos = 1; break;
    case 12: AnimPos = 2; break;
    case 13: AnimPos = HitCount >= 1 ? 16 : 3; break;
    case 14: AnimPos = HitCount >= 2 ? 18 : HitCount == 1 ? 17 : 4; break;
    case 15: AnimPos = 5; break;
    case 16: AnimPos = 6; break;
    // Kind 17 flips HitCount every frame, blinking between patterns 7 and 19.
    case 17:
      HitCount = 1 - HitCount;
      AnimPos = 7 + 12 * HitCount;
      break;
    case 19: AnimPos = 6; break;
    default: break;  // kind 10 keeps the pattern it was given
  }
  if (Kind == 16 || Kind == 19) {
    if (HitCooldown == 1) Collisioned = true;
    if (HitCooldown > 60) Collisioned = false;
  }
  // The hidden egg dies once its block has gone (RemoveMark is set by Go) and otherwise sits on
  // the block.
  if (Kind == 19) {
    TBlockEggSprite* owner = Owner.get();
    if (RemoveMark || !owner) {
      Dead();
      return;
    }
    X = owner->X;
    Y = owner->Y;
  }
  if (Mode == 1) {
    // Angles wrap into 0..359 for negative speeds too: angle 5 with speed -10 gives 355.
    OrbitAngle1 = ((OrbitAngle1 + OrbitSpeed1) % 360 + 360) % 360;
    OrbitAngle2 = ((OrbitAngle2 + OrbitSpeed2) % 360 + 360) % 360;
    OrbitAngle3 = ((OrbitAngle3 + OrbitSpeed3) % 360 + 360) % 360;
    const int64_t a = int64_t(CosOf(OrbitAngle1)) * CosOf(OrbitAngle2);
    const int64_t b = int64_t(SinOf(OrbitAngle1)) * SinOf(OrbitAngle3);
    const int64_t x = int64_t(OrbitRadius / 10) * a / 409 + OrbitCenterX;
    const int64_t y = int64_t(OrbitRadius / 10) * b / 409 + OrbitCenterY;
    X = UnitsToPixels(x);
    Y = UnitsToPixels(y);
    // Z 2 puts the egg behind on the back half of the orbit (angle 91..270 with a positive speed),
    // 15 in front.
    const int z = (OrbitSpeed1 > 0 && OrbitAngle1 >= 91 && OrbitAngle1 <= 270) ? 2 : 15;
    if (Z() != z) SetZ(z);
  } else if (Mode == 2) {
    ++FallFrame;
    if (FallFrame < 0) {
      Collisioned = false;
      return;
    }
    // Only an egg falling straight down (FallVX 0) collides.
    TargetGroup = Y < 240 ? -3 : 0;
    Collisioned = FallVX == 0;
    // Past the table's end the egg is far below the field.
    Y = UnitsToPixels(int64_t(EggFall(FallFrame)) + FallY0);
    X = UnitsToPixels(int64_t(FallFrame) * FallVX + FallX0);
    if (Y > 400 || FallFrame > 50) {
      Dead();
      // Every kind but 16 counts down the eggs left.
      if (Kind != 16 && GameRec) --GameRec->EggsLeft;
    }
  }
}

// Returns the points of the hit: 10 when the egg breaks, 0 otherwise.
int TEggSprite::KindHit(TSprite* S) {
  const int x = int(X), y = int(Y);
  switch (Kind) {
    case 10:
    case 11:
    case 12:
      SingleNote(x);
      ReleaseChick(x - 3, y, 0, 0, 0, Kind == 10 ? 10000 : 1000);
      Dead();
      return 10;
    case 13:
    case 14:
      // The 4-frame cooldown keeps one contact from counting twice; kind 13 breaks on its second
      // hit, 14 on its third.
      if (HitCooldown != 0) return 0;
      HitCooldown = 4;
      MultiNote(x);
      ++HitCount;
      if (HitCount >= (Kind == 13 ? 2 : 3)) {
        ReleaseChick(x - 3, y, 0, 0, 0, Kind == 13 ? 10000 : 1000);
        Dead();
        return 10;
      }
      return 0;
    case 15: {
      // The new ball heads opposite the hitting ball (heading 100 gives 280); a blast sends it to
      // 300 right of x 191, else 240.
      int heading;
      if (auto* ball = dynamic_cast<TDevadivSprite*>(S))
        heading = (ball->Heading + 180) % 360;
      else
        heading = x > 191 ? 300 : 240;
      auto* nb = new TDevadivSprite(Engine(), x, y, 2);
      nb->Heading = heading;
      nb->FirstHeading = heading;
      PlaySound("Rainbow", x);
      StarBurst(x, y);
      Dead();
      return 10;
    }
    case 16:
    case 19:
      HardNote(x);
      return 0;
    case 17:
      PlaySound("Bomb", x);
      new TBombGhostSprite(Engine(), x - 30, y - 16);
      StarBurst(x, y);
      Dead();
      return 10;
    default:
      return 0;
  }
}

void TEggSprite::DoCollision(TSprite* S, bool&) {
  if (dynamic_cast<THitOnlySprite*>(S) || Deaded()) return;
  if (GameRec) ++GameRec->HitsThisFrame;
  if (dynamic_cast<TDevadivSprite*>(S) || S->CollisionGroup == -11) {
    const int p = KindHit(S);
    // Points are multiplied by the balls in play, at least 1: a 10-point break with 3 balls scores
    // 30.
    Score += p * std::max(GameRec ? GameRec->BallsInPlay : 0, 1);
  } else if (Mode == 2) {
    // Any other contact while falling restarts the fall from here with a random sideways speed and
    // collision off.
    FallX0 = int(X) * 4096;
    FallY0 = int(Y) * 4096;
    FallVX = random(2) == 0 ? 8000 : -8000;
    FallFrame = 0;
    Collisioned = false;
  }
}

THitOnlySprite::THitOnlySprite(TSpriteEngine* e) : TPlayActor(e) {
  UseImage("Inviso");
  Visible = false;
  SetZ(2);
  CollisionGroup = 22;
  TargetGroup = 10;
  CollisionRect = TRect{4, 34, 22, 35};
}

void THitOnlySprite::DoMove(int) {
  TBlockEggSprite* owner = Owner.get();
  if (Quit || FieldReset || !owner) {
    Dead();
    return;
  }
  X = owner->X;
  Y = owner->Y;
  // Touched is cleared on every move, so it only reports contacts since the last move.
  Touched = false;
}

void THitOnlySprite::DoCollision(TSprite* S, bool& Done) {
  if (S->CollisionGroup != 10) return;
  auto* egg = dynamic_cast<TEggSprite*>(S);
  // The block's own hidden egg never counts as support.
  if (egg && Owner && egg == Owner->Hidden.get()) return;
  Touched = true;
  TouchY = int(S->Y);
  Done = true;
}

TBlockEggSprite::TBlockEggSprite(TSpriteEngine* e, int x, int y) : TPlayActor(e) {
  UseImage("Egg");
  AnimPos = 8;
  SetZ(2);
  CollisionGroup = 18;
  IgnoreGroup = 10;
  CollisionRect = TRect{1, 2, 23, 31};
  X = x;
  Y = y;
  RestY0 = y * 4096;
  // The sensor and hidden egg start at the block's position and are owned by it through their
  // Owner links.
  auto* sensor = new THitOnlySprite(e);
  sensor->X = x;
  sensor->Y = y;
  sensor->Owner = this;
  Sensor = sensor;
  auto* hidden = new TEggSprite(e, 19);
  hidden->X = x;
  hidden->Y = y;
  hidden->Owner = this;
  Hidden = hidden;
}

// The partners are only marked here; they die on their own next move.
void TBlockEggSprite::Go() {
  if (THitOnlySprite* s = Sensor.get()) s->Quit = true;
  if (TEggSprite* h = Hidden.get()) h->RemoveMark = true;
  Dead();
}

void TBlockEggSprite::DoMove(int) {
  if (FieldReset) {
    Go();
    return;
  }
  if (GameState == gsEditor) return;
  // Grace counts every frame since the block's own last egg contact, resting or
  // not: a block that has been on the field for 7 frames falls as soon as its
  // support goes.
  ++Grace;
  THitOnlySprite* s = Sensor.get();
  if (s && s->Touched) {
    Collisioned = false;
    // Resting on a touched egg: the block sits 31 pixels above that egg and its fall restarts from
    // there.
    Y = s->TouchY - 31;
    RestY0 = int(Y) * 4096;
    FallFrame = 0;
    return;
  }
  if (Grace <= 7) return;
  ++FallFrame;
  // Free fall of 1500·f² units: after 10 frames, 150000 units below the rest point; it collides
  // only from Y 280 down.
  Y = UnitsToPixels(1500LL * FallFrame * FallFrame + RestY0);
  Collisioned = Y >= 280;
  if (Y > 400) Go();
}

void TBlockEggSprite::DoCollision(TSprite* S, bool&) {
  if (Deaded()) return;
  const int g = S->CollisionGroup;
  if (g == 10) {
    if (S == Hidden.get()) return;
    Grace = 0;
    Y = S->Y - 31;
  } else if (g == 2 || g == -4 || g == -5 || g == -6) {
    auto* pop = new TPopBlockEggSprite(Engine(), int(X), int(Y));
    pop->Y0 = int(Y) * 4096;
    Go();
  }
}

TPopBlockEggSprite::TPopBlockEggSprite(TSpriteEngine* e, int x, int y) : TPlayActor(e) {
  UseImage("Egg");
  AnimPos = 8;
  SetZ(2);
  Collisioned = false;
  X = x;
  Y = y;
  Y0 = y * 4096;
  VX = random(2) == 0 ? -2 : 2;
}

void TPopBlockEggSprite::DoMove(int) {
  if (FieldReset) {
    Dead();
    return;
  }
  ++Frame;
  X += VX;
  // The arc rises until frame 10 (150000 units up) and then falls, drifting 2 pixels a frame.
  Y = UnitsToPixels(1500LL * Frame * Frame + Y0 - 30000LL * Frame);
  if (Y > 400) Dead();
}

TBombGhostSprite::TBombGhostSprite(TSpriteEngine* e, int x, int y) : TPlayActor(e) {
  UseImage("Inviso");
  Width = 88;
  Height = 80;
  Visible = false;
  CollisionRect = TRect{0, 0, 88, 80};
  SetZ(2);
  CollisionGroup = -11;
  Collisioned = false;
  X = x;
  Y = y;
  // Counted up here and down by CountDown when the blast ends.
  if (GameRec) ++GameRec->BlastsAlive;
}

void TBombGhostSprite::DoMove(int) {
  const int before = Timer;
  --Timer;
  // Collision is on only on the frame Timer goes from 2 to 1, so a blast hits once.
  if (before == 2 && Timer == 1) Collisioned = true;
  else Collisioned = false;
  if (Timer <= 0 || FieldReset) {
    if (GameRec) CountDown(GameRec->BlastsAlive);
    Dead();
  }
}

}  // namespace zubroll
