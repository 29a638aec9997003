// The play screen and the game flow: sheets, levels, a new game, a new ship.
#include "kreelor/game/setup.h"

#include <cstdio>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/music.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/sound.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/control.h"
#include "kreelor/game/graphics.h"

namespace kreelor {

int32_t score = 0, showscore = 0;
int32_t lives = 0, missiles = 0;
int32_t gameover = 1, playerdead = 1;
int32_t sheetnumber = 0, fighternumber = -1;
uint8_t levelenemies[NOSHEETS];
int32_t levelflag = 0, leveltimer = 0;
int32_t levelx = 0, levely = 0, overx = 0, overy = 0;
int32_t performance = 128;
int32_t enemystart = 0, typetimer = 0, sheetchange = 0, fightertimer = 0;
int32_t dockflag = 0, bombflag = 0;
int32_t weaponpower = 0;
int32_t screenobject = -1;

// The spawner's formation state. What a sheet's formation remembers between
// its spawns starts afresh at every sheet change; the sweep's step does not
// (it keeps its sign from sheet to sheet).
namespace {
struct formation_t {
  int32_t formationx = -2500;   // sweep or group position
  int32_t formationcount = 0;   // spawns so far in the sheet's cycle
  int32_t formationside = 0;    // behaviour state of a group
  int32_t pairspacing = 5000;   // half the distance of a closing pair
  int32_t pairoffset = 0;       // lateral offset of the weaving pairs
  int32_t pairturn = 0;         // weave direction: 0, 1 or 2
};
formation_t formation;
int32_t formationstep = 1000;  // the sweep's step
}  // namespace

// The dashboard, then the spark window: never shown, its surface is the
// image the electric-spark polygons of the 3D view add in.
void setup() {
  setmainscreen();
  sparkwindow = addwindow(WINSPARK | WINNOOUTPUT);
  setposition(0, 0);
  setsize(128, 128);
}

// ---- Sheet table -----------------------------------------------------------------------

// The opening sheets of every game: a gentle start, each type once, a
// docking station at the end of the first sixteen.
static const uint8_t firstsheets[17] = {11, 10, 4, 2, 6, 8, 7, 9, 5, 16, 20, 13, 21, 12, 1, 22, 14};

// Whether type t may stand at index i after type prev. The spinning walls of
// type 5 and the brick wall of type 12 need room: never straight after a
// station, never right before one, and a wall never after the spinners.
static bool sheetallowed(int32_t t, int32_t prev, int32_t i) {
  if (t == prev) return false;
  const bool beforestation = i % 16 == 14;
  if (t == 5 && (prev == 22 || beforestation)) return false;
  if (t == 12 && (prev == 22 || prev == 5 || beforestation)) return false;
  return true;
}

// Seeded with a constant, so every run flies the same sequence of sheets.
void setlevels() {
  srand(2);
  for (int i = 0; i < 17; ++i) levelenemies[i] = firstsheets[i];
  for (int32_t i = 17; i < NOSHEETS; ++i) {
    if (i % 16 == 15) {
      levelenemies[i] = 22;
      continue;
    }
    // The generated part does not look back at the fixed opening.
    const int32_t prev = i == 17 ? -1 : levelenemies[i - 1];
    int32_t t;
    do t = ((rand() * 21) >> 15) + 1;
    while (!sheetallowed(t, prev, i));
    levelenemies[i] = (uint8_t)t;
  }
}

// Every fourth sheet opens a level: the banner runs again (no spawns
// meanwhile). The count runs to 16384 and then starts over; the table is read
// within its bounds whatever the count.
void getnexttype() {
  if (sheetnumber != 0 && sheetnumber % 4 == 0) {
    levelflag = 0;
    addsound(23, 0, 22050, 255);
  }
  fighternumber = levelenemies[(uint32_t)sheetnumber % NOSHEETS];
  if (++sheetnumber > NOSHEETS) sheetnumber = 0;
}

void resetformation() { formation = formation_t{}; }

// ---- Banners -------------------------------------------------------------------------------

void randomstart(int32_t& x, int32_t& y) {
  x = (rand() & 0x7FF) - 1024;
  if (x == 0) x = 1;
  y = (rand() & 0x7FF) - 1024;
  if (y == 0) y = 1;
  int32_t len = fsqrt((uint32_t)(x * x + y * y));
  if (len == 0) len = 1;
  x = x * 1024 / len;
  y = y * 1024 / len;
}

// One eighth of the way to (tx, ty) on each axis, at least a pixel.
void bannerstep(int32_t& x, int32_t& y, int32_t tx, int32_t ty) {
  auto step = [](int32_t& v, int32_t t) {
    if (v == t) return;
    int32_t d = (t - v) / 8;
    if (d == 0) d = t > v ? 1 : -1;
    v += d;
  };
  step(x, tx);
  step(y, ty);
}

// Prints into the locked main window.
void levelmessage() {
  if (leveltimer < 1700)
    bannerstep(levelx, levely, 320, 50);
  else
    levely += 2 * deltatime;
  const int32_t n = levelof(sheetnumber);
  setcharset(1);
  printmask = bmask;
  locate(levelx - getxlen("LEVEL") / 2, levely);
  print("%aLEVEL%a");
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", n);
  locate(levelx - getxlen(digits) / 2, levely + 40);
  print("%a%d%a", n);
  printmask = gmask;
  leveltimer += deltatime;
  if (leveltimer > 2048) {
    // The first level keeps the starting picture.
    if (n != 1) {
      backgraph = backgraph >= 7 ? 0 : backgraph + 1;
      if (backwindow >= 0 && backwindow < nowindows) {
        wingraph[backwindow] = 23 + backgraph;
        setwindowon(backwindow);
      }
    }
    levelflag = 1;
    leveltimer = 0;
    randomstart(levelx, levely);
    if (performance < 288) performance += 8;
    addsound(14, 0, 22050, 255);
  }
}

// ---- Formation spawner ---------------------------------------------------------------------

// r(n): a random whole number 0..n-1.
static int32_t r(int32_t n) { return (rand() * n) >> 15; }

// The voices that may greet a sheet that ended with the music.
static void sheetvoice() {
  static const int voices[8] = {16, 18, 21, 15, 20, 22, -1, -1};
  const int v = voices[rand() & 7];
  if (v >= 0) addsound(v, 0, 22050, 255);
}

// A spawned enemy: addfighter leaves it current; -1 when none was made.
static int32_t spawn(int32_t type, int32_t x, int32_t z) {
  const int32_t before = noobjects;
  addfighter(type, x, 0, z);
  return noobjects > before ? currentobject : -1;
}

static void yaw(int32_t obj, int32_t angle) {
  if (obj < 0) return;
  currentobject = obj;
  setangle(0, angle, 0);
}

namespace {

// One function per formation: each spawns the next of its sheet's enemies
// (type t) and returns the ticks until the one after.
using formationfn = int32_t (*)(int32_t t, formation_t& f);

// One anywhere across a corridor 2 * half wide.
template <int32_t half>
int32_t scattered(int32_t t, formation_t&) {
  spawn(t, r(2 * half) - half, 14000);
  return 1500;
}

// Closing pairs that turn in towards each other, then weaving pairs that
// drift across the corridor together.
int32_t pairs(int32_t, formation_t& f) {
  if (f.pairspacing >= 1801) {
    yaw(spawn(5, -f.pairspacing, 14000), -8192);
    yaw(spawn(5, f.pairspacing, 14000), 8192);
    f.pairspacing -= 100;
    return 320;
  }
  if ((rand() & 3) == 0) f.pairturn = r(3);
  int32_t a = 0;
  if (f.pairturn == 0 && f.pairoffset + f.pairspacing < 3600) {
    f.pairoffset += 400;
    a = -8192;
  } else if (f.pairturn == 1 && f.pairoffset - f.pairspacing > -3600) {
    f.pairoffset -= 400;
    a = 8192;
  }
  for (int32_t x : {f.pairoffset - f.pairspacing, f.pairoffset + f.pairspacing}) {
    const int32_t o = spawn(5, x, 14000);
    yaw(o, a);
    if (o >= 0) setnoresponse();
  }
  return 320;
}

// A sweep from side to side.
int32_t sweep(int32_t t, formation_t& f) {
  spawn(t, f.formationx, 14000);
  f.formationx += formationstep;
  if ((f.formationx > 2499 && formationstep > 0) || (f.formationx < -2499 && formationstep < 0))
    formationstep = -formationstep;
  return 1500;
}

// From behind the player: four on the left, a pause, four on the right.
int32_t behind(int32_t t, formation_t& f) {
  if (f.formationcount <= 3) spawn(t, -2400, -1000);
  else if (f.formationcount >= 7 && f.formationcount <= 10) spawn(t, 2400, -1000);
  if (++f.formationcount > 13) f.formationcount = 0;
  return 1500;
}

// Groups of five in a line, all with the group's behaviour state.
int32_t groupoffive(int32_t t, formation_t& f) {
  if (f.formationcount == 0) {
    f.formationx = r(7000) - 3500;
    f.formationside = rand() & 1;
  }
  const int32_t o = spawn(t, f.formationx, 14000);
  if (o >= 0) objaiflags[o] = f.formationside;
  if (++f.formationcount > 4) f.formationcount = 0;
  return 1500;
}

// Groups of six in a line that keep to the group's line.
int32_t groupofsix(int32_t t, formation_t& f) {
  if (f.formationcount == 0) {
    f.formationx = r(5000) - 2500;
    f.formationside = rand() & 1;
  }
  const int32_t o = spawn(t, f.formationx, 14000);
  if (o >= 0) objaiflags[o] = f.formationside, objxdes[o] = f.formationx;
  if (++f.formationcount > 5) f.formationcount = 0;
  return 1500;
}

// A brick wall somewhere across the corridor, further out.
int32_t wall(int32_t t, formation_t&) {
  const int32_t o = spawn(t, r(3900) - 1950, 18000);
  if (o >= 0) {
    setnoresponse();
    setrange(76, 1252);
  }
  return 8192;
}

// A row of five.
int32_t row(int32_t t, formation_t&) {
  for (int32_t x = -2000; x <= 2000; x += 1000) spawn(t, x, 14000);
  return 4500;
}

// One at each of seven places from left to right, turned half a turn.
int32_t acrossrow(int32_t t, formation_t& f) {
  yaw(spawn(t, f.formationcount * 1200 - 3600, 14000), 32768);
  if (++f.formationcount > 6) f.formationcount = 0;
  return 750;
}

// Four pairs in the centre, then a pause.
int32_t centrepairs(int32_t t, formation_t& f) {
  if (f.formationcount < 4) {
    spawn(t, -750, 14000);
    spawn(t, 750, 14000);
  }
  if (++f.formationcount > 8) f.formationcount = 0;
  return 1500;
}

// Four pairs around a random line, each keeping to its side of it, then a pause.
int32_t lanepairs(int32_t t, formation_t& f) {
  if (f.formationcount == 0) f.formationx = r(4000) - 2000;
  if (f.formationcount < 4) {
    for (int side = 0; side < 2; ++side) {
      const int32_t x = f.formationx + (side ? 500 : -500);
      const int32_t o = spawn(t, x, 14000);
      if (o >= 0) objxdes[o] = x, objaiflags[o] = side;
    }
  }
  if (++f.formationcount > 8) f.formationcount = 0;
  return 750;
}

// Triangles of three with one behaviour state.
int32_t triangle(int32_t t, formation_t&) {
  const int32_t side = rand() & 1, b = r(5000);
  const int32_t at[3][2] = {{b - 3100, 14000}, {b - 1900, 14000}, {b - 2500, 15200}};
  for (auto& p : at) {
    const int32_t o = spawn(t, p[0], p[1]);
    if (o >= 0) objaiflags[o] = side;
  }
  return 3000;
}

// Crossing from the left, then from the right.
int32_t crossing(int32_t t, formation_t& f) {
  if (f.formationcount == 0) f.formationx = -5000;
  if (f.formationcount == 4) f.formationx = 5000;
  const int32_t o = spawn(t, f.formationx, 14000);
  if (o >= 0) setspeed(f.formationcount <= 3 ? 0x80000 : -0x80000, 0, -0x100000);
  if (++f.formationcount > 8) f.formationcount = 0;
  return 1125;
}

// Drifting debris from both sides, in four shapes.
int32_t debris(int32_t, formation_t& f) {
  const bool left = f.formationcount <= 15;
  const int32_t x = left ? r(5000) - 12000 : r(5000) + 7000;
  const int32_t z = r(6000) + 10000;
  const int32_t o = spawn(21 + (rand() & 3), x, z);
  if (o >= 0) {
    setspeed(left ? 0x80000 : -0x80000, 0, -0x80000);
    const int32_t sx = (rand() >> 6) - 256, sy = (rand() >> 6) - 256, sz = (rand() >> 6) - 256;
    setangular(sx, sy, sz);
  }
  if (++f.formationcount > 31) f.formationcount = 0;
  return 2250;
}

// The docking station: one a sheet.
int32_t station(int32_t, formation_t&) {
  const int32_t o = spawn(playermodel + 2, 0, 20000);
  if (o >= 0) objaiflags[o] = rand() & 1;
  return 1000000000;
}

// The formation of each sheet type 0..22 (none: no spawn, 1500 ticks).
const formationfn formations[23] = {
    nullptr,          scattered<4000>, scattered<4000>, scattered<2800>, scattered<4000>,
    pairs,            sweep,           scattered<2500>, behind,          groupoffive,
    groupoffive,      groupofsix,      wall,            row,             behind,
    acrossrow,        centrepairs,     sweep,           lanepairs,       triangle,
    crossing,         debris,          station,
};

}  // namespace

static void spawnsheet() {
  const int32_t t = fighternumber;
  const formationfn spawnone = t >= 0 && t < 23 ? formations[t] : nullptr;
  fightertimer = spawnone ? spawnone(t, formation) : 1500;
}

void setfighter() {
  if (enemystart != 1 || gameover != 0) return;
  if (sheetchange == 0) {
    typetimer += deltatime;
    if (typetimer <= sheettime) musicflag = 0;
    const bool onmusic = typetimer > sheettime && musicflag != 0;
    if (typetimer > 4 * sheettime || onmusic) {
      if (onmusic) sheetvoice();
      getnexttype();
      resetformation();
      typetimer = 0;
      musicflag = 0;
    }
  }
  fightertimer -= 8 * deltatime;
  if (enemycount < 41 && (noobjects == 0 || fightertimer < 0)) spawnsheet();
}

// ---- A new game and a new ship ------------------------------------------------------------

void resetgame() {
  removetimeparts();
  gameover = 0;
  lives = 4;
  missiles = 4;
  playerdead = 1;
  enemystart = 0;
  score = 0;
  levelflag = 0;
  leveltimer = 0;
  dockflag = 0;
  bombflag = 0;
  performance = 128;
  sheetnumber = 0;
  fighternumber = -1;
  getnexttype();
  resetformation();
  typetimer = 0;
  sheetchange = 0;
  fightertimer = 0;
  backgraph = 0;
  if (backwindow >= 0 && backwindow < nowindows) {
    wingraph[backwindow] = 23;
    setwindowon(backwindow);
  }
  showscore = 0;
  playerobject = -1;
  setcamera(4);
  clearobjects();
  weaponpower = 0;
  randomstart(levelx, levely);
  randomstart(overx, overy);
  if (mainwindow >= 0) {
    setvalue(mainwindow + 2, 0);
    setvalue(mainwindow + 4, highscore);
    setvalue(liveswindow, 4);
    setvalue(missilewindow + 1, 4);
    setvalue(shieldwindow + 1, 255);
    setflashoff(shieldwindow + 1);
    windowson();
  }
}

void setplayer() {
  fademusic();
  startmusic();
  // The walls need the corridor to themselves: their sheet ends with the new ship.
  if (fighternumber == 5 || fighternumber == 12) {
    typetimer = 65536;
    sheetchange = 0;
  }
  const int32_t before = noobjects;
  addobject(playermodel + 1, viewxp, viewyp, viewzp - 3500);
  playerdead = 0;
  addsound(13, 0, 22050, 255);
  if (noobjects == before) return;
  const int32_t c = currentobject;
  objwindow[c] = mainwindow;
  setenergy(65536);
  setpower(65536);
  setcontrol(addplayer);
  setnoresponse();
  objaiflags[c] = 0;
  objmass[c] /= 4;
  setrange(-530, 530);
  setangle(-256, 256, 256);
  addrlight(-1690, -40, -2400, 700, c);
  addrlight(1580, -40, -2400, 700, c);
  for (int32_t i = 0; i < noobjects; ++i) objattack[i] = c;
  if (nocameras > 4) camtrack[4] = c, camobj[4] = -1;
}

}  // namespace kreelor
