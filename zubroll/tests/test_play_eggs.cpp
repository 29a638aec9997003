// Eggs, block eggs, blasts, chicks and the chain pay-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/QBos.h"
#include "zubroll/play/bbos.h"
#include "zubroll/play/Piyo.h"
#include "PlayWorld.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {
namespace {

// Each test gets a fresh TPlayWorld w, while GameState, Score, GameRec and the other globals the
// tests read are shared, so SetUp and single tests set them explicitly.
class PlayEggs : public ::testing::Test {
 protected:
  // GameState 3 is the state with a ball in play; tests that want only blasts or layout set 4 or
  // 41 themselves.
  void SetUp() override {
    GameState = 3;
    GameRec->BallSpeedCap = 1280;
  }
  // Builds an egg of the given kind on w.Engine, then moves it to (x, y) after construction.
  TEggSprite* Egg(int kind, int x, int y) {
    auto* e = new TEggSprite(&w.Engine, kind);
    e->X = x;
    e->Y = y;
    return e;
  }
  // Builds a ball on w.Engine with 2 as the last constructor argument and sets its heading, 300
  // unless given.
  TDevadivSprite* FlyingBall(int x, int y, int heading = 300) {
    auto* b = new TDevadivSprite(&w.Engine, x, y, 2);
    b->Heading = heading;
    return b;
  }
  // Counts how often one sound name was recorded in w.Sounds.
  int Count(const std::string& sound) const { return int(std::count(w.Sounds.begin(), w.Sounds.end(), sound)); }
  template <class T>
  int Alive() {
    int n = 0;
    ForEachActor<T>([&](T*) { ++n; });
    return n;
  }
  // A catch by the mole: the chick's own collision response.
  void Catch(TZubZubSprite* mole) {
    // The chick is released at (100, 300) with every other argument 0, and the dead pass
    // afterwards removes the caught chick before the next catch.
    TPiyoSprite* c = ReleaseChick(100, 300, 0, 0, 0, 0);
    bool done = false;
    c->DoCollision(mole, done);
    w.Engine.Dead();
  }
  TPlayWorld w;
};

// Five kind-10 eggs under one ball in one collision pass: the notes alternate So/Do for four eggs
// only, yet all five break, release five chicks and pay 5 x 10 = 50.
TEST_F(PlayEggs, FiveEggsInOneFramePlayFourNotesAndAllBreak) {
  for (int i = 0; i < 5; ++i) Egg(10, 100, 100);
  FlyingBall(95, 100);
  w.Engine.Collisions();
  w.Engine.Dead();
  const std::vector<std::string> notes = {"EggSo", "EggDo", "EggSo", "EggDo"};
  EXPECT_EQ(w.Sounds, notes);
  EXPECT_EQ(Alive<TEggSprite>(), 0);
  EXPECT_EQ(GameRec->ChicksAlive, 5);
  EXPECT_EQ(Score, 50);
  EXPECT_EQ(SingleNoteStep, 0);  // the silent fifth did not advance the counter
}

// SingleNoteStep is set to 3 before layout, yet the first hit plays So, so laying out a stage must
// restart the note sequence; each cell code 1 gives a kind-10 egg.
TEST_F(PlayEggs, FirstSingleHitEggOfAStagePlaysSoThenDo) {
  TPlayWorld::PutStage(*StageSet, 0, {"", "          1   1"});
  SingleNoteStep = 3;
  LayOutStage(*StageSet, 0);
  TDevadivSprite* b = FlyingBall(0, 0);
  std::vector<TEggSprite*> eggs;
  ForEachActor<TEggSprite>([&](TEggSprite* e) { eggs.push_back(e); });
  ASSERT_EQ(eggs.size(), 2u);
  bool done = false;
  eggs[0]->DoCollision(b, done);
  // Clearing HitsThisFrame lets the second hit count as a new frame's first hit.
  GameRec->HitsThisFrame = 0;
  eggs[1]->DoCollision(b, done);
  EXPECT_EQ(w.Sounds, (std::vector<std::string>{"EggSo", "EggDo"}));
}

// Per round the kind-16 egg is hit before the kind-14 egg, so the expected list interleaves Re,
// Si, Re (kind 16) with Ra, Re, Ra (kind 14); only kind 14 breaks after three hits.
TEST_F(PlayEggs, NoteCountersForMultiAndHardEggs) {
  TDevadivSprite* b = FlyingBall(0, 0);
  TEggSprite* hard = Egg(16, 50, 50);
  TEggSprite* multi = Egg(14, 150, 50);
  bool done = false;
  for (int i = 0; i < 3; ++i) {
    hard->DoCollision(b, done);
    // Zeroing HitCooldown lets each of the three hits on the kind-14 egg count.
    multi->HitCooldown = 0;
    multi->DoCollision(b, done);
    GameRec->HitsThisFrame = 0;
  }
  EXPECT_EQ(w.Sounds, (std::vector<std::string>{"EggRe", "EggRa", "EggSi", "EggRe", "EggRe", "EggRa"}));
  EXPECT_TRUE(multi->Deaded());
  EXPECT_FALSE(hard->Deaded());
}

// After the first hit, hits in the next three frames are swallowed; the fourth DoMove clears the
// cooldown and the next hit breaks the egg into one chick.
TEST_F(PlayEggs, Kind13HitTwiceWithinFourFramesCountsOnce) {
  TEggSprite* e = Egg(13, 100, 100);
  TDevadivSprite* b = FlyingBall(0, 0);
  bool done = false;
  e->DoCollision(b, done);
  for (int f = 0; f < 3; ++f) {
    e->DoMove(1);
    e->DoCollision(b, done);
  }
  EXPECT_EQ(e->HitCount, 1);
  EXPECT_EQ(e->AnimPos, 16);  // cracked look after the first hit
  e->DoMove(1);               // cooldown back at 0
  e->DoCollision(b, done);
  EXPECT_TRUE(e->Deaded());
  EXPECT_EQ(GameRec->ChicksAlive, 1);
}

// With two balls in play a kind-11 egg pays 20, and each catch pays its chain step doubled: 2 x 10
// + 2 x 20 = 60.
TEST_F(PlayEggs, TwoBallsDoubleEggAndChainPayments) {
  FlyingBall(0, 0);
  TDevadivSprite* b = FlyingBall(0, 200);
  ASSERT_EQ(GameRec->BallsInPlay, 2);
  bool done = false;
  Egg(11, 100, 100)->DoCollision(b, done);
  EXPECT_EQ(Score, 20);
  auto* mole = new TZubZubSprite(&w.Engine);
  Score = 0;
  Catch(mole);
  Catch(mole);
  EXPECT_EQ(Score, 2 * 10 + 2 * 20);
}

// With BallSprites 0 each catch pays 10 times its chain step, capped at 100; from the tenth catch
// on, the sound switches from GetPiyo to GetP1k.
TEST_F(PlayEggs, ChainPaysUpTo100AndALostChickResetsIt) {
  auto* mole = new TZubZubSprite(&w.Engine);
  GameRec->BallSprites = 0;
  std::vector<int> pays;
  for (int i = 0; i < 12; ++i) {
    const int before = Score;
    w.Sounds.clear();
    Catch(mole);
    pays.push_back(Score - before);
    EXPECT_EQ(w.Sounds.at(0), i < 9 ? "GetPiyo" : "GetP1k") << "catch " << i + 1;
  }
  EXPECT_EQ(pays, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}));
  // A chick that falls past the bottom resets the chain.
  TPiyoSprite* c = ReleaseChick(100, 390, 0, 0, 0, 0);
  // EggsLeft starts at 5 so that the fallen chick's decrement to 4 is visible.
  GameRec->EggsLeft = 5;
  for (int f = 0; f < 10 && !c->Deaded(); ++f) c->DoMove(1);
  EXPECT_TRUE(c->Deaded());
  EXPECT_EQ(GameRec->ChickChain, 0);
  EXPECT_EQ(GameRec->EggsLeft, 4);
  w.Engine.Dead();
  const int before = Score;
  Catch(mole);
  EXPECT_EQ(Score - before, 10);
  EXPECT_EQ(GameRec->ChicksAlive, 0);
}

