// Plays a hostile file: the egg game's main form, headless, in a program folder
// made of the built game's data, reads the input the way the game reads that
// kind of file and then runs a few hundred frames of its own frame loop, because
// some faults show only in play:
//   - a replay (header "ZUBROLLW001000"): opened as by "Open Replay File..." and
//     played back;
//   - a settings record (9748 bytes): read at start as "Zubroll.ini", then an Easy
//     run with the demo player;
//   - anything else, a stage set: "EDIT.EGG", opened in the stage editor, then
//     test-played from there (which saves it first) with the demo player.
// The files it writes (settings, scores, replays, the set) stay in the private folder.
//   FUZZ_DATA  the main build (default: build beside the sources); its zubroll/ folder
//              supplies ZRData, ZRSound and the shipped stage sets
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/msgbox.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Editor.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 300;

void prepare_folder() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  const char* env = std::getenv("FUZZ_DATA");
  const fs::path game = fs::path(env ? env : FUZZ_DEFAULT_DATA) / "zubroll";
  const fs::path dir = fuzz::folder();
  if (!fs::is_directory(game / "ZRData")) {
    std::fprintf(stderr, "fuzz_play: no built game data in %s (set FUZZ_DATA)\n", game.c_str());
    std::abort();
  }
  fs::create_directory_symlink(game / "ZRData", dir / "ZRData");
  fs::create_directory_symlink(game / "ZRSound", dir / "ZRSound");
  fs::create_directories(dir / "ZRStage");
  fs::create_directories(dir / "ZRReplay");
  for (const char* set : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"})
    fs::copy_file(game / "ZRStage" / set, dir / "ZRStage" / set, fs::copy_options::overwrite_existing);
}

// One start of the program on the folder, headless, with the demo player.
std::unique_ptr<zubroll::TMainZubForm> start() {
  const std::string dir = fuzz::folder();
  platform::set_program_folder(dir);
  std::vector<const char*> argv = {"zubroll", "--headless"};
  platform::Options o;
  std::string err;
  if (!platform::parse_options(int(argv.size()), argv.data(), o, err) || !platform::init(o, err) ||
      !platform::display_open({"zubroll", 512, 400, false, 1, false}, err))
    std::abort();
  platform::clear_answers();
  zubroll::ResetGameGlobals();
  zubroll::AutoplayReset();
  zubroll::AutoplayEnabled = true;
  auto form = std::make_unique<zubroll::TMainZubForm>();
  form->FormCreate({"-W"});
  return form;
}

void frames(zubroll::TMainZubForm& f, int n) {
  for (int i = 0; i < n && !f.Closed; ++i) f.RunOneLoopPass();
}

void stop(std::unique_ptr<zubroll::TMainZubForm>& form) {
  if (!form->Closed) form->FormClose();
  form.reset();
  zubroll::ResetGameGlobals();
  zubroll::AutoplayEnabled = false;
  platform::clear_answers();
  platform::display_close();
  platform::shutdown();
}

bool is_replay(const uint8_t* data, size_t size) {
  return size >= 15 && data[0] == 14 && std::memcmp(data + 1, "ZUBROLLW001000", 14) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_boxes();
  prepare_folder();
  const std::string dir = fuzz::folder();
  for (const char* name : {"Zubroll.ini", "Hiscore.dat", "Zrstage.tmp", "ZRStage/EDIT.EGG", "ZRReplay/FUZZ.RPY"})
    ::unlink((dir + name).c_str());
  const bool replay = is_replay(data, size);
  const bool settings = !replay && size == sizeof(zubroll::TSettingsRec);
  if (settings) fuzz::write(zubroll::kSettingsFileName, data, size);
  if (replay) fuzz::write("ZRReplay/FUZZ.RPY", data, size);
  if (!replay && !settings) fuzz::write("ZRStage/EDIT.EGG", data, size);

  auto form = start();
  zubroll::TMainZubForm& f = *form;
  frames(f, 5);
  if (replay) {
    platform::push_answer(dir + "ZRReplay/FUZZ.RPY");
    f.ReplayItemClick();
    frames(f, kFrames);
  } else if (settings) {
    f.StartGame(0);
    frames(f, kFrames);
  } else {
    f.EditStageClick();
    // Open, its shutter up and the blind gone: the buttons answer.
    auto ready = [] { return zubroll::EditorOpen() && zubroll::PanelReady && !zubroll::BlindActive; };
    for (int i = 0; i < 300 && !f.Closed && !ready(); ++i) f.RunOneLoopPass();
    if (ready()) {
      // The test play button: the hand's point is 10 pixels right of the pointer.
      platform::cursor_warp(478, 378);
      f.DXDrawMouseDown(platform::MouseLeft, 478, 378);
      frames(f, 1);
      f.DXDrawMouseUp();
      frames(f, kFrames);
    }
  }
  stop(form);
  return 0;
}
