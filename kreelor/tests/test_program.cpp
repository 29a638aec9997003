// The program as a player runs it, headless: start-up, boot sequence, exit
// paths, and every loader's message on a missing or corrupt file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common.h"
#include "platform/image_io.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string err;
};

// A copy of the working folder (program and data), to spoil files in.
std::string workfolder(const std::string& name) {
  const std::string dir = ktest::tempdir() + "/" + name;
  fs::create_directories(dir);
  fs::copy_file(KREELOR_BIN, dir + "/kreelor", fs::copy_options::overwrite_existing);
  for (const auto& e : fs::directory_iterator(KREELOR_DATA))  // every data file beside the program
    if (e.is_regular_file() && e.path().filename() != "kreelor")
      fs::copy_file(e.path(), dir + "/" + e.path().filename().string(), fs::copy_options::overwrite_existing);
  return dir;
}

Outcome run(const std::string& dir, const std::string& args) {
  const std::string errfile = dir + "/stderr.txt";
  const std::string cmd = "cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + dir + "/kreelor --headless " + args +
                          " 2>" + errfile + " >/dev/null";
  int st = std::system(cmd.c_str());
  std::ifstream f(errfile);
  std::stringstream s;
  s << f.rdbuf();
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, s.str()};
}

std::string readtext(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(Program, BootsHeadlessWithTasksFontsAndHelpText) {
  const std::string dir = workfolder("boot");
  // A small desktop keeps the intro quick; it is kept as the display mode.
  Outcome r = run(dir, "--desktop 640x480x16 --frames 520 --screenshot 500:" + dir + "/boot.png --trace " + dir + "/trace.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(platform::read_png_rgb(dir + "/boot.png", w, h, px));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  const std::string trace = readtext(dir + "/trace.txt");
  EXPECT_NE(trace.find("frame=1 time="), std::string::npos);
  EXPECT_NE(trace.find("frame=520 "), std::string::npos);
  EXPECT_NE(trace.find("deltatime=10 notasks=7"), std::string::npos);
  EXPECT_NE(trace.find("introtype=0 bootstate=2 nocharsets=6"), std::string::npos);
  // The dashboard's score label sits at (30, 15): not black.
  EXPECT_NE(px[(size_t)30 * w + 60] & 0xFFFFFF, 0u);
}

// Per frame of a trace: the intro state and the number of objects.
struct IntroFrame {
  int bootstate, noobjects;
};
static std::vector<IntroFrame> introframes(const std::string& trace) {
  std::vector<IntroFrame> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t b = line.find("bootstate="), o = line.find("noobjects=");
    if (b == std::string::npos || o == std::string::npos) continue;
    out.push_back({std::atoi(line.c_str() + b + 10), std::atoi(line.c_str() + o + 10)});
  }
  return out;
}

TEST(Program, DesktopIntrosBreakOrFlyAwayThenHandOver) {
  struct Case {
    const char* option;
    int firstobjects;  // the panel's shards, or the one panel
  } cases[] = {{"--intro 1", 60}, {"--intro 2", 1}};
  for (const Case& c : cases) {
    const std::string dir = workfolder("intro" + std::string(c.option + 8));
    Outcome r = run(dir, std::string("--desktop 640x480x16 --frames 600 ") + c.option + " --screenshot 1:" + dir +
                             "/a.png --screenshot 30:" + dir + "/b.png --trace " + dir + "/trace.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto frames = introframes(readtext(dir + "/trace.txt"));
    ASSERT_EQ(frames.size(), 600u) << c.option;
    EXPECT_EQ(frames[0].bootstate, 0);
    EXPECT_GE(frames[0].noobjects, c.firstobjects) << c.option;
    // The intro runs until its objects are gone, then hands over once.
    size_t k = 0;
    while (k < frames.size() && frames[k].bootstate == 0) {
      ASSERT_LE(frames[k].noobjects, frames[0].noobjects) << "frame " << k + 1;
      ++k;
    }
    ASSERT_LT(k, frames.size()) << c.option << ": no hand-over";
    EXPECT_GT(k, 100u) << c.option;
    EXPECT_EQ(frames[k - 1].noobjects, 0) << c.option;
    for (; k < frames.size(); ++k) ASSERT_EQ(frames[k].bootstate, 2);
    // The picture moves: the first frames differ.
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<uint32_t> a, b;
    ASSERT_TRUE(platform::read_png_rgb(dir + "/a.png", w, h, a));
    ASSERT_TRUE(platform::read_png_rgb(dir + "/b.png", w2, h2, b));
    EXPECT_NE(a, b) << c.option;
  }
  // A variant the program does not have is refused.
  const std::string dir = workfolder("introbad");
  Outcome r = run(dir, "--intro 3 --frames 1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--intro wants 1, 2 or none"), std::string::npos);
}

TEST(Program, FadeIntroFadesTheTitleInAndOutThenHandsOver) {
  const std::string dir = workfolder("fadeall");
  Outcome r = run(dir, "--fade --frames 300 --screenshot 60:" + dir + "/lit.png --trace " + dir + "/trace.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = introframes(readtext(dir + "/trace.txt"));
  ASSERT_EQ(frames.size(), 300u);
  size_t k = 0;
  while (k < frames.size() && frames[k].bootstate == 1) EXPECT_EQ(frames[k++].noobjects, 0);
  // In and out take 52 frames each at 10 ticks a frame, with more than 1024 ticks of full light between.
  EXPECT_GT(k, 150u);
  ASSERT_LT(k, frames.size());
  EXPECT_EQ(frames[k].bootstate, 2);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(platform::read_png_rgb(dir + "/lit.png", w, h, px));
  uint64_t sum = 0;
  for (uint32_t p : px) sum += (p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255);
  EXPECT_GT(sum / px.size(), 20u) << "the title picture is shown at full light";
}

TEST(Program, FadeIntroWhenTheDesktopModeIsLeft) {
  const std::string dir = workfolder("fade");
  Outcome r = run(dir, "--fade --frames 20 --trace " + dir + "/trace.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(readtext(dir + "/trace.txt").find("introtype=1 bootstate=1"), std::string::npos);
}

TEST(Program, LoaderMessagesOnMissingOrCorruptFiles) {
  const char* note = "\n\nThis Program Requires DirectX 7 Or Higher";
  {
    const std::string dir = workfolder("nohelp");
    fs::remove(dir + "/kreel.txt");
    Outcome r = run(dir, "--frames 50");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(std::string("Kreelor: Error Reading Help File") + note), std::string::npos) << r.err;
  }
  {
    const std::string dir = workfolder("badchr");
    fs::resize_file(dir + "/kreel3.chr", 1000);
    Outcome r = run(dir, "--frames 50");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Error Reading File"), std::string::npos) << r.err;
  }
  struct {
    const char* file;
    const char* message;
  } needed[] = {{"kreel.slb", "Error Reading Sounds"},
                {"kreel.cfg", "Error Reading Settings"},
                {"hiscore.dat", "Error Reading High Score"}};
  for (auto& n : needed) {
    const std::string dir = workfolder(std::string("no") + n.file);
    fs::remove(dir + "/" + n.file);
    Outcome r = run(dir, "--frames 50");
    EXPECT_NE(r.status, 0) << n.file;
    EXPECT_NE(r.err.find(std::string("Kreelor: ") + n.message + note), std::string::npos) << r.err;
  }
  {
    const std::string dir = workfolder("nochr");  // a missing set is skipped silently
    fs::remove(dir + "/kreel6.chr");
    Outcome r = run(dir, "--frames 10");
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST(Program, DisplayFailuresCloseWithTheirMessage) {
  const std::string dir = workfolder("ddfail");
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {{"primary", "Error Creating The Primary Surface"}, {"timer", "Error Setting Timer"},
               {"window", "Error Creating Window"}};
  for (auto& c : cases) {
    Outcome r = run(dir, std::string("--frames 10 --ddfail ") + c.call);
    EXPECT_NE(r.status, 0) << c.call;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  Outcome nosound = run(dir, "--frames 10 --dsfail create");
  EXPECT_NE(nosound.status, 0);
  EXPECT_NE(nosound.err.find("Error Initializing Direct Sound"), std::string::npos) << nosound.err;
  Outcome bad = run(dir, "--desktop 12x");
  EXPECT_EQ(bad.status, 2);
}

// Escape opens the option menu; Up from "START NEW GAME" selects "EXIT GAME",
// whose Enter leaves through the close request.
TEST(Program, EscapeLeavesThroughTheCloseRequest) {
  const std::string dir = workfolder("escape");
  std::ofstream(dir + "/input.txt") << "90 keydown Escape\n91 keyup Escape\n100 keydown Up\n101 keyup Up\n"
                                       "110 keydown Return\n111 keyup Return\n";
  Outcome r = run(dir, "--intro none --frames 400 --input " + dir + "/input.txt --trace " + dir + "/trace.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string trace = readtext(dir + "/trace.txt");
  EXPECT_NE(trace.find("frame=90 "), std::string::npos);
  EXPECT_EQ(trace.find("frame=200 "), std::string::npos);
}

// Largest difference of one colour channel between two 640 x 480 pictures over
// the dashboard rows above and below the view (the view itself scrolls text).
static int dashboarddifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (int y = 0; y < 480; ++y) {
    if (y >= 82 && y < 422) continue;
    for (int x = 0; x < 640; ++x) {
      const uint32_t p = a[(size_t)y * 640 + x], q = b[(size_t)y * 640 + x];
      for (int sh = 0; sh < 24; sh += 8)
        worst = std::max(worst, std::abs((int)((p >> sh) & 255) - (int)((q >> sh) & 255)));
    }
  }
  return worst;
}

// The dashboard is the same picture whichever intro ran and whichever 16-bit
// format the display has (the fonts and pictures reach the game screens in the
// display's own pixel format), and the same on both pages of the flip chain
// (nothing of the intro is left in the gaps between the windows).
TEST(Program, DashboardLooksTheSameInEveryIntroFormatAndPage) {
  const std::string dir = workfolder("formats");
  // The desktop intro that flies the one panel away is the quicker one to run.
  const char* runs[] = {"--intro 2", "--intro 2 --rgb555", "--fade", "--fade --rgb555"};
  std::vector<std::vector<uint32_t>> shots;
  for (const char* args : runs) {
    const std::string png = dir + "/dash", a = png + "560.png", b = png + "561.png";
    Outcome r = run(dir, std::string(args) + " --frames 570 --screenshot 560:" + a + " --screenshot 561:" + b);
    ASSERT_EQ(r.status, 0) << args << r.err;
    std::vector<uint32_t> page[2];
    for (int k = 0; k < 2; ++k) {
      int w = 0, h = 0;
      ASSERT_TRUE(platform::read_png_rgb(k ? b : a, w, h, page[k]));
      ASSERT_EQ(w, 640);
      ASSERT_EQ(h, 480);
    }
    EXPECT_EQ(dashboarddifference(page[0], page[1]), 0) << args;
    shots.push_back(page[0]);
  }
  for (size_t k = 1; k < shots.size(); ++k) EXPECT_LE(dashboarddifference(shots[0], shots[k]), 16) << runs[k];
}

// Pointer and wheel numbers at the script's limits go through the platform's
// events and the mouse and input units without overflow (the sanitizer build
// stops the program on any); numbers past them are refused with FILE:LINE.
TEST(Program, ScriptPointerAndWheelLimits) {
  const std::string dir = workfolder("limits");
  {
    std::ofstream s(dir + "/limits.txt");
    for (int f = 2; f < 60; f += 2)
      s << f << " move " << (f % 4 ? -32768 : 32767) << " " << (f % 8 < 4 ? 32767 : -32768) << "\n"
        << f << " wheel " << (f % 4 ? 32767 : -32768) << "\n"
        << f + 1 << " down left\n"
        << f + 1 << " up left\n";
  }
  Outcome r = run(dir, "--frames 70 --input " + dir + "/limits.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  {
    std::ofstream s(dir + "/far.txt");
    s << "5 move 10 10\n6 move 2147483647 10\n";
  }
  r = run(dir, "--frames 70 --input " + dir + "/far.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("far.txt:2: move: X and Y must be -32768..32767"), std::string::npos) << r.err;
}

namespace {

std::vector<uint8_t> bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> le32s(std::initializer_list<int32_t> v) {
  std::vector<uint8_t> b;
  for (int32_t x : v)
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)((uint32_t)x >> (8 * i)));
  return b;
}

// Share of pixels that differ between two pictures.
double changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return a.empty() ? 0 : (double)n / (double)a.size();
}

}  // namespace

// The menu and its four screens by mouse: the controller chosen with the mouse,
// the music level set by a click and one Right arrow, both written by "OK";
// the instructions scrolled and left with Escape; the credits; then "EXIT GAME",
// one Down arrow below "CREDITS" (still under the pointer), which saves the high score. A second run starts with what
// the first one saved.
TEST(Program, MenuScreensByMouseAndKeysPersistTheSettings) {
  const std::string dir = workfolder("menu");
  {
    std::ofstream f(dir + "/hiscore.dat", std::ios::binary);
    const std::vector<uint8_t> h = le32s({4321});
    f.write((const char*)h.data(), (std::streamsize)h.size());
  }
  std::ofstream(dir + "/input.txt") << "90 keydown Escape\n92 keyup Escape\n"
                                       "100 move 320 190\n105 down left\n107 up left\n"      // CONTROL SETUP
                                       "120 move 320 225\n125 down left\n127 up left\n"      // Mouse
                                       "140 move 240 285\n145 down left\n147 up left\n"      // OK
                                       "160 move 320 228\n165 down left\n167 up left\n"      // SOUND SETUP
                                       "180 move 330 215\n185 down left\n187 up left\n"      // music slider
                                       "190 keydown Right\n192 keyup Right\n"
                                       "205 move 200 275\n210 down left\n212 up left\n"      // OK
                                       "225 move 320 265\n230 down left\n232 up left\n"      // INSTRUCTIONS
                                       "245 move 594 300\n250 down left\n300 up left\n"      // hold ">"
                                       "310 keydown Escape\n312 keyup Escape\n"               // Return
                                       "320 move 320 300\n325 down left\n327 up left\n"      // CREDITS
                                       "340 keydown Escape\n342 keyup Escape\n"               // Return
                                       "350 keydown Down\n352 keyup Down\n360 keydown Return\n362 keyup Return\n";
  std::string shots;
  const char* names[] = {"attract", "menu", "control", "sound", "help", "help2", "credits"};
  const int frames[] = {85, 98, 135, 200, 240, 305, 335};
  for (int i = 0; i < 7; ++i) shots += " --screenshot " + std::to_string(frames[i]) + ":" + dir + "/" + names[i] + ".png";
  Outcome r = run(dir, "--intro none --frames 500 --input " + dir + "/input.txt --trace " + dir + "/trace.txt" + shots);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = readtext(dir + "/trace.txt");
  EXPECT_NE(trace.find("frame=362 "), std::string::npos);
  EXPECT_EQ(trace.find("frame=400 "), std::string::npos);  // "EXIT GAME" closed the program
  // Music: click 50 pixels right of x + 192 gives 153, Right adds 8; effects untouched; mouse.
  EXPECT_EQ(bytes(dir + "/kreel.cfg"), le32s({161, 256, 1}));
  EXPECT_EQ(bytes(dir + "/hiscore.dat"), le32s({4321}));
  std::vector<std::vector<uint32_t>> px(7);
  for (int i = 0; i < 7; ++i) {
    int w = 0, h = 0;
    ASSERT_TRUE(platform::read_png_rgb(dir + "/" + names[i] + ".png", w, h, px[(size_t)i])) << names[i];
  }
  for (int i = 1; i < 7; ++i) EXPECT_GT(changed(px[0], px[(size_t)i]), 0.02) << names[i];
  EXPECT_GT(changed(px[4], px[5]), 0.02);  // the instructions scrolled
  // The second run reads the saved levels: the sound screen's music bar shows them.
  std::ofstream(dir + "/input2.txt") << "90 keydown Escape\n92 keyup Escape\n"
                                        "160 move 320 228\n165 down left\n167 up left\n"
                                        "190 keydown Escape\n192 keyup Escape\n";
  Outcome r2 = run(dir, "--intro none --frames 200 --input " + dir + "/input2.txt --screenshot 180:" + dir + "/sound2.png");
  ASSERT_EQ(r2.status, 0) << r2.err;
  std::vector<uint32_t> again;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::read_png_rgb(dir + "/sound2.png", w, h, again));
  // Bars of the two sliders, rows 200..260: the same levels as when they were saved.
  size_t diff = 0;
  for (int y = 200; y < 260; ++y)
    for (int x = 280; x < 540; ++x) diff += (px[3][(size_t)y * 640 + x] & 0xFFFFFF) != (again[(size_t)y * 640 + x] & 0xFFFFFF);
  EXPECT_LT(diff, 400u);
  EXPECT_EQ(bytes(dir + "/kreel.cfg"), le32s({161, 256, 1}));  // Escape is "Cancel": nothing written
}

// A settings file that cannot be right (empty, cut short, garbled, too long, or
// holding levels the sound screen cannot set) would mute the game: it gives
// the defaults instead, with a one-line notice, and is replaced by them; the
// sound screen shows full bars as with the shipped file. A good file is read
// as it is, without a word.
TEST(Program, DamagedSettingsFileGivesTheDefaultsWithANotice) {
  const std::string notice = "Kreelor: kreel.cfg was damaged: the default settings are used and saved";
  std::vector<uint8_t> garbled(12, 0xA5), longer = le32s({256, 256, 0, 0});
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool damaged;
  } cases[] = {{"shipped", le32s({256, 256, 0}), false},
               {"empty", {}, true},
               {"short", {0x00, 0x01, 0, 0, 0x80, 0, 0}, true},
               {"garbled", garbled, true},
               {"longer", longer, true},
               {"silent", le32s({0, 0, 0}), true},
               {"good", le32s({200, 136, 1}), false}};
  std::vector<uint32_t> shipped;
  for (const Case& c : cases) {
    const std::string dir = workfolder(std::string("cfg") + c.name);
    {
      std::ofstream f(dir + "/kreel.cfg", std::ios::binary | std::ios::trunc);
      f.write((const char*)c.file.data(), (std::streamsize)c.file.size());
    }
    std::ofstream(dir + "/input.txt") << "90 keydown Escape\n92 keyup Escape\n"
                                         "160 move 320 228\n165 down left\n167 up left\n"  // SOUND SETUP
                                         "190 keydown Escape\n192 keyup Escape\n";
    Outcome r = run(dir, "--intro none --frames 200 --input " + dir + "/input.txt --screenshot 180:" + dir + "/sound.png");
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    size_t seen = 0;
    for (size_t at = r.err.find(notice); at != std::string::npos; at = r.err.find(notice, at + 1)) ++seen;
    EXPECT_EQ(seen, c.damaged ? 1u : 0u) << c.name << ": " << r.err;
    EXPECT_EQ(bytes(dir + "/kreel.cfg"), c.damaged ? le32s({256, 256, 0}) : c.file) << c.name;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::read_png_rgb(dir + "/sound.png", w, h, px)) << c.name;
    std::vector<uint32_t> bars;
    for (int y = 200; y < 260; ++y)
      for (int x = 280; x < 540; ++x) bars.push_back(px[(size_t)y * 640 + x] & 0xFFFFFF);
    if (shipped.empty()) {
      shipped = bars;
      continue;
    }
    if (c.damaged)
      EXPECT_EQ(bars, shipped) << c.name << ": the sliders show other levels than the defaults";
    else
      EXPECT_NE(bars, shipped) << c.name;
  }
}

