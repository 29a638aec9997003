// Ships, enemies, weapons and contacts, driven through the game's own frame
// step: the behaviour task, the physics, the 3D view and the deletion pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/control.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/models.h"
#include "kreelor/game/options.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"
#if __has_include("zz_scratch.h")
#include "zz_scratch.h"
#endif

using namespace kreelor;

namespace {

constexpr int KEYLCTRL = 0x1D;

struct Ships : ::testing::Test {
  std::string olddir;
  ktest::Target target{320, 200, 0};
  int32_t ship = -1;

  void SetUp() override {
    char buf[4096];
    olddir = getcwd(buf, sizeof buf) ? buf : "/";
    ASSERT_EQ(chdir(KREELOR_DATA), 0);
    ktest::resetengine();
    ktest::format565();
    initwindows();  // no dashboard: the values go nowhere
    loadtext("kreel.tlb");
    loadmodels();
    ASSERT_GT(nomodels, 30);
    nocameras = 0;
    addcamera(-1, -1, 0, 0, 0, 0);
    for (int k = 1; k <= 4; ++k) addcamera(-1, 0, 0, 0, -3500, -5000);
    playerobject = kreelor::target = -1;
    viewxp = viewyp = viewzp = cameraxpos = cameraypos = camerazpos = 0;
    viewxxp = viewyyp = viewzzp = 16384;
    viewxyp = viewxzp = viewyxp = viewyzp = viewzxp = viewzyp = 0;
    target.use();
    windowxs = 320, windowys = 200, xcentre = 160, ycentre = 100;
    deltatime = 10;  // a 20 ms frame, as headless runs step
    reaction = objectreaction;
    gameover = 0, playerdead = 0, weaponpower = 0, missiles = 4, lives = 3, score = 0, performance = 128;
    activegun = firestatus = keysteer = 0;
    controltype = 0;
    std::memset(keybuffer, 0, sizeof keybuffer);
    std::memset(releasebuffer, 0, sizeof releasebuffer);
    cleartasks();
    addtask(control);
    addtask(updateobjects);
    addtask(checkobjects);
    addtask(checkmodels);
    addtask([] { render(mainwindow); });
  }
  void TearDown() override {
    cleartasks();
    reaction = nullptr;
    playerobject = -1;
    std::memset(keybuffer, 0, sizeof keybuffer);
    EXPECT_EQ(chdir(olddir.c_str()), 0);
  }

  // The player ship as the carrier launches it, with its two guns.
  void launch(int32_t x = 0) {
    addobject(playermodel, viewxp + x, 0, viewzp);
    ship = playerobject = currentobject;
    objwindow[ship] = mainwindow;
    setcontrol(playercontrol);
    setenergy(256);
    setpower(16);
    setplayercollide();
    addturret(1, -280, 0, -200, 0);
    currentobject = ship;
    addturret(2, 280, 0, -200, 0);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) taskmanager();
  }
  // Lets the fire control go: pressed for a frame, then released.
  void press() {
    keybuffer[KEYLCTRL] = 1;
    frames(1);
    keybuffer[KEYLCTRL] = 0;
  }
  int count(int32_t model) const {
    int n = 0;
    for (int i = 0; i < noobjects; ++i) n += objmodel[i] == model && !(objflags[i] & OBJDELETE);
    return n;
  }
  int32_t find(int32_t model) const {
    for (int i = 0; i < noobjects; ++i)
      if (objmodel[i] == model) return i;
    return -1;
  }
  // An object placed just in front of the ship and coming at it.
  int32_t incoming(int32_t model) {
    addobject(model, viewxp, 0, viewzp + 600);
    objwindow[currentobject] = mainwindow;
    setspeed(0, 0, -0x40000);
    return currentobject;
  }
};

}  // namespace

