// The particle table as the renderer and the object table see it: attached
// particles, the frame's list of particles on screen and their depth.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXPARTS = 16384;

extern int32_t noparts, screenparts;
extern int32_t parttype[MAXPARTS], partobject[MAXPARTS], partcolor[MAXPARTS];
extern int32_t partxscr[MAXPARTS], partyscr[MAXPARTS], partzscr[MAXPARTS];
extern int32_t partorder[MAXPARTS];  // the particles on screen this frame (screenparts of them)

enum : int32_t { PARTREMOVE = 0x20, PARTPRIORITY = 0x4000, PARTATTACHED = 0x8000 };

// Paints one listed particle into the locked drawing target (called by render
// from the depth buckets).
void drawparticle(int32_t n);

}  // namespace kreelor
