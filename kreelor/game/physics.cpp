// Rigid-body motion and collisions of the object table.
#include "kreelor/game/physics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/graphics.h"

namespace kreelor {

int32_t boxx1[8], boxy1[8], boxz1[8], boxx2[8], boxy2[8], boxz2[8];
int32_t ominx, ominy, ominz, omaxx, omaxy, omaxz;
int32_t xcollide1, ycollide1, zcollide1, xcollide2, ycollide2, zcollide2;
void (*reaction)(int32_t, int32_t) = nullptr;

namespace {

bool isplayership(int32_t o) { return (objcollide[o] & 2) != 0; }
bool isnoresponse(int32_t o) { return (objcollide[o] & COLNORESPONSE) != 0; }
bool islaser(int32_t o) { return (objcollide[o] & 0xFF) == 1; }
int32_t clamp32(int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// World axes of o as rows: axis a, component c.
void axesof(int32_t o, int64_t m[3][3]) {
  m[0][0] = objxxp[o], m[0][1] = objxyp[o], m[0][2] = objxzp[o];
  m[1][0] = objyxp[o], m[1][1] = objyyp[o], m[1][2] = objyzp[o];
  m[2][0] = objzxp[o], m[2][1] = objzyp[o], m[2][2] = objzzp[o];
}

// World vector of a vector in o's own axes (relative: the axes to the parent).
void towrld(int32_t o, bool relative, const int64_t v[3], int64_t out[3]) {
  int64_t m[3][3];
  if (relative) {
    m[0][0] = objoxxp[o], m[0][1] = objoxyp[o], m[0][2] = objoxzp[o];
    m[1][0] = objoyxp[o], m[1][1] = objoyyp[o], m[1][2] = objoyzp[o];
    m[2][0] = objozxp[o], m[2][1] = objozyp[o], m[2][2] = objozzp[o];
  } else {
    axesof(o, m);
  }
  for (int c = 0; c < 3; ++c) out[c] = (v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c]) >> 14;
}

// The impulse with 64-bit components (collisions can exceed 32 bits).
void impulse(int32_t o, int64_t px, int64_t py, int64_t pz, int64_t jx, int64_t jy, int64_t jz) {
  if (o < 0 || o >= noobjects || (objflags[o] & OBJDAMPEN)) return;
  if (!(objflags[o] & OBJTIMERDELETE)) jy = 0;
  const int64_t m = std::max(objmass[o], 1);
  const bool ship = isplayership(o);
  objxposs[o] = clamp32(objxposs[o] + jx / m);
  if (!ship) {
    objyposs[o] = clamp32(objyposs[o] + jy / m);
    objzposs[o] = clamp32(objzposs[o] + jz / m);
  }
  // Moment r x J, then into the own axes; spin changes by moment / (256 inertia).
  const int64_t mx = (py * jz - pz * jy) / 256;
  const int64_t my = (pz * jx - px * jz) / 256;
  const int64_t mz = (px * jy - py * jx) / 256;
  int64_t a[3][3];
  axesof(o, a);
  const int64_t l[3] = {(mx * a[0][0] + my * a[0][1] + mz * a[0][2]) >> 14,
                        (mx * a[1][0] + my * a[1][1] + mz * a[1][2]) >> 14,
                        (mx * a[2][0] + my * a[2][1] + mz * a[2][2]) >> 14};
  if (!ship) objxangs[o] = clamp32(objxangs[o] - l[0] / std::max(objixxp[o], 1));
  objyangs[o] = clamp32(objyangs[o] - l[1] / std::max(objiyyp[o], 1));
  objzangs[o] = clamp32(objzangs[o] - l[2] / std::max(objizzp[o], 1));
}

// Puts objxps.. of a root from its world position, origin and scaled axes.
void viewposition(int32_t o) {
  const int64_t ox = objxorig[o], oy = objyorig[o], oz = objzorig[o];
  const int64_t sx = objxscale[o], sy = objyscale[o], sz = objzscale[o];
  const int64_t t[3] = {
      ((objxxp[o] * sx >> 14) * ox + (objyxp[o] * sy >> 14) * oy + (objzxp[o] * sz >> 14) * oz) >> 14,
      ((objxyp[o] * sx >> 14) * ox + (objyyp[o] * sy >> 14) * oy + (objzyp[o] * sz >> 14) * oz) >> 14,
      ((objxzp[o] * sx >> 14) * ox + (objyzp[o] * sy >> 14) * oy + (objzzp[o] * sz >> 14) * oz) >> 14};
  objxps[o] = (int32_t)(objxpos[o] + ox - t[0] - viewxp);
  objyps[o] = (int32_t)(objypos[o] + oy - t[1] - viewyp);
  objzps[o] = (int32_t)(objzpos[o] + oz - t[2] - viewzp);
}

// Everything objectcollide moves and puts back.
constexpr int NSAVED = 22;
struct saved {
  int32_t v[NSAVED];
};
int32_t* const* savedfields() {
  static int32_t* const f[NSAVED] = {objxpos, objypos, objzpos, objxps,  objyps,  objzps,  objxposs, objyposs,
                                 objzposs, objxangs, objyangs, objzangs, objxxp, objxyp, objxzp,  objyxp,
                                 objyyp,  objyzp,  objzxp,  objzyp,  objzzp,  objflags};
  return f;
}
saved save(int32_t o) {
  saved s;
  for (int k = 0; k < NSAVED; ++k) s.v[k] = savedfields()[k][o];
  return s;
}
void restore(int32_t o, const saved& s) {
  for (int k = 0; k < NSAVED; ++k) savedfields()[k][o] = s.v[k];
}

// Edge k of a box given by 8 corners touches the extents when its ends are,
// on every axis, neither both below the minimum nor both above the maximum.
const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
bool checkline(const int32_t* x, const int32_t* y, const int32_t* z, int e) {
  const int i = edges[e][0], j = edges[e][1];
  if (x[i] < ominx && x[j] < ominx) return false;
  if (x[i] > omaxx && x[j] > omaxx) return false;
  if (y[i] < ominy && y[j] < ominy) return false;
  if (y[i] > omaxy && y[j] > omaxy) return false;
  if (z[i] < ominz && z[j] < ominz) return false;
  if (z[i] > omaxz && z[j] > omaxz) return false;
  return true;
}

}  // namespace

void addimpulse(int32_t obj, int32_t px, int32_t py, int32_t pz, int32_t jx, int32_t jy, int32_t jz) {
  impulse(obj, px, py, pz, jx, jy, jz);
}

void addlocalimpulse(int32_t obj, int32_t px, int32_t py, int32_t pz, int32_t jx, int32_t jy, int32_t jz) {
  if (obj < 0 || obj >= noobjects) return;
  const bool rel = parent[obj] != -1;
  const int64_t p[3] = {px, py, pz}, j[3] = {jx, jy, jz};
  int64_t wp[3], wj[3];
  towrld(obj, rel, p, wp);
  towrld(obj, rel, j, wj);
  impulse(obj, wp[0], wp[1], wp[2], wj[0], wj[1], wj[2]);
}

// The moment of a force at a point, both in the own axes, goes into the torque.
void addlocalangular(int32_t obj, int32_t px, int32_t py, int32_t pz, int32_t fx, int32_t fy, int32_t fz) {
  if (obj < 0 || obj >= noobjects || (objflags[obj] & OBJDAMPEN)) return;
  const int64_t mx = ((int64_t)py * fz - (int64_t)pz * fy) / 256;
  const int64_t my = ((int64_t)pz * fx - (int64_t)px * fz) / 256;
  const int64_t mz = ((int64_t)px * fy - (int64_t)py * fx) / 256;
  objxtor[obj] = clamp32(objxtor[obj] - mx);
  objytor[obj] = clamp32(objytor[obj] - my);
  objztor[obj] = clamp32(objztor[obj] - mz);
}

void dragvelocity(int32_t obj, int32_t n) {
  if (obj < 0 || obj >= noobjects) return;
  for (int32_t* v : {&objxposs[obj], &objyposs[obj], &objzposs[obj]}) {
    const int64_t s = (int64_t)*v * 16;
    if (s == 0) continue;
    int64_t d = s >> n;
    if (d == 0) d = 1;
    *v = clamp32(*v - d);
  }
}

void dragangular(int32_t obj, int32_t n) {
  if (obj < 0 || obj >= noobjects) return;
  for (int32_t* w : {&objxangs[obj], &objyangs[obj], &objzangs[obj]}) {
    const int64_t s = (int64_t)*w * 14;
    if (s == 0) continue;
    int64_t d = s >> n;
    if (d == 0) d = 1;
    if (*w > 0) d = std::min<int64_t>(d, *w);
    else d = std::max<int64_t>(d, *w);
    *w = clamp32(*w - d);
  }
}

// A positive increment turns the body the opposite way to the right-hand rule
// (the sign that makes a positive moment give a negative spin turn it forwards).
// Each axis e moves by -(w x e), w = ax X + ay Y + az Z in the same axes, then
// x is normalised, y made orthogonal to it and normalised, z = x cross y.
void getvectors(int32_t obj, int32_t ax, int32_t ay, int32_t az, bool relative) {
  ax = std::clamp(ax, -2048, 2048), ay = std::clamp(ay, -2048, 2048), az = std::clamp(az, -2048, 2048);
  int32_t* f[3][3] = {{objxxp, objxyp, objxzp}, {objyxp, objyyp, objyzp}, {objzxp, objzyp, objzzp}};
  if (relative) {
    int32_t* g[3][3] = {{objoxxp, objoxyp, objoxzp}, {objoyxp, objoyyp, objoyzp}, {objozxp, objozyp, objozzp}};
    std::memcpy(f, g, sizeof f);
  }
  int64_t X[3], Y[3], Z[3];
  for (int c = 0; c < 3; ++c) X[c] = f[0][c][obj], Y[c] = f[1][c][obj], Z[c] = f[2][c][obj];
  // w x X = az Y - ay Z; w x Y = ax Z - az X; w x Z = ay X - ax Y.
  int64_t nx[3], ny[3];
  for (int c = 0; c < 3; ++c) {
    nx[c] = X[c] - ((az * Y[c] - ay * Z[c]) >> 14);
    ny[c] = Y[c] - ((ax * Z[c] - az * X[c]) >> 14);
  }
  auto norm = [](int64_t v[3]) {
    int64_t l = getlength(clamp32(v[0]), clamp32(v[1]), clamp32(v[2]));
    for (int c = 0; c < 3; ++c) v[c] = v[c] * 16384 / l;
  };
  norm(nx);
  const int64_t d = (ny[0] * nx[0] + ny[1] * nx[1] + ny[2] * nx[2]) >> 14;
  for (int c = 0; c < 3; ++c) ny[c] -= (d * nx[c]) >> 14;
  norm(ny);
  const int64_t nz[3] = {(nx[1] * ny[2] - nx[2] * ny[1]) >> 14, (nx[2] * ny[0] - nx[0] * ny[2]) >> 14,
                         (nx[0] * ny[1] - nx[1] * ny[0]) >> 14};
  for (int c = 0; c < 3; ++c) {
    f[0][c][obj] = (int32_t)nx[c], f[1][c][obj] = (int32_t)ny[c], f[2][c][obj] = (int32_t)nz[c];
  }
}

void moveobject(int32_t o, int32_t dt) {
  if (o < 0 || o >= noobjects) return;
  if (objflags[o] & OBJNEW) dt = 0;
  const bool child = parent[o] >= 0 && parent[o] < noobjects;
  const int64_t s = child ? dt : (int64_t)dt * objperform[o] / 256;
  int32_t* vel[3] = {&objxposs[o], &objyposs[o], &objzposs[o]};
  int32_t* spin[3] = {&objxangs[o], &objyangs[o], &objzangs[o]};
  int32_t* pos[3] = {&objxpos[o], &objypos[o], &objzpos[o]};
  const int64_t force[3] = {objxfor[o], objyfor[o], objzfor[o]}, torque[3] = {objxtor[o], objytor[o], objztor[o]};
  const int64_t inertia[3] = {std::max(objixxp[o], 1), std::max(objiyyp[o], 1), std::max(objizzp[o], 1)};
  const int64_t mass = std::max(objmass[o], 1);
  if (!child)
    for (auto* v : vel) *v = std::clamp(*v, -MAXVELOCITY, MAXVELOCITY);
  int64_t a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = force[k] * s / mass;
    b[k] = torque[k] * s / inertia[k];
    *pos[k] = clamp32(*pos[k] + (((*vel[k] + a[k] / 2) * s) >> 14));
  }
  getvectors(o, clamp32((*spin[0] + b[0] / 2) * s), clamp32((*spin[1] + b[1] / 2) * s),
             clamp32((*spin[2] + b[2] / 2) * s), child);
  if (!child) {
    viewposition(o);
  } else {
    // In the parent's frame: world axes and view position follow the parent's.
    const int32_t p = parent[o];
    int64_t rel[3] = {objxpos[o], objypos[o], objzpos[o]}, w[3];
    towrld(p, false, rel, w);
    objxps[o] = clamp32(objxps[p] + w[0]);
    objyps[o] = clamp32(objyps[p] + w[1]);
    objzps[o] = clamp32(objzps[p] + w[2]);
    int32_t* g[3][3] = {{objoxxp, objoxyp, objoxzp}, {objoyxp, objoyyp, objoyzp}, {objozxp, objozyp, objozzp}};
    int32_t* f[3][3] = {{objxxp, objxyp, objxzp}, {objyxp, objyyp, objyzp}, {objzxp, objzyp, objzzp}};
    for (int k = 0; k < 3; ++k) {
      int64_t e[3] = {g[k][0][o], g[k][1][o], g[k][2][o]}, we[3];
      towrld(p, false, e, we);
      for (int c = 0; c < 3; ++c) f[k][c][o] = (int32_t)we[c];
    }
  }
  for (int k = 0; k < 3; ++k) {
    *vel[k] = clamp32(*vel[k] + a[k]);
    *spin[k] = clamp32(*spin[k] + b[k]);
  }
  if (o == playerobject) camera();
}

