// Particles: the table and its removal, the per-frame update and projection,
// attachment to objects, the depth order among polygons and every drawing type.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "common.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/camera.h"

using namespace kreelor;

namespace {

constexpr uint16_t WHITE = 0xFFFF;

struct Particles : ::testing::Test {
  ktest::Target t{200, 160, 0};
  void SetUp() override {
    ktest::resetengine();
    ktest::format565();
    deltatime = 2;
    // Set 5: 65 white 8 x 8 sprites (the cloud frames and the glow among them).
    std::vector<std::vector<uint8_t>> sets(5, ktest::testset(1, 4, 4));
    sets.push_back(ktest::testset(65, 8, 8, 0, WHITE));
    ktest::loadsets(sets);
    use(t);
  }
  void use(ktest::Target& target) {
    target.use();
    xcentre = target.w / 2, ycentre = target.h / 2;
  }
  // One frame of the particle tasks, then the view painted as render does it.
  void frame() {
    updateparticles();
    checkparts();
    render(0);
  }
  int add(int model, int x, int y, int z) {
    addobject(model, x, y, z);
    objwindow[currentobject] = 0;
    objflags[currentobject] &= ~OBJNEW;
    return currentobject;
  }
  int lit(uint32_t mask) const {
    int n = 0;
    for (uint16_t p : t.px) n += (p & mask) != 0;
    return n;
  }
};

}  // namespace

TEST_F(Particles, CreationValuesAndAFullTable) {
  kreelor::time = 1234;
  addparticle(1, 2, 3);
  EXPECT_EQ(noparts, 1);
  EXPECT_EQ(currentpart, 0);
  EXPECT_EQ(partobject[0], -1);
  EXPECT_EQ(parttime[0], 1234);
  EXPECT_EQ(partlight[0], 65535);
  EXPECT_EQ(parttype[0] | parttimer[0] | partradius[0] | partxposs[0] | partframes[0], 0);
  // Random colour: every channel at least 64 of 255.
  const uint32_t c = (uint32_t)partcolor[0];
  EXPECT_GE(((c & rmask) >> rshift) << rsize, 64u - 8);
  EXPECT_GE(((c & gmask) >> gshift) << gsize, 64u - 4);
  setparttype(0x1F);  // only the low four bits are the type
  EXPECT_EQ(parttype[0], 15);
  setpartspeed(0x100000, -0x100000, 5);
  EXPECT_EQ(partxposs[0], 0x7FFF0);
  EXPECT_EQ(partyposs[0], -0x7FFF0);
  setpartcolor(255, 0, 300);  // out of range: clamped, no spill into the other channels
  EXPECT_EQ(partcolor[0], 0xF81F);

  while (noparts < MAXPARTS) addparticle(0, 0, 0);
  currentpart = 7;
  addparticle(9, 9, 9);  // full: nothing, and the setters act on the particle that was current
  EXPECT_EQ(noparts, MAXPARTS);
  EXPECT_EQ(currentpart, 7);
  setpartradius(44);
  EXPECT_EQ(partradius[7], 44);
  spacedust();  // does nothing on a full table either
  explosion(0, 0, 0);
  EXPECT_EQ(noparts, MAXPARTS);
}

TEST_F(Particles, RemovalKeepsTheTableDenseAndTheNumbersTheGameKeeps) {
  for (int k = 0; k < 6; ++k) addparticle(k, 0, 1000);
  bombrlight = 5, bombglight = 2, bombblight = 1;
  screenparts = 3, partorder[0] = 2, partorder[1] = 5, partorder[2] = 0;
  deletepart(2);  // the last (5) moves into 2
  EXPECT_EQ(noparts, 5);
  EXPECT_EQ(partxpos[2], 5);
  EXPECT_EQ(bombrlight, 2);
  EXPECT_EQ(bombglight, -1);  // the deleted glow is gone, not another particle
  EXPECT_EQ(bombblight, 1);
  ASSERT_EQ(screenparts, 2);
  EXPECT_EQ(partorder[0], 2);
  EXPECT_EQ(partorder[1], 0);
  deletepart(-1), deletepart(5), deletepart(99);  // not a particle: nothing
  EXPECT_EQ(noparts, 5);

  // checkparts: runs of marked particles, the moved-in last ones examined too.
  parttype[0] |= PARTREMOVE, parttype[1] |= PARTREMOVE, parttype[4] |= PARTREMOVE;
  checkparts();
  ASSERT_EQ(noparts, 2);
  for (int p = 0; p < noparts; ++p) EXPECT_FALSE(parttype[p] & PARTREMOVE);
  std::vector<int> xs = {partxpos[0], partxpos[1]};
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<int>{3, 5}));

  // removetimeparts marks only the timed ones.
  addparticle(0, 0, 0);
  setparttimer(100);
  removetimeparts();
  checkparts();
  EXPECT_EQ(noparts, 2);
}

