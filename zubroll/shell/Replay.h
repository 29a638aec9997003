// Replay recording and playback of one stage.
#pragma once
#include <string>

namespace zubroll {

class TMainZubForm;

void StopRecording();
void SaveReplay(TMainZubForm& form);
// The replay browser: the chosen file, or empty.
std::string RunReplayBrowser(TMainZubForm& form);
bool LoadReplayForPlayback(TMainZubForm& form, const std::string& path);

}  // namespace zubroll
