// Behaviour helpers of the game's objects.
#pragma once
#include <cstdint>

namespace kreelor {

// Torque that turns obj back upright (no pitch, no roll); k scales it by 2^k.
void levelobject(int32_t obj, int32_t k);

}  // namespace kreelor
