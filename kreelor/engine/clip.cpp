// Sutherland-Hodgman clipping against the near plane.
#include "kreelor/engine/clip.h"

#include "kreelor/engine/objects.h"
#include "kreelor/engine/outline.h"

namespace kreelor {

// The clipped points are stored one after another from polyoff, so the new polygon's definition
// simply counts 0, 1, 2 and so on through them.
static const uint16_t sequence[MAXCLIPPOINTS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

int32_t clip() {
  const int32_t p = drawpoly, q = nopolygons;
  const int n = polypnts[p];
  // Returns 0, the same as nothing in front, when no polygon slot is free, the input has more
  // points than the buffers hold, or a full MAXCLIPPOINTS more points would not fit.
  if (q >= MAXPOLYGONS || n > MAXCLIPPOINTS || nopoints + MAXCLIPPOINTS > MAXPOINTS) return 0;
  const int64_t plane = (int64_t)minview * 32;
  const bool textured = textdef[p] >= 0;
  int64_t in[MAXCLIPPOINTS][6];  // x, y, z, light, u, v
  for (int k = 0; k < n; ++k) {
    const int idx = polyoff[p] + polydef[p][k];
    // Only the first textpairs[p] points carry texture coordinates; later points get u and v of 0.
    const bool pair = textured && k < textpairs[p];
    in[k][0] = polyx[idx], in[k][1] = polyy[idx], in[k][2] = polyz[idx], in[k][3] = polyl[idx];
    in[k][4] = pair ? textvectors[(textdef[p] + k) * 2] : 0;
    in[k][5] = pair ? textvectors[(textdef[p] + k) * 2 + 1] : 0;
  }
  int64_t out[MAXCLIPPOINTS][6];
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const int64_t* a = in[k];
    const int64_t* b = in[k + 1 < n ? k + 1 : 0];
    // Each edge a to b keeps a when it is in front and adds the crossing point when exactly one
    // end is in front.
    const bool ain = a[2] >= plane, bin = b[2] >= plane;
    if (ain && m < MAXCLIPPOINTS)
      for (int c = 0; c < 6; ++c) out[m][c] = a[c];
    // m keeps counting past the buffer size so an overflow is still noticed; the extra points are
    // dropped after the loop.
    if (ain) ++m;
    if (ain != bin) {
      int64_t den = b[2] - a[2];
      if (den == 0) den = 1;
      // t is the crossing's fraction of the edge in 1/16384ths: a at z 100, b at 300 and the plane
      // at 200 give t = 8192, the midpoint.
      const int64_t t = ((plane - a[2]) << 14) / den;
      if (m < MAXCLIPPOINTS) {
        // All six values are interpolated, then z is set exactly onto the plane so rounding cannot
        // leave the point behind it.
        for (int c = 0; c < 6; ++c) out[m][c] = a[c] + (((b[c] - a[c]) * t) >> 14);
        out[m][2] = plane;
      }
      ++m;
    }
  }
  if (m > MAXCLIPPOINTS) m = MAXCLIPPOINTS;
  // Fewer than three points enclose no area.
  if (m < 3) return 0;
  const int32_t first = nopoints;
  for (int k = 0; k < m; ++k) {
    polyx[nopoints] = (int32_t)out[k][0], polyy[nopoints] = (int32_t)out[k][1], polyz[nopoints] = (int32_t)out[k][2];
    polyl[nopoints] = (int16_t)out[k][3];
    polyscrx[nopoints] = project(polyx[nopoints], polyz[nopoints], xcentre);
    polyscry[nopoints] = project(polyy[nopoints], polyz[nopoints], ycentre);
    nopoints += 1;
  }
  // The new polygon copies the source's attributes but gets its own points and texture pairs.
  polydef[q] = sequence;
  polypnts[q] = m;
  polyoff[q] = first;
  polypos[q] = polypos[p];
  facetype[q] = facetype[p];
  polycol[q] = polycol[p];
  normaloff[q] = normaloff[p];
  refldef[q] = refldef[p];
  visable[q] = 1;
  polyc[q] = polyc[p];
  textdef[q] = -1;
  textpairs[q] = 0;
  // When the texture-vector table is full the clipped polygon keeps textdef -1 and is drawn
  // untextured.
  if (textured && notextvectors + m <= MAXTEXTVECTORS) {
    textdef[q] = notextvectors;
    for (int k = 0; k < m; ++k, ++notextvectors) {
      textvectors[notextvectors * 2] = (int32_t)out[k][4];
      textvectors[notextvectors * 2 + 1] = (int32_t)out[k][5];
    }
    textpairs[q] = m;
  }
  return q;
}

}  // namespace kreelor
