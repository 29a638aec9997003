/*
 * Turns keyboard and gamepad state into paddle motion. HeldDirection and ServeHeld poll the keys
 * and every connected pad on each call. Step keeps speed and direction across frames, so a held
 * direction speeds up from kStartSpeed toward kTopSpeed, and a release drops it back to zero.
 */
#include "zubroll/shell/KeyPaddle.h"

#include <algorithm>

#include "platform/events.h"

namespace zubroll {

using platform::Key;

using platform::PadAxis;
using platform::PadButton;

int TKeyPaddle::HeldDirection() {
  bool left = platform::key_down(Key::Left), right = platform::key_down(Key::Right);
  for (int i = 0; i < platform::gamepad_count(); ++i) {
    const int x = platform::gamepad_axis(i, PadAxis::LeftX);
    left = left || platform::gamepad_button(i, PadButton::DpadLeft) || x < -kStickDeadZone;
    right = right || platform::gamepad_button(i, PadButton::DpadRight) || x > kStickDeadZone;
  }
  // Left and right held together give 1 - 1 = 0, so opposing inputs cancel.
  return int(right) - int(left);
}

bool TKeyPaddle::ServeHeld() {
  if (platform::key_down(Key::Space)) return true;
  for (int i = 0; i < platform::gamepad_count(); ++i)
    if (platform::gamepad_button(i, PadButton::A)) return true;
  return false;
}

bool TKeyPaddle::Step(int x, int& to) {
  const int d = HeldDirection();
  if (d == 0) {
    Reset();
    return false;
  }
  // A turn starts again from the slow speed, so that a correction is a small one.
  if (d != Direction) Speed = 0;
  Direction = d;
  // Holding right from rest gives 4, 5, 6 and so on pixels a frame, reaching the cap of 16 on the
  // thirteenth frame.
  Speed = Speed == 0 ? kStartSpeed : std::min(Speed + kSpeedGain, kTopSpeed);
  // With x 400 moving right at 8, the sum 408 is clamped to 404.
  to = std::clamp(x + d * Speed, kLeftmost, kRightmost);
  return true;
}

}  // namespace zubroll
