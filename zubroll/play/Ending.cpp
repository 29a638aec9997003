/*
 * An invisible director sprite runs the ending as a script keyed on EndStep and EndFrame. It sends
 * the mole and one Kaizyu to their spots and waits for the game record's arrival flags. It then
 * drops the giant chick, swaps the back views for the pair sprite, pays the bonus and steps
 * GameState through 8, 9, 10, 11 and 50. Every ending sprite derives from TEndingActor, which
 * kills it when FieldReset is set and otherwise runs its EndingMove before the base image move.
 * The director finds the other actors through ForEachActor each frame and skips any that are gone.
 */
#include "zubroll/play/Ending.h"

#include <algorithm>
#include <typeinfo>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {

namespace {

TSpriteEngine* Engine() { return PlayEngine(); }

constexpr int kEndingBonus[3] = {50000, 75000, 100000};

}  // namespace

// ---------------------------------------------------------------------------
// What the field and the actors call

void StartEnding(int d) {
  if (!Engine()) return;
  // Clamping keeps d a valid index for the bonus table and the balloon pattern.
  new TEndingSprite(Engine(), std::clamp(d, 0, 2));
  if (Ops) Ops->SaveReplay();
  StopRoulette();
  ResetStagePlay();
}

void CreateEndBack(int x, int y) {
  // An x below 160 picks the Kaizyu back (pattern 1, z 14); otherwise the mole's back is used
  // (pattern 0, z 15).
  if (Engine()) new TBackSprite(Engine(), x < 160 ? 1 : 0, x, y);
}

void PayEndingBonus(int d) {
  if (!GameRec) return;
  // Negative lives count as 0; e.g. 3 lives on Normal add 30000 + 75000.
  Score += 10000 * std::max(GameRec->Lives, 0);
  GameRec->Lives = 0;
  Score += kEndingBonus[std::clamp(d, 0, 2)];
  NextExtraLife = 1000000000;
  ShowScoreDigits(Score);
  ShowLives();
  PlaySound("GetCoin", 350);
}

// ---------------------------------------------------------------------------
// Actors

TEndingActor::TEndingActor(TSpriteEngine* e, const char* image, int z) : TPlayActor(e) {
  UseImage(image);
  SetZ(z);
  IgnoreGroup = 10;
  Collisioned = false;
}

void TEndingActor::DoMove(int MoveCount) {
  if (FieldReset) {
    Dead();
    return;
  }
  EndingMove();
  TImageSprite::DoMove(MoveCount);
}

TEndingSprite::TEndingSprite(TSpriteEngine* e, int kind) : TEndingActor(e, "Inviso", 0), EndKind(kind) {
  Visible = false;
}

void TEndingSprite::SendMoleAndKaizyu() {
  TSpriteEngine* e = Engine();
  bool mole = false;
  ForEachActor<TZubZubSprite>([&](TZubZubSprite* m) {
    m->PaddleState = 10;
    mole = true;
  });
  // Without a mole the arrival flag is set at once, so step 1 does not wait for it.
  if (!mole && GameRec) GameRec->MoleArrived = true;  // no mole to wait for
  TKaizyuSprite* kaizyu = nullptr;
  int knocked_x = -1;
  // Knocked-out Kaizyu keep their arc. typeid matches only the exact class, so subclasses and any
  // second plain Kaizyu burst and die, while the first other one is kept.
  ForEachActor<TKaizyuSprite>([&](TKaizyuSprite* m) {
    if (m->MonsterState == kMonKnockedOut) {
      m->GoAtClear = true;  // its arc ends below the field
      knocked_x = int(m->X);
    } else if (typeid(*m) != typeid(TKaizyuSprite) || kaizyu) {
      // Another kind of monster leaves in a burst of sparks: a Kaizyu walks in instead.
      for (int i = 0; i < 8; ++i) new TSparkSprite(e, int(m->X) + 12 + random(48), int(m->Y) + random(48), 6);
      m->Dead();
    } else {
      kaizyu = m;
    }
  });
  if (!kaizyu) {
    kaizyu = new TKaizyuSprite(e);
    // A new Kaizyu starts 100 pixels right of a knocked-out one, if there was one.
    if (knocked_x >= 0) kaizyu->X = knocked_x + 100;
  }
  kaizyu->MonsterState = kMonToEndingSpot;
}

