// The reflection-map filler: texels of the reflection record, palette row 96.
#pragma once

#include "kreelor/engine/outline.h"

namespace kreelor {

void reflectmapped(spancontext& c);

}  // namespace kreelor
