// The demo pilot: plays the game through the keyboard, as a player would. Each
// frame it looks at the scene and presses or releases keys through the input
// devices; it never changes the game's state itself. From the attract state it
// opens the menu and starts a new game.
#pragma once
#include <cstdint>

namespace kreelor {

// One frame of the pilot: its key presses and releases for this frame.
void autopilot();
// Forgets the keys the pilot holds (they are released on its next frame).
void resetautopilot();

// What the pilot did so far (for tests and the trace): new games started,
// shots fired, smart bombs dropped.
extern int32_t autogames, autoshots, autobombs;

}  // namespace kreelor
