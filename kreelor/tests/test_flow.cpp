// The game flow: the sheet table, levels and banners, a new game, the
// carrier, docking, the smart bomb and the end of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common.h"
#include "kreelor/game/options.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/image_io.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/control.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/models.h"
#include "kreelor/game/options.h"
#include "kreelor/game/setup.h"
#include "kreelor/game/startup.h"
#include "platform/events.h"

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

// ---- The game itself, frame by frame ---------------------------------------------------

namespace {

namespace fs = std::filesystem;

int32_t readhiscorefile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  uint8_t b[4] = {};
  if (!f.read((char*)b, 4)) return -1;
  return (int32_t)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24);
}

// The program's start-up and permanent tasks, then whole frames of its main
// loop until the game task runs (the attract state).
class Flow : public ::testing::Test {
 protected:
  std::string keepdir;
  void SetUp() override {
    keepdir = fs::current_path().string();
    fs::current_path(ktest::gamefolder("flowgame"));
    ASSERT_NO_FATAL_FAILURE(ktest::startprogram());
    registertasks();
    ASSERT_TRUE(until([] { return ktest::running(gamemain); }, 3000));
    ASSERT_EQ(gameover, 1);
  }
  void TearDown() override {
    cleartasks();
    releasescreens();
    fs::current_path(keepdir);
  }
  static void frames(int n) {
    for (int k = 0; k < n; ++k) runframe();
  }
  // Frames until done() holds, at most max; false when it never did.
  template <class F>
  static bool until(F done, int max) {
    for (int k = 0; k < max; ++k) {
      if (done()) return true;
      runframe();
    }
    return done();
  }
  static void key(platform::Key k, bool down) {
    platform::Event ev;
    ev.type = down ? platform::EventType::KeyDown : platform::EventType::KeyUp;
    ev.key = k;
    inputevent(ev);
  }
  // A press held for two frames, then released.
  static void tap(platform::Key k) {
    key(k, true);
    frames(2);
    key(k, false);
    frames(1);
  }
  // Escape opens the menu; Down and Up put the selection (and the pointer)
  // on its first entry, "START NEW GAME", and Return starts it.
  void newgame() {
    tap(platform::Key::Escape);
    ASSERT_EQ(menuscreen, 1);
    tap(platform::Key::Down);
    tap(platform::Key::Up);
    tap(platform::Key::Return);
    ASSERT_EQ(gameover, 0);
    frames(1);  // the game's first frame takes a ship from the reserve
  }
  // A new game until the ship has left its carrier and the first level's banner is over.
  void launched() {
    newgame();
    ASSERT_TRUE(until([] { return playerobject >= 0 && levelflag == 1; }, 3000));
  }
  static void clearfield() {
    for (int32_t i = 0; i < noobjects; ++i)
      if (i != playerobject && objroot[i] != playerobject) setdeleteobject(i);
    fightertimer = 1000000000;
    frames(1);
  }
};

}  // namespace

// A new game from the menu: level 1's banner, the first sheet of type 11, and
// the reserve showing 3 while the first carrier brings the ship; the first
// banner leaves the background picture as it was.
TEST_F(Flow, NewGameFromTheMenuShowsLevelOneAndLaunchesTheFirstShip) {
  newgame();
  EXPECT_EQ(sheetnumber, 1);
  EXPECT_EQ(fighternumber, 11);
  EXPECT_EQ(levelflag, 0);
  EXPECT_EQ(levelof(sheetnumber), 1);
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(playerdead, 0);
  EXPECT_EQ(playerobject, -1);
  int carriers = 0;
  for (int32_t i = 0; i < noobjects; ++i) carriers += objcontrol[i] == addplayer;
  EXPECT_EQ(carriers, 1);
  EXPECT_EQ(winvalue[liveswindow], 3);
  // No enemies while the banner runs, however long it takes the ship to arrive.
  ASSERT_TRUE(until([] { return levelflag == 1; }, 1000));
  EXPECT_EQ(backgraph, 0);
  EXPECT_EQ(wingraph[backwindow], 23);
  EXPECT_EQ(performance, 136);
  ASSERT_TRUE(until([] { return playerobject >= 0; }, 1000));
  EXPECT_EQ(enemystart, 1);
  EXPECT_EQ(missiles, 4);
  EXPECT_EQ(lives, 3);
  // The first formation arrives.
  ASSERT_TRUE(until([] { return enemycount > 0; }, 1000));
  EXPECT_EQ(objmodel[noobjects - 1] >= fightermodel, true);
}

