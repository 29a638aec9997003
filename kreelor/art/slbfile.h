// Sound library files (.slb): an entry count, a directory of (type, offset)
// pairs, then one complete RIFF wave image per entry. Type 1 marks a sound that
// gets no ready-made buffer (music segments and mixed layers).
#pragma once
#include <cstdint>
#include <vector>

namespace kreelorart {

// A complete RIFF wave image of PCM samples (8-bit unsigned or 16-bit signed).
std::vector<uint8_t> encode_wav(int rate, int channels, int bits, const std::vector<uint8_t>& samples);

struct SoundEntry {
  uint32_t type = 0;
  std::vector<uint8_t> wave;  // a RIFF image
};
std::vector<uint8_t> encode_slb(const std::vector<SoundEntry>& entries);

// The game's settings file (music level, effects level, controller) and high
// score file, little-endian 32-bit fields.
std::vector<uint8_t> encode_cfg(int32_t music, int32_t effects, int32_t control);
std::vector<uint8_t> encode_hiscore(int32_t score);

}  // namespace kreelorart
