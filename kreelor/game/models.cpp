// The game's models.
#include "kreelor/game/models.h"

#include <algorithm>
#include <cstring>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/control.h"
#include "kreelor/game/physics.h"

namespace kreelor {

// The model numbers that loadmodels fills in. Several names share one number (turret and mine,
// pickup and station, screen, missile and game over), and all of them read 0 until loadmodels has
// run.
int32_t fightermodel = 0, turretmodel = 0, minemodel = 0, pickupmodel = 0, stationmodel = 0, lasermodel = 0,
        screenmodel = 0, missilemodel = 0, gameovermodel = 0;

// loadmodels picks model numbers by position in this list, so adding, removing or moving an entry
// changes which file each model name gets.
const char* const modelfiles[] = {
    "ship1.3do",  "ship2.3do",  "ship3.3do",  "ship4.3do",   "ship5.3do",   "ship6.3do",   "ship7.3do",
    "ship8.3do",  "ship9.3do",  "ship10.3do", "ship11.3do",  "ship12.3do",  "ship13.3do",  "ship14.3do",
    "ship15.3do", "ship16.3do", "ship17.3do", "ship18.3do",  "ship19.3do",  "ship20.3do",  "ship21.3do",
    "ship22.3do", "ship23.3do", "ship24.3do", "ship.3do",    "docker.3do",  "turret1.3do", "turret2.3do",
    "pickup.3do", "pickup.3do", "pickup.3do", "laser1.3do",  "laser2.3do",  "laser3.3do",  "screen.3do"};
const int nomodelfiles = sizeof modelfiles / sizeof modelfiles[0];

void loadmodels() {
  // The objects made of these models settle their contacts by the game's rule.
  reaction = objectreaction;
  // Case labels are list indices: 0 is ship1.3do, 24 ship.3do, 26 turret1.3do, 28 the first
  // pickup.3do, 31 laser1.3do and 34 screen.3do. Every other file is reached only through its
  // position relative to these.
  for (int k = 0; k < nomodelfiles; ++k) {
    // nomodels is read before the load, so it is the number of the model that loadmodel appends
    // for this file.
    const int32_t number = nomodels;
    loadmodel(modelfiles[k]);
    switch (k) {
      case 0: fightermodel = number; break;
      case 24: playermodel = number; break;
      case 26: turretmodel = minemodel = number; break;
      case 28: pickupmodel = stationmodel = number; break;
      case 31: lasermodel = number; break;
      case 34: screenmodel = missilemodel = gameovermodel = number; break;
      default: break;
    }
  }
}

// ---- Wreckage ---------------------------------------------------------------------

int32_t makecentre[3] = {0, 0, 0};

namespace {

// Polygons p and q share an edge: at least two vertex numbers in common.
bool sharesedge(int p, int q) {
  int common = 0;
  for (int i = 0; i < mpolypnts[p]; ++i)
    for (int j = 0; j < mpolypnts[q]; ++j)
      if (mpolydef[p][i] == mpolydef[q][j]) {
        if (++common >= 2) return true;
        // The break counts each vertex of p at most once, even when q lists it twice.
        break;
      }
  return false;
}

}  // namespace

// Breadth-first growth: list doubles as the queue that at walks, with entries relative to the
// model's first polygon. used needs one entry per polygon and list room for count + 1. With n = 3,
// at most the seed plus three neighbours are taken.
int connectedpolys(int32_t model, int32_t n, int32_t* list, uint8_t* used) {
  const int32_t count = modelpolys[model], first = modelpolypos[model];
  int32_t seed = 0;
  while (seed < count && used[seed]) ++seed;
  if (seed >= count) return 1;
  int32_t len = 0, added = 0;
  list[len++] = seed;
  used[seed] = 1;
  for (int32_t at = 0; at < len && added < n; ++at) {
    // q starts at seed because every polygon below the seed is already used.
    for (int32_t q = seed; q < count && added < n; ++q) {
      if (used[q] || !sharesedge(first + list[at], first + q)) continue;
      used[q] = 1;
      list[len++] = q;
      ++added;
    }
  }
  // The -1 end marker is what makemodel and breakup loop on.
  list[len] = -1;
  return 0;
}

// The group's points are renumbered in first-use order. For polygons (5,9,7) and (9,7,2), remap
// sends 5→0, 9→1, 7→2, 2→3, and order holds {5,9,7,2}. remap spans every 16-bit point number.
int32_t makemodel(int32_t model, const int32_t* list) {
  if (nomodels >= MAXMODELS) return -1;
  const int32_t src = modelpos[model], first = modelpolypos[model];
  // The points the group uses, numbered in order of first use.
  static int32_t remap[65536];
  static int32_t order[65536];
  int32_t npts = 0, npolys = 0, ndefs = 0;
  for (int k = 0; list[k] >= 0; ++k) {
    const int p = first + list[k];
    ++npolys;
    ndefs += mpolypnts[p];
    // Only the entries this group touches are reset, so the static tables need no clearing between
    // calls.
    for (int i = 0; i < mpolypnts[p]; ++i) remap[mpolydef[p][i]] = -1;
  }
  for (int k = 0; list[k] >= 0; ++k) {
    const int p = first + list[k];
    for (int i = 0; i < mpolypnts[p]; ++i)
      if (remap[mpolydef[p][i]] < 0) remap[mpolydef[p][i]] = npts, order[npts++] = mpolydef[p][i];
  }
  // Room for the points and, after them, one normal per point and polygon at most.
  if (npolys == 0 || nomodelpoints + 2 * npts + npolys > MAXMODELPOINTS || nomodelpolys + npolys > MAXMODELPOLYS ||
      nodefs + ndefs > MAXMODELDEFS)
    return -1;
  // The sum is 64-bit so that many points cannot overflow it. The mean truncates toward zero: x
  // values 10 and 11 give a centre of 10.
  int64_t sum[3] = {0, 0, 0};
  for (int i = 0; i < npts; ++i)
    sum[0] += xpoint[src + order[i]], sum[1] += ypoint[src + order[i]], sum[2] += zpoint[src + order[i]];
  for (int a = 0; a < 3; ++a) makecentre[a] = (int32_t)(sum[a] / npts);
  const int32_t m = nomodels;
  modelpos[m] = nomodelpoints;
  modelpnts[m] = npts;
  modelpolypos[m] = nomodelpolys;
  modelpolys[m] = npolys;
  for (int i = 0; i < npts; ++i, ++nomodelpoints) {
    // Points are stored relative to the new centre and narrowed to 16 bits.
    xpoint[nomodelpoints] = (int16_t)(xpoint[src + order[i]] - makecentre[0]);
    ypoint[nomodelpoints] = (int16_t)(ypoint[src + order[i]] - makecentre[1]);
    zpoint[nomodelpoints] = (int16_t)(zpoint[src + order[i]] - makecentre[2]);
  }
  const int32_t defs0 = nodefs;
  for (int k = 0; list[k] >= 0; ++k, ++nomodelpolys) {
    const int p = first + list[k], q = nomodelpolys;
    mpolypnts[q] = mpolypnts[p];
    mpolydef[q] = &modelpoints[nodefs];
    // Each definition is rewritten with the new point numbers into fresh modelpoints space, which
    // mpolydef[q] points at.
    for (int i = 0; i < mpolypnts[p]; ++i) modelpoints[nodefs++] = (uint16_t)remap[mpolydef[p][i]];
    mtextdef[q] = mtextdef[p];  // the texture pairs are shared with the whole model
    surface[q] = surface[p];
    texture[q] = texture[p];
    reflect[q] = reflect[p];
    colours[q] = colours[p];
  }
  modeldefs[m] = nodefs - defs0;
  modelflags[m] = 1;
  nomodels += 1;
  // computenormals is a hook and is only called when one is set.
  if (computenormals) computenormals(m);
  return m;
}

namespace {

// The pieces of obj; shattering makes many small ones with long lives.
void breakup(int32_t obj, int32_t x, int32_t y, int32_t z, int32_t force, bool shattering) {
  if (obj < 0 || obj >= noobjects) return;
  const int32_t model = objmodel[obj], count = modelpolys[model];
  // used holds one byte per polygon. list holds count entries plus the -1 end marker.
  uint8_t* used = static_cast<uint8_t*>(getmemory(count));
  int32_t* list = static_cast<int32_t*>(getmemory((count + 1) * (int32_t)sizeof(int32_t)));
  if (!used || !list) {
    freememory(list);
    freememory(used);
    return;
  }
  std::memset(used, 0, count);
  // The broken object's state is read once, and every piece starts from it.
  const int32_t spin[3] = {objxangs[obj], objyangs[obj], objzangs[obj]};
  const int32_t vel[3] = {objxposs[obj], objyposs[obj], objzposs[obj]};
  const int32_t pos[3] = {objxpos[obj], objypos[obj], objzpos[obj]};
  const int32_t ax[9] = {objxxp[obj], objxyp[obj], objxzp[obj], objyxp[obj], objyyp[obj],
                         objyzp[obj], objzxp[obj], objzyp[obj], objzzp[obj]};
  const int32_t window = objwindow[obj];
  int32_t largest = -1, largestsize = 0;
  for (;;) {
    // Pieces grow by 1 to 8 polygons when shattering. Otherwise they grow by count/8 plus 0 to 31,
    // so with count 80 that is 10 to 41. The result is capped below count.
    int32_t n = shattering ? (rand() & 7) + 1 : (count >> 3) + (rand() & 31);
    if (n == 0) n = 1;
    n = std::min(n, count - 1);
    if (connectedpolys(model, n, list, used)) break;
    const int32_t piece = makemodel(model, list);
    // The group's polygons stay marked as used, so the loop still reaches its end.
    if (piece < 0) continue;  // the tables are full: this group is lost
    const int32_t before = noobjects;
    // The piece's centre in the world: the broken object's axes turn the offset.
    const int64_t c[3] = {makecentre[0], makecentre[1], makecentre[2]};
    int64_t off[3];
    // The offset is turned by the axes in 14-bit fixed point, where 16384 is 1. With c = (100,0,0)
    // and the first axis row (16384,0,0), off comes out as (100,0,0).
    for (int e = 0; e < 3; ++e) off[e] = (c[0] * ax[e] + c[1] * ax[3 + e] + c[2] * ax[6 + e]) >> 14;
    addobject(piece, (int32_t)(pos[0] + off[0]), (int32_t)(pos[1] + off[1]), (int32_t)(pos[2] + off[2]));
    // addobject shows failure by leaving noobjects unchanged; on success, currentobject is the new
    // piece.
    if (noobjects == before) {
      modelflags[piece] |= 2;  // no room for its object: the model goes again
      continue;
    }
    const int32_t o = currentobject;
    objxxp[o] = ax[0], objxyp[o] = ax[1], objxzp[o] = ax[2];
    objyxp[o] = ax[3], objyyp[o] = ax[4], objyzp[o] = ax[5];
    objzxp[o] = ax[6], objzyp[o] = ax[7], objzzp[o] = ax[8];
    objflags[o] |= OBJDOUBLE | OBJTIMERDELETE | OBJOFFSCREEN | (shattering ? OBJMOVED : 0);
    objcollide[o] |= COLNONE | 0x400;
    objwindow[o] = window;
    objpower[o] = 1;
    objenergy[o] = objmaxenergy[o] = 0x100000;
    // Lifetimes are 384 to 639 for destroy and 4096 to 4351 for shatter.
    objtimer[o] = (shattering ? 4096 : 384) + (rand() & 255);
    objxangs[o] = spin[0], objyangs[o] = spin[1], objzangs[o] = spin[2];
    const int32_t k = shattering ? 1 : 4;
    // Pieces keep the object's velocity, cut to a quarter for destroy.
    objxposs[o] = vel[0] / k, objyposs[o] = vel[1] / k, objzposs[o] = vel[2] / k;
    // The push: away from the hit point, or an eighth of the offset from the centre.
    int64_t push[3];
    if (shattering) {
      // Each piece is pushed by off/8 scaled by force/256.
      for (int e = 0; e < 3; ++e) push[e] = (off[e] / 8) * force >> 8;
    } else {
      const int64_t d[3] = {off[0] - x, off[1] - y, off[2] - z};
      const int64_t len = getlength((int32_t)d[0], (int32_t)d[1], (int32_t)d[2]);
      // Along the direction from the hit point, scaled by force and then quartered.
      for (int e = 0; e < 3; ++e) push[e] = (d[e] * force / len) >> 2;
    }
    const int64_t m = objmass[o];
    // Applied a little off the centre of mass so the piece tumbles as it goes.
    const int32_t p0 = modelpos[piece];
    // The impulse is applied at a quarter of the piece's first point. Each product with the mass
    // is clamped to the 32-bit range.
    addimpulse(o, xpoint[p0] / 4, ypoint[p0] / 4, zpoint[p0] / 4, (int32_t)std::clamp<int64_t>(push[0] * m, INT32_MIN, INT32_MAX),
               (int32_t)std::clamp<int64_t>(push[1] * m, INT32_MIN, INT32_MAX),
               (int32_t)std::clamp<int64_t>(push[2] * m, INT32_MIN, INT32_MAX));
    int32_t size = 0;
    while (list[size] >= 0) ++size;
    // The piece with the most polygons takes over a camera that was tracking obj.
    if (size > largestsize) largestsize = size, largest = o;
  }
  freememory(list);
  freememory(used);
  if (largest >= 0 && cam >= 0 && cam < nocameras && camtrack[cam] == obj) camtrack[cam] = largest;
  // The original is deleted only after every piece has been made from its state.
  setdeleteobject(obj);
}

}  // namespace

void destroy(int32_t obj, int32_t x, int32_t y, int32_t z, int32_t force) { breakup(obj, x, y, z, force, false); }

void shatter(int32_t obj, int32_t force) {
  breakup(obj, 0, 0, 0, force, true);
  // The time spent cutting is not a frame step.
  gettime();
  gettime();
}

}  // namespace kreelor
