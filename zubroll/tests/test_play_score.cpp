// Score step, extra lives, roulette, bonus state, pop-ups, lamps, letters, tally, coins, boards.
#include <gtest/gtest.h>

#include "zubroll/play/Devadiv.h"
#include "PlayWorld.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {
namespace {

class PlayScore : public ::testing::Test {
 protected:
  // GameState 3 is set for every test. All<T> gathers live actors of type T in ForEachActor's
  // order, which the tests that index the result rely on.
  void SetUp() override { GameState = 3; }
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> v;
    ForEachActor<T>([&](T* a) { v.push_back(a); });
    return v;
  }
  TPlayWorld w;
};

TEST_F(PlayScore, ExtraLifeAboveNotAt100000) {
  GameRec->Lives = 2;
  // Exactly 100000 gives nothing; the life comes only above it. The next threshold then moves to
  // 200000.
  Score = 100000;
  ScoreStep();
  EXPECT_EQ(GameRec->Lives, 2);
  Score = 100001;
  ScoreStep();
  EXPECT_EQ(GameRec->Lives, 3);
  EXPECT_EQ(NextExtraLife, 200000);
  EXPECT_TRUE(w.Played("Special"));
  EXPECT_TRUE(LifeIcon(2)->Visible);
  EXPECT_FALSE(LifeIcon(3)->Visible);
}

TEST_F(PlayScore, NewHeroSoundsOncePerGame) {
  GameRec->HighScoreToBeat = 500;
  Score = 501;
  ScoreStep();
  // Passing HighScoreToBeat sounds NewHero once and raises the mark to 1000000000, so the later,
  // higher score stays silent.
  Score = 900;
  ScoreStep();
  EXPECT_EQ(std::count(w.Sounds.begin(), w.Sounds.end(), "NewHero"), 1);
  EXPECT_EQ(GameRec->HighScoreToBeat, 1000000000);
}

TEST_F(PlayScore, DigitsShowTheScoreWithoutLeadingZeros) {
  Score = 30405;
  ScoreStep();
  // Digit 0 is the units. 30405 reads 5, 0, 4, 0, 3 from the right, with the three higher digits
  // hidden.
  const int want[8] = {5, 0, 4, 0, 3, -1, -1, -1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ScoreDigit(i)->Visible, want[i] >= 0) << i;
    if (want[i] >= 0) {
      EXPECT_EQ(ScoreDigit(i)->AnimPos, want[i]) << i;
    }
  }
  Score = 0;
  ScoreStep();
  EXPECT_TRUE(ScoreDigit(0)->Visible);
  EXPECT_FALSE(ScoreDigit(1)->Visible);
  EXPECT_EQ(ShownScore, 0);
}

TEST_F(PlayScore, SecondSpinStartsOnlyAfterTheFlash) {
  RoulettePending = 2;
  // A pending count of 2 starts one spin at once (timer 60 or more) and keeps one owed.
  RouletteStep();
  EXPECT_EQ(RoulettePending, 1);
  ASSERT_GE(RouletteTimer, 60);
  int frames = 1;
  while (RouletteTimer != 1) {
    RouletteStep();
    ++frames;
    ASSERT_LT(frames, 200);
  }
  EXPECT_EQ(RoulettePending, 1);  // still owed while the prize flashes
  // From timer 1 it takes 13 more steps to reach 0. Only the step after that takes the second
  // spin.
  for (int f = 0; f < 13; ++f) {
    EXPECT_EQ(RoulettePending, 1);
    RouletteStep();
  }
  EXPECT_EQ(RouletteTimer, 0);
  RouletteStep();
  EXPECT_EQ(RoulettePending, 0);
  EXPECT_GE(RouletteTimer, 60);
}

