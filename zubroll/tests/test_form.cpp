// The main form driven headless through the real frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/fps.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

// A headless form run over a prepared program folder; each script line is a frame number and an
// event fed to the real frame loop, and dir keeps the folder for tests that inspect files after
// the run.
struct GameRun : test::HeadlessForm {
  // A program folder with the fixture data, stage sets and (with music) ZRSound/ZRBGM1.WAV.
  static void Prepare(const std::string& dir, bool music = true) { test::PrepareProgramFolder(dir, music); }
  // Arguments default to "-W", which keeps the form windowed at 512 by 400; an empty list lets the
  // saved settings choose full screen instead (see WithoutDashWTheSettingsChooseFullScreen).
  GameRun(const std::string& folder, const std::string& script, std::vector<std::string> args = {"-W"})
      : HeadlessForm(folder, script, {}, args), dir(folder) {}
  std::string dir;
};

// Each test gets a fresh temporary folder prepared with the fixture data and the music, so files
// written by one test never reach another.
struct FormTest : ::testing::Test {
  TempFolder tmp;
  void SetUp() override { GameRun::Prepare(tmp.path()); }
};

}  // namespace

// "5 key F1" is delivered during the fifth frame: after four frames the form is still on the title
// state 31, and the fifth frame starts a run on Easy.
TEST_F(FormTest, StartsOnTheTitleAndF1StartsARun) {
  GameRun r(tmp.path(), "5 key F1\n");
  ASSERT_FALSE(r.f().StartFailed);
  r.Frames(4);
  EXPECT_EQ(GameState, 31);
  EXPECT_EQ(GameRec->Lives, 3);
  // Before any run the target is 99999999; starting Easy replaces it with 50000, the first score
  // of the default Easy table.
  EXPECT_EQ(GameRec->HighScoreToBeat, 99999999);
  EXPECT_TRUE(r.f().Menu.GameStart->enabled);  // enabled on the title
  r.Frames(1);
  EXPECT_EQ(GameState, 2);  // 1, then the scene step of the same frame
  EXPECT_EQ(GameRec->Difficulty, 0);
  EXPECT_EQ(GameRec->HighScoreToBeat, 50000);
  EXPECT_NE(GameRec->StageSetPath.find("ZRStage/EASY.EGS"), std::string::npos);
  // Three more frames carry the start through to state 4, where the menu swaps over: the start
  // items are disabled and Pause becomes usable.
  r.Frames(3);
  EXPECT_EQ(GameState, 4);
  EXPECT_EQ(GameRec->EggsLeft, 2);
  EXPECT_EQ(GameRec->BallSpeedCap, 1024);
  EXPECT_FALSE(r.f().Menu.GameStart->enabled);
  EXPECT_TRUE(r.f().Menu.PauseItem->enabled);
}

// With an empty script two frames show the resting menu: only the start items are enabled, the
// hidden item keeps its Ctrl+B shortcut, the idle loop drives frames rather than the timer, and
// the last presented frame is the window's 512 by 400.
TEST_F(FormTest, MenuStateOnTheTitle) {
  GameRun r(tmp.path(), "");
  r.Frames(2);
  EXPECT_TRUE(r.f().Menu.GameStart->enabled);
  EXPECT_FALSE(r.f().Menu.PauseItem->enabled);
  EXPECT_FALSE(r.f().Menu.ContinuItem->enabled);
  EXPECT_FALSE(r.f().Menu.Btitem->visible);
  EXPECT_EQ(r.f().Menu.Btitem->shortcut.text(), "Ctrl+B");
  EXPECT_EQ(r.f().Menu.EasySelItem->shortcut.text(), "Shift+F1");
  EXPECT_TRUE(r.f().Menu.NoTimerItem->checked);
  EXPECT_FALSE(r.f().Menu.DispFrameItem->checked);
  EXPECT_FALSE(r.f().Menu.MaxScreenItem->checked);  // -W
  EXPECT_EQ(r.f().SurfaceLeft, 0);
  EXPECT_TRUE(r.f().IdleLoopActive);
  EXPECT_FALSE(r.f().DXTimer.Enabled());
  int w, h;
  platform::display_last_frame(w, h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 400);
}

