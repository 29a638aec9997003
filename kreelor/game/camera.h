// The camera table: the objects cameras ride on and look at. The view they
// produce (view point, camera position, view axes) is read by the renderer.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXCAMERAS = 100;

extern int32_t nocameras, cam, camerawindow;
extern int32_t camobj[MAXCAMERAS], camtrack[MAXCAMERAS], camdelay[MAXCAMERAS];
extern int32_t camxpos[MAXCAMERAS], camypos[MAXCAMERAS], camzpos[MAXCAMERAS];

// Appends a camera riding on obj and looking at track, placed (x, y, z) from the view point.
void addcamera(int32_t obj, int32_t track, int32_t delay, int32_t x, int32_t y, int32_t z);
void setcamera(int32_t n);
void setcamwindow(int32_t window);

}  // namespace kreelor
