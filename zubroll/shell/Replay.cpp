#include "zubroll/shell/Replay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_io.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Main.h"

namespace zubroll {

void StopRecording() {
  InputMode = imFree;
  if (ReplayRec) ReplayRec->Slots[0] = kReplayEnd;
  ReplayFrame = 0;
}

void SaveReplay(TMainZubForm& f) {
  if (InputMode == imFree || InputMode == imPlayback || !ReplayRec) return;
  InputMode = imFree;
  if (ReplayFrame > 14399) ReplayFrame = 14394;
  ReplayRec->Slots[ReplayFrame] = kReplayEnd;
  std::string set = StageFileName(GameRec->StageSetPath);
  const size_t dot = set.find_last_of('.');
  if (dot != std::string::npos) set = set.substr(0, dot);
  const int n = ReplayRec->StartStage + 1;
  const std::string name = set + (n < 10 ? "0" : "") + std::to_string(n) + ".RPY";
  if (f.RecReplayItem->checked)
    platform::write_file_atomic(platform::resolve_path(FolderPath(GameRec->ReplayFolder) + name), ReplayRec,
                                sizeof(TReplayRec));
}

std::string RunReplayBrowser(TMainZubForm&) { return std::string(); }
bool LoadReplayForPlayback(TMainZubForm&, const std::string&) { return false; }

}  // namespace zubroll