// The whole menu as the player sees it at start (default settings, "-W"): nesting,
// captions, shortcuts, separators, initial checks and the hidden item.
TEST_F(FormTest, MenuTreeCaptionsShortcutsSeparatorsAndChecks) {
  GameRun r(tmp.path(), "");
  std::string tree;
  // Recursive walk: each item adds one line indented two spaces per depth, a separator is a lone
  // "-" and is not descended into, and an item's children follow it one level deeper, so the
  // expected string encodes the whole nesting.
  std::function<void(const platform::forms::MenuItem&, int)> dump = [&](const platform::forms::MenuItem& m,
                                                                        int depth) {
    for (const auto& it : m.items) {
      tree += std::string(size_t(2 * depth), ' ');
      if (it->is_separator()) {
        tree += "-\n";
        continue;
      }
      tree += it->name + " \"" + it->caption + "\"";
      if (!it->shortcut.empty()) tree += " " + it->shortcut.text();
      if (it->checked) tree += " [x]";
      if (!it->visible) tree += " hidden";
      tree += "\n";
      dump(*it, depth + 1);
    }
  };
  dump(r.f().MainMenu.root, 0);
  EXPECT_EQ(tree,
            "FileMenu \"&File\"\n"
            "  GameStart \"&New Game\"\n"
            "    ContinuItem \"&Continue\" F4\n"
            "    -\n"
            "    EasyItem \"&Easy\" F1\n"
            "    NormalItem \"&Normal\" F2\n"
            "    HardItem \"&Hard\" F3\n"
            "  SelectStart \"&Select Stage\"\n"
            "    EasySelItem \"&Easy\" Shift+F1\n"
            "    NormalSelItem \"&Normal\" Shift+F2\n"
            "    HardSelItem \"&Hard\" Shift+F3\n"
            "  EditStage \"&Edit Stage\" F8\n"
            "  PlaySetItem \"P&lay Stage Set...\"\n"
            "  ReplayItem \"Open &Replay File...\" F5\n"
            "  -\n"
            "  PauseItem \"&Pause\"\n"
            "  -\n"
            "  ExitItem \"E&xit\"\n"
            "OptionMenu \"&Option\"\n"
            "  MaxScreenItem \"&Full Screen\" F10\n"
            "  ScaleMenu \"Window S&cale\"\n"
            "    ScaleAutoItem \"&Largest That Fits\" [x]\n"
            "    -\n"
            "    Scale1Item \"&1 x\"\n"
            "    Scale2Item \"&2 x\"\n"
            "    Scale3Item \"&3 x\"\n"
            "    Scale4Item \"&4 x\"\n"
            "  SFXOptionItem \"&Sound Effects\" [x]\n"
            "  BGMOptionItem \"BG&M\" [x]\n"
            "  SoundVolume \"&Volume...\"\n"
            "  RecReplayItem \"Save &Replay Files\" [x]\n"
            "  N6 \"&Advanced Option\"\n"
            "    UseVRAMItem \"&Use VRAM\" [x]\n"
            "    WaitVblItem \"&Wait VBL\" [x]\n"
            "    NoTimerItem \"Don't use MMTimer\" [x]\n"
            "    -\n"
            "    DispFrameItem \"&Display FPS Rate\"\n"
            "    NoWaitItem \"&No Wait\"\n"
            "    Btitem \"???\" Ctrl+B hidden\n"
            "  -\n"
            "  DelHiItem \"&Erase High Score\"\n"
            "    DelEasyHiItem \"&Easy...\"\n"
            "    DelNormalHiItem \"&Normal...\"\n"
            "    DelHardHiItem \"&Hard...\"\n"
            "HelpMenu \"&Help\"\n"
            "  AboutZubroll \"&About Zubroll DX for Windows...\"\n");
}

// UpdateMenus is called directly after GameState is set; each case says whether the five start
// items and the Pause item come out enabled, and Continue must follow ContinueAvailable in every
// state.
TEST_F(FormTest, UpdateMenusTable) {
  GameRun r(tmp.path(), "");
  struct Case {
    int state;
    bool starts, pause;
  } cases[] = {{3, false, true}, {14, false, true}, {15, false, false}, {16, true, false}, {31, true, false}};
  // Of the states tried, only 16 and 31 enable the start items and only 3 and 14 enable Pause; 15
  // enables neither.
  for (const Case& c : cases) {
    GameState = c.state;
    for (bool cont : {false, true}) {
      GameRec->ContinueAvailable = cont;
      r.f().UpdateMenus();
      for (const char* n : {"GameStart", "SelectStart", "EditStage", "ReplayItem", "AboutZubroll"})
        EXPECT_EQ(r.f().MainMenu.find(n)->enabled, c.starts) << n << " " << c.state;
      EXPECT_EQ(r.f().Menu.PauseItem->enabled, c.pause) << c.state;
      EXPECT_EQ(r.f().Menu.ContinuItem->enabled, cont);
    }
  }
}

// The script holds the left button down from frame 2, so the live modes read a pressed button;
// each case fixes the replay index at 5 and checks how the mode reads or writes slot 5.
TEST_F(FormTest, ButtonPressedInEveryInputMode) {
  GameRun r(tmp.path(), "1 move 100 300\n2 down left\n");
  r.Frames(2);
  GameState = 3;
  struct Case {
    int mode;
    int16_t slot;
    bool expect;
    int frame_after;
  } cases[] = {{0, 0, true, 5}, {3, 0, true, 5}, {1, 0, true, 6}, {2, 10000, true, 6}, {2, 240, false, 5}};
  // Modes 0 and 3 read the live button and leave the index at 5; mode 1 records 10000 into slot 5
  // and advances to 6; mode 2 reads slot 5, where 10000 reads as pressed and advances, while 240
  // reads as not pressed and leaves the index at 5.
  for (const Case& c : cases) {
    InputMode = c.mode;
    ReplayFrame = 5;
    ReplayRec->Slots[5] = c.slot;
    EXPECT_EQ(r.f().ButtonPressed(), c.expect) << c.mode;
    EXPECT_EQ(ReplayFrame, c.frame_after) << c.mode;
    if (c.mode == 1) {
      EXPECT_EQ(ReplayRec->Slots[5], 10000);
    }
  }
  // The limit: the slot at 14400 is written, the index stays.
  InputMode = 1;
  ReplayFrame = 14400;
  EXPECT_TRUE(r.f().ButtonPressed());
  EXPECT_EQ(ReplayFrame, 14400);
  EXPECT_EQ(ReplayRec->Slots[14400], 10000);
  // Paused or quitting: never.
  InputMode = 0;
  r.f().SetPaused(true);
  EXPECT_FALSE(r.f().ButtonPressed());
  r.f().SetPaused(false);
  // 33 is the state a quit sets (see QuitAndPauseKeysByState), and in it no press is reported even
  // with the button held.
  GameState = 33;
  EXPECT_FALSE(r.f().ButtonPressed());
}

