// Build-time generator of the space game's sound library "kreel.slb" and of the
// default settings and high score files.
//
//   kreelor_sound DIR              writes DIR/kreel.slb
//   kreelor_sound --defaults DIR   writes DIR/kreel.cfg and DIR/hiscore.dat where missing
//
// Everything is synthesised here: effects as 16-bit mono, music as 8-bit mono
// at 22050 Hz (the stream mixes music bytes). The music is one tune at 147 beats
// a minute (a beat is exactly 9000 samples) in A minor; every segment is a whole
// number of bars, so the sequencer's segments and mixed layers stay on the beat.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kreelor/art/slbfile.h"
#include "platform/files.h"

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;
constexpr int BEAT = 9000;  // 147 beats a minute
constexpr int STEP = BEAT / 4;  // a sixteenth
constexpr int BAR = BEAT * 4;

using Buf = std::vector<float>;

struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed) {}
  float operator()() {
    s = s * 1664525u + 1013904223u;
    return (float)((int32_t)s) / 2147483648.0f;
  }
};

double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void add(Buf& dst, long at, const Buf& src, float gain = 1.0f) {
  for (size_t i = 0; i < src.size(); ++i) {
    const long j = at + (long)i;
    if (j >= 0 && j < (long)dst.size()) dst[(size_t)j] += src[i] * gain;
  }
}

// Band-limited saw and pulse (polyBLEP) over a running phase 0..1.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
double saw(double ph, double dt) { return 2.0 * ph - 1.0 - blep(ph, dt); }
double pulse(double ph, double dt, double width) {
  double ph2 = ph + (1.0 - width);
  ph2 -= std::floor(ph2);
  return saw(ph, dt) - saw(ph2, dt);  // zero mean at every width
}

// State-variable filter (trapezoidal), stable at every cutoff below Nyquist.
struct Svf {
  double ic1 = 0, ic2 = 0;
  double low = 0, band = 0, high = 0;
  void run(double in, double fc, double q) {
    fc = std::clamp(fc, 20.0, RATE * 0.45);
    const double g = std::tan(PI * fc / RATE), k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = in - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    low = v2, band = v1, high = in - k * v1 - v2;
  }
};

// Two-pole resonator (a formant): gain 1 at its centre.
struct Reso {
  double a = 0, b = 0, c = 0, y1 = 0, y2 = 0;
  void set(double f, double bw) {
    c = -std::exp(-2 * PI * bw / RATE);
    b = 2 * std::exp(-PI * bw / RATE) * std::cos(2 * PI * f / RATE);
    a = 1 - b - c;
  }
  double run(double x) {
    const double y = a * x + b * y1 + c * y2;
    y2 = y1, y1 = y;
    return y;
  }
};

double env(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

void normalise(Buf& b, float peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : b) v *= peak / m;
}

void fade(Buf& b, double in, double out) {
  const size_t ni = (size_t)(in * RATE), no = (size_t)(out * RATE);
  for (size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= (float)i / (float)ni;
  for (size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= (float)i / (float)no;
}

// ---- Drums ------------------------------------------------------------------------

Buf kick() {
  Buf b((size_t)(0.38 * RATE));
  Noise n(11);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    ph += (48 + 120 * std::exp(-t / 0.028)) / RATE;
    const double s = std::sin(2 * PI * ph) * std::exp(-t / 0.17) + n() * 0.4 * std::exp(-t / 0.003);
    b[i] = (float)std::tanh(1.6 * s);
  }
  return b;
}

Buf snare() {
  Buf b((size_t)(0.28 * RATE));
  Noise n(23);
  Svf hp, lp;
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    ph += (175 + 60 * std::exp(-t / 0.01)) / RATE;
    hp.run(n(), 1500, 0.7);
    lp.run(hp.high, 8000, 0.7);
    b[i] = (float)(0.55 * std::sin(2 * PI * ph) * std::exp(-t / 0.045) + 0.8 * lp.low * std::exp(-t / 0.09));
  }
  return b;
}

Buf hat(bool open) {
  Buf b((size_t)((open ? 0.3 : 0.07) * RATE));
  Noise n(open ? 37 : 41);
  Svf hp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    hp.run(n(), 7000, 0.9);
    b[i] = (float)(hp.high * std::exp(-t / (open ? 0.1 : 0.018)));
  }
  return b;
}

Buf crash(double length = 2.2) {
  Buf b((size_t)(length * RATE));
  Noise n(53);
  Svf hp, bp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    const double x = n();
    hp.run(x, 3500, 0.7);
    bp.run(x, 5200, 3.0);
    b[i] = (float)((0.7 * hp.high + 0.5 * bp.band) * (t < 0.004 ? t / 0.004 : std::exp(-(t - 0.004) / 0.6)));
  }
  return b;
}

Buf tom(double f) {
  Buf b((size_t)(0.35 * RATE));
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    ph += f * (1 + 0.6 * std::exp(-t / 0.04)) / RATE;
    b[i] = (float)(std::sin(2 * PI * ph) * std::exp(-t / 0.16));
  }
  return b;
}

