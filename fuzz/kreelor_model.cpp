// Model files (".3do"): read field by field into the model tables as at start,
// with the smoothed normals the object table computes for every model it loads;
// two loads in a row check that a refused model leaves the tables whole. The
// game then makes objects of its models: each accepted copy becomes one (its
// box, radius, mass and inertia come from the model).
#include "fuzz_kreelor.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
  static const bool ready = (kreelor::initsqrt(), kreelor::initobjects(), true);
  (void)ready;
  kreelor::noobjects = 0;
  kreelor::clearmodels();
  const std::string path = fuzz::write("ship1.3do", data, size);
  kreelor::loadmodel(path.c_str());
  kreelor::loadmodel(path.c_str());
  for (int m = 0; m < kreelor::nomodels; ++m)
    for (int p = 0; p < kreelor::modelpolys[m]; ++p) {
      const int poly = kreelor::modelpolypos[m] + p;
      for (int k = 0; k < kreelor::mpolypnts[poly]; ++k) {
        const int point = kreelor::modelpos[m] + kreelor::mpolydef[poly][k];
        if (point >= kreelor::nomodelpoints) __builtin_trap();  // a polygon naming a point the model lacks
      }
    }
  for (int m = 0; m < kreelor::nomodels; ++m) {
    kreelor::addobject(m, 0, 0, 5000);
    if (kreelor::objmass[kreelor::currentobject] < 10 || kreelor::objradius[kreelor::currentobject] < 0)
      __builtin_trap();
  }
  kreelor::noobjects = 0;
  kreelor::clearmodels();
  return 0;
}
