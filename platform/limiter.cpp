// Peak limiter: pass-through below the knee, a hyperbolic soft knee above it.
//
// For an envelope e above the knee K the output level is
//   C - (C - K)^2 / (e - K + (C - K))
// which meets the straight line at K with slope 1 (no corner in the curve) and
// tends to the ceiling C as e grows. Every sample is scaled by level / e; since
// the envelope is never below the sample it scales, no output reaches C.
#include "platform/limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
constexpr double kSpan = double(PeakLimiter::kCeiling - PeakLimiter::kKnee);
}  // namespace

PeakLimiter::PeakLimiter(int output_rate) {
  const double rate = output_rate > 0 ? output_rate : 44100;
  hold_frames_ = std::max(1, int(std::lround(kHoldSeconds * rate)));
  decay_ = float(std::exp(-1.0 / (kReleaseSeconds * rate)));
}

void PeakLimiter::reset() {
  env_ = 0;
  hold_ = 0;
}

double PeakLimiter::curve_gain(double level) {
  if (!(level > kKnee)) return 1.0;
  const double out = kCeiling - kSpan * kSpan / (level - kKnee + kSpan);
  return out / level;
}

void PeakLimiter::process(const int32_t* in, int16_t* out, size_t frames) {
  // Most of the time the sum and the envelope are below the knee: a plain copy.
  int32_t peak = 0;
  for (size_t i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(in[i]));
  if (peak <= kKnee && env_ <= float(kKnee)) {
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = int16_t(in[i]);
    return;
  }
  constexpr float knee = float(kKnee), span = float(kSpan), ceiling = float(kCeiling);
  float env = env_;
  int hold = hold_;
  for (size_t i = 0; i < frames; ++i) {
    const int32_t l = in[2 * i], r = in[2 * i + 1];
    const float p = float(std::max(std::abs(l), std::abs(r)));
    if (p >= env) {
      env = p;
      hold = hold_frames_;
    } else if (hold > 0) {
      --hold;
    } else {
      env *= decay_;
    }
    if (env <= knee) {  // then |l|, |r| <= env: they fit as they are
      out[2 * i] = int16_t(l);
      out[2 * i + 1] = int16_t(r);
    } else {
      const float g = (ceiling - span * span / (env - knee + span)) / env;
      out[2 * i] = int16_t(std::clamp(std::lrint(float(l) * g), long(-kCeiling), long(kCeiling)));
      out[2 * i + 1] = int16_t(std::clamp(std::lrint(float(r) * g), long(-kCeiling), long(kCeiling)));
    }
  }
  env_ = env;
  hold_ = hold;
}

}  // namespace platform