TEST_F(Particles, TimersAgeMovementAndTheDepthRange) {
  struct Case {
    int32_t timer, delta, removedafter;
  } cases[] = {{3, 2, 2}, {2, 2, 1}, {1, 2, 1}, {5, 1, 5}};
  for (const Case& c : cases) {
    initparticles();
    deltatime = c.delta;
    addparticle(0, 0, 1000);
    setparttimer(c.timer);
    int n = 0;
    while (noparts && n < 10) updateparticles(), checkparts(), ++n;
    EXPECT_EQ(n, c.removedafter) << c.timer << " ticks, step " << c.delta;
  }
  // Velocity: 1/16384 world unit per tick; the age clock runs by deltatime.
  initparticles();
  deltatime = 4;
  kreelor::time = 500;
  addparticle(0, 0, 1000);
  setpartspeed(16384 * 3, -16384, 0);
  updateparticles();
  EXPECT_EQ(partxpos[0], 12);
  EXPECT_EQ(partypos[0], -4);
  EXPECT_EQ(parttime[0], 504);
  // Listed only between minview and maxview.
  initparticles();
  for (int z : {1, 64, 65, 2000, 59999, 60000, 70000}) addparticle(0, 0, z), setparttype(PARTPOINT);
  updateparticles();
  std::vector<int> listed;
  for (int k = 0; k < screenparts; ++k) listed.push_back(partzpos[partorder[k]]);
  EXPECT_EQ(listed, (std::vector<int>{65, 2000, 59999}));
  EXPECT_EQ(partzscr[partorder[0]], 65 * 32);
}

TEST_F(Particles, ThePointsProjectAndTheDustBoxWrapsSeamlessly) {
  ktest::Target wide(640, 160);
  use(wide);
  // Relative x 2047 and 2048: the two sides of the box (y and z at its middle).
  addparticle(2047, 2048, 5096), setparttype(PARTPOINT), setpartdust();
  addparticle(2048, 2048, 5096), setparttype(PARTPOINT), setpartdust();
  addparticle(100, 50, 1000), setparttype(PARTPOINT);  // a free point at a known place
  addparticle(5000, 0, 1000), setparttype(PARTPOINT);  // outside the view: not listed
  updateparticles();
  ASSERT_EQ(screenparts, 3);
  EXPECT_EQ(partxscr[0], 320 + (1023 * 32 * 256) / 32000);
  EXPECT_EQ(partxscr[1], 320 + (-1024 * 32 * 256) / 32000);
  EXPECT_EQ(partxscr[2], 320 + (100 * 32 * 256) / 32000);
  EXPECT_EQ(partyscr[2], 80 + (50 * 32 * 256) / 32000);
  // The camera moves: the dust stays in its box, the free point moves away.
  viewzp = 8192 * 3;
  updateparticles();
  EXPECT_EQ(screenparts, 2);
  // Drawn: one pixel of its colour, or scaled by its brightness.
  render(0);
  EXPECT_EQ(wide.at(partxscr[0], partyscr[0]), (uint16_t)partcolor[0]);
  partcolor[0] = 0xFFFF, partlight[0] = 16384;  // half
  putsingle(0, 3, 3);
  EXPECT_EQ(wide.at(3, 3), 0x7BEF);
}

