// The option menu and its four screens (controller, sound levels,
// instructions, credits). Each screen is a state function of the menu task: it
// is entered with taskcall and leaves with taskreturn, back to the menu.
#pragma once
#include <cstdint>

namespace kreelor {

// Scan codes the screens read.
enum : int {
  KEYESCAPE = 0x01,
  KEYTAB = 0x0F,
  KEYP = 0x19,
  KEYH = 0x23,
  KEYRETURN = 0x1C,
  KEYUP = 0xC8,
  KEYLEFT = 0xCB,
  KEYRIGHT = 0xCD,
  KEYDOWN = 0xD0,
};

// Starts a new game ("START NEW GAME"); the game flow sets it. While it is not
// set the entry is shown dimmed and does nothing.
extern void (*resetgamehook)();

// Scroll offset of the instructions text, kept from one visit to the next.
extern int32_t helpoffset;

void menu();
void controlsetup();
void soundsetup();
void instructions();
void credits();
// The named top ten ("HIGH SCORES" in the menu, H, a gamepad's Y), and the name
// entry after a game whose score makes the table (a modal task of its own).
void toptenscreen();
void nameentry();

// Keyboard navigation over the windows from `first` to the last window: Up,
// Down and Tab move the selection (wrapping), put the pointer on the selected
// window and play sound 0. Returns the new selection.
// With `count` only that many windows from `first` take part.
int keyselect(int first, int selection, int count = 0);

// A level moved one step (+8 or -8) by the arrow keys, kept within 128..256;
// unchanged when already at the end it moves towards.
int32_t levelstep(int32_t level, int direction);
// The level a click at pointer x sets on a slider at x position `sliderx`.
int32_t levelclick(int32_t pointerx, int32_t sliderx);

// True while a screen of the menu is built (tests and the trace).
extern int32_t menuscreen;  // 0 none, 1 menu, 2 controller, 3 sound, 4 instructions, 5 credits,
                            // 6 the top ten, 7 the name entry

}  // namespace kreelor
