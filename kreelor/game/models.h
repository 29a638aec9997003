// The game's models: the list of model files and the numbers they load as,
// and the wreckage of broken models.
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

// Grows a group of up to n + 1 edge-connected polygons of model from the
// first unused one into list (ended by -1), marking them in used (one entry
// per polygon of the model). 1 when every polygon was already used.
int connectedpolys(int32_t model, int32_t n, int32_t* list, uint8_t* used);
// Appends a model of the listed polygons of model, its points centred on
// their mean; -1 when the model tables are full. The offset of that centre in
// the old model goes to makecentre.
int32_t makemodel(int32_t model, const int32_t* list);
extern int32_t makecentre[3];
// Breaks obj into pieces pushed away from the point (x, y, z) relative to it.
void destroy(int32_t obj, int32_t x, int32_t y, int32_t z, int32_t force);
// Breaks obj into many small pieces pushed away from its centre.
void shatter(int32_t obj, int32_t force);

}  // namespace kreelor
