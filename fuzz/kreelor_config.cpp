// The space game's settings "kreel.cfg" and high score "hiscore.dat", read as at
// start from the working folder; the input is each file in turn.
#include <unistd.h>

#include "fuzz_kreelor.h"
#include "kreelor/engine/dataload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
  static bool inside = ::chdir(fuzz::folder().c_str()) == 0;
  if (!inside) __builtin_trap();
  fuzz::write("kreel.cfg", data, size);
  kreelor::loadsettings();
  fuzz::write("hiscore.dat", data, size);
  kreelor::loadhiscore();
  return 0;
}
