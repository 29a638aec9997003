// The demo pilot plays through the keyboard: it starts a game from the attract
// state, scores, lines up with a docking station and drops a smart bomb into a
// crowd, all over the program's own frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/autoplay.h"
#include "kreelor/game/control.h"
#include "kreelor/game/options.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"
#include "kreelor/game/startup.h"

using namespace kreelor;

namespace {

namespace fs = std::filesystem;

// The program up to its attract state, with the pilot at the keys.
class Pilot : public ::testing::Test {
 protected:
  std::string keepdir;
  void SetUp() override {
    keepdir = fs::current_path().string();
    fs::current_path(ktest::gamefolder("pilotgame"));
    ASSERT_NO_FATAL_FAILURE(ktest::startprogram());
    controltype = CONTROLKEYBOARD;
    registertasks();
    reaction = objectreaction;  // the game's contact rule, as the program has it
    resetautopilot();
    autogames = autoshots = autobombs = 0;
    enginehooks.autoinput = autopilot;
  }
  void TearDown() override {
    enginehooks.autoinput = nullptr;
    cleartasks();
    releasescreens();
    fs::current_path(keepdir);
  }
  // Frames until done() holds, at most max; false when it never did. The
  // pilot never holds both steering keys.
  template <class F>
  static bool until(F done, int max) {
    for (int k = 0; k < max; ++k) {
      if (done()) return true;
      runframe();
      EXPECT_FALSE(checkkey(KEYLEFT) && checkkey(KEYRIGHT));
    }
    return done();
  }
  // A game of the pilot's own, its ship launched and the field empty.
  void launched() {
    ASSERT_TRUE(until([] { return gameover == 0; }, 2000));
    // The ship is out of its carrier, at the view point.
    ASSERT_TRUE(until([] { return playerobject >= 0 && levelflag == 1 && objzpos[playerobject] <= viewzp; }, 3000));
    for (int32_t i = 0; i < noobjects; ++i)
      if (i != playerobject && objroot[i] != playerobject) setdeleteobject(i);
    fightertimer = 1000000000;
    runframe();
  }
};

}  // namespace

TEST_F(Pilot, StartsAGameFromTheAttractStateAndScores) {
  ASSERT_TRUE(until([] { return ktest::running(gamemain) && gameover == 1; }, 3000));
  ASSERT_TRUE(until([] { return gameover == 0; }, 2000));
  EXPECT_EQ(autogames, 1);
  ASSERT_TRUE(until([] { return score > 0 && autoshots > 0; }, 6000)) << "shots " << autoshots;
  EXPECT_EQ(score % 250, 0);
}

TEST_F(Pilot, LinesUpWithTheDockingStation) {
  launched();
  fighternumber = 22;
  typetimer = 0;
  fightertimer = -1;
  lives = 2;
  missiles = 1;
  ASSERT_TRUE(until([] { return dockflag == 1; }, 10));
  int32_t station = -1;
  for (int32_t i = 0; i < noobjects; ++i)
    if (objcontrol[i] == docking) station = i;
  ASSERT_GE(station, 0);
  const int32_t shots = autoshots;
  ASSERT_TRUE(until([&] { return objcontrol[station] == dockingdone; }, 3000));
  EXPECT_EQ(autoshots, shots) << "no firing at the station";
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(missiles, 4);
  ASSERT_TRUE(until([] { return dockflag == 0; }, 3000));
  runframe();
  EXPECT_EQ(lives, 2) << "lined up: the ship was not wrecked";
  EXPECT_EQ(gameover, 0);
}

TEST_F(Pilot, DropsASmartBombIntoACrowd) {
  launched();
  missiles = 2;
  runframe();
  EXPECT_EQ(autobombs, 0);
  for (int k = 0; k < 8; ++k) addfighter(13, -2000 + 500 * k, 0, 7000);
  ASSERT_TRUE(until([] { return bombflag == 1; }, 20));
  EXPECT_EQ(missiles, 1);
  EXPECT_EQ(autobombs, 1);
}

TEST_F(Pilot, LinesAGunUpWithAHomingMissileOnItsCentreLine) {
  launched();
  weaponpower = 0;  // one gun at a time, 280 units off the centre line
  const int32_t energy = objenergy[playerobject];
  addfighter(2, objxps[playerobject], 0, 9000);  // heading for the ship's centre
  const int32_t before = score;
  int frames = 0;
  ASSERT_TRUE(until([&] { return ++frames, score > before; }, 200)) << "the missile was never hit";
  EXPECT_EQ(score, before + 250) << frames;
  EXPECT_EQ(objenergy[playerobject], energy);
}

TEST_F(Pilot, StepsOutOfTheWayOfAnIndestructibleSpinner) {
  launched();
  const int32_t energy = objenergy[playerobject];
  // An indestructible spinner coming straight on: nothing to do but dodge it.
  addfighter(5, objxps[playerobject], 0, 9000);
  const int32_t spinner = currentobject;
  ASSERT_TRUE(until([&] { return objzps[spinner] < -3000; }, 400));
  EXPECT_EQ(objenergy[playerobject], energy);
}

TEST_F(Pilot, FliesThroughAWallsGap) {
  launched();
  const int32_t energy = objenergy[playerobject];
  // A wall as its sheet makes one, its gap well to the ship's right.
  addfighter(12, objxps[playerobject] + 400, 0, 9000);
  const int32_t wall = currentobject;
  setnoresponse();
  setrange(76, 1252);
  ASSERT_TRUE(until([&] { return objzps[wall] < -3000; }, 600));
  EXPECT_EQ(playerdead, 0);
  EXPECT_EQ(objenergy[playerobject], energy);
}
