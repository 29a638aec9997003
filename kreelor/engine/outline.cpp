// Edge walkers: each edge of the polygon, walked downwards one row at a
// time, widens the rows it crosses. Values step in 18.14 fixed point.
#include "kreelor/engine/outline.h"

#include <algorithm>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/objects.h"

namespace kreelor {

int16_t xmin[MAXROWS], xmax[MAXROWS];
int32_t lmin[MAXROWS], lmax[MAXROWS];
int32_t nxmin[MAXROWS], nymin[MAXROWS], nxmax[MAXROWS], nymax[MAXROWS];
int32_t xtextdx = 0, xtextdy = 0, lightdx = 0;
int32_t miny = 0, maxy = 0;
int32_t nocorners = 0;
int32_t cornerx[MAXCORNERS], cornery[MAXCORNERS], cornerl[MAXCORNERS];
int32_t corneru[MAXCORNERS], cornerv[MAXCORNERS];
const uint8_t* texturemap = nullptr;
const uint8_t* reflectmap = nullptr;
uint32_t solidcolor = 0;
int32_t solidlight = 0;
uint16_t* sparkbuffer = nullptr;
int32_t sparkypos = 0;

// Rows the walkers touch: miny..maxy plus the one below (the last row of the
// lit walkers), within the tables.
static void clearrows() {
  const int32_t top = std::clamp(miny, 0, MAXROWS - 1), bottom = std::clamp(maxy + 1, 0, MAXROWS - 1);
  for (int32_t y = top; y <= bottom; ++y) xmin[y] = 10000, xmax[y] = -10000;
}

// One edge. `values` interpolated quantities (0: ends only, 1: light,
// 3: light and u, v); `flat` picks the ends-only rules.
template <int values, bool flat>
static void walkedge(int a, int b) {
  if (cornery[a] > cornery[b]) std::swap(a, b);
  const int32_t y0 = cornery[a], y1 = cornery[b];
  const int32_t x0 = cornerx[a], x1 = cornerx[b];
  const int32_t v0[3] = {cornerl[a], corneru[a] * 16, cornerv[a] * 16};
  const int32_t v1[3] = {cornerl[b], corneru[b] * 16, cornerv[b] * 16};
  const int32_t lastrow = std::min<int32_t>(flat ? windowys - 1 : windowys, MAXROWS - 1);
  if (y0 == y1) {
    if (y0 < 0 || y0 > lastrow) return;
    if (x0 < xmin[y0]) {
      xmin[y0] = (int16_t)x0;
      if (values >= 1) lmin[y0] = v0[0];
      if (values >= 3) nxmin[y0] = v0[1], nymin[y0] = v0[2];
    }
    if (x1 > xmax[y0]) {
      xmax[y0] = (int16_t)x1;
      if (values >= 1) lmax[y0] = v1[0];
      if (values >= 3) nxmax[y0] = v1[1], nymax[y0] = v1[2];
    }
    return;
  }
  if (y1 < 0 || y0 > lastrow) return;
  const int32_t dy = y1 - y0;
  int64_t xstep;
  if (flat)  // reciprocal table; edges taller than it divide directly
    xstep = dy < 1024 ? (int64_t)deltatable[dy] * (x1 - x0) : (int64_t)16383 * (x1 - x0) / dy;
  else
    xstep = ((int64_t)(x1 - x0) << 14) / dy;
  int64_t x = (int64_t)x0 << 14;
  int64_t val[3] = {0, 0, 0}, step[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (k >= values) break;
    val[k] = (int64_t)v0[k] << 14;
    step[k] = ((int64_t)(v1[k] - v0[k]) << 14) / dy;
  }
  int32_t y = y0;
  if (y < 0) {
    x += xstep * -y;
    for (int k = 0; k < values && k < 3; ++k) val[k] += step[k] * -y;
    y = 0;
  }
  const int32_t end = std::min(y1, lastrow);
  for (; y <= end; ++y) {
    int32_t px = (int32_t)(x >> 14);
    if (!flat && (x & 0x3FFF) < 0x2000) px -= 1;  // floor(x - 0.5)
    px = std::clamp(px, -30000, 30000);
    if (px < xmin[y]) {
      xmin[y] = (int16_t)px;
      if (values >= 1) lmin[y] = (int32_t)(val[0] >> 14);
      if (values >= 3) nxmin[y] = (int32_t)(val[1] >> 14), nymin[y] = (int32_t)(val[2] >> 14);
    }
    if (px > xmax[y]) {
      xmax[y] = (int16_t)px;
      if (values >= 1) lmax[y] = (int32_t)(val[0] >> 14);
      if (values >= 3) nxmax[y] = (int32_t)(val[1] >> 14), nymax[y] = (int32_t)(val[2] >> 14);
    }
    x += xstep;
    for (int k = 0; k < values && k < 3; ++k) val[k] += step[k];
  }
}

template <int values, bool flat>
static void walkall() {
  clearrows();
  for (int k = 0; k < nocorners; ++k) walkedge<values, flat>(k, k + 1 < nocorners ? k + 1 : 0);
}

void minmaxyflat() { walkall<0, true>(); }
void minmaxy() { walkall<1, false>(); }

void gradients(int a, int b, int c) {
  const int64_t ya = cornery[a] - cornery[c], yb = cornery[b] - cornery[c];
  const int64_t xa = cornerx[a] - cornerx[c], xb = cornerx[b] - cornerx[c];
  int64_t d = ya * xb - yb * xa;
  if (d == 0) d = 1;
  const int64_t ua = corneru[a] - corneru[c], ub = corneru[b] - corneru[c];
  const int64_t va = cornerv[a] - cornerv[c], vb = cornerv[b] - cornerv[c];
  const int64_t la = cornerl[a] - cornerl[c], lb = cornerl[b] - cornerl[c];
  xtextdx = (int32_t)(((ub * ya - ua * yb) << 4) / d);
  xtextdy = (int32_t)(((vb * ya - va * yb) << 4) / d);
  lightdx = (int32_t)((lb * ya - la * yb) / d);
}

void minmaxywrap() {
  if (nocorners == 4)
    gradients(0, 1, 3);
  else
    gradients(0, 1, 2);
  walkall<3, false>();
}

}  // namespace kreelor