TEST_F(PlayScore, PrizeOutsidePlayWaits25FramesAtATime) {
  RouletteSlot = 9;
  RouletteTimer = 3;
  GameState = 7;
  RouletteStep();  // 3 -> 2, slot 10
  EXPECT_EQ(RouletteSlot, 10);
  RouletteStep();  // 2: not in play
  // The held prize restarts the timer at 25 and pays nothing, so BigTime stays 0.
  EXPECT_EQ(RouletteTimer, 25);
  EXPECT_EQ(BigTime, 0);
  for (int f = 0; f < 23; ++f) RouletteStep();
  EXPECT_EQ(RouletteTimer, 2);
  EXPECT_EQ(RouletteSlot, 9);  // the wheel kept turning while the prize waited
  GameState = 3;
  Score = 0;
  // Back in play, the step at timer 2 pays the slot now showing, 9, worth 10000.
  RouletteStep();
  EXPECT_EQ(RouletteTimer, 1);
  EXPECT_EQ(Score, 10000);
  EXPECT_TRUE(w.Played("Get10k"));
}

struct PrizeCase {
  int slot, score;
  const char* sound;
};
class PlayPrizes : public PlayScore, public ::testing::WithParamInterface<PrizeCase> {};
TEST_P(PlayPrizes, SlotPaysItsPrize) {
  Score = 0;
  // PayPrize adds the slot's points and plays its sound. Slots worth 0 are judged by the sound
  // alone.
  PayPrize(GetParam().slot);
  EXPECT_EQ(Score, GetParam().score);
  EXPECT_TRUE(w.Played(GetParam().sound));
}
INSTANTIATE_TEST_SUITE_P(Slots, PlayPrizes,
                         ::testing::Values(PrizeCase{1, 5000, "GetCoin"}, PrizeCase{3, 1000, "GetCoin"},
                                           PrizeCase{9, 10000, "Get10k"}, PrizeCase{6, 0, "Bcstart"},
                                           PrizeCase{4, 0, "SlowButa"}, PrizeCase{8, 0, "HypButa"},
                                           PrizeCase{2, 0, "EnterKanban"}, PrizeCase{0, 0, "LitExtra"},
                                           PrizeCase{10, 0, "Dekazub1"}));

TEST_F(PlayScore, TriggersLastOneFrameAndCoinRainDropsCoins) {
  PayPrize(8);
  EXPECT_TRUE(HyperTrigger);
  RouletteStep();
  EXPECT_FALSE(HyperTrigger);
  // Slot 6 starts a coin rain that has ended within 150 steps. It leaves more than 5 coins, each
  // at Y -16 and at an X of 16 plus a multiple of 16.
  PayPrize(6);
  for (int f = 0; f < 150; ++f) RouletteStep();
  EXPECT_EQ(CoinRainTime, 0);
  EXPECT_GT(All<TBCoinSprite>().size(), 5u);
  for (TBCoinSprite* c : All<TBCoinSprite>()) {
    EXPECT_EQ((int(c->X) - 16) % 16, 0);
    EXPECT_EQ(c->Y, -16);
  }
}

TEST_F(PlayScore, SnapshotAndRestore) {
  // The first step copies the live bonus state into RouletteSnapshot. With RouletteRestore set, a
  // step copies it back and clears the flag.
  SetLiveBonusState({3, 2, 5, 0, 0});
  RouletteStep();
  EXPECT_EQ(RouletteSnapshot, (TBonusState{3, 2, 5, 0, 0}));
  SetLiveBonusState({7, 1, 1, 0, 0});
  RouletteRestore = true;
  RouletteStep();
  EXPECT_EQ(LiveBonusState(), (TBonusState{3, 2, 5, 0, 0}));
  EXPECT_FALSE(RouletteRestore);
  // SaveBonusState and RestoreBonusState keep a second copy. Restoring also redraws the sprites:
  // letter 1 at counter 20, letter 2 at 0, lamp 4 in state 9 and lamp 5 in state 0.
  SaveBonusState();
  SetLiveBonusState({0, 4, 9, 0, 0});
  RestoreBonusState();
  EXPECT_EQ(LiveBonusState(), (TBonusState{3, 2, 5, 0, 0}));
  EXPECT_EQ(ExtraLetter(1)->Counter, 20);
  EXPECT_EQ(ExtraLetter(2)->Counter, 0);
  EXPECT_EQ(ChickLamp(4)->LampState, 9);
  EXPECT_EQ(ChickLamp(5)->LampState, 0);
}