// The background picture changes when the banner of level 2 ends, and goes
// round after the eighth picture.
TEST_F(Flow, LevelBannersChangeTheBackgroundFromLevelTwo) {
  launched();
  EXPECT_EQ(backgraph, 0);
  sheetnumber = 4;
  getnexttype();
  EXPECT_EQ(levelflag, 0);
  EXPECT_EQ(levelof(sheetnumber), 2);
  ASSERT_TRUE(until([] { return levelflag == 1; }, 1000));
  EXPECT_EQ(backgraph, 1);
  EXPECT_EQ(wingraph[backwindow], 24);
  // The last picture is followed by the first; the difficulty grows up to 288 and stops there.
  backgraph = 7;
  performance = 284;
  sheetnumber = 8;
  getnexttype();
  ASSERT_TRUE(until([] { return levelflag == 1; }, 1000));
  EXPECT_EQ(backgraph, 0);
  EXPECT_EQ(wingraph[backwindow], 23);
  EXPECT_EQ(performance, 292);
  sheetnumber = 12;
  getnexttype();
  ASSERT_TRUE(until([] { return levelflag == 1; }, 1000));
  EXPECT_EQ(performance, 292);
}

// Docking: the station comes in as the sheet's only spawn; a ship lined up
// with it is refilled and costs no ship in the end, a ship more than 600
// units off its x is wrecked against it and costs one.
TEST_F(Flow, DockingAlignedRefillsAndMisalignedWrecksTheShip) {
  // The third ship does not touch the station's side (no contacts), so only
  // the line-up rule can wreck it.
  const struct {
    int32_t offset;
    bool touches;
  } cases[] = {{0, true}, {1500, true}, {1500, false}};
  for (const auto& c : cases) {
    const int32_t offset = c.offset;
    SCOPED_TRACE(offset);
    SCOPED_TRACE(c.touches);
    launched();
    clearfield();
    if (!c.touches) objflags[playerobject] |= OBJNOCOLLIDE;
    fighternumber = 22;
    typetimer = 0;
    fightertimer = -1;
    lives = 2;
    missiles = 1;
    objenergy[playerobject] = 40;
    frames(2);
    int32_t station = -1;
    for (int32_t i = 0; i < noobjects; ++i)
      if (objcontrol[i] == docking) station = i;
    ASSERT_GE(station, 0);
    EXPECT_EQ(dockflag, 1);
    // Steer the ship: on the station's line, or well off it towards the middle.
    bool docked = false;
    for (int k = 0; k < 2000 && !docked; ++k) {
      const int32_t ship = playerobject;
      ASSERT_GE(ship, 0);
      const int32_t sx = objxpos[station];
      objxpos[ship] = sx + (offset == 0 ? 0 : sx > 0 ? -offset : offset);
      objxposs[ship] = objxposs[station];
      runframe();
      docked = objcontrol[station] == dockingdone;
    }
    ASSERT_TRUE(docked);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(missiles, 4);
    if (playerobject >= 0) {
      EXPECT_EQ(objenergy[playerobject], 255);
    }
    if (!c.touches) {
      // Docked whole, then wrecked by being off the station's line.
      ASSERT_GE(playerobject, 0);
      frames(1);
      EXPECT_EQ(playerdead, 1);
      EXPECT_EQ(lives, 2);
    }
    ASSERT_TRUE(until([] { return dockflag == 0; }, 3000));
    frames(1);  // the next ship comes from the reserve
    EXPECT_EQ(lives, offset == 0 ? 2 : 1);
    EXPECT_EQ(gameover, 0);
    EXPECT_EQ(typetimer < 65536, true);  // the next sheet came at once
  }
}

