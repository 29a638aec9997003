// Behaviour of the game's objects.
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
#include "kreelor/game/models.h"
#include "kreelor/game/options.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"

namespace kreelor {

// A nose that points down (positive y of the z axis) or a right wing that hangs
// down (positive y of the x axis) each get a torque proportional to the tilt
// and to the inertia about that axis. Torques follow the physics' convention:
// a negative torque about x lifts the nose, a positive torque about z lifts the
// right wing.
void levelobject(int32_t obj, int32_t k) {
  // Tilt is read from two axis components: objzyp is the y part of the forward axis and objxyp the
  // y part of the side axis. Each torque is the inertia about that axis, shifted left by k, times
  // the tilt, over 16384. For example, objixxp 1000, k 3 and objzyp 1638 give (8000 * 1638) >> 14
  // = 799 taken off objxtor. The callers use k 1 to 3, so a larger k rights the object faster.
  if (obj < 0 || obj >= noobjects) return;
  if (objzyp[obj] != 0) {
    int32_t d = (int32_t)((((int64_t)objixxp[obj] << k) * objzyp[obj]) >> 14);
    // When the product rounds to zero, a unit torque of the tilt's sign is used instead. A slight
    // tilt, or an axis with zero inertia, is still pushed back rather than left standing.
    if (d == 0) d = objzyp[obj] > 0 ? 1 : -1;
    objxtor[obj] -= d;
  }
  // The same rule for roll, with the opposite sign, because a positive torque about z lifts the
  // right wing.
  if (objxyp[obj] != 0) {
    int32_t d = (int32_t)((((int64_t)objizzp[obj] << k) * objxyp[obj]) >> 14);
    if (d == 0) d = objxyp[obj] > 0 ? 1 : -1;
    objztor[obj] += d;
  }
}

// Turns the object about y until its forward axis has no sideways (x) part. The torque scales with
// objiyyp shifted by k, the same way levelobject scales its torques.
void headobject(int32_t obj, int32_t k) {
  if (obj < 0 || obj >= noobjects) return;
  // Sideways part of the forward axis; turned beyond a quarter turn it counts
  // whole, so the ship swings back the shorter way round.
  int32_t side = objzxp[obj];
  // When the forward axis points backwards (negative z part), the small sideways part would turn
  // the ship slowly or the long way round. The full 16384 of its sign is used instead. A ship
  // facing exactly backwards, with objzxp 0, counts as 16384 and still turns.
  if (objzzp[obj] < 0) side = side < 0 ? -16384 : 16384;
  // Facing straight ahead there is nothing to correct and no torque is added.
  if (side == 0) return;
  int32_t d = (int32_t)((((int64_t)objiyyp[obj] << k) * side) >> 14);
  if (d == 0) d = side > 0 ? 1 : -1;
  objytor[obj] += d;
}

// ---- Ships, weapons and contacts -------------------------------------------------

int32_t activegun = 0, firestatus = 0, keysteer = 0, enemykills = 0;

namespace {

// The contact damage every fighter gets from addfighter unless its case sets its own power.
constexpr int32_t ENEMYDAMAGE = 32;
// wasteobject breaks a killed object into a wreck only while fewer models than this exist; beyond
// that the object is just deleted.
constexpr int32_t MAXWRECKMODELS = 60;
// The corridor the player ship keeps to, and its steering limit.
constexpr int32_t CORRIDOR = 2400;
// Keyboard steering ramps up to this limit; every steering source is clamped to it.
constexpr int32_t MAXSTEER = 40960;

// Gun states in objaiflags.
enum : int32_t { GUNREADY = 0, GUNRECOIL = 1, GUNFIRED = 2, GUNRETURN = 3 };

// The contact sounds: a hit and, at a random pitch, an explosion.
void hitsound() { addsound(5 + (rand() & 3), 0, 22050, 240); }
// The pitch is random between 13858 and 22049, so repeated explosions do not sound the same.
void explodesound() { addsound(5 + (rand() & 3), 0, 13858 + (rand() & 8191), 240); }

// r(n): a whole number 0 .. n - 1 from the runtime generator.
int32_t rnd(int32_t n) { return (int32_t)(((int64_t)rand() * n) >> 15); }

// The game's x, y and z of an object: its place relative to the view point.
int32_t xof(int32_t o) { return objxps[o]; }
int32_t yof(int32_t o) { return objyps[o]; }
int32_t zof(int32_t o) { return objzps[o]; }

// Every routine that takes an object number or follows objattack, objroot or playerobject checks
// it with this first, since those may hold -1.
bool valid(int32_t o) { return o >= 0 && o < noobjects; }

// The world point of (x, y, z) in o's own frame.
void worldpoint(int32_t o, int32_t x, int32_t y, int32_t z, int32_t out[3]) {
  // Row r holds o's r-th axis (x, y, z) in world terms, as 1.14 fixed-point values.
  const int64_t ax[3][3] = {{objxxp[o], objxyp[o], objxzp[o]},
                            {objyxp[o], objyyp[o], objyzp[o]},
                            {objzxp[o], objzyp[o], objzzp[o]}};
  // The stored positions are relative to the view point, so the view point is added back to get
  // world coordinates.
  const int64_t base[3] = {(int64_t)objxps[o] + viewxp, (int64_t)objyps[o] + viewyp, (int64_t)objzps[o] + viewzp};
  for (int c = 0; c < 3; ++c) {
    // Each local coordinate is scaled by the matching axis, and the sum is shifted down by 14.
    // With an unrotated frame, x = 280 adds exactly 280 to the world x.
    const int64_t v = base[c] + ((x * ax[0][c] + y * ax[1][c] + z * ax[2][c]) >> 14);
    // The 64-bit sum is clamped so that a far offset cannot wrap when it is stored as int32.
    out[c] = (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
  }
}

// Gives a new shot the orientation of its gun or ship; addlaser then rebuilds the axes for the
// sideways and backward directions.
void copyaxes(int32_t to, int32_t from) {
  objxxp[to] = objxxp[from], objxyp[to] = objxyp[from], objxzp[to] = objxzp[from];
  objyxp[to] = objyxp[from], objyyp[to] = objyyp[from], objyzp[to] = objyzp[from];
  objzxp[to] = objzxp[from], objzyp[to] = objzyp[from], objzzp[to] = objzzp[from];
}

// Unit (1.14) horizontal direction from o to the point (x, z); false at the point itself.
bool flatdirection(int32_t o, int32_t x, int32_t z, int32_t& ux, int32_t& uz) {
  // Works in the view-relative coordinates of xof and zof, so x and z must be given in the same
  // frame. Height is ignored.
  const int64_t dx = (int64_t)x - xof(o), dz = (int64_t)z - zof(o);
  // Both parts are clamped to plus or minus 0x3FFFFFFF so that they fit the int32 arguments of
  // getlength.
  const int64_t len = getlength((int32_t)std::clamp<int64_t>(dx, -0x3FFFFFFF, 0x3FFFFFFF), 0,
                                (int32_t)std::clamp<int64_t>(dz, -0x3FFFFFFF, 0x3FFFFFFF));
  if (len <= 0) return false;
  // For example, dx 3000 and dz 4000 with a length of 5000 give ux 9830 and uz 13107.
  ux = (int32_t)(dx * 16384 / len), uz = (int32_t)(dz * 16384 / len);
  return true;
}

// Unit (1.14) direction from o to other.
void direction(int32_t o, int32_t other, int32_t u[3]) {
  const int64_t d[3] = {(int64_t)xof(other) - xof(o), (int64_t)yof(other) - yof(o), (int64_t)zof(other) - zof(o)};
  int64_t c[3];
  for (int k = 0; k < 3; ++k) c[k] = std::clamp<int64_t>(d[k], -0x3FFFFFFF, 0x3FFFFFFF);
  const int64_t len = getlength((int32_t)c[0], (int32_t)c[1], (int32_t)c[2]);
  // When both objects are at the same place, the length is 0 and the direction comes out as (0, 0,
  // 0) instead of dividing by zero.
  for (int k = 0; k < 3; ++k) u[k] = len > 0 ? (int32_t)(c[k] * 16384 / len) : 0;
}

// The direction to the target dotted with o's x axis (1.14), 0 without one.
int32_t targetside(int32_t o) {
  // Positive when the target lies on o's +x side, negative on its -x side. It is 0 when there is
  // no valid target or the two objects coincide.
  const int32_t t = objattack[o];
  if (!valid(t)) return 0;
  int32_t u[3];
  direction(o, t, u);
  return (int32_t)(((int64_t)u[0] * objxxp[o] + (int64_t)u[1] * objxyp[o] + (int64_t)u[2] * objxzp[o]) >> 14);
}

// The physics calls by name, for o.
void impulsez(int32_t o, int32_t v) { addimpulse(o, 0, 0, 0, 0, 0, v); }
void impulsex(int32_t o, int32_t v) { addimpulse(o, 0, 0, 0, v, 0, 0); }
void yawforce(int32_t o, int32_t f) { addlocalangular(o, 0, 0, 400, f, 0, 0); }
void rollforce(int32_t o, int32_t f) { addlocalangular(o, 400, 0, 0, 0, f, 0); }
void thrust(int32_t o, int32_t v) { addlocalimpulse(o, 0, 0, 0, 0, 0, v); }
void drags(int32_t o) {
  dragangular(o, 8);
  dragvelocity(o, 8);
}

// State uses bit 0 and mode uses bits 0 and 1 of the same objaiflags. setstate therefore also
// changes modeof, and setmode changes stateof. An object's routine must use only one of the two.
int32_t stateof(int32_t o) { return objaiflags[o] & 1; }
void setstate(int32_t o, int32_t s) { objaiflags[o] = (objaiflags[o] & ~1) | (s & 1); }
int32_t modeof(int32_t o) { return objaiflags[o] & 3; }
void setmode(int32_t o, int32_t m) { objaiflags[o] = (objaiflags[o] & ~3) | (m & 3); }

// The avoidance vector that checkcollisions leaves for getdestination.
int32_t avoidx = 0, avoidz = 0, avoidcount = 0;

// The wall of type 12: rows of blue glows and green flashes along its top and bottom edges.
void lightwall(int32_t o) {
  // Lights follow the wall's box: one column of lights about every 160 units of width, with 2 to
  // 24 steps. A 2000-unit wall gets 2000 / 160 = 12 steps, so 13 columns about 166 units apart.
  const int32_t x0 = objminx[o], x1 = objmaxx[o], y0 = objminy[o], y1 = objmaxy[o];
  const int32_t span = std::max(x1 - x0, 1), rows = std::clamp(span / 160, 2, 24);
  for (int32_t k = 0; k <= rows; ++k) {
    const int32_t x = x0 + (int32_t)((int64_t)span * k / rows);
    addblight(x, y0, 0, 160, o);
    addblight(x, y1, 0, 160, o);
    // Only every other column (odd k) also gets a green flash on both edges.
    if (k & 1) {
      addgflash(x, y0, 0, 120, o);
      addgflash(x, y1, 0, 120, o);
    }
  }
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------

void addfighter(int32_t type, int32_t x, int32_t y, int32_t z) {
  // Fighters only appear once a player ship exists, because most of them are set to attack it.
  if (playerobject == -1) return;
  // The station is asked for by the number playermodel + 2 and is handled as case 0 below. Any
  // other type outside 1 to 24 is ignored.
  const bool station = type == playermodel + 2;
  if (!station && (type < 1 || type > 24)) return;
  const int32_t model = station ? playermodel + 1 : fightermodel + type - 1;
  const int32_t before = noobjects;
  addobject(model, viewxp + x, viewyp + y, viewzp + z);
  // addobject can refuse when the object table is full; the unchanged count shows this, and
  // nothing else is set up.
  if (noobjects == before) return;
  const int32_t o = currentobject;
  objwindow[o] = mainwindow;
  setenemy();
  setenergy(1);
  setpower(ENEMYDAMAGE);
  // Type 5 moves at no more than 192 of the physics scale, whatever the game's performance
  // setting.
  setperform(type == 5 ? std::min(performance, 192) : performance);
  setattack(playerobject);
  // A half turn (32768 of 65536) about y, so the fighter faces back towards the player.
  auto facing = [] { setangle(0, 32768, 0); };
  switch (station ? 0 : type) {
    case 0:  // the docking station
      // The station drops its enemy bit. Smart bombs and the autopilot's enemy checks then pass it
      // by.
      objcollide[o] &= ~COLENEMY;
      setcontrol(docking);
      setenergy(100000);
      setpower(100000);
      setnoresponse();
      setrange(-580, 580);
      setangle(-256, 256, 256);
      addrlight(-1690, -40, -2400, 700, o);
      addrlight(1580, -40, -2400, 700, o);
      break;
    case 1:
      setcontrol(swarmattack), setenergy(16), facing();
      addrlight(0, 0, -440, 400, o), addglight(0, 0, -440, 200, o), addbflash(0, 0, -440, 60, o);
      break;
    case 2:
      setcontrol(guidedmissile), setenergy(8), facing();
      addblight(0, 0, -500, 300, o), addglight(0, 0, -500, 300, o);
      break;
    case 3:
      setcontrol(accelerate), setenergy(64), facing(), setnoresponse();
      addblight(0, 0, 0, 500, o), addrlight(0, 0, 0, 500, o), addgflash(0, 0, 0, 300, o);
      break;
    case 4:
      setcontrol(leftright), setenergy(16), facing();
      // Each left-right fighter starts its swing in a random direction.
      setstate(o, rand() & 1);
      addblight(0, 0, 0, 500, o), addgflash(0, 0, 0, 300, o);
      break;
    case 5:
      setcontrol(spinfast), setenergy(10000000), setpower(256);
      addbflash(0, 0, 0, 500, o), addglight(0, 0, 0, 500, o);
      break;
    case 6:
      setcontrol(waitaccelerate), setenergy(24), facing();
      addrlight(-243, 0, -420, 300, o), addglight(-243, 0, -420, 300, o);
      addrlight(243, 0, -420, 300, o), addglight(243, 0, -420, 300, o);
      break;
    case 7:
      setcontrol(waitattack), setenergy(24), facing();
      // waitattack counts this down, so it cruises for 192 to 447 ticks before its dash.
      objcount[o] = (rand() & 255) + 192;
      addglight(0, 0, 0, 300, o), addrflash(0, 0, 0, 300, o);
      break;
    case 8:
      setcontrol(flybyattack), setenergy(24), facing();
      addglight(-174, 0, 440, 300, o), addblight(-174, 0, 440, 300, o);
      addglight(174, 0, 440, 300, o), addblight(174, 0, 440, 300, o);
      break;
    case 9:
      setcontrol(guidedmissile), setenergy(24), facing();
      addblight(0, 0, -500, 200, o), addglight(0, 0, -500, 200, o);
      break;
    case 10:
      setcontrol(leftright), setenergy(24), facing();
      addrlight(0, 0, 0, 500, o), addbflash(0, 0, 0, 300, o);
      break;
    case 11:
      setcontrol(leftrightfast), setenergy(24), facing();
      addglight(0, 0, 0, 300, o), addrlight(0, 0, 0, 300, o), addbflash(0, 0, 0, 500, o);
      break;
    case 12:
      setcontrol(brickwall), setenergy(10000), setpower(1000), setnoresponse();
      lightwall(o);
      break;
    case 13:
      setcontrol(spinattack), setenergy(16);
      objcount[o] = 192;
      addrlight(0, 0, -400, 200, o), addglight(0, 0, -400, 200, o), addblight(0, 0, -400, 200, o);
      break;
    case 14:
      // Energy 128 is also what flybyspin compares against: any hit changes it, and the fighter
      // then splits.
      setcontrol(flybyspin), setenergy(128);
      addblight(0, 0, 0, 300, o), addgflash(0, 0, 0, 300, o);
      break;
    case 15:
      setcontrol(fragmentmissile), setenergy(8), setpower(12);
      addblight(0, 0, 0, 100, o), addglight(0, 0, 0, 100, o);
      break;
    case 16:
      setcontrol(moveattack), setenergy(24), facing();
      addrlight(0, 0, -460, 600, o), addglight(0, 0, -460, 400, o);
      break;
    case 17:
      setcontrol(spinaccelerate), setenergy(24), facing();
      addrlight(0, 0, 0, 600, o), addblight(0, 0, 0, 600, o);
      break;
    case 18:
      setcontrol(moveleftright), setenergy(24), facing();
      addbflash(0, -50, 0, 200, o), addglight(0, -50, 0, 300, o);
      break;
    case 19:
      setcontrol(leftrightattack), setenergy(24), facing();
      addglight(0, 0, 0, 300, o), addbflash(0, 0, 0, 300, o);
      break;
    case 20:
      setcontrol(spinonly), setenergy(24), facing();
      addrlight(0, 0, 0, 300, o), addgflash(0, 0, 0, 300, o);
      break;
    // No control routine is set, so control() skips these; they move only as the physics carries
    // them.
    default:  // 21..24: drifting debris
      setenergy(48), setnoresponse();
      break;
  }
  // The caller finds the fighter in currentobject, even if the light or setup calls moved it.
  currentobject = o;
}

void addturret(int32_t type, int32_t x, int32_t y, int32_t z, int32_t /*variant*/) {
  // The turret's parent is the object in currentobject, which must be the ship. addplayer sets it
  // before each call.
  const int32_t ship = currentobject;
  if (!valid(ship) || (type != 1 && type != 2)) return;
  const int32_t before = noobjects;
  addobject(turretmodel + type - 1, x, y, z);
  if (noobjects == before) return;
  const int32_t o = currentobject;
  objwindow[o] = objwindow[ship];
  // The turret hangs on the ship as a child. As master and root it counts as part of the ship, so
  // checkcollisions skips it and addplayerlaser fires from the ship.
  setparent(ship);
  getroot(o);
  setmaster(ship);
  setattack(ship);
  setenergy(255);
  setpower(64);
  // Type 1 runs gunfire1, the left gun in the recoil cycle; type 2 runs the right one.
  setcontrol(type == 1 ? gunfire1 : gunfire2);
  addglight(-16, 0, 420, 100, o);
  addblight(-16, 0, 420, 80, o);
  currentobject = o;
}

void addpickup(int32_t kind, int32_t x, int32_t y, int32_t z) {
  const int32_t from = currentobject;
  // Kind 1 restores shield, 2 adds a smart bomb and 3 raises weapon power, as objectreaction takes
  // them.
  if (!valid(from) || kind < 1 || kind > 3) return;
  int32_t at[3];
  // The pickup is placed at (x, y, z) in the frame of currentobject, which wasteobject points at
  // the destroyed enemy.
  worldpoint(from, x, y, z, at);
  const int32_t window = objwindow[from], before = noobjects;
  addobject(pickupmodel + kind - 1, at[0], at[1], at[2]);
  if (noobjects == before) return;
  const int32_t o = currentobject;
  objwindow[o] = window;
  setenergy(24);
  setpower(0);
  setcontrol(pickup);
  setmaster(999);
  // The pickup deletes itself when its timer runs out, so one the player misses does not last
  // forever.
  settimer(8192);
  settimerdelete();
  setpickup();
  setperform(32);
  setattack(playerobject);
  if (kind == 1) addglight(0, 0, 0, 240, o);
  if (kind == 2) addrlight(0, 0, 0, 270, o);
  if (kind == 3) addblight(0, 0, 0, 240, o);
}

void addlaser(int32_t kind, int32_t x, int32_t y, int32_t z, int32_t dir) {
  const int32_t from = currentobject;
  if (!valid(from) || kind < 1 || kind > 4 || dir < 0 || dir > 3) return;
  int32_t at[3];
  worldpoint(from, x, y, z, at);
  // A shot from a turret is owned by the turret's root ship, so the whole ship counts as its
  // master.
  const int32_t owner = objroot[from] >= 0 ? objroot[from] : from;
  const int32_t window = objwindow[from], before = noobjects;
  // Kinds 3 and 4 share the third laser model; they differ only in lights and power below.
  addobject(lasermodel + std::min(kind, 3) - 1, at[0], at[1], at[2]);
  if (noobjects == before) return;
  const int32_t o = currentobject;
  objwindow[o] = window;
  setnoresponse();
  setdeletecollide();
  setmaster(owner);
  settimer(1024);
  settimerdelete();
  setenemy();
  copyaxes(o, from);
  // Backwards and sideways the laser turns to face its flight.
  const int32_t f[3] = {objzxp[from], objzyp[from], objzzp[from]};
  const int32_t s[3] = {objxxp[from], objxyp[from], objxzp[from]};
  int32_t v[3];
  // dir 0 flies along the shooter's forward axis, 1 backwards, 2 along -x and 3 along +x.
  for (int c = 0; c < 3; ++c) v[c] = dir == 0 ? f[c] : dir == 1 ? -f[c] : dir == 2 ? -s[c] : s[c];
  if (dir != 0) {
    // The new forward axis is the flight direction, the up axis stays, the side axis follows.
    const int64_t u[3] = {objyxp[from], objyyp[from], objyzp[from]};
    objzxp[o] = v[0], objzyp[o] = v[1], objzzp[o] = v[2];
    // The new side axis is up cross forward, so the three axes stay a right-handed frame in 1.14
    // fixed point.
    objxxp[o] = (int32_t)((u[1] * v[2] - u[2] * v[1]) >> 14);
    objxyp[o] = (int32_t)((u[2] * v[0] - u[0] * v[2]) >> 14);
    objxzp[o] = (int32_t)((u[0] * v[1] - u[1] * v[0]) >> 14);
  }
  // Speed is 16 times the unit flight direction. A forward shot from an unrotated shooter gets a z
  // speed of 16 * 16384.
  setspeed(16 * v[0], 16 * v[1], 16 * v[2]);
  switch (kind) {
    // The power of each kind on contact: 4, 6, 10 and 16 for kind 4 and beyond.
    case 1: addglight(0, 0, 560, 60, o), setpower(4); break;
    case 2: addrlight(0, 0, 560, 60, o), setpower(6); break;
    case 3: addblight(0, 0, 320, 60, o), addglight(0, 0, 320, 20, o), setpower(10); break;
    default:
      addrlight(0, 0, 250, 60, o), addglight(0, 0, 250, 30, o), addblight(0, 0, 250, 30, o);
      setpower(16);
      break;
  }
  currentobject = o;
}

void addplayerlaser(int32_t kind, int32_t x, int32_t y, int32_t z, int32_t origin) {
  int32_t from = currentobject;
  if (!valid(from) || kind < 1 || kind > 2) return;
  const int32_t gun = from;
  // With origin 1 the shot starts in the frame of the gun's root, the ship's centre line, not at
  // the gun.
  if (origin == 1 && valid(objroot[from])) from = objroot[from];
  const int32_t ship = valid(objroot[gun]) ? objroot[gun] : gun;
  int32_t at[3];
  worldpoint(from, x, y, z, at);
  const int32_t window = objwindow[from], before = noobjects;
  addobject(lasermodel, at[0], at[1], at[2]);
  if (noobjects == before) return;
  const int32_t o = currentobject;
  objwindow[o] = window;
  setnoresponse();
  setdeletecollide();
  setmaster(ship);
  settimer(1024);
  settimerdelete();
  copyaxes(o, gun);
  // Speed is 64 times the gun's forward axis (the autopilot's LASERSPEED) plus the ship's own
  // vertical speed, so shots keep level with a ship that climbs or sinks.
  setspeed(64 * objzxp[gun], 64 * objzyp[gun] + objyposs[ship], 64 * objzzp[gun]);
  if (kind == 1) {
    addglight(-16, 0, 580, 80, o);
    // Kind 1 hits for 24 and kind 2 for 48.
    setpower(24);
  } else {
    addrlight(-16, 0, 580, 140, o);
    setpower(48);
  }
  currentobject = o;
}

// ---- Contacts ------------------------------------------------------------------------

void objectreaction(int32_t obj, int32_t other) {
  if (!valid(obj) || !valid(other)) return;
  // A pickup reacts only to the player ship and only once. A second contact in the same frame
  // finds it already flagged for deletion.
  if (objflags[obj] & OBJPICKUP) {
    if (other != playerobject || (objflags[obj] & OBJDELETE)) return;
    const int32_t kind = objmodel[obj] - pickupmodel + 1;
    bool taken = false;
    // A pickup the player cannot use (full shield, 4 bombs, weapon power 4) is not taken and stays
    // in play.
    if (kind == 1 && objenergy[other] < 255) {
      objenergy[other] = std::min(objenergy[other] + 64, 255);
      taken = true;
    } else if (kind == 2 && missiles < 4) {
      missiles += 1;
      taken = true;
    } else if (kind == 3 && weaponpower < 4) {
      weaponpower += 1;
      taken = true;
    }
    if (taken) {
      setdeleteobject(obj);
      addsound(12, 0, 22050, 255);
    }
    return;
  }
  // Every other contact costs obj the power of what it touched. A shot with power 24 takes a
  // 16-energy swarm fighter to -8 and destroys it.
  objenergy[obj] -= objpower[other];
  // Destroyed objects go through wasteobject; surviving ones sound a hit, except when the other
  // object is a pickup.
  if (objenergy[obj] <= 0)
    wasteobject(obj);
  else if (!(objflags[other] & OBJPICKUP))
    hitsound();
}

void wasteobject(int32_t obj) {
  // A second kill of an already deleted object would score and explode twice, so it is ignored.
  if (!valid(obj) || (objflags[obj] & OBJDELETE)) return;  // already gone: no second score
  // The collision class in the low byte picks the outcome: 0, 4, 5 and 6 are ships and debris, 2
  // is the player, and 1 and 3 are shots.
  const int32_t kind = objcollide[obj] & 0xFF;
  int32_t at[3];
  worldpoint(obj, 0, 0, 0, at);
  switch (kind) {
    case 0:
    case 4:
    case 5:
    case 6: {
      // Only class 0 kills during play can drop a pickup. There is a 1 in 16 chance, and then one
      // of four picks, where pick 3 or a stat already at its cap gives nothing.
      if (kind == 0 && gameover == 0 && valid(playerobject) && (rand() & 15) == 0) {
        const int32_t pick = rand() & 3;
        int32_t give = 0;
        if (pick == 0 && objenergy[playerobject] < 255) give = 1;
        if (pick == 1 && missiles < 4) give = 2;
        if (pick == 2 && weaponpower < 4) give = 3;
        if (give) {
          // addpickup places its object relative to currentobject, so that is pointed at the dying
          // enemy.
          currentobject = obj;
          addpickup(give, 0, 0, 0);
        }
      }
      for (int k = 0; k < 2; ++k) addexplode2(at[0], at[1], at[2], 768, -1);
      explosion(at[0], at[1], at[2]);
      // The wreck pieces are new models, so a kill is only broken up while the model count is
      // under MAXWRECKMODELS.
      if (nomodels < MAXWRECKMODELS)
        destroy(obj, 0, 0, 0, 65536);
      else
        setdeleteobject(obj);
      explodesound();
      // After game over nothing scores: the game's score was saved as it ended.
      if (gameover == 0) {
        // enemykills goes down by one for each kill.
        enemykills -= 1;
        score += 250;
      }
      break;
    }
    case 2:
      addsound(19, 0, 22050, 255);
      weaponpower = 0;
      playerdead = 1;
      // With playerobject at -1, addfighter adds no more fighters and control() handles the lost
      // life on its next pass.
      playerobject = -1;
      sheetchange = 1;
      explosion(at[0], at[1], at[2]);
      if (nomodels < MAXWRECKMODELS)
        destroy(obj, 0, 0, 0, 65536);
      else
        setdeleteobject(obj);
      addsound(9, 0, 13858 + (rand() & 8191), 255);
      setmusicmod(-256);
      fademusic();
      // The shield gauge stops flashing and shows 0 for the lost ship.
      setflashoff(shieldwindow + 1);
      setvalue(shieldwindow + 1, 0);
      break;
    default:  // 1 and 3: lasers and the like
      setdeleteobject(obj);
      hitsound();
      break;
  }
}

// ---- Navigation ----------------------------------------------------------------------

int32_t checkcollisions(int32_t obj) {
  // The avoidance sums are cleared even for an invalid object, so getdestination never steers by a
  // stale vector.
  avoidx = avoidz = avoidcount = 0;
  if (!valid(obj)) return -1;
  int64_t sx = 0, sz = 0, best = INT64_MAX;
  int32_t nearest = -1;
  for (int32_t c = 0; c < noobjects; ++c) {
    // Only free objects count: not the object itself, not children, not non-colliding objects, and
    // not anything with a master (shots, turrets, pickups).
    if (c == obj || parent[c] != -1 || (objcollide[c] & COLNONE) || objmaster[c] != -1) continue;
    const int64_t d[3] = {(int64_t)xof(c) - xof(obj), (int64_t)yof(c) - yof(obj), (int64_t)zof(c) - zof(obj)};
    // Neighbours count within twice the sum of both radii. Two radius-300 objects react within
    // 1200 units.
    const int64_t reach = 2 * ((int64_t)objradius[obj] + objradius[c]);
    const int64_t dist2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (dist2 >= reach * reach) continue;
    // Relative speeds are divided by 16 so their products with the offsets stay well inside 64
    // bits.
    const int64_t rv[3] = {((int64_t)objxposs[c] - objxposs[obj]) / 16, ((int64_t)objyposs[c] - objyposs[obj]) / 16,
                           ((int64_t)objzposs[c] - objzposs[obj]) / 16};
    // A neighbour already moving away (the offset and relative velocity do not point against each
    // other) needs no avoiding.
    if (rv[0] * d[0] + rv[1] * d[1] + rv[2] * d[2] >= 0) continue;
    const int64_t len = std::max<int64_t>(getlength((int32_t)d[0], (int32_t)d[1], (int32_t)d[2]), 1);
    // Unit vectors towards each closing neighbour are summed. getdestination divides by avoidcount
    // and steps the other way.
    sx += d[0] * 16384 / len, sz += d[2] * 16384 / len;
    avoidcount += 1;
    if (dist2 < best) best = dist2, nearest = c;
  }
  avoidx = (int32_t)sx, avoidz = (int32_t)sz;
  return nearest;
}

int checkpassed(int32_t obj) {
  if (!valid(obj)) return 0;
  const int64_t x = xof(obj), z = zof(obj);
  // A destination is passed when the object's offset from it changed sign on x or on z since
  // objxold and objzold were stored. Going from 100 short of the destination x to 20 past it
  // counts.
  const bool crossx = (objxold[obj] - (int64_t)objxdes[obj] < 0) != (x - objxdes[obj] < 0);
  const bool crossz = (objzold[obj] - (int64_t)objzdes[obj] < 0) != (z - objzdes[obj] < 0);
  return crossx || crossz;
}

void getdestination(int32_t obj) {
  if (!valid(obj)) return;
  switch (modeof(obj)) {
    case 0:
      // Roaming picks a random point with x from -2500 to 2499 and z from 10000 to 15999 in view
      // coordinates.
      objxdes[obj] = rnd(5000) - 2500;
      objzdes[obj] = rnd(6000) + 10000;
      // The old position is reset here so the new point is not counted as passed straight away.
      objxold[obj] = xof(obj), objzold[obj] = zof(obj);
      break;
    case 1:
      if (valid(objattack[obj])) objxdes[obj] = xof(objattack[obj]), objzdes[obj] = zof(objattack[obj]);
      break;
    default: {
      // Avoidance steps away by the mean unit vector over 8, at most 2048 units. One neighbour
      // straight ahead gives avoidz 16384 and a destination 2048 nearer on z.
      const int32_t n = std::max(avoidcount, 1);
      objxdes[obj] = xof(obj) - avoidx / n / 8;
      objzdes[obj] = zof(obj) - avoidz / n / 8;
      break;
    }
  }
}

void navigate(int32_t obj) {
  if (!valid(obj)) return;
  const int32_t found = checkcollisions(obj);
  // A closing neighbour always wins: the object switches to avoidance mode (2) and picks its
  // escape point.
  if (found >= 0) {
    setmode(obj, 2);
    getdestination(obj);
  } else if (modeof(obj) == 2) {
    setmode(obj, rand() & 1);
    getdestination(obj);
  }
  if (checkpassed(obj) && found < 0) {
    // On passing its destination, an attacker returns to roaming and a roamer picks either mode at
    // random.
    setmode(obj, modeof(obj) == 1 ? 0 : rand() & 1);
    getdestination(obj);
  }
  // Attack mode re-aims at the target's present position every frame.
  if (modeof(obj) == 1) getdestination(obj);
  // Stored for checkpassed on the next frame.
  objxold[obj] = xof(obj), objzold[obj] = zof(obj);
  int32_t ux = 0, uz = 0;
  if (!flatdirection(obj, objxdes[obj], objzdes[obj], ux, uz)) ux = uz = 0;
  // Only the side of the destination matters: the sign of its dot with the object's x axis picks a
  // full yaw force one way or the other. Straight ahead or behind gives the positive turn.
  const int64_t dot = (int64_t)ux * objxxp[obj] + (int64_t)uz * objxzp[obj];
  const int32_t turn = dot < 0 ? -0x20000 : 0x20000;
  yawforce(obj, turn);
  rollforce(obj, turn / 4);
  // Thrust is constant, so the object always moves forward along its own z while it turns.
  thrust(obj, 0x100000);
}

void firestraight(int32_t obj) {
  if (!valid(obj)) return;
  int32_t ux = 0, uz = 0, fx = objzxp[obj], fz = objzzp[obj];
  const bool aim = valid(objattack[obj]) && flatdirection(obj, xof(objattack[obj]), zof(objattack[obj]), ux, uz);
  const int32_t flen = getlength(fx, 0, fz);
  int64_t dot = 0;
  // The cosine of the angle between facing and target, times 16384. At least 16300 (about 6
  // degrees off at most) counts as lined up.
  if (aim && flen > 0) dot = ((int64_t)ux * fx + (int64_t)uz * fz) / flen;
  if (dot < 16300) {
    // Losing the line resets both counter and burst, so the next time it lines up it starts again
    // from the arming step.
    objcount[obj] = objvalue[obj] = 0;
    return;
  }
  objcount[obj] -= deltatime;
  if (objcount[obj] > 0) return;
  // The first ready frame of a burst only arms it (objvalue 1); shots start on later frames.
  if (objvalue[obj] == 0) {
    objvalue[obj] = 1;
    return;
  }
  objvalue[obj] += 1;
  // Within a burst a shot goes off every 64 ticks. After the shot that raises objvalue past 20 (20
  // shots) the burst ends with a 1024-tick pause.
  objcount[obj] += 64;
  currentobject = obj;
  // A kind 2 laser 700 units ahead of the nose. addlaser leaves currentobject on the laser, so it
  // is set back.
  addlaser(2, 0, 0, 700, 0);
  currentobject = obj;
  addsound(4, 0, 11050, 255);
  if (objvalue[obj] > 20) {
    objvalue[obj] = 0;
    objcount[obj] += 1024;
  }
}

// ---- Behaviour routines --------------------------------------------------------------

void swarmattack(int32_t obj) {
  if (!valid(obj)) return;
  navigate(obj);
  // Swarm fighters shoot only while roaming (mode 0), not while chasing or avoiding.
  if (modeof(obj) == 0) firestraight(obj);
  levelobject(obj, 1);
  drags(obj);
}

namespace {
void homing(int32_t obj, int32_t turn, int32_t push) {
  // The yaw force's sign follows the side the target is on, so the missile keeps swinging towards
  // it. Without a target it only thrusts, rolls and drags.
  if (valid(objattack[obj])) yawforce(obj, targetside(obj) >= 0 ? turn : -turn);
  thrust(obj, push);
  rollforce(obj, 0x4000);
  drags(obj);
}

void sideways(int32_t obj, int32_t left, int32_t right, int32_t forward) {
  // State 0 pushes towards -x until x falls below left, state 1 towards +x until it passes right.
  if (stateof(obj) == 0 && xof(obj) < left) setstate(obj, 1);
  else if (stateof(obj) == 1 && xof(obj) > right) setstate(obj, 0);
  const int32_t s = stateof(obj) == 0 ? -0x100000 : 0x100000;
  impulsex(obj, s);
  yawforce(obj, s);
  impulsez(obj, forward);
  yawforce(obj, 0x40000);
  drags(obj);
}
}  // namespace

// Guided missiles turn 32 times harder and push 4 times harder than fragments.
void guidedmissile(int32_t obj) { homing(obj, 0x10000, 0x200000); }
void fragmentmissile(int32_t obj) { homing(obj, 0x800, 0x80000); }

void accelerate(int32_t obj) {
  impulsez(obj, -0x400000);
  yawforce(obj, 0x80000);
  dragangular(obj, 8);
}

void leftright(int32_t obj) { sideways(obj, -2500, 2500, -0x100000); }
// Swings 700 units either side of the destination x stored in the object.
void leftrightfast(int32_t obj) { sideways(obj, objxdes[obj] - 700, objxdes[obj] + 700, -0x200000); }

void spinfast(int32_t obj) {
  // Velocity is set outright each frame: a steady -0x100000 along z. Only spin about y is left to
  // the physics.
  objxposs[obj] = 0, objyposs[obj] = 0, objzposs[obj] = -0x100000;
  objxangs[obj] = objzangs[obj] = 0;
  dragangular(obj, 8);
}

void waitaccelerate(int32_t obj) {
  objcount[obj] += deltatime;
  // For the first 512 ticks it creeps forward, then it dashes at 64 times the push and rolls.
  if (objcount[obj] <= 512) {
    impulsez(obj, -0x80000);
  } else {
    impulsez(obj, -0x2000000);
    rollforce(obj, 0x100000);
  }
  drags(obj);
}

void waitattack(int32_t obj) {
  objcount[obj] -= deltatime;
  // Counts down from the start value addfighter gave it, then dashes.
  impulsez(obj, objcount[obj] > 0 ? -0x80000 : -0x2000000);
  yawforce(obj, 0x100000);
  drags(obj);
}

void spinattack(int32_t obj) {
  objcount[obj] -= deltatime;
  // After the count runs out, the push doubles.
  impulsez(obj, objcount[obj] > 0 ? -0x80000 : -0x100000);
  addlocalangular(obj, 0, 400, 0, 0x200000, 0, 0);
  drags(obj);
}

void spinaccelerate(int32_t obj) {
  objcount[obj] += deltatime;
  impulsez(obj, objcount[obj] <= 512 ? -0x100000 : -0x2000000);
  rollforce(obj, 0x100000);
  drags(obj);
}

void spinonly(int32_t obj) {
  yawforce(obj, 0x40000);
  dragangular(obj, 8);
}

void flybyattack(int32_t obj) {
  // It flies away (+z) until beyond 6000, then turns at the target for good; the state is never
  // set back to 0.
  if (zof(obj) > 6000) setstate(obj, 1);
  if (stateof(obj) == 0) {
    impulsez(obj, 0x100000);
  } else if (valid(objattack[obj])) {
    // Full yaw one way or the other by the target's side, with a quarter of it as an opposite
    // roll. The thrust is along its own -z.
    const int32_t turn = targetside(obj) < 1 ? 0x40000 : -0x40000;
    yawforce(obj, turn);
    rollforce(obj, -turn / 4);
    thrust(obj, -0x100000);
  }
  levelobject(obj, 2);
  drags(obj);
}

void flybyspin(int32_t obj) {
  if (zof(obj) > 10000) setstate(obj, 1);
  // The 128 energy addfighter gave it changes with any hit, and the fighter splits at once.
  if (objenergy[obj] != 128) {
    // Hit: four homing fragments take its place, one along each of its flat axes.
    setdeleteobject(obj);
    const int32_t ax[4][3] = {{-objxxp[obj], -objxyp[obj], -objxzp[obj]},
                              {objxxp[obj], objxyp[obj], objxzp[obj]},
                              {-objzxp[obj], -objzyp[obj], -objzzp[obj]},
                              {objzxp[obj], objzyp[obj], objzzp[obj]}};
    // Each fragment faces out along its own axis: a quarter turn either way or a half turn.
    const int32_t yaws[4] = {16384, -16384, 32768, 0};
    for (int k = 0; k < 4; ++k) {
      const int32_t before = noobjects;
      // addfighter leaves currentobject on the fragment, so setangle below turns the fragment, 126
      // units out along one axis.
      addfighter(15, xof(obj) + (126 * ax[k][0] >> 14), yof(obj) + (126 * ax[k][1] >> 14),
                 zof(obj) + (126 * ax[k][2] >> 14));
      if (noobjects == before) continue;
      setangle(0, yaws[k], 0);
      translateobject(obj);
    }
    // currentobject goes back to the deleted fighter for control()'s loop.
    currentobject = obj;
    return;
  }
  yawforce(obj, 0x200000);
  if (stateof(obj) == 0) {
    impulsez(obj, 0x200000);
  } else if (valid(objattack[obj])) {
    int32_t u[3];
    direction(obj, objattack[obj], u);
    // Pushes straight at the target with 256 times the unit direction.
    addimpulse(obj, 0, 0, 0, 256 * u[0], 256 * u[1], 256 * u[2]);
  }
  levelobject(obj, 2);
  drags(obj);
}

void moveattack(int32_t obj) {
  thrust(obj, 0x100000);
  // Swapping objcontrol hands the object to the other routine from the next frame. Here that
  // happens below 10000 or when its aiflags bits read as mode 2.
  if (modeof(obj) == 2 || zof(obj) < 10000) objcontrol[obj] = swarmattack;
  levelobject(obj, 2);
  drags(obj);
}

void moveleftright(int32_t obj) {
  thrust(obj, 0x200000);
  if (zof(obj) < 10000) objcontrol[obj] = leftrightfast;
  levelobject(obj, 2);
  drags(obj);
}

void leftrightattack(int32_t obj) {
  objcount[obj] -= deltatime;
  // Every 256 ticks the sideways direction flips.
  if (objcount[obj] < 0) {
    setstate(obj, stateof(obj) ^ 1);
    objcount[obj] += 256;
  }
  impulsex(obj, stateof(obj) == 0 ? -0x100000 : 0x100000);
  impulsez(obj, -0x100000);
  yawforce(obj, 0x100000);
  drags(obj);
}

void brickwall(int32_t obj) {
  // The wall's velocity and spin are fixed every frame, a steady -0x40000 along z, so hits cannot
  // move it. The autopilot predicts its path from this.
  objxposs[obj] = 0, objyposs[obj] = 0, objzposs[obj] = -0x40000;
  objxangs[obj] = objyangs[obj] = objzangs[obj] = 0;
}

void nothing(int32_t) {}

void pickup(int32_t obj) {
  // Pickups drift towards the player at a fixed speed and tumble at a fixed spin.
  impulsez(obj, -0x200000);
  objxangs[obj] = 4096, objyangs[obj] = -2048, objzangs[obj] = 1024;
}

// ---- The player ship -----------------------------------------------------------------

void playercontrol(int32_t obj) {
  if (playerdead != 0 || !valid(obj)) return;
  const int32_t dt = deltatime;
  // Station keeping: the ship flies up to the view point and rides there.
  if (zof(obj) < 1) {
    objmotion[obj] = std::clamp(objmotion[obj] + 256 * dt, 0, 65536);
    objzpos[obj] = viewzp, objzps[obj] = 0;
    // Camera 4 rides on and looks at the ship once it is in place.
    if (nocameras > 4) camobj[4] = camtrack[4] = obj;
  } else {
    objmotion[obj] = std::clamp(objmotion[obj] - 512 * dt, -65536, 0);
  }
  objzposs[obj] = objmotion[obj];
  // The shield gauge flashes below 72.
  if (objenergy[obj] < 72)
    setflashon(shieldwindow + 1);
  else
    setflashoff(shieldwindow + 1);
  // Steering.
  int32_t s = 0;
  // A gamepad wins over the chosen control type; mouse, joystick and keyboard are only read
  // without pad input.
  if (padxpos) {
    s = -2 * padxpos;  // a gamepad's stick or d-pad, whichever controller is chosen
  } else if (controltype == 1) {
    s = (int32_t)std::clamp<int64_t>(-1024LL * mousedx, INT32_MIN, INT32_MAX);
  } else if (controltype == 2) {
    s = -2 * joyxpos1;
  } else {
    const bool right = checkkey(KEYRIGHT), left = checkkey(KEYLEFT);
    // Held keys ramp keysteer by 512 a tick. Past the limit it falls back to 32768, so right held
    // for 80 ticks reaches -40960 and then swings between -32768 and the limit.
    if (right) {
      keysteer -= 512 * dt;
      if (keysteer < -MAXSTEER) keysteer = -32768;
    }
    if (left) {
      keysteer += 512 * dt;
      if (keysteer > MAXSTEER) keysteer = 32768;
    }
    // Keyboard steering stops dead when no key is held.
    if (!left && !right) keysteer = 0;
    s = keysteer;
  }
  s = std::clamp(s, -MAXSTEER, MAXSTEER);
  // The corridor.
  if (xof(obj) >= CORRIDOR) {
    if (s < 0) s = 0, keysteer = 0;
    objxpos[obj] = viewxp + CORRIDOR, objxps[obj] = CORRIDOR;
  } else if (xof(obj) <= -CORRIDOR) {
    if (s > 0) s = 0, keysteer = 0;
    objxpos[obj] = viewxp - CORRIDOR, objxps[obj] = -CORRIDOR;
  }
  // A quarter of the steering rolls the ship. The impulse along its side axis moves it, so s 40960
  // with a level ship gives an x impulse of -10485760.
  objztor[obj] -= s / 4;
  addimpulse(obj, 0, 0, 0, (int32_t)(-((int64_t)s * 256 * objxxp[obj]) / 16384), 0, 0);
  // The dashboard.
  setvalue(missilewindow + 1, missiles);
  setvalue(shieldwindow + 1, objenergy[obj]);
  setvalue(liveswindow, lives);
  // Drag, then levelling and heading back: with no steering the ship comes back level and facing
  // forward.
  dragvelocity(obj, 5);
  dragangular(obj, 6);
  levelobject(obj, 3);
  headobject(obj, 3);
}

namespace {

// The recoil cycle of a gun; the shots go off when it is fully back.
void gunfire(int32_t obj, bool left) {
  if (!valid(obj)) return;
  const int32_t state = objaiflags[obj] & 3;
  switch (state) {
    case GUNREADY: {
      // At power 0 and 1 the guns take turns by the parity of activegun, the left one on even
      // values. From power 2 both fire on each release.
      const bool turn = left ? (activegun & 1) == 0 : (activegun & 1) == 1;
      // The cycle starts only on a frame when fire was released.
      if (firestatus != 1 || !(weaponpower > 1 || turn)) break;
      objaiflags[obj] = (objaiflags[obj] & ~3) | GUNRECOIL;
      // The gun is set back to its rest place and pushed backwards for the recoil.
      objzpos[obj] = -100;
      objxposs[obj] = objyposs[obj] = objzposs[obj] = 0;
      impulsez(obj, -0x100000);
      break;
    }
    case GUNRECOIL:
      // Once past -200 it is clamped there and stopped, and the shots are fired.
      if (objzpos[obj] < -200) {
        // Fully back: it stops there, so the push of the next state brings it home.
        objaiflags[obj] = (objaiflags[obj] & ~3) | GUNFIRED;
        objzpos[obj] = -200;
        objxposs[obj] = objyposs[obj] = objzposs[obj] = 0;
        currentobject = obj;
        // The gun's shot is kind 1 at power 0 and kind 2 otherwise.
        addplayerlaser(weaponpower == 0 ? 1 : 2, 0, 0, 300, 0);
        // At power 3 and 4 the left gun also fires from the ship's centre (origin 1): kind 1 at
        // power 3, kind 2 at power 4.
        if (left && (weaponpower == 3 || weaponpower == 4)) {
          currentobject = obj;
          addplayerlaser(weaponpower == 3 ? 1 : 2, 0, 0, 300, 1);
        }
        currentobject = obj;
        addsound(1, 0, 22050, 224);
        // Moves the turn on to the other gun.
        activegun += 1;
      }
      break;
    case GUNFIRED:
      // One forward push sends the gun home. The next state catches it at -100 and makes it ready
      // again.
      impulsez(obj, 0x80000);
      objaiflags[obj] = (objaiflags[obj] & ~3) | GUNRETURN;
      break;
    default:
      if (objzpos[obj] > -100) {
        objzpos[obj] = -100;
        objxposs[obj] = objyposs[obj] = objzposs[obj] = 0;
        objaiflags[obj] &= ~3;
      }
      break;
  }
}

}  // namespace

void gunfire1(int32_t obj) { gunfire(obj, true); }
void gunfire2(int32_t obj) { gunfire(obj, false); }

// The physics reports every contact through this rule.
[[maybe_unused]] const bool reactioninstalled = (reaction = objectreaction, true);

// ---- Game state: lives, the fire button, the carrier, docking, the smart bomb ----------

static void glowpair(void (*glow)(int32_t, int32_t, int32_t, int32_t, int32_t), int32_t obj, int32_t x1, int32_t x2,
                     int32_t y, int32_t z, int32_t r) {
  glow(x1, y, z, r, obj);
  glow(x2, y, z, r, obj);
}

// The carrier's and the station's engines light up with their sound.
static void startengines(int32_t obj) {
  // Five copies of the engine sound at slightly different pitches, at the places of the station's
  // own lights.
  static const int32_t pitches[5] = {22000, 21950, 21900, 21850, 21800};
  for (int32_t p : pitches) addsound(9, 0, p, 255);
  glowpair(addglight, obj, -1690, 1580, -40, -2400, 600);
  glowpair(addblight, obj, -1690, 1580, -40, -2400, 300);
}

static bool firereleased() {
  if (releasekey(KEYLCONTROL) == 2) return true;
  // A mouse fire is a button-1 release with the button not also pressed in this frame.
  if (controltype == CONTROLMOUSE && (mouserelease & mousebutton1) && !(mousepressed & mousebutton1)) return true;
  if (controltype == CONTROLJOYSTICK && joystickrelease && !(joystickbuttons & 1)) return true;
  return false;
}

void control() {
  // A lost ship is handled only when no docking is running. While dockflag is set, dockingdone
  // owns the ship and the lives.
  if (gameover == 0 && playerdead == 1 && dockflag == 0) {
    lives -= 1;
    if (lives < 0) {
      // Below zero lives the game is over, and the high score is saved once.
      gameover = 1;
      // The dashboard's count may still be running up to the final score.
      if (score > highscore) highscore = score;
      savehiscore();
    } else {
      setvalue(liveswindow, lives);
      // With lives left, a new ship is set up and play goes on.
      setplayer();
      playerdead = 0;
    }
  } else {
    // Otherwise firestatus holds for this frame only, whether fire was released; gunfire reads it.
    firestatus = firereleased() ? 1 : 0;
  }
  // noobjects is read again each pass, so objects that routines add are run in this same frame.
  // currentobject is set so routines that create objects place them relative to the right one.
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
  // While the carrier is within 3000 of the view, camera 4 follows it.
  if (z < 3000 && objaiflags[obj] == 0) followwith(4, obj);
  // Once past 3000, the ship is launched a single time: bit 0 of the carrier's flags marks it
  // done.
  if (z > 3000 && objaiflags[obj] == 0) {
    enemystart = 1;
    missiles = 4;
    objaiflags[obj] |= 1;
    fightertimer = 0;
    const int32_t before = noobjects;
    // The ship starts at the view's x and y and the carrier's z. playercontrol then brings it back
    // to the view plane.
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
      // Guns 280 units either side and 200 behind. addturret leaves currentobject on the first
      // gun, so it is set back to the ship.
      addturret(1, -280, 0, -200, 0);
      currentobject = ship;
      addturret(2, 280, 0, -200, 0);
      // Every object, this carrier included, now has the new ship as its target.
      attackall(ship);
      if (nocameras > 0) camtrack[0] = ship, camobj[0] = -1;
    }
    currentobject = obj;
    addsound(10, 0, 22050, 255);
    addsound(10, 0, 22050, 255);
  }
  // The carrier's stages: pushed forward until 5000 ahead (stage 2), engines lit once (stage 3),
  // then strong thrust along its own z until it is deleted past 20000.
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
  // The station marks that it gave a life, so dockingdone can take it back if the ship is lost.
  objvalue[station] = 1;  // this station gave a ship
  objaiflags[station] = 2;
  objcontrol[station] = dockingdone;
  // With no control routine the ship no longer steers; dockingdone carries it.
  objcontrol[ship] = nullptr;
}

void docking(int32_t obj) {
  // dockflag stays set while a station exists; control() then holds off life handling and the
  // autopilot steers under it.
  dockflag = 1;
  addimpulse(obj, 0, 0, 0, 0, 0, -0x2000000);
  // The station closes in along z and sways on x: aiflags 0 moves it to -x, 1 to +x.
  addimpulse(obj, 0, 0, 0, objaiflags[obj] == 0 ? -0x800000 : 0x800000, 0, 0);
  // It turns back beyond 2500 either side, and each frame it also has a 1 in 16 chance to pick
  // either direction.
  if (objxpos[obj] > 2500) objaiflags[obj] = 0;
  if (objxpos[obj] < -2500) objaiflags[obj] = 1;
  if (objxpos[obj] < 2500 && (rand() & 15) == 0) objaiflags[obj] = 0;
  if (objxpos[obj] > -2500 && (rand() & 15) == 0) objaiflags[obj] = 1;
  dragvelocity(obj, 8);
  // If the ship is lost first, the station leaves without docking.
  if (playerdead == 1) {
    objaiflags[obj] = 2;
    objcontrol[obj] = dockingdone;
    return;
  }
  // Docking happens as soon as it is within 3000 of the view point.
  if (objzpos[obj] - viewzp < 3000 && playerobject >= 0 && playerobject < noobjects) dock(obj, playerobject);
}

void dockingdone(int32_t obj) {
  followwith(4, obj);
  const int32_t ship = playerdead == 0 ? playerobject : -1;
  const bool alive = ship >= 0 && ship < noobjects;
  // Stage 2 runs once: the engines start and alignment is judged.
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
  // A surviving ship is carried with the station, 1700 units nearer on z, at its speed, and
  // levelled.
  const int32_t held = playerdead == 0 ? playerobject : -1;
  if (held >= 0 && held < noobjects) {
    objxpos[held] = objxps[held] = objxpos[obj];
    objzpos[held] = objzps[held] = objzpos[obj] - 1700;
    objxposs[held] = objxposs[obj], objyposs[held] = objyposs[obj], objzposs[held] = objzposs[obj];
    levelobject(held, 3);
    dragangular(held, 6);
  }
  // Past 20000 the station and the carried ship go. With playerdead 1 and dockflag 0, control()
  // then takes a life and sets up a new ship, which the life given at docking pays for.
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
  // The red bomb glow grows 1024 a frame to 16384 and the green one 512 to 8192, so both need the
  // same number of frames.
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
    // Every enemy not yet deleted loses 1024. Those with more energy, such as the wall (10000) and
    // type 5, live through it. The station has no enemy bit and is untouched.
    if (!(objcollide[i] & COLENEMY) || (objflags[i] & OBJDELETE)) continue;
    objenergy[i] -= 1024;
    if (objenergy[i] > 0) continue;
    // A fireball of the size a shot's kill gets, in three pieces thrown apart:
    // free particles, since the enemy itself goes at the end of this frame.
    int32_t at[3];
    worldpoint(i, 0, 0, 0, at);
    explosion(at[0], at[1], at[2]);
    for (int k = 0; k < 3; ++k) {
      const int32_t before = noparts;
      addexplode2(at[0], at[1], at[2], 768, -1);
      // Each piece that was added is thrown in a random direction so the three pieces spread.
      if (noparts > before) setpartspeed(rand() * 4 - 65536, rand() * 4 - 65536, rand() * 4 - 65536);
    }
    addsound(5 + (rand() & 3), 0, 13858 + (rand() & 8191), 240);
    setdeleteobject(i);
  }
}

}  // namespace kreelor
