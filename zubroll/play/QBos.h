// QBos: a body with a hidden head, ringed by orbiting eggs; its attack reverses
// the mole's controls.
#pragma once
#include <vector>

#include "zubroll/play/GBos.h"

namespace zubroll {

class TEggSprite;
class TQHeadSprite;

class TQBosSprite : public TBossActor {
 public:
  TQBosSprite(TSpriteEngine* e, int x, int y);
  int Reload = 500;
  int AttackTimer = 500;  // T
  int Anim = 0;           // a
  int Idle = 0;           // k
  bool Dying = false;
  bool Sinking = false;
  TRef<TQHeadSprite> Head;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;

 private:
  void Attack();
  void ReleaseChicks();
};

class TQHeadSprite : public TBossActor {
 public:
  TQHeadSprite(TSpriteEngine* e, TQBosSprite* body);
  int HitPoints = 20;
  int Guard = 0;
  int Counter = 0;
  int Number = 0;  // QBosCount when created
  TRef<TQBosSprite> Body;
  std::vector<TRef<TEggSprite>> Ring;
  bool IsBossHead() const override { return HitPoints > 0; }
  int BossHitPoints() const override { return HitPoints; }
  void DoCollision(TSprite* S, bool& Done) override;
  // Creates the orbit rings (not while the editor or the stage selection shows the stage).
  void CreateRings(int anchor_x, int anchor_y);

 protected:
  void Step() override;
};

class THeartSprite : public TBossActor {
 public:
  THeartSprite(TSpriteEngine* e, int x, int y, int angle, int speed);
  int Frame = 0, X0 = 0, Y0 = 0, Angle = 0, Speed = 0;

 protected:
  void Step() override;
};

// The QBos of a boss cell at (x, y).
void CreateQBos(int x, int y);
// True when the current set is named "HARD.EGS".
bool HardSetLoaded();

}  // namespace zubroll
