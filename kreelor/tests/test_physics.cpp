// Rigid-body motion: impulses, drag, levelling, integration, the choice of
// partner, the moment of contact and the exchange of momentum.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "common.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/control.h"
#include "kreelor/game/models.h"
#include "kreelor/game/physics.h"

using namespace kreelor;

namespace {

// Test fixture shared by every physics test. Each test starts from a reset engine with a frame
// step of 16 and a loaded 100×100×100 box model. The global reaction callback is swapped for one
// that records each contact pair in `reactions`.
struct Physics : ::testing::Test {
  int box = 0;
  std::vector<std::pair<int, int>> reactions;
  // Static because `reaction` is a plain function pointer. A capture-less lambda can reach the
  // running fixture only through this pointer.
  static Physics* self;
  void (*keepreaction)(int32_t, int32_t) = nullptr;
  void SetUp() override {
    ktest::resetengine();
    // Saved before the swap so that TearDown can put it back.
    keepreaction = reaction;
    // Many expected numbers below rest on this step. A speed v moves an object (v*16)>>14 units a
    // frame, so 16384 moves it 16.
    deltatime = 16;
    self = this;
    // Each contact is recorded as the pair of arguments the engine passes, in call order.
    reaction = [](int32_t a, int32_t b) { self->reactions.push_back({a, b}); };
    box = ktest::loadbox(100, 100, 100);
  }
  void TearDown() override { reaction = keepreaction; }  // the game's contact rule again
  // A drawn (no longer new) object.
  int add(int x, int y, int z, int model = -1) {
    // The returned index is `currentobject`, which the setter calls that follow `add` in the tests
    // use as their target.
    addobject(model < 0 ? box : model, x, y, z);
    // New objects do not move until drawn, so clearing the flag lets `updateobjects` integrate
    // this one at once.
    objflags[currentobject] &= ~OBJNEW;
    return currentobject;
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) updateobjects();
  }
};
Physics* Physics::self = nullptr;

// Length of axis row `a` of object `o`'s orientation matrix. The tests expect about 16384 for a
// unit axis.
double axislength(int o, int a) {
  // `f[a][c]` is the per-object array for component c of axis a, and `o` indexes into it.
  const int32_t* f[3][3] = {{objxxp, objxyp, objxzp}, {objyxp, objyyp, objyzp}, {objzxp, objzyp, objzzp}};
  double s = 0;
  for (int c = 0; c < 3; ++c) s += (double)f[a][c][o] * f[a][c][o];
  return std::sqrt(s);
}

}  // namespace

TEST_F(Physics, ImpulseAtTheCentreMovesWithoutTurning) {
  const int o = add(0, 0, 1000);
  // The impulse is a mass times a speed, so mass*1000 along x gives an x speed of exactly 1000.
  addimpulse(o, 0, 0, 0, objmass[o] * 1000, 0, objmass[o] * -500);
  EXPECT_EQ(objxposs[o], 1000);
  EXPECT_EQ(objzposs[o], -500);
  EXPECT_EQ(objxangs[o] | objyangs[o] | objzangs[o], 0);
}

TEST_F(Physics, OffCentreImpulseTurnsTheNoseTowardsThePush) {
  const int o = add(0, 0, 1000);
  // A push to the right on the front face.
  addimpulse(o, 0, 0, 100, objmass[o] * 4000, 0, 0);
  EXPECT_EQ(objxposs[o], 4000);
  EXPECT_NE(objyangs[o], 0);
  EXPECT_EQ(objxangs[o], 0);
  EXPECT_EQ(objzangs[o], 0);
  frames(5);
  // An x push at z=100 spins the object about y. After five frames the z axis has gained a
  // positive x component.
  EXPECT_GT(objzxp[o], 200) << "the nose swings right";
  EXPECT_GT(objxpos[o], 0);
  // Rotation must keep the matrix near-orthonormal. The 40-unit slack on each axis length and the
  // 16384*60 slack on the dot product absorb fixed-point rounding.
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(axislength(o, a), 16384, 40);
  EXPECT_NEAR((double)objxxp[o] * objzxp[o] + (double)objxyp[o] * objzyp[o] + (double)objxzp[o] * objzzp[o], 0,
              16384.0 * 60);
}

