/*
 * Renders every game asset and writes it to disk. Pictures are drawn by draw_picture from their
 * catalogue spec and quantised to the game palette, and those whose spec asks for it get a palette
 * of their own. A 16 by 16 palette chart and the small egg, small boss and icon pictures follow
 * the catalogue. Effects come from the wave catalogue, and five music tracks are rendered on
 * threads. write_data renders the music alongside the pictures and effects and writes everything
 * as BMP and WAV files under ZRData and ZRSound, while write_desktop_icons writes the icon as PNG
 * files at several sizes.
 */
#include "generate.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <array>
#include <filesystem>
#include <thread>

#include "canvas.h"
#include "pictures.h"
#include "sound.h"

namespace zubroll::art {

const ImageSpec kPalDibSpec = {"PalDIB", 0, 0, 1, 16, 16, false, false, false};
const ImageSpec kIconSpec = {"Icon", 0, 0, 1, 32, 32, true, false, false};

const int kDesktopIconSizes[7] = {16, 24, 32, 48, 64, 128, 256};

bool write_desktop_icons(const std::string& folder, std::string& error) {
  for (int size : kDesktopIconSizes) {
    ImageSpec icon = kIconSpec;
    // Each size, e.g. 48, gets a 48 by 48 surface scaled by 48 / 32 = 1.5 and is written to
    // folder/48x48/apps/zubroll.png.
    icon.width = icon.height = size;
    Art a(icon);
    // The icon is drawn on a 32-unit square; larger sizes get the same shapes, sharper.
    cairo_scale(a.cr, size / 32.0, size / 32.0);
    if (!draw_picture(a)) {
      error = "no drawing for the icon";
      return false;
    }
    cairo_surface_flush(a.surface);
    const std::string dir = folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = dir + "/zubroll.png";
    if (ec || cairo_surface_write_to_png(a.surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

void give_own_palette(IndexedImage& img) {
  // Colour indices are ranked by how many pixels use them, and the stable sort keeps ties in index
  // order.
  std::array<long, 256> uses{};
  for (uint8_t p : img.pixels) ++uses[p];
  std::array<int, 256> order;
  for (int i = 0; i < 256; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return uses[a] > uses[b]; });
  const Palette& game = game_palette();
  std::array<uint8_t, 256> map{};
  Palette own{};
  for (Rgb& c : own) c = {0, 0, 0};
  own[kTransparentIndex] = game[kTransparentIndex];
  map[kTransparentIndex] = kTransparentIndex;
  map[0] = 0;
  // Index 0 and kTransparentIndex keep their slots. The other used colours are renumbered from 1
  // upward in ranked order, skipping the transparent slot, so the most used colour becomes index
  // 1. Unused slots stay black.
  int next = 1;
  for (int i : order) {
    if (uses[i] == 0 || i == kTransparentIndex || i == 0) continue;
    if (next == kTransparentIndex) ++next;
    map[i] = uint8_t(next);
    own[next] = game[i];
    ++next;
  }
  for (uint8_t& p : img.pixels) p = map[p];
  img.palette = own;
}

Picture make_picture(const ImageSpec& item_spec) {
  Art a(item_spec);
  if (!draw_picture(a)) throw std::runtime_error(std::string("no drawing for ") + item_spec.name);
  Picture p{item_spec.name, item_spec, quantise(a.surface, item_spec.transparent, game_palette())};
  if (item_spec.own_palette) give_own_palette(p.image);
  return p;
}

std::vector<Picture> make_pictures() {
  std::vector<Picture> out;
  for (const ImageSpec& s : kImageCatalogue) out.push_back(make_picture(s));
  // PalDIB is not drawn: its 256 pixels are the indices 0..255 in order, so the 16 by 16 picture
  // shows each game palette entry once.
  Picture dib{"PalDIB", kPalDibSpec, {}};
  dib.image.width = dib.image.height = 16;
  dib.image.palette = game_palette();
  for (int i = 0; i < 256; ++i) dib.image.pixels.push_back(uint8_t(i));
  out.push_back(dib);
  out.push_back(make_picture(kSmallEggSpec));
  out.push_back(make_picture(kSmallBossSpec));
  out.push_back(make_picture(kIconSpec));
  return out;
}

std::vector<NamedWave> make_sounds() {
  std::vector<NamedWave> out;
  for (const WaveSpec& s : kWaveCatalogue) out.push_back({s.name, make_effect(s)});
  return out;
}

std::vector<NamedWave> make_music() {
  // out is sized before any thread starts and each thread writes only its own element, so no
  // element moves while the threads run.
  std::vector<NamedWave> out(5);
  // the tracks are independent: two at a time on the build machine's cores
  std::vector<std::thread> threads;
  for (int n = 1; n <= 5; ++n) {
    out[n - 1].name = "ZRBGM" + std::to_string(n);
    threads.emplace_back([&out, n] { out[n - 1].wave = make_track(n); });
    // Threads are joined after every second track and after the last one: tracks 1 and 2, then 3
    // and 4, then 5 alone.
    if (threads.size() == 2 || n == 5) {
      for (auto& t : threads) t.join();
      threads.clear();
    }
  }
  return out;
}

bool write_data(const std::string& folder, std::string& error) {
  const std::string data = folder + "/ZRData", sound = folder + "/ZRSound";
  if (!make_folders(data) || !make_folders(sound))
    return error = "cannot create the data folders under " + folder, false;
  // the music renders beside the pictures and effects
  std::vector<NamedWave> music;
  std::thread music_thread([&] { music = make_music(); });
  bool ok = true;
  try {
    for (const Picture& p : make_pictures())
      ok = ok && write_whole_file(data + "/" + p.name + ".bmp", encode_bmp(p.image), error);
    for (const NamedWave& w : make_sounds())
      ok = ok && write_whole_file(data + "/" + w.name + ".wav", encode_wav(w.wave), error);
  } catch (...) {
    // The music thread is joined before the exception leaves, because destroying a joinable
    // std::thread ends the program.
    music_thread.join();
    throw;
  }
  music_thread.join();
  // The music is written only after its thread has finished, and it goes under ZRSound with an
  // upper-case .WAV extension.
  for (const NamedWave& w : music)
    ok = ok && write_whole_file(sound + "/" + w.name + ".WAV", encode_wav(w.wave), error);
  return ok;
}

}  // namespace zubroll::art
