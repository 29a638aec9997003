// The object table (creation, setters, physical constants from the model,
// the parent order, deferred deletion) and the 3D pipeline that draws it:
// transform, light, project, cull, sort into depth buckets, paint far to near.
#include "kreelor/engine/objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kreelor/engine/clip.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/normals.h"
#include "kreelor/engine/outline.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/reflect.h"
#include "kreelor/engine/screen.h"
#include "kreelor/engine/solid.h"
#include "kreelor/engine/texture.h"

namespace kreelor {

// Keeps objects in parallel arrays indexed by object number, with 16384 standing for 1.0 in axes,
// normals and sines. addobject fills a new entry and makes it currentobject, the target of the
// set... calls that follow. checkobjects turns flags and timers into deletions, and deleteobject
// moves the last object into the freed index, so indexes held elsewhere change. Each frame,
// render(window) transforms that window's objects into polyx/polyy/polyz and polymx/polymy/polymz
// and projects them. setpolys then builds per-frame polygon records, which are bucketed by depth
// in zorder with particles and painted from the far bucket back.
#define KOBJ(name) int32_t name[MAXOBJECTS];
KOBJ(objmodel) KOBJ(objwindow)
KOBJ(objxpos) KOBJ(objypos) KOBJ(objzpos) KOBJ(objxps) KOBJ(objyps) KOBJ(objzps)
KOBJ(objxold) KOBJ(objyold) KOBJ(objzold) KOBJ(objxdes) KOBJ(objydes) KOBJ(objzdes)
KOBJ(objxposs) KOBJ(objyposs) KOBJ(objzposs) KOBJ(objxangs) KOBJ(objyangs) KOBJ(objzangs)
KOBJ(objxfor) KOBJ(objyfor) KOBJ(objzfor) KOBJ(objxtor) KOBJ(objytor) KOBJ(objztor)
KOBJ(objxxp) KOBJ(objxyp) KOBJ(objxzp) KOBJ(objyxp) KOBJ(objyyp) KOBJ(objyzp) KOBJ(objzxp) KOBJ(objzyp) KOBJ(objzzp)
KOBJ(objoxxp) KOBJ(objoxyp) KOBJ(objoxzp) KOBJ(objoyxp) KOBJ(objoyyp) KOBJ(objoyzp) KOBJ(objozxp) KOBJ(objozyp) KOBJ(objozzp)
KOBJ(objxscale) KOBJ(objyscale) KOBJ(objzscale) KOBJ(objxorig) KOBJ(objyorig) KOBJ(objzorig)
KOBJ(objradius) KOBJ(objminx) KOBJ(objminy) KOBJ(objminz) KOBJ(objmaxx) KOBJ(objmaxy) KOBJ(objmaxz)
KOBJ(objxcms) KOBJ(objycms) KOBJ(objzcms) KOBJ(objmass) KOBJ(objixxp) KOBJ(objiyyp) KOBJ(objizzp)
KOBJ(objflags) KOBJ(objcollide) KOBJ(objaiflags) KOBJ(parent) KOBJ(objroot) KOBJ(objmaster)
KOBJ(objattack) KOBJ(objclosest) KOBJ(objtimer) KOBJ(objtime) KOBJ(objcount) KOBJ(objvalue)
KOBJ(objmotion) KOBJ(objenergy) KOBJ(objmaxenergy) KOBJ(objpower) KOBJ(objperform)
KOBJ(objmincol) KOBJ(objmaxcol) KOBJ(objoffset) KOBJ(objnormals) KOBJ(objvisable) KOBJ(objorder)
#undef KOBJ
int32_t objxbox[MAXOBJECTS * 8], objybox[MAXOBJECTS * 8], objzbox[MAXOBJECTS * 8];
objroutine objcontrol[MAXOBJECTS];

// currentobject is the object every set... function changes; addobject points it at the newest
// object.
int32_t noobjects = 0, currentobject = 0, enemycount = 0;
// -1 means none; deleteobject redirects playerobject and target when the object they name moves to
// a new index.
int32_t playerobject = -1, target = -1, playermodel = -1;

int32_t viewxp = 0, viewyp = 0, viewzp = 0;
int32_t cameraxpos = 0, cameraypos = 0, camerazpos = 0;
// View axes in 16384-unit fixed point, identity to start; rotateobject and rotatechild take dot
// products with their columns.
int32_t viewxxp = 16384, viewxyp = 0, viewxzp = 0, viewyxp = 0, viewyyp = 16384, viewyzp = 0, viewzxp = 0,
        viewzyp = 0, viewzzp = 16384;
// xcentre and ycentre are added to every projected point by project().
int32_t xcentre = 0, ycentre = 0, scrxratio = 16384, scryratio = 16384;
// maxview bounds unscaled view z in culled(); polyonscreen compares minview*32 and maxview*32 with
// polyz, which carries a factor of 32.
int32_t minview = 64, maxview = 60000;

// 65536 steps to a turn with amplitude 16384, filled by initobjects.
int16_t sintable[65536], costable[65536];
int32_t deltatable[1024];

int32_t nolights = 0, ambient = 6000;
int32_t dxlight[MAXLIGHTS], dylight[MAXLIGHTS], dzlight[MAXLIGHTS], intensity[MAXLIGHTS];

// nopolygons starts at 1 because polygon 0 could not be told apart from an empty zorder bucket;
// visable[0] is kept 0.
int32_t nopoints = 0, nonorms = 0, nopolygons = 1;
int32_t polyx[MAXPOINTS], polyy[MAXPOINTS], polyz[MAXPOINTS];
int32_t polymx[MAXPOINTS], polymy[MAXPOINTS], polymz[MAXPOINTS];
int16_t polyscrx[MAXPOINTS], polyscry[MAXPOINTS], polyl[MAXPOINTS];
int16_t normx[MAXPOINTS], normy[MAXPOINTS], normz[MAXPOINTS];
const uint16_t* polydef[MAXPOLYGONS];
int32_t polypnts[MAXPOLYGONS], polyoff[MAXPOLYGONS], normaloff[MAXPOLYGONS], polypos[MAXPOLYGONS];
uint16_t facetype[MAXPOLYGONS], polycol[MAXPOLYGONS];
int32_t textdef[MAXPOLYGONS], refldef[MAXPOLYGONS], textpairs[MAXPOLYGONS];
// Value 1 means on screen; bit 8 marks a polygon with a corner nearer than minview, which
// fillpolys sends through clip().
uint8_t visable[MAXPOLYGONS];
// Sum of the corners' polyz (a four-corner sum scaled to three corners), the depth sort key.
int32_t polyc[MAXPOLYGONS];
int32_t textvectors[MAXTEXTVECTORS * 2];
int32_t notextvectors = 0;
// Depth buckets: 0 is empty, a set bit 15 marks a particle index, anything else is a polygon
// index; every bucket is 0 between frames.
uint16_t zorder[65536];
// Lowest and highest bucket used this frame; render starts them inverted so the first bucket sets
// both.
int32_t minimumz = 64000, maximumz = 32;
int32_t drawpoly = 0, sparkflag = 0;

// ---- Tables ------------------------------------------------------------------------------

static double sqrttable[16384];

// Square-root mantissas indexed by the exponent's parity and 13 mantissa bits.
void initsqrt() {
  // Bit 13 of the index selects an odd exponent, whose mantissa is doubled before the root is
  // taken; the low 13 bits are the mantissa's top bits.
  for (int i = 0; i < 16384; ++i) {
    const double m = 1.0 + (i & 8191) / 8192.0;
    sqrttable[i] = std::sqrt(i & 8192 ? 2.0 * m : m);
  }
}

// Approximate integer root: with n = m * 2^e, the root is sqrt(m * 2^(e&1)) * 2^((e - (e&1))/2),
// the first factor read from sqrttable. For n = 9 = 1.125 * 2^3: index 8192 + 1024, table value
// sqrt(2.25) = 1.5, times 2^1 gives 3. Mantissa bits below the top 13 are dropped and the result
// is truncated.
int32_t fsqrt(uint32_t n) {
  // Zero has no usable exponent, so it is answered first.
  if (n == 0) return 0;
  const double d = (double)n;
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  const int e = (int)((bits >> 52) & 2047) - 1023;
  const int index = ((e & 1) << 13) | (int)((bits >> 39) & 8191);
  return (int32_t)std::ldexp(sqrttable[index], (e - (e & 1)) / 2);
}

// Returns 1, not 0, for the zero vector; squares past 32 bits go to the double square root instead
// of the table.
int32_t getlength(int32_t x, int32_t y, int32_t z) {
  const int64_t s = (int64_t)x * x + (int64_t)y * y + (int64_t)z * z;
  if (s == 0) return 1;
  if (s <= (int64_t)UINT32_MAX) return fsqrt((uint32_t)s);
  return (int32_t)std::sqrt((double)s);
}

// zorder is zeroed once here; render keeps it zero afterwards by emptying each bucket it paints.
void initobjects() {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 65536; ++i) {
    sintable[i] = (int16_t)(std::sin(i * pi / 32768.0) * 16384.0);
    costable[i] = (int16_t)(std::cos(i * pi / 32768.0) * 16384.0);
  }
  // deltatable[i] is 16383/i; entry 0 holds 16383 as if i were 1.
  deltatable[0] = 16383;
  for (int i = 1; i < 1024; ++i) deltatable[i] = 16383 / i;
  std::memset(zorder, 0, sizeof zorder);
  computenormals = getnormals;
  maxview = 60000;
  minview = 64;
  ambient = 6000;
  nolights = 0;
  noobjects = 0;
  currentobject = 0;
  enemycount = 0;
  clearmodels();
}