namespace {

// Whether an object takes part in the partner search at all.
bool searchable(int32_t o) { return parent[o] == -1 && !(objflags[o] & OBJNEW) && !(objcollide[o] & COLNONE); }

// Whether two searchable objects may hit each other now; their squared distance
// when they may. The rule is the same seen from either object.
bool partners(int32_t o, int32_t c, int64_t& dist2) {
  if ((objcollide[o] & COLENEMY) && (objcollide[c] & COLENEMY)) return false;
  if (objroot[o] == c || objroot[c] == o || (objroot[o] != -1 && objroot[o] == objroot[c])) return false;
  if (objmaster[o] == c || objmaster[c] == o || (objmaster[o] != -1 && objmaster[o] == objmaster[c])) return false;
  const int64_t d[3] = {(int64_t)objxpos[c] - objxpos[o], (int64_t)objypos[c] - objypos[o],
                        (int64_t)objzpos[c] - objzpos[o]};
  const int64_t reach = ((int64_t)objradius[o] + objradius[c]) * 7 / 8;
  // Out of reach along one axis is out of reach (and keeps the squares below
  // overflow for objects far apart).
  const int64_t limit = reach < 0 ? -reach : reach;
  for (int64_t v : d)
    if (v >= limit || -v >= limit) return false;
  dist2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (dist2 >= reach * reach) return false;
  const int64_t rv[3] = {((int64_t)objxposs[c] - objxposs[o]) / 16, ((int64_t)objyposs[c] - objyposs[o]) / 16,
                         ((int64_t)objzposs[c] - objzposs[o]) / 16};
  return rv[0] * d[0] + rv[1] * d[1] + rv[2] * d[2] <= 0;
}

}  // namespace

