// PNG via libpng; RIFF WAVE reading and writing.
#include "image_io.h"

#include <png.h>

#include <cstring>

#include "files.h"

namespace platform {
namespace {

// A null pointer means the caller does not want the message.
void set_error(std::string* error, const std::string& msg) {
  if (error) *error = msg;
}


}  // namespace

// Packs 0x00RRGGBB pixels into 3 bytes each, dropping the top byte. It then encodes with libpng's
// simplified API in two passes (size first, then data) and writes the result with
// write_file_atomic.
bool write_png_rgb(const std::string& path, int w, int h, const uint32_t* pixels, int stride, std::string* error) {
  if (w <= 0 || h <= 0) {
    set_error(error, "empty image");
    return false;
  }
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Example: 0x00FF8000 gives the bytes FF, 80, 00.
      uint32_t c = pixels[size_t(y) * stride + x];
      uint8_t* d = &rgb[(size_t(y) * w + x) * 3];
      d[0] = uint8_t(c >> 16);
      d[1] = uint8_t(c >> 8);
      d[2] = uint8_t(c);
    }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(w);
  img.height = png_uint_32(h);
  img.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the encoded size in `size`; rows are w * 3 bytes apart.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), w * 3, nullptr)) {
    set_error(error, std::string("PNG encoding failed: ") + img.message);
    return false;
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), w * 3, nullptr)) {
    set_error(error, std::string("PNG encoding failed: ") + img.message);
    return false;
  }
  // Trims the buffer to the bytes actually written.
  out.resize(size);
  return write_file_atomic(path, out, error);
}

bool write_png_indexed(const std::string& path, int w, int h, const uint8_t* pixels, int pitch,
                       const uint32_t palette[256], std::string* error) {
  // When h <= 0 the buffer is empty, and write_png_rgb then reports "empty image".
  std::vector<uint32_t> rgb(size_t(w) * (h > 0 ? h : 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb[size_t(y) * w + x] = palette[pixels[size_t(y) * pitch + x]] & 0xFFFFFF;
  return write_png_rgb(path, w, h, rgb.data(), w, error);
}

bool read_png_rgb(const std::string& path, int& w, int& h, std::vector<uint32_t>& pixels, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) {
    set_error(error, "cannot read " + path);
    return false;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    set_error(error, std::string("not a PNG file: ") + img.message);
    return false;
  }
  // Setting the format after reading the header makes libpng convert any PNG layout to 3 bytes per
  // pixel; PNG_IMAGE_SIZE sizes the buffer for that layout.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
    set_error(error, std::string("PNG decoding failed: ") + img.message);
    png_image_free(&img);
    return false;
  }
  // w and h are set only on success.
  w = int(img.width);
  h = int(img.height);
  pixels.resize(size_t(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  return true;
}

// Closing in the destructor completes the header even when close() is never called.
WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, int rate) {
  // Any file already open is finished first, so its header gets its sizes.
  close();
  f_ = std::fopen(resolve_path(path).c_str(), "wb");
  if (!f_) return false;
  rate_ = rate;
  data_bytes_ = 0;
  WaveFormat fmt{rate, 2, 16};
  // With no samples, make_wav gives just the header; its size fields are patched in close().
  std::vector<uint8_t> header = make_wav(fmt, nullptr, 0);
  std::fwrite(header.data(), 1, header.size(), f_);
  return true;
}

void WavWriter::write(const int16_t* frames, size_t count) {
  if (!f_ || count == 0) return;
  // Little-endian host: the samples are written as they are.
  std::fwrite(frames, sizeof(int16_t) * 2, count, f_);
  // Each stereo frame is 2 × 2 bytes.
  data_bytes_ += uint32_t(count * 4);
}

// Patches the RIFF size at offset 4 (36 header bytes plus the data) and the data size at offset
// 40. Example: 1000 frames give 4000 data bytes, so 4036 and 4000 are written.
void WavWriter::close() {
  if (!f_) return;
  std::vector<uint8_t> size;
  put_le32(size, 36 + data_bytes_);
  std::fseek(f_, 4, SEEK_SET);
  std::fwrite(size.data(), 1, 4, f_);
  size.clear();
  put_le32(size, data_bytes_);
  std::fseek(f_, 40, SEEK_SET);
  std::fwrite(size.data(), 1, 4, f_);
  std::fclose(f_);
  f_ = nullptr;
}

}  // namespace platform
