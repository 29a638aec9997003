// The 3D pipeline: tables, square root, object table, transform, culling,
// clipping, depth order and the polygon fillers in both 16-bit formats.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "common.h"
#include "kreelor/engine/clip.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/draw.h"
#include "kreelor/engine/normals.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/outline.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/reflect.h"
#include "kreelor/engine/screen.h"
#include "kreelor/engine/solid.h"
#include "kreelor/engine/texture.h"
#include "kreelor/game/camera.h"

using namespace kreelor;

namespace {

// A model file image: points, then polygons (corners, pairs, face type,
// texture, reflection, colour).
struct Poly {
  std::vector<uint16_t> v;
  uint16_t face = 2, tex = 0, refl = 0, colour = 0xF800;
  std::vector<int16_t> uv;  // pairs; zero when empty
};
std::vector<uint8_t> modelfile(const std::vector<std::array<int16_t, 3>>& pts, const std::vector<Poly>& polys) {
  std::vector<uint8_t> out;
  auto put = [&](int v) { out.push_back((uint8_t)(v & 255)), out.push_back((uint8_t)((v >> 8) & 255)); };
  put((int)pts.size());
  for (auto& p : pts) put(p[0]), put(p[1]), put(p[2]);
  put((int)polys.size());
  for (auto& q : polys) {
    put((int)q.v.size());
    for (auto i : q.v) put(i);
    const int pairs = q.v.size() > 3 ? 4 : 3;
    for (int k = 0; k < pairs * 2; ++k) put(k < (int)q.uv.size() ? q.uv[k] : 0);
    put(q.face), put(q.tex), put(q.refl), put(q.colour);
  }
  return out;
}

int loadbytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  const int m = nomodels;
  loadmodel(ktest::writetemp(name, bytes).c_str());
  return m;
}

// A cube of half-size a; each face its own colour. The corners run so that
// the face seen from outside is the one drawn.
const uint16_t facecolours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
int loadcube(int a, uint16_t face = 2) {
  std::vector<std::array<int16_t, 3>> p;
  for (int k = 0; k < 8; ++k) p.push_back({(int16_t)(k & 1 ? a : -a), (int16_t)(k & 2 ? a : -a), (int16_t)(k & 4 ? a : -a)});
  // -z (front, towards the camera), +z, -x, +x, -y, +y
  const uint16_t q[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}};
  std::vector<Poly> polys;
  for (int f = 0; f < 6; ++f) {
    Poly x;
    x.v = {q[f][0], q[f][1], q[f][2], q[f][3]};
    x.face = face;
    x.colour = facecolours[f];
    x.uv = {0, 0, 8191, 0, 8191, 8191, 0, 8191};
    polys.push_back(x);
  }
  return loadbytes("cube.3do", modelfile(p, polys));
}

struct Scene : ::testing::Test {
  ktest::Target t{160, 160, 0x0841};
  void SetUp() override {
    ktest::resetengine();
    ktest::format565();
    t.use();
    window(128, 128);
  }
  // The drawing target is the top-left w x h of the 160 x 160 buffer.
  void window(int w, int h) {
    windowxs = w, windowys = h;
    xcentre = w / 2, ycentre = h / 2;
  }
  int add(int model, int x, int y, int z) {
    addobject(model, x, y, z);
    objwindow[currentobject] = 0;
    return currentobject;
  }
  // Nothing outside the window was written.
  void untouchedoutside() {
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x)
        if (x >= windowxs || y >= windowys) {
          ASSERT_EQ(t.at(x, y), 0x0841) << x << "," << y;
        }
  }
};

}  // namespace

// ---- Tables -------------------------------------------------------------------------------

TEST(Tables, SquareRootAgainstTheExactRoot) {
  initsqrt();
  EXPECT_EQ(kreelor::fsqrt(0), 0);
  auto exact = [](uint64_t n) {
    uint64_t r = (uint64_t)std::sqrt((double)n);
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return (int64_t)r;
  };
  // Exact while the value fits the table's 14 significant bits.
  for (uint32_t n = 0; n < 16384; ++n) ASSERT_EQ(kreelor::fsqrt(n), exact(n)) << n;
  // Above that the mantissa is cut to 13 bits: never above the root, at most
  // root / 16384 + 1 below it.
  int64_t worst = 0;
  for (uint64_t n = 16384; n <= 0xFFFFFFFFull; n += 1 + n / 4099) {
    const int64_t r = exact(n), e = r - kreelor::fsqrt((uint32_t)n);
    ASSERT_GE(e, 0) << n;
    ASSERT_LE(e, r / 16384 + 1) << n;
    worst = std::max(worst, e);
  }
  EXPECT_EQ(kreelor::fsqrt(0xFFFFFFFFu), 65533);  // 2 below at the top of the range
  RecordProperty("fsqrt_worst_error", (int)worst);
  EXPECT_LE(worst, 5);
}

