/*
 * Tests the high-score store: the per-table checksum and which characters it weighs, the default
 * tables, the rank and insertion rules, loading and saving Hiscore.dat with its corruption report,
 * the end-stage text, drawing a table, and merging this copy's tables with the file on save.
 * Fixture tests allocate the game record and shared blocks before each test and free them after.
 * They point ExePath into a temporary folder so Hiscore.dat lands there, and they capture message
 * boxes as "caption|text" strings answered Ok. Free tests zero a THighScoreRec of their own and
 * call the functions that take a record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/sprite/surface.h"

using namespace zubroll;
using zubroll::test::TempFolder;

namespace {

struct HiscoreEnv : ::testing::Test {
  TempFolder dir;
  std::vector<std::string> messages;
  void SetUp() override {
    ResetGameGlobals();
    FreeGameRec();
    ASSERT_TRUE(AllocateGameRec());
    ASSERT_TRUE(AllocateSharedBlocks());
    // ExePath names the program inside the temporary folder, so Hiscore.dat is read and written
    // beside it.
    GameRec->ExePath = dir.path() + "zubroll";
    // Message boxes are recorded rather than shown and are always answered Ok, so tests can count
    // the reports a load makes.
    platform::set_message_box_handler([this](const std::string& c, const std::string& t, platform::MsgButtons,
                                             platform::MsgIcon) {
      messages.push_back(c + "|" + t);
      return platform::MsgResult::Ok;
    });
  }
  void TearDown() override {
    // The handler is removed before freeing, so later tests get the default message box.
    platform::set_message_box_handler(nullptr);
    FreeSharedBlocks();
    FreeGameRec();
  }
  std::vector<uint8_t> ReadFile() {
    std::vector<uint8_t> b;
    platform::read_file(dir.path() + "Hiscore.dat", b);
    return b;
  }
  void WriteFile(const std::vector<uint8_t>& b) {
    ASSERT_TRUE(platform::write_file_atomic(dir.path() + "Hiscore.dat", b));
  }
  // A saved file with some entries made.
  void SaveSample() {
    ResetAllHighScoreTables(*HiScoreRec);
    // MOLE goes first in Easy (table 0) and Q fourth in table 2, so two separate tables hold
    // entries of this test.
    InsertHighScore(*HiScoreRec, 0, 0, "MOLE", 0, 16, 123456, 30);
    InsertHighScore(*HiScoreRec, 2, 3, "Q", 4, 9, 25000, 29);
    ASSERT_TRUE(SaveHighScores());
  }
  // Views the raw bytes as the record; this relies on the file being exactly the record's layout,
  // 7136 bytes as SaveThenLoad checks.
  static THighScoreRec* AsRec(std::vector<uint8_t>& b) { return reinterpret_cast<THighScoreRec*>(b.data()); }
};

// The record is memset to zero so every name, score and checksum starts from a known state before
// a test fills it.
std::unique_ptr<THighScoreRec> ZeroRec() {
  auto r = std::make_unique<THighScoreRec>();
  std::memset(static_cast<void*>(r.get()), 0, sizeof *r);
  return r;
}

}  // namespace

TEST(Hiscore, ChecksumWithTheWeights) {
  auto r = ZeroRec();
  // Row 0: name "AB" counts 'A' + W[0]; score "50000" counts its fourth character x W[0];
  // the stages and frame rate count W[0] each; the other (empty) entries count '0' x W[i].
  r->Names[0][0].set("AB");
  r->Score[0][0] = 50000;
  r->StartStage[0][0] = 1;
  r->EndStage[0][0] = 2;
  r->FrameRate[0][0] = 30;
  // Row 0's weights for entries 0 to 4 are 57, 19, 38, 83 and 16: the stages 1 and 2 and the rate
  // 30 add 33 x 57, and each empty entry adds '0' (48) times its weight.
  EXPECT_EQ(HighScoreChecksum(*r, 0, 0), (65 + 57) + 48 * 57 + 57 * 33 + 48 * (19 + 38 + 83 + 16));
  // Row 2 takes W[10 + i] for names and scores and W[8 + i] for the stages.
  r->Names[1][0].set("Z");
  r->Score[1][0] = 7;
  r->StartStage[1][0] = 3;
  // Here 'Z' (90) counts with weight 31, the '7' (55) times 31 and start stage 3 times 5, while
  // the empty entries add '0' times 89, 53, 26 and 61.
  EXPECT_EQ(HighScoreChecksum(*r, 1, 2), (90 + 31) + 55 * 31 + 5 * 3 + 48 * (89 + 53 + 26 + 61));
  // A negative score counts its "-".
  auto n = ZeroRec();
  n->Score[4][2] = -5;
  auto z = ZeroRec();
  // Only the score's sign differs between the two records, so the difference is ('-' - '0') = -3
  // times that entry's weight, 65.
  EXPECT_EQ(HighScoreChecksum(*n, 4, 1) - HighScoreChecksum(*z, 4, 1), (45 - 48) * 65);
}

// Each pair changes one character and checks whether the checksum moves: only the second-to-last
// character of a name or of the score's decimal text counts, or the only character when there is
// just one.
TEST(Hiscore, WhichCharactersTheChecksumSees) {
  struct Case { const char* before; const char* after; bool changes; };
  const Case names[] = {{"A", "B", true},          // one character: the first counts
                        {"ABCD", "ABCX", false},   // the last character never counts
                        {"ABCD", "ABXD", true},    // the second-to-last does
                        {"ABCD", "XBCD", false},
                        {"", "A", true}};
  for (const Case& c : names) {
    auto r = ZeroRec();
    r->Names[2][3].set(c.before);
    const int32_t a = HighScoreChecksum(*r, 2, 1);
    r->Names[2][3].set(c.after);
    EXPECT_EQ(HighScoreChecksum(*r, 2, 1) != a, c.changes) << c.before << " -> " << c.after;
  }
  struct Score { int before, after; bool changes; };
  const Score scores[] = {{12345, 12355, true}, {12345, 12346, false}, {12345, 92345, false},
                          {5, 6, true},          {40, 50, true},        {40, 41, false}};
  // For 12345 the weighed digit is the 4: changing it moves the sum, changing the first or last
  // digit does not; 40 to 50 changes the weighed digit and 40 to 41 does not.
  for (const Score& c : scores) {
    auto r = ZeroRec();
    r->Score[0][1] = c.before;
    const int32_t a = HighScoreChecksum(*r, 0, 3);
    r->Score[0][1] = c.after;
    EXPECT_EQ(HighScoreChecksum(*r, 0, 3) != a, c.changes) << c.before << " -> " << c.after;
  }
}

// Tables are filled first, then the reset must rewrite the header, every score and tables 0 to 3's
// names, and zero the checksums and reserved integers, yet leave table 4's names and the weight
// rows as they were.
TEST(Hiscore, DefaultTables) {
  auto r = ZeroRec();
  for (int i = 0; i < 5; ++i) r->Names[4][i].set("keep");
  r->Checksum[0] = 5;
  r->Reserved[9] = 7;
  r->WeightRow[2] = 3;
  ResetAllHighScoreTables(*r);
  EXPECT_EQ(r->Header.len, 16);
  EXPECT_EQ(r->Header.str(), "ZUBROLLW00001000");
  const char* names[5] = {"DEVADIV", "ZUBZUB", "PERIWINKL", "tuvelo", "keep"};
  for (int d = 0; d < 5; ++d)
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(r->Names[d][i].str(), names[d]);
      // Table 3 holds 9999999 in every place; the others count down from 50000 in steps of 10000.
      EXPECT_EQ(r->Score[d][i], d == 3 ? 9999999 : 50000 - 10000 * i);
      EXPECT_EQ(r->StartStage[d][i], 0);
      EXPECT_EQ(r->EndStage[d][i], 0);
      EXPECT_EQ(r->FrameRate[d][i], 30);
    }
  for (int d = 0; d < 5; ++d) EXPECT_EQ(r->Checksum[d], 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r->Reserved[i], 0);
  EXPECT_EQ(r->WeightRow[2], 3);
}

// A score ranks only above an entry: 50001 takes place 0, 50000 ties the first and lands at 1,
// 10001 beats only the last, and 10000 or less gets -1; table 3, full of 9999999, and table 5, out
// of range, give no rank.
TEST(Hiscore, RankRule) {
  auto r = ZeroRec();
  ResetAllHighScoreTables(*r);
  struct Case { int score, rank; };
  const Case cases[] = {{10000, -1}, {10001, 4}, {50000, 1}, {50001, 0}, {35000, 2}, {0, -1}, {-5, -1}};
  for (const Case& c : cases) EXPECT_EQ(HighScoreRank(*r, 1, c.score), c.rank) << c.score;
  EXPECT_EQ(HighScoreRank(*r, 3, 9999999), -1);
  EXPECT_EQ(HighScoreRank(*r, 5, 1), -1);
}

// Inserting at place 1 moves places 1 to 3 down one and drops the old place 4, LAST; the other
// tables are untouched.
TEST(Hiscore, InsertMovesEntriesDown) {
  auto r = ZeroRec();
  ResetAllHighScoreTables(*r);
  r->Names[0][4].set("LAST");
  InsertHighScore(*r, 0, 1, "NEW", 2, 7, 45000, 28);
  EXPECT_EQ(r->Names[0][1].str(), "NEW");
  EXPECT_EQ(r->Score[0][1], 45000);
  EXPECT_EQ(r->StartStage[0][1], 2);
  EXPECT_EQ(r->EndStage[0][1], 7);
  EXPECT_EQ(r->FrameRate[0][1], 28);
  EXPECT_EQ(r->Score[0][0], 50000);
  EXPECT_EQ(r->Score[0][2], 40000);
  EXPECT_EQ(r->Score[0][4], 20000);  // the old fifth entry is gone
  EXPECT_EQ(r->Names[0][4].str(), "DEVADIV");
  EXPECT_EQ(r->Score[1][1], 40000);  // other tables untouched
}

// Entry ranks come only for tables 0 to 2 and never with the secret unlocked; the stored entry
// takes its start stage, end stage and frame rate from the run's globals.
TEST_F(HiscoreEnv, EntryRankOnlyForPlayedDifficulties) {
  ResetAllHighScoreTables(*HiScoreRec);
  Score = 99999999;
  struct Case { int difficulty; bool secret; int rank; };
  const Case cases[] = {{0, false, 0}, {2, false, 0}, {3, false, -1}, {99, false, -1}, {1, true, -1}};
  for (const Case& c : cases) {
    GameRec->Difficulty = c.difficulty;
    SecretUnlocked = c.secret;
    EXPECT_EQ(HighScoreEntryRank(), c.rank) << c.difficulty;
  }
  SecretUnlocked = false;
  GameRec->Difficulty = 1;
  GameRec->StartStage = 4;
  StageNo = 11;
  Score = 50000;
  FpsAverage = 27;
  const int rank = HighScoreEntryRank();
  ASSERT_EQ(rank, 1);
  StoreHighScoreEntry(rank, "ME");
  EXPECT_EQ(HiScoreRec->Names[1][1].str(), "ME");
  EXPECT_EQ(HiScoreRec->StartStage[1][1], 4);
  EXPECT_EQ(HiScoreRec->EndStage[1][1], 11);
  EXPECT_EQ(HiScoreRec->FrameRate[1][1], 27);
  EXPECT_EQ(BestScoreOf(1), 50000);
  // An out-of-range table gives 99999999, and the two-argument checksum works on the live
  // HiScoreRec.
  EXPECT_EQ(BestScoreOf(5), 99999999);
  EXPECT_EQ(HighScoreChecksum(1, 2), HighScoreChecksum(*HiScoreRec, 1, 2));
}

// A missing file loads the defaults with no message.
TEST_F(HiscoreEnv, MissingFileGivesDefaultsSilently) {
  HiScoreRec->Score[0][0] = 1;
  LoadHighScores();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(HiScoreRec->Score[0][0], 50000);
  EXPECT_EQ(HiScoreRec->Names[2][4].str(), "PERIWINKL");
}

TEST_F(HiscoreEnv, SaveThenLoad) {
  FpsAverage = 24;
  SaveSample();
  std::vector<uint8_t> b = ReadFile();
  // The file is the raw record, 7136 bytes, and it loads back byte for byte, as the memcmp below
  // checks.
  ASSERT_EQ(b.size(), 7136u);
  THighScoreRec* f = AsRec(b);
  EXPECT_EQ(f->FrameRate[0][0], 24);  // the current frame rate goes into entry 0 of Easy
  for (int d = 0; d < 5; ++d) {
    // Each table is sealed with a weight row from 0 to 3 and a checksum computed with that row.
    EXPECT_GE(f->WeightRow[d], 0);
    EXPECT_LE(f->WeightRow[d], 3);
    EXPECT_EQ(f->Checksum[d], HighScoreChecksum(*f, d, f->WeightRow[d]));
  }
  ResetAllHighScoreTables(*HiScoreRec);
  LoadHighScores();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(HiScoreRec->Names[0][0].str(), "MOLE");
  EXPECT_EQ(HiScoreRec->Score[0][0], 123456);
  EXPECT_EQ(HiScoreRec->Names[2][3].str(), "Q");
  EXPECT_EQ(std::memcmp(HiScoreRec, b.data(), b.size()), 0);
}

// Each case tampers with a copy of a good file: a checked field, a bad weight row or a wrong size
// gives one report and the default tables, while bytes the checksum ignores load silently with the
// entries intact.
TEST_F(HiscoreEnv, DamagedFilesAreReportedAndReset) {
  SaveSample();
  const std::vector<uint8_t> good = ReadFile();
  struct Case {
    const char* what;
    void (*tamper)(std::vector<uint8_t>&);
    bool reported;
  };
  // 123456 to 123466 changes the second-to-last digit, the one the checksum weighs.
  const Case cases[] = {
      {"score's second-to-last digit", [](std::vector<uint8_t>& b) { AsRec(b)->Score[0][0] = 123466; }, true},
      {"start stage", [](std::vector<uint8_t>& b) { AsRec(b)->StartStage[2][3] += 1; }, true},
      {"checksum of the reserved table", [](std::vector<uint8_t>& b) { AsRec(b)->Checksum[4] ^= 1; }, true},
      {"weight row out of range", [](std::vector<uint8_t>& b) { AsRec(b)->WeightRow[1] = 7; }, true},
      {"negative weight row", [](std::vector<uint8_t>& b) { AsRec(b)->WeightRow[3] = -1; }, true},
      {"short file", [](std::vector<uint8_t>& b) { b.resize(7135); }, true},
      {"long file", [](std::vector<uint8_t>& b) { b.push_back(0); }, true},
      {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, true},
      // The checksum does not see a name's last character nor the reserved integers.
      {"last character of a name", [](std::vector<uint8_t>& b) { AsRec(b)->Names[0][0].chars[3] = 'X'; }, false},
      {"reserved integers", [](std::vector<uint8_t>& b) { AsRec(b)->Reserved[4] = 99; }, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.tamper(b);
    WriteFile(b);
    messages.clear();
    LoadHighScores();
    if (c.reported) {
      ASSERT_EQ(messages.size(), 1u) << c.what;
      EXPECT_EQ(messages[0], "File Error|Hiscore.dat file is cruppted");
      for (int d = 0; d < 3; ++d) EXPECT_EQ(HiScoreRec->Score[d][0], 50000) << c.what;
      EXPECT_EQ(HiScoreRec->Names[0][0].str(), "DEVADIV");
      EXPECT_EQ(HiScoreRec->Header.str(), "ZUBROLLW00001000");
    } else {
      EXPECT_TRUE(messages.empty()) << c.what;
      EXPECT_EQ(HiScoreRec->Score[0][0], 123456) << c.what;
    }
  }
}

// Resetting table 1 leaves Easy's MOLE and table 2's Q in place; a save followed by a load then
// reports nothing.
TEST_F(HiscoreEnv, ErasingOneTableLeavesTheOthers) {
  SaveSample();
  LoadHighScores();
  ResetHighScoreTable(1);
  EXPECT_EQ(HiScoreRec->Score[0][0], 123456);
  EXPECT_EQ(HiScoreRec->Names[2][3].str(), "Q");
  EXPECT_EQ(HiScoreRec->Names[1][0].str(), "ZUBZUB");
  // The checksums of the kept tables are valid again only after the save at exit.
  EXPECT_FALSE(HighScoreChecksumsValid(*HiScoreRec));
  ASSERT_TRUE(SaveHighScores());
  messages.clear();
  LoadHighScores();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(HiScoreRec->Score[0][0], 123456);
}

// The text is "-*" for end stage 16, 24 or 32 in tables 0, 1 and 2; otherwise it is "-" and end +
// 1, which wraps: 2147483647 gives "-2147483648", and the minimum gives "--2147483647".
TEST(Hiscore, EndStageText) {
  struct Case { int d, end; const char* text; };
  const Case cases[] = {{0, 16, "-*"}, {1, 24, "-*"}, {2, 32, "-*"}, {0, 15, "-16"},
                        {1, 16, "-17"}, {2, 24, "-25"}, {3, 32, "-33"}, {0, 0, "-1"},
                        {0, 2147483647, "-2147483648"}, {1, -2147483647 - 1, "--2147483647"}};
  for (const Case& c : cases) EXPECT_EQ(HighScoreEndText(c.d, c.end), c.text) << c.d << " " << c.end;
}

// A file whose stage numbers are the extremes of their type, checksums re-sealed,
// loads as it is and draws without overflow in the one-based stage columns.
TEST_F(HiscoreEnv, ExtremeStagesFromTheFileLoadAndDraw) {
  ResetAllHighScoreTables(*HiScoreRec);
  for (int d = 0; d < 5; ++d)
    for (int i = 0; i < 5; ++i) {
      // Alternate places hold the largest and smallest int in the start and end stages, so both
      // signs meet the one-based columns.
      HiScoreRec->StartStage[d][i] = i % 2 ? -2147483647 - 1 : 2147483647;
      HiScoreRec->EndStage[d][i] = i % 2 ? 2147483647 : -2147483647 - 1;
    }
  ASSERT_TRUE(SaveHighScores());
  ResetAllHighScoreTables(*HiScoreRec);
  LoadHighScores();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(HiScoreRec->StartStage[1][0], 2147483647);
  EXPECT_EQ(HiScoreRec->EndStage[1][1], 2147483647);
  TDirectDrawSurface surface;
  // Every table, 3 and 4 included, must draw on these values; the check is that drawing completes.
  for (int d = 0; d < 5; ++d) DrawHighScoreTable(&surface, d);
  EXPECT_EQ(HighScoreEndText(2, HiScoreRec->EndStage[2][1]), "-2147483648");
}

TEST_F(HiscoreEnv, DrawHighScoreTableInRankColours) {
  ResetAllHighScoreTables(*HiScoreRec);
  HiScoreRec->EndStage[0][0] = 16;
  TDirectDrawSurface surface;
  // The palette is white apart from indices 0 to 6, so a pixel's index shows what drew it: 1 to 5
  // the rank colours, 0 the score and 6 the stage columns.
  for (TRGB& p : surface.Palette) p = TRGB{255, 255, 255};
  const TRGB colours[7] = {{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 128, 0}, {0, 0, 255}, {128, 0, 128}, {0, 128, 128}};
  for (int i = 0; i < 7; ++i) surface.Palette[i] = colours[i];
  surface.Fill(200);
  DrawHighScoreTable(&surface, 0);
  auto count = [&](int colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += surface.Pixel(x, y) == colour;
    return n;
  };
  for (int i = 0; i < 5; ++i) {
    // Rows start at y 170 and are 19 pixels tall: rank labels in x 41 to 80, names in 80 to 200,
    // the black score ending by x 281, then the start and end stage columns.
    const int y = 171 + 19 * i - 1;
    EXPECT_GT(count(1 + i, 41, 80, y, y + 19), 0) << "rank label " << i;
    EXPECT_GT(count(1 + i, 80, 200, y, y + 19), 0) << "name " << i;
    EXPECT_GT(count(0, 200, 281, y, y + 19), 0) << "score " << i;
    EXPECT_EQ(count(0, 282, 400, y, y + 19), 0) << "score ends at 280 " << i;
    EXPECT_GT(count(6, 281, 302, y, y + 19), 0) << "start stage " << i;
    EXPECT_GT(count(6, 302, 340, y, y + 19), 0) << "end stage " << i;
  }
  // Nothing outside the table's rows.
  EXPECT_EQ(count(0, 0, 512, 0, 160), 0);
  EXPECT_EQ(count(0, 0, 512, 280, 400), 0);
}

// The entry dialog takes names of 16 characters: the widest of them still ends
// short of its score, and a short name is drawn at its natural width.
TEST_F(HiscoreEnv, LongestNamesStayClearOfTheScore) {
  struct Row { const char* name; int score; };
  const Row rows[5] = {{"Wonderful Winner", 99999999}, {"Mole Player 1234", 12345678},
                       {"WWWWWWWWWWWWWWWW", 1234567}, {"MMMMMMMMMMMMMMMM", 100}, {"Zub", 5}};
  ResetAllHighScoreTables(*HiScoreRec);
  for (int i = 0; i < 5; ++i) {
    HiScoreRec->Names[0][i].set(rows[i].name);
    HiScoreRec->Score[0][i] = rows[i].score;
  }
  TDirectDrawSurface with, without;
  for (TDirectDrawSurface* s : {&with, &without}) {
    for (TRGB& p : s->Palette) p = TRGB{255, 255, 255};
    const TRGB colours[7] = {{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 128, 0}, {0, 0, 255}, {128, 0, 128},
                             {0, 128, 128}};
    for (int i = 0; i < 7; ++i) s->Palette[i] = colours[i];
    s->Fill(200);
  }
  DrawHighScoreTable(&with, 0);
  // The names are blanked for a second drawing, so the pixels that differ between the two drawings
  // are exactly the names.
  auto names = *HiScoreRec;
  for (int i = 0; i < 5; ++i) HiScoreRec->Names[0][i].set("");
  DrawHighScoreTable(&without, 0);
  *HiScoreRec = names;
  for (int i = 0; i < 5; ++i) {
    const int y = 171 + 19 * i - 1;
    // The score's first column: its leftmost black pixel in the row without names.
    int score_left = 512;
    // Leftmost black pixel between x 150 and 280 in the drawing without names marks where the
    // score starts.
    for (int yy = y; yy < y + 19; ++yy)
      for (int x = 150; x < 281; ++x)
        if (without.Pixel(x, yy) == 0) score_left = std::min(score_left, x);
    ASSERT_LT(score_left, 281) << i;
    int name_right = -1, name_pixels = 0;
    for (int yy = y; yy < y + 19; ++yy)
      for (int x = 0; x < 512; ++x)
        if (with.Pixel(x, yy) != without.Pixel(x, yy)) name_right = std::max(name_right, x), ++name_pixels;
    EXPECT_GT(name_pixels, 0) << rows[i].name;
    // Every name's rightmost pixel must stay at least kNameScoreGap short of the score's first
    // column.
    EXPECT_LE(name_right + kNameScoreGap, score_left) << rows[i].name;
  }
  // "Zub" fits as it is: drawn exactly as TextOut draws it.
  TDirectDrawSurface plain;
  std::copy(std::begin(with.Palette), std::end(with.Palette), std::begin(plain.Palette));
  plain.Fill(200);
  TCanvas pc(&plain);
  TFontSpec font;
  font.Size = 12;
  font.Bold = true;
  font.Colour = TRGB{128, 0, 128};
  // Row 4's name is drawn alone in the table's font, 12-point bold in colour 5, at x 80; each
  // colour-5 pixel of it must be colour 5 in the table too.
  pc.TextOut(80, 171 + 19 * 4 - 1, "Zub", font);
  for (int yy = 171 + 19 * 4 - 1; yy < 171 + 19 * 5; ++yy)
    for (int x = 80; x < 140; ++x)
      if (plain.Pixel(x, yy) == 5) {
        EXPECT_EQ(with.Pixel(x, yy), 5) << x << "," << yy;
      }
}

// The save's merge with the file as another copy of the game left it: entries that
// copy added are kept when they rank, this copy's own changes (new entries, an
// erased table) win over what the file held when this copy read it.
TEST_F(HiscoreEnv, MergeKeepsEveryCopysBestScores) {
  // Each record starts from the default tables.
  auto fresh = [] {
    auto r = ZeroRec();
    ResetAllHighScoreTables(*r);
    return r;
  };
  // base is the file as this copy read it, disk the file now, and mine this copy's tables built
  // from base plus its own changes; only table 0 is compared after the merge, and table 1 must
  // stay at its default.
  struct Case {
    const char* what;
    void (*base)(THighScoreRec&);  // the file as this copy read it
    void (*disk)(THighScoreRec&);  // the file now
    void (*mine)(THighScoreRec&);  // this copy's tables
    std::vector<std::pair<std::string, int>> easy;  // table 0 after the merge
  };
  // An equal score keeps this copy's entry ahead; a table erased here stays erased unless the file
  // gained an entry since it was read; a rewritten first frame rate alone adds no entry.
  const Case cases[] = {
      {"the other copy's first place and this copy's second",
       [](THighScoreRec&) {},
       [](THighScoreRec& r) { InsertHighScore(r, 0, 0, "OTHER", 0, 5, 70000, 30); },
       [](THighScoreRec& r) { InsertHighScore(r, 0, 1, "MINE", 0, 4, 45000, 30); },
       {{"OTHER", 70000}, {"DEVADIV", 50000}, {"MINE", 45000}, {"DEVADIV", 40000}, {"DEVADIV", 30000}}},
      {"an equal score: this copy's entry stays ahead",
       [](THighScoreRec&) {},
       [](THighScoreRec& r) { InsertHighScore(r, 0, 0, "OTHER", 0, 5, 60000, 30); },
       [](THighScoreRec& r) { InsertHighScore(r, 0, 0, "MINE", 0, 4, 60000, 30); },
       {{"MINE", 60000}, {"OTHER", 60000}, {"DEVADIV", 50000}, {"DEVADIV", 40000}, {"DEVADIV", 30000}}},
      {"nothing new on file: this copy's tables as they are",
       [](THighScoreRec& r) { InsertHighScore(r, 0, 0, "OLD", 0, 5, 90000, 30); },
       [](THighScoreRec& r) { InsertHighScore(r, 0, 0, "OLD", 0, 5, 90000, 30); },
       [](THighScoreRec& r) { ResetHighScoreTable(r, 0); },  // erased in this copy
       {{"DEVADIV", 50000}, {"DEVADIV", 40000}, {"DEVADIV", 30000}, {"DEVADIV", 20000}, {"DEVADIV", 10000}}},
      {"erased here, a new entry there: the new entry only",
       [](THighScoreRec& r) { InsertHighScore(r, 0, 0, "OLD", 0, 5, 90000, 30); },
       [](THighScoreRec& r) {
         InsertHighScore(r, 0, 0, "OLD", 0, 5, 90000, 30);
         InsertHighScore(r, 0, 2, "NEW", 1, 3, 45000, 30);
       },
       [](THighScoreRec& r) { ResetHighScoreTable(r, 0); },
       {{"DEVADIV", 50000}, {"NEW", 45000}, {"DEVADIV", 40000}, {"DEVADIV", 30000}, {"DEVADIV", 20000}}},
      {"the first entry's frame rate rewritten by a save is the same entry",
       [](THighScoreRec&) {},
       [](THighScoreRec& r) { r.FrameRate[0][0] = 17; },
       [](THighScoreRec& r) { r.FrameRate[0][0] = 29; },
       {{"DEVADIV", 50000}, {"DEVADIV", 40000}, {"DEVADIV", 30000}, {"DEVADIV", 20000}, {"DEVADIV", 10000}}},
  };
  for (const Case& c : cases) {
    auto base = fresh(), disk = fresh(), mine = fresh();
    c.base(*base);
    c.base(*mine);  // this copy's changes start from what it read
    c.mine(*mine);
    c.disk(*disk);
    MergeHighScores(*mine, *disk, base.get());
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(mine->Names[0][i].str(), c.easy[size_t(i)].first) << c.what << " " << i;
      EXPECT_EQ(mine->Score[0][i], c.easy[size_t(i)].second) << c.what << " " << i;
    }
    EXPECT_EQ(mine->Names[1][0].str(), "ZUBZUB") << c.what;
  }
}
