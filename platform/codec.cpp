/*
 * Builds and reads uncompressed BMP pictures and RIFF WAVE files as byte vectors. Both BMP
 * encoders share one header writer, which fixes where the pixel data starts from the colour-table
 * size. Each encoder then appends rows bottom-up, padded to four bytes. The BMP decoder checks
 * every size against the buffer before it copies rows into a top-down Bmp8. parse_wav walks the
 * chunks within the RIFF length and keeps the last "fmt " and "data" it meets, and make_wav writes
 * a 44-byte header ahead of the samples.
 */
#include "platform/codec.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// File header and BITMAPINFOHEADER of a bottom-up BI_RGB picture.
void bmp_headers(std::vector<uint8_t>& v, int width, int height, int bits, uint32_t colours, uint32_t image_bytes) {
  // Pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per colour: offset
  // 1078 for 256 colours, 54 for a 24-bit picture with no table.
  const uint32_t offset = 14 + 40 + colours * 4;
  v.reserve(offset + image_bytes);
  v.push_back('B');
  v.push_back('M');
  put_le32(v, offset + image_bytes);
  put_le32(v, 0);
  put_le32(v, offset);
  put_le32(v, 40);
  put_le32(v, uint32_t(width));
  put_le32(v, uint32_t(height));  // positive: bottom-up
  put_le16(v, 1);
  put_le16(v, uint32_t(bits));
  put_le32(v, 0);  // BI_RGB
  put_le32(v, image_bytes);
  put_le32(v, 2835);  // 72 dpi
  put_le32(v, 2835);
  put_le32(v, colours);
  put_le32(v, 0);
}
}  // namespace

std::vector<uint8_t> encode_bmp8(const Bmp8& image) {
  // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, so three zero
  // bytes end each row.
  const size_t stride = (size_t(image.width) + 3) & ~size_t(3);
  std::vector<uint8_t> v;
  bmp_headers(v, image.width, image.height, 8, 256, uint32_t(stride * size_t(image.height)));
  for (const Rgb8& c : image.palette) {
    v.push_back(c.b);
    v.push_back(c.g);
    v.push_back(c.r);
    v.push_back(0);
  }
  // A positive height in the header means bottom-up, so the last row of the picture is written
  // first.
  for (int y = image.height - 1; y >= 0; --y) {
    const uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.width);
    v.insert(v.end(), row, row + image.width);
    v.insert(v.end(), stride - size_t(image.width), 0);
  }
  return v;
}

