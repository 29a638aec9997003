// The real main form, headless, for the tests and the frame benchmark: the
// platform started headless with an input script, the game's globals at their
// start values, the form created in a program folder. Closing it leaves the
// platform and the globals as a test that runs next expects them.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zubroll/shell/Main.h"

namespace zubroll::test {

// A program folder for the form: the fixture data, three playable stage sets
// and, with `music`, a short ZRSound/ZRBGM1.WAV.
void PrepareProgramFolder(const std::string& dir, bool music = false);

class HeadlessForm {
 public:
  // `options`: more program options after "--headless --input SCRIPT"; `args`: the
  // game's own arguments.
  explicit HeadlessForm(const std::string& dir, const std::string& script = "",
                        const std::vector<std::string>& options = {},
                        const std::vector<std::string>& args = {"-W"});
  ~HeadlessForm();
  HeadlessForm(const HeadlessForm&) = delete;
  HeadlessForm& operator=(const HeadlessForm&) = delete;

  TMainZubForm& f() { return *form; }
  TSpriteEngine& e() { return form->DXSpriteEngine; }
  // Passes of the form's loop (events, pacing, frame step, trace).
  void Frames(int n);
  // Passes until `done` holds after one (at most `limit`); the passes taken, or -1.
  int Until(const std::function<bool()>& done, int limit = 2000);
  // Passes until `done` holds, checked before each (at most `limit`); whether it held.
  bool RunUntil(const std::function<bool()>& done, int limit);

  std::unique_ptr<TMainZubForm> form;
};

}  // namespace zubroll::test
