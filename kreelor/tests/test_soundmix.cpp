// The space game's mix as a player hears it: the program with its generated
// sound library, the demo pilot playing, the mix captured with --audio-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// The program and its data files in a folder of their own (it writes its settings there).
std::string programfolder(const std::string& name) {
  const std::string dir = ktest::tempdir() + "/" + name;
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(KREELOR_DATA))
    if (e.is_regular_file() && e.path().filename() != "kreelor")
      fs::copy_file(e.path(), dir + "/" + e.path().filename().string(), fs::copy_options::overwrite_existing);
  fs::copy_file(KREELOR_BIN, dir + "/kreelor", fs::copy_options::overwrite_existing);
  return dir;
}

// 16-bit stereo samples of the captured mix.
std::vector<int16_t> readmix(const std::string& path) {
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

// Samples of seconds [from, to).
std::vector<int16_t> seconds(const std::vector<int16_t>& mix, int from, int to) {
  const auto at = [&](int s) { return std::min(mix.size(), size_t(s) * 44100 * 2); };
  return {mix.begin() + long(at(from)), mix.begin() + long(at(to))};
}

double rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t x : s) sum += double(x) * x;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

}  // namespace

// The first 30 seconds of the demo pilot's game hold the carrier's launch (five
// engine sounds and two more started together over the music): no sample reaches
// full scale, and the mix keeps its loudness where it used to saturate.
TEST(SoundMix, DemoGameNeverReachesFullScale) {
  const std::string dir = programfolder("mix");
  const std::string cmd = "cd " + dir + " && ./kreelor --headless --autoplay --frames 1500 --audio-out " + dir +
                          "/mix.wav >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<int16_t> mix = readmix(dir + "/mix.wav");
  ASSERT_GE(mix.size(), size_t(30) * 44100 * 2);
  int peak = 0;
  for (int16_t x : mix) peak = std::max(peak, std::abs(int(x)));
  EXPECT_LT(peak, 32767);
  // The saturated mix of this run had 8,190 overall and 13,160 over the launch.
  EXPECT_GT(rms(mix), 8190 / 2);
  EXPECT_GT(rms(seconds(mix, 18, 26)), 13160 / 2);
}
