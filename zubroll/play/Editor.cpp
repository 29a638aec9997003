/*
 * Edits a stage set: free functions apply the placement, removal and counter rules to a TStageSet,
 * and a family of editor actors forms the panel on the play field. OpenEditor loads the edit set,
 * spawns the panel, hand, cursors, buttons and counter digits, and sets g_built; an opening
 * TPMkSprite then sets PanelReady, after which buttons answer the hand sprite through the
 * collision pass while the egg cursor edits cells straight from the mouse. The four counters live
 * in g_counters and go back into the set through StoreCounters before each page turn, file switch
 * and save. Leaving goes through CloseShutter, whose closing shutter removes the panel and calls
 * LeaveEditor, which tidies and saves the set, then starts a test game or returns to the title.
 */
#include "zubroll/play/Editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zubroll/play/Egg.h"
#include "zubroll/play/Score.h"

namespace zubroll {

// Index of the stage on show; every place that sets it keeps it within 0 .. kStageCount - 1.
int EditStage = 0;
// The selected cell value for placement, or kEraserTool; the egg button with Index i selects i +
// 1.
int Tool = 1;
// How many egg buttons from the start of the palette are shown.
int PaletteSize = 9;
// Set by the opening shutter; until then the hand presses nothing.
bool PanelReady = false;
// Set by CloseShutter and cleared when the editor is left; blocks presses and edits meanwhile.
bool PanelClosing = false;
// Whether leaving the editor starts a test game of the edited stage.
bool PlayAfterEdit = false;
// One stage grid held by EditorCopyStage for EditorPasteStage; cleared on every OpenEditor.
uint8_t StageClipboard[kStageRows][kStageCols] = {};

namespace {

// What the editor asks of the main form.
TSpriteEngine* Engine() { return PlayEngine(); }
// Mouse position from the main form, 0 without Ops.
int MouseX() { return Ops ? Ops->PaddleX() : 0; }
int MouseY() { return Ops ? Ops->PaddleY() : 0; }
void StartBlindTo(int stage) {
  if (Ops) Ops->StartBlind(stage);
}
void CloseMainWindow() {
  if (Ops) Ops->CloseMainWindow();
}
void UpdateMenus() {
  if (Ops) Ops->UpdateMenus();
}
void BeginTestGame() {
  if (Ops) Ops->BeginTestGame();
}
bool RunStageFileDialog(bool save, std::string& path) { return Ops && Ops->RunStageFileDialog(save, path); }

// One shape per boss code, indexed by code minus 10 through BossShape.
const TBossShape kBossShapes[4] = {
    {3, 7, 3, 5, 14, 29, 65, kCellGBosArea},
    {4, 9, 4, 7, 10, 0, 85, kCellBBosArea},
    {4, 9, 4, 7, 12, 1, 85, kCellQBosArea},
    {5, 13, 5, 11, 27, 17, 120, kCellEggKingArea},
};

bool InGrid(int r, int c) { return r >= 0 && r < kStageRows && c >= 0 && c < kStageCols; }

// The editor's live pieces: set while its actors are on the field.
bool g_built = false;
// The monster kind chosen on the panel, 0 .. 2.
int g_monster_kind = 0;
// A counter's working value; Default is the set's stored default that a right click restores, and
// Alive keeps the counter's digit and arrow sprites alive.
struct TNumber {
  bool Alive = false;
  int Value = 0, Default = 0;
};
TNumber g_counters[4];

}  // namespace

const TCounterRange kCounterRanges[4] = {{0, 768}, {16, 999}, {16, 768}, {2, 256}};

void ResetEditorGlobals() {
  EditStage = 0;
  Tool = 1;
  PaletteSize = 9;
  PanelReady = PanelClosing = PlayAfterEdit = false;
  std::memset(StageClipboard, 0, sizeof StageClipboard);
  g_built = false;
  g_monster_kind = 0;
  for (TNumber& n : g_counters) n = TNumber{};
}

// ---------------------------------------------------------------------------
// Rules

int EditorPaletteSize(const int32_t saved[5], const int played[5]) {
  // Starts at 9 buttons; each rule raises it to its size when the saved best or the played best
  // stage of difficulty d reaches its threshold. Saved 16 and played 0 on difficulty 1 pass the
  // first two rules there, giving 11; 13 needs difficulty 2.
  int n = 9;
  auto reach = [&](int d, int s_at, int g_at, int size) {
    if (saved[d] >= s_at || played[d] >= g_at) n = std::max(n, size);
  };
  reach(0, 9, 9, 10);
  reach(0, 14, 16, 11);
  reach(1, 9, 9, 10);
  reach(1, 15, 15, 11);
  reach(1, 22, 24, 12);
  reach(2, 8, 8, 10);
  reach(2, 16, 16, 11);
  reach(2, 24, 24, 12);
  reach(2, 30, 32, 13);
  return n;
}

bool EditorCursorCell(int mx, int my, int& row, int& col) {
  if (mx < 0 || my < 0) return false;  // off the surface
  // Columns are 13 pixels and rows 31; the +1 skips the border ring that TidyEditedSet clears.
  // Mouse (26, 40) gives column 3, row 2, and the cell counts only if its cursor position lies
  // within 0 .. 347 by 0 .. 279.
  col = mx / 13 + 1;
  row = my / 31 + 1;
  const int x = EditorCursorX(col), y = EditorCursorY(row);
  return x >= 0 && x <= 347 && y >= 0 && y <= 279;
}

// Out-of-range codes are clamped to 10 .. 13, so any code yields some shape.
const TBossShape& BossShape(int code) { return kBossShapes[std::clamp(code, 10, 13) - 10]; }

bool BossOutlineShown(int tool, int mx, int my) {
  if (tool < kFirstBossTool || tool > kLastBossTool) return false;
  // The outline needs the shape's reach to end by x 357 and the mouse at x 2 or more and y 32 or
  // more; the QBos tool also needs y + 64 within 216. EditorPlace lays no boss without it.
  if (mx + BossShape(tool).ReachX > 357 || mx < 2 || my < 32) return false;
  if (tool == kCellQBos && my + 64 > 216) return false;
  return true;
}

// Clears the same block EditorPlace checked, CheckRows by CheckCols from one column left of the
// boss cell, which covers its markers.
void EditorRemoveBoss(TStageSet& set, int stage, int row, int col) {
  const TBossShape& b = BossShape(set.Cell(stage, row, col));
  for (int r = row; r < row + b.CheckRows; ++r)
    for (int c = col - 1; c < col - 1 + b.CheckCols; ++c)
      if (InGrid(r, c)) set.Cell(stage, r, c) = kCellEmpty;
}

// Returns whether the grid changed; nothing happens outside the grid or on an empty cell.
bool EditorRemove(TStageSet& set, int stage, int row, int col) {
  if (!InGrid(row, col)) return false;
  const int v = set.Cell(stage, row, col);
  if (v == kCellEmpty) return false;
  if (v >= kCellGBos && v <= kCellEggKing) {
    EditorRemoveBoss(set, stage, row, col);
    return true;
  }
  // An area marker cell: if the walk ends right under a boss cell, the whole boss goes; the
  // touched cell is cleared in any case below.
  if (v >= kCellGBosArea) {
    // Left along the marker, then up the area's left column to the cell above it.
    int c = col, r = row;
    while (c > 0 && set.Cell(stage, r, c - 1) == v) --c;
    while (r > 0 && set.Cell(stage, r - 1, c) == v) --r;
    if (r > 0) {
      const int above = set.Cell(stage, r - 1, c);
      if (above >= kCellGBos && above <= kCellEggKing) EditorRemoveBoss(set, stage, r - 1, c);
    }
  }
  set.Cell(stage, row, col) = kCellEmpty;
  return true;
}

TPlaceResult EditorPlace(TStageSet& set, int stage, int row, int col, int tool, bool outline_shown) {
  // Nothing leaves the grid unchanged, NewEgg means only this cell was filled, and LaidOut means
  // the caller must lay the stage out again.
  if (!InGrid(row, col)) return TPlaceResult::Nothing;
  const int v = set.Cell(stage, row, col);
  // A held button over a cell already set to the tool does nothing, so dragging does not re-lay
  // the stage each frame.
  if (v == tool) return TPlaceResult::Nothing;
  if (tool == kEraserTool) return EditorRemove(set, stage, row, col) ? TPlaceResult::LaidOut : TPlaceResult::Nothing;
  // The cells beside the target must be empty (an egg is two cells wide).
  for (int c : {col - 1, col + 1})
    if (!InGrid(row, c) || set.Cell(stage, row, c) != kCellEmpty) return TPlaceResult::Nothing;
  // Reaching here, both side neighbours are in the grid and empty, so the first and last columns
  // never take a piece; replacing an egg needs empty neighbours too.
  if (tool >= 1 && tool <= kCellBlock) {
    set.Cell(stage, row, col) = uint8_t(tool);
    return v == kCellEmpty ? TPlaceResult::NewEgg : TPlaceResult::LaidOut;
  }
  // A boss needs its outline shown and every cell of its check block empty; markers then fill
  // MarkRows by MarkCols from the boss cell, which the boss code overwrites.
  if (tool < kFirstBossTool || tool > kLastBossTool || !outline_shown) return TPlaceResult::Nothing;
  const TBossShape& b = BossShape(tool);
  for (int r = row; r < row + b.CheckRows; ++r)
    for (int c = col - 1; c < col - 1 + b.CheckCols; ++c)
      if (!InGrid(r, c) || set.Cell(stage, r, c) != kCellEmpty) return TPlaceResult::Nothing;
  for (int r = row; r < row + b.MarkRows; ++r)
    for (int c = col; c < col + b.MarkCols; ++c) set.Cell(stage, r, c) = uint8_t(b.Marker);
  set.Cell(stage, row, col) = uint8_t(tool);
  return TPlaceResult::LaidOut;
}

int CounterValueOf(const TStageSet& set, int stage, int counter, bool default_value) {
  // Each parameter array holds kStageCount current values followed by kStageCount defaults, and
  // default_value picks the second half. The speed cap is shown less 512, so a cap of 1024 reads
  // 512; any counter number not named reads stun time.
  const int i = std::clamp(stage, 0, kStageCount - 1) + (default_value ? kStageCount : 0);
  int v = 0;
  switch (counter) {
    case kSpeedCapCounter: v = set.BallSpeedCap[i] - 512; break;
    case kFirstDelayCounter: v = set.MonsterFirstDelay[i]; break;
    case kReturnDelayCounter: v = set.MonsterReturnDelay[i]; break;
    default: v = set.MonsterStunTime[i]; break;
  }
  const TCounterRange& r = kCounterRanges[std::clamp(counter, 0, 3)];
  return std::clamp(v, r.Min, r.Max);
}

void StoreStageParameters(TStageSet& set, int stage, const int values[4], int monster_kind) {
  // Writes only the current half; BallSpeed goes back to 512 and the extra fields to 0. Stages
  // outside the set are ignored.
  if (stage < 0 || stage >= kStageCount) return;
  set.BallSpeed[stage] = 512;
  set.BallSpeedCap[stage] = values[kSpeedCapCounter] + 512;
  set.MonsterFirstDelay[stage] = values[kFirstDelayCounter];
  set.MonsterReturnDelay[stage] = values[kReturnDelayCounter];
  set.MonsterStunTime[stage] = values[kStunTimeCounter];
  set.MonsterKind[stage] = monster_kind;
  set.Extra1[stage] = set.Extra2[stage] = set.Extra3[stage] = 0;
}

bool CounterStepDue(int held) {
  // Step pace for a held arrow: frames 0 .. 29 every sixth (0, 6, .. 24), 30 .. 59 every fourth,
  // then every frame. Frame 0 steps at once.
  if (held < 30) return held % 6 == 0;
  if (held < 60) return held % 4 == 0;
  return true;
}

void TidyEditedSet(TStageSet& set) {
  // Clears the outer ring of every stage, then recounts.
  for (int s = 0; s < kStageCount; ++s)
    for (int r = 0; r < kStageRows; ++r)
      for (int c = 0; c < kStageCols; ++c)
        if (r == 0 || r == kStageRows - 1 || c == 0 || c == kStageCols - 1) set.Cell(s, r, c) = kCellEmpty;
  RecountClearCounts(set);
}

// ---------------------------------------------------------------------------
// Actors

namespace {

// Every editor actor: ignores eggs, goes when the editor is no longer the scene.
class TEditorActor : public TPlayActor {
 public:
  // Ignores group 10 and starts with collisions off; buttons turn theirs on.
  TEditorActor(TSpriteEngine* e, const char* image, int x, int y, int z) : TPlayActor(e) {
    UseImage(image);
    X = x;
    Y = y;
    SetZ(z);
    IgnoreGroup = 10;
    Collisioned = false;
  }
  // Dies as soon as the scene leaves gsEditor; otherwise its own step runs, then the image's
  // animation.
  void DoMove(int MoveCount) override {
    if (GameState != gsEditor) {
      Dead();
      return;
    }
    EditorMove();
    TImageSprite::DoMove(MoveCount);
  }
  virtual void EditorMove() {}
  // The shutter and the pointer outlive the closing panel by a frame.
  virtual bool OutlivesPanel() const { return false; }
};

class THandSprite;

// A button the hand presses: passive, only the hand meets it. `Held` is true in
// the collision pass while the left button holds it; `Pressed` on its first frame.
class TEditorButton : public TEditorActor {
 public:
  // Only sprites of group -15 are met, and DoCollision acts only for the hand.
  TEditorButton(TSpriteEngine* e, const char* image, int x, int y) : TEditorActor(e, image, x, y, 24) {
    Passive = true;
    TargetGroup = -15;
    Collisioned = true;
  }
  void DoMove(int MoveCount) override {
    // Each frame's flags start false and only DoCollision sets them again, so WasHeld tells the
    // previous frame's contact and Pressed fires once per hold.
    was_held_ = held_;
    held_ = false;
    right_was_ = right_;
    right_ = false;
    TEditorActor::DoMove(MoveCount);
  }
  void DoCollision(TSprite* S, bool&) override;
  virtual void Pressed() {}
  virtual void Held() {}
  virtual void RightPressed() {}
  bool HeldNow() const { return held_; }
  bool WasHeld() const { return was_held_; }