// The fourth release argument 30 gives a chick drawn at Z 6 that pays a flat 1000 despite
// BallSprites 3 and leaves ChickLampCount at 0.
TEST_F(PlayEggs, ThousandPointChickPaysWithoutMultiplier) {
  auto* mole = new TZubZubSprite(&w.Engine);
  GameRec->BallSprites = 3;
  TPiyoSprite* c = ReleaseChick(100, 300, 0, 30, 0, 0);
  EXPECT_EQ(c->Z(), 6);
  bool done = false;
  c->DoCollision(mole, done);
  EXPECT_EQ(Score, 1000);
  EXPECT_EQ(ChickLampCount, 0);
}

// (-500, 900) is clamped to (-100, 400), and the chick starts hidden.
TEST_F(PlayEggs, ReleaseChickClampsItsPlace) {
  TPiyoSprite* c = ReleaseChick(-500, 900, 0, 0, 5, 0);
  EXPECT_EQ(c->X, -100);
  EXPECT_EQ(c->Y, 400);
  EXPECT_FALSE(c->Visible);
}

// Cells sit at Y = 31 x row - 30: the block egg (code 9) is in row 2 at Y 32, on a kind-10 egg in
// row 3 at Y 63; code 2 in row 6 lies at 156, so once the support dies the block settles one cell
// higher, at 156 - 31 = 125.
TEST_F(PlayEggs, BlockEggFallsOntoTheNextEggBelow) {
  GameState = 4;
  TPlayWorld::PutStage(*StageSet, 0, {"", "", "     9", "     1", "", "", "     2"});
  LayOutStage(*StageSet, 0);
  TBlockEggSprite* block = nullptr;
  ForEachActor<TBlockEggSprite>([&](TBlockEggSprite* b) { block = b; });
  ASSERT_TRUE(block);
  TEggSprite* support = nullptr;
  ForEachActor<TEggSprite>([&](TEggSprite* e) {
    if (e->Kind == 10) support = e;
  });
  ASSERT_TRUE(support);
  w.RunFrames(10);
  EXPECT_EQ(block->Y, 32);  // resting on its support
  support->Dead();
  // Two frames after the support dies, FallFrame is already 1, so the fall starts without a delay.
  w.RunFrames(1);
  w.RunFrames(1);
  EXPECT_EQ(block->FallFrame, 1);  // it falls at once
  w.RunFrames(60);
  EXPECT_EQ(block->Y, (31 * 6 - 30) - 31);
  EXPECT_FALSE(block->Deaded());
}