TEST_F(Particles, AttachedParticlesRideTheirObjectAndGoWithIt) {
  const int m = ktest::loadbox(50, 50, 50, 0x001F);
  const int a = add(m, 0, 0, 3000), b = add(m, 400, 0, 2000), c = add(m, -400, 0, 2000);
  addrlight(0, 0, 100, 10, c);  // on the last object: renumbered when another goes
  addglight(0, 0, 0, 10, a);
  addparticle(0, 0, 1500), setparttype(PARTPOINT);  // free
  // A half turn about y: the offset (0, 0, 100) points back towards the viewer.
  currentobject = c;
  setangle(0, 32768, 0);
  updateparticles();
  ASSERT_EQ(screenparts, 3);
  EXPECT_NEAR(partzscr[0], (2000 - 100) * 32, 64);

  setdeleteobject(a);
  checkobjects();  // the object goes; the last one moves into its number
  EXPECT_EQ(noobjects, 2);
  EXPECT_TRUE(parttype[1] & PARTREMOVE);
  EXPECT_EQ(partobject[0], a);  // follows the moved object
  checkparts();
  ASSERT_EQ(noparts, 2);
  updateparticles();
  EXPECT_EQ(screenparts, 2);

  // An object that no longer collides takes its lights away too.
  objflags[a] |= OBJNOCOLLIDE;
  updateparticles();
  checkparts();
  EXPECT_EQ(noparts, 1);
  EXPECT_FALSE(parttype[0] & PARTATTACHED);
  (void)b;

  // Clearing the objects removes every attached particle; free ones stay.
  addblight(0, 0, 0, 10, b);
  addbflash(0, 0, 0, 10, -1);  // obj -1: a free light
  clearobjects();
  checkparts();
  EXPECT_EQ(noparts, 2);
}

TEST_F(Particles, ParticlesSortBetweenPolygonsByDepth) {
  const int far = ktest::loadbox(1500, 1500, 1500, 0x001F), near = ktest::loadbox(60, 60, 60, 0x07E0);
  add(far, 0, 0, 6000);
  add(near, 0, 0, 1000);
  // The picture without particles.
  render(0);
  const std::vector<uint16_t> plain = t.px;
  const int cx = 100, cy = 80, ring = 120;  // the near cube covers the centre, not x = 120
  ASSERT_NE(plain[cy * t.w + cx] & 0x07E0, 0);
  ASSERT_EQ(plain[cy * t.w + ring] & 0x07E0, 0);
  // A red glow between the two: added over the far cube, painted over by the near one.
  std::fill(t.px.begin(), t.px.end(), 0);
  addrlight(0, 0, 3000, 1500, -1);
  resetpartpriority();
  frame();
  EXPECT_EQ(t.at(cx, cy), plain[cy * t.w + cx]);
  EXPECT_GT(t.at(ring, cy) & 0xF800, plain[cy * t.w + ring] & 0xF800);
  // In front of the near cube it is added over it too.
  std::fill(t.px.begin(), t.px.end(), 0);
  partzpos[0] = 500;
  frame();
  EXPECT_GT(t.at(cx, cy) & 0xF800, plain[cy * t.w + cx] & 0xF800);
  // Priority: sorted 256 buckets nearer. Just behind the near cube's front
  // face it is drawn over that face.
  std::fill(t.px.begin(), t.px.end(), 0);
  partzpos[0] = 1050;
  frame();
  EXPECT_EQ(t.at(cx, cy), plain[cy * t.w + cx]);
  parttype[0] |= PARTPRIORITY;
  std::fill(t.px.begin(), t.px.end(), 0);
  frame();
  EXPECT_GT(t.at(cx, cy) & 0xF800, plain[cy * t.w + cx] & 0xF800);
}

