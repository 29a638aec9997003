// Start-up and the boot sequence.
#include "kreelor/game/startup.h"

#include <algorithm>
#include <cstdio>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/sound.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/screen.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/control.h"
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
  const bool ship = playerobject >= 0 && playerobject < noobjects;
  line.add("score", score).add("lives", lives).add("missiles", missiles).add("sheetnumber", sheetnumber);
  line.add("fighternumber", fighternumber).add("levelflag", levelflag).add("enemycount", enemycount);
  line.add("playerdead", playerdead).add("gameover", gameover).add("dockflag", dockflag);
  line.add("weaponpower", weaponpower).add("energy", ship ? objenergy[playerobject] : 0);
}

// No game runs and no ship flies: the main loop keeps the attract camera going.
static bool attractstate() { return gameover == 1 && playerobject == -1; }

void startup() {
  initprint();
  initsqrt();
  initobjects();
  initwindows();
  enginehooks.checkmouse = checkmouse;
  char name[16];
  for (int i = 1; i <= 6; ++i) {
    std::snprintf(name, sizeof name, "kreel%d.chr", i);
    loadcharset(name);
  }
  setlevels();
  loadtext("kreel.tlb");
  loadhiscore();
  randomstart(overx, overy);
  score = showscore = 0;
  gameover = 1;
  playerobject = -1;
  setdefaultback(0, 0, 0);
  // The game's one light, from the upper left and in front of the viewer.
  // Corner normals point into the models (the winding the back-face test
  // draws), so the light is given as the direction its light travels.
  nolights = 0;
  addlight(6, 10, 8, 20);
  // The intro's camera and four that ride behind and above what they look at.
  nocameras = 0;
  addcamera(-1, -1, 0, 0, 0, 0);
  for (int k = 1; k <= 4; ++k) addcamera(-1, 0, 0, 0, -3500, -5000);
  enginehooks.camera = camera;
  enginehooks.attract = attractstate;
  enginehooks.control = control;
  enginehooks.updateobjects = updateobjects;
  loadmodels();
  freehelp(helptext);
  helptext = loadhelp("kreel.txt");
  loadsettings();
  resetgamehook = resetgame;
  tracegame = tracefields;
}

// The permanent tasks in the order they run each frame, the intro last.
void registertasks() {
  addtask(control);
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

// The attract view until a ship flies: camera 4's place, 3500 units above
// and 5000 behind the view point, looking forward and down.
void attractview() {
  setcamera(4);
  setcamwindow(mainwindow);
  setcurrent(mainwindow);
  viewxp = viewyp = viewzp = 0;
  cameraxpos = 0, cameraypos = -3500, camerazpos = -5000;
  viewax = 4500, vieway = 0, viewaz = 0;
  setsystem();
  scalesystem();
  if (nocameras > 4) camobj[4] = camtrack[4] = -1;
}

// The game screens: the dashboard in its attract look, then the game task.
void bootscreen() {
  bootstate = 2;
  removewindows(0);
  clearback(0);
  setup();
  setvalue(liveswindow, 4);
  setvalue(shieldwindow + 1, 255);
  setvalue(missilewindow + 1, 4);
  attractview();
  windowson();
  mousexp = 320, mouseyp = 240;
  // Both pages: the gaps between the windows must not keep the intro's picture.
  redrawwindows();
  taskswitch(gamemain);
}

// Left Ctrl fires (control reads it), Space drops a smart bomb; with the
// mouse or the joystick selected their second button does too.
static bool bombpressed() {
  bool pressed = bouncekey(KEYSPACE) != 0;
  if (controltype == CONTROLMOUSE && (mousebounce & mousebutton2)) pressed = true;
  if (controltype == CONTROLJOYSTICK && (joystickbounce & 2)) pressed = true;
  return pressed;
}

static void dropbomb() {
  bombflag = 1;
  missiles -= 1;
  addrlight(0, 0, 0, 40, playerobject);
  bombrlight = currentpart;
  addglight(0, 0, 0, 40, playerobject);
  bombglight = currentpart;
  addsound(11, 0, 22050, 255);
  // Whatever the blast will destroy stops where it is and does no more harm.
  for (int32_t i = 0; i < noobjects; ++i) {
    if (!(objcollide[i] & COLENEMY) || objenergy[i] >= 1024) continue;
    objxposs[i] = objyposs[i] = objzposs[i] = 0;
    objxangs[i] = objyangs[i] = objzangs[i] = 0;
    objpower[i] = 0;
  }
}

static void printcentred(const char* text, int32_t x, int32_t y) {
  locate(x - getxlen(text) / 2, y);
  print("%a%s%a", text);
}

void gamemain() {
  const int MAINW = mainwindow;
  setcamera(4);
  setcamwindow(MAINW);
  setwindowon(MAINW);  // renders the 3D view
  if (sparkflag) {
    sparkflag = 0;
    setwindowon(sparkwindow);
  }
  if (gameover) {
    setvalue(liveswindow, 4);
    setvalue(shieldwindow + 1, 255);
    setvalue(missilewindow + 1, 4);
    setflashoff(shieldwindow + 1);
  }
  if (bouncekey(KEYESCAPE)) addtask(menu);  // the menu freezes this task while it is open
  int32_t d = (score - showscore) >> 3;
  if (d < 1) d = 1;
  if (showscore + d <= score) showscore += d;
  if (showscore > highscore) highscore = showscore;
  setvalue(MAINW + 2, showscore);
  setvalue(MAINW + 4, highscore);
  lockwindow(MAINW);
  windowxs = winxsize[MAINW], windowys = winysize[MAINW];
  if (gameover == 0 && levelflag == 0)
    levelmessage();
  else
    setfighter();
  if (gameover) {
    bannerstep(overx, overy, 320, 50);
    setcharset(1);
    locate(overx - 165, overy);
    print("%aGAME OVER%a");
    setcharset(2);
    locate(overx - 107, overy + 42);
    print("%aPress ESC for options%a");
    if (nocameras > 4) camtrack[4] = camobj[4] = -1;
  }
  const bool bomb = bombpressed();
  if (!bombflag && missiles > 0 && gameover == 0 && playerdead == 0 && playerobject >= 0 && bomb) dropbomb();
  if (bombflag) bombcontrol();
  if (dockflag && gameover == 0) {
    setcharset(0);
    printmask = rmask;
    printcentred("DOCKING", 320, 25);
    if (!(time & 256)) {
      printmask = gmask;
      printcentred("DOCKING", 320, 25);
    }
    printmask = gmask;
  }
  unlockwindow(MAINW);
  wintype[MAINW] |= WINSEND1 | WINSEND2;
}

}  // namespace kreelor
