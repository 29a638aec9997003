// The stage monsters: Kaizyu walks, Ninjya teleports, Ballet spins and jumps.
// One per stage; it walks in after a delay once the ball is launched, gets
// stunned by the ball and by falling things, grabs the mole, and is knocked
// out by the mole while stunned (or by the big mole at any time).
#pragma once
#include "zubroll/play/Field.h"

namespace zubroll {

// Monster states.
enum : int {
  kMonStanding = 0,
  kMonWalkLeft = 1,
  kMonWalkRight = 2,
  kMonVanishLeft = 3,    // Ninjya: vanishing, reappears on the right half
  kMonAppear = 4,        // Ninjya
  kMonVanishRight = 5,   // Ninjya: vanishing, reappears on the left half
  kMonStunned = 8,
  kMonLeaving = 9,
  kMonHolding = 10,
  kMonSpinLeft = 11,     // Ballet
  kMonSpinRight = 12,    // Ballet
  kMonJumpLeft = 20,     // Ballet
  kMonJumpRight = 21,    // Ballet
  kMonJumpInPlace = 22,  // Ballet
  kMonToEndingSpot = 25,
  kMonEndingBack = 26,
  kMonKnockedOut = 30,
  kMonWaitEnter = 31,
  kMonWaitReturn = 32,
  kMonBeforeEntry = 40,
};

class TKaizyuSprite : public TMonsterActor {
 public:
  explicit TKaizyuSprite(TSpriteEngine* e);
  int MonsterState = kMonBeforeEntry;
  int MonsterTimer = 0;
  int StunLeft = 0;
  int WalkPhase = 0;
  int KnockAngle = 240, KnockPattern = 0, KnockFrame = 0, KnockX0 = 0, KnockY0 = 0;
  bool FirstWait = true;
  bool GoAtClear = false;
  bool Dismissed = false;
  int Frame = 0;

  void DoMove(int MoveCount) override;
  void DoCollision(TSprite* S, bool& Done) override;
  bool MonsterIdle() const override { return MonsterState == kMonStanding; }
  bool MonsterDying() const override { return MonsterState == kMonKnockedOut; }
  void MonsterGrab() override { MonsterState = kMonHolding; }
  bool MonsterGrabbing() const override { return MonsterState == kMonHolding; }
  void MonsterRelease(int wait) override;
  // Stunned for `frames` (contacts, big bombs).
  void Stun(int frames);
  void KnockOut();
  // An exploding big bomb: idle and walking monsters are stunned for 39 frames.
  virtual void BombStun();

 protected:
  // Per-kind hooks over the shared walker.
  int right_edge_ = 64;          // turns back when X + right_edge_ > 376
  int stand_pattern_ = 32;
  int stunned_base_ = 37, holding_base_ = 35, knocked_base_ = 33;
  int home_y_ = 318;
  bool right_walk_offset_ = true;  // walking right shows WalkPhase + 16
  virtual bool Grounded() const { return true; }
  virtual void StandingTimeUp();
  virtual void WalkTimeUp();
  // Own states of a kind; true when handled.
  virtual bool OwnState() { return false; }
  // States that finish on their own when a ball is lost or the stage is cleared.
  virtual bool LeavesByItself() const { return false; }
  bool TimerRuns() const;
  void StartWalking(int wait);
  void Hide();
};

class TNinjyaSprite : public TKaizyuSprite {
 public:
  explicit TNinjyaSprite(TSpriteEngine* e);
  int TeleportsLeft = 0;

 protected:
  void StandingTimeUp() override;
  bool OwnState() override;
};

class TBalletSprite : public TKaizyuSprite {
 public:
  explicit TBalletSprite(TSpriteEngine* e);
  bool IsGrounded = true;
  int JumpDir = 1;
  bool HighJump = false;
  bool LandAtClear = false;
  int JumpY0 = 0, JumpFrame = 0;
  void BombStun() override;

 protected:
  bool Grounded() const override { return IsGrounded; }
  void StandingTimeUp() override;
  void WalkTimeUp() override;
  bool OwnState() override;
  bool LeavesByItself() const override;

 private:
  void StartJump(int state);
  // One frame of an arc with impulse i; true once landed at Y 300.
  bool Arc(int impulse);
  void Land();
};

// Ballet's jump bonus: a short-lived marker the mole can touch for points.
class TJPBonusSprite : public TPlayActor {
 public:
  TJPBonusSprite(TSpriteEngine* e, int x, int y, int kind = 0);
  int Life = 10, Kind = 0;
  void DoMove(int MoveCount) override;
  void DoCollision(TSprite* S, bool& Done) override;
};

// The stage's monster by the set's MonsterKind (0 Kaizyu, 1 Ballet, 2 Ninjya).
void SpawnMonster(int stage);
// Every monster leaves at the stage's end.
void DismissMonsters();
// A big bomb went off.
void StunMonsters();
// The first living monster, or none (the trace, the demo player).
TKaizyuSprite* FirstMonster();

}  // namespace zubroll
