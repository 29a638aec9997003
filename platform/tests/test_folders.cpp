// Where a game reads its data and writes the player's files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/folders.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Makes a fresh folder under /tmp with mkdtemp; the stored path ends in '/', so tests append names
// to it directly.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/platform-folders-XXXXXX";
    path = mkdtemp(tmpl);
    path += '/';
  }
  ~TempDir() {
    std::error_code ec;
    // Adds the owner's permission bits back on every entry before removing the tree, because the
    // read-only portable test strips the write bits from a folder and remove_all could not delete
    // what is inside it otherwise; errors are kept in ec and never thrown.
    for (auto& e : fs::recursive_directory_iterator(path, ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

// Sets (or unsets) an environment variable for the scope.
struct EnvVar {
  std::string name;
  // Holds the value from before the scope; empty means the variable was unset, so the destructor
  // unsets it again rather than setting it to an empty string.
  std::optional<std::string> old;
  // A null value unsets the variable, while an empty string sets it to empty; the XDG cases rely
  // on telling these two apart.
  EnvVar(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~EnvVar() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

void put(const std::string& path, const std::string& text) {
  // Creates the missing parent folders first, so nested names such as "Stages/EDIT.SET" can be
  // written in one call; an existing file is overwritten.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every path under root with its size: what a run must leave unchanged.
std::string listing(const std::string& root) {
  std::string out;
  for (auto& e : fs::recursive_directory_iterator(root))
    out += e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : "/") + "\n";
  return out;
}

// A prefix as `cmake --install` lays it out: the program in bin/ (or games/), the data
// in share/game/ with a shipped default settings file and an edit set.
std::string make_install(const std::string& prefix, const std::string& bindir = "bin") {
  fs::create_directories(prefix + bindir);
  put(prefix + bindir + "/game", "program");
  put(prefix + "share/game/data.bin", "data");
  put(prefix + "share/game/game.cfg", "shipped cfg");
  put(prefix + "share/game/Stages/EDIT.SET", "shipped set");
  // Returns the program folder with its trailing '/', which is the form the layout and the
  // expected values use.
  return prefix + bindir + "/";
}

GameFolderLayout layout_for(const std::string& program) {
  // Of the three listed files, "notshipped.dat" is put in no data folder by any test, which checks
  // that a default missing from the data is not created in the user folder.
  return {"game", program, "data.bin", {"game.cfg", "Stages/EDIT.SET", "notshipped.dat"}};
}

}  // namespace

TEST(Folders, ProgramFolderHoldingTheDataServesForBoth) {
  TempDir d;
  const std::string prog = d.path + "build/";
  put(prog + "data.bin", "data");
  // HOME points at a folder that does not exist, so any user folder made there would show up in
  // the check below.
  EnvVar home("HOME", (d.path + "home").c_str());
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  const GameFolders f = choose_game_folders(layout_for(prog));
  EXPECT_EQ(f.program, prog);
  EXPECT_EQ(f.data, prog);
  EXPECT_EQ(f.user, prog);
  EXPECT_FALSE(f.separate());
  EXPECT_FALSE(fs::exists(d.path + "home"));  // nothing made in the home folder
  // game_folders() and user_file() answer from the folders chosen by the last choose_game_folders
  // call, so they are only checked after it.
  EXPECT_EQ(game_folders().user, prog);
  EXPECT_EQ(user_file("game.cfg"), prog + "game.cfg");
  EXPECT_EQ(look_up(f, "Stages/EDIT.SET"), prog + "Stages/EDIT.SET");
}

TEST(Folders, InstalledGameReadsShareAndWritesTheUserFolder) {
  struct Case {
    const char* bindir;
    const char* xdg;        // XDG_DATA_HOME, relative to the temporary folder when it starts with '@'
    const char* user_rel;   // expected user folder under the temporary folder
  };
  // Each case runs in its own temporary folder and environment, so no state carries over between
  // cases.
  const Case cases[] = {
      {"bin", nullptr, "home/.local/share/game/"},
      {"games", nullptr, "home/.local/share/game/"},
      {"bin", "@xdg", "xdg/game/"},
      {"bin", "", "home/.local/share/game/"},              // empty: the default
      {"bin", "relative/dir", "home/.local/share/game/"},  // relative: ignored by the rules
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bindir) + " " + (c.xdg ? c.xdg : "(unset)"));
    TempDir d;
    const std::string prog = make_install(d.path + "prefix/", c.bindir);
    const std::string before = listing(d.path + "prefix");
    std::string xdg_value = c.xdg ? c.xdg : "";
    // For "@xdg" the value becomes the temporary folder plus "xdg", which gives the expected user
    // folder "xdg/game/".
    if (c.xdg && c.xdg[0] == '@') xdg_value = d.path + (c.xdg + 1);
    EnvVar home("HOME", (d.path + "home").c_str());
    // A null case field unsets XDG_DATA_HOME, while "" sets it to an empty string, which should
    // also give the default.
    EnvVar xdg("XDG_DATA_HOME", c.xdg ? xdg_value.c_str() : nullptr);
    std::string error;
    const GameFolders f = choose_game_folders(layout_for(prog), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(f.data, d.path + "prefix/share/game/");
    EXPECT_EQ(f.user, d.path + c.user_rel);
    EXPECT_TRUE(f.separate());
    // Created and seeded with what is shipped; what is not shipped is not made up.
    EXPECT_EQ(slurp(f.user + "game.cfg"), "shipped cfg");
    EXPECT_EQ(slurp(f.user + "Stages/EDIT.SET"), "shipped set");
    EXPECT_FALSE(fs::exists(f.user + "notshipped.dat"));
    // Seeding copies from the prefix; the listing shows that nothing under it was moved, changed
    // or added.
    EXPECT_EQ(listing(d.path + "prefix"), before);
    EXPECT_EQ(user_file("game.cfg"), f.user + "game.cfg");
  }
}

TEST(Folders, SeedingNeverReplacesThePlayersFiles) {
  TempDir d;
  const std::string prog = make_install(d.path + "prefix/");
  EnvVar home("HOME", (d.path + "home").c_str());
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  const std::string user = d.path + "home/.local/share/game/";
  // The player's own game.cfg exists before the first start and must survive the seeding.
  put(user + "game.cfg", "mine");
  const GameFolders f = choose_game_folders(layout_for(prog));
  EXPECT_EQ(f.user, user);
  EXPECT_EQ(slurp(user + "game.cfg"), "mine");
  EXPECT_EQ(slurp(user + "Stages/EDIT.SET"), "shipped set");  // missing ones still come
  // A later start after the player deleted a file brings the default back.
  fs::remove(user + "Stages/EDIT.SET");
  // The result is not needed; the call is made only for its seeding side effect.
  choose_game_folders(layout_for(prog));
  EXPECT_EQ(slurp(user + "Stages/EDIT.SET"), "shipped set");
}

TEST(Folders, LookUpPrefersThePlayersCopyThenTheShippedOne) {
  TempDir d;
  const std::string prog = make_install(d.path + "prefix/");
  put(d.path + "prefix/share/game/Stages/HARD.SET", "shipped hard");
  EnvVar home("HOME", (d.path + "home").c_str());
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  const GameFolders f = choose_game_folders(layout_for(prog));
  // With no player's copy yet, the shipped file is found; after one is written, it wins.
  EXPECT_EQ(look_up(f, "Stages/HARD.SET"), f.data + "Stages/HARD.SET");
  put(f.user + "Stages/HARD.SET", "my hard");
  EXPECT_EQ(look_up(f, "Stages/HARD.SET"), f.user + "Stages/HARD.SET");
  EXPECT_EQ(look_up(f, "Stages/EDIT.SET"), f.user + "Stages/EDIT.SET");  // seeded
  // Neither: where a new file of that name goes.
  EXPECT_EQ(look_up(f, "Stages/NEW.SET"), f.user + "Stages/NEW.SET");
}

TEST(Folders, NoDataAnywhereKeepsEverythingBesideTheProgram) {
  TempDir d;
  const std::string prog = d.path + "empty/";
  fs::create_directories(prog);
  EnvVar home("HOME", (d.path + "home").c_str());
  const GameFolders f = choose_game_folders(layout_for(prog));
  EXPECT_EQ(f.data, prog);
  EXPECT_EQ(f.user, prog);
  EXPECT_FALSE(fs::exists(d.path + "home"));
}

TEST(Folders, UserFolderThatCannotBeMadeIsReported) {
  TempDir d;
  const std::string prog = make_install(d.path + "prefix/");
  // A regular file stands where the home folder should be, so the user folder cannot be created.
  put(d.path + "home", "a file where the home folder should be");
  EnvVar home("HOME", (d.path + "home").c_str());
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  std::string error;
  const GameFolders f = choose_game_folders(layout_for(prog), &error);
  EXPECT_EQ(f.data, d.path + "prefix/share/game/");
  // The user folder is still reported as the path it would have had, and the failure goes into
  // error.
  EXPECT_EQ(f.user, d.path + "home/.local/share/game/");
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(Folders, ReadOnlyPortableCopyWritesTheUserFolder) {
  // Permission bits do not stop root, so the folder would still be writable and the user folder
  // would not move.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir d;
  const std::string prog = d.path + "portable/";
  put(prog + "data.bin", "data");
  put(prog + "game.cfg", "shipped cfg");
  // Only the program folder loses its write bits; the files in it keep theirs, and the data is
  // still found there, so only the user folder moves.
  fs::permissions(prog, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EnvVar home("HOME", (d.path + "home").c_str());
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  const GameFolders f = choose_game_folders(layout_for(prog));
  EXPECT_EQ(f.data, prog);
  EXPECT_EQ(f.user, d.path + "home/.local/share/game/");
  EXPECT_EQ(slurp(f.user + "game.cfg"), "shipped cfg");
}