TEST(Tables, SineCosineAndReciprocals) {
  initobjects();
  EXPECT_EQ(sintable[0], 0);
  EXPECT_EQ(sintable[16384], 16384);
  EXPECT_EQ(costable[0], 16384);
  EXPECT_EQ(costable[32768], -16384);
  EXPECT_EQ(sintable[49152], -16384);
  EXPECT_EQ(costable[16384], 0);
  // Truncated towards zero: sin(45 degrees) * 16384 = 11585.24
  EXPECT_EQ(sintable[8192], 11585);
  EXPECT_EQ(sintable[8192 + 32768], -11585);
  for (int i = 0; i < 65536; i += 97) {
    EXPECT_EQ(sintable[i], (int16_t)(std::sin(i * M_PI / 32768) * 16384)) << i;
    EXPECT_EQ(costable[i], (int16_t)(std::cos(i * M_PI / 32768) * 16384)) << i;
  }
  EXPECT_EQ(deltatable[0], 16383);
  EXPECT_EQ(deltatable[1], 16383);
  EXPECT_EQ(deltatable[3], 5461);
  EXPECT_EQ(deltatable[1023], 16);
}

// ---- Object table -------------------------------------------------------------------------

TEST_F(Scene, CreationValuesBoxAndRadius) {
  // Points spanning -1000..1000 on every axis, plus one far point on x.
  std::vector<std::array<int16_t, 3>> p = {{-1000, -1000, -1000}, {1000, 1000, 1000}, {1000, -1000, 1000}};
  Poly q;
  q.v = {0, 1, 2};
  const int m = loadbytes("span.3do", modelfile(p, {q}));
  viewxp = 10, viewyp = 20, viewzp = 30;
  addobject(m, 100, 200, 300);
  const int i = currentobject;
  EXPECT_EQ(noobjects, 1);
  EXPECT_EQ(objxps[i], 90);
  EXPECT_EQ(objyps[i], 180);
  EXPECT_EQ(objzps[i], 270);
  EXPECT_EQ(objwindow[i], -1);
  EXPECT_EQ(objflags[i], 0x10);
  EXPECT_EQ(objenergy[i], 1);
  EXPECT_EQ(objpower[i], 16);
  EXPECT_EQ(objperform[i], 256);
  EXPECT_EQ(parent[i], -1);
  EXPECT_EQ(objroot[i], -1);
  EXPECT_EQ(objmaster[i], -1);
  EXPECT_EQ(objxscale[i], 16384);
  EXPECT_EQ(objxxp[i], 16384);
  EXPECT_EQ(objyyp[i], 16384);
  EXPECT_EQ(objzzp[i], 16384);
  EXPECT_EQ(objminx[i], -875);
  EXPECT_EQ(objmaxz[i], 875);
  const int expect[8][3] = {{-875, -875, -875}, {875, -875, -875}, {875, 875, -875}, {-875, 875, -875},
                            {-875, -875, 875},  {875, -875, 875},  {875, 875, 875},  {-875, 875, 875}};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(objxbox[i * 8 + c], expect[c][0]) << c;
    EXPECT_EQ(objybox[i * 8 + c], expect[c][1]) << c;
    EXPECT_EQ(objzbox[i * 8 + c], expect[c][2]) << c;
  }
  EXPECT_EQ(objradius[i], kreelor::fsqrt(3000000u));
}

TEST_F(Scene, NothingIsCreatedWithoutModelsOrRoom) {
  addobject(0, 0, 0, 0);
  EXPECT_EQ(noobjects, 0);
  const int m = loadcube(100);
  for (int k = 0; k < MAXOBJECTS; ++k) addobject(m, k, 0, 0);
  EXPECT_EQ(noobjects, MAXOBJECTS);
  addobject(m, 5, 5, 5);
  EXPECT_EQ(noobjects, MAXOBJECTS);
  EXPECT_EQ(currentobject, MAXOBJECTS - 1);
}

