// The space game's software renderer: the flat and the textured-shaded
// fillers over a whole 640 x 480 window, each reported as a fraction of
// memset's bandwidth for the same bytes measured in the same run
// ("of_memset"), and a whole render of a busy scene (40 textured enemies and
// the player ship in the dashboard's 640 x 340 view): median ms per frame,
// alone, with 200 particles and a shattered enemy, and with the smart bomb's
// glows at their largest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/outline.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/solid.h"
#include "kreelor/engine/texture.h"
#include "kreelor/game/models.h"

using namespace kreelor;

namespace {

constexpr int W = 640, H = 480;
std::vector<uint16_t> frame(W* H);

void usewindow(int w, int h) {
  screen1 = reinterpret_cast<uint8_t*>(frame.data());
  screenpitch = W * 2;
  screenxs = windowxs = w;
  screenys = windowys = h;
  xcentre = w / 2;
  ycentre = h / 2;
}

// memset of one window's bytes, in bytes per second (best of a few runs).
double memsetrate() {
  static double rate = 0;
  if (rate > 0) return rate;
  double best = 1e30;
  for (int run = 0; run < 60; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) {
      std::memset(frame.data(), k, frame.size() * 2);
      benchmark::ClobberMemory();
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return rate = 4.0 * frame.size() * 2 / best;  // measured once per run, before the fillers
}

std::vector<uint8_t> tex(TEXTURESIZE);

// What the fillers draw from; set up by wholewindow.
spancontext ctx{};

// The polygon covering the whole window (corners just outside it).
void wholewindow() {
  static const uint16_t def[4] = {0, 1, 2, 3};
  const int x[4] = {0, W, W, 0}, y[4] = {0, 0, H + 1, H + 1};
  for (int k = 0; k < 4; ++k) {
    polyscrx[k] = (int16_t)x[k], polyscry[k] = (int16_t)y[k];
    polyl[k] = (int16_t)(6000 + 6000 * k);  // the light changes across the window
    textvectors[k * 2] = x[k] * 48, textvectors[k * 2 + 1] = y[k] * 40;
  }
  nopoints = 4;
  notextvectors = 4;
  polydef[1] = def, polypnts[1] = 4, polyoff[1] = 0, textdef[1] = 0, textpairs[1] = 4, facetype[1] = 0x83;
  drawpoly = 1;
  drawcontext(ctx);
  ctx.texturemap = tex.data();
  ctx.solidcolor = 0x1234;
  ctx.solidlight = 20000;
  getextent(ctx);
}

void setup() {
  setpixelformat(16, 0xF800, 0x07E0, 0x001F);
  initsqrt();
  initobjects();
  usewindow(W, H);
  for (size_t i = 0; i < TEXTURESIZE; ++i) tex[i] = (uint8_t)(i * 2654435761u >> 24);
}

// Bytes per second of `fill` over the whole window, best of a few runs, as a
// fraction of memset's rate for the same bytes measured now (the machine may be
// busy: the best runs of both are compared).
template <typename F>
double ofmemset(F fill, double pixels) {
  double best = 1e30;
  for (int run = 0; run < 60; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) {
      fill();
      benchmark::ClobberMemory();
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return 4.0 * pixels * 2 / best / memsetrate();
}

void report(benchmark::State& state, double pixels, double ratio) {
  state.SetBytesProcessed((int64_t)(state.iterations() * pixels * 2));
  state.counters["of_memset"] = ratio;
}

void BM_Memset(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    std::memset(frame.data(), 7, frame.size() * 2);
    benchmark::ClobberMemory();
  }
  report(state, (double)W * H, 1.0);
}
BENCHMARK(BM_Memset);

void BM_SolidPoly(benchmark::State& state) {
  setup();
  wholewindow();
  const double ratio = ofmemset([] { solidpoly(ctx); }, (double)W * H);
  for (auto _ : state) {
    solidpoly(ctx);
    benchmark::ClobberMemory();
  }
  report(state, (double)W * H, ratio);
}
BENCHMARK(BM_SolidPoly);

// The lit texture filler over the whole window (its lowest row stays empty).
// `spans`: the span loop forced on it, plain (0) or vector (1); -1 runs the
// one the filler measured faster at its first span.
void texturewholewindow(benchmark::State& state, int spans) {
  setup();
  wholewindow();
  const bool was = spans >= 0 ? vectorspans(spans == 1) : false;
  const double ratio = ofmemset([] { texturewrapped(ctx); }, (double)W * (H - 1));
  for (auto _ : state) {
    texturewrapped(ctx);
    benchmark::ClobberMemory();
  }
  if (spans >= 0) vectorspans(was);
  report(state, (double)W * (H - 1), ratio);
}

void BM_TextureWrapped(benchmark::State& state) { texturewholewindow(state, -1); }
BENCHMARK(BM_TextureWrapped);

// The same filler with the plain span loop forced.
void BM_TextureWrappedPlain(benchmark::State& state) { texturewholewindow(state, 0); }
BENCHMARK(BM_TextureWrappedPlain);

// The same filler with the 8-pixel vector steps (gathers) forced on.
void BM_TextureWrappedVector(benchmark::State& state) {
  if (!vectorspansavailable()) return state.SkipWithError("no vector spans on this processor");
  texturewholewindow(state, 1);
}
BENCHMARK(BM_TextureWrappedVector);

// 40 enemies ahead of the player ship, seen by the play camera: 3500 above
// and 5000 behind the ship, looking down by 4500 angle units. False when the
// generated data is missing.
bool busyscene(benchmark::State& state) {
  setup();
  if (chdir(KREELOR_DATA) != 0) return state.SkipWithError("no data folder"), false;
  loadtext("kreel.tlb");
  remaptextures();
  loadmodels();
  if (nomodels != nomodelfiles) return state.SkipWithError("models missing"), false;
  addlight(6, 10, 8, 20);
  usewindow(640, 340);
  const double ratiox = 128.0 / 68, ratioy = 1.0, a = 4500 * 2 * M_PI / 65536;
  viewxxp = (int32_t)(16384 * ratiox), viewyxp = viewzxp = 0;
  viewxyp = 0, viewyyp = (int32_t)(16384 * std::cos(a) * ratioy), viewzyp = (int32_t)(-16384 * std::sin(a) * ratioy);
  viewxzp = 0, viewyzp = (int32_t)(16384 * std::sin(a)), viewzzp = (int32_t)(16384 * std::cos(a));
  cameraxpos = 0, cameraypos = -3500, camerazpos = -5000;
  kreelor::srand(7);
  for (int k = 0; k < 40; ++k) {
    const int type = 1 + k % 20;
    addobject(fightermodel + type - 1, kreelor::rand() % 5000 - 2500, kreelor::rand() % 600 - 300, 2000 + kreelor::rand() % 14000);
    setangle(kreelor::rand() % 4096 - 2048, 32768 + kreelor::rand() % 8192 - 4096, kreelor::rand() % 8192 - 4096);
    objwindow[currentobject] = 0;
  }
  addobject(playermodel, 0, 0, 0);
  objwindow[currentobject] = 0;
  playerobject = currentobject;
  return true;
}

// Milliseconds of one frame of `draw`, the best of a few runs.
template <typename F>
double bestms(F draw) {
  double best = 1e30;
  for (int run = 0; run < 15; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    draw();
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best * 1000;
}

void BM_RenderBusyScene(benchmark::State& state) {
  if (!busyscene(state)) return;
  int32_t polys = 0;
  for (auto _ : state) {
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
    polys = nopolygons - 1;
    benchmark::ClobberMemory();
  }
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_RenderBusyScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The busy scene with 200 particles among its polygons (five explosions of 32
// spark glows and 40 explosion clouds, all added at full size) and one enemy
// near the front shattered into its pieces: the particle update and the whole
// render per frame. "of_busy_scene" is the frame's time over the busy scene's
// alone, both measured here.
void BM_RenderParticlesAndShatter(benchmark::State& state) {
  if (!busyscene(state)) return;
  for (int i = 1; i <= 6; ++i) loadcharset(("kreel" + std::to_string(i) + ".chr").c_str());
  remapcharsets();
  const double plain = bestms([] {
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
  });
  initparticles();
  for (int k = 0; k < 5; ++k) explosion(-2000 + k * 1000, -200, 3000 + k * 1500);
  for (int k = 0; k < 40; ++k) addexplode2(kreelor::rand() % 5000 - 2500, kreelor::rand() % 600 - 300, 2000 + k * 300, 400, -1);
  addobject(fightermodel + 2, 0, 0, 2500);
  objwindow[currentobject] = 0;
  const int32_t before = noobjects;
  shatter(currentobject, 26000);
  checkobjects();  // the shattered enemy goes, its pieces stay
  deltatime = 0;   // a still frame: nothing ages, moves or ends between the runs
  const double busy = bestms([] {
    updateparticles();
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
  });
  int32_t listed = 0, polys = 0;
  for (auto _ : state) {
    updateparticles();
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
    listed = screenparts, polys = nopolygons - 1;
    benchmark::ClobberMemory();
  }
  state.counters["particles"] = noparts;
  state.counters["on_screen"] = listed;
  state.counters["pieces"] = noobjects - (before - 1);
  state.counters["polygons"] = polys;
  state.counters["of_busy_scene"] = busy / plain;
}
BENCHMARK(BM_RenderParticlesAndShatter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

// The smart bomb at its largest: its red glow (radius 16384) and green glow
// (radius 8192) around the player ship of the busy scene, both far larger than
// their glyph and covering the whole view, so every view pixel blends four
// glyph pixels. "of_busy_scene" as above.
void BM_RenderBombGlows(benchmark::State& state) {
  if (!busyscene(state)) return;
  for (int i = 1; i <= 6; ++i) loadcharset(("kreel" + std::to_string(i) + ".chr").c_str());
  remapcharsets();
  const double plain = bestms([] {
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
  });
  initparticles();
  addrlight(0, 0, 0, 16384, -1);
  addglight(0, 0, 0, 8192, -1);
  deltatime = 0;
  const double bomb = bestms([] {
    updateparticles();
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
  });
  for (auto _ : state) {
    updateparticles();
    std::memset(frame.data(), 0, frame.size() * 2);
    render(0);
    benchmark::ClobberMemory();
  }
  state.counters["of_busy_scene"] = bomb / plain;
}
BENCHMARK(BM_RenderBombGlows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
