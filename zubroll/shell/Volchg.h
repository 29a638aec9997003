// The volume dialog "Sound Setting": one track bar for the effects, one for the
// music (-9 .. 0, times 200 hundredths of a decibel), OK and Cancel.
#pragma once
#include "platform/forms/form.h"
#include "zubroll/shell/texts.h"

namespace zubroll {

class TMainZubForm;

class TVolForm : public platform::forms::Form {
 public:
  explicit TVolForm(TMainZubForm& owner);
  platform::forms::Label* Label1 = nullptr;
  platform::forms::Label* Label2 = nullptr;
  platform::forms::TrackBar* SFXBar = nullptr;
  platform::forms::TrackBar* BGMBar = nullptr;
  platform::forms::Button* OkBtn = nullptr;
  platform::forms::Button* CancelBtn = nullptr;

  void FormCreate(const TVolFormTexts& texts);
  void FormShow();
  void SFXBarChange();
  void BGMBarChange();
  void OkBtnClick();
  void CancelBtnClick();
  void FormClose(platform::forms::ModalResult& result);

 private:
  TMainZubForm& owner_;
  int old_bgm_volume_ = 0, old_sfx_volume_ = 0;
  bool old_sfx_check_ = false, old_bgm_check_ = false;
  bool had_music_ = false, was_playing_ = false;
  int last_test_ = 0;
  bool answered_ = false;  // OK or Cancel ran (the close box runs neither)
};

// SoundVolumeClick's dialog: created, shown modally and released.
void ShowVolumeDialog(TMainZubForm& form);

}  // namespace zubroll
