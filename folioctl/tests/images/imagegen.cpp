// Writes the test pictures of the image page, one per format the viewer reads:
// each 40 x 30, a solid colour inside a 2-pixel black frame.
//   folio_test_images DIR  ->  DIR/picture.bmp, picture.png, images/picture.gif, picture.jpg
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace {

// Every picture is 40 by 30 pixels.
constexpr int kW = 40, kH = 30;

struct Rgb {
  uint8_t r, g, b;
};

// The picture: colour inside, black frame.
std::vector<Rgb> picture(Rgb inside) {
  // Row-major pixels, index y * kW + x.
  std::vector<Rgb> px(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The outer two pixels on every side are black.
      const bool frame = x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2;
      px[size_t(y) * kW + size_t(x)] = frame ? Rgb{0, 0, 0} : inside;
    }
  return px;
}

// Writes to path.tmp and renames, so path appears only once complete; returns false if opening,
// writing, closing or renaming fails.
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Appends the low n bytes of x, least significant first.
void le(std::vector<uint8_t>& v, uint32_t x, int n) {
  for (int i = 0; i < n; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

bool bmp(const std::string& path, const std::vector<Rgb>& px) {
  // BMP rows pad to a multiple of 4 bytes; 40 * 3 = 120 already is, so stride is 120.
  const int stride = (kW * 3 + 3) & ~3;
  std::vector<uint8_t> b = {'B', 'M'};
  // File size: the 14-byte file header plus the 40-byte info header (54), plus 3600 bytes of
  // pixels.
  le(b, 54 + uint32_t(stride) * kH, 4);
  le(b, 0, 4);
  le(b, 54, 4);
  // Info header size 40, then width and a positive height, which means rows are stored bottom-up.
  le(b, 40, 4);
  le(b, kW, 4);
  le(b, kH, 4);
  le(b, 1, 2);
  le(b, 24, 2);
  le(b, 0, 4);
  le(b, uint32_t(stride) * kH, 4);
  // 2835 pixels per metre in each direction, then no palette colours and no important colours.
  le(b, 2835, 4);
  le(b, 2835, 4);
  le(b, 0, 4);
  le(b, 0, 4);
  // Bottom row first, each pixel in blue, green, red order.
  for (int y = kH - 1; y >= 0; --y) {
    for (int x = 0; x < kW; ++x) {
      const Rgb& p = px[size_t(y) * kW + size_t(x)];
      b.insert(b.end(), {p.b, p.g, p.r});
    }
    b.resize(b.size() + size_t(stride - kW * 3), 0);
  }
  return write(path, b);
}

bool png(const std::string& path, const std::vector<Rgb>& px) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // libpng reports errors by jumping back here, where the structs and file are released.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(p, f);
  png_set_IHDR(p, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  for (int y = 0; y < kH; ++y)
    png_write_row(p, reinterpret_cast<png_const_bytep>(&px[size_t(y) * kW]));
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  return std::fclose(f) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
}

// GIF with a 4-colour table and codes that never outgrow 3 bits: a clear code
// follows every two pixels, so no compression and no variable code widths.
bool gif(const std::string& path, const std::vector<Rgb>& px, Rgb inside) {
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  le(g, kW, 2);
  le(g, kH, 2);
  // 0x81 marks a global table of 2^(1+1) = 4 colours.
  g.insert(g.end(), {0x81, 0, 0});  // global table of 4 colours
  // Index 0 is black, 1 the inside colour, 2 and 3 unused white.
  g.insert(g.end(), {0, 0, 0, inside.r, inside.g, inside.b, 255, 255, 255, 255, 255, 255});
  g.push_back(',');
  le(g, 0, 2);
  le(g, 0, 2);
  le(g, kW, 2);
  le(g, kH, 2);
  g.push_back(0);
  g.push_back(2);  // minimum code size: codes 0-3 colours, 4 clear, 5 end
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int bits = 0;
  // Packs 3-bit codes least significant bit first, emitting each full byte.
  auto put = [&](uint32_t code) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  size_t n = 0;
  for (const Rgb& p : px) {
    // A clear every two pixels lets the decoder add at most one table entry (code 6) before the
    // next clear, so codes stay 3 bits wide.
    if (n % 2 == 0) put(4);
    // Black frame pixels are index 0; all others are index 1, the inside colour.
    put(p.r == 0 && p.g == 0 && p.b == 0 ? 0 : 1);
    ++n;
  }
  put(5);
  // Flushes the last partial byte.
  if (bits > 0) data.push_back(uint8_t(acc));
  // Image data goes out in sub-blocks of at most 255 bytes, each after its length.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t len = std::min<size_t>(255, data.size() - at);
    g.push_back(uint8_t(len));
    g.insert(g.end(), data.begin() + long(at), data.begin() + long(at + len));
  }
  // A zero-length block ends the data, and ';' ends the file.
  g.push_back(0);
  g.push_back(';');
  return write(path, g);
}

bool jpeg(const std::string& path, const std::vector<Rgb>& px) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = kW;
  c.image_height = kH;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < kH; ++y) {
    // libjpeg takes non-const rows, so const is cast away.
    JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(&px[size_t(y) * kW]));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: folio_test_images DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The GIF goes into an images subdirectory, created here along with dir.
  std::filesystem::create_directories(dir + "/images");
  const Rgb red{0xD0, 0x20, 0x20}, green{0x20, 0xA0, 0x40}, blue{0x20, 0x40, 0xD0}, yellow{0xE0, 0xC0, 0x20};
  // && stops at the first picture that cannot be written.
  const bool ok = bmp(dir + "/picture.bmp", picture(red)) && png(dir + "/picture.png", picture(green)) &&
                  gif(dir + "/images/picture.gif", picture(blue), blue) &&
                  jpeg(dir + "/picture.jpg", picture(yellow));
  if (!ok) std::fprintf(stderr, "folio_test_images: cannot write the pictures in %s\n", dir.c_str());
  return ok ? 0 : 1;
}
