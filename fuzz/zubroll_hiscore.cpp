// "Hiscore.dat": loaded as at start, then ranked and drawn as the title's table
// pages do. Inputs of the record's size are also tried with their checksums
// re-sealed, so that hostile values reach the rank logic and the drawing.
#include <cstring>

#include "fuzz_zubroll.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/sprite/surface.h"

namespace {
void use_tables() {
  static zubroll::TDirectDrawSurface surface;
  for (int d = 0; d < zubroll::kHighScoreTables; ++d) {
    for (int score : {0, 50000, 2147483647, -2147483647 - 1}) zubroll::HighScoreRank(*zubroll::HiScoreRec, d, score);
    zubroll::BestScoreOf(d);
    zubroll::DrawHighScoreTable(&surface, d);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  fuzz::write(zubroll::kHighScoreFileName, data, size);
  zubroll::LoadHighScores();
  use_tables();
  if (size == sizeof(zubroll::THighScoreRec)) {
    auto* rec = zubroll::HiScoreRec;
    std::memcpy(static_cast<void*>(rec), data, sizeof *rec);
    zubroll::SealHighScores(*rec);
    fuzz::write(zubroll::kHighScoreFileName, reinterpret_cast<const uint8_t*>(rec), sizeof *rec);
    zubroll::LoadHighScores();
    use_tables();
  }
  return 0;
}