TEST_F(Scene, MassAndInertiaOfABox) {
  const int m = loadcube(1000);
  addobject(m, 0, 0, 0);
  const int i = currentobject;
  // Every face is two triangles with edges 500 and kreelor::fsqrt(500000) = 707 (on
  // coordinates shifted right by 2): weight 500 * 707 / 2 = 176750.
  const int64_t w = 176750, W = 12 * w;
  EXPECT_EQ(objmass[i], W >> 12);  // 517
  // Triangle centroids are (1000, +-333, -+333) and the like; by symmetry the
  // centre is 0 and the three moments are equal.
  EXPECT_EQ(objxcms[i], 0);
  EXPECT_EQ(objycms[i], 0);
  EXPECT_EQ(objzcms[i], 0);
  const int64_t nearface = (w * (333 * 333 + 333 * 333)) >> 14;   // faces across the axis
  const int64_t farface = (w * (1000 * 1000 + 333 * 333)) >> 14;  // faces along it
  const int64_t I = (4 * nearface + 8 * farface) >> 6;
  EXPECT_EQ(objixxp[i], I);
  EXPECT_EQ(objiyyp[i], I);
  EXPECT_EQ(objizzp[i], I);
}

TEST_F(Scene, SetAngleGivesTheAxes) {
  const int m = loadcube(100);
  addobject(m, 0, 0, 0);
  setangle(0, 0, 0);
  EXPECT_EQ(objxxp[0], 16384);
  EXPECT_EQ(objyyp[0], 16384);
  EXPECT_EQ(objzzp[0], 16384);
  setangle(16384, 0, 0);
  EXPECT_EQ(objzxp[0], 0);
  EXPECT_EQ(objzyp[0], 16384);
  EXPECT_EQ(objzzp[0], 0);
  EXPECT_EQ(objyxp[0], 0);
  EXPECT_EQ(objyyp[0], 0);
  EXPECT_EQ(objyzp[0], -16384);
}

TEST_F(Scene, DeletionMovesTheLastObjectAndRepairsReferences) {
  const int m = loadcube(100);
  for (int k = 0; k < 5; ++k) add(m, k * 10, 0, 1000);
  addcamera(-1, -1, 0, 0, 0, 0);
  addcamera(4, 4, 0, 0, 0, 0);
  addcamera(1, 1, 0, 0, 0, 0);
  parent[2] = 4;     // a child of the last
  parent[3] = 1;     // a child of the one deleted (kept, removed with its root later)
  objattack[0] = 1;  // aims at the deleted one
  objattack[3] = 4;  // aims at the last
  objmaster[2] = 1;  // fired by the deleted one
  objmaster[0] = 4;
  objclosest[2] = 4;
  playerobject = 4;
  target = 4;
  deleteobject(1);
  EXPECT_EQ(noobjects, 4);
  EXPECT_EQ(objxpos[1], 40);  // the last moved into the hole
  EXPECT_EQ(playerobject, 1);
  EXPECT_EQ(target, 1);
  EXPECT_EQ(parent[2], 1);
  EXPECT_EQ(parent[3], 1);  // children of the deleted object keep their number
  EXPECT_EQ(objattack[0], -1);
  EXPECT_EQ(objattack[3], 1);
  EXPECT_EQ(objmaster[2], 99);
  EXPECT_EQ(objmaster[0], 1);
  EXPECT_EQ(objclosest[2], 1);
  EXPECT_EQ(camobj[1], 1);
  EXPECT_EQ(camtrack[1], 1);
  EXPECT_EQ(camobj[2], 1);    // riding on the deleted number: keeps it
  EXPECT_EQ(camtrack[2], -1);  // looking at the deleted one
  // Deleting the last object repairs only references to it.
  target = 3;
  deleteobject(3);
  EXPECT_EQ(noobjects, 3);
  EXPECT_EQ(target, -1);
}

TEST_F(Scene, CheckObjectsRemovesMarkedRootsWithTheirChildren) {
  const int m = loadcube(100);
  for (int k = 0; k < 3; ++k) add(m, k, 0, 1000);
  parent[1] = 0, parent[2] = 0;
  getroot(1), getroot(2);
  setdeleteobject(0);
  checkobjects();
  EXPECT_EQ(noobjects, 0);
  // A timer with explode: one explosion at the world position.
  add(m, 7, 8, 9);
  settimer(1);
  settimerexplode();
  add(m, 0, 0, 0);
  setenemy();
  stopobject(1);  // never drawn yet: stays
  deltatime = 2;
  checkobjects();
  ASSERT_EQ(noparts, 1);
  EXPECT_EQ(partradius[0], 256);
  EXPECT_EQ(partxpos[0], 7);
  EXPECT_EQ(partypos[0], 8);
  EXPECT_EQ(partzpos[0], 9);
  EXPECT_EQ(parttype[0] & PARTATTACHED, 0);
  EXPECT_EQ(noobjects, 1);
  EXPECT_EQ(enemycount, 1);
}

