// Window and frame presentation over SDL's renderer; headless keeps frames only.
#include "display.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "display_sdl.h"
#include "display_x11.h"
#include "host.h"
#include "internal.h"
#include "pixels.h"

namespace platform {
namespace {

// How full screen is shown: by SDL (the window manager obeys) or by laying the
// window over the display ourselves (X11 without such a manager).
enum class Cover { None, Sdl, Manual };

struct Display {
  bool open = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int tex_w = 0, tex_h = 0;
  Uint32 tex_format = 0;
  bool tex_stale = false;  // frames went straight to the window surface since the last upload
  bool software = false;   // SDL's software renderer: its target is the window surface
  int width = 640, height = 480;  // frame size
  int scale = 1;
  int requested_scale = 0;
  bool fullscreen = false;
  Cover cover = Cover::None;
  bool cursor_visible = true;
  std::vector<uint32_t> frame;  // last presented frame, 0x00RRGGBB
  // With a window the last frame is kept as it came (the visible part) and converted
  // into `frame` only when someone asks for it; headless it is converted at once.
  detail::FrameSource last;     // pixels == nullptr: a black frame
  std::vector<uint8_t> kept;
  uint32_t kept_palette[256] = {};
  bool frame_stale = false;
  Overlay* overlay = nullptr;
  SDL_Rect frame_rect{0, 0, 0, 0};
};

Display g;

int inset() { return (g.overlay && !g.fullscreen) ? g.overlay->top_inset() : 0; }

int window_display() {
  int i = g.window ? SDL_GetWindowDisplayIndex(g.window) : 0;
  return i < 0 ? 0 : i;
}

// The whole-number scale of a window: the one asked for, but never so large that
// the window outgrows its display (then it could not be centred on it).
int fit_scale(int w, int h) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(window_display(), &usable) != 0) return std::max(1, g.requested_scale);
  const int top = inset();
  int largest = 1;
  while (largest < 8 && w * (largest + 1) <= usable.w && h * (largest + 1) + top <= usable.h) ++largest;
  if (g.requested_scale > 0) return std::min(g.requested_scale, largest);
  int s = 1;
  while (w * (s + 1) <= usable.w * 9 / 10 && (h * (s + 1) + 40) <= usable.h * 9 / 10 && s < 4) ++s;
  return s;
}

void layout() {
  if (!g.window) {
    g.frame_rect = {0, 0, g.width, g.height};
    return;
  }
  int ww, wh;
  SDL_GetWindowSize(g.window, &ww, &wh);
  int top = inset();
  if (g.fullscreen) {
    int s = std::max(1, std::min(ww / g.width, wh / g.height));
    g.scale = s;
    g.frame_rect = {(ww - g.width * s) / 2, (wh - g.height * s) / 2, g.width * s, g.height * s};
  } else {
    g.frame_rect = {0, top, g.width * g.scale, g.height * g.scale};
  }
}

void enter_fullscreen() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(window_display(), &bounds) != 0) return;
  if (g.cover == Cover::None && x11::is_x11(g.window) && !x11::manager_takes_fullscreen(g.window)) {
    // Nobody would act on SDL's request: cover the display with the window itself.
    SDL_SetWindowBordered(g.window, SDL_FALSE);
    SDL_SetWindowSize(g.window, bounds.w, bounds.h);
    SDL_SetWindowPosition(g.window, bounds.x, bounds.y);
    x11::cover(g.window, bounds);
    g.cover = Cover::Manual;
  }
  if (g.cover == Cover::None) {
    SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    g.cover = Cover::Sdl;
    // A manager may announce full screen and still refuse it; then cover the display ourselves.
    if (x11::is_x11(g.window) && !x11::wait_for_geometry(g.window, bounds, 500)) {
      SDL_SetWindowFullscreen(g.window, 0);
      g.cover = Cover::None;
      SDL_SetWindowBordered(g.window, SDL_FALSE);
      SDL_SetWindowSize(g.window, bounds.w, bounds.h);
      SDL_SetWindowPosition(g.window, bounds.x, bounds.y);
      x11::cover(g.window, bounds);
      g.cover = Cover::Manual;
    }
  }
}