bool decode_bmp8(const uint8_t* d, size_t size, Bmp8& out, std::string& error) {
  if (size < 54 || d[0] != 'B' || d[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t bits_off = get_le32(d + 10), hdr = get_le32(d + 14);
  // The colour table follows an info header of any size of at least 40 bytes, so its offset is 14
  // + hdr.
  if (hdr < 40 || 14 + size_t(hdr) > size) {
    error = "unsupported BMP header";
    return false;
  }
  const int32_t w = int32_t(get_le32(d + 18)), h = int32_t(get_le32(d + 22));
  const uint16_t bpp = get_le16(d + 28);
  const uint32_t comp = get_le32(d + 30);
  uint32_t used = get_le32(d + 46);
  if (bpp != 8 || comp != 0) {
    error = "not an uncompressed 8-bit BMP";
    return false;
  }
  // A negative height marks a top-down file; both sides are bounded by 16384, which keeps stride *
  // height small.
  if (w <= 0 || h == 0 || w > 16384 || h > 16384 || h < -16384) {
    error = "bad BMP size";
    return false;
  }
  // A zero or oversized colour count means a full table; entries past `used` stay black.
  if (used == 0 || used > 256) used = 256;
  const size_t table = 14 + size_t(hdr);
  if (table + used * 4 > size) {
    error = "truncated colour table";
    return false;
  }
  const int ah = h < 0 ? -h : h;
  const size_t stride = (size_t(w) + 3) & ~size_t(3);
  // Testing bits_off against size first keeps the subtraction from wrapping below zero.
  if (bits_off > size || size - bits_off < stride * size_t(ah)) {
    error = "truncated pixel data";
    return false;
  }
  out.width = w;
  out.height = ah;
  for (Rgb8& c : out.palette) c = Rgb8{};
  for (uint32_t i = 0; i < used; ++i) {
    const uint8_t* e = d + table + 4 * i;
    out.palette[i] = Rgb8{e[2], e[1], e[0]};
  }
  out.pixels.assign(size_t(w) * size_t(ah), 0);
  for (int y = 0; y < ah; ++y) {
    // In a bottom-up file, output row y comes from stored row ah-1-y; a top-down file maps
    // straight across.
    const int src_row = h > 0 ? ah - 1 - y : y;
    std::memcpy(&out.pixels[size_t(y) * size_t(w)], d + bits_off + stride * size_t(src_row), size_t(w));
  }
  return true;
}

std::vector<uint8_t> encode_bmp24(int width, int height, const uint8_t* rows, size_t stride) {
  const uint32_t row = (uint32_t(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> v;
  bmp_headers(v, width, height, 24, 0, row * uint32_t(height));
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* line = rows + size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      // Each source pixel is a little-endian 0RGB word, so its low byte is blue and bytes come out
      // as B, G, R.
      const uint32_t p = get_le32(line + 4 * size_t(x));
      v.push_back(uint8_t(p));
      v.push_back(uint8_t(p >> 8));
      v.push_back(uint8_t(p >> 16));
    }
    for (uint32_t pad = uint32_t(width) * 3; pad < row; ++pad) v.push_back(0);
  }
  return v;
}

bool parse_wav(const uint8_t* b, size_t size, WavData& out, std::string& error) {
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  // The RIFF size counts the bytes after its 8-byte header; bytes past that size or past the
  // buffer are never read.
  size_t end = std::min<size_t>(size, size_t(get_le32(b + 4)) + 8);
  bool have_fmt = false, have_data = false;
  size_t pos = 12;
  while (pos + 8 <= end) {
    uint32_t len = get_le32(b + pos + 4);
    const uint8_t* body = b + pos + 8;
    // Comparing len with the bytes left, not pos + 8 + len with end, keeps the sum from
    // overflowing.
    if (len > end - pos - 8) {
      error = "chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(b + pos, "fmt ", 4) == 0) {
      if (len < 16) {
        error = "format chunk too short";
        return false;
      }
      if (get_le16(body) != 1) {
        error = "not PCM data";
        return false;
      }
      out.format.channels = get_le16(body + 2);
      out.format.rate = int(get_le32(body + 4));
      out.format.bits = get_le16(body + 14);
      have_fmt = true;
    } else if (std::memcmp(b + pos, "data", 4) == 0) {
      out.data.assign(body, body + len);
      have_data = true;
    }
    // Chunks are padded to an even length: a 5-byte body advances pos by 14.
    pos += 8 + len + (len & 1);
  }
  if (!have_fmt) {
    error = "no format chunk";
    return false;
  }
  if (!have_data) {
    error = "no data chunk";
    return false;
  }
  const WaveFormat& f = out.format;
  if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || f.rate < 100 || f.rate > 200000) {
    error = "unsupported sample format";
    return false;
  }
  // A trailing partial frame is dropped: 16-bit stereo has a block_align of 4, so 1001 bytes
  // become 1000.
  out.data.resize(out.data.size() - out.data.size() % size_t(f.block_align()));
  return true;
}

std::vector<uint8_t> make_wav(const WaveFormat& fmt, const void* data, size_t bytes) {
  std::vector<uint8_t> v;
  v.reserve(44 + bytes + 1);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // 36 covers "WAVE", the 24-byte format chunk and the data chunk's 8-byte header; the data and
  // its pad byte are added to it.
  put_le32(v, uint32_t(36 + bytes + (bytes & 1)));
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le32(v, 16);
  put_le16(v, 1);  // PCM
  put_le16(v, uint32_t(fmt.channels));
  put_le32(v, uint32_t(fmt.rate));
  put_le32(v, uint32_t(fmt.rate * fmt.block_align()));
  put_le16(v, uint32_t(fmt.block_align()));
  put_le16(v, uint32_t(fmt.bits));
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put_le32(v, uint32_t(bytes));
  const uint8_t* p = static_cast<const uint8_t*>(data);
  v.insert(v.end(), p, p + bytes);
  if (bytes & 1) v.push_back(0);  // chunks are word aligned
  return v;
}

}  // namespace platform
