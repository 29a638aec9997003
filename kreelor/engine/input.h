// Keyboard, joystick and the device list, read once per frame into plain
// tables. The devices behave like DirectInput's: foreground and non-exclusive
// (focus loss unacquires them and empties their buffers), keyboard and mouse
// buffered up to 32 events, the joystick polled.
#pragma once
#include <cstdint>

namespace platform {
struct Event;
}

namespace kreelor {

constexpr int MAXDEVICES = 10;
constexpr int DEVICEBUFFER = 32;

enum devicekind : int32_t { DEVKEYBOARD, DEVJOYSTICK, DEVMOUSE };

struct didevice_t {
  int32_t kind = DEVKEYBOARD;
  int32_t joyindex = 0;  // platform joystick of a DEVJOYSTICK
  bool acquired = false;
  int32_t count = 0;     // buffered events
  uint32_t ofs[DEVICEBUFFER] = {}, data[DEVICEBUFFER] = {};
  char name[64] = {};
};

extern didevice_t* founddevices[MAXDEVICES];
extern int32_t totaldevices, joystick, controltype;

extern uint8_t keybuffer[256], releasebuffer[256], bouncebuffer[256];

extern int32_t joyxpos1, joyypos1, joystickbuttons, joystickbounce, joystickrelease, joystickreleased;

// Gamepads (the platform's game controllers, any common pad): the first pad's
// stick or d-pad as a steering axis, -16384..16384 with a 20% dead zone (0
// without a pad), its buttons as bits, and the keys its buttons stand for.
// In play A is Left Ctrl (fire), B Space (smart bomb), Start Escape (menu);
// while `padmenu` is set the d-pad is the arrow keys, A Return and B and Start
// Escape, so the menus work as with the keyboard.
enum : int32_t {
  PADA = 1, PADB = 2, PADX = 4, PADY = 8, PADSTART = 16, PADBACK = 32,
  PADUP = 64, PADDOWN = 128, PADLEFT = 256, PADRIGHT = 512
};
extern int32_t padxpos, padbuttons, padbounce, padmenu;
extern uint8_t padkeys[256];
// Set by any key press, mouse click or joystick or gamepad button (the intro
// reads and clears it).
extern int32_t anypress;
// Text typed since the last takeTyped (UTF-8 bytes, printable ASCII kept).
extern char typedtext[64];

// Fault injection: the set-up step whose message equals this text fails.
extern const char* inputfailat;
// Joystick source; the platform's joysticks by default.
extern int (*joystickcount)();
extern int (*joystickaxis)(int index, int axis);
extern bool (*joystickbutton)(int index, int button);
// Gamepad source; the platform's gamepads by default.
extern int (*gamepadcount)();
extern bool (*gamepadbutton)(int index, int button);  // platform::PadButton value
extern int (*gamepadaxis)(int index, int axis);       // platform::PadAxis value
extern bool inputfocus;  // the program has the input focus

int initinput(int32_t instance, int32_t window);
void readkeyboard();
int readjoystick();
int readgamepad();  // 1 when a pad was read
int checkkey(int code);
int releasekey(int code);
int bouncekey(int code);
int acquiredevice(int n);
void releasedevices();
// One key's state: the keyboard's or a gamepad button standing for it.
inline bool keystate(int code) { return keybuffer[code] || padkeys[code]; }
// Hands one platform event to the devices (keys, mouse motion and buttons, focus).
void inputevent(const platform::Event& ev);
// Appends one buffered event to a device (dropped when its buffer is full or it is not acquired).
void deviceevent(didevice_t* d, uint32_t ofs, uint32_t data);
// DirectInput-style buffered read: -1 when input was lost (not acquired), else
// the number of events copied (at most max).
int getdevicedata(didevice_t* d, uint32_t* ofs, uint32_t* data, int max);

}  // namespace kreelor