void leave_fullscreen() {
  if (g.cover == Cover::Sdl) SDL_SetWindowFullscreen(g.window, 0);
  if (g.cover == Cover::Manual) {
    x11::uncover(g.window);
    SDL_SetWindowBordered(g.window, SDL_TRUE);
  }
  g.cover = Cover::None;
}

void size_window() {
  if (!g.window) return;
  if (g.fullscreen) {
    enter_fullscreen();
  } else {
    leave_fullscreen();
    g.scale = fit_scale(g.width, g.height);
    SDL_SetWindowSize(g.window, g.width * g.scale, g.height * g.scale + inset());
    // Every size change keeps the window centred on its display.
    const int d = window_display();
    SDL_SetWindowPosition(g.window, SDL_WINDOWPOS_CENTERED_DISPLAY(d), SDL_WINDOWPOS_CENTERED_DISPLAY(d));
  }
  layout();
}

void reset_frame() {
  g.frame.assign(size_t(g.width) * g.height, 0);
  g.last = detail::FrameSource{};
  g.frame_stale = false;
}

// The texture format that takes the last frame with the least work. A 16-bit frame
// goes up as it is where the renderer draws such textures in hardware (the upload is
// half the bytes and the processor converts nothing). SDL's software renderer widens
// 16-bit textures more slowly than our converter does and rounds differently from the
// capture, so there every frame is converted by us to 0x00RRGGBB.
Uint32 wanted_format() {
  if (g.last.kind == detail::FrameSource::Kind::RGB16 && g.last.pixels) {
    const Uint32 f = g.last.fmt == PixelFormat::RGB555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(g.renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
      for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == f) return f;
  }
  return SDL_PIXELFORMAT_RGB888;
}

// Writes the last frame into the texture: converted, or copied when the texture has its format.
void upload() {
  void* px = nullptr;
  int pitch = 0;
  if (!g.texture || SDL_LockTexture(g.texture, nullptr, &px, &pitch) != 0) return;
  if (g.tex_format == SDL_PIXELFORMAT_RGB888)
    detail::convert_frame(g.last, static_cast<uint32_t*>(px), pitch / 4, g.width, g.height);
  else
    detail::copy_frame16(g.last, static_cast<uint8_t*>(px), pitch, g.width, g.height);
  SDL_UnlockTexture(g.texture);
  g.tex_stale = false;
}

// A texture of the frame's size and the wanted format; true when it had to be made anew.
bool ensure_texture() {
  const Uint32 f = wanted_format();
  if (g.texture && g.tex_w == g.width && g.tex_h == g.height && g.tex_format == f) return false;
  if (g.texture) SDL_DestroyTexture(g.texture);
  g.texture = SDL_CreateTexture(g.renderer, f, SDL_TEXTUREACCESS_STREAMING, g.width, g.height);
  if (g.texture) SDL_SetTextureBlendMode(g.texture, SDL_BLENDMODE_NONE);
  g.tex_w = g.width;
  g.tex_h = g.height;
  g.tex_format = f;
  return true;
}

// Shows the texture: black bars where the frame does not reach (no clear of the whole
// target under it), the frame, then the overlay.
void draw() {
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(g.renderer, &ow, &oh) != 0 || !g.texture) {
    SDL_RenderClear(g.renderer);
  } else {
    const SDL_Rect& f = g.frame_rect;
    const SDL_Rect bars[4] = {{0, 0, ow, f.y},
                              {0, f.y + f.h, ow, oh - (f.y + f.h)},
                              {0, f.y, f.x, f.h},
                              {f.x + f.w, f.y, ow - (f.x + f.w), f.h}};
    SDL_Rect fill[4];
    int n = 0;
    for (const SDL_Rect& b : bars)
      if (b.w > 0 && b.h > 0) fill[n++] = b;
    if (n) SDL_RenderFillRects(g.renderer, fill, n);
  }
  if (g.texture) SDL_RenderCopy(g.renderer, g.texture, nullptr, &g.frame_rect);
  if (g.overlay) g.overlay->render(g.renderer);
  SDL_RenderPresent(g.renderer);
}

