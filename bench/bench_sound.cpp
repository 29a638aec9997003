// The space game's sound work per second of audio, with the music stream and
// 16 looping effects playing from the generated library: the mixer's render
// (what the audio device pulls) plus the game's per-frame checksounds (stream
// refills, the sequencer and its software mixing) and the 10 ms updatesounds.
// core_percent = CPU time per second of audio as a percentage of one core;
// baseline: copying the same output bytes with memcpy, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/music.h"
#include "kreelor/engine/sound.h"
#include "platform/audio.h"

namespace {

double cpuseconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr int kRate = 44100;
constexpr int kFrames = 50;  // 20 ms frames in a second

bool setup() {
  static bool ready = false;
  if (ready) return true;
  if (chdir(KREELOR_DATA) != 0) return false;
  kreelor::musicvolume = kreelor::effectsvolume = 256;
  if (!kreelor::initsound(0)) return false;
  kreelor::startmusic();
  for (int i = 0; i < 16; ++i) kreelor::addsound(i % 14 + 1, kreelor::SOUNDLOOP, 13858 + i * 500, 240);
  ready = true;
  return true;
}

void SoundSecond(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no sound library");
  platform::Mixer& m = platform::mixer();
  std::vector<int16_t> out(kRate / kFrames * 2);
  double cpu = 0, seconds = 0;
  for (auto _ : state) {
    const double t0 = cpuseconds();
    for (int f = 0; f < kFrames; ++f) {
      m.render(out.data(), kRate / kFrames);
      benchmark::DoNotOptimize(out.data());
      kreelor::updatesounds();
      kreelor::updatesounds();
      kreelor::checksounds();
    }
    cpu += cpuseconds() - t0;
    seconds += 1;
  }
  state.counters["core_percent"] = cpu / seconds * 100.0;
  state.counters["voices"] = kreelor::nobuffers - kreelor::startbuffer;
}
BENCHMARK(SoundSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The game's share alone: checksounds and updatesounds for a second, with the
// stream moved on by the mixer between frames (its render not counted).
void SoundGameShare(benchmark::State& state) {
  if (!setup()) return state.SkipWithError("no sound library");
  platform::Mixer& m = platform::mixer();
  std::vector<int16_t> out(kRate / kFrames * 2);
  double cpu = 0, seconds = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      m.render(out.data(), kRate / kFrames);
      const double t0 = cpuseconds();
      kreelor::updatesounds();
      kreelor::updatesounds();
      kreelor::checksounds();
      cpu += cpuseconds() - t0;
    }
    seconds += 1;
  }
  state.counters["core_percent"] = cpu / seconds * 100.0;
}
BENCHMARK(SoundGameShare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: memcpy of one second of 16-bit stereo output, 20 ms at a time.
void CopySecond(benchmark::State& state) {
  std::vector<int16_t> a(kRate * 2, 1), b(kRate * 2);
  double cpu = 0, seconds = 0;
  for (auto _ : state) {
    const double t0 = cpuseconds();
    for (int f = 0; f < kFrames; ++f) {
      const size_t n = (size_t)kRate / kFrames * 2;
      std::memcpy(b.data() + f * n, a.data() + f * n, n * sizeof(int16_t));
      benchmark::DoNotOptimize(b.data());
    }
    cpu += cpuseconds() - t0;
    seconds += 1;
  }
  state.counters["core_percent"] = cpu / seconds * 100.0;
}
BENCHMARK(CopySecond)->MinTime(1.0);

}  // namespace
