// The stage editor: the current stage of an editable set laid out on the play
// field as real eggs and bosses, a control panel with its shutter, the pointer
// and the grid-snapped placement cursor, tool buttons unlocked by progress, the
// page, file, leave and test-play buttons, the stage monster button, four
// parameter counters, copy and paste, and leaving with the set saved.
#pragma once
#include <cstdint>

#include "zubroll/play/Field.h"
#include "zubroll/play/Stage.h"

namespace zubroll {

// Tools: cell codes 1..13 (eggs, block egg, bosses) and the eraser.
constexpr int kEraserTool = 16;
constexpr int kFirstBossTool = kCellGBos, kLastBossTool = kCellEggKing;

// Editor state.
extern int EditStage;     // 0..31, the stage shown
extern int Tool;          // 1..13 or kEraserTool
extern int PaletteSize;   // 9..13: tool buttons offered besides the eraser
extern bool PanelReady;   // the shutter has opened: the buttons answer the hand
extern bool PanelClosing;
extern bool PlayAfterEdit;
extern uint8_t StageClipboard[kStageRows][kStageCols];

// Program start: the editor's state back to its start values.
void ResetEditorGlobals();

// ---------------------------------------------------------------------------
// Rules (over a stage of a set; no actors)

// Tool buttons offered from the progress of each difficulty: `saved` the
// settings' BestStage values, `played` the game record's.
int EditorPaletteSize(const int32_t saved[5], const int played[5]);

// The cell under surface point (mx, my) (column mx div 13 + 1, row my div 31 + 1)
// and whether the placement cursor shows there.
bool EditorCursorCell(int mx, int my, int& row, int& col);
inline int EditorCursorX(int col) { return 13 * (col - 1) + 6; }
inline int EditorCursorY(int row) { return 31 * (row - 1) + 1; }

// A boss tool's shapes: the area that must be free (from one column left of the
// anchor), the area its markers cover (from the anchor), the outline's offset
// from the cursor and the pointer limits that hide it.
struct TBossShape {
  int CheckRows, CheckCols;
  int MarkRows, MarkCols;
  int OutlineDX, OutlineDY;
  int ReachX;        // hidden when mouse x + ReachX > 357
  int Marker;        // 100..103
};
const TBossShape& BossShape(int code);  // code 10..13
bool BossOutlineShown(int tool, int mx, int my);

// What a left-button placement did.
enum class TPlaceResult { Nothing, NewEgg, LaidOut };
// The left button with `tool` at cell (row, col) of `stage`: the three-free-cells
// rule for every tool, the free check area for bosses (`outline_shown` must be
// true), the eraser removing what is there. NewEgg: an empty cell took an egg
// code (create the one egg); LaidOut: lay the stage out again.
TPlaceResult EditorPlace(TStageSet& set, int stage, int row, int col, int tool, bool outline_shown);
// Removes what stands at (row, col): a boss anchor empties its check area, a
// marker is traced left and up to its anchor (a marker of the anchor's own row
// finds none and only its cell is emptied), anything else empties the cell.
// False when the cell was already empty.
bool EditorRemove(TStageSet& set, int stage, int row, int col);
// Empties the check area of the boss anchored at (row, col).
void EditorRemoveBoss(TStageSet& set, int stage, int row, int col);

// The four counters: ball speed cap (shown minus 512), monster first delay,
// monster return delay, monster stun time.
enum TCounterKind { kSpeedCapCounter, kFirstDelayCounter, kReturnDelayCounter, kStunTimeCounter };
struct TCounterRange {
  int Min, Max;
};
extern const TCounterRange kCounterRanges[4];
// A counter's shown value (and the stage default) from the set, held in range.
int CounterValueOf(const TStageSet& set, int stage, int counter, bool default_value = false);
// Stores the four shown values and the monster kind for `stage` (ball speed 512,
// the three reserved words 0).
void StoreStageParameters(TStageSet& set, int stage, const int values[4], int monster_kind);

// Steps of a held arrow: every 6 frames over the first 30, every 4 up to 60,
// then every frame; `held` counts the frames held before this one.
bool CounterStepDue(int held);

// The border rows and columns emptied in every stage, the clear counts recomputed.
void TidyEditedSet(TStageSet& set);

// ---------------------------------------------------------------------------
// What the scene machine and the main form's keys call

// Scene state 16, once: loads the edit set and builds the editor.
void OpenEditor();
// The C and V keys while the editor is open.
void EditorCopyStage();
void EditorPasteStage();
// The Escape key while the editor is open: leaves as the door button does (the
// shutter closes, then LeaveEditor saves the set).
void EditorLeave();
// The end of the closing shutter: the set tidied and saved; the title or a test game.
void LeaveEditor();
// Program exit, or a menu command that leaves the editor: the shown stage's
// counters are stored and the set is saved to the edit path; the editor's actors go.
void SaveEditedSetOnExit();
// True while the editor's actors are on the field.
bool EditorOpen();

// The counters' shown values (tests and the panel).
int EditorCounterValue(int counter);
void SetEditorCounterValue(int counter, int value);
int EditorMonsterKind();

}  // namespace zubroll
