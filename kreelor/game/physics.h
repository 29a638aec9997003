// Rigid-body motion of the object table: impulses, drag, integration over the
// frame step, the search for the one object each may hit, the moment of
// contact and the exchange of momentum.
//
// Velocities are in 1/16384 world units per tick, spins in 1.14 radians per
// tick about the object's own axes (a positive spin turns the body the
// opposite way to a positive moment), axes in 1.14.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int32_t MAXVELOCITY = 1048544;

// The pair under test: each object's box corners in the other's frame, the
// extents under test and the contact points (world coordinates).
extern int32_t boxx1[8], boxy1[8], boxz1[8], boxx2[8], boxy2[8], boxz2[8];
extern int32_t ominx, ominy, ominz, omaxx, omaxy, omaxz;
extern int32_t xcollide1, ycollide1, zcollide1, xcollide2, ycollide2, zcollide2;

// The game's contact rule, called for both objects after a contact (none
// until the ships exist).
extern void (*reaction)(int32_t obj, int32_t other);

void addimpulse(int32_t obj, int32_t px, int32_t py, int32_t pz, int32_t jx, int32_t jy, int32_t jz);
void addlocalimpulse(int32_t obj, int32_t px, int32_t py, int32_t pz, int32_t jx, int32_t jy, int32_t jz);
void addlocalangular(int32_t obj, int32_t px, int32_t py, int32_t pz, int32_t fx, int32_t fy, int32_t fz);
void dragvelocity(int32_t obj, int32_t n);
void dragangular(int32_t obj, int32_t n);
// Turns the axes (x, y, z triples of arrays) of obj by small angles about its own axes.
void getvectors(int32_t obj, int32_t ax, int32_t ay, int32_t az, bool relative);
void moveobject(int32_t obj, int32_t dt);
void updateobjects();
void findclosest(int32_t obj);
// findclosest for every object marked as moved, clearing the mark.
void findpartners();
int32_t objectcollide(int32_t a, int32_t b, int32_t r);
void rotatebox(int32_t a, int32_t b);
int checkcollide(int32_t a, int32_t b);
void closestpoint(int32_t a, int32_t b);
void collision(int32_t a, int32_t b);

}  // namespace kreelor