// Drum pattern of one bar per string of 16 steps: k kick, s snare, r soft
// snare (roll), h hat, o open hat, c crash, t/T/u toms high, mid, low.
void drums(Buf& out, long at, const std::string& pattern, float level = 1.0f) {
  static const Buf K = kick(), S = snare(), H = hat(false), O = hat(true), C = crash(), T1 = tom(196), T2 = tom(147),
                   T3 = tom(110);
  for (size_t i = 0; i < pattern.size(); ++i) {
    const long p = at + (long)i * STEP;
    switch (pattern[i]) {
      case 'k': add(out, p, K, 0.95f * level); break;
      case 's': add(out, p, S, 0.7f * level); break;
      case 'r': add(out, p, S, (0.18f + 0.4f * (float)(i % 16) / 16.0f) * level); break;
      case 'h': add(out, p, H, (i % 2 ? 0.22f : 0.32f) * level); break;
      case 'o': add(out, p, O, 0.28f * level); break;
      case 'c': add(out, p, C, 0.38f * level); break;
      case 't': add(out, p, T1, 0.6f * level); break;
      case 'T': add(out, p, T2, 0.6f * level); break;
      case 'u': add(out, p, T3, 0.65f * level); break;
      default: break;
    }
  }
}

// The beat under two bars: kick, snare on 2 and 4, hats, optional extra kick.
void groovebeat(Buf& out, long at, int bars, bool fillend) {
  for (int b = 0; b < bars; ++b) {
    const long p = at + (long)b * BAR;
    drums(out, p, "k...k...k...k.k.");
    drums(out, p, "....s.......s...");
    if (fillend && b == bars - 1)
      drums(out, p, "h.o.h.o.h.rrrrrr");
    else
      drums(out, p, "h.o.h.o.h.o.h.oh");
  }
}

// ---- Pitched instruments ------------------------------------------------------------

// Saw bass with a sub octave, its filter snapping open at every note.
Buf bassnote(double midi, int length) {
  Buf b((size_t)length);
  const double f = hz(midi), dt = f / RATE;
  double ph = 0, ph2 = 0;
  Svf lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    ph += dt;
    ph -= std::floor(ph);
    ph2 += dt / 2;
    ph2 -= std::floor(ph2);
    const double x = 0.7 * saw(ph, dt) + 0.5 * pulse(ph2, dt / 2, 0.5);
    lp.run(x, 180 + 1500 * std::exp(-t / 0.07), 1.8);
    const double release = std::min(1.0, (double)(b.size() - i) / 200.0);
    b[i] = (float)(lp.low * std::min(1.0, t / 0.003) * release);
  }
  return b;
}

// Eighth notes alternating root and octave ("octave bass"): one root per half bar.
void octavebass(Buf& out, long at, const std::vector<int>& roots, float level = 0.5f) {
  for (size_t h = 0; h < roots.size(); ++h)
    for (int e = 0; e < 4; ++e) {
      const int note = roots[h] + (e % 2 ? 12 : 0);
      add(out, at + (long)h * 2 * BEAT + e * 2 * STEP, bassnote(note, 2 * STEP - 120), level);
    }
}

// Detuned saws through a closing filter: chord hits.
Buf stab(const std::vector<int>& notes, double length, double decay) {
  Buf b((size_t)(length * RATE));
  for (int n : notes)
    for (int d = -1; d <= 1; d += 2) {
      const double f = hz(n + d * 0.08), dt = f / RATE;
      double ph = d > 0 ? 0.3 : 0.0;
      Svf lp;
      for (size_t i = 0; i < b.size(); ++i) {
        const double t = (double)i / RATE;
        ph += dt;
        ph -= std::floor(ph);
        lp.run(saw(ph, dt), 500 + 3500 * std::exp(-t / 0.09), 1.2);
        b[i] += (float)(lp.low * env(t, 0.004, decay) * 0.25);
      }
    }
  return b;
}

// Soft pad: three detuned saws per note, slow attack and release.
Buf pad(const std::vector<int>& notes, double length) {
  Buf b((size_t)(length * RATE));
  for (int n : notes)
    for (int d = -1; d <= 1; ++d) {
      const double f = hz(n + d * 0.11), dt = f / RATE;
      double ph = 0.17 * (d + 1);
      Svf lp;
      for (size_t i = 0; i < b.size(); ++i) {
        ph += dt;
        ph -= std::floor(ph);
        lp.run(saw(ph, dt), 1300, 0.8);
        b[i] += (float)(lp.low * 0.12);
      }
    }
  fade(b, 0.25, 0.2);
  return b;
}

// Pulse lead with delayed vibrato.
Buf leadnote(double midi, int length) {
  Buf b((size_t)length + 900);
  const double f0 = hz(midi);
  double ph = 0, vib = 0;
  Svf lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    vib += 5.6 / RATE;
    const double depth = t > 0.14 ? std::min(1.0, (t - 0.14) / 0.2) * 0.012 : 0.0;
    const double f = f0 * (1 + depth * std::sin(2 * PI * vib));
    ph += f / RATE;
    ph -= std::floor(ph);
    lp.run(pulse(ph, f / RATE, 0.3), 3400, 0.9);
    double a = std::min(1.0, t / 0.006) * (0.75 + 0.25 * std::exp(-t / 0.08));
    if (i >= (size_t)length) a *= std::exp(-(double)(i - (size_t)length) / 250.0);
    b[i] = (float)(lp.low * a);
  }
  return b;
}

