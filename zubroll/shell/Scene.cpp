#include "zubroll/shell/Scene.h"

#include <algorithm>

#include "platform/files.h"
#include "zubroll/play/Editor.h"
#include "zubroll/play/Field.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/shell/Blind.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Selector.h"
#include "zubroll/shell/Title.h"
#include "zubroll/shell/bgpat.h"
#include "zubroll/shell/gameover.h"
#include "zubroll/shell/settings.h"

namespace zubroll {

const char* const kAttractReplays[8] = {"EASY01.rpy", "HARD07.rpy", "Normal03.rpy", "EASY09.rpy",
                                        "NORMAL14.rpy", "HARD05.rpy", "EASY13.rpy", "EASY16.rpy"};

// ---------------------------------------------------------------------------
// Credit pages

namespace {
constexpr TRGB kRed{255, 0, 0}, kBrightGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};
constexpr int kCreditRight = 376 - 2;  // the right panel, less the outline and a pixel
const TCreditPage kCreditPages[4] = {
    {kRed, 2, {{75, 150, 12, "Design&Programming", false}, {79, 170, 24, "The Zubroll team", true}}},
    {kBrightGreen, 2, {{75, 150, 14, "3D Objects&Animation", false}, {79, 170, 24, "The Zubroll team", true}}},
    {kBlue,
     5,
     {{75, 110, 12, "Special Thanks to...", false},
      {79, 130, 16, "SDL2, Dear ImGui", true},
      {79, 150, 16, "FreeType, cairo", true},
      {79, 170, 16, "libpng, GoogleTest", true},
      {79, 190, 16, "and every player", true}}},
    {kRed, 2, {{80, 140, 16, "Thank you very much", true}, {80, 170, 16, "For playing Zubroll!", true}}},
};
}  // namespace

const TCreditPage* CreditPage(int state) {
  return state >= 8 && state <= 11 ? &kCreditPages[state - 8] : nullptr;
}

void DrawCreditPage(TCanvas& canvas, int state) {
  const TCreditPage* page = CreditPage(state);
  if (!page) return;
  for (int i = 0; i < page->Count; ++i) {
    const TCreditLine& l = page->Lines[i];
    TFontSpec f;
    f.Size = l.Size;
    f.Bold = true;
    // A line too wide for the play field takes a smaller size: it never runs
    // under the right panel (its outline included).
    f.Size = canvas.FittingSize(l.Text, f, kCreditRight - l.X, 8);
    // The pages stand over whatever background the last stage had (a dark boss
    // background, a red one): every line is ringed by the outline that stands
    // out around its colour.
    if (l.Shadowed) {
      // The ring first, then the black shadow over its lower right, then the colour.
      f.Colour = ContrastOutline(page->Colour);
      canvas.TextOutOutlined(l.X - 1, l.Y - 1, l.Text, f, f.Colour);
      f.Colour = kBlack;
      canvas.TextOut(l.X, l.Y, l.Text, f);
      f.Colour = page->Colour;
      canvas.TextOut(l.X - 1, l.Y - 1, l.Text, f);
    } else {
      f.Colour = kBlack;
      canvas.TextOutOutlined(l.X, l.Y, l.Text, f, ContrastOutline(kBlack));
    }
  }
}

// ---------------------------------------------------------------------------
// Game over

// The play step runs ResetStagePlay after it.
void GameOverBegins(TMainZubForm& form) {
  SaveReplay(form);
  BgmStop(form);
  if (GameRec->ReplayState != rsNone) {
    GameState = gsRunEnded;
  } else {
    form.PlaySound("GameOver", 200, false);
    GameState = gsGameOverLetters;
    SceneStep = 100;
    CreateGameOverLetters(form);
  }
  form.ReleaseCursorClip();
}

// ---------------------------------------------------------------------------
// The scene step

