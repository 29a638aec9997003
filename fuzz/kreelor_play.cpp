// Plays a hostile model: the space game's start-up, headless, in a working folder
// made of the built game's files with the input written over one of its models
// (chosen by the input's size), then frames of its own main loop with the demo
// pilot, which starts a game from the attract state and flies it, because some
// faults of a model show only when objects made of it move, collide and break.
//   FUZZ_DATA  the main build (default: build beside the sources); its kreelor/
//              folder supplies the game's files
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_common.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/autoplay.h"
#include "kreelor/game/control.h"
#include "kreelor/game/models.h"
#include "kreelor/game/physics.h"
#include "kreelor/game/setup.h"
#include "kreelor/game/startup.h"
#include "platform/host.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 600;

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  const char* env = std::getenv("FUZZ_DATA");
  const fs::path game = fs::path(env ? env : FUZZ_DEFAULT_DATA) / "kreelor";
  if (!fs::is_regular_file(game / "kreel.tlb")) {
    std::fprintf(stderr, "fuzz_kreelor_play: no built game files in %s (set FUZZ_DATA)\n", game.c_str());
    std::abort();
  }
  for (const auto& e : fs::directory_iterator(game))
    if (e.is_regular_file() && e.path().filename() != "kreelor")
      fs::copy_file(e.path(), fs::path(fuzz::folder()) / e.path().filename(), fs::copy_options::overwrite_existing);
  if (chdir(fuzz::folder().c_str()) != 0) std::abort();
  platform::Options opts;
  opts.headless = true;
  std::string error;
  if (!platform::init(opts, error)) std::abort();
  kreelor::messagebox = [](const char*, const char*, uint32_t) {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kreelor;
  prepare();
  const std::string model = modelfiles[size % size_t(nomodelfiles)];
  const fs::path original = fs::path(std::getenv("FUZZ_DATA") ? std::getenv("FUZZ_DATA") : FUZZ_DEFAULT_DATA) /
                            "kreelor" / model;
  fuzz::write(model, data, size);
  // The program's start, as WinMain makes it, with the pilot at the keys.
  fatalerror = 0;
  releasescreens();
  cleartasks();
  ddfailmask = 0;
  bActive = 1;
  frameminimum = 20;
  introvariant = NOINTRO;
  if (initprimary(1) && (releasedevices(), initinput(0, hwnd))) {
    std::memset(keybuffer, 0, sizeof keybuffer);
    std::memset(releasebuffer, 0, sizeof releasebuffer);
    std::memset(bouncebuffer, 0, sizeof bouncebuffer);
    inputfocus = true;
    startup();
    if (!fatalerror) {
      controltype = CONTROLKEYBOARD;
      srand(7);
      registertasks();
      reaction = objectreaction;
      resetautopilot();
      enginehooks.autoinput = autopilot;
      for (int k = 0; k < kFrames && !fatalerror; ++k) runframe();
    }
  }
  enginehooks.autoinput = nullptr;
  cleartasks();
  releasescreens();
  fs::copy_file(original, fs::path(fuzz::folder()) / model, fs::copy_options::overwrite_existing);
  return 0;
}