// Square pluck for arpeggios.
Buf pluck(double midi, int length) {
  Buf b((size_t)length);
  const double f = hz(midi), dt = f / RATE;
  double ph = 0;
  Svf lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    ph += dt;
    ph -= std::floor(ph);
    lp.run(pulse(ph, dt, 0.5), 700 + 2600 * std::exp(-t / 0.05), 1.5);
    b[i] = (float)(lp.low * env(t, 0.002, 0.11));
  }
  return b;
}

// A sung "ah": a buzzing source through three vowel formants, with vibrato.
Buf choirnote(double midi, double length) {
  Buf b((size_t)(length * RATE));
  Reso f1, f2, f3;
  f1.set(700, 110);
  f2.set(1150, 130);
  f3.set(2600, 200);
  for (int d = -1; d <= 1; d += 2) {
    double ph = d > 0 ? 0.5 : 0.0, vib = d > 0 ? 0.3 : 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
      vib += (4.8 + 0.4 * d) / RATE;
      const double f = hz(midi + d * 0.07) * (1 + 0.006 * std::sin(2 * PI * vib));
      ph += f / RATE;
      ph -= std::floor(ph);
      const double x = saw(ph, f / RATE);
      b[i] += (float)(f1.run(x) * 1.0 + f2.run(x) * 0.6 + f3.run(x) * 0.25);
    }
  }
  fade(b, 0.22, 0.25);
  return b;
}

// Feedback echo of `delay` samples.
void echo(Buf& b, int delay, float feedback, float mix) {
  Buf wet(b.size(), 0.0f);
  for (size_t i = (size_t)delay; i < b.size(); ++i) wet[i] = b[i - (size_t)delay] + wet[i - (size_t)delay] * feedback;
  for (size_t i = 0; i < b.size(); ++i) b[i] += wet[i] * mix;
}

// ---- The tune -------------------------------------------------------------------------
// Chords by half bar. A minor: Am | F G is the groove; fills turn to E.
const std::vector<int> AM = {57, 60, 64}, FM = {53, 57, 60}, GM = {55, 59, 62}, DM = {50, 53, 57}, EM = {52, 56, 59},
                       E7 = {52, 56, 59, 62};
enum { A2 = 45, F2 = 41, G2 = 43, D2 = 38, E2 = 40, C3 = 48 };

struct Note {
  int start, length, midi;  // in sixteenths from the start of the part
};

void offbeatstabs(Buf& out, long at, const std::vector<std::vector<int>>& halfbars, float level) {
  for (size_t h = 0; h < halfbars.size(); ++h) {
    const Buf s = stab(halfbars[h], 0.2, 0.07);
    add(out, at + (long)h * 2 * BEAT + 2 * STEP, s, level);
    add(out, at + (long)h * 2 * BEAT + 6 * STEP, s, level * 0.8f);
  }
}

// x10: the main groove, two bars.
Buf groove() {
  Buf b(2 * BAR, 0.0f);
  groovebeat(b, 0, 2, false);
  octavebass(b, 0, {A2, A2, F2, G2});
  offbeatstabs(b, 0, {AM, AM, FM, GM}, 0.22f);
  return b;
}

// x4: turnaround to E with a snare roll.
Buf fill1() {
  Buf b(2 * BAR, 0.0f);
  drums(b, 0, "k...k...k...k.k.");
  drums(b, 0, "....s.......s...");
  drums(b, 0, "h.h.h.h.h.h.h.h.");
  drums(b, BAR, "k...k...k.......");
  drums(b, BAR, "....s...rrrrrrrr");
  drums(b, BAR, "h.o.h.o.........");
  octavebass(b, 0, {D2, D2, E2, E2});
  offbeatstabs(b, 0, {DM, DM, EM, EM}, 0.22f);
  return b;
}

// x5: turnaround with a tom run.
Buf fill2() {
  Buf b(2 * BAR, 0.0f);
  drums(b, 0, "k...k...k...k.k.");
  drums(b, 0, "....s.......s...");
  drums(b, 0, "h.o.h.o.h.o.h.o.");
  drums(b, BAR, "k.......k.......");
  drums(b, BAR, "....s.......ttTu");
  drums(b, BAR, "h.o.h.o.ttTTuuTu");
  octavebass(b, 0, {F2, F2, E2, E2});
  offbeatstabs(b, 0, {FM, FM, EM, E7}, 0.22f);
  return b;
}

// x3: stop-time hits on D minor and E7.
Buf fill3() {
  Buf b(2 * BAR, 0.0f);
  const std::string hits = "x..x..x...x.x...";
  for (int bar = 0; bar < 2; ++bar)
    for (int i = 0; i < 16; ++i) {
      if (hits[(size_t)i] != 'x') continue;
      const long p = (long)bar * BAR + i * STEP;
      add(b, p, stab(bar ? E7 : DM, 0.3, 0.12), 0.35f);
      add(b, p, bassnote(bar ? E2 : D2, 2 * STEP), 0.55f);
      drums(b, p, "k", 1.0f);
    }
  drums(b, 0, "..h..h..h.h.h.h.");
  drums(b, BAR, "c..h..h...h.rrrr");
  return b;
}

