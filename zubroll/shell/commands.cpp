// The main form's user commands: keys, mouse buttons on the surface, pause and
// its caption, focus changes, the advanced options and the other menu commands.
#include <algorithm>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "zubroll/play/Editor.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/OpenRepDlgs.h"
#include "zubroll/shell/Volchg.h"
#include "zubroll/shell/fps.h"
#include "zubroll/shell/texts.h"

namespace zubroll {

using platform::Key;

void TMainZubForm::FormKeyDown(Key key, bool shift, bool ctrl, bool alt) {
  (void)shift;
  (void)ctrl;
  // Keys are ignored until GameRec exists.
  if (!GameRec) return;
  if (key == Key::Escape || key == Key::Q) {
    // Escape and Q quit to the title only while playing, serving or waiting after a miss.
    if (GameState == gsPlaying || GameState == gsServe || GameState == gsMissWait) QuitToTitle();
    // Escape also leaves the stage editor, saving the set as its door button does.
    else if (key == Key::Escape && GameState == gsEditor) EditorLeave();
    return;
  }
  if (key == Key::P) {
    // Pause is refused in the editor states and during the attract replay; pausing stops the music
    // and frees and shows the cursor, resuming does the reverse.
    if (GameState < gsEditorOpens && GameRec->ReplayState != rsAttract) {
      SetPaused(!Paused);
      SetupPauseTitle();
      if (Paused) {
        BgmStop(*this);
        ShowCursor();
        ReleaseCursorClip();
      } else {
        BgmPlay(*this);
        HideCursor();
        ClipCursorToSurface();
      }
    }
    return;
  }
  // S with Alt held is left alone; S and M act only while their menu items are enabled.
  if (key == Key::S && !alt) {
    if (Menu.SFXOptionItem->enabled) SFXOptionItemClick();
    return;
  }
  if (key == Key::M) {
    if (Menu.BGMOptionItem->enabled) BGMOptionItemClick();
    return;
  }
  if (key == Key::C) {
    if (GameState == gsEditor) EditorCopyStage();
    return;
  }
  if (key == Key::V) {
    if (GameState == gsEditor) EditorPasteStage();
    return;
  }
  // Alt+Enter toggles the full-screen item and applies the new mode.
  if ((key == Key::Return || key == Key::KPEnter) && alt) {
    Menu.MaxScreenItem->checked = !Menu.MaxScreenItem->checked;
    ChangeScreenMode();
  }
}

void TMainZubForm::DXDrawMouseDown(uint8_t button, int X, int Y) {
  if (!GameRec) return;
  // Each press records which button it was and clears the other flag.
  LeftButton = button == platform::MouseLeft;
  RightButton = button == platform::MouseRight;
  if (GameState == gsTitle) {
    // On the title, a click inside x 391 .. 499, y 261 .. 389 opens the editor unless a blind
    // runs; any other click at step 0 of an unlocked title sets SceneTimer to 300.
    if (X > 390 && X < 500 && Y > 260 && Y < 390) {
      if (!BlindActive) {
        GameState = gsEditorOpens;
        UpdateMenus();
      }
    } else if (SceneStep == 0 && !TitleLocked) {
      SceneTimer = 300;
    }
  }
  // Any click during the attract replay, in states below the about screen, ends the replay and
  // returns to the title with input free and the replay frame reset.
  if (GameRec->ReplayState == rsAttract && GameState < gsAboutBegins) {
    GameState = gsBackToTitle;
    SetPaused(false);
    InputMode = imFree;
    ReplayFrame = 0;
    GameRec->ReplayState = rsNone;
    ReleaseCursorClip();
    RestoreAfterReplay(*this, true);
  }
  // A click while paused resumes play.
  if (Paused) ResumeFromPause();
}

void TMainZubForm::ResumeFromPause() {
  SetPaused(false);
  SetupPauseTitle();
  BgmPlay(*this);
  HideCursor();
  ClipCursorToSurface();
}

void TMainZubForm::DXDrawMouseUp() {
  LeftButton = false;
  RightButton = false;
}

void TMainZubForm::SetupPauseTitle() {
  platform::display_set_title(Paused ? AppTitle + " " + PauseTitleText : AppTitle);
}

void TMainZubForm::SetPaused(bool paused) {
  Paused = paused;
  Menu.PauseItem->checked = paused;
}

void TMainZubForm::PauseItemClick() {
  SetPaused(!Paused);
  if (Paused) {
    ReleaseCursorClip();
  } else {
    BgmPlay(*this);
    ClipCursorToSurface();
  }
}

void TMainZubForm::DXTimerActivate() {
  if (!GameRec) return;
  if (Paused) {
    platform::display_set_title(AppTitle + " " + PauseTitleText);
    BgmStop(*this);
  } else {
    platform::display_set_title(AppTitle);
    // On regaining focus the game music resumes in play states, or the title music in title
    // scenes; the cursor is hidden and clipped only up to gsMissWait and when not paused.
    if (GameState > 0 && GameState < gsCredit1) BgmPlay(*this);
    else if (BgmTitleScene()) BgmTitle(*this);
  }
  DXDraw.SurfaceCursorNone = true;
  // With the no-timer option on, the idle loop must drive frames again.
  if (Menu.NoTimerItem->checked) IdleLoopActive = true;
  if (GameState <= gsMissWait && !Paused) {
    HideCursor();
    ClipCursorToSurface();
  }
}

void TMainZubForm::DXTimerDeactivate() {
  if (!GameRec) return;
  // Losing focus shows the pause text in the title, frees the cursor, stops the idle loop and the
  // music, without setting Paused.
  platform::display_set_title(AppTitle + " " + PauseTitleText);
  DXDraw.SurfaceCursorNone = false;
  ShowCursor();
  ReleaseCursorClip();
  IdleLoopActive = false;
  BgmStop(*this);
}

void TMainZubForm::SFXOptionItemClick() { Menu.SFXOptionItem->checked = !Menu.SFXOptionItem->checked; }

void TMainZubForm::BGMOptionItemClick() {
  Menu.BGMOptionItem->checked = !Menu.BGMOptionItem->checked;
  // Below the editor states, turning music on reloads it and restores its volume; in title scenes
  // it switches the title music on or off.
  if (GameState < gsEditorOpens) {
    if (Menu.BGMOptionItem->checked) {
      BgmUnload(*this);
      BgmReload(*this);
      BgmRestoreVolume(*this);
    } else {
      BgmStop(*this);
    }
  } else if (BgmTitleScene()) {
    if (Menu.BGMOptionItem->checked)
      BgmTitle(*this);
    else
      BgmStop(*this);
  }
}

void TMainZubForm::SoundVolumeClick() {
  // Read before anything stops the music, so playback can be restored after the dialog.
  const bool was_playing = BgmPlaying;
  StopFrameDrivers();
  DXSound.Options |= soStickyFocus;
  // Reload then stop leaves the dialog a loaded, silent music item; FormShow starts it if needed.
  BgmReload(*this);
  BgmStop(*this);
  ShowVolumeDialog(*this);
  RestoreFrameDriver();
  if (BgmItem) {
    BgmStop(*this);
    if (was_playing) BgmPlay(*this);
  }
}

void TMainZubForm::RecReplayItemClick() { Menu.RecReplayItem->checked = !Menu.RecReplayItem->checked; }

void TMainZubForm::UseVRAMItemClick() {
  Menu.UseVRAMItem->checked = !Menu.UseVRAMItem->checked;
  // A checked VRAM item clears the system-memory option; unchecked sets it.
  if (Menu.UseVRAMItem->checked)
    DXDraw.Options &= ~unsigned(doSystemMemory);
  else
    DXDraw.Options |= doSystemMemory;
}

void TMainZubForm::WaitVblItemClick() {
  Menu.WaitVblItem->checked = !Menu.WaitVblItem->checked;
  if (Menu.WaitVblItem->checked)
    DXDraw.Options |= doWaitVBlank;
  else
    DXDraw.Options &= ~unsigned(doWaitVBlank);
}

void TMainZubForm::NoTimerItemClick() {
  Menu.NoTimerItem->checked = !Menu.NoTimerItem->checked;
  if (Menu.NoTimerItem->checked) {
    // With no timer the idle loop drives frames, and LastFrameTime starts from now.
    DXTimer.SetEnabled(false, platform::ticks());
    IdleLoopActive = true;
    LastFrameTime = platform::ticks();
  } else {
    DXTimer.SetEnabled(true, platform::ticks());
    IdleLoopActive = false;
  }
}

void TMainZubForm::NoWaitItemClick() {
  Menu.NoWaitItem->checked = !Menu.NoWaitItem->checked;
  // 0 ms or 33 ms between timer frames.
  DXTimer.Interval = Menu.NoWaitItem->checked ? 0 : 33;
}

void TMainZubForm::DispFrameItemClick() {
  Menu.DispFrameItem->checked = !Menu.DispFrameItem->checked;
  if (Menu.DispFrameItem->checked) {
    TPictureCollectionItem* point = DXImageList.Find("Point");
    // Three counter sprites, indices 0 .. 2, share the Point image; unchecking kills them all.
    for (int i = 0; i < 3; ++i) new TFPSSprite(&DXSpriteEngine, point, i);
  } else {
    for (int i = 0; i < DXSpriteEngine.Count(); ++i)
      if (auto* s = dynamic_cast<TFPSSprite*>(DXSpriteEngine.Items(i))) s->Dead();
  }
}

void TMainZubForm::BtitemClick() {
  // Needs SecretUnlocked, set by a shift right-click on a selection button not showing its normal
  // look, and is refused in editor states and the attract replay; it sets five lives.
  if (GameState < gsEditorOpens && GameRec->ReplayState != rsAttract && SecretUnlocked) {
    GameRec->Lives = 5;
    ShowLives();
    PlaySound("Special", 400, false);
  }
}

void TMainZubForm::EditStageClick() {
  if (GameState == gsEditorOpens || GameState == gsEditor) return;  // already open: reopening would drop its changes
  GameState = gsEditorOpens;
  UpdateMenus();
}

void TMainZubForm::ReplayItemClick() {
  StopFrameDrivers();
  std::string path;
  {
    // The dialog lives in its own scope so it is gone before the frame driver restarts.
    TOpenReplayDialog dialog(*this);
    if (dialog.Execute()) path = dialog.FileName;
  }
  RestoreFrameDriver();
  // An empty path, from a cancelled dialog or no name, does nothing.
  if (path.empty()) return;
  // The editor is suspended around the load and resumed as before; only a successful load switches
  // to browser replay.
  const bool editing = SuspendEditor();
  if (LoadReplay(*this, path)) GameRec->ReplayState = rsBrowser;
  ResumeEditor(editing);
}

void TMainZubForm::AboutZubrollClick() {
  SuspendEditor();
  // The editor is suspended here and not resumed.
  GameState = gsAboutBegins;
}

void TMainZubForm::DelHiItemClick(int difficulty) {
  const TEraseTexts t = LoadEraseTexts(DataFolder(), difficulty);
  StopFrameDrivers();
  const platform::MsgResult r =
      platform::message_box(t.Caption, t.Question, platform::MsgButtons::YesNo, platform::MsgIcon::Warning);
  RestoreFrameDriver();
  // Only Yes resets that difficulty's table; the frame drivers are stopped while the box is open.
  if (r == platform::MsgResult::Yes) ResetHighScoreTable(difficulty);
}

}  // namespace zubroll