// The menu stands over the game's view as it is, without what the game prints
// over it: opened while the "GAME OVER" banner is still flying in or once it
// has come to rest, the menu looks the same. A setup screen stands alone over
// the view: none of the menu's entries shows around it (rows 300 to 421 hold
// "CREDITS" and "EXIT GAME" and, in the attract state, nothing but the view).
TEST(Program, MenuAndSetupScreensStandOverTheViewAlone) {
  const std::string dir = workfolder("menuview");
  std::vector<uint32_t> shot[4];
  const struct {
    const char* script;
    int frame;
  } runs[] = {{"", 60},                                                   // the attract state, no menu
              {"3 keydown Escape\n5 keyup Escape\n", 60},                 // the banner far off
              {"25 keydown Escape\n27 keyup Escape\n", 60},               // the banner flying in
              {"3 keydown Escape\n5 keyup Escape\n40 move 320 190\n45 down left\n47 up left\n", 60}};  // CONTROL SETUP
  for (int k = 0; k < 4; ++k) {
    std::ofstream(dir + "/input.txt") << runs[k].script;
    const std::string png = dir + "/shot" + std::to_string(k) + ".png";
    Outcome r = run(dir, "--intro none --frames 70 --input " + dir + "/input.txt --screenshot " +
                             std::to_string(runs[k].frame) + ":" + png);
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::read_png_rgb(png, w, h, shot[k]));
    ASSERT_EQ(w, 640);
  }
  EXPECT_EQ(changed(shot[1], shot[2]), 0.0) << "the menu shows what the game printed when it opened";
  EXPECT_GT(changed(shot[0], shot[1]), 0.02);  // the menu is there
  size_t differ = 0;
  for (int y = 300; y < 422; ++y)
    for (int x = 0; x < 640; ++x) differ += (shot[0][(size_t)y * 640 + x] & 0xFFFFFF) != (shot[3][(size_t)y * 640 + x] & 0xFFFFFF);
  EXPECT_EQ(differ, 0u) << "the menu's entries show around the setup screen";
}