// x0: drum break with a pentatonic bass riff, no chords.
Buf drumbreak() {
  Buf b(2 * BAR, 0.0f);
  for (int bar = 0; bar < 2; ++bar) {
    drums(b, bar * BAR, "k..k..k...k..k..");
    drums(b, bar * BAR, "....s.......s..s");
    drums(b, bar * BAR, bar ? "hhhhhhhhhhhhrrrr" : "h.hhh.hhh.hhh.hh");
  }
  const Note riff[] = {{0, 2, A2},  {3, 1, A2},  {4, 2, C3},  {6, 2, A2 + 5}, {8, 1, A2 + 7}, {10, 2, A2 + 10},
                       {12, 2, 57}, {14, 2, 55}, {16, 2, A2}, {19, 1, A2},  {20, 2, C3},  {22, 2, A2 + 5},
                       {24, 2, A2 + 7}, {26, 2, A2 + 5}, {28, 2, C3}, {30, 2, E2}};
  for (const Note& n : riff) add(b, n.start * STEP, bassnote(n.midi, n.length * STEP - 100), 0.55f);
  return b;
}

// x7: the intro: bass pulses opening up under a riser, then a build.
Buf intro() {
  Buf b(2 * BAR, 0.0f);
  for (int e = 0; e < 16; ++e) {
    Buf n = bassnote(A2 + (e % 2 ? 12 : 0), 2 * STEP - 120);
    add(b, e * 2 * STEP, n, 0.12f + 0.4f * (float)e / 16.0f);
  }
  Noise rn(71);
  Svf bp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double u = (double)i / (double)b.size();
    bp.run(rn(), 400 + 5000 * u * u, 4.0);
    b[i] += (float)(bp.band * 0.35 * u);
  }
  drums(b, BAR, "k...k...k...k...");
  drums(b, BAR, "rrrrrrrrrrrrrrrr", 1.2f);
  add(b, 0, pad(AM, 2.0 * BAR / RATE), 0.6f);
  return b;
}

// x9: closing chord.
Buf outro() {
  Buf b(BAR + BAR / 2, 0.0f);
  drums(b, 0, "c");
  drums(b, 0, "k");
  add(b, 0, stab({45, 57, 60, 64, 69}, 2.0, 0.6), 0.5f);
  add(b, 0, bassnote(A2, BAR), 0.5f);
  fade(b, 0.0, 0.3);
  return b;
}

// x8: the stinger on a phrase's first beat: crash, a big A minor hit, a boom.
Buf stinger() {
  Buf b(BAR, 0.0f);
  drums(b, 0, "c");
  add(b, 0, stab({57, 60, 64, 69, 72}, 1.2, 0.35), 0.35f);
  Buf boom((size_t)(0.8 * RATE));
  double ph = 0;
  for (size_t i = 0; i < boom.size(); ++i) {
    const double t = (double)i / RATE;
    ph += (40 + 60 * std::exp(-t / 0.06)) / RATE;
    boom[i] = (float)(std::sin(2 * PI * ph) * std::exp(-t / 0.3));
  }
  add(b, 0, boom, 0.2f);
  fade(b, 0.0, 0.2);
  return b;
}

// x6: the lead melody, eight bars over four grooves.
Buf melody() {
  const Note tune[] = {
      // bars 1-4
      {0, 4, 81}, {4, 2, 76}, {6, 2, 81}, {8, 4, 83}, {12, 4, 84},
      {16, 6, 81}, {22, 2, 79}, {24, 4, 77}, {28, 2, 76}, {30, 2, 74},
      {32, 4, 76}, {36, 4, 81}, {40, 2, 83}, {42, 2, 84}, {44, 4, 86},
      {48, 6, 84}, {54, 2, 83}, {56, 8, 79},
      // bars 5-8
      {64, 4, 88}, {68, 2, 86}, {70, 2, 84}, {72, 4, 83}, {76, 4, 81},
      {80, 4, 84}, {84, 4, 81}, {88, 4, 83}, {92, 4, 79},
      {96, 2, 81}, {98, 2, 83}, {100, 4, 84}, {104, 4, 88}, {108, 2, 86}, {110, 2, 84},
      {112, 8, 81}, {120, 8, 83}};
  Buf b(8 * BAR + BEAT, 0.0f);
  for (const Note& n : tune) add(b, n.start * STEP, leadnote(n.midi - 12, n.length * STEP - 300), 1.0f);
  echo(b, 3 * STEP, 0.35f, 0.35f);
  return b;
}

// x1: arpeggios over a soft pad, four bars (a layer over the groove, or alone a breakdown).
Buf arps() {
  Buf b(4 * BAR, 0.0f);
  const std::vector<std::vector<int>> chords = {AM, AM, FM, GM, AM, AM, FM, GM};
  const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (size_t h = 0; h < chords.size(); ++h) {
    const std::vector<int>& c = chords[h];
    const int tones[4] = {c[0], c[1], c[2], c[0] + 12};
    for (int s = 0; s < 8; ++s)
      add(b, (long)h * 2 * BEAT + s * STEP, pluck(tones[order[s]] + 12, 2 * STEP), 0.3f);
    add(b, (long)h * 2 * BEAT, pad(c, 2.0 * BEAT / RATE + 0.15), 0.35f);
  }
  echo(b, 3 * STEP, 0.3f, 0.3f);
  return b;
}

