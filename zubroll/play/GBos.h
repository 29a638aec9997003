// What every boss shares (placement from the stage layout, the ball's bounce off
// each boss part, the dying flashes) and the first boss, GBos: a body whose head
// pops up when the ball comes near, which swallows the ball and spits it out.
#pragma once
#include "zubroll/play/Field.h"

namespace zubroll {

class TDevadivSprite;

// Base of every boss actor: removed with the field and on a field reset.
class TBossActor : public TPlayActor {
 public:
  using TPlayActor::TPlayActor;
  bool ClearedWithField() const override { return true; }
  // Hit points for the trace (heads only), -1 otherwise.
  virtual int BossHitPoints() const { return -1; }
  void DoMove(int MoveCount) override;

 protected:
  // One frame; called unless the field is being reset.
  virtual void Step() {}
  // The "DenDen" of a body part struck while not on cooldown (4 frames).
  void DenDen();
  int den_cooldown_ = 0;
};

// Boss cells 10..13 at the cell's position (from the stage layout).
void CreateBoss(int code, int x, int y);
// The ball met a boss part (groups 70, 71, 80, 81, 90, 91, 100, 101, 104).
void BallHitsBoss(TDevadivSprite* ball, TSprite* part);
// Hit points of the first boss head on the field that still has some; 0 without one.
int BossHitPointsLeft();
// A flash only seen (dying bosses), not in the serve and miss states.
void DyingFlash(int x, int y);
// The heading flips of the boss bounce table.
int DownFlip(int h);
int UpFlip(int h);
int RightFlip(int h);
int LeftFlip(int h);

class TGHeadSprite;
class TGBaseSprite;
class TButaHitSprite;

class TGBosSprite : public TBossActor {
 public:
  TGBosSprite(TSpriteEngine* e, int x, int y);  // creates head, base and sensors
  int Timer = 0;
  bool Beaten = false;
  TRef<TGHeadSprite> Head;
  TRef<TGBaseSprite> Base;
  TRef<TButaHitSprite> Alert, Mouth;
  TRef<TDevadivSprite> HeldBall;
  void DoCollision(TSprite* S, bool& Done) override;
  // Sensor reports.
  void BallNear();
  void BallAtMouth(TDevadivSprite* ball);
  void HeadHurt();
  void HeadDied();
  void SensorsOff(int frames);

 protected:
  void Step() override;

 private:
  void Swallow();
  void Spit();
};

class TGHeadSprite : public TBossActor {
 public:
  TGHeadSprite(TSpriteEngine* e, TGBosSprite* body);
  int H = 0;          // pop cycle state
  int HitPoints = 3;
  int Guard = 0;
  TRef<TGBosSprite> Body;
  TRef<TButaHitSprite> Sensor;
  bool IsBossHead() const override { return HitPoints > 0; }
  int BossHitPoints() const override { return HitPoints; }
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
};

class TGBaseSprite : public TBossActor {
 public:
  TGBaseSprite(TSpriteEngine* e, int x, int y);
  int Cooldown = 0;
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
};

// An invisible sensor that follows its owner and reports the ball.
class TButaHitSprite : public TBossActor {
 public:
  enum Kind { kAlert, kMouth, kHead };
  TButaHitSprite(TSpriteEngine* e, TPlayActor* owner, Kind kind);
  Kind SensorKind;
  TRef<TPlayActor> Owner;
  int OffTimer = 0;  // 1000 and above: for good
  void DoCollision(TSprite* S, bool& Done) override;

 protected:
  void Step() override;
};

class TGSpinSprite : public TBossActor {
 public:
  TGSpinSprite(TSpriteEngine* e, int x, int y);
  int Frame = 0;

 protected:
  void Step() override;
};

}  // namespace zubroll