TEST_F(Physics, ImpulseRulesOfTheShipWreckageAndDampenedObjects) {
  const int ship = add(0, 0, 0);
  setplayercollide();
  const int wreck = add(1000, 0, 0);
  settimerdelete();
  const int plain = add(-1000, 0, 0);
  const int damp = add(0, 0, 2000);
  setdampening();
  // The same push on all four objects, applied at z=50, with speeds of 10, 20 and 30 per unit mass
  // on x, y and z.
  for (int o : {ship, wreck, plain, damp}) addimpulse(o, 0, 0, 50, objmass[o] * 10, objmass[o] * 20, objmass[o] * 30);
  // The ship takes only the sideways part and keeps its pitch.
  EXPECT_EQ(objxposs[ship], 10);
  EXPECT_EQ(objyposs[ship], 0);
  EXPECT_EQ(objzposs[ship], 0);
  EXPECT_EQ(objxangs[ship], 0);
  // Vertical impulses move only timer-deleted objects.
  EXPECT_EQ(objyposs[wreck], 20);
  EXPECT_EQ(objyposs[plain], 0);
  EXPECT_EQ(objzposs[plain], 30);
  // The dampened object takes neither linear nor angular speed from the impulse.
  EXPECT_EQ(objxposs[damp] | objyposs[damp] | objzposs[damp] | objyangs[damp], 0);
}

TEST_F(Physics, LocalImpulseIsTurnedIntoWorldAxes) {
  const int o = add(0, 0, 0);
  // Turns the object just added. The local z impulse then comes out along its rotated z axis.
  setangle(0, 16384, 0);  // a quarter turn about y
  const int32_t m = objmass[o];
  addlocalimpulse(o, 0, 0, 0, 0, 0, m * 1000);
  // Expected speed is 1000 scaled by the world components of the z axis in 1/16384 units. The ±2
  // slack covers rounding.
  EXPECT_NEAR(objxposs[o], 1000 * objzxp[o] / 16384, 2);
  EXPECT_NEAR(objzposs[o], 1000 * objzzp[o] / 16384, 2);
  EXPECT_EQ(objyangs[o], 0);
}

TEST_F(Physics, LocalAngularForceTurnsOnly) {
  const int o = add(0, 0, 0);
  // An x force at local z=100 gives a negative y torque. It is stored in `objytor` and becomes
  // angular speed only during the next update.
  addlocalangular(o, 0, 0, 100, 5000, 0, 0);
  EXPECT_EQ(objxposs[o] | objyposs[o] | objzposs[o], 0);
  EXPECT_LT(objytor[o], 0);
  frames(1);
  EXPECT_LT(objyangs[o], 0);
  EXPECT_EQ(objytor[o], 0) << "torque is cleared after the move";
}

TEST_F(Physics, DragRemovesItsShare) {
  const int o = add(0, 0, 0);
  // Each case holds a speed on all three axes, the drag argument and the expected result. The
  // cases pin rounding: ±1 falls to 0, 20 loses 1 while -20 loses 2, and an argument of 4 stops
  // 16000 outright.
  struct Case { int32_t v, n, after; } cases[] = {
      {20, 8, 19}, {-20, 8, -18}, {1, 8, 0}, {-1, 8, 0}, {0, 8, 0}, {16000, 8, 15000}, {16000, 4, 0}};
  for (auto c : cases) {
    objxposs[o] = objyposs[o] = objzposs[o] = c.v;
    dragvelocity(o, c.n);
    EXPECT_EQ(objxposs[o], c.after) << c.v << " >> " << c.n;
    EXPECT_EQ(objzposs[o], c.after);
  }
  struct ACase { int32_t w, n, after; } acases[] = {
      {1, 8, 0}, {-1, 8, 0}, {1000, 8, 946}, {-1000, 8, -1000 + 55}, {5, 1, 0}, {-5, 1, 0}};
  for (auto c : acases) {
    objxangs[o] = objyangs[o] = objzangs[o] = c.w;
    dragangular(o, c.n);
    EXPECT_EQ(objyangs[o], c.after) << c.w << " >> " << c.n;
  }
}

TEST_F(Physics, VelocityIsClampedBeforeTheMove) {
  const int o = add(0, 0, 0);
  objzposs[o] = 2000000;
  objxposs[o] = -2000000;
  moveobject(o, 16);
  EXPECT_EQ(objzposs[o], MAXVELOCITY);
  EXPECT_EQ(objxposs[o], -MAXVELOCITY);
  // The speed is clamped to ±MAXVELOCITY before the move. The position then advances by
  // (MAXVELOCITY*16)>>14, worked in 64 bits.
  EXPECT_EQ(objzpos[o], (int32_t)(((int64_t)MAXVELOCITY * 16) >> 14));
}