namespace {

void RestartTitleSequence(TMainZubForm& form) {
  SceneStep = 0;
  SceneTimer = 0;
  RemoveTitleActors(form);
  CreateTitleActors(form);
}

// State 31.
void TitleStep(TMainZubForm& form) {
  TGameRec& g = *GameRec;
  TDirectDrawSurface* surface = &form.DXDraw.Surface;
  switch (SceneStep) {
    case 0:
      ++SceneTimer;
      if (!BlindActive && g.ReplayState != rsNone) {
        g.ReplayState = rsNone;
        BgmTitle(form);  // the attract replay was silent
      }
      if (SceneTimer > 240) {
        SceneStep = 1;
        SceneTimer = 0;
        BeginTitleTables(form);
      }
      break;
    case 1:
    case 2:
    case 3: {
      ++SceneTimer;
      const int table = SceneStep - 1;
      const int first = SceneStep == 1 ? 25 : 5;  // the first table waits for the logo to move up
      if (SceneTimer >= first && SceneTimer <= 199) DrawHighScoreTable(surface, table);
      if (SceneTimer > 200) {
        SceneTimer = 0;
        ++SceneStep;
        if (SceneStep <= 3) SetTitleTable(form, SceneStep - 1);
      }
      break;
    }
    case 4: {
      g.ReplayState = rsAttract;
      const int i = std::clamp(g.AttractIndex, 0, 7);
      const std::string path = platform::resolve_path(FindInFolder(g.ReplayFolder, kAttractReplays[i]));
      if (platform::file_exists(path)) {
        g.AttractIndex = (i + 1) % 8;
        if (LoadReplay(form, path)) break;
      }
      // No replay to show: the title begins again.
      RestartTitleSequence(form);
      break;
    }
    default:
      break;
  }
}

// State 42: the run is over; continue data, back to the title, high score entry.
void AfterGame(TMainZubForm& form) {
  TGameRec& g = *GameRec;
  const int d = g.Difficulty;
  if (d >= 0 && d < 5) {
    g.LastStage[d] = StageNo;
    g.BestStage[d] = std::max(g.BestStage[d], StageNo);
    g.ContinueAvailable = true;
    g.ContinueDifficulty = d;
    const int last = LastStageOf(d);
    g.ContinueStage = StageNo;
    if (g.ContinueStage > last) {
      g.ContinueStage = last;
      g.LastStage[d] = std::min(g.LastStage[d], last);
    }
    g.ContinueSetPath = g.StageSetPath;
  }
  FieldReset = false;
  GameState = gsTitleBegins;
  SceneTimer = 0;
  TitleLocked = true;
  StartBlind(form, 0);
  form.UpdateMenus();
  HighScoreCheck(form);
}

// State 70: every run is left for the about screen.
void EnterAbout(TMainZubForm& form) {
  TGameRec& g = *GameRec;
  ResetStagePlay();
  RemoveTitleActors(form);
  RemoveTitleAndSelectionButtons(form);
  ClearFieldActors();
  CancelBlind(form);  // strips frozen over the about page would never leave
  SceneTimer = 0;
  FieldReset = true;
  form.SetPaused(false);
  StopRecording();
  InputMode = imFree;
  ReplayFrame = 0;
  TitleLocked = false;
  g.ReplayState = rsNone;
  BgmStop(form);
  GameState = gsAboutFirst;
  SceneStep = 0;
  new TAboutSprite(&form.DXSpriteEngine);
  new THand4Sprite(&form.DXSpriteEngine);
  SetBackgroundPattern(form, 9);
  form.PlaySound("FaceMi", 200, false);
}

}  // namespace

