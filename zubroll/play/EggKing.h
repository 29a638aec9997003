// EggKing: a king on a throne with a head and two hands. It throws big bombs,
// rains rows of eggs when hurt and throws fireballs; when the last ball of a
// life falls it laughs.
#pragma once
#include "zubroll/play/GBos.h"

namespace zubroll {

class TEKHeadSprite;
class TEKHandSprite;
class TEKBackSprite;
class TEKEyeSprite;
class TEggSprite;

class TEggKingSprite : public TBossActor {
 public:
  TEggKingSprite(TSpriteEngine* e, int x, int y);
  int State = 0;        // s: 150 dying, 50 leaping, 10 at rest
  int AttackCount = 0;  // k
  int LaughTimer = 0;
  int LeapFrame = 0, LeapX0 = 0, LeapY0 = 0;
  TRef<TEKHeadSprite> Head;
  TRef<TEKHandSprite> LeftHand, RightHand;
  TRef<TEKBackSprite> Back;
  TRef<TEKEyeSprite> Eye;
  void DoCollision(TSprite* S, bool& Done) override;
  void Laugh();
  // The ending: the body leaps away and the left hand waves.
  void KnockAway();

 protected:
  void Step() override;

 private:
  void Attack();
  void ReleaseChicks();
};

class TEKHeadSprite : public TBossActor {
 public:
  TEKHeadSprite(TSpriteEngine* e, TEggKingSprite* body, int x, int y);
  int HitPoints = 30;
  int Guard = 0;
  int Counter = 0;  // mouth and laugh animation; 100 once beaten
  int FallFrame = 0, FallY0 = 0, FallImpulse = 25000, Landings = 0, DeadFrame = 0;
  TRef<TEggKingSprite> Body;
  bool IsBossHead() const override { return HitPoints > 0; }
  int BossHitPoints() const override { return HitPoints; }
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;

 private:
  void DropEggRow(int hits_before);
  void ThrowFan();
  void ThrowHoming();
  void Die();
};

class TEKHandSprite : public TBossActor {
 public:
  TEKHandSprite(TSpriteEngine* e, TEggKingSprite* body, int side);  // 0 left, 1 right
  int Side = 0;
  int Timer = 0;
  int Guard = 0;
  bool Limp = false;
  bool Ending = false;
  TRef<TEggKingSprite> Body;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
};

class TEKBackSprite : public TBossActor {
 public:
  TEKBackSprite(TSpriteEngine* e, TEggKingSprite* body);
  TRef<TEggKingSprite> Body;

 protected:
  void Step() override;
};

class TEKEyeSprite : public TBossActor {
 public:
  TEKEyeSprite(TSpriteEngine* e, TEggKingSprite* body);
  TRef<TEggKingSprite> Body;
  int Frame = 0;

 protected:
  void Step() override;
};

class TFireBallSprite : public TBossActor {
 public:
  // A fan fireball (vx units per frame, falling) or a homing one (speed, angle).
  TFireBallSprite(TSpriteEngine* e, int x, int y, int delay);
  bool Homing = false;
  int Delay = 0, Frame = 0;
  int VX = 0, X0 = 0, Y0 = 0;        // fan
  int Speed = 0, Angle = 0;          // homing
  int FX = 0, FY = 0;                // homing exact position
  void DoCollision(TSprite* S, bool& Done) override;
  void Explode();

 protected:
  void Step() override;
};

class TFBSparkSprite : public TBossActor {
 public:
  TFBSparkSprite(TSpriteEngine* e, int x, int y);
  int Frame = 0;

 protected:
  void Step() override;
};

class TBigBombSprite : public TBossActor {
 public:
  TBigBombSprite(TSpriteEngine* e, int x, int y, int vx, int impulse, int delay = 0);
  int Frame = 0, VX = 0, Impulse = 0, X0 = 0, Y0 = 0;
  TRef<TEggSprite> Rider;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;

 private:
  void Kick(int dir);
};

// The EggKing of a boss cell at (x, y).
void CreateEggKing(int x, int y);
// The mole's last ball starts to fall: an EggKing with hit points laughs.
void MoleLostBall();
// The turn a homing fireball makes towards a wanted angle (both 0..359).
int HomingTurn(int angle, int wanted);

}  // namespace zubroll
