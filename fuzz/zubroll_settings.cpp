// "Zubroll.ini": the settings record as the game reads it at start, and what it derives from it.
#include "fuzz_zubroll.h"
#include "zubroll/shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  fuzz::write(zubroll::kSettingsFileName, data, size);
  zubroll::TOptionChecks checks;
  zubroll::LoadSettings(checks);
  for (int d = 0; d < 5; ++d) {
    int best = zubroll::GameRec->BestStage[d];
    zubroll::CheckpointFor(d, best, zubroll::SettingRec->BestStage[d]);
  }
  return 0;
}
