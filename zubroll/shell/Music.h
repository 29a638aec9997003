// Background music: the looping music item ("BgmFolder"), its file per stage kind
// (ZRSound/ZRBGM1.WAV for normal stages and the title, ZRBGM2..5 for the four boss
// kinds), its volume, fades behind the stage-change blind and its speed following
// the balls in play.
//
// Every operation does nothing without a music item holding a wave or while the
// sound could not be set up; BgmPlay, BgmFadeIn, BgmFadeOut, BgmMute,
// BgmRestoreVolume and BgmReload also do nothing while "BG&M" is unchecked.
#pragma once
#include <string>

#include "zubroll/sprite/sprite.h"

namespace zubroll {

class TMainZubForm;

void BgmSetup(TMainZubForm& form);
void BgmPlay(TMainZubForm& form);
void BgmStop(TMainZubForm& form);
void BgmFadeIn(TMainZubForm& form);   // +70, not above 0 nor above BgmVolume
void BgmFadeOut(TMainZubForm& form);  // -70, not below -10000
void BgmMute(TMainZubForm& form);
void BgmRestoreVolume(TMainZubForm& form);
void BgmUnload(TMainZubForm& form);
// Reads BgmPath again and starts it 3000 below BgmVolume.
void BgmReload(TMainZubForm& form);
void SelectBgm(int n);  // BgmPath := ZRSound/ZRBGM<n + 1>.WAV, n = 0 .. 4
// Playback frequency from BallsInPlay: BgmRate, plus BgmRateStep per ball above one.
void BgmSetSpeed(TMainZubForm& form);
// What is heard of the music: its volume and playback frequency while it plays;
// -10000 and 0 while it is stopped, unloaded, switched off or missing.
int BgmCurrentVolume(TMainZubForm& form);
int BgmCurrentFrequency(TMainZubForm& form);

// The title and the stage selection opened from it play the title's music.
bool BgmTitleScene();  // GameState 21, 30 or 31
// Starts ZRSound/ZRBGM1.WAV from its beginning at the music volume, unless it
// already plays (a stage selection going back to the title keeps it going).
// Nothing while an attract replay is shown or "BG&M" is unchecked.
void BgmTitle(TMainZubForm& form);

// A blind towards `stage` starts: a stage of another music kind gets a fader
// (only while a run is being played, GameState <= gsEditorOpens).
void ChooseBlindMusic(TMainZubForm& form, int stage);
// The blind has closed over the field: the faders switch to the new music.
void BgmBlindClosed();

// Fades the music out behind the blind, unloads it, loads the target's music and
// fades that in from 3000 below the music volume.
class TBGMFaderSprite : public TImageSprite {
 public:
  TBGMFaderSprite(TSpriteEngine* e, int target);
  int Target;
  int Level = 0;          // fade steps taken
  int Delay = 0;          // the switch-over countdown (second phase) while above 0
  bool FadingIn = false;
  bool BlindClosed = false;
  void DoMove(int MoveCount) override;
};

// The ending's fade: 59 frames of fading out, then the music stops.
class TBGMFadeOnlySprite : public TImageSprite {
 public:
  explicit TBGMFadeOnlySprite(TSpriteEngine* e);
  int Frames = 0;
  void DoMove(int MoveCount) override;
};

}  // namespace zubroll