// Stores a direction of length 16384; getlight lights a corner whose normal has a positive dot
// product with it. A zero vector stays zero and lights nothing, and lights past MAXLIGHTS are
// dropped.
void addlight(int32_t x, int32_t y, int32_t z, int32_t level) {
  if (nolights >= MAXLIGHTS) return;
  const double len = std::sqrt((double)x * x + (double)y * y + (double)z * z);
  const double k = 16384.0 / (len == 0 ? 1.0 : len);
  dxlight[nolights] = (int32_t)(x * k);
  dylight[nolights] = (int32_t)(y * k);
  dzlight[nolights] = (int32_t)(z * k);
  intensity[nolights] = level;
  nolights += 1;
}

// ---- Object creation and setters ------------------------------------------------------------

void getroot(int32_t obj) {
  // objroot is the topmost ancestor, or -1 for an object without a parent. guard stops the walk
  // after MAXOBJECTS steps if parents form a loop.
  int32_t r = obj, guard = 0;
  if (parent[obj] == -1) {
    objroot[obj] = -1;
    return;
  }
  while (parent[r] != -1 && guard++ < MAXOBJECTS) r = parent[r];
  objroot[obj] = r;
}

// Box and radius from the model's points in model space, radius being the longest point length.
// Each axis is then pulled in by 1/16 of its extent at both ends: -100..100 has extent 200, e =
// 12, giving -88..88.
void getobjbox(int32_t obj) {
  const int m = objmodel[obj];
  int32_t mn[3] = {100000, 100000, 100000}, mx[3] = {-100000, -100000, -100000}, radius = 0;
  for (int k = 0; k < modelpnts[m]; ++k) {
    const int32_t p[3] = {xpoint[modelpos[m] + k], ypoint[modelpos[m] + k], zpoint[modelpos[m] + k]};
    radius = std::max(radius, getlength(p[0], p[1], p[2]));
    for (int a = 0; a < 3; ++a) mn[a] = std::min(mn[a], p[a]), mx[a] = std::max(mx[a], p[a]);
  }
  for (int a = 0; a < 3; ++a) {
    const int32_t e = (mx[a] - mn[a]) >> 4;
    mn[a] += e, mx[a] -= e;
  }
  objradius[obj] = radius;
  objminx[obj] = mn[0], objminy[obj] = mn[1], objminz[obj] = mn[2];
  objmaxx[obj] = mx[0], objmaxy[obj] = mx[1], objmaxz[obj] = mx[2];
  // Corners 0-3 lie at the low z in order around the face, and 4-7 repeat them at the high z; the
  // box arrays hold eight entries per object.
  static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int c = 0; c < 8; ++c) {
    objxbox[obj * 8 + c] = corner[c][0] ? mx[0] : mn[0];
    objybox[obj * 8 + c] = corner[c][1] ? mx[1] : mn[1];
    objzbox[obj * 8 + c] = corner[c][2] ? mx[2] : mn[2];
  }
}