TEST_F(Ships, PickupsApplyOnlyWhileTheShipCanUseThem) {
  struct Case {
    int kind, energy, missiles, power;
    bool taken;
    int energyafter, missilesafter, powerafter;
  } cases[] = {
      {1, 200, 4, 0, true, 255, 4, 0},   // the shield tops up to 255, not 264
      {1, 100, 4, 0, true, 164, 4, 0},
      {1, 255, 4, 0, false, 255, 4, 0},  // nothing to give: it stays in play
      {2, 256, 3, 0, true, 256, 4, 0},
      {2, 256, 4, 0, false, 256, 4, 0},
      {3, 256, 4, 3, true, 256, 4, 4},
      {3, 256, 4, 4, false, 256, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " energy " << c.energy);
    SetUp();
    launch();
    objenergy[ship] = c.energy, missiles = c.missiles, weaponpower = c.power;
    frames(2);
    currentobject = ship;
    addpickup(c.kind, 0, 0, 1200);
    const int32_t model = pickupmodel + c.kind - 1;
    ASSERT_EQ(count(model), 1);
    for (int k = 0; k < 200 && count(model) == 1 && playerobject >= 0; ++k) frames(1);
    EXPECT_EQ(count(model), c.taken ? 0 : 1);
    EXPECT_EQ(objenergy[playerobject], c.energyafter);
    EXPECT_EQ(missiles, c.missilesafter);
    EXPECT_EQ(weaponpower, c.powerafter);
    TearDown();
  }
}

TEST_F(Ships, GunsAlternateBelowPowerTwoAndFireTogetherFromIt) {
  struct Case {
    int power, shots, kind1, kind2;
  } cases[] = {{0, 1, 1, 0}, {1, 1, 0, 1}, {2, 2, 0, 2}, {3, 3, 1, 2}, {4, 3, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "power " << c.power);
    SetUp();
    launch();
    weaponpower = c.power;
    frames(4);
    int32_t sides[2] = {0, 0};
    for (int p = 0; p < 4; ++p) {
      const int before = count(lasermodel);
      press();
      frames(12);
      int shots = 0, kind1 = 0, kind2 = 0;
      for (int i = 0; i < noobjects; ++i) {
        if (objmodel[i] != lasermodel || objmaster[i] != playerobject || objtime[i] > 12 * deltatime) continue;
        ++shots;
        (objpower[i] == 24 ? kind1 : kind2) += 1;
        sides[objxps[i] > 0] += 1;
      }
      EXPECT_EQ(shots, c.shots) << "press " << p << " before " << before;
      EXPECT_EQ(kind1, c.kind1);
      EXPECT_EQ(kind2, c.kind2);
    }
    // Alternating guns: two shots from each side over four presses.
    if (c.power < 2) {
      EXPECT_EQ(sides[0], 2);
      EXPECT_EQ(sides[1], 2);
    }
    TearDown();
  }
}

TEST_F(Ships, SpinningMineShrugsOffLasersAndHits256) {
  launch();
  frames(2);
  addfighter(5, 0, 0, 12000);
  const int32_t mine = currentobject;
  EXPECT_EQ(objenergy[mine], 10000000);
  EXPECT_EQ(objpower[mine], 256);
  EXPECT_LE(objperform[mine], 192);
  // Three heavy shots at it, then it reaches the ship: one contact costs 256,
  // a full shield.
  weaponpower = 4;
  press();
  int32_t least = 10000000;
  for (int k = 0; k < 100 && playerobject >= 0; ++k) {
    frames(1);
    const int32_t m = find(fightermodel + 4);
    ASSERT_GE(m, 0);
    least = std::min(least, objenergy[m]);
  }
  EXPECT_LT(least, 10000000);
  EXPECT_EQ(playerobject, -1);
  EXPECT_EQ(playerdead, 1);
  EXPECT_EQ(weaponpower, 0);
  EXPECT_EQ(score, 0);
}

