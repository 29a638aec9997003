/*
 * Reads, checks, resets and writes stage-set files, each one raw TStageSet record. In the file,
 * every cell except the last column is stored plus the ScrambleOffset for its position and is
 * covered by check words; a signature hashes the two names together with those check words.
 * Loading reads the record and lets VerifyStageSetAs decode it and rule on it; the parameters are
 * then clamped and the clear counts recounted. Saving builds a scrambled, sealed image on a copy,
 * proves it would read back to the same cells, and only then writes it. Per-stage boss kind and
 * parameters come from the loaded set.
 */
#include "zubroll/play/Stage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "platform/msgbox.h"
#include "zubroll/shell/Operations.h"

namespace zubroll {

namespace {

// The six parameter arrays in file order (the check word runs over all of them).
template <class Fn>
void ForEachParamArray(const TStageSet& s, Fn fn) {
  fn(s.BallSpeed);
  fn(s.BallSpeedCap);
  fn(s.MonsterFirstDelay);
  fn(s.MonsterReturnDelay);
  fn(s.MonsterStunTime);
  fn(s.MonsterKind);
}

// Bytes 128..255 count as -128..-1 in the sums and in the range checks.
inline int8_t AsSigned(uint8_t b) { return int8_t(b); }

// A cell code as the layout and the clear count read it. Bytes above 120 have no
// meaning (they occur only in the unchecked plain format) and read as empty.
inline int CellCode(uint8_t b) { return b > kHighestCellCode ? 0 : b; }

}  // namespace

int32_t StageByteSum(const TStageSet& set) {
  // The sums run in unsigned 32-bit arithmetic, so overflow wraps instead of being undefined.
  uint32_t sum = 0;
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols - 1; ++c)
        sum += uint32_t(int32_t(AsSigned(set.Cells[s * kStageCells + r * kStageCols + c])));
  return int32_t(sum);
}

int32_t StageCellCheck(const TStageSet& set) {
  uint32_t sum = 0;
  // Each stored byte is weighted by its own scramble offset.
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols - 1; ++c)
        sum += uint32_t(int32_t(AsSigned(set.Cells[s * kStageCells + r * kStageCols + c])) *
                        ScrambleOffset(s, r, c));
  return int32_t(sum);
}

int32_t StageParamCheck(const TStageSet& set) {
  uint32_t sum = 0;
  ForEachParamArray(set, [&](const int32_t* p) {
    // Entry 32h + j is weighted by ((h + j) * j) mod 4. So j = 3 weighs 1 in the first half and 0
    // in the second, and j = 0 carries no weight.
    for (int h = 0; h < 2; ++h)
      for (int j = 0; j < 32; ++j) sum += uint32_t(p[32 * h + j]) * uint32_t(((h + j) * j) % 4);
  });
  return int32_t(sum);
}

std::string SignedDecimal(int32_t v) { return std::to_string(v); }

int32_t SignatureHash(const std::string& a, const std::string& b) {
  const std::string s = b + a + b;
  uint32_t sum = 0;
  // Hashes b + a + b. Each byte adds itself times (previous byte + 8 times its 1-based position +
  // itself), with the first byte standing as its own predecessor. For example, "AB" gives 65 x 138
  // + 66 x 147 = 18672. Empty input gives 0.
  for (size_t i = 1; i <= s.size(); ++i) {
    const uint32_t cur = uint8_t(s[i - 1]);
    const uint32_t prev = i > 1 ? uint8_t(s[i - 2]) : uint8_t(s[0]);
    sum += cur * (prev + 8u * uint32_t(i) + cur);
  }
  return int32_t(sum);
}

int32_t ShippedSignature(const TStageSet& set) {
  // Ties the signature to the stored check words as well as to the two names.
  return SignatureHash(set.SetName.str() + set.OwnerName.str(),
                       SignedDecimal(set.CellCheck) + SignedDecimal(set.ParamCheck));
}

void ScrambleStageCells(TStageSet& set) {
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols - 1; ++c) {
        uint8_t& b = set.Cells[s * kStageCells + r * kStageCols + c];
        // Adds the offset in 8-bit arithmetic, so values wrap past 255.
        b = uint8_t(b + ScrambleOffset(s, r, c));
      }
}