// Thin-shell mass: every triangle weighs the product of two edge lengths.
void getmass(int32_t obj) {
  const int m = objmodel[obj];
  auto pt = [&](int poly, int k, int32_t out[3]) {
    const int idx = modelpos[m] + mpolydef[poly][k];
    out[0] = xpoint[idx], out[1] = ypoint[idx], out[2] = zpoint[idx];
  };
  auto edge = [](const int32_t a[3], const int32_t b[3]) {
    // Coordinate differences are quartered before squaring, so lengths come out at a quarter of
    // model scale.
    const int32_t dx = (b[0] - a[0]) >> 2, dy = (b[1] - a[1]) >> 2, dz = (b[2] - a[2]) >> 2;
    return fsqrt((uint32_t)(dx * dx + dy * dy + dz * dz));
  };
  // Calls f(weight, centroid) for each triangle; `three` counts a zero edge of a
  // three-corner polygon as 1 (the rule of the second pass).
  auto triangles = [&](bool second, auto f) {
    for (int q = 0; q < modelpolys[m]; ++q) {
      const int poly = modelpolypos[m] + q;
      const int corners = mpolypnts[poly];
      // A polygon of more than three corners is split into (0,1,2) and (0,2,3); corners after the
      // fourth are ignored.
      for (int t = 0; t < (corners > 3 ? 2 : 1); ++t) {
        int32_t a[3], b[3], c[3];
        pt(poly, 0, a), pt(poly, t + 1, b), pt(poly, t + 2, c);
        int32_t l1 = edge(a, b), l2 = edge(a, c);
        // Weight is half the product of the two edges from corner 0, at least 1. The second pass
        // differs only for degenerate triangles: edges 0 and 5 give weight 1 in the first pass but
        // 2 in the second.
        if (second && corners == 3) l1 = l1 ? l1 : 1, l2 = l2 ? l2 : 1;
        int32_t w = (l1 * l2) >> 1;
        if (w == 0) w = 1;
        const int32_t cen[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
        f(w, cen);
      }
    }
  };
  int32_t W = 0, S[3] = {0, 0, 0};
  triangles(false, [&](int32_t w, const int32_t c[3]) {
    // Sums use unsigned arithmetic, so overflow wraps instead of being undefined.
    W = (int32_t)((uint32_t)W + (uint32_t)w);
    for (int a = 0; a < 3; ++a) S[a] = (int32_t)((uint32_t)S[a] + (uint32_t)w * (uint32_t)c[a]);
  });
  if (W == 0) W = 1;
  // In 64 bits: sums wrapped to the smallest value over a weight wrapped to -1
  // would trap in 32.
  for (int a = 0; a < 3; ++a) S[a] = (int32_t)((int64_t)S[a] / W);
  objxcms[obj] = S[0], objycms[obj] = S[1], objzcms[obj] = S[2];
  // Mass is the total weight over 4096, at least 10: W = 81920 gives 20.
  objmass[obj] = std::max(W >> 12, 10);
  int32_t I[3] = {0, 0, 0};
  const int32_t cm[3] = {objxcms[obj], objycms[obj], objzcms[obj]};
  // Second pass: each triangle's weight times the squared distance of its centroid from the centre
  // of mass, perpendicular to each axis, divided by 16384; each moment is then divided by 64 with
  // a floor of 10.
  triangles(true, [&](int32_t w, const int32_t c[3]) {
    const int64_t d[3] = {c[0] - cm[0], c[1] - cm[1], c[2] - cm[2]};
    I[0] = (int32_t)((uint32_t)I[0] + (uint32_t)(((int64_t)w * (d[1] * d[1] + d[2] * d[2])) >> 14));
    I[1] = (int32_t)((uint32_t)I[1] + (uint32_t)(((int64_t)w * (d[0] * d[0] + d[2] * d[2])) >> 14));
    I[2] = (int32_t)((uint32_t)I[2] + (uint32_t)(((int64_t)w * (d[0] * d[0] + d[1] * d[1])) >> 14));
  });
  objixxp[obj] = std::max(I[0] >> 6, 10);
  objiyyp[obj] = std::max(I[1] >> 6, 10);
  objizzp[obj] = std::max(I[2] >> 6, 10);
}

// Ignores a bad model number or a full table. objxps/objyps/objzps hold the position relative to
// the view point. Both axis sets start as identity and scale at 1.0. OBJNEW keeps checkobjects
// from deleting the object as off screen before render has seen it once.
void addobject(int32_t model, int32_t x, int32_t y, int32_t z) {
  if (nomodels == 0 || noobjects >= MAXOBJECTS || model < 0 || model >= nomodels) return;
  const int32_t i = noobjects;
  currentobject = i;
  objmodel[i] = model;
  objwindow[i] = -1;
  objxpos[i] = x, objypos[i] = y, objzpos[i] = z;
  objxps[i] = x - viewxp, objyps[i] = y - viewyp, objzps[i] = z - viewzp;
  objxold[i] = objyold[i] = objzold[i] = objxdes[i] = objydes[i] = objzdes[i] = 0;
  objxposs[i] = objyposs[i] = objzposs[i] = objxangs[i] = objyangs[i] = objzangs[i] = 0;
  objxfor[i] = objyfor[i] = objzfor[i] = objxtor[i] = objytor[i] = objztor[i] = 0;
  objxxp[i] = objyyp[i] = objzzp[i] = 16384;
  objxyp[i] = objxzp[i] = objyxp[i] = objyzp[i] = objzxp[i] = objzyp[i] = 0;
  objoxxp[i] = objoyyp[i] = objozzp[i] = 16384;
  objoxyp[i] = objoxzp[i] = objoyxp[i] = objoyzp[i] = objozxp[i] = objozyp[i] = 0;
  objxscale[i] = objyscale[i] = objzscale[i] = 16384;
  objxorig[i] = objyorig[i] = objzorig[i] = 0;
  objflags[i] = OBJNEW;
  objcollide[i] = objaiflags[i] = 0;
  parent[i] = -1;
  objmaster[i] = objattack[i] = objclosest[i] = -1;
  objcontrol[i] = nullptr;
  objtimer[i] = objtime[i] = objcount[i] = objvalue[i] = objmotion[i] = 0;
  objenergy[i] = objmaxenergy[i] = 1;
  objpower[i] = 16;
  objperform[i] = 256;
  objmincol[i] = objmaxcol[i] = 0;
  objoffset[i] = objnormals[i] = objvisable[i] = 0;
  getobjbox(i);
  getmass(i);
  // With parent still -1 this gives root -1; a parent set later reaches objroot only through
  // getobjorder.
  getroot(i);
  noobjects += 1;
}

void setparent(int32_t p) { parent[currentobject] = p; }
void setmaster(int32_t m) { objmaster[currentobject] = m; }
void setattack(int32_t t) { objattack[currentobject] = t; }
void setcontrol(objroutine routine) { objcontrol[currentobject] = routine; }
void settimer(int32_t t) { objtimer[currentobject] = t; }
void setperform(int32_t p) { objperform[currentobject] = p; }
// Sets the maximum energy too, so the object starts full.
void setenergy(int32_t e) { objenergy[currentobject] = objmaxenergy[currentobject] = e; }
void setpower(int32_t p) { objpower[currentobject] = p; }
void setspeed(int32_t x, int32_t y, int32_t z) {
  objxposs[currentobject] = x, objyposs[currentobject] = y, objzposs[currentobject] = z;
}
void setangular(int32_t x, int32_t y, int32_t z) {
  objxangs[currentobject] = x, objyangs[currentobject] = y, objzangs[currentobject] = z;
}
void setrange(int32_t min, int32_t max) { objmincol[currentobject] = min, objmaxcol[currentobject] = max; }
// Replaces the low two bits of objaiflags and keeps the rest.
void setattackmode(int32_t m) { objaiflags[currentobject] = (objaiflags[currentobject] & ~3) | m; }
void setdoublesided() { objflags[currentobject] |= OBJDOUBLE; }
void setpriority() { objflags[currentobject] |= OBJPRIORITY; }
void setdampening() { objflags[currentobject] |= OBJDAMPEN; }
void settimerdelete() { objflags[currentobject] |= OBJTIMERDELETE; }
void setpickup() { objflags[currentobject] |= OBJPICKUP; }
void settimerexplode() { objflags[currentobject] |= OBJTIMEREXPLODE; }
void setenemy() { objcollide[currentobject] |= COLENEMY; }
void setnocollisions() { objcollide[currentobject] |= COLNONE; }
void setnoresponse() { objcollide[currentobject] |= COLNORESPONSE; }
// These OR a code into objcollide without clearing an earlier one, so two calls merge their bits:
// setdeletecollide then setplayercollide leaves 3.
void setdeletecollide() { objcollide[currentobject] |= 1; }
void setplayercollide() { objcollide[currentobject] |= 2; }
void setexplodecollide() { objcollide[currentobject] |= 3; }
void setsmallexpcollide() { objcollide[currentobject] |= 4; }
void setshattersmall() { objcollide[currentobject] |= 5; }
void setbigexplode() { objcollide[currentobject] |= 6; }
void setpickupcollide() { objcollide[currentobject] |= 7; }
// Unlike the setters above these take an object index; the deletion itself happens in
// checkobjects.
void setdeleteobject(int32_t obj) { objflags[obj] |= OBJDELETE; }
void stopobject(int32_t obj) { objflags[obj] |= OBJOFFSCREEN; }

// Builds the current object's axes from three angles of 65536 units to a turn. The x and z axes
// come from the tables, and the y axis is z cross x, so the three stay at right angles as far as
// rounding allows.
void setangle(int32_t ax, int32_t ay, int32_t az) {
  const int32_t sX = sintable[ax & 65535], cX = costable[ax & 65535];
  const int32_t sY = sintable[ay & 65535], cY = costable[ay & 65535];
  const int32_t sZ = sintable[az & 65535], cZ = costable[az & 65535];
  const int i = currentobject;
  const int32_t t = (sZ * sX) >> 14;
  objxxp[i] = (((cZ * cY) >> 14) + ((t * sY) >> 14));
  objxyp[i] = (sZ * cX) >> 14;
  objxzp[i] = (((cZ * sY) >> 14) - ((t * cY) >> 14));
  objzxp[i] = (-cX * sY) >> 14;
  objzyp[i] = sX;
  objzzp[i] = (cX * cY) >> 14;
  objyxp[i] = ((objxzp[i] * objzyp[i]) >> 14) - ((objxyp[i] * objzzp[i]) >> 14);
  objyyp[i] = ((objxxp[i] * objzzp[i]) >> 14) - ((objxzp[i] * objzxp[i]) >> 14);
  objyzp[i] = ((objxyp[i] * objzxp[i]) >> 14) - ((objxxp[i] * objzyp[i]) >> 14);
}

// Composes the current object's axes with obj's: each of the current object's rows is re-expressed
// through obj's three rows. obj's axes are copied first and each row is read whole before it is
// written, so obj may be the current object itself.
void translateobject(int32_t obj) {
  const int i = currentobject;
  int32_t* ax[3][3] = {{objxxp, objxyp, objxzp}, {objyxp, objyyp, objyzp}, {objzxp, objzyp, objzzp}};
  int32_t o[3][3];
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 3; ++c) o[a][c] = ax[a][c][obj];
  for (int a = 0; a < 3; ++a) {
    const int32_t x = ax[a][0][i], y = ax[a][1][i], z = ax[a][2][i];
    for (int c = 0; c < 3; ++c) ax[a][c][i] = (x * o[0][c] + y * o[1][c] + z * o[2][c]) >> 14;
  }
}

