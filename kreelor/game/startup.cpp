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
#include "kreelor/game/control.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/options.h"
#include "kreelor/game/models.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"
#include "platform/display.h"
#include "platform/trace.h"

namespace kreelor {

char* helptext = nullptr;
int32_t bootstate = 0;
int32_t introvariant = 0;
int32_t paused = 0;
static bool playing = false;  // a game ran in the last frame of the game task

static void tracefields(platform::TraceLine& line) {
  line.add("bootstate", bootstate).add("nocharsets", nocharsets).add("mousexp", mousexp).add("mouseyp", mouseyp);
  line.add("noobjects", noobjects).add("noparts", noparts);
  const bool ship = playerobject >= 0 && playerobject < noobjects;
  line.add("score", score).add("lives", lives).add("missiles", missiles).add("sheetnumber", sheetnumber);
  line.add("fighternumber", fighternumber).add("levelflag", levelflag).add("enemycount", enemycount);
  line.add("playerdead", playerdead).add("gameover", gameover).add("dockflag", dockflag);
  line.add("weaponpower", weaponpower).add("energy", ship ? objenergy[playerobject] : 0);
  line.add("shipx", ship ? objxps[playerobject] : 0).add("paused", paused).add("fullscreen", fullscreenmode ? 1 : 0).add("menuscreen", menuscreen);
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
  enginehooks.objectdeleted = repaircameras;
  enginehooks.attract = attractstate;
  enginehooks.closing = closegame;
  loadmodels();
  freehelp(helptext);
  helptext = loadhelp("kreel.txt");
  loadsettings();
  loadportsettings();
  if (fullscreenmode && lpDD) platform::display_set_mode(lpDD->width, lpDD->height, true);
  fullscreenchanged = saveportsettings;
  loadtopten();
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
  addtask(introtype == 1 ? setfade : setintro);
}

// ---- Intro ------------------------------------------------------------------------------

// The title picture's brightness steps: 128 per tick.
constexpr int32_t FADESTEP = 128;
static bool shattered = false;

static void introdone();

// Any key, click or gamepad button ends the intro at once: what it left in the
// object table goes, and the hand-over runs as at its end.
static bool introskipped() {
  if (!anypress) return false;
  anypress = 0;
  while (noobjects > 0) deleteobject(noobjects - 1);
  if (nocameras > 0) camobj[0] = camtrack[0] = -1;
  mainbright = 0;
  introdone();
  return true;
}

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
  anypress = 0;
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
  if (introskipped()) return;
  if (!shattered && screenobject >= 0 && screenobject < noobjects) shatter(screenobject, 26000);
  shattered = true;
  showintro();
  if (noobjects == 0) taskswitch(fadebackground);
}

// The panel comes nearer while it starts to turn, then flies away spinning.
void gameintro2() {
  if (introskipped()) return;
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
  if (introskipped()) return;
  mainbright = std::max(0, mainbright - FADESTEP * deltatime);
  setwindowon(gamewindow);
  showintro();
  if (mainbright == 0) introdone();
}

// Start-up left the desktop mode: the title picture fades in and out.
void setfade() {
  bootstate = 1;
  anypress = 0;
  if (introvariant == NOINTRO) return introdone();
  gamewindow = addwindow(WINSCALED);
  setgraphic(22);
  setsize(640, 480);
  mainbright = 0;
  taskswitch(fadeone);
}

void fadeone() {
  if (introskipped()) return;
  mainbright = std::min(65536, mainbright + FADESTEP * deltatime);
  setwindowon(gamewindow);
  if (mainbright == 65536) taskswitch(fadetwo);
}

void fadetwo() {
  if (introskipped()) return;
  if (tasktime > 1024) mainbright = std::max(0, mainbright - FADESTEP * deltatime);
  setwindowon(gamewindow);
  if (mainbright == 0) introdone();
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
  if (menuscreen != 7) padmenu = 0;
  // A game that has just ended with a score for the top ten asks for a name
  // (not the demo pilot's: its games are not the player's).
  if (playing && gameover) {
    playing = false;
    if (!enginehooks.autoinput && toptenplace(score) >= 0) startnameentry();
  }
  playing = gameover == 0;
  if (menuscreen == 6) {
    // The top ten after a name entry: its Return takes Escape.
  } else if (bouncekey(KEYESCAPE)) {
    addtask(menu);  // the menu freezes this task while it is open
  } else if (menuscreen == 7) {
    // The name entry takes the keys.
  } else if (bouncekey(KEYP) || (padbounce & PADBACK) || (!inputfocus && gameover == 0)) {
    paused = 1;
    addtask(pausescreen);
  }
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

// ---- Pause ---------------------------------------------------------------------------------

// The view as it stands with "PAUSED" over it, drawn once: every other task is
// frozen, and restoretasks keeps the paused time out of the next frame's step.
void pausescreen() {
  static bool drawn = false;
  padmenu = 1;
  if (!drawn) {
    drawn = true;
    suspendtasks();
    const int MAINW = mainwindow;
    if (MAINW >= 0 && MAINW < nowindows) {
      setcamera(4);
      setcamwindow(MAINW);
      setwindowon(MAINW);
      lockwindow(MAINW);
      windowxs = winxsize[MAINW], windowys = winysize[MAINW];
      if (screen1) {
        setcharset(1);
        printcentred("PAUSED", winxsize[MAINW] / 2, 60);
        setcharset(2);
        printcentred("Press P to play on", winxsize[MAINW] / 2, 110);
      }
      unlockwindow(MAINW);
      wintype[MAINW] |= WINSEND1 | WINSEND2;
    }
    return;
  }
  if (bouncekey(KEYP) || bouncekey(KEYESCAPE) || (padbounce & PADBACK)) {
    drawn = false;
    paused = 0;
    endtask();  // the modal task's end unfreezes the others
  }
}

}  // namespace kreelor