// x2: a two-voice choir line, four bars.
Buf choir() {
  Buf b(4 * BAR, 0.0f);
  const Note top[] = {{0, 16, 76}, {16, 8, 77}, {24, 8, 74}, {32, 16, 76}, {48, 8, 72}, {56, 8, 71}};
  const Note low[] = {{0, 16, 69}, {16, 8, 69}, {24, 8, 71}, {32, 16, 72}, {48, 8, 69}, {56, 8, 67}};
  for (const Note& n : top) add(b, n.start * STEP, choirnote(n.midi - 12, n.length * STEP / (double)RATE + 0.1), 0.5f);
  for (const Note& n : low) add(b, n.start * STEP, choirnote(n.midi - 12, n.length * STEP / (double)RATE + 0.1), 0.4f);
  return b;
}

// Music bytes: unsigned 8-bit, rounded, clamped.
std::vector<uint8_t> eightbit(const Buf& b) {
  std::vector<uint8_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) out[i] = (uint8_t)std::clamp((int)std::lround(128.0 + 127.0 * b[i]), 0, 255);
  return out;
}

std::vector<uint8_t> sixteenbit(const Buf& b) {
  std::vector<uint8_t> out(b.size() * 2);
  for (size_t i = 0; i < b.size(); ++i) {
    const int v = std::clamp((int)std::lround(32767.0 * b[i]), -32768, 32767);
    out[2 * i] = (uint8_t)(v & 0xFF);
    out[2 * i + 1] = (uint8_t)((v >> 8) & 0xFF);
  }
  return out;
}

// ---- Effects ------------------------------------------------------------------------

Buf blank(double seconds) { return Buf((size_t)(seconds * RATE), 0.0f); }

// Menu blip: two quick square tones.
Buf fxclick() {
  Buf b = blank(0.07);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE, f = t < 0.025 ? 1320 : 1980;
    ph += f / RATE;
    ph -= std::floor(ph);
    b[i] = (float)(pulse(ph, f / RATE, 0.5) * std::exp(-t / 0.03));
  }
  return b;
}

// Laser: a falling sweep of two detuned oscillators through a closing filter.
Buf fxlaser(double from, double to, double length, double width, uint32_t seed) {
  Buf b = blank(length);
  Noise n(seed);
  double p1 = 0, p2 = 0.3;
  Svf lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE, u = t / length;
    const double f = to + (from - to) * std::exp(-u * 4.5);
    p1 += f / RATE;
    p1 -= std::floor(p1);
    p2 += f * 1.503 / RATE;
    p2 -= std::floor(p2);
    const double x = saw(p1, f / RATE) * 0.6 + pulse(p2, f * 1.503 / RATE, width) * 0.4 + n() * 0.05;
    lp.run(x, 1500 + 6000 * (1 - u), 1.5);
    b[i] = (float)(lp.low * env(t, 0.002, length / 3.5));
  }
  return b;
}

Buf fxtwinlaser() {
  Buf b = blank(0.32);
  const Buf l = fxlaser(2200, 500, 0.16, 0.3, 5);
  add(b, 0, l, 1.0f);
  add(b, (long)(0.12 * RATE), l, 0.8f);
  return b;
}

// Enemy laser (played an octave down): a ring-modulated buzz.
Buf fxenemylaser() {
  Buf b = blank(0.28);
  double p = 0, r = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    const double f = 600 + 1200 * std::exp(-t / 0.08);
    p += f / RATE;
    p -= std::floor(p);
    r += 90.0 / RATE;
    b[i] = (float)(pulse(p, f / RATE, 0.25) * (0.6 + 0.4 * std::sin(2 * PI * r)) * env(t, 0.002, 0.1));
  }
  return b;
}

// Explosions: noise through a closing low-pass, a thump and crackles.
Buf fxexplosion(double length, double cutoff, double thump, double crackle, uint32_t seed) {
  Buf b = blank(length);
  Noise n(seed), c(seed * 7 + 1);
  Svf lp, lp2;
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    const double fc = 150 + cutoff * std::exp(-t / (length * 0.25));
    lp.run(n(), fc, 0.9);
    lp2.run(lp.low, fc * 1.5, 0.7);
    ph += (38 + 70 * std::exp(-t / 0.05)) / RATE;
    double x = lp2.low * 2.2 * env(t, 0.003, length * 0.3) + thump * std::sin(2 * PI * ph) * std::exp(-t / 0.18);
    if (crackle > 0 && c() > 1.0 - 2.0 * crackle * std::exp(-t / (length * 0.4))) x += c() * 0.9;
    b[i] = (float)std::tanh(1.3 * x);
  }
  fade(b, 0.0, 0.05);
  return b;
}

