// The particle table, its effects, the per-frame update and the painting.
#include "kreelor/engine/particle.h"

#include <algorithm>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/sprite.h"

namespace kreelor {

// currentpart is what every set* call edits; a full table leaves it naming the previous particle.
int32_t noparts = 0, screenparts = 0, currentpart = 0;

// One MAXPARTS array per field; a new field must also join deletepart's KCOPY list, except
// partorder, which holds particle numbers rather than per-particle data.
#define KPART(name) int32_t name[MAXPARTS];
KPART(partxpos) KPART(partypos) KPART(partzpos) KPART(partxposs) KPART(partyposs) KPART(partzposs)
KPART(parttype) KPART(parttimer) KPART(parttime) KPART(partradius) KPART(partgraph)
KPART(partframe) KPART(partframes) KPART(partloop) KPART(partobject) KPART(partcolor) KPART(partlight)
KPART(partxsize) KPART(partysize) KPART(partxscr) KPART(partyscr) KPART(partzscr)
KPART(partspeed) KPART(partangle) KPART(partpower) KPART(partlstep) KPART(partxlen) KPART(partylen) KPART(partzlen)
KPART(partorder)
#undef KPART

int32_t bombrlight = -1, bombglight = -1, bombblight = -1;

void initparticles() {
  // Only the counts are reset; addparticle rewrites every field of each slot it hands out.
  noparts = screenparts = currentpart = 0;
  bombrlight = bombglight = bombblight = -1;
}

// One 0..255 channel value in the display's format.
static uint32_t channel(int32_t c, uint32_t mult, uint32_t shift) {
  // Clamping first keeps a channel from spilling into its neighbour; e.g. a mult of 32 turns 255
  // into (255*32)>>8 = 31 before the shift.
  c = std::clamp(c, 0, 255);
  return (((uint32_t)c * mult) >> 8) << shift;
}

static uint32_t displaycolor(int32_t r, int32_t g, int32_t b) {
  return channel(r, rmult, rshift) | channel(g, gmult, gshift) | channel(b, bmult, bshift);
}

void addparticle(int32_t x, int32_t y, int32_t z) {
  // A full table drops the request silently; callers detect it by comparing noparts before and
  // after the call.
  if (noparts >= MAXPARTS) return;
  const int32_t p = noparts++;
  currentpart = p;
  partxpos[p] = x, partypos[p] = y, partzpos[p] = z;
  partxposs[p] = partyposs[p] = partzposs[p] = 0;
  parttype[p] = 0;
  parttimer[p] = 0;
  parttime[p] = time;
  partradius[p] = 0;
  partgraph[p] = 0;
  partframe[p] = partframes[p] = partloop[p] = 0;
  partobject[p] = -1;
  int32_t c[3];
  // Each channel is 64 plus a random share of 256, capped at 255; e.g. rand() 16384 gives 64 + 128
  // = 192.
  for (int32_t& v : c) v = std::min(255, 64 + ((rand() * 256) >> 15));
  partcolor[p] = (int32_t)displaycolor(c[0], c[1], c[2]);
  // 65535 makes putsingle skip its brightness scaling.
  partlight[p] = 65535;
  partxsize[p] = partysize[p] = 1;
  partxscr[p] = partyscr[p] = partzscr[p] = 0;
  partspeed[p] = partangle[p] = partpower[p] = partlstep[p] = 0;
  partxlen[p] = partylen[p] = partzlen[p] = 0;
}

// Guards every setter, so with no valid current particle they do nothing.
static bool current() { return currentpart >= 0 && currentpart < noparts; }

void setparttype(int32_t t) {
  // Only the drawing type bits change; flags already set survive.
  if (current()) parttype[currentpart] = (parttype[currentpart] & ~15) | (t & 15);
}
void setpartgraph(int32_t g) {
  if (current()) partgraph[currentpart] = g;
}
void setpartradius(int32_t r) {
  if (current()) partradius[currentpart] = r;
}
void setpartframes(int32_t n) {
  if (current()) partframes[currentpart] = n;
}
void setparttimer(int32_t t) {
  if (current()) parttimer[currentpart] = t;
}
void setpartobject(int32_t obj) {
  if (current()) partobject[currentpart] = obj;
}
void setpartattached() {
  if (current()) parttype[currentpart] |= PARTATTACHED;
}
void setpartpriority() {
  if (current()) parttype[currentpart] |= PARTPRIORITY;
}
void resetpartpriority() {
  if (current()) parttype[currentpart] &= ~PARTPRIORITY;
}
void setpartdust() {
  if (current()) parttype[currentpart] |= PARTDUST;
}
void setpartspeed(int32_t x, int32_t y, int32_t z) {
  if (!current()) return;
  constexpr int32_t most = 0x7FFF0;
  partxposs[currentpart] = std::clamp(x, -most, most);
  partyposs[currentpart] = std::clamp(y, -most, most);
  partzposs[currentpart] = std::clamp(z, -most, most);
}
void setpartcolor(int32_t r, int32_t g, int32_t b) {
  if (current()) partcolor[currentpart] = (int32_t)displaycolor(r, g, b);
}

// ---- Effects ------------------------------------------------------------------------

void spacedust() {
  // Start points span -4096..4095 per axis; updateparticles folds dust around the camera, so the
  // 512 points keep surrounding it.
  for (int k = 0; k < 512; ++k) {
    const int32_t x = (rand() & 0x1FFF) - 4096;
    const int32_t y = (rand() & 0x1FFF) - 4096;
    const int32_t z = (rand() & 0x1FFF) - 4096;
    const int32_t before = noparts;
    addparticle(x, y, z);
    if (noparts == before) return;  // the table is full
    setparttype(PARTPOINT);
    setpartdust();
    const int32_t r = 192 + ((rand() * 64) >> 15);
    const int32_t g = 192 + ((rand() * 64) >> 15);
    const int32_t b = 192 + ((rand() * 64) >> 15);
    setpartcolor(r, g, b);
  }
}

// A sprite particle of one drawing type, attached to obj when asked.
static bool sprite(int32_t x, int32_t y, int32_t z, int32_t type, int32_t graph, int32_t r, int32_t obj, bool attach) {
  // A false return tells callers to skip their setters, which would otherwise edit whatever older
  // particle currentpart still names.
  const int32_t before = noparts;
  addparticle(x, y, z);
  if (noparts == before) return false;
  setparttype(type);
  setpartgraph(graph);
  setpartradius(r);
  setpartpriority();
  if (attach) {
    setpartobject(obj);
    setpartattached();
  }
  return true;
}

void explosion(int32_t x, int32_t y, int32_t z) {
  for (int k = 0; k < 16; ++k) {
    int32_t v[3];
    // One spark in four takes a raw random velocity; the rest are scaled by 65536 over getlength,
    // giving even-speed sparks.
    if ((rand() & 3) == 0) {
      for (int32_t& c : v) c = rand() * 4 - 65536;
    } else {
      for (int32_t& c : v) c = rand() - 16384;
      // At least 1, so an all-zero vector cannot divide by zero.
      const int32_t len = std::max(getlength(v[0], v[1], v[2]), 1);
      for (int32_t& c : v) c = (int32_t)((int64_t)c * 65536 / len);
    }
    // rand() & 512 is 0 or 512, so each spark lives 256 or 768.
    const int32_t life = (rand() & 512) + 256;
    // Each spark is a red glow of radius 60 and a green one of radius 30 sharing speed and life.
    if (sprite(x, y, z, PARTREDGLOW, GLOWGLYPH, 60, -1, false)) setpartspeed(v[0], v[1], v[2]), setparttimer(life);
    if (sprite(x, y, z, PARTGREENGLOW, GLOWGLYPH, 30, -1, false)) setpartspeed(v[0], v[1], v[2]), setparttimer(life);
  }
}

void addexplode1(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) {
  // A cloud from glyph 1 over 20 frames (glyph 21 over 27 frames below), attached only for a
  // non-negative obj.
  if (sprite(x, y, z, PARTCLOUD, 1, r, obj, obj >= 0)) setpartframes(20);
}
void addexplode2(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) {
  if (sprite(x, y, z, PARTCLOUD, 21, r, obj, obj >= 0)) setpartframes(27);
}
// These adders attach whenever obj is not -1 and set nothing afterwards, so they need not check
// sprite's result.
void addrlight(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) { sprite(x, y, z, PARTREDGLOW, GLOWGLYPH, r, obj, obj != -1); }
void addglight(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) { sprite(x, y, z, PARTGREENGLOW, GLOWGLYPH, r, obj, obj != -1); }
void addblight(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) { sprite(x, y, z, PARTBLUEGLOW, GLOWGLYPH, r, obj, obj != -1); }
void addrflash(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) { sprite(x, y, z, PARTREDFLASH, GLOWGLYPH, r, obj, obj != -1); }
void addgflash(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) { sprite(x, y, z, PARTGREENFLASH, GLOWGLYPH, r, obj, obj != -1); }
void addbflash(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj) { sprite(x, y, z, PARTBLUEFLASH, GLOWGLYPH, r, obj, obj != -1); }

// ---- Removal --------------------------------------------------------------------------

void deletepart(int32_t i) {
  if (i < 0 || i >= noparts) return;
  // Swap-remove: the last particle takes slot i, so stored numbers equal to last become i and
  // those equal to i are dropped; e.g. deleting 3 of 10 sends a bomb glow at 3 to -1 and one at 9
  // to 3.
  const int32_t last = noparts - 1;
  noparts -= 1;
  for (int32_t* b : {&bombrlight, &bombglight, &bombblight}) {
    if (*b == i) *b = -1;
    else if (*b == last) *b = i;
  }
  // The frame's list keeps naming the same particles: the removed one leaves
  // it and the moved one keeps its place.
  int32_t n = 0;
  for (int32_t k = 0; k < screenparts; ++k) {
    const int32_t e = partorder[k];
    if (e == i) continue;
    partorder[n++] = e == last ? i : e;
  }
  screenparts = n;
  // Deleting the last slot moves nothing; its data stays beyond noparts.
  if (i == last) return;
#define KCOPY(name) name[i] = name[last];
  KCOPY(partxpos) KCOPY(partypos) KCOPY(partzpos) KCOPY(partxposs) KCOPY(partyposs) KCOPY(partzposs)
  KCOPY(parttype) KCOPY(parttimer) KCOPY(parttime) KCOPY(partradius) KCOPY(partgraph)
  KCOPY(partframe) KCOPY(partframes) KCOPY(partloop) KCOPY(partobject) KCOPY(partcolor) KCOPY(partlight)
  KCOPY(partxsize) KCOPY(partysize) KCOPY(partxscr) KCOPY(partyscr) KCOPY(partzscr)
  KCOPY(partspeed) KCOPY(partangle) KCOPY(partpower) KCOPY(partlstep) KCOPY(partxlen) KCOPY(partylen) KCOPY(partzlen)
#undef KCOPY
}

void removetimeparts() {
  // Only marks them; checkparts does the removal.
  for (int32_t p = 0; p < noparts; ++p)
    if (parttimer[p] != 0) parttype[p] |= PARTREMOVE;
}

void checkparts() {
  for (int32_t p = 0; p < noparts; ++p)
    while (p < noparts && (parttype[p] & PARTREMOVE)) deletepart(p);
}

// ---- Per frame ----------------------------------------------------------------------------

// 32-bit products, summed with wrap-around.
static inline int32_t dot(int32_t a0, int32_t a1, int32_t a2, int32_t b0, int32_t b1, int32_t b2) {
  // Unsigned arithmetic gives defined wrap-around on overflow.
  return (int32_t)((uint32_t)a0 * (uint32_t)b0 + (uint32_t)a1 * (uint32_t)b1 + (uint32_t)a2 * (uint32_t)b2);
}

static int32_t toscreen(int32_t v, int32_t z, int32_t centre) {
  // Example: v 512 at depth 1024 with centre 160 gives 160 + 512*256/1024 = 288; the clamp keeps
  // far points within int32_t.
  return (int32_t)std::clamp<int64_t>(centre + (int64_t)v * 256 / z, -(1 << 30), 1 << 30);
}

void updateparticles() {
  if (noparts == 0) return;
  // drawparticle expects character set 5 to be current, so it is selected once per frame here.
  setcharset(5);
  screenparts = 0;
  for (int32_t p = 0; p < noparts; ++p) {
    int32_t& type = parttype[p];
    parttime[p] = (int32_t)((uint32_t)parttime[p] + (uint32_t)deltatime);
    if (parttimer[p] > 0) {  // a run-out timer stays negative: the particle is already going
      parttimer[p] -= deltatime;
      // A timer landing exactly on 0 would read as unlimited; e.g. 5 minus deltatime 5 becomes -1
      // and is marked, just as 3 minus 5 gives -2.
      if (parttimer[p] == 0) parttimer[p] = -1;
    }
    if (parttimer[p] < 0) type |= PARTREMOVE;
    if (partxposs[p] | partyposs[p] | partzposs[p]) {  // positions wrap around like the world's
      // Example: speed 16384 over deltatime 10 moves 10 units.
      partxpos[p] = (int32_t)((uint32_t)partxpos[p] + (uint32_t)(((int64_t)partxposs[p] * deltatime) >> 14));
      partypos[p] = (int32_t)((uint32_t)partypos[p] + (uint32_t)(((int64_t)partyposs[p] * deltatime) >> 14));
      partzpos[p] = (int32_t)((uint32_t)partzpos[p] + (uint32_t)(((int64_t)partzposs[p] * deltatime) >> 14));
    }
    int32_t P[3];
    if (type & PARTATTACHED) {
      const int32_t o = partobject[p];
      // A missing, deleted or non-colliding object takes its particles with it.
      if (o < 0 || o >= noobjects || (objflags[o] & (OBJDELETE | OBJNOCOLLIDE))) {
        type |= PARTREMOVE;
        continue;
      }
      const int64_t x = partxpos[p], y = partypos[p], z = partzpos[p];
      // Parented objects use the objo* matrix; the offset is rotated in 14-bit fixed point, then
      // the object's position minus the camera is added.
      const bool child = parent[o] != -1;
      const int64_t xx = child ? objoxxp[o] : objxxp[o], xy = child ? objoxyp[o] : objxyp[o], xz = child ? objoxzp[o] : objxzp[o];
      const int64_t yx = child ? objoyxp[o] : objyxp[o], yy = child ? objoyyp[o] : objyyp[o], yz = child ? objoyzp[o] : objyzp[o];
      const int64_t zx = child ? objozxp[o] : objzxp[o], zy = child ? objozyp[o] : objzyp[o], zz = child ? objozzp[o] : objzzp[o];
      P[0] = (int32_t)(((xx * x + yx * y + zx * z) >> 14) + objxps[o] - cameraxpos);
      P[1] = (int32_t)(((xy * x + yy * y + zy * z) >> 14) + objyps[o] - cameraypos);
      P[2] = (int32_t)(((xz * x + yz * y + zz * z) >> 14) + objzps[o] - camerazpos);
    } else {
      // Unsigned subtraction lets world wrap-around give the signed offset the short way round.
      P[0] = (int32_t)((uint32_t)partxpos[p] - (uint32_t)viewxp - (uint32_t)cameraxpos);
      P[1] = (int32_t)((uint32_t)partypos[p] - (uint32_t)viewyp - (uint32_t)cameraypos);
      P[2] = (int32_t)((uint32_t)partzpos[p] - (uint32_t)viewzp - (uint32_t)camerazpos);
      if ((type & PARTDUST)) {
        // Dust folds into a 2048 by 4096 by 8192 box centred on the camera.
        P[0] = (P[0] & 0x7FF) - 1024;
        P[1] = (P[1] & 0xFFF) - 2048;
        P[2] = (P[2] & 0x1FFF) - 4096;
      }
    }
    const int32_t vx = dot(P[0], P[1], P[2], viewxxp, viewyxp, viewzxp) >> 9;
    const int32_t vy = dot(P[0], P[1], P[2], viewxyp, viewyyp, viewzyp) >> 9;
    int32_t vz = dot(P[0], P[1], P[2], viewxzp, viewyzp, viewzzp) >> 9;
    // Zero depth would divide by zero in toscreen; dust is exempt from the far limit below.
    if (vz == 0) vz = 1;
    if (vz <= minview * 32) continue;
    if (!(type & PARTDUST) && vz >= maxview * 32) continue;
    const int32_t sx = toscreen(vx, vz, xcentre), sy = toscreen(vy, vz, ycentre);
    if (partradius[p] == 0) {
      // e is 1.25 times the depth: at vz 1000 a point with |vx| or |vy| of 1250 or more is dropped
      // before the screen test.
      const int64_t e = (int64_t)vz + (vz >> 2);
      if (vx <= -e || vx >= e || vy <= -e || vy >= e) continue;
      if (sx < 0 || sy < 0 || sx >= windowxs || sy >= windowys) continue;
    } else {
      partxsize[p] = std::max(getlength(P[0] >> 4, P[1] >> 4, P[2] >> 4), 1);
      // 16 units make a frame: 20 frames end at partframe 320, which a remaining loop rewinds by
      // 320; with no loops left the particle is removed.
      if (partframes[p] != 0 && partframe[p] / 16 >= partframes[p]) {
        if (partloop[p] == 0) {
          type |= PARTREMOVE;
          continue;
        }
        partloop[p] -= 1;
        partframe[p] -= 16 * partframes[p];
      }
    }
    // Skips particles marked earlier, e.g. by their timer, so nothing being removed is listed.
    if (type & PARTREMOVE) continue;
    partxscr[p] = sx, partyscr[p] = sy, partzscr[p] = vz;
    partorder[screenparts++] = p;
  }
}

// ---- Painting ------------------------------------------------------------------------------

void putsingle(int32_t p, int32_t x, int32_t y) {
  // Clips to the smaller of window and screen size; a null screen1 draws nothing.
  if (!screen1 || x < 0 || y < 0 || x >= std::min(windowxs, screenxs) || y >= std::min(windowys, screenys)) return;
  uint32_t c = (uint32_t)partcolor[p];
  if (partlight[p] != 65535) {
    const int64_t l = partlight[p];
    uint32_t out = 0;
    // Each channel is scaled by light/32768 and capped at its mask: 16384 halves it, 32768 leaves
    // it unchanged.
    for (uint32_t m : {rmask, gmask, bmask}) out |= (uint32_t)std::min<int64_t>(((int64_t)(c & m) * l) >> 15, m) & m;
    c = out;
  }
  reinterpret_cast<uint16_t*>(screen1 + (int64_t)y * screenpitch)[x] = (uint16_t)c;
}

void drawparticle(int32_t n) {
  if (n < 0 || n >= noparts) return;
  const int32_t x = partxscr[n], y = partyscr[n];
  switch (parttype[n] & 15) {
    case PARTPOINT: putsingle(n, x, y); break;
    case PARTREDGLOW:
    case PARTGREENGLOW:
    case PARTBLUEGLOW: scaleaddition(x, y, n, (parttype[n] & 15) - PARTREDGLOW); break;
    case PARTREDFLASH:
    case PARTGREENFLASH:
    case PARTBLUEFLASH:
      // (parttime >> 5) & 7 cycles through 8 phases of 32 units and shows the last 5: age 64 is
      // phase 2 (hidden), 96 is phase 3 (shown).
      if (((parttime[n] >> 5) & 7) > 2) scaleaddition(x, y, n, (parttype[n] & 15) - PARTREDFLASH);
      break;
    case PARTCLOUD: scalefullcolor(x, y, n); break;
    default: break;
  }
  // Animation advances here, so it moves on only for particles that are painted.
  if (partframes[n] != 0) partframe[n] = (int32_t)((uint32_t)partframe[n] + (uint32_t)deltatime);
}

}  // namespace kreelor