// The block meets a mole with PaddleState 3 in both directions: the mole is stunned for 18 frames,
// the block is replaced by one TPopBlockEggSprite, and two frames later no THitOnlySprite is left.
TEST_F(PlayEggs, PaddleKnocksAFallingBlockAway) {
  auto* block = new TBlockEggSprite(&w.Engine, 100, 330);
  auto* mole = new TZubZubSprite(&w.Engine);
  mole->PaddleState = 3;
  bool done = false;
  block->DoCollision(mole, done);
  mole->DoCollision(block, done);
  w.Engine.Dead();
  EXPECT_EQ(mole->StunTime, 18);
  EXPECT_EQ(Alive<TBlockEggSprite>(), 0);
  EXPECT_EQ(Alive<TPopBlockEggSprite>(), 1);
  w.RunFrames(2);
  EXPECT_EQ(Alive<THitOnlySprite>(), 0);
}

// The blast area runs over x 70 to 158 and y 84 to 164; eggs at x 170 and y 170 start past its
// right and bottom edges. The ball is killed at once, so within 20 frames each inside egg takes
// exactly one hit, from the blast.
TEST_F(PlayEggs, BlastHitsEveryOverlappingEggInOnePass) {
  GameState = 4;  // no ball: only the blast breaks eggs
  auto* bomb = Egg(17, 100, 100);
  std::vector<TEggSprite*> inside, outside;
  inside.push_back(Egg(13, 75, 90));    // overlaps the blast's 88 x 80 area at (70, 84)
  inside.push_back(Egg(13, 140, 150));
  outside.push_back(Egg(13, 170, 100));  // right of it
  outside.push_back(Egg(13, 100, 170));  // below it
  bool done = false;
  auto* b = FlyingBall(0, 0);
  bomb->DoCollision(b, done);
  b->Dead();
  EXPECT_EQ(GameRec->BlastsAlive, 1);
  w.RunFrames(20);
  for (TEggSprite* e : inside) EXPECT_EQ(e->HitCount, 1);
  for (TEggSprite* e : outside) EXPECT_EQ(e->HitCount, 0);
  EXPECT_EQ(GameRec->BlastsAlive, 0);
  EXPECT_TRUE(w.Played("Bomb"));
}

