// The paddle from the keyboard and gamepads: Left and Right (a pad's d-pad or left
// stick) move the pointer the game reads while a stage is played, faster the longer
// a direction is held; Space (a pad's A) is the serve button. The pointer is moved
// exactly as a mouse would move it, so the replay records it as it records the
// mouse and plays it back the same.
#pragma once

namespace zubroll {

class TKeyPaddle {
 public:
  // Pixels a frame: the first frame of a press, the gain each further frame, the most.
  static constexpr int kStartSpeed = 4;
  static constexpr int kSpeedGain = 1;
  static constexpr int kTopSpeed = 16;
  // The pointer's surface x range that covers the paddle's whole run.
  static constexpr int kLeftmost = 0;
  static constexpr int kRightmost = 404;

  // A stick pushed further than this from its centre counts as a direction held.
  static constexpr int kStickDeadZone = 12000;

  // The direction held now on the keyboard or any pad: -1 left, 1 right, 0 none
  // (both or neither).
  static int HeldDirection();
  // The serve button held now (Space, or A on any pad).
  static bool ServeHeld();

  // One frame: with a direction held, the surface x `x` moved by the current speed
  // (kept inside the paddle's range) into `to`, and true; otherwise the speed drops
  // back and false.
  bool Step(int x, int& to);
  void Reset() { Speed = 0, Direction = 0; }
  int CurrentSpeed() const { return Speed; }

 private:
  int Speed = 0;
  int Direction = 0;
};

}  // namespace zubroll