TEST_F(Physics, PerformanceScalesTheStep) {
  const int a = add(-3000, 0, 0), b = add(3000, 0, 0), c = add(0, 3000, 0);
  objzposs[a] = objzposs[b] = objzposs[c] = 16384;
  // At speed 16384 the default object moves 16 a frame, 64 over four frames. Performance 128
  // halves that to 32, and 512 doubles it to 128.
  objperform[b] = 128;
  objperform[c] = 512;
  frames(4);
  EXPECT_EQ(objzpos[a], 64);
  EXPECT_EQ(objzpos[b], 32);
  EXPECT_EQ(objzpos[c], 128);
  // New objects do not move until drawn.
  addobject(box, 0, -3000, 0);
  objzposs[currentobject] = 16384;
  frames(2);
  EXPECT_EQ(objzpos[currentobject], 0);
}

TEST_F(Physics, ForceAcceleratesOverTheStep) {
  const int o = add(0, 0, 0);
  // Force mass*1024 over a step of 16 gives speed 1024*16 = 16384. The force is cleared once it is
  // used.
  objxfor[o] = objmass[o] * 1024;
  frames(1);
  EXPECT_EQ(objxposs[o], 1024 * 16);
  EXPECT_EQ(objxfor[o], 0);
}

TEST_F(Physics, LevelObjectRightsARolledAndPitchedObject) {
  const int o = add(0, 0, 0);
  // Rolled and pitched at once, so both the x and the z axes start with sizeable y components, as
  // the asserts check.
  setangle(3000, 0, 6000);
  ASSERT_GT(std::abs(objxyp[o]), 3000);
  ASSERT_GT(std::abs(objzyp[o]), 1000);
  // Levelling, angular drag and a full update are repeated 400 times. The check is that the y axis
  // ends within a few hundred of vertical (16384).
  for (int k = 0; k < 400; ++k) {
    levelobject(o, 4);
    dragangular(o, 4);
    updateobjects();
  }
  EXPECT_LT(std::abs(objxyp[o]), 200);
  EXPECT_LT(std::abs(objzyp[o]), 200);
  EXPECT_GT(objyyp[o], 16000);
}

TEST_F(Physics, HeadOnCollisionOfEqualMassesExchangesMomentum) {
  const int a = add(0, 0, 0), b = add(0, 0, 600);
  objzposs[a] = 30000;
  objzposs[b] = -30000;
  const int64_t before = (int64_t)objmass[a] * objzposs[a] + (int64_t)objmass[b] * objzposs[b];
  int32_t partner = -1;
  // Stops at the first recorded contact, or after 40 frames. `partner` keeps the last partner seen
  // for `a`.
  for (int k = 0; k < 40 && reactions.empty(); ++k) {
    updateobjects();
    if (objclosest[a] >= 0) partner = objclosest[a];
  }
  EXPECT_EQ(partner, b);
  ASSERT_FALSE(reactions.empty());
  // One reaction per side of the single contact.
  EXPECT_EQ(reactions.size(), 2u);
  EXPECT_EQ(objzposs[a], -30000);
  EXPECT_EQ(objzposs[b], 30000);
  const int64_t after = (int64_t)objmass[a] * objzposs[a] + (int64_t)objmass[b] * objzposs[b];
  // Equal masses swap speeds. Momentum may differ by up to two mass units from rounding.
  EXPECT_NEAR((double)after, (double)before, (double)objmass[a] * 2);
  // They stop short of passing through each other: the boxes (extents 87) just touch.
  EXPECT_LT(objzpos[a], objzpos[b]);
  // At 30000 each box moves (30000*16)>>14 = 29 units a frame. Each may therefore sit up to about
  // one step inside the other's extent.
  EXPECT_GE(objzpos[b] - objzpos[a], 2 * 87 - 2 * 30);
  frames(10);
  // Moving apart at 29 units a frame each, ten frames open the gap by over 500.
  EXPECT_GT(objzpos[b] - objzpos[a], 400) << "they fly apart";
}