 private:
  bool held_ = false, was_held_ = false, right_ = false, right_was_ = false;
};

class THandSprite : public TEditorActor {
 public:
  explicit THandSprite(TSpriteEngine* e) : TEditorActor(e, "Hand", 0, 0, 28) {
    // Group -15, the group buttons target, with a small point rectangle.
    CollisionGroup = -15;
    CollisionRect = TRect{6, 0, 8, 4};
    Place();
  }
  // The point that presses buttons.
  int PointX() const { return int(X) + 6; }
  int PointY() const { return int(Y); }
  bool OutlivesPanel() const override { return true; }
  void EditorMove() override { Place(); }

 private:
  void Place() {
    // Follows the mouse 4 pixels to its right; hidden outside 512 by 400, and it presses nothing
    // until the panel is ready.
    const int mx = MouseX(), my = MouseY();
    X = mx + 4;
    Y = my;
    Visible = mx >= 0 && mx < 512 && my >= 0 && my < 400;
    Collisioned = Visible && PanelReady;
  }
};

void TEditorButton::DoCollision(TSprite* S, bool&) {
  auto* hand = dynamic_cast<THandSprite*>(S);
  // Presses are refused while the panel opens or closes, under the blind, or outside the editor
  // scene.
  if (!hand || Deaded() || !PanelReady || PanelClosing || BlindActive || GameState != gsEditor) return;
  const int px = hand->PointX(), py = hand->PointY();
  // The hand's point must lie in the whole button image, not just the collision box.
  if (px < int(X) || px >= int(X) + Width || py < int(Y) || py >= int(Y) + Height) return;
  if (LeftButton) {
    held_ = true;
    // Held runs on the first frame too, right after Pressed.
    if (!was_held_) Pressed();
    Held();
  }
  if (RightButton) {
    right_ = true;
    if (!right_was_) RightPressed();
  }
}

void RemoveEditorActors(bool keep_survivors);
void StoreCounters();
void LoadCounters();
void CloseShutter(bool play);
void LayOutEditStage();

// The panel's shutter: opening (0, 1, 2) or closing (2, 1, 0), four frames a pattern.
class TPMkSprite : public TEditorActor {
 public:
  TPMkSprite(TSpriteEngine* e, bool closing) : TEditorActor(e, "PKakusi", 382, 258, 26), Closing(closing) {
    AnimPos = closing ? 2 : 0;
    PlaySound("OpenPanel", 400);
  }
  bool Closing;
  int Frame = 0;
  bool OutlivesPanel() const override { return true; }
  void EditorMove() override {
    if (!Closing) {
      // Opening: patterns 0, 1, 2 for four frames each, then the panel becomes ready.
      if (Frame >= 12) {
        PanelReady = true;
        Dead();
        return;
      }
      AnimPos = Frame / 4;
    } else {
      // Closing: frame 11 removes all but the shutter and hand, and frame 12 calls LeaveEditor,
      // which removes those too.
      if (Frame == 11) RemoveEditorActors(true);
      if (Frame >= 12) {
        Dead();
        LeaveEditor();
        return;
      }
      AnimPos = 2 - Frame / 4;
    }
    ++Frame;
  }
};

class TPanelSprite : public TEditorActor {
 public:
  explicit TPanelSprite(TSpriteEngine* e) : TEditorActor(e, "ConPane", 382, 258, 23) {}
};

// The placement cursor: the tool's egg on the cell under the mouse; the left
// button places, the right button removes.
class TEggPointSprite : public TEditorActor {
 public:
  // Starts hidden; it shares the hand's group, but buttons press only for the hand.
  explicit TEggPointSprite(TSpriteEngine* e) : TEditorActor(e, "Egg", 0, 0, 28) {
    CollisionGroup = -15;
    Visible = false;
  }
  void EditorMove() override {
    int r = 0, c = 0;
    const int mx = MouseX(), my = MouseY();
    // Hidden while the blind covers the field: it would stand over the strips.
    Visible = !BlindActive && EditorCursorCell(mx, my, r, c);
    if (!Visible) return;
    X = EditorCursorX(c);
    Y = EditorCursorY(r);
    // The eraser shows pattern 20, any other tool the tool value minus 1.
    AnimPos = Tool == kEraserTool ? 20 : Tool - 1;
    // Edits run every frame a button is down, so dragging paints cells; they stop once the panel
    // starts closing.
    if (PanelClosing || !StageSet || !g_built) return;
    TStageSet& set = *StageSet;
    if (LeftButton) {
      const TPlaceResult res = EditorPlace(set, EditStage, r, c, Tool, BossOutlineShown(Tool, mx, my));
      // A new egg is added alone; any other change lays out the whole stage.
      if (res == TPlaceResult::NewEgg) LayOutStageCell(set, EditStage, r, c);
      else if (res == TPlaceResult::LaidOut) LayOutEditStage();
    } else if (RightButton) {
      if (EditorRemove(set, EditStage, r, c)) LayOutEditStage();
    }
  }
};

// The boss outline while a boss tool is selected.
class TBossPointSprite : public TEditorActor {
 public:
  explicit TBossPointSprite(TSpriteEngine* e) : TEditorActor(e, "BossIcon", 0, 0, 28) { Visible = false; }
  void EditorMove() override {
    int r = 0, c = 0;
    const int mx = MouseX(), my = MouseY();
    Visible = !BlindActive && EditorCursorCell(mx, my, r, c) && BossOutlineShown(Tool, mx, my);
    if (!Visible) return;
    const TBossShape& b = BossShape(Tool);
    // The outline sits at the shape's offset from the cursor cell.
    X = EditorCursorX(c) + b.OutlineDX;
    Y = EditorCursorY(r) + b.OutlineDY;
    AnimPos = Tool - kFirstBossTool;
  }
};

class TEggBtnSprite : public TEditorButton {
 public:
  // Eight buttons a row, 14 pixels apart, rows 18 apart: index 9 sits at (402, 278).
  TEggBtnSprite(TSpriteEngine* e, int i) : TEditorButton(e, "EggBtn", 388 + 14 * (i % 8), 260 + 18 * (i / 8)), Index(i) {
    Show();
  }
  int Index;
  void EditorMove() override { Show(); }
  // Pressing the selected tool does nothing, not even the sound.
  void Pressed() override {
    if (Tool == Index + 1) return;
    Tool = Index + 1;
    PlaySound("TimeCount", int(X));
    Show();
  }

