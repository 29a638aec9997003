// The egg game's sound as a player hears it: the build's own waves, music and
// stage sets, the real frame loop and mixer, the mix captured with --audio-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "headless_form.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "zubroll/shell/Music.h"

namespace fs = std::filesystem;

namespace zubroll::test {
namespace {

// The generated data folders of the build's program folder, copied into dir.
void CopyBuiltData(const std::string& dir) {
  const fs::path built = fs::path(ZUBROLL_STAGE_DIR).parent_path();
  for (const char* sub : {"ZRData", "ZRSound", "ZRStage"})
    fs::copy(built / sub, fs::path(dir) / sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The captured mix: 16-bit stereo at 44100 Hz.
std::vector<int16_t> ReadMix(const std::string& path) {
  std::vector<uint8_t> bytes;
  platform::WavData wav;
  std::string err;
  EXPECT_TRUE(platform::read_file(path, bytes));
  EXPECT_TRUE(platform::parse_wav(bytes.data(), bytes.size(), wav, err)) << err;
  EXPECT_EQ(wav.format.bits, 16);
  EXPECT_EQ(wav.format.channels, 2);
  std::vector<int16_t> s(wav.data.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), wav.data.data(), s.size() * 2);
  return s;
}

// Samples of frames [from, to) of the game's loop (33 ms each).
std::vector<int16_t> Frames(const std::vector<int16_t>& mix, int from, int to) {
  const auto at = [&](int frame) { return std::min(mix.size(), size_t(frame) * 33 * 44100 / 1000 * 2); };
  return {mix.begin() + long(at(from)), mix.begin() + long(at(to))};
}

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t x : s) sum += double(x) * x;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

int Peak(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t x : s) p = std::max(p, std::abs(int(x)));
  return p;
}

// The trace's value of `field` on frame `frame`.
int TraceValue(const std::string& path, int frame, const std::string& field) {
  std::ifstream f(path);
  std::string line;
  const std::string head = "frame=" + std::to_string(frame) + " ";
  while (std::getline(f, line)) {
    if (line.rfind(head, 0) != 0) continue;
    const size_t at = line.find(" " + field + "=");
    if (at == std::string::npos) return -99999;
    return std::atoi(line.c_str() + at + field.size() + 2);
  }
  return -99999;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { CopyBuiltData(tmp.path()); }
  std::string dir() const { return tmp.path(); }
  TempFolder tmp;
};

// The title plays the first music from its first seconds, again after a run has
// been quit, and the trace reports what is heard: -10000 and 0 while "BG&M" is off.
TEST_F(SoundTest, TitlePlaysItsMusicAndTheTraceTellsWhatIsHeard) {
  const std::string wav = dir() + "mix.wav", trace = dir() + "trace.txt";
  {
    HeadlessForm h(dir(), "100 key F1\n300 key Escape\n400 key M\n460 key M\n",
                   {"--audio-out", wav, "--trace", trace});
    h.Frames(90);
    EXPECT_EQ(GameState, gsTitle);
    EXPECT_TRUE(BgmPlaying);
    EXPECT_EQ(GameRec->BgmNumber, 0);
    EXPECT_EQ(BgmCurrentVolume(h.f()), BgmVolume);
    EXPECT_EQ(BgmCurrentFrequency(h.f()), BgmRate);
    h.Frames(300);  // a run, quit at frame 300, the title again
    EXPECT_EQ(GameState, gsTitle);
    EXPECT_TRUE(BgmPlaying);
    h.Frames(30);  // "BG&M" off at 400
    EXPECT_FALSE(BgmPlaying);
    EXPECT_EQ(BgmCurrentVolume(h.f()), -10000);
    EXPECT_EQ(BgmCurrentFrequency(h.f()), 0);
    h.Frames(60);  // and on again at 460
    EXPECT_TRUE(BgmPlaying);
  }
  const std::vector<int16_t> mix = ReadMix(wav);
  EXPECT_GT(Rms(Frames(mix, 1, 30)), 1500) << "the first second";
  EXPECT_GT(Rms(Frames(mix, 30, 90)), 1500);
  EXPECT_GT(Rms(Frames(mix, 320, 395)), 1500) << "back on the title";
  EXPECT_EQ(Peak(Frames(mix, 403, 458)), 0) << "music off";
  EXPECT_GT(Rms(Frames(mix, 465, 520)), 1500) << "music on again";
  EXPECT_EQ(TraceValue(trace, 60, "BgmLevel"), 0);
  EXPECT_EQ(TraceValue(trace, 60, "BgmFrequency"), 22050);
  EXPECT_EQ(TraceValue(trace, 430, "BgmLevel"), -10000);
  EXPECT_EQ(TraceValue(trace, 430, "BgmFrequency"), 0);
}

// The demo player's run: music and effects together never reach full scale, and
// the mix keeps its loudness.
TEST_F(SoundTest, AutoplayRunNeverReachesFullScale) {
  const std::string wav = dir() + "mix.wav";
  {
    HeadlessForm h(dir(), "10 key F1\n", {"--autoplay", "--audio-out", wav});
    h.Frames(600);
    EXPECT_LT(GameState, gsEditorOpens);
  }
  const std::vector<int16_t> mix = ReadMix(wav);
  ASSERT_GT(mix.size(), size_t(44100 * 2 * 19));
  EXPECT_LT(Peak(mix), 32767);
  EXPECT_GT(Rms(mix), 8800 / 2);  // the saturated mix of this run had 8,800
}

}  // namespace
}  // namespace zubroll::test