void TEndingSprite::EndingMove() {
  TSpriteEngine* e = Engine();
  TGameRec* g = GameRec;
  if (!e || !g) return;
  switch (EndStep) {
    case 0:
      if (Ops) Ops->FadeMusicOut();
      SendMoleAndKaizyu();
      ForEachActor<TDevadivSprite>([](TDevadivSprite* b) { b->Vanish(); });
      EndStep = 1;
      break;
    case 1:
      // Both flags are cleared once used; the chick lands at y 68 on Hard and 220 otherwise, with
      // the balloon pattern of the difficulty.
      if (g->MoleArrived && g->MonsterArrived) {
        PlaySound("Fanf", 170);
        new TEPiyoBodySprite(e, 123, -250, EndKind == 2 ? 68 : 220, EndKind);
        g->MoleArrived = g->MonsterArrived = false;
        EndFrame = 0;
        EndStep = 2;
      }
      break;
    case 2: {
      ++EndFrame;
      TFutariSprite* futari = nullptr;
      // Looked up before the switch, so at frame 15 the pair just created is not yet seen; the
      // later cues reach it.
      ForEachActor<TFutariSprite>([&](TFutariSprite* f) { futari = f; });
      switch (EndFrame) {
        case 15:
          ForEachActor<TBackSprite>([](TBackSprite* b) { b->Dead(); });
          new TFutariSprite(e);
          break;
        case 200:
          PayEndingBonus(EndKind);
          break;
        case 380:
          if (futari) futari->SetStep(1);
          break;
        case 430:
          if (futari && EndKind != 2) futari->SetStep(2);
          GameState = 8;
          break;
        case 500:
          if (futari && EndKind == 1) futari->SetStep(3);
          break;
        case 510:
          GameState = 9;
          break;
        case 515:
          if (futari && EndKind == 2) futari->SetStep(5);
          break;
        case 540:
          if (EndKind == 2) {
            ForEachActor<TEKHeadSprite>([](TEKHeadSprite* h) { h->Dead(); });
            new TPopHeadSprite(e);
          }
          break;
        default:
          break;
      }
      // After frame 580 the director moves to step 5; steps 3 and 4 never occur.
      if (EndFrame > 580) {
        EndStep = 5;
        EndFrame = 0;
      }
      break;
    }
    case 5:
    case 6:
      ++EndFrame;
      // Steps 5 and 6 each last 81 frames, setting GameState 10 or 11 from their 6th frame on;
      // step 7 sets 50 and ends the director.
      if (EndFrame >= 6) GameState = EndStep == 5 ? 10 : 11;
      if (EndFrame > 80) {
        EndStep = EndStep == 5 ? 6 : 7;
        EndFrame = 0;
      }
      break;
    case 7:
      GameState = 50;
      Dead();
      break;
    default:
      break;
  }
}

TBackSprite::TBackSprite(TSpriteEngine* e, int pattern, int x, int y)
    : TEndingActor(e, "EndBack", pattern == 0 ? 15 : 14) {
  AnimPos = pattern;
  X = x;
  Y = y;
}

// The giant chick.

TEPiyoBodySprite::TEPiyoBodySprite(TSpriteEngine* e, int x, int y, int landing, int balloon)
    : TEndingActor(e, "BHBody", 16), Y0(y * 4096), Landing(landing), Balloon(balloon) {
  X = x;
  Y = y;
  Eye = new TEPiyoEyeSprite(e);
  Foot = new TEPiyoFootSprite(e);
  Hands[0] = new TEPiyoHandSprite(e, 0);
  Hands[1] = new TEPiyoHandSprite(e, 3);
  // Placing the parts now keeps them aligned from the first frame.
  PlaceParts();
}

void TEPiyoBodySprite::Sparks() {
  for (int i = 0; i < 4; ++i) {
    auto* s = new TSparkSprite(Engine(), int(X) + random(146) - 18, int(Y) + random(130) - 12, 6 * random(2));
    s->SetZ(1);  // behind everything on the field
  }
}

void TEPiyoBodySprite::PlaceParts() {
  if (TEPiyoEyeSprite* eye = Eye.get()) {
    eye->X = X + 47;
    eye->Y = Y + 34;
    // The eye shows only while standing, from frame 31 to 200.
    eye->Visible = Step == 3 && N >= 31 && N <= 200;
  }
  if (TEPiyoFootSprite* foot = Foot.get()) {
    foot->X = X;
    foot->Y = Y + 130;
    foot->AnimPos = Step == 1 ? 1 : 0;
  }
  for (int i = 0; i < 2; ++i)
    if (TEPiyoHandSprite* h = Hands[i].get()) {
      h->X = X + (i == 0 ? -23 : 105);
      h->Y = Y + 50;
      if (Step == 1) h->Pose = TEPiyoHandSprite::kRaised;
      else if (Step == 3) h->Pose = i == 0 && N > 280 ? TEPiyoHandSprite::kWaving : TEPiyoHandSprite::kStill;
      else h->Pose = TEPiyoHandSprite::kFlapping;
    }
}