// Places the model's points by the object's axes and view-relative position into
// polyx/polyy/polyz, without the view rotation. Points past MAXPOINTS are dropped, and objoffset
// records where this object's run begins.
void pointupdate(int32_t obj) {
  const int m = objmodel[obj];
  objoffset[obj] = nopoints;
  for (int k = 0; k < modelpnts[m] && nopoints < MAXPOINTS; ++k) {
    const int32_t x = xpoint[modelpos[m] + k], y = ypoint[modelpos[m] + k], z = zpoint[modelpos[m] + k];
    polyx[nopoints] = objxps[obj] + ((objxxp[obj] * x + objyxp[obj] * y + objzxp[obj] * z) >> 14);
    polyy[nopoints] = objyps[obj] + ((objxyp[obj] * x + objyyp[obj] * y + objzyp[obj] * z) >> 14);
    polyz[nopoints] = objzps[obj] + ((objxzp[obj] * x + objyzp[obj] * y + objzzp[obj] * z) >> 14);
    nopoints += 1;
  }
}

// ---- Order and deletion --------------------------------------------------------------------

void getobjorder() {
  // Lists every object once in objorder: the player first, then for each index the chain from its
  // topmost ancestor down to itself, so parents come before their children. Example: 5 under 2
  // under 0 lists 0, 2, 5 when index 5 is reached, skipping any already listed. A chain stops at a
  // parent outside the table, and roots are refreshed on the way except the player's.
  if (noobjects == 0) return;
  static bool listed[MAXOBJECTS];
  std::memset(listed, 0, sizeof listed);
  int n = 0;
  if (playerobject >= 0 && playerobject < noobjects) objorder[n++] = playerobject, listed[playerobject] = true;
  int32_t chain[MAXOBJECTS];
  for (int32_t i = 0; i < noobjects; ++i) {
    int len = 0;
    for (int32_t o = i; o >= 0 && o < noobjects && len < MAXOBJECTS; o = parent[o]) chain[len++] = o;
    for (int k = len - 1; k >= 0; --k)
      if (!listed[chain[k]]) listed[chain[k]] = true, objorder[n++] = chain[k];
    if (i != playerobject) getroot(i);
  }
}

// Removes object i by moving the last object into its index. References to i in objattack and
// objclosest become -1, and in objmaster 99. Only afterwards are references to the last index
// redirected to i, since the other order would also clear the moved object's references.
void deleteobject(int32_t i) {
  const int32_t last = noobjects - 1;
  if (i < 0 || i > last) return;
  // target is cleared before it is redirected, so a deleted target ends as -1 even when i is the
  // last index.
  if (target == i) target = -1;
  if (target == last) target = i;
  // Particles attached to the moving object follow it to index i.
  for (int p = 0; p < noparts; ++p)
    if ((parttype[p] & PARTATTACHED) && partobject[p] == last) partobject[p] = i;
  for (int32_t o = 0; o < noobjects; ++o) {
    if (objattack[o] == i) objattack[o] = -1;
    if (objmaster[o] == i) objmaster[o] = 99;
    if (objclosest[o] == i) objclosest[o] = -1;
  }
  if (i != last) {
    if (playerobject == last) playerobject = i;
#define KCOPY(name) name[i] = name[last];
    KCOPY(objmodel) KCOPY(objwindow) KCOPY(objxpos) KCOPY(objypos) KCOPY(objzpos) KCOPY(objxps) KCOPY(objyps)
    KCOPY(objzps) KCOPY(objxold) KCOPY(objyold) KCOPY(objzold) KCOPY(objxdes) KCOPY(objydes) KCOPY(objzdes)
    KCOPY(objxposs) KCOPY(objyposs) KCOPY(objzposs) KCOPY(objxangs) KCOPY(objyangs) KCOPY(objzangs)
    KCOPY(objxfor) KCOPY(objyfor) KCOPY(objzfor) KCOPY(objxtor) KCOPY(objytor) KCOPY(objztor)
    KCOPY(objxxp) KCOPY(objxyp) KCOPY(objxzp) KCOPY(objyxp) KCOPY(objyyp) KCOPY(objyzp) KCOPY(objzxp)
    KCOPY(objzyp) KCOPY(objzzp) KCOPY(objoxxp) KCOPY(objoxyp) KCOPY(objoxzp) KCOPY(objoyxp) KCOPY(objoyyp)
    KCOPY(objoyzp) KCOPY(objozxp) KCOPY(objozyp) KCOPY(objozzp) KCOPY(objxscale) KCOPY(objyscale)
    KCOPY(objzscale) KCOPY(objxorig) KCOPY(objyorig) KCOPY(objzorig) KCOPY(objradius) KCOPY(objminx)
    KCOPY(objminy) KCOPY(objminz) KCOPY(objmaxx) KCOPY(objmaxy) KCOPY(objmaxz) KCOPY(objxcms) KCOPY(objycms)
    KCOPY(objzcms) KCOPY(objmass) KCOPY(objixxp) KCOPY(objiyyp) KCOPY(objizzp) KCOPY(objflags)
    KCOPY(objcollide) KCOPY(objaiflags) KCOPY(parent) KCOPY(objroot) KCOPY(objmaster) KCOPY(objattack)
    KCOPY(objclosest) KCOPY(objcontrol) KCOPY(objtimer) KCOPY(objtime) KCOPY(objcount) KCOPY(objvalue)
    KCOPY(objmotion) KCOPY(objenergy) KCOPY(objmaxenergy) KCOPY(objpower) KCOPY(objperform) KCOPY(objmincol)
    KCOPY(objmaxcol) KCOPY(objoffset) KCOPY(objnormals) KCOPY(objvisable)
#undef KCOPY
    for (int c = 0; c < 8; ++c) {
      objxbox[i * 8 + c] = objxbox[last * 8 + c];
      objybox[i * 8 + c] = objybox[last * 8 + c];
      objzbox[i * 8 + c] = objzbox[last * 8 + c];
    }
    for (int32_t o = 0; o < noobjects; ++o) {
      if (objattack[o] == last) objattack[o] = i;
      if (objmaster[o] == last) objmaster[o] = i;
      if (objclosest[o] == last) objclosest[o] = i;
      if (parent[o] == last) parent[o] = i;
    }
  }
  // Runs whether or not an object moved, with i == last when none did.
  if (enginehooks.objectdeleted) enginehooks.objectdeleted(i, last);  // the cameras' references
  noobjects -= 1;
}