TEST_F(Ships, WallLetsTheShipThroughItsGapOnly) {
  // The ship's x extent relative to the wall must lie strictly inside 76..1252.
  const int32_t half = [&] {
    addobject(playermodel, 0, 0, 0);
    const int32_t h = std::max(-objminx[currentobject], objmaxx[currentobject]);
    initobjects();
    return h;
  }();
  struct Case {
    int32_t shipx;
    bool through;
  } cases[] = {
      {664, true},                // centred in the gap
      {77 + half, true},          // one unit inside on the left
      {76 + half, false},         // touching the left edge
      {1251 - half, true},
      {1252 - half, false},
      {-1500, false},             // against the solid wall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ship x " << c.shipx);
    SetUp();
    launch(0);
    frames(2);
    addfighter(12, 0, 0, 3000);
    const int32_t wall = currentobject;
    setrange(76, 1252);
    EXPECT_EQ(objenergy[wall], 10000);
    EXPECT_EQ(objpower[wall], 1000);
    // The ship holds still at its x while the wall passes it.
    objcontrol[ship] = nullptr;
    objxpos[ship] = objxps[ship] = c.shipx;
    for (int k = 0; k < 1000 && playerobject >= 0 && objzps[find(fightermodel + 11)] > -1500; ++k) {
      objxposs[playerobject] = objyposs[playerobject] = objzposs[playerobject] = 0;
      frames(1);
    }
    EXPECT_EQ(playerobject >= 0, c.through);
    TearDown();
  }
}

TEST_F(Ships, LasersPassPickupsAndNeverCollideAfterTheirFirstContact) {
  launch();
  frames(2);
  objenergy[ship] = 255, missiles = 4, weaponpower = 4;  // nothing a pickup could give
  activegun = 1;  // the right gun's shot
  press();
  int32_t laser = -1;
  for (int k = 0; k < 4 && laser < 0; ++k) frames(1), laser = find(lasermodel);
  ASSERT_GE(laser, 0);
  // A pickup held ahead of the shot, where it will be two frames on (the
  // first frame a new object is not yet drawn and does not collide).
  auto ahead = [&](int32_t what) {
    const int32_t l = find(lasermodel);
    addobject(what, objxps[l] + viewxp, 0, objzps[l] + viewzp + 1240);
    objwindow[currentobject] = mainwindow;
    return currentobject;
  };
  currentobject = ship;
  ahead(pickupmodel);
  setpickup(), setpower(0), setenergy(24), setmaster(999);
  frames(2);
  laser = find(lasermodel);
  ASSERT_GE(laser, 0);
  EXPECT_TRUE(objflags[laser] & OBJNOCOLLIDE);  // it touched, and flies on
  EXPECT_EQ(objenergy[laser], 1);
  EXPECT_EQ(count(pickupmodel), 1);
  // An enemy in its way later is not hit: a laser collides once at most.
  currentobject = ship;
  ahead(fightermodel + 9);
  setenemy(), setenergy(24), setpower(32);
  const int32_t before = score;
  frames(3);
  EXPECT_GE(find(lasermodel), 0);
  EXPECT_EQ(objenergy[find(fightermodel + 9)], 24);
  EXPECT_EQ(score, before);
}

TEST_F(Ships, LaserKillsAnEnemyAndGoesWithIt) {
  launch();
  frames(2);
  addfighter(9, 280, 0, 2500);  // energy 24: one heavy shot
  const int32_t enemy = currentobject;
  objcontrol[enemy] = nullptr;
  weaponpower = 1;
  activegun = 1;
  press();
  for (int k = 0; k < 80 && score == 0; ++k) {
    const int32_t e = find(fightermodel + 8);
    if (e >= 0) objxposs[e] = objyposs[e] = objzposs[e] = 0;
    frames(1);
  }
  EXPECT_EQ(score, 250);
  EXPECT_EQ(find(fightermodel + 8), -1);
  frames(2);
  EXPECT_EQ(count(lasermodel), 0);
}

TEST_F(Ships, LeftAndRightTogetherKeepTheRampReleasingStops) {
  launch();
  frames(2);
  const int32_t step = 512 * deltatime;
  keybuffer[KEYLEFT] = 1;
  frames(3);
  EXPECT_EQ(keysteer, 3 * step);
  keybuffer[KEYRIGHT] = 1;
  frames(3);
  EXPECT_EQ(keysteer, 3 * step);  // the two ramps cancel: the last value stays
  keybuffer[KEYLEFT] = keybuffer[KEYRIGHT] = 0;
  frames(1);
  EXPECT_EQ(keysteer, 0);
  // Held long, the ramp falls back to 32768 once past 40960.
  keybuffer[KEYRIGHT] = 1;
  int32_t lowest = 0;
  for (int k = 0; k < 20; ++k) frames(1), lowest = std::min(lowest, keysteer);
  EXPECT_GE(lowest, -40960);
  EXPECT_LE(keysteer, -32768);
  keybuffer[KEYRIGHT] = 0;
}

