// The event pump: script events of the current frame first, then SDL's.
#include "events.h"

#include <SDL.h>

#include <vector>

#include "display.h"
#include "display_sdl.h"
#include "host.h"
#include "instance.h"
#include "internal.h"

namespace platform {
namespace {

// Opened plain joysticks and game controllers. A device's position in its vector is the number
// carried in events and taken by the query functions. Removing a device shifts the numbers of the
// later ones down by one.
std::vector<SDL_Joystick*> g_sticks;
std::vector<SDL_GameController*> g_pads;

// Script names, matched case-insensitively. Their order must follow PadButton and PadAxis; the
// static_asserts check only the counts.
const char* const kPadButtonNames[] = {"a",     "b",         "x",          "y",
                                       "back",  "guide",     "start",      "leftstick",
                                       "rightstick", "leftshoulder", "rightshoulder", "dpup",
                                       "dpdown", "dpleft",   "dpright"};
const char* const kPadAxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
static_assert(sizeof kPadButtonNames / sizeof *kPadButtonNames == size_t(PadButton::Count));
static_assert(sizeof kPadAxisNames / sizeof *kPadAxisNames == size_t(PadAxis::Count));

// SDL's controller buttons and axes, in the order of PadButton and PadAxis.
const SDL_GameControllerButton kSdlButtons[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_BACK,        SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,   SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// Indexed by PadAxis, as kSdlButtons is by PadButton, to turn the program's enums into SDL's
// controller axes and buttons.
const SDL_GameControllerAxis kSdlAxes[] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY,      SDL_CONTROLLER_AXIS_TRIGGERLEFT,  SDL_CONTROLLER_AXIS_TRIGGERRIGHT};

// A linear search of the table above. An SDL button with no entry yields the Count sentinel, which
// translate() then drops.
PadButton from_sdl_button(int b) {
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    if (kSdlButtons[i] == b) return PadButton(i);
  return PadButton::Count;
}

PadAxis from_sdl_axis(int a) {
  for (size_t i = 0; i < size_t(PadAxis::Count); ++i)
    if (kSdlAxes[i] == a) return PadAxis(i);
  return PadAxis::Count;
}

// Matches SDL's joystick instance id, which stays fixed while a device is attached, not its device
// index. Returns -1 for a controller that is not open.
int pad_index(SDL_JoystickID id) {
  for (size_t i = 0; i < g_pads.size(); ++i)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pads[i])) == id) return int(i);
  return -1;
}

bool gamepads_available() { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; }

// Maps to the program's mouse button bits. Any other SDL button gives 0, and translate() drops the
// event.
uint8_t sdl_button(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseLeft;
    case SDL_BUTTON_RIGHT: return MouseRight;
    case SDL_BUTTON_MIDDLE: return MouseMiddle;
    default: return 0;
  }
}

int stick_index(SDL_JoystickID id) {
  for (size_t i = 0; i < g_sticks.size(); ++i)
    if (g_sticks[i] && SDL_JoystickInstanceID(g_sticks[i]) == id) return int(i);
  return -1;
}