TEST_F(Particles, EachKindDraws) {
  struct Kind {
    const char* name;
    std::function<void()> make;
    uint32_t grows, stays;  // channels the kind adds to and channels it leaves alone
  };
  const Kind kinds[] = {
      {"red glow", [] { addrlight(0, 0, 1000, 100, -1); }, 0xF800, 0x07FF},
      {"green glow", [] { addglight(0, 0, 1000, 100, -1); }, 0x07E0, 0xF81F},
      {"blue glow", [] { addblight(0, 0, 1000, 100, -1); }, 0x001F, 0xFFE0},
      {"red light", [] { addrflash(0, 0, 1000, 100, -1), parttime[currentpart] = 96; }, 0xF800, 0x07FF},
      {"green light", [] { addgflash(0, 0, 1000, 100, -1), parttime[currentpart] = 96; }, 0x07E0, 0xF81F},
      {"blue light", [] { addbflash(0, 0, 1000, 100, -1), parttime[currentpart] = 96; }, 0x001F, 0xFFE0},
      {"small cloud", [] { addexplode1(0, 0, 1000, 100, -1); }, 0xFFFF, 0},
      {"large cloud", [] { addexplode2(0, 0, 1000, 100, -1); }, 0xFFFF, 0},
      {"point", [] { addparticle(0, 0, 1000), setparttype(PARTPOINT), setpartcolor(255, 255, 255); }, 0xFFFF, 0},
  };
  for (const Kind& k : kinds) {
    initparticles();
    std::fill(t.px.begin(), t.px.end(), 0x0841);  // a little of every channel
    kreelor::time = 0;
    k.make();
    frame();
    const uint16_t centre = t.at(100, 80);
    EXPECT_EQ(centre & k.stays, 0x0841 & k.stays) << k.name;
    for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) {
      if (k.grows & m) {
        EXPECT_GT(centre & m, 0x0841u & m) << k.name;
      }
    }
  }
  // The cloud adds half the sprite: white becomes the half-bright grey.
  initparticles();
  std::fill(t.px.begin(), t.px.end(), 0);
  addexplode1(0, 0, 1000, 100, -1);
  frame();
  EXPECT_EQ(t.at(100, 80), 0x7BEF);
}

TEST_F(Particles, SpritesScaleWithDistance) {
  // 160 units away (s = 10) with radius 20: twice the 8 x 8 glyph.
  addglight(0, 0, 160, 20, -1);
  frame();
  EXPECT_EQ(partxsize[0], 10);
  EXPECT_EQ(lit(0x07E0), 16 * 16);
  // Four times as far: half the glyph.
  std::fill(t.px.begin(), t.px.end(), 0);
  partzpos[0] = 640;
  frame();
  EXPECT_EQ(lit(0x07E0), 4 * 4);
  // Larger than the window, partly off its edge: clipped to the window.
  std::fill(t.px.begin(), t.px.end(), 0);
  ktest::Target small(60, 40);
  use(small);
  partradius[0] = 16384, partzpos[0] = 100, partxpos[0] = 30;
  frame();
  EXPECT_EQ(lit(0x07E0), 0);  // the big target is not the drawing target
  int n = 0;
  for (uint16_t p : small.px) n += (p & 0x07E0) != 0;
  EXPECT_EQ(n, 60 * 40);
}

TEST_F(Particles, BlinkingLightsAndCloudAnimation) {
  // A light whose age is 0: hidden for 96 ticks, then shown for 160.
  addgflash(0, 0, 1000, 100, -1);
  parttime[0] = -2;  // the update adds the first step
  std::vector<bool> shown;
  for (int tick = 0; tick < 512; tick += 2) {
    std::fill(t.px.begin(), t.px.end(), 0);
    frame();
    shown.push_back(lit(0x07E0) > 0);
  }
  for (size_t k = 0; k < shown.size(); ++k) {
    const int age = (int)k * 2 % 256;
    EXPECT_EQ(shown[k], age >= 96) << "age " << (int)k * 2;
  }
  // A cloud of 20 frames: gone after 320 ticks on screen; no frames pass off screen.
  initparticles();
  addexplode1(0, 0, 1000, 100, -1);
  viewzp = 5000;  // behind the camera
  for (int k = 0; k < 200; ++k) frame();
  EXPECT_EQ(noparts, 1);
  EXPECT_EQ(partframe[0], 0);
  viewzp = 0;
  int frames = 0;
  while (noparts && frames < 1000) frame(), ++frames;
  EXPECT_EQ(frames, 320 / 2 + 1);  // the frame after the last one is drawn removes it
  // With a loop left, the animation runs once more.
  addexplode2(0, 0, 1000, 100, -1);
  partloop[0] = 1;
  frames = 0;
  while (noparts && frames < 1000) frame(), ++frames;
  EXPECT_EQ(frames, 2 * 27 * 16 / 2 + 1);
}

