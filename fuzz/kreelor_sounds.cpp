// The sound library "kreel.slb": read whole as the sound start-up does, then every
// entry looked up with its format and data, as the sound slots fetch them.
#include <cstring>

#include "fuzz_kreelor.h"
#include "kreelor/engine/dataload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
  if (!kreelor::loadsounds(fuzz::write("kreel.slb", data, size).c_str())) return 0;
  uint32_t sum = 0;
  for (int n = -1; n < 300; ++n) {
    int32_t type;
    const uint8_t *format, *wave;
    uint32_t bytes;
    if (!kreelor::getwave(n, &type, &format, &wave, &bytes)) continue;
    uint16_t fields[7];
    std::memcpy(fields, format, 14);  // the format chunk's fixed part
    for (uint32_t i = 0; i < bytes; i += 97) sum += wave[i];
    if (bytes) sum += wave[bytes - 1];
    kreelor::getwave(n, nullptr, nullptr, &wave, nullptr);
    kreelor::getwave(n, &type, &format, nullptr, nullptr);
  }
  kreelor::freesounds();
  return int(sum & 0);
}
