// Full screen on X11 servers whose window manager does not take the standard
// full-screen request (no manager at all, twm, ...). SDL only asks the manager,
// so there the window would keep its size; instead the window is taken out of
// the manager's hands (override-redirect), laid over the whole display and given
// the keyboard. Every function is a no-op returning false off X11.
#pragma once
#include <SDL.h>

namespace platform::x11 {

// True when the window lives on an X11 display.
bool is_x11(SDL_Window* window);
// True when a running window manager advertises _NET_WM_STATE_FULLSCREEN.
bool manager_takes_fullscreen(SDL_Window* window);
// The window's real size and position on the root window, as the server has it.
bool real_geometry(SDL_Window* window, SDL_Rect& out);
// Waits (at most timeout_ms) until the server's geometry equals want.
bool wait_for_geometry(SDL_Window* window, const SDL_Rect& want, int timeout_ms);
// Covers `bounds` with the window, unmanaged, raised and with the input focus.
bool cover(SDL_Window* window, const SDL_Rect& bounds);
// Hands the window back to the window manager (if any) after cover().
bool uncover(SDL_Window* window);

}  // namespace platform::x11
