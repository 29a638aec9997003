// The texture library "kreel.tlb": read as at start and remapped to the display's
// pixel format as the intro does.
#include "fuzz_kreelor.h"
#include "kreelor/engine/dataload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
  kreelor::loadtext(fuzz::write("kreel.tlb", data, size).c_str());
  kreelor::remaptextures();
  kreelor::freetextures();
  return 0;
}