TEST_F(FormTest, GetMousePosByModeWithClampAndReplaySlots) {
  GameRun r(tmp.path(), "");
  r.Frames(1);
  GameState = 31;
  platform::cursor_warp(250, 120);
  r.f().GetMousePos();
  EXPECT_EQ(r.f().PaddleX, 250);  // the title gets the plain surface point
  EXPECT_EQ(r.f().PaddleY, 120);
  GameState = 3;
  struct Case {
    int x, expect;
  } clamp[] = {{0, -32}, {10, -22}, {300, 268}, {404, 372}, {500, 372}};
  // During play PaddleX is the pointer x less 32, capped at 372: 10 gives -22, 300 gives 268, and
  // 404 and 500 both give 372, while 0 gives -32 with no lower cap; PaddleY is fixed at 378.
  for (const Case& c : clamp) {
    platform::cursor_warp(c.x, 100);
    r.f().GetMousePos();
    EXPECT_EQ(r.f().PaddleX, c.expect) << c.x;
    EXPECT_EQ(r.f().PaddleY, 378);
  }
  // Recording: the pointer x before 32 is taken off goes into the slot.
  InputMode = 1;
  ReplayFrame = 0;
  platform::cursor_warp(123, 50);
  r.f().GetMousePos();
  EXPECT_EQ(ReplayRec->Slots[0], 123);
  EXPECT_EQ(ReplayFrame, 1);
  int cx, cy;
  platform::pointer_position(cx, cy);
  EXPECT_EQ(cx, 123);
  EXPECT_EQ(cy, 378);  // the cursor is kept on the paddle line
  // At the limit the last slot is written again and the index stays, recording and playing.
  ReplayFrame = kReplayFrameLimit;
  platform::cursor_warp(77, 50);
  r.f().GetMousePos();
  EXPECT_EQ(ReplayRec->Slots[kReplayFrameLimit], 77);
  EXPECT_EQ(ReplayFrame, kReplayFrameLimit);
  InputMode = 2;
  r.f().GetMousePos();
  EXPECT_EQ(ReplayFrame, kReplayFrameLimit);
  // Playback at the limit reads the slot just written, 77, and applies the same 32 offset, giving
  // 45.
  EXPECT_EQ(r.f().PaddleX, 77 - 32);
  // Playback: positions come from the slots.
  InputMode = 2;
  ReplayFrame = 0;
  ReplayRec->Slots[0] = 40;
  ReplayRec->Slots[1] = kReplayEnd;
  r.f().GetMousePos();
  // Slot value 40 less 32 gives PaddleX 8; the next slot holds kReplayEnd, which the first
  // unpaused call after the pause reads.
  EXPECT_EQ(r.f().PaddleX, 8);
  EXPECT_EQ(ReplayFrame, 1);
  // Paused: nothing moves, frame after frame.
  r.f().SetPaused(true);
  for (int i = 0; i < 3; ++i) {
    r.f().GetMousePos();
    EXPECT_EQ(ReplayFrame, 1);
    EXPECT_EQ(r.f().PaddleX, 8);
    EXPECT_EQ(r.f().PaddleY, 378);
  }
  r.f().SetPaused(false);
  // The end marker ends the replay.
  Score = 500;
  r.f().ReplaySavedScore = 1200;
  r.f().ReplaySavedShownScore = 1200;
  r.f().GetMousePos();
  EXPECT_EQ(GameState, 40);
  EXPECT_EQ(InputMode, 0);
  EXPECT_EQ(Score, 1200);
  EXPECT_EQ(ShownScore, 1199);  // lowered so that the score is redrawn
  platform::pointer_position(cx, cy);
  EXPECT_EQ(cx, 260);
  EXPECT_EQ(cy, 379);
  // On the title after 30 frames a replay is cut off.
  GameState = 31;
  // SceneTimer 31 is past the 30-frame limit, so even a valid slot (100) ends the replay, and
  // ReplayState records 30.
  SceneTimer = 31;
  InputMode = 2;
  ReplayFrame = 0;
  ReplayRec->Slots[0] = 100;
  r.f().GetMousePos();
  EXPECT_EQ(GameState, 40);
  EXPECT_EQ(GameRec->ReplayState, 30);
}

// PlaySound pans by the x position and plays at SfxVolume; the asserts make sure the music was
// found, because without it the sound switches are forced off (see
// MissingMusicLeavesTheGameSilent).
TEST_F(FormTest, PlaySoundPansAndRespectsTheSwitches) {
  GameRun r(tmp.path(), "");
  r.Frames(1);
  ASSERT_TRUE(BgmAvailable);
  ASSERT_TRUE(r.f().Menu.SFXOptionItem->checked);
  TWaveCollectionItem* w = r.f().DXWaveList.Find("HitZub");
  SfxVolume = -600;
  struct Case {
    int x, pan;
  } cases[] = {{0, -1000}, {200, 0}, {400, 1000}, {100, -500}};
  // Pan is (x - 200) x 5: 0 gives -1000, 100 gives -500, 200 gives 0 and 400 gives 1000, while the
  // volume stays at SfxVolume.
  for (const Case& c : cases) {
    r.f().PlaySound("HitZub", c.x, false);
    EXPECT_EQ(w->Pan(), c.pan) << c.x;
    EXPECT_EQ(w->Volume(), -600);
  }
  EXPECT_EQ(w->PlayingCount(), 4);
  // Four more plays bring the wave to six copies in all, the most it holds, so later plays restart
  // the oldest copies instead of adding more.
  for (int i = 0; i < 4; ++i) r.f().PlaySound("HitZub", 200, false);
  EXPECT_EQ(w->CopyCount(), 6);  // the seventh and eighth restart the oldest copies
  EXPECT_EQ(w->PlayingCount(), 6);
  GameRec->ReplayState = 1;  // attract replay: silent
  r.f().PlaySound("HitZub", 0, false);
  // Pan stays 0 from the last play at x 200, which shows the silent call played nothing; the same
  // check after SFXOptionItemClick shows that switched-off effects are skipped.
  EXPECT_EQ(w->Pan(), 0);
  GameRec->ReplayState = 0;
  r.f().SFXOptionItemClick();
  r.f().PlaySound("HitZub", 0, false);
  EXPECT_EQ(w->Pan(), 0);
  r.f().SFXOptionItemClick();
  // An unknown wave name throws std::runtime_error rather than being ignored.
  EXPECT_THROW(r.f().PlaySound("NoSuchWave", 0, false), std::runtime_error);
}

