// The game flow: the sheet table, levels and banners, a new game, the
// carrier, docking, the smart bomb and the end of a game.
#include <gtest/gtest.h>

#include <vector>

#include "common.h"
#include "kreelor/engine/memory.h"
#include "kreelor/game/setup.h"

using namespace kreelor;

// The whole table, built twice from different generator states: the same
// table, the fixed opening, a station at every index with remainder 15, and
// the walls (types 5 and 12) kept away from stations and from each other.
TEST(SheetTable, SameEveryRunAndKeepsItsRulesOverAllEntries) {
  kreelor::srand(12345);
  setlevels();
  const std::vector<uint8_t> first(levelenemies, levelenemies + NOSHEETS);
  kreelor::srand(0xDEADBEEF);
  kreelor::rand();
  setlevels();
  ASSERT_EQ(std::vector<uint8_t>(levelenemies, levelenemies + NOSHEETS), first);
  const uint8_t opening[17] = {11, 10, 4, 2, 6, 8, 7, 9, 5, 16, 20, 13, 21, 12, 1, 22, 14};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(levelenemies[i], opening[i]) << i;
  int counts[23] = {};
  for (int i = 0; i < NOSHEETS; ++i) {
    const int t = levelenemies[i], prev = i ? levelenemies[i - 1] : -1;
    ASSERT_GE(t, 1) << i;
    ASSERT_LE(t, 22) << i;
    ++counts[t];
    EXPECT_EQ(t == 22, i % 16 == 15) << i;
    if (t == 5 || t == 12) {
      EXPECT_NE(prev, 22) << i;
      EXPECT_NE(i % 16, 14) << i;
    }
    if (t == 12) {
      EXPECT_NE(prev, 5) << i;
    }
    if (i > 17) {
      EXPECT_NE(t, prev) << i;
    }
  }
  // Every type appears, the stations exactly once in sixteen.
  for (int t = 1; t <= 22; ++t) EXPECT_GT(counts[t], 0) << t;
  EXPECT_EQ(counts[22], NOSHEETS / 16);
}

// Every fourth sheet starts a level: the banner runs again; the count wraps
// after the last entry and never reads past the table.
TEST(SheetTable, NextTypeOpensLevelsAndWraps) {
  setlevels();
  sheetnumber = 0;
  levelflag = 1;
  getnexttype();
  EXPECT_EQ(fighternumber, 11);
  EXPECT_EQ(sheetnumber, 1);
  EXPECT_EQ(levelflag, 1);
  EXPECT_EQ(levelof(sheetnumber), 1);
  for (int k = 0; k < 3; ++k) getnexttype();
  EXPECT_EQ(sheetnumber, 4);
  EXPECT_EQ(levelflag, 1);
  EXPECT_EQ(fighternumber, 2);
  getnexttype();
  EXPECT_EQ(levelflag, 0);
  EXPECT_EQ(fighternumber, 6);
  EXPECT_EQ(levelof(sheetnumber), 2);
  sheetnumber = NOSHEETS - 1;
  getnexttype();
  EXPECT_EQ(fighternumber, levelenemies[NOSHEETS - 1]);
  EXPECT_EQ(sheetnumber, NOSHEETS);
  getnexttype();
  EXPECT_EQ(sheetnumber, 0);
  EXPECT_EQ(fighternumber, 11);
}
