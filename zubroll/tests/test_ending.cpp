// The ending, driven headless through the real frame loop from the last stage of
// a difficulty to the end of the game.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Ending.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/play/Kaizyu.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

struct EndingRun : test::HeadlessForm {
  explicit EndingRun(const std::string& dir) : HeadlessForm(dir) {}
  // A game of difficulty d at its last stage, the stage then cleared while the ball flies.
  void ClearLastStage(int d) {
    // Two frames run before the game starts, the same lead-in the editor sessions use before their
    // first command.
    Frames(2);
    form->StartGame(d);
    // The stage number is set after StartGame and before the wait, so the stage that comes up at
    // state 4 is the difficulty's last one.
    StageNo = LastStageOf(d);
    ASSERT_GT(Until([] { return GameState == 4 && !BlindActive; }, 200), 0);
    // With state 3 forced and no eggs left, the next frame treats the stage as cleared while the
    // ball flies; at the last stage that starts the ending.
    GameState = 3;
    GameRec->EggsLeft = 0;
    Frames(1);
  }
};

struct EndingTest : ::testing::Test {
  TempFolder tmp;
  std::string dir() { return tmp.path(); }
  void SetUp() override {
    ASSERT_TRUE(test::WriteFixtureData(dir()));
    ASSERT_TRUE(platform::make_folder(dir() + "ZRStage"));
    for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"})
      ASSERT_TRUE(test::WriteFixtureStageSet(dir() + "ZRStage/" + n));
  }
};

}  // namespace

// Each case traces a bonus of 10000 per spare life plus the difficulty's part: Hard with 3 lives
// pays 30000 + 100000 = 130000, Easy with none pays 50000. Lives then read 0 and NextExtraLife
// 1000000000, whatever they were.
TEST(EndingBonus, SpareLivesAndTheDifficultysBonus) {
  // PayEndingBonus reads and clears GameRec->Lives, so a record must exist; it is freed and the
  // globals reset at the end so later tests start from nothing.
  ASSERT_TRUE(AllocateGameRec());
  struct Case {
    int d, lives, paid;
  } cases[] = {{2, 3, 30000 + 100000}, {0, 0, 50000}, {1, 5, 50000 + 75000}};
  for (const Case& c : cases) {
    Score = 1234;
    GameRec->Lives = c.lives;
    NextExtraLife = 200000;
    PayEndingBonus(c.d);
    EXPECT_EQ(Score, 1234 + c.paid) << c.d;
    EXPECT_EQ(GameRec->Lives, 0);
    EXPECT_EQ(NextExtraLife, 1000000000);
  }
  FreeGameRec();
  ResetGameGlobals();
}

TEST_F(EndingTest, TheDirectorRunsThroughTheCreditPagesToTheEndOfTheGame) {
  EndingRun r(dir());
  r.ClearLastStage(0);
  ASSERT_EQ(CountActors<TEndingSprite>(r.e()), 1);
  EXPECT_EQ(GameState, 4);
  // The mole walks to its spot and turns its back.
  ASSERT_GT(r.Until([&] { return CountActors<TBackSprite>(r.e()) >= 1; }, 200), 0);
  EXPECT_EQ(CountActors<TZubZubSprite>(r.e()), 0);
  // The giant chick drops, lands and stands; the pair appears.
  ASSERT_GT(r.Until([&] { return CountActors<TEPiyoBodySprite>(r.e()) == 1; }, 200), 0);
  ASSERT_GT(r.Until([&] { return CountActors<TFutariSprite>(r.e()) == 1; }, 40), 0);
  EXPECT_EQ(CountActors<TBackSprite>(r.e()), 0);
  auto* body = FindActor<TEPiyoBodySprite>(r.e());
  // Step 3 is taken as the chick standing, by which time it rests at y 220.
  ASSERT_GT(r.Until([&] { return body->Step == 3; }, 400), 0);
  EXPECT_EQ(int(body->Y), 220);
  // Bonus, credit pages, the end.
  const int score_before = Score;
  const int lives = GameRec->Lives;
  // Pages run from state 8 to 11: each frame in that range must be the current page or the next
  // one, so a skip or a step back clears pages_in_order.
  int expected_page = 8;
  bool pages_in_order = true;
  const int frames = r.Until([&] {
    if (GameState >= 8 && GameState <= 11) {
      if (GameState == expected_page + 1) ++expected_page;
      else if (GameState != expected_page) pages_in_order = false;
    }
    // States 32 and 42 also stop the wait, so a run that leaves another way fails on the page or
    // score checks rather than timing out.
    return GameState == 50 || GameState == 32 || GameState == 42;
  }, 1200);
  ASSERT_GT(frames, 0);
  EXPECT_TRUE(pages_in_order);
  EXPECT_EQ(expected_page, 11);
  // On Easy the bonus is 50000 plus 10000 for each life held when the ending began.
  EXPECT_EQ(Score, score_before + 10000 * lives + 50000);
  EXPECT_EQ(CountActors<TEndingSprite>(r.e()), 0);
  // State 50 ends the game into the name entry check and the title.
  r.Until([] { return GameState == 31; }, 100);
  EXPECT_EQ(GameState, 31);
}

