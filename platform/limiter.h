// Peak limiter for the mixer's summed output: turns a 32-bit stereo sum of any
// number of voices into 16-bit samples that never reach full scale, without the
// flat tops and crackle of saturation.
//
// Below the knee the sum passes through unchanged, sample for sample. Above it
// a soft-knee curve bends the peak envelope towards the ceiling, which it never
// reaches. The envelope follows a peak at once (the curve shapes the first rise
// of a loud sound, so nothing overshoots), holds it for a few milliseconds (so
// low notes do not ripple the gain) and lets go smoothly, so a loud effect over
// the music takes the level down briefly and gives it back without pumping.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

class PeakLimiter {
 public:
  // Levels in 16-bit sample units.
  static constexpr int32_t kKnee = 24576;     // -2.5 dBFS: quieter sums pass untouched
  static constexpr int32_t kCeiling = 31457;  // -0.35 dBFS: approached, never reached
  static constexpr double kHoldSeconds = 0.012;
  static constexpr double kReleaseSeconds = 0.100;  // time constant of the let-go

  explicit PeakLimiter(int output_rate = 44100);

  // `in`: `frames` interleaved stereo pairs of the sum; `out`: the same count of
  // 16-bit pairs, every sample within -kCeiling .. kCeiling. in and out may not overlap.
  void process(const int32_t* in, int16_t* out, size_t frames);
  // Forgets the envelope (the next sound is taken as if after silence).
  void reset();

  // The gain the curve gives a sum whose peak envelope is `level` (1 up to the knee).
  static double curve_gain(double level);
  // The gain now applied (1 while the envelope is below the knee).
  double gain() const { return curve_gain(env_); }

 private:
  float env_ = 0;      // peak envelope of the sum
  int hold_ = 0;       // frames left before the envelope may fall
  int hold_frames_;
  float decay_;        // per-frame factor of the envelope's fall
};

}  // namespace platform
