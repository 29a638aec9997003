/*
 * Defines the game's globals and the helpers that create and free them. The game record is
 * allocated on its own. The five shared file records are allocated zeroed as a group, so they are
 * either all present or all null. ResetGameGlobals must keep the start values written on the
 * definitions below. Every random number comes from one linear congruential generator whose state
 * is RandSeed.
 */
#include "zubroll/shell/gamestate.h"
#include "zubroll/shell/Operations.h"

#include <new>

#include "zubroll/shell/Lkuptabl.h"

namespace zubroll {

TOperations* Ops = nullptr;

TGameRec* GameRec = nullptr;
TSettingsRec* SettingRec = nullptr;
TRunRecoveryRec* RecoveryRec = nullptr;
TStageSet* StageSet = nullptr;
TReplayRec* ReplayRec = nullptr;
THighScoreRec* HiScoreRec = nullptr;

int GameState = 30, SceneStep = 0, SceneTimer = 0, StageNo = 0, InputMode = 0, ReplayFrame = 0;
bool LeftButton = false, RightButton = false, FieldReset = false, TitleLocked = false,
     BlindActive = false, SecretUnlocked = false;
bool Paused = false;
bool BgmAvailable = false, BgmPlaying = false;
int BgmRate = 0, BgmRateStep = 0;
int SfxVolume = 0, BgmVolume = 0;
int Score = 0, ShownScore = -1, NextExtraLife = 100000;
int FramePeriod = 33;
uint32_t LastFrameTime = 0, FrameTime = 33;
int FpsAverage = 30;
bool ScreenSaverWasActive = false;
std::string PauseTitleText = "[Pause]";
uint32_t RandSeed = 0;
int ChickLampCount = 0, RoulettePending = 0, RouletteTimer = 0, RouletteSlot = 0, RouletteFlash = 0;
int ExtraLetters = 0, CoinRainTime = 0, BigTime = 0;
bool SlowTrigger = false, HyperTrigger = false;
TBonusState RouletteSnapshot, SavedBonusState;
bool RouletteRestore = false;
int SingleNoteStep = 0, MultiNoteStep = 0, HardNoteStep = 0;
int SwingAnchorX = 0, SwingAnchorY = 0, FlashCooldown = 0;
bool OhNoSaid = false, BallLaunched = false;
int BlindSpeed = 0;
int SelectStageNo = 0, SecretPresses = 0;

// Each assignment here has to match the initializer of the same global above; a global added there
// but not here keeps its last value across a reset.
void ResetGameGlobals() {
  GameState = 30;
  SceneStep = SceneTimer = StageNo = InputMode = ReplayFrame = 0;
  LeftButton = RightButton = FieldReset = TitleLocked = BlindActive = SecretUnlocked = false;
  Paused = false;
  BgmAvailable = BgmPlaying = false;
  BgmRate = BgmRateStep = 0;
  SfxVolume = BgmVolume = 0;
  Score = 0;
  ShownScore = -1;
  NextExtraLife = 100000;
  FramePeriod = 33;
  LastFrameTime = 0;
  FrameTime = 33;
  FpsAverage = 30;
  ScreenSaverWasActive = false;
  PauseTitleText = "[Pause]";
  RandSeed = 0;
  ChickLampCount = RoulettePending = RouletteTimer = RouletteSlot = RouletteFlash = 0;
  ExtraLetters = CoinRainTime = BigTime = 0;
  SlowTrigger = HyperTrigger = false;
  RouletteSnapshot = SavedBonusState = TBonusState{};
  RouletteRestore = false;
  SingleNoteStep = MultiNoteStep = HardNoteStep = 0;
  SwingAnchorX = SwingAnchorY = FlashCooldown = 0;
  OhNoSaid = BallLaunched = false;
  BlindSpeed = 0;
  SelectStageNo = SecretPresses = 0;
}

bool AllocateGameRec() {
  // Any earlier record is freed first, so a second call replaces it instead of leaking it; when
  // allocation fails GameRec stays null.
  FreeGameRec();
  GameRec = new (std::nothrow) TGameRec();
  return GameRec != nullptr;
}

void FreeGameRec() {
  delete GameRec;
  GameRec = nullptr;
}

namespace {
// Allocates without throwing and zero-fills every byte, padding and reserved areas included, so a
// record written out byte for byte holds no leftover values.
template <class T>
T* zeroed() {
  T* p = new (std::nothrow) T;
  if (p) std::memset(static_cast<void*>(p), 0, sizeof(T));
  return p;
}
}  // namespace

bool AllocateSharedBlocks() {
  FreeSharedBlocks();
  SettingRec = zeroed<TSettingsRec>();
  RecoveryRec = zeroed<TRunRecoveryRec>();
  StageSet = zeroed<TStageSet>();
  ReplayRec = zeroed<TReplayRec>();
  HiScoreRec = zeroed<THighScoreRec>();
  if (SettingRec && RecoveryRec && StageSet && ReplayRec && HiScoreRec) return true;
  // A partial success frees the blocks that were obtained, so callers see all five pointers set or
  // all five null.
  FreeSharedBlocks();
  return false;
}

void FreeSharedBlocks() {
  delete ReplayRec;
  ReplayRec = nullptr;
  delete HiScoreRec;
  HiScoreRec = nullptr;
  delete SettingRec;
  SettingRec = nullptr;
  delete RecoveryRec;
  RecoveryRec = nullptr;
  delete StageSet;
  StageSet = nullptr;
}

int random(int n) {
  // The seed wraps modulo 2^32. The high 32 bits of seed times n then scale it into 0 .. n - 1: an
  // updated seed of 0x80000000 with n of 10 gives 5, and n of 0 gives 0.
  RandSeed = RandSeed * 134775813u + 1u;
  return int(uint32_t((uint64_t(RandSeed) * uint64_t(uint32_t(n))) >> 32));
}

void RandomizeFrom(uint32_t ms_of_day) { RandSeed = ms_of_day; }

void FillStarTable(TGameRec& rec, const TLookupTable& table) {
  for (int r = 0; r < 40; ++r)
    for (int a = 0; a < 360; ++a) {
      // Row r holds the lookup table's sine and cosine columns scaled by r, for radii 0 to 39 and
      // angle indexes 0 to 359.
      rec.StarTableSin[r][a] = r * table.SinTable[a];
      rec.StarTableCos[r][a] = r * table.CosTable[a];
    }
}

void FillEggFallTable(TGameRec& rec) {
  // Fills a parabola: indexes 0 and 8 give 0, index 4 gives the lowest value, -16000, and index 50
  // gives 2100000.
  for (int i = 0; i <= 50; ++i) rec.EggFallTable[i] = 1000 * i * i - 8000 * i;
}

}  // namespace zubroll
