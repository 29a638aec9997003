// The play screen: the dashboard and the spark buffer behind the 3D view.
#pragma once

namespace kreelor {

void setup();

}  // namespace kreelor