TEST_F(FormTest, FpsAverageFormulas) {
  GameRun r(tmp.path(), "");
  r.Frames(1);
  // Idle driver: (FpsAverage + 1000 div FrameTime + 1) div 2.
  FpsAverage = 30;
  r.f().Menu.NoWaitItem->checked = true;
  LastFrameTime = platform::ticks() - 50;
  // With NoWaitItem checked IdleFrame runs at once; 50 ticks since the last frame give FrameTime
  // 50 and an average of (30 + 20 + 1) div 2 = 25.
  ASSERT_TRUE(r.f().IdleFrame());
  EXPECT_EQ(FrameTime, 50u);
  EXPECT_EQ(FpsAverage, (30 + 20 + 1) / 2);
  LastFrameTime = platform::ticks();  // no time passed: FrameTime counts as 1
  ASSERT_TRUE(r.f().IdleFrame());
  // This frame measures 0 ticks, counted as 1, so 1000 div 1 = 1000 and the average becomes (25 +
  // 1000 + 1) div 2 = 513.
  EXPECT_EQ(FpsAverage, (25 + 1000 + 1) / 2);
  r.f().Menu.NoWaitItem->checked = false;
  // Timer driver: (FpsAverage + FrameRate + 1) div 2.
  r.f().NoTimerItemClick();
  EXPECT_TRUE(r.f().DXTimer.Enabled());
  EXPECT_FALSE(r.f().IdleLoopActive);
  FpsAverage = 30;
  const uint32_t t0 = platform::ticks();
  // Poll takes a frame only when one is due: at 33 ticks the average goes from 30 to 16 and at 66
  // ticks from 16 to 9, with FrameRate terms of 1 and 2; at 70 the next frame is not yet due.
  ASSERT_TRUE(r.f().DXTimer.Poll(t0 + 33));
  EXPECT_EQ(FpsAverage, (30 + 1 + 1) / 2);
  ASSERT_TRUE(r.f().DXTimer.Poll(t0 + 66));
  EXPECT_EQ(FpsAverage, (16 + 2 + 1) / 2);
  EXPECT_FALSE(r.f().DXTimer.Poll(t0 + 70));  // not due yet
}

// Once NoWaitItem is checked in frame 2, twenty frames pass without the simulated clock moving and
// the average climbs above 900, yet the title stays on state 31.
TEST_F(FormTest, NoWaitLetsFramesRunWithoutWaiting) {
  GameRun r(tmp.path(), "2 menu NoWaitItem\n");
  r.Frames(2);
  const uint32_t t = platform::ticks();
  r.Frames(20);
  EXPECT_EQ(platform::ticks(), t);
  EXPECT_GT(FpsAverage, 900);
  EXPECT_EQ(GameState, 31);
}

// Without NoWait each idle frame advances the clock by 33 ticks, so 30 frames take 990, and the
// average settles at 1000 div 33 = 30.
TEST_F(FormTest, IdleDriverPacesTo33Milliseconds) {
  GameRun r(tmp.path(), "");
  r.Frames(2);
  const uint32_t t = platform::ticks();
  r.Frames(30);
  EXPECT_EQ(platform::ticks() - t, 30u * 33u);
  EXPECT_EQ(FpsAverage, 30);
}

// P at frame 2 is ignored on the title; F2 at 4 starts a run, P at 10 pauses it, and the press at
// 12 ends the pause; the P at 15 is ignored because the run is then marked as an attract replay.
TEST_F(FormTest, PauseKeyRules) {
  GameRun r(tmp.path(), "2 key P\n4 key F2\n10 key P\n12 down left\n13 up left\n15 key P\n");
  r.Frames(3);
  EXPECT_FALSE(Paused);  // not on the title
  r.Frames(7);
  ASSERT_EQ(GameState, 4);
  EXPECT_TRUE(Paused);
  EXPECT_EQ(r.f().CursorShowCount, 0);  // hidden by the start, shown by the pause
  r.Frames(1);
  EXPECT_TRUE(r.f().PauseSprite->Visible);
  EXPECT_TRUE(r.f().Hand2->Visible);
  r.Frames(1);  // the press resumes
  EXPECT_FALSE(Paused);
  // Resuming clips the cursor again for play.
  EXPECT_TRUE(r.f().CursorClipped);
  GameRec->ReplayState = 1;  // an attract replay ignores P
  r.Frames(3);
  EXPECT_FALSE(Paused);
}

// Which scene states and replay states Esc, Q and P act in.
TEST_F(FormTest, QuitAndPauseKeysByState) {
  GameRun r(tmp.path(), "");
  r.Frames(1);
  struct Case {
    int state, replay;
    bool quits, pauses;
  } cases[] = {
      {1, 0, false, true},   {2, 0, false, true},   {3, 0, true, true},    {4, 0, true, true},
      {5, 0, false, true},   {6, 0, false, true},   {7, 0, true, true},    {14, 0, false, true},
      {15, 0, false, false}, {16, 0, false, false}, {21, 0, false, false}, {31, 0, false, false},
      {41, 0, false, false}, {42, 0, false, false}, {4, 1, true, false},   {4, 2, true, true},
  };
  // Escape and Q set 33 only in states 3, 4 and 7, including state 4 in replay states 1 and 2; P
  // pauses in states 1 to 14 but not from 15 up, and not in replay state 1.
  for (const Case& c : cases) {
    for (platform::Key quit : {platform::Key::Escape, platform::Key::Q}) {
      GameState = c.state;
      GameRec->ReplayState = c.replay;
      r.f().FormKeyDown(quit, false, false, false);
      EXPECT_EQ(GameState, c.quits ? 33 : c.state) << c.state << " " << c.replay;
    }
    GameState = c.state;
    GameRec->ReplayState = c.replay;
    // The pause is cleared before each P so every case starts unpaused; otherwise a pause left by
    // one case would be toggled off by the next.
    r.f().SetPaused(false);
    r.f().FormKeyDown(platform::Key::P, false, false, false);
    EXPECT_EQ(Paused, c.pauses) << c.state << " " << c.replay;
    r.f().SetPaused(false);
  }
}