// The smart bomb: enemies with 1025 energy or more survive it with 1024
// less, the others are destroyed, and none of it scores.
TEST_F(Flow, SmartBombSparesTheStrongAndScoresNothing) {
  launched();
  clearfield();
  const int32_t energies[] = {1025, 5000, 1024, 300};
  int32_t made[4];
  for (int k = 0; k < 4; ++k) {
    addfighter(13, -2400 + 1600 * k, 0, 19000);
    made[k] = currentobject;
    setenergy(energies[k]);
  }
  const int32_t before = score, bombs = missiles, all = noobjects;
  key(platform::Key::Space, true);
  frames(1);
  key(platform::Key::Space, false);
  EXPECT_EQ(bombflag, 1);
  EXPECT_EQ(missiles, bombs - 1);
  // The doomed stop dead at once; the strong ones fly on.
  EXPECT_EQ(objzposs[made[3]], 0);
  EXPECT_EQ(objpower[made[3]], 0);
  EXPECT_NE(objpower[made[2]], 0);
  EXPECT_NE(objpower[made[0]], 0);
  ASSERT_TRUE(until([] { return bombflag == 0; }, 200));
  frames(1);
  EXPECT_EQ(noobjects <= all - 2, true);
  EXPECT_EQ(enemycount, 2);
  int32_t left[2], n = 0;
  for (int32_t i = 0; i < noobjects && n < 2; ++i)
    if (objcollide[i] & COLENEMY) left[n++] = objenergy[i];
  ASSERT_EQ(n, 2);
  EXPECT_EQ(std::min(left[0], left[1]), 1);
  EXPECT_EQ(std::max(left[0], left[1]), 5000 - 1024);
  EXPECT_EQ(score, before);
}

// Losing the last ship ends the game: the attract state with its banner and
// the high score written to its file.
TEST_F(Flow, LosingTheLastShipEndsTheGameAndSavesTheHighScore) {
  launched();
  clearfield();
  fs::remove("hiscore.dat");
  lives = 0;
  // The last ship goes while the dashboard still counts up to the score:
  // the file gets the whole score.
  score = highscore + 2500;
  wasteobject(playerobject);
  EXPECT_EQ(playerdead, 1);
  frames(1);
  EXPECT_EQ(gameover, 1);
  EXPECT_EQ(lives, -1);
  EXPECT_EQ(highscore, score);
  EXPECT_EQ(readhiscorefile("hiscore.dat"), score);
  frames(5);
  // The attract dashboard and no new ship.
  EXPECT_EQ(winvalue[liveswindow], 4);
  EXPECT_EQ(winvalue[missilewindow + 1], 4);
  EXPECT_EQ(playerobject, -1);
  EXPECT_EQ(lives, -1);
  // From the attract state the menu starts the next game.
  newgame();
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(sheetnumber, 1);
}

