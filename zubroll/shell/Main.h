// TMainZubForm: the egg game's main window and the owner of everything that
// runs: display surface, image list, sprite engine, frame timer, wave list and
// sound, menu, lookup tables; start-up, the frame loop, the pointer, window and
// full screen, the commands that start, continue and quit runs.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/forms/menu.h"
#include "zubroll/shell/KeyPaddle.h"
#include "zubroll/shell/Lkuptabl.h"
#include "zubroll/shell/Operations.h"
#include "zubroll/shell/Stringhl.h"
#include "zubroll/shell/gamestate.h"
#include "zubroll/shell/settings.h"
#include "zubroll/sprite/dxdraw.h"
#include "zubroll/sprite/dximage.h"
#include "zubroll/sprite/dxsound.h"
#include "zubroll/sprite/dxtimer.h"
#include "zubroll/sprite/sprite.h"

namespace zubroll {

class THand2Sprite;
class TPauseSprite;

// The stage-file dialogs' settings (the stage editor opens them).
struct TEggFileDialog {
  std::string DefaultExt = "EGG";
  std::string Filter = "Stage File (*.EGG)|*.EGG";
  std::string Title;
  std::string InitialDir;
};

// The main menu's items (all owned by the form's MainMenu, set by BuildMenu), named
// as their components.
struct TMainMenuItems {
  using MenuItem = platform::forms::MenuItem;
  MenuItem *FileMenu = nullptr, *GameStart = nullptr, *ContinuItem = nullptr, *EasyItem = nullptr,
           *NormalItem = nullptr, *HardItem = nullptr, *SelectStart = nullptr, *EasySelItem = nullptr,
           *NormalSelItem = nullptr, *HardSelItem = nullptr, *EditStage = nullptr, *PlaySetItem = nullptr,
           *ReplayItem = nullptr,
           *PauseItem = nullptr, *ExitItem = nullptr;
  MenuItem *OptionMenu = nullptr, *MaxScreenItem = nullptr, *SFXOptionItem = nullptr, *BGMOptionItem = nullptr,
           *SoundVolume = nullptr, *RecReplayItem = nullptr, *N6 = nullptr, *UseVRAMItem = nullptr,
           *WaitVblItem = nullptr, *NoTimerItem = nullptr, *DispFrameItem = nullptr, *NoWaitItem = nullptr,
           *Btitem = nullptr, *DelHiItem = nullptr, *DelEasyHiItem = nullptr, *DelNormalHiItem = nullptr,
           *DelHardHiItem = nullptr;
  MenuItem *ScaleMenu = nullptr, *ScaleItems[kMaxWindowScale + 1] = {};  // [0]: the largest that fits
  MenuItem *HelpMenu = nullptr, *AboutZubroll = nullptr;
};

// The public part is what the program's entry points, the shell's other units, the
// play units (through Wiring.cpp's operations) and the tests use; what only the form
// itself uses is private.
class TMainZubForm {
 public:
  TMainZubForm();
  ~TMainZubForm();
  TMainZubForm(const TMainZubForm&) = delete;
  TMainZubForm& operator=(const TMainZubForm&) = delete;

  // Components, in declaration order.
  TDXDraw DXDraw;
  TDXImageList DXImageList;
  TSpriteEngine DXSpriteEngine;
  TDXTimer DXTimer;
  TDXWaveList DXWaveList;
  TDXSound DXSound;
  platform::forms::Menu MainMenu;
  TMainMenuItems Menu;  // the items of MainMenu; Menu.PauseItem shows Paused
  TLookupTable LTable;
  TDIB PalDIB;

  // Fields other units read or write.
  TWaveCollectionItem* BgmItem = nullptr;  // the music (Music.cpp, Volchg.cpp)
  int PaddleX = 0, PaddleY = 0;            // the pointer, once per frame (GetMousePos)
  std::string AppTitle = "Zubroll DX for Windows";  // replaced from the text file
  bool Closed = false;            // the form has closed (the loop ends)
  bool StartFailed = false;       // start-up stopped (a message was shown)
  TDIB SmallEgg, SmallBoss;       // the replay preview's miniatures
  // Score values kept when a replay is loaded, restored when it ends (Replay.cpp).
  int ReplaySavedScore = 0, ReplaySavedShownScore = -1, ReplaySavedNextExtraLife = 100000;

  // Frame driver, window and cursor state the form keeps; public so that the tests can
  // watch them through the real frame loop.
  bool IdleLoopActive = false;
  int SurfaceLeft = 0, SurfaceTop = 0;
  THand2Sprite* Hand2 = nullptr;
  TPauseSprite* PauseSprite = nullptr;
  int CursorShowCount = 0;        // the show-cursor counter: visible while >= 0
  bool CursorClipped = false;
  // Left/Right and Space steer and serve as the mouse does while a stage is played.
  TKeyPaddle KeyPaddle;

  // Start-up and shutdown.
  void FormCreate(const std::vector<std::string>& args);
  void FormClose();
  void FormDestroy();

