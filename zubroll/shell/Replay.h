// Replay recording and playback of one stage. The record (ReplayRec) holds the
// state the stage began with, the random seed and one or two input slots a frame:
// the pointer's x, kReplayButton after it for a serve press, kReplayEnd at the end.
// GetMousePos and ButtonPressed of the main form write and read the slots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zubroll {

class TMainZubForm;
struct TReplayRec;

constexpr const char* kReplayHeaderText = "ZUBROLLW001000";
constexpr int kAttractReplayFrames = 900;  // an attract replay ends after 30 seconds of play
constexpr int kReplayCutFrame = 14394;     // where a full recording's end marker goes

// At every serve (the paddle's new life): live play starts recording (not a replay,
// not the demo's difficulty 99); a loaded replay switches to playback.
void StartRecording(TMainZubForm& form);
// Recording off without saving (Esc and Q, the about screen).
void StopRecording();
// Ends a recording: the end marker, then the file in the replay folder when
// "Save &Replay Files" is checked. Nothing while not recording.
void SaveReplay(TMainZubForm& form);
// "EASY.EGS", stage index 9 -> "EASY10.RPY".
std::string ReplayFileName(const std::string& stage_set_path, int start_stage);
// Reads a replay file's bytes into rec, ready to play: false (rec untouched) unless
// they hold a whole record naming a plain stage-set file name and a start stage of
// the set. The slots always end within the record, and the header's lives, score,
// roulette values and stage parameters are kept inside what play and the panel can show.
bool ReadReplay(const uint8_t* data, size_t size, TReplayRec& rec);
// Loads a replay and begins its run (InputMode 3, Difficulty 99). A missing stage
// set (or a file that is not a whole replay) shows "Can't find stage data", sets
// ReplayState 0 and starts nothing: false.
bool LoadReplay(TMainZubForm& form, const std::string& path);
// What the player had before the replay: bonus state, and with scores also Score,
// ShownScore and NextExtraLife (ShownScore one lower when it equals Score, so that
// the score is drawn again).
void RestoreAfterReplay(TMainZubForm& form, bool scores);

}  // namespace zubroll