// Escape and Return during a game, as a reflex: the menu opens on "CONTINUE
// GAME", lit under the pointer, whatever the menu was last used for (here
// "START NEW GAME"), so Return goes back to the game as it was. In the
// attract state it opens on "START NEW GAME"; the lit entry is always the one
// Return takes and the one the arrows move on from.
TEST_F(Flow, MenuOpensOnContinueDuringAGameAndOnNewGameOtherwise) {
  auto lit = [](int w) { return (wintype[w] & WINLIT) != 0; };
  // The attract state: the pointer is where the boot screen left it.
  tap(platform::Key::Escape);
  ASSERT_EQ(menuscreen, 1);
  int first = startwindow;
  frames(1);
  EXPECT_EQ(windowabove, first);
  EXPECT_TRUE(lit(first));
  for (int k = 1; k < 7; ++k) EXPECT_FALSE(lit(first + k)) << k;
  tap(platform::Key::Escape);  // back to the attract state
  ASSERT_EQ(menuscreen, 0);
  frames(2);
  launched();  // through "START NEW GAME": the pointer was left on it
  score = 3000;
  frames(1);
  const int32_t reserve = lives, sheet = sheetnumber;
  ASSERT_EQ(playerdead, 0);
  tap(platform::Key::Escape);
  ASSERT_EQ(menuscreen, 1);
  first = startwindow;
  frames(1);
  EXPECT_EQ(windowabove, first + 1);
  EXPECT_TRUE(lit(first + 1));
  EXPECT_FALSE(lit(first));
  // Down from the lit entry reaches "CONTROL SETUP", Up comes back.
  tap(platform::Key::Down);
  EXPECT_EQ(windowabove, first + 2);
  tap(platform::Key::Up);
  EXPECT_EQ(windowabove, first + 1);
  tap(platform::Key::Return);
  frames(1);
  EXPECT_EQ(menuscreen, 0);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(score, 3000);
  EXPECT_EQ(lives, reserve);
  EXPECT_EQ(sheetnumber, sheet);
  EXPECT_GE(playerobject, 0);
  // The same when the pointer was moved onto another entry since: the arrows
  // move on from the entry under the pointer.
  tap(platform::Key::Escape);
  first = startwindow;
  frames(1);
  mousexp = winxpos[first + 4] + 10, mouseyp = winypos[first + 4] + 10;  // "INSTRUCTIONS"
  frames(1);
  EXPECT_EQ(windowabove, first + 4);
  tap(platform::Key::Up);
  EXPECT_EQ(windowabove, first + 3);
  tap(platform::Key::Escape);
  EXPECT_EQ(menuscreen, 0);
  EXPECT_EQ(score, 3000);
}

// A lost ship's explosion is drawn where the ship was: its sparks project onto
// the 3D view (640 x 340, centre (320, 170)) on the ship's side of it, at its height, also in
// the frames after the loss, when no ship moves the camera and the dashboard's
// small windows were the last ones redrawn.
TEST_F(Flow, ALostShipExplodesWhereItWasOnTheView) {
  for (const int32_t side : {1, -1}) {
    SCOPED_TRACE(side);
    launched();
    clearfield();
    lives = 3;
    objxpos[playerobject] = 1500 * side;
    frames(3);
    score += 250;  // the score window is redrawn after the view in each frame
    wasteobject(playerobject);
    ASSERT_EQ(playerdead, 1);
    for (int k = 0; k < 4; ++k) {
      frames(1);
      int64_t sumx = 0, sumy = 0, n = 0;
      for (int32_t i = 0; i < screenparts; ++i) {
        const int32_t p = partorder[i];
        if ((parttype[p] & 15) != PARTREDGLOW || partradius[p] != 60 || parttimer[p] == 0) continue;
        sumx += partxscr[p], sumy += partyscr[p], ++n;
      }
      ASSERT_GT(n, 4) << "frame " << k;
      const int64_t x = sumx / n, y = sumy / n;
      EXPECT_GT(x * side, 320 * side + 40) << "frame " << k << ": x " << x;
      EXPECT_GT(y, 120) << "frame " << k;  // the ship flies near the view's middle height
      EXPECT_LT(y, 220) << "frame " << k;
    }
    ASSERT_TRUE(until([] { return playerobject >= 0; }, 3000));
  }
}