TEST_F(Physics, EnemiesPassThroughEachOther) {
  const int a = add(0, 0, 0);
  setenemy();
  const int b = add(0, 0, 600);
  setenemy();
  objzposs[a] = 30000;
  objzposs[b] = -30000;
  frames(30);
  EXPECT_TRUE(reactions.empty());
  // With no contact they swap order along z.
  EXPECT_GT(objzpos[a], objzpos[b]);
}

TEST_F(Physics, NoCollisionObjectsAndOwnedShotsAreIgnored) {
  const int a = add(0, 0, 0);
  const int b = add(0, 0, 400);
  // Marks `b`. Its neighbour `a` is then left with nothing within reach.
  setnocollisions();
  const int c = add(2000, 0, 0);
  const int d = add(2000, 0, 400);
  // Makes `c` the master of `d`, so that pair is skipped as well.
  setmaster(c);
  updateobjects();
  EXPECT_EQ(objclosest[a], -1);
  EXPECT_EQ(objclosest[b], -1);
  EXPECT_EQ(objclosest[c], -1);
  EXPECT_EQ(objclosest[d], -1);
}

TEST_F(Physics, ObjectsMovingApartAreNoPartners) {
  const int a = add(0, 0, 0), b = add(0, 0, 300);
  // `b` lies ahead of `a` on z. A positive z speed takes it away, and a negative one brings it in.
  objzposs[b] = 1000;
  updateobjects();
  EXPECT_EQ(objclosest[a], -1);
  objzposs[b] = -1000;
  updateobjects();
  EXPECT_EQ(objclosest[a], b);
}

TEST_F(Physics, LaserHitsOnlyTheFirstOfTwoEnemies) {
  const int e1 = add(0, 0, 400);
  setenemy();
  const int e2 = add(0, 0, 700);
  setenemy();
  const int laser = ktest::loadbox(10, 10, 60);
  const int l = add(0, 0, 100, laser);
  // The laser is removed from collisions when it hits (OBJNOCOLLIDE below), and no momentum is
  // exchanged.
  setdeletecollide();
  setnoresponse();
  // About 195 units a frame, so twelve frames carry it well past `e2` at z=700.
  objzposs[l] = 200000;
  frames(12);
  int hits = 0;
  for (auto& r : reactions)
    if (r.first == l) {
      ++hits;
      EXPECT_EQ(r.second, e1);
    }
  EXPECT_EQ(hits, 1);
  EXPECT_TRUE(objflags[l] & OBJNOCOLLIDE);
  EXPECT_GT(objzpos[l], objzpos[e2]) << "the laser passes on";
  EXPECT_EQ(objzposs[l], 200000) << "no response: it keeps its speed";
}

TEST_F(Physics, ShipPassesThroughTheGapOfAWallButHitsItsSide) {
  const int wall = ktest::loadbox(1000, 200, 50);
  const int shipbox = ktest::loadbox(80, 40, 80);
  for (int32_t x : {0, 600}) {
    // Each case rebuilds the object table and reloads both models, so the two runs start alike.
    initobjects();
    reactions.clear();
    const int w = ktest::loadbox(1000, 200, 50);
    const int sb = ktest::loadbox(80, 40, 80);
    (void)wall, (void)shipbox;
    const int o = add(0, 0, 500, w);
    // Sets the range on the wall just added. The ship at x=0 flies through untouched, while the
    // one at x=600 is struck.
    setrange(-300, 300);
    // The wall closes at 39 units a frame, about 468 over twelve frames, so it reaches the ship at
    // z=0.
    objzposs[o] = -40000;
    const int s = add(x, 0, 0, sb);
    setplayercollide();
    playerobject = s;
    frames(12);
    if (x == 0)
      EXPECT_TRUE(reactions.empty()) << "through the gap";
    else
      EXPECT_FALSE(reactions.empty()) << "into the wall";
    EXPECT_EQ(objzposs[s], 0) << "the ship never slows down";
    // Cleared so that the next case, and later tests, start with no player.
    playerobject = -1;
  }
}

TEST_F(Physics, ChildFollowsItsParent) {
  const int p = add(0, 0, 1000);
  const int c = add(0, 0, 0);
  setparent(p);
  // Called after the parent link is made, before any frames run.
  getroot(c);
  objxpos[c] = 200;  // relative to the parent
  // 65536 moves the parent 64 units a frame, 128 over two frames.
  objzposs[p] = 16384 * 4;
  frames(2);
  EXPECT_EQ(objzpos[p], 1000 + 128);
  // The world position `objxps` of the child is the parent's plus its own 200 offset.
  EXPECT_EQ(objxps[c], objxps[p] + 200);
  EXPECT_EQ(objzps[c], objzps[p]);
}

