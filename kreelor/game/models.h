// The game's models: the list of model files and the numbers they load as.
#pragma once
#include <cstdint>

namespace kreelor {

// Enemy type t uses fightermodel + t - 1; playermodel (objects.h) is the
// player ship and playermodel + 1 the carrier and docking station.
extern int32_t fightermodel, turretmodel, minemodel, pickupmodel, stationmodel, lasermodel, screenmodel,
    missilemodel, gameovermodel;

// The model files in the order the game loads them ("pickup.3do" three times).
extern const char* const modelfiles[];
extern const int nomodelfiles;

void loadmodels();

}  // namespace kreelor