TEST_F(Scene, ObjectOrderPutsParentsFirstAndThePlayerFirstOfAll) {
  const int m = loadcube(100);
  for (int k = 0; k < 5; ++k) add(m, k, 0, 1000);
  parent[0] = 3, parent[3] = 4, parent[1] = 0;
  playerobject = 2;
  getobjorder();
  EXPECT_EQ(objorder[0], 2);
  std::vector<int> pos(5);
  for (int k = 0; k < 5; ++k) pos[objorder[k]] = k;
  EXPECT_LT(pos[4], pos[3]);
  EXPECT_LT(pos[3], pos[0]);
  EXPECT_LT(pos[0], pos[1]);
  EXPECT_EQ(objroot[1], 4);
}

TEST_F(Scene, CheckModelsDropsMadeModelsFromTheEnd) {
  loadcube(100);
  const int points = nomodelpoints, defs = nodefs;
  loadcube(50);
  modelflags[1] = 1 | 2;
  checkmodels();
  EXPECT_EQ(nomodels, 1);
  EXPECT_EQ(nomodelpoints, points);
  EXPECT_EQ(nodefs, defs);
}

// ---- Rendering -----------------------------------------------------------------------------

// The front face of a cube of half-size 100 whose front is 800 units ahead
// spans 256 * 100 / 800 = 32 pixels either side of the centre.
TEST_F(Scene, CubeFromTheFront) {
  const int m = loadcube(100);
  add(m, 0, 0, 900);
  render(0);
  EXPECT_EQ(objvisable[0], 1);
  EXPECT_EQ(objflags[0] & 0x10, 0);
  const uint16_t red = 0xF800, bg = 0x0841;
  // Columns 32..95 and rows 32..96: a flat polygon includes its last row.
  EXPECT_EQ(t.at(32, 32), red);
  EXPECT_EQ(t.at(95, 32), red);
  EXPECT_EQ(t.at(64, 64), red);
  EXPECT_EQ(t.at(32, 96), red);
  EXPECT_EQ(t.at(31, 64), bg);
  EXPECT_EQ(t.at(96, 64), bg);
  EXPECT_EQ(t.at(64, 31), bg);
  EXPECT_EQ(t.at(64, 97), bg);
  int painted = 0;
  for (uint16_t p : t.px) painted += p == red;
  EXPECT_EQ(painted, 64 * 65);
  for (int z = 0; z < 65536; ++z) ASSERT_EQ(zorder[z], 0) << "buckets are emptied as they are painted";
}

TEST_F(Scene, CubeTurnedShowsTwoFacesSplitAtTheCentre) {
  const int m = loadcube(100);
  add(m, 0, 0, 900);
  setangle(0, 8192, 0);  // a quarter of a right angle... 45 degrees about the vertical
  render(0);
  // The near edge runs down the middle column; the faces lie either side.
  const uint16_t l = t.at(50, 64), r = t.at(78, 64);
  EXPECT_NE(l, 0x0841);
  EXPECT_NE(r, 0x0841);
  EXPECT_NE(l, r);
  EXPECT_TRUE(l == facecolours[0] || l == facecolours[2] || l == facecolours[3] || l == facecolours[1]);
  // Mirror image: the same extent either side of the centre.
  int left = 0, right = 0;
  for (int x = 0; x < 64; ++x) left += t.at(x, 64) != 0x0841;
  for (int x = 64; x < 128; ++x) right += t.at(x, 64) != 0x0841;
  EXPECT_NEAR(left, right, 2);
}

TEST_F(Scene, BackFacesHiddenUnlessDoubleSided) {
  // One square facing away from the camera (its drawn side faces +z).
  std::vector<std::array<int16_t, 3>> p = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  Poly q;
  q.v = {0, 3, 2, 1};
  const int m = loadbytes("back.3do", modelfile(p, {q}));
  add(m, 0, 0, 800);
  render(0);
  for (uint16_t px : t.px) ASSERT_EQ(px, 0x0841);
  setdoublesided();
  render(0);
  EXPECT_EQ(t.at(64, 64), 0xF800);
  // The same square turned round is drawn without the flag.
  Poly f;
  f.v = {0, 1, 2, 3};
  const int m2 = loadbytes("front.3do", modelfile(p, {f}));
  t.px.assign(t.px.size(), 0x0841);
  add(m2, 0, 0, 800);
  objwindow[0] = -1;
  render(0);
  EXPECT_EQ(t.at(64, 64), 0xF800);
}