 private:
  // The selected tool's button shows its pattern plus 16.
  void Show() { AnimPos = Tool == Index + 1 ? Index + 16 : Index; }
};

// Previous and next stage, open, save as, leave.
class TEDBtnSprite : public TEditorButton {
 public:
  static constexpr int kX[5] = {453, 478, 453, 478, 453}, kY[5] = {324, 324, 346, 346, 368};
  TEDBtnSprite(TSpriteEngine* e, int i) : TEditorButton(e, "SelSaveBtn", kX[i], kY[i]), Index(i) { AnimPos = i; }
  int Index;
  int Pending = 0;   // frames until the page turns
  int Shown = 0;     // frames the pressed look stays
  void EditorMove() override {
    if (Shown > 0) --Shown;
    // A page turn waits two frames after the press, showing the pressed look meanwhile; only
    // indexes 0 and 1 set Pending.
    if (Pending > 0 && --Pending == 0) TurnPage(Index == 0 ? -1 : 1);
    AnimPos = Shown > 0 || Pending > 0 || HeldNow() ? Index + 5 : Index;
  }
  void Pressed() override {
    Shown = 4;
    AnimPos = Index + 5;
    switch (Index) {
      case 0:
        if (EditStage > 0 && Pending == 0) Pending = 2;
        break;
      case 1:
        // Next only from stage 30 or below; TurnPage also checks the set's bounds.
        if (EditStage <= 30 && Pending == 0) Pending = 2;
        break;
      case 2:
        open_ = true;
        break;
      case 3:
        save_ = true;
        break;
      default:
        // Index 4 leaves without a test game.
        CloseShutter(false);
        break;
    }
  }
  void DoMove(int MoveCount) override {
    TEditorButton::DoMove(MoveCount);
    // The dialogs run outside the collision pass.
    if (open_) {
      open_ = false;
      OpenSetFile();
    }
    if (save_) {
      save_ = false;
      SaveSetFileAs();
    }
  }

