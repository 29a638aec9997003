// The camera table and the view it computes for the renderer.
#include "kreelor/game/camera.h"

#include "kreelor/engine/objects.h"
#include "kreelor/game/graphics.h"

namespace kreelor {

int32_t nocameras = 0, cam = 0, camerawindow = 0;
int32_t camobj[MAXCAMERAS], camtrack[MAXCAMERAS], camdelay[MAXCAMERAS];
int32_t camxpos[MAXCAMERAS], camypos[MAXCAMERAS], camzpos[MAXCAMERAS];
int32_t camrxxp[CAMHISTORY], camrxyp[CAMHISTORY], camrxzp[CAMHISTORY], camryxp[CAMHISTORY], camryyp[CAMHISTORY],
    camryzp[CAMHISTORY], camrzxp[CAMHISTORY], camrzyp[CAMHISTORY], camrzzp[CAMHISTORY];
int32_t camwrite = 0, camread = 0;
int32_t viewax = 0, vieway = 0, viewaz = 0;
int32_t rviewxp = 0, rviewyp = 0, rviewzp = 0;

void addcamera(int32_t obj, int32_t track, int32_t delay, int32_t x, int32_t y, int32_t z) {
  if (nocameras >= MAXCAMERAS) return;
  const int32_t c = nocameras++;
  camobj[c] = obj, camtrack[c] = track;
  camdelay[c] = delay < 0 ? 0 : (delay >= CAMHISTORY ? CAMHISTORY - 1 : delay);
  camxpos[c] = x, camypos[c] = y, camzpos[c] = z;
}

void repaircameras(int32_t i, int32_t last) {
  for (int c = 0; c < nocameras; ++c) {
    if (camtrack[c] == i) camtrack[c] = -1;
    if (camobj[c] == last) camobj[c] = i;
    if (camtrack[c] == last) camtrack[c] = i;
  }
}

void setcamera(int32_t n) {
  if (n >= 0 && n < nocameras) cam = n;
}

void setcamwindow(int32_t window) { camerawindow = window; }

// The renderer reads view coordinate k of a world offset o as
// o.x * view?kp(x) + o.y * view?kp(y) + o.z * view?kp(z): (viewxxp, viewyxp,
// viewzxp) is the view's x direction in the world, and so on.
void setsystem() {
  const int32_t sX = sintable[viewax & 65535], cX = costable[viewax & 65535];
  const int32_t sY = sintable[vieway & 65535], cY = costable[vieway & 65535];
  const int32_t sZ = sintable[viewaz & 65535], cZ = costable[viewaz & 65535];
  // Forward: yawed then pitched down; right: rolled about forward.
  const int32_t fx = (sY * cX) >> 14, fy = sX, fz = (cY * cX) >> 14;
  const int32_t r0x = cY, r0y = 0, r0z = -sY;
  // Down of the unrolled view: forward x right.
  const int32_t d0x = (fy * r0z - fz * r0y) >> 14, d0y = (fz * r0x - fx * r0z) >> 14, d0z = (fx * r0y - fy * r0x) >> 14;
  const int32_t rx = (r0x * cZ + d0x * sZ) >> 14, ry = (r0y * cZ + d0y * sZ) >> 14, rz = (r0z * cZ + d0z * sZ) >> 14;
  const int32_t dx = (d0x * cZ - r0x * sZ) >> 14, dy = (d0y * cZ - r0y * sZ) >> 14, dz = (d0z * cZ - r0z * sZ) >> 14;
  viewxxp = rx, viewyxp = ry, viewzxp = rz;
  viewxyp = dx, viewyyp = dy, viewzyp = dz;
  viewxzp = fx, viewyzp = fy, viewzzp = fz;
}

void scalesystem() {
  viewxxp = (viewxxp * scrxratio) >> 14, viewyxp = (viewyxp * scrxratio) >> 14, viewzxp = (viewzxp * scrxratio) >> 14;
  viewxyp = (viewxyp * scryratio) >> 14, viewyyp = (viewyyp * scryratio) >> 14, viewzyp = (viewzyp * scryratio) >> 14;
  const int64_t x = viewxp, y = viewyp, z = viewzp;
  rviewxp = (int32_t)((x * viewxxp + y * viewyxp + z * viewzxp) >> 14);
  rviewyp = (int32_t)((x * viewxyp + y * viewyyp + z * viewzyp) >> 14);
  rviewzp = (int32_t)((x * viewxzp + y * viewyzp + z * viewzzp) >> 14);
}

void camera() {
  if (cam < 0 || cam >= nocameras) return;
  const int32_t c = cam;
  setcurrent(camerawindow);
  const int32_t o = camobj[c];
  const bool rides = o >= 0 && o < noobjects;
  if (rides) {
    camwrite = (camwrite + 1) % CAMHISTORY;
    camread = camwrite - camdelay[c];
    if (camread < 0) camread += CAMHISTORY;
  }
  if (!rides) {
    cameraxpos = camxpos[c], cameraypos = camypos[c], camerazpos = camzpos[c];
    if (camtrack[c] < 0) return;
  } else {
    const int w = camwrite, r = camread;
    camrxxp[w] = objxxp[o], camrxyp[w] = objxyp[o], camrxzp[w] = objxzp[o];
    camryxp[w] = objyxp[o], camryyp[w] = objyyp[o], camryzp[w] = objyzp[o];
    camrzxp[w] = objzxp[o], camrzyp[w] = objzyp[o], camrzzp[w] = objzzp[o];
    if (camtrack[c] >= 0) {
      viewxp = 0, viewyp = objypos[o], viewzp = objzpos[o];
    } else {
      viewxp = camxpos[c], viewyp = camypos[c], viewzp = camzpos[c];
    }
    cameraxpos = 0, cameraypos = camypos[c], camerazpos = camzpos[c];
    switch (camtrack[c]) {
      case -1:
        viewxxp = viewyyp = viewzzp = 16384;
        viewxyp = viewxzp = viewyxp = viewyzp = viewzxp = viewzyp = 0;
        scalesystem();
        return;
      case -2:  // from the object's right side, looking left along -x
        viewxxp = camrzxp[r], viewyxp = camrzyp[r], viewzxp = camrzzp[r];
        viewxyp = camryxp[r], viewyyp = camryyp[r], viewzyp = camryzp[r];
        viewxzp = -camrxxp[r], viewyzp = -camrxyp[r], viewzzp = -camrxzp[r];
        scalesystem();
        return;
      case -3:  // from the front, looking back along -z
        viewxxp = -camrxxp[r], viewyxp = -camrxyp[r], viewzxp = -camrxzp[r];
        viewxyp = camryxp[r], viewyyp = camryyp[r], viewzyp = camryzp[r];
        viewxzp = -camrzxp[r], viewyzp = -camrzyp[r], viewzzp = -camrzzp[r];
        scalesystem();
        return;
      case -4:  // from the left side, looking right along +x
        viewxxp = -camrzxp[r], viewyxp = -camrzyp[r], viewzxp = -camrzzp[r];
        viewxyp = camryxp[r], viewyyp = camryyp[r], viewzyp = camryzp[r];
        viewxzp = camrxxp[r], viewyzp = camrxyp[r], viewzzp = camrxzp[r];
        scalesystem();
        return;
      default: break;
    }
    if (camtrack[c] < 0) return;
  }
  // Looking at an object: always forward and down by about 25 degrees.
  viewax = 4500, vieway = 0, viewaz = 0;
  setsystem();
  scalesystem();
}

}  // namespace kreelor
