// The demo pilot. The ship only moves along x, so each frame the pilot tries a
// handful of ways of holding the steering keys over the next second (left or
// right for so many frames, then nothing), plays each forward with the ship's
// own steering rule against everything ahead moving on at its present speed,
// and takes the first frame of the one that hits nothing and keeps nearest to
// where it wants to be: one of its guns lined up with the nearest homing
// missile or enemy, a pickup, or the docking station. It taps the fire key
// whenever a gun is lined up with something it can destroy, and keeps its
// smart bombs for homing missiles, a crowd or a failing shield.
#include "kreelor/game/autoplay.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/objects.h"
#include "kreelor/game/control.h"
#include "kreelor/game/setup.h"
#include "kreelor/game/startup.h"
#include "platform/events.h"
#include "platform/keys.h"

namespace kreelor {

int32_t autogames = 0, autoshots = 0, autobombs = 0;

namespace {

using platform::Key;

// The ship's steering rule (see playercontrol): the ramp of the keyboard
// steering value per tick held, its limit, where it starts again past the
// limit, and the corridor.
constexpr int32_t STEERRAMP = 512, STEERMAX = 40960, STEERBACK = 32768, SHIPCORRIDOR = 2400;
constexpr int32_t GUNX = 280;         // the guns' distance from the ship's centre line
constexpr int32_t LASERSPEED = 64;    // a shot's speed along z in units per tick
constexpr int32_t SHOTDELAY = 40;     // ticks from the release of the fire key to the shot
constexpr int32_t HORIZON = 45;       // frames each way of steering is played ahead
constexpr int32_t ALIGNSPEED = 12;    // units a tick the ship crosses when lining up
constexpr int32_t EDGE = 1800;        // steering beyond this leaves no room to dodge
constexpr int32_t BEHINDEDGE = 1100;  // the same while enemies come from behind along the sides
constexpr int64_t LETHAL = 1000000000000;  // the cost of a path that ends the ship
constexpr int32_t MARGIN = 160;       // room kept to the side of what would hit the ship
constexpr int32_t WATCHBEHIND = 4000;  // what is further behind can no longer hit the ship
constexpr int32_t WATCHAHEAD = 24000;
constexpr int32_t CROWDAHEAD = 9000;   // the range of the crowd the smart bomb is for
constexpr int32_t CROWD = 4;           // enemies that make a crowd
constexpr int32_t BOMBPAUSE = 400;     // frames between two smart bombs
constexpr int32_t MISSILECROWD = 3;    // homing missiles close in that are worth a smart bomb
constexpr int64_t SPRINT = 700000;     // speed assumed of enemies that wait and then dash

struct pilot_t {
  bool held[4] = {};  // Left, Right, LCtrl, Space as sent
  int32_t frame = 0;
  int32_t attract = 0;  // frames in the attract state
  int32_t lastbomb = -BOMBPAUSE;
};
pilot_t pilot;

const Key keys[4] = {Key::Left, Key::Right, Key::LCtrl, Key::Space};
enum { LEFT, RIGHT, FIRE, BOMB };

void send(Key k, bool down) {
  platform::Event ev;
  ev.type = down ? platform::EventType::KeyDown : platform::EventType::KeyUp;
  ev.key = k;
  inputevent(ev);
}

void hold(int k, bool down) {
  if (pilot.held[k] == down) return;
  pilot.held[k] = down;
  send(keys[k], down);
}

void releaseall() {
  for (int k = 0; k < 4; ++k) hold(k, false);
}

// From the attract state: Escape opens the menu, Down and Up put the pointer
// on its first line, Return takes "START NEW GAME". Tried again while the game
// has not started.
void startgame() {
  releaseall();
  const int32_t t = pilot.attract++ % 400;
  struct step {
    int32_t at;
    Key key;
    bool down;
  };
  static const step steps[] = {{60, Key::Escape, true},  {62, Key::Escape, false}, {90, Key::Down, true},
                               {92, Key::Down, false},   {100, Key::Up, true},     {102, Key::Up, false},
                               {110, Key::Return, true}, {112, Key::Return, false}};
  for (const step& s : steps)
    if (s.at == t) {
      send(s.key, s.down);
      if (s.key == Key::Return && !s.down) ++autogames;
    }
}

bool isenemy(int32_t o) { return (objcollide[o] & COLENEMY) != 0 && !(objflags[o] & (OBJDELETE | OBJNEW)); }
bool isshot(int32_t o) { return (objcollide[o] & 0xFF) == 1; }
bool homes(int32_t o) { return objcontrol[o] == guidedmissile || objcontrol[o] == fragmentmissile; }
bool dashes(int32_t o) {
  const objroutine c = objcontrol[o];
  return c == waitaccelerate || c == waitattack || c == spinaccelerate || c == accelerate;
}

// How far o's box reaches from its centre along x and along z.
void reachof(int32_t o, int64_t& x, int64_t& z) {
  x = std::max(std::abs((int64_t)objminx[o]), std::abs((int64_t)objmaxx[o]));
  z = std::max(std::abs((int64_t)objminz[o]), std::abs((int64_t)objmaxz[o]));
}

// Distance covered in one frame at velocity v (1/16384 units per tick) by an
// object of physics scale perform.
int64_t perframe(int64_t v, int32_t perform) { return v * std::max(deltatime, 1) * perform / 256 / 16384; }

// The muzzles that fire on the next release of the fire key, as offsets
// along x from the ship's centre: one gun in turn at low power, both from
// power 2, and the ship's own centre as well from power 3.
int muzzles(int32_t ship, int64_t out[3]) {
  const int64_t w = (int64_t)GUNX * objxxp[ship] / 16384;
  const bool both = weaponpower > 1, leftturn = (activegun & 1) == 0;
  int n = 0;
  if (both || leftturn) out[n++] = -w;
  if (both || !leftturn) out[n++] = w;
  if (weaponpower >= 3) out[n++] = 0;
  return n;
}

// Where along x o will be when a shot fired now reaches it.
int64_t interceptx(int32_t o, int32_t ship) {
  const int64_t dz = std::max<int64_t>((int64_t)objzpos[o] - objzpos[ship], 0);
  const int64_t closing = (int64_t)LASERSPEED * 16384 - objzposs[o];
  const int64_t t = SHOTDELAY + (closing > 0 ? dz * 16384 / closing : 0);
  return objxpos[o] + (int64_t)objxposs[o] * t * objperform[o] / 256 / 16384;
}

// Something that may hit the ship, moving on in a straight line: its place
// relative to the ship, per-frame motion, and the distances along x and z at
// which it touches the ship. A wall touches it anywhere but in its gap.
struct obstacle {
  int64_t x, z, vx, vz, nearx, nearz;
  bool wall;
  int64_t gaplo, gaphi;  // the ship's centre x relative to the wall that passes
  int64_t power;         // damage on contact
};

// The ship's x over the coming frames when a steering key is held for the
// first hold frames (dir -1 left, +1 right) and then released: the steering
// rule of playercontrol, the sideways drag and the corridor.
void steer(int32_t ship, int dir, int hold, int64_t* xs) {
  const int32_t dt = std::max(deltatime, 1);
  int64_t s = keysteer, v = objxposs[ship], x = (int64_t)objxpos[ship] - viewxp;
  const int64_t mass = std::max(objmass[ship], 1), xx = objxxp[ship];
  for (int t = 0; t < HORIZON; ++t) {
    const int d = t < hold ? dir : 0;
    if (d > 0) {
      s -= (int64_t)STEERRAMP * dt;
      if (s < -STEERMAX) s = -STEERBACK;
    } else if (d < 0) {
      s += (int64_t)STEERRAMP * dt;
      if (s > STEERMAX) s = STEERBACK;
    } else {
      s = 0;
    }
    if (x >= SHIPCORRIDOR && s < 0) s = 0, x = SHIPCORRIDOR;
    if (x <= -SHIPCORRIDOR && s > 0) s = 0, x = -SHIPCORRIDOR;
    v += -(s * 256 * xx / 16384) / mass;
    v -= (v * 16) >> 5;
    x += (v * dt * objperform[ship] / 256) >> 14;
    xs[t] = x;
  }
}

// What the ship on the path xs (relative to the view) would suffer: every
// obstacle it touches costs its damage, the more the sooner, and a path whose
// damage would use up the shield costs more than any that does not. Each
// frame of overlap costs by its depth too, so that among paths that cannot
// keep clear the one that gets out soonest wins.
int64_t harm(const std::vector<obstacle>& obs, const int64_t* xs, int64_t sx0, int32_t energy) {
  int64_t cost = 0, damage = 0;
  for (const obstacle& b : obs) {
    bool hit = false;
    for (int t = 0; t < HORIZON; ++t) {
      const int64_t z = b.z + b.vz * (t + 1);
      if (std::abs(z) >= b.nearz) continue;
      const int64_t dx = b.x + b.vx * (t + 1) - (xs[t] - sx0);
      // How far inside it, or for a wall how far outside its gap, the ship is.
      int64_t depth = std::max<int64_t>(b.nearx - std::abs(dx), 0);
      if (b.wall) depth = -dx <= b.gaplo ? b.gaplo + dx + 1 : -dx >= b.gaphi ? -dx - b.gaphi + 1 : 0;
      if (depth == 0) continue;
      if (!hit) damage += b.power, cost += b.power * (2 * HORIZON - t) * 1000000, hit = true;
      cost += b.power * depth * 1000;
    }
  }
  return damage >= energy ? cost + LETHAL : cost;
}

}  // namespace

void resetautopilot() { pilot = pilot_t{}; }

void autopilot() {
  ++pilot.frame;
  if (bootstate != 2) return releaseall();  // the intro runs
  if (gameover) return startgame();
  pilot.attract = 0;
  const int32_t ship = playerobject;
  if (playerdead || ship < 0 || ship >= noobjects) return releaseall();
  // Until the ship has come back out of its carrier to the view point,
  // steering would wreck it against the carrier's sides.
  if (objzpos[ship] > viewzp) return releaseall();
  const int64_t sx = objxpos[ship], sz = objzpos[ship];
  int64_t shipx, shipz;
  reachof(ship, shipx, shipz);

  int64_t muzzle[3];
  const int nmuzzles = muzzles(ship, muzzle);
  std::vector<obstacle> obs;
  bool fire = false;
  int32_t station = -1, crowd = 0, close = 0, homing = 0, wall = -1;
  int64_t target = INT64_MAX, missile = INT64_MAX, prize = INT64_MAX, aimx = 0, prizex = 0;
  for (int32_t o = 0; o < noobjects; ++o) {
    if (o == ship) continue;
    if (objcontrol[o] == docking) station = o;
    const int64_t dx = (int64_t)objxpos[o] - sx, dz = (int64_t)objzpos[o] - sz;
    if (objflags[o] & OBJPICKUP) {
      // Pickups are flown into: the nearest ahead.
      if (dz > 200 && dz < 12000 && dz + 2 * std::abs(dx) < prize) prize = dz + 2 * std::abs(dx), prizex = objxpos[o];
      continue;
    }
    if (!isenemy(o) || objroot[o] == ship || objmaster[o] == ship || dz < -WATCHBEHIND || dz > WATCHAHEAD) continue;
    const bool homer = homes(o);
    // Homing missiles turn after the ship whatever it does: they are shot, not dodged.
    if (!homer) {
      // Shots fly straight; anything else may turn, so its longest reach counts both ways.
      int64_t rx, rz;
      reachof(o, rx, rz);
      if (!isshot(o)) rx = rz = std::max(rx, rz);
      obstacle b{dx, dz, perframe(objxposs[o], objperform[o]), perframe(objzposs[o], objperform[o]),
                 rx + shipx + MARGIN, rz + shipz, false, 0, 0, objpower[o]};
      if (dashes(o) && dz > 0 && dz < 9000) b.vz = std::min<int64_t>(b.vz, -perframe(SPRINT, objperform[o]));
      if (objcontrol[o] == brickwall) {
        reachof(o, rx, rz);
        b.wall = true, b.nearz = rz + shipz;
        b.gaplo = objmincol[o] + shipx + MARGIN / 4, b.gaphi = objmaxcol[o] - shipx - MARGIN / 4;
        if (dz > 0 && (wall < 0 || dz < (int64_t)objzpos[wall] - sz)) wall = o;
      }
      obs.push_back(b);
    }
    if (isshot(o) || dz < 0) continue;
    if (homer && dz < 7000) ++homing;
    if (dz < CROWDAHEAD && std::abs(dx) < 3000) ++crowd;
    if (dz < 6000) ++close;
    if (objenergy[o] >= 1024 || dz < 300) continue;  // nothing to gain from the indestructible
    // Where it will be when a shot fired now gets there, and the muzzle
    // nearest to that line. Homing missiles come first, the nearest of them.
    const int64_t at = interceptx(o, ship);
    const int64_t width = (objmaxx[o] - objminx[o]) / 3 + 20;
    int64_t move = INT64_MAX;
    for (int k = 0; k < nmuzzles; ++k) {
      const int64_t m = at - (sx + muzzle[k]);
      if (std::abs(m) < width) fire = true;
      if (std::abs(m) < std::abs(move)) move = m;
    }
    if (homer && dz < 15000) {
      if (dz < missile) missile = dz, aimx = sx + move;
      continue;
    }
    // Of the rest, the one that comes soonest of those a gun can be lined up
    // with in time (in ticks; the ship crosses about ALIGNSPEED units a tick).
    const int64_t closing = std::max<int64_t>((int64_t)objzposs[ship] - objzposs[o], 4 * 16384);
    const int64_t arrive = dz * 16384 / closing, align = std::abs(move) / ALIGNSPEED;
    if (missile == INT64_MAX && align < arrive && arrive + align < target) target = arrive + align, aimx = sx + move;
  }
  // Where to be: under the docking station while it comes in (holding fire),
  // in a wall's gap, else on a homing missile's line, in a pickup's way
  // (a second gun, a shield, a bomb are worth more than any one kill), or on
  // the line of the enemy that comes soonest.
  int64_t want = sx;
  if (dockflag && station >= 0) {
    want = objxpos[station];
    fire = false;
  } else if (wall >= 0) {
    want = objxpos[wall] + ((int64_t)objmincol[wall] + objmaxcol[wall]) / 2;
  } else if (missile != INT64_MAX) {
    want = aimx;
  } else if (prize != INT64_MAX) {
    want = prizex;
  } else if (target != INT64_MAX) {
    want = aimx;
  }
  want = std::clamp<int64_t>(want - viewxp, -SHIPCORRIDOR, SHIPCORRIDOR);

  // Enemies that come from behind enter along the corridor's sides.
  const int64_t edge = fighternumber == 8 || fighternumber == 14 ? BEHINDEDGE : EDGE;
  // The ways of steering: nothing, or a key held for so many frames. The one
  // that comes to least harm and keeps nearest to where the pilot wants to be
  // (and out of the corridor's sides) wins; nothing wins a tie.
  static const int holds[] = {0, 1, 2, 3, 5, 8, 12, 20, HORIZON};
  int best = 0, bestdir = 0;
  int64_t bestcost = INT64_MAX;
  int64_t xs[HORIZON];
  for (int dir = -1; dir <= 1; dir += 2)
    for (int hold : holds) {
      if (hold == 0 && dir > 0) continue;
      steer(ship, dir, hold, xs);
      int64_t cost = harm(obs, xs, sx - viewxp, objenergy[ship]);
      for (int t = 0; t < HORIZON; ++t) cost += std::abs(xs[t] - want) + 4 * std::max<int64_t>(std::abs(xs[t]) - edge, 0);
      if (cost < bestcost) bestcost = cost, best = hold, bestdir = dir;
    }
  hold(LEFT, best > 0 && bestdir < 0);
  hold(RIGHT, best > 0 && bestdir > 0);
  // The guns fire when the key is released: a tap every other frame.
  const bool tap = fire && (pilot.frame & 1) == 0;
  if (pilot.held[FIRE] && !tap) ++autoshots;
  hold(FIRE, tap);
  // Smart bombs are kept for homing missiles, which the guns cannot always stop.
  const bool swarm = homing >= MISSILECROWD || (homing >= 2 && objenergy[ship] < 130);
  const bool weak = objenergy[ship] < 70 && close >= 2;
  const bool crowded = crowd >= CROWD && (missiles > 2 || crowd >= 2 * CROWD);
  const int32_t pause = swarm ? BOMBPAUSE / 2 : BOMBPAUSE;
  const bool bomb =
      (swarm || crowded || weak) && missiles > 0 && !bombflag && !dockflag && pilot.frame - pilot.lastbomb > pause;
  if (bomb) pilot.lastbomb = pilot.frame, ++autobombs;
  hold(BOMB, bomb);
}

}  // namespace kreelor