// Marks objects for deletion, then removes them. An OBJOFFSCREEN object goes once render has
// cleared its OBJNEW and it was not in view in the last render. A timer of 0 means none; otherwise
// deltatime is subtracted, and reaching 0 or below deletes the object under OBJTIMERDELETE or
// OBJTIMEREXPLODE, the latter adding an explosion at its position.
void checkobjects() {
  for (int32_t i = 0; i < noobjects; ++i) {
    if ((objflags[i] & OBJOFFSCREEN) && !(objflags[i] & OBJNEW) && objvisable[i] == 0) objflags[i] |= OBJDELETE;
    if (objtimer[i] != 0) {
      objtimer[i] -= deltatime;
      if (objtimer[i] <= 0) {
        if (objflags[i] & OBJTIMERDELETE) objflags[i] |= OBJDELETE;
        if (objflags[i] & OBJTIMEREXPLODE) {
          objflags[i] |= OBJDELETE;
          addexplode1(objxpos[i], objypos[i], objzpos[i], 256, -1);
        }
      }
    }
  }
  // Descendants follow a deleted root, by objroot as last computed.
  for (int32_t i = 0; i < noobjects; ++i)
    if (objroot[i] >= 0 && objroot[i] < noobjects && (objflags[objroot[i]] & OBJDELETE)) objflags[i] |= OBJDELETE;
  for (int p = 0; p < noparts; ++p) {
    const int32_t o = partobject[p];
    // Attached particles of a deleted object are removed, except those whose low four type bits
    // are 6.
    if (o >= 0 && o < noobjects && (parttype[p] & 15) != 6 && (objflags[o] & OBJDELETE)) parttype[p] |= PARTREMOVE;
  }
  enemycount = 0;
  for (int32_t i = 0; i < noobjects;) {
    if (objflags[i] & OBJDELETE) {
      // A model with flag 1 gets flag 2 when one of its objects goes; checkmodels unloads such
      // models from the end of the list.
      if (modelflags[objmodel[i]] & 1) modelflags[objmodel[i]] |= 2;
      deleteobject(i);
      // No ++i: deleteobject moved the last object into i, and that object must be checked too.
      continue;
    }
    // enemycount counts the surviving objects flagged COLENEMY.
    if (objcollide[i] & COLENEMY) enemycount += 1;
    ++i;
  }
}

// Deletes every object whose model lacks flag 1 and keeps the rest. i is not advanced after a
// delete because the last object now sits there. All attached particles are removed afterwards.
void clearobjects() {
  for (int32_t i = 0; i < noobjects;) {
    if (!(modelflags[objmodel[i]] & 1))
      deleteobject(i);
    else
      ++i;
  }
  for (int p = 0; p < noparts; ++p)
    if (parttype[p] & PARTATTACHED) parttype[p] |= PARTREMOVE;
}

// Only flags the objects; checkobjects removes them, and the player stays.
void clearenemies() {
  for (int32_t i = 0; i < noobjects; ++i)
    if (i != playerobject) objflags[i] |= OBJDELETE;
}

// Unloads models from the top of the model stack while the last one has flag 2, giving back the
// defs, polygons, points and normals it took (the normals as counted by getnormals). A flagged
// model below an unflagged one stays until everything above it has gone.
void checkmodels() {
  while (nomodels > 0 && (modelflags[nomodels - 1] & 2)) {
    const int m = nomodels - 1;
    nodefs -= modeldefs[m];
    nomodelpolys -= modelpolys[m];
    nomodelpoints -= modelpnts[m] + modelnormals[m];
    nomodels -= 1;
  }
}

// ---- Transform -----------------------------------------------------------------------------

// Model normals follow the model's points.
static void rotatenormals(int32_t i, const int32_t ax[9]) {
  // Rotates the model's normals by the object's axes alone, without the view, into
  // normx/normy/normz from nonorms on. objnormals records the start, and normals past MAXPOINTS
  // are dropped.
  const int m = objmodel[i];
  objnormals[i] = nonorms;
  const int first = modelpos[m] + modelpnts[m];
  for (int k = 0; k < modelnormals[m] && nonorms < MAXPOINTS; ++k) {
    const int32_t x = xpoint[first + k], y = ypoint[first + k], z = zpoint[first + k];
    normx[nonorms] = (int16_t)((x * ax[0] + y * ax[3] + z * ax[6]) >> 14);
    normy[nonorms] = (int16_t)((x * ax[1] + y * ax[4] + z * ax[7]) >> 14);
    normz[nonorms] = (int16_t)((x * ax[2] + y * ax[5] + z * ax[8]) >> 14);
    nonorms += 1;
  }
}

// Points of object i: view space from the combined matrix, world-aligned from
// the axes. `wide` forms the view offsets from 64-bit products (root objects).
static void rotatepoints(int32_t i, const int32_t ax[9], const int64_t o[3], const int32_t v[3]) {
  const int m = objmodel[i];
  const int32_t vx[3] = {viewxxp, viewyxp, viewzxp}, vy[3] = {viewxyp, viewyyp, viewzyp},
                vz[3] = {viewxzp, viewyzp, viewzzp};
  int32_t M[3][3];  // M[row][axis]: view row of each model axis
  const int32_t* rows[3] = {vx, vy, vz};
  for (int r = 0; r < 3; ++r)
    for (int a = 0; a < 3; ++a)
      M[r][a] = (ax[a * 3] * rows[r][0] + ax[a * 3 + 1] * rows[r][1] + ax[a * 3 + 2] * rows[r][2]) >> 14;
  // polyx/polyy/polyz are view space times 32: M carries 14 fraction bits and is shifted by only
  // 9, so v is multiplied by 32 to match. polymx/polymy/polymz are the point rotated by the axes
  // alone, plus the offset o.
  objoffset[i] = nopoints;
  for (int k = 0; k < modelpnts[m] && nopoints < MAXPOINTS; ++k) {
    const int32_t x = xpoint[modelpos[m] + k], y = ypoint[modelpos[m] + k], z = zpoint[modelpos[m] + k];
    polyx[nopoints] = (int32_t)((((int64_t)M[0][0] * x + (int64_t)M[0][1] * y + (int64_t)M[0][2] * z) >> 9) + v[0] * 32);
    polyy[nopoints] = (int32_t)((((int64_t)M[1][0] * x + (int64_t)M[1][1] * y + (int64_t)M[1][2] * z) >> 9) + v[1] * 32);
    polyz[nopoints] = (int32_t)((((int64_t)M[2][0] * x + (int64_t)M[2][1] * y + (int64_t)M[2][2] * z) >> 9) + v[2] * 32);
    polymx[nopoints] = (int32_t)((((int64_t)x * ax[0] + (int64_t)y * ax[3] + (int64_t)z * ax[6]) >> 14) + o[0]);
    polymy[nopoints] = (int32_t)((((int64_t)x * ax[1] + (int64_t)y * ax[4] + (int64_t)z * ax[7]) >> 14) + o[1]);
    polymz[nopoints] = (int32_t)((((int64_t)x * ax[2] + (int64_t)y * ax[5] + (int64_t)z * ax[8]) >> 14) + o[2]);
    nopoints += 1;
  }
  rotatenormals(i, ax);
}

// Frustum test in view space with a side limit that grows with depth, r = z + margin + z/4. At z =
// 8000 with margin 4096, r = 14096, so x or y beyond ±14096 is culled. So is anything beyond
// maxview or more than 1024 behind.
static bool culled(const int64_t v[3], int32_t margin) {
  const int64_t r = v[2] + margin + (v[2] >> 2);
  return v[0] < -r || v[0] > r || v[1] < -r || v[1] > r || v[2] > maxview || v[2] < -1024;
}