 private:
  bool open_ = false, save_ = false;
  static void TurnPage(int by);
  static void OpenSetFile();
  static void SaveSetFileAs();
};

class TPlayBtnSprite : public TEditorButton {
 public:
  explicit TPlayBtnSprite(TSpriteEngine* e) : TEditorButton(e, "PlayBtn", 478, 368) {}
  int Shown = 0;
  void EditorMove() override {
    if (Shown > 0) --Shown;
    AnimPos = Shown > 0 || HeldNow() ? 1 : 0;
  }
  void Pressed() override {
    Shown = 4;
    AnimPos = 1;
    CloseShutter(true);
  }
};

class TKJBtnSprite : public TEditorButton {
 public:
  explicit TKJBtnSprite(TSpriteEngine* e) : TEditorButton(e, "KJBtn", 463, 302) { AnimPos = g_monster_kind; }
  void EditorMove() override { AnimPos = g_monster_kind; }
  void Pressed() override {
    // Cycles 0, 1, 2; a right click returns to 0.
    g_monster_kind = (g_monster_kind + 1) % 3;
    AnimPos = g_monster_kind;
    PlaySound("TimeCount", int(X));
  }
  void RightPressed() override {
    g_monster_kind = 0;
    AnimPos = 0;
    PlaySound("TimeCount", int(X));
  }
};

constexpr int kCounterX = 404;
// Counter rows 22 pixels apart; digits sit 9 pixels apart from x 404.
constexpr int kCounterY[4] = {305, 327, 349, 371};

// One digit of a counter (hundreds, tens, units); a right click restores the default.
class TValSprite : public TEditorButton {
 public:
  TValSprite(TSpriteEngine* e, int counter, int digit)
      : TEditorButton(e, "Point", kCounterX + 9 * digit, kCounterY[counter]), Counter(counter), Digit(digit) {
    Show();
  }
  int Counter, Digit;
  void EditorMove() override {
    if (!g_counters[Counter].Alive) {
      Dead();
      return;
    }
    Show();
  }
  void RightPressed() override;

