// The play screen.
#include "kreelor/game/setup.h"

#include "kreelor/game/graphics.h"

namespace kreelor {

// The dashboard, then the spark window: never shown, its surface is the
// image the electric-spark polygons of the 3D view add in.
void setup() {
  setmainscreen();
  sparkwindow = addwindow(WINSPARK | WINNOOUTPUT);
  setposition(0, 0);
  setsize(128, 128);
}

}  // namespace kreelor