TEST_F(Physics, PartnerSearchChoosesAsThePlainSearchOnRandomScenes) {
  // A fixed seed makes every scene reproducible when an assert fails.
  std::mt19937 rng(99);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int sizes[] = {box, ktest::loadbox(20, 20, 60), ktest::loadbox(400, 150, 400), ktest::loadbox(2000, 100, 60)};
  for (int scene = 0; scene < 24; ++scene) {
    noobjects = 0;  // a fresh table over the same models
    // Dense scenes of many sizes, on a coarse grid so that equal distances are common.
    const int count = scene % 4 == 3 ? MAXOBJECTS : any(2, 400), span = any(1, 30) * 200;
    for (int k = 0; k < count; ++k) {
      // Positions are snapped to multiples of 50, and y is spread over a quarter of the span.
      const int o = add(any(-span, span) / 50 * 50, any(-span / 4, span / 4) / 50 * 50, any(-span, span) / 50 * 50,
                        sizes[any(0, 3)]);
      objxposs[o] = any(-60000, 60000), objyposs[o] = any(-20000, 20000), objzposs[o] = any(-60000, 60000);
      if (any(0, 2) == 0) setenemy();
      if (any(0, 19) == 0) setnocollisions();
      if (any(0, 19) == 0) objflags[o] |= OBJNEW;
      // The master may be -1, any object or the object itself.
      if (any(0, 9) == 0) objmaster[o] = any(-1, count - 1);
      // Parents are drawn only from objects already added.
      if (k > 0 && any(0, 29) == 0) setparent(any(0, k - 1));
    }
    ASSERT_EQ(noobjects, count);
    for (int frame = 0; frame < 4; ++frame) {
      // Runs before each search, in the order FarApartObjectsAreNoPartners also uses.
      getobjorder();
      // The engine's own flags and partners are saved, so the real frame at the end starts from
      // them and not from the test's changes.
      std::vector<int32_t> flags(objflags, objflags + noobjects), closest(objclosest, objclosest + noobjects);
      for (int o = 0; o < noobjects; ++o)
        if (any(0, 4) == 0) objflags[o] ^= OBJMOVED;  // some keep last frame's partner
      const std::vector<int32_t> marked(objflags, objflags + noobjects);
      std::vector<int32_t> plain(closest);
      // Reference result: each marked object searches alone with `findclosest`, and unmarked
      // objects keep last frame's partner.
      for (int o = 0; o < noobjects; ++o)
        if (marked[o] & OBJMOVED) {
          // Cleared before the object's own search, and kept cleared for the searches of later
          // objects. The check after `findpartners` expects every mark gone.
          objflags[o] &= ~OBJMOVED;
          findclosest(o);
          plain[o] = objclosest[o];
        }
      std::copy(marked.begin(), marked.end(), objflags);
      // Restored marks give `findpartners` the same starting state the reference pass had.
      findpartners();
      int found = 0;
      for (int o = 0; o < noobjects; ++o) {
        ASSERT_EQ(objclosest[o], plain[o]) << "scene " << scene << " frame " << frame << " object " << o;
        ASSERT_EQ(objflags[o], marked[o] & ~OBJMOVED);
        found += plain[o] >= 0;
      }
      // Small sparse scenes may rightly find no pair. A large one with none would point to a
      // search that never matches.
      if (count > 100) {
        EXPECT_GT(found, 0) << "scene " << scene;
      }
      // The frame itself, from the marks it started with.
      std::copy(flags.begin(), flags.end(), objflags);
      std::copy(closest.begin(), closest.end(), objclosest);
      updateobjects();
    }
  }
}

TEST_F(Physics, FarApartObjectsAreNoPartners) {
  const int big = ktest::loadbox(30000, 100, 100);
  // Coordinates near ±2e9 put the differences between objects, about 4e9, beyond the int32 range.
  const int a = add(-2000000000, 0, 0, big), b = add(2000000000, 0, 0, big);
  const int c = add(0, 2000000000, -2000000000, big), d = add(0, -2000000000, 2000000000, big);
  objxposs[a] = 1000, objxposs[b] = -1000;
  getobjorder();
  findpartners();
  for (int o : {a, b, c, d}) {
    EXPECT_EQ(objclosest[o], -1);
    // The single-object search must agree with `findpartners` here too.
    findclosest(o);
    EXPECT_EQ(objclosest[o], -1);
  }
}

