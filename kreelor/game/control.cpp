// Behaviour helpers of the game's objects.
#include "kreelor/game/control.h"

#include "kreelor/engine/objects.h"

namespace kreelor {

// A nose that points down (positive y of the z axis) or a right wing that hangs
// down (positive y of the x axis) each get a torque proportional to the tilt
// and to the inertia about that axis. Torques follow the physics' convention:
// a negative torque about x lifts the nose, a positive torque about z lifts the
// right wing.
void levelobject(int32_t obj, int32_t k) {
  if (obj < 0 || obj >= noobjects) return;
  if (objzyp[obj] != 0) {
    int32_t d = (int32_t)((((int64_t)objixxp[obj] << k) * objzyp[obj]) >> 14);
    if (d == 0) d = objzyp[obj] > 0 ? 1 : -1;
    objxtor[obj] -= d;
  }
  if (objxyp[obj] != 0) {
    int32_t d = (int32_t)((((int64_t)objizzp[obj] << k) * objxyp[obj]) >> 14);
    if (d == 0) d = objxyp[obj] > 0 ? 1 : -1;
    objztor[obj] += d;
  }
}

}  // namespace kreelor