void TEPiyoBodySprite::EndingMove() {
  switch (Step) {
    case 0: {
      const int64_t n = N;
      // Positions are in units of pixels times 4096; the fall starts with a small upward push of
      // 400 a frame against 200n².
      Y = UnitsToPixels(200 * n * n + Y0 - 400 * n);
      Sparks();
      if (N % 4 == 0) PlaySound("BBasa", int(X) + 65);
      ++N;
      if (Y > Landing) {
        Y = Landing;
        Y0 = Landing * 4096;
        N = 0;
        PlaySound("BPoing", int(X) + 65);
        ForEachActor<TEggKingSprite>([](TEggKingSprite* k) { k->State = 50; });  // knocked away
        Step = 1;
      }
      break;
    }
    case 1: {
      const int64_t n = N;
      const int before = int(Y);
      // The bounce peaks near n 37.5, about 281250 units (≈69 pixels) above the landing spot; the
      // step ends at the first frame after the first where Y grows.
      Y = UnitsToPixels(200 * n * n + Y0 - 15000 * n);
      Sparks();
      ++N;
      if (N > 1 && int(Y) > before) {
        Step = 2;
        N = 0;
        SettleStart = int(Y);
      }
      break;
    }
    case 2:
      Y += 2;
      Sparks();
      // At 2 pixels a frame, this flaps every other frame.
      if ((int(Y) - SettleStart) % 4 == 0) PlaySound("BBasa", int(X) + 65);
      ++N;
      if (Y > Landing) {
        Y = Landing;
        Step = 3;
        N = 0;
      }
      break;
    case 3:
      ++N;
      if (N == 70) {
        PlaySound("Spin", int(X) + 65);
        new TBaloonSprite(Engine(), int(X) + 100, int(Y) - 20, Balloon);
      }
      if (N == 200) PlaySound("Ending", 200);
      if (N == 430)
        ForEachActor<TEKHandSprite>([](TEKHandSprite* h) {
          if (h->Side != 0) return;  // the left hand waves
          h->Limp = false;
          h->Ending = true;
          h->Timer = 80;
        });
      break;
    default:
      break;
  }
  PlaceParts();
}

TEPiyoEyeSprite::TEPiyoEyeSprite(TSpriteEngine* e) : TEndingActor(e, "BHEye", 17) { Visible = false; }

TEPiyoFootSprite::TEPiyoFootSprite(TSpriteEngine* e) : TEndingActor(e, "BHFoot", 15) {}

TEPiyoHandSprite::TEPiyoHandSprite(TSpriteEngine* e, int base) : TEndingActor(e, "BHHand", 17), Base(base) {
  AnimPos = base;
}

void TEPiyoHandSprite::EndingMove() {
  static constexpr int kFlap[4] = {0, 1, 2, 1};
  switch (Pose) {
    case kStill: AnimPos = Base; break;
    // kFlap cycles through poses 0, 1, 2, 1, each held for 2 frames.
    case kFlapping: AnimPos = Base + kFlap[(Frame / 2) % 4]; break;
    case kRaised: AnimPos = Base + 2; break;
    case kWaving: AnimPos = Base + ((Frame / 2) % 2 == 0 ? 2 : 1); break;
  }
  ++Frame;
}

TBaloonSprite::TBaloonSprite(TSpriteEngine* e, int x, int y, int d) : TEndingActor(e, "Baloon", 20) {
  X = x;
  Y = y;
  AnimPos = std::clamp(d, 0, 2);
}

void TBaloonSprite::EndingMove() {
  if (--Life <= 0) Dead();
}

TFutariSprite::TFutariSprite(TSpriteEngine* e) : TEndingActor(e, "Futari", 15) {
  X = 118;
  Y = 316;
}

void TFutariSprite::SetStep(int step) {
  FutariStep = step;
  K = 0;
}

void TFutariSprite::EndingMove() {
  ++K;
  switch (FutariStep) {
    case 0: AnimPos = 0; break;
    // K from 1 to 6 gives patterns 1, 2, 2, 3, 3, 4; from 6 on it holds 4.
    case 1: AnimPos = std::min(K, 7) / 2 + 1; break;
    case 2: AnimPos = 5 + (K - 1) / 3 % 2; break;
    // Steps 3 and 5 last one frame each and hand over to 4 and 6 with K reset.
    case 3:
      AnimPos = 7;
      PlaySound("CatchKaizyu", 170);
      SetStep(4);
      break;
    case 4: AnimPos = 8 + (K - 1) / 2 % 4; break;
    case 5:
      AnimPos = 12;
      SetStep(6);
      break;
    case 6: AnimPos = K <= 8 ? 12 : 13; break;
    default: break;
  }
}

TPopHeadSprite::TPopHeadSprite(TSpriteEngine* e) : TEndingActor(e, "EKHead", 14) {
  X = 148;
  Y = 280;
  AnimPos = 4;
}

void TPopHeadSprite::EndingMove() {
  // Rises 2 pixels a frame for 13 frames through patterns 4..7, then removes the pair and hands
  // over to a jumping head 20 pixels to the left.
  if (Frame < 13) {
    Y -= 2;
    AnimPos = 4 + std::min(Frame / 4, 3);
    ++Frame;
    return;
  }
  ForEachActor<TFutariSprite>([](TFutariSprite* f) { f->Dead(); });
  PlaySound("HitKanban", int(X));
  new TJumpHeadSprite(Engine(), int(X) - 20, 270);
  Dead();
}

TJumpHeadSprite::TJumpHeadSprite(TSpriteEngine* e, int x, int y) : TEndingActor(e, "EKEat", 15) {
  X = x;
  Y = y;
}

void TJumpHeadSprite::EndingMove() {
  // Holds pattern 0 for 24 frames, then cycles through 1..4, changing every 2 frames.
  AnimPos = Frame < 24 ? 0 : (Frame / 2) % 4 + 1;
  ++Frame;
}

}  // namespace zubroll