// With SDL's software renderer the renderer draws into the window surface, so a frame
// shown at one window pixel per frame pixel is converted straight into that surface
// (black only outside the frame) and the texture and the copy out of it are skipped.
// The overlay still draws over it through the renderer, and SDL_RenderPresent shows
// the surface. False when the surface cannot take the frame that way.
bool draw_direct() {
  if (!g.software) return false;
  const SDL_Rect& f = g.frame_rect;
  if (f.w != g.width || f.h != g.height || f.x < 0 || f.y < 0) return false;
  SDL_Surface* surf = SDL_GetWindowSurface(g.window);
  if (!surf || !surf->pixels || SDL_MUSTLOCK(surf) || surf->format->format != SDL_PIXELFORMAT_RGB888 ||
      surf->pitch % 4 != 0 || f.x + f.w > surf->w || f.y + f.h > surf->h)
    return false;
  const SDL_Rect bars[4] = {{0, 0, surf->w, f.y},
                            {0, f.y + f.h, surf->w, surf->h - (f.y + f.h)},
                            {0, f.y, f.x, f.h},
                            {f.x + f.w, f.y, surf->w - (f.x + f.w), f.h}};
  SDL_Rect fill[4];
  int n = 0;
  for (const SDL_Rect& b : bars)
    if (b.w > 0 && b.h > 0) fill[n++] = b;
  if (n) SDL_FillRects(surf, fill, n, 0);
  const int pitch = surf->pitch / 4;
  uint32_t* dst = static_cast<uint32_t*>(surf->pixels) + size_t(f.y) * pitch + f.x;
  detail::convert_frame(g.last, dst, pitch, g.width, g.height);
  g.tex_stale = true;
  if (g.overlay) g.overlay->render(g.renderer);
  SDL_RenderPresent(g.renderer);
  return true;
}

void render() {
  if (!g.renderer) return;
  layout();
  if (draw_direct()) return;
  if (ensure_texture() || g.tex_stale) upload();
  draw();
}

// Keeps the visible part of a frame the window shows (its caller may draw over it
// before anyone asks for the pixels).
void keep(const detail::FrameSource& s) {
  const detail::Placement p = detail::place(s, g.width, g.height);
  g.last = s;
  if (p.empty()) {
    g.last.pixels = nullptr;
  } else {
    const int bpp = s.bytes_per_pixel();
    const size_t row = size_t(p.x1 - p.x0) * bpp;
    g.kept.resize(row * (p.y1 - p.y0));
    const uint8_t* src = s.pixels + size_t(p.y0 - s.dst_y) * s.pitch + size_t(p.x0 - s.dst_x) * bpp;
    for (int y = p.y0; y < p.y1; ++y, src += s.pitch) std::memcpy(&g.kept[row * (y - p.y0)], src, row);
    g.last.pixels = g.kept.data();
    g.last.pitch = int(row);
    g.last.w = p.x1 - p.x0;
    g.last.h = p.y1 - p.y0;
    g.last.dst_x = p.x0;
    g.last.dst_y = p.y0;
  }
  if (s.kind == detail::FrameSource::Kind::Indexed && s.palette) {
    std::memcpy(g.kept_palette, s.palette, sizeof g.kept_palette);
    g.last.palette = g.kept_palette;
  }
}