// ---- Cameras -----------------------------------------------------------------------------

namespace {

// Screen position of the centre of object o as the renderer projects it.
std::array<int, 2> screenof(int o) {
  // Offsets are taken in 64 bits, since positions minus the camera can overflow 32.
  const int64_t d[3] = {(int64_t)objxps[o] - cameraxpos, (int64_t)objyps[o] - cameraypos, (int64_t)objzps[o] - camerazpos};
  // Each view coordinate is a dot product with one column of the view matrix, where 16384 stands
  // for 1.
  const int64_t x = (d[0] * viewxxp + d[1] * viewyxp + d[2] * viewzxp) >> 14;
  const int64_t y = (d[0] * viewxyp + d[1] * viewyyp + d[2] * viewzyp) >> 14;
  const int64_t z = (d[0] * viewxzp + d[1] * viewyzp + d[2] * viewzzp) >> 14;
  // A ship straight ahead comes out at x 320, as the riding-camera test checks.
  return {project((int32_t)x, (int32_t)z, 320), project((int32_t)y, (int32_t)z, 240)};
}

struct Cameras : Physics {
  void SetUp() override {
    Physics::SetUp();
    // The game's five: the intro's and four behind and above the ridden object.
    addcamera(-1, -1, 0, 0, 0, 0);
    // The ridden cameras sit 3500 above and 5000 behind, which the riding test reads back from
    // `cameraypos` and `camerazpos`.
    for (int k = 1; k <= 4; ++k) addcamera(-1, 0, 0, 0, -3500, -5000);
    setcamwindow(0);
    // Ratio 16384 stands for 1.
    scrxratio = scryratio = 16384;
  }
};

}  // namespace

TEST_F(Cameras, RidingCameraKeepsTheShipInItsPlaceWhileItFlies) {
  const int ship = add(0, 200, 3000);
  setplayercollide();
  playerobject = ship;
  camobj[4] = camtrack[4] = ship;
  setcamera(4);
  objzposs[ship] = 200000;
  // The first step brings the view point to the ship; from then on the ship is
  // seen one frame step ahead of it.
  frames(2);
  EXPECT_EQ(viewxp, 0);
  EXPECT_EQ(viewyp, objypos[ship]);
  EXPECT_EQ(viewzp, objzpos[ship]);
  EXPECT_EQ(cameraypos, -3500);
  EXPECT_EQ(camerazpos, -5000);
  EXPECT_GT(viewyzp, 6000) << "looking forward and down";
  const auto first = screenof(ship);
  EXPECT_EQ(first[0], 320) << "centred across";
  EXPECT_GT(first[1], 240) << "below the middle: the camera sits above";
  const int rock = add(0, 200, 9000);
  const auto rock0 = screenof(rock);
  for (int k = 0; k < 20; ++k) {
    frames(1);
    // The view point follows the ship each frame, so the ship stays at the same screen position.
    EXPECT_EQ(screenof(ship), first) << "frame " << k;
  }
  // Twenty-two frames at 195 units carry the ship about 4300 beyond z 3000.
  EXPECT_GT(objzpos[ship], 3000 + 3000);
  // The world streams towards the camera.
  const auto rock1 = screenof(rock);
  EXPECT_GT(rock1[1], rock0[1]);
  // Sideways motion shows as motion across the screen; the view point stays at x = 0.
  objxposs[ship] = 100000;
  objzposs[ship] = 0;
  frames(5);
  EXPECT_EQ(viewxp, 0);
  EXPECT_GT(screenof(ship)[0], 330);
}

TEST_F(Cameras, AttractCameraLeavesTheViewWhereItWas) {
  setcamera(0);
  viewxp = 11, viewyp = 22, viewzp = 33;
  viewxxp = 5000;
  // Camera 0 tracks nothing here and leaves both the view point and the matrix as they were.
  camera();
  EXPECT_EQ(viewxp, 11);
  EXPECT_EQ(viewzp, 33);
  EXPECT_EQ(viewxxp, 5000);
  // Looking at an object without riding: the view point does not move, the angles are set.
  const int carrier = add(0, 0, 2000);
  camtrack[0] = carrier;
  camera();
  EXPECT_EQ(viewxp, 11);
  EXPECT_EQ(viewzp, 33);
  // The view point keeps its place, but the matrix is rewritten to fixed angles.
  EXPECT_EQ(viewxxp, 16384);
  EXPECT_EQ(viewyzp, sintable[4500]);
}

