// Stage sets (".EGG", ".EGS"): loaded and verified as the game does for each
// difficulty, then read by the stage start (parameters, boss kind, clear count)
// and by the stage tool's text output. Whole records are also tried re-sealed as
// a shipped set, so that hostile cells and parameters pass verification.
#include <cstring>
#include <memory>

#include "fuzz_zubroll.h"
#include "zubroll/play/Stage.h"
#include "zubroll/stages/StageText.h"

namespace {
void use_set(bool text) {
  for (int s = -1; s <= zubroll::kStageCount; ++s) {
    zubroll::StageBossKind(s);
    zubroll::StageClearCount(s);
    zubroll::ApplyStageParameters(s);
  }
  if (text) zubroll::StageFileToText(*zubroll::StageSet);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  const std::string path = fuzz::write("FUZZ.EGG", data, size);
  for (int d = 0; d < 4; ++d) {
    zubroll::GameRec->Difficulty = d;
    if (zubroll::LoadStageSet(path)) use_set(d == 3);
  }
  if (size >= sizeof(zubroll::TStageSet)) {
    auto set = std::make_unique<zubroll::TStageSet>();
    std::memcpy(static_cast<void*>(set.get()), data, sizeof *set);
    zubroll::PrepareStageSetForSave(*set, "Easy.egs", "FUZZ", 0);
    set->Signature = zubroll::ShippedSignature(*set);
    fuzz::write("FUZZ.EGG", reinterpret_cast<const uint8_t*>(set.get()), sizeof *set);
    zubroll::GameRec->Difficulty = 0;
    if (zubroll::LoadStageSet(path)) use_set(true);
  }
  return 0;
}