// The nearest other root this one is closing in on, within 7/8 of both radii;
// of equally near ones the lowest number.
void findclosest(int32_t o) {
  objclosest[o] = -1;
  if (noobjects < 2 || !searchable(o)) return;
  int64_t best = INT64_MAX;
  for (int32_t c = 0; c < noobjects; ++c) {
    int64_t dist2;
    if (c == o || !searchable(c) || !partners(o, c, dist2)) continue;
    if (dist2 < best) best = dist2, objclosest[o] = c;
  }
}

// findclosest for every object moved in the last frame (clearing that mark),
// by sort and sweep: the searchable objects sorted along the axis on which they
// spread widest; two objects can only be partners when their intervals of
// position +- |radius| on that axis overlap.
void findpartners() {
  static bool wanted[MAXOBJECTS];
  static int64_t best[MAXOBJECTS];
  struct entry {
    int64_t lo, hi;
    int32_t o;
  };
  static entry order[MAXOBJECTS];
  int32_t n = 0, nwanted = 0;
  int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
  for (int32_t o = 0; o < noobjects; ++o) {
    wanted[o] = (objflags[o] & OBJMOVED) != 0;
    if (!wanted[o]) continue;
    objflags[o] &= ~OBJMOVED;
    objclosest[o] = -1;
    best[o] = INT64_MAX;
    ++nwanted;
  }
  if (noobjects < 2 || nwanted == 0) return;
  for (int32_t o = 0; o < noobjects; ++o) {
    if (!searchable(o)) continue;
    order[n++].o = o;
    const int32_t p[3] = {objxpos[o], objypos[o], objzpos[o]};
    for (int a = 0; a < 3; ++a) lo[a] = std::min<int64_t>(lo[a], p[a]), hi[a] = std::max<int64_t>(hi[a], p[a]);
  }
  if (n < 2) return;
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
  const int32_t* pos = axis == 0 ? objxpos : axis == 1 ? objypos : objzpos;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t o = order[k].o;
    const int64_t r = std::abs((int64_t)objradius[o]);
    order[k].lo = pos[o] - r, order[k].hi = pos[o] + r;
  }
  std::sort(order, order + n, [](const entry& a, const entry& b) { return a.lo < b.lo || (a.lo == b.lo && a.o < b.o); });
  auto offer = [](int32_t o, int32_t c, int64_t dist2) {
    if (wanted[o] && (dist2 < best[o] || (dist2 == best[o] && c < objclosest[o]))) best[o] = dist2, objclosest[o] = c;
  };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = order[i].o;
    for (int32_t j = i + 1; j < n && order[j].lo < order[i].hi; ++j) {
      const int32_t b = order[j].o;
      int64_t dist2;
      if ((!wanted[a] && !wanted[b]) || !partners(a, b, dist2)) continue;
      offer(a, b, dist2);
      offer(b, a, dist2);
    }
  }
}

