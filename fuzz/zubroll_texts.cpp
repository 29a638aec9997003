// "Zrdata.res": the localised text file, read by every screen that takes texts from it.
#include "fuzz_zubroll.h"
#include "zubroll/shell/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  fuzz::write("Zrdata.res", data, size);
  const std::string& dir = fuzz::folder();
  zubroll::LoadStartTexts(dir);
  zubroll::LoadHiFormTexts(dir);
  zubroll::LoadVolFormTexts(dir);
  zubroll::LoadReplayBrowserTexts(dir);
  zubroll::LoadReplayErrorTexts(dir);
  for (int d = 0; d < 5; ++d) zubroll::LoadEraseTexts(dir, d);
  return 0;
}