TEST_F(Cameras, DeletingTheRiddenObjectKeepsTheCameraValid) {
  const int a = add(0, 0, 1000);
  const int b = add(0, 0, 2000);
  camobj[4] = b, camtrack[4] = b;
  setdeleteobject(a);
  // Removing object 0 moves `b` down to index 0. The camera's object index is renumbered with it.
  checkobjects();
  EXPECT_EQ(camobj[4], 0);
  setcamera(4);
  camera();
  // The view sits at `b`'s z, showing that the renumbered index still names `b`.
  EXPECT_EQ(viewzp, 2000);
  (void)b;
}

// ---- Wreckage -------------------------------------------------------------------------------

namespace {

// A flat panel of n x n quadrilaterals, cell size s, in the x-y plane.
int loadpanel(int n, int s) {
  std::vector<uint8_t> out;
  // Values are written as 16-bit little-endian, low byte first.
  auto put = [&](int v) { out.push_back((uint8_t)(v & 255)), out.push_back((uint8_t)((v >> 8) & 255)); };
  put((n + 1) * (n + 1));
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) put((x - n / 2) * s), put((y - n / 2) * s), put(0);
  put(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // `a` is the cell's first corner. The four corners go round the cell, so for n=4 cell 0 uses
      // 0, 1, 6 and 5.
      const int a = y * (n + 1) + x;
      put(4), put(a), put(a + 1), put(a + n + 2), put(a + n + 1);
      for (int k = 0; k < 8; ++k) put(0);
      put(2), put(0), put(0), put(0x07E0);
    }
  // The new model's index is the count before loading.
  const int m = nomodels;
  loadmodel(ktest::writetemp("panel.3do", out).c_str());
  return m;
}

int loadtriangle() {
  std::vector<uint8_t> out;
  auto put = [&](int v) { out.push_back((uint8_t)(v & 255)), out.push_back((uint8_t)((v >> 8) & 255)); };
  put(3);
  // Points (0,0,0), (100,0,0) and (0,100,0). Their centre, 100/3 = 33 on x and y, is where the
  // piece is expected.
  put(0), put(0), put(0), put(100), put(0), put(0), put(0), put(100), put(0);
  put(1);
  put(3), put(0), put(1), put(2);
  for (int k = 0; k < 6; ++k) put(0);
  put(2), put(0), put(0), put(0x001F);
  const int m = nomodels;
  loadmodel(ktest::writetemp("tri.3do", out).c_str());
  return m;
}

struct Wreckage : Cameras {
  // Polygons of the made models from `first` on, and the pieces' objects.
  int madepolys(int first) {
    int n = 0;
    // Sums the polygon counts of every model from `first` to the end of the table.
    for (int m = first; m < nomodels; ++m) n += modelpolys[m];
    return n;
  }
};

}  // namespace

TEST_F(Wreckage, GroupsGrowAlongSharedEdges) {
  const int panel = loadpanel(4, 100);
  std::vector<uint8_t> used(16, 0);
  // Sixteen polygons plus the -1 terminator.
  std::vector<int32_t> list(17);
  // Returns 0 while it can seed a new group from an unused polygon, and marks each member in
  // `used`.
  ASSERT_EQ(connectedpolys(panel, 3, list.data(), used.data()), 0);
  // The seed 0, then its neighbours to the right (1) and below (4), then 1's right (2).
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(list[2], 4);
  EXPECT_EQ(list[3], 2);
  EXPECT_EQ(list[4], -1);
  int groups = 1;
  while (connectedpolys(panel, 3, list.data(), used.data()) == 0) ++groups;
  for (auto u : used) EXPECT_EQ(u, 1);
  EXPECT_GE(groups, 4);
  EXPECT_EQ(connectedpolys(panel, 3, list.data(), used.data()), 1);
}