TEST_F(FormTest, PauseCaptionBlinks) {
  GameRun r(tmp.path(), "");
  r.Frames(1);
  GameState = 4;
  r.f().SetPaused(true);
  std::vector<bool> seen;
  for (int i = 0; i < 42; ++i) {
    // Each DoMove steps the caption's blink count while paused: visible for counts 0 to 19, hidden
    // for 20 to 40, and shown again at 41 after the count wraps.
    r.f().PauseSprite->DoMove(4);
    seen.push_back(r.f().PauseSprite->Visible);
  }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[19]);
  EXPECT_FALSE(seen[20]);
  EXPECT_FALSE(seen[40]);
  EXPECT_TRUE(seen[41]);  // the count returned to 0 after 40
  r.f().SetPaused(false);
  // Once unpaused a single DoMove hides the caption wherever its count stood.
  r.f().PauseSprite->DoMove(16);
  EXPECT_FALSE(r.f().PauseSprite->Visible);
}

// Escape at frame 2 is ignored on the title; F3 at 4 starts Hard and Q at 12 quits, which records
// Hard as the run to continue, enables Continue and releases the cursor clip.
TEST_F(FormTest, EscapeQuitsOnlyWhilePlayingAndOffersContinue) {
  GameRun r(tmp.path(), "2 key Escape\n4 key F3\n12 key Q\n");
  r.Frames(3);
  EXPECT_EQ(GameState, 31);
  r.Frames(9);
  EXPECT_EQ(GameState, 30);  // 33 -> 30 in the same frame
  EXPECT_TRUE(GameRec->ContinueAvailable);
  EXPECT_EQ(GameRec->ContinueDifficulty, 2);
  EXPECT_NE(GameRec->ContinueSetPath.find("HARD.EGS"), std::string::npos);
  EXPECT_TRUE(r.f().Menu.ContinuItem->enabled);
  EXPECT_FALSE(r.f().CursorClipped);
}

// Quit at stage index 9 of Normal, continue from there, quit again and restart: the run
// continues where it was quit, and the saved checkpoint is the end of the last full block (7).
TEST_F(FormTest, QuitContinueAndTheCheckpointAcrossARestart) {
  {
    GameRun r(tmp.path(), "2 key F2\n");
    r.Frames(6);
    ASSERT_EQ(GameState, 4);
    // Stage index 9 and a score are set directly so that the quit below records them: LastStage,
    // BestStage and ContinueStage of Normal (index 1) all become 9.
    StageNo = 9;
    Score = 1234;
    r.f().FormKeyDown(platform::Key::Escape, false, false, false);
    EXPECT_EQ(GameState, 33);
    EXPECT_EQ(GameRec->LastStage[1], 9);
    EXPECT_EQ(GameRec->BestStage[1], 9);
    EXPECT_EQ(GameRec->ContinueStage, 9);
    r.Frames(2);
    // F4 resumes the quit run at stage 9 on Normal with fresh lives and score; ShownScore is -1 so
    // the score gets redrawn, and the next extra life is at 100000.
    ASSERT_TRUE(r.f().MainMenu.handle_shortcut(platform::Key::F4, false, false, false));
    EXPECT_EQ(StageNo, 9);
    EXPECT_EQ(GameRec->StartStage, 9);
    EXPECT_EQ(GameRec->Difficulty, 1);
    EXPECT_NE(GameRec->StageSetPath.find("ZRStage/NORMAL.EGS"), std::string::npos);
    EXPECT_EQ(GameRec->Lives, 3);
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(ShownScore, -1);
    EXPECT_EQ(NextExtraLife, 100000);
    EXPECT_EQ(GameRec->HighScoreToBeat, 50000);
    r.Frames(4);
    ASSERT_EQ(GameState, 4);
    r.f().FormKeyDown(platform::Key::Q, false, false, false);
    EXPECT_EQ(GameState, 33);
    // The exit goes through the menu so the normal shutdown stores progress; the form opened below
    // reads BestStage 7 for Normal rather than 9, while Easy stays 0.
    ASSERT_TRUE(r.f().MainMenu.click("ExitItem"));
  }
  GameRun r(tmp.path(), "");
  r.Frames(1);
  EXPECT_EQ(GameRec->BestStage[1], 7);
  EXPECT_EQ(GameRec->BestStage[0], 0);
}

TEST_F(FormTest, MouseOnTheTitleAndDuringAnAttractReplay) {
  GameRun r(tmp.path(), "2 move 450 300\n3 down left\n4 up left\n6 move 100 100\n7 down left\n8 up left\n");
  r.Frames(3);
  EXPECT_EQ(GameState, 16);  // the title's edit box: 15, then 16 in the scene step
  GameState = 31;
  // The state is put back on the title at step 0, so the second click, at frame 7, is seen from
  // the title's first step.
  SceneStep = 0;
  r.Frames(4);
  // The click skips the title's waiting: the high score tables begin at once.
  EXPECT_EQ(SceneStep, 1);
  EXPECT_LT(SceneTimer, 5);
  GameRec->ReplayState = 1;
  InputMode = 2;
  GameState = 3;
  // A press on the surface during an attract replay (ReplayState 1, playback mode) ends it: state
  // 33, live input again and ReplayState 0.
  r.f().DXDrawMouseDown(platform::MouseLeft, 10, 10);
  EXPECT_EQ(GameState, 33);
  EXPECT_EQ(InputMode, 0);
  EXPECT_EQ(GameRec->ReplayState, 0);
  r.f().DXDrawMouseUp();
  EXPECT_FALSE(LeftButton);
}

