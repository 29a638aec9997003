/*
 * Runs the game's main window. The constructor wires the timer, display and sound callbacks and
 * builds the menu. FormCreate loads the pictures, waves and texts, and InitGameStaff then restores
 * settings, high scores and recovered progress and sets up the title. Run repeats RunOneLoopPass,
 * which paces by the timer or the idle loop, drains events and steps one frame through FrameStep
 * (input, sprites, scene, flip). Menu commands and play share GameRec, GameState, InputMode and
 * the replay slots, and FormClose saves scores and settings through FinalizeLocalStuff.
 */
#include "zubroll/shell/Main.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/forms/menubar.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"
#include "platform/trace.h"
#include "platform/forms/file_dialog.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Editor.h"
#include "zubroll/play/Field.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/shell/Selector.h"
#include "zubroll/shell/fps.h"
#include "zubroll/shell/texts.h"
#include "zubroll/sprite/catalogue.h"

namespace zubroll {

// The live form, set in the constructor and cleared in the destructor only while it still points
// here. The sprites below reach the form through it, so they must be created after it is set.
TMainZubForm* MainZubForm = nullptr;

using platform::Key;
using platform::forms::MenuItem;
using platform::forms::Shortcut;

// The sprite engine is bound to the display surface, so every sprite created on it later draws
// there.
TMainZubForm::TMainZubForm() : DXSpriteEngine(&DXDraw.Surface) {
  MainZubForm = this;
  DXWaveList.SetMixer(&platform::mixer());
  SaveEggDilg.Title = "Save Stage File";
  OpenEggDilg.Title = "Select Stage File";
  HiSumString = zubroll::HiSumString();
  // A 33 ms interval is about 30 frames a second, the same period InitGameStaff gives the idle
  // loop through FramePeriod.
  DXTimer.Interval = 33;
  DXTimer.MaxLag = 16;
  DXTimer.OnTimer = [this](int lag) { DXTimerTimer(lag); };
  DXTimer.OnActivate = [this] { DXTimerActivate(); };
  DXTimer.OnDeactivate = [this] { DXTimerDeactivate(); };
  DXDraw.OnInitializing = [this] { DXDrawInitializing(); };
  DXDraw.OnInitialize = [this] { DXDrawInitialize(); };
  DXDraw.OnInitializeSurface = [this] { DXDrawInitializeSurface(); };
  DXDraw.OnFinalize = [this] { DXDrawFinalize(); };
  DXSound.OnInitialize = [this] { DXSoundInitialize(); };
  // BuildMenu must run before anything reads the Menu pointers, because CurrentChecks,
  // ApplyChecks, UpdateMenus and the frame loop all dereference them.
  BuildMenu();
  WireGame();
}

TMainZubForm::~TMainZubForm() {
  // The bar is detached only if this form's menu is the one attached, so any other attached menu
  // stays in place.
  if (platform::forms::MenuBar::menu() == &MainMenu) platform::forms::MenuBar::detach();
  DXSpriteEngine.Clear();
  UnwireGame();
  if (MainZubForm == this) MainZubForm = nullptr;
}

// ---------------------------------------------------------------------------
// Menu

void TMainZubForm::BuildMenu() {
  // sc builds a shortcut with no Alt, and on binds an item's click to a member function that takes
  // no arguments.
  auto sc = [](Key k, bool shift = false, bool ctrl = false) { return Shortcut{k, shift, ctrl, false}; };
  auto on = [this](MenuItem* it, void (TMainZubForm::*fn)()) { it->on_click = [this, fn] { (this->*fn)(); }; };

  Menu.FileMenu = &MainMenu.add("FileMenu", "&File");
  Menu.GameStart = &Menu.FileMenu->add("GameStart", "&New Game");
  Menu.ContinuItem = &Menu.GameStart->add("ContinuItem", "&Continue", sc(Key::F4));
  on(Menu.ContinuItem, &TMainZubForm::ContinueGame);
  Menu.GameStart->add_separator();
  Menu.EasyItem = &Menu.GameStart->add("EasyItem", "&Easy", sc(Key::F1));
  // The index passed (0 easy, 1 normal, 2 hard) selects the set file from kSetFiles in StartGame.
  Menu.EasyItem->on_click = [this] { StartGame(0); };
  Menu.NormalItem = &Menu.GameStart->add("NormalItem", "&Normal", sc(Key::F2));
  Menu.NormalItem->on_click = [this] { StartGame(1); };
  Menu.HardItem = &Menu.GameStart->add("HardItem", "&Hard", sc(Key::F3));
  Menu.HardItem->on_click = [this] { StartGame(2); };
  Menu.SelectStart = &Menu.FileMenu->add("SelectStart", "&Select Stage");
  // The same F1 to F3 keys with Shift open the stage selection instead of a new game.
  Menu.EasySelItem = &Menu.SelectStart->add("EasySelItem", "&Easy", sc(Key::F1, true));
  Menu.EasySelItem->on_click = [this] { StartStageSelect(0); };
  Menu.NormalSelItem = &Menu.SelectStart->add("NormalSelItem", "&Normal", sc(Key::F2, true));
  Menu.NormalSelItem->on_click = [this] { StartStageSelect(1); };
  Menu.HardSelItem = &Menu.SelectStart->add("HardSelItem", "&Hard", sc(Key::F3, true));
  Menu.HardSelItem->on_click = [this] { StartStageSelect(2); };
  Menu.EditStage = &Menu.FileMenu->add("EditStage", "&Edit Stage", sc(Key::F8));
  on(Menu.EditStage, &TMainZubForm::EditStageClick);
  Menu.PlaySetItem = &Menu.FileMenu->add("PlaySetItem", "P&lay Stage Set...");
  on(Menu.PlaySetItem, &TMainZubForm::PlaySetItemClick);
  Menu.ReplayItem = &Menu.FileMenu->add("ReplayItem", "Open &Replay File...", sc(Key::F5));
  on(Menu.ReplayItem, &TMainZubForm::ReplayItemClick);
  Menu.FileMenu->add_separator();
  Menu.PauseItem = &Menu.FileMenu->add("PauseItem", "&Pause");
  on(Menu.PauseItem, &TMainZubForm::PauseItemClick);
  Menu.FileMenu->add_separator();
  Menu.ExitItem = &Menu.FileMenu->add("ExitItem", "E&xit");
  on(Menu.ExitItem, &TMainZubForm::ExitItemClick);

  Menu.OptionMenu = &MainMenu.add("OptionMenu", "&Option");
  Menu.MaxScreenItem = &Menu.OptionMenu->add("MaxScreenItem", "&Full Screen", sc(Key::F10));
  on(Menu.MaxScreenItem, &TMainZubForm::MaxScreenItemClick);
  Menu.ScaleMenu = &Menu.OptionMenu->add("ScaleMenu", "Window S&cale");
  // Slot 0 is the largest-that-fits choice, and slots 1 to kMaxWindowScale are fixed multiples, so
  // ScaleItems needs kMaxWindowScale + 1 entries.
  Menu.ScaleItems[0] = &Menu.ScaleMenu->add("ScaleAutoItem", "&Largest That Fits");
  Menu.ScaleMenu->add_separator();
  for (int s = 1; s <= kMaxWindowScale; ++s)
    Menu.ScaleItems[s] = &Menu.ScaleMenu->add("Scale" + std::to_string(s) + "Item", "&" + std::to_string(s) + " x");
  // s is captured by value, so each item passes its own scale, and the fitting choice passes 0.
  for (int s = 0; s <= kMaxWindowScale; ++s) Menu.ScaleItems[s]->on_click = [this, s] { ScaleItemClick(s); };
  Menu.SFXOptionItem = &Menu.OptionMenu->add("SFXOptionItem", "&Sound Effects");
  on(Menu.SFXOptionItem, &TMainZubForm::SFXOptionItemClick);
  Menu.BGMOptionItem = &Menu.OptionMenu->add("BGMOptionItem", "BG&M");
  on(Menu.BGMOptionItem, &TMainZubForm::BGMOptionItemClick);
  Menu.SoundVolume = &Menu.OptionMenu->add("SoundVolume", "&Volume...");
  on(Menu.SoundVolume, &TMainZubForm::SoundVolumeClick);
  Menu.RecReplayItem = &Menu.OptionMenu->add("RecReplayItem", "Save &Replay Files");
  on(Menu.RecReplayItem, &TMainZubForm::RecReplayItemClick);
  Menu.N6 = &Menu.OptionMenu->add("N6", "&Advanced Option");
  Menu.UseVRAMItem = &Menu.N6->add("UseVRAMItem", "&Use VRAM");
  on(Menu.UseVRAMItem, &TMainZubForm::UseVRAMItemClick);
  Menu.WaitVblItem = &Menu.N6->add("WaitVblItem", "&Wait VBL");
  on(Menu.WaitVblItem, &TMainZubForm::WaitVblItemClick);
  Menu.NoTimerItem = &Menu.N6->add("NoTimerItem", "Don't use MMTimer");
  on(Menu.NoTimerItem, &TMainZubForm::NoTimerItemClick);
  Menu.N6->add_separator();
  Menu.DispFrameItem = &Menu.N6->add("DispFrameItem", "&Display FPS Rate");
  on(Menu.DispFrameItem, &TMainZubForm::DispFrameItemClick);
  Menu.NoWaitItem = &Menu.N6->add("NoWaitItem", "&No Wait");
  on(Menu.NoWaitItem, &TMainZubForm::NoWaitItemClick);
  Menu.Btitem = &Menu.N6->add("Btitem", "???", sc(Key::B, false, true));
  // The item is hidden, but its click handler is still bound just below.
  Menu.Btitem->visible = false;
  on(Menu.Btitem, &TMainZubForm::BtitemClick);
  Menu.OptionMenu->add_separator();
  Menu.DelHiItem = &Menu.OptionMenu->add("DelHiItem", "&Erase High Score");
  Menu.DelEasyHiItem = &Menu.DelHiItem->add("DelEasyHiItem", "&Easy...");
  Menu.DelEasyHiItem->on_click = [this] { DelHiItemClick(0); };
  Menu.DelNormalHiItem = &Menu.DelHiItem->add("DelNormalHiItem", "&Normal...");
  Menu.DelNormalHiItem->on_click = [this] { DelHiItemClick(1); };
  Menu.DelHardHiItem = &Menu.DelHiItem->add("DelHardHiItem", "&Hard...");
  Menu.DelHardHiItem->on_click = [this] { DelHiItemClick(2); };

  Menu.HelpMenu = &MainMenu.add("HelpMenu", "&Help");
  Menu.AboutZubroll = &Menu.HelpMenu->add("AboutZubroll", "&About Zubroll DX for Windows...");
  on(Menu.AboutZubroll, &TMainZubForm::AboutZubrollClick);

  // These six switches start checked, and LoadSettings with ApplyChecks may change them during
  // start-up.
  for (MenuItem* it : {Menu.SFXOptionItem, Menu.BGMOptionItem, Menu.RecReplayItem, Menu.UseVRAMItem,
                       Menu.WaitVblItem, Menu.NoTimerItem})
    it->checked = true;
}

// Gathers the menu checks and the window scale into the one record that SaveSettings writes.
TOptionChecks TMainZubForm::CurrentChecks() {
  TOptionChecks c;
  c.MaxScreen = Menu.MaxScreenItem->checked;
  c.SFX = Menu.SFXOptionItem->checked;
  c.BGM = Menu.BGMOptionItem->checked;
  c.RecReplay = Menu.RecReplayItem->checked;
  c.UseVRAM = Menu.UseVRAMItem->checked;
  c.WaitVbl = Menu.WaitVblItem->checked;
  c.NoTimer = Menu.NoTimerItem->checked;
  c.Scale = WindowScale;
  return c;
}

// The reverse of CurrentChecks. It also pushes the values into the display: the scale, and the
// draw option flags that ChangeScreenMode uses next.
void TMainZubForm::ApplyChecks(const TOptionChecks& c) {
  Menu.MaxScreenItem->checked = c.MaxScreen;
  Menu.SFXOptionItem->checked = c.SFX;
  Menu.BGMOptionItem->checked = c.BGM;
  Menu.RecReplayItem->checked = c.RecReplay;
  Menu.UseVRAMItem->checked = c.UseVRAM;
  Menu.WaitVblItem->checked = c.WaitVbl;
  Menu.NoTimerItem->checked = c.NoTimer;
  WindowScale = c.Scale;
  // A scale above 0 in the platform options overrides the saved one, so 0 there means WindowScale
  // is used.
  platform::display_set_scale(platform::options().scale > 0 ? platform::options().scale : WindowScale);
  ShowScaleChecks();
  if (c.WaitVbl)
    DXDraw.Options |= doWaitVBlank;
  else
    DXDraw.Options &= ~unsigned(doWaitVBlank);
  // Use VRAM is the inverse of the system-memory flag, so unchecking it sets doSystemMemory.
  if (c.UseVRAM)
    DXDraw.Options &= ~unsigned(doSystemMemory);
  else
    DXDraw.Options |= doSystemMemory;
}

// ---------------------------------------------------------------------------
// Start-up

namespace {
// Every data file lives under ZRData in the data folder.
std::string DataPath(const std::string& name) { return DataFolder() + "ZRData/" + name; }
}  // namespace

// Loads every picture, the icon and every wave, and stops at the first failure. failed names the
// file being worked on at each step, so the caller can report it, and reason comes from the loader
// or from a size or format check. On success failed is cleared.
bool TMainZubForm::LoadData(std::string& failed, std::string& reason) {
  failed.clear();
  {
    failed = "ZRData/PalDIB.bmp";
    if (!LoadBmp8(DataPath("PalDIB.bmp"), PalDIB, reason)) return false;
    // Anything other than 16 x 16 is refused before any other file is read.
    if (PalDIB.Width != 16 || PalDIB.Height != 16) {
      reason = "the palette picture is not 16 x 16";
      return false;
    }
  }
  // Clearing first keeps a repeated load from adding duplicate names to the list.
  DXImageList.Clear();
  for (const ImageSpec& s : kImageCatalogue) {
    failed = std::string("ZRData/") + s.name + ".bmp";
    TPictureCollectionItem& it = DXImageList.Add(s.name);
    if (!LoadBmp8(DataPath(std::string(s.name) + ".bmp"), it.Picture, reason)) return false;
    // Each picture's size must match its catalogue entry, because the pattern sizes set below
    // divide it into frames.
    if (it.Picture.Width != s.width || it.Picture.Height != s.height) {
      reason = "picture is " + std::to_string(it.Picture.Width) + " x " + std::to_string(it.Picture.Height) +
               ", expected " + std::to_string(s.width) + " x " + std::to_string(s.height);
      return false;
    }
    // Pictures with their own palette are remapped onto PalDIB's palette, with kTransparentIndex
    // kept as the transparent entry, because the surface is given PalDIB's palette in FormCreate.
    if (s.own_palette) RemapToPalette(it.Picture, PalDIB.Palette, kTransparentIndex);
    it.PatternWidth = s.pattern_width;
    it.PatternHeight = s.pattern_height;
    it.Transparent = s.transparent;
    it.TransparentColor = kTransparentIndex;
    it.SystemMemory = s.system_memory;
  }
  // The two small pictures are kept as plain DIBs outside the image list, and the size spec for
  // each is chosen by its name.
  for (const char* extra : {"SMALLEGG", "SMALLBOSS"}) {
    failed = std::string("ZRData/") + extra + ".bmp";
    TDIB dib;
    if (!LoadBmp8(DataPath(std::string(extra) + ".bmp"), dib, reason)) return false;
    const ImageSpec& item_spec = std::string(extra) == "SMALLEGG" ? kSmallEggSpec : kSmallBossSpec;
    if (dib.Width != item_spec.width || dib.Height != item_spec.height) {
      reason = "wrong picture size";
      return false;
    }
    (std::string(extra) == "SMALLEGG" ? SmallEgg : SmallBoss) = dib;
  }
  {
    failed = "ZRData/Icon.bmp";
    TDIB icon;
    if (!LoadBmp8(DataPath("Icon.bmp"), icon, reason)) return false;
    // Converts the 8-bit icon to 32-bit ARGB. Pixels of kTransparentIndex become 0, which is fully
    // transparent, and the others become opaque palette colours; for example, palette colour r
    // 255, g 128, b 0 becomes 0xFFFF8000.
    std::vector<uint32_t> argb(size_t(icon.Width) * icon.Height);
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint8_t p = icon.Pixels[i];
      const TRGB c = icon.Palette[p];
      argb[i] = p == kTransparentIndex ? 0u : 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
    platform::display_set_icon(argb.data(), icon.Width, icon.Height);
  }
  DXWaveList.Clear();
  for (const WaveSpec& w : kWaveCatalogue) {
    failed = std::string("ZRData/") + w.name + ".wav";
    std::vector<uint8_t> bytes;
    if (!platform::read_file(platform::resolve_path(DataPath(std::string(w.name) + ".wav")), bytes, 16u << 20)) {
      reason = "file not found or unreadable";
      return false;
    }
    platform::WavData wav;
    if (!platform::parse_wav(bytes.data(), bytes.size(), wav, reason)) return false;
    // Each wave must match its catalogue entry exactly: 8 bits, the listed rate and channel count,
    // and the exact data length. Otherwise the message states what was expected.
    if (wav.format.bits != 8 || wav.format.rate != w.rate || wav.format.channels != w.channels ||
        wav.data.size() != size_t(w.data_bytes)) {
      reason = "the wave is not " + std::to_string(w.rate) + " Hz " + std::to_string(w.channels) +
               "-channel 8-bit PCM of " + std::to_string(w.data_bytes) + " bytes";
      return false;
    }
    TWaveCollectionItem& it = DXWaveList.Add(w.name);
    it.SetWave(wav);
    // At most six plays of each sound at once, and none of them loops.
    it.MaxPlayingCount = 6;
    it.Looped = false;
  }
  failed.clear();
  return true;
}

// Start-up. Any failure sets StartFailed and Closed and returns early, so Run never makes a pass.
// The order matters because later steps need the pictures, GameRec and the folders.
void TMainZubForm::FormCreate(const std::vector<std::string>& args) {
  Args = args;
  ChooseFolders();
  // The pictures and waves come first, as a form's components are loaded before it is created.
  {
    std::string failed, reason;
    if (!LoadData(failed, reason)) {
      platform::message_box(AppTitle, "Can't load the data file \"" + failed + "\": " + reason,
                            platform::MsgButtons::Ok, platform::MsgIcon::Error);
      StartFailed = true;
      Closed = true;
      return;
    }
  }
  // Fresh globals, the idle loop on, a new random seed.
  ResetGameGlobals();
  IdleLoopActive = true;
  BgmAvailable = false;
  ReleaseCursorClip();
  // The random seed comes from the time of day, so two runs differ.
  RandomizeFrom(platform::time_of_day_ms());
  // The game record.
  if (!AllocateGameRec()) {
    // Frees whatever was partly allocated before giving up.
    FreeGameRec();
    Closed = true;
    StartFailed = true;
    return;
  }
  // Where the program and its folders are.
  {
    // The program folder may be set by a test; the program's own name stays.
    std::string exe = platform::program_path();
    // Only the file name after the last slash is kept and appended to program_folder(). For
    // example, /a/b/game becomes program_folder() + "game".
    const size_t slash = exe.find_last_of('/');
    GameRec->ExePath = platform::program_folder() + (slash == std::string::npos ? exe : exe.substr(slash + 1));
  }
  SetupZRPath();
  // SetupFolder reports failure by throwing TFolderError. The message is shown, GameRec is freed
  // and start-up stops.
  try {
    SetupFolder();
  } catch (const TFolderError& e) {
    platform::message_box(AppTitle, e.what(), platform::MsgButtons::Ok, platform::MsgIcon::Error);
    FreeGameRec();
    StartFailed = true;
    Closed = true;
    return;
  }
  // The texts of the start: title, menu captions, rank names, pause caption.
  const TStartTexts texts = LoadStartTexts(DataFolder());
  AppTitle = texts.AppTitle;
  platform::display_set_title(AppTitle);
  // Captions are matched to items by the names given in BuildMenu, and names that no item has are
  // ignored.
  for (const auto& [name, caption] : texts.MenuCaptions)
    if (MenuItem* it = MainMenu.find(name)) it->caption = caption;
  // Five rank texts are copied into the game record.
  for (int i = 0; i < 5; ++i) GameRec->RankTexts[i] = texts.RankTexts[i];
  PauseTitleText = texts.PauseTitleText;
  // The surface takes the palette of the title picture.
  std::copy(std::begin(PalDIB.Palette), std::end(PalDIB.Palette), DXDraw.Surface.Palette);
  InitGameStaff();
  // InitGameStaff may fail and set Closed, and then the menu bar is never attached.
  if (Closed) return;
  platform::forms::MenuBar::attach(MainMenu);
  // Run() drives IdleFrame while IdleLoopActive.
  LastFrameTime = platform::ticks();
}

// The second half of start-up. The order carries meaning: settings are applied before the -W
// switch can override full screen, that choice is read by ChangeScreenMode, and recovered values
// are copied aside before the title defaults overwrite them.
void TMainZubForm::InitGameStaff() {
  if (!AllocateSharedBlocks()) {
    FreeGameRec();
    Closed = true;
    StartFailed = true;
    return;
  }
  // The frame rate, and no screen saver while the game runs.
  FpsAverage = 30;
  FramePeriod = 33;
  if (!platform::headless()) {
    // The screen saver's state is remembered so that FinalizeLocalStuff can put it back.
    ScreenSaverWasActive = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    SDL_DisableScreenSaver();
  }
  // Settings, what a run left for recovery, and the high scores.
  TOptionChecks checks;
  const bool recovered = LoadSettings(checks);
  // LoadSettings may fill Difficulty and LastStage from the recovery file. They are copied now
  // because the title set-up further down resets both.
  const int recovered_difficulty = GameRec->Difficulty;
  int recovered_last[5];
  std::copy(std::begin(GameRec->LastStage), std::end(GameRec->LastStage), recovered_last);
  ApplyChecks(checks);
  HighScoresAsRead = std::make_unique<THighScoreRec>();
  LoadHighScores(HighScoresAsRead.get());
  // -W or -w on the command line: a window whatever the settings say.
  if (!Args.empty() && (Args[0] == "-W" || Args[0] == "-w")) {
    SettingRec->FullScreen = 0;
    Menu.MaxScreenItem->checked = false;
  }
  // The splash: a black frame covers the desktop while the mode changes.
  if (Menu.MaxScreenItem->checked) {
    DXDraw.Surface.Fill(0);
  }
  // Tables, an empty replay and the screen mode.
  FillStarTable(*GameRec, LTable);
  FillEggFallTable(*GameRec);
  // Slot 0 holds the end mark, so playing back this empty record ends on its first slot.
  ReplayRec->Slots[0] = kReplayEnd;
  ChangeScreenMode();
  // The actors of the background, the title and the pause.
  CreateBackgroundActors(*this);
  Hand2 = new THand2Sprite(&DXSpriteEngine);
  CreateTitleActors(*this);
  PauseSprite = new TPauseSprite(&DXSpriteEngine);
  // The title's buttons and the status panel.
  CreateTitleButtons(*this);
  CreateStatusPanel();
  ShowExtraLetters(ExtraLetters);
  ShowChickLamps(ChickLampCount);
  // The title comes next, with the values a new game starts from.
  GameState = gsTitleBegins;
  StageNo = 0;
  GameRec->Lives = 3;
  GameRec->Difficulty = 0;
  InputMode = imFree;
  GameRec->ReplayState = rsNone;
  GameRec->HighScoreToBeat = 99999999;
  GameRec->StartStage = 0;
  GameRec->ContinueStage = 0;
  GameRec->ContinueAvailable = false;
  GameRec->AttractIndex = 0;
  for (int& v : GameRec->LastStage) v = 0;
  BlindActive = false;
  SecretUnlocked = false;
  SetPaused(false);
  // What the run-recovery file restored is kept (the stage selection offers it).
  if (recovered) {
    GameRec->Difficulty = recovered_difficulty;
    std::copy(std::begin(recovered_last), std::end(recovered_last), GameRec->LastStage);
  }
  // The replay folder exists.
  const std::string replay_folder = FolderPath(GameRec->ReplayFolder);
  if (!platform::folder_exists(replay_folder)) platform::make_folder(replay_folder);
  // The stage sets: the editor's, the normal and the easy one.
  const std::string stage_folder = FolderPath(GameRec->StageFolder);
  const std::string edit = stage_folder + SettingRec->EditFileName.str();
  // The editor's set is the file named in the settings when that name is not empty and the file
  // exists. Otherwise it is EDIT.EGG in the stage folder.
  GameRec->EditSetPath =
      SettingRec->EditFileName.len && platform::file_exists(platform::resolve_path(edit)) ? edit
                                                                                           : stage_folder + "EDIT.EGG";
  GameRec->StageSetPath = FindInFolder(GameRec->StageFolder, "NORMAL.EGS");
  GameRec->SelectSetPath = FindInFolder(GameRec->StageFolder, "EASY.EGS");
  // Music, when its file is there.
  GameRec->BgmPath = DataFolder() + "ZRSOUND/ZRBGM1.WAV";
  if (platform::file_exists(platform::resolve_path(GameRec->BgmPath))) {
    BgmSetup(*this);
  } else {
    // No music: the sound device is never set up and the sound items stay off.
    Menu.SFXOptionItem->checked = false;
    Menu.BGMOptionItem->checked = false;
    Menu.SFXOptionItem->enabled = false;
    Menu.BGMOptionItem->enabled = false;
    Menu.SoundVolume->enabled = false;
  }
  // The stage dialogs open in the stage folder; the panel shows lives and stage.
  SaveEggDilg.InitialDir = OpenEggDilg.InitialDir = stage_folder;
  ShowLives();
  ShowStageTally(StageNo);
  // UpdateMenus comes last because it reads GameState and ContinueAvailable, which are set above.
  UpdateMenus();
}

// ---------------------------------------------------------------------------
// Shutdown

void TMainZubForm::ExitItemClick() { FormClose(); }

// Both frame drivers stop before finalizing, so no frame runs against the freed records. Closed
// then ends Run's loop and the event polling.
void TMainZubForm::FormClose() {
  DXTimer.SetEnabled(false, platform::ticks());
  IdleLoopActive = false;
  FinalizeLocalStuff();
  Closed = true;
}

// Only stops the drivers. Saving happens in FormClose through FinalizeLocalStuff.
void TMainZubForm::FormDestroy() {
  DXTimer.SetEnabled(false, platform::ticks());
  IdleLoopActive = false;
}

void TMainZubForm::FinalizeLocalStuff() {
  if (!GameRec) return;  // once
  DXDraw.Surface.Fill(0);
  // An open editor's set is saved first, while the records it uses still exist.
  if (GameState == gsEditor) SaveEditedSetOnExit();
  std::string error;
  // A save error is shown, and finalizing still goes on to save the settings and free everything.
  if (!SaveHighScores(&error, HighScoresAsRead.get())) ShowSaveError("the high scores", error);
  TOptionChecks checks = CurrentChecks();
  if (!BgmAvailable) {
    // Sound that could not be set up unchecked and locked the two switches; the file keeps
    // the player's own choice for the next start (a machine without a sound device once
    // must not turn the sound off for good).
    checks.SFX = SettingRec->SoundEffects == 1;
    checks.BGM = SettingRec->Music == 1;
  }
  // The run recovery keeps the progress of this run until the settings hold it.
  if (SaveSettings(checks, &error))
    DeleteRunRecovery();
  else
    ShowSaveError("the settings", error);
  // The music item is stopped before it is removed from the wave list, and the pointer is cleared
  // so nothing reaches it afterwards.
  if (BgmItem) {
    BgmItem->Stop();
    DXWaveList.Remove(BgmItem);
    BgmItem = nullptr;
  }
  FreeSharedBlocks();
  FreeGameRec();
  if (!platform::headless()) {
    // Puts the screen saver back to the state found at start-up.
    if (ScreenSaverWasActive)
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }
  ReleaseCursorClip();
}

// ---------------------------------------------------------------------------
// Frame loop

void TMainZubForm::Run() {
  while (!Closed) RunOneLoopPass();
}

// Drains every pending event, and the menu bar gets each one first. An exception from a handler is
// shown in a message box, and the loop goes on with the next event. Closed is checked again for
// each event, so nothing is handled after Quit.
void TMainZubForm::ProcessMessages() {
  platform::Event ev;
  while (!Closed && platform::poll_event(ev)) {
    try {
      if (platform::forms::MenuBar::handle_event(ev)) continue;
      switch (ev.type) {
        case platform::EventType::KeyDown:
          FormKeyDown(ev.key, ev.shift, ev.ctrl, ev.alt);
          break;
        case platform::EventType::PadButtonDown:
          // A pad's Start pauses and resumes as the P key does.
          if (ev.button == uint8_t(platform::PadButton::Start)) FormKeyDown(Key::P, false, false, false);
          break;
        case platform::EventType::MouseDown: {
          // Coordinates are made relative to the surface, and presses outside it are ignored.
          const int x = ev.x - SurfaceLeft, y = ev.y - SurfaceTop;
          if (x >= 0 && y >= 0 && x < DXDraw.Surface.Width && y < DXDraw.Surface.Height) {
            DXDrawMouseDown(ev.button, x, y);
            // PressUnseen holds a press until a frame has run. A release that arrives before then
            // sets ReleaseDeferred, and FrameStep delivers it after that frame, so a quick click
            // is not lost between frames.
            PressUnseen = true;
            ReleaseDeferred = false;
          }
          break;
        }
        case platform::EventType::MouseUp:
          if (PressUnseen)
            ReleaseDeferred = true;  // after the next frame has seen the press
          else
            DXDrawMouseUp();
          break;
        case platform::EventType::FocusGained:
          // Focus changes go through the timer's activate callbacks, which are checked for being
          // set first.
          if (DXTimer.OnActivate) DXTimer.OnActivate();
          break;
        case platform::EventType::FocusLost:
          if (DXTimer.OnDeactivate) DXTimer.OnDeactivate();
          break;
        case platform::EventType::Raise:
          platform::display_raise();
          break;
        case platform::EventType::Quit:
          FormClose();
          break;
        default:
          break;
      }
    } catch (const std::exception& e) {
      platform::message_box(AppTitle, e.what(), platform::MsgButtons::Ok, platform::MsgIcon::Error);
    }
  }
  if (!Closed) {
    try {
      // Clicks collected by the menu bar are dispatched after the event loop, once all pending
      // events are handled.
      platform::forms::MenuBar::dispatch();
    } catch (const std::exception& e) {
      platform::message_box(AppTitle, e.what(), platform::MsgButtons::Ok, platform::MsgIcon::Error);
    }
  }
}

// One pass: wait, handle events, run at most one frame, update the pointer, write the trace and
// end the frame. The timer drives the frame while it is enabled, and the idle loop drives it
// otherwise.
void TMainZubForm::RunOneLoopPass() {
  platform::begin_frame();
  bool waited = false;
  // The timer runs only while the application is active (ActiveOnly).
  const bool timer_runs = DXTimer.Enabled() && (!DXTimer.ActiveOnly || platform::has_focus());
  // Pacing: the chosen driver waits on the platform clock (virtual when headless).
  if (timer_runs) {
    platform::wait_until(DXTimer.NextDue());
    waited = true;
  } else if (IdleLoopActive && !Menu.NoWaitItem->checked) {
    const uint32_t due = LastFrameTime + uint32_t(FramePeriod);
    // The signed difference survives tick wraparound. For example, due 5 with ticks at 4294967290
    // gives 11, so the wait still happens.
    if (int32_t(due - platform::ticks()) > 0) platform::wait_until(due);
    waited = true;
  }
  ProcessMessages();
  bool ran = false;
  if (!Closed) {
    try {
      if (DXTimer.Enabled())
        ran = timer_runs && DXTimer.Poll(platform::ticks());
      else if (IdleLoopActive)
        ran = IdleFrame();
    } catch (const std::exception& e) {
      platform::message_box(AppTitle, e.what(), platform::MsgButtons::Ok, platform::MsgIcon::Error);
    }
  }
  // Over the surface the game draws its own pointer.
  if (!Closed) {
    int px, py;
    const bool inside = platform::pointer_position(px, py);
    const bool over_surface = inside && px >= SurfaceLeft && py >= SurfaceTop &&
                              px < SurfaceLeft + DXDraw.Surface.Width && py < SurfaceTop + DXDraw.Surface.Height;
    // The system cursor shows only while the show count is not negative, and not over the surface
    // when the game draws its own pointer there.
    platform::cursor_show(CursorShowCount >= 0 && !(DXDraw.SurfaceCursorNone && over_surface));
  }
  if (!Closed) WriteTrace();
  const bool end = platform::end_frame();
  // Nothing drove a frame (no driver, or the display cannot be drawn on): wait for messages
  // rather than spin.
  if (!ran && (!waited || !timer_runs) && !Closed) platform::delay(uint32_t(FramePeriod));
  // A request to end from end_frame is honoured after the frame by closing the form.
  if (end && !Closed) FormClose();
}

// A frame driven by the idle loop. It waits out the rest of FramePeriod unless No Wait is checked,
// runs FrameStep with a move of 4 when paused and 16 otherwise, and folds the measured rate into
// FpsAverage. It returns false with no frame when the timer is driving or the display cannot draw.
bool TMainZubForm::IdleFrame() {
  if (!IdleLoopActive) return false;
  if (DXTimer.Enabled()) return false;
  const uint32_t now = platform::ticks();
  FrameTime = now - LastFrameTime;
  if (!Menu.NoWaitItem->checked && FrameTime < uint32_t(FramePeriod)) {
    // Run() has waited for the frame period; a frame that is still early waits again.
    platform::wait_until(LastFrameTime + uint32_t(FramePeriod));
    // If the idle loop was switched off meanwhile, no frame runs and LastFrameTime restarts from
    // now.
    if (!IdleLoopActive) {
      FrameTime = uint32_t(FramePeriod);
      LastFrameTime = platform::ticks();
      return false;
    }
  }
  const uint32_t measured = platform::ticks();
  FrameTime = measured - LastFrameTime;
  if (!FrameStep(Paused ? 4 : 16)) return false;
  // FrameTime is at least 1 so the division never divides by zero. With FpsAverage 30 and a 33 ms
  // frame, 1000 / 33 = 30 gives (30 + 30 + 1) / 2 = 30.
  if (FrameTime < 1) FrameTime = 1;
  FpsAverage = (FpsAverage + int(1000 / FrameTime) + 1) / 2;
  // LastFrameTime advances only when a frame ran, so a frame that could not draw adds its time to
  // the next one.
  LastFrameTime = measured;
  return true;
}

// A frame driven by the timer. The lag count becomes the move amount, and the timer's own frame
// rate feeds FpsAverage with the same rounded average.
void TMainZubForm::DXTimerTimer(int LagCount) {
  FrameStep(LagCount);
  FpsAverage = (FpsAverage + DXTimer.FrameRate() + 1) / 2;
}

// Input is gathered before the draw check, so the autoplay, key paddle and pointer stay current
// even when nothing is drawn. While paused, only the hand and pause-caption sprites move.
// Otherwise every sprite moves, collisions and Dead run, and then score and roulette step. After
// the flip the press counts as seen, and any deferred release is delivered.
bool TMainZubForm::FrameStep(int D) {
  AutoplayStep(SurfaceLeft, SurfaceTop);
  // The key paddle warps the pointer before GetMousePos reads it, so a key move counts in this
  // same frame and is recorded as a mouse move would be.
  KeyPaddleStep();
  GetMousePos();
  if (!DXDraw.CanDraw()) return false;
  if (Paused) {
    for (int i = 0; i < DXSpriteEngine.Count(); ++i) {
      TSprite* s = DXSpriteEngine.Items(i);
      if (dynamic_cast<THand2Sprite*>(s) || dynamic_cast<TPauseSprite*>(s)) s->Move(D);
    }
  } else {
    DXSpriteEngine.Move(D);
    DXSpriteEngine.Collisions();
    DXSpriteEngine.Dead();
    ScoreStep();
    RouletteStep();
  }
  DXSpriteEngine.Draw();
  RunSceneStep(*this);
  DXDraw.Flip();
  PressUnseen = false;
  if (ReleaseDeferred) {
    ReleaseDeferred = false;
    DXDrawMouseUp();
  }
  return true;
}

// Sets PaddleX and PaddleY for the frame. They come from the pointer, or from the replay slots
// during playback, and the pointer x is stored while recording. During play PaddleX is the pointer
// minus 32; outside play the 32 is added back.
void TMainZubForm::GetMousePos() {
  if (InputMode == imFree || InputMode == imRecording || InputMode == imReplayLoaded) {
    int fx = 0, fy = 0;
    platform::pointer_position(fx, fy);
    const int x = fx - SurfaceLeft, y = fy - SurfaceTop;
    // A pointer at surface x 100 gives PaddleX 68.
    PaddleX = x - 32;
    PaddleY = y;
    if (InputMode == imRecording && !Paused) {
      ReplayRec->Slots[ReplayFrame] = int16_t(x);
      // ReplayFrame stops at kReplayFrameLimit, so from then on the slot at the limit is
      // overwritten each frame.
      if (ReplayFrame < kReplayFrameLimit) ++ReplayFrame;
    }
  } else if (InputMode == imPlayback && !Paused) {
    const int x = ReplayRec->Slots[ReplayFrame];
    // Playback ends at the end mark, or when a replay has reached the title and its scene timer
    // passes 30. The title case is marked rsAttractCut and leaves the pointer where it is. The end
    // mark puts the pointer at the paddle's resting point.
    const bool cut = GameState == gsTitle && SceneTimer > 30;
    if (cut || x == kReplayEnd) {
      GameState = gsGameOver;
      if (cut) GameRec->ReplayState = rsAttractCut;
      SetPaused(false);
      InputMode = imFree;
      RestoreAfterReplay(*this, true);
      ShowLives();
      ShowStageTally(StageNo);
      UpdateMenus();
      ShowScoreDigits(Score);
      ReleaseCursorClip();
      if (!cut) SetCursorToPaddle(260, 379);
      return;
    }
    if (ReplayFrame < kReplayFrameLimit) ++ReplayFrame;
    PaddleX = x - 32;
    PaddleY = 378;
  } else if (InputMode == imPlayback) {
    // A paused replay keeps its paddle point: adding 32 again every paused frame
    // would walk the point off the surface.
    return;
  }
  // During a stage, unpaused, PaddleX is clamped to -32..372, which keeps the pointer x in 0..404,
  // the key paddle's range. For example, a pointer at 450 gives 418, clamped to 372. In the modes
  // from imRecording to imReplayLoaded the pointer is also warped onto the paddle.
  if (GameState < gsEditorOpens && !Paused) {
    PaddleX = std::clamp(PaddleX, -32, 372);
    PaddleY = 378;
    if (InputMode >= imRecording && InputMode <= imReplayLoaded) SetCursorToPaddle(PaddleX + 32, 378);
  } else {
    // Elsewhere the 32 is added back, so the hand sprite is drawn at the pointer x.
    PaddleX += 32;
  }
}

// Moves the paddle from keys by warping the system pointer, so the move passes through GetMousePos
// and the replay as a mouse move would. The pointer x is clamped into the key paddle's range
// before stepping, and y is fixed at surface row 378, the paddle row GetMousePos uses.
void TMainZubForm::KeyPaddleStep() {
  // Only where the pointer steers the mole: a stage played (not a replay playing back),
  // not paused.
  const bool steering = GameRec && GameState < gsEditorOpens && !Paused &&
                        (InputMode == imFree || InputMode == imRecording || InputMode == imReplayLoaded);
  if (!steering) {
    // Resetting here means a pause, a menu or a replay drops any speed built up, and the next
    // press starts slow.
    KeyPaddle.Reset();
    return;
  }
  int fx = 0, fy = 0;
  platform::pointer_position(fx, fy);
  int to = 0;
  if (KeyPaddle.Step(std::clamp(fx - SurfaceLeft, TKeyPaddle::kLeftmost, TKeyPaddle::kRightmost), to))
    platform::cursor_warp(to + SurfaceLeft, 378 + SurfaceTop);
}

// Writes one trace line a frame with the frame number and the game state. GameRec fields read 0
// while GameRec is null.
void TMainZubForm::WriteTrace() {
  if (!platform::trace_active()) return;
  platform::TraceLine t;
  t.add("frame", platform::frame_number())
      .add("GameState", GameState)
      .add("SceneStep", SceneStep)
      .add("SceneTimer", SceneTimer)
      .add("StageNo", StageNo)
      .add("Difficulty", GameRec ? GameRec->Difficulty : 0)
      .add("Lives", GameRec ? GameRec->Lives : 0)
      .add("Score", Score)
      .add("EggsLeft", GameRec ? GameRec->EggsLeft : 0)
      .add("BallSprites", GameRec ? GameRec->BallSprites : 0)
      .add("BallsInPlay", GameRec ? GameRec->BallsInPlay : 0)
      .add("ChicksAlive", GameRec ? GameRec->ChicksAlive : 0)
      .add("InputMode", InputMode)
      .add("ReplayFrame", ReplayFrame)
      .add("PaddleX", PaddleX)
      .add("Paused", Paused ? 1 : 0)
      .add("BlindActive", BlindActive ? 1 : 0)
      .add("TitleLocked", TitleLocked ? 1 : 0)
      .add("SelectStageNo", SelectStageNo)
      .add("ContinueAvailable", GameRec && GameRec->ContinueAvailable ? 1 : 0)
      .add("ReplayState", GameRec ? GameRec->ReplayState : 0)
      .add("BgmNumber", GameRec ? GameRec->BgmNumber : 0)
      .add("BgmLevel", BgmCurrentVolume(*this))
      .add("BgmFrequency", BgmCurrentFrequency(*this));
  AddPlayTraceFields(t);
  platform::trace_write(t);
}

// With the idle loop the rate comes from the last frame time, at least 1 ms. For example, 25 ms
// shows 40.
int TMainZubForm::FrameRateForDisplay() const {
  if (DXTimer.Enabled()) return DXTimer.FrameRate();
  return int(1000 / std::max<uint32_t>(1, FrameTime));
}

// ---------------------------------------------------------------------------
// Display

void TMainZubForm::DXDrawInitializing() {
  // Full screen: no border and no cursor over the surface; a window: border and default cursor.
  DXDraw.SurfaceCursorNone = (DXDraw.Options & doFullScreen) != 0;
}

// Once the display is ready the game draws its own pointer. The NoTimer switch then picks exactly
// one driver: the timer when it is unchecked, the idle loop when it is checked.
void TMainZubForm::DXDrawInitialize() {
  DXDraw.SurfaceCursorNone = true;
  DXTimer.SetEnabled(!Menu.NoTimerItem->checked, platform::ticks());
  IdleLoopActive = Menu.NoTimerItem->checked;
}

// No frame driver runs while the display is finalized.
void TMainZubForm::DXDrawFinalize() {
  DXTimer.SetEnabled(false, platform::ticks());
  IdleLoopActive = false;
}

void TMainZubForm::DXSoundInitialize() { DXSound.Options &= ~unsigned(soGlobalFocus); }

// Rebuilds the display from the MaxScreen check. The mode is always 640 x 480 at 8 bits, with the
// surface offset by 70, 30 in full screen and at 0, 0 in a window. SurfaceLeft and SurfaceTop must
// match DXDraw's offset, because every pointer conversion subtracts them. An active clip is
// applied again, since its rectangle depends on that offset.
void TMainZubForm::ChangeScreenMode() {
  DXDraw.Finalize();
  if (Menu.MaxScreenItem->checked) {
    WasFullScreen = true;
    DXDraw.Options |= doFullScreen;
    DXDraw.DisplayWidth = 640;
    DXDraw.DisplayHeight = 480;
    DXDraw.DisplayBits = 8;
    DXDraw.Left = 70;
    DXDraw.Top = 30;
    SurfaceLeft = 70;
    SurfaceTop = 30;
  } else {
    WasFullScreen = false;
    DXDraw.Options &= ~unsigned(doFullScreen);
    DXDraw.DisplayWidth = 640;
    DXDraw.DisplayHeight = 480;
    DXDraw.DisplayBits = 8;
    DXDraw.Left = 0;
    DXDraw.Top = 0;
    SurfaceLeft = 0;
    SurfaceTop = 0;
  }
  DXDraw.Initialize();
  if (CursorClipped) ClipCursorToSurface();
}

// Scales out of range are ignored, and the checks then follow the scale the display reports as
// requested.
void TMainZubForm::ScaleItemClick(int Scale) {
  if (Scale < 0 || Scale > kMaxWindowScale) return;
  WindowScale = Scale;
  platform::display_set_scale(Scale);
  ShowScaleChecks();
}

void TMainZubForm::ShowScaleChecks() {
  // The check follows the scale actually set on the display, so an override from the platform
  // options shows as checked.
  const int in_force = platform::display_requested_scale();
  for (int s = 0; s <= kMaxWindowScale; ++s) Menu.ScaleItems[s]->checked = s == in_force;
}

void TMainZubForm::MaxScreenItemClick() {
  Menu.MaxScreenItem->checked = !Menu.MaxScreenItem->checked;
  ChangeScreenMode();
}

// ---------------------------------------------------------------------------
// Operations

void TMainZubForm::PlaySound(const std::string& Name, int X, bool Wait) {
  // Nothing plays with effects off, without a game record, or during an attract replay.
  if (!Menu.SFXOptionItem->checked || !GameRec || GameRec->ReplayState == rsAttract) return;
  TWaveCollectionItem* w = DXWaveList.Find(Name);
  if (!DXSound.Initialized()) return;
  w->SetVolume(SfxVolume);
  // Pan is linear in x: X 0 gives -1000, X 200 gives 0 and X 400 gives 1000.
  w->SetPan(5 * X - 1000);
  w->Play(Wait);
}

// Reports the serve button for this frame from the mouse, the autoplay or the keys and pads, and
// keeps it in step with the replay. Recording writes kReplayButton to the current slot and
// advances. Playback advances only when the slot holds kReplayButton. It is never pressed while
// paused or going back to the title.
bool TMainZubForm::ButtonPressed() {
  if (Paused || GameState == gsBackToTitle) return false;
  const bool left = (platform::mouse_buttons() & platform::MouseLeft) != 0 || AutoplayButtonDown() ||
                    TKeyPaddle::ServeHeld();
  switch (InputMode) {
    case imFree:
    case imReplayLoaded:
      return left;
    case imRecording:
      if (!left) return false;
      ReplayRec->Slots[ReplayFrame] = kReplayButton;
      if (ReplayFrame < kReplayFrameLimit) ++ReplayFrame;
      return true;
    case imPlayback:
      if (ReplayRec->Slots[ReplayFrame] != kReplayButton) return false;
      if (ReplayFrame < kReplayFrameLimit) ++ReplayFrame;
      return true;
    default:
      return false;
  }
}

void TMainZubForm::UpdateMenus() {
  // States up to gsEditorOpens count as running and disable the start commands, while Pause is
  // enabled only in states before gsEditorOpens.
  const bool running = GameState <= gsEditorOpens;
  for (MenuItem* it : {Menu.GameStart, Menu.SelectStart, Menu.EditStage, Menu.PlaySetItem, Menu.ReplayItem,
                       Menu.AboutZubroll})
    it->enabled = !running;
  Menu.PauseItem->enabled = GameState < gsEditorOpens;
  Menu.ContinuItem->enabled = GameRec && GameRec->ContinueAvailable;
}

void TMainZubForm::ClipCursorToSurface() {
  CursorClipped = true;
  // The clip is 512 x 400 at the surface's current offset.
  platform::Rect r{SurfaceLeft, SurfaceTop, SurfaceLeft + 512, SurfaceTop + 400};
  platform::cursor_confine(&r);
}

void TMainZubForm::ReleaseCursorClip() {
  CursorClipped = false;
  platform::cursor_confine(nullptr);
}

void TMainZubForm::SetCursorToPaddle(int X, int Y) { platform::cursor_warp(X + SurfaceLeft, Y + SurfaceTop); }

// Afterwards ShowCursor must raise the count back to 0 before the system cursor shows again. From
// a count of 2 the loop ends at -1, so a single ShowCursor is enough.
void TMainZubForm::HideCursor() {
  // The show-cursor counter is called down until it is negative.
  while (CursorShowCount >= 0) --CursorShowCount;
}

void TMainZubForm::ShowCursor() { ++CursorShowCount; }

// Leaves a stage or a replay for the title. The game record is reset to no replay and free input,
// and for difficulties 0 to 4 the reached stage is stored for Continue and the stage records.
void TMainZubForm::QuitToTitle() {
  // A replay quit with Esc or Q gives back what the player had before it.
  if (GameRec->Difficulty == 99) RestoreAfterReplay(*this, true);
  SetPaused(false);
  SetupPauseTitle();  // a stage quit while paused must not leave "[Pause]" in the caption
  StopRecording();
  InputMode = imFree;
  ReplayFrame = 0;
  TitleLocked = false;
  GameRec->ReplayState = rsNone;
  GameState = gsBackToTitle;
  RemoveTitleAndSelectionButtons(*this);
  BgmStop(*this);
  ReleaseCursorClip();
  const int d = GameRec->Difficulty;
  // Only difficulties 0 to 4 have LastStage and BestStage slots. Any other difficulty stores
  // nothing and offers no Continue.
  if (d >= 0 && d < 5) {
    GameRec->LastStage[d] = StageNo;
    GameRec->BestStage[d] = std::max(GameRec->BestStage[d], StageNo);
    GameRec->ContinueAvailable = true;
    GameRec->ContinueStage = StageNo;
    GameRec->ContinueDifficulty = d;
    GameRec->ContinueSetPath = GameRec->StageSetPath;
  }
  HighScoreCheck(*this);
}

void TMainZubForm::ResetRun() {
  GameRec->Lives = 3;
  Score = 0;
  // -1 never equals the new score of 0, so the shown score and the score differ after a reset.
  ShownScore = -1;
  NextExtraLife = 100000;
  TurnOffChickLamps();
}

namespace {
// Indexed by difficulty 0 to 2 in StartGame and StartStageSelect.
const char* kSetFiles[3] = {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"};
}

// Runs the open or save dialog with the matching settings while both frame drivers are stopped, so
// no frame runs behind the modal dialog. path is written only on success.
bool TMainZubForm::RunStageFileDialog(bool save, std::string& path) {
  const TEggFileDialog& dlg = save ? SaveEggDilg : OpenEggDilg;
  platform::forms::FileDialog d;
  d.kind = save ? platform::forms::FileDialogKind::Save : platform::forms::FileDialogKind::Open;
  d.title = dlg.Title;
  d.filter = dlg.Filter;
  d.default_ext = dlg.DefaultExt;
  d.initial_dir = dlg.InitialDir;
  StopFrameDrivers();
  const bool ok = d.execute();
  RestoreFrameDriver();
  // The dialog took the button's release: the game must not see it still held.
  LeftButton = RightButton = false;
  PressUnseen = ReleaseDeferred = false;
  if (ok) path = d.file_name;
  return ok;
}

// Returns true only when an open editor was left, and the edited set is saved first. The caller
// passes the result to ResumeEditor.
bool TMainZubForm::SuspendEditor() {
  if (GameState != gsEditor || !EditorOpen()) return false;
  SaveEditedSetOnExit();
  // The editor is closed now: the set the command loads is checked as outside the
  // editor (a shipped set is refused only inside it). Unless the command moves on,
  // the editor opens again from this state.
  GameState = gsEditorOpens;
  return true;
}

void TMainZubForm::ResumeEditor(bool was_editing) {
  // If the command moved GameState on, for example to gsRunBegins, the editor stays closed.
  // Otherwise the menus are refreshed for the editor state.
  if (!was_editing || GameState != gsEditorOpens) return;
  UpdateMenus();
}

void TMainZubForm::StartGame(int Difficulty) {
  // A difficulty out of range is refused before the editor is left or anything is changed.
  if (Difficulty < 0 || Difficulty > 2) return;
  const bool editing = SuspendEditor();
  StageNo = 0;
  GameRec->StartStage = 0;
  GameRec->StageSetPath = FindInFolder(GameRec->StageFolder, kSetFiles[Difficulty]);
  ResetRun();
  GameRec->Difficulty = Difficulty;
  GameRec->HighScoreToBeat = BestScoreOf(Difficulty);
  BeginGame();
  ResumeEditor(editing);
}

// Uses the stage, set and difficulty that QuitToTitle stored. The menu item is enabled only while
// ContinueAvailable is set.
void TMainZubForm::ContinueGame() {
  const bool editing = SuspendEditor();
  StageNo = GameRec->ContinueStage;
  GameRec->StartStage = GameRec->ContinueStage;
  GameRec->StageSetPath = GameRec->ContinueSetPath;
  ResetRun();
  GameRec->Difficulty = GameRec->ContinueDifficulty;
  GameRec->HighScoreToBeat = BestScoreOf(GameRec->Difficulty);
  BeginGame();
  ResumeEditor(editing);
}

void TMainZubForm::PlaySetItemClick() {
  std::string path;
  if (!RunStageFileDialog(false, path)) return;
  // Played as the edit set's test play plays it: the run reset, the set's own
  // difficulty, from the first stage, recorded like any game of that set.
  const bool editing = SuspendEditor();
  const std::string was_path = GameRec->StageSetPath;
  const int was_difficulty = GameRec->Difficulty, was_stage = StageNo, was_start = GameRec->StartStage;
  GameRec->StageSetPath = path;
  GameRec->Difficulty = 3;
  StageNo = 0;
  GameRec->StartStage = 0;
  ResetRun();
  BeginGame();
  if (GameState != gsRunBegins) {
    // The set did not load (the loader has said why): the title keeps what it showed.
    GameRec->StageSetPath = was_path;
    GameRec->Difficulty = was_difficulty;
    StageNo = was_stage;
    GameRec->StartStage = was_start;
  }
  ResumeEditor(editing);
}

// Resets the per-run counters and the music, then loads the stage set. Only a successful load
// moves the state to gsRunBegins, which PlaySetItemClick tests to see whether the run started. For
// the run the pointer is hidden and confined to the surface.
void TMainZubForm::BeginGame() {
  // Close the input method: keys go to the game, not to a composition window.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsTextInputActive()) SDL_StopTextInput();
  LeftButton = RightButton = false;
  GameRec->BallsInPlay = 0;
  GameRec->BallSprites = 0;
  GameRec->ChickChain = 0;
  GameRec->BgmNumber = 0;
  SelectBgm(0);
  BgmUnload(*this);
  BgmReload(*this);
  BgmRestoreVolume(*this);
  if (!LoadStageSet(GameRec->StageSetPath)) {
    // No run: the scene stays as it was, with the title's music on the title.
    if (BgmTitleScene())
      BgmTitle(*this);
    else
      BgmStop(*this);
    return;
  }
  ShowLives();
  ShowScoreDigits(Score);
  CancelBlind(*this);
  GameState = gsRunBegins;
  UpdateMenus();
  HideCursor();
  ClipCursorToSurface();
}

void TMainZubForm::StartStageSelect(int Difficulty) {
  // The difficulty is checked before the editor is left, so a bad index leaves the editor open.
  if (Difficulty < 0 || Difficulty > 2) return;
  GameRec->SelectSetPath = FindInFolder(GameRec->StageFolder, kSetFiles[Difficulty]);
  const bool editing = SuspendEditor();
  GameRec->Difficulty = Difficulty;
  OpenStageSelection(*this);
  ResumeEditor(editing);
}

void TMainZubForm::StopFrameDrivers() {
  DXTimer.SetEnabled(false, platform::ticks());
  IdleLoopActive = false;
}

// Restores the driver the NoTimer switch picks, the same choice DXDrawInitialize makes.
void TMainZubForm::RestoreFrameDriver() {
  if (Menu.NoTimerItem->checked) {
    DXTimer.SetEnabled(false, platform::ticks());
    IdleLoopActive = true;
  } else {
    DXTimer.SetEnabled(true, platform::ticks());
    IdleLoopActive = false;
  }
}

// ---------------------------------------------------------------------------
// Pause caption and pointer

TPauseSprite::TPauseSprite(TSpriteEngine* e) : TImageSprite(e) {
  // MainZubForm must already be set and the pictures loaded, because the image is looked up by
  // name.
  SetImage(MainZubForm->DXImageList.Find("GPause"));
  X = 50;
  Y = 160;
  SetZ(27);
  Collisioned = false;
  IgnoreGroup = 10;
  Visible = false;
}

// Blinks the caption while paused. It shows for Count 0 to 19 and hides for 20 to 40, then Count
// wraps to 0, a cycle of 41 frames.
void TPauseSprite::DoMove(int MoveCount) {
  if (Paused) {
    Visible = Count < 20;
    ++Count;
    if (Count > 40) Count = 0;
  } else {
    Visible = false;
    Count = 0;  // the next pause starts with the caption shown
  }
  TImageSprite::DoMove(MoveCount);
}

// Only the small rectangle given here collides, not the whole image, and the hand starts hidden.
THand2Sprite::THand2Sprite(TSpriteEngine* e) : TImageSprite(e) {
  SetImage(MainZubForm->DXImageList.Find("Hand"));
  SetZ(28);
  CollisionRect = TRect{6, 0, 8, 4};
  CollisionGroup = -16;
  IgnoreGroup = 10;
  Visible = false;
  Collisioned = false;
}

// The hand follows PaddleX and PaddleY only while paused or on the title. It is shown and collides
// only inside 0..512 by 0..400.
void THand2Sprite::DoMove(int MoveCount) {
  TMainZubForm& f = *MainZubForm;
  if (Paused || GameState == gsTitle) {
    X = f.PaddleX;
    Y = f.PaddleY;
    const bool inside = f.PaddleX >= 0 && f.PaddleX <= 512 && f.PaddleY >= 0 && f.PaddleY <= 400;
    Visible = inside;
    Collisioned = inside;
  } else {
    Visible = false;
    Collisioned = false;
  }
  TImageSprite::DoMove(MoveCount);
}

}  // namespace zubroll
