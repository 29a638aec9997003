/*
 * Fills the play host with callbacks that reach the main form, so that play code gets sound,
 * button, paddle, stage and replay operations through the host rather than the form; the other
 * functions refresh the status panel or forward per-frame score and roulette steps.
 * PrepareFieldTables must run before play code calls through PlayHost.
 */
#include "zubroll/play/hooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"
#include "zubroll/shell/Main.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Field.h"
#include "zubroll/play/Guide.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/shell/Hiscore.h"

namespace zubroll {

// The scene machine (zubroll/shell/Scene.*, Title.*, Blind.*, Selector.*, bgpat.*,
// gameover.*, Hidilg.*), the stage sets (zubroll/play/Stage.*) and the high scores
// (zubroll/shell/Hiscore.*) live in their own units.


// ---------------------------------------------------------------------------
// Play field and score panel

void PrepareFieldTables(TMainZubForm& form) {
  FillStarTable(*GameRec, form.LTable);
  FillEggFallTable(*GameRec);
  TPlayHost& h = PlayHost;
  h.Engine = &form.DXSpriteEngine;
  h.Images = &form.DXImageList;
  h.LTable = &form.LTable;
  // Every lambda captures the form by reference, so the host's callbacks hold only while that form
  // lives.
  h.PlaySound = [&form](const std::string& n, int x, bool w) { form.PlaySound(n, x, w); };
  h.ButtonPressed = [&form] { return form.ButtonPressed(); };
  h.SetCursorToPaddle = [&form](int x, int y) { form.SetCursorToPaddle(x, y); };
  h.PaddleX = [&form] { return form.PaddleX; };
  h.PaddleY = [&form] { return form.PaddleY; };
  // ApplyStageParameters and ResetStagePlay need no form, so these lambdas capture nothing.
  h.ApplyStageParameters = [](int s) { ApplyStageParameters(s); };
  h.SaveReplay = [&form] { SaveReplay(form); };
  h.ResetStagePlay = [] { ResetStagePlay(); };
}
void PrepareItemState() {
  CreateStatusPanel();
  ShowExtraLetters(ExtraLetters);
  ShowChickLamps(ChickLampCount);
}
void RefreshLivesDisplay() { ShowLives(); }
void RefreshStageDisplay() { ShowStageTally(StageNo); }
void RefreshScoreDisplay() { ShowScoreDigits(Score); }
// The form is unused; the unqualified call resolves to the parameterless overload.
void ScoreStep(TMainZubForm&) { ScoreStep(); }
void RouletteStep(TMainZubForm&) { RouletteStep(); }

}  // namespace zubroll
