// The 8-bit BMP reader of "ZRData": loaded as the game's data load does, then
// remapped onto a palette as pictures with their own palette are.
#include "fuzz_zubroll.h"
#include "zubroll/sprite/dximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  const std::string path = fuzz::write("Picture.bmp", data, size);
  zubroll::TDIB dib;
  std::string reason;
  if (!zubroll::LoadBmp8(path, dib, reason)) return 0;
  zubroll::TRGB palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  zubroll::RemapToPalette(dib, palette, 0);
  return 0;
}