// After game over nothing scores: a shot still in flight when the last ship is
// lost destroys its enemy, but the score, the dashboard's count and the high
// score stay where the game ended, as the file saved at the end has it.
TEST_F(Flow, AShotInFlightAfterGameOverScoresNothing) {
  launched();
  clearfield();
  objxpos[playerobject] = 0;
  frames(2);
  addfighter(9, 280, 0, 6000);  // in front of the right gun, still
  const int32_t enemy = currentobject;
  objcontrol[enemy] = nullptr;
  objxposs[enemy] = objyposs[enemy] = objzposs[enemy] = 0;
  setenergy(1);
  auto alive = [] {
    for (int32_t i = 0; i < noobjects; ++i)
      if (objmodel[i] == fightermodel + 8 && !(objflags[i] & OBJDELETE)) return true;
    return false;
  };
  auto lasers = [] {
    int n = 0;
    for (int32_t i = 0; i < noobjects; ++i) n += objmodel[i] >= lasermodel && objmodel[i] < lasermodel + 3;
    return n;
  };
  weaponpower = 1;
  activegun = 1;
  tap(platform::Key::LCtrl);
  ASSERT_TRUE(until([&] { return lasers() > 0; }, 20));
  ASSERT_TRUE(alive()) << score;
  fs::remove("hiscore.dat");
  score = highscore + 1000;
  lives = 0;
  wasteobject(playerobject);
  ASSERT_TRUE(until([] { return gameover == 1; }, 5));
  const int32_t final = score;
  ASSERT_EQ(readhiscorefile("hiscore.dat"), final);
  ASSERT_TRUE(until([&] { return !alive(); }, 200)) << "the shot did not reach its enemy";
  frames(60);
  EXPECT_EQ(score, final);
  EXPECT_EQ(showscore, final);
  EXPECT_EQ(highscore, final);
  EXPECT_EQ(winvalue[mainwindow + 2], final);
  EXPECT_EQ(winvalue[mainwindow + 4], final);
}

// The smart bomb as the player sees it. Its growing glows are a smooth disc of
// light on the view, not a mosaic of glyph-pixel squares: where the red
// channel steps from one column to the next, the steps do not stack up in a
// few columns all the way down. Each enemy it destroys gets a fireball in three
// pieces thrown apart, drawn on the view in the frames after.
TEST_F(Flow, SmartBombFlashIsSmoothAndItsKillsGetFireballs) {
  launched();
  clearfield();
  clearwindow(backwindow, 0);  // a black sky: only the bomb's light on the view
  objxpos[playerobject] = 0;
  for (int k = 0; k < 3; ++k) {
    addfighter(13, -2000 + 2000 * k, 0, 9000);
    objcontrol[currentobject] = nullptr;
    setenergy(100);
  }
  frames(2);
  key(platform::Key::Space, true);
  frames(1);
  key(platform::Key::Space, false);
  ASSERT_EQ(bombflag, 1);
  frames(7);  // the red glow at about half its size
  const ddsurface_t* view = ddsurface[mainwindow];
  ASSERT_NE(view, nullptr);
  const int w = view->width, h = view->height;
  std::vector<int> steps((size_t)w, 0);
  int total = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      const uint32_t a = surfacepixel(view, x, y) & rmask, b = surfacepixel(view, x + 1, y) & rmask;
      if (a != b) ++steps[(size_t)x], ++total;
    }
  ASSERT_GT(total, 1000);
  std::vector<int> sorted = steps;
  std::sort(sorted.rbegin(), sorted.rend());
  int top = 0;
  for (int i = 0; i < w / 10; ++i) top += sorted[(size_t)i];
  // Glyph-pixel squares put nearly all the steps (98% here) on the squares'
  // edges; a smooth disc about half of them.
  EXPECT_LT(top * 100 / total, 75) << "share of the red steps in a tenth of the columns";
  // The kills: three pieces each, free, moving and on the view.
  ASSERT_TRUE(until([] { return bombflag == 0; }, 100));
  for (int k = 0; k < 5; ++k) {
    frames(1);
    int pieces = 0;
    for (int32_t i = 0; i < screenparts; ++i) {
      const int32_t p = partorder[i];
      if ((parttype[p] & 15) != PARTCLOUD || partgraph[p] != 21) continue;
      EXPECT_EQ(parttype[p] & PARTATTACHED, 0);
      EXPECT_EQ(partradius[p], 768);
      EXPECT_NE(partxposs[p] | partyposs[p] | partzposs[p], 0);
      ++pieces;
    }
    EXPECT_EQ(pieces, 9) << "frame " << k;
  }
  EXPECT_EQ(enemycount, 0);
}

// ---- The named top ten -----------------------------------------------------------------------

