// What the player saved survives the ways a save can go wrong, through the real
// form headless: a set the editor could not write back as read, a file name with a
// NUL in it, a full disk and a read-only folder, and two copies saving high scores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "zubroll/play/Editor.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/settings.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> b;
  platform::read_file(path, b, 1 << 20);
  return b;
}

// Every message box while it lives: headless, the platform prints each one to the
// standard error ("[message box] CAPTION: TEXT -> ANSWER"), which is caught here.
struct Boxes {
  int saved = -1, out = -1;
  std::string text;
  // A pipe, not a file: a file-size limit in force must not cut what is caught.
  Boxes() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK) != 0) return;
    std::fflush(stderr);
    saved = dup(2);
    dup2(fds[1], 2);
    close(fds[1]);
    out = fds[0];
  }
  ~Boxes() {
    Restore();
    if (out >= 0) close(out);
  }
  void Restore() {
    if (saved < 0) return;
    All();
    dup2(saved, 2);
    close(saved);
    saved = -1;
  }
  const std::string& All() {
    std::fflush(stderr);
    char b[4096];
    ssize_t n;
    while (out >= 0 && (n = read(out, b, sizeof b)) > 0) text.append(b, size_t(n));
    return text;
  }
  bool Any(const std::string& part) { return All().find(part) != std::string::npos; }
  bool None() { return !Any("[message box]"); }
};

// A file-size limit for this process while it lives: every write past `bytes`
// fails as on a full disk.
struct FileSizeLimit {
  struct rlimit old {};
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit lim = {bytes, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// A folder in which nothing can be created, renamed or removed. Permission bits do
// not stop root, so there the folder is made immutable instead; `ok` is false when
// neither works here.
struct ReadOnlyFolder {
  std::string dir;
  bool immutable = false, ok = false;
  explicit ReadOnlyFolder(const std::string& d) : dir(d) {
    chmod(dir.c_str(), 0555);
    if (!Writable()) {
      ok = true;
      return;
    }
    immutable = std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0;
    ok = immutable && !Writable();
  }
  ~ReadOnlyFolder() {
    if (immutable) std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str());
    chmod(dir.c_str(), 0755);
  }
  bool Writable() const {
    const std::string probe = dir + "probe.tmp";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
  }
};

// Clicks of the left button at (x, y) on frame f, as an input script.
std::string ClickAt(int f, int x, int y) {
  return std::to_string(f) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" + std::to_string(f + 1) +
         " down left\n" + std::to_string(f + 2) + " up left\n";
}

// The editor from the title (F8) and out again by its door, as a player does.
const std::string kEditAndLeave = "10 key F8\n" + ClickAt(200, 453, 378);

struct SaveTest : ::testing::Test {
  TempFolder tmp;
  std::string dir() { return tmp.path(); }
  std::string edit() { return dir() + "ZRStage/EDIT.EGG"; }
  void SetUp() override { test::PrepareProgramFolder(dir()); }
  // A blank set with the given header and cells (s, r, c, code).
  static std::unique_ptr<TStageSet> Set(const char* version, std::initializer_list<std::array<int, 4>> cells) {
    auto s = std::make_unique<TStageSet>();
    std::memset(static_cast<void*>(s.get()), 0, sizeof *s);
    ResetStageSet(*s);
    s->Version.set(version);
    s->SetName.set("Standard");
    for (const auto& c : cells) s->Cell(c[0], c[1], c[2]) = uint8_t(c[3]);
    return s;
  }
};

}  // namespace

// A plain-format set may hold codes that mean nothing (here 120) where the checked
// format cannot store them: 120 + offset 15 reads back as -121. Leaving the editor
// used to write such a set as a checked file that failed its own check. It is saved
// so that it loads again, every egg in place and the meaningless cell empty, as it
// was in play.
TEST_F(SaveTest, TheEditorNeverWritesASetItCannotReadBack) {
  auto plain = Set("1000", {{0, 5, 10, 120}, {0, 3, 5, 1}, {0, 3, 7, 120}, {0, 2, 12, 4}, {7, 4, 4, 13}});
  ASSERT_TRUE(platform::write_file_atomic(edit(), plain.get(), sizeof *plain));
  Boxes boxes;
  {
    test::HeadlessForm r(dir(), kEditAndLeave);
    r.Until([] { return EditorOpen(); }, 300);
    ASSERT_TRUE(EditorOpen());
    r.Until([] { return !EditorOpen(); }, 300);
    EXPECT_FALSE(EditorOpen());
  }
  EXPECT_TRUE(boxes.None()) << boxes.All();
  std::vector<uint8_t> b = Bytes(edit());
  ASSERT_EQ(b.size(), sizeof(TStageSet));
  auto saved = std::make_unique<TStageSet>();
  std::memcpy(static_cast<void*>(saved.get()), b.data(), b.size());
  EXPECT_EQ(saved->Version.str(), "00001002");
  ASSERT_TRUE(VerifyStageSetAs(*saved, true, 3));
  EXPECT_EQ(saved->Cell(0, 3, 5), 1);
  EXPECT_EQ(saved->Cell(0, 2, 12), 4);
  EXPECT_EQ(saved->Cell(7, 4, 4), 13);
  EXPECT_EQ(saved->Cell(0, 5, 10), 0);  // offset 15: cannot be held, meant nothing
  EXPECT_EQ(saved->Cell(0, 3, 7), 0);   // offset 10
}