 private:
  void Show() {
    const TNumber& n = g_counters[Counter];
    const TCounterRange& r = kCounterRanges[Counter];
    const int v = n.Value;
    const int d = Digit == 0 ? v / 100 % 10 : Digit == 1 ? v / 10 % 10 : v % 10;
    Visible = Digit == 2 || (Digit == 1 ? v >= 10 : v >= 100);  // leading zeros hidden
    // Patterns are offset by 30 only strictly inside the range, so a value at its minimum or
    // maximum shows the plain ones.
    AnimPos = d + (v > r.Min && v < r.Max ? 30 : 0);
  }
};

void SetCounterToDefault(int counter) {
  TNumber& n = g_counters[counter];
  // Default comes from the set's default half through LoadCounters.
  n.Value = n.Default;
  PlaySound("TimeCount", 350);
}

void TValSprite::RightPressed() { SetCounterToDefault(Counter); }

// A counter's arrow: held, it steps the value; a right click restores the default.
class TDifArrowSprite : public TEditorButton {
 public:
  // The down arrow sits 7 pixels under the up arrow, both 32 right of the counter.
  TDifArrowSprite(TSpriteEngine* e, int counter, bool up)
      : TEditorButton(e, "SetBtn", kCounterX + 32, kCounterY[counter] + (up ? 0 : 7)), Counter(counter), Up(up) {
    AnimPos = up ? 0 : 1;
  }
  int Counter;
  bool Up;
  int HoldFrames = 0;
  void EditorMove() override {
    if (!g_counters[Counter].Alive) {
      Dead();
      return;
    }
    // A frame without hold restarts the pace, so the next press steps at once.
    if (!WasHeld()) HoldFrames = 0;
    AnimPos = Up ? 0 : 1;
  }
  void Held() override {
    AnimPos = (Up ? 0 : 1) + 2;
    // Steps by one within the range; the sound plays on every due frame, even at a bound.
    if (CounterStepDue(HoldFrames)) {
      TNumber& n = g_counters[Counter];
      const TCounterRange& r = kCounterRanges[Counter];
      if (Up && n.Value < r.Max) ++n.Value;
      if (!Up && n.Value > r.Min) --n.Value;
      PlaySound("TimeCount", 350);
    }
    ++HoldFrames;
  }
  void RightPressed() override { SetCounterToDefault(Counter); }
};

// keep_survivors spares the actors that outlive the panel, the hand and the shutter.
void RemoveEditorActors(bool keep_survivors) {
  ForEachActor<TEditorActor>([&](TEditorActor* a) {
    if (!keep_survivors || !a->OutlivesPanel()) a->Dead();
  });
}

void StoreCounters() {
  // Only while the counters are live, so a closed editor's values never reach the set.
  if (!StageSet || !g_counters[0].Alive) return;
  int values[4];
  for (int k = 0; k < 4; ++k) values[k] = g_counters[k].Value;
  StoreStageParameters(*StageSet, EditStage, values, g_monster_kind);
}

// Current and default values of the shown stage; the monster kind is clamped to 0 .. 2.
void LoadCounters() {
  if (!StageSet) return;
  for (int k = 0; k < 4; ++k) {
    g_counters[k].Value = CounterValueOf(*StageSet, EditStage, k);
    g_counters[k].Default = CounterValueOf(*StageSet, EditStage, k, true);
  }
  g_monster_kind = std::clamp(int(StageSet->MonsterKind[EditStage]), 0, 2);
}

void LayOutEditStage() {
  ClearFieldActors();
  if (StageSet) LayOutStage(*StageSet, EditStage);
  ShowStageTally(EditStage);
}

void CloseShutter(bool play) {
  // A second call while closing is ignored; buttons stop at once because PanelReady drops.
  if (PanelClosing || !Engine()) return;
  PlayAfterEdit = play;
  PanelReady = false;
  PanelClosing = true;
  new TPMkSprite(Engine(), true);
}

void TEDBtnSprite::TurnPage(int by) {
  // Targets outside the set do nothing; the old stage's counters are stored before EditStage
  // changes and the new stage's loaded after the layout.
  const int to = EditStage + by;
  if (to < 0 || to >= kStageCount) return;
  ClearFieldActors();
  StoreCounters();
  EditStage = to;
  LayOutEditStage();
  LoadCounters();
}

void TEDBtnSprite::OpenSetFile() {
  if (!GameRec || !StageSet) return;
  std::string path;
  if (!RunStageFileDialog(false, path)) return;
  TGameRec& g = *GameRec;
  // Counters are stored first, so the save to the previous path includes the current stage's
  // parameters; the new set opens at stage 0.
  StoreCounters();
  const std::string previous = g.EditSetPath;
  const bool saved = SaveStageSet(previous);
  EditStage = 0;
  g.LastStage[3] = 0;
  g.EditSetPath = path;
  if (!LoadStageSet(path)) {
    // Not a set the editor may change (the loader has said why): the set just saved
    // stays the one edited, so that leaving never writes a blank set over that file.
    g.EditSetPath = previous;
    if (saved) LoadStageSet(previous);
  }
  LoadCounters();
  LayOutEditStage();
}

void TEDBtnSprite::SaveSetFileAs() {
  if (!GameRec || !StageSet) return;
  std::string path;
  if (!RunStageFileDialog(true, path)) return;
  StoreCounters();
  if (!SaveStageSet(path)) return;  // the message is shown; the set and its path stay
  // On success the new path becomes the edited one and the set is read back from it.
  GameRec->EditSetPath = path;
  LoadStageSet(path);
  LoadCounters();
  LayOutEditStage();
}

}  // namespace

// ---------------------------------------------------------------------------
// What the scene machine and the main form's keys call

bool EditorOpen() { return g_built; }

// Out-of-range counter numbers are clamped to 0 .. 3, and set values to the counter's range.
int EditorCounterValue(int counter) { return g_counters[std::clamp(counter, 0, 3)].Value; }
void SetEditorCounterValue(int counter, int value) {
  const int k = std::clamp(counter, 0, 3);
  g_counters[k].Value = std::clamp(value, kCounterRanges[k].Min, kCounterRanges[k].Max);
}
int EditorMonsterKind() { return g_monster_kind; }

// Does nothing without a game record, set or engine; a set that fails to load sends the scene to
// the title and closes the main window.
void OpenEditor() {
  if (!GameRec || !StageSet || !Engine()) return;
  TGameRec& g = *GameRec;
  TSpriteEngine* e = Engine();
  if (!LoadStageSet(g.EditSetPath)) {
    GameState = gsTitle;
    CloseMainWindow();
    return;
  }
  // Palette size from the saved and played best stages; 9 without settings.
  PaletteSize = SettingRec ? EditorPaletteSize(SettingRec->BestStage, g.BestStage) : 9;
  PanelReady = PanelClosing = false;
  RemoveEditorActors(false);  // never two panels
  new TPanelSprite(e);
  new THandSprite(e);
  new TPMkSprite(e, false);
  new TEggPointSprite(e);
  new TBossPointSprite(e);
  // The first PaletteSize egg buttons, plus index 15 in every case.
  for (int i = 0; i < 16; ++i)
    if (i < PaletteSize || i == 15) new TEggBtnSprite(e, i);
  for (int i = 0; i < 5; ++i) new TEDBtnSprite(e, i);
  new TPlayBtnSprite(e);
  new TKJBtnSprite(e);
  // Each counter is reset and made live, with three digits and two arrows.
  for (int k = 0; k < 4; ++k) {
    g_counters[k] = TNumber{};
    g_counters[k].Alive = true;
    for (int d = 0; d < 3; ++d) new TValSprite(e, k, d);
    new TDifArrowSprite(e, k, true);
    new TDifArrowSprite(e, k, false);
  }
  Tool = 1;
  ResetStagePlay();
  // Editing runs at difficulty 3 from the last edited stage, clamped to the set.
  g.Difficulty = 3;
  EditStage = std::clamp(g.LastStage[3], 0, kStageCount - 1);
  ShowStageTally(EditStage);
  g_monster_kind = std::clamp(int(StageSet->MonsterKind[EditStage]), 0, 2);
  TitleLocked = true;
  StartBlindTo(EditStage);
  // Called after EditStage is set, so the counters belong to that stage.
  LoadCounters();
  PlayAfterEdit = false;
  std::memset(StageClipboard, 0, sizeof StageClipboard);
  g_built = true;
  // The menu's commands leave the editor (each saves the set first): they answer
  // from now on, not only after the editor has been left.
  UpdateMenus();
  // Invalid stage data: the grid is wiped and g_built cleared, so the cursor, copy, paste and
  // SaveEditedSetOnExit do nothing, and the actors die once the scene is no longer gsEditor.
  if (g.StageDataInvalid) {
    std::memset(StageSet->Cells, 0, sizeof StageSet->Cells);
    g_built = false;
    GameState = gsTitle;
    CloseMainWindow();
  }
}

// Copies the shown stage's grid only, not its counters.
void EditorCopyStage() {
  if (!g_built || !StageSet) return;
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) StageClipboard[r][c] = StageSet->Cell(EditStage, r, c);
}

