// The mole paddle, its big double and the reverse-controls arrow.
#pragma once
#include "zubroll/play/Field.h"

namespace zubroll {

class TDevadivSprite;
class TBigZubSprite;
class TArrowSprite;

// The mole's states (PaddleState), in the order of a life.
enum TPaddleState : int {
  psNewLife = 0,
  psWalkingIn = 2,
  psCountdown = 1,      // the serve countdown
  psPlaying = 3,
  psHeld = 5,           // grabbed by a monster
  psWalkingOut = 4,
  psToEndingSpot = 10,  // walking to the ending spot
  psEndingBack = 11,    // the ending's back view
};

class TZubZubSprite : public TPlayActor {
 public:
  explicit TZubZubSprite(TSpriteEngine* e);  // creates its double and its arrow
  ~TZubZubSprite() override;
  int PaddleState = psNewLife;  // TPaddleState
  int Countdown = 165;
  int StepPhase = 0;
  int StunTime = 0;
  int TouchCount = 0;
  TRef<TMonsterActor> GrabbedBy;
  int ReverseTime = 0;
  int ChickRun = 0;
  int WalkInCount = 0;
  TRef<TArrowSprite> Arrow;
  TRef<TBigZubSprite> Double;

  void DoMove(int MoveCount) override;
  void DoCollision(TSprite* S, bool& Done) override;

 private:
  void SayOhNo();
  void Launch();
  void Steer();
  void Go();  // the mole and its helpers go
};

// The mole of the run, or none.
extern TRef<TZubZubSprite> Mole;
// The ball of the current life, whether a ball was launched this life, "OhNo" said.
extern TRef<TDevadivSprite> Ball;

class TBigZubSprite : public TPlayActor {
 public:
  explicit TBigZubSprite(TSpriteEngine* e);
  void DoMove(int MoveCount) override;
};

class TArrowSprite : public TPlayActor {
 public:
  explicit TArrowSprite(TSpriteEngine* e);
  int ArrowTime = 0, ArrowFrame = 0;
  void DoMove(int MoveCount) override;
};

}  // namespace zubroll
