// zubroll-attract PROGRAM_FOLDER SET_FILE STAGE_INDEX
//
// Records one attract replay with the real game: the demo player plays stage
// STAGE_INDEX of the shipped set SET_FILE (as the stage selection's play button
// starts it), headless on the virtual clock, and the replay the game saves when the
// stage ends goes to PROGRAM_FOLDER/ZRReplay. The run uses a scratch program folder
// (the game writes its settings and high scores there at exit) whose data and
// stage folders are those of PROGRAM_FOLDER. Same inputs, same bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Replay.h"
#include "zubroll/shell/settings.h"

using namespace zubroll;

namespace {
int Fail(const std::string& what) {
  std::fprintf(stderr, "zubroll-attract: %s\n", what.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: zubroll-attract PROGRAM_FOLDER SET_FILE STAGE_INDEX");
  std::string program = argv[1];
  if (program.empty() || program.back() != '/') program += '/';
  const std::string set_file = argv[2];
  const int stage = std::atoi(argv[3]);
  if (stage < 0 || stage > 31) return Fail("stage index out of range");
  if (!platform::file_exists(program + "ZRStage/" + set_file)) return Fail("no stage set " + set_file);

  // The scratch program folder.
  char tmpl[] = "/tmp/zubroll-attract-XXXXXX";
  if (!mkdtemp(tmpl)) return Fail("cannot make a scratch folder");
  const std::string scratch = std::string(tmpl) + "/";
  for (const char* sub : {"ZRData", "ZRStage"})
    if (symlink((program + sub).c_str(), (scratch + sub).c_str()) != 0) return Fail("cannot link " + std::string(sub));

  std::vector<std::string> args = {"zubroll-attract", "--headless"};
  std::vector<const char*> argp;
  for (auto& a : args) argp.push_back(a.c_str());
  platform::Options opts;
  std::string err;
  if (!platform::parse_options(int(argp.size()), argp.data(), opts, err) || !platform::init(opts, err))
    return Fail(err);
  if (!platform::display_open({"zubroll", 512, 400, false, 1, false}, err)) return Fail(err);
  platform::set_program_folder(scratch);
  AutoplayEnabled = true;

  int rc = 0;
  std::string saved;
  {
    TMainZubForm form;
    form.FormCreate({"-W"});
    if (form.StartFailed) return Fail("the game did not start");
    form.Menu.RecReplayItem->checked = true;
    // What the stage selection's play button does.
    GameRec->StageSetPath = FolderPath(GameRec->StageFolder) + set_file;
    StageNo = GameRec->StartStage = stage;
    form.ResetRun();
    GameRec->Difficulty = set_file == "EASY.EGS" ? 0 : set_file == "NORMAL.EGS" ? 1 : 2;
    form.BeginGame();
    if (GameState != gsRunBegins) return Fail("the stage set did not load");
    AutoplayReset();
    bool recorded = false;
    for (int frame = 0; frame < 20000 && !form.Closed; ++frame) {
      form.RunOneLoopPass();
      if (InputMode == imRecording) recorded = true;
      if (recorded && InputMode == imFree) break;  // saved: cleared, or game over
    }
    if (InputMode == imRecording) SaveReplay(form);  // the limit: the end marker at the last slot
    if (!recorded) rc = Fail("the stage was never served");
    saved = ReplayFileName(GameRec->StageSetPath, stage);
    form.FormClose();
  }
  platform::display_close();
  platform::shutdown();
  if (rc) return rc;

  std::vector<uint8_t> bytes;
  if (!platform::read_file(scratch + "ZRReplay/" + saved, bytes) || bytes.size() != sizeof(TReplayRec))
    return Fail("no replay " + saved + " was written");
  platform::make_folder(program + "ZRReplay");
  if (!platform::write_file_atomic(program + "ZRReplay/" + saved, bytes.data(), bytes.size()))
    return Fail("cannot write " + program + "ZRReplay/" + saved);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  std::printf("zubroll-attract: %s\n", saved.c_str());
  return 0;
}