TEST_F(Ships, CorridorHoldsTheShip) {
  launch(2300);
  frames(2);
  keybuffer[KEYRIGHT] = 1;
  for (int k = 0; k < 200; ++k) frames(1);
  EXPECT_LE(objxps[playerobject], 2400 + 64);
  keybuffer[KEYRIGHT] = 0;
}

TEST_F(Ships, NoWreckageBeyondSixtyModels) {
  launch();
  frames(2);
  for (int round = 0; round < 2; ++round) {
    addfighter(1, -2000, 0, 8000);
    const int32_t e = currentobject;
    const int32_t models = nomodels, objects = noobjects;
    wasteobject(e);
    if (models < 60) {
      EXPECT_GT(nomodels, models);
      EXPECT_GT(noobjects, objects);
    } else {
      EXPECT_EQ(nomodels, models);
      EXPECT_EQ(noobjects, objects);
    }
    EXPECT_TRUE(objflags[e] & OBJDELETE);
    EXPECT_EQ(score, 250 * (round + 1));
    // Many models already: the next one vanishes without pieces.
    while (nomodels < 60) {
      int32_t list[2] = {0, -1};
      ASSERT_GE(makemodel(fightermodel, list), 0);
    }
  }
}

TEST_F(Ships, KillScoresOnceWhateverKilledIt) {
  launch();
  frames(2);
  addfighter(7, 0, 0, 8000);
  const int32_t e = currentobject;
  wasteobject(e);
  wasteobject(e);  // a second contact in the same frame
  EXPECT_EQ(score, 250);
  // Smaller explosions score too; lasers do not.
  addfighter(7, 0, 0, 8000);
  setsmallexpcollide();
  wasteobject(currentobject);
  EXPECT_EQ(score, 500);
  currentobject = ship;
  addlaser(1, 0, 0, 500, 0);
  wasteobject(currentobject);
  EXPECT_EQ(score, 500);
}

TEST_F(Ships, EveryTypeGetsItsEnergyDamageBehaviourAndGlows) {
  launch();
  frames(2);
  struct Case {
    int type;
    objroutine routine;
    int32_t energy, power;
    bool noresponse;
  } cases[] = {
      {1, swarmattack, 16, 32, false},       {2, guidedmissile, 8, 32, false},
      {3, accelerate, 64, 32, true},         {4, leftright, 16, 32, false},
      {5, spinfast, 10000000, 256, false},   {6, waitaccelerate, 24, 32, false},
      {7, waitattack, 24, 32, false},        {8, flybyattack, 24, 32, false},
      {9, guidedmissile, 24, 32, false},     {10, leftright, 24, 32, false},
      {11, leftrightfast, 24, 32, false},    {12, brickwall, 10000, 1000, true},
      {13, spinattack, 16, 32, false},       {14, flybyspin, 128, 32, false},
      {15, fragmentmissile, 8, 12, false},   {16, moveattack, 24, 32, false},
      {17, spinaccelerate, 24, 32, false},   {18, moveleftright, 24, 32, false},
      {19, leftrightattack, 24, 32, false},  {20, spinonly, 24, 32, false},
      {21, nullptr, 48, 32, true},           {24, nullptr, 48, 32, true},
  };
  auto glows = [](int32_t o) {
    int n = 0;
    for (int p = 0; p < noparts; ++p) n += (parttype[p] & PARTATTACHED) && partobject[p] == o;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    addfighter(c.type, 0, 0, 9000);
    const int32_t o = currentobject;
    EXPECT_EQ(objmodel[o], fightermodel + c.type - 1);
    EXPECT_EQ(objcontrol[o], c.routine);
    EXPECT_EQ(objenergy[o], c.energy);
    EXPECT_EQ(objpower[o], c.power);
    EXPECT_EQ((objcollide[o] & COLNORESPONSE) != 0, c.noresponse);
    EXPECT_TRUE(objcollide[o] & COLENEMY);
    EXPECT_EQ(objattack[o], playerobject);
    EXPECT_EQ(objperform[o], c.type == 5 ? 128 : performance);
    EXPECT_EQ(glows(o) > 0, c.type <= 20);
  }
  performance = 256;
  addfighter(5, 0, 0, 9000);
  EXPECT_EQ(objperform[currentobject], 192);
  // The docking station: no enemy, the station's behaviour, its gap and two red glows.
  addfighter(playermodel + 2, 0, 0, 20000);
  const int32_t st = currentobject;
  EXPECT_EQ(objmodel[st], playermodel + 1);
  EXPECT_EQ(objcontrol[st], docking);
  EXPECT_FALSE(objcollide[st] & COLENEMY);
  EXPECT_EQ(objenergy[st], 100000);
  EXPECT_EQ(objmincol[st], -580);
  EXPECT_EQ(objmaxcol[st], 580);
  EXPECT_EQ(glows(st), 2);
  // Bad numbers make nothing.
  const int32_t n = noobjects;
  for (int bad : {0, 25, -7, 1000000}) addfighter(bad, 0, 0, 5000);
  EXPECT_EQ(noobjects, n);
  // All of them fly a few seconds of frames with the ship.
  frames(300);
  for (int i = 0; i < noobjects; ++i) EXPECT_LT(std::abs(objzps[i]), 1 << 20);
}