// Names read from the settings are plain names: "EDIT.EGG\0x" (length 10) made the
// editor's save open EDIT.EGG itself with O_TRUNC, so that a save failing on a full
// disk deleted the set. Now the name is the default, the failed save is told, and
// the set stays whole.
TEST_F(SaveTest, ANulInTheEditSetNameCannotCostTheSet) {
  auto set = Set("1000", {{0, 2, 2, 1}, {3, 4, 5, 2}});
  ASSERT_TRUE(platform::write_file_atomic(edit(), set.get(), sizeof *set));
  const std::vector<uint8_t> before = Bytes(edit());
  auto ini = std::make_unique<TSettingsRec>();
  DefaultSettings(*ini);
  ini->EditFileName.set(std::string("EDIT.EGG\0x", 10));
  ASSERT_EQ(ini->EditFileName.len, 10);
  ASSERT_TRUE(platform::write_file_atomic(dir() + kSettingsFileName, ini.get(), sizeof *ini));
  Boxes boxes;
  {
    FileSizeLimit full(12000);  // the settings (9748) and scores (7136) fit, a set (18464) does not
    test::HeadlessForm r(dir(), kEditAndLeave);
    EXPECT_EQ(SettingRec->EditFileName.str(), "EDIT.EGG");
    r.Until([] { return EditorOpen(); }, 300);
    ASSERT_TRUE(EditorOpen());
    r.Until([] { return !EditorOpen(); }, 300);
  }
  EXPECT_TRUE(boxes.Any("Can't save stage data.")) << boxes.All();
  EXPECT_TRUE(boxes.Any("File too large")) << boxes.All();
  EXPECT_EQ(Bytes(edit()), before);
  std::vector<uint8_t> saved = Bytes(dir() + kSettingsFileName);
  ASSERT_EQ(saved.size(), sizeof(TSettingsRec));
  std::memcpy(static_cast<void*>(ini.get()), saved.data(), saved.size());
  EXPECT_EQ(ini->EditFileName.str(), "EDIT.EGG");
  EXPECT_EQ(platform::list_folder(dir() + "ZRStage").size(), 4u);  // no temporary left
}

TEST_F(SaveTest, FileNamesReadFromFilesArePlainNames) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {{"EDIT.EGG", true},         {"MY SET.EGG", true},   {std::string("EDIT.EGG\0x", 10), false},
               {"EDIT\x01.EGG", false},     {"EDIT\x7F.EGG", false}, {"A\nB.EGG", false},
               {"../Zubroll.ini", false},   {"a\\b.EGG", false},     {"C:X.EGG", false},
               {"", false},                 {".", false},            {"..", false}};
  for (const Case& c : cases) EXPECT_EQ(PlainFileName(c.name), c.plain) << c.name;
}

