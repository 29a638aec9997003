// Model files (".3do"): read field by field into the model tables as at start;
// two loads in a row check that a refused model leaves the tables whole.
#include "fuzz_kreelor.h"
#include "kreelor/engine/dataload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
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
  kreelor::clearmodels();
  return 0;
}