// Transforms a parentless object: its offset from the camera is rotated into view space with
// 64-bit products and culled with a margin of 4096. A culled object adds no points, keeps
// objvisable at 0 and so draws no polygons.
void rotateobject(int32_t i) {
  const int64_t o[3] = {(int64_t)objxps[i] - cameraxpos, (int64_t)objyps[i] - cameraypos, (int64_t)objzps[i] - camerazpos};
  const int64_t v[3] = {(o[0] * viewxxp + o[1] * viewyxp + o[2] * viewzxp) >> 14,
                        (o[0] * viewxyp + o[1] * viewyyp + o[2] * viewzyp) >> 14,
                        (o[0] * viewxzp + o[1] * viewyzp + o[2] * viewzzp) >> 14};
  if (culled(v, 4096)) return;
  // An OBJNOCOLLIDE object keeps objvisable at 0 even in view. setpolys draws only objects with it
  // set, and checkobjects reads it for OBJOFFSCREEN.
  if (!(objflags[i] & OBJNOCOLLIDE)) objvisable[i] = 1;
  const int32_t ax[9] = {objxxp[i], objxyp[i], objxzp[i], objyxp[i], objyyp[i], objyzp[i], objzxp[i], objzyp[i], objzzp[i]};
  const int32_t vi[3] = {(int32_t)v[0], (int32_t)v[1], (int32_t)v[2]};
  rotatepoints(i, ax, o, vi);
}

// Transforms a child object through its objo... axes; the cull uses a margin of 2048 and shifts
// each product before summing.
void rotatechild(int32_t i) {
  const int32_t o32[3] = {objxps[i] - cameraxpos, objyps[i] - cameraypos, objzps[i] - camerazpos};
  const int64_t o[3] = {o32[0], o32[1], o32[2]};
  const int64_t v[3] = {((o[0] * viewxxp) >> 14) + ((o[1] * viewyxp) >> 14) + ((o[2] * viewzxp) >> 14),
                        ((o[0] * viewxyp) >> 14) + ((o[1] * viewyyp) >> 14) + ((o[2] * viewzyp) >> 14),
                        ((o[0] * viewxzp) >> 14) + ((o[1] * viewyzp) >> 14) + ((o[2] * viewzzp) >> 14)};
  if (culled(v, 2048)) return;
  if (!(objflags[i] & OBJNOCOLLIDE)) objvisable[i] = 1;
  const int32_t ax[9] = {objoxxp[i], objoxyp[i], objoxzp[i], objoyxp[i], objoyyp[i], objoyzp[i], objozxp[i], objozyp[i], objozzp[i]};
  // The points' view offset: 32-bit products, summed, then shifted.
  auto mul = [](int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); };
  const int32_t vi[3] = {(int32_t)((uint32_t)mul(o32[0], viewxxp) + (uint32_t)mul(o32[1], viewyxp) + (uint32_t)mul(o32[2], viewzxp)) >> 14,
                         (int32_t)((uint32_t)mul(o32[0], viewxyp) + (uint32_t)mul(o32[1], viewyyp) + (uint32_t)mul(o32[2], viewzyp)) >> 14,
                         (int32_t)((uint32_t)mul(o32[0], viewxzp) + (uint32_t)mul(o32[1], viewyzp) + (uint32_t)mul(o32[2], viewzzp)) >> 14};
  rotatepoints(i, ax, o, vi);
}

// Perspective with a factor of 256: x = 3200, z = 6400 gives 128 plus centre. polyx and polyz
// carry the same factor of 32, which cancels. z = 0 divides by 1, and results are clamped to the
// int16 range.
int16_t project(int32_t c, int32_t z, int32_t centre) {
  const int64_t s = ((int64_t)c << 8) / (z ? z : 1) + centre;
  return (int16_t)std::clamp<int64_t>(s, -32768, 32767);
}

void perspective() {
  for (int k = 0; k < nopoints; ++k) {
    polyscrx[k] = project(polyx[k], polyz[k], xcentre);
    polyscry[k] = project(polyy[k], polyz[k], ycentre);
  }
}

// ---- Polygons ------------------------------------------------------------------------------