// Engine roar: a growling saw pair and rumbling noise swelling and dying away.
Buf fxengine() {
  Buf b = blank(3.2);
  Noise n(91);
  Svf lp, lpn;
  double p1 = 0, p2 = 0, lfo = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    lfo += 7.0 / RATE;
    const double f = 52 + 6 * std::sin(2 * PI * lfo) + 30 * std::min(1.0, t / 1.0);
    p1 += f / RATE;
    p1 -= std::floor(p1);
    p2 += f * 1.01 / RATE;
    p2 -= std::floor(p2);
    lp.run(saw(p1, f / RATE) + saw(p2, f / RATE), 400 + 500 * std::min(1.0, t / 0.8), 1.4);
    lpn.run(n(), 900, 0.7);
    const double a = std::min(1.0, t / 0.35) * (t > 1.6 ? std::exp(-(t - 1.6) / 0.5) : 1.0);
    b[i] = (float)std::tanh((lp.low * 0.8 + lpn.low * 1.8) * a);
  }
  return b;
}

// Launch: a clamp letting go, then a rising whoosh.
Buf fxlaunch() {
  Buf b = blank(1.3);
  Noise n(101);
  Svf bp;
  const Buf k = kick();
  add(b, 0, k, 0.7f);
  add(b, (long)(0.06 * RATE), tom(300), 0.4f);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    bp.run(n(), 300 + 3000 * t, 2.5);
    b[i] += (float)(bp.band * 1.4 * std::min(1.0, t / 0.4) * std::exp(-std::max(0.0, t - 0.7) / 0.2));
  }
  return b;
}

// Smart bomb: a deep falling boom with a rising metallic shimmer.
Buf fxbomb() {
  Buf b = fxexplosion(2.6, 2500, 0.9, 0.0, 131);
  double ph = 0, m = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    const double f = 300 + 900 * t;
    m += f * 1.41 / RATE;
    ph += (f + 300 * std::sin(2 * PI * m)) / RATE;
    b[i] += (float)(0.3 * std::sin(2 * PI * ph) * std::min(1.0, t / 0.5) * std::exp(-t / 1.0));
  }
  return b;
}

// Pickup: a bright rising arpeggio.
Buf fxpickup() {
  Buf b = blank(0.5);
  const int notes[] = {84, 88, 91, 96};
  for (int k = 0; k < 4; ++k) {
    Buf n = blank(0.25);
    double ph = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      const double t = (double)i / RATE, f = hz(notes[k]);
      ph += f / RATE;
      ph -= std::floor(ph);
      n[i] = (float)((pulse(ph, f / RATE, 0.5) * 0.5 + std::sin(2 * PI * ph) * 0.5) * std::exp(-t / 0.08));
    }
    add(b, (long)(k * 0.05 * RATE), n, 0.6f);
  }
  return b;
}

// Carrier arriving: a falling warp sweep with a flanged hum under it.
Buf fxwarp() {
  Buf b = blank(1.6);
  Noise n(141);
  Svf bp;
  double p = 0, q = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = (double)i / RATE;
    const double f = 80 + 2400 * std::exp(-t / 0.25);
    p += f / RATE;
    p -= std::floor(p);
    q += 55.0 / RATE;
    q -= std::floor(q);
    bp.run(n(), f * 1.5 + 200, 3.0);
    const double a = std::min(1.0, t / 0.02) * std::exp(-t / 0.7);
    b[i] = (float)std::tanh((0.5 * saw(p, f / RATE) + bp.band * 1.5 + 0.5 * saw(q, 55.0 / RATE) * std::min(1.0, t / 0.3)) * a);
  }
  return b;
}

// Brass-like fanfare of notes (midi, start in seconds, length).
Buf fanfare(const std::vector<std::array<double, 3>>& notes, double length) {
  Buf b = blank(length);
  for (const auto& nt : notes) {
    Buf s = stab({(int)nt[0], (int)nt[0] + 12}, nt[2], nt[2] * 0.6);
    add(b, (long)(nt[1] * RATE), s, 0.6f);
  }
  return b;
}

// ---- Voice ---------------------------------------------------------------------------
// A small formant speaker for the cockpit announcements: a buzzing glottal
// source through three formants that glide from phoneme to phoneme, noise for
// fricatives and bursts, then a radio band-pass.

struct Phone {
  const char* name;
  double f1, f2, f3;
  double voice, noise;      // source levels
  double noisefreq, noisebw;  // fricative noise band
  double length;            // seconds
};

