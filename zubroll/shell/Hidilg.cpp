/*
 * Builds and runs the modal name-entry dialog shown when a finished run earns a high score.
 * HighScoreCheck asks for the rank, halts the frame drivers, shows THiForm modally, then stores
 * the typed name at that rank and restarts the game. The constructor lays out the controls and
 * FormCreate fills their captions, fonts and colours, and copies the game's "HiScore" sample into
 * the dialog's own wave list. FormShow focuses the name box and plays that sample when sound
 * effects are on, and OK stays disabled while the name is empty.
 */
#include "zubroll/shell/Hidilg.h"

#include <algorithm>

#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/settings.h"

namespace zubroll {

using namespace platform::forms;

// Indexed by difficulty 0..2 and rank 0..4; FormCreate clamps both so a lookup stays inside these
// arrays.
const uint32_t kLevelColours[3] = {clGreen, clYellow, clRed};
const uint32_t kRankColours[5] = {clRed, clYellow, clGreen, clBlue, clPurple};

THiForm::THiForm(TMainZubForm& owner, const THiFormTexts& texts, int difficulty, int rank)
    : Form("Congratulations!", kHiFormWidth, kHiFormHeight), WaveList(owner.DXWaveList.Mixer()), owner_(owner) {
  name = "HiForm";
  close_box = true;
  font.name = "MS Sans Serif";
  font.size = 8;
  Omedeto = &add<StaticText>("Omedeto", 16, 8, 199, 20);
  Label2 = &add<Label>("Label2", 64, 32);
  HiMessage = &add<StaticText>("HiMessage", 112, 32, 67, 17);
  Label1 = &add<Label>("Label1", 64, 52);
  RankMessage = &add<Label>("RankMessage", 112, 52);
  StaticText2 = &add<StaticText>("StaticText2", 56, 72, 142, 17);
  HiName = &add<Edit>("HiName", 12, 92, 133, 21);
  OkBtn = &add<Button>("OkBtn", 152, 92, 73, 21);
  FormCreate(texts, difficulty, rank);
}

void THiForm::FormCreate(const THiFormTexts& t, int difficulty, int rank) {
  caption = t.DilgCaption;
  font.name = t.DilgCaptionFont;
  Omedeto->caption = t.Omedeto;
  Omedeto->font.name = t.OmedetoFont;
  Omedeto->font.bold = true;
  Omedeto->font.size = 10;
  Label2->caption = t.Label2;
  Label2->font.name = t.Label2Font;
  Label2->font.bold = true;
  Label2->font.color = clBlack;
  // Out-of-range values show the nearest end: a difficulty of 5 picks LevelNames[2] and colour 2.
  difficulty = std::clamp(difficulty, 0, 2);
  rank = std::clamp(rank, 0, 4);
  HiMessage->caption = t.LevelNames[difficulty];
  HiMessage->font.bold = true;
  HiMessage->font.color = kLevelColours[difficulty];
  Label1->caption = t.Label1;
  Label1->font.name = t.Label1Font;
  Label1->font.bold = true;
  RankMessage->caption = t.RankNames[rank];
  RankMessage->font.bold = true;
  RankMessage->font.color = kRankColours[rank];
  StaticText2->caption = t.StaticText2;
  StaticText2->font.name = t.StaticText2Font;
  StaticText2->font.bold = true;
  HiName->max_length = kHiNameLength;
  HiName->on_change = [this] { HiNameChange(); };
  OkBtn->caption = "OK";
  OkBtn->is_default = true;
  // Enabled by HiNameChange once the name box holds at least one character.
  OkBtn->enabled = false;
  OkBtn->on_click = [this] { OkBtnClick(); };
  on_show = [this] { FormShow(); };
  // The same sample as the game's "HiScore", any number of plays at once.
  TWaveCollectionItem& w = WaveList.Add("NewHiScore");
  // Without the game's sample the item gets no wave, and FormShow then plays nothing.
  if (TWaveCollectionItem* src = owner_.DXWaveList.FindOrNull("HiScore"); src && src->HasWave()) w.SetWave(src->Wave());
  // 1 << 20 is 1048576 plays at once, so a repeat never cuts off one still sounding.
  w.MaxPlayingCount = 1 << 20;
  w.Looped = false;
}

void THiForm::FormShow() {
  focus(HiName);
  // Plays only when the sound-effects menu item is checked and the sound device started.
  if (owner_.Menu.SFXOptionItem->checked && owner_.DXSound.Initialized()) {
    TWaveCollectionItem* w = WaveList.FindOrNull("NewHiScore");
    if (w && w->HasWave()) {
      w->SetVolume(SfxVolume);
      w->SetPan(0);
      w->Play(false);
    }
  }
}

void THiForm::HiNameChange() { OkBtn->enabled = !HiName->text().empty(); }

void THiForm::OkBtnClick() { DoOk(); }

void THiForm::DoOk() { close(ModalResult::Ok); }

void HighScoreCheck(TMainZubForm& form) {
  // The rank the score earns, if any.
  const int rank = HighScoreEntryRank();
  // A rank of -1 means no entry: nothing is halted or shown.
  if (rank < 0) return;
  const THiFormTexts texts = LoadHiFormTexts(DataFolder());
  // The game stands still while the name is typed.
  form.StopFrameDrivers();
  // Global focus keeps the game's sound audible while the dialog, not the game window, holds
  // focus.
  form.DXSound.Options |= soGlobalFocus;
  // The name entry.
  std::string name;
  {
    // The dialog lives only in this block; its name is copied out before it is destroyed.
    THiForm dialog(form, texts, GameRec->Difficulty, rank);
    form.ShowCursor();
    dialog.show_modal();
    name = dialog.HiName->text();
  }
  // The entries below move down and the new one takes the rank.
  StoreHighScoreEntry(rank, name);
  // The game goes on.
  form.HideCursor();
  // Undoes the flag set before the dialog, after the entry is stored.
  form.DXSound.Options &= ~unsigned(soGlobalFocus);
  form.RestoreFrameDriver();
}

}  // namespace zubroll
