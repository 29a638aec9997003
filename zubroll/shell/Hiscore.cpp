#include "zubroll/shell/Hiscore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/msgbox.h"
#include "zubroll/shell/Stringhl.h"
#include "zubroll/shell/settings.h"
#include "zubroll/sprite/surface.h"

namespace zubroll {

namespace {

// Character k (1-based) of s as an unsigned code.
inline uint32_t CharAt(const std::string& s, size_t k) { return uint8_t(s[k - 1]); }
inline size_t CountedChar(size_t len) { return len == 1 ? 1 : len - 1; }

}  // namespace

int32_t HighScoreChecksum(const THighScoreRec& rec, int d, int row) {
  const TStringHolder& w = HiSumString();
  uint32_t sum = 0;
  for (int i = 0; i < kHighScoreEntries; ++i) {
    const uint32_t wn = uint32_t(w.AsInt(5 * row + i));
    const uint32_t ws = uint32_t(w.AsInt(4 * row + i));
    const std::string name = rec.Names[d][i].str();
    if (!name.empty()) sum += CharAt(name, CountedChar(name.size())) + wn;
    const std::string score = std::to_string(rec.Score[d][i]);
    sum += CharAt(score, CountedChar(score.size())) * wn;
    sum += ws * uint32_t(rec.StartStage[d][i]) + ws * uint32_t(rec.EndStage[d][i]) +
           ws * uint32_t(rec.FrameRate[d][i]);
  }
  return int32_t(sum);
}

int32_t HighScoreChecksum(int d, int row) {
  if (!HiScoreRec || d < 0 || d >= kHighScoreTables || row < 0 || row > 3) return 0;
  return HighScoreChecksum(*HiScoreRec, d, row);
}

bool HighScoreChecksumsValid(const THighScoreRec& rec) {
  for (int d = 0; d < kHighScoreTables; ++d) {
    const int row = rec.WeightRow[d];
    if (row < 0 || row > 3) return false;  // would index past the twenty weights
    if (HighScoreChecksum(rec, d, row) != rec.Checksum[d]) return false;
  }
  return true;
}

void SealHighScores(THighScoreRec& rec) {
  for (int d = 0; d < kHighScoreTables; ++d) {
    rec.WeightRow[d] = random(4);
    rec.Checksum[d] = HighScoreChecksum(rec, d, rec.WeightRow[d]);
  }
}

void ResetHighScoreTable(THighScoreRec& rec, int d) {
  if (d < 0 || d >= kHighScoreTables) return;
  std::memset(static_cast<void*>(&rec.Header), 0, sizeof rec.Header);
  rec.Header.set(kHighScoreHeader);
  static const char* const names[4] = {"DEVADIV", "ZUBZUB", "PERIWINKL", "tuvelo"};
  for (int i = 0; i < kHighScoreEntries; ++i) {
    if (d < 4) rec.Names[d][i].set(names[d]);
    rec.StartStage[d][i] = 0;
    rec.EndStage[d][i] = 0;
    rec.FrameRate[d][i] = 30;
    rec.Score[d][i] = d == 3 ? 9999999 : 50000 - 10000 * i;
  }
  std::memset(rec.Checksum, 0, sizeof rec.Checksum);
  std::memset(rec.Reserved, 0, sizeof rec.Reserved);
}

void ResetAllHighScoreTables(THighScoreRec& rec) {
  for (int d = 0; d < kHighScoreTables; ++d) ResetHighScoreTable(rec, d);
}

void ResetHighScoreTable(int d) {
  if (HiScoreRec) ResetHighScoreTable(*HiScoreRec, d);
}

std::string HighScorePath() { return UserFolder() + kHighScoreFileName; }

void LoadHighScores(THighScoreRec* as_read) {
  if (!HiScoreRec) return;
  THighScoreRec& rec = *HiScoreRec;
  const std::string path = platform::resolve_path(HighScorePath());
  if (!platform::file_exists(path)) {
    ResetAllHighScoreTables(rec);
  } else {
    std::vector<uint8_t> bytes;
    bool ok = platform::read_file(path, bytes, 1u << 20) && bytes.size() == sizeof(THighScoreRec);
    if (ok) {
      std::memcpy(static_cast<void*>(&rec), bytes.data(), sizeof rec);
      ok = HighScoreChecksumsValid(rec);
    }
    if (!ok) {
      platform::message_box(kHighScoreErrorCaption, kHighScoreErrorText, platform::MsgButtons::Ok,
                            platform::MsgIcon::Error);
      std::memset(static_cast<void*>(&rec), 0, sizeof rec);
      ResetAllHighScoreTables(rec);
    }
  }
  if (as_read) std::memcpy(static_cast<void*>(as_read), &rec, sizeof rec);
}

namespace {

struct Entry {
  std::string name;
  int32_t start, end, score, fps;
  // The frame rate is left out: every save rewrites that of table 0's first entry.
  bool operator==(const Entry& o) const {
    return name == o.name && start == o.start && end == o.end && score == o.score;
  }
};

Entry EntryOf(const THighScoreRec& rec, int d, int i) {
  return {rec.Names[d][i].str(), rec.StartStage[d][i], rec.EndStage[d][i], rec.Score[d][i], rec.FrameRate[d][i]};
}

// Takes one entry equal to e out of `pool`; whether there was one.
bool TakeOne(std::vector<Entry>& pool, const Entry& e) {
  for (size_t i = 0; i < pool.size(); ++i)
    if (pool[i] == e) {
      pool.erase(pool.begin() + long(i));
      return true;
    }
  return false;
}

// Whether a file read back holds a record this program wrote (whole, its checksums right).
bool ReadHighScoreFile(const std::string& path, THighScoreRec& out) {
  std::vector<uint8_t> bytes;
  if (!platform::read_file(path, bytes, 1u << 20) || bytes.size() != sizeof(THighScoreRec)) return false;
  std::memcpy(static_cast<void*>(&out), bytes.data(), sizeof out);
  return HighScoreChecksumsValid(out);
}

}  // namespace

void MergeHighScores(THighScoreRec& rec, const THighScoreRec& disk, const THighScoreRec* base) {
  for (int d = 0; d < kPlayedHighScoreTables; ++d) {
    std::vector<Entry> mine, known, theirs;
    for (int i = 0; i < kHighScoreEntries; ++i) {
      mine.push_back(EntryOf(rec, d, i));
      if (base) known.push_back(EntryOf(*base, d, i));
    }
    // An entry of the file that this copy read at its start is this copy's to keep or
    // drop (pushed out, or its table erased); any other one another copy saved since.
    std::vector<Entry> unmatched = mine;
    for (int i = 0; i < kHighScoreEntries; ++i) {
      const Entry e = EntryOf(disk, d, i);
      if (TakeOne(known, e) || TakeOne(unmatched, e)) continue;
      theirs.push_back(e);
    }
    if (theirs.empty()) continue;
    // The best scores win; among equal scores an entry already in this table stays ahead.
    std::vector<Entry> all = mine;
    all.insert(all.end(), theirs.begin(), theirs.end());
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    for (int i = 0; i < kHighScoreEntries; ++i) {
      rec.Names[d][i].set(all[size_t(i)].name);
      rec.StartStage[d][i] = all[size_t(i)].start;
      rec.EndStage[d][i] = all[size_t(i)].end;
      rec.Score[d][i] = all[size_t(i)].score;
      rec.FrameRate[d][i] = all[size_t(i)].fps;
    }
  }
}

bool SaveHighScores(std::string* error, THighScoreRec* as_read) {
  if (!HiScoreRec) return false;
  THighScoreRec& rec = *HiScoreRec;
  rec.FrameRate[0][0] = FpsAverage;
  const std::string path = platform::resolve_path(HighScorePath());
  // Another copy may have saved its own new entries since this one read the file:
  // read it again with the folder locked, so that no copy's entry is lost.
  platform::FolderLock lock(path);
  auto disk = std::make_unique<THighScoreRec>();
  if (ReadHighScoreFile(path, *disk)) MergeHighScores(rec, *disk, as_read);
  SealHighScores(rec);
  if (!platform::write_file_atomic(path, &rec, sizeof rec, error)) return false;
  if (as_read) std::memcpy(static_cast<void*>(as_read), &rec, sizeof rec);
  return true;
}

int HighScoreRank(const THighScoreRec& rec, int d, int score) {
  if (d < 0 || d >= kHighScoreTables) return -1;
  for (int i = 0; i < kHighScoreEntries; ++i)
    if (rec.Score[d][i] < score) return i;
  return -1;
}

int HighScoreEntryRank() {
  if (!GameRec || !HiScoreRec) return -1;
  if (GameRec->Difficulty > 2 || GameRec->Difficulty < 0 || SecretUnlocked) return -1;
  return HighScoreRank(*HiScoreRec, GameRec->Difficulty, Score);
}

void InsertHighScore(THighScoreRec& rec, int d, int rank, const std::string& name, int start_stage,
                     int end_stage, int score, int frame_rate) {
  if (d < 0 || d >= kHighScoreTables || rank < 0 || rank >= kHighScoreEntries) return;
  for (int i = kHighScoreEntries - 1; i > rank; --i) {
    rec.Names[d][i] = rec.Names[d][i - 1];
    rec.StartStage[d][i] = rec.StartStage[d][i - 1];
    rec.EndStage[d][i] = rec.EndStage[d][i - 1];
    rec.Score[d][i] = rec.Score[d][i - 1];
    rec.FrameRate[d][i] = rec.FrameRate[d][i - 1];
  }
  rec.Names[d][rank].set(name);
  rec.StartStage[d][rank] = start_stage;
  rec.EndStage[d][rank] = end_stage;
  rec.Score[d][rank] = score;
  rec.FrameRate[d][rank] = frame_rate;
}

void StoreHighScoreEntry(int rank, const std::string& name) {
  if (!GameRec || !HiScoreRec) return;
  InsertHighScore(*HiScoreRec, GameRec->Difficulty, rank, name, GameRec->StartStage, StageNo, Score,
                  FpsAverage);
}

int BestScoreOf(int d) {
  if (!HiScoreRec || d < 0 || d >= kHighScoreTables) return 99999999;
  return HiScoreRec->Score[d][0];
}

std::string HighScoreEndText(int d, int end_stage) {
  const bool cleared = (d == 0 && end_stage == 16) || (d == 1 && end_stage == 24) || (d == 2 && end_stage == 32);
  // The stored number comes from the file: any int32 shows, one-based, without overflow.
  return cleared ? std::string("-*") : "-" + std::to_string(int64_t(end_stage) + 1);
}

namespace {
constexpr int kNameMinSize = 9, kNameWrapSize = 7;

// A name too wide for its room, as two lines of about equal width: broken at the
// blank nearest its middle, or in the middle when it has none.
std::vector<std::string> WrapName(const std::string& name) {
  const size_t mid = (name.size() + 1) / 2;
  size_t cut = mid;
  for (size_t d = 0; d < mid; ++d) {
    if (mid + d < name.size() && name[mid + d] == ' ') { cut = mid + d; break; }
    if (mid >= d + 1 && mid - d - 1 > 0 && name[mid - d - 1] == ' ') { cut = mid - d - 1; break; }
  }
  std::string first = name.substr(0, cut), rest = name.substr(cut);
  while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
  while (!first.empty() && first.back() == ' ') first.pop_back();
  return {first, rest};
}
}  // namespace

void DrawHighScoreTable(TDirectDrawSurface* surface, int d) {
  if (!surface || !HiScoreRec || !GameRec || d < 0 || d >= kHighScoreTables) return;
  const THighScoreRec& rec = *HiScoreRec;
  // Rank colours red, yellow, green, blue, purple; stages in teal; shadows in black.
  static const TRGB rank_colours[5] = {{255, 0, 0}, {255, 255, 0}, {0, 128, 0}, {0, 0, 255}, {128, 0, 128}};
  const TRGB black{0, 0, 0}, teal{0, 128, 128};
  TCanvas canvas(surface);
  TFontSpec font;
  font.Size = 12;
  font.Bold = true;
  // The title's background may be any pattern: every text is ringed by the outline
  // that stands out around its colour (under the black shadow of the shadowed ones).
  auto shadowed = [&](int x, int y, const std::string& s, TRGB colour, const TFontSpec& f) {
    TFontSpec g = f;
    g.Colour = ContrastOutline(colour);
    canvas.TextOutOutlined(x - 1, y - 1, s, g, g.Colour);
    g.Colour = black;
    canvas.TextOut(x, y, s, g);
    g.Colour = colour;
    canvas.TextOut(x - 1, y - 1, s, g);
  };
  auto right = [&](int x_end, int y, const std::string& s, TRGB colour) {
    font.Colour = colour;
    canvas.TextOutOutlined(x_end - canvas.TextWidth(s, font), y, s, font, ContrastOutline(colour));
  };
  for (int i = 0; i < kHighScoreEntries; ++i) {
    const int y = 171 + 19 * i;
    shadowed(42, y, GameRec->RankTexts[i], rank_colours[i], font);
    const std::string name = rec.Names[d][i].str();
    const std::string score = std::to_string(rec.Score[d][i]);
    // A long name (the entry dialog takes 16 characters) ends short of its score,
    // shadow and outline included: it takes a smaller size, and when even that is
    // too wide it is wrapped onto two lines of a smaller size still.
    const int room = 280 - canvas.TextWidth(score, font) - kNameScoreGap - 81 - 3;  // outline and ink overhang
    TFontSpec nf = font;
    nf.Size = canvas.FittingSize(name, font, room, kNameMinSize);
    if (canvas.TextWidth(name, nf) <= room) {
      // A smaller size sits on the row's middle.
      shadowed(81, y + (font.Size - nf.Size) / 2, name, rank_colours[i], nf);
    } else {
      // Two lines of the largest size at which both fit, one above the other in the row.
      const std::vector<std::string> lines = WrapName(name);
      nf.Size = std::min(canvas.FittingSize(lines[0], font, room, kNameWrapSize),
                         canvas.FittingSize(lines[1], font, room, kNameWrapSize));
      nf.Size = std::min(nf.Size, kNameWrapSize + 1);
      const int step = nf.Size + 2;
      for (size_t k = 0; k < lines.size(); ++k)
        shadowed(81, y - 1 + int(k) * step, lines[k], rank_colours[i], nf);
    }
    right(280, y - 1, score, black);
    right(302, y - 1, std::to_string(int64_t(rec.StartStage[d][i]) + 1), teal);
    font.Colour = teal;
    canvas.TextOutOutlined(302, y - 1, HighScoreEndText(d, rec.EndStage[d][i]), font, ContrastOutline(teal));
  }
}

}  // namespace zubroll