// A ball heading 300 hitting a kind-15 egg adds a second ball, the last one visited, in BallState
// 2 and heading 120, i.e. 300 - 180.
TEST_F(PlayEggs, RainbowEggSendsANewBallBack) {
  TEggSprite* e = Egg(15, 100, 100);
  TDevadivSprite* b = FlyingBall(0, 0, 300);
  bool done = false;
  e->DoCollision(b, done);
  EXPECT_EQ(GameRec->BallsInPlay, 2);
  TDevadivSprite* nb = nullptr;
  ForEachActor<TDevadivSprite>([&](TDevadivSprite* x) { nb = x; });
  EXPECT_EQ(nb->BallState, 2);
  EXPECT_EQ(nb->Heading, 120);
  EXPECT_TRUE(w.Played("Rainbow"));
}

// Only the two kind-15 eggs are paid and removed: 100 for the first, 200 for the second, 300 in
// all; the kind-10 egg stays.
TEST_F(PlayEggs, StageClearPays100Then200ForRainbowsLeft) {
  Egg(15, 50, 50);
  Egg(10, 80, 50);
  Egg(15, 110, 50);
  StageClearBonus();
  w.Engine.Dead();
  EXPECT_EQ(Score, 300);
  EXPECT_EQ(Alive<TEggSprite>(), 1);
}

// The kind-10 and kind-14 eggs become two chicks worth 10 each; the orbiting kind-16 egg (Mode 1,
// angle 0) is not broken but turned into a faller, Mode 2, with FallVX 30000.
TEST_F(PlayEggs, BurstAllEggsReleasesChicksAndDropsOrbitingHardEggs) {
  Egg(10, 50, 50);
  Egg(14, 80, 50);
  TEggSprite* hard = Egg(16, 110, 50);
  hard->Mode = 1;
  hard->OrbitAngle1 = 0;
  BurstAllEggs();
  w.Engine.Dead();
  EXPECT_EQ(GameRec->ChicksAlive, 2);
  EXPECT_EQ(Score, 20);
  EXPECT_EQ(hard->Mode, 2);
  EXPECT_EQ(hard->FallVX, 30000);
}

// An egg sent falling from Y 300 leaves the field within 60 moves and takes EggsLeft from 3 to 2.
TEST_F(PlayEggs, FallingEggLeavesTheFieldAndCountsOff) {
  TEggSprite* e = Egg(10, 100, 300);
  e->StartFall(0, 2);
  GameRec->EggsLeft = 3;
  for (int f = 0; f < 60 && !e->Deaded(); ++f) e->DoMove(1);
  EXPECT_TRUE(e->Deaded());
  EXPECT_EQ(GameRec->EggsLeft, 2);
}

// One move with FieldReset set removes the chick and the bomb ghost and takes EggsLeft from 1 to
// 0, while ChickChain keeps its 4; the global flag is cleared again so it does not outlast the
// test.
TEST_F(PlayEggs, FieldResetResolvesChicksAndBlasts) {
  ReleaseChick(100, 100, 0, 0, 0, 0);
  new TBombGhostSprite(&w.Engine, 10, 10);
  GameRec->ChickChain = 4;
  GameRec->EggsLeft = 1;
  FieldReset = true;
  w.Engine.Move(1);
  w.Engine.Dead();
  FieldReset = false;
  EXPECT_EQ(GameRec->ChicksAlive, 0);
  EXPECT_EQ(GameRec->BlastsAlive, 0);
  EXPECT_EQ(GameRec->ChickChain, 4);
  EXPECT_EQ(GameRec->EggsLeft, 0);
}

}  // namespace
}  // namespace zubroll

