// zubroll_check_saves FOLDER: checks that every file the egg game writes in its
// program folder FOLDER is a whole file as one of its writers left it: the
// settings, the high scores (checksums), the run recovery (check text), the
// replays and the stage sets (verification). Prints one line per file; exit
// status 1 when any file is not whole.
// zubroll_check_saves FOLDER --add-score NAME SCORE: saves a new Easy entry into the
// folder's high scores as another copy of the game would (folder locked, file read
// again, merged, sealed, replaced whole).
// zubroll_check_saves FOLDER --has-score NAME SCORE: exit status 0 when the Easy
// table on file holds that entry.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/settings.h"

using namespace zubroll;

namespace {

int bad = 0;

void report(const std::string& name, const std::string& problem) {
  if (problem.empty()) {
    std::printf("ok   %s\n", name.c_str());
  } else {
    std::printf("BAD  %s: %s\n", name.c_str(), problem.c_str());
    ++bad;
  }
}

template <typename Rec>
std::string read_rec(const std::string& path, Rec& rec) {
  std::vector<uint8_t> b;
  if (!platform::read_file(path, b)) return "unreadable";
  if (b.size() != sizeof(Rec)) return std::to_string(b.size()) + " bytes, not " + std::to_string(sizeof(Rec));
  std::memcpy(static_cast<void*>(&rec), b.data(), sizeof rec);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: zubroll_check_saves FOLDER [--add-score|--has-score NAME SCORE]\n");
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  if (!AllocateGameRec() || !AllocateSharedBlocks()) return 2;
  GameRec->ExePath = dir + "zubroll";
  if (argc == 5) {
    const std::string what = argv[2], name = argv[3];
    const int score = std::atoi(argv[4]);
    if (what == "--add-score") {
      auto as_read = std::make_unique<THighScoreRec>();
      LoadHighScores(as_read.get());
      const int rank = HighScoreRank(*HiScoreRec, 0, score);
      if (rank >= 0) InsertHighScore(*HiScoreRec, 0, rank, name, 0, 1, score, 30);
      std::string error;
      if (!SaveHighScores(&error, as_read.get())) {
        std::fprintf(stderr, "zubroll_check_saves: %s\n", error.c_str());
        return 1;
      }
      return 0;
    }
    if (what == "--has-score") {
      std::vector<uint8_t> b;
      if (!platform::read_file(dir + kHighScoreFileName, b) || b.size() != sizeof(THighScoreRec)) return 1;
      std::memcpy(static_cast<void*>(HiScoreRec), b.data(), b.size());
      for (int i = 0; i < kHighScoreEntries; ++i)
        if (HiScoreRec->Names[0][i].str() == name && HiScoreRec->Score[0][i] == score) return 0;
      return 1;
    }
    return 2;
  }

  if (platform::file_exists(dir + kSettingsFileName)) {
    std::string p = read_rec(dir + kSettingsFileName, *SettingRec);
    if (p.empty() && SettingRec->Product.str() != "ZUBROLL DX FOR WINDOWS 1.0 V1.0.4") p = "not a settings record";
    report(kSettingsFileName, p);
  }
  if (platform::file_exists(dir + kHighScoreFileName)) {
    std::string p = read_rec(dir + kHighScoreFileName, *HiScoreRec);
    if (p.empty() && !HighScoreChecksumsValid(*HiScoreRec)) p = "checksums do not match";
    report(kHighScoreFileName, p);
  }
  if (platform::file_exists(dir + kRecoveryFileName)) {
    std::string p = read_rec(dir + kRecoveryFileName, *RecoveryRec);
    if (p.empty() && RecoveryCheckText(RecoveryRec->BestStage) != RecoveryRec->CheckText.str())
      p = "check text does not match";
    report(kRecoveryFileName, p);
  }
  for (const std::string& name : platform::list_folder(dir + kReplayFolderName)) {
    if (name.find(".tmp-") != std::string::npos) continue;
    report(std::string(kReplayFolderName) + "/" + name, read_rec(dir + kReplayFolderName + "/" + name, *ReplayRec));
  }
  for (const std::string& name : platform::list_folder(dir + kStageFolderName)) {
    if (name.find(".tmp-") != std::string::npos) continue;
    auto set = std::make_unique<TStageSet>();
    std::string p = read_rec(dir + kStageFolderName + "/" + name, *set);
    if (p.empty() && !VerifyStageSetAs(*set, false, 3)) p = "fails verification";
    report(std::string(kStageFolderName) + "/" + name, p);
  }
  FreeSharedBlocks();
  FreeGameRec();
  return bad ? 1 : 0;
}