// Focus lost at frame 3 stops the idle loop, so SceneTimer stays put through frames 4 to 7; focus
// gained at 8 restarts the loop and the timer moves again.
TEST_F(FormTest, FocusLossStopsTheIdleLoop) {
  GameRun r(tmp.path(), "3 focus lost\n8 focus gained\n");
  r.Frames(3);
  const int t = SceneTimer;
  EXPECT_FALSE(r.f().IdleLoopActive);
  r.Frames(4);
  EXPECT_EQ(SceneTimer, t);
  r.Frames(2);
  EXPECT_TRUE(r.f().IdleLoopActive);
  EXPECT_GT(SceneTimer, t);
}

TEST_F(FormTest, HiddenLivesCommandNeedsTheSecret) {
  GameRun r(tmp.path(), "2 key F1\n6 key B ctrl\n8 key B ctrl\n");
  r.Frames(6);
  // Without the secret Ctrl+B does nothing (the mole may already have taken a life to start).
  EXPECT_LE(GameRec->Lives, 3);
  // The flag is set directly between the two Ctrl+B presses; the second press then sets lives to
  // 5.
  SecretUnlocked = true;
  r.Frames(2);
  EXPECT_EQ(GameRec->Lives, 5);
}

TEST_F(FormTest, EraseHighScoreAsksAndResetsOnYes) {
  // Both answers are scripted for frame 4: the Easy erase at frame 2 gets the default No and keeps
  // its 7, while the Normal erase at frame 4 takes the yes and resets table 1 to its defaults
  // (50000, ZUBZUB).
  GameRun r(tmp.path(), "2 menu DelEasyHiItem\n4 answer yes\n4 menu DelNormalHiItem\n");
  r.Frames(1);
  HiScoreRec->Score[0][0] = 7;
  HiScoreRec->Score[1][0] = 7;
  r.Frames(4);
  EXPECT_EQ(HiScoreRec->Score[0][0], 7);  // the default answer is No
  EXPECT_EQ(HiScoreRec->Score[1][0], 50000);
  EXPECT_EQ(HiScoreRec->Names[1][4].str(), "ZUBZUB");
}

// FpsDigit gives digit n of a rate counting up from the ones: 30 gives 0, 3, 0; for 1234 digit 0
// comes out as 9, and a negative rate gives 0.
TEST_F(FormTest, FrameRateDigits) {
  EXPECT_EQ(FpsDigit(30, 0), 0);
  EXPECT_EQ(FpsDigit(30, 1), 3);
  EXPECT_EQ(FpsDigit(30, 2), 0);
  EXPECT_EQ(FpsDigit(1234, 0), 9);
  EXPECT_EQ(FpsDigit(-5, 2), 0);
  GameRun r(tmp.path(), "2 menu DispFrameItem\n6 menu DispFrameItem\n");
  r.Frames(3);
  int n = 0;
  // While the display is on, three digit sprites exist, each placed 10 pixels apart by its Index,
  // at y 2 and depth 28, each showing its digit of the average 30.
  for (int i = 0; i < r.f().DXSpriteEngine.Count(); ++i)
    if (auto* s = dynamic_cast<TFPSSprite*>(r.f().DXSpriteEngine.Items(i))) {
      EXPECT_EQ(s->X, 10 * s->Index);
      EXPECT_EQ(s->Y, 2);
      EXPECT_EQ(s->Z(), 28);
      EXPECT_EQ(s->AnimStart, FpsDigit(30, s->Index));  // 1000 div 33
      ++n;
    }
  EXPECT_EQ(n, 3);
  // The second DispFrameItem click, at frame 6, removes every digit sprite from the engine.
  r.Frames(4);
  for (int i = 0; i < r.f().DXSpriteEngine.Count(); ++i)
    EXPECT_EQ(dynamic_cast<TFPSSprite*>(r.f().DXSpriteEngine.Items(i)), nullptr);
}

