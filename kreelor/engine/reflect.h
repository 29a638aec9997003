// The reflection-map filler: texels of the reflection record, palette row 96.
#pragma once

namespace kreelor {

void reflectmapped();

}  // namespace kreelor
