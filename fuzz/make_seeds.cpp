// Writes the seed files that the build does not generate into FOLDER, through the
// game's own writers where it has them: "Zubroll.ini", "Zrstage.tmp" and
// "Hiscore.dat", the space game's "kreel.cfg" and "hiscore.dat", and small valid
// space-game assets (a model, a texture library and
// a sound library) in their documented layouts.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_zubroll.h"
#include "kreelor/engine/dataload.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/sound.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/image_io.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/settings.h"

namespace {

struct Bytes {
  std::vector<uint8_t> b;
  void u16(int v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
  void u32(uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
  }
  void add(const std::vector<uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }
};

// A cube: 8 points, 6 four-sided faces, texture pairs, face type, texture, reflection, colour.
std::vector<uint8_t> cube() {
  Bytes f;
  f.u16(8);
  for (int i = 0; i < 8; ++i) f.u16(i & 1 ? 100 : -100), f.u16(i & 2 ? 100 : -100), f.u16(i & 4 ? 100 : -100);
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  f.u16(6);
  for (int i = 0; i < 6; ++i) {
    f.u16(4);
    for (int p : faces[i]) f.u16(p);
    for (int k = 0; k < 4; ++k) f.u16(k & 1 ? 255 : 0), f.u16(k & 2 ? 255 : 0);
    f.u16(i % 3), f.u16(0), f.u16(0), f.u16(0x07E0 + i);
  }
  return f.b;
}

std::vector<uint8_t> texture_library() {
  Bytes f;
  f.u32(1);
  std::vector<uint8_t> t(131072);
  for (size_t i = 0; i < 65536; i += 2) t[i] = uint8_t(i >> 8), t[i + 1] = uint8_t(i >> 3);
  for (size_t i = 65536; i < t.size(); ++i) t[i] = uint8_t(i * 31);
  f.add(t);
  f.u32(0);
  return f.b;
}

std::vector<uint8_t> sound_library() {
  std::vector<std::vector<uint8_t>> waves;
  for (int n = 0; n < 2; ++n) {
    platform::WaveFormat fmt;
    fmt.rate = 22050, fmt.channels = 1 + n, fmt.bits = 8 << n;
    std::vector<uint8_t> pcm(64 * fmt.block_align());
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(128 + 60 * ((i / 8) % 2));
    waves.push_back(platform::make_wav(fmt, pcm.data(), pcm.size()));
  }
  Bytes f;
  f.u32(uint32_t(waves.size()));
  uint32_t at = 4 + 8 * uint32_t(waves.size());
  for (size_t n = 0; n < waves.size(); ++n) f.u32(uint32_t(n)), f.u32(at), at += uint32_t(waves[n].size());
  for (auto& w : waves) f.add(w);
  return f.b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  if (dir.back() != '/') dir += '/';
  platform::make_folder(dir);
  fuzz::zubroll_env();
  zubroll::GameRec->ExePath = dir + "zubroll";
  bool ok = true;
  zubroll::DefaultSettings(*zubroll::SettingRec);
  zubroll::TOptionChecks checks;
  zubroll::GameRec->BestStage[1] = 7;
  ok &= zubroll::SaveSettings(checks);
  zubroll::GameRec->Difficulty = 1;
  zubroll::StageNo = 9;
  ok &= zubroll::WriteRunRecovery();
  zubroll::ResetAllHighScoreTables(*zubroll::HiScoreRec);
  zubroll::InsertHighScore(*zubroll::HiScoreRec, 0, 0, "MOLE", 0, 16, 123456, 30);
  zubroll::InsertHighScore(*zubroll::HiScoreRec, 2, 3, "Q", 4, 9, 25000, 29);
  ok &= zubroll::SaveHighScores();
  ok &= platform::write_file_atomic(dir + "ship1.3do", cube());
  ok &= platform::write_file_atomic(dir + "kreel.tlb", texture_library());
  ok &= platform::write_file_atomic(dir + "kreel.slb", sound_library());
  // The space game writes its two files into its working folder, a folder of their
  // own: "hiscore.dat" and the egg game's "Hiscore.dat" differ only in case.
  const std::string space = dir + "kreelor/";
  platform::make_folder(space);
  if (::chdir(space.c_str()) == 0) {
    kreelor::musicvolume = 200, kreelor::effectsvolume = 180, kreelor::controltype = 1;
    kreelor::savesettings();
    kreelor::highscore = 123450;
    kreelor::savehiscore();
  }
  ok &= platform::file_exists(space + "kreel.cfg") && platform::file_exists(space + "hiscore.dat");
  if (!ok) std::fprintf(stderr, "fuzz_make_seeds: cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
