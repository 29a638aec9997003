// Sound library, wave, settings and high score file images.
#include "kreelor/art/slbfile.h"

#include <cstring>

namespace kreelorart {

// Writes x as four bytes, least significant first, so each field of these images is little-endian
// whatever the host byte order.
static void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
// Only the two low bytes of x are written, low byte first; higher bits are dropped.
static void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
// Copies exactly four characters with no terminator, the size of a RIFF chunk tag.
static void puttag(std::vector<uint8_t>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back((uint8_t)t[i]);
}

// The image is a fixed 44-byte header (RIFF tag and size, WAVE, a 16-byte fmt chunk, the data
// chunk header) followed by the samples and at most one pad byte.
std::vector<uint8_t> encode_wav(int rate, int channels, int bits, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> w;
  const uint32_t data = (uint32_t)samples.size(), pad = data & 1;
  puttag(w, "RIFF");
  // The RIFF size counts everything after its own 8 bytes; for 101 sample bytes that is 4 + 8 + 16
  // + 8 + 101 + 1 = 138.
  put32(w, 4 + 8 + 16 + 8 + data + pad);
  puttag(w, "WAVE");
  puttag(w, "fmt ");
  put32(w, 16);
  put16(w, 1);  // PCM
  put16(w, (uint32_t)channels);
  put32(w, (uint32_t)rate);
  // Byte rate and block align: 22050 Hz, 2 channels, 16 bits gives 88200 bytes a second and 4-byte
  // blocks.
  put32(w, (uint32_t)(rate * channels * bits / 8));
  put16(w, (uint32_t)(channels * bits / 8));
  put16(w, (uint32_t)bits);
  puttag(w, "data");
  // The data size stays the unpadded count; the pad byte is counted only in the RIFF size.
  put32(w, data);
  w.insert(w.end(), samples.begin(), samples.end());
  // Chunks keep an even length; 8-bit samples are unsigned, so their pad is 128, the silence
  // level, and 16-bit pads with 0.
  if (pad) w.push_back(bits == 8 ? 128 : 0);
  return w;
}

std::vector<uint8_t> encode_slb(const std::vector<SoundEntry>& entries) {
  std::vector<uint8_t> f;
  put32(f, (uint32_t)entries.size());
  // The first wave starts after the 4-byte count and one 8-byte directory entry per sound: two
  // entries put it at 20.
  uint32_t at = 4 + 8 * (uint32_t)entries.size();
  for (const SoundEntry& e : entries) {
    put32(f, e.type);
    put32(f, at);
    // Offsets advance by the padded size, matching the zero byte the second loop appends, so a
    // 101-byte wave moves the next offset by 102.
    at += (uint32_t)e.wave.size() + (e.wave.size() & 1);
  }
  for (const SoundEntry& e : entries) {
    f.insert(f.end(), e.wave.begin(), e.wave.end());
    if (e.wave.size() & 1) f.push_back(0);
  }
  return f;
}

std::vector<uint8_t> encode_cfg(int32_t music, int32_t effects, int32_t control) {
  std::vector<uint8_t> f;
  put32(f, (uint32_t)music);
  put32(f, (uint32_t)effects);
  put32(f, (uint32_t)control);
  return f;
}

std::vector<uint8_t> encode_hiscore(int32_t score) {
  std::vector<uint8_t> f;
  put32(f, (uint32_t)score);
  return f;
}

}  // namespace kreelorart