// Translates one SDL event; false when it means nothing to the games.
bool translate(const SDL_Event& s, Event& e) {
  detail::Input& in = detail::state().input;
  switch (s.type) {
    case SDL_QUIT:
      e.type = EventType::Quit;
      return true;
    case SDL_WINDOWEVENT:
      switch (s.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = EventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.type = EventType::FocusLost; return true;
        // Leaving the window is not passed on as an event; it only clears the pointer-inside flag.
        case SDL_WINDOWEVENT_LEAVE: in.inside = false; return false;
        // Other window events (resize, expose and the like) go to the display and never reach the
        // games.
        default: detail::display_handle_window_event(s.window.event); return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.type = s.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      e.key = key_from_sdl_scancode(s.key.keysym.scancode);
      // Keys without a mapping are dropped.
      if (e.key == Key::None) return false;
      e.shift = (s.key.keysym.mod & KMOD_SHIFT) != 0;
      e.ctrl = (s.key.keysym.mod & KMOD_CTRL) != 0;
      e.alt = (s.key.keysym.mod & KMOD_ALT) != 0;
      e.repeat = s.key.repeat != 0;
      return true;
    case SDL_TEXTINPUT:
      e.type = EventType::TextInput;
      e.text = s.text.text;
      return true;
    case SDL_MOUSEMOTION:
      e.type = EventType::MouseMove;
      // Window pixels are converted to frame coordinates, which undo the scale and the letterbox.
      detail::window_to_frame(s.motion.x, s.motion.y, e.x, e.y);
      e.dx = s.motion.xrel;
      e.dy = s.motion.yrel;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.type = s.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
      e.button = sdl_button(s.button.button);
      detail::window_to_frame(s.button.x, s.button.y, e.x, e.y);
      return e.button != 0;
    case SDL_MOUSEWHEEL:
      e.type = EventType::MouseWheel;
      // Only vertical wheel motion is kept.
      e.dy = s.wheel.y;
      return true;
    case SDL_JOYDEVICEADDED: {
      // A gamepad comes through the controller events below instead.
      if (gamepads_available() && SDL_IsGameController(s.jdevice.which)) return false;
      SDL_Joystick* j = SDL_JoystickOpen(s.jdevice.which);
      if (!j) return false;
      // A stick that is already open is closed again and no event is sent. joysticks_open() may
      // have opened it at start-up.
      if (stick_index(SDL_JoystickInstanceID(j)) >= 0) {
        SDL_JoystickClose(j);
        return false;
      }
      g_sticks.push_back(j);
      e.type = EventType::JoyAdded;
      // The new stick's number is its position at the end of g_sticks.
      e.joy = int(g_sticks.size()) - 1;
      return true;
    }
    case SDL_JOYDEVICEREMOVED: {
      // For a removal, which is an instance id, so it is looked up among the open sticks. Sticks
      // that were never opened are ignored.
      int i = stick_index(s.jdevice.which);
      if (i < 0) return false;
      SDL_JoystickClose(g_sticks[size_t(i)]);
      g_sticks.erase(g_sticks.begin() + i);
      e.type = EventType::JoyRemoved;
      e.joy = i;
      return true;
    }
    case SDL_JOYAXISMOTION:
      e.type = EventType::JoyAxis;
      e.joy = stick_index(s.jaxis.which);
      e.axis = s.jaxis.axis;
      e.value = s.jaxis.value;
      // Motion from a stick that is not open is dropped.
      return e.joy >= 0;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      e.type = s.type == SDL_JOYBUTTONDOWN ? EventType::JoyButtonDown : EventType::JoyButtonUp;
      e.joy = stick_index(s.jbutton.which);
      e.button = s.jbutton.button;
      return e.joy >= 0;
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(s.cdevice.which);
      if (!c) return false;
      if (pad_index(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))) >= 0) {
        SDL_GameControllerClose(c);
        return false;
      }
      g_pads.push_back(c);
      e.type = EventType::PadAdded;
      e.joy = int(g_pads.size()) - 1;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      int i = pad_index(s.cdevice.which);
      if (i < 0) return false;
      SDL_GameControllerClose(g_pads[size_t(i)]);
      g_pads.erase(g_pads.begin() + i);
      e.type = EventType::PadRemoved;
      e.joy = i;
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      PadAxis a = from_sdl_axis(s.caxis.axis);
      e.type = EventType::PadAxis;
      e.joy = pad_index(s.caxis.which);
      e.axis = int(a);
      e.value = s.caxis.value;
      // Dropped when the controller is unknown or the axis has no PadAxis counterpart.
      return e.joy >= 0 && a != PadAxis::Count;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton b = from_sdl_button(s.cbutton.button);
      e.type = s.type == SDL_CONTROLLERBUTTONDOWN ? EventType::PadButtonDown : EventType::PadButtonUp;
      e.joy = pad_index(s.cbutton.which);
      e.button = uint8_t(b);
      return e.joy >= 0 && b != PadButton::Count;
    }
    default:
      return false;
  }
}

}  // namespace

