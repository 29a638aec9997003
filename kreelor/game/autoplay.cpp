// The demo pilot. It steers the ship along x (the only way the ship moves) to
// the nearest enemy ahead, away from whatever is about to hit it, and under a
// docking station while one comes in; it taps the fire key while something is
// ahead, flies into pickups, holds still and fires under homing missiles, and
// keeps its smart bombs for them (or for a crowd, or a failing shield).
#include "kreelor/game/autoplay.h"

#include <algorithm>
#include <cstdlib>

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

constexpr int32_t CORRIDOR = 2200;      // how far the pilot steers from the view's centre line
constexpr int32_t DEADBAND = 120;       // close enough along x
constexpr int32_t CROWDAHEAD = 9000;    // the range of the crowd the smart bomb is for
constexpr int32_t CROWD = 4;            // enemies that make a crowd
constexpr int32_t BOMBPAUSE = 400;      // frames between two smart bombs
constexpr int32_t MISSILECROWD = 3;
constexpr int64_t SPRINT = 700000;      // closing speed assumed of enemies that wait and then dash     // homing missiles close in that are worth a smart bomb

struct pilot_t {
  bool held[4] = {};  // Left, Right, LCtrl, Space as sent
  int32_t frame = 0;
  int32_t attract = 0;   // frames in the attract state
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
  // Where the ship will be in a few frames at its present drift.
  const int64_t drift = (int64_t)objxposs[ship] * std::max(deltatime, 1) * 6 / 16384;
  const int64_t ahead = sx + drift;

  int64_t want = sx;  // where along x to be
  bool fire = false, aimed = false;
  int32_t station = -1, crowd = 0, close = 0;
  int64_t missile = INT64_MAX;
  int32_t homing = 0;  // homing missiles in the near half of the view
  int64_t nearest = INT64_MAX, prize = INT64_MAX, threatt = INT64_MAX, threatx = 0, prizex = 0;
  const int64_t horizon = 90LL * std::max(deltatime, 1);  // ticks ahead that are watched
  for (int32_t o = 0; o < noobjects; ++o) {
    if (o == ship) continue;
    if (objcontrol[o] == docking) station = o;
    const int64_t dx = (int64_t)objxpos[o] - sx, dz = (int64_t)objzpos[o] - sz;
    if (objflags[o] & OBJPICKUP) {
      // Pickups are flown into: the nearest ahead.
      if (dz > 200 && dz < 12000 && dz + 2 * std::abs(dx) < prize) prize = dz + 2 * std::abs(dx), prizex = objxpos[o];
      continue;
    }
    if (!isenemy(o) || objroot[o] == ship || objmaster[o] == ship) continue;
    const int64_t reach = (int64_t)objradius[o] + objradius[ship] + 200;
    if (dz < -200) {
      // Behind: only what overtakes the ship is a danger, never a target.
      const int64_t gaining = (int64_t)objzposs[o] - objzposs[ship];
      if (dz > -6000 && gaining > 0) {
        const int64_t t = -dz * 16384 / gaining;
        const int64_t side = dx + ((int64_t)objxposs[o] - objxposs[ship]) * t / 16384;
        if (t < horizon && std::abs(side) < reach + 400 && t < threatt) threatt = t, threatx = sx + side;
      }
      continue;
    }
    // When it reaches the ship's depth at the present speeds, and how far to
    // the side it will be then: within both radii it is dodged.
    int64_t closing = (int64_t)objzposs[ship] - objzposs[o];
    // Those that wait and then dash are judged at their dashing speed.
    const objroutine c = objcontrol[o];
    if (c == waitaccelerate || c == waitattack || c == spinaccelerate || c == accelerate)
      closing = std::max<int64_t>(closing, SPRINT);
    const int64_t t = dz <= 0 ? 0 : closing > 0 ? dz * 16384 / closing : INT64_MAX;
    const bool homes = objcontrol[o] == guidedmissile || objcontrol[o] == fragmentmissile;
    if (t < horizon && !homes) {
      const int64_t side = dx + ((int64_t)objxposs[o] - objxposs[ship]) * t / 16384;
      if (std::abs(side) < reach && t < threatt) threatt = t, threatx = sx + side;
    }
    if (isshot(o)) continue;
    // Homing missiles follow every turn: they are shot first, or bombed when close.
    if (objcontrol[o] == guidedmissile || objcontrol[o] == fragmentmissile) {
      if (dz < 15000 && dz < missile) missile = dz;
      if (dz < 7000) ++homing;
    }
    if (dz < CROWDAHEAD && std::abs(dx) < 3000) ++crowd;
    if (dz < 6000) ++close;
    if (objenergy[o] >= 1024) continue;  // nothing to gain from the indestructible
    // The target: the nearest ahead, counting sideways distance as dearer.
    const int64_t cost = dz + 3 * std::abs(dx);
    if (dz > 300 && cost < nearest) nearest = cost, want = objxpos[o];
    if (dz > 0 && dz < 30000) fire = true;
    if (std::abs(dx) < 300) aimed = true;
  }
  // Pickups are worth more than any one kill: a second gun, a shield, a bomb.
  if (prize != INT64_MAX) want = prizex;
  // Homing missiles turn onto the ship whatever it does; holding still lines
  // them up with the guns, which fire without pause while they come.
  if (missile != INT64_MAX) want = sx, fire = true, aimed = true;
  const int64_t threatdz = threatt;
  if (dockflag && station >= 0) {
    want = objxpos[station];  // lined up under the dock, holding fire
    fire = false;
  } else if (threatdz != INT64_MAX) {
    // Out of the way on the side with more room.
    const int64_t side = threatx > sx ? -1 : 1;
    want = threatx + side * ((int64_t)objradius[ship] * 2 + 900);
    if (std::abs(want - viewxp) > CORRIDOR) want = threatx - side * ((int64_t)objradius[ship] * 2 + 900);
  }
  want = std::clamp<int64_t>(want, (int64_t)viewxp - CORRIDOR, (int64_t)viewxp + CORRIDOR);
  const int64_t miss = want - ahead;
  hold(LEFT, miss < -DEADBAND);
  hold(RIGHT, miss > DEADBAND);
  // The guns fire when the key is released: a tap every other frame.
  const bool tap = fire && (aimed || pilot.frame % 8 < 4) && (pilot.frame & 1) == 0;
  if (pilot.held[FIRE] && !tap) ++autoshots;
  hold(FIRE, tap);
  // Smart bombs are kept for homing missiles, which the guns cannot stop alone.
  const bool swarm = homing >= MISSILECROWD || (homing >= 2 && objenergy[ship] < 130);
  const bool weak = objenergy[ship] < 70 && close >= 2;
  const bool crowded = crowd >= CROWD && (missiles > 2 || crowd >= 2 * CROWD);
  const int32_t pause = swarm ? BOMBPAUSE / 2 : BOMBPAUSE;
  const bool bomb = (swarm || crowded || weak) && missiles > 0 && !bombflag && !dockflag && pilot.frame - pilot.lastbomb > pause;
  if (bomb) pilot.lastbomb = pilot.frame, ++autobombs;
  hold(BOMB, bomb);
}

}  // namespace kreelor