// The fade intro dims the title picture without changing its colours: at the
// dimmest steps of the fade in and of the fade out the shares of red, green and
// blue in the picture are those of the picture at full light (a finer green
// channel alone must not leave a green ghost of it).
TEST(Program, FadeIntroKeepsTheTitlesColoursWhenDim) {
  const std::string dir = workfolder("fadecolours");
  const int frames[] = {60, 3, 4, 6, 201, 203};
  std::string shots;
  for (int f : frames) shots += " --screenshot " + std::to_string(f) + ":" + dir + "/f" + std::to_string(f) + ".png";
  Outcome r = run(dir, "--fade --frames 210" + shots);
  ASSERT_EQ(r.status, 0) << r.err;
  double full[3] = {};
  for (int f : frames) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::read_png_rgb(dir + "/f" + std::to_string(f) + ".png", w, h, px)) << f;
    double sum[3] = {};
    for (uint32_t p : px)
      for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 255;
    const double all = sum[0] + sum[1] + sum[2];
    ASSERT_GT(all, 0.3 * px.size()) << "frame " << f << " is black";
    for (int c = 0; c < 3; ++c) {
      if (f == frames[0])
        full[c] = sum[c] / all;
      else
        EXPECT_NEAR(sum[c] / all, full[c], 0.06) << "frame " << f << ", channel " << "RGB"[c];
    }
  }
}

