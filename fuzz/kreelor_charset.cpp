// Character sets ("kreel1.chr" .. "kreel6.chr"): loaded and checked as at start,
// remapped to the display's pixel format as the intro does, then every glyph is
// measured and printed into a drawing target.
#include <vector>

#include "fuzz_kreelor.h"
#include "kreelor/engine/print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
  kreelor::freecharsets();
  kreelor::loadcharset(fuzz::write("kreel1.chr", data, size).c_str());
  if (kreelor::nocharsets == 0) return 0;
  kreelor::remapcharsets();
  kreelor::setcharset(0);
  fuzz::kreelor_target();
  char line[257];
  for (int i = 0; i < 256; ++i) line[i] = char(i + 1 < 32 ? 'A' : i + 1);
  line[256] = 0;
  for (int mode : {0, 2, 8}) {
    kreelor::printmode = mode;
    kreelor::locate(-5, -3);
    for (int i = 0; i <= kreelor::nochars + 1; ++i) kreelor::sendchar(i);
    kreelor::locate(600, 470);
    kreelor::print("%s%a%d", line + 32, 1234);
  }
  kreelor::getxlen(line + 32);
  kreelor::getylen(line + 32);
  kreelor::freecharsets();
  return 0;
}
