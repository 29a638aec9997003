#include "zubroll/shell/Replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/settings.h"
#include "zubroll/shell/texts.h"

namespace zubroll {

namespace {

constexpr int32_t kReplayMaxLives = 98;
constexpr int32_t kReplayMaxScore = 99999999;  // eight digits on the panel

void WriteBonusState(TReplayRec& r, const TBonusState& s) {
  r.RouletteSlot = s.RouletteSlot;
  r.ExtraLetters = s.ExtraLetters;
  r.ChickLampCount = s.ChickLampCount;
  r.RouletteTimer = s.RouletteTimer;
  r.RoulettePending = s.RoulettePending;
}

// The header's five values, kept inside what the panel can show (a hostile file
// must not light a lamp that does not exist).
TBonusState HeaderBonusState(const TReplayRec& r) {
  TBonusState s;
  s.RouletteSlot = std::clamp<int>(r.RouletteSlot, 0, 11);
  s.ExtraLetters = std::clamp<int>(r.ExtraLetters, 0, 4);
  s.ChickLampCount = std::clamp<int>(r.ChickLampCount, 0, 11);
  s.RouletteTimer = std::clamp<int>(r.RouletteTimer, 0, 200);
  s.RoulettePending = std::clamp<int>(r.RoulettePending, 0, 100);
  return s;
}

// Play starts from exactly the header's roulette values: the next step ends by
// reloading them from the snapshot.
void RestoreRouletteFrom(const TBonusState& s) {
  RouletteSnapshot = s;
  RouletteRestore = true;
  RouletteStep();
}

void StageDataError(TMainZubForm& form) {
  form.StopFrameDrivers();
  platform::message_box("STAGE DATA ERROR", "Can't find stage data", platform::MsgButtons::Ok,
                        platform::MsgIcon::Error);
  form.RestoreFrameDriver();
  GameRec->ReplayState = rsNone;
}

// A file that is no replay the game wrote (empty, short, garbage): the file is to
// blame, not the stage set.
void ReplayDamagedError(TMainZubForm& form) {
  const TReplayErrorTexts t = LoadReplayErrorTexts(ProgramFolder());
  form.StopFrameDrivers();
  platform::message_box(t.Caption, t.Damaged, platform::MsgButtons::Ok, platform::MsgIcon::Error);
  form.RestoreFrameDriver();
  GameRec->ReplayState = rsNone;
}

}  // namespace

void StartRecording(TMainZubForm& form) {
  (void)form;
  if (!GameRec || !ReplayRec) return;
  if (InputMode == imFree && GameRec->Difficulty <= 3) {
    TReplayRec& r = *ReplayRec;
    InputMode = imRecording;
    ReplayFrame = 0;
    r.Header.set(kReplayHeaderText);
    r.SetFile.set(StageFileName(GameRec->StageSetPath));
    r.StartStage = StageNo;
    WriteBonusState(r, RouletteSnapshot);
    r.Lives = GameRec->Lives;
    r.Score = Score;
    r.ShownScore = ShownScore;
    r.NextExtraLife = NextExtraLife;
    RestoreRouletteFrom(RouletteSnapshot);
    const int s = std::clamp(StageNo, 0, kStageCount - 1);
    if (StageSet) {
      r.StageParams[0] = StageSet->BallSpeed[s];
      r.StageParams[1] = StageSet->BallSpeedCap[s];
      r.StageParams[2] = StageSet->MonsterFirstDelay[s];
      r.StageParams[3] = StageSet->MonsterReturnDelay[s];
      r.StageParams[4] = StageSet->MonsterStunTime[s];
      r.StageParams[5] = StageSet->MonsterKind[s];
    }
    std::memset(r.Reserved, 0, sizeof r.Reserved);
    RandomizeFrom(platform::time_of_day_ms());
    r.Seed = int32_t(RandSeed);
  } else if (InputMode == imReplayLoaded) {
    // Playback starts where the recording started: the same roulette values and,
    // after them, the same seed (the stage start before this serve may have drawn
    // from the generator for a different number of frames than the live run did).
    InputMode = imPlayback;
    ReplayFrame = 0;
    RestoreRouletteFrom(HeaderBonusState(*ReplayRec));
    RandSeed = uint32_t(ReplayRec->Seed);
  }
}

void StopRecording() {
  InputMode = imFree;
  if (ReplayRec) ReplayRec->Slots[0] = kReplayEnd;
  ReplayFrame = 0;
}

std::string ReplayFileName(const std::string& stage_set_path, int start_stage) {
  std::string set = StageFileName(stage_set_path);
  const size_t dot = set.find_last_of('.');
  if (dot != std::string::npos) set = set.substr(0, dot);
  const int n = start_stage + 1;
  return set + (n >= 0 && n < 10 ? "0" : "") + std::to_string(n) + ".RPY";
}

void SaveReplay(TMainZubForm& f) {
  if (InputMode == imFree || InputMode == imPlayback || !ReplayRec || !GameRec) return;
  InputMode = imFree;
  if (ReplayFrame > kReplayFrameLimit - 1) ReplayFrame = kReplayCutFrame;
  ReplayRec->Slots[ReplayFrame] = kReplayEnd;
  if (!f.Menu.RecReplayItem->checked) return;
  const std::string path =
      platform::resolve_path(FolderPath(GameRec->ReplayFolder) + ReplayFileName(GameRec->StageSetPath, ReplayRec->StartStage));
  std::string error;
  if (!platform::write_file_atomic(path, ReplayRec, sizeof(TReplayRec), &error)) {
    f.StopFrameDrivers();
    ShowSaveError("the replay", error);
    f.RestoreFrameDriver();
  }
}

bool ReadReplay(const uint8_t* data, size_t size, TReplayRec& rec) {
  if (!data || size < sizeof(TReplayRec)) return false;
  TReplayRec r;
  std::memcpy(static_cast<void*>(&r), data, sizeof r);
  if (r.Header.str() != kReplayHeaderText) return false;
  if (!PlainFileName(r.SetFile.str()) || r.StartStage < 0 || r.StartStage >= kStageCount) return false;
  // A record without an end marker still ends: ReplayFrame stops at the last slots.
  r.Slots[kReplayFrameLimit] = kReplayEnd;
  r.Slots[kReplayFrameLimit + 1] = kReplayEnd;
  const TBonusState b = HeaderBonusState(r);
  r.RouletteSlot = b.RouletteSlot;
  r.ExtraLetters = b.ExtraLetters;
  r.ChickLampCount = b.ChickLampCount;
  r.RouletteTimer = b.RouletteTimer;
  r.RoulettePending = b.RoulettePending;
  // The first serve takes one life again; the panel shows eight score digits, and
  // points added in play must not run past the largest integer.
  r.Lives = std::clamp<int32_t>(r.Lives, 0, kReplayMaxLives);
  r.Score = std::clamp<int32_t>(r.Score, 0, kReplayMaxScore);
  r.NextExtraLife = std::clamp<int32_t>(r.NextExtraLife, 0, kReplayMaxScore + 1);
  for (int i = 0; i < 5; ++i) r.StageParams[i] = PlayableStageParam(r.StageParams[i]);
  std::memcpy(static_cast<void*>(&rec), &r, sizeof r);
  return true;
}

bool LoadReplay(TMainZubForm& form, const std::string& path) {
  if (!GameRec || !ReplayRec) return false;
  // The whole record, or nothing: a short or unreadable file changes no state.
  std::vector<uint8_t> bytes;
  TReplayRec rec;
  const bool read = platform::read_file(platform::resolve_path(path), bytes, 1u << 20) &&
                    ReadReplay(bytes.data(), bytes.size(), rec);
  if (!read) {
    ReplayDamagedError(form);
    return false;
  }
  // The stage set it was played on.
  const std::string set_path = FindInFolder(GameRec->StageFolder, rec.SetFile.str());
  if (!platform::file_exists(platform::resolve_path(set_path))) {
    StageDataError(form);
    return false;
  }
  std::memcpy(static_cast<void*>(ReplayRec), &rec, sizeof rec);
  ReplayFrame = 0;
  const std::string old_set_path = GameRec->StageSetPath;
  const int old_stage = StageNo, old_lives = GameRec->Lives, old_difficulty = GameRec->Difficulty;
  GameRec->StageSetPath = set_path;
  // The replay's first stage; the game's own score and bonuses are kept for after it.
  StageNo = rec.StartStage;
  SaveBonusState();
  form.ReplaySavedScore = Score;
  form.ReplaySavedShownScore = ShownScore;
  form.ReplaySavedNextExtraLife = NextExtraLife;
  // The state the recorded game started from.
  const TBonusState b = HeaderBonusState(rec);
  RouletteSnapshot = b;
  ShowExtraLetters(b.ExtraLetters);
  ShowChickLamps(b.ChickLampCount);
  RouletteRestore = true;
  GameRec->Lives = rec.Lives + 1;
  Score = rec.Score;
  ShownScore = -1;
  NextExtraLife = rec.NextExtraLife;
  GameRec->BallSpeed = rec.StageParams[0];
  GameRec->BallSpeedCap = rec.StageParams[1];
  GameRec->MonsterFirstDelay = rec.StageParams[2];
  GameRec->MonsterReturnDelay = rec.StageParams[3];
  GameRec->MonsterStunTime = rec.StageParams[4];
  // An attract replay shows only its first stretch.
  if (GameRec->ReplayState == rsAttract) {
    ReplayRec->Slots[kAttractReplayFrames] = kReplayEnd;
    ReplayRec->Slots[kAttractReplayFrames + 1] = kReplayEnd;
  }
  // The game runs from the recorded seed, its input from the record.
  InputMode = imReplayLoaded;
  GameRec->Difficulty = 99;
  RandSeed = uint32_t(rec.Seed);
  form.BeginGame();
  if (GameState == gsRunBegins) return true;
  // The set could not be loaded (its loader has said why): no run, the player's state back.
  InputMode = imFree;
  GameRec->ReplayState = rsNone;
  GameRec->StageSetPath = old_set_path;
  GameRec->Difficulty = old_difficulty;
  GameRec->Lives = old_lives;
  StageNo = old_stage;
  RestoreAfterReplay(form, true);
  return false;
}

void RestoreAfterReplay(TMainZubForm& form, bool scores) {
  RestoreBonusState();
  if (!scores) return;
  Score = form.ReplaySavedScore;
  ShownScore = form.ReplaySavedShownScore;
  NextExtraLife = form.ReplaySavedNextExtraLife;
  if (ShownScore == Score) --ShownScore;
}

}  // namespace zubroll
