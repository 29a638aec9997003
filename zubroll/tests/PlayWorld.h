// The play world of the play tests and the frame benchmark: the real main form,
// headless, in a fresh program folder, with the title cleared away. Each Frame
// is one pass of the form's own frame step (pointer, move, collisions, removal,
// score and roulette steps, draw, scene step, flip); the pointer and the serve
// button reach it through the platform's input state, as the mouse's do.
#pragma once
#include <string>
#include <vector>

#include "fixtures.h"
#include "headless_form.h"
#include "zubroll/play/Field.h"
#include "zubroll/shell/Main.h"

namespace zubroll {

class TPlayWorld {
 public:
  TPlayWorld();
  ~TPlayWorld();
  TPlayWorld(const TPlayWorld&) = delete;
  TPlayWorld& operator=(const TPlayWorld&) = delete;

 private:
  test::TempFolder folder_;
  test::HeadlessForm form_;

 public:
  TMainZubForm& Form;
  TDirectDrawSurface& Surface;
  TDXImageList& Images;
  TSpriteEngine& Engine;
  TLookupTable& LTable;

  int PointerX = 200;      // surface x of the pointer
  bool ButtonDown = false; // the serve button
  bool Autoplay = false;   // the demo player steers and serves
  long Frames = 0;
  // Watches the named operations; Probe.Sounds lists every sound a play unit played.
  test::OperationsProbe Probe;
  std::vector<std::string>& Sounds;

  // A stage set in memory: `cells` rows of 34 characters ('0'..'9', ' ' empty,
  // 'a'..'d' for the boss codes 10..13) for stage `stage`, parameters as the
  // blank defaults, clear count from the breakable eggs.
  static void PutStage(TStageSet& set, int stage, const std::vector<std::string>& rows);
  // Begins a run at `stage` of StageSet (state 1, as the main form's game start).
  void StartRun(int stage, int difficulty = 0);
  void Frame();
  void RunFrames(int n);
  // Runs until `pred` or `limit` frames; true when pred held.
  template <class P>
  bool RunUntil(P pred, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      Frame();
    }
    return pred();
  }
  bool Played(const std::string& name) const;
  bool SavePng(const std::string& path) const;
};

}  // namespace zubroll
