// Start-up and the boot sequence.
#include "kreelor/game/startup.h"

#include <algorithm>
#include <cstdio>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/screen.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/options.h"
#include "kreelor/game/models.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"
#include "platform/trace.h"

namespace kreelor {

char* helptext = nullptr;
int32_t bootstate = 0;

static void tracefields(platform::TraceLine& line) {
  line.add("bootstate", bootstate).add("nocharsets", nocharsets).add("mousexp", mousexp).add("mouseyp", mouseyp);
}

void startup() {
  initprint();
  initwindows();
  initsqrt();
  initobjects();
  enginehooks.checkmouse = checkmouse;
  // The game's one light, from the upper left and in front of the viewer.
  // Corner normals point into the models (the winding the back-face test
  // draws), so the light is given as the direction its light travels.
  addlight(6, 10, 8, 20);
  char name[16];
  for (int i = 1; i <= 6; ++i) {
    std::snprintf(name, sizeof name, "kreel%d.chr", i);
    loadcharset(name);
  }
  loadtext("kreel.tlb");
  loadhiscore();
  loadmodels();
  // The intro's camera and four that ride behind and above what they look at.
  nocameras = 0;
  addcamera(-1, -1, 0, 0, 0, 0);
  for (int k = 1; k <= 4; ++k) addcamera(-1, 0, 0, 0, -3500, -5000);
  enginehooks.camera = camera;
  freehelp(helptext);
  helptext = loadhelp("kreel.txt");
  loadsettings();
  tracegame = tracefields;
}

// The permanent tasks in the order they run each frame, the intro last.
void registertasks() {
  addtask(updateobjects);
  addtask(checkobjects);
  addtask(checkmodels);
  addtask(updateparticles);
  addtask(checkparts);
  addtask(introtype == 1 ? bootfade : bootdesktop);
}

// True on the first call of a boot state (the previous call was another state).
static bool firstcall(statefn self) {
  static statefn last = nullptr;
  const bool first = last != self;
  last = self;
  return first;
}

// After the desktop mode: the 640 x 480 x 16 screen the game plays on.
static void gamemode() {
  if (lpDD && (lpDD->width != 640 || lpDD->height != 480 || lpDD->bits != 16)) setprimary(640, 480, 16);
}

// The hand-over from the intro to the game screens: the final display mode is
// known, so textures and fonts go into its pixel format, once. The intro's
// scaled pictures read set 4 in its file format, so this comes after them.
static void handover() {
  gamemode();
  remaptextures();
  remapcharsets();
  remapmodels();  // loaded in the desktop's format
}

// The desktop picture breaks into tiles that fall away while it darkens.
void bootdesktop() {
  bootstate = 0;
  if (firstcall(bootdesktop) && !createdesktop()) {
    gamemode();
    return taskswitch(bootfade);
  }
  if (!desktop || !shadetab) return;
  const int32_t t = tasktime;
  const int level = 96 - t * 96 / 400;
  if (level <= 0) {
    freedesktop();
    gamemode();
    return taskswitch(bootfade);
  }
  clearback(0);
  lockback();
  if (!screen1) return unlockback();
  const int bytes = (int)cbits / 8, tile = 32;
  const uint32_t* shade = shadetab + level * 256;
  const int tilesx = (desktopxs + tile - 1) / tile, tilesy = (desktopys + tile - 1) / tile;
  for (int ty = 0; ty < tilesy; ++ty)
    for (int tx = 0; tx < tilesx; ++tx) {
      // Each tile gets its own push: sideways drift and a fall that starts from the bottom rows.
      uint32_t h = (uint32_t)(tx * 7919 + ty * 104729) * 2654435761u;
      const int32_t delay = (tilesy - ty) * 6 + (int32_t)(h >> 28);
      const int32_t run = t > delay ? t - delay : 0;
      const int32_t dx = (int32_t)((h >> 8) & 63) - 32;
      const int32_t ox = run * dx / 64, oy = run * run * (int32_t)(16 + ((h >> 16) & 15)) / 2048;
      for (int y = 0; y < tile; ++y) {
        const int sy = ty * tile + y, dy = sy + oy;
        if (sy >= desktopys || dy < 0 || dy >= screenys) continue;
        const uint8_t* src = desktop + ((size_t)sy * desktopxs + tx * tile) * 4;
        uint8_t* row = screen1 + (int64_t)dy * screenpitch;
        for (int x = 0; x < tile; ++x, src += 4) {
          const int sx = tx * tile + x, dxp = sx + ox;
          if (sx >= desktopxs || dxp < 0 || dxp >= screenxs) continue;
          const uint32_t b = shade[src[0]] >> bsize, g = shade[src[1]] >> gsize, r = shade[src[2]] >> rsize;
          const uint32_t v = (r << rshift) | (g << gshift) | (b << bshift);
          for (int k = 0; k < bytes; ++k) row[(size_t)dxp * bytes + k] = (uint8_t)(v >> (8 * k));
        }
      }
    }
  unlockback();
}

// The title picture fades in.
void bootfade() {
  bootstate = 1;
  if (firstcall(bootfade)) {
    removewindows(0);
    addwindow(WINSCALED);
    wingraph[0] = 22;
    setsize(640, 480);
    mainbright = 0;
  }
  mainbright = std::min(65536, mainbright + 256 * deltatime);
  setwindowon(0);
  if (mainbright >= 65536 && tasktime >= 300) {
    removewindows(0);
    handover();
    taskswitch(bootscreen);
  }
}

static int32_t helpwindow = -1;

// The attract view: the play camera's look, 3500 units above and 5000 behind
// the ship, pitched down by 4500 angle units, scaled for the view window.
static void bootview() {
  setcurrent(mainwindow);
  const int32_t s = sintable[4500], c = costable[4500];
  viewxp = viewyp = viewzp = 0;
  cameraxpos = 0, cameraypos = -3500, camerazpos = -5000;
  viewxxp = scrxratio, viewyxp = 0, viewzxp = 0;
  viewxyp = 0, viewyyp = (c * scryratio) >> 14, viewzyp = (-s * scryratio) >> 14;
  viewxzp = 0, viewyzp = s, viewzzp = c;
}

// A formation streaming past the player's ship while the help text scrolls.
constexpr int BOOTSHIPS = 9;
static int32_t bootships[BOOTSHIPS + 1];

static void bootscene() {
  noobjects = 0;
  addobject(playermodel, 0, 0, 1400);
  objwindow[currentobject] = mainwindow;
  bootships[0] = currentobject;
  static const int types[BOOTSHIPS] = {1, 6, 16, 8, 3, 11, 4, 13, 19};
  for (int k = 0; k < BOOTSHIPS; ++k) {
    addobject(fightermodel + types[k] - 1, (k % 3 - 1) * 1700, -200 + (k % 2) * 300, 5000 + k / 3 * 4200);
    objwindow[currentobject] = mainwindow;
    setangle(0, 32768, 0);
    bootships[k + 1] = currentobject;
  }
}

static void bootmove() {
  for (int k = 1; k <= BOOTSHIPS && bootships[k] < noobjects; ++k) {
    const int32_t i = bootships[k];
    objzpos[i] -= 9 * deltatime;
    if (objzpos[i] < -1500) objzpos[i] += 12600;
    objzps[i] = objzpos[i] - viewzp;
    currentobject = i;
    setangle(0, 32768 + (k & 1 ? 1 : -1) * (time & 16383) * 4, sintable[(time * 8 + k * 7000) & 65535] >> 2);
  }
  if (bootships[0] < noobjects) {
    currentobject = bootships[0];
    const int32_t x = sintable[(time * 6) & 65535] / 8;
    objxpos[currentobject] = objxps[currentobject] = x;
    setangle(0, 0, -sintable[(time * 6 + 16384) & 65535] / 3);
  }
}

void bootscreen() {
  bootstate = 2;
  if (firstcall(bootscreen)) {
    removewindows(0);
    clearback(0);
    setup();
    // The attract look: four ships, a full shield, four smart bombs.
    winvalue[liveswindow] = 4;
    winvalue[shieldwindow + 1] = 255;
    winvalue[missilewindow + 1] = 4;
    helpwindow = addwindow(WINPANEL | WINSYSMEM);
    setposition(60, 306);
    setsize(520, 110);
    bootview();
    bootscene();
    windowson();
    mousexp = 320, mouseyp = 240;
    mouseon();
    // Both pages: the gaps between the windows must not keep the intro's picture.
    redrawwindows();
  }
  const int MAINW = mainwindow, HELPW = helpwindow;
  // The view: the background and the scene, then the banners as the attract screen prints them.
  bootmove();
  setwindowon(MAINW);
  lockwindow(MAINW);
  windowxs = winxsize[MAINW], windowys = winysize[MAINW];
  setcharset(1);
  const char* title = "KREELOR";
  locate(320 - getxlen(title) / 2, 24);
  printmask = gmask;
  print("%a%s%a", title);
  printmask = bmask;
  locate(320 - getxlen(title) / 2, 24);
  print("%a%s%a", title);
  printmask = gmask;
  setcharset(2);
  const char* hint = "Press ESC for options";
  locate(320 - getxlen(hint) / 2, 76);
  if (time & 512) print("%a%s%a", hint);
  unlockwindow(MAINW);
  wintype[MAINW] |= 0x60;
  // The help text scrolls through its panel.
  clearwindow(HELPW, remapcolor(4, 18, 3));
  lockwindow(HELPW);
  windowxs = winxsize[HELPW], windowys = winysize[HELPW];
  setcharset(3);
  scrxscale = windowxs - 30;
  showtext(helptext, 8 - (tasktime / 6) % 1200);
  unlockwindow(HELPW);
  wintype[HELPW] |= 0x60;
  if (bouncekey(KEYESCAPE)) addtask(menu);  // the menu freezes this task while it is open
}

}  // namespace kreelor
