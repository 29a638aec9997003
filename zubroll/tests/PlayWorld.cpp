/*
 * Builds and drives the headless play world. The constructor fills a temporary program folder with
 * fixture data before the form exists, then clears the title, sprites and stage set. PutStage
 * writes one stage into a set and StartRun begins a run on StageSet. Frame feeds the pointer and
 * button through the platform input state and runs one FrameStep. SavePng writes the surface as an
 * indexed PNG with its palette.
 */
#include "PlayWorld.h"

#include <algorithm>
#include <cstring>

#include "platform/events.h"
#include "platform/image_io.h"
#include "platform/internal.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Score.h"
#include "zubroll/shell/Scene.h"

namespace zubroll {

namespace {
// Runs inside form_'s initializer, so the data is in place before the form is built. This relies
// on folder_ being declared before form_.
std::string PreparedFolder(const test::TempFolder& f) {
  test::WriteFixtureData(f.path());
  return f.path();
}
}  // namespace

TPlayWorld::TPlayWorld()
    : form_(PreparedFolder(folder_)),
      Form(form_.f()),
      Surface(Form.DXDraw.Surface),
      Images(Form.DXImageList),
      Engine(Form.DXSpriteEngine),
      LTable(Form.LTable),
      Sounds(Probe.Sounds) {
  // The play field as a run leaves it: no title, no buttons, a blank set in memory.
  RemoveTitleActors(Form);
  RemoveTitleAndSelectionButtons(Form);
  Engine.Dead();
  // Leaves a blank set in memory; tests fill it through PutStage.
  std::memset(static_cast<void*>(StageSet), 0, sizeof *StageSet);
  // Same run-wide speeds as PutStage gives stage 0.
  GameRec->BallSpeed = 512;
  GameRec->BallSpeedCap = 1024;
  // The tests look at the surface; presenting it to the (headless) window is not their concern.
  Form.DXDraw.PresentToPlatform = false;
}

TPlayWorld::~TPlayWorld() = default;

void TPlayWorld::PutStage(TStageSet& set, int stage, const std::vector<std::string>& rows) {
  int count = 0;
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) {
      // Missing rows or columns read as ' '. Any character outside '0'..'9' and 'a'..'d' becomes
      // code 0: "b" gives 11, "7" gives 7.
      char ch = r < int(rows.size()) && c < int(rows[size_t(r)].size()) ? rows[size_t(r)][size_t(c)] : ' ';
      int code = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'd' ? 10 + ch - 'a' : 0;
      set.Cell(stage, r, c) = uint8_t(code);
      // Only codes 1..5 count toward ClearCount.
      if (code >= 1 && code <= 5) ++count;
    }
  set.ClearCount[stage] = count;
  // Value slot [stage] and default slot [32 + stage] get the same numbers. The cap grows 9 per
  // stage up to 1280; for example, stage 10 gives 1114.
  for (int h = 0; h < 2; ++h) {
    const int i = stage + 32 * h;
    set.BallSpeed[i] = 512;
    set.BallSpeedCap[i] = std::min(1024 + 9 * stage, 1280);
    set.MonsterFirstDelay[i] = 640;
    set.MonsterReturnDelay[i] = 736;
    set.MonsterStunTime[i] = 28;
  }
}

void TPlayWorld::StartRun(int stage, int difficulty) {
  StageNo = stage;
  GameRec->StartStage = stage;
  GameRec->Difficulty = difficulty;
  Form.ResetRun();
  // Cleared after ResetRun, so each run starts with no balls or chain.
  GameRec->BallsInPlay = GameRec->BallSprites = GameRec->ChickChain = 0;
  AutoplayReset();
  ShowLives();
  CancelBlind(Form);
  GameState = 1;
}

void TPlayWorld::Frame() {
  ++Frames;
  platform::detail::Input& in = platform::detail::state().input;
  in.x = PointerX;
  // The pointer is held at surface y 378, marked inside the window.
  in.y = 378;
  in.inside = true;
  in.buttons = ButtonDown ? platform::MouseLeft : 0;
  AutoplayEnabled = Autoplay;
  Form.FrameStep(16);
  // Read back after the step, so a pointer moved during the frame carries into the next one.
  PointerX = in.x;
}

void TPlayWorld::RunFrames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

bool TPlayWorld::Played(const std::string& name) const {
  return std::find(Sounds.begin(), Sounds.end(), name) != Sounds.end();
}

bool TPlayWorld::SavePng(const std::string& path) const {
  uint32_t pal[256];
  Surface.PaletteAs0RGB(pal);
  return platform::write_png_indexed(path, Surface.Width, Surface.Height, Surface.Pixels.data(),
                                     Surface.Width, pal);
}

}  // namespace zubroll
