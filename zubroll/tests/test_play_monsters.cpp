// Stage monsters: entry, walking, stuns by group, knock-outs and the return delay,
// Ninjya's teleports, Ballet's jumps and spins, the bomb stun.
#include <gtest/gtest.h>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/Kaizyu.h"
#include "PlayWorld.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {
namespace {

class PlayMonsters : public ::testing::Test {
 protected:
  // Shared globals are set fresh for each test: GameState 3 with no ball launched, a first delay
  // of 30, a return delay of 200, a stun of 28 and a score of 0.
  void SetUp() override {
    GameState = 3;
    BallLaunched = false;
    BigTime = 0;
    GameRec->MonsterFirstDelay = 30;
    GameRec->MonsterReturnDelay = 200;
    GameRec->MonsterStunTime = 28;
    GameRec->BallSprites = 1;  // the stage goes on: neither cleared nor missed
    GameRec->EggsLeft = 100;
    Score = 0;
  }
  // BallLaunched is global, and clearing it keeps a launch from reaching the next test.
  void TearDown() override { BallLaunched = false; }
  // A monster of the given kind standing in the field at x.
  template <class T>
  T* Standing(int x) {
    auto* m = new T(&w.Engine);
    // The monster is standing with a timer of 1000 and no first-entry wait, visible and
    // collisioned. It stays put and takes contacts until a test changes it.
    m->MonsterState = kMonStanding;
    m->MonsterTimer = 1000;
    m->FirstWait = false;
    m->Visible = m->Collisioned = true;
    m->X = x;
    return m;
  }
  void Touch(TKaizyuSprite* m, TSprite* s) {
    bool done = false;
    m->DoCollision(s, done);
  }
  // A contact from an actor of collision group g.
  void TouchGroup(TKaizyuSprite* m, int g) {
    auto* probe = new TPlayActor(&w.Engine);
    probe->CollisionGroup = g;
    Touch(m, probe);
    probe->Dead();
  }
  TPlayWorld w;
};

TEST_F(PlayMonsters, NeverEntersBeforeTheLaunchAndWaitsWhileNoBallIsLaunched) {
  auto* m = new TKaizyuSprite(&w.Engine);
  // Without a launch it stays in kMonBeforeEntry for 500 frames. A launch moves it to waiting, and
  // 200 frames without a ball find it in kMonWaitReturn, still hidden. Launched again, it appears
  // at X 376 walking left.
  w.RunFrames(500);
  EXPECT_EQ(m->MonsterState, kMonBeforeEntry);
  EXPECT_FALSE(m->Visible);
  EXPECT_FALSE(w.Played("EnterKaizyu"));
  BallLaunched = true;
  w.RunFrames(10);
  EXPECT_EQ(m->MonsterState, kMonWaitEnter);
  BallLaunched = false;  // the ball is lost: the count stops
  w.RunFrames(200);
  EXPECT_EQ(m->MonsterState, kMonWaitReturn);
  EXPECT_FALSE(m->Visible);
  BallLaunched = true;
  ASSERT_TRUE(w.RunUntil([&] { return m->Visible; }, 400));
  EXPECT_EQ(m->MonsterState, kMonWalkLeft);
  EXPECT_EQ(m->X, 376);
  EXPECT_TRUE(w.Played("EnterKaizyu"));
  EXPECT_FALSE(m->FirstWait);
}

TEST_F(PlayMonsters, StandingTimerStopsWithoutALaunchedBall) {
  auto* m = Standing<TKaizyuSprite>(200);
  // A timer of 3 is frozen through 50 unlaunched frames, then runs out within 5 launched ones.
  m->MonsterTimer = 3;
  w.RunFrames(50);
  EXPECT_EQ(m->MonsterState, kMonStanding);
  EXPECT_EQ(m->MonsterTimer, 3);
  BallLaunched = true;
  w.RunFrames(5);
  EXPECT_EQ(m->MonsterState, kMonWalkLeft);  // X >= 188
}

TEST_F(PlayMonsters, WalksAndTurnsAtTheEdges) {
  BallLaunched = true;
  auto* m = Standing<TKaizyuSprite>(1);
  m->MonsterState = kMonWalkLeft;
  m->MonsterTimer = 500;
  // Walkers step 2 a frame. From X 1 the step to -1 turns it right; from 310 it goes to 312, and
  // the next step turns it left. Facing left adds 16 to the walk frame.
  w.Frame();
  EXPECT_EQ(m->X, -1);
  EXPECT_EQ(m->MonsterState, kMonWalkRight);
  m->X = 310;
  w.Frame();
  EXPECT_EQ(m->X, 312);
  EXPECT_EQ(m->MonsterState, kMonWalkRight);
  w.Frame();  // 314 + 64 > 376
  EXPECT_EQ(m->MonsterState, kMonWalkLeft);
  EXPECT_EQ(m->AnimPos, m->WalkPhase + 16);
}

TEST_F(PlayMonsters, ContactsByGroupStunForTheirTimes) {
  struct Case {
    int group, stun;
    bool sound;
  };
  // This lists the stun for each contact group. Group 20 takes the fixture's MonsterStunTime of 28
  // and the other groups have their own times. Only groups 24 and 81 sound HitKaizyu.
  const Case cases[] = {{20, 28, false}, {21, 22, false}, {23, 24, false}, {24, 30, true}, {81, 22, true}};
  for (const Case& c : cases) {
    w.Sounds.clear();
    auto* m = Standing<TKaizyuSprite>(200);
    TouchGroup(m, c.group);
    EXPECT_EQ(m->MonsterState, kMonStunned) << c.group;
    EXPECT_EQ(m->StunLeft, c.stun) << c.group;
    EXPECT_EQ(w.Played("HitKaizyu"), c.sound) << c.group;
    // Leaving monsters ignore falling things.
    m->MonsterState = kMonLeaving;
    TouchGroup(m, c.group);
    EXPECT_EQ(m->MonsterState, kMonLeaving) << c.group;
    m->Dead();
  }
}

TEST_F(PlayMonsters, TheBallAndFallingEggsStun) {
  auto* m = Standing<TKaizyuSprite>(200);
  auto* b = new TDevadivSprite(&w.Engine, 200, 300, 2);
  Touch(m, b);
  EXPECT_EQ(m->MonsterState, kMonStunned);
  EXPECT_EQ(m->StunLeft, 28);
  auto* n = Standing<TKaizyuSprite>(100);
  auto* egg = new TEggSprite(&w.Engine, 10);
  Touch(n, egg);  // a standing egg does nothing
  EXPECT_EQ(n->MonsterState, kMonStanding);
  // With Mode 2 the same egg stuns.
  egg->Mode = 2;
  Touch(n, egg);
  EXPECT_EQ(n->MonsterState, kMonStunned);
  EXPECT_TRUE(w.Played("HitKaizyu"));
  // Stunned for StunLeft frames of a launched ball, then standing with 20.
  BallLaunched = true;
  // With a launched ball, StunLeft 2 runs out within three frames and leaves the monster standing
  // with a timer of 20.
  n->StunLeft = 2;
  w.RunFrames(3);
  EXPECT_EQ(n->MonsterState, kMonStanding);
  EXPECT_EQ(n->MonsterTimer, 20);
}

TEST_F(PlayMonsters, MoleStopsAWalkerAndKnocksOutAStunnedOne) {
  auto* mole = new TZubZubSprite(&w.Engine);
  auto* m = Standing<TKaizyuSprite>(250);
  m->MonsterState = kMonWalkRight;
  // The mole stops a walker and leaves it standing with a timer from 20 to 69.
  Touch(m, mole);
  EXPECT_EQ(m->MonsterState, kMonStanding);
  EXPECT_GE(m->MonsterTimer, 20);
  EXPECT_LT(m->MonsterTimer, 70);
  m->MonsterState = kMonStunned;
  GameRec->BallSprites = 2;
  // A stunned monster is knocked out for 100 points per ball sprite: 2 × 100 = 200. At X 250, 250
  // - 31 = 219 > 188 gives angle 240 and pattern 0.
  Touch(m, mole);
  EXPECT_EQ(m->MonsterState, kMonKnockedOut);
  EXPECT_EQ(Score, 200);  // 100 x balls
  EXPECT_EQ(m->KnockAngle, 240);  // X - 31 > 188
  EXPECT_EQ(m->KnockPattern, 0);
  EXPECT_TRUE(w.Played("KillKaizyu"));
  // Knocked out: no more contacts.
  TouchGroup(m, 24);
  EXPECT_EQ(m->MonsterState, kMonKnockedOut);
}

TEST_F(PlayMonsters, BigMoleKnocksOutAWalker) {
  auto* mole = new TZubZubSprite(&w.Engine);
  auto* m = Standing<TKaizyuSprite>(100);
  m->MonsterState = kMonWalkLeft;
  // While BigTime is above 0 the mole knocks out a walker too. At X 100, 100 - 31 = 69 ≤ 188 gives
  // angle 300 and pattern 1. BigTime is cleared at once.
  BigTime = 100;
  Touch(m, mole);
  BigTime = 0;
  EXPECT_EQ(m->MonsterState, kMonKnockedOut);
  EXPECT_EQ(m->KnockAngle, 300);  // X - 31 <= 188
  EXPECT_EQ(m->KnockPattern, 1);
}

TEST_F(PlayMonsters, TenKnockOutsBringTheReturnDelayDownTo16) {
  BallLaunched = true;
  auto* m = Standing<TKaizyuSprite>(250);
  auto* mole = new TZubZubSprite(&w.Engine);
  for (int i = 0; i < 10; ++i) {
    // Each round puts the monster back, stunned, at (250, 318), knocks it out and waits for it to
    // hide in kMonWaitReturn.
    m->MonsterState = kMonStunned;
    m->Visible = m->Collisioned = true;
    m->X = 250;
    m->Y = 318;
    Touch(m, mole);
    ASSERT_EQ(m->MonsterState, kMonKnockedOut);
    ASSERT_TRUE(w.RunUntil([&] { return m->MonsterState == kMonWaitReturn; }, 200));
    // The arc: X = (cos(240) 32 f + X0) / 4096 ... and it hides past Y 400.
    EXPECT_FALSE(m->Visible);
  }
  // Ten knock-outs bring the return delay from SetUp's 200 down to 16.
  EXPECT_EQ(GameRec->MonsterReturnDelay, 16);
  // It comes back 16 frames (and the step into waiting) later.
  int frames = 0;
  // The comma expression counts every frame checked and then tests Visible.
  w.RunUntil([&] { return ++frames, m->Visible; }, 100);
  EXPECT_LE(frames, 20);
  EXPECT_EQ(m->MonsterState, kMonWalkLeft);
}

TEST_F(PlayMonsters, MissAndClearSendMonstersAwayAndClearRemovesThem) {
  BallLaunched = true;
  auto* m = Standing<TKaizyuSprite>(300);
  // GameState 6 sends the monster away, and within 40 frames it hides in kMonWaitReturn. GameState
  // 5 then removes it, and after the engine's Dead() pass no monster is left.
  GameState = 6;
  w.Frame();
  EXPECT_EQ(m->MonsterState, kMonLeaving);
  ASSERT_TRUE(w.RunUntil([&] { return m->MonsterState == kMonWaitReturn; }, 40));
  EXPECT_FALSE(m->Visible);
  GameState = 5;  // the stage is cleared: it goes at once
  w.Frame();
  w.Engine.Dead();
  EXPECT_EQ(FirstMonster(), nullptr);
}

TEST_F(PlayMonsters, DismissedBeforeItsFirstEntryItGoes) {
  new TKaizyuSprite(&w.Engine);
  DismissMonsters();
  w.Frame();
  w.Engine.Dead();
  EXPECT_EQ(FirstMonster(), nullptr);
}

TEST_F(PlayMonsters, SpawnMonsterByTheSetsMonsterKind) {
  // MonsterKind 0, 1 and 2 give TKaizyuSprite (group -4), TBalletSprite (group -6, rect bottom 78)
  // and TNinjyaSprite (group -5). Each spawn takes away the monster before it.
  StageSet->MonsterKind[3] = 0;
  StageSet->MonsterKind[4] = 1;
  StageSet->MonsterKind[5] = 2;
  SpawnMonster(3);
  EXPECT_NE(dynamic_cast<TKaizyuSprite*>(FirstMonster()), nullptr);
  EXPECT_EQ(FirstMonster()->CollisionGroup, -4);
  SpawnMonster(4);  // the previous one goes
  w.Engine.Dead();
  ASSERT_NE(dynamic_cast<TBalletSprite*>(FirstMonster()), nullptr);
  EXPECT_EQ(FirstMonster()->CollisionGroup, -6);
  EXPECT_EQ(FirstMonster()->CollisionRect.Bottom, 78);
  SpawnMonster(5);
  w.Engine.Dead();
  ASSERT_NE(dynamic_cast<TNinjyaSprite*>(FirstMonster()), nullptr);
  EXPECT_EQ(FirstMonster()->CollisionGroup, -5);
}

TEST_F(PlayMonsters, NinjyaTeleportsToTheOtherHalf) {
  BallLaunched = true;
  auto* m = Standing<TNinjyaSprite>(250);
  // This is its last teleport, taken at once. From X 250 it vanishes rightwards with Doron and
  // shows frame 39 the next frame. It reappears between 8 and 167 and stands with a short timer of
  // 8.
  m->TeleportsLeft = 1;
  m->MonsterTimer = 0;
  w.Frame();
  EXPECT_EQ(m->MonsterState, kMonVanishRight);
  EXPECT_TRUE(w.Played("Doron"));
  w.Frame();
  EXPECT_EQ(m->AnimPos, 39);
  ASSERT_TRUE(w.RunUntil([&] { return m->MonsterState == kMonAppear; }, 20));
  EXPECT_GE(m->X, 8);
  EXPECT_LT(m->X, 168);
  ASSERT_TRUE(w.RunUntil([&] { return m->MonsterState == kMonStanding; }, 20));
  EXPECT_EQ(m->TeleportsLeft, 0);  // used its last one: a short wait
  EXPECT_EQ(m->MonsterTimer, 8);
}

TEST_F(PlayMonsters, BalletCannotBeHitInTheAir) {
  BallLaunched = true;
  auto* m = Standing<TBalletSprite>(150);
  m->Y = 300;
  m->MonsterState = kMonWalkRight;
  m->MonsterTimer = 0;
  // Walking time is up: a spin or a jump; force a jump.
  for (int tries = 0; tries < 50 && m->MonsterState != kMonJumpRight; ++tries) {
    m->MonsterState = kMonWalkRight;
    m->MonsterTimer = 0;
    w.Frame();
  }
  ASSERT_EQ(m->MonsterState, kMonJumpRight);
  // Five frames in, it is off the ground above Y 300, and a ball touching it there leaves it
  // jumping. Once it has landed at 300, the same ball stuns it.
  w.RunFrames(5);
  EXPECT_FALSE(m->IsGrounded);
  EXPECT_LT(m->Y, 300);
  auto* b = new TDevadivSprite(&w.Engine, int(m->X), int(m->Y), 2);
  Touch(m, b);
  EXPECT_EQ(m->MonsterState, kMonJumpRight);
  ASSERT_TRUE(w.RunUntil([&] { return m->IsGrounded; }, 60));
  EXPECT_EQ(m->Y, 300);
  Touch(m, b);
  EXPECT_EQ(m->MonsterState, kMonStunned);
}

TEST_F(PlayMonsters, BalletJumpInPlaceDropsItsBonusMarker) {
  BallLaunched = true;
  auto* m = Standing<TBalletSprite>(150);
  m->MonsterState = kMonJumpInPlace;  // as a spin ends
  m->MonsterTimer = 50;
  // JumpY0 = 300 × 4096 starts the jump from Y 300 in the 4096-per-pixel fixed point.
  m->JumpY0 = 300 * 4096;
  // Eight frames show frame 16. The ninth, with the timer at 42, plays Poyon and drops a
  // TJPBonusSprite at (185, 340), 35 right of the monster's X 150.
  w.RunFrames(8);
  EXPECT_EQ(m->AnimPos, 16);
  w.Frame();  // timer 42
  EXPECT_TRUE(w.Played("Poyon"));
  TJPBonusSprite* bonus = nullptr;
  ForEachActor<TJPBonusSprite>([&](TJPBonusSprite* s) { bonus = s; });
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(bonus->X, 185);
  EXPECT_EQ(bonus->Y, 340);
  auto* mole = new TZubZubSprite(&w.Engine);
  // A playing mole (PaddleState 3) that touches the marker scores 10.
  mole->PaddleState = 3;
  bool done = false;
  bonus->DoCollision(mole, done);
  EXPECT_EQ(Score, 10);
  ASSERT_TRUE(w.RunUntil([&] { return m->MonsterState == kMonStanding; }, 80))
      << m->MonsterState << " " << m->MonsterTimer << " " << m->Y << " " << m->JumpFrame;
}

TEST_F(PlayMonsters, BombStunsIdleWalkingAndSpinningMonstersOnly) {
  auto* a = Standing<TKaizyuSprite>(50);
  auto* b = Standing<TKaizyuSprite>(100);
  b->MonsterState = kMonWalkRight;
  auto* c = Standing<TBalletSprite>(150);
  c->MonsterState = kMonSpinLeft;
  auto* d = Standing<TKaizyuSprite>(200);
  d->MonsterState = kMonLeaving;
  // One bomb stun hits standing, walking and spinning monsters, a standing one for 39 frames. A
  // leaving monster keeps leaving.
  StunMonsters();
  EXPECT_EQ(a->MonsterState, kMonStunned);
  EXPECT_EQ(a->StunLeft, 39);
  EXPECT_EQ(b->MonsterState, kMonStunned);
  EXPECT_EQ(c->MonsterState, kMonStunned);
  EXPECT_EQ(d->MonsterState, kMonLeaving);
}

}  // namespace
}  // namespace zubroll
