// Near-plane clipping of a polygon crossing view z = minview * 32.
#pragma once
#include <cstdint>

namespace kreelor {

// Clips drawpoly; the result is a new polygon (its index) drawn instead, or 0
// when nothing is left in front of the plane.
int32_t clip();

}  // namespace kreelor
