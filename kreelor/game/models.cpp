// The game's models.
#include "kreelor/game/models.h"

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/objects.h"

namespace kreelor {

int32_t fightermodel = 0, turretmodel = 0, minemodel = 0, pickupmodel = 0, stationmodel = 0, lasermodel = 0,
        screenmodel = 0, missilemodel = 0, gameovermodel = 0;

const char* const modelfiles[] = {
    "ship1.3do",  "ship2.3do",  "ship3.3do",  "ship4.3do",   "ship5.3do",   "ship6.3do",   "ship7.3do",
    "ship8.3do",  "ship9.3do",  "ship10.3do", "ship11.3do",  "ship12.3do",  "ship13.3do",  "ship14.3do",
    "ship15.3do", "ship16.3do", "ship17.3do", "ship18.3do",  "ship19.3do",  "ship20.3do",  "ship21.3do",
    "ship22.3do", "ship23.3do", "ship24.3do", "ship.3do",    "docker.3do",  "turret1.3do", "turret2.3do",
    "pickup.3do", "pickup.3do", "pickup.3do", "laser1.3do",  "laser2.3do",  "laser3.3do",  "screen.3do"};
const int nomodelfiles = sizeof modelfiles / sizeof modelfiles[0];

void loadmodels() {
  for (int k = 0; k < nomodelfiles; ++k) {
    const int32_t number = nomodels;
    loadmodel(modelfiles[k]);
    switch (k) {
      case 0: fightermodel = number; break;
      case 24: playermodel = number; break;
      case 26: turretmodel = minemodel = number; break;
      case 28: pickupmodel = stationmodel = number; break;
      case 31: lasermodel = number; break;
      case 34: screenmodel = missilemodel = gameovermodel = number; break;
      default: break;
    }
  }
}

}  // namespace kreelor
