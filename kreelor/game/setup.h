// The play screen (the dashboard and the spark buffer behind the 3D view) and
// the game flow's state: score, lives, the sheet table and the formation
// spawner that reads it, the level banner, a new game and the arrival of the
// player's ship.
#pragma once
#include <cstdint>

namespace kreelor {

void setup();

// ---- Game state --------------------------------------------------------------------
// (highscore lives in dataload.h, backgraph in graphics.h, playerobject and
// enemycount in objects.h.)
extern int32_t score, showscore;  // points, and the points the dashboard shows (runs after score)
extern int32_t lives, missiles;   // ships in reserve, smart bombs 0..4
extern int32_t gameover;          // 1 while no game runs (the attract state)
extern int32_t playerdead;        // 1 while no player ship flies
extern int32_t sheetnumber;       // sheets fetched so far, 0..16384
extern int32_t fighternumber;     // type of the current sheet, 1..22
constexpr int NOSHEETS = 16384;
extern uint8_t levelenemies[NOSHEETS];  // the sheet types, built once
extern int32_t levelflag;         // 0 while the level banner runs, 1 while enemies spawn
extern int32_t leveltimer;        // ticks the banner has run
extern int32_t levelx, levely;    // level banner position (screen pixels)
extern int32_t overx, overy;      // "GAME OVER" banner position
extern int32_t performance;       // thrust scale of new enemies, 256 = 1.0
extern int32_t enemystart;        // 1 once the player's ship is launched: spawning may run
extern int32_t typetimer;         // ticks the current sheet has run
extern int32_t sheetchange;       // 1 holds the current sheet (the player died)
extern int32_t fightertimer;      // count-down to the next spawn within the sheet
extern int32_t dockflag;          // 1 while a docking station is active
extern int32_t bombflag;          // 1 while a smart bomb expands
// (The bomb's glows bombrlight, bombglight are the particle unit's: deletion repairs them.)
extern int32_t weaponpower;       // laser upgrade 0..4
extern int32_t screenobject;      // the object showing the desktop picture in the intro
constexpr int32_t sheettime = 8192;  // ticks of a sheet before the music may end it

// ---- Flow ----------------------------------------------------------------------------
void setlevels();      // builds levelenemies (the same table on every run)
void getnexttype();    // advances to the next sheet
void resetformation(); // the spawner's formation state at a sheet change
void setfighter();     // the formation spawner, once per frame
void levelmessage();   // the level banner, once per frame
void resetgame();      // a new game
void setplayer();      // a carrier brings a new ship
// A banner's random start: a point 1024 pixels from its rest in a random direction.
void randomstart(int32_t& x, int32_t& y);
// Moves a banner one eighth of the way to its rest (tx, ty), at least a pixel on each axis.
void bannerstep(int32_t& x, int32_t& y, int32_t tx, int32_t ty);
// The level a sheet count belongs to: sheets 1-4 level 1, 5-8 level 2, ...
inline int32_t levelof(int32_t sheets) { return (sheets >> 2) + 1; }

}  // namespace kreelor