void SealStageSet(TStageSet& set) {
  // Scrambling comes first because the check words cover the stored bytes, which are what
  // verification sums.
  ScrambleStageCells(set);
  set.ByteSum = StageByteSum(set);
  set.CellCheck = StageCellCheck(set);
  set.ParamCheck = StageParamCheck(set);
}

bool VerifyStageSetAs(TStageSet& set, bool editor_open, int difficulty) {
  // A plain-format set passes with no checks, and its cells are used exactly as stored.
  if (set.Version.str() == kPlainStageVersion) return true;
  bool valid = true;
  auto copy = std::make_unique<TStageSet>(set);
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols - 1; ++c) {
        const int d = ScrambleOffset(s, r, c);
        const int b = AsSigned(set.Cells[s * kStageCells + r * kStageCols + c]);
        uint8_t& out = copy->Cells[s * kStageCells + r * kStageCols + c];
        // A stored 12 at offset 5 decodes to code 7. A byte below its offset, or one decoding
        // above kHighestCellCode, becomes an empty cell and fails the set.
        if (b < d) {
          out = 0;
          valid = false;
        } else if (b - d > kHighestCellCode) {
          out = 0;
          valid = false;
        } else {
          out = uint8_t(b - d);
        }
      }
  // Checked on the stored bytes, before the decoded copy replaces them.
  if (StageCellCheck(set) != set.CellCheck) valid = false;
  if (StageParamCheck(set) != set.ParamCheck) valid = false;
  // The decoded cells replace the set's cells whether or not it passed; the last column is kept as
  // stored.
  std::memcpy(static_cast<void*>(&set), copy.get(), sizeof(TStageSet));
  const int32_t h = ShippedSignature(set);
  // With the editor open, a set that matches its shipped signature fails. At difficulty 0..2 a set
  // must match it, and other difficulties skip the rule.
  if (editor_open) {
    if (set.Signature == h) valid = false;  // the shipped sets cannot be edited
  } else if (difficulty >= 0 && difficulty <= 2) {
    if (set.Signature != h) valid = false;
  }
  return valid;
}

bool VerifyStageSet(TStageSet& set) {
  if (set.Version.str() == kPlainStageVersion) return true;
  const bool editor = GameState == gsEditor;
  // Without a GameRec, difficulty 3 applies, which has no signature rule.
  const int difficulty = GameRec ? GameRec->Difficulty : 3;
  const bool valid = VerifyStageSetAs(set, editor, difficulty);
  if (GameRec) GameRec->StageDataInvalid = !valid;
  return valid;
}

int32_t DefaultBallSpeed(int) { return 512; }
// Stage 10 gets a cap of 1114, a first delay of 500, a return delay of 536 and a stun time of 22;
// later stages reach the floors and the ceiling.
int32_t DefaultBallSpeedCap(int s) { return std::min(1024 + 9 * s, 1280); }
int32_t DefaultMonsterFirstDelay(int s) { return std::max(640 - 14 * s, 256); }
int32_t DefaultMonsterReturnDelay(int s) { return std::max(736 - 20 * s, 112); }
int32_t DefaultMonsterStunTime(int s) { return std::max(28 - 2 * (s / 3), 4); }

void ResetStageSet(TStageSet& set) {
  std::memset(set.Cells, 0, sizeof set.Cells);
  for (int s = 0; s < kStageCount; ++s) {
    // Each stage has two parameter entries, s and 32 + s, and both get the defaults. Names and
    // header words are left alone.
    for (int n : {s, 32 + s}) {
      set.BallSpeed[n] = DefaultBallSpeed(s);
      set.BallSpeedCap[n] = DefaultBallSpeedCap(s);
      set.MonsterFirstDelay[n] = DefaultMonsterFirstDelay(s);
      set.MonsterReturnDelay[n] = DefaultMonsterReturnDelay(s);
      set.MonsterStunTime[n] = DefaultMonsterStunTime(s);
      set.MonsterKind[n] = 0;
    }
    set.ClearCount[s] = 0;
    set.Extra1[s] = set.Extra2[s] = set.Extra3[s] = 0;
  }
}

void ResetStageSet() {
  if (StageSet) ResetStageSet(*StageSet);
}