int32_t getdir(int32_t p) {
  // Sign of the determinant of the first three corners in view space, each product scaled down by
  // 16384 to stay in range. It tells which side of the polygon's plane the eye at the origin is
  // on. polyonscreen drops single-sided polygons with a positive result, and getlight flips the
  // normals of double-sided ones for it.
  const uint16_t* d = polydef[p];
  const int32_t b = polyoff[p];
  const int64_t x0 = polyx[b + d[0]], y0 = polyy[b + d[0]], z0 = polyz[b + d[0]];
  const int64_t x1 = polyx[b + d[1]], y1 = polyy[b + d[1]], z1 = polyz[b + d[1]];
  const int64_t x2 = polyx[b + d[2]], y2 = polyy[b + d[2]], z2 = polyz[b + d[2]];
  const int64_t det = ((x2 * (((y1 * z0) >> 14) - ((y0 * z1) >> 14))) >> 14) +
                      ((y2 * (((x0 * z1) >> 14) - ((x1 * z0) >> 14))) >> 14) +
                      ((z2 * (((x1 * y0) >> 14) - ((x0 * y1) >> 14))) >> 14);
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

// Methods below 10 that are not double-sided are culled by facing; methods 10 and up never are.
// Only the first four corners are checked. The polygon is dropped if all of them are behind
// minview or all beyond maxview, or if none is behind and all lie off the same window edge.
void polyonscreen(int32_t p) {
  visable[p] = 0;
  const int method = facetype[p] & FACEMETHOD;
  if (method < 10 && !(facetype[p] & FACEDOUBLE) && getdir(p) > 0) return;
  const int n = polypnts[p] > 3 ? 4 : 3;
  const uint16_t* d = polydef[p];
  const int32_t b = polyoff[p];
  int behind = 0, beyond = 0, left = 0, right = 0, above = 0, below = 0;
  int64_t sum = 0;
  for (int k = 0; k < n; ++k) {
    const int idx = b + d[k];
    const int32_t z = polyz[idx];
    behind += z < minview * 32;
    beyond += z > maxview * 32;
    left += polyscrx[idx] < 0;
    right += polyscrx[idx] >= windowxs;
    above += polyscry[idx] < 0;
    below += polyscry[idx] >= windowys;
    sum += z;
  }
  if (behind == n || beyond == n) return;
  // A corner behind the camera projects through the centre: only the clip can place it.
  if (!behind && (left == n || right == n || above == n || below == n)) return;
  visable[p] = 1;
  // A four-corner sum is scaled to three corners so keys compare: z 100, 200, 300, 400 sum to 1000
  // and give 750, three times the mean 250.
  polyc[p] = (int32_t)(n == 3 ? sum : sum * 3 / 4);
  if (behind) visable[p] |= 8;
}

// Copies the model's texture pairs, scaled by 2^s, into textvectors. When textvectors fills, fewer
// pairs are stored; textpairs records how many, and getextent gives the missing corners 0.
void setlinear(int32_t p, int32_t s) {
  const int mp = polypos[p];
  const int pairs = polypnts[p] > 3 ? 4 : 3;
  textdef[p] = notextvectors;
  for (int k = 0; k < pairs && notextvectors < MAXTEXTVECTORS; ++k) {
    textvectors[notextvectors * 2] = textxoffset[mtextdef[mp] + k] * (1 << s);
    textvectors[notextvectors * 2 + 1] = textyoffset[mtextdef[mp] + k] * (1 << s);
    notextvectors += 1;
  }
  textpairs[p] = notextvectors - textdef[p];
}

// A four-corner polygon takes its fourth pair too: its edges and gradients use it.
void setscreen(int32_t p) {
  // Texture pairs in 256ths of the desktop: 128 with desktopxs 640 gives 320.
  const int mp = polypos[p];
  const int pairs = polypnts[p] > 3 ? 4 : 3;
  textdef[p] = notextvectors;
  for (int k = 0; k < pairs && notextvectors < MAXTEXTVECTORS; ++k) {
    textvectors[notextvectors * 2] = (textxoffset[mtextdef[mp] + k] * desktopxs) >> 8;
    textvectors[notextvectors * 2 + 1] = (textyoffset[mtextdef[mp] + k] * desktopys) >> 8;
    notextvectors += 1;
  }
  textpairs[p] = notextvectors - textdef[p];
}

// Angle of (-a, -b) in 65536 units to a turn.
static int32_t angle2(int32_t a, int32_t b) {
  // Results lie from -16384 up to below 65536: (-1, 0) gives 0 and (1, 0) gives 32768.
  const double X = -a, Y = -b;
  const double pi = 3.14159265358979323846;
  double t = X == 0 ? (Y < 0 ? -pi / 2 : pi / 2) : std::atan(Y / X);
  if (X > 0 && Y < 0) t += 2 * pi;
  if (X < 0) t += pi;
  return (int32_t)(t * 65536.0 / (2 * pi));
}

// Scales v to length 16384; a zero vector stays zero.
static void normalise(int64_t v[3]) {
  const int64_t s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  int64_t len = s <= (int64_t)UINT32_MAX ? fsqrt((uint32_t)s) : (int64_t)std::sqrt((double)s);
  if (len == 0) len = 1;
  for (int k = 0; k < 3; ++k) v[k] = v[k] * 16384 / len;
}

// Reflection-map coordinates per corner. D is the unit direction from the camera to the corner and
// N the corner normal (the object's normal 0 when the model has no mnormdef). R = 2(N·D)D - N in
// 16384 units. U is the angle of R in the x-z plane, and V its angle against its length in that
// plane.
void setreflect(int32_t p) {
  const int n = std::min(polypnts[p], MAXCORNERS);
  const int mp = polypos[p];
  int64_t R[MAXCORNERS][3];
  for (int k = 0; k < n; ++k) {
    const int idx = polyoff[p] + polydef[p][k];
    int64_t D[3] = {(int64_t)polymx[idx] - cameraxpos, (int64_t)polymy[idx] - cameraypos, (int64_t)polymz[idx] - camerazpos};
    normalise(D);
    const int ni = normaloff[p] + (mnormdef[mp] ? mnormdef[mp][k] : 0);
    const int64_t N[3] = {normx[ni], normy[ni], normz[ni]};
    const int64_t e = (N[0] * D[0] + N[1] * D[1] + N[2] * D[2]) >> 14;
    for (int c = 0; c < 3; ++c) R[k][c] = ((D[c] * e) >> 13) - N[c];
  }
  refldef[p] = textdef[p] = notextvectors;
  int32_t U0 = 0, V0 = 0;
  for (int k = 0; k < n && notextvectors < MAXTEXTVECTORS; ++k) {
    const int64_t* r = R[k];
    // With no x or z part, R has no heading, so the next corner's R is used.
    if (r[0] == 0 && r[2] == 0) r = R[(k + 1) % n];
    const int32_t h = getlength((int32_t)r[0], 0, (int32_t)r[2]);
    int32_t U = angle2((int32_t)r[0], (int32_t)r[2]);
    int32_t V = angle2(r[0] == 0 && r[2] == 0 ? 0 : h, (int32_t)r[1]);
    // Each angle is moved by a whole turn to lie within half a turn of the previous corner's, so
    // coordinates do not jump at the seam: 65000 followed by 500 becomes 66036. The first corner
    // is compared with 0.
    if (U <= U0 - 32768) U += 65536;
    if (U >= U0 + 32768) U -= 65536;
    if (V <= V0 - 32768) V += 65536;
    if (V >= V0 + 32768) V -= 65536;
    U0 = U, V0 = V;
    textvectors[notextvectors * 2] = 2 * U;
    textvectors[notextvectors * 2 + 1] = 2 * V;
    notextvectors += 1;
  }
  textpairs[p] = notextvectors - textdef[p];
}

// Builds the frame's polygon records for this window's visible objects from their model polygons,
// pointing into each object's points, normals and texture vectors. An invisible polygon does not
// advance nopolygons, so its slot is reused.
void setpolys(int32_t window) {
  for (int32_t i = 0; i < noobjects; ++i) {
    if (!objvisable[i] || objwindow[i] != window) continue;
    const int m = objmodel[i];
    // Models playermodel + 1 and 11 take texture scale s = 2 (four times the model pairs), others
    // s = 1 (twice).
    const int32_t s = (m == playermodel + 1 && playermodel >= 0) || m == 11 ? 2 : 1;
    for (int q = 0; q < modelpolys[m]; ++q) {
      if (nopolygons >= MAXPOLYGONS - 1) return;  // one slot stays free for a clipped polygon
      const int mp = modelpolypos[m] + q;
      const int32_t p = nopolygons;
      polydef[p] = mpolydef[mp];
      polypnts[p] = mpolypnts[mp];
      polypos[p] = mp;
      polyoff[p] = objoffset[i];
      // Bits 0x700 of objflags are merged into the face type.
      facetype[p] = (uint16_t)(surface[mp] | (objflags[i] & 0x700));
      polycol[p] = colours[mp];
      polyonscreen(p);
      if (!visable[p]) continue;
      normaloff[p] = objnormals[i];
      textdef[p] = refldef[p] = -1;
      textpairs[p] = 0;
      switch (facetype[p] & FACEMETHOD) {
        case 0: setscreen(p); break;
        case 1:
        case 3: setlinear(p, s); break;
        case 5:
        case 6: setreflect(p); break;
        case 10:
        case 11:
          setlinear(p, 0);
          sparkflag = 1;
          facetype[p] |= 0x300;
          break;
        default: break;
      }
      nopolygons += 1;
    }
  }
}

// Linear probe towards the far end; the last bucket takes whatever reaches it.
static void bucket(int32_t key, uint16_t entry) {
  while (key < LASTBUCKET && zorder[key] != 0) ++key;
  // zorder must be all zero at the start of a frame, which render keeps by emptying each bucket it
  // paints; an entry reaching LASTBUCKET overwrites whatever is there.
  zorder[key] = entry;
  minimumz = std::min(minimumz, key);
  maximumz = std::max(maximumz, key);
}

// Keys grow with depth, and render paints from the highest key down, so lower keys end up on top.
// A polygon key is polyc / 64 + 512, so polyc 30720 gives 992. Negative keys clamp to 0, and keys
// at LASTBUCKET or beyond are not drawn.
void sortitems() {
  for (int32_t p = 1; p < nopolygons; ++p) {
    if (!visable[p]) continue;
    int32_t key = (polyc[p] >> 6) + 512;
    if (key < 0) key = 0;
    if (key >= LASTBUCKET) continue;
    bucket(key, (uint16_t)p);
  }
  for (int32_t k = 0; k < screenparts; ++k) {
    const int32_t n = partorder[k];
    if (n < 0 || n >= noparts) continue;
    // Particle depth is tripled to match the three-corner sums of polygons; PARTPRIORITY moves a
    // particle 256 buckets nearer so it paints over them.
    int32_t key = ((partzscr[n] * 3) >> 6) + 512;
    if (key >= LASTBUCKET) continue;
    if (parttype[n] & PARTPRIORITY) key -= 256;
    if (key < 0) key = 0;
    bucket(key, (uint16_t)(n | 0x8000));
  }
}

// ---- Lighting ------------------------------------------------------------------------------

int32_t getlight(int32_t p) {
  // Lights every corner of p into polyl and returns their mean. Diffuse is ambient plus intensity
  // × (N·L) / 8 for each light facing the corner, capped at 49152; intensity 8 with N·L = 16384
  // adds 16384. Specular compares R = 2(N·L)N - L with the unit vector towards the camera. s/3500
  // is cubed, so s under 3500 adds nothing and the most is 64 times intensity.
  const int mp = polypos[p];
  const int n = polypnts[p];
  const bool flip = (facetype[p] & FACEDOUBLE) && getdir(p) > 0;
  // Method 2 adds 20000 to the sum before the mean is taken.
  int64_t mean = (facetype[p] & FACEMETHOD) == 2 ? 20000 : 0;
  for (int k = 0; k < n; ++k) {
    const int idx = polyoff[p] + polydef[p][k];
    const int ni = normaloff[p] + (mnormdef[mp] ? mnormdef[mp][k] : 0);
    int64_t N[3] = {normx[ni], normy[ni], normz[ni]};
    if (flip) N[0] = -N[0], N[1] = -N[1], N[2] = -N[2];
    int64_t V[3] = {(int64_t)cameraxpos - polymx[idx], (int64_t)cameraypos - polymy[idx], (int64_t)camerazpos - polymz[idx]};
    normalise(V);
    int64_t light = ambient, specular = 0;
    for (int l = 0; l < nolights; ++l) {
      const int64_t L[3] = {dxlight[l], dylight[l], dzlight[l]};
      const int64_t d = (N[0] * L[0] + N[1] * L[1] + N[2] * L[2]) >> 14;
      if (d <= 0) continue;
      light += (intensity[l] * d) >> 3;
      int64_t R[3];
      for (int c = 0; c < 3; ++c) R[c] = ((N[c] * d) >> 13) - L[c];
      const int64_t s = (R[0] * V[0] + R[1] * V[1] + R[2] * V[2]) >> 14;
      if (s > 0) {
        const int64_t q = s / 3500;
        specular += intensity[l] * q * q * q;
      }
    }
    // Specular is added after the cap, so it can lift a corner past full diffuse; the halved
    // result fits int16.
    light = std::min<int64_t>(light, 49152) + specular;
    if (facetype[p] & FACEHALF) light >>= 1;
    light = std::min<int64_t>(light, 65535);
    polyl[idx] = (int16_t)(light >> 1);
    mean += light >> 1;
  }
  // A corner count of 0 divides by 1.
  return (int32_t)std::min<int64_t>(mean / std::max(n, 1), 32767);
}

// ---- Painting ------------------------------------------------------------------------------

int getextent(spancontext& c) {
  // Copies the corners of drawpoly, at most MAXCORNERS, into the span context, giving 0 texture
  // pairs to corners past textpairs or without textdef. Returns 0 when the polygon lies wholly
  // above or below the window. The row range is clamped to the window and to MAXROWS - 1 rows, so
  // windowys 480 gives maxy at most 479.
  const int32_t p = drawpoly;
  const int n = std::min(polypnts[p], MAXCORNERS);
  c.nocorners = n;
  int32_t lo = 1 << 30, hi = -(1 << 30);
  for (int k = 0; k < n; ++k) {
    const int idx = polyoff[p] + polydef[p][k];
    c.cornerx[k] = polyscrx[idx];
    c.cornery[k] = polyscry[idx];
    c.cornerl[k] = polyl[idx];
    const int32_t t = textdef[p] >= 0 && k < textpairs[p] ? textdef[p] + k : -1;
    c.corneru[k] = t >= 0 ? textvectors[t * 2] : 0;
    c.cornerv[k] = t >= 0 ? textvectors[t * 2 + 1] : 0;
    lo = std::min(lo, c.cornery[k]);
    hi = std::max(hi, c.cornery[k]);
  }
  if (hi < 0 || lo > c.windowys) return 0;
  c.miny = std::max(lo, 0);
  c.maxy = std::min(hi, std::min(c.windowys, MAXROWS - 1) - 1);
  return c.maxy >= c.miny;
}

// Light is taken first, from the polygon as sorted. Then a polygon with a corner behind the near
// plane goes through clip(), which returns 0 when nothing is left or else a polygon index that
// replaces drawpoly; the slot setpolys keeps free at the end is there for it. The face method then
// picks the span painter.
void fillpolys() {
  static spancontext c;  // its row tables are large: one set serves every polygon
  const int32_t light = getlight(drawpoly);
  if (visable[drawpoly] & 8) {
    const int32_t clipped = clip();
    if (clipped == 0) return;
    drawpoly = clipped;
  }
  drawcontext(c);
  if (!getextent(c)) return;
  const int mp = polypos[drawpoly];
  c.texturemap = texture[mp];
  c.reflectmap = reflect[mp];
  c.solidcolor = polycol[drawpoly];
  c.solidlight = light;
  switch (facetype[drawpoly] & FACEMETHOD) {
    case 0: texturescreen(c); break;
    case 1: texturewrappedsolid(c); break;
    case 2: solidpoly(c); break;
    case 3:
    case 5: texturewrapped(c); break;
    case 6: reflectmapped(c); break;
    case 7: coloraddition(c, rmask, rmult, rshift); break;
    case 8: coloraddition(c, gmask, gmult, gshift); break;
    case 9: coloraddition(c, bmask, bmult, bshift); break;
    case 10:
    case 11: electricspark(c); break;
    case 12: solidaddition(c, rmask); break;
    case 13: solidaddition(c, gmask); break;
    case 14: solidaddition(c, bmask); break;
    default: break;  // 4 and 15 are sorted but never painted
  }
}

// Draws one window. It resets the per-frame counters, with nopolygons at 1 to keep slot 0 unused,
// and transforms each of the window's objects not marked for deletion. It then projects all
// points, builds and sorts polygons, and paints buckets from far to near, zeroing each one.
void render(int32_t window) {
  nonorms = 0;
  nopoints = 0;
  nopolygons = 1;
  visable[0] = 0;
  notextvectors = 0;
  minimumz = 64000;
  maximumz = 32;
  for (int32_t i = 0; i < noobjects; ++i) {
    objvisable[i] = 0;
    if (objwindow[i] != window || (objflags[i] & OBJDELETE)) continue;
    if (parent[i] == -1) {
      const int32_t d = getlength(objxps[i], objyps[i], objzps[i]);
      // Far away or well behind the view. An object passing through the view
      // point itself (a length of 0 or 1) is in the middle of the view, not
      // gone: the carrier bringing a new ship flies straight through it.
      if ((d > 24000 || objzps[i] < -4000) && i != playerobject) setdeleteobject(i);
      // An object marked for deletion here is still transformed this frame; checkobjects removes
      // it later.
      rotateobject(i);
    } else {
      rotatechild(i);
    }
    // OBJNEW clears after the first render, after which OBJOFFSCREEN can delete the object.
    objflags[i] &= ~OBJNEW;
  }
  if (nopoints > 0) perspective();
  setpolys(window);
  sortitems();
  setcharset(5);
  for (int32_t z = maximumz; z >= minimumz; --z) {
    const uint16_t e = zorder[z];
    if (!e) continue;
    if (e & 0x8000) {
      drawparticle(e & 0x7FFF);
    } else {
      drawpoly = e;
      fillpolys();
    }
    // Emptying the bucket keeps zorder all zero for the next frame's bucket() calls.
    zorder[z] = 0;
  }
}

}  // namespace kreelor
