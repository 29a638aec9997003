// The ending: after the last stage of a difficulty the music fades, the mole
// and a Kaizyu walk to the middle and turn their backs, a giant chick drops
// from the sky, the mole and the pig appear together, the ending bonus is paid,
// and the credit pages lead to the end of the game.
#pragma once
#include "zubroll/play/Field.h"

namespace zubroll {

// Starts the ending of difficulty d (0 Easy, 1 Normal, 2 Hard).
void StartEnding(int d);
// The mole (x 179) or the Kaizyu (x 138) reached its spot: its back view takes its place.
void CreateEndBack(int x, int y);
// Pays the ending bonus: 10000 a spare life (the lives become 0), then 50000,
// 75000 or 100000 by difficulty; no further extra life.
void PayEndingBonus(int d);

class TEndingActor : public TPlayActor {
 public:
  TEndingActor(TSpriteEngine* e, const char* image, int z);
  bool ClearedWithField() const override { return true; }
  void DoMove(int MoveCount) override;
  virtual void EndingMove() {}
};

// The director.
class TEndingSprite : public TEndingActor {
 public:
  TEndingSprite(TSpriteEngine* e, int kind);
  int EndStep = 0;  // 0, 1, 2, 5, 6, 7
  int EndFrame = 0;
  int EndKind = 0;
  void EndingMove() override;

 private:
  void SendMoleAndKaizyu();
};

// Back view of the mole (pattern 0) or of the Kaizyu (pattern 1).
class TBackSprite : public TEndingActor {
 public:
  TBackSprite(TSpriteEngine* e, int pattern, int x, int y);
};

class TEPiyoEyeSprite;
class TEPiyoFootSprite;
class TEPiyoHandSprite;

// The giant chick: falls, bounces, settles and stands.
class TEPiyoBodySprite : public TEndingActor {
 public:
  TEPiyoBodySprite(TSpriteEngine* e, int x, int y, int landing, int balloon);
  int Step = 0;      // 0 falling, 1 bouncing, 2 settling, 3 standing
  int N = 0;         // frames of the step
  int Y0 = 0;        // units
  int Landing = 0;
  int Balloon = 0;
  int SettleStart = 0;
  TRef<TEPiyoEyeSprite> Eye;
  TRef<TEPiyoFootSprite> Foot;
  TRef<TEPiyoHandSprite> Hands[2];
  void EndingMove() override;

 private:
  void Sparks();
  void PlaceParts();
};

class TEPiyoEyeSprite : public TEndingActor {
 public:
  explicit TEPiyoEyeSprite(TSpriteEngine* e);
};
class TEPiyoFootSprite : public TEndingActor {
 public:
  explicit TEPiyoFootSprite(TSpriteEngine* e);
};
class TEPiyoHandSprite : public TEndingActor {
 public:
  TEPiyoHandSprite(TSpriteEngine* e, int base);
  int Base = 0;
  enum TPose { kStill, kFlapping, kRaised, kWaving } Pose = kFlapping;
  int Frame = 0;
  void EndingMove() override;
};

// The speech balloon, pattern d, for 160 frames.
class TBaloonSprite : public TEndingActor {
 public:
  TBaloonSprite(TSpriteEngine* e, int x, int y, int d);
  int Life = 160;
  void EndingMove() override;
};

// The mole and the pig together.
class TFutariSprite : public TEndingActor {
 public:
  explicit TFutariSprite(TSpriteEngine* e);
  int FutariStep = 0;
  int K = 0;  // frames of the step
  void SetStep(int step);
  void EndingMove() override;
};

// Hard only: the EggKing's head pops up, then jumps.
class TPopHeadSprite : public TEndingActor {
 public:
  explicit TPopHeadSprite(TSpriteEngine* e);
  int Frame = 0;
  void EndingMove() override;
};
class TJumpHeadSprite : public TEndingActor {
 public:
  TJumpHeadSprite(TSpriteEngine* e, int x, int y);
  int Frame = 0;
  void EndingMove() override;
};

}  // namespace zubroll
