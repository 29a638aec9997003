// The scene machine: the step that runs once per frame after the draw (every
// GameState and its moves), the title sequence, the credit pages, the state
// after a game, and the scene operations the form and the play units call.
#pragma once
#include <string>

#include "zubroll/shell/Music.h"
#include "zubroll/shell/Replay.h"
#include "zubroll/sprite/sprite.h"

namespace zubroll {

class TMainZubForm;

// One step per frame after the draw, before the flip.
void RunSceneStep(TMainZubForm& form);
// State 40: the replay saved, the music stopped, the game-over letters (or the
// end of a replay).
void GameOverBegins(TMainZubForm& form);

// The scene units (Title, Blind, Selector, bgpat, Hidilg).
// InitGameStaff: background pattern, right and bottom panels, guide (before the pause hand).
void CreateBackgroundActors(TMainZubForm& form);
// InitGameStaff: title logo and big egg (after the pause hand), then the title buttons.
void CreateTitleActors(TMainZubForm& form);
void CreateTitleButtons(TMainZubForm& form);
void RemoveTitleActors(TMainZubForm& form);
void RemoveTitleAndSelectionButtons(TMainZubForm& form);
void CancelBlind(TMainZubForm& form);
void OpenStageSelection(TMainZubForm& form);
void SetBackgroundPattern(TMainZubForm& form, int n);
// The high score check after a run, with the name entry.
void HighScoreCheck(TMainZubForm& form);

// The attract replay files of the title, by AttractIndex.
extern const char* const kAttractReplays[8];

// One line of a credit page.
struct TCreditLine {
  int X, Y, Size;
  const char* Text;
  bool Shadowed;  // black at (X, Y) and the page colour at (X - 1, Y - 1); else black only
};
struct TCreditPage {
  TRGB Colour;
  int Count;
  TCreditLine Lines[6];
};
// The page of states 8 .. 11 (nullptr for other states).
const TCreditPage* CreditPage(int state);
void DrawCreditPage(TCanvas& canvas, int state);

// The version text of the about screen's first page.
constexpr const char* kVersionText = "V1.0.8E";

// Every live top-level actor of class T in the engine.
template <class T>
int CountActors(TSpriteEngine& e) {
  int n = 0;
  for (int i = 0; i < e.Count(); ++i)
    if (auto* s = dynamic_cast<T*>(e.Items(i)))
      if (!s->Deaded()) ++n;
  return n;
}
template <class T>
T* FindActor(TSpriteEngine& e) {
  for (int i = 0; i < e.Count(); ++i)
    if (auto* s = dynamic_cast<T*>(e.Items(i)))
      if (!s->Deaded()) return s;
  return nullptr;
}
template <class T>
void KillActors(TSpriteEngine& e) {
  for (int i = 0; i < e.Count(); ++i)
    if (auto* s = dynamic_cast<T*>(e.Items(i))) s->Dead();
}

}  // namespace zubroll