namespace {

std::string filetext(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The presented frame as a PNG in the folder $KREELOR_KEEP_FRAMES names, to be looked at.
void keepframe(const std::string& name) {
  const char* dir = std::getenv("KREELOR_KEEP_FRAMES");
  int w = 0, h = 0;
  const auto& px = platform::display_last_frame(w, h);
  if (dir && !px.empty()) platform::write_png_rgb(std::string(dir) + "/" + name, w, h, px.data(), w);
}

}  // namespace

// A game whose score makes the table asks for a name over the attract view (what
// is in flight plays on); the name typed, Return puts it in its place in
// topten.txt and shows the table; Escape leaves it. hiscore.dat keeps its 4 bytes.
// A score below a full table asks nothing.
TEST_F(Flow, AGameThatMakesTheTopTenAsksForAName) {
  fs::remove("topten.txt");
  {
    std::ofstream f("topten.txt");
    f << "kreelor top ten 1\n9000 Vega\n500 Rigel\n";
  }
  loadtopten();
  ASSERT_EQ(toptencount, 2);
  launched();
  clearfield();
  lives = 0;
  score = 2500;
  wasteobject(playerobject);
  ASSERT_TRUE(until([] { return menuscreen == 7; }, 10));
  EXPECT_EQ(gameover, 1);
  // The dashboard still counts up to the final score: the game task runs on.
  const int32_t before = showscore;
  frames(3);
  EXPECT_GT(showscore, before);
  platform::Event ev;
  ev.type = platform::EventType::TextInput;
  ev.text = "Ace Pilotx";
  inputevent(ev);
  frames(1);
  tap(platform::Key::Backspace);
  frames(2);
  keepframe("nameentry.png");
  tap(platform::Key::Return);
  ASSERT_TRUE(until([] { return menuscreen == 6; }, 5));
  frames(2);
  keepframe("topten.png");
  EXPECT_EQ(filetext("topten.txt"), "kreelor top ten 1\n9000 Vega\n2500 Ace Pilot\n500 Rigel\n");
  EXPECT_EQ(readhiscorefile("hiscore.dat"), highscore);
  EXPECT_EQ(fs::file_size("hiscore.dat"), 4u);
  tap(platform::Key::Escape);
  frames(2);
  EXPECT_EQ(menuscreen, 0);
  EXPECT_EQ(gameover, 1);
  // A full table with a better tenth score: nothing asked, nothing written.
  {
    std::ofstream f("topten.txt");
    f << "kreelor top ten 1\n";
    for (int i = 0; i < 10; ++i) f << 10000 - i * 100 << " P" << i << "\n";
  }
  loadtopten();
  const std::string full = filetext("topten.txt");
  newgame();
  ASSERT_TRUE(until([] { return playerobject >= 0; }, 3000));
  lives = 0;
  score = 9100;  // equal to the tenth: below it
  wasteobject(playerobject);
  frames(10);
  EXPECT_EQ(gameover, 1);
  EXPECT_NE(menuscreen, 7);
  EXPECT_EQ(filetext("topten.txt"), full);
}

// The name from a gamepad: up and down step the letter, right adds one, B takes
// one back, A is done. A new game started from the menu over the entry keeps
// the score under the name given so far.
TEST_F(Flow, TheNameFromAGamepadOrKeptWhenANewGameBegins) {
  fs::remove("topten.txt");
  loadtopten();
  launched();
  clearfield();
  lives = 0;
  score = 700;
  wasteobject(playerobject);
  ASSERT_TRUE(until([] { return menuscreen == 7; }, 10));
  // A pad of the test's own behind the frame loop's gamepad read.
  static platform::PadButton held = platform::PadButton::Count;
  const auto keepcount = gamepadcount;
  const auto keepbutton = gamepadbutton;
  const auto keepaxis = gamepadaxis;
  gamepadcount = [] { return 1; };
  gamepadbutton = [](int, int b) { return b == (int)held; };
  gamepadaxis = [](int, int) { return 0; };
  auto press = [](platform::PadButton b) {
    held = b;
    frames(2);
    held = platform::PadButton::Count;
    frames(2);
  };
  using platform::PadButton;
  press(PadButton::DpadUp);     // A
  press(PadButton::DpadDown);   // B
  press(PadButton::DpadDown);   // C
  press(PadButton::DpadRight);  // CA
  press(PadButton::DpadUp);     // C- (up from A wraps to the last sign)
  press(PadButton::B);          // C
  press(PadButton::DpadRight);  // CA
  press(PadButton::A);
  gamepadcount = keepcount, gamepadbutton = keepbutton, gamepadaxis = keepaxis;
  ASSERT_TRUE(until([] { return menuscreen == 6; }, 5));
  EXPECT_EQ(filetext("topten.txt"), "kreelor top ten 1\n700 CA\n");
  tap(platform::Key::Escape);
  frames(2);
  // Again, and a new game from the menu before the name is done.
  newgame();
  ASSERT_TRUE(until([] { return playerobject >= 0; }, 3000));
  lives = 0;
  score = 800;
  wasteobject(playerobject);
  ASSERT_TRUE(until([] { return menuscreen == 7; }, 10));
  platform::Event ev;
  ev.type = platform::EventType::TextInput;
  ev.text = "Bo";
  inputevent(ev);
  frames(2);
  newgame();
  frames(3);
  EXPECT_NE(menuscreen, 7);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(filetext("topten.txt"), "kreelor top ten 1\n800 Bo\n700 CA\n");
}

// A damaged table (bad header, unsorted, a bad line, too many lines) starts
// empty with a notice, keeps the damaged file aside, and does not stop the game.
TEST(TopTen, DamagedTablesGiveAnEmptyOneAndAreKept) {
  const char* damaged[] = {"", "kreelor top ten 2\n1 A\n", "kreelor top ten 1\n5 A\n9 B\n",
                           "kreelor top ten 1\nx A\n", "kreelor top ten 1\n5 \n",
                           "kreelor top ten 1\n1 A\n1 A\n1 A\n1 A\n1 A\n1 A\n1 A\n1 A\n1 A\n1 A\n1 A\n",
                           "kreelor top ten 1\n99999999999 A\n", "kreelor top ten 1\n5 ABCDEFGHIJKLM\n"};
  for (const char* text : damaged) EXPECT_FALSE(readtopten(text)) << text;
  EXPECT_TRUE(readtopten("kreelor top ten 1\r\n10 A b\r\n10 C\r\n"));
  EXPECT_EQ(toptencount, 2);
  EXPECT_STREQ(topten[0].name, "A b");
  // Places: ties go below, 0 never, the eleventh not at all.
  EXPECT_EQ(toptenplace(10), 2);
  EXPECT_EQ(toptenplace(11), 0);
  EXPECT_EQ(toptenplace(0), -1);
  for (int i = 0; i < 8; ++i) toptenadd(5, "");
  EXPECT_EQ(toptencount, 10);
  EXPECT_STREQ(topten[9].name, "PLAYER");
  EXPECT_EQ(toptenplace(5), -1);
  EXPECT_EQ(toptenadd(6, "Z"), 2);
  EXPECT_EQ(toptencount, 10);
  const std::string keep = fs::current_path().string();
  fs::current_path(ktest::gamefolder("toptendamaged"));
  {
    std::ofstream f("topten.txt", std::ios::binary);
    f << "garbage\x01\n";
  }
  std::string told;
  auto was = messagebox;
  static std::string* out = &told;
  out = &told;
  messagebox = [](const char*, const char* text, uint32_t) { *out += text; };
  loadtopten();
  messagebox = was;
  EXPECT_EQ(toptencount, 0);
  EXPECT_NE(told.find("topten.txt was damaged"), std::string::npos) << told;
  EXPECT_EQ(filetext("topten.txt.damaged"), "garbage\x01\n");
  EXPECT_EQ(filetext("topten.txt"), "garbage\x01\n");  // left until a new entry is saved
  fs::current_path(keep);
}
