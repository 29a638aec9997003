// The particle table's fields the renderer sorts and paints.
#include "kreelor/engine/particle.h"

#include "kreelor/engine/directx.h"

namespace kreelor {

int32_t noparts = 0, screenparts = 0;
int32_t parttype[MAXPARTS], partobject[MAXPARTS], partcolor[MAXPARTS];
int32_t partxscr[MAXPARTS], partyscr[MAXPARTS], partzscr[MAXPARTS];
int32_t partorder[MAXPARTS];

// Point particles (type 2) are one pixel of their colour; the sprite types
// come with the particle effects.
void drawparticle(int32_t n) {
  if (n < 0 || n >= noparts || !screen1) return;
  if ((parttype[n] & 15) != 2) return;
  const int32_t x = partxscr[n], y = partyscr[n];
  if (x < 0 || y < 0 || x >= windowxs || y >= windowys) return;
  reinterpret_cast<uint16_t*>(screen1 + (int64_t)y * screenpitch)[x] = (uint16_t)partcolor[n];
}

}  // namespace kreelor
