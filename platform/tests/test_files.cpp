#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "platform/host.h"

using namespace platform;

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/platform-test-XXXXXX";
    path = mkdtemp(tmpl);
    path += '/';
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(Files, AtomicWriteReplacesWholeFile) {
  TempDir d;
  std::string p = d.path + "Zubroll.ini";
  ASSERT_TRUE(write_file_atomic(p, "first", 5));
  ASSERT_TRUE(write_file_atomic(p, "second!", 7));
  EXPECT_EQ(slurp(p), "second!");
  EXPECT_EQ(list_folder(d.path), std::vector<std::string>{"Zubroll.ini"});  // no temporary left behind
}

// A writer killed between its write and its rename leaves "NAME.tmp-PID" behind;
// the next write of NAME removes it, but never the temporary of a writer that runs.
TEST(Files, TemporariesOfKilledWritersAreRemoved) {
  TempDir d;
  const std::string p = d.path + "Hiscore.dat";
  ASSERT_TRUE(write_file_atomic(p, "old", 3));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ofstream((p + ".tmp-" + std::to_string(getpid())).c_str(), std::ios::binary) << "half";
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string stale = "Hiscore.dat.tmp-" + std::to_string(child);
  const std::string running = "Hiscore.dat.tmp-1";  // init never ends
  std::ofstream(d.path + running) << "busy";
  std::ofstream(d.path + "Other.dat.tmp-" + std::to_string(child)) << "not ours";
  EXPECT_EQ(list_folder(d.path),
            (std::vector<std::string>{"Hiscore.dat", running, stale, "Other.dat.tmp-" + std::to_string(child)}));
  ASSERT_TRUE(write_file_atomic(p, "new", 3));
  EXPECT_EQ(slurp(p), "new");
  EXPECT_EQ(list_folder(d.path),
            (std::vector<std::string>{"Hiscore.dat", running, "Other.dat.tmp-" + std::to_string(child)}));
  EXPECT_EQ(remove_stale_temporaries(d.path + "Other.dat"), 1u);
  EXPECT_EQ(list_folder(d.path), (std::vector<std::string>{"Hiscore.dat", running}));
}