// Corners of a in b's frame into boxx1.., of b in a's frame into boxx2...
void rotatebox(int32_t a, int32_t b) {
  auto into = [](int32_t from, int32_t to, int32_t* x, int32_t* y, int32_t* z) {
    int64_t A[3][3], B[3][3];
    axesof(from, A), axesof(to, B);
    const int64_t off[3] = {(int64_t)objxpos[from] - objxpos[to], (int64_t)objypos[from] - objypos[to],
                            (int64_t)objzpos[from] - objzpos[to]};
    for (int k = 0; k < 8; ++k) {
      const int64_t c[3] = {objxbox[from * 8 + k], objybox[from * 8 + k], objzbox[from * 8 + k]};
      int64_t w[3];
      for (int e = 0; e < 3; ++e) w[e] = off[e] + ((c[0] * A[0][e] + c[1] * A[1][e] + c[2] * A[2][e]) >> 14);
      x[k] = clamp32((w[0] * B[0][0] + w[1] * B[0][1] + w[2] * B[0][2]) >> 14);
      y[k] = clamp32((w[0] * B[1][0] + w[1] * B[1][1] + w[2] * B[1][2]) >> 14);
      z[k] = clamp32((w[0] * B[2][0] + w[1] * B[2][1] + w[2] * B[2][2]) >> 14);
    }
  };
  into(a, b, boxx1, boxy1, boxz1);
  into(b, a, boxx2, boxy2, boxz2);
}