// A full disk or a read-only folder: the first save used to end the program with
// "This Program Requires DirectX 7 Or Higher". Each failed save is told with the
// file and the reason, the old files stay, and the game goes on: here the menu is
// used after the failed settings save and "EXIT GAME" still saves (and fails) and
// closes normally.
TEST(Program, FailedSavesAreToldAndTheGameGoesOn) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only folder" : "full disk");
    const std::string dir = workfolder(read_only ? "saves-ro" : "saves-full");
    const std::vector<uint8_t> cfg = bytes(dir + "/kreel.cfg"), score = bytes(dir + "/hiscore.dat");
    ASSERT_EQ(cfg.size(), 12u);
    std::ofstream(dir + "/input.txt") << "90 keydown Escape\n92 keyup Escape\n"
                                         "160 move 320 228\n165 down left\n167 up left\n"  // SOUND SETUP
                                         "180 move 330 215\n185 down left\n187 up left\n"  // music slider
                                         "205 move 200 275\n210 down left\n212 up left\n"  // OK: saves
                                         "225 move 320 265\n230 down left\n232 up left\n"  // INSTRUCTIONS
                                         "310 keydown Escape\n312 keyup Escape\n"           // Return
                                         "350 keydown Up\n352 keyup Up\n360 keydown Return\n362 keyup Return\n";
    std::string limit;
    if (read_only) {
      chmod(dir.c_str(), 0555);
      // Permission bits do not stop root: there the folder is made immutable instead.
      if (access(dir.c_str(), W_OK) == 0 && std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) != 0) {
        chmod(dir.c_str(), 0755);
        GTEST_SKIP() << "no way to make a folder read-only here";
      }
    } else {
      limit = "prlimit --fsize=2 ";  // nothing bigger than 2 bytes can be written
    }
    const std::string err = ktest::tempdir() + (read_only ? "/ro.err" : "/full.err");
    const std::string status = ktest::tempdir() + (read_only ? "/ro.status" : "/full.status");
    // The output goes through a pipe: the file-size limit is the program's alone.
    const std::string cmd = "cd / && { SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + limit + dir +
                            "/kreelor --headless --intro none --frames 500 --input " + dir + "/input.txt; echo $? >" +
                            status + "; } 2>&1 >/dev/null | cat >" + err;
    std::system(cmd.c_str());
    if (read_only) {
      std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str());
      chmod(dir.c_str(), 0755);
    }
    const std::string out = readtext(err);
    EXPECT_EQ(readtext(status), "0\n") << out;
    EXPECT_EQ(out.find("DirectX"), std::string::npos) << out;
    const std::string reason = read_only ? "" : "File too large";
    EXPECT_NE(out.find("Error Saving Settings\n\ncannot "), std::string::npos) << out;
    EXPECT_NE(out.find("kreel.cfg\": " + reason), std::string::npos) << out;
    EXPECT_NE(out.find("Error Saving High Score\n\ncannot "), std::string::npos) << out;
    EXPECT_NE(out.find("hiscore.dat\": " + reason), std::string::npos) << out;
    EXPECT_EQ(bytes(dir + "/kreel.cfg"), cfg);
    EXPECT_EQ(bytes(dir + "/hiscore.dat"), score);
  }
}

