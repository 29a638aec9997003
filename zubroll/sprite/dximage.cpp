/*
 * Loads and writes 8-bit palettised bitmaps through the platform codec, moves an image onto
 * another palette, and keeps named pictures that are cut into equal pattern cells and drawn onto a
 * surface. A TDIB holds a 256-entry palette and one index byte per pixel, stored in rows of Width
 * bytes. TPictureCollectionItem treats its Picture as a grid of PatW by PatH cells numbered left
 * to right, then top to bottom. TDXImageList owns its items and finds them by name, ignoring ASCII
 * case.
 */
#include "zubroll/sprite/dximage.h"

#include <cstring>

#include "platform/codec.h"
#include "platform/files.h"

namespace zubroll {

// On failure out is left unchanged and error holds the decoder's message; on success the pixel
// buffer is moved out of the decoder.
bool ParseBmp8(const uint8_t* d, size_t size, TDIB& out, std::string& error) {
  platform::Bmp8 bmp;
  if (!platform::decode_bmp8(d, size, bmp, error)) return false;
  out.Width = bmp.width;
  out.Height = bmp.height;
  for (int i = 0; i < 256; ++i) out.Palette[i] = TRGB{bmp.palette[i].r, bmp.palette[i].g, bmp.palette[i].b};
  out.Pixels = std::move(bmp.pixels);
  return true;
}

// A read failure gives its own fixed message, while decode failures report the codec's error text.
bool LoadBmp8(const std::string& path, TDIB& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platform::read_file(platform::resolve_path(path), bytes, 64u << 20)) {
    error = "file not found or unreadable";
    return false;
  }
  return ParseBmp8(bytes.data(), bytes.size(), out, error);
}

// The inverse of ParseBmp8: the pixels are copied, so dib is unchanged, and the encoded file bytes
// are returned.
std::vector<uint8_t> MakeBmp8(const TDIB& dib) {
  platform::Bmp8 bmp;
  bmp.width = dib.Width;
  bmp.height = dib.Height;
  for (int i = 0; i < 256; ++i) bmp.palette[i] = platform::Rgb8{dib.Palette[i].r, dib.Palette[i].g, dib.Palette[i].b};
  bmp.pixels = dib.Pixels;
  return platform::encode_bmp8(bmp);
}

// Maps each old palette entry to the entry of `to` with the least squared RGB distance, then
// rewrites every pixel through that map and installs `to`. Ties go to the lowest index. Index keep
// maps only to itself and no other index may land on it, so transparency survives. A keep outside
// 0 to 255, such as -1, switches this off. For example, (10,0,0) against to[3]=(12,0,0) at
// distance 4 and to[5]=(10,0,1) at distance 1 picks 5.
void RemapToPalette(TDIB& dib, const TRGB to[256], int keep) {
  uint8_t map[256];
  for (int i = 0; i < 256; ++i) {
    if (i == keep) {
      map[i] = uint8_t(keep);
      continue;
    }
    const TRGB c = dib.Palette[i];
    int best = 0;
    long bestd = -1;
    for (int j = 0; j < 256; ++j) {
      if (j == keep) continue;  // only the transparent index may map to the transparent entry
      const long dr = long(to[j].r) - c.r, dg = long(to[j].g) - c.g, db = long(to[j].b) - c.b;
      const long dd = dr * dr + dg * dg + db * db;
      if (bestd < 0 || dd < bestd) {
        bestd = dd;
        best = j;
      }
    }
    map[i] = uint8_t(best);
  }
  // The map covers all 256 byte values, so every pixel has a target.
  for (uint8_t& p : dib.Pixels) p = map[p];
  for (int i = 0; i < 256; ++i) dib.Palette[i] = to[i];
}

// Cells cut off at the right or bottom edge are not counted. A 100x40 picture with 32x16 cells has
// 3 columns and 2 rows, giving 6.
int TPictureCollectionItem::PatternCount() const {
  const int pw = PatW(), ph = PatH();
  if (pw <= 0 || ph <= 0) return 0;
  return (Picture.Width / pw) * (Picture.Height / ph);
}

// Returns -1 for a bad cell or coordinate. Cell n lies at column n % cols and row n / cols; with
// cols=3, n=4 starts at (pw, ph).
int TPictureCollectionItem::PatternPixel(int n, int x, int y) const {
  const int pw = PatW(), ph = PatH();
  if (n < 0 || n >= PatternCount() || x < 0 || y < 0 || x >= pw || y >= ph) return -1;
  const int cols = Picture.Width / pw;
  const int px = (n % cols) * pw + x, py = (n / cols) * ph + y;
  return Picture.Pixels[size_t(py) * Picture.Width + px];
}

void TPictureCollectionItem::Draw(TDirectDrawSurface* dest, int x, int y, int n) const {
  if (!dest || n < 0 || n >= PatternCount()) return;
  const int pw = PatW(), ph = PatH(), cols = Picture.Width / pw;
  // Points at the top-left pixel of cell n; Picture.Width is then passed as the row pitch so the
  // surface steps over whole picture rows.
  const uint8_t* src = &Picture.Pixels[size_t((n / cols) * ph) * Picture.Width + size_t((n % cols) * pw)];
  dest->Blit(x, y, src, pw, ph, Picture.Width, Transparent, TransparentColor);
}

// ASCII-only comparison that ignores case; strings of different lengths never match.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Duplicate names are accepted, and lookups return the earliest one. Items live behind unique_ptr,
// so the returned reference stays valid as the vector grows.
TPictureCollectionItem& TDXImageList::Add(const std::string& name) {
  items_.push_back(std::make_unique<TPictureCollectionItem>());
  items_.back()->Name = name;
  return *items_.back();
}

TPictureCollectionItem* TDXImageList::FindOrNull(const std::string& name) {
  for (auto& it : items_)
    if (SameTextNoCase(it->Name, name)) return it.get();
  return nullptr;
}

TPictureCollectionItem* TDXImageList::Find(const std::string& name) {
  if (TPictureCollectionItem* it = FindOrNull(name)) return it;
  throw std::runtime_error("Image '" + name + "' not found");
}

}  // namespace zubroll
