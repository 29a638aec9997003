// The file codecs the programs and the build-time generators share: little-endian
// fields, uncompressed BMP pictures (8-bit with a colour table, 24-bit) and RIFF
// WAVE with PCM data. Pure byte work: no files, no devices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Little-endian fields.
inline uint16_t get_le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get_le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put_le16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void put_le32(std::vector<uint8_t>& v, uint32_t x) {
  put_le16(v, x & 0xFFFF);
  put_le16(v, x >> 16);
}

// An 8-bit picture: rows top-down, `width` bytes each, and its 256 colours.
struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};
struct Bmp8 {
  int width = 0, height = 0;
  Rgb8 palette[256];
  std::vector<uint8_t> pixels;
};
// A bottom-up 8-bit BMP with a full colour table.
std::vector<uint8_t> encode_bmp8(const Bmp8& image);
// Reads an uncompressed 8-bit BMP (bottom-up or top-down, a colour table of up to 256).
bool decode_bmp8(const uint8_t* bytes, size_t size, Bmp8& out, std::string& error);
// A bottom-up 24-bit BMP from rows of 0RGB pixels (`stride` bytes apart).
std::vector<uint8_t> encode_bmp24(int width, int height, const uint8_t* rows, size_t stride);

// RIFF WAVE with PCM samples.
struct WaveFormat {
  int rate = 22050;
  int channels = 1;
  int bits = 8;
  int block_align() const { return channels * bits / 8; }
};
struct WavData {
  WaveFormat format;
  std::vector<uint8_t> data;
};
// Parses a RIFF WAVE image with PCM 8/16-bit data ("fmt " and "data" in any order).
bool parse_wav(const uint8_t* bytes, size_t size, WavData& out, std::string& error);
std::vector<uint8_t> make_wav(const WaveFormat& fmt, const void* data, size_t bytes);

}  // namespace platform
