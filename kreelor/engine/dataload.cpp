// Asset file loaders.
#include "kreelor/engine/dataload.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/memory.h"
#include "kreelor/engine/sound.h"
#include "platform/files.h"
#include "platform/folders.h"

// Palettes and multi-byte fields are read straight into 16- and 32-bit variables, so the host must
// share the files' little-endian order.
static_assert(std::endian::native == std::endian::little, "the file images are read in place");

namespace kreelor {

// ---- File helpers ---------------------------------------------------------------

// Names are matched ignoring letter case, as on the system the data files come from:
// "KREEL1.CHR" is the file "kreel1.chr" asks for, and a write replaces it in place.
std::FILE* openread(const char* name) {
  // A null name gives null without touching the file system.
  return name ? std::fopen(platform::resolve_path(name).c_str(), "rb") : nullptr;
}
std::FILE* openwrite(const char* name) {
  return name ? std::fopen(platform::resolve_path(name).c_str(), "wb") : nullptr;
}

// Returns the length and puts the read position back; a failed ftell gives 0 and longer files are
// capped at INT32_MAX.
int32_t filesize(std::FILE* file) {
  long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return size < 0 ? 0 : (int32_t)std::min<long>(size, INT32_MAX);
}

// Returns 1 on success, otherwise errormessage's result; a zero-byte request succeeds without
// reading.
int fileread(std::FILE* file, size_t bytes, void* destination) {
  if (bytes == 0) return 1;
  if (std::fread(destination, bytes, 1, file) != 1) return errormessage("Error Reading File");
  return 1;
}

int filewrite(std::FILE* file, size_t bytes, const void* source) {
  if (bytes == 0) return 1;
  if (std::fwrite(source, bytes, 1, file) != 1) return errormessage("Error Writing To File");
  return 1;
}

// Accepts null so failure paths can close without checking.
void fileclose(std::FILE* file) {
  if (file) std::fclose(file);
}

// ---- Colours ----------------------------------------------------------------------

uint16_t palettecolour(uint16_t c) {
  uint32_t r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
  // Each field is widened to 8 bits and brightened by 280/256, then clamped: red 31 gives 31 * 8 *
  // 280 >> 8 = 271, so 255.
  uint32_t r8 = std::min<uint32_t>(255, (r5 * 8 * 280) >> 8);
  uint32_t g8 = std::min<uint32_t>(255, (g6 * 4 * 280) >> 8);
  uint32_t b8 = std::min<uint32_t>(255, (b5 * 8 * 280) >> 8);
  // Each channel is then scaled by the pixel format's multiplier and shifted into its place.
  uint32_t v = (((r8 * rmult) >> 8) << rshift) | (((g8 * gmult) >> 8) << gshift) |
               (((b8 * bmult) >> 8) << bshift);
  if (v == 0 && c != 0) v = 1;  // only true black is the colour key
  return (uint16_t)v;
}

// The same conversion without brightening or clamping: red 31 becomes 248 before the format's
// scaling.
uint16_t modelcolour(uint16_t c) {
  uint32_t r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
  return (uint16_t)((((r5 * 8 * rmult) >> 8) << rshift) | (((g6 * 4 * gmult) >> 8) << gshift) |
                    (((b5 * 8 * bmult) >> 8) << bshift));
}

// ---- Textures -----------------------------------------------------------------------

uint8_t* textures[MAXTEXTURES] = {};
int32_t notext = 0;
bool texturesremapped = false;

// Clearing texturesremapped lets the next library be converted again.
void freetextures() {
  for (int i = 0; i < notext; ++i) {
    freememory(textures[i]);
    textures[i] = nullptr;
  }
  notext = 0;
  texturesremapped = false;
}

// Replaces the whole library; on a failure partway, the textures read so far stay loaded and
// notext counts them.
void loadtext(const char* name) {
  freetextures();
  std::FILE* f = openread(name);
  if (!f) {
    errormessage("Error Reading Texture File");
    return;
  }
  // The file holds a 32-bit count, count blocks of TEXTURESIZE bytes, then a 4-byte trailer that
  // is read and discarded.
  int32_t count = 0;
  if (!fileread(f, 4, &count)) return fileclose(f);
  for (int32_t i = 0; i < count; ++i) {
    if (notext >= MAXTEXTURES) {
      errormessage("Error Reading Texture File");
      return fileclose(f);
    }
    auto* t = (uint8_t*)getmemory(TEXTURESIZE);
    if (!t) return fileclose(f);
    if (!fileread(f, TEXTURESIZE, t)) {
      freememory(t);
      return fileclose(f);
    }
    textures[notext++] = t;
  }
  uint32_t trailer;
  fileread(f, 4, &trailer);
  fileclose(f);
}

void remaptextures() {
  if (texturesremapped) return;  // a second conversion would garble the palettes
  for (int i = 0; i < notext; ++i) {
    auto* pal = reinterpret_cast<uint16_t*>(textures[i]);
    // The first 32768 16-bit entries are the palette, 128 shade rows of 256 colours, each
    // converted to the current pixel format.
    for (int e = 0; e < 32768; ++e) pal[e] = palettecolour(pal[e]);
    uint8_t* map = textures[i] + TEXELOFFSET;
    // Swaps row r with row 255 - r for r 0 to 127, turning the 256-row texel map upside down with
    // each row moved exactly once.
    for (int row = 0; row < 128; ++row) std::swap_ranges(map + row * 256, map + row * 256 + 256, map + (255 - row) * 256);
  }
  texturesremapped = true;
}

// ---- Models ----------------------------------------------------------------------------

int32_t modelpos[MAXMODELS], modelpnts[MAXMODELS], modelpolypos[MAXMODELS];
int32_t modelpolys[MAXMODELS], modeldefs[MAXMODELS], modelflags[MAXMODELS];
int32_t nomodels = 0, nomodelpoints = 0, nomodelpolys = 0, nodefs = 0, notextpoints = 0;
int16_t xpoint[MAXMODELPOINTS], ypoint[MAXMODELPOINTS], zpoint[MAXMODELPOINTS];
uint8_t mpolypnts[MAXMODELPOLYS];
uint16_t* mpolydef[MAXMODELPOLYS];
int32_t mtextdef[MAXMODELPOLYS];
uint8_t surface[MAXMODELPOLYS];
uint8_t* texture[MAXMODELPOLYS];
uint8_t* reflect[MAXMODELPOLYS];
uint16_t colours[MAXMODELPOLYS];
uint16_t filecolours[MAXMODELPOLYS];
uint16_t modelpoints[MAXMODELDEFS];
int16_t textxoffset[MAXTEXTPOINTS], textyoffset[MAXTEXTPOINTS];
void (*computenormals)(int model) = nullptr;

// Rebuilds the display colours from the file colours kept at load, so a new pixel format can be
// applied without rereading models.
void remapmodels() {
  for (int32_t p = 0; p < nomodelpolys; ++p) colours[p] = modelcolour(filecolours[p]);
}

// Only the counters are reset; the tables are overwritten by the next loads.
void clearmodels() { nomodels = nomodelpoints = nomodelpolys = nodefs = notextpoints = 0; }

// The file holds a point count and int16 x, y, z triples, a polygon count, then per polygon its
// vertex count, point indices, 3 or 4 u, v pairs and four 16-bit fields.
void loadmodel(const char* name) {
  if (nomodels >= MAXMODELS) {
    errormessage("Error Reading Model File");
    return;
  }
  const int m = nomodels;
  // Table positions before this model, which fail restores.
  const int32_t points0 = nomodelpoints, polys0 = nomodelpolys, defs0 = nodefs, text0 = notextpoints;
  modelpos[m] = nomodelpoints;
  modelpolypos[m] = nomodelpolys;
  std::FILE* f = openread(name);
  if (!f) {
    errormessage("Error Reading Model File");
    return;
  }
  // A model that does not fit the tables or whose polygons name missing points
  // is refused whole, so the tables never hold half a model.
  auto fail = [&](bool message) {
    if (message) errormessage("Error Reading Model File");
    // nomodels is not yet raised at any failure, so the model's slot is simply reused by the next
    // load.
    nomodelpoints = points0, nomodelpolys = polys0, nodefs = defs0, notextpoints = text0;
    fileclose(f);
  };
  auto read16 = [&](int16_t& v) { return fileread(f, 2, &v) != 0; };
  int16_t p;
  // fileread has already shown its message on a short read, so fail is told not to add another.
  if (!read16(p)) return fail(false);
  if (p < 1 || nomodelpoints + p > MAXMODELPOINTS) return fail(true);
  modelpnts[m] = p;
  for (int i = 0; i < p; ++i) {
    int16_t xyz[3];
    if (!fileread(f, 6, xyz)) return fail(false);
    xpoint[nomodelpoints] = xyz[0], ypoint[nomodelpoints] = xyz[1], zpoint[nomodelpoints] = xyz[2];
    ++nomodelpoints;
  }
  int16_t fcount;
  if (!read16(fcount)) return fail(false);
  if (fcount < 1 || nomodelpolys + fcount > MAXMODELPOLYS) return fail(true);
  modelpolys[m] = fcount;
  for (int i = 0; i < fcount; ++i) {
    uint16_t v;
    if (!fileread(f, 2, &v)) return fail(false);
    // 3 to 255 vertices, so the count fits the 8-bit mpolypnts.
    if (v < 3 || v > 255 || nodefs + v > MAXMODELDEFS) return fail(true);
    // Triangles carry three texture pairs, larger polygons four.
    const int pairs = v > 3 ? 4 : 3;
    if (notextpoints + pairs > MAXTEXTPOINTS) return fail(true);
    const int poly = nomodelpolys;
    mpolypnts[poly] = (uint8_t)v;
    mpolydef[poly] = &modelpoints[nodefs];
    for (int k = 0; k < v; ++k) {
      uint16_t idx;
      if (!fileread(f, 2, &idx)) return fail(false);
      // Indices are local to this model, 0 to p - 1, and are checked before they are stored.
      if (idx >= (uint16_t)p) return fail(true);
      modelpoints[nodefs++] = idx;
    }
    mtextdef[poly] = notextpoints;
    for (int k = 0; k < pairs; ++k) {
      int16_t uv[2];
      if (!fileread(f, 4, uv)) return fail(false);
      textxoffset[notextpoints] = uv[0];
      textyoffset[notextpoints] = uv[1];
      ++notextpoints;
    }
    uint16_t rest[4];  // face type, texture index, reflection index, colour
    if (!fileread(f, 8, rest)) return fail(false);
    // Bit 7 is set on every face type loaded.
    surface[poly] = (uint8_t)(rest[0] | 0x80);
    // Texture and reflection indices past the library fall back to texture 0, which is null when
    // no textures are loaded.
    texture[poly] = textures[rest[1] < notext ? rest[1] : 0];
    reflect[poly] = textures[rest[2] < notext ? rest[2] : 0];
    // The file colour is kept so remapmodels can convert it again.
    filecolours[poly] = rest[3];
    colours[poly] = modelcolour(rest[3]);
    ++nomodelpolys;
  }
  fileclose(f);
  modeldefs[m] = nodefs - defs0;
  modelflags[m] = 0;
  nomodels += 1;
  // computenormals, when set, runs only after the model is complete and counted.
  if (computenormals) computenormals(m);
}

// ---- Sounds ----------------------------------------------------------------------------

uint8_t* sounds = nullptr;
int32_t soundsize = 0;

void freesounds() {
  freememory(sounds);
  sounds = nullptr;
  soundsize = 0;
}

// The whole file is held as one block; the old block is freed only after the new one is fully
// read, so a failed load keeps the previous sounds.
int loadsounds(const char* name) {
  std::FILE* f = openread(name);
  if (!f) return errormessage("Error Reading Sounds");
  int32_t size = filesize(f);
  auto* block = (uint8_t*)getmemory((size_t)size);
  if (!block) return fileclose(f), 0;
  if (!fileread(f, (size_t)size, block)) {
    freememory(block);
    fileclose(f);
    return 0;
  }
  fileclose(f);
  freesounds();
  sounds = block;
  soundsize = size;
  return 1;
}

// Built byte by byte, so it needs no alignment.
static uint32_t le32(const uint8_t* p) { return (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// Outputs may be null and are cleared first; found parts are pointers into the loaded block, valid
// until it is freed.
int getwave(int n, int32_t* type, const uint8_t** format, const uint8_t** data, uint32_t* size) {
  if (type) *type = 0;
  if (format) *format = nullptr;
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!sounds || soundsize < 4 || n < 0) return 0;
  const uint32_t total = (uint32_t)soundsize;
  const uint32_t count = le32(sounds);
  // An index past the count returns 0 silently, while a directory entry past the file's end is
  // reported.
  if ((uint32_t)n >= count) return 0;
  const uint64_t dir = 4 + 8ull * (uint32_t)n;
  if (dir + 8 > total) return errormessage("Error Invalid Sound File");
  if (type) *type = (int32_t)le32(sounds + dir);
  const uint32_t at = le32(sounds + dir + 4);
  if ((uint64_t)at + 12 > total || std::memcmp(sounds + at, "RIFF", 4) != 0)
    return errormessage("Error Not A Valid RIFF File");
  if (std::memcmp(sounds + at + 8, "WAVE", 4) != 0) return errormessage("Error Not A Valid WAVE File");
  const uint32_t riffsize = le32(sounds + at + 4);
  // Chunks are searched only up to the smaller of the RIFF size and the block's end.
  const uint64_t end = std::min<uint64_t>(total, (uint64_t)at + 8 + riffsize);
  bool wantformat = format != nullptr, wantdata = data != nullptr || size != nullptr;
  uint64_t pos = (uint64_t)at + 12;
  // Each chunk takes at least 8 bytes, so riffsize bounds the number of chunks and the loop cannot
  // run forever.
  for (uint32_t chunk = 0; chunk < riffsize; ++chunk) {
    if (!wantformat && !wantdata) return 1;
    if (pos + 8 > end) return errormessage("Error Invalid Sound File");
    const uint8_t* c = sounds + pos;
    const uint32_t csize = le32(c + 4);
    // 64-bit positions keep pos + 8 + csize from wrapping on a huge chunk size.
    if (pos + 8 + csize > end) return errormessage("Error Invalid Sound File");
    if (std::memcmp(c, "fmt ", 4) == 0 && wantformat) {
      // 14 bytes is the basic WAVE format record, up to block align.
      if (csize < 14) return errormessage("Error Invalid Sound File");
      *format = c + 8;
      wantformat = false;
    } else if (std::memcmp(c, "data", 4) == 0 && wantdata) {
      if (data) *data = c + 8;
      if (size) *size = csize;
      wantdata = false;
    }
    // Chunks are padded to an even length, as encode_wav writes them.
    pos += 8 + (uint64_t)csize + (csize & 1);
  }
  // 1 only when every requested part was found.
  return !wantformat && !wantdata;
}

// ---- Help text --------------------------------------------------------------------------

char* loadhelp(const char* name) {
  // The returned block has a terminating zero appended after the file's bytes, and the caller
  // releases it with freehelp.
  std::FILE* f = openread(name);
  if (!f) {
    errormessage("Error Reading Help File");
    return nullptr;
  }
  int32_t size = filesize(f);
  // One extra byte for the terminator.
  auto* block = (char*)getmemory((size_t)size + 1);
  if (!block) return fileclose(f), nullptr;
  if (!fileread(f, (size_t)size, block)) {
    freememory(block);
    fileclose(f);
    return nullptr;
  }
  fileclose(f);
  block[size] = 0;
  return block;
}

void freehelp(char* block) { freememory(block); }

// ---- Settings and high score ---------------------------------------------------------

int32_t highscore = 0;

static constexpr size_t SETTINGSSIZE = 12, HISCORESIZE = 4;
static constexpr int32_t DEFAULTLEVEL = 256;

// Whole-file read of a small file: false when it cannot be opened.
static bool readsmall(const char* name, uint8_t* buffer, size_t max, size_t& got) {
  // got is the count actually read, at most max; an empty or short file still returns true.
  std::FILE* f = openread(name);
  if (!f) return false;
  got = std::fread(buffer, 1, max, f);
  fileclose(f);
  return true;
}

static void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// Only an exact 12-byte record with every value in range is taken; anything else sets music and
// effects to 256 and controller 0 and returns false.
bool readsettings(const uint8_t* data, size_t size) {
  if (data && size == SETTINGSSIZE) {
    const int32_t m = (int32_t)le32(data), e = (int32_t)le32(data + 4), c = (int32_t)le32(data + 8);
    // What the setup screens can save: levels 128..256, one of the three controllers.
    if (m >= 128 && m <= 256 && e >= 128 && e <= 256 && c >= 0 && c <= 2) {
      musicvolume = m, effectsvolume = e, controltype = c;
      return true;
    }
  }
  musicvolume = effectsvolume = DEFAULTLEVEL;
  controltype = 0;
  return false;
}

void readhiscore(const uint8_t* data, size_t size) {
  // Shorter data leaves highscore unchanged.
  if (data && size >= 4) highscore = (int32_t)le32(data);
}

void loadsettings() {
  uint8_t b[SETTINGSSIZE + 1];  // one more: a longer file is not a settings record either
  size_t got = 0;
  // A missing file is reported and the current settings are left unchanged.
  if (!readsmall(platform::user_file("kreel.cfg").c_str(), b, sizeof b, got)) {
    errormessage("Error Reading Settings");
    return;
  }
  if (readsettings(b, got)) return;
  // An empty, cut short or garbled file would mute the game without a word:
  // the defaults take its place, and the player is told so.
  messagebox("Kreelor", "kreel.cfg was damaged: the default settings are used and saved", MB_OK);
  // The defaults just set by readsettings replace the damaged file.
  savesettings();
}

// A save that fails is told with the file and the system's reason, and the game goes
// on: the old file is whole (writes rename into place) and nothing needs the new one.
static void saveerror(const char* text, const std::string& error) {
  const std::string s = std::string(text) + "\n\n" + error;
  messagebox("Kreelor", s.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Written whole to a temporary file and renamed into place: a failed write
// leaves the old settings as they were.
void savesettings() {
  // The same three fields in the order readsettings reads them.
  uint8_t b[SETTINGSSIZE];
  put32(b, musicvolume);
  put32(b + 4, effectsvolume);
  put32(b + 8, controltype);
  std::string error;
  if (!platform::write_file_atomic(platform::user_file("kreel.cfg"), b, sizeof b, &error))
    saveerror("Error Saving Settings", error);
}

void loadhiscore() {
  uint8_t b[HISCORESIZE];
  size_t got = 0;
  if (!readsmall(platform::user_file("hiscore.dat").c_str(), b, sizeof b, got)) {
    errormessage("Error Reading High Score");
    return;
  }
  readhiscore(b, got);
}

void savehiscore() {
  // Another copy of the game may have saved a better score since this one read the
  // file: it is read again with the folder locked, and the best score is kept.
  const std::string path = platform::user_file("hiscore.dat");
  // The lock is held until the function returns, across both the read and the write.
  platform::FolderLock lock(path);
  uint8_t b[HISCORESIZE];
  size_t got = 0;
  // Only a complete 4-byte record is compared; otherwise this game's score is written as it is.
  if (readsmall(path.c_str(), b, sizeof b, got) && got == sizeof b) {
    const int32_t saved = (int32_t)le32(b);
    if (saved > highscore) highscore = saved;
  }
  put32(b, highscore);
  std::string error;
  if (!platform::write_file_atomic(path, b, sizeof b, &error)) saveerror("Error Saving High Score", error);
}

// ---- The port's own files ------------------------------------------------------------------

static bool readtextfile(const std::string& path, std::string& text, bool& exists) {
  std::vector<uint8_t> bytes;
  exists = platform::file_exists(path);
  if (!exists) return false;
  if (!platform::read_file(path, bytes, 1u << 16)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

// The next line of `text` from `at` (its "\r\n" or "\n" taken off); false at the end.
static bool nextline(const std::string& text, size_t& at, std::string& line) {
  // A last line without a newline is still returned; empty text ends at once.
  if (at >= text.size()) return false;
  size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  line = text.substr(at, end - at);
  at = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Blank and '#' lines are skipped, and the last fullscreen line wins.
bool readportsettings(const std::string& text) {
  bool full = false, seen = false;
  size_t at = 0;
  std::string line;
  while (nextline(text, at, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "fullscreen=0" || line == "fullscreen=1") {
      full = line.back() == '1';
      seen = true;
    } else if (line.find('=') == std::string::npos) {
      // A line without '=' rejects the text and clears fullscreenmode, which loadportsettings then
      // restores.
      fullscreenmode = false;
      return false;  // not a line of this file
    }
    // Other "name=value" lines are settings of a later version: left alone.
  }
  if (!seen) return false;
  fullscreenmode = fullscreenmode || full;  // --fullscreen wins for this run
  return true;
}

void loadportsettings() {
  const std::string path = platform::user_file("kreelor.ini");
  std::string text;
  bool exists = false;
  const bool wasfull = fullscreenmode;
  // Both an unreadable existing file and rejected text fall through to restoring the mode and
  // rewriting the defaults.
  if (!readtextfile(path, text, exists)) {
    if (!exists) return;  // none yet: the defaults
  } else if (readportsettings(text)) {
    return;
  }
  fullscreenmode = wasfull;
  messagebox("Kreelor", "kreelor.ini was damaged: the default port settings are used and saved", MB_OK);
  saveportsettings();
}

void saveportsettings() {
  const std::string text = std::string("fullscreen=") + (fullscreenmode ? "1" : "0") + "\n";
  std::string error;
  if (!platform::write_file_atomic(platform::user_file("kreelor.ini"), text.data(), text.size(), &error))
    saveerror("Error Saving Settings", error);
}

topentry_t topten[TOPTEN];
int32_t toptencount = 0;
static const char* const TOPTENHEADER = "kreelor top ten 1";

// The text is a header line, then "score name" lines best first; any bad line empties the table
// and returns false.
bool readtopten(const std::string& text) {
  toptencount = 0;
  size_t at = 0;
  int lineno = 0;
  auto fail = [] {
    toptencount = 0;
    return false;
  };
  std::string line;
  while (nextline(text, at, line)) {
    if (lineno++ == 0) {
      if (line != TOPTENHEADER) return fail();
      continue;
    }
    // Blank lines are skipped but still counted, so only the first line can be the header.
    if (line.empty()) continue;
    if (toptencount >= TOPTEN) return fail();
    size_t sp = line.find(' ');
    // At most 10 digits, parsed into 64 bits, so 9999999999 reaches the INT32_MAX check without
    // overflowing.
    if (sp == std::string::npos || sp == 0 || sp > 10) return fail();
    int64_t v = 0;
    for (size_t i = 0; i < sp; ++i) {
      if (line[i] < '0' || line[i] > '9') return fail();
      v = v * 10 + (line[i] - '0');
    }
    const std::string name = line.substr(sp + 1);
    if (v <= 0 || v > INT32_MAX || name.empty() || name.size() > (size_t)NAMELENGTH) return fail();
    for (char c : name)
      if (c < 32 || c > 126) return fail();
    // Equal scores may follow each other; a higher score after a lower one is rejected.
    if (toptencount > 0 && v > topten[toptencount - 1].score) return fail();  // best first
    topentry_t& e = topten[toptencount++];
    e.score = (int32_t)v;
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name.data(), name.size());
  }
  // Empty text has no header and is rejected; a header alone is a valid empty table.
  if (lineno == 0) return fail();
  return true;
}

std::string writetopten() {
  std::string text = std::string(TOPTENHEADER) + "\n";
  for (int i = 0; i < toptencount; ++i) text += std::to_string(topten[i].score) + " " + topten[i].name + "\n";
  return text;
}

void loadtopten() {
  const std::string path = platform::user_file("topten.txt");
  std::string text;
  bool exists = false;
  toptencount = 0;
  if (!readtextfile(path, text, exists)) {
    if (!exists) return;  // no table yet
  } else if (readtopten(text)) {
    return;
  }
  // The damaged file is kept for the player; the table starts empty.
  std::vector<uint8_t> bytes;
  platform::read_file(path, bytes, 1u << 20);
  std::string error;
  // The copy's result is not checked; the message is shown either way.
  platform::write_file_atomic(path + ".damaged", bytes, &error);
  messagebox("Kreelor", "topten.txt was damaged: the high score table starts empty (the file is kept as topten.txt.damaged)",
             MB_OK);
}

void savetopten() {
  const std::string text = writetopten();
  std::string error;
  if (!platform::write_file_atomic(platform::user_file("topten.txt"), text.data(), text.size(), &error))
    saveerror("Error Saving High Score", error);
}

// The place comes after every entry with an equal or better score: with 500, 300, 300 a new 300
// gets place 3; non-positive scores and places past the last slot give -1.
int toptenplace(int32_t score) {
  if (score <= 0) return -1;
  int place = 0;
  while (place < toptencount && topten[place].score >= score) ++place;
  return place < TOPTEN ? place : -1;
}

int toptenadd(int32_t score, const char* name) {
  const int place = toptenplace(score);
  if (place < 0) return -1;
  // With a full table the count stays the same and the shift overwrites the last entry, dropping
  // it.
  if (toptencount < TOPTEN) ++toptencount;
  for (int i = toptencount - 1; i > place; --i) topten[i] = topten[i - 1];
  topentry_t& e = topten[place];
  e.score = score;
  std::memset(e.name, 0, sizeof e.name);
  // Characters outside printable ASCII become '?', and a null or empty name is stored as "PLAYER".
  for (int i = 0; i < NAMELENGTH && name && name[i]; ++i) e.name[i] = (name[i] >= 32 && name[i] <= 126) ? name[i] : '?';
  if (!e.name[0]) std::snprintf(e.name, sizeof e.name, "PLAYER");
  return place;
}

}  // namespace kreelor