TEST_F(Ships, BehaviourStatesTurnWhereTheyShould) {
  launch();
  frames(2);
  struct Case {
    int type;
    int32_t x, z, xdes;
    int state;           // start state
    int expectstate;     // after one frame
    objroutine becomes;  // routine after one frame
  } cases[] = {
      {4, -2600, 9000, 0, 0, 1, leftright},          // past the left turning point
      {4, 2600, 9000, 0, 1, 0, leftright},           // past the right one
      {4, 0, 9000, 0, 0, 0, leftright},
      {11, -800, 9000, 0, 0, 1, leftrightfast},      // turning points objxdes -/+ 700
      {11, 250, 9000, 1000, 0, 1, leftrightfast},
      {11, 300, 9000, 1000, 0, 0, leftrightfast},     // at the point itself: not yet
      {11, 800, 9000, 0, 1, 0, leftrightfast},
      {8, 0, 6100, 0, 0, 1, flybyattack},            // overtaken: attacks for good
      {8, 0, 5000, 0, 0, 0, flybyattack},
      {16, 0, 9000, 0, 0, 0, swarmattack},           // close enough: starts swarming
      {16, 0, 12000, 0, 0, 0, moveattack},
      {18, 0, 9000, 0, 0, 0, leftrightfast},
      {18, 0, 12000, 0, 0, 0, moveleftright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " x " << c.x << " z " << c.z);
    addfighter(c.type, c.x, 0, c.z);
    const int32_t o = currentobject;
    objaiflags[o] = c.state;
    objxdes[o] = c.xdes;
    objflags[o] &= ~OBJNEW;
    objcontrol[o](o);
    EXPECT_EQ(objaiflags[o] & 1, c.expectstate);
    EXPECT_EQ(objcontrol[o], c.becomes);
    objflags[o] |= OBJDELETE;
  }
}

TEST_F(Ships, NavigationPicksItsDestinationByMode) {
  launch(1000);
  frames(2);
  addfighter(1, -1000, 0, 9000);
  const int32_t o = currentobject;
  for (int k = 0; k < 50; ++k) {
    setattackmode(0);
    getdestination(o);
    EXPECT_GE(objxdes[o], -2500);
    EXPECT_LT(objxdes[o], 2500);
    EXPECT_GE(objzdes[o], 10000);
    EXPECT_LT(objzdes[o], 16000);
  }
  setattackmode(1);
  getdestination(o);
  EXPECT_EQ(objxdes[o], objxps[ship]);
  EXPECT_EQ(objzdes[o], objzps[ship]);
  // Something coming at it from its right: it steers to its left (avoid mode).
  addobject(fightermodel + 2, viewxp - 1000 + 2 * objradius[o], 0, viewzp + 9000);
  objwindow[currentobject] = mainwindow;
  objflags[currentobject] &= ~OBJNEW;
  setspeed(-0x100000, 0, 0);
  EXPECT_EQ(checkcollisions(o), currentobject);
  setattackmode(0);
  navigate(o);
  EXPECT_EQ(objaiflags[o] & 3, 2);
  EXPECT_LT(objxdes[o], objxps[o]);
  // Crossing the destination counts as passed.
  objxold[o] = objxps[o] - 10, objxdes[o] = objxps[o] - 5, objzold[o] = objzps[o], objzdes[o] = objzps[o] + 1000;
  EXPECT_TRUE(checkpassed(o));
  objxdes[o] = objxps[o] + 5;
  EXPECT_FALSE(checkpassed(o));
}

