// Behaviour helpers of the game's objects.
#include "kreelor/game/control.h"

#include <algorithm>
#include <cstdlib>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/music.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/sound.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"

namespace kreelor {

// A nose that points down (positive y of the z axis) or a right wing that hangs
// down (positive y of the x axis) each get a torque proportional to the tilt
// and to the inertia about that axis. Torques follow the physics' convention:
// a negative torque about x lifts the nose, a positive torque about z lifts the
// right wing.
void levelobject(int32_t obj, int32_t k) {
  if (obj < 0 || obj >= noobjects) return;
  if (objzyp[obj] != 0) {
    int32_t d = (int32_t)((((int64_t)objixxp[obj] << k) * objzyp[obj]) >> 14);
    if (d == 0) d = objzyp[obj] > 0 ? 1 : -1;
    objxtor[obj] -= d;
  }
  if (objxyp[obj] != 0) {
    int32_t d = (int32_t)((((int64_t)objizzp[obj] << k) * objxyp[obj]) >> 14);
    if (d == 0) d = objxyp[obj] > 0 ? 1 : -1;
    objztor[obj] += d;
  }
}

// ---- Game state: lives, the fire button, the carrier, docking, the smart bomb ----------

static void glowpair(void (*glow)(int32_t, int32_t, int32_t, int32_t, int32_t), int32_t obj, int32_t x1, int32_t x2,
                     int32_t y, int32_t z, int32_t r) {
  glow(x1, y, z, r, obj);
  glow(x2, y, z, r, obj);
}

// The carrier's and the station's engines light up with their sound.
static void startengines(int32_t obj) {
  static const int32_t pitches[5] = {22000, 21950, 21900, 21850, 21800};
  for (int32_t p : pitches) addsound(9, 0, p, 255);
  glowpair(addglight, obj, -1690, 1580, -40, -2400, 600);
  glowpair(addblight, obj, -1690, 1580, -40, -2400, 300);
}

static bool firereleased() {
  if (releasekey(KEYLCONTROL) == 2) return true;
  if (controltype == CONTROLMOUSE && (mouserelease & mousebutton1) && !(mousepressed & mousebutton1)) return true;
  if (controltype == CONTROLJOYSTICK && joystickrelease && !(joystickbuttons & 1)) return true;
  return false;
}

void control() {
  if (gameover == 0 && playerdead == 1 && dockflag == 0) {
    lives -= 1;
    if (lives < 0) {
      gameover = 1;
      // The dashboard's count may still be running up to the final score.
      if (score > highscore) highscore = score;
      savehiscore();
    } else {
      setvalue(liveswindow, lives);
      setplayer();
      playerdead = 0;
    }
  } else {
    firestatus = firereleased() ? 1 : 0;
  }
  for (int32_t i = 0; i < noobjects; ++i) {
    objtime[i] += deltatime;
    if (objcontrol[i]) {
      currentobject = i;
      objcontrol[i](i);
    }
  }
}

// Turns every object towards t.
static void attackall(int32_t t) {
  for (int32_t i = 0; i < noobjects; ++i) objattack[i] = t;
}

static void followwith(int c, int32_t obj) {
  if (c < nocameras) camtrack[c] = obj, camobj[c] = -1;
}

void addplayer(int32_t obj) {
  const int32_t z = objzpos[obj] - viewzp;
  if (z < 3000 && objaiflags[obj] == 0) followwith(4, obj);
  if (z > 3000 && objaiflags[obj] == 0) {
    enemystart = 1;
    missiles = 4;
    objaiflags[obj] |= 1;
    fightertimer = 0;
    const int32_t before = noobjects;
    addobject(playermodel, viewxp, viewyp, objzpos[obj]);
    const int32_t ship = currentobject;
    if (noobjects > before) {
      objwindow[ship] = mainwindow;
      setcontrol(playercontrol);
      setenergy(256);
      setpower(16);
      setplayercollide();
      playerobject = ship;
      glowpair(addblight, ship, -126, 126, 0, -480, 220);
      glowpair(addglight, ship, -126, 126, 0, -480, 100);
      addturret(1, -280, 0, -200, 0);
      currentobject = ship;
      addturret(2, 280, 0, -200, 0);
      attackall(ship);
      if (nocameras > 0) camtrack[0] = ship, camobj[0] = -1;
    }
    currentobject = obj;
    addsound(10, 0, 22050, 255);
    addsound(10, 0, 22050, 255);
  }
  if (objaiflags[obj] < 2) {
    addimpulse(obj, 0, 0, 0, 0, 0, 0x100000);
    if (objzpos[obj] - viewzp > 5000) objaiflags[obj] = 2;
  } else if (objaiflags[obj] == 2) {
    startengines(obj);
    objaiflags[obj] = 3;
  } else if (objaiflags[obj] == 3) {
    addlocalimpulse(obj, 0, 0, 0, 0, 0, 0x1000000);
  }
  dragvelocity(obj, 8);
  if (objzpos[obj] - viewzp > 20000) {
    setdeleteobject(obj);
    sheetchange = 0;
  }
}

// The ship docks: full shield and smart bombs, a ship for the reserve, and it
// stops steering while the station carries it away.
static void dock(int32_t station, int32_t ship) {
  objenergy[ship] = 255;
  missiles = 4;
  setvalue(shieldwindow + 1, 255);
  setvalue(missilewindow + 1, missiles);
  setflashoff(shieldwindow + 1);
  lives += 1;
  objvalue[station] = 1;  // this station gave a ship
  objaiflags[station] = 2;
  objcontrol[station] = dockingdone;
  objcontrol[ship] = nullptr;
}

void docking(int32_t obj) {
  dockflag = 1;
  addimpulse(obj, 0, 0, 0, 0, 0, -0x2000000);
  addimpulse(obj, 0, 0, 0, objaiflags[obj] == 0 ? -0x800000 : 0x800000, 0, 0);
  if (objxpos[obj] > 2500) objaiflags[obj] = 0;
  if (objxpos[obj] < -2500) objaiflags[obj] = 1;
  if (objxpos[obj] < 2500 && (rand() & 15) == 0) objaiflags[obj] = 0;
  if (objxpos[obj] > -2500 && (rand() & 15) == 0) objaiflags[obj] = 1;
  dragvelocity(obj, 8);
  if (playerdead == 1) {
    objaiflags[obj] = 2;
    objcontrol[obj] = dockingdone;
    return;
  }
  if (objzpos[obj] - viewzp < 3000 && playerobject >= 0 && playerobject < noobjects) dock(obj, playerobject);
}

void dockingdone(int32_t obj) {
  followwith(4, obj);
  const int32_t ship = playerdead == 0 ? playerobject : -1;
  const bool alive = ship >= 0 && ship < noobjects;
  if (objaiflags[obj] == 2) {
    fademusic();
    startengines(obj);
    objaiflags[obj] = 3;
    // A ship that is not lined up with the dock is wrecked against it, and
    // the ship the docking gave goes with it, also when the ship already
    // struck the station's side in the frame it docked.
    if (alive && std::abs(objxpos[ship] - objxpos[obj]) > 600) {
      objenergy[ship] = 0;
      wasteobject(ship);
      lives -= 1;
    } else if (!alive && objvalue[obj] == 1) {
      lives -= 1;
    }
    objvalue[obj] = 0;
  } else if (objaiflags[obj] == 3) {
    addlocalimpulse(obj, 0, 0, 0, 0, 0, 0x1000000);
  }
  const int32_t held = playerdead == 0 ? playerobject : -1;
  if (held >= 0 && held < noobjects) {
    objxpos[held] = objxps[held] = objxpos[obj];
    objzpos[held] = objzps[held] = objzpos[obj] - 1700;
    objxposs[held] = objxposs[obj], objyposs[held] = objyposs[obj], objzposs[held] = objzposs[obj];
    levelobject(held, 3);
    dragangular(held, 6);
  }
  if (objzpos[obj] - viewzp > 20000) {
    setdeleteobject(obj);
    if (held >= 0 && held < noobjects) {
      setdeleteobject(held);
      playerobject = -1;
    }
    typetimer = 65536;
    playerdead = 1;
    dockflag = 0;
    sheetchange = 0;
  }
}

void bombcontrol() {
  const bool red = bombrlight >= 0 && bombrlight < noparts, green = bombglight >= 0 && bombglight < noparts;
  if (red && partradius[bombrlight] < 16384) partradius[bombrlight] = std::min(16384, partradius[bombrlight] + 1024);
  if (green && partradius[bombglight] < 8192) partradius[bombglight] = std::min(8192, partradius[bombglight] + 512);
  // Glows lost with the ship end the bomb as well.
  const bool done = (!red || partradius[bombrlight] >= 16384) && (!green || partradius[bombglight] >= 8192);
  if (!done) return;
  if (red) deletepart(bombrlight);
  if (bombglight >= 0 && bombglight < noparts) deletepart(bombglight);
  bombrlight = bombglight = -1;
  bombflag = 0;
  for (int32_t i = 0; i < noobjects; ++i) {
    if (!(objcollide[i] & COLENEMY) || (objflags[i] & OBJDELETE)) continue;
    objenergy[i] -= 1024;
    if (objenergy[i] > 0) continue;
    explosion(objxpos[i], objypos[i], objzpos[i]);
    for (int k = 0; k < 3; ++k)
      addexplode2(objxpos[i], objypos[i], objzpos[i], 0, i);
    addsound(5 + (rand() & 3), 0, 13858 + (rand() & 8191), 240);
    setdeleteobject(i);
  }
}

}  // namespace kreelor
