// A ".RPY" replay record as LoadReplay reads it. An accepted record must be safe to
// play: the slots end inside the record, the set name stays in the stage folder and
// the header values stay inside what play and the panel can show.
#include <cstring>
#include <string>

#include "zubroll/play/Stage.h"
#include "zubroll/shell/gamestate.h"
#include "zubroll/shell/Replay.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zubroll::TReplayRec rec;
  if (!zubroll::ReadReplay(data, size, rec)) return 0;
  using namespace zubroll;
  const std::string set = rec.SetFile.str();
  check(!set.empty() && set.find_first_of("/\\:") == std::string::npos && set != "." && set != "..");
  check(rec.StartStage >= 0 && rec.StartStage < kStageCount);
  check(rec.Slots[kReplayFrameLimit] == kReplayEnd && rec.Slots[kReplayFrameLimit + 1] == kReplayEnd);
  check(rec.Lives >= 0 && rec.Lives < 99 && rec.Score >= 0 && rec.Score < 100000000);
  check(rec.NextExtraLife >= 0 && rec.NextExtraLife <= 100000000);
  for (int i = 0; i < 5; ++i) check(rec.StageParams[i] >= 0 && rec.StageParams[i] <= kStageParamMax);
  check(rec.RouletteSlot >= 0 && rec.RouletteSlot <= 11 && rec.ExtraLetters >= 0 && rec.ExtraLetters <= 4);
  check(rec.ChickLampCount >= 0 && rec.ChickLampCount <= 11);
  check(rec.RouletteTimer >= 0 && rec.RouletteTimer <= 200 && rec.RoulettePending >= 0 && rec.RoulettePending <= 100);
  // The name a recording of it would be saved under.
  const std::string name = ReplayFileName(set, rec.StartStage);
  check(name.size() > 4 && name.compare(name.size() - 4, 4, ".RPY") == 0);
  // Playback reads slots from 0 until an end marker, as GetMousePos does.
  int frame = 0;
  while (rec.Slots[frame] != kReplayEnd) {
    if (frame < kReplayFrameLimit) ++frame;
    else break;
  }
  check(frame <= kReplayFrameLimit);
  return 0;
}