// ---- Conveniences: pause, intro skip, full screen, gamepad ---------------------------------------

namespace {

// The value of `name=` on the trace line of frame f (-99999 when missing).
int tracefield(const std::string& trace, int f, const std::string& name) {
  const std::string head = "frame=" + std::to_string(f) + " ";
  const size_t at = trace.find(head);
  if (at == std::string::npos) return -99999;
  const size_t end = trace.find('\n', at);
  const std::string line = trace.substr(at, end - at);
  const size_t k = line.find(" " + name + "=");
  if (k == std::string::npos) return -99999;
  return std::atoi(line.c_str() + k + name.size() + 2);
}

// The game's own fields of a trace line (no clock), to see whether play moved.
std::string playfields(const std::string& trace, int f) {
  std::string out;
  for (const char* n : {"noobjects", "noparts", "score", "sheetnumber", "enemycount", "energy", "shipx"})
    out += std::to_string(tracefield(trace, f, n)) + " ";
  return out;
}

// From the attract state: Escape opens the menu on "START NEW GAME", Return takes it.
const char* const NEWGAME = "20 keydown Escape\n22 keyup Escape\n30 keydown Return\n32 keyup Return\n";

}  // namespace

// Any key, click or gamepad button ends either intro at once and hands over to
// the game screens with nothing of the intro left in the object table; the
// intro otherwise runs for more than a hundred frames (see above).
TEST(Program, AnyPressSkipsTheIntro) {
  struct Case {
    const char* args;
    const char* script;
  } cases[] = {{"--intro 1", "5 key Space\n"},
               {"--intro 2", "5 move 100 100\n5 down left\n6 up left\n"},
               {"--intro 1", "5 pad a down\n6 pad a up\n"},
               {"--fade", "5 key A\n"}};
  for (const Case& c : cases) {
    const std::string dir = workfolder("skip");
    std::ofstream(dir + "/input.txt") << c.script;
    Outcome r = run(dir, std::string("--desktop 640x480x16 --frames 40 ") + c.args + " --input " + dir +
                             "/input.txt --trace " + dir + "/trace.txt --screenshot 30:" + dir + "/after.png");
    ASSERT_EQ(r.status, 0) << c.script << r.err;
    const std::string trace = readtext(dir + "/trace.txt");
    EXPECT_EQ(tracefield(trace, 4, "bootstate"), std::string(c.args) == "--fade" ? 1 : 0) << c.script;
    EXPECT_EQ(tracefield(trace, 6, "bootstate"), 2) << c.args << " " << c.script;
    EXPECT_EQ(tracefield(trace, 6, "noobjects"), 0) << c.script;
    EXPECT_EQ(tracefield(trace, 30, "gameover"), 1) << c.script;
    // The dashboard's score label sits at (30, 15): the game screens are up.
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(platform::read_png_rgb(dir + "/after.png", w, h, px));
    EXPECT_NE(px[(size_t)30 * w + 60] & 0xFFFFFF, 0u) << c.script;
  }
}