int checkcollide(int32_t a, int32_t b) {
  if ((objflags[a] & OBJNOCOLLIDE) || (objflags[b] & OBJNOCOLLIDE)) return 0;
  // s: the object with the smaller y extent; its corners in the larger one's frame.
  const bool afirst = (objmaxy[a] - objminy[a]) <= (objmaxy[b] - objminy[b]);
  const int32_t s = afirst ? a : b, l = afirst ? b : a;
  const int32_t *sx = afirst ? boxx1 : boxx2, *sy = afirst ? boxy1 : boxy2, *sz = afirst ? boxz1 : boxz2;
  const int32_t *lx = afirst ? boxx2 : boxx1, *ly = afirst ? boxy2 : boxy1, *lz = afirst ? boxz2 : boxz1;
  if (isplayership(s) || (playerobject >= 0 && (s == playerobject || objmaster[s] == playerobject))) {
    const int32_t lo = *std::min_element(sx, sx + 8), hi = *std::max_element(sx, sx + 8);
    if (objmincol[l] < lo && hi < objmaxcol[l]) return 0;
  }
  ominx = objminx[l], ominy = objminy[l], ominz = objminz[l];
  omaxx = objmaxx[l], omaxy = objmaxy[l], omaxz = objmaxz[l];
  for (int e = 0; e < 12; ++e)
    if (checkline(sx, sy, sz, e)) return 1;
  ominx = objminx[s], ominy = objminy[s], ominz = objminz[s];
  omaxx = objmaxx[s], omaxy = objmaxy[s], omaxz = objmaxz[s];
  for (int e = 0; e < 12; ++e)
    if (checkline(lx, ly, lz, e)) return 1;
  return 0;
}