namespace detail {

// Keeps the held-state queries (keys, buttons, pointer, focus) in step with each delivered event,
// whether scripted or from SDL. Real joysticks and pads are read live from SDL, so only the
// scripted virtual devices store their state here.
void apply_to_input(const Event& e) {
  State& st = state();
  Input& in = st.input;
  switch (e.type) {
    case EventType::KeyDown: in.keys[size_t(e.key)] = true; break;
    case EventType::KeyUp: in.keys[size_t(e.key)] = false; break;
    case EventType::MouseMove:
    case EventType::MouseDown:
    case EventType::MouseUp: {
      int w, h;
      display_frame_size(w, h);
      in.x = e.x;
      in.y = e.y;
      // The pointer counts as inside only within the frame. With a 640x480 frame, x = 640 is
      // already outside.
      in.inside = e.x >= 0 && e.y >= 0 && e.x < w && e.y < h;
      // Buttons are bits in a mask: a press sets the button's bit and a release clears it.
      if (e.type == EventType::MouseDown) in.buttons |= e.button;
      if (e.type == EventType::MouseUp) in.buttons &= uint8_t(~e.button);
      break;
    }
    case EventType::FocusGained: in.focus = true; break;
    case EventType::FocusLost:
      in.focus = false;
      // Keys and buttons held while focus goes away are never seen released.
      for (bool& k : in.keys) k = false;
      in.buttons = 0;
      break;
    case EventType::JoyAxis:
      // The virtual stick keeps 8 axes and 32 buttons, and out-of-range values are ignored.
      if (st.virtual_stick && e.axis >= 0 && e.axis < 8) st.stick.axes[e.axis] = e.value;
      break;
    case EventType::JoyButtonDown:
    case EventType::JoyButtonUp:
      if (st.virtual_stick && e.button < 32) st.stick.buttons[e.button] = e.type == EventType::JoyButtonDown;
      break;
    case EventType::PadAxis:
      if (st.virtual_pad && e.axis >= 0 && e.axis < int(PadAxis::Count)) st.pad.axes[e.axis] = e.value;
      break;
    case EventType::PadButtonDown:
    case EventType::PadButtonUp:
      if (st.virtual_pad && e.button < uint8_t(PadButton::Count))
        st.pad.buttons[e.button] = e.type == EventType::PadButtonDown;
      break;
    default: break;
  }
}

// Game controllers are left to gamepads_open(). The added events queued for these start-up devices
// are flushed so they do not show up as new arrivals.
void joysticks_open() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (gamepads_available() && SDL_IsGameController(i)) continue;
    if (SDL_Joystick* j = SDL_JoystickOpen(i)) g_sticks.push_back(j);
  }
  SDL_FlushEvent(SDL_JOYDEVICEADDED);
}

void gamepads_open() {
  if (!gamepads_available()) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) g_pads.push_back(c);
  SDL_FlushEvent(SDL_CONTROLLERDEVICEADDED);
}

// Closes every open controller and empties the list, so a later gamepads_open() starts again at
// number 0.
void gamepads_close() {
  for (SDL_GameController* c : g_pads) SDL_GameControllerClose(c);
  g_pads.clear();
}

void joysticks_close() {
  for (SDL_Joystick* j : g_sticks) SDL_JoystickClose(j);
  g_sticks.clear();
}

}  // namespace detail

