// "Hiscore.dat": loaded as at start, then ranked and drawn as the title's table
// pages do. Inputs of the record's size are also tried with their checksums
// re-sealed, so that hostile values reach the rank logic and the drawing.
#include <cstring>

#include "fuzz_zubroll.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/sprite/surface.h"

namespace {
// Ranks in every table; draws table `drawn` (drawing text is slow, and every table
// takes the same path), none when it is -1.
void use_tables(int drawn) {
  static zubroll::TDirectDrawSurface surface;
  for (int d = 0; d < zubroll::kHighScoreTables; ++d) {
    for (int score : {0, 50000, 2147483647, -2147483647 - 1}) zubroll::HighScoreRank(*zubroll::HiScoreRec, d, score);
    zubroll::BestScoreOf(d);
  }
  zubroll::DrawHighScoreTable(&surface, drawn);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  fuzz::write(zubroll::kHighScoreFileName, data, size);
  const int drawn = size ? data[0] % zubroll::kHighScoreTables : 0;
  zubroll::LoadHighScores();
  if (size != sizeof(zubroll::THighScoreRec)) use_tables(-1);  // the fresh tables: nothing new to draw
  if (size == sizeof(zubroll::THighScoreRec)) {
    auto* rec = zubroll::HiScoreRec;
    std::memcpy(static_cast<void*>(rec), data, sizeof *rec);
    zubroll::SealHighScores(*rec);
    fuzz::write(zubroll::kHighScoreFileName, reinterpret_cast<const uint8_t*>(rec), sizeof *rec);
    zubroll::LoadHighScores();
    use_tables(drawn);
  }
  return 0;
}
