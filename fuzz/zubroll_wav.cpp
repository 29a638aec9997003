// The WAV reader: effects of "ZRData" and the music of "ZRSound" are read whole,
// parsed and handed to the mixer as a wave item; a few buffers are then mixed.
#include <vector>

#include "fuzz_zubroll.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/image_io.h"
#include "zubroll/sprite/dxsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  const std::string path = fuzz::write("ZRBGM1.WAV", data, size);
  std::vector<uint8_t> bytes;
  platform::WavData wav;
  std::string reason;
  if (!platform::read_file(platform::resolve_path(path), bytes, 64u << 20) ||
      !platform::parse_wav(bytes.data(), bytes.size(), wav, reason))
    return 0;
  static platform::Mixer mixer(22050);
  zubroll::TWaveCollectionItem item(&mixer, "BgmFolder");
  item.SetWave(wav);
  item.Looped = true;
  item.SetVolume(-500);
  item.SetPan(size % 2 ? -3000 : 3000);
  item.Play(false);
  int16_t out[2 * 1024];
  for (int i = 0; i < 4; ++i) mixer.render(out, 1024);
  return 0;
}