// Overwrites the shown stage's grid and lays it out again; the counters stay.
void EditorPasteStage() {
  if (!g_built || !StageSet) return;
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) StageSet->Cell(EditStage, r, c) = StageClipboard[r][c];
  LayOutEditStage();
}

void EditorLeave() {
  // As the door button: not while the shutter is still opening or already closing.
  if (!g_built || !PanelReady || PanelClosing) return;
  CloseShutter(false);
}

void LeaveEditor() {
  if (!GameRec || !StageSet) return;
  TGameRec& g = *GameRec;
  // The border ring is cleared and the counters stored before the set is written to EditSetPath.
  TidyEditedSet(*StageSet);
  StoreCounters();
  SaveStageSet(g.EditSetPath);
  // Dead counters make their digits and arrows die; the rest of the panel is removed below.
  for (TNumber& n : g_counters) n.Alive = false;
  g_built = false;
  PanelReady = PanelClosing = false;
  GameState = gsTitleBegins;
  RemoveEditorActors(false);
  // Brings the next OpenEditor back to this stage.
  g.LastStage[3] = EditStage;
  // A test game runs this set from the edited stage at difficulty 3; it returns here only when
  // BeginTestGame leaves GameState at 1.
  if (PlayAfterEdit) {
    g.StageSetPath = g.EditSetPath;
    g.Difficulty = 3;
    StageNo = g.StartStage = EditStage;
    BeginTestGame();
    if (GameState == 1) return;
    // The set did not load (the loader has said why): back to the title.
  }
  UpdateMenus();
  TitleLocked = true;
  StartBlindTo(EditStage);
}

void SaveEditedSetOnExit() {
  // Saves and tears down an open editor without the shutter or a scene change; nothing happens
  // when it is not open.
  if (!g_built || !GameRec || !StageSet) return;
  StoreCounters();
  SaveStageSet(GameRec->EditSetPath);
  GameRec->LastStage[3] = EditStage;
  for (TNumber& n : g_counters) n.Alive = false;
  g_built = false;
  PanelReady = PanelClosing = false;
  RemoveEditorActors(false);
}

}  // namespace zubroll
