// The space game's whole frame at 640 x 480, headless: one pass of the main
// loop (input, the tasks with control, physics, particles and the render, the
// window copies to the screen) in a game started from the menu, with 40
// enemies of mixed types and their glows ahead of the ship, their lasers in
// flight and the dashboard. Reports ms per frame; the crowd is topped up
// outside the timing as enemies fly past or are shot.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/control.h"
#include "kreelor/game/options.h"
#include "kreelor/game/setup.h"
#include "kreelor/game/startup.h"
#include "platform/events.h"
#include "platform/host.h"

using namespace kreelor;

namespace {

bool running(statefn f) {
  for (int i = 0; i < notasks; ++i)
    if (tasks[i] && tasks[i]->state == f) return true;
  return false;
}

template <class F>
bool until(F done, int max) {
  for (int k = 0; k < max && !done(); ++k) runframe();
  return done();
}

void tap(platform::Key k) {
  platform::Event ev;
  ev.type = platform::EventType::KeyDown, ev.key = k;
  inputevent(ev);
  runframe(), runframe();
  ev.type = platform::EventType::KeyUp;
  inputevent(ev);
  runframe();
}

// Enemy types that fly and fire (no walls, no indestructible spinners).
const int32_t types[] = {1, 2, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17};

// Tops the field up to 40 enemies ahead of the ship.
void crowd() {
  for (int k = 0; enemycount + k < 40; ++k)
    addfighter(types[(uint32_t)kreelor::rand() % std::size(types)], kreelor::rand() % 4800 - 2400,
               kreelor::rand() % 400 - 200, 6000 + kreelor::rand() % 14000);
}

// The program up to a running game with its ship launched; false when it never got there.
bool startgame() {
  if (chdir(KREELOR_DATA) != 0) return false;
  platform::Options opts;
  opts.headless = true;
  std::string error;
  if (!platform::init(opts, error)) return false;
  bActive = 1;
  frameminimum = 20;
  if (initprimary(1) != 1 || initinput(0, hwnd) != 1) return false;
  startup();
  kreelor::srand(5);
  introvariant = NOINTRO;
  controltype = CONTROLKEYBOARD;
  registertasks();
  if (!until([] { return running(gamemain) && gameover == 1; }, 3000)) return false;
  tap(platform::Key::Escape);
  tap(platform::Key::Down);
  tap(platform::Key::Up);
  tap(platform::Key::Return);
  if (!until([] { return playerobject >= 0 && levelflag == 1; }, 3000)) return false;
  fightertimer = 1000000000;  // the sheet's own spawner stays quiet
  return true;
}

void BM_GameFrame(benchmark::State& state) {
  static const bool ready = startgame();
  if (!ready) return state.SkipWithError("the game did not start");
  crowd();
  until([] { return false; }, 60);  // the lasers start flying
  int32_t objects = 0, parts = 0, lasers = 0;
  for (auto _ : state) {
    if (enemycount < 36 || playerdead) {
      state.PauseTiming();
      if (playerdead) until([] { return playerobject >= 0 && playerdead == 0; }, 3000);
      objenergy[playerobject] = 255;
      fightertimer = 1000000000;
      crowd();
      state.ResumeTiming();
    }
    objenergy[playerobject] = 255;  // the ship survives the crowd
    lives = 3;                      // and a ship lost anyway is never the last
    runframe();
    objects = noobjects, parts = noparts;
    lasers = 0;
    for (int32_t o = 0; o < noobjects; ++o) lasers += (objcollide[o] & 0xFF) == 1;
  }
  state.counters["objects"] = objects;
  state.counters["particles"] = parts;
  state.counters["lasers"] = lasers;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline in the same run: memset of the space game's 640 x 480 16-bit frame (614400 bytes); the figures above are
// quoted as ratios to it.
void BM_MemsetFrame(benchmark::State& state) { memset_bytes(state, 640 * 480 * 2); }
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
