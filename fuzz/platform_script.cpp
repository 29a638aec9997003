// The input script of "--input FILE", read as both games read it at start.
#include <vector>

#include "fuzz_common.h"
#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write("input.txt", data, size);
  std::vector<platform::ScriptEvent> events;
  std::string error;
  platform::load_script(path, events, error);
  return 0;
}