int32_t StageClearCount(const TStageSet& set, int s) {
  if (s < 0 || s >= kStageCount) return 0;
  const bool hard = set.SetName.str() == "HARD.EGS";
  int32_t n = 0;
  for (int i = 0; i < kStageCells; ++i) {
    const int code = CellCode(set.Cells[s * kStageCells + i]);
    // Plain eggs count 1, GBos 5, BBos 10 and EggKing 20; QBos counts 56 on the hard set and 44
    // otherwise.
    if (code >= kCellFirstEgg && code <= kCellLastPlainEgg) n += 1;
    else if (code == kCellGBos) n += 5;
    else if (code == kCellBBos) n += 10;
    else if (code == kCellQBos) n += hard ? 56 : 44;
    else if (code == kCellEggKing) n += 20;
  }
  return n;
}

void RecountClearCounts(TStageSet& set) {
  for (int s = 0; s < kStageCount; ++s) set.ClearCount[s] = StageClearCount(set, s);
}

int32_t StageClearCount(int s) {
  return StageSet && s >= 0 && s < kStageCount ? StageSet->ClearCount[s] : 0;
}

std::string StageFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // For example, "sets/Hard.egs" gives "Hard.egs".
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

std::string CurrentOwnerName() {
  return SettingRec ? SettingRec->OwnerName.str() : std::string();
}

void ClearField() {
  if (Ops) Ops->ClearFieldActors();
}

bool FailLoad(const char* text) {
  platform::message_box(kStageErrorCaption, text, platform::MsgButtons::Ok, platform::MsgIcon::Error);
  // Resets cells and parameters and clears the field, so nothing half-loaded stays in play; the
  // caller returns this false.
  ResetStageSet(*StageSet);
  ClearField();
  return false;
}

}  // namespace

bool LoadStageSet(const std::string& path) {
  if (!StageSet) return false;
  TStageSet& set = *StageSet;
  const std::string resolved = platform::resolve_path(path);
  if (platform::file_exists(resolved)) {
    // One record from the start of the file; anything after it is not read.
    std::memset(static_cast<void*>(&set), 0, sizeof set);
    size_t got = 0;
    if (std::FILE* f = std::fopen(resolved.c_str(), "rb")) {
      // The record was zeroed just before, so a short read leaves no bytes of the previous set.
      got = std::fread(&set, 1, sizeof set, f);
      std::fclose(f);
    }
    if (got < sizeof set) {
      // No whole record: as a set that fails verification.
      if (GameRec) GameRec->StageDataInvalid = true;
      return FailLoad(kInvalidStageText);
    }
    if (!VerifyStageSet(set)) return FailLoad(kInvalidStageText);
  } else if (StageFileName(path) != kEditSetFileName) {
    return FailLoad(kMissingStageText);
  } else {
    ResetStageSet(set);
    set.Version.set(kStageVersion);
    set.SetName.set("Standard");
    set.OwnerName.set(CurrentOwnerName());
    set.ByteSum = set.CellCheck = set.ParamCheck = set.Reserved3 = set.Signature = 0;
    std::memset(set.Reserved4, 0, sizeof set.Reserved4);
  }
  // Checked as read; from here on only values play can count with.
  for (int32_t* a : {set.BallSpeed, set.BallSpeedCap, set.MonsterFirstDelay, set.MonsterReturnDelay, set.MonsterStunTime})
    for (int i = 0; i < 2 * kStageCount; ++i) a[i] = PlayableStageParam(a[i]);
  RecountClearCounts(set);
  return true;
}

int32_t PlayableStageParam(int32_t v) { return std::clamp<int32_t>(v, 0, kStageParamMax); }

uint8_t SavedCellCode(uint8_t code, int s, int r, int c) {
  // Bytes above 120 (possible only in a plain-format set) mean nothing, and so do the
  // codes 104..120: where the offset would carry such a code past 127 the stored byte
  // would read back negative and fail the check, so they are saved as the empty cell
  // they are in play. Every code that places something (at most 103 + 15) fits.
  if (c >= kStageCols - 1) return code;  // the last column is stored as it is
  if (code > kHighestCellCode || code + ScrambleOffset(s, r, c) > 127) return 0;
  return code;
}