TEST_F(EndingTest, HardEndsWithTheEggKingsHeadJumping) {
  EndingRun r(dir());
  r.ClearLastStage(2);
  ASSERT_GT(r.Until([&] { return CountActors<TPopHeadSprite>(r.e()) == 1; }, 1200), 0);
  ASSERT_GT(r.Until([&] { return CountActors<TJumpHeadSprite>(r.e()) == 1; }, 40), 0);
  EXPECT_EQ(CountActors<TFutariSprite>(r.e()), 0);
  // On Hard the chick's Landing reads 68.
  EXPECT_EQ(FindActor<TEPiyoBodySprite>(r.e())->Landing, 68);
}

TEST_F(EndingTest, EveryBallVanishesWhenTheEndingStarts) {
  EndingRun r(dir());
  r.Frames(2);
  r.f().StartGame(1);
  StageNo = 23;
  ASSERT_GT(r.Until([] { return GameState == 4 && !BlindActive; }, 200), 0);
  // An extra ball is added just before the clear, so the check covers every ball on the field, not
  // only the served one.
  new TDevadivSprite(&r.e(), 100, 100, 2);
  GameState = 3;
  GameRec->EggsLeft = 0;
  r.Frames(3);
  EXPECT_EQ(CountActors<TDevadivSprite>(r.e()), 0);
  EXPECT_GT(CountActors<TSparkSprite>(r.e()), 0);
}

TEST_F(EndingTest, AKaizyuWalksInEvenWhenTheStagesMonsterIsAnother) {
  EndingRun r(dir());
  r.Frames(2);
  r.f().StartGame(0);
  StageNo = 15;
  ASSERT_GT(r.Until([] { return GameState == 4 && !BlindActive; }, 200), 0);
  new TBalletSprite(&r.e());
  GameState = 3;
  GameRec->EggsLeft = 0;
  r.Frames(2);
  int kaizyus = 0, others = 0;
  ForEachActor<TKaizyuSprite>([&](TKaizyuSprite* m) {
    // typeid keeps exact TKaizyuSprite apart from derived kinds; after the clear only one exact
    // kaizyu may remain, headed for the ending spot.
    if (typeid(*m) == typeid(TKaizyuSprite)) {
      ++kaizyus;
      EXPECT_EQ(m->MonsterState, kMonToEndingSpot);
    } else {
      ++others;
    }
  });
  EXPECT_EQ(kaizyus, 1);
  EXPECT_EQ(others, 0);
  // It arrives and turns its back (pattern 1) beside the mole's (pattern 0).
  ASSERT_GT(r.Until([&] { return CountActors<TBackSprite>(r.e()) == 2; }, 200), 0);
  ASSERT_GT(r.Until([&] { return CountActors<TEPiyoBodySprite>(r.e()) == 1; }, 20), 0);
}
