// The replay browser: the open-file dialog for ".RPY" files with a stage preview
// on its right: the 128 x 128 picture of the replay's stage drawn from the
// "SmallEgg" and "SmallBoss" miniatures, and the stage set's name (or "None").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/file_dialog.h"
#include "zubroll/shell/texts.h"

namespace zubroll {

class TMainZubForm;

class TOpenReplayDialog {
 public:
  // Texts (built-in or the text file's "MISC" keys), filter, default extension,
  // first folder, title; the preview picture and the two miniatures.
  explicit TOpenReplayDialog(TMainZubForm& form);
  ~TOpenReplayDialog();  // Destroy
  TOpenReplayDialog(const TOpenReplayDialog&) = delete;
  TOpenReplayDialog& operator=(const TOpenReplayDialog&) = delete;

  // Shows the dialog; true with FileName (full path) when a file was chosen.
  bool Execute();
  std::string FileName;

  // The selection changed to `path` ("" when no existing file is selected): the
  // preview and the stage-name text follow it.
  void DoSelectionChange(const std::string& path);
  // The paint box: the preview picture at (0, 0).
  void PaintBoxPaint(platform::forms::PreviewPicture& picture) const;
  void DoShow();
  void DoClose();

  TReplayBrowserTexts Texts;
  std::vector<uint32_t> Preview;  // 128 x 128 pixels, 0x00RRGGBB
  std::string StageName;   // the stage-name panel's text
  platform::forms::FileDialog Dialog;

 private:
  TMainZubForm& form_;
  void FillWhite();
  void DrawStage(const uint8_t* cells);  // 14 rows of 34 cell values
};

}  // namespace zubroll