TEST_F(Ships, NoEnemyWhileNoShipFlies) {
  addfighter(1, 0, 0, 5000);
  EXPECT_EQ(noobjects, 0);
}

TEST_F(Ships, HitFlybySpinBreaksIntoFourFragments) {
  launch();
  frames(2);
  addfighter(14, 0, 0, 6000);
  const int32_t s = currentobject;
  objenergy[s] -= 24;
  frames(2);
  EXPECT_EQ(find(fightermodel + 13), -1);
  EXPECT_EQ(count(fightermodel + 14), 4);
}

TEST_F(Ships, SwarmerFiresBurstsStraightAhead) {
  launch();
  frames(2);
  addfighter(1, 0, 0, 6000);
  int fired = 0;
  for (int k = 0; k < 400; ++k) {
    frames(1);
    for (int i = 0; i < noobjects; ++i)
      if (objmodel[i] == lasermodel + 1 && objtime[i] <= deltatime) ++fired;
  }
  EXPECT_GT(fired, 0);
}

TEST_F(Ships, EnemyLasersByKindFlyAlongTheFirersNose) {
  launch();
  frames(2);
  addfighter(1, 500, 0, 8000);
  const int32_t firer = currentobject;
  const int32_t powers[5] = {0, 4, 6, 10, 16};
  for (int kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    currentobject = firer;
    addlaser(kind, 0, 0, 700, 0);
    const int32_t l = currentobject;
    ASSERT_NE(l, firer);
    EXPECT_EQ(objmodel[l], lasermodel + std::min(kind, 3) - 1);
    EXPECT_EQ(objpower[l], powers[kind]);
    EXPECT_EQ(objenergy[l], 1);
    EXPECT_EQ(objmaster[l], firer);
    EXPECT_EQ(objcollide[l] & 0xFF, 1);
    EXPECT_TRUE(objcollide[l] & COLNORESPONSE);
    EXPECT_TRUE(objcollide[l] & COLENEMY);
    EXPECT_EQ(objtimer[l], 1024);
    EXPECT_EQ(objzposs[l], 16 * objzzp[firer]);
    EXPECT_EQ(objzzp[l], objzzp[firer]);
    EXPECT_LT(objzps[l], objzps[firer]);  // the nose faces the player
  }
  // Bad kinds and directions make nothing.
  const int32_t n = noobjects;
  currentobject = firer;
  addlaser(0, 0, 0, 0, 0);
  addlaser(5, 0, 0, 0, 0);
  addlaser(1, 0, 0, 0, 4);
  EXPECT_EQ(noobjects, n);
}

TEST_F(Ships, KnockedShipSwingsBackToFaceTheEnemies) {
  launch();
  frames(2);
  // A blow on the nose from the side, as an enemy crossing its path gives.
  addimpulse(ship, 0, 0, 400, 0x1000000, 0, 0);
  int32_t widest = 16384;
  for (int k = 0; k < 15; ++k) frames(1), widest = std::min(widest, objzzp[ship]);
  EXPECT_LT(widest, 8192) << "turned well past 60 degrees";
  frames(60);
  EXPECT_GT(objzzp[ship], 16300) << "facing along z again";
  // Its shots fly ahead again.
  press();
  frames(6);
  const int32_t shot = find(lasermodel);
  ASSERT_GE(shot, 0);
  EXPECT_GT(objzposs[shot], 60 * 16384);
}
