/*
 * Runs the modal sound settings dialog. Each bar step is 200 units: position -3 sets a volume of
 * -600, and showing divides back. While the dialog is open the bars write SfxVolume and BgmVolume
 * live so changes are heard. FormShow saves the old values and starts the music if needed; OK,
 * Cancel and the close box each put back the SFX check and stop music the dialog started, and
 * Cancel alone also restores the old volumes.
 */
#include "zubroll/shell/Volchg.h"

#include "zubroll/shell/Main.h"
#include "zubroll/shell/Music.h"
#include "zubroll/shell/settings.h"

namespace zubroll {

using namespace platform::forms;

TVolForm::TVolForm(TMainZubForm& owner) : Form("Sound Setting", 225, 136), owner_(owner) {
  name = "VolForm";
  font.name = "MS Sans Serif";
  font.size = 8;
  Label1 = &add<Label>("Label1", 16, 16);
  Label2 = &add<Label>("Label2", 16, 60);
  SFXBar = &add<TrackBar>("SFXBar", 72, 8, 150, 45);
  BGMBar = &add<TrackBar>("BGMBar", 72, 56, 150, 45);
  for (TrackBar* b : {SFXBar, BGMBar}) {
    b->set_range(-9, 0);
    b->tick_marks = TickMarks::BottomRight;
    b->show_sel_range = true;
  }
  SFXBar->on_change = [this] { SFXBarChange(); };
  BGMBar->on_change = [this] { BGMBarChange(); };
  OkBtn = &add<Button>("OkBtn", 144, 108, 75, 25);
  OkBtn->caption = "OK";
  OkBtn->is_default = true;
  OkBtn->on_click = [this] { OkBtnClick(); };
  CancelBtn = &add<Button>("CancelBtn", 56, 108, 75, 25);
  CancelBtn->caption = "Cancel";
  CancelBtn->cancel = true;
  CancelBtn->on_click = [this] { CancelBtnClick(); };
  on_show = [this] { FormShow(); };
  on_close = [this](ModalResult& r) { FormClose(r); };
  // Texts and fonts come from the data folder and override the defaults set above.
  FormCreate(LoadVolFormTexts(DataFolder()));
}

void TVolForm::FormCreate(const TVolFormTexts& t) {
  caption = t.DilgCaption;
  font.name = t.DilgCaptionFont;
  Label1->caption = t.Label1;
  Label1->font.name = t.Label1Font;
  Label1->font.bold = true;
  Label1->font.size = 10;
  Label2->caption = t.Label2;
  Label2->font.name = t.Label2Font;
  Label2->font.bold = true;
  Label2->font.size = 10;
}

void TVolForm::FormShow() {
  TMainZubForm& f = owner_;
  SFXBar->set_position(SfxVolume / 200);
  BGMBar->set_position(BgmVolume / 200);
  SFXBar->set_selection(-9, SFXBar->position());
  BGMBar->set_selection(-9, BGMBar->position());
  old_bgm_volume_ = BgmVolume;
  old_sfx_volume_ = SfxVolume;
  old_sfx_check_ = f.Menu.SFXOptionItem->checked;
  old_bgm_check_ = f.Menu.BGMOptionItem->checked;
  // The music bar works only with a music item holding a wave and music available; otherwise it is
  // disabled.
  had_music_ = f.BgmItem && f.BgmItem->HasWave() && BgmAvailable;
  if (had_music_) {
    was_playing_ = BgmPlaying;
    // Music is started so the bar's effect can be heard; was_playing_ lets OK, Cancel and close
    // stop it again.
    if (!BgmPlaying) BgmPlay(f);
    BgmRestoreVolume(f);
    f.Menu.SFXOptionItem->checked = true;  // the test sound must be heard
  } else {
    BGMBar->enabled = false;
  }
  // Starting at 0 means the first change to any position but 0 plays the test sound.
  last_test_ = 0;
}

void TVolForm::SFXBarChange() {
  SfxVolume = SFXBar->position() * 200;
  SFXBar->set_selection(-9, SFXBar->position());
  // The test sound plays only when the value changed; its second argument runs from 40 at -9 to
  // 400 at 0.
  if (SfxVolume != last_test_) owner_.PlaySound("OhNo", 40 * SFXBar->position() + 400, false);
  last_test_ = SfxVolume;
}

void TVolForm::BGMBarChange() {
  BgmVolume = BGMBar->position() * 200;
  BGMBar->set_selection(-9, BGMBar->position());
  // Applied to the item at once so the playing music changes as the bar moves.
  if (owner_.BgmItem && owner_.BgmItem->HasWave()) owner_.BgmItem->SetVolume(BgmVolume);
}

void TVolForm::OkBtnClick() {
  TMainZubForm& f = owner_;
  answered_ = true;
  SfxVolume = SFXBar->position() * 200;
  BgmVolume = BGMBar->position() * 200;
  if (f.BgmItem && f.BgmItem->HasWave()) f.BgmItem->SetVolume(BgmVolume);
  f.Menu.SFXOptionItem->checked = old_sfx_check_;
  if (had_music_ && !was_playing_) BgmStop(f);
  close(ModalResult::Ok);
}

void TVolForm::CancelBtnClick() {
  TMainZubForm& f = owner_;
  answered_ = true;
  // Cancel restores both volumes saved in FormShow and applies the music one.
  BgmVolume = old_bgm_volume_;
  SfxVolume = old_sfx_volume_;
  if (f.BgmItem && f.BgmItem->HasWave()) f.BgmItem->SetVolume(BgmVolume);
  f.Menu.SFXOptionItem->checked = old_sfx_check_;
  if (had_music_ && !was_playing_) BgmStop(f);
  close(ModalResult::Cancel);
}

void TVolForm::FormClose(ModalResult&) {
  if (answered_) return;
  // The close box: the bars' values stay in force; the rest is put back as OK does.
  TMainZubForm& f = owner_;
  f.Menu.SFXOptionItem->checked = old_sfx_check_;
  if (had_music_ && !was_playing_) BgmStop(f);
}

void ShowVolumeDialog(TMainZubForm& form) {
  TVolForm dialog(form);
  dialog.show_modal();
}

}  // namespace zubroll