namespace zubroll {
namespace {

// Centre and radius are in units of 4096 per pixel; angle 350 plus speed 10 gives 360, which wraps
// to 0.
TEST_F(PlayEggs, OrbitingEggCirclesItsCentre) {
  TEggSprite* e = Egg(16, 0, 0);
  e->Mode = 1;
  e->OrbitCenterX = 150 * 4096;
  e->OrbitCenterY = 100 * 4096;
  e->OrbitRadius = 40 * 4096;
  e->OrbitSpeed1 = 10;
  e->OrbitAngle1 = 350;  // the first move brings it to 0
  e->DoMove(1);
  // a = cos 0 x cos 0 = 10^6, so x = radius/10 x 10^6 / 409 + centre, about 40 pixels right.
  EXPECT_EQ(e->X, int(((40 * 4096 / 10) * 1000000LL / 409 + 150 * 4096) / 4096));
  EXPECT_EQ(e->Y, 100);
  // At angle 0 the egg draws at Z 15; ten more moves bring the angle to 100 and Z to 2.
  EXPECT_EQ(e->Z(), 15);
  for (int i = 0; i < 10; ++i) e->DoMove(1);  // angle 100: behind the boss
  EXPECT_EQ(e->Z(), 2);
}

// Eggs, block eggs and hit-only sensors go; the chick survives.
TEST_F(PlayEggs, ClearFieldActorsRemovesEggsBlocksAndSensorsOnly) {
  Egg(10, 10, 10);
  new TBlockEggSprite(&w.Engine, 50, 50);
  ReleaseChick(100, 100, 0, 0, 0, 0);
  ClearFieldActors();
  w.Engine.Dead();
  EXPECT_EQ(Alive<TEggSprite>(), 0);
  EXPECT_EQ(Alive<TBlockEggSprite>(), 0);
  EXPECT_EQ(Alive<THitOnlySprite>(), 0);
  EXPECT_EQ(Alive<TPiyoSprite>(), 1);
}

// Cell (col, row) lands at X = 13 x col - 7 and Y = 31 x row - 30; codes 1 to 8 in row 0 give
// kinds 10 to 17 at X -7, 6, ... 84. The kind-16 and kind-17 eggs also get rectangle edges of -1
// (top) and 1 (left). Code 9 adds a hidden kind-19 egg, and code 8 in row 13 gives the tenth egg
// at Y 373.
TEST_F(PlayEggs, LayOutPlacesEveryCellCode) {
  TPlayWorld::PutStage(*StageSet, 2, {"123456789", "", "", "", "", "", "", "", "", "", "", "", "", "     8"});
  LayOutStage(*StageSet, 2);
  std::vector<TEggSprite*> eggs;
  ForEachActor<TEggSprite>([&](TEggSprite* e) { eggs.push_back(e); });
  ASSERT_EQ(eggs.size(), 10u);  // eight eggs, the block's hidden egg, the bottom-row bomb
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(eggs[size_t(i)]->Kind, 10 + i);
    EXPECT_EQ(eggs[size_t(i)]->X, 13 * i - 7);
    EXPECT_EQ(eggs[size_t(i)]->Y, -30);
  }
  EXPECT_EQ(eggs[6]->CollisionRect.Top, -1);
  EXPECT_EQ(eggs[7]->CollisionRect.Left, 1);
  EXPECT_EQ(eggs[8]->Kind, 19);
  EXPECT_EQ(eggs[9]->Y, 31 * 13 - 30);
  // The boss cells a .. d (columns 9 .. 12) bring their bosses, each body placed from its cell
  // (a boss has eggs of its own, so on a stage of their own).
  TPlayWorld::PutStage(*StageSet, 3, {"         abcd"});
  LayOutStage(*StageSet, 3);
  std::vector<std::pair<int, int>> bodies;
  auto body = [&](TSprite* s) { bodies.push_back({int(s->X), int(s->Y)}); };
  ForEachActor<TGBosSprite>(body);
  ForEachActor<TBBosSprite>(body);
  ForEachActor<TQBosSprite>(body);
  ForEachActor<TEggKingSprite>(body);
  EXPECT_EQ(bodies, (std::vector<std::pair<int, int>>{{13 * 9 - 7 + 12, -30 + 29}, {13 * 10 - 7 + 17, -30},
                                                      {13 * 11 - 7 + 12, -30}, {13 * 12 - 7 + 22, -30 + 97}}));
  // With GameState 41, a second layout of stage 2 places no eggs at all.
  GameState = 41;  // the game-over countdown lays out nothing
  ClearFieldActors();
  w.Engine.Dead();
  LayOutStage(*StageSet, 2);
  EXPECT_EQ(Alive<TEggSprite>(), 0);
}

}  // namespace
}  // namespace zubroll
