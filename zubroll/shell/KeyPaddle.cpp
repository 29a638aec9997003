#include "zubroll/shell/KeyPaddle.h"

#include <algorithm>

#include "platform/events.h"

namespace zubroll {

using platform::Key;

int TKeyPaddle::HeldDirection() {
  int d = 0;
  if (platform::key_down(Key::Left)) --d;
  if (platform::key_down(Key::Right)) ++d;
  return d;
}

bool TKeyPaddle::ServeHeld() { return platform::key_down(Key::Space); }

bool TKeyPaddle::Step(int x, int& to) {
  const int d = HeldDirection();
  if (d == 0) {
    Reset();
    return false;
  }
  // A turn starts again from the slow speed, so that a correction is a small one.
  if (d != Direction) Speed = 0;
  Direction = d;
  Speed = Speed == 0 ? kStartSpeed : std::min(Speed + kSpeedGain, kTopSpeed);
  to = std::clamp(x + d * Speed, kLeftmost, kRightmost);
  return true;
}

}  // namespace zubroll
