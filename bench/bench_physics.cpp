// The space game's physics with a full object table: 1024 enemies, shots and
// debris of the generated models spread along the flight path, moving. Reports
// microseconds per frame of updateobjects, and of the search for each object's
// partner alone, by sort and sweep and by trying every pair.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/game/models.h"
#include "kreelor/game/physics.h"

using namespace kreelor;

namespace {

bool loaded = false;

// A number in lo..hi from the game's own generator (15 bits a call).
int32_t any(int32_t lo, int32_t hi) {
  const int32_t r = kreelor::rand() * 32768 + kreelor::rand();
  return lo + r % (hi - lo + 1);
}

bool setup() {
  if (!loaded) {
    if (chdir(KREELOR_DATA) != 0) return false;
    initsqrt();
    initobjects();
    loadmodels();
    if (nomodels != nomodelfiles) return false;
    loaded = true;
  }
  noobjects = 0;  // a fresh table over the same models
  noparts = screenparts = 0;
  enemycount = 0;
  playerobject = -1;
  viewxp = viewyp = viewzp = 0;
  deltatime = 16;
  reaction = nullptr;
  kreelor::srand(11);
  for (int k = 0; k < MAXOBJECTS; ++k) {
    const int kind = k % 4;
    const int model = kind == 3 ? lasermodel : fightermodel + k % 20;
    addobject(model, any(-12000, 12000), any(-1500, 1500), any(0, 60000));
    objflags[currentobject] &= ~OBJNEW;
    setspeed(any(-30000, 30000), any(-4000, 4000), any(-30000, 30000));
    setangular(any(-100, 100), any(-100, 100), any(-100, 100));
    if (kind == 3) {
      setdeletecollide();
      setnoresponse();
      setmaster(k - 1);
    } else if (kind != 0) {
      setenemy();
      setexplodecollide();
    }
  }
  return true;
}

void perframe(benchmark::State& state) {
  state.counters["objects"] = noobjects;
  state.SetItemsProcessed(state.iterations());
}

void BM_UpdateObjects(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("models missing");
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 100 == 0) {  // the same crowd again, not one drifting apart
      state.PauseTiming();
      setup();
      state.ResumeTiming();
    }
    updateobjects();
  }
  perframe(state);
}
BENCHMARK(BM_UpdateObjects)->Unit(benchmark::kMicrosecond);

void markall() {
  for (int o = 0; o < noobjects; ++o) objflags[o] |= OBJMOVED;
}

void BM_PartnerSearch(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("models missing");
  getobjorder();
  for (auto _ : state) {
    markall();
    findpartners();
    benchmark::DoNotOptimize(objclosest[0]);
  }
  perframe(state);
}
BENCHMARK(BM_PartnerSearch)->Unit(benchmark::kMicrosecond);

void BM_PartnerSearchEveryPair(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("models missing");
  getobjorder();
  for (auto _ : state) {
    for (int o = 0; o < noobjects; ++o) findclosest(o);
    benchmark::DoNotOptimize(objclosest[0]);
  }
  perframe(state);
}
BENCHMARK(BM_PartnerSearchEveryPair)->Unit(benchmark::kMicrosecond);

// Baseline in the same run: memset of a 640 x 480 16-bit frame (614400 bytes); the figures above are
// quoted as ratios to it.
void BM_MemsetFrame(benchmark::State& state) { memset_bytes(state, 640 * 480 * 2); }
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