int32_t objectcollide(int32_t a, int32_t b, int32_t r) {
  const saved sa = save(a), sb = save(b);
  auto step = [&](int32_t t) {
    restore(a, sa), restore(b, sb);
    moveobject(a, t), moveobject(b, t);
    rotatebox(a, b);
    return checkcollide(a, b);
  };
  auto hit = [&]() {
    if (islaser(a)) objflags[a] |= OBJNOCOLLIDE;
    if (islaser(b)) objflags[b] |= OBJNOCOLLIDE;
  };
  moveobject(a, r), moveobject(b, r);
  rotatebox(a, b);
  if (!checkcollide(a, b)) return r;
  if (step(1)) {
    hit();
    return 1;
  }
  int32_t t = r / 2, st = t;
  do {
    st = (st + 1) / 2;
    if (step(t)) t -= st;
    else t += st;
  } while (st > 1);
  if (t < 0) t = 0;
  restore(a, sa), restore(b, sb);
  moveobject(a, t), moveobject(b, t);
  hit();
  return t;
}

// Contact points: each object's model vertex nearest the other's centre among
// those on the side that moves towards the other.
void closestpoint(int32_t a, int32_t b) {
  auto nearest = [](int32_t o, int32_t other, int32_t& X, int32_t& Y, int32_t& Z) {
    const int m = objmodel[o];
    int64_t A[3][3];
    axesof(o, A);
    const int64_t rv[3] = {(int64_t)objxposs[o] - objxposs[other], (int64_t)objyposs[o] - objyposs[other],
                           (int64_t)objzposs[o] - objzposs[other]};
    int64_t best[2] = {INT64_MAX, INT64_MAX};
    int64_t pick[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < modelpnts[m]; ++k) {
      const int64_t p[3] = {xpoint[modelpos[m] + k], ypoint[modelpos[m] + k], zpoint[modelpos[m] + k]};
      int64_t w[3];
      for (int e = 0; e < 3; ++e) w[e] = (p[0] * A[0][e] + p[1] * A[1][e] + p[2] * A[2][e]) >> 14;
      const int64_t d[3] = {objxpos[o] + w[0] - objxpos[other], objypos[o] + w[1] - objypos[other],
                            objzpos[o] + w[2] - objzpos[other]};
      const int64_t d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      const int side = (w[0] * rv[0] + w[1] * rv[1] + w[2] * rv[2]) > 0 ? 0 : 1;
      for (int g = side; g < 2; ++g)
        if (d2 < best[g]) best[g] = d2, std::memcpy(pick[g], w, sizeof w);
    }
    const int g = best[0] != INT64_MAX ? 0 : 1;
    X = clamp32(objxpos[o] + pick[g][0]), Y = clamp32(objypos[o] + pick[g][1]), Z = clamp32(objzpos[o] + pick[g][2]);
  };
  nearest(a, b, xcollide1, ycollide1, zcollide1);
  nearest(b, a, xcollide2, ycollide2, zcollide2);
}

