// The space game's settings "kreel.cfg" and high score "hiscore.dat", read as at
// start from the working folder, and the port's own text files "kreelor.ini" and
// "topten.txt"; the input is each file in turn. A top ten that reads must write
// back to the same table.
#include <unistd.h>

#include <string>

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
  const std::string text(reinterpret_cast<const char*>(data), size);
  kreelor::readportsettings(text);
  if (kreelor::readtopten(text)) {
    const std::string written = kreelor::writetopten();
    if (!kreelor::readtopten(written) || kreelor::writetopten() != written) __builtin_trap();
  }
  return 0;
}