void RunSceneStep(TMainZubForm& form) {
  if (!GameRec) return;
  TGameRec& g = *GameRec;
  // Paused, the actors stand still and the run's states wait with them: a miss or a
  // cleared stage lasts only a frame or two, and a mole that never saw it would not
  // walk out, leaving the run waiting for a serve that never comes. The credit
  // pages are still drawn over the standing ending.
  if (GameState < gsEditorOpens && Paused) {
    if (CreditPage(GameState)) {
      TCanvas canvas = form.DXDraw.Canvas();
      DrawCreditPage(canvas, GameState);
    }
    return;
  }
  switch (GameState) {
    case gsRunBegins:
      GameState = gsStageStarts;
      SceneStep = 2;
      break;
    case gsStageStarts:
      if (SceneStep == 2) {
        FieldReset = true;
        if (InputMode != imReplayLoaded) ApplyStageParameters(StageNo);
      } else if (SceneStep == 1) {
        FieldReset = false;
        TitleLocked = true;
        StartBlind(form, StageNo);
        g.EggsLeft = StageClearCount(StageNo);
        g.ChicksAlive = 0;
        g.BlastsAlive = 0;
      } else if (SceneStep == 0) {
        GameState = gsServe;
        new TZubZubSprite(&form.DXSpriteEngine);
      }
      --SceneStep;
      break;
    case gsPlaying:
    case gsStageCleared:
    case gsGameOver:
    case gsGameOverLetters:
      // The stage rules, the stage change and game over (GameOverBegins above).
      PlayStateStep();
      break;
    case gsMiss:
      GameState = gsMissWait;
      break;
    case gsCredit1:
    case gsCredit2:
    case gsCredit3:
    case gsCredit4: {
      TCanvas canvas = form.DXDraw.Canvas();
      DrawCreditPage(canvas, GameState);
      break;
    }
    case gsEditorOpens:
      SceneTimer = 0;
      SceneStep = 1;
      BgmStop(form);
      GameState = gsEditor;
      break;
    case gsEditor:
      if (SceneStep == 1) {
        OpenEditor();
        SceneStep = 0;
      }
      break;
    case gsTitleBegins:
      SceneStep = 0;
      SceneTimer = 0;
      GameState = gsTitle;
      form.ShowCursor();
      FieldReset = false;
      BgmTitle(form);
      break;
    case gsTitle:
      TitleStep(form);
      break;
    case gsStageSelect:
      DrawSelectedStageNumber(form);
      break;
    case gsRunEnded:
      FieldReset = false;
      GameState = gsAfterGame;
      SceneTimer = 0;
      g.Lives = 3;
      ShowLives();  // the panel shows the lives the title offers, not the run's last
      form.UpdateMenus();
      break;
    case gsBackToTitle:
      SceneTimer = 0;
      BgmStop(form);
      GameState = gsTitleBegins;
      FieldReset = true;
      g.Lives = 3;
      TitleLocked = false;
      g.ReplayState = rsNone;
      ResetStagePlay();
      RemoveTitleActors(form);
      RemoveTitleAndSelectionButtons(form);  // never two sets of buttons
      CreateTitleActors(form);
      CreateTitleButtons(form);
      SetBackgroundPattern(form, 0);  // the title's own background, as at start
      ShowLives();
      ShowStageTally(StageNo);
      form.UpdateMenus();
      form.ShowCursor();
      break;
    case gsAfterGame:
      AfterGame(form);
      break;
    case gsEndingDone:
      SaveReplay(form);
      BgmStop(form);
      form.ReleaseCursorClip();
      GameState = gsRunEnded;
      ++StageNo;
      ResetStagePlay();
      break;
    case gsAboutBegins:
      EnterAbout(form);
      break;
    case gsAboutFirst: {
      if (LeftButton) {
        form.PlaySound("FaceSo", 200, false);
        GameState = gsAboutSecond;
        LeftButton = false;
      }
      TFontSpec f;
      f.Size = 9;
      f.Bold = true;
      f.Colour = TRGB{0, 0, 0};
      form.DXDraw.Canvas().TextOut(250, 122, kVersionText, f);
      break;
    }
    case gsAboutSecond:
      if (LeftButton) {
        form.PlaySound("FaceDo", 200, false);
        GameState = gsBackToTitle;
        LeftButton = false;
        SetBackgroundPattern(form, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace zubroll
