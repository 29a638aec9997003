/*
 * Writes the files the tests run against: a fixed 256-colour palette, BMP images and WAV sounds
 * for every catalogue entry plus PalDIB, SMALLEGG, SMALLBOSS and Icon, and a raw stage set. It
 * also provides a temporary folder and an operations probe that stacks over Ops. Every writer goes
 * through put, and each returns false at the first file that fails, so a false result can leave a
 * folder partly written.
 */
#include "fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/image_io.h"
#include "zubroll/shell/gamestate.h"
#include "zubroll/sprite/catalogue.h"

namespace zubroll::test {

// Copies Engine, Images and LTable from the operations already installed, so code reading them
// through Ops still sees the same objects. With no operations installed, they keep their defaults.
OperationsProbe::OperationsProbe() : inner_(Ops) {
  if (inner_) {
    Engine = inner_->Engine;
    Images = inner_->Images;
    LTable = inner_->LTable;
  }
  Ops = this;
}

OperationsProbe::~OperationsProbe() {
  // Restores the previous operations only if this probe is still the one installed, so a newer
  // probe that replaced it is not overwritten.
  if (Ops == this) Ops = inner_;
}

TempFolder::TempFolder() {
  // The process id plus a counter that persists across instances give each folder a fresh name.
  // create_directory returns false for a name that already exists, so the loop moves on to the
  // next number.
  static int counter = 0;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    const auto p = base / ("zubroll_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      // The trailing '/' lets callers append file names directly.
      path_ = p.string() + "/";
      break;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(path_, ec);
}

void FixturePalette(TRGB pal[256]) {
  for (int i = 0; i < 256; ++i)
    pal[i] = TRGB{uint8_t((i * 37) & 255), uint8_t((i * 91 + 40) & 255), uint8_t((i * 53 + 90) & 255)};
  pal[0] = TRGB{0, 0, 0};
  pal[7] = TRGB{192, 192, 192};
  pal[15] = TRGB{255, 255, 255};
  pal[254] = TRGB{0, 255, 255};
  pal[255] = TRGB{255, 255, 255};
}

namespace {
// Fixtures are written plainly: no flush to the disk, so many small files stay cheap.
bool put(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // The file is closed even after a short write. The result is true only if every byte was written
  // and the close succeeded.
  return std::fclose(f) == 0 && ok;
}
bool put(const std::string& path, const std::vector<uint8_t>& v) { return put(path, v.data(), v.size()); }
}  // namespace

bool WriteFile(const std::string& path, const std::string& text) { return put(path, text.data(), text.size()); }

namespace {
bool write_image(const std::string& folder, const ImageSpec& s, const TRGB pal[256]) {
  TDIB dib;
  dib.Width = s.width;
  dib.Height = s.height;
  std::memcpy(dib.Palette, pal, sizeof dib.Palette);
  if (s.own_palette)  // its own table: the same colours in reverse order, aqua kept at 254
    for (int i = 0; i < 256; ++i) dib.Palette[i] = i == kTransparentIndex ? pal[kTransparentIndex] : pal[255 - i];
  dib.Pixels.assign(size_t(s.width) * s.height, 0);
  // A pattern size of 0 makes the whole image one pattern.
  const int pw = s.pattern_width ? s.pattern_width : s.width;
  const int ph = s.pattern_height ? s.pattern_height : s.height;
  const int cols = s.width / pw;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // The pattern number counts cells row by row. For example, with width 64, pattern 16x16 and
      // pixel (20, 35), cols is 4 and n = 2*4 + 1 = 9, which gives colour 25.
      const int n = (y / ph) * cols + x / pw;
      const int px = x % pw, py = y % ph;
      const bool border = px == 0 || py == 0 || px == pw - 1 || py == ph - 1;
      // n % 200 keeps the colour within 16..215.
      int c = 16 + (n % 200);
      if (border && s.transparent) c = kTransparentIndex;
      // The shared palette is reversed in this image's own table, so index 255-c holds pal[c] and
      // the pixel shows the same colour.
      if (s.own_palette && c != kTransparentIndex) c = 255 - c;  // the same colour in its own table
      dib.Pixels[size_t(y) * s.width + x] = uint8_t(c);
    }
  const auto bytes = MakeBmp8(dib);
  return put(folder + s.name + ".bmp", bytes);
}
}  // namespace

bool WriteFixtureData(const std::string& folder) {
  const std::string data = folder + "ZRData/";
  if (!platform::make_folder(data)) return false;
  TRGB pal[256];
  FixturePalette(pal);
  for (const ImageSpec& s : kImageCatalogue)
    if (!write_image(data, s, pal)) return false;
  if (!write_image(data, kSmallEggSpec, pal) || !write_image(data, kSmallBossSpec, pal)) return false;
  const ImageSpec paldib{"PalDIB", 1, 1, 256, 16, 16, false, false, false};
  {
    TDIB dib;
    dib.Width = dib.Height = 16;
    std::memcpy(dib.Palette, pal, sizeof dib.Palette);
    dib.Pixels.resize(256);
    // Pixel i holds index i, so the 16x16 image shows every palette entry once.
    for (int i = 0; i < 256; ++i) dib.Pixels[size_t(i)] = uint8_t(i);
    if (!put(data + "PalDIB.bmp", MakeBmp8(dib))) return false;
  }
  (void)paldib;
  const ImageSpec icon{"Icon", 0, 0, 1, 32, 32, true, false, false};
  if (!write_image(data, icon, pal)) return false;
  for (const WaveSpec& w : kWaveCatalogue) {
    std::vector<uint8_t> pcm(size_t(w.data_bytes));
    // The result is a square wave that changes every 8 bytes: bytes 0..7 are 108, bytes 8..15 are
    // 148, and so on.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(128 + ((i / 8) % 2 ? 20 : -20));
    const auto bytes = platform::make_wav(platform::WaveFormat{w.rate, w.channels, 8}, pcm.data(), pcm.size());
    if (!put(data + w.name + ".wav", bytes)) return false;
  }
  return true;
}

bool WriteFixtureStageSet(const std::string& path) {
  TStageSet set;
  // The struct is written out raw, so zeroing it first makes every field not set below, and any
  // padding, zero in the file.
  std::memset(static_cast<void*>(&set), 0, sizeof set);
  set.Version.set("1000");
  const size_t slash = path.find_last_of('/');
  // The set name is the path after the last '/', or the whole path if it has none.
  set.SetName.set(path.substr(slash == std::string::npos ? 0 : slash + 1));
  for (int s = 0; s < kStageCount; ++s) {
    set.Cell(s, 3, 10) = 1;
    set.Cell(s, 3, 12) = 2;
    for (int h = 0; h < 2; ++h) {
      // Each stage fills two entries, 32 apart; stage 5, for example, sets entries 5 and 37.
      const int i = s + 32 * h;
      set.BallSpeed[i] = 512;
      set.BallSpeedCap[i] = 1024;
      set.MonsterFirstDelay[i] = 640;
      set.MonsterReturnDelay[i] = 736;
      set.MonsterStunTime[i] = 28;
    }
  }
  return put(path, &set, sizeof set);
}

}  // namespace zubroll::test