// P stops play under a "PAUSED" line and P plays on; a focus lost during a game
// pauses too, and the focus coming back does not resume by itself.
TEST(Program, PausesOnPAndOnFocusLoss) {
  const std::string dir = workfolder("pause");
  std::ofstream(dir + "/input.txt") << NEWGAME << "500 keydown P\n502 keyup P\n560 keydown P\n561 keyup P\n"
                                    << "620 focus lost\n640 focus gained\n670 keydown P\n671 keyup P\n";
  Outcome r = run(dir, "--intro none --frames 700 --input " + dir + "/input.txt --trace " + dir +
                           "/trace.txt --screenshot 499:" + dir + "/before.png --screenshot 530:" + dir +
                           "/paused.png --screenshot 550:" + dir + "/paused2.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = readtext(dir + "/trace.txt");
  ASSERT_EQ(tracefield(trace, 490, "gameover"), 0);
  ASSERT_GT(tracefield(trace, 499, "energy"), 0) << "no ship flies";
  EXPECT_EQ(tracefield(trace, 499, "paused"), 0);
  for (int f = 501; f < 560; ++f) {
    ASSERT_EQ(tracefield(trace, f, "paused"), 1) << f;
    ASSERT_EQ(playfields(trace, f), playfields(trace, 501)) << "play moved in frame " << f;
  }
  EXPECT_EQ(tracefield(trace, 561, "paused"), 0);
  bool moved = false;
  for (int f = 561; f < 620; ++f) moved = moved || playfields(trace, f) != playfields(trace, 561);
  EXPECT_TRUE(moved) << "play did not go on after the second P";
  EXPECT_EQ(tracefield(trace, 619, "paused"), 0);
  for (int f = 621; f < 670; ++f) ASSERT_EQ(tracefield(trace, f, "paused"), 1) << f;
  EXPECT_EQ(tracefield(trace, 671, "paused"), 0);
  // The paused picture stands still and differs from play in the middle of the view.
  std::vector<uint32_t> a, b, c;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::read_png_rgb(dir + "/before.png", w, h, a));
  ASSERT_TRUE(platform::read_png_rgb(dir + "/paused.png", w, h, b));
  ASSERT_TRUE(platform::read_png_rgb(dir + "/paused2.png", w, h, c));
  EXPECT_EQ(changed(b, c), 0.0);
  EXPECT_GT(changed(a, b), 0.0);
}