const Phone phones[] = {
    {"IY", 270, 2290, 3010, 1, 0, 0, 0, 0.11},  {"IH", 390, 1990, 2550, 1, 0, 0, 0, 0.08},
    {"EH", 530, 1840, 2480, 1, 0, 0, 0, 0.09},  {"AE", 660, 1720, 2410, 1, 0, 0, 0, 0.11},
    {"AH", 620, 1220, 2550, 1, 0, 0, 0, 0.09},  {"AA", 730, 1090, 2440, 1, 0, 0, 0, 0.12},
    {"AO", 570, 840, 2410, 1, 0, 0, 0, 0.12},   {"UW", 300, 870, 2240, 1, 0, 0, 0, 0.1},
    {"ER", 490, 1350, 1690, 1, 0, 0, 0, 0.1},   {"AX", 500, 1500, 2500, 1, 0, 0, 0, 0.06},
    {"EY", 480, 2000, 2600, 1, 0, 0, 0, 0.12},  {"AW", 700, 1000, 2400, 1, 0, 0, 0, 0.08},
    {"M", 280, 900, 2200, 0.45, 0, 0, 0, 0.07}, {"N", 280, 1700, 2600, 0.45, 0, 0, 0, 0.06},
    {"NG", 280, 2300, 2750, 0.45, 0, 0, 0, 0.07}, {"L", 360, 1300, 2700, 0.7, 0, 0, 0, 0.06},
    {"R", 420, 1300, 1600, 0.7, 0, 0, 0, 0.06}, {"W", 300, 610, 2200, 0.7, 0, 0, 0, 0.06},
    {"Y", 260, 2070, 3020, 0.7, 0, 0, 0, 0.05}, {"V", 300, 1200, 2300, 0.4, 0.3, 4000, 3000, 0.06},
    {"DH", 300, 1500, 2500, 0.4, 0.2, 4500, 3000, 0.04}, {"S", 400, 1500, 2500, 0, 0.16, 6500, 3000, 0.11},
    {"SH", 400, 1500, 2500, 0, 0.16, 3200, 1500, 0.11}, {"HH", 500, 1500, 2500, 0, 0.35, 1500, 2500, 0.05},
    {"-", 500, 1500, 2500, 0, 0, 0, 0, 0.05},   // closure (silence)
    {"P", 400, 1000, 2300, 0, 0.2, 1000, 1500, 0.025}, {"T", 400, 1700, 2600, 0, 0.22, 4500, 3000, 0.03},
    {"K", 400, 1800, 2500, 0, 0.2, 2000, 1200, 0.035}, {"B", 400, 1000, 2300, 0.3, 0.12, 900, 1000, 0.02},
    {"D", 400, 1700, 2600, 0.3, 0.14, 3500, 2500, 0.02}, {"G", 400, 1800, 2500, 0.3, 0.14, 1900, 1200, 0.025},
};

const Phone* phone(const std::string& n) {
  for (const Phone& p : phones)
    if (n == p.name) return &p;
  return &phones[0];
}

// Speaks phonemes separated by spaces; a plosive gets a closure before it.
// Pitch falls from `f0` over the phrase; `stress` lengthens vowels.
Buf speak(const std::string& text, double f0, uint32_t seed) {
  std::vector<const Phone*> seq;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    const std::string w = text.substr(i, j - i);
    if (!w.empty()) {
      if (w == "P" || w == "T" || w == "K" || w == "B" || w == "D" || w == "G") seq.push_back(phone("-"));
      seq.push_back(phone(w));
    }
    i = j + 1;
  }
  double total = 0.06;
  for (const Phone* p : seq) total += p->length;
  Buf b = blank(total + 0.1);
  Noise n(seed);
  Reso r1, r2, r3, r4, rn;
  double ph = 0, t = 0.03, lastglottal = 0;
  size_t at = (size_t)(0.03 * RATE);
  double f1 = seq[0]->f1, f2 = seq[0]->f2, f3 = seq[0]->f3, v = 0, nz = 0;
  for (size_t k = 0; k < seq.size(); ++k) {
    const Phone& p = *seq[k];
    const size_t len = (size_t)(p.length * RATE);
    rn.set(std::max(p.noisefreq, 300.0), std::max(p.noisebw, 200.0));
    for (size_t s = 0; s < len && at < b.size(); ++s, ++at) {
      // Formants and source levels glide towards the phoneme's targets.
      const double glide = 1.0 - std::exp(-1.0 / (0.018 * RATE));
      f1 += (p.f1 - f1) * glide;
      f2 += (p.f2 - f2) * glide;
      f3 += (p.f3 - f3) * glide;
      v += (p.voice - v) * glide * 1.5;
      nz += (p.noise - nz) * glide * 3.0;
      if ((s & 31) == 0) {
        r1.set(f1, 80);
        r2.set(f2, 110);
        r3.set(f3, 160);
        r4.set(3500, 250);
      }
      t = (double)at / RATE;
      const double pitch = f0 * (1.1 - 0.25 * t / total) * (1 + 0.01 * std::sin(2 * PI * 5 * t));
      ph += pitch / RATE;
      ph -= std::floor(ph);
      // Glottal pulse: a sharp closing edge rich in harmonics.
      const double glottal = (ph < 0.6 ? std::sin(PI * ph / 0.6) : 0.0) - 0.38 - blep(ph, pitch / RATE) * 0.5;
      const double src = (glottal - 0.92 * lastglottal) * v * 3.0;  // lip radiation lifts the upper formants
      lastglottal = glottal;
      const double voiced = r1.run(src) * 1.0 + r2.run(src) * 0.7 + r3.run(src) * 0.35 + r4.run(src) * 0.15;
      const double hiss = rn.run(n()) * nz * 2.5;
      b[at] = (float)(voiced * 1.3 + hiss);
    }
  }
  // Radio: band-pass 300..4500 Hz and a little drive.
  Svf hp, lp;
  for (float& x : b) {
    hp.run(x, 300, 0.7);
    lp.run(hp.high, 4500, 0.7);
    x = (float)std::tanh(2.0 * lp.low);
  }
  return b;
}

