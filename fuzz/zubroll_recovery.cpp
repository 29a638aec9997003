// "Zrstage.tmp": the run-recovery record. Inputs of the record's size are also
// tried with their check text re-sealed, so that the restore path sees hostile values.
#include <cstring>

#include "fuzz_zubroll.h"
#include "zubroll/shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  fuzz::write(zubroll::kRecoveryFileName, data, size);
  zubroll::ReadRunRecovery();
  if (size == sizeof(zubroll::TRunRecoveryRec)) {
    zubroll::TRunRecoveryRec r;
    std::memcpy(static_cast<void*>(&r), data, sizeof r);
    r.CheckText.set(zubroll::RecoveryCheckText(r.BestStage));
    fuzz::write(zubroll::kRecoveryFileName, reinterpret_cast<const uint8_t*>(&r), sizeof r);
    zubroll::ReadRunRecovery();
  }
  return 0;
}
