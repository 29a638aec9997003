// BBos: a head floating over its body between two fans. Hurt, it throws weights;
// low on hit points it bounces across the field; struck on the body often
// enough it throws a big weight.
#pragma once
#include "zubroll/play/GBos.h"

namespace zubroll {

class TBBodySprite;
class TBSensuSprite;
class TBBosHitSprite;
class TEggSprite;

class TBBosSprite : public TBossActor {
 public:
  TBBosSprite(TSpriteEngine* e, int x, int y);  // creates body, fans and side sensors
  int HitPoints = 18;
  int Guard = 0;
  int Home = 0;       // Y at placement
  int BaseY = 0;      // b
  int Power = 2;      // p
  int Dir = 1;
  bool Rising = false;
  bool Bouncing = false;
  int FanTimer = 0;
  int Raise = 0;
  int BodyHits = 0;
  TRef<TBBodySprite> Body;
  TRef<TBSensuSprite> LeftFan, RightFan;
  TRef<TBBosHitSprite> LeftSide, RightSide;
  bool IsBossHead() const override { return HitPoints > 0; }
  int BossHitPoints() const override { return HitPoints; }
  void DoCollision(TSprite* S, bool& Done) override;
  // The body was struck by S (not an egg, chick or weight).
  void BodyStruck(TSprite* S);
  void TurnAwayFrom(int dir) { Dir = dir; }

 protected:
  void Step() override;

 private:
  void ThrowWeights();
  void ThrowBigWeight();
  void Die(TSprite* ball);
};

class TBBodySprite : public TBossActor {
 public:
  TBBodySprite(TSpriteEngine* e, TBBosSprite* head);
  TRef<TBBosSprite> Head;
  bool Falling = false;
  int FallFrame = 0, FallY0 = 0;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
};

class TBSensuSprite : public TBossActor {
 public:
  TBSensuSprite(TSpriteEngine* e, TBBosSprite* head, int side);
  TRef<TBBosSprite> Head;
  int Side = 0;  // 0 left, 1 right
  int Frame = 0;

 protected:
  void Step() override;
};

class TBBosHitSprite : public TBossActor {
 public:
  TBBosHitSprite(TSpriteEngine* e, TBBosSprite* head, int side);
  TRef<TBBosSprite> Head;
  int Side = 0;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
};

// A hidden kind-19 egg that rides on a thrown object so that the ball bounces off it.
TEggSprite* CreateRidingEgg(TSpriteEngine* e, TPlayActor* carrier, int dx, int dy);

// A weight thrown by BBos.
class TOmoriSprite : public TBossActor {
 public:
  TOmoriSprite(TSpriteEngine* e, int x, int y, int vx, int impulse, int delay);
  int Frame = 0, Delay = 0, VX = 0, Impulse = 0, X0 = 0, Y0 = 0;
  bool Away = false;
  TRef<TEggSprite> Rider;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
  void Bounce(int impulse, int vx);
  int front_after_ = 6;
};

class TBigOmoriSprite : public TOmoriSprite {
 public:
  TBigOmoriSprite(TSpriteEngine* e, int x, int y, int vx, int impulse);
  void DoCollision(TSprite* S, bool& Done) override;
};

class TBSpinSprite : public TBossActor {
 public:
  TBSpinSprite(TSpriteEngine* e, int x, int y);
  int Frame = 0;

 protected:
  void Step() override;
};

}  // namespace zubroll