void collision(int32_t a, int32_t b) {
  closestpoint(a, b);
  const int64_t dv[3] = {(int64_t)objxposs[b] - objxposs[a], (int64_t)objyposs[b] - objyposs[a],
                         (int64_t)objzposs[b] - objzposs[a]};
  const int64_t ma = objmass[a], mb = objmass[b];
  if (!isnoresponse(a))
    impulse(a, (int64_t)xcollide1 - objxpos[a], (int64_t)ycollide1 - objypos[a], (int64_t)zcollide1 - objzpos[a],
            dv[0] * mb, dv[1] * mb, dv[2] * mb);
  if (!isnoresponse(b))
    impulse(b, (int64_t)xcollide2 - objxpos[b], (int64_t)ycollide2 - objypos[b], (int64_t)zcollide2 - objzpos[b],
            -dv[0] * ma, -dv[1] * ma, -dv[2] * ma);
  if (objmaster[b] == -1 && !(objflags[a] & OBJPICKUP) && !(objflags[b] & OBJPICKUP))
    addexplode1(xcollide2, ycollide2, zcollide2, 384, -1);
}

void updateobjects() {
  getobjorder();
  findpartners();
  const int32_t dt = std::max(deltatime, 1);
  for (int32_t k = 0; k < noobjects; ++k) {
    const int32_t o = objorder[k];
    if (o < 0 || o >= noobjects || (objflags[o] & OBJMOVED)) continue;
    const int32_t c = objclosest[o];
    if (c < 0 || c >= noobjects || (objflags[c] & OBJMOVED)) {
      moveobject(o, dt);
      objflags[o] |= OBJMOVED;
    } else {
      bool contact = false;
      int32_t r = dt;
      do {
        int32_t t = objectcollide(o, c, r);
        if (t < r) {
          collision(o, c);
          contact = true;
          if (t < dt) {
            for (int32_t x : {o, c})
              if (isplayership(x) || isnoresponse(x)) moveobject(x, dt - t);
            t = dt;
          }
        }
        r -= std::min(t, r);
      } while (r > 0);
      if (contact && reaction) {
        reaction(o, c);
        reaction(c, o);
      }
      objflags[o] |= OBJMOVED;
      objflags[c] |= OBJMOVED;
      objxfor[c] = objyfor[c] = objzfor[c] = objxtor[c] = objytor[c] = objztor[c] = 0;
    }
    objxfor[o] = objyfor[o] = objzfor[o] = objxtor[o] = objytor[o] = objztor[o] = 0;
  }
  // The particles are projected next, onto the 3D view: it is the drawing target
  // again even when no ship moved the camera, or a dashboard value was redrawn
  // since (a ship lost in a collision redraws its gauge).
  if (camerawindow >= 0 && camerawindow < nowindows) setcurrent(camerawindow);
}

}  // namespace kreelor