// Returns one event per call, taking the first source that has one: queued script events, then a
// request from another instance to raise the window, then SDL's queue. The SDL loop discards
// events that mean nothing to the games until one translates or the queue is empty.
bool poll_event(Event& ev) {
  detail::State& st = detail::state();
  ev = Event{};
  if (!st.pending.empty()) {
    ev = st.pending.front();
    st.pending.pop_front();
    ev.scripted = true;
    if (ev.type == EventType::MouseMove) {
      // Script moves carry no motion: derive it from the last position.
      ev.dx = ev.x - st.input.x;
      ev.dy = ev.y - st.input.y;
    } else if (ev.type == EventType::MouseDown || ev.type == EventType::MouseUp) {
      // Scripted clicks always land where the pointer currently is, whatever position the script
      // gave.
      ev.x = st.input.x;
      ev.y = st.input.y;
    }
    detail::apply_to_input(ev);
    return true;
  }
  if (single_instance_raise_requested()) {
    display_raise();
    ev.type = EventType::Raise;
    return true;
  }
  // Headless, or before SDL video is up, only script events and raise requests are delivered.
  if (st.headless || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Event s;
  while (SDL_PollEvent(&s)) {
    // The overlay (menu bar, dialogs) sees events first and may keep input for
    // itself; quit and window events always reach the game too.
    if (Overlay* o = display_overlay()) {
      bool consumed = o->handle_event(s);
      if (consumed && s.type != SDL_QUIT && s.type != SDL_WINDOWEVENT) continue;
    }
    if (translate(s, ev)) {
      detail::apply_to_input(ev);
      return true;
    }
    // translate() may have filled fields before rejecting an event, so they are cleared before the
    // next one.
    ev = Event{};
  }
  return false;
}

// Out-of-range keys, including Count, read as not held.
bool key_down(Key k) { return size_t(k) < size_t(Key::Count) && detail::state().input.keys[size_t(k)]; }
uint8_t mouse_buttons() { return detail::state().input.buttons; }

bool pointer_position(int& x, int& y) {
  const detail::Input& in = detail::state().input;
  x = in.x;
  y = in.y;
  return in.inside;
}

bool has_focus() { return detail::state().input.focus; }

// A scripted joystick replaces all real ones: there is exactly one, at index 0. The same holds for
// gamepads below.
int joystick_count() {
  if (detail::state().virtual_stick) return 1;
  return int(g_sticks.size());
}

// An empty string means no device at that index. A real stick without a name reads as "Joystick".
std::string joystick_name(int index) {
  if (detail::state().virtual_stick) return index == 0 ? "Scripted joystick" : "";
  if (index < 0 || size_t(index) >= g_sticks.size()) return {};
  const char* n = SDL_JoystickName(g_sticks[size_t(index)]);
  return n ? n : "Joystick";
}

int joystick_axis(int index, int axis) {
  const detail::State& st = detail::state();
  if (st.virtual_stick) return index == 0 && axis >= 0 && axis < 8 ? st.stick.axes[axis] : 0;
  if (index < 0 || size_t(index) >= g_sticks.size()) return 0;
  return SDL_JoystickGetAxis(g_sticks[size_t(index)], axis);
}

bool joystick_button(int index, int button) {
  const detail::State& st = detail::state();
  if (st.virtual_stick) return index == 0 && button >= 0 && button < 32 && st.stick.buttons[button];
  if (index < 0 || size_t(index) >= g_sticks.size()) return false;
  return SDL_JoystickGetButton(g_sticks[size_t(index)], button) != 0;
}

// An unknown name gives the Count sentinel, which gamepad_button() treats as not pressed.
PadButton pad_button_from_name(const std::string& name) {
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    if (SDL_strcasecmp(name.c_str(), kPadButtonNames[i]) == 0) return PadButton(i);
  return PadButton::Count;
}

PadAxis pad_axis_from_name(const std::string& name) {
  for (size_t i = 0; i < size_t(PadAxis::Count); ++i)
    if (SDL_strcasecmp(name.c_str(), kPadAxisNames[i]) == 0) return PadAxis(i);
  return PadAxis::Count;
}

const char* pad_button_name(PadButton b) { return b < PadButton::Count ? kPadButtonNames[size_t(b)] : ""; }
const char* pad_axis_name(PadAxis a) { return a < PadAxis::Count ? kPadAxisNames[size_t(a)] : ""; }

int gamepad_count() {
  if (detail::state().virtual_pad) return 1;
  return int(g_pads.size());
}

std::string gamepad_name(int index) {
  if (detail::state().virtual_pad) return index == 0 ? "Scripted gamepad" : "";
  if (index < 0 || size_t(index) >= g_pads.size()) return {};
  const char* n = SDL_GameControllerName(g_pads[size_t(index)]);
  return n ? n : "Gamepad";
}

bool gamepad_button(int index, PadButton b) {
  if (b >= PadButton::Count) return false;
  const detail::State& st = detail::state();
  if (st.virtual_pad) return index == 0 && st.pad.buttons[size_t(b)];
  if (index < 0 || size_t(index) >= g_pads.size()) return false;
  return SDL_GameControllerGetButton(g_pads[size_t(index)], kSdlButtons[size_t(b)]) != 0;
}

int gamepad_axis(int index, PadAxis a) {
  if (a >= PadAxis::Count) return 0;
  const detail::State& st = detail::state();
  if (st.virtual_pad) return index == 0 ? st.pad.axes[size_t(a)] : 0;
  if (index < 0 || size_t(index) >= g_pads.size()) return 0;
  return SDL_GameControllerGetAxis(g_pads[size_t(index)], kSdlAxes[size_t(a)]);
}

// The flag is recorded even headless. SDL's relative mode is changed only when video is running.
void set_relative_mouse(bool on) {
  detail::state().input.relative = on;
  if (!detail::state().headless && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace platform
