// Vertex normals of a loaded model: face normals averaged over the faces
// that meet at a corner and bend by less than about 52 degrees.
#pragma once
#include <cstdint>

#include "kreelor/engine/dataload.h"

namespace kreelor {

extern uint16_t* mnormdef[MAXMODELPOLYS];  // per model polygon: its corners' normals (model-relative)
extern int32_t modelnormals[MAXMODELS];

void getnormals(int model);

}  // namespace kreelor
