// The egg game's records, allocated once, with the program folder in fuzz::folder().
#pragma once
#include "fuzz_common.h"
#include "zubroll/shell/gamestate.h"

namespace fuzz {

inline void zubroll_env() {
  static bool ready = false;
  if (!ready) {
    quiet_boxes();
    zubroll::ResetGameGlobals();
    if (!zubroll::AllocateGameRec() || !zubroll::AllocateSharedBlocks()) __builtin_trap();
    ready = true;
  }
  zubroll::GameRec->ExePath = folder() + "zubroll";
}

}  // namespace fuzz