// A save that fails at the exit (full disk, read-only folder) is told, naming the
// file and the reason; the old files stay whole, and the run recovery that holds
// the progress stays until the settings could be saved.
TEST_F(SaveTest, FailedSavesAtTheExitAreToldAndKeepTheOldFiles) {
  {
    test::HeadlessForm first(dir(), "3 menu ExitItem\n");
    first.Frames(5);
  }
  const std::vector<uint8_t> scores = Bytes(dir() + kHighScoreFileName);
  const std::vector<uint8_t> ini = Bytes(dir() + kSettingsFileName);
  ASSERT_EQ(scores.size(), sizeof(THighScoreRec));
  ASSERT_EQ(ini.size(), sizeof(TSettingsRec));
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only folder" : "full disk");
    // The progress of a run cut off before: restored at the start, kept on file.
    {
      TRunRecoveryRec rec;
      std::memset(static_cast<void*>(&rec), 0, sizeof rec);
      rec.BestStage[1] = 9;
      rec.Difficulty = 1;
      rec.StageNo = 9;
      rec.CheckText.set(RecoveryCheckText(rec.BestStage));
      ASSERT_TRUE(platform::write_file_atomic(dir() + kRecoveryFileName, &rec, sizeof rec));
    }
    const std::vector<uint8_t> recovery = Bytes(dir() + kRecoveryFileName);
    Boxes boxes;
    {
      std::unique_ptr<FileSizeLimit> full;
      std::unique_ptr<ReadOnlyFolder> locked;
      // Nowhere else to write either: the user folder an unwritable copy turns to
      // cannot be made inside the read-only folder.
      const std::string nowhere = dir() + "xdg";
      test::EnvVar xdg("XDG_DATA_HOME", read_only ? &nowhere : nullptr);
      if (read_only) {
        locked = std::make_unique<ReadOnlyFolder>(dir());
        if (!locked->ok) GTEST_SKIP() << "no way to make a folder read-only here";
      } else {
        full = std::make_unique<FileSizeLimit>(500);  // not even the run recovery (552)
      }
      test::HeadlessForm r(dir(), "");
      r.Frames(2);
      EXPECT_EQ(GameRec->BestStage[1], 9);
      // Two new first places, as the name-entry dialog stores them after game over.
      GameRec->Difficulty = 0;
      for (const char* name : {"FIRST", "SECOND"}) {
        Score = 900000 + int(std::strlen(name));
        StoreHighScoreEntry(HighScoreEntryRank(), name);
      }
      // A stage change writes the run recovery: its failure is told too.
      GameRec->Difficulty = 1;
      StageNo = 10;
      Ops->WriteRunRecovery();
      EXPECT_TRUE(boxes.Any("Can't save the stage progress.")) << boxes.All();
      r.f().FormClose();
    }
    EXPECT_TRUE(boxes.Any("Can't save the high scores.\ncannot ")) << boxes.All();
    EXPECT_TRUE(boxes.Any("Can't save the settings.\ncannot ")) << boxes.All();
    EXPECT_TRUE(boxes.Any(std::string("Hiscore.dat\": ") + (read_only ? "" : "File too large"))) << boxes.All();
    EXPECT_TRUE(boxes.Any("Zubroll.ini\"")) << boxes.All();
    EXPECT_EQ(Bytes(dir() + kHighScoreFileName), scores);
    EXPECT_EQ(Bytes(dir() + kSettingsFileName), ini);
    EXPECT_EQ(Bytes(dir() + kRecoveryFileName), recovery);
  }
  // With room again the next start restores the progress once more.
  {
    test::HeadlessForm r(dir(), "");
    r.Frames(2);
    EXPECT_EQ(GameRec->BestStage[1], 9);
    EXPECT_EQ(GameRec->Difficulty, 1);
  }
  EXPECT_FALSE(platform::file_exists(dir() + kRecoveryFileName));  // in the settings now
}

// Two copies of the game in one folder, each with a new high score: the one that
// saves last used to write the table it loaded at its start over the other's entry.
// The save merges under a lock: both entries are kept.
TEST_F(SaveTest, TwoCopiesBothKeepTheirNewHighScores) {
  {
    test::HeadlessForm first(dir(), "3 menu ExitItem\n");
    first.Frames(5);
  }
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const struct {
    const char* name;
    int score;
    int difficulty;
  } copies[2] = {{"ALPHA", 70000, 0}, {"BRAVO", 60000, 0}};
  pid_t pids[2];
  for (int k = 0; k < 2; ++k) {
    pids[k] = fork();
    ASSERT_GE(pids[k], 0);
    if (pids[k] == 0) {
      int code = 1;
      {
        test::HeadlessForm r(dir(), "");
        r.Frames(2);
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        (void)!read(go[0], &c, 1);  // both copies have read the file before either saves
        GameRec->Difficulty = copies[k].difficulty;
        Score = copies[k].score;
        const int rank = HighScoreEntryRank();
        StoreHighScoreEntry(rank, copies[k].name);
        r.f().FormClose();
        code = rank >= 0 && r.f().Closed ? 0 : 2;
      }
      _exit(code);
    }
  }
  char c;
  for (int k = 0; k < 2; ++k) ASSERT_EQ(read(ready[0], &c, 1), 1);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(write(go[1], "g", 1), 1);
  for (int k = 0; k < 2; ++k) {
    int status = 0;
    ASSERT_EQ(waitpid(pids[k], &status, 0), pids[k]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  const std::vector<uint8_t> b = Bytes(dir() + kHighScoreFileName);
  ASSERT_EQ(b.size(), sizeof(THighScoreRec));
  auto rec = std::make_unique<THighScoreRec>();
  std::memcpy(static_cast<void*>(rec.get()), b.data(), b.size());
  EXPECT_TRUE(HighScoreChecksumsValid(*rec));
  EXPECT_EQ(rec->Names[0][0].str(), "ALPHA");
  EXPECT_EQ(rec->Score[0][0], 70000);
  EXPECT_EQ(rec->Names[0][1].str(), "BRAVO");
  EXPECT_EQ(rec->Score[0][1], 60000);
  EXPECT_EQ(rec->Score[0][2], 50000);
  EXPECT_EQ(rec->Score[0][4], 30000);
}