// F10 at frame 2 turns full screen on, with a 640 by 480 frame and the surface at 70, 30;
// Alt+Return at frame 4 returns to the window at 512 wide and left 0.
TEST_F(FormTest, FullScreenAndBack) {
  GameRun r(tmp.path(), "2 key F10\n4 key Return alt\n");
  r.Frames(2);
  EXPECT_TRUE(r.f().Menu.MaxScreenItem->checked);
  EXPECT_EQ(r.f().SurfaceLeft, 70);
  EXPECT_EQ(r.f().SurfaceTop, 30);
  int w, h;
  platform::display_last_frame(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  r.Frames(2);
  EXPECT_FALSE(r.f().Menu.MaxScreenItem->checked);
  EXPECT_EQ(r.f().SurfaceLeft, 0);
  platform::display_last_frame(w, h);
  EXPECT_EQ(w, 512);
}

TEST_F(FormTest, WithoutDashWTheSettingsChooseFullScreen) {
  GameRun r(tmp.path(), "", {});
  r.Frames(1);
  EXPECT_TRUE(r.f().Menu.MaxScreenItem->checked);
  EXPECT_EQ(r.f().SurfaceLeft, 70);
}

// Three options are toggled, then the exit writes the settings and high scores and leaves no
// run-recovery file; the next start reads the options back, and the timer driver runs because
// NoTimerItem is off.
TEST_F(FormTest, OptionsSurviveARestart) {
  {
    GameRun r(tmp.path(), "2 menu RecReplayItem\n2 menu BGMOptionItem\n2 menu NoTimerItem\n3 menu ExitItem\n");
    r.Frames(5);
    EXPECT_TRUE(r.f().Closed);
  }
  EXPECT_TRUE(platform::file_exists(tmp.path() + "Zubroll.ini"));
  EXPECT_TRUE(platform::file_exists(tmp.path() + "Hiscore.dat"));
  EXPECT_FALSE(platform::file_exists(tmp.path() + "Zrstage.tmp"));
  GameRun r(tmp.path(), "");
  r.Frames(1);
  EXPECT_FALSE(r.f().Menu.RecReplayItem->checked);
  EXPECT_FALSE(r.f().Menu.BGMOptionItem->checked);
  EXPECT_FALSE(r.f().Menu.NoTimerItem->checked);
  EXPECT_TRUE(r.f().DXTimer.Enabled());
  EXPECT_TRUE(r.f().Menu.SFXOptionItem->checked);
}

TEST_F(FormTest, RunRecoveryRestoresProgressAfterAnAbortedRun) {
  {
    GameRun r(tmp.path(), "");
    r.Frames(1);
    GameRec->Difficulty = 1;
    StageNo = 9;
    // Writes Zrstage.tmp with the current progress (Normal, stage 9); the form is then dropped and
    // the shared blocks and game record released directly, with no normal exit.
    ASSERT_TRUE(WriteRunRecovery());
    r.form.reset();  // killed: no normal exit, nothing saved or freed in order
    FreeSharedBlocks();
    FreeGameRec();
  }
  // Killed again before any stage change: the progress is still on file.
  for (int start = 0; start < 2; ++start) {
    GameRun r(tmp.path(), "");
    r.Frames(1);
    EXPECT_EQ(GameRec->BestStage[1], 9) << start;
    EXPECT_EQ(GameRec->LastStage[1], 9);
    EXPECT_EQ(GameRec->Difficulty, 1);
    EXPECT_TRUE(platform::file_exists(tmp.path() + "Zrstage.tmp"));
    if (start == 0) {
      r.form.reset();
      FreeSharedBlocks();
      FreeGameRec();
    }
  }
  // The normal exit above saved the settings: the progress is there now.
  EXPECT_FALSE(platform::file_exists(tmp.path() + "Zrstage.tmp"));
  GameRun r(tmp.path(), "");
  r.Frames(1);
  EXPECT_EQ(GameRec->BestStage[1], 7);  // the checkpoint of the block of four
}

TEST_F(FormTest, MissingMusicLeavesTheGameSilent) {
  const std::string music = tmp.path() + "ZRSound/ZRBGM1.WAV";
  std::vector<uint8_t> wav;
  ASSERT_TRUE(platform::read_file(music, wav));
  // The music file is read first so it can be written back for the second half.
  ASSERT_TRUE(platform::remove_file(music));
  {
    GameRun r(tmp.path(), "");
    r.Frames(1);
    // Without the music the sound-effects and volume items are disabled, and both sound switches
    // come out unchecked.
    EXPECT_FALSE(BgmAvailable);
    EXPECT_FALSE(r.f().Menu.SFXOptionItem->enabled);
    EXPECT_FALSE(r.f().Menu.SFXOptionItem->checked);
    EXPECT_FALSE(r.f().Menu.BGMOptionItem->checked);
    EXPECT_FALSE(r.f().Menu.SoundVolume->enabled);
  }
  // The switches were forced off, not chosen: with the music back they are on again.
  ASSERT_TRUE(platform::write_file_atomic(music, wav));
  GameRun r(tmp.path(), "");
  r.Frames(1);
  EXPECT_TRUE(BgmAvailable);
  EXPECT_TRUE(r.f().Menu.SFXOptionItem->checked);
  EXPECT_TRUE(r.f().Menu.BGMOptionItem->checked);
}

TEST_F(FormTest, MissingOrCorruptDataStopsStartUp) {
  // A broken bitmap in the data folder makes start-up fail: the form reports StartFailed and
  // closes without running a frame.
  ASSERT_TRUE(test::WriteFile(tmp.path() + "ZRData/Egg.bmp", "BM broken"));
  GameRun r(tmp.path(), "");
  EXPECT_TRUE(r.f().StartFailed);
  EXPECT_TRUE(r.f().Closed);
}

TEST_F(FormTest, OwnPaletteItemsAreRemappedKeepingAqua) {
  GameRun r(tmp.path(), "");
  TPictureCollectionItem* own = r.f().DXImageList.Find("Extra");
  TPictureCollectionItem* plain = r.f().DXImageList.Find("Score");
  ASSERT_NE(own, nullptr);
  // Pattern n of the fixtures is colour 16 + n of the display palette in either kind of table.
  const TRGB want = r.f().PalDIB.Palette[16 + 2];
  // Pixel 5, 5 of pattern 2 of an item with its own palette is remapped to an index whose colour
  // matches display entry 16 + 2, while its border keeps index 254.
  const TRGB got = r.f().PalDIB.Palette[own->PatternPixel(2, 5, 5)];
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
  EXPECT_EQ(own->PatternPixel(2, 0, 0), 254);  // the transparent border stays aqua
  // An item without its own palette keeps index 16 + n unchanged.
  EXPECT_EQ(plain->PatternPixel(3, 5, 5), 16 + 3);
  EXPECT_EQ(r.f().DXImageList.Count(), 75);
  EXPECT_EQ(r.f().DXWaveList.Count(), 68 + 1);  // with the music item
}

// The pointer move at frame 1 to 200, 150 puts the hand sprite there on the title, visible and
// taking part in collisions.
TEST_F(FormTest, TheTitleShowsThePointerHand) {
  GameRun r(tmp.path(), "1 move 200 150\n");
  r.Frames(2);
  EXPECT_TRUE(r.f().Hand2->Visible);
  EXPECT_TRUE(r.f().Hand2->Collisioned);
  EXPECT_EQ(r.f().Hand2->X, 200);
  EXPECT_EQ(r.f().Hand2->Y, 150);
}

// Shift+F2 opens stage selection for Normal: state 21, difficulty 1 and the Normal set as the
// selection set.
TEST_F(FormTest, ShiftF1OpensTheStageSelection) {
  GameRun r(tmp.path(), "2 key F2 shift\n");
  r.Frames(2);
  EXPECT_EQ(GameState, 21);
  EXPECT_EQ(GameRec->Difficulty, 1);
  EXPECT_NE(GameRec->SelectSetPath.find("ZRStage/NORMAL.EGS"), std::string::npos);
}

TEST_F(FormTest, StageSelectionOfAMissingSetStaysOnTheTitle) {
  // With HARD.EGS removed, neither Shift+F3 nor F3 leaves the title: the title music keeps
  // playing, the cursor stays unclipped and the start items stay enabled.
  ASSERT_TRUE(platform::remove_file(tmp.path() + "ZRStage/HARD.EGS"));
  GameRun r(tmp.path(), "2 key F3 shift\n4 key F3\n");
  r.Frames(5);
  EXPECT_EQ(GameState, 31);  // "Can't find stage data." and no game starts
  EXPECT_TRUE(BgmPlaying);   // the title's music goes on
  EXPECT_EQ(GameRec->BgmNumber, 0);
  EXPECT_FALSE(r.f().CursorClipped);
  EXPECT_TRUE(r.f().Menu.GameStart->enabled);
}

TEST_F(FormTest, TextFileReplacesTitleAndCaptions) {
  // The resource file overrides only the keys it names (the app name, the pause title text, the
  // first option caption and the second rank text); SFXOptionItem and the first rank keep their
  // defaults.
  ASSERT_TRUE(test::WriteFile(tmp.path() + "Zrdata.res",
                              "[MISC]\nAPPNAME=Zubroll Test\nTITLEBARPAUSE=(paused)\n[OPTIONMENU]\nCaption01=&Whole Screen\n"
                              "[HSCRHEADER]\n2nd=Second\n"));
  GameRun r(tmp.path(), "");
  r.Frames(1);
  EXPECT_EQ(r.f().AppTitle, "Zubroll Test");
  EXPECT_EQ(PauseTitleText, "(paused)");
  EXPECT_EQ(r.f().Menu.MaxScreenItem->caption, "&Whole Screen");
  EXPECT_EQ(r.f().Menu.SFXOptionItem->caption, "&Sound Effects");
  EXPECT_EQ(GameRec->RankTexts[1], "Second");
  EXPECT_EQ(GameRec->RankTexts[0], "1st");
}

TEST_F(FormTest, TimerDriverStopsWhileInactive) {
  // The timer driver is chosen at frame 2; focus lost at 5 stops scene progress for frames 6 to 9,
  // and focus gained at 10 lets it resume.
  GameRun r(tmp.path(), "2 menu NoTimerItem\n5 focus lost\n10 focus gained\n");
  r.Frames(4);
  ASSERT_TRUE(r.f().DXTimer.Enabled());
  r.Frames(1);
  const int t = SceneTimer;
  r.Frames(4);
  EXPECT_EQ(SceneTimer, t);  // frames 6 .. 9: the application is inactive
  r.Frames(3);
  EXPECT_GT(SceneTimer, t);
}

// Every way into and out of pause a player has keeps the Pause item's check on the
// game's pause: the P key, the menu item, a press on the surface, a pad's Start, a
// focus lost and gained (which leave pause as it is) and quitting to the title.
TEST_F(FormTest, ThePauseItemShowsThePauseWhateverChangesIt) {
  GameRun r(tmp.path(),
            "2 key F1\n10 key P\n12 key P\n14 menu PauseItem\n16 down left\n17 up left\n"
            "18 pad start down\n19 pad start up\n20 focus lost\n24 focus gained\n"
            "26 pad start down\n27 pad start up\n28 menu PauseItem\n30 key Escape\n");
  // Each step runs up to its frame and checks that Paused and the Pause item's check agree; frames
  // are cumulative, so the steps must stay in increasing order.
  struct Step {
    int frame;
    bool paused;
    const char* by;
  } steps[] = {{9, false, "the run starts unpaused"}, {10, true, "P"},           {12, false, "P again"},
               {14, true, "the menu"},                {16, false, "a press"},    {18, true, "Start"},
               {20, true, "focus lost"},              {24, true, "focus gained"}, {26, false, "Start again"},
               {28, true, "the menu again"},          {30, false, "Escape"}};
  int frame = 0;
  for (const Step& s : steps) {
    // Runs only the frames between the previous step and this one.
    r.Frames(s.frame - frame);
    frame = s.frame;
    EXPECT_EQ(Paused, s.paused) << s.by;
    EXPECT_EQ(r.f().Menu.PauseItem->checked, s.paused) << s.by;
  }
  EXPECT_EQ(GameState, gsTitleBegins);  // Escape went back to the title
}

// The caption blinks from its shown half at every pause, wherever the last
// pause left its count.
TEST_F(FormTest, ThePauseCaptionShowsAtOnceEveryTimeThePauseBegins) {
  // The first pause, at frame 10, shows the caption two frames later; the pause at 50 shows it
  // again at 52, although the first pause ended at 35 with its count in the hidden half.
  GameRun r(tmp.path(), "2 key F1\n10 key P\n35 key P\n50 key P\n");
  r.Frames(12);
  ASSERT_TRUE(Paused);
  EXPECT_TRUE(r.f().PauseSprite->Visible) << "the first pause";
  r.Frames(40 - 12);
  EXPECT_FALSE(Paused);
  EXPECT_FALSE(r.f().PauseSprite->Visible);
  r.Frames(52 - 40);
  ASSERT_TRUE(Paused);
  EXPECT_TRUE(r.f().PauseSprite->Visible) << "a pause after one that ended in the hidden half";
}
