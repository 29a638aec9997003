// Shared helpers and the test program's main: the platform runs headless.
#include "common.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/particle.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/sound.h"
#include "kreelor/game/camera.h"
#include "kreelor/game/startup.h"
#include "platform/host.h"

namespace ktest {

// Test helpers and main for a headless run: message boxes are recorded as strings in boxes instead
// of shown, and one temporary directory per process holds generated character sets, box models and
// copies of the game data. resetengine puts the engine's globals back to a known start before a
// test. startprogram goes further: it opens the screen and input, then runs the real startup. main
// starts the platform headless, routes every message box to capture, then runs all tests.
std::vector<std::string> boxes;
// As at a program's start: no box yet, and no fatal error either (a fatal
// error repeated while the program closes shows no second box).
void resetboxes() {
  boxes.clear();
  kreelor::fatalerror = 0;
}
// Zero or several boxes give a count such as "(2 boxes)", so an assertion message shows what was
// raised.
std::string onebox() {
  if (boxes.size() == 1) return boxes[0];
  return "(" + std::to_string(boxes.size()) + " boxes)";
}

// "caption|text", with "|stop" or "|warn" after boxes that carry the stop or the
// exclamation icon.
static void capture(const char* caption, const char* text, uint32_t style) {
  // Only the icon bits are kept; any other icon gets no suffix.
  const uint32_t icon = style & 0xF0;
  boxes.push_back(std::string(caption) + "|" + text +
                  (icon == kreelor::MB_ICONSTOP ? "|stop" : icon == kreelor::MB_ICONEXCLAMATION ? "|warn" : ""));
}

std::string tempdir() {
  static std::string dir;
  // The directory is made on the first call only; atexit then removes it with everything in it
  // when the program ends.
  if (dir.empty()) {
    char tmpl[] = "/tmp/kreelor_tests_XXXXXX";
    dir = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  return dir;
}

std::string writetemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = tempdir() + "/" + name;
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
  return path;
}

Target::Target(int w_, int h_, uint16_t fill) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
void Target::use() {
  kreelor::screen1 = reinterpret_cast<uint8_t*>(px.data());
  // The pitch is in bytes, two per 16-bit pixel: a width of 320 gives 640.
  kreelor::screenpitch = w * 2;
  kreelor::screenxs = kreelor::windowxs = w;
  kreelor::screenys = kreelor::windowys = h;
}

void format565() { kreelor::setpixelformat(16, 0xF800, 0x07E0, 0x001F); }
void format555() { kreelor::setpixelformat(16, 0x7C00, 0x03E0, 0x001F); }

std::vector<uint8_t> testset(int n, int w, int h, int yo, uint16_t pixel) {
  std::vector<kreelorart::Glyph> gs;
  for (int i = 1; i <= n; ++i) {
    kreelorart::Glyph g;
    g.width = (int16_t)w, g.height = (int16_t)h, g.framew = (int16_t)w, g.frameh = (int16_t)h;
    g.yoffset = (int16_t)yo;
    // A zero pixel gives each glyph its own colour, 0x1000 plus its 1-based index, so glyph 3 is
    // 0x1003.
    g.pixels.assign((size_t)w * h, pixel ? pixel : (uint16_t)(0x1000 + i));
    gs.push_back(g);
  }
  return kreelorart::encode_chr(gs);
}

void loadsets(const std::vector<std::vector<uint8_t>>& sets) {
  kreelor::freecharsets();
  // Earlier sets are freed first, and set i is written as "set<i>.chr" and loaded in vector order.
  for (size_t i = 0; i < sets.size(); ++i) kreelor::loadcharset(writetemp("set" + std::to_string(i) + ".chr", sets[i]).c_str());
}

std::string gamefolder(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string dir = tempdir() + "/" + name;
  // An existing folder is reused as it is, so the data is copied once per name in a run; the file
  // named kreelor is left out.
  if (fs::exists(dir)) return dir;
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(KREELOR_DATA))
    if (e.is_regular_file() && e.path().filename() != "kreelor")
      fs::copy_file(e.path(), dir + "/" + e.path().filename().string(), fs::copy_options::overwrite_existing);
  return dir;
}

void resetengine() {
  using namespace kreelor;
  resetboxes();
  cleartasks();
  initsqrt();
  initobjects();
  initparticles();
  nocameras = 0;
  enginehooks.objectdeleted = repaircameras;  // as startup sets it
  playerobject = target = -1;
  viewxp = viewyp = viewzp = cameraxpos = cameraypos = camerazpos = 0;
  // The view matrix starts with 16384 on its diagonal and zero elsewhere.
  viewxxp = viewyyp = viewzzp = 16384;
  viewxyp = viewxzp = viewyxp = viewyzp = viewzxp = viewzyp = 0;
  deltatime = 1;
  kreelor::time = 0;
  ddfailmask = 0;
  dsfailmask = 0;
}

void startprogram() {
  using namespace kreelor;
  resetengine();
  releasescreens();
  desktopoverride[0] = 0;
  ddfailmask = 0;
  bActive = 1;
  frameminimum = 20;
  // If the screen fails to open, the message shows the boxes it raised.
  ASSERT_EQ(initprimary(1), 1) << onebox();
  releasedevices();
  systemswapbuttons = false;
  ASSERT_EQ(initinput(0, hwnd), 1);
  std::memset(keybuffer, 0, sizeof keybuffer);
  std::memset(releasebuffer, 0, sizeof releasebuffer);
  std::memset(bouncebuffer, 0, sizeof bouncebuffer);
  inputfocus = true;
  startup();
  // A fixed seed after startup makes later random picks repeat from run to run.
  kreelor::srand(7);
  introvariant = NOINTRO;  // straight to the game screens
}

int loadbox(int a, int b, int c, uint16_t colour) {
  std::vector<uint8_t> out;
  // Each value goes out as a 16-bit little-endian word; negatives wrap to two's complement.
  auto put = [&](int v) { out.push_back((uint8_t)(v & 255)), out.push_back((uint8_t)((v >> 8) & 255)); };
  put(8);
  // Corner k takes +a, +b and +c where bits 0, 1 and 2 of k are set, so corner 5 is (a, -b, c).
  for (int k = 0; k < 8; ++k) put(k & 1 ? a : -a), put(k & 2 ? b : -b), put(k & 4 ? c : -c);
  // The six faces as quads of corner indices.
  const int q[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}};
  put(6);
  for (auto& f : q) {
    put(4);
    for (int v : f) put(v);
    for (int k = 0; k < 8; ++k) put(0);
    put(2), put(0), put(0), put(colour);
  }
  // The value returned is nomodels as it stood before the load.
  const int m = kreelor::nomodels;
  kreelor::loadmodel(writetemp("box" + std::to_string(m) + ".3do", out).c_str());
  return m;
}

bool running(kreelor::statefn f) {
  // Null task slots are skipped.
  for (int i = 0; i < kreelor::notasks; ++i)
    if (kreelor::tasks[i] && kreelor::tasks[i]->state == f) return true;
  return false;
}

}  // namespace ktest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::Options opts;
  opts.headless = true;
  std::string error;
  if (!platform::init(opts, error)) {
    std::fprintf(stderr, "platform: %s\n", error.c_str());
    return 1;
  }
  kreelor::messagebox = ktest::capture;
  int r = RUN_ALL_TESTS();
  platform::shutdown();
  return r;
}
