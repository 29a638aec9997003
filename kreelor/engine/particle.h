// The particle table: space dust, glows and blinking lights fixed to objects,
// explosion sparks and animated explosion clouds. Each particle is a point in
// the world (or in its object's frame when attached) with a drawing type.
// updateparticles moves and projects them once per frame and lists those on
// screen; the renderer sorts the list into its depth buckets with the polygons
// and paints each with drawparticle; checkparts removes the marked ones.
//
// The table stays dense: removing particle i moves the last one into i.
// Setters act on currentpart, the particle the last addparticle created.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXPARTS = 16384;
constexpr int32_t GLOWGLYPH = 65;  // the round glow of character set 5

extern int32_t noparts, screenparts, currentpart;

#define KPART(name) extern int32_t name[MAXPARTS];
KPART(partxpos) KPART(partypos) KPART(partzpos)        // world position, or the offset in the object's frame
KPART(partxposs) KPART(partyposs) KPART(partzposs)     // velocity, 1/16384 world unit per tick
KPART(parttype)                                        // drawing type (bits 0-3) and the flags below
KPART(parttimer)                                       // life left in ticks, 0 unlimited
KPART(parttime)                                        // age clock (ms at creation, + deltatime each update)
KPART(partradius)                                      // sprite size; 0 for a point particle
KPART(partgraph)                                       // first glyph of the sprite in character set 5
KPART(partframe) KPART(partframes) KPART(partloop)     // animation: 16 units a frame, frames, extra runs
KPART(partobject)                                      // object it belongs to, -1 none
KPART(partcolor) KPART(partlight)                      // point colour (display format), brightness (65535 = as is)
KPART(partxsize) KPART(partysize)                      // sprite scale divisor (distance / 16)
KPART(partxscr) KPART(partyscr) KPART(partzscr)        // screen point and view depth this frame
KPART(partspeed) KPART(partangle) KPART(partpower) KPART(partlstep)
KPART(partxlen) KPART(partylen) KPART(partzlen)
KPART(partorder)                                       // the particles on screen this frame (screenparts of them)
#undef KPART

// parttype flag bits.
constexpr int32_t PARTREMOVE = 0x20;      // removed by the next checkparts
constexpr int32_t PARTDUST = 0x1800;      // wraps around the camera
constexpr int32_t PARTPRIORITY = 0x4000;  // sorted as if nearer than it is
constexpr int32_t PARTATTACHED = 0x8000;  // partxpos.. is an offset in partobject's frame
// Drawing types.
constexpr int32_t PARTPOINT = 2;
constexpr int32_t PARTREDGLOW = 9, PARTGREENGLOW = 10, PARTBLUEGLOW = 11;
constexpr int32_t PARTREDFLASH = 12, PARTGREENFLASH = 13, PARTBLUEFLASH = 14;
constexpr int32_t PARTCLOUD = 15;

// The smart bomb's glows: particle numbers that deletepart keeps pointing at
// the same particles (-1 when there is none; a deleted glow becomes -1).
extern int32_t bombrlight, bombglight, bombblight;

// Empties the table (program start, tests).
void initparticles();

void addparticle(int32_t x, int32_t y, int32_t z);
void setparttype(int32_t t);
void setpartgraph(int32_t g);
void setpartradius(int32_t r);
void setpartframes(int32_t n);
void setparttimer(int32_t t);
void setpartobject(int32_t obj);
void setpartattached();
void setpartpriority();
void resetpartpriority();
void setpartdust();
void setpartspeed(int32_t x, int32_t y, int32_t z);   // each clamped to -0x7FFF0 .. 0x7FFF0
void setpartcolor(int32_t r, int32_t g, int32_t b);   // 0..255 each

// Effects.
void spacedust();
void explosion(int32_t x, int32_t y, int32_t z);
void addexplode1(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addexplode2(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addrlight(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addglight(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addblight(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addrflash(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addgflash(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);
void addbflash(int32_t x, int32_t y, int32_t z, int32_t r, int32_t obj);

// Removes particle i at once (the last one moves into i).
void deletepart(int32_t i);
// Marks every particle with a timer for removal (a game being reset).
void removetimeparts();

// Tasks: move, age and project every particle and list those on screen; then
// remove the marked ones.
void updateparticles();
void checkparts();

// Paints one listed particle into the locked drawing target (called by render
// from the depth buckets; character set 5 is current).
void drawparticle(int32_t n);
void putsingle(int32_t p, int32_t x, int32_t y);

}  // namespace kreelor