TEST_F(Scene, DoubleSidedFaceSeenFromBehindIsLitWithItsNormalReversed) {
  std::vector<std::array<int16_t, 3>> p = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  Poly q;
  q.v = {0, 3, 2, 1};
  q.face = 3;
  const int m = loadbytes("lit.3do", modelfile(p, {q}));
  ambient = 0;
  addlight(0, 0, 1, 24);  // travelling away from the camera into the scene
  add(m, 0, 0, 800);
  setdoublesided();
  render(0);
  nopolygons = 2, polypnts[1] = 4, polydef[1] = mpolydef[0], polyoff[1] = 0, normaloff[1] = 0, polypos[1] = 0;
  facetype[1] = 0x80 | 0x100 | 3;
  getlight(1);
  // Normal (0, 0, -16384) reversed to +z meets the light head on: full diffuse.
  EXPECT_EQ(polyl[0], 24576);
  facetype[1] = 0x80 | 3;
  getlight(1);
  EXPECT_EQ(polyl[0], 0);
}

TEST_F(Scene, NearPlaneClipping) {
  // A floor below the camera from 500 units behind it to 3000 ahead.
  std::vector<std::array<int16_t, 3>> p = {{-300, 200, -500}, {300, 200, -500}, {300, 200, 3000}, {-300, 200, 3000}};
  Poly q;
  q.v = {0, 1, 2, 3};
  const int m = loadbytes("floor.3do", modelfile(p, {q}));
  add(m, 0, 0, 100);
  setdoublesided();
  render(0);
  // From the far edge (256 * 200 / 3100 = 16.5 rows below the centre) down to
  // the bottom of the window: the near corners were cut at the plane.
  int above = 0, below = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 128; ++x) above += t.at(x, y) == 0xF800;
  for (int y = 82; y < 128; ++y) below += t.at(64, y) == 0xF800;
  EXPECT_EQ(above, 0);
  EXPECT_EQ(below, 128 - 82);
  untouchedoutside();
  // The clip itself: corners behind the plane are replaced by corners on it.
  nopoints = 0, nopolygons = 2, notextvectors = 0;
  const int32_t z[4] = {-1000, -1000, 5000, 5000};
  static const uint16_t def[4] = {0, 1, 2, 3};
  for (int k = 0; k < 4; ++k) {
    polyx[k] = (k == 1 || k == 2 ? 320 : -320), polyy[k] = 3200, polyz[k] = z[k], polyl[k] = (int16_t)(k * 1000);
  }
  nopoints = 4;
  polydef[1] = def, polypnts[1] = 4, polyoff[1] = 0, textdef[1] = -1, textpairs[1] = 0, visable[1] = 9;
  drawpoly = 1;
  const int32_t c = clip();
  ASSERT_EQ(c, 2);
  EXPECT_EQ(polypnts[c], 4);
  int onplane = 0;
  for (int k = 0; k < 4; ++k) onplane += polyz[polyoff[c] + k] == minview * 32;
  EXPECT_EQ(onplane, 2);
  // Wholly behind: nothing left.
  for (int k = 0; k < 4; ++k) polyz[k] = -10;
  nopolygons = 2;
  EXPECT_EQ(clip(), 0);
}

TEST_F(Scene, CullingAtTheEdgesOfTheViewVolume) {
  const int m = loadcube(10);
  add(m, 0, 0, -1024);
  nopoints = 0;
  rotateobject(0);
  EXPECT_EQ(objvisable[0], 1);  // still transformed on the edge
  EXPECT_EQ(nopoints, 8);
  nopoints = 0;
  objzps[0] = -1025;
  rotateobject(0);
  EXPECT_EQ(nopoints, 0);
}

TEST_F(Scene, FarObjectsAreMarkedForDeletionExceptThePlayer) {
  const int m = loadcube(10);
  add(m, 0, 0, 24100);  // fsqrt reads a few units short near 24000
  add(m, 0, 0, 24100);
  add(m, 0, 0, -4001);
  add(m, 0, 0, 2000);
  playerobject = 1;
  render(0);
  EXPECT_TRUE(objflags[0] & 0x2000);
  EXPECT_FALSE(objflags[1] & 0x2000);
  EXPECT_TRUE(objflags[2] & 0x2000);
  EXPECT_FALSE(objflags[3] & 0x2000);
  checkobjects();
  EXPECT_EQ(noobjects, 2);
}

