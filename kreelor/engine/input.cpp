// Keyboard, joystick and the device list.
#include "kreelor/engine/input.h"

#include <cstdio>
#include <cstring>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/mouse.h"
#include "platform/events.h"

namespace kreelor {

// Turns platform events into DirectInput-style buffered device events and reads them back once per
// frame into plain key, joystick and gamepad tables. inputevent appends key and mouse events to
// the keyboard (founddevices[0]) and to the mouse device through deviceevent, and readkeyboard and
// readmouse drain them with getdevicedata. A device takes and gives events only while acquired:
// focus loss drops acquisition and empties the buffers, and a read that finds a device unacquired
// re-acquires it and reports nothing that frame. initinput builds the list with the keyboard first
// and joysticks after it, so index 1 is the first joystick.
didevice_t* founddevices[MAXDEVICES] = {};
int32_t totaldevices = 0, joystick = 0, controltype = 0;
// keybuffer holds 1 while a key is down as last buffered; releasebuffer and bouncebuffer hold the
// per-key edge state that releasekey and bouncekey keep between calls.
uint8_t keybuffer[256], releasebuffer[256], bouncebuffer[256];
// joystickreleased remembers that every button was up, so the next press is reported once in
// joystickbounce.
int32_t joyxpos1 = 0, joyypos1 = 0, joystickbuttons = 0, joystickbounce = 0, joystickrelease = 0,
        joystickreleased = 0;
const char* inputfailat = nullptr;
int32_t padxpos = 0, padbuttons = 0, padbounce = 0, padmenu = 0, anypress = 0;
uint8_t padkeys[256];
// Kept NUL-terminated: inputevent appends only while a byte stays free for the terminator, so at
// most 63 characters are held.
char typedtext[64];
bool inputfocus = true;

static int platformjoycount() { return platform::joystick_count(); }
static int platformjoyaxis(int i, int a) { return platform::joystick_axis(i, a); }
static bool platformjoybutton(int i, int b) { return platform::joystick_button(i, b); }
static int platformpadcount() { return platform::gamepad_count(); }
static bool platformpadbutton(int i, int b) { return platform::gamepad_button(i, platform::PadButton(b)); }
static int platformpadaxis(int i, int a) { return platform::gamepad_axis(i, platform::PadAxis(a)); }
// The defaults call the platform; tests can reassign these pointers to feed their own pads and
// joysticks.
int (*gamepadcount)() = platformpadcount;
bool (*gamepadbutton)(int, int) = platformpadbutton;
int (*gamepadaxis)(int, int) = platformpadaxis;
int (*joystickcount)() = platformjoycount;
int (*joystickaxis)(int, int) = platformjoyaxis;
bool (*joystickbutton)(int, int) = platformjoybutton;

// True only when inputfailat names exactly this step's message; a null inputfailat never fails a
// step.
static bool fails(const char* message) { return inputfailat && std::strcmp(inputfailat, message) == 0; }

// A full buffer keeps its oldest DEVICEBUFFER events and drops new ones. Mouse events also raise
// g_hMouseEvent, which readmouse clears.
void deviceevent(didevice_t* d, uint32_t ofs, uint32_t data) {
  if (!d || !d->acquired || d->count >= DEVICEBUFFER) return;  // overflow drops the event
  d->ofs[d->count] = ofs;
  d->data[d->count] = data;
  ++d->count;
  if (d == g_pMouse) g_hMouseEvent = 1;
}

// Copies the oldest min(count, max) events and shifts the rest down, so events keep arrival order
// across reads. Example: count 5, max 3 copies three, moves two to the front and leaves count 2.
int getdevicedata(didevice_t* d, uint32_t* ofs, uint32_t* data, int max) {
  if (!d || !d->acquired) return -1;
  int n = d->count < max ? d->count : max;
  for (int i = 0; i < n; ++i) ofs[i] = d->ofs[i], data[i] = d->data[i];
  std::memmove(d->ofs, d->ofs + n, sizeof(uint32_t) * (d->count - n));
  std::memmove(d->data, d->data + n, sizeof(uint32_t) * (d->count - n));
  d->count -= n;
  return n;
}

// Without focus acquisition fails, so a device lost on focus loss stays lost until FocusGained
// sets inputfocus and the next read retries.
static int acquire(didevice_t* d) {
  if (!d || !inputfocus) return 0;  // foreground devices need the focus
  d->acquired = true;
  return 1;
}

int acquiredevice(int n) {
  if (n < 0 || n >= totaldevices) return 0;
  return acquire(founddevices[n]);
}

static int initkeyboard() {
  static const char* steps[] = {"Error Initializing Keyboard", "Error Setting Keyboard Data Format",
                                "Error Setting Keyboard Cooperative Level", "Error Setting Keyboard Buffer Size",
                                "Error getting Keyboard Device Info"};
  // Each set-up step can be made to fail by name; the step's own message is shown and
  // errormessage's result returned.
  for (const char* s : steps)
    if (fails(s)) return errormessage(s);
  auto* d = new didevice_t;
  d->kind = DEVKEYBOARD;
  std::snprintf(d->name, sizeof d->name, "Keyboard");
  // The keyboard must be index 0: readkeyboard, inputevent and acquiredevice(0) all read it there.
  // initinput has released the list first, so totaldevices is 0 here.
  founddevices[totaldevices++] = d;
  return 1;
}

static void enumjoysticks() {
  // One device per platform joystick until the list holds MAXDEVICES; a null joystickcount adds
  // none.
  const int n = joystickcount ? joystickcount() : 0;
  for (int i = 0; i < n && totaldevices < MAXDEVICES; ++i) {
    auto* d = new didevice_t;
    d->kind = DEVJOYSTICK;
    d->joyindex = i;
    std::snprintf(d->name, sizeof d->name, "Joystick %d", i + 1);
    founddevices[totaldevices++] = d;
  }
}

int initinput(int32_t instance, int32_t window) {
  (void)instance;
  (void)window;
  // Releasing first makes initinput repeatable: earlier devices and the mouse are freed and the
  // key tables cleared.
  releasedevices();
  std::memset(keybuffer, 0, sizeof keybuffer);
  std::memset(releasebuffer, 0, sizeof releasebuffer);
  std::memset(bouncebuffer, 0, sizeof bouncebuffer);
  joystick = 0;
  if (fails("Error Initializing Direct Input")) return errormessage("Error Initializing Direct Input");
  if (!initkeyboard()) return errormessage("Error Initializing Keyboard");
  enumjoysticks();
  acquiredevice(0);
  // A second device exists only when a joystick was found, and only then is joystick reading
  // turned on.
  if (totaldevices > 1) {
    joystick = 1;
    acquiredevice(1);
  }
  // A mouse that cannot be set up is as fatal as the keyboard: start-up stops.
  if (!initmouse()) return 0;
  return 1;
}

void readkeyboard() {
  if (totaldevices < 1) return;
  didevice_t* k = founddevices[0];
  uint32_t ofs[DEVICEBUFFER], data[DEVICEBUFFER];
  int n = getdevicedata(k, ofs, data, DEVICEBUFFER);
  if (n < 0) {
    acquire(k);  // input was lost: no events this frame
    return;
  }
  for (int i = 0; i < n; ++i)
    if (ofs[i] >= 1 && ofs[i] <= 254) keybuffer[ofs[i]] = (data[i] & 0x80) ? 1 : 0;
}

// keystate also counts keys a gamepad button stands for.
int checkkey(int code) { return code >= 0 && code < 256 && keystate(code); }

// An edge detector with three results: 1 on the first call that sees the key down, 2 on the first
// call that sees it up after that, else 0. Example: calls while down, down, up give 1, 0, 2. The
// state is per key and shared by every caller.
int releasekey(int code) {
  if (code < 0 || code > 255) return 0;
  if (keystate(code)) {
    if (releasebuffer[code]) return 0;
    releasebuffer[code] = 1;
    return 1;
  }
  if (!releasebuffer[code]) return 0;
  releasebuffer[code] = 0;
  return 2;
}

// Returns 1 only on the first call after the key goes down; later calls return 0 until one sees it
// up and clears the mark.
int bouncekey(int code) {
  if (code < 0 || code > 255) return 0;
  if (!keystate(code)) {
    bouncebuffer[code] = 0;
    return 0;
  }
  if (bouncebuffer[code]) return 0;
  bouncebuffer[code] = 1;
  return 1;
}

// Axis value -32768..32767 to -16384..16384 with a 20% dead zone around the centre.
static int32_t joyrange(int raw) {
  const int32_t dead = 32768 / 5;
  int32_t a = raw < 0 ? -raw : raw;
  if (a <= dead) return 0;
  // Raw -32768 gives a of 32768; capping makes both extremes reach exactly ±16384.
  if (a > 32767) a = 32767;
  // dead is 6553. Example: raw 19660 gives (19660-6553)*16384/26214 = 8192, half of full travel.
  int32_t v = (a - dead) * 16384 / (32767 - dead);
  return raw < 0 ? -v : v;
}

// Returns 0 when nothing was read this frame (no joystick, lost, or unplugged), leaving the
// previous values in place.
int readjoystick() {
  if (!joystick || totaldevices < 2) return 0;
  didevice_t* d = founddevices[1];
  if (!d->acquired) {
    acquire(d);  // lost: re-acquire and read next frame
    return 0;
  }
  // A joystick index at or past the platform's current count means the stick was unplugged.
  if (!joystickcount || d->joyindex >= joystickcount()) return 0;  // unplugged
  joyxpos1 = joyrange(joystickaxis(d->joyindex, 0));
  joyypos1 = joyrange(joystickaxis(d->joyindex, 1));
  joystickbuttons = 0;
  for (int b = 0; b < 3; ++b)
    if (joystickbutton(d->joyindex, b)) joystickbuttons |= 1 << b;
  joystickbounce = 0;
  joystickrelease = 0;
  // joystickrelease marks any change between all-up and some-down; joystickbounce holds the
  // buttons only on the frame they go down. Example: buttons 0,1,1,0 over four frames give bounce
  // 0,1,0,0.
  if (!joystickbuttons && !joystickreleased) {
    joystickreleased = 1;
    joystickrelease = 1;
  }
  if (joystickbuttons && joystickreleased) {
    joystickbounce = joystickbuttons;
    joystickrelease = 1;
    joystickreleased = 0;
  }
  return 1;
}

int readgamepad() {
  using platform::PadAxis;
  using platform::PadButton;
  // Everything is cleared before the early return, so without a pad or without focus every pad key
  // and button reads as released.
  std::memset(padkeys, 0, sizeof padkeys);
  const int32_t before = padbuttons;
  padxpos = 0, padbuttons = 0, padbounce = 0;
  if (!gamepadcount || gamepadcount() < 1 || !inputfocus) return 0;
  static const struct {
    PadButton b;
    int32_t bit;
  } map[] = {{PadButton::A, PADA},         {PadButton::B, PADB},         {PadButton::X, PADX},
             {PadButton::Y, PADY},         {PadButton::Start, PADSTART}, {PadButton::Back, PADBACK},
             {PadButton::DpadUp, PADUP},   {PadButton::DpadDown, PADDOWN}, {PadButton::DpadLeft, PADLEFT},
             {PadButton::DpadRight, PADRIGHT}};
  for (const auto& m : map)
    if (gamepadbutton(0, (int)m.b)) padbuttons |= m.bit;
  // Only newly pressed bits: before A, now A and B gives padbounce B.
  padbounce = padbuttons & ~before;
  padxpos = joyrange(gamepadaxis(0, (int)PadAxis::LeftX));
  // The d-pad overrides the stick at full travel; with both left and right down, right wins.
  if (padbuttons & PADLEFT) padxpos = -16384;
  if (padbuttons & PADRIGHT) padxpos = 16384;
  if (padmenu) {
    padkeys[0xC8] = (padbuttons & PADUP) != 0;     // Up
    padkeys[0xD0] = (padbuttons & PADDOWN) != 0;   // Down
    padkeys[0xCB] = (padbuttons & PADLEFT) != 0;   // Left
    padkeys[0xCD] = (padbuttons & PADRIGHT) != 0;  // Right
    padkeys[0x1C] = (padbuttons & PADA) != 0;      // Return
    padkeys[0x01] = (padbuttons & (PADB | PADSTART)) != 0;  // Escape
  } else {
    padkeys[0x1D] = (padbuttons & PADA) != 0;      // Left Ctrl
    padkeys[0x39] = (padbuttons & PADB) != 0;      // Space
    padkeys[0x01] = (padbuttons & PADSTART) != 0;  // Escape
  }
  return 1;
}

// Frees every device and the mouse and turns joystick reading off until initinput runs again.
void releasedevices() {
  for (int i = 0; i < totaldevices; ++i) {
    delete founddevices[i];
    founddevices[i] = nullptr;
  }
  totaldevices = 0;
  joystick = 0;
  delete g_pMouse;
  g_pMouse = nullptr;
}

void inputevent(const platform::Event& ev) {
  using platform::EventType;
  // Before initinput there is no keyboard; deviceevent ignores a null device.
  didevice_t* kb = totaldevices > 0 ? founddevices[0] : nullptr;
  switch (ev.type) {
    case EventType::KeyDown:
      // Key repeats are not buffered, so keybuffer sees one down per press.
      if (!ev.repeat) deviceevent(kb, (uint32_t)platform::dik_of(ev.key), 0x80);
      if (!ev.repeat) anypress = 1;
      // Backspace is stored as '\b' in typedtext, since TextInput keeps only printable bytes.
      if (ev.key == platform::Key::Backspace) {
        const size_t n = std::strlen(typedtext);
        if (n + 1 < sizeof typedtext) typedtext[n] = '\b', typedtext[n + 1] = 0;
      }
      break;
    case EventType::TextInput:
      for (unsigned char c : ev.text) {
        const size_t n = std::strlen(typedtext);
        if (c >= 32 && c < 127 && n + 1 < sizeof typedtext) typedtext[n] = (char)c, typedtext[n + 1] = 0;
      }
      break;
    case EventType::JoyButtonDown:
    case EventType::PadButtonDown: anypress = 1; break;
    case EventType::KeyUp: deviceevent(kb, (uint32_t)platform::dik_of(ev.key), 0); break;
    case EventType::MouseMove: {
      int32_t dx = ev.dx, dy = ev.dy;
      // Example: pointer at x 100 with +20 already queued and a target of 150 gives dx 30, landing
      // exactly on the target.
      if (ev.scripted && g_pMouse) {
        // A script names the screen point the pointer is to reach: step there
        // from where the pointer will be once the movement already queued is read.
        int32_t x = mousexp, y = mouseyp;
        for (int i = 0; i < g_pMouse->count; ++i) {
          if (g_pMouse->ofs[i] == DIMOFS_X) x += (int32_t)g_pMouse->data[i];
          if (g_pMouse->ofs[i] == DIMOFS_Y) y += (int32_t)g_pMouse->data[i];
        }
        dx = ev.x - x, dy = ev.y - y;
      }
      if (dx) deviceevent(g_pMouse, DIMOFS_X, (uint32_t)dx);
      if (dy) deviceevent(g_pMouse, DIMOFS_Y, (uint32_t)dy);
      break;
    }
    case EventType::MouseWheel: deviceevent(g_pMouse, DIMOFS_Z, (uint32_t)(ev.dy * 120)); break;
    case EventType::MouseDown:
    case EventType::MouseUp: {
      if (ev.type == EventType::MouseDown) anypress = 1;
      const uint32_t data = ev.type == EventType::MouseDown ? 0x80 : 0;
      // Only the first three buttons reach the device; others are ignored.
      if (ev.button == platform::MouseLeft) deviceevent(g_pMouse, DIMOFS_BUTTON0, data);
      if (ev.button == platform::MouseRight) deviceevent(g_pMouse, DIMOFS_BUTTON1, data);
      if (ev.button == platform::MouseMiddle) deviceevent(g_pMouse, DIMOFS_BUTTON2, data);
      break;
    }
    case EventType::FocusLost:
      inputfocus = false;
      // Emptying the buffers keeps events from before the focus loss from being replayed after the
      // device is re-acquired.
      for (int i = 0; i < totaldevices; ++i) founddevices[i]->acquired = false, founddevices[i]->count = 0;
      if (g_pMouse) g_pMouse->acquired = false, g_pMouse->count = 0;
      break;
    case EventType::FocusGained: inputfocus = true; break;
    default: break;
  }
}

}  // namespace kreelor
