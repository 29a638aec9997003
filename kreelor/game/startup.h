// Game start-up and the intro: the desktop picture breaking into shards or
// flying away (or, when start-up left the desktop mode, the title picture
// fading in and out), then the hand-over to the game screens.
#pragma once
#include <cstdint>

namespace kreelor {

extern char* helptext;    // the help text, loaded at start-up
extern int32_t bootstate;  // 0 desktop intro, 1 fade intro, 2 after the hand-over
// Which intro runs: 0 a desktop intro chosen at random, 1 shattering, 2 flying
// away, NOINTRO none at all (straight to the hand-over) (--intro).
extern int32_t introvariant;
constexpr int32_t NOINTRO = 3;

void startup();
// Registers the permanent tasks that exist, then the intro.
void registertasks();

// The intro task's states.
void setintro();
void gameintro1();
void gameintro2();
void fadebackground();
void setfade();
void fadeone();
void fadetwo();
void bootscreen();

// The game task: the 3D view, the dashboard values, the banners, the
// spawner, the smart bomb trigger.
void gamemain();
// The view the attract state starts with (camera 4's place, looking forward
// and down); the hand-over from the intro to the game task sets it up.
void attractview();

// 1 while the game is paused (P, or the focus lost during a game).
extern int32_t paused;
// The pause task: play stops under a "PAUSED" line until P (or Escape) is pressed.
void pausescreen();

}  // namespace kreelor