// A short squelch of radio static before and after an announcement.
Buf announce(const std::string& text, double f0, uint32_t seed) {
  Buf v = speak(text, f0, seed);
  normalise(v, 0.9f);
  Buf b = blank((double)v.size() / RATE + 0.14);
  Noise n(seed + 5);
  for (size_t i = 0; i < (size_t)(0.04 * RATE); ++i) b[i] = n() * 0.18f * (1.0f - (float)i / (0.04f * RATE));
  add(b, (long)(0.05 * RATE), v);
  const size_t tail = b.size() - (size_t)(0.05 * RATE);
  for (size_t i = tail; i < b.size(); ++i) b[i] += n() * 0.12f * (float)(b.size() - i) / (0.05f * RATE);
  return b;
}

// ---- The library ------------------------------------------------------------------------

std::vector<uint8_t> effect(Buf b, float peak = 0.9f) {
  normalise(b, peak);
  return kreelorart::encode_wav(RATE, 1, 16, sixteenbit(b));
}

std::vector<uint8_t> music(Buf b, float peak) {
  normalise(b, peak);
  return kreelorart::encode_wav(RATE, 1, 8, eightbit(b));
}

std::vector<uint8_t> library() {
  std::vector<kreelorart::SoundEntry> e;
  auto fx = [&](Buf b, float peak = 0.9f) { e.push_back({0, effect(std::move(b), peak)}); };
  auto mu = [&](Buf b, float peak) { e.push_back({1, music(std::move(b), peak)}); };
  fx(fxclick(), 0.6f);                                        // 0 menu blip
  fx(fxlaser(2600, 380, 0.24, 0.3, 1), 0.55f);                // 1 player laser
  fx(fxlaser(1500, 200, 0.38, 0.5, 2), 0.8f);                 // 2 heavy laser
  fx(fxtwinlaser(), 0.75f);                                   // 3 twin laser
  fx(fxenemylaser(), 0.7f);                                   // 4 enemy laser
  fx(fxexplosion(0.22, 5000, 0.3, 0.2, 3), 0.6f);                   // 5 hit
  fx(fxexplosion(1.2, 3500, 0.7, 0.06, 4), 0.7f);                   // 6 explosion
  fx(fxexplosion(1.9, 2500, 1.0, 0.03, 6), 0.75f);                   // 7 big explosion
  fx(fxexplosion(1.0, 4500, 0.5, 0.15, 8), 0.7f);                   // 8 debris explosion
  fx(fxengine(), 0.6f);                                       // 9 engine
  fx(fxlaunch());                                             // 10 launch
  fx(fxbomb());                                               // 11 smart bomb
  fx(fxpickup(), 0.7f);                                       // 12 pickup
  fx(fxwarp(), 0.8f);                                         // 13 carrier arriving
  fx(fanfare({{69, 0, 0.15}, {76, 0.12, 0.5}}, 0.7), 0.8f);  // 14 level start
  fx(announce("W AO R N IH NG", 105, 15));                    // 15 "warning"
  fx(announce("IH N K AH M IH NG", 110, 16));                 // 16 "incoming"
  fx(announce("D AA K IH NG", 105, 17));                      // 17 "docking"
  fx(announce("EH N AX M IY W EY EY V", 110, 18));            // 18 "enemy wave"
  fx(announce("SH IH P L AO AO S T", 100, 19));               // 19 "ship lost"
  fx(announce("G EH T R EH D IY", 112, 20));                  // 20 "get ready"
  fx(announce("W AA T SH AW UW T", 115, 21));                 // 21 "watch out"
  fx(announce("HH IY R DH EY K AH M", 108, 22));              // 22 "here they come"
  fx(fanfare({{57, 0, 0.12}, {61, 0.1, 0.12}, {64, 0.2, 0.12}, {69, 0.3, 0.8}}, 1.2), 0.8f);  // 23 next level
  mu(drumbreak(), 0.62f);  // 24 x0 drum break
  mu(arps(), 0.32f);        // 25 x1 arpeggio layer / breakdown
  mu(choir(), 0.3f);       // 26 x2 choir layer / breakdown
  mu(fill3(), 0.62f);      // 27 x3 stop-time turnaround
  mu(fill1(), 0.62f);      // 28 x4 turnaround with a roll
  mu(fill2(), 0.62f);      // 29 x5 turnaround with toms
  mu(melody(), 0.38f);      // 30 x6 lead melody layer
  mu(intro(), 0.62f);      // 31 x7 intro
  mu(stinger(), 0.35f);    // 32 x8 stinger layer
  mu(outro(), 0.62f);      // 33 x9 closing chord
  mu(groove(), 0.62f);     // 34 x10 groove
  return kreelorart::encode_slb(e);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool write(const std::string& path, const std::vector<uint8_t>& data) {
  std::string error;
  if (platform::write_file_atomic(path, data, &error)) return true;
  std::fprintf(stderr, "kreelor_sound: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--defaults") {
    // The player's own files are never replaced: only missing ones are written.
    const std::string dir = argv[2];
    bool ok = true;
    if (!exists(dir + "/kreel.cfg")) ok &= write(dir + "/kreel.cfg", kreelorart::encode_cfg(256, 256, 0));
    if (!exists(dir + "/hiscore.dat")) ok &= write(dir + "/hiscore.dat", kreelorart::encode_hiscore(0));
    return ok ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: kreelor_sound DIR | kreelor_sound --defaults DIR\n");
    return 2;
  }
  return write(std::string(argv[1]) + "/kreel.slb", library()) ? 0 : 1;
}
