// The camera table.
#include "kreelor/game/camera.h"

namespace kreelor {

int32_t nocameras = 0, cam = 0, camerawindow = 0;
int32_t camobj[MAXCAMERAS], camtrack[MAXCAMERAS], camdelay[MAXCAMERAS];
int32_t camxpos[MAXCAMERAS], camypos[MAXCAMERAS], camzpos[MAXCAMERAS];

void addcamera(int32_t obj, int32_t track, int32_t delay, int32_t x, int32_t y, int32_t z) {
  if (nocameras >= MAXCAMERAS) return;
  const int32_t c = nocameras++;
  camobj[c] = obj, camtrack[c] = track, camdelay[c] = delay;
  camxpos[c] = x, camypos[c] = y, camzpos[c] = z;
}

void setcamera(int32_t n) {
  if (n >= 0 && n < nocameras) cam = n;
}

void setcamwindow(int32_t window) { camerawindow = window; }

}  // namespace kreelor
