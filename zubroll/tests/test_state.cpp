/*
 * Checks the shared game-state layer: the seeded random generator, the trig lookup tables and
 * their rounding, the star and egg-fall tables built into the game record, the shared record
 * blocks, the length-capped string type, the reset values of the loose globals and the high-score
 * weight list. The tests read and write globals such as RandSeed and GameRec directly, so each
 * test that allocates a block frees it again before it ends.
 */
#include <gtest/gtest.h>

#include "zubroll/shell/Lkuptabl.h"
#include "zubroll/shell/Stringhl.h"
#include "zubroll/shell/gamestate.h"

using namespace zubroll;

TEST(GameState, RandomSequenceForKnownSeeds) {
  // Fixing the seed makes random deterministic, so these exact sequences pin down the generator;
  // any change to its arithmetic breaks them.
  RandSeed = 0;
  const int expected[10] = {0, 3, 86, 20, 27, 67, 31, 16, 37, 42};
  for (int e : expected) EXPECT_EQ(random(100), e);
  RandSeed = 12345;
  const int expected2[5] = {385, 289, 79, 553, 633};
  for (int e : expected2) EXPECT_EQ(random(1000), e);
  // After the five calls the seed itself must hold this exact state, which shows random updates
  // RandSeed as it goes.
  EXPECT_EQ(RandSeed, 2721613530u);
}

TEST(GameState, RandomStaysInRangeAndSeedsFromTimeOfDay) {
  // 13:05:07.250 in milliseconds since midnight: ((13·60+5)·60+7)·1000+250 = 47107250, which must
  // be stored unchanged as the seed.
  RandomizeFrom(((13 * 60 + 5) * 60 + 7) * 1000 + 250);
  EXPECT_EQ(RandSeed, uint32_t(((13 * 60 + 5) * 60 + 7) * 1000 + 250));
  for (int i = 0; i < 1000; ++i) {
    const int v = random(5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
  }
  // A range of one leaves only zero.
  EXPECT_EQ(random(1), 0);
}

TEST(GameState, LookupTableRoundsHalfAwayFromZero) {
  TLookupTable t;
  struct Case { int d, sin, cos, atan; };
  // Sine and cosine are scaled by 1000 and indexed by whole degrees, e.g. sin 30° = 0.5 gives 500
  // and cos 30° ≈ 0.8660 gives 866.
  const Case cases[] = {{0, 0, 1000, 0},     {30, 500, 866, 482},    {45, 707, 707, 666},
                        {60, 866, 500, 808}, {90, 1000, 0, 1004},    {120, 866, -500, 1125},
                        {180, 0, -1000, 1263}, {270, -1000, 0, 1362}, {360, 0, 1000, 1413}};
  for (const Case& c : cases) {
    EXPECT_EQ(t.SinTable[c.d], c.sin) << c.d;
    EXPECT_EQ(t.CosTable[c.d], c.cos) << c.d;
    EXPECT_EQ(t.AtanTable[c.d], c.atan) << c.d;
  }
  EXPECT_EQ(t.AtanTable[1], 17);
  // Halves round away from zero in both signs, while -2.4 still goes to -2.
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(-2.4), -2);
}

TEST(GameState, StarAndEggFallTables) {
  ASSERT_TRUE(AllocateGameRec());
  TLookupTable t;
  FillStarTable(*GameRec, t);
  FillEggFallTable(*GameRec);
  // Each star row scales the table by its row index: row 10 at 90° is 10·1000 and row 39 at 180°
  // is 39·-1000, so row 0 is always zero.
  EXPECT_EQ(GameRec->StarTableSin[10][90], 10000);
  EXPECT_EQ(GameRec->StarTableCos[39][180], -39000);
  EXPECT_EQ(GameRec->StarTableSin[0][45], 0);
  EXPECT_EQ(GameRec->EggFallTable[0], 0);
  // The expected values follow 1000·n² − 8000·n: index 4 gives 16000 − 32000 and index 50 gives
  // 2500000 − 400000.
  EXPECT_EQ(GameRec->EggFallTable[4], 16000 - 32000);
  EXPECT_EQ(GameRec->EggFallTable[50], 2500000 - 400000);
  FreeGameRec();
  EXPECT_EQ(GameRec, nullptr);
}

TEST(GameState, SharedBlocksAreAllocatedTogetherAndZeroed) {
  // One call must set all five pointers, and freeing must set them back to null.
  ASSERT_TRUE(AllocateSharedBlocks());
  ASSERT_NE(SettingRec, nullptr);
  ASSERT_NE(RecoveryRec, nullptr);
  ASSERT_NE(StageSet, nullptr);
  ASSERT_NE(ReplayRec, nullptr);
  ASSERT_NE(HiScoreRec, nullptr);
  EXPECT_EQ(ReplayRec->Slots[0], 0);
  EXPECT_EQ(StageSet->Cell(31, 13, 33), 0);
  StageSet->Cell(1, 2, 3) = 7;
  // Cell(1, 2, 3) must land at 476 + 2·34 + 3 = 547, a stride of 476 per first index and 34 per
  // second, which also fits the corner Cell(31, 13, 33) read above.
  EXPECT_EQ(StageSet->Cells[476 + 68 + 3], 7);
  FreeSharedBlocks();
  EXPECT_EQ(SettingRec, nullptr);
  EXPECT_EQ(HiScoreRec, nullptr);
}

TEST(GameState, ShortStringKeepsAtMost255Characters) {
  ShortString s;
  // Input longer than 255 characters is cut to 255.
  s.set(std::string(300, 'x'));
  EXPECT_EQ(s.len, 255);
  EXPECT_EQ(s.str().size(), 255u);
  s.set("EDIT.EGG");
  EXPECT_EQ(s.str(), "EDIT.EGG");
  // Setting a shorter string after a longer one must leave a zero right after its last character.
  EXPECT_EQ(s.chars[8], 0);
}

TEST(GameState, StartValuesOfTheLooseGlobals) {
  GameState = 3;
  ShownScore = 5;
  PauseTitleText = "x";
  // Values left by earlier code, including the pause caption, must be overwritten.
  ResetGameGlobals();
  EXPECT_EQ(GameState, 30);
  EXPECT_EQ(ShownScore, -1);
  EXPECT_EQ(NextExtraLife, 100000);
  EXPECT_EQ(FpsAverage, 30);
  EXPECT_EQ(FramePeriod, 33);
  EXPECT_EQ(SpeedUnit, 4096);
  EXPECT_EQ(PauseTitleText, "[Pause]");
}

TEST(GameState, HighScoreWeights) {
  const TStringHolder& h = HiSumString();
  ASSERT_EQ(h.Count(), 20);
  EXPECT_EQ(h.AsInt(0), 57);
  EXPECT_EQ(h.AsInt(8), 5);
  EXPECT_EQ(h.AsInt(19), 58);
  // Index 20 lies past the 20 entries and must read as 0.
  EXPECT_EQ(h.AsInt(20), 0);
}