TEST_F(PlayScore, RouletteStopsOnTheTitleAndAfterGameOver) {
  for (int state : {31, 40, 41}) {
    GameState = state;
    RoulettePending = 2;
    RouletteTimer = 30;
    RouletteStep();
    EXPECT_EQ(RouletteTimer, 0);
    EXPECT_EQ(RoulettePending, 0);
  }
}

TEST_F(PlayScore, TwelfthChickStartsASpin) {
  // Eleven lamps are counted and shown, lamp 10 in state 10. The twelfth resets the count, owes
  // one spin and shows lamp 11 in state 8. Lamp 0 is back to state 0 after eight of its own moves.
  for (int i = 0; i < 11; ++i) LightChickLamp();
  EXPECT_EQ(ChickLampCount, 11);
  EXPECT_EQ(ChickLamp(10)->LampState, 10);
  LightChickLamp();
  EXPECT_EQ(ChickLampCount, 0);
  EXPECT_EQ(RoulettePending, 1);
  EXPECT_EQ(ChickLamp(11)->LampState, 8);
  for (int f = 0; f < 8; ++f) ChickLamp(0)->DoMove(1);
  EXPECT_EQ(ChickLamp(0)->LampState, 0);
}

TEST_F(PlayScore, FifthExtraLetterGivesALife) {
  GameRec->Lives = 1;
  // With four letters lit, letter 0 is at counter 20 and letter 3 at 26. The fifth resets the
  // count, adds a life and 10000 points, and sets letter 0 to 18 and letter 1 to 19.
  for (int i = 0; i < 4; ++i) LightExtraLetter();
  EXPECT_EQ(ExtraLetters, 4);
  EXPECT_EQ(ExtraLetter(3)->Counter, 26);
  EXPECT_EQ(ExtraLetter(0)->Counter, 20);
  LightExtraLetter();
  EXPECT_EQ(ExtraLetters, 0);
  EXPECT_EQ(GameRec->Lives, 2);
  EXPECT_EQ(Score, 10000);
  EXPECT_EQ(ExtraLetter(0)->Counter, 18);
  EXPECT_EQ(ExtraLetter(1)->Counter, 19);
}

struct TallyCase {
  int stage;
  std::vector<int> patterns;  // from the right; the rest hidden
};
class PlayTally : public PlayScore, public ::testing::WithParamInterface<TallyCase> {};
TEST_P(PlayTally, IconsCountTheStage) {
  ShowStageTally(GetParam().stage);
  const auto& p = GetParam().patterns;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(TallyIcon(i)->Visible, i < int(p.size())) << i;
    if (i < int(p.size())) {
      EXPECT_EQ(TallyIcon(i)->AnimPos, p[size_t(i)]) << i;
    }
  }
}
// Up to stage 27 the patterns add up to stage + 1, with pattern 0 worth 1, pattern 1 worth 5 and
// pattern 2 worth 10, smallest on the right. Stage 27 shows 1 + 1 + 1 + 5 + 10 + 10 = 28. Stage
// 150 fills all ten icons.
INSTANTIATE_TEST_SUITE_P(Stages, PlayTally,
                         ::testing::Values(TallyCase{0, {0}}, TallyCase{4, {1}}, TallyCase{6, {0, 0, 1}},
                                           TallyCase{10, {0, 2}}, TallyCase{27, {0, 0, 0, 1, 2, 2}},
                                           TallyCase{150, {0, 0, 0, 0, 1, 2, 2, 2, 2, 2}}));