  // Frame loop.
  void Run();                 // until the form closes
  void RunOneLoopPass();      // one pass of the loop: events, driver, frame protocol
  bool IdleFrame();           // the idle driver; true when a frame ran
  bool FrameStep(int MoveCount);  // false when the display cannot be drawn on
  void GetMousePos();
  int FrameRateForDisplay() const;  // the frame rate the digits show

  // Operations other units call.
  void PlaySound(const std::string& Name, int X, bool Wait);
  bool ButtonPressed();
  void UpdateMenus();
  void ReleaseCursorClip();
  void SetCursorToPaddle(int X, int Y);
  void HideCursor();
  void ShowCursor();
  void QuitToTitle();
  void StartGame(int Difficulty);
  void ContinueGame();
  void BeginGame();
  void StartStageSelect(int Difficulty);
  void ResetRun();
  void StopFrameDrivers();
  void RestoreFrameDriver();  // re-enables the driver NoTimerItem chooses
  // The stage editor's open (Select Stage File) or save (Save Stage File) dialog.
  bool RunStageFileDialog(bool save, std::string& path);
  // Pauses or resumes the game and sets the Pause menu item's check to match.
  void SetPaused(bool paused);

  // Commands the tests also give directly (the player gives them through the loop).
  void FormKeyDown(platform::Key key, bool shift, bool ctrl, bool alt);
  void DXDrawMouseDown(uint8_t button, int X, int Y);
  void DXDrawMouseUp();
  void SFXOptionItemClick();
  void BGMOptionItemClick();
  void SoundVolumeClick();
  void NoTimerItemClick();
  void EditStageClick();
  void ReplayItemClick();
  void AboutZubrollClick();

 private:
  using MenuItem = platform::forms::MenuItem;

  // Components only the form uses.
  TEggFileDialog SaveEggDilg, OpenEggDilg;
  TStringHolder HiSumString;

  // Fields only the form uses.
  std::vector<std::string> Args;  // the game's own command-line arguments
  bool WasFullScreen = false;
  // A press released before any frame saw it is kept for one frame, so that a quick
  // click is never lost between two frames.
  bool PressUnseen = false, ReleaseDeferred = false;
  // The window scale the player chose (kept in the settings); "--scale" overrides it
  // for one run without changing it.
  int WindowScale = 0;

  // The one place where shell and play meet: installs the form's named operations
  // (Ops) with its engine, image list and tables. The constructor calls it, the
  // destructor undoes it.
  void WireGame();
  void UnwireGame();
  std::unique_ptr<TOperations> Operations;

  // The high score tables as read at start (and as last written): what another copy
  // may have added to the file since is told from them when the tables are saved.
  std::unique_ptr<THighScoreRec> HighScoresAsRead;

  // Start-up and shutdown.
  void InitGameStaff();
  void BuildMenu();
  bool LoadData(std::string& failed_file, std::string& reason);  // ZRData pictures and waves
  void ExitItemClick();
  void FinalizeLocalStuff();

  // Frame loop.
  void ProcessMessages();
  void DXTimerTimer(int LagCount);
  void KeyPaddleStep();       // before GetMousePos: the keys move the pointer
  void WriteTrace();

  // Display.
  void DXDrawInitializing();
  void DXDrawInitialize();
  void DXDrawFinalize();
  void DXDrawInitializeSurface() {}
  void DXSoundInitialize();
  void ChangeScreenMode();
  void MaxScreenItemClick();
  void ScaleItemClick(int Scale);
  void ShowScaleChecks();
  void ClipCursorToSurface();

  // A command given while the stage editor is open leaves it: SuspendEditor saves the
  // edited set (true when the editor was open); ResumeEditor opens the editor again
  // from what was saved when the command did not start anything else.
  bool SuspendEditor();
  void ResumeEditor(bool was_editing);

  // Commands: pause, focus, menu.
  void SetupPauseTitle();
  void PauseItemClick();
  void ResumeFromPause();
  void DXTimerActivate();
  void DXTimerDeactivate();
  void RecReplayItemClick();
  void UseVRAMItemClick();
  void WaitVblItemClick();
  void NoWaitItemClick();
  void DispFrameItemClick();
  void BtitemClick();
  void PlaySetItemClick();  // a chosen stage set played from its first stage
  void DelHiItemClick(int difficulty);

  // Settings checks to and from the menu.
  TOptionChecks CurrentChecks();
  void ApplyChecks(const TOptionChecks& c);
};

extern TMainZubForm* MainZubForm;

// The pause caption: "GPause" at (50, 160), blinking while paused.
class TPauseSprite : public TImageSprite {
 public:
  explicit TPauseSprite(TSpriteEngine* e);
  int Count = 0;
  void DoMove(int MoveCount) override;
};

// The pause and title pointer.
class THand2Sprite : public TImageSprite {
 public:
  explicit THand2Sprite(TSpriteEngine* e);
  void DoMove(int MoveCount) override;
};

}  // namespace zubroll
