// The help text "kreel.txt": read whole as at start, then laid out and drawn as
// the instructions screen scrolls it (justified lines in character set 3).
#include "fuzz_kreelor.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::kreelor_env();
  fuzz::kreelor_fonts();
  char* text = kreelor::loadhelp(fuzz::write("kreel.txt", data, size).c_str());
  if (!text) return 0;
  fuzz::kreelor_target();
  kreelor::setcharset(3);
  kreelor::scrxscale = kreelor::windowxs - 30;
  for (int y : {8, -400, -1191}) kreelor::showtext(text, y);
  kreelor::normaltext(text, 0);
  kreelor::freehelp(text);
  return 0;
}