TEST(Files, FailedWriteLeavesTheOldFileIntact) {
  // Permission bits do not stop root, so the failures below come from the paths themselves.
  TempDir d;
  std::string p = d.path + "keep.dat";
  ASSERT_TRUE(write_file_atomic(p, "precious", 8));
  // The temporary cannot be created where the target's folder does not exist...
  std::string err;
  EXPECT_FALSE(write_file_atomic(d.path + "nofolder/keep.dat", "x", 1, &err));
  EXPECT_NE(err.find("cannot create"), std::string::npos);
  // ...and a target that is a folder cannot be replaced: the rename fails and nothing is left behind.
  ASSERT_EQ(mkdir((d.path + "adir").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((d.path + "adir/inner").c_str(), 0777), 0);
  EXPECT_FALSE(write_file_atomic(d.path + "adir", "x", 1, &err));
  EXPECT_NE(err.find("cannot replace"), std::string::npos);
  EXPECT_EQ(slurp(p), "precious");
  EXPECT_EQ(list_folder(d.path), std::vector<std::string>{"keep.dat"});
}

TEST(Files, AReadOnlyFileIsNotReplacedEvenByRoot) {
  // The rename would replace it whatever its mode; the write refuses it first.
  TempDir d;
  const std::string p = d.path + "locked.dat";
  ASSERT_TRUE(write_file_atomic(p, "precious", 8));
  ASSERT_EQ(chmod(p.c_str(), 0444), 0);
  std::string err;
  EXPECT_FALSE(write_file_atomic(p, "new", 3, &err));
  EXPECT_NE(err.find("read-only"), std::string::npos) << err;
  EXPECT_EQ(slurp(p), "precious");
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(list_folder(d.path), std::vector<std::string>{"locked.dat"});
  // Writable again, it is replaced as usual.
  ASSERT_EQ(chmod(p.c_str(), 0644), 0);
  EXPECT_TRUE(write_file_atomic(p, "new", 3));
  EXPECT_EQ(slurp(p), "new");
}

// A NUL in a name cuts the system's copy of it: the temporary "NAME\0x.tmp-PID" would
// be NAME itself, truncated in place and renamed onto itself. Such a path is refused.
TEST(Files, APathHoldingANulIsRefusedAndTheFileKept) {
  TempDir d;
  const std::string p = d.path + "EDIT.EGG";
  ASSERT_TRUE(write_file_atomic(p, "precious", 8));
  std::string err;
  EXPECT_FALSE(write_file_atomic(p + std::string("\0x", 2), "x", 1, &err));
  EXPECT_NE(err.find("NUL"), std::string::npos) << err;
  EXPECT_EQ(slurp(p), "precious");
  EXPECT_EQ(list_folder(d.path), std::vector<std::string>{"EDIT.EGG"});
}

// A write past the file-size limit (a full disk or quota acts the same) fails with
// the reason and leaves the old file whole; the program is not ended by SIGXFSZ.
TEST(Files, AWritePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  TempDir d;
  const std::string p = d.path + "Hiscore.dat";
  ASSERT_TRUE(write_file_atomic(p, std::string(100, 'a').data(), 100));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::string err;
    std::vector<uint8_t> big(7136, 'b');
    const bool ok = write_file_atomic(p, big, &err);
    _exit(!ok && err.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp(p), std::string(100, 'a'));
  EXPECT_EQ(list_folder(d.path), std::vector<std::string>{"Hiscore.dat"});
}

// The folder lock is exclusive between processes: a second holder waits for the
// first, and one that cannot get it in time goes on without.
TEST(Files, FolderLockIsExclusiveBetweenProcesses) {
  TempDir d;
  const std::string p = d.path + "hiscore.dat";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FolderLock lock(p);
    char c = lock.held() ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    usleep(300000);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  {
    FolderLock busy(p, 50);
    EXPECT_FALSE(busy.held());
  }
  {
    FolderLock waited(p, 5000);  // the child lets go when it ends
    EXPECT_TRUE(waited.held());
  }
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST(Files, WindowsStylePathsResolveIgnoringCase) {
  TempDir d;
  ASSERT_TRUE(make_folder(d.path + "ZRSound"));
  ASSERT_TRUE(write_file_atomic(d.path + "ZRSound/ZRBGM1.WAV", "RIFF", 4));
  EXPECT_TRUE(file_exists(d.path + "ZRSOUND\\zrbgm1.wav"));
  EXPECT_EQ(resolve_path(d.path + "zrsound\\zrbgm1.wav"), d.path + "ZRSound/ZRBGM1.WAV");
  EXPECT_EQ(file_size(d.path + "zrsound/ZRBGM1.wav"), 4);
  // A missing part keeps the spelling given, so a new file is created as named.
  EXPECT_EQ(resolve_path(d.path + "zrsound\\New.WAV"), d.path + "ZRSound/New.WAV");
  EXPECT_FALSE(file_exists(d.path + "ZRSound/missing.wav"));
  EXPECT_TRUE(folder_exists(d.path + "zrSOUND"));
  EXPECT_TRUE(make_folder(d.path + "zrsound"));  // exists under another spelling
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(read_file(d.path + "ZRSOUND/ZRBGM1.WAV", bytes));
  EXPECT_EQ(bytes.size(), 4u);
  EXPECT_FALSE(read_file(d.path + "ZRSOUND/ZRBGM1.WAV", bytes, 3));  // over the size limit
}

TEST(Files, ProgramFolderEndsWithSeparator) {
  std::string f = program_folder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), '/');
  set_program_folder("/tmp/x");
  EXPECT_EQ(program_folder(), "/tmp/x/");
  set_program_folder("");
}

TEST(Options, SharedOptionsAndTheRest) {
  const char* argv[] = {"game", "-W", "--headless", "--frames", "90", "--screenshot", "60:title.png",
                        "--screenshot=70:b.png", "--input", "s.txt", "--audio-out", "a.wav",
                        "--trace", "t.txt", "--autoplay", "--scale", "2"};
  Options o;
  std::string err;
  ASSERT_TRUE(parse_options(int(std::size(argv)), argv, o, err)) << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 90);
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].frame, 60);
  EXPECT_EQ(o.screenshots[0].path, "title.png");
  EXPECT_EQ(o.screenshots[1].frame, 70);
  EXPECT_EQ(o.input, "s.txt");
  EXPECT_EQ(o.audio_out, "a.wav");
  EXPECT_EQ(o.trace, "t.txt");
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.rest, (std::vector<std::string>{"-W", "--autoplay"}));
}

TEST(Options, MalformedValuesAreRefused) {
  const char* bad[][3] = {{"g", "--frames", "ten"}, {"g", "--frames", "-1"}, {"g", "--screenshot", "60"},
                          {"g", "--screenshot", "x:a.png"}, {"g", "--scale", "0"}, {"g", "--input", nullptr}};
  for (auto& a : bad) {
    int argc = a[2] ? 3 : 2;
    Options o;
    std::string err;
    EXPECT_FALSE(parse_options(argc, a, o, err)) << a[1];
    EXPECT_FALSE(err.empty());
  }
}