TEST_F(Scene, BucketOrderOfOverlappingPolygons) {
  // Two squares at the same depth, one over the other: the one sorted later
  // lies one bucket farther and is painted first, so the earlier shows.
  std::vector<std::array<int16_t, 3>> p = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
  Poly a, b;
  a.v = b.v = {0, 1, 2, 3};
  a.colour = 0xF800;
  b.colour = 0x001F;
  const int m = loadbytes("pair.3do", modelfile(p, {a, b}));
  add(m, 0, 0, 800);
  render(0);
  EXPECT_EQ(t.at(64, 64), 0xF800);
  // A nearer polygon wins whatever its order.
  std::vector<std::array<int16_t, 3>> p2 = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0},
                                            {-50, -50, -200}, {50, -50, -200}, {50, 50, -200}, {-50, 50, -200}};
  Poly far, near;
  far.v = {0, 1, 2, 3}, near.v = {4, 5, 6, 7};
  far.colour = 0x07E0, near.colour = 0x001F;
  const int m2 = loadbytes("depth.3do", modelfile(p2, {near, far}));
  objwindow[0] = -1;
  add(m2, 0, 0, 800);
  render(0);
  EXPECT_EQ(t.at(64, 64), 0x001F);
  EXPECT_EQ(t.at(64 + 28, 64), 0x07E0);
  // Probe: keys that collide go to the next free bucket; the last bucket is
  // used even when taken.
  nopolygons = 4;
  for (int k = 1; k < 4; ++k) visable[k] = 1, polyc[k] = (LASTBUCKET - 512 - 1) << 6;
  minimumz = 64000, maximumz = 32;
  screenparts = 0;
  sortitems();
  EXPECT_EQ(zorder[LASTBUCKET - 1], 1);
  EXPECT_EQ(zorder[LASTBUCKET], 3);
  zorder[LASTBUCKET - 1] = zorder[LASTBUCKET] = 0;
}

TEST_F(Scene, MethodsFourAndFifteenAreSortedButNeverPainted) {
  for (uint16_t face : {4, 15}) {
    t.px.assign(t.px.size(), 0x0841);
    initobjects();
    const int m = loadcube(100, face);
    add(m, 0, 0, 900);
    render(0);
    for (uint16_t px : t.px) ASSERT_EQ(px, 0x0841) << face;
  }
}

// ---- Fillers -------------------------------------------------------------------------------

namespace {

std::vector<uint8_t> testtexture() {
  std::vector<uint8_t> tex(TEXTURESIZE);
  auto* pal = reinterpret_cast<uint16_t*>(tex.data());
  for (int row = 0; row < 128; ++row)
    for (int c = 0; c < 256; ++c) pal[row * 256 + c] = (uint16_t)(0x8000 | row << 8 | c);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) tex[TEXELOFFSET + v * 256 + u] = (uint8_t)(u ^ v);
  return tex;
}

struct Fill : Scene {
  std::vector<uint8_t> tex = testtexture();
  std::vector<uint16_t> spark = std::vector<uint16_t>(128 * 128, 0x0010);
  spancontext c{};
  void SetUp() override {
    Scene::SetUp();
    window(64, 48);
    sparkbuffer = spark.data();
    drawcontext(c);
    c.texturemap = c.reflectmap = tex.data();
    c.solidcolor = 0x1234;
    c.solidlight = 20000;
  }
  void TearDown() override { sparkbuffer = nullptr; }
  void window(int w, int h) {
    Scene::window(w, h);
    drawcontext(c);
  }
  bool getextent() { return kreelor::getextent(c) != 0; }
  // Polygon 1 from corners (x, y), with light and texture pairs per corner.
  bool corners(std::vector<std::array<int, 2>> pts) {
    static uint16_t def[16];
    nopoints = 0;
    notextvectors = 0;
    for (size_t k = 0; k < pts.size(); ++k) {
      def[k] = (uint16_t)k;
      polyscrx[k] = (int16_t)pts[k][0], polyscry[k] = (int16_t)pts[k][1], polyl[k] = (int16_t)(8000 + 4000 * k);
      textvectors[k * 2] = pts[k][0] * 64, textvectors[k * 2 + 1] = pts[k][1] * 64;
    }
    nopoints = (int)pts.size();
    polydef[1] = def, polypnts[1] = (int)pts.size(), polyoff[1] = 0, textdef[1] = 0, textpairs[1] = (int)pts.size();
    facetype[1] = 0x82;
    drawpoly = 1;
    return getextent();
  }
};

using filler = void (*)(spancontext&);
struct Named {
  const char* name;
  filler f;
};
void fred(spancontext& c) { solidaddition(c, rmask); }
void fgreen(spancontext& c) { coloraddition(c, gmask, gmult, gshift); }
const Named fillers[] = {{"solidpoly", solidpoly},           {"solidaddition", fred},
                         {"coloraddition", fgreen},          {"texturewrapped", texturewrapped},
                         {"texturewrappedsolid", texturewrappedsolid}, {"electricspark", electricspark},
                         {"reflectmapped", reflectmapped},   {"texturescreen", texturescreen}};

}  // namespace

