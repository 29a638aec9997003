// Edge walkers: each edge of the polygon, walked downwards one row at a
// time, widens the rows it crosses. Values step in 18.14 fixed point.
#include "kreelor/engine/outline.h"

#include <algorithm>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/draw.h"
#include "kreelor/engine/objects.h"

namespace kreelor {

uint16_t* sparkbuffer = nullptr;
int32_t sparkypos = 0;

// Copies the globals into c by value, so a change to the drawing target or the spark scroll needs
// another call before the context is used again.
void drawcontext(spancontext& c) {
  c.screen1 = screen1;
  c.screenpitch = screenpitch;
  c.windowxs = windowxs;
  c.windowys = windowys;
  c.sparkbuffer = sparkbuffer;
  c.sparkmask = sparkmask;
  c.sparkypos = sparkypos;
}

// Rows the walkers touch: miny..maxy plus the one below (the last row of the
// lit walkers), within the tables.
static void clearrows(spancontext& c) {
  // Clamping keeps the loop inside the tables. The sentinels 10000 and -10000 let the first
  // crossing replace both ends. A row no edge reaches stays with xmin above xmax.
  const int32_t top = std::clamp(c.miny, 0, MAXROWS - 1), bottom = std::clamp(c.maxy + 1, 0, MAXROWS - 1);
  for (int32_t y = top; y <= bottom; ++y) c.xmin[y] = 10000, c.xmax[y] = -10000;
}

// One edge. `values` interpolated quantities (0: ends only, 1: light,
// 3: light and u, v); `flat` picks the ends-only rules.
template <int values, bool flat>
static void walkedge(spancontext& c, int a, int b) {
  // Ordering the ends by y lets every edge be walked downwards, whichever way round the corners
  // were listed.
  if (c.cornery[a] > c.cornery[b]) std::swap(a, b);
  const int32_t y0 = c.cornery[a], y1 = c.cornery[b];
  const int32_t x0 = c.cornerx[a], x1 = c.cornerx[b];
  const int32_t v0[3] = {c.cornerl[a], c.corneru[a] * 16, c.cornerv[a] * 16};
  const int32_t v1[3] = {c.cornerl[b], c.corneru[b] * 16, c.cornerv[b] * 16};
  // Flat walkers stop at row windowys - 1, while the lit walkers also fill row windowys.
  const int32_t lastrow = std::min<int32_t>(flat ? c.windowys - 1 : c.windowys, MAXROWS - 1);
  // A horizontal edge touches only its own row and takes the corner values as they are, with no
  // stepping.
  if (y0 == y1) {
    if (y0 < 0 || y0 > lastrow) return;
    if (x0 < c.xmin[y0]) {
      c.xmin[y0] = (int16_t)x0;
      if (values >= 1) c.lmin[y0] = v0[0];
      if (values >= 3) c.nxmin[y0] = v0[1], c.nymin[y0] = v0[2];
    }
    if (x1 > c.xmax[y0]) {
      c.xmax[y0] = (int16_t)x1;
      if (values >= 1) c.lmax[y0] = v1[0];
      if (values >= 3) c.nxmax[y0] = v1[1], c.nymax[y0] = v1[2];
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
  // An edge starting above the window is advanced by -y rows at once. With y0 = -3, three steps
  // are added and the walk starts at row 0.
  if (y < 0) {
    x += xstep * -y;
    for (int k = 0; k < values && k < 3; ++k) val[k] += step[k] * -y;
    y = 0;
  }
  const int32_t end = std::min(y1, lastrow);
  for (; y <= end; ++y) {
    int32_t px = (int32_t)(x >> 14);
    // For example, x = 10.25 has a fraction of 0x1000, so px becomes 9; x = 10.75 gives 10.
    if (!flat && (x & 0x3FFF) < 0x2000) px -= 1;  // floor(x - 0.5)
    // Keeps px within the int16_t range of xmin and xmax.
    px = std::clamp(px, -30000, 30000);
    // Each row keeps its leftmost and rightmost crossing, together with the interpolated values at
    // that crossing.
    if (px < c.xmin[y]) {
      c.xmin[y] = (int16_t)px;
      if (values >= 1) c.lmin[y] = (int32_t)(val[0] >> 14);
      if (values >= 3) c.nxmin[y] = (int32_t)(val[1] >> 14), c.nymin[y] = (int32_t)(val[2] >> 14);
    }
    if (px > c.xmax[y]) {
      c.xmax[y] = (int16_t)px;
      if (values >= 1) c.lmax[y] = (int32_t)(val[0] >> 14);
      if (values >= 3) c.nxmax[y] = (int32_t)(val[1] >> 14), c.nymax[y] = (int32_t)(val[2] >> 14);
    }
    x += xstep;
    for (int k = 0; k < values && k < 3; ++k) val[k] += step[k];
  }
}

template <int values, bool flat>
static void walkall(spancontext& c) {
  clearrows(c);
  // Edge k joins corner k to corner k + 1, and the last corner wraps to corner 0. With no corners,
  // only the rows are cleared.
  for (int k = 0; k < c.nocorners; ++k) walkedge<values, flat>(c, k, k + 1 < c.nocorners ? k + 1 : 0);
}

void minmaxyflat(spancontext& c) { walkall<0, true>(c); }
void minmaxy(spancontext& c) { walkall<1, false>(c); }

void gradients(spancontext& ctx, int a, int b, int c) {
  // d is the cross product of the edges from c to a and from c to b. A zero-area triangle takes d
  // = 1 so the division cannot fault.
  const int64_t ya = ctx.cornery[a] - ctx.cornery[c], yb = ctx.cornery[b] - ctx.cornery[c];
  const int64_t xa = ctx.cornerx[a] - ctx.cornerx[c], xb = ctx.cornerx[b] - ctx.cornerx[c];
  int64_t d = ya * xb - yb * xa;
  if (d == 0) d = 1;
  const int64_t ua = ctx.corneru[a] - ctx.corneru[c], ub = ctx.corneru[b] - ctx.corneru[c];
  const int64_t va = ctx.cornerv[a] - ctx.cornerv[c], vb = ctx.cornerv[b] - ctx.cornerv[c];
  const int64_t la = ctx.cornerl[a] - ctx.cornerl[c], lb = ctx.cornerl[b] - ctx.cornerl[c];
  // Solves the plane through a, b and c for the change per pixel along x. With a = (10,0), u =
  // 100, b = (0,10) and c = (0,0), both with u = 0, d = -100 and xtextdx = 160, which is 16 times
  // 10 units per pixel.
  ctx.xtextdx = (int32_t)(((ub * ya - ua * yb) << 4) / d);
  ctx.xtextdy = (int32_t)(((vb * ya - va * yb) << 4) / d);
  ctx.lightdx = (int32_t)((lb * ya - la * yb) / d);
}

void minmaxywrap(spancontext& c) {
  // A four-corner polygon takes its gradients from corners 0, 1 and 3; any other count uses 0, 1
  // and 2.
  if (c.nocorners == 4)
    gradients(c, 0, 1, 3);
  else
    gradients(c, 0, 1, 2);
  walkall<3, false>(c);
}

}  // namespace kreelor