void present(const detail::FrameSource& s) {
  if (g.frame.size() != size_t(g.width) * g.height) reset_frame();
  if (!g.renderer) {
    // Headless: every frame goes through the converter into the captured frame.
    g.last = detail::FrameSource{};
    detail::convert_frame(s, g.frame.data(), g.width, g.width, g.height);
    g.frame_stale = false;
    return;
  }
  keep(s);
  g.frame_stale = true;
  layout();
  if (draw_direct()) return;
  ensure_texture();
  upload();
  draw();
}

}  // namespace

namespace detail {

bool window_to_frame(int wx, int wy, int& fx, int& fy) {
  if (!g.window) {
    fx = wx;
    fy = wy;
  } else {
    int s = std::max(1, g.scale);
    int dx = wx - g.frame_rect.x, dy = wy - g.frame_rect.y;
    // Floor division so points left of or above the frame stay negative.
    fx = dx >= 0 ? dx / s : -((-dx + s - 1) / s);
    fy = dy >= 0 ? dy / s : -((-dy + s - 1) / s);
  }
  return fx >= 0 && fy >= 0 && fx < g.width && fy < g.height;
}

void display_handle_window_event(int ev) {
  if (ev == SDL_WINDOWEVENT_EXPOSED || ev == SDL_WINDOWEVENT_SIZE_CHANGED || ev == SDL_WINDOWEVENT_RESIZED) render();
}

}  // namespace detail

bool display_open(const DisplayConfig& cfg, std::string& error) {
  display_close();
  g.width = std::max(1, cfg.width);
  g.height = std::max(1, cfg.height);
  g.fullscreen = cfg.fullscreen;
  g.requested_scale = cfg.scale > 0 ? cfg.scale : options().scale;
  reset_frame();
  if (headless()) {
    g.open = true;
    layout();
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    error = "no display available; run with --headless";
    return false;
  }
  g.scale = fit_scale(g.width, g.height);
  Uint32 flags = SDL_WINDOW_SHOWN | (cfg.resizable ? SDL_WINDOW_RESIZABLE : 0);
  g.window = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g.width * g.scale,
                              g.height * g.scale, flags);
  if (!g.window) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
    return false;
  }
  g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!g.renderer) g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
  if (!g.renderer) {
    error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    display_close();
    return false;
  }
  SDL_RendererInfo info;
  g.software = SDL_GetRendererInfo(g.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  g.open = true;
  size_window();
  render();
  return true;
}

void display_close() {
  g.cover = Cover::None;
  if (g.texture) SDL_DestroyTexture(g.texture);
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  if (g.window) SDL_DestroyWindow(g.window);
  g.texture = nullptr;
  g.tex_format = 0;
  g.tex_stale = false;
  g.software = false;
  g.renderer = nullptr;
  g.window = nullptr;
  g.open = false;
}

bool display_is_open() { return g.open; }

void display_set_mode(int width, int height, bool fullscreen) {
  bool resized = width != g.width || height != g.height;
  g.width = std::max(1, width);
  g.height = std::max(1, height);
  g.fullscreen = fullscreen;
  if (resized) reset_frame();
  size_window();
  render();
}

bool display_fullscreen() { return g.fullscreen; }

void display_set_scale(int scale) {
  g.requested_scale = std::clamp(scale, 0, 8);
  if (g.window && !g.fullscreen) {
    size_window();
    render();
  }
}

int display_requested_scale() { return g.requested_scale; }

void display_set_title(const std::string& title) {
  if (g.window) SDL_SetWindowTitle(g.window, title.c_str());
}

