// The camera table: the objects cameras ride on and look at. The view they
// produce (view point, camera position, view axes) is read by the renderer.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXCAMERAS = 100;
constexpr int CAMHISTORY = 400;

extern int32_t nocameras, cam, camerawindow;
extern int32_t camobj[MAXCAMERAS], camtrack[MAXCAMERAS], camdelay[MAXCAMERAS];
extern int32_t camxpos[MAXCAMERAS], camypos[MAXCAMERAS], camzpos[MAXCAMERAS];
// The ridden object's axes, one entry per camera step, read camdelay entries back.
extern int32_t camrxxp[CAMHISTORY], camrxyp[CAMHISTORY], camrxzp[CAMHISTORY], camryxp[CAMHISTORY],
    camryyp[CAMHISTORY], camryzp[CAMHISTORY], camrzxp[CAMHISTORY], camrzyp[CAMHISTORY], camrzzp[CAMHISTORY];
extern int32_t camwrite, camread;
// View angles (65536 to a turn: pitch, yaw, roll) and the view point in view coordinates.
extern int32_t viewax, vieway, viewaz;
extern int32_t rviewxp, rviewyp, rviewzp;

// Appends a camera riding on obj and looking at track, placed (x, y, z) from the view point.
void addcamera(int32_t obj, int32_t track, int32_t delay, int32_t x, int32_t y, int32_t z);
void setcamera(int32_t n);
// After deleteobject(i) moved the last object into number i: a camera looking
// at i looks at nothing, and references to last become i (one riding on i keeps it).
void repaircameras(int32_t i, int32_t last);
void setcamwindow(int32_t window);
// Computes the view of the selected camera for camerawindow.
void camera();
// View axes from viewax, vieway, viewaz.
void setsystem();
// Scales the view axes by the window's projection ratios and places the view point in them.
void scalesystem();

}  // namespace kreelor
