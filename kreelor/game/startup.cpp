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
#include "kreelor/engine/sound.h"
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
int32_t introvariant = 0;

static void tracefields(platform::TraceLine& line) {
  line.add("bootstate", bootstate).add("nocharsets", nocharsets).add("mousexp", mousexp).add("mouseyp", mouseyp);
  line.add("noobjects", noobjects).add("noparts", noparts);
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
  addtask(introtype == 1 ? setfade : setintro);
}

// True on the first call of a boot state (the previous call was another state).
static bool firstcall(statefn self) {
  static statefn last = nullptr;
  const bool first = last != self;
  last = self;
  return first;
}

// ---- Intro ------------------------------------------------------------------------------

// The title picture's brightness steps: 128 per tick.
constexpr int32_t FADESTEP = 128;
static bool shattered = false;

static void introdone();

// The view of the intro's panel, then the window drawn with it.
static void showintro() {
  setcamwindow(fullwindow);
  setcamera(0);
  camera();
  setwindowon(fullwindow);
}

// The desktop becomes the picture on a panel that fills the screen, seen by
// camera 0 riding on it; the title picture waits behind it.
void setintro() {
  bootstate = 0;
  if (introvariant == NOINTRO) return introdone();
  if (!createdesktop()) return endtask();
  gamewindow = addwindow(WINSCALED);
  setgraphic(22);
  setsize(desktopxs, desktopys);
  setoutputoff();
  fullwindow = addwindow(WINVIEW);
  setsize(desktopxs, desktopys);
  setbackwindow(gamewindow);
  // The panel is 1280 x 960 units: at this distance, with the view scaled up
  // four times, its width is the window's, and the vertical scale stretches
  // its height to the window's. The distance leaves it room to come nearer.
  const int32_t xc = std::max(winxsize[fullwindow] / 2, 1), yc = std::max(winysize[fullwindow] / 2, 1);
  setscale(32, std::max(24 * xc / yc, 1));
  mainbright = 65536;
  setwindowon(gamewindow);
  addobject(screenmodel, 0, 0, std::max(4 * 640 * 256 / xc, 1));
  screenobject = currentobject;
  objwindow[screenobject] = fullwindow;
  setenergy(255);
  setpower(32);
  setdoublesided();
  camobj[0] = screenobject;
  camtrack[0] = -1;
  shattered = false;
  showintro();
  const int32_t pick = rand() & 1;
  const int32_t variant = introvariant == 1 || introvariant == 2 ? introvariant : pick + 1;
  if (variant == 1) {
    addsound(6, 0, 22050, 255);
    taskswitch(gameintro1);
  } else {
    addsound(10, 0, 22050, 255);
    taskswitch(gameintro2);
  }
}

// The panel shatters once; the shards tumble away.
void gameintro1() {
  if (!shattered && screenobject >= 0 && screenobject < noobjects) shatter(screenobject, 26000);
  shattered = true;
  showintro();
  if (noobjects == 0) taskswitch(fadebackground);
}

// The panel comes nearer while it starts to turn, then flies away spinning.
void gameintro2() {
  const int32_t o = screenobject;
  if (o >= 0 && o < noobjects) {
    if (tasktime < 256) addimpulse(o, 0, 0, 0, 0, 0, -0x4000);
    if (tasktime > 600) addimpulse(o, 0, 0, 0, 0, 0, 0x4000);
    if (tasktime > 1500) addimpulse(o, 0, 0, 0, 0, 0, 0x8000);
    addlocalangular(o, 96, 80, 0, 0, 0, 0x4000);
  }
  showintro();
  if (noobjects == 0) taskswitch(fadebackground);
}

// The hand-over to the game screens: the final display mode is known, so
// textures and fonts go into its pixel format, once. The intro's scaled
// pictures read set 4 in its file format, so this comes after them.
static void introdone() {
  removewindows(0);
  gamewindow = fullwindow = -1;
  freedesktop();
  if (lpDD && (lpDD->width != 640 || lpDD->height != 480 || lpDD->bits != 16)) setprimary(640, 480, 16);
  remaptextures();
  remapcharsets();
  remapmodels();  // loaded in the desktop's format
  bootstate = 2;
  taskswitch(bootscreen);
}

// The title picture behind the panel darkens to black.
void fadebackground() {
  mainbright = std::max(0, mainbright - FADESTEP * deltatime);
  setwindowon(gamewindow);
  showintro();
  if (mainbright == 0) introdone();
}

// Start-up left the desktop mode: the title picture fades in and out.
void setfade() {
  bootstate = 1;
  if (introvariant == NOINTRO) return introdone();
  gamewindow = addwindow(WINSCALED);
  setgraphic(22);
  setsize(640, 480);
  mainbright = 0;
  taskswitch(fadeone);
}

void fadeone() {
  mainbright = std::min(65536, mainbright + FADESTEP * deltatime);
  setwindowon(gamewindow);
  if (mainbright == 65536) taskswitch(fadetwo);
}

void fadetwo() {
  if (tasktime > 1024) mainbright = std::max(0, mainbright - FADESTEP * deltatime);
  setwindowon(gamewindow);
  if (mainbright == 0) introdone();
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