TEST_F(Particles, ExplosionsAndDust) {
  explosion(100, 200, 300);
  ASSERT_EQ(noparts, 32);
  for (int p = 0; p < 32; p += 2) {
    EXPECT_EQ(parttype[p], PARTREDGLOW | PARTPRIORITY);
    EXPECT_EQ(parttype[p + 1], PARTGREENGLOW | PARTPRIORITY);
    EXPECT_EQ(partradius[p], 60);
    EXPECT_EQ(partradius[p + 1], 30);
    EXPECT_EQ(partgraph[p], GLOWGLYPH);
    EXPECT_TRUE(parttimer[p] == 256 || parttimer[p] == 768);
    EXPECT_EQ(parttimer[p], parttimer[p + 1]);
    EXPECT_EQ(partxposs[p], partxposs[p + 1]);
    EXPECT_EQ(partxpos[p], 100);
    const int32_t len = getlength(partxposs[p], partyposs[p], partzposs[p]);
    EXPECT_LE(len, 65536 * 2);
    EXPECT_GT(len, 0);
  }
  // The sparks fly apart and are gone when their timers run out.
  deltatime = 16;
  for (int k = 0; k < 20; ++k) updateparticles(), checkparts();
  EXPECT_NE(partxpos[0], 100);
  for (int k = 0; k < 40; ++k) updateparticles(), checkparts();
  EXPECT_EQ(noparts, 0);

  spacedust();
  ASSERT_EQ(noparts, 512);
  for (int p = 0; p < 512; ++p) {
    ASSERT_EQ(parttype[p], PARTPOINT | PARTDUST);
    ASSERT_GE(partxpos[p], -4096);
    ASSERT_LT(partxpos[p], 4096);
    ASSERT_GE(((uint32_t)partcolor[p] & rmask) >> rshift, 24u);  // 192 of 255 and more
  }
  // Dust never leaves: 10000 frames of flight later it is all still there.
  for (int k = 0; k < 100; ++k) viewzp += 1000, updateparticles(), checkparts();
  EXPECT_EQ(noparts, 512);
  EXPECT_GT(screenparts, 50);
}

TEST_F(Particles, TheTasksRunEveryFrame) {
  // The particle tasks in the task list, as the program registers them.
  while (notasks) deletetask(0);
  addtask(updateparticles);
  addtask(checkparts);
  addparticle(0, 0, 1000);
  setparttimer(3);
  deltatime = 2;
  taskmanager();
  EXPECT_EQ(noparts, 1);
  taskmanager();
  EXPECT_EQ(noparts, 0);
  while (notasks) deletetask(0);
}

TEST_F(Particles, OutlandishValuesStayInsideTheWindow) {
  // The drawing target is the top-left 120 x 100 of the 200 x 160 buffer.
  windowxs = 120, windowys = 100, xcentre = 60, ycentre = 50;
  auto some = [](int32_t type, int32_t x, int32_t y, int32_t z, int32_t r) {
    addparticle(x, y, z);
    setparttype(type);
    setpartgraph(GLOWGLYPH);
    setpartradius(r);
  };
  some(PARTREDGLOW, 0, 0, 100, 0x7FFFFFFF);          // a glow larger than anything
  some(PARTCLOUD, 0, 0, 100, 300), partgraph[currentpart] = 9999;  // no such glyph
  some(PARTBLUEGLOW, 0, 0, 100, 300), partframe[currentpart] = -4096;
  some(PARTGREENGLOW, 30000, -30000, 70, 5000);      // far off to the side, close by
  some(PARTPOINT, INT32_MAX, INT32_MIN, 1000, 0);
  setpartspeed(INT32_MAX, INT32_MIN, INT32_MAX);
  some(PARTREDFLASH, 0, 0, 0, 200), setpartattached(), setpartobject(5000);  // no such object
  some(PARTCLOUD, 0, 0, 200, -50);
  parttimer[currentpart] = INT32_MIN;
  std::fill(t.px.begin(), t.px.end(), 0x0841);
  for (int k = 0; k < 50; ++k) frame();
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      if (x >= windowxs || y >= windowys) {
        ASSERT_EQ(t.at(x, y), 0x0841) << x << "," << y;
      }
  EXPECT_GT(t.at(0, 0) & 0xF800, 0x0841 & 0xF800);  // the huge glow covers the window
  EXPECT_EQ(noparts, 5);  // the unattachable light and the run-out cloud are gone
}
