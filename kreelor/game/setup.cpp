// The play screen and the game flow: sheets, levels, a new game, a new ship.
#include "kreelor/game/setup.h"

#include <cstdio>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/sound.h"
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

int32_t formationx = -2500, formationstep = 1000, formationcount = 0, formationside = 0;
int32_t pairspacing = 5000, pairoffset = 0, pairturn = 0;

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

void resetformation() {
  formationx = -2500;
  formationcount = 0;
  formationside = 0;
  pairspacing = 5000;
  pairoffset = 0;
  pairturn = 0;
}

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

}  // namespace kreelor
