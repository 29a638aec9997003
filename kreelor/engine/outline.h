// Edge walkers and what a polygon filler works from: the span context, which
// holds the drawing target, the inputs fillpolys sets (texture records, flat
// colour, mean light, the spark image), the polygon's corners, and the per-row
// ends with the light and texture coordinates there that the walkers fill.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXROWS = 2048;       // rows of the per-row tables
constexpr int MAXSPANWIDTH = 2048;  // widest span solidpoly copies from its one row of colour
constexpr int MAXCORNERS = 16;

// Everything a filler reads, passed to it by the caller; a filler writes only
// the pixels of the target and the row tables of its context.
struct spancontext {
  // The locked drawing target: 16-bit pixels (24 and 32 for texturescreen),
  // rows screenpitch bytes apart, windowxs x windowys of them drawn.
  uint8_t* screen1;
  int32_t screenpitch, windowxs, windowys;

  // The polygon's records and colours, set by fillpolys.
  const uint8_t* texturemap;  // texture record: 128 palette rows, then 256 x 256 texels
  const uint8_t* reflectmap;
  uint32_t solidcolor;  // a 16-bit display pixel value
  int32_t solidlight;   // the polygon's mean light (0..32767)

  // Electric sparks (the window layer's): a 128 x 128 image of 16-bit pixels,
  // the channel mask they add into and the scroll of the image's rows.
  const uint16_t* sparkbuffer;
  uint32_t sparkmask;
  int32_t sparkypos;

  // The polygon: its corners in screen space with light (0..32767) and texture
  // coordinates (texture-vector units), and the rows miny..maxy it covers
  // within the window; set by getextent.
  int32_t nocorners;
  int32_t cornerx[MAXCORNERS], cornery[MAXCORNERS], cornerl[MAXCORNERS];
  int32_t corneru[MAXCORNERS], cornerv[MAXCORNERS];
  int32_t miny, maxy;

  // Gradients per pixel along a row (set by gradients): u and v, 16 times the
  // texture-vector units, and light.
  int32_t xtextdx, xtextdy, lightdx;

  // Per-row ends (set by the edge walkers): x, light, and texture coordinates
  // (16 times the texture-vector units).
  int16_t xmin[MAXROWS], xmax[MAXROWS];
  int32_t lmin[MAXROWS], lmax[MAXROWS];
  int32_t nxmin[MAXROWS], nymin[MAXROWS], nxmax[MAXROWS], nymax[MAXROWS];
};

// Electric sparks of the window layer: the image and the scroll of its rows
// (sparkmask is in draw.h); drawcontext copies them into a context.
extern uint16_t* sparkbuffer;
extern int32_t sparkypos;

// Takes the current drawing target and the spark inputs into c.
void drawcontext(spancontext& c);

void minmaxyflat(spancontext& c);  // ends only
void minmaxy(spancontext& c);      // ends and light
void minmaxywrap(spancontext& c);  // ends, light and texture coordinates (after gradients)
void gradients(spancontext& ctx, int a, int b, int c);

}  // namespace kreelor
