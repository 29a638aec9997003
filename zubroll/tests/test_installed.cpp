// The game installed: data read from <prefix>/share/zubroll/, the player's files in
// the user's data folder, stage sets and replays looked for there first.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/files.h"
#include "zubroll/play/Editor.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/settings.h"

using namespace zubroll;
using zubroll::test::EnvVar;
using zubroll::test::TempFolder;

namespace {

// <tmp>/prefix/bin/ (the program folder, no data) and <tmp>/prefix/share/zubroll/ with
// the data, the three sets, an edit set and music; HOME is <tmp>/home.
struct Installed : ::testing::Test {
  TempFolder tmp;
  std::string bin, share, home, user;
  std::optional<EnvVar> home_var, xdg_var;
  void SetUp() override {
    bin = tmp.path() + "prefix/bin/";
    share = tmp.path() + "prefix/share/zubroll/";
    home = tmp.path() + "home";
    user = home + "/.local/share/zubroll/";
    ASSERT_TRUE(platform::make_folder(tmp.path() + "prefix") && platform::make_folder(bin) &&
                platform::make_folder(tmp.path() + "prefix/share") && platform::make_folder(share));
    test::PrepareProgramFolder(share, true);
    ASSERT_TRUE(test::WriteFixtureStageSet(share + "ZRStage/EDIT.EGG"));
    home_var.emplace("HOME", &home);
    xdg_var.emplace("XDG_DATA_HOME", nullptr);
  }
};

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(Installed, ReadsTheInstallAndWritesTheUserFolder) {
  {
    test::HeadlessForm r(bin, "", {}, {"-W"});
    ASSERT_FALSE(r.f().StartFailed);
    EXPECT_EQ(DataFolder(), share);
    EXPECT_EQ(UserFolder(), user);
    // The edit set is the player's copy; the shipped sets are read where they are.
    EXPECT_TRUE(platform::file_exists(user + "ZRStage/EDIT.EGG"));
    EXPECT_EQ(GameRec->EditSetPath, user + "ZRStage/EDIT.EGG");
    EXPECT_EQ(GameRec->StageSetPath, share + "ZRStage/NORMAL.EGS");
    EXPECT_EQ(GameRec->SelectSetPath, share + "ZRStage/EASY.EGS");
    EXPECT_TRUE(platform::folder_exists(user + "ZRReplay"));
    EXPECT_FALSE(platform::folder_exists(user + "ZRSound"));  // the music stays in the install
    EXPECT_EQ(GameRec->BgmPath.rfind(share, 0), 0u) << GameRec->BgmPath;
    r.Frames(10);
    r.f().FormClose();
  }
  EXPECT_EQ(platform::file_size(user + "Zubroll.ini"), 9748);
  EXPECT_FALSE(platform::file_exists(share + "Zubroll.ini"));
  EXPECT_FALSE(platform::file_exists(bin + "Zubroll.ini"));
  EXPECT_FALSE(platform::file_exists(share + "Hiscore.dat"));
}

TEST_F(Installed, ThePlayersStageSetComesBeforeTheShippedOne) {
  ASSERT_TRUE(platform::make_folder(home) && platform::make_folder(home + "/.local") &&
              platform::make_folder(home + "/.local/share") && platform::make_folder(user) &&
              platform::make_folder(user + "ZRStage"));
  ASSERT_TRUE(test::WriteFixtureStageSet(user + "ZRStage/EASY.EGS"));
  test::HeadlessForm r(bin, "5 key F1\n6 key F2\n", {}, {"-W"});
  ASSERT_FALSE(r.f().StartFailed);
  r.Frames(5);
  EXPECT_EQ(GameRec->Difficulty, 0);
  EXPECT_EQ(GameRec->StageSetPath, user + "ZRStage/EASY.EGS");
}

TEST_F(Installed, ProgramFolderHoldingTheDataKeepsEverythingBesideIt) {
  // The build folder and a portable copy: nothing goes to the home folder.
  test::PrepareProgramFolder(bin, false);
  {
    test::HeadlessForm r(bin, "", {}, {"-W"});
    ASSERT_FALSE(r.f().StartFailed);
    EXPECT_EQ(DataFolder(), bin);
    EXPECT_EQ(UserFolder(), bin);
    EXPECT_EQ(GameRec->StageSetPath, bin + "ZRStage/NORMAL.EGS");
    r.f().FormClose();
  }
  EXPECT_EQ(platform::file_size(bin + "Zubroll.ini"), 9748);
  EXPECT_FALSE(platform::folder_exists(home));
}

TEST_F(Installed, TheEditorSavesThePlayersEditSet) {
  std::vector<uint8_t> shipped;
  ASSERT_TRUE(platform::read_file(share + "ZRStage/EDIT.EGG", shipped));
  const ino_t shipped_inode = Inode(share + "ZRStage/EDIT.EGG");
  ResetEditorGlobals();
  {
    test::HeadlessForm r(bin, "", {}, {"-W"});
    ASSERT_FALSE(r.f().StartFailed);
    const ino_t seeded = Inode(user + "ZRStage/EDIT.EGG");
    ASSERT_NE(seeded, 0u);
    r.Frames(2);
    r.f().EditStageClick();
    ASSERT_GT(r.Until([] { return GameState == 16 && PanelReady && EditorOpen(); }, 400), 0);
    // Quitting with the editor open saves the set it edits: the player's copy.
    r.f().FormClose();
    EXPECT_NE(Inode(user + "ZRStage/EDIT.EGG"), seeded);
  }
  ResetEditorGlobals();
  EXPECT_EQ(platform::file_size(user + "ZRStage/EDIT.EGG"), long(shipped.size()));
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::read_file(share + "ZRStage/EDIT.EGG", after));
  EXPECT_EQ(after, shipped);
  EXPECT_EQ(Inode(share + "ZRStage/EDIT.EGG"), shipped_inode);
}