TEST_F(Fill, EveryFillerStaysInsideTheWindowInBothFormats) {
  desktopxs = desktopys = 64;
  std::vector<uint8_t> desk(65 * 65 * 4, 200);
  desktop = desk.data();
  makeshadetables();
  const std::vector<std::vector<std::array<int, 2>>> shapes = {
      {{-40, -30}, {100, -20}, {30, 90}},              // off every edge
      {{-500, 10}, {600, 12}, {620, 30}, {-480, 40}},  // far wider than the window
      {{10, 10}, {11, 40}, {10, 41}},                  // a sliver
      {{5, 20}, {50, 20}, {30, 21}},                   // one-pixel rows
      {{20, 47}, {40, 47}, {30, 60}},                  // starting on the last row
      {{63, 0}, {70, 0}, {70, 47}, {63, 47}},          // on the right edge
      {{-5, -5}, {-1, -5}, {-1, 60}},                  // wholly left
  };
  for (int format = 0; format < 2; ++format) {
    format ? ktest::format555() : ktest::format565();
    for (const Named& f : fillers)
      for (size_t s = 0; s < shapes.size(); ++s) {
        t.px.assign(t.px.size(), 0x0841);
        if (corners(shapes[s])) f.f(c);
        SCOPED_TRACE(std::string(f.name) + " shape " + std::to_string(s) + (format ? " 555" : " 565"));
        untouchedoutside();
      }
  }
  desktop = nullptr;
  freememory(shadetab);
  shadetab = nullptr;
}

// A filler draws from its context alone: with the display's target and the
// window layer's spark image gone after the context was made, every filler
// draws the same pixels as with them in place.
TEST_F(Fill, EveryFillerDrawsFromItsContextAlone) {
  desktopxs = desktopys = 64;
  std::vector<uint8_t> desk(65 * 65 * 4, 200);
  for (size_t i = 0; i < desk.size(); ++i) desk[i] = (uint8_t)(i * 37);
  desktop = desk.data();
  makeshadetables();
  for (const Named& f : fillers) {
    SCOPED_TRACE(f.name);
    std::vector<uint16_t> drawn[2];
    for (int away = 0; away < 2; ++away) {
      sparkbuffer = spark.data();
      sparkmask = bmask;
      t.use();
      window(64, 48);
      t.px.assign(t.px.size(), 0x0841);
      ASSERT_TRUE(corners({{-6, 3}, {50, -4}, {70, 30}, {12, 52}}));
      if (away) screen1 = nullptr, screenpitch = 0, windowxs = windowys = 0, sparkbuffer = nullptr, sparkmask = 0;
      f.f(c);
      drawn[away] = t.px;
    }
    EXPECT_EQ(drawn[1], drawn[0]);
    int changed = 0;
    for (uint16_t px : drawn[0]) changed += px != 0x0841;
    EXPECT_GT(changed, 1000);
  }
  sparkmask = 0x001F;
  desktop = nullptr;
  freememory(shadetab);
  shadetab = nullptr;
}

TEST_F(Fill, FlatCoversFloorLeftToFloorRightAndItsLastRow) {
  // Right edge at x = 20.5 on row 10 (between corners (20, 0) and (21, 20)).
  ASSERT_TRUE(corners({{4, 0}, {20, 0}, {21, 20}, {5, 20}}));
  solidpoly(c);
  EXPECT_EQ(t.at(4, 0), 0x1234);
  EXPECT_EQ(t.at(19, 0), 0x1234);
  EXPECT_EQ(t.at(20, 0), 0x0841);
  EXPECT_EQ(t.at(5, 20), 0x1234);  // last row filled
  EXPECT_EQ(t.at(3, 10), 0x0841);
  EXPECT_EQ(t.at(4, 10), 0x1234);
}

TEST_F(Fill, TexturedCoversHalfPixelLeftAndLeavesItsLastRow) {
  ASSERT_TRUE(corners({{4, 0}, {20, 0}, {20, 20}, {4, 20}}));
  texturewrapped(c);
  // floor(x - 0.5) on both edges: columns 3..18.
  EXPECT_NE(t.at(3, 5), 0x0841);
  EXPECT_NE(t.at(18, 5), 0x0841);
  EXPECT_EQ(t.at(19, 5), 0x0841);
  EXPECT_EQ(t.at(2, 5), 0x0841);
  EXPECT_NE(t.at(10, 19), 0x0841);
  EXPECT_EQ(t.at(10, 20), 0x0841);  // the lowest row stays empty
}

TEST_F(Fill, TriangleWithAHorizontalTopGetsBothEnds) {
  ASSERT_TRUE(corners({{10, 5}, {30, 5}, {20, 25}}));
  solidpoly(c);
  EXPECT_EQ(t.at(10, 5), 0x1234);
  EXPECT_EQ(t.at(29, 5), 0x1234);
  EXPECT_EQ(t.at(30, 5), 0x0841);
}