TEST_F(PlayScore, PopUpClampsAndShifts) {
  // 12345 is more than four digits hold, so each of the four shows symbol 9, with the units digit
  // at X + 24.
  ShowPoints(12345, 100, 50, 0, 1, 0);
  auto digits = All<TPointSprite>();
  ASSERT_EQ(digits.size(), 4u);
  for (TPointSprite* d : digits) EXPECT_EQ(d->Symbol, 9);
  EXPECT_EQ(digits[0]->X, 124);  // units digit at X + 24
  for (TPointSprite* d : digits) d->Dead();
  w.Engine.Dead();
  // The first sprite sits at 350 + 8 - 16 = 342. The third, at 350 - 8 + 6 = 348, shows pattern 10
  // + 11 × 2 = 32.
  ShowPoints(50, 350, 50, 1, 12, 1);
  auto all = All<TPointSprite>();
  ASSERT_EQ(all.size(), 5u);  // two digits, times sign, two multiplier digits
  EXPECT_EQ(all[0]->X, 350 + 8 - 16);
  EXPECT_EQ(all[0]->AnimPos, 0 + 10);
  EXPECT_EQ(all[2]->X, 350 - 8 + 6);
  EXPECT_EQ(all[2]->AnimPos, 10 + 11 * 2);
  // Ten moves raise style 1 from Y 50 to 30. After one move more and the Dead() pass, none is
  // left.
  for (int f = 0; f < 10; ++f) w.Engine.Move(1);
  EXPECT_EQ(all[0]->Y, 30);  // style 1 rises 2 a frame
  w.Engine.Move(1);
  w.Engine.Dead();
  EXPECT_TRUE(All<TPointSprite>().empty());
}

TEST_F(PlayScore, CoinTakenByTheMolePaysTimesTheBalls) {
  auto* mole = new TZubZubSprite(&w.Engine);
  GameRec->BallSprites = 2;
  auto* c = new TBCoinSprite(&w.Engine, 100, 330, 0);
  // The seed is saved and put back so the coin draws the same random(16) as here. An r of 0 pays
  // 1, 1 to 3 pay 10, 4 to 6 pay 1000 and the rest 100, each times the 2 ball sprites.
  const uint32_t seed = RandSeed;
  const int r = random(16);
  RandSeed = seed;
  bool done = false;
  c->DoCollision(mole, done);
  const int value = r == 0 ? 1 : r <= 3 ? 10 : r <= 6 ? 1000 : 100;
  EXPECT_EQ(Score, 2 * value);
  EXPECT_TRUE(c->Deaded());
}

TEST_F(PlayScore, SignboardsRiseFoldWhenHitAndBounceTheBall) {
  PutUpSignboards();
  PutUpSignboards();  // one board per place
  auto boards = All<TKanbanSprite>();
  ASSERT_EQ(boards.size(), 12u);
  for (int f = 0; f < 20; ++f) w.Engine.Move(1);
  TKanbanSprite* k = boards[3];
  // Twenty moves leave board 3 risen, in state 8 or 9, showing pattern 3.
  EXPECT_TRUE(k->BoardState == 8 || k->BoardState == 9);
  EXPECT_EQ(k->AnimPos, 3);
  auto* b = new TDevadivSprite(&w.Engine, int(k->X) + 8, 330, 2);
  b->Heading = 90;
  bool done = false;
  // Both sides of the contact are run: the ball bounces and locks for 4, and the board folds to
  // state 6 and plays HitKanban.
  b->DoCollision(k, done);
  k->DoCollision(b, done);
  EXPECT_EQ(b->Heading, 280);  // a dead-centre hit goes up, nudged off 270
  EXPECT_EQ(b->BounceLock, 4);
  EXPECT_EQ(k->BoardState, 6);
  EXPECT_TRUE(w.Played("HitKanban"));
  FoldSignboards();
  for (int f = 0; f < 10; ++f) w.Engine.Move(1);
  w.Engine.Dead();
  EXPECT_TRUE(All<TKanbanSprite>().empty());
}

TEST_F(PlayScore, StarBurstsMakeTheirRings) {
  // StarBurst makes 18 stars and BigStarBurst 108 more. All are gone within 17 rounds of Move and
  // Dead().
  StarBurst(100, 100);
  EXPECT_EQ(All<TStarSprite>().size(), 18u);
  BigStarBurst(100, 100);
  EXPECT_EQ(All<TStarSprite>().size(), 18u + 108u);
  for (int f = 0; f < 17; ++f) {
    w.Engine.Move(1);
    w.Engine.Dead();
  }
  EXPECT_TRUE(All<TStarSprite>().empty());
}

}  // namespace
}  // namespace zubroll