void display_raise() {
  if (!g.window) return;
  if (SDL_GetWindowFlags(g.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(g.window);
  SDL_RaiseWindow(g.window);
}

void display_set_icon(const uint32_t* argb, int w, int h) {
  if (!g.window || !argb) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32, w * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(g.window, s);
  SDL_FreeSurface(s);
}

void display_present_indexed(const uint8_t* pixels, int w, int h, int pitch, const uint32_t palette[256],
                             int dst_x, int dst_y) {
  detail::FrameSource s;
  s.kind = detail::FrameSource::Kind::Indexed;
  s.pixels = pixels;
  s.w = w, s.h = h, s.pitch = pitch, s.dst_x = dst_x, s.dst_y = dst_y;
  s.palette = palette;
  if (!palette) s.pixels = nullptr;
  present(s);
}

void display_present_rgb16(const uint16_t* pixels, int w, int h, int pitch_bytes, PixelFormat fmt, int dst_x,
                           int dst_y) {
  detail::FrameSource s;
  s.kind = detail::FrameSource::Kind::RGB16;
  s.pixels = reinterpret_cast<const uint8_t*>(pixels);
  s.w = w, s.h = h, s.pitch = pitch_bytes, s.dst_x = dst_x, s.dst_y = dst_y;
  s.fmt = fmt;
  present(s);
}

void display_present_rgb32(const uint32_t* pixels, int w, int h, int pitch_bytes, uint32_t rmask, uint32_t gmask,
                           uint32_t bmask, int dst_x, int dst_y) {
  detail::FrameSource s;
  s.kind = detail::FrameSource::Kind::RGB32;
  s.pixels = reinterpret_cast<const uint8_t*>(pixels);
  s.w = w, s.h = h, s.pitch = pitch_bytes, s.dst_x = dst_x, s.dst_y = dst_y;
  s.rmask = rmask, s.gmask = gmask, s.bmask = bmask;
  if (!rmask || !gmask || !bmask) s.pixels = nullptr;
  present(s);
}

void display_refresh() { render(); }

void display_frame_size(int& w, int& h) {
  w = g.width;
  h = g.height;
}

const std::vector<uint32_t>& display_last_frame(int& w, int& h) {
  w = g.width;
  h = g.height;
  if (g.frame.size() != size_t(g.width) * g.height) reset_frame();
  if (g.frame_stale) {
    detail::convert_frame(g.last, g.frame.data(), g.width, g.width, g.height);
    g.frame_stale = false;
  }
  return g.frame;
}

void cursor_show(bool visible) {
  g.cursor_visible = visible;
  if (g.window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool cursor_visible() { return g.cursor_visible; }

void cursor_confine(const Rect* r) {
  if (!g.window) return;
  if (!r) {
    SDL_SetWindowMouseRect(g.window, nullptr);
    return;
  }
  layout();
  int s = std::max(1, g.scale);
  SDL_Rect wr{g.frame_rect.x + r->left * s, g.frame_rect.y + r->top * s, (r->right - r->left) * s,
              (r->bottom - r->top) * s};
  SDL_SetWindowMouseRect(g.window, &wr);
}

void cursor_warp(int x, int y) {
  detail::Input& in = detail::state().input;
  in.x = x;
  in.y = y;
  in.inside = x >= 0 && y >= 0 && x < g.width && y < g.height;
  if (!g.window) return;
  layout();
  int s = std::max(1, g.scale);
  SDL_WarpMouseInWindow(g.window, g.frame_rect.x + x * s + s / 2, g.frame_rect.y + y * s + s / 2);
}

DesktopMode desktop_mode() {
  if (headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return {1024, 768, 32};
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {1024, 768, 32};
  int bits = SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : int(SDL_BITSPERPIXEL(m.format));
  return {m.w, m.h, bits};
}

void display_set_overlay(Overlay* overlay) {
  g.overlay = overlay;
  if (g.window && !g.fullscreen) size_window();
}

Overlay* display_overlay() { return g.overlay; }
SDL_Window* display_sdl_window() { return g.window; }
SDL_Renderer* display_sdl_renderer() { return g.renderer; }
SDL_Rect display_frame_rect() {
  layout();
  return g.frame_rect;
}
int display_scale() { return std::max(1, g.scale); }

}  // namespace platform