// F10 and Alt+Enter switch between window and full screen; the choice is kept in
// kreelor.ini and used by the next run; kreel.cfg stays as it was. Alt+Enter is
// no Enter for the menus. A damaged kreelor.ini gives the window with a notice.
TEST(Program, FullScreenToggleIsKeptBesideTheSettings) {
  const std::string dir = workfolder("fullscreen");
  const std::vector<uint8_t> cfg = bytes(dir + "/kreel.cfg");
  fs::remove(dir + "/kreelor.ini");
  std::ofstream(dir + "/input.txt") << "50 key F10\n";
  Outcome r = run(dir, "--intro none --frames 60 --input " + dir + "/input.txt --trace " + dir + "/trace.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string trace = readtext(dir + "/trace.txt");
  EXPECT_EQ(tracefield(trace, 49, "fullscreen"), 0);
  EXPECT_EQ(tracefield(trace, 50, "fullscreen"), 1);
  EXPECT_EQ(readtext(dir + "/kreelor.ini"), "fullscreen=1\n");
  EXPECT_EQ(bytes(dir + "/kreel.cfg"), cfg);
  // The next run starts in full screen; Escape opens the menu, Alt+Enter goes back
  // to the window without taking the entry under the pointer.
  std::ofstream(dir + "/input.txt") << "20 keydown Escape\n22 keyup Escape\n40 key Return alt\n";
  r = run(dir, "--intro none --frames 60 --input " + dir + "/input.txt --trace " + dir + "/trace.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  trace = readtext(dir + "/trace.txt");
  EXPECT_EQ(tracefield(trace, 1, "fullscreen"), 1);
  EXPECT_EQ(tracefield(trace, 40, "fullscreen"), 0);
  EXPECT_EQ(tracefield(trace, 59, "menuscreen"), 1);
  EXPECT_EQ(tracefield(trace, 59, "gameover"), 1);
  EXPECT_EQ(readtext(dir + "/kreelor.ini"), "fullscreen=0\n");
  EXPECT_EQ(bytes(dir + "/kreel.cfg"), cfg);
  for (const char* damaged : {"", "\x01\x02\x03 garbage", "fullscreen=2\n"}) {
    std::ofstream(dir + "/kreelor.ini", std::ios::binary | std::ios::trunc) << damaged;
    r = run(dir, "--intro none --frames 10 --trace " + dir + "/trace.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("kreelor.ini was damaged: the default port settings are used and saved"), std::string::npos)
        << r.err;
    EXPECT_EQ(tracefield(readtext(dir + "/trace.txt"), 5, "fullscreen"), 0);
    EXPECT_EQ(readtext(dir + "/kreelor.ini"), "fullscreen=0\n");
  }
}

// A whole game from a gamepad: Start opens the menu, A takes "START NEW GAME";
// the stick and the d-pad steer, B drops a smart bomb, A fires; Start opens the
// menu during play, the d-pad moves in it and B continues the game.
TEST(Program, PlaysFromAGamepad) {
  const std::string dir = workfolder("gamepad");
  std::ofstream(dir + "/input.txt") << "20 pad start down\n22 pad start up\n"
                                       "30 pad a down\n32 pad a up\n"
                                       "440 padaxis leftx 32767\n480 padaxis leftx 0\n"
                                       "500 pad dpleft down\n540 pad dpleft up\n"
                                       "550 pad b down\n552 pad b up\n"
                                       "570 pad a down\n572 pad a up\n"
                                       "600 pad start down\n602 pad start up\n"
                                       "610 pad dpdown down\n612 pad dpdown up\n"
                                       "630 pad b down\n632 pad b up\n";
  Outcome r = run(dir, "--intro none --frames 660 --input " + dir + "/input.txt --trace " + dir + "/trace.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string trace = readtext(dir + "/trace.txt");
  EXPECT_EQ(tracefield(trace, 25, "menuscreen"), 1);
  EXPECT_EQ(tracefield(trace, 40, "gameover"), 0);
  EXPECT_EQ(tracefield(trace, 40, "menuscreen"), 0);
  ASSERT_GT(tracefield(trace, 439, "energy"), 0) << "no ship flies";
  const int x0 = tracefield(trace, 439, "shipx"), x1 = tracefield(trace, 480, "shipx"),
            x2 = tracefield(trace, 540, "shipx");
  EXPECT_GT(x1, x0 + 500) << "the stick to the right moves the ship right";
  EXPECT_LT(x2, x1 - 500) << "the d-pad's left moves it back";
  EXPECT_EQ(tracefield(trace, 549, "missiles"), 4);
  EXPECT_EQ(tracefield(trace, 555, "missiles"), 3);
  EXPECT_EQ(tracefield(trace, 605, "menuscreen"), 1);
  EXPECT_EQ(tracefield(trace, 640, "menuscreen"), 0);
  EXPECT_EQ(tracefield(trace, 640, "gameover"), 0);
}

// The menu shows the top ten by H, by a gamepad's Y and by a click on its line
// below the seven entries, which keep their round of the arrows (Up from
// "START NEW GAME" is still "EXIT GAME"); Escape goes back to the menu.
TEST(Program, TheMenuShowsTheTopTen) {
  const std::string dir = workfolder("toptenmenu");
  std::ofstream(dir + "/topten.txt") << "kreelor top ten 1\n1200 Nova\n";
  struct Case {
    const char* open;
  } cases[] = {{"40 keydown H\n42 keyup H\n"}, {"40 pad y down\n42 pad y up\n"},
               {"38 move 320 372\n40 down left\n42 up left\n"}};
  for (const Case& c : cases) {
    std::ofstream(dir + "/input.txt") << "20 keydown Escape\n22 keyup Escape\n" << c.open
                                      << "60 keydown Escape\n62 keyup Escape\n"
                                         "80 keydown Up\n82 keyup Up\n84 keydown Return\n86 keyup Return\n";
    Outcome r = run(dir, "--intro none --frames 120 --input " + dir + "/input.txt --trace " + dir + "/trace.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = readtext(dir + "/trace.txt");
    EXPECT_EQ(tracefield(trace, 30, "menuscreen"), 1) << c.open;
    EXPECT_EQ(tracefield(trace, 50, "menuscreen"), 6) << c.open;
    EXPECT_EQ(tracefield(trace, 70, "menuscreen"), 1) << c.open;
    EXPECT_EQ(trace.find("frame=110 "), std::string::npos) << c.open << ": Up and Return did not take EXIT GAME";
    EXPECT_EQ(r.err, "") << c.open;
  }
  EXPECT_EQ(readtext(dir + "/topten.txt"), "kreelor top ten 1\n1200 Nova\n");
}
