// The settings file "kreel.cfg" and the high score file "hiscore.dat".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common.h"
#include "kreelor/art/slbfile.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/sound.h"
#include "platform/files.h"

using namespace kreelor;
namespace fs = std::filesystem;

namespace {

struct Settings : testing::Test {
  std::string olddir, dir;
  void SetUp() override {
    char buf[4096];
    olddir = getcwd(buf, sizeof buf) ? buf : "/";
    dir = ktest::tempdir() + "/settings";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    ktest::resetengine();
    musicvolume = effectsvolume = controltype = highscore = 7;
  }
  void TearDown() override {
    fatalerror = 0;
    musicvolume = effectsvolume = 0;
    controltype = 0;
    EXPECT_EQ(chdir(olddir.c_str()), 0);
  }
  static std::vector<uint8_t> file(const char* name) {
    std::vector<uint8_t> v;
    platform::read_file(name, v);
    return v;
  }
  static void put(const char* name, const std::vector<uint8_t>& v) { ASSERT_TRUE(platform::write_file_atomic(name, v)); }
};

}  // namespace

TEST_F(Settings, ReadersTakeOnlyWholeRecordsTheScreensCanSave) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool good;
    int music, effects, control;
  } cases[] = {
      {kreelorart::encode_cfg(200, 136, 2), true, 200, 136, 2},
      {kreelorart::encode_cfg(256, 128, 1), true, 256, 128, 1},
      {{}, false, 256, 256, 0},                                     // empty: the defaults
      {{0x80, 0, 0, 0, 0x90, 0}, false, 256, 256, 0},               // cut short
      {kreelorart::encode_cfg(-5, 100000, 3), false, 256, 256, 0},  // out of range
      {kreelorart::encode_cfg(0, 0, -1), false, 256, 256, 0},
      {kreelorart::encode_cfg(127, 200, 0), false, 256, 256, 0},
      {kreelorart::encode_cfg(200, 257, 0), false, 256, 256, 0},
      {kreelorart::encode_cfg(200, 200, 3), false, 256, 256, 0},
  };
  for (auto& c : cases) {
    musicvolume = effectsvolume = controltype = 7;
    EXPECT_EQ(readsettings(c.bytes.data(), c.bytes.size()), c.good);
    EXPECT_EQ(musicvolume, c.music);
    EXPECT_EQ(effectsvolume, c.effects);
    EXPECT_EQ(controltype, c.control);
  }
  readhiscore(kreelorart::encode_hiscore(-12345).data(), 4);
  EXPECT_EQ(highscore, -12345);
  const uint8_t three[] = {1, 2, 3};
  readhiscore(three, 3);
  EXPECT_EQ(highscore, -12345);
  readsettings(nullptr, 12);
  readhiscore(nullptr, 4);
}

TEST_F(Settings, RoundTripsWholeFiles) {
  musicvolume = 184, effectsvolume = 240, controltype = 1, highscore = 987650;
  savesettings();
  savehiscore();
  EXPECT_EQ(file("kreel.cfg"), kreelorart::encode_cfg(184, 240, 1));
  EXPECT_EQ(file("hiscore.dat"), kreelorart::encode_hiscore(987650));
  musicvolume = effectsvolume = controltype = highscore = 0;
  loadsettings();
  loadhiscore();
  EXPECT_EQ(musicvolume, 184);
  EXPECT_EQ(effectsvolume, 240);
  EXPECT_EQ(controltype, 1);
  EXPECT_EQ(highscore, 987650);
  EXPECT_EQ(ktest::boxes.size(), 0u);
  for (auto& e : fs::directory_iterator(dir))  // no temporary file is left behind
    EXPECT_TRUE(e.path().filename() == "kreel.cfg" || e.path().filename() == "hiscore.dat") << e.path();
}

// A cut-short settings file gives the defaults, says so in one box that does
// not close the program, and is replaced by them; a cut-short high score file
// leaves the score as it was.
TEST_F(Settings, TruncatedFilesGiveTheDefaultsOrKeepTheScore) {
  put("kreel.cfg", {0xB8, 0, 0, 0, 0xF0, 0, 0});
  put("hiscore.dat", {1, 2});
  loadsettings();
  loadhiscore();
  EXPECT_EQ(musicvolume, 256);
  EXPECT_EQ(effectsvolume, 256);
  EXPECT_EQ(controltype, 0);
  EXPECT_EQ(highscore, 7);
  EXPECT_EQ(ktest::onebox(), "Kreelor|kreel.cfg was damaged: the default settings are used and saved");
  EXPECT_EQ(fatalerror, 0);
  EXPECT_EQ(file("kreel.cfg"), kreelorart::encode_cfg(256, 256, 0));
}

TEST_F(Settings, MissingFilesAreFatal) {
  const char* note = "\n\nThis Program Requires DirectX 7 Or Higher|stop";
  loadsettings();
  EXPECT_EQ(ktest::onebox(), std::string("Kreelor|Error Reading Settings") + note);
  ktest::resetboxes();
  loadhiscore();
  EXPECT_EQ(ktest::onebox(), std::string("Kreelor|Error Reading High Score") + note);
  EXPECT_EQ(musicvolume, 7);
  EXPECT_EQ(highscore, 7);
}

// A file that cannot be replaced gives the error with the file and the reason, keeps
// what was there, and the game goes on (nothing fatal).
TEST_F(Settings, FailedWritesKeepTheOldFilesAndTheGame) {
  fs::create_directories("kreel.cfg/keep");
  fs::create_directories("hiscore.dat/keep");
  savesettings();
  EXPECT_EQ(ktest::onebox(), "Kreelor|Error Saving Settings\n\ncannot replace \"kreel.cfg\": Is a directory|warn");
  ktest::resetboxes();
  savehiscore();
  EXPECT_EQ(ktest::onebox(), "Kreelor|Error Saving High Score\n\ncannot replace \"hiscore.dat\": Is a directory|warn");
  EXPECT_EQ(kreelor::fatalerror, 0);
  EXPECT_TRUE(fs::exists("kreel.cfg/keep"));
  EXPECT_TRUE(fs::exists("hiscore.dat/keep"));
}

// A second copy of the game that loaded the file before the first one's new high
// score saves its own lower one: the better score on file stays.
TEST_F(Settings, SavingTheHighScoreKeepsABetterOneOnFile) {
  put("hiscore.dat", kreelorart::encode_hiscore(30647));
  highscore = 1200;
  savehiscore();
  EXPECT_EQ(file("hiscore.dat"), kreelorart::encode_hiscore(30647));
  EXPECT_EQ(highscore, 30647);
  highscore = 40000;
  savehiscore();
  EXPECT_EQ(file("hiscore.dat"), kreelorart::encode_hiscore(40000));
  EXPECT_EQ(ktest::boxes.size(), 0u);
}