TEST_F(Fill, TextureRepeatsBeyondTheMapAndWrapsNegativeCoordinates) {
  // Pairs of 64 units per pixel: one texel per pixel for texturewrapped.
  auto picture = [&](int shift) {
    t.px.assign(t.px.size(), 0x0841);
    EXPECT_TRUE(corners({{0, 0}, {63, 0}, {63, 40}, {0, 40}}));
    // u only: v's carry into u (accepted by the packed stepping) would move a few texels.
    for (int k = 0; k < 4; ++k) textvectors[k * 2] += shift;
    getextent();
    texturewrapped(c);
    return t.px;
  };
  const auto base = picture(0);
  EXPECT_EQ(picture(256 * 64), base);
  EXPECT_EQ(picture(-256 * 64), base);
  EXPECT_EQ(picture(-3 * 256 * 64), base);
  EXPECT_NE(picture(64 * 64), base);
}

TEST_F(Fill, VectorSpansDrawTheSamePixelsAsThePlainLoop) {
  if (!vectorspansavailable()) GTEST_SKIP() << "no vector spans on this processor";
  std::mt19937 rng(1234);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (size_t i = 0; i < tex.size(); ++i) tex[i] = (uint8_t)any(0, 255);
  window(150, 150);
  const filler lit[] = {texturewrapped, texturewrappedsolid};
  for (int n = 0; n < 3000; ++n) {
    // Corners anywhere around the window, from slivers to wider than it.
    const int count = any(3, 4), reach = n % 3 == 0 ? 400 : 120;
    std::vector<std::array<int, 2>> pts;
    for (int k = 0; k < count; ++k) pts.push_back({any(-reach / 2, 150 + reach / 2), any(-reach / 2, 150 + reach / 2)});
    if (!corners(pts)) continue;
    for (int k = 0; k < count; ++k) {
      polyl[k] = (int16_t)any(0, 32767);
      textvectors[k * 2] = any(-200000, 200000), textvectors[k * 2 + 1] = any(-200000, 200000);
    }
    c.solidlight = any(0, 32767);
    const uint16_t fill = (uint16_t)any(0, 65535);
    for (filler f : lit) {
      std::vector<uint16_t> plain;
      for (bool vector : {false, true}) {
        t.px.assign(t.px.size(), fill);
        if (!getextent()) break;
        vectorspans(vector);
        f(c);
        if (!vector) plain = t.px;
      }
      vectorspans(true);
      if (plain.empty()) continue;
      for (size_t p = 0; p < plain.size(); ++p)
        ASSERT_EQ(t.px[p], plain[p]) << "polygon " << n << (f == texturewrapped ? " lit" : " solid") << " pixel "
                                     << p % t.w << "," << p / t.w;
    }
  }
}

TEST_F(Fill, AdditiveFillersKeepTheOtherChannelsAndSaturate) {
  for (int format = 0; format < 2; ++format) {
    format ? ktest::format555() : ktest::format565();
    const uint16_t start = format ? 0x4210 : 0x8410;
    t.px.assign(t.px.size(), start);
    ASSERT_TRUE(corners({{0, 0}, {30, 0}, {30, 10}, {0, 10}}));
    solidaddition(c, rmask);
    EXPECT_EQ(t.at(5, 5), (uint16_t)((start & ~rmask) | rmask));
    // Light near full on a channel already near full: saturates at its maximum.
    t.px.assign(t.px.size(), (uint16_t)(gmask - (1u << gshift)));
    ASSERT_TRUE(corners({{0, 0}, {30, 0}, {30, 10}, {0, 10}}));
    for (int k = 0; k < 4; ++k) polyl[k] = 32000;
    getextent();
    coloraddition(c, gmask, gmult, gshift);
    EXPECT_EQ(t.at(5, 5), (uint16_t)gmask);
    EXPECT_EQ(t.at(5, 5) & ~gmask, 0);
  }
}

TEST_F(Fill, ReflectionUsesRowNinetySixWithoutLight) {
  ASSERT_TRUE(corners({{0, 0}, {30, 0}, {30, 10}, {0, 10}}));
  reflectmapped(c);
  EXPECT_EQ(t.at(5, 5) >> 8, 0x80 | 96);
}

TEST_F(Fill, ElectricSparkAddsIntoTheSparkChannel) {
  ktest::format565();
  c.sparkmask = bmask;
  t.px.assign(t.px.size(), 0xF81E);
  ASSERT_TRUE(corners({{0, 0}, {30, 0}, {30, 10}, {0, 10}}));
  electricspark(c);
  EXPECT_EQ(t.at(5, 5), 0xF81F);  // blue 30 + 16 saturates at 31; red kept
}