std::string StageSetReadBackError(const TStageSet& image, const TStageSet& set) {
  auto check = std::make_unique<TStageSet>(image);
  // Verified as if no editor were open at difficulty 3, so only the cell decoding and the check
  // words count.
  if (!VerifyStageSetAs(*check, false, 3))  // as the edit set: no signature rule
    return "the file would fail its own check";
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols; ++c) {
        const int at = s * kStageCells + r * kStageCols + c;
        // Every cell, last column included, must read back as SavedCellCode would store it; an
        // empty string means there is no error.
        const uint8_t want = SavedCellCode(set.Cells[at], s, r, c);
        if (check->Cells[at] != want)
          return "stage " + std::to_string(s + 1) + ", row " + std::to_string(r) + ", column " + std::to_string(c) +
                 " would read back as " + std::to_string(check->Cells[at]) + ", not " + std::to_string(want);
      }
  return "";
}

void PrepareStageSetForSave(TStageSet& set, const std::string& file_name, const std::string& owner,
                            int32_t signature) {
  set.Version.set(kStageVersion);
  set.OwnerName.set(owner);
  // Only these three exact file names get a set name; other files keep the name they have.
  if (file_name == "Easy.egs") set.SetName.set("EASY.EGS");
  else if (file_name == "Normal.egs") set.SetName.set("NORMAL.EGS");
  else if (file_name == "Hard.egs") set.SetName.set("HARD.EGS");
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols - 1; ++c) {
        uint8_t& b = set.Cells[s * kStageCells + r * kStageCols + c];
        b = SavedCellCode(b, s, r, c);
      }
  SealStageSet(set);
  // Set after sealing, so no check word covers the signature.
  set.Signature = signature;
}

bool SaveStageSet(const std::string& path) {
  if (!StageSet) return false;
  TStageSet& set = *StageSet;
  // The file image is built on a copy so that the set in memory keeps plain cells.
  auto image = std::make_unique<TStageSet>(set);
  // A saved set gets a random signature below 10000.
  PrepareStageSetForSave(*image, StageFileName(path), CurrentOwnerName(), random(10000));
  // The header words of the saved file are the set's own from now on.
  set.Version = image->Version;
  set.SetName = image->SetName;
  set.OwnerName = image->OwnerName;
  // Nothing is written that the game could not load again: the file as it would be
  // is verified first, and the old file stays when it fails.
  std::string error = StageSetReadBackError(*image, set);
  if (!error.empty()) error = "\"" + platform::resolve_path(path) + "\": " + error;
  if (!error.empty() ||
      !platform::write_file_atomic(platform::resolve_path(path), image.get(), sizeof(TStageSet), &error)) {
    platform::message_box(kStageErrorCaption, "Can't save stage data.\n" + error, platform::MsgButtons::Ok,
                          platform::MsgIcon::Error);
    return false;
  }
  return true;
}

int StageBossKind(const TStageSet& set, int stage) {
  if (stage < 0 || stage >= kStageCount) return kBossNone;
  int kind = kBossNone;
  for (int i = 0; i < kStageCells; ++i) {
    const int code = CellCode(set.Cells[stage * kStageCells + i]);
    // GBos or BBos is taken only while kind is still 0; QBos replaces any kind below 2, and
    // EggKing any kind below 3.
    if (code == kCellGBos && kind == 0) kind = kBossGBos;
    else if (code == kCellBBos && kind == 0) kind = kBossBBos;
    else if (code == kCellQBos && kind < 2) kind = kBossQBos;
    else if (code == kCellEggKing && kind < 3) kind = kBossEggKing;
  }
  return kind;
}

int StageBossKind(int stage) { return StageSet ? StageBossKind(*StageSet, stage) : kBossNone; }

void ApplyStageParameters(int stage) {
  // Skipped for a loaded replay; only the first-half entry of each stage is read.
  if (InputMode == imReplayLoaded || !GameRec || !StageSet || stage < 0 || stage >= kStageCount) return;
  const TStageSet& set = *StageSet;
  GameRec->BallSpeed = set.BallSpeed[stage];
  GameRec->BallSpeedCap = set.BallSpeedCap[stage];
  GameRec->MonsterFirstDelay = set.MonsterFirstDelay[stage];
  GameRec->MonsterReturnDelay = set.MonsterReturnDelay[stage];
  GameRec->MonsterStunTime = set.MonsterStunTime[stage];
}

}  // namespace zubroll
