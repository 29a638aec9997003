// Edge walkers and the state the polygon fillers share: per-row ends with the
// light and texture coordinates there, the polygon's corners and gradients,
// and the inputs fillpolys sets (texture records, flat colour, mean light).
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXROWS = 2048;

extern int16_t xmin[MAXROWS], xmax[MAXROWS];
extern int32_t lmin[MAXROWS], lmax[MAXROWS];
// Texture coordinates at the row ends, 16 times the texture-vector units.
extern int32_t nxmin[MAXROWS], nymin[MAXROWS], nxmax[MAXROWS], nymax[MAXROWS];
extern int32_t xtextdx, xtextdy, lightdx;
extern int32_t miny, maxy;

// The polygon being filled: its corners in screen space with light (0..32767)
// and texture coordinates (texture-vector units); set by getextent.
constexpr int MAXCORNERS = 16;
extern int32_t nocorners;
extern int32_t cornerx[MAXCORNERS], cornery[MAXCORNERS], cornerl[MAXCORNERS];
extern int32_t corneru[MAXCORNERS], cornerv[MAXCORNERS];

extern const uint8_t* texturemap;  // texture record: 128 palette rows, then 256 x 256 texels
extern const uint8_t* reflectmap;
extern uint32_t solidcolor;
extern int32_t solidlight;

// Electric sparks: a 128 x 128 image of 16-bit pixels, the scroll of its rows.
extern uint16_t* sparkbuffer;
extern int32_t sparkypos;

void minmaxyflat();  // ends only
void minmaxy();      // ends and light
void minmaxywrap();  // ends, light and texture coordinates (after gradients)
void gradients(int a, int b, int c);

}  // namespace kreelor
