// X11 side of full screen: see display_x11.h.
#include "display_x11.h"

#ifdef PLATFORM_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::x11 {

#ifdef PLATFORM_HAVE_X11
namespace {

// Gets the raw X display and window behind an SDL window from SDL's window-manager info. It fails
// for a null window, for a non-X11 video backend, or when either handle is zero. Every public
// function below starts with it, so off X11 they return false without making any Xlib call.
bool handles(SDL_Window* window, Display*& dpy, Window& win) {
  if (!window) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo refuses a query whose version field has not been filled in, so this must
  // come first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  dpy = info.info.x11.display;
  win = info.info.x11.window;
  return dpy && win;
}

// One window id held in a WINDOW property, or None.
Window window_property(Display* dpy, Window on, Atom name) {
  // Reads exactly one 32-bit item of type WINDOW. A missing property, another type, or a count
  // other than one all give None.
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Window result = None;
  if (XGetWindowProperty(dpy, on, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    result = *reinterpret_cast<Window*>(data);
  // The buffer Xlib returned is freed even when the checks above rejected its contents.
  if (data) XFree(data);
  return result;
}

// Polls every 5 ms and checks once more when the time is up. With 1000 ms that is at most 201
// checks, and false means the window never became viewable.
bool wait_viewable(Display* dpy, Window win, int timeout_ms) {
  for (int waited = 0;; waited += 5) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable) return true;
    if (waited >= timeout_ms) return false;
    SDL_Delay(5);
  }
}

// A manager lets go of a withdrawn window by putting it back on the root window.
bool wait_on_root(Display* dpy, Window win, int timeout_ms) {
  for (int waited = 0;; waited += 5) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, win, &root, &parent, &children, &count)) {
      // XQueryTree allocates the child list. Only the parent matters here, so the list is freed at
      // once.
      if (children) XFree(children);
      if (parent == root) return true;
    }
    if (waited >= timeout_ms) return false;
    SDL_Delay(5);
  }
}

}  // namespace

bool is_x11(SDL_Window* window) {
  Display* dpy;
  Window win;
  return handles(window, dpy, win);
}

bool manager_takes_fullscreen(SDL_Window* window) {
  Display* dpy;
  Window win;
  if (!handles(window, dpy, win)) return false;
  Window root = DefaultRootWindow(dpy);
  // A live manager names a child window that names itself back.
  Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  // The root names the check window and that window must name itself. Otherwise a stale property
  // left by a manager that has exited would count as a live manager.
  Window wm = window_property(dpy, root, check);
  if (wm == None || window_property(dpy, wm, check) != wm) return false;
  Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", False);
  Atom fullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = false;
  // Reads up to 4096 atoms of _NET_SUPPORTED. The atom is only looked for within that part of the
  // list.
  if (XGetWindowProperty(dpy, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
  }
  if (data) XFree(data);
  return found;
}

// The attributes' x and y are relative to the parent, which may be a manager's frame. The position
// is therefore found by translating the window's origin to root coordinates.
bool real_geometry(SDL_Window* window, SDL_Rect& out) {
  Display* dpy;
  Window win;
  if (!handles(window, dpy, win)) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, win, &a)) return false;
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
  out = {rx, ry, a.width, a.height};
  return true;
}

// Polls every 10 ms for an exact match of position and size. It fails at once if the X handles can
// no longer be read.
bool wait_for_geometry(SDL_Window* window, const SDL_Rect& want, int timeout_ms) {
  for (int waited = 0;; waited += 10) {
    SDL_Rect r;
    if (!real_geometry(window, r)) return false;
    if (r.x == want.x && r.y == want.y && r.w == want.w && r.h == want.h) return true;
    if (waited >= timeout_ms) return false;
    SDL_Delay(10);
  }
}

bool cover(SDL_Window* window, const SDL_Rect& bounds) {
  Display* dpy;
  Window win;
  if (!handles(window, dpy, win)) return false;
  // Withdraw first: a manager only lets go of a window that is unmapped, and
  // override-redirect is read when the window is mapped again.
  XWithdrawWindow(dpy, win, DefaultScreen(dpy));
  XSync(dpy, False);
  // The result is not checked: after at most one second the override-redirect change and remap go
  // ahead anyway.
  wait_on_root(dpy, win, 1000);
  XSetWindowAttributes attrs;
  attrs.override_redirect = True;
  XChangeWindowAttributes(dpy, win, CWOverrideRedirect, &attrs);
  XMoveResizeWindow(dpy, win, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
  XMapRaised(dpy, win);
  XSync(dpy, False);
  // Unmanaged windows get no focus from anybody: take it, or keys go elsewhere.
  if (wait_viewable(dpy, win, 1000)) XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
  // The geometry is set again once the window has been mapped, and the sync pushes it to the
  // server before returning.
  XMoveResizeWindow(dpy, win, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
  XSync(dpy, False);
  return true;
}

// Unmaps, clears override-redirect and maps again. The flag is only read at map time, so the remap
// is what lets a manager take the window back. Focus is then taken as in cover().
bool uncover(SDL_Window* window) {
  Display* dpy;
  Window win;
  if (!handles(window, dpy, win)) return false;
  XUnmapWindow(dpy, win);
  XSync(dpy, False);
  XSetWindowAttributes attrs;
  attrs.override_redirect = False;
  XChangeWindowAttributes(dpy, win, CWOverrideRedirect, &attrs);
  XMapRaised(dpy, win);
  XSync(dpy, False);
  if (wait_viewable(dpy, win, 1000)) XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
  return true;
}

#else

// Without X11 support every entry point reports failure, so callers fall back to SDL's own full
// screen handling.
bool is_x11(SDL_Window*) { return false; }
bool manager_takes_fullscreen(SDL_Window*) { return false; }
bool real_geometry(SDL_Window*, SDL_Rect&) { return false; }
bool wait_for_geometry(SDL_Window*, const SDL_Rect&, int) { return false; }
bool cover(SDL_Window*, const SDL_Rect&) { return false; }
bool uncover(SDL_Window*) { return false; }

#endif

}  // namespace platform::x11
