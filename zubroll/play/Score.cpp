/*
 * Runs the status panel and the bonus systems around it. Most panel actors enter themselves in a
 * fixed table when constructed and leave it in their destructors, so the Show functions and
 * look-ups skip slots that have no actor. Lamps and letters keep small counters that their own
 * DoMove turns into visibility and frames, so callers only need to set a counter. Filling the
 * twelve chick lamps queues a roulette spin. RouletteStep spins the roulette, pays the landed slot
 * through PayPrize and snapshots the bonus globals. Prizes include points, lives, coin rain and
 * signboards.
 */
#include "zubroll/play/Score.h"

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {


namespace {
TScoreSprite* g_digits[8] = {};
TSButaSprite* g_lives[5] = {};
TSEggSprite* g_tally[10] = {};
TSPiyoSprite* g_lamps[12] = {};
TExtraSprite* g_extra[5] = {};

// Screen positions and icon frames of the twelve roulette slots, indexed by slot.
const int kSlotX[12] = {431, 456, 474, 481, 474, 457, 431, 405, 388, 382, 390, 407};
const int kSlotY[12] = {98, 104, 121, 146, 173, 191, 197, 191, 173, 146, 123, 104};
const int kSlotIcon[12] = {6, 2, 7, 1, 8, 2, 3, 1, 4, 0, 5, 1};
const int kExtraX[5] = {412, 424, 435, 447, 460};

void PanelSound(const char* name) { PlaySound(name, 400); }

// Clears every entry that still points to the actor being destroyed.
template <class T>
void Unlist(T** table, int n, T* self) {
  for (int i = 0; i < n; ++i)
    if (table[i] == self) table[i] = nullptr;
}

void PanelActor(TPlayActor* a, const char* image, int x, int y) {
  a->UseImage(image);
  a->SetZ(23);  // over the right panel
  a->Passive = true;
  a->Collisioned = false;
  a->X = x;
  a->Y = y;
}
}  // namespace

TBonusState LiveBonusState() {
  return TBonusState{RouletteSlot, ExtraLetters, ChickLampCount, RouletteTimer, RoulettePending};
}

void SetLiveBonusState(const TBonusState& s) {
  RouletteSlot = s.RouletteSlot;
  ExtraLetters = s.ExtraLetters;
  ChickLampCount = s.ChickLampCount;
  RouletteTimer = s.RouletteTimer;
  RoulettePending = s.RoulettePending;
}

TScoreSprite::TScoreSprite(TSpriteEngine* e, int digit) : TPlayActor(e), Digit(digit) {
  // Digit 0 sits at x 488 and each higher digit 12 pixels further left, so digit 7 is at 404.
  PanelActor(this, "Score", 488 - 12 * digit, 22);
  g_digits[digit] = this;
}
TScoreSprite::~TScoreSprite() { Unlist(g_digits, 8, this); }

TSButaSprite::TSButaSprite(TSpriteEngine* e, int i) : TPlayActor(e), Index(i) {
  PanelActor(this, "SButa", 480 - 24 * i, 67);
  g_lives[i] = this;
}
TSButaSprite::~TSButaSprite() { Unlist(g_lives, 5, this); }

TSEggSprite::TSEggSprite(TSpriteEngine* e, int i) : TPlayActor(e), Index(i) {
  PanelActor(this, "SEgg", 480 - 8 * i, 244);
  Visible = false;
  g_tally[i] = this;
}
TSEggSprite::~TSEggSprite() { Unlist(g_tally, 10, this); }

TSPiyoSprite::TSPiyoSprite(TSpriteEngine* e, int i) : TPlayActor(e), Index(i) {
  PanelActor(this, "SPiyo", 385 + 10 * i, 227);
  Visible = false;
  g_lamps[i] = this;
}
TSPiyoSprite::~TSPiyoSprite() { Unlist(g_lamps, 12, this); }

// LampState 10 shows frame 0 for one step, then stays lit on frame 1 at 9. States 8 down to 2 show
// frame 1 and state 1 shows frame 0, one step each, before the lamp goes dark. So a lamp set to 8
// stays visible eight steps, and one set to 2 stays visible two steps.
void TSPiyoSprite::DoMove(int) {
  int& s = LampState;
  if (s <= 0) {
    s = 0;
    Visible = false;
  } else if (s >= 10) {
    Visible = true;
    AnimPos = 0;
    s = 9;
  } else if (s == 9) {
    Visible = true;
    AnimPos = 1;
  } else {
    Visible = true;
    AnimPos = s == 1 ? 0 : 1;
    --s;
  }
}

TItemSprite::TItemSprite(TSpriteEngine* e, int slot) : TPlayActor(e), Slot(slot) {
  PanelActor(this, "Items", kSlotX[slot], kSlotY[slot]);
  AnimPos = kSlotIcon[slot];
  Visible = false;
}
void TItemSprite::DoMove(int) { Visible = RouletteSlot == Slot; }

TBPiyoSprite::TBPiyoSprite(TSpriteEngine* e) : TPlayActor(e) {
  PanelActor(this, "BPiyo", 405, 121);
  Visible = false;
}
// Blinks two steps on and two off while a spin runs: timer values 5 and 4 show the sprite, 7 and 6
// hide it.
void TBPiyoSprite::DoMove(int) { Visible = RouletteTimer != 0 && (RouletteTimer / 2) % 2 == 0; }

TExtraSprite::TExtraSprite(TSpriteEngine* e, int i) : TPlayActor(e), Index(i) {
  PanelActor(this, "Extra", kExtraX[i], 170);
  AnimPos = i;
  Visible = false;
  g_extra[i] = this;
}
TExtraSprite::~TExtraSprite() { Unlist(g_extra, 5, this); }

// A Counter of 20 holds the letter lit. Other counts tick down and show the letter on even values
// only, so 26 blinks in and settles at 20, while 18 or 19 blink out to 0.
void TExtraSprite::DoMove(int) {
  if (Counter <= 0) {
    Counter = 0;
    Visible = false;
  } else if (Counter == 20) {
    Visible = true;
  } else {
    --Counter;
    Visible = Counter % 2 == 0 && Counter > 0;
  }
}

TSPiyoSprite* ChickLamp(int i) { return i >= 0 && i < 12 ? g_lamps[i] : nullptr; }
TExtraSprite* ExtraLetter(int i) { return i >= 0 && i < 5 ? g_extra[i] : nullptr; }
TSEggSprite* TallyIcon(int i) { return i >= 0 && i < 10 ? g_tally[i] : nullptr; }
TScoreSprite* ScoreDigit(int i) { return i >= 0 && i < 8 ? g_digits[i] : nullptr; }
TSButaSprite* LifeIcon(int i) { return i >= 0 && i < 5 ? g_lives[i] : nullptr; }

void CreateStatusPanel() {
  TSpriteEngine* e = PlayEngine();
  if (!e) return;
  for (int i = 0; i < 8; ++i) new TScoreSprite(e, i);
  for (int i = 0; i < 5; ++i) new TSButaSprite(e, i);
  for (int i = 0; i < 10; ++i) new TSEggSprite(e, i);
  for (int i = 0; i < 12; ++i) new TSPiyoSprite(e, i);
  for (int i = 0; i < 12; ++i) new TItemSprite(e, i);
  new TBPiyoSprite(e);
  for (int i = 0; i < 5; ++i) new TExtraSprite(e, i);
  // -1 forces the first ScoreStep to draw the digits.
  ShownScore = -1;
  ScoreStep();
  ShowLives();
}

void ScoreStep() {
  if (Score == ShownScore) return;
  if (GameRec) {
    const int d = GameRec->Difficulty;
    if (Score > GameRec->HighScoreToBeat && d >= 0 && d <= 2 && !SecretUnlocked) {
      PanelSound("NewHero");
      GameRec->HighScoreToBeat = 1000000000;
    }
    // Grants one life per call. A jump from 99000 to 250000, with the mark at 100000, grants one
    // life and moves the mark to 200000. The next life comes only after the score changes again.
    if (Score > NextExtraLife) {
      NextExtraLife += 100000;
      PanelSound("Special");
      ++GameRec->Lives;
      ShowLives();
    }
  }
  ShowScoreDigits(Score);
  ShownScore = Score;
}

void ShowScoreDigits(int value) {
  int64_t p = 1;
  for (int i = 0; i < 8; ++i, p *= 10) {
    TScoreSprite* s = g_digits[i];
    if (!s) continue;
    // Digit i shows (value / 10^i) mod 10. Leading zeros are hidden but digit 0 always shows, so
    // 3050 lights four digits. Values above eight digits lose their top digits.
    const int64_t q = value / p;
    s->AnimPos = int(q % 10 < 0 ? -(q % 10) : q % 10);
    s->Visible = q != 0 || i == 0;
  }
}

void ShowLives() {
  const int lives = GameRec ? GameRec->Lives : 0;
  for (int i = 0; i < 5; ++i)
    if (g_lives[i]) g_lives[i]->Visible = i < lives;
}

void ShowStageTally(int Stage) {
  // Shows icons for Stage + 1, capped at 99: first ones, then a five, then tens. Stage 26 gives n
  // = 27, which shows two ones, one five and two tens. Icons past the tenth are cut off.
  const int n = Stage >= 100 ? 99 : std::max(Stage + 1, 0);
  int k = 0;
  auto put = [&](int pattern) {
    if (k >= 10) return;
    if (g_tally[k]) {
      g_tally[k]->AnimPos = pattern;
      g_tally[k]->Visible = true;
    }
    ++k;
  };
  for (int i = 0; i < n % 5; ++i) put(0);
  if (n % 10 > 4) put(1);
  for (int i = 0; i < n / 10; ++i) put(2);
  for (; k < 10; ++k)
    if (g_tally[k]) g_tally[k]->Visible = false;
}

void ShowExtraLetters(int n) {
  for (int i = 0; i < 5; ++i)
    if (g_extra[i]) g_extra[i]->Counter = i < n ? 20 : 0;
}

void ShowChickLamps(int n) {
  for (int i = 0; i < 12; ++i)
    if (g_lamps[i]) g_lamps[i]->LampState = i < n ? 9 : 0;
}

void TurnOffChickLamps() {
  ChickLampCount = 0;
  // Only fully lit lamps (state 9 or more) fade, through two short frames.
  for (int i = 0; i < 12; ++i)
    if (g_lamps[i] && g_lamps[i]->LampState >= 9) g_lamps[i]->LampState = 2;
}

void LightChickLamp() {
  if (GameState >= gsGameOver) return;
  // Calls 1..11 light lamps 0..10. The twelfth call resets the count, flashes all twelve lamps for
  // eight steps and queues a spin.
  if (ChickLampCount < 11) {
    if (g_lamps[ChickLampCount]) g_lamps[ChickLampCount]->LampState = 10;
    ++ChickLampCount;
    return;
  }
  ChickLampCount = 0;
  for (int i = 0; i < 12; ++i)
    if (g_lamps[i]) g_lamps[i]->LampState = 8;
  ++RoulettePending;
}

void LightExtraLetter() {
  // On the first four calls, earlier letters stay steady and the new one blinks in. The fifth call
  // blinks all five out in alternating phase (18 and 19), then pays a life and 10000 points.
  if (ExtraLetters < 4) {
    for (int i = 0; i < ExtraLetters; ++i)
      if (g_extra[i]) g_extra[i]->Counter = 20;
    if (g_extra[ExtraLetters]) g_extra[ExtraLetters]->Counter = 26;
    ++ExtraLetters;
    PanelSound("LitExtra");
    return;
  }
  for (int i = 0; i < 5; ++i)
    if (g_extra[i]) g_extra[i]->Counter = 18 + i % 2;
  ExtraLetters = 0;
  if (GameRec) ++GameRec->Lives;
  Score += 10000;
  ShowLives();
  PanelSound("Special");
}

void PayPrize(int slot) {
  switch (slot) {
    case 0: LightExtraLetter(); break;
    case 1:
    case 5:
      Score += 5000;
      PanelSound("GetCoin");
      break;
    case 2:
      PutUpSignboards();
      PanelSound("EnterKanban");
      break;
    case 3:
    case 7:
    case 11:
      Score += 1000;
      PanelSound("GetCoin");
      break;
    case 4:
      SlowTrigger = true;
      PanelSound("SlowButa");
      break;
    case 6:
      CoinRainTime += 150;
      PanelSound("Bcstart");
      break;
    case 8:
      HyperTrigger = true;
      PanelSound("HypButa");
      break;
    case 9:
      Score += 10000;
      PanelSound("Get10k");
      break;
    case 10:
      BigTime += 1500;
      PanelSound("Dekazub1");
      break;
    default: break;
  }
}

void RouletteStep() {
  // At or after game over, or on the title, pending spins are dropped and no snapshot is taken.
  if (GameState >= gsGameOver || GameState == gsTitle) {
    RouletteTimer = 0;
    RoulettePending = 0;
    return;
  }
  if (CoinRainTime > 0) {
    --CoinRainTime;
    // Coin rain gives each step a 3-in-16 chance of dropping a coin at x 16..336, in steps of 16,
    // from above the top.
    if (random(16) < 3) {
      const int x = 16 + 16 * random(21);
      DropCoin(x, -16, random(2));
    }
  }
  // The slow and hyper triggers last one step only: they are cleared here and set only by PayPrize
  // below.
  SlowTrigger = false;
  HyperTrigger = false;
  if (RouletteTimer == 0) {
    if (RoulettePending > 0) {
      --RoulettePending;
      RouletteTimer = 60 + random(12);
    }
  } else if (RouletteTimer == 1) {
    ++RouletteFlash;
    if (RouletteFlash > 12) {
      RouletteFlash = 0;
      RouletteTimer = 0;
    }
  } else if (RouletteTimer == 2) {
    RouletteTimer = 1;
    if (GameState != gsPlaying) {
      // Outside play the prize waits: the slot spins for another 23 steps and is paid then.
      RouletteTimer = 25;
      return;
    }
    PayPrize(RouletteSlot);
  } else {
    // Each step moves to the next slot, wrapping 11 back to 0; the Spin sound plays on slots 0, 3,
    // 6 and 9.
    --RouletteTimer;
    RouletteSlot = (RouletteSlot + 1) % 12;
    if (RouletteSlot % 3 == 0) PanelSound("Spin");
  }
  // A requested restore replaces this step's changes with the state saved at the end of the
  // previous step.
  if (RouletteRestore) {
    SetLiveBonusState(RouletteSnapshot);
    RouletteRestore = false;
  }
  RouletteSnapshot = LiveBonusState();
}

void SaveBonusState() { SavedBonusState = LiveBonusState(); }

void RestoreBonusState() {
  SetLiveBonusState(SavedBonusState);
  ShowExtraLetters(ExtraLetters);
  ShowChickLamps(ChickLampCount);
}

void StopRoulette() {
  RouletteTimer = 0;
  RoulettePending = 0;
}

TBCoinSprite::TBCoinSprite(TSpriteEngine* e, int x, int y, int spinDir) : TPlayActor(e) {
  UseImage("Coins");
  SetZ(19);
  TargetGroup = 2;
  CollisionRect = TRect{2, 2, 14, 14};
  X = x;
  Y = y;
  SpinDir = spinDir;
}

void DropCoin(int x, int y, int spinDir) {
  if (TSpriteEngine* e = PlayEngine()) new TBCoinSprite(e, x, y, spinDir);
}

void TBCoinSprite::DoMove(int) {
  if (FieldReset) {
    Dead();
    return;
  }
  // Adding 31 mod 32 steps the frame back by one, so a SpinDir other than 0 spins the other way.
  // Each of the 16 frames holds for two steps.
  Spin = (Spin + (SpinDir == 0 ? 1 : 31)) % 32;
  AnimPos = Spin / 2;
  Y += 8;
  if (Y > 400) Dead();
}

void TBCoinSprite::DoCollision(TSprite* S, bool&) {
  if (Deaded() || !dynamic_cast<TZubZubSprite*>(S)) return;
  const int r = random(16);
  const bool big = r >= 4 && r <= 6;
  // r is 0..15 and gives 1 point on 0, 10 on 1..3, 1000 on 4..6 and 100 on 7..15. The value is
  // then multiplied by BallSprites, counting at least one.
  const int value = r == 0 ? 1 : r <= 3 ? 10 : big ? 1000 : 100;
  const int m = std::max(GameRec ? GameRec->BallSprites : 0, 1);
  PlaySound(big ? "GetCoin2" : "GetCoin", int(X));
  Score += value * m;
  ShowPoints(value, int(X), int(Y), 0, m, big ? 3 : 1);
  Dead();
}

TKanbanSprite::TKanbanSprite(TSpriteEngine* e, int x, int slot, int state) : TPlayActor(e) {
  UseImage("Kanban");
  SetZ(2);
  CollisionGroup = 7;
  Passive = true;
  CollisionRect = TRect{8, 6, 32, 38};
  X = x;
  Y = 342;
  Slot = slot;
  BoardState = state;
  Visible = false;
  Collisioned = false;
}

void TKanbanSprite::DoMove(int) {
  if (FieldReset) {
    Dead();
    return;
  }
  if (GameState == gsGameOver && BoardState > 6) BoardState = 6;
  int& b = BoardState;
  // BoardState runs at twice the frame count. New boards at 16..19 wait hidden, while boards at
  // 14..15 appear at once. A board rises through frames 0, 1 and 2 and stands on frame 3 at shown
  // 4, which never counts down. Folding from 6 runs frames 2, 1, 1, 0, 0 and removes the board at
  // 1.
  const int shown = b / 2;
  if (shown == 0) {
    Dead();
    return;
  }
  if (shown >= 8) {
    Visible = false;
    --b;
  } else {
    static const int kPattern[8] = {0, 0, 1, 2, 3, 2, 1, 0};
    Visible = true;
    AnimPos = kPattern[shown];
    if (shown != 4) --b;
  }
  // A board still below the ground is not there to bounce off.
  Collisioned = Visible;
}

void TKanbanSprite::DoCollision(TSprite* S, bool&) {
  bool hit = S->CollisionGroup == 24;
  if (auto* ball = dynamic_cast<TDevadivSprite*>(S)) hit = ball->BallState == bsFlying;
  // Only standing boards (BoardState above 6) fold. A ball counts only while it is flying,
  // whatever its collision group.
  if (hit && BoardState > 6) {
    PlaySound("HitKanban", int(X));
    BoardState = 6;
  }
}

void PutUpSignboards() {
  TSpriteEngine* e = PlayEngine();
  if (!e) return;
  for (int k = 0; k < 12; ++k) {
    bool standing = false;
    // Skips any position, on 30-pixel steps from 0, that already has a board at exactly that x.
    ForEachActor<TKanbanSprite>([&](TKanbanSprite* b) { standing = standing || int(b->X) == 30 * k; });
    // Adding random(6) to 14 staggers when each board rises.
    if (!standing) new TKanbanSprite(e, 30 * k, k, 14 + random(6));
  }
}

void FoldSignboards() {
  ForEachActor<TKanbanSprite>([](TKanbanSprite* b) {
    if (b->BoardState > 6) b->BoardState = 6;
  });
}

}  // namespace zubroll
