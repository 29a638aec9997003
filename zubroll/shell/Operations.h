// The named operations: everything a play unit asks of the shell (sounds, the
// serve button, the pointer, the replay recorder, the music, the blind, game
// over, run recovery), and the operations of the units that join the field
// later (monsters, bosses, the ending, the stage editor). The main form
// implements every member and installs it in TMainZubForm::WireGame, the one
// place where shell and play are connected.
#pragma once
#include <string>

#include "zubroll/shell/Lkuptabl.h"

namespace zubroll {

class TSpriteEngine;
class TDXImageList;
class TSprite;
class TDevadivSprite;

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

  // Stage sets: the stage's five parameters into the game record; the field
  // emptied after a failed load.
  virtual void ApplyStageParameters(int stage) = 0;
  virtual void ClearFieldActors() = 0;

  // Replays and music.
  virtual void StartRecording() = 0;
  virtual void SaveReplay() = 0;
  virtual void BgmSetSpeed() = 0;  // after every change of BallsInPlay
  virtual void ChooseBlindMusic(int stage) = 0;  // a blind towards `stage` starts
  virtual void BlindClosed() = 0;                // the blind covers the field

  // The scene flow.
  virtual void StartBlind(int stage) = 0;  // the stage-change blind
  virtual void GameOverBegins() = 0;       // save the replay, stop the music, letters
  virtual void WriteRunRecovery() = 0;     // stage cleared

  // Monsters, bosses, the ending and the stage editor.
  virtual void SpawnMonster(int stage) = 0;
  virtual void DismissMonsters() = 0;               // every monster leaves (stage cleared)
  virtual void CreateBoss(int code, int x, int y) = 0;  // boss cells 10..13
  // The ball met a boss part (groups 70, 71, 80, 81, 90, 91, 100, 101, 104).
  virtual void BallHitsBoss(TDevadivSprite* ball, TSprite* part) = 0;
  virtual void MoleLostBall() = 0;                  // an awake EggKing laughs
  virtual void StartEnding(int difficulty) = 0;
  virtual void FadeMusicOut() = 0;  // the ending: the music fades, then stops
  // The mole reached the ending spot: an "EndBack" sprite takes its place.
  virtual void CreateEndBack(int x, int y) = 0;
  virtual void OpenEditor() = 0;                    // state 16, once
  virtual void EditorCopyStage() = 0;
  virtual void EditorPasteStage() = 0;
  virtual void EditorLeave() = 0;  // the Escape key in the editor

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
