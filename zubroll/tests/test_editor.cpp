// The stage editor: its placement and removal rules on a set, and editor
// sessions driven headless through the real frame loop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/msgbox.h"
#include "zubroll/play/Editor.h"
#include "zubroll/play/Egg.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Scene.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

// A blank set in memory.
std::unique_ptr<TStageSet> BlankSet() {
  auto set = std::make_unique<TStageSet>();
  std::memset(static_cast<void*>(set.get()), 0, sizeof *set);
  ResetStageSet(*set);
  return set;
}

int CountCode(TStageSet& set, int s, int code) {
  int n = 0;
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) n += set.Cell(s, r, c) == code;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

TEST(EditorRules, PaletteGrowsWithEachDifficultysProgress) {
  struct Case {
    int32_t saved[5];
    int played[5];
    int size;
  } cases[] = {
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 9},
      {{9, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 10},
      {{0, 0, 0, 0, 0}, {15, 0, 0, 0, 0}, 10},   // Easy: 16 played needed for 11
      {{14, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 11},
      {{0, 0, 0, 0, 0}, {0, 15, 0, 0, 0}, 11},
      {{0, 22, 0, 0, 0}, {0, 0, 0, 0, 0}, 12},
      {{0, 0, 0, 0, 0}, {0, 23, 0, 0, 0}, 11},   // Normal: 24 played needed for 12
      {{0, 0, 8, 0, 0}, {0, 0, 0, 0, 0}, 10},
      {{0, 0, 29, 0, 0}, {0, 0, 0, 0, 0}, 12},
      {{0, 0, 30, 0, 0}, {0, 0, 0, 0, 0}, 13},
      {{0, 0, 0, 0, 0}, {0, 0, 31, 0, 0}, 12},   // Hard: 32 played needed for 13
      {{0, 0, 0, 0, 0}, {0, 0, 32, 0, 0}, 13},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorPaletteSize(c.saved, c.played), c.size) << c.saved[0] << c.saved[1] << c.saved[2];
}

TEST(EditorRules, CursorSnapsToTheGridInsideThePlacingArea) {
  int r = 0, c = 0;
  ASSERT_TRUE(EditorCursorCell(0, 0, r, c));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(EditorCursorX(c), 6);
  EXPECT_EQ(EditorCursorY(r), 1);
  ASSERT_TRUE(EditorCursorCell(130, 100, r, c));
  EXPECT_EQ(c, 11);  // 130 div 13 + 1
  EXPECT_EQ(r, 4);   // 100 div 31 + 1
  EXPECT_TRUE(EditorCursorCell(350, 270, r, c));   // column 27, row 9: x 344, y 249
  EXPECT_FALSE(EditorCursorCell(351, 100, r, c));  // column 28: x 357
  EXPECT_FALSE(EditorCursorCell(100, 279, r, c));  // row 10: y 280
}

TEST(EditorRules, AnEggNeedsTheThreeCellsAroundItFree) {
  auto set = BlankSet();
  EXPECT_EQ(EditorPlace(*set, 0, 3, 10, 1, false), TPlaceResult::NewEgg);
  EXPECT_EQ(set->Cell(0, 3, 10), 1);
  EXPECT_EQ(EditorPlace(*set, 0, 3, 11, 2, false), TPlaceResult::Nothing);  // beside it
  EXPECT_EQ(EditorPlace(*set, 0, 3, 9, 2, false), TPlaceResult::Nothing);
  EXPECT_EQ(EditorPlace(*set, 0, 3, 10, 1, false), TPlaceResult::Nothing);  // the same tool: nothing
  EXPECT_EQ(EditorPlace(*set, 0, 3, 12, 2, false), TPlaceResult::NewEgg);   // two columns on
  EXPECT_EQ(EditorPlace(*set, 0, 4, 11, 9, false), TPlaceResult::NewEgg);   // another row
  // Another kind over an egg whose neighbours are free replaces it (laid out again).
  EXPECT_EQ(EditorPlace(*set, 0, 4, 11, 7, false), TPlaceResult::LaidOut);
  EXPECT_EQ(set->Cell(0, 4, 11), 7);
  // The eraser empties a cell; an empty cell gives nothing to do.
  EXPECT_EQ(EditorPlace(*set, 0, 3, 12, kEraserTool, false), TPlaceResult::LaidOut);
  EXPECT_EQ(set->Cell(0, 3, 12), 0);
  EXPECT_EQ(EditorPlace(*set, 0, 3, 12, kEraserTool, false), TPlaceResult::Nothing);
}

TEST(EditorRules, BossOutlineLimits) {
  struct Case {
    int tool, mx, my;
    bool shown;
  } cases[] = {
      {10, 292, 40, true},  {10, 293, 40, false},  // x + 65 > 357
      {11, 272, 40, true},  {11, 273, 40, false},  // x + 85
      {12, 272, 152, true}, {12, 100, 153, false},  // QBos: y + 64 > 216
      {13, 237, 260, true}, {13, 238, 40, false},   // x + 120
      {10, 1, 40, false},   {10, 2, 40, true},      // x < 2
      {11, 100, 31, false}, {11, 100, 32, true},    // y < 32
      {9, 100, 100, false}, {kEraserTool, 100, 100, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BossOutlineShown(c.tool, c.mx, c.my), c.shown) << c.tool << " " << c.mx << " " << c.my;
}

TEST(EditorRules, ABossFillsItsAreaAndIsRefusedOverAnythingOrOutsideItsOutline) {
  auto set = BlankSet();
  EXPECT_EQ(EditorPlace(*set, 0, 2, 5, kCellGBos, false), TPlaceResult::Nothing);  // outline hidden
  ASSERT_EQ(EditorPlace(*set, 0, 2, 5, kCellGBos, true), TPlaceResult::LaidOut);
  EXPECT_EQ(set->Cell(0, 2, 5), kCellGBos);
  EXPECT_EQ(CountCode(*set, 0, kCellGBosArea), 3 * 5 - 1);
  EXPECT_EQ(set->Cell(0, 4, 9), kCellGBosArea);
  EXPECT_EQ(set->Cell(0, 2, 10), 0);
  StageSet = set.get();
  EXPECT_EQ(StageBossKind(0), kBossGBos);
  StageSet = nullptr;
  // The check area (one column left of the anchor, 7 wide, 3 deep) must be free.
  EXPECT_EQ(EditorPlace(*set, 0, 2, 14, kCellGBos, true), TPlaceResult::LaidOut);  // 13..19 free
  auto set2 = BlankSet();
  set2->Cell(0, 4, 11) = 1;  // inside the check area of an anchor at (2, 6): columns 5..11
  EXPECT_EQ(EditorPlace(*set2, 0, 2, 6, kCellGBos, true), TPlaceResult::Nothing);
  EXPECT_EQ(CountCode(*set2, 0, kCellGBosArea), 0);
  EXPECT_EQ(EditorPlace(*set2, 0, 2, 4, kCellBBos, true), TPlaceResult::Nothing);  // 4 x 9 from column 3
  EXPECT_EQ(EditorPlace(*set2, 0, 5, 4, kCellBBos, true), TPlaceResult::LaidOut);  // rows 5..8
  EXPECT_EQ(CountCode(*set2, 0, kCellBBosArea), 4 * 7 - 1);
  // A boss over another boss's markers is refused.
  EXPECT_EQ(EditorPlace(*set2, 0, 6, 11, kCellGBos, true), TPlaceResult::Nothing);
}

TEST(EditorRules, ErasingABossFromItsAnchorOrAMarkerBelowRemovesItAndTheCellsBeside) {
  for (int how = 0; how < 4; ++how) {
    auto set = BlankSet();
    ASSERT_EQ(EditorPlace(*set, 0, 3, 6, kCellBBos, true), TPlaceResult::LaidOut);  // area rows 3..6, cols 6..12
    set->Cell(0, 4, 5) = 1;   // the cells just left and right of the marked area
    set->Cell(0, 6, 13) = 2;
    set->Cell(0, 4, 15) = 3;  // outside the check area
    switch (how) {
      case 0: EXPECT_TRUE(EditorRemove(*set, 0, 3, 6)); break;                            // the anchor
      case 1: EXPECT_TRUE(EditorRemove(*set, 0, 5, 10)); break;                           // a marker below
      case 2: EXPECT_TRUE(EditorRemove(*set, 0, 6, 6)); break;                            // bottom-left marker
      case 3: EXPECT_EQ(EditorPlace(*set, 0, 4, 12, kEraserTool, false), TPlaceResult::LaidOut); break;
    }
    EXPECT_EQ(CountCode(*set, 0, kCellBBos), 0) << how;
    EXPECT_EQ(CountCode(*set, 0, kCellBBosArea), 0) << how;
    EXPECT_EQ(set->Cell(0, 4, 5), 0) << how;
    EXPECT_EQ(set->Cell(0, 6, 13), 0) << how;
    EXPECT_EQ(set->Cell(0, 4, 15), 3) << how;
  }
}

TEST(EditorRules, AMarkerInTheAnchorsRowEmptiesOnlyItsCell) {
  auto set = BlankSet();
  ASSERT_EQ(EditorPlace(*set, 0, 2, 4, kCellEggKing, true), TPlaceResult::LaidOut);
  EXPECT_EQ(CountCode(*set, 0, kCellEggKingArea), 5 * 11 - 1);
  EXPECT_TRUE(EditorRemove(*set, 0, 2, 9));
  EXPECT_EQ(set->Cell(0, 2, 9), 0);
  EXPECT_EQ(set->Cell(0, 2, 4), kCellEggKing);
  EXPECT_EQ(CountCode(*set, 0, kCellEggKingArea), 5 * 11 - 2);
  // The right button on the anchor clears the whole boss.
  EXPECT_TRUE(EditorRemove(*set, 0, 2, 4));
  EXPECT_EQ(CountCode(*set, 0, kCellEggKingArea), 0);
}

TEST(EditorRules, HeldArrowsStepFasterTheLongerTheyAreHeld) {
  int steps30 = 0, steps60 = 0, steps90 = 0;
  for (int h = 0; h < 90; ++h) {
    const bool due = CounterStepDue(h);
    (h < 30 ? steps30 : h < 60 ? steps60 : steps90) += due;
  }
  EXPECT_EQ(steps30, 5);   // every 6 frames
  EXPECT_EQ(steps60, 7);   // every 4 frames (32 .. 56)
  EXPECT_EQ(steps90, 30);  // every frame
  EXPECT_TRUE(CounterStepDue(0));  // the press itself steps at once
}

TEST(EditorRules, CountersReadTheSetInRangeAndStoreTheFixedParameters) {
  auto set = BlankSet();
  set->BallSpeedCap[4] = 2000;         // above the cap: held at 768 shown
  set->MonsterStunTime[4] = 1;         // below 2
  set->MonsterFirstDelay[4 + 32] = 300;
  EXPECT_EQ(CounterValueOf(*set, 4, kSpeedCapCounter), 768);
  EXPECT_EQ(CounterValueOf(*set, 4, kStunTimeCounter), 2);
  EXPECT_EQ(CounterValueOf(*set, 4, kFirstDelayCounter, true), 300);
  set->BallSpeed[4] = 700;
  set->Extra2[4] = 9;
  const int values[4] = {100, 200, 300, 40};
  StoreStageParameters(*set, 4, values, 2);
  EXPECT_EQ(set->BallSpeed[4], 512);
  EXPECT_EQ(set->BallSpeedCap[4], 612);
  EXPECT_EQ(set->MonsterFirstDelay[4], 200);
  EXPECT_EQ(set->MonsterReturnDelay[4], 300);
  EXPECT_EQ(set->MonsterStunTime[4], 40);
  EXPECT_EQ(set->MonsterKind[4], 2);
  EXPECT_EQ(set->Extra2[4], 0);
  EXPECT_EQ(set->MonsterFirstDelay[4 + 32], 300);  // defaults untouched
}

TEST(EditorRules, LeavingEmptiesTheBorderAndRecountsEveryStage) {
  auto set = BlankSet();
  set->Cell(3, 0, 5) = 1;
  set->Cell(3, 13, 5) = 1;
  set->Cell(3, 5, 0) = 1;
  set->Cell(7, 5, 33) = 2;
  set->Cell(7, 5, 10) = 2;
  set->Cell(7, 2, 4) = kCellBBos;
  TidyEditedSet(*set);
  EXPECT_EQ(CountCode(*set, 3, 1), 0);
  EXPECT_EQ(set->Cell(7, 5, 33), 0);
  EXPECT_EQ(set->ClearCount[3], 0);
  EXPECT_EQ(set->ClearCount[7], 1 + 10);
}

// ---------------------------------------------------------------------------
// Sessions in the real frame loop

namespace {

// Editor state is reset before the form is made and after it has gone, so no
// test sees another's editing session.
struct EditorGlobalsReset {
  EditorGlobalsReset() { ResetEditorGlobals(); }
  ~EditorGlobalsReset() { ResetEditorGlobals(); }
};

struct EditorRun : EditorGlobalsReset, test::HeadlessForm {
  explicit EditorRun(const std::string& dir, const std::string& script = "") : HeadlessForm(dir, script) {}
  // F8 from the title; true once the panel answers and the blind has gone.
  bool Open() {
    Frames(2);
    form->EditStageClick();
    const bool ok = Until([] { return GameState == 16 && PanelReady && !BlindActive && EditorOpen(); }, 400) > 0;
    if (!ok) ADD_FAILURE() << "GameState " << GameState << " PanelReady " << PanelReady << " BlindActive " << BlindActive << " open " << EditorOpen();
    return ok;
  }
  void Point(int x, int y) {
    platform::cursor_warp(x, y);
  }
  // A left (or right) click with the pointer at (x, y): pressed one frame, released the next.
  void Click(int x, int y, bool right = false, int held = 1) {
    Point(x, y);
    form->DXDrawMouseDown(right ? platform::MouseRight : platform::MouseLeft, x, y);
    Frames(held);
    form->DXDrawMouseUp();
    Frames(1);
  }
  // Buttons answer the hand's point, 10 pixels right of the pointer.
  void ClickButton(int bx, int by, int w, int h, bool right = false, int held = 1) {
    Click(bx - 10 + w / 2, by + h / 2, right, held);
  }
  void ToolButton(int i) { ClickButton(388 + 14 * (i % 8), 260 + 18 * (i / 8), 16, 16); }
  void EdButton(int i, int held = 1) {
    const int x[5] = {453, 478, 453, 478, 453}, y[5] = {324, 324, 346, 346, 368};
    ClickButton(x[i], y[i], 20, 20, false, held);
  }
  // The cell (r, c) under the pointer.
  void ClickCell(int r, int c, bool right = false) { Click(13 * (c - 1) + 2, 31 * (r - 1) + 5, right); }
  void Arrow(int counter, bool up, int frames, bool right = false) {
    const int y[4] = {305, 327, 349, 371};
    ClickButton(436, y[counter] + (up ? 0 : 7), 7, 6, right, frames);
  }
};

struct EditorSession : ::testing::Test {
  TempFolder tmp;
  std::string dir() { return tmp.path(); }
  std::string edit() { return dir() + "ZRStage/EDIT.EGG"; }
  void SetUp() override {
    ASSERT_TRUE(test::WriteFixtureData(dir()));
    ASSERT_TRUE(platform::make_folder(dir() + "ZRStage"));
    for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"})
      ASSERT_TRUE(test::WriteFixtureStageSet(dir() + "ZRStage/" + n));
  }
};

int RunTool(const std::string& args, std::string* out = nullptr) {
  const std::string cmd = std::string(ZUBROLL_STAGE_TOOL) + " " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Line `row` of the grid of stage `s` in a decompiled text.
std::string GridRow(const std::string& text, int s, int row) {
  const std::string head = "stage " + std::to_string(s) + "\n";
  size_t at = text.find(head);
  if (at == std::string::npos) return "";
  at += head.size();
  for (int i = 0; i < row; ++i) at = text.find('\n', at) + 1;
  return text.substr(at, kStageCols);
}

}  // namespace

TEST_F(EditorSession, OpensOnTheLastEditedStageWithPanelButtonsAndCounters) {
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  EXPECT_EQ(GameRec->Difficulty, 3);
  EXPECT_EQ(EditStage, 0);
  EXPECT_EQ(Tool, 1);
  EXPECT_EQ(PaletteSize, 9);
  // A fresh edit set (no file yet): blank defaults of stage 0.
  EXPECT_EQ(EditorCounterValue(kSpeedCapCounter), 1024 - 512);
  EXPECT_EQ(EditorCounterValue(kFirstDelayCounter), 640);
  EXPECT_EQ(EditorCounterValue(kReturnDelayCounter), 736);
  EXPECT_EQ(EditorCounterValue(kStunTimeCounter), 28);
  // P does nothing here; Q neither.
  r.f().FormKeyDown(platform::Key::P, false, false, false);
  r.f().FormKeyDown(platform::Key::Q, false, false, false);
  r.Frames(1);
  EXPECT_EQ(GameState, 16);
  EXPECT_FALSE(Paused);
  // The menu's commands answer in the editor: each leaves it, saving the set.
  for (platform::forms::MenuItem* it : {r.f().Menu.GameStart, r.f().Menu.SelectStart, r.f().Menu.ReplayItem, r.f().Menu.AboutZubroll})
    EXPECT_TRUE(it->enabled) << it->name;
  EXPECT_FALSE(r.f().Menu.PauseItem->enabled);
}

// The ways out of the editor a player has, through the script's keys and menu
// clicks: each saves the set being edited. The shipped sets are compiled from the
// sources, signature and all, so that a set the command loads is checked as a
// game outside the editor checks it.
TEST_F(EditorSession, EscapeAndTheMenuCommandsLeaveTheEditorWithTheSetSaved) {
  struct Case {
    const char* what;
    const char* command;
    int state;       // where the command leads
    int difficulty;  // -1: not checked
  };
  const Case cases[] = {
      {"Escape", "key Escape", 31, -1},
      {"F1", "key F1", 4, 0},
      {"the Easy menu item", "menu EasyItem", 4, 0},
      {"Shift+F3", "key F3 shift", 21, 2},
      {"the about item", "menu AboutZubroll", 71, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    const std::string d = t.path();
    ASSERT_TRUE(test::WriteFixtureData(d));
    ASSERT_TRUE(platform::make_folder(d + "ZRStage"));
    for (const char* set : {"easy", "normal", "hard"}) {
      std::string upper = set;
      for (char& ch : upper) ch = char(std::toupper(ch));
      ASSERT_EQ(RunTool("compile " + std::string(ZUBROLL_SOURCE_DIR) + "/stages/" + set + ".stages " + d + "ZRStage/" +
                        upper + ".EGS"),
                0);
    }
    const std::string script = std::string("5 key F8\n150 move 67 36\n151 down left\n152 up left\n200 ") +
                               c.command + "\n";
    EditorRun r(d, script);
    r.Frames(149);
    ASSERT_EQ(GameState, 16);
    ASSERT_TRUE(PanelReady);
    r.Frames(50);
    ASSERT_EQ(StageSet->Cell(0, 2, 6), 1);  // placed at frame 151
    testing::internal::CaptureStderr();
    const int took = r.Until([&] { return GameState == c.state; }, 200);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_GT(took, 0) << "GameState " << GameState;
    EXPECT_EQ(said.find("[message box]"), std::string::npos) << said;
    EXPECT_FALSE(EditorOpen());
    if (c.difficulty >= 0) EXPECT_EQ(GameRec->Difficulty, c.difficulty);
    std::string text;
    ASSERT_EQ(RunTool("decompile " + d + "ZRStage/EDIT.EGG", &text), 0);
    EXPECT_EQ(GridRow(text, 0, 2), "......1...........................");
  }
}

TEST_F(EditorSession, ScriptedSessionIsSavedExactlyAsPlaced) {
  EditorRun r(dir());
  GameRec->BestStage[0] = 9;  // GBos unlocked
  ASSERT_TRUE(r.Open());
  EXPECT_EQ(PaletteSize, 10);
  // Eggs of several kinds.
  r.ClickCell(2, 3);
  r.ToolButton(3);  // tool 4: two-hit egg
  EXPECT_EQ(Tool, 4);
  r.ClickCell(2, 5);
  r.ToolButton(6);  // tool 7: hard egg
  r.ClickCell(3, 3);
  r.ClickCell(3, 4);  // beside it: refused
  r.ToolButton(8);  // tool 9: block egg
  r.ClickCell(1, 3);
  EXPECT_EQ(CountActors<TEggSprite>(r.e()), 3 + 1);  // three eggs and the block's hidden egg
  EXPECT_EQ(CountActors<TBlockEggSprite>(r.e()), 1);
  // One boss.
  r.ToolButton(9);
  EXPECT_EQ(Tool, kCellGBos);
  r.ClickCell(5, 10);
  // The counters and the monster.
  r.Arrow(kSpeedCapCounter, true, 1);
  r.Arrow(kFirstDelayCounter, false, 13);  // steps at 0, 6, 12
  r.Arrow(kStunTimeCounter, true, 1, true);  // right: the default
  r.ClickButton(463, 302, 25, 19);
  r.ClickButton(463, 302, 25, 19);
  EXPECT_EQ(EditorMonsterKind(), 2);
  EXPECT_EQ(EditorCounterValue(kSpeedCapCounter), 513);
  EXPECT_EQ(EditorCounterValue(kFirstDelayCounter), 637);
  // Copy, next page, paste, leave.
  r.f().FormKeyDown(platform::Key::C, false, false, false);
  r.EdButton(1);
  r.Frames(2);
  EXPECT_EQ(EditStage, 1);
  EXPECT_EQ(EditorMonsterKind(), 0);
  r.f().FormKeyDown(platform::Key::V, false, false, false);
  r.Frames(1);
  r.EdButton(4);
  ASSERT_GT(r.Until([] { return GameState == 31; }, 40), 0);
  EXPECT_EQ(GameRec->LastStage[3], 1);
  std::string text;
  ASSERT_EQ(RunTool("decompile " + edit(), &text), 0);
  for (int s : {0, 1}) {
    EXPECT_EQ(GridRow(text, s, 1), "...=..............................") << text;
    EXPECT_EQ(GridRow(text, s, 2), "...1.4............................");
    EXPECT_EQ(GridRow(text, s, 3), "...H..............................");
    EXPECT_EQ(GridRow(text, s, 5), "..........Ggggg...................");
    EXPECT_EQ(GridRow(text, s, 7), "..........ggggg...................");
  }
  EXPECT_NE(text.find("speed-cap 1025 1024\nfirst-delay 637 640\nreturn-delay 736 736\nstun-time 28 28\nmonster ninjya kaizyu"),
            std::string::npos)
      << text;
  std::string info;
  EXPECT_EQ(RunTool("info " + edit() + " --editor", &info), 0);
  EXPECT_NE(info.find("stage 0 clear 7 boss 1\nstage 1 clear 7 boss 1\nstage 2 clear 0 boss 0"), std::string::npos)
      << info;
}

TEST_F(EditorSession, PagingStopsAtBothEnds) {
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  r.EdButton(0);
  r.Frames(3);
  EXPECT_EQ(EditStage, 0);
  SaveEditedSetOnExit();  // as a menu command would; then the editor opens on stage 31
  GameRec->LastStage[3] = 31;
  GameState = 15;
  ASSERT_TRUE(r.Until([] { return PanelReady && !BlindActive; }) > 0);
  EXPECT_EQ(EditStage, 31);
  r.EdButton(1);
  r.Frames(3);
  EXPECT_EQ(EditStage, 31);
  r.EdButton(0);
  r.Frames(3);
  EXPECT_EQ(EditStage, 30);
}

TEST_F(EditorSession, PasteCopiesTheCellsButKeepsTheTargetsParameters) {
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  r.ClickCell(4, 6);
  r.f().FormKeyDown(platform::Key::C, false, false, false);
  r.EdButton(1);
  r.Frames(3);
  ASSERT_EQ(EditStage, 1);
  const int cap = EditorCounterValue(kSpeedCapCounter);
  r.f().FormKeyDown(platform::Key::V, false, false, false);
  r.Frames(1);
  EXPECT_EQ(StageSet->Cell(1, 4, 6), 1);
  EXPECT_EQ(CountActors<TEggSprite>(r.e()), 1);
  EXPECT_EQ(EditorCounterValue(kSpeedCapCounter), cap);
  EXPECT_EQ(StageSet->BallSpeedCap[1], DefaultBallSpeedCap(1));
}

TEST_F(EditorSession, TestPlayStartsTheShownStageOfTheEditSet) {
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  r.EdButton(1);
  r.Frames(3);
  r.ClickCell(3, 8);
  int recordings = 0;
  test::OperationsProbe probe;
  probe.OnStartRecording = [&] { ++recordings; };
  r.ClickButton(478, 368, 20, 20);
  ASSERT_GT(r.Until([] { return GameState == 4; }, 80), 0);
  EXPECT_EQ(GameRec->Difficulty, 3);
  EXPECT_EQ(StageNo, 1);
  EXPECT_EQ(GameRec->StageSetPath, GameRec->EditSetPath);
  EXPECT_EQ(GameRec->EggsLeft, 1);
  EXPECT_TRUE(platform::file_exists(edit()));
  // The serve starts a recording as in any game.
  r.Until([] { return GameState == 3; }, 400);
  EXPECT_EQ(GameState, 3);
  EXPECT_EQ(recordings, 1);
}

TEST_F(EditorSession, ExitWhileEditingSavesTheCountersToo) {
  {
    EditorRun r(dir());
    ASSERT_TRUE(r.Open());
    r.ClickCell(2, 2);
    r.Arrow(kReturnDelayCounter, false, 1);
    r.f().FormClose();
  }
  std::string text;
  ASSERT_EQ(RunTool("decompile " + edit(), &text), 0);
  EXPECT_EQ(GridRow(text, 0, 2), "..1...............................");
  EXPECT_NE(text.find("return-delay 735 736"), std::string::npos) << text;
}

TEST_F(EditorSession, OpeningAShippedSetIsRefusedAndLeavesBothFilesAlone) {
  // A set with the shipped signature under an .EGG name.
  ASSERT_EQ(RunTool("compile " + std::string(ZUBROLL_SOURCE_DIR) + "/stages/easy.stages " + dir() + "ZRStage/COPY.EGG"), 0);
  std::vector<uint8_t> before;
  ASSERT_TRUE(platform::read_file(dir() + "ZRStage/COPY.EGG", before, 1 << 20));
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  const std::string edit_path = GameRec->EditSetPath;
  r.ClickCell(2, 2);
  platform::push_answer(dir() + "ZRStage/COPY.EGG");
  r.EdButton(2);
  r.Frames(2);
  EXPECT_EQ(GameRec->EditSetPath, edit_path);
  EXPECT_EQ(StageSet->Cell(0, 2, 2), 1);  // the edited set, reloaded
  r.EdButton(4);
  r.Until([] { return GameState != 16; }, 40);
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::read_file(dir() + "ZRStage/COPY.EGG", after, 1 << 20));
  EXPECT_EQ(before, after);
}

TEST_F(EditorSession, SaveAsMakesTheNewFileTheEditSet) {
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  r.ClickCell(3, 5);
  platform::push_answer("MINE");
  r.EdButton(3);
  r.Frames(2);
  EXPECT_EQ(StageFileName(GameRec->EditSetPath), "MINE.EGG");
  std::string info;
  EXPECT_EQ(RunTool("info " + dir() + "ZRStage/MINE.EGG --editor", &info), 0) << info;
  EXPECT_NE(info.find("stage 0 clear 1 boss 0"), std::string::npos);
  EXPECT_EQ(StageSet->Cell(0, 3, 5), 1);
}

TEST_F(EditorSession, SaveAsOverAReadOnlySetIsRefusedAndLeavesItAsItWas) {
  const std::string locked = dir() + "ZRStage/LOCKED.EGG";
  ASSERT_TRUE(test::WriteFixtureStageSet(locked));
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  std::vector<uint8_t> before;
  ASSERT_TRUE(platform::read_file(locked, before, 1 << 20));
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  const std::string edit_path = GameRec->EditSetPath;
  r.ClickCell(3, 5);
  platform::push_answer("LOCKED");
  platform::push_answer("yes");  // "replace?"
  testing::internal::CaptureStderr();
  r.EdButton(3);
  r.Frames(2);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("[message box] STAGE DATA ERROR: Can't save stage data."), std::string::npos) << said;
  EXPECT_NE(said.find("read-only"), std::string::npos) << said;
  // The file is as it was, still read-only; the editor keeps its set and path.
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::read_file(locked, after, 1 << 20));
  EXPECT_EQ(before, after);
  struct stat st;
  ASSERT_EQ(stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(GameRec->EditSetPath, edit_path);
  EXPECT_EQ(StageSet->Cell(0, 3, 5), 1);
  EXPECT_EQ(GameState, 16);
  EXPECT_TRUE(EditorOpen());
}

TEST_F(EditorSession, AMenuCommandLeavesTheEditorWithTheSetSaved) {
  EditorRun r(dir());
  ASSERT_TRUE(r.Open());
  r.ClickCell(2, 6);
  r.f().StartGame(0);
  EXPECT_EQ(GameState, 1);
  r.Frames(3);  // the run's field reset takes the edited stage's eggs
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(CountActors<TEggSprite>(r.e()), 0);
  std::string text;
  ASSERT_EQ(RunTool("decompile " + edit(), &text), 0);
  EXPECT_EQ(GridRow(text, 0, 2), "......1...........................");
}
