// The display's presentation path as the games use it: a finished frame handed to
// platform::display_present_* and shown through SDL's renderer in a window (SDL's
// dummy video driver unless SDL_VIDEODRIVER names another), beside a memset of the
// frame's source bytes in the same binary, the baseline the present figures are
// quoted against. The *Headless variants run the same converter into the frame the
// screenshots and the forms read, with no window.
//   BM_PresentIndexed   512 x 400 8-bit palettised, the egg game's frame
//   BM_PresentRGB16     640 x 480 16-bit 5-6-5, the space game's 16-bit frame
//   BM_PresentRGB32     640 x 480 32-bit, the space game's frame in a 32-bit desktop
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/host.h"

namespace {

// The platform started once per process, windowed (dummy driver) or headless.
bool start(bool headless, int w, int h) {
  static int state = -1;  // -1 not started, 0 windowed, 1 headless
  const int want = headless ? 1 : 0;
  if (state != want) {
    if (state >= 0) platform::shutdown();
    setenv("SDL_VIDEODRIVER", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Options o;
    o.headless = headless;
    std::string err;
    if (!platform::init(o, err)) return false;
    state = want;
  }
  platform::DisplayConfig c;
  c.title = "bench_present";
  c.width = w;
  c.height = h;
  c.scale = 1;
  std::string err;
  return platform::display_open(c, err);
}

// A frame that is not all one value, so that no path can take a shortcut.
template <class T>
std::vector<T> pattern(int w, int h, uint32_t mul) {
  std::vector<T> v(size_t(w) * h);
  for (size_t i = 0; i < v.size(); ++i) v[i] = T((i * mul) ^ (i >> 7));
  return v;
}

void present_indexed(benchmark::State& state, bool headless) {
  const int w = 512, h = 400;
  if (!start(headless, w, h)) {
    state.SkipWithError("no display");
    return;
  }
  const std::vector<uint8_t> px = pattern<uint8_t>(w, h, 37);
  uint32_t pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = uint32_t(i * 0x010305) & 0xFFFFFF;
  for (auto _ : state) {
    platform::display_present_indexed(px.data(), w, h, w, pal);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}
void BM_PresentIndexed(benchmark::State& state) { present_indexed(state, false); }
void BM_PresentIndexedHeadless(benchmark::State& state) { present_indexed(state, true); }

void present_rgb16(benchmark::State& state, bool headless) {
  const int w = 640, h = 480;
  if (!start(headless, w, h)) {
    state.SkipWithError("no display");
    return;
  }
  const std::vector<uint16_t> px = pattern<uint16_t>(w, h, 2741);
  for (auto _ : state) {
    platform::display_present_rgb16(px.data(), w, h, w * 2, platform::PixelFormat::RGB565);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size() * 2));
}
void BM_PresentRGB16(benchmark::State& state) { present_rgb16(state, false); }
void BM_PresentRGB16Headless(benchmark::State& state) { present_rgb16(state, true); }

void present_rgb32(benchmark::State& state, bool headless) {
  const int w = 640, h = 480;
  if (!start(headless, w, h)) {
    state.SkipWithError("no display");
    return;
  }
  const std::vector<uint32_t> px = pattern<uint32_t>(w, h, 0x01F3A5u);
  for (auto _ : state) {
    platform::display_present_rgb32(px.data(), w, h, w * 4, 0xFF0000, 0x00FF00, 0x0000FF);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size() * 4));
}
void BM_PresentRGB32(benchmark::State& state) { present_rgb32(state, false); }
void BM_PresentRGB32Headless(benchmark::State& state) { present_rgb32(state, true); }

// The baselines: memset of the bytes of each source frame.
void BM_MemsetIndexed(benchmark::State& state) { memset_bytes(state, 512 * 400); }
void BM_MemsetRGB16(benchmark::State& state) { memset_bytes(state, 640 * 480 * 2); }
void BM_MemsetRGB32(benchmark::State& state) { memset_bytes(state, 640 * 480 * 4); }

// Each present beside its baseline, so a run of the whole binary measures both under
// the same load.
BENCHMARK(BM_MemsetIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetRGB16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRGB16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetRGB32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRGB32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentIndexedHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRGB16Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRGB32Headless)->Unit(benchmark::kMicrosecond);

}  // namespace