TEST_F(Wreckage, OnePolygonGivesOnePieceOfThatPolygon) {
  const int tri = loadtriangle();
  const int o = add(0, 0, 2000, tri);
  const int models = nomodels;
  // The triangle becomes one new model and one new object at index 1, while the original is marked
  // for deletion.
  destroy(o, 0, 0, 0, 65536);
  ASSERT_EQ(nomodels, models + 1);
  EXPECT_EQ(modelpolys[models], 1);
  EXPECT_EQ(modelpnts[models], 3);
  EXPECT_EQ(modelflags[models], 1);
  EXPECT_EQ(noobjects, 2);
  EXPECT_TRUE(objflags[o] & OBJDELETE);
  EXPECT_EQ(objmodel[1], models);
  // The piece sits where the triangle's points were: its centre, (33, 33, 0) from the object.
  EXPECT_EQ(objxpos[1], 33);
  EXPECT_EQ(objypos[1], 33);
  EXPECT_EQ(objzpos[1], 2000);
}

TEST_F(Wreckage, DestroyedPiecesCoverTheModelAndFlyApart) {
  const int panel = loadpanel(8, 60);
  const int o = add(0, 0, 3000, panel);
  objzposs[o] = 8000;
  // Pieces are expected to inherit window 3 and to take over the camera's tracking.
  objwindow[o] = 3;
  setcamera(4);
  camtrack[4] = o;
  const int models = nomodels;
  destroy(o, 0, 0, 0, 65536);
  // An 8×8 panel has 64 polygons, and the pieces together must hold all of them with none
  // repeated.
  EXPECT_EQ(madepolys(models), 64) << "every polygon is in exactly one piece";
  checkobjects();  // the broken object goes
  ASSERT_GT(noobjects, 1);
  EXPECT_GE(camtrack[4], 0);
  int biggest = 0;
  for (int i = 0; i < noobjects; ++i) biggest = std::max(biggest, modelpolys[objmodel[i]]);
  EXPECT_EQ(modelpolys[objmodel[camtrack[4]]], biggest) << "the camera looks at the largest piece";
  std::vector<double> before;
  for (int i = 0; i < noobjects; ++i) {
    EXPECT_EQ(objwindow[i], 3);
    EXPECT_TRUE(objflags[i] & OBJTIMERDELETE);
    EXPECT_TRUE(objcollide[i] & COLNONE);
    // The timer has already lost one step of 16, so it started in [384, 640).
    EXPECT_GE(objtimer[i] + deltatime, 384);  // checkobjects counted one step
    EXPECT_LT(objtimer[i], 384 + 256);
    objflags[i] &= ~OBJNEW;  // as if drawn once
    before.push_back(std::hypot(objxpos[i], objypos[i]));
  }
  frames(10);
  int apart = 0;
  for (int i = 0; i < noobjects; ++i) {
    apart += std::hypot(objxpos[i], objypos[i]) > before[i] + 20;
    // Pieces keep a forward z speed, so each ends beyond z 3000.
    EXPECT_GT(objzpos[i], 3000) << "a quarter of the broken object's speed";
  }
  EXPECT_GE(apart, noobjects - 1);
  // Pieces never collide with each other.
  EXPECT_TRUE(reactions.empty());
  // The timers run out and the made models go with their pieces.
  deltatime = 700;
  checkobjects();
  checkmodels();
  EXPECT_EQ(noobjects, 0);
  // `checkmodels` removes the made models once no object uses them.
  EXPECT_EQ(nomodels, models);
}

TEST_F(Wreckage, ShatterMakesSmallPiecesPushedFromTheCentre) {
  const int panel = loadpanel(8, 60);
  const int o = add(0, 0, 3000, panel);
  objzposs[o] = 4000;
  const int models = nomodels;
  shatter(o, 26000);
  EXPECT_EQ(madepolys(models), 64);
  // No piece holds more than 9 polygons, so 64 polygons need at least 8 pieces.
  for (int m = models; m < nomodels; ++m) EXPECT_LE(modelpolys[m], 9);
  checkobjects();
  EXPECT_GT(noobjects, 64 / 9);
  for (int i = 0; i < noobjects; ++i) {
    EXPECT_TRUE(objflags[i] & OBJMOVED);
    EXPECT_GE(objtimer[i] + deltatime, 4096);  // checkobjects counted one step
    EXPECT_EQ(objzposs[i], 4000);
    // Outwards: the push has the sign of the offset.
    if (std::abs(objxpos[i]) > 60) {
      EXPECT_EQ(objxposs[i] > 0, objxpos[i] > 0) << i;
    }
    if (std::abs(objypos[i]) > 60) {
      EXPECT_EQ(objyposs[i] > 0, objypos[i] > 0) << i;
    }
  }
}
