/*
 * Moves pictures and sounds between the art module's image and wave types and the platform codec's
 * types, and reads and writes whole files. Encoding and decoding copy size, palette and samples
 * field by field and hand the bytes to the platform encoder or parser. The decoders fill their
 * output only once the platform parser has succeeded. write_whole_file writes to a temporary
 * sibling and renames it over the target, and make_folders creates every missing folder along a
 * path.
 */
#include "files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/codec.h"

namespace zubroll::art {

std::vector<uint8_t> encode_bmp(const IndexedImage& img) {
  platform::Bmp8 bmp;
  bmp.width = img.width;
  bmp.height = img.height;
  for (size_t i = 0; i < img.palette.size(); ++i)
    bmp.palette[i] = platform::Rgb8{img.palette[i].r, img.palette[i].g, img.palette[i].b};
  bmp.pixels = img.pixels;
  return platform::encode_bmp8(bmp);
}

bool decode_bmp(const std::vector<uint8_t>& b, IndexedImage& out, std::string& error) {
  platform::Bmp8 bmp;
  if (!platform::decode_bmp8(b.data(), b.size(), bmp, error)) return false;
  out.width = bmp.width;
  out.height = bmp.height;
  for (size_t i = 0; i < out.palette.size(); ++i)
    out.palette[i] = Rgb{bmp.palette[i].r, bmp.palette[i].g, bmp.palette[i].b};
  out.pixels = std::move(bmp.pixels);
  return true;
}

std::vector<uint8_t> encode_wav(const Wave& w) {
  return platform::make_wav(platform::WaveFormat{w.rate, w.channels, w.bits}, w.data.data(), w.data.size());
}

bool decode_wav(const std::vector<uint8_t>& b, Wave& out, std::string& error) {
  platform::WavData wav;
  if (!platform::parse_wav(b.data(), b.size(), wav, error)) return false;
  out.rate = wav.format.rate;
  out.channels = wav.format.channels;
  out.bits = wav.format.bits;
  out.data = std::move(wav.data);
  return true;
}

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error) {
  // The temporary name carries the process id, so two processes writing the same path at once
  // never share one temporary file.
  std::string tmp = path + ".tmp-" + std::to_string(getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return error = tmp + ": " + std::strerror(errno), false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  // The rename happens only after the write, flush and close have all succeeded, so path never
  // holds a half-written file; on any failure the temporary file is removed.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // out is cleared only once the file has opened, so a failed open leaves its contents untouched.
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool make_folders(const std::string& path) {
  // i starts at 1 so a leading slash never yields an empty prefix; each prefix ending before a
  // slash, and then the whole path, is created in turn, e.g. "a/b" makes "a" then "a/b".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  // mkdir also reports EEXIST when a plain file has that name, so the final stat checks that the
  // path really is a directory.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace zubroll::art
