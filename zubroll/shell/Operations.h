// The named operations: what a play unit asks of the shell (sounds, the serve
// button, the pointer, the replay recorder, the music, the blind, game over,
// run recovery, the main form's commands and dialogs the stage editor uses).
// Play units call one another directly; the shell calls play directly. The main
// form implements every member and installs it in TMainZubForm::WireGame, the
// one place where shell and play are connected. Ops is null outside the form's
// lifetime (the stage tool, the fuzzers, tests without a form): every caller
// checks it.
#pragma once
#include <string>

#include "zubroll/shell/Lkuptabl.h"

namespace zubroll {

class TSpriteEngine;
class TDXImageList;

class TOperations {
 public:
  virtual ~TOperations() = default;

  // The form's components the actors live in.
  TSpriteEngine* Engine = nullptr;
  TDXImageList* Images = nullptr;
  const TLookupTable* LTable = nullptr;

  // The main form.
  virtual void PlaySound(const std::string& name, int x, bool wait) = 0;
  virtual bool ButtonPressed() = 0;  // the serve button, recorded into replays
  virtual void SetCursorToPaddle(int x, int y) = 0;
  virtual int PaddleX() const = 0;   // the pointer as the game sees it
  virtual int PaddleY() const = 0;

  // The field emptied after a failed stage-set load. The stage unit is also
  // linked without the field (the stage tool, the fuzzers), so it cannot call
  // the field itself.
  virtual void ClearFieldActors() = 0;

  // Replays and music.
  virtual void StartRecording() = 0;
  virtual void SaveReplay() = 0;
  virtual void BgmSetSpeed() = 0;   // after every change of BallsInPlay
  virtual void FadeMusicOut() = 0;  // the ending: the music fades, then stops

  // The scene flow.
  virtual void StartBlind(int stage) = 0;  // the stage-change blind
  virtual void GameOverBegins() = 0;       // save the replay, stop the music, letters
  virtual void WriteRunRecovery() = 0;     // stage cleared

  // The main form's commands the stage editor uses.
  virtual void UpdateMenus() = 0;
  virtual void CloseMainWindow() = 0;  // ends the program
  virtual void BeginTestGame() = 0;    // the run reset, then a game of the set at StageSetPath
  // The stage-file dialog ("Select Stage File" or "Save Stage File") shown with the
  // frame drivers stopped; true with `path` set when a file was chosen.
  virtual bool RunStageFileDialog(bool save, std::string& path) = 0;
};

// The operations in force: the main form's from its construction to its
// destruction (null outside).
extern TOperations* Ops;

}  // namespace zubroll
