/*
 * Runs the replay-open dialog with a 128 x 128 preview. On each selection change it reads the
 * replay header and checks its text, set name and start stage. It then finds the stage set in the
 * stage folder, decodes it and draws that stage's cells from the egg and boss miniatures into a
 * white RGB buffer. PaintBoxPaint hands that buffer to the dialog, together with the set name as
 * its text. Any failed check leaves the preview white, with the no-stage text.
 */
#include "zubroll/shell/OpenRepDlgs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Replay.h"
#include "zubroll/shell/settings.h"

namespace zubroll {

namespace {
constexpr int kPreviewSize = 128;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr size_t kLargestRead = 1u << 20;  // a bigger file is no replay nor stage set

// Copies the w x h rectangle at (sx, 0) of `from` to (dx, dy) of the preview,
// clipped, each pixel in the colour of its own picture's table.
void CopyRect(const TDIB& from, int sx, int w, int h, std::vector<uint32_t>& to, int dx, int dy) {
  // Target rows outside the preview and source rows beyond the picture's height are both skipped.
  for (int y = 0; y < h; ++y) {
    const int ty = dy + y;
    if (ty < 0 || ty >= kPreviewSize || y >= from.Height) continue;
    for (int x = 0; x < w; ++x) {
      const int tx = dx + x, fx = sx + x;
      if (tx < 0 || tx >= kPreviewSize || fx < 0 || fx >= from.Width) continue;
      // The palette index becomes a packed 0xRRGGBB value.
      const TRGB c = from.Palette[from.Pixels[size_t(y) * from.Width + fx]];
      to[size_t(ty) * kPreviewSize + tx] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
  }
}
}  // namespace

TOpenReplayDialog::TOpenReplayDialog(TMainZubForm& form) : form_(form) {
  Texts = LoadReplayBrowserTexts(DataFolder());
  Dialog.kind = platform::forms::FileDialogKind::Open;
  Dialog.filter = Texts.Filter;
  Dialog.default_ext = "RPY";
  Dialog.initial_dir = platform::resolve_path(FolderPath(GameRec ? GameRec->ReplayFolder : std::string("ZRReplay")));
  Dialog.title = Texts.Caption;
  Dialog.preview.caption = Texts.PreviewTitle;
  Dialog.preview.width = kPreviewSize;
  Dialog.preview.height = kPreviewSize;
  // The lambda captures this; the destructor clears it, so the dialog never calls back into a
  // destroyed object.
  Dialog.preview.on_selection_change = [this](const std::string& path, platform::forms::PreviewPicture& pic,
                                              std::string& text) {
    DoSelectionChange(path);
    PaintBoxPaint(pic);
    text = StageName;
  };
  FillWhite();
}

TOpenReplayDialog::~TOpenReplayDialog() { Dialog.preview.on_selection_change = nullptr; }

// An empty path only whitens the preview and resets the text.
void TOpenReplayDialog::DoShow() { DoSelectionChange(std::string()); }

void TOpenReplayDialog::DoClose() {}

bool TOpenReplayDialog::Execute() {
  DoShow();
  const bool ok = Dialog.execute();
  DoClose();
  if (ok) FileName = Dialog.file_name;
  return ok;
}

void TOpenReplayDialog::FillWhite() {
  Preview.assign(size_t(kPreviewSize) * kPreviewSize, kWhite);
  StageName = Texts.NoStage;
}

void TOpenReplayDialog::DrawStage(const uint8_t* cells) {
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) {
      const int v = cells[r * kStageCols + c];
      if (v == 0) continue;
      // Cells are placed 4 pixels apart across and 12 pixels apart down. For example, row 2,
      // column 5 lands at (17, 15). Egg pictures are 9 wide, so neighbours overlap, and later
      // cells draw over earlier ones.
      const int x = 4 * c - 3, y = 12 * r - 9;
      // The egg miniature keeps a cell per stage value (cell 0 unused), each 9 x 10.
      if (v >= 1 && v <= 9)
        CopyRect(form_.SmallEgg, 9 * v, 9, 12, Preview, x, y);
      else if (v >= 10 && v <= 14)
        CopyRect(form_.SmallBoss, 36 * (v - 10), 36, 45, Preview, v == 13 ? x + 2 : x, y);
    }
}

void TOpenReplayDialog::DoSelectionChange(const std::string& path) {
  FillWhite();
  if (path.empty() || !GameRec) return;
  // The replay's header, set name and start stage.
  std::vector<uint8_t> head;
  // Files shorter than 516 bytes are rejected, and only the first 516 bytes are copied into the
  // record.
  if (!platform::read_file(path, head, kLargestRead) || head.size() < 516) return;
  TReplayRec rec;
  std::memcpy(static_cast<void*>(&rec), head.data(), 516);
  if (rec.Header.str() != kReplayHeaderText) return;
  const std::string set_name = rec.SetFile.str();
  if (!PlainFileName(set_name)) return;
  if (rec.StartStage < 0 || rec.StartStage >= kStageCount) return;
  const std::string set_path = platform::resolve_path(FindInFolder(GameRec->StageFolder, set_name));
  if (!platform::file_exists(set_path)) return;
  // The set name is shown from here on; a failed read below resets it through FillWhite.
  StageName = set_name;
  std::vector<uint8_t> bytes;
  if (!platform::read_file(set_path, bytes, kLargestRead) || bytes.size() < sizeof(TStageSet)) {
    FillWhite();
    return;
  }
  auto set = std::make_unique<TStageSet>();
  std::memcpy(set.get(), bytes.data(), sizeof(TStageSet));
  VerifyStageSetAs(*set, false, 99);  // decodes the cells; its verdict does not matter here
  // Each stage takes kStageCells bytes, so the start stage's block begins at StartStage times
  // that.
  DrawStage(&set->Cells[size_t(rec.StartStage) * kStageCells]);
}

void TOpenReplayDialog::PaintBoxPaint(platform::forms::PreviewPicture& pic) const {
  pic.width = pic.height = kPreviewSize;
  // The picture is filled white, then its pixels are replaced with the preview buffer.
  pic.fill_rgb(kWhite);
  pic.rgb = Preview;
}

}  // namespace zubroll
