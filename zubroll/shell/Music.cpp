/*
 * Keeps one looping music item. BgmSetup reads the chosen wave once and either fills the item or
 * switches sound off and disables the sound menu items. Every later operation first checks the
 * item, its wave and BgmAvailable, and most also check the BG&M item. A music change goes through
 * TBGMFaderSprite, which ChooseBlindMusic creates and BgmBlindClosed flags. Each frame the fader
 * fades the music out until the blind closes, mutes it, unloads it at Delay 5, reloads the target
 * at Delay 0 and fades it in. BgmRate and BgmRateStep are taken from each loaded wave and drive
 * BgmSetSpeed.
 */
#include "zubroll/shell/Music.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_io.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Main.h"

namespace zubroll {

namespace {
bool HasMusic(TMainZubForm& f) { return f.BgmItem && f.BgmItem->HasWave() && BgmAvailable; }
// The operations that act only while "BG&M" is checked.
bool MusicOn(TMainZubForm& f) { return HasMusic(f) && f.Menu.BGMOptionItem->checked; }

// At most 64 MiB (64u << 20) of the resolved path is read. A file that cannot be read or parsed,
// or whose sample data is empty, counts as no music.
bool ReadMusic(const std::string& path, platform::WavData& wav) {
  std::vector<uint8_t> bytes;
  std::string err;
  return platform::read_file(platform::resolve_path(path), bytes, 64u << 20) &&
         platform::parse_wav(bytes.data(), bytes.size(), wav, err) && !wav.data.empty();
}

void TakeRate(const platform::WavData& wav) {
  BgmRate = wav.format.rate;
  // Integer division by 34: at 22050 Hz the step is 648, so three balls in play give 22050 + 2 *
  // 648 = 23346.
  BgmRateStep = BgmRate / 34;
}
}  // namespace

void BgmSetup(TMainZubForm& f) {
  platform::WavData wav;
  // The && short-circuits, so the file is not read when sound cannot be initialised.
  bool ok = f.DXSound.Initialize() && ReadMusic(GameRec->BgmPath, wav);
  if (ok) {
    f.BgmItem = &f.DXWaveList.Add("BgmFolder");
    f.BgmItem->MaxPlayingCount = 1;
    f.BgmItem->SetWave(wav);
    f.BgmItem->Looped = true;
    f.BgmItem->SetVolume(BgmVolume);
    TakeRate(wav);
    BgmAvailable = true;
  } else {
    // Without music the sound effects go too: both checks are cleared and all three items are
    // disabled, so the player cannot turn them back on.
    f.DXSound.Finalize();
    f.Menu.SFXOptionItem->checked = false;
    f.Menu.BGMOptionItem->checked = false;
    f.Menu.SFXOptionItem->enabled = false;
    f.Menu.BGMOptionItem->enabled = false;
    f.Menu.SoundVolume->enabled = false;
    BgmAvailable = false;
  }
}

void BgmPlay(TMainZubForm& f) {
  // An attract replay stays silent even with the music on.
  if (!MusicOn(f) || GameRec->ReplayState == rsAttract || !f.DXSound.Initialized()) return;
  BgmPlaying = true;
  f.BgmItem->Play(false);
}

void BgmStop(TMainZubForm& f) {
  if (!HasMusic(f)) return;
  BgmPlaying = false;
  f.BgmItem->Stop();
}

void BgmFadeIn(TMainZubForm& f) {
  if (!MusicOn(f)) return;
  // This is a three-way min: the volume rises by 70 but stays at or below both 0 and BgmVolume.
  // For example, -3000 with BgmVolume at -500 becomes -2930.
  f.BgmItem->SetVolume(std::min({f.BgmItem->Volume() + 70, 0, BgmVolume}));
}

void BgmFadeOut(TMainZubForm& f) {
  if (!MusicOn(f)) return;
  f.BgmItem->SetVolume(std::max(f.BgmItem->Volume() - 70, -10000));
}

void BgmMute(TMainZubForm& f) {
  if (!MusicOn(f)) return;
  f.BgmItem->SetVolume(-10000);
}

void BgmRestoreVolume(TMainZubForm& f) {
  if (!MusicOn(f)) return;
  f.BgmItem->SetVolume(BgmVolume);
}

void BgmUnload(TMainZubForm& f) {
  if (!HasMusic(f)) return;
  f.BgmItem->Stop();
  f.BgmItem->SetVolume(-10000);
  f.BgmItem->ClearWave();
  BgmPlaying = false;  // nothing is left to play until a reload starts it
}

void BgmReload(TMainZubForm& f) {
  // The item may hold no wave here (unloaded before): only the item and the switch count.
  if (!f.BgmItem || !BgmAvailable || !f.Menu.BGMOptionItem->checked) return;
  f.BgmItem->ClearWave();
  BgmPlaying = false;  // BgmPlay below says again whether it plays
  platform::WavData wav;
  if (!ReadMusic(GameRec->BgmPath, wav)) return;  // silent until the next good reload
  f.BgmItem->SetWave(wav);
  // The item is muted before BgmPlay starts it, then set 3000 below the music volume. For example,
  // BgmVolume -500 gives -3500, and the fader's fade-in then raises it by 70 per frame.
  f.BgmItem->SetVolume(-10000);
  f.BgmItem->Looped = true;
  TakeRate(wav);
  BgmPlay(f);
  f.BgmItem->SetVolume(std::clamp(BgmVolume - 3000, -10000, 0));
}

void SelectBgm(int n) {
  // Out-of-range numbers are clamped, so they select ZRBGM1 or ZRBGM5.
  GameRec->BgmPath = DataFolder() + "ZRSound/ZRBGM" + std::to_string(std::clamp(n, 0, 4) + 1) + ".WAV";
}

void BgmSetSpeed(TMainZubForm& f) {
  if (!HasMusic(f) || !GameRec) return;
  const int balls = GameRec->BallsInPlay;
  // No balls and one ball both play at the wave's own rate.
  f.BgmItem->SetFrequency(balls <= 0 ? BgmRate : BgmRate + (balls - 1) * BgmRateStep);
}

namespace {
bool Heard(TMainZubForm& f) { return HasMusic(f) && f.DXSound.Initialized() && f.BgmItem->Playing(); }
}  // namespace

int BgmCurrentVolume(TMainZubForm& f) { return Heard(f) ? f.BgmItem->Volume() : -10000; }

int BgmCurrentFrequency(TMainZubForm& f) {
  if (!Heard(f)) return 0;
  // A frequency of 0 or less reported by the item is replaced by the wave's own sample rate.
  return f.BgmItem->Frequency() > 0 ? f.BgmItem->Frequency() : f.BgmItem->Wave().format.rate;
}

bool BgmTitleScene() { return GameState == gsTitleBegins || GameState == gsTitle || GameState == gsStageSelect; }

void BgmTitle(TMainZubForm& f) {
  if (!GameRec || !f.BgmItem || !BgmAvailable || !f.Menu.BGMOptionItem->checked) return;
  if (GameRec->ReplayState == rsAttract) return;
  // Title music that is already heard is left running rather than restarted.
  if (GameRec->BgmNumber == 0 && Heard(f)) return;
  GameRec->BgmNumber = 0;
  SelectBgm(0);
  BgmUnload(f);
  BgmReload(f);
  BgmRestoreVolume(f);
}

void ChooseBlindMusic(TMainZubForm& f, int stage) {
  // Faders are only created while a run is played; later states skip this.
  if (!GameRec || GameState > gsEditorOpens) return;
  const int n = StageSet ? StageBossKind(stage) : 0;
  // A stage of the same music kind gets no fader, and the music goes on unchanged.
  if (n == GameRec->BgmNumber) return;
  SelectBgm(n);
  new TBGMFaderSprite(&f.DXSpriteEngine, n);
}

void BgmBlindClosed() {
  if (!MainZubForm) return;
  TSpriteEngine& e = MainZubForm->DXSpriteEngine;
  // Only live faders are flagged; dead ones are skipped.
  for (int i = 0; i < e.Count(); ++i)
    if (auto* s = dynamic_cast<TBGMFaderSprite*>(e.Items(i)))
      if (!s->Deaded()) s->BlindClosed = true;
}

namespace {
// The sprite is invisible, never collides and sits at Z 0; the faders act only through DoMove.
void Invisible(TImageSprite& s) {
  s.SetImage(MainZubForm->DXImageList.FindOrNull("Inviso"));
  s.Visible = false;
  s.Collisioned = false;
  s.SetZ(0);
}
}  // namespace

TBGMFaderSprite::TBGMFaderSprite(TSpriteEngine* e, int target) : TImageSprite(e), Target(target) { Invisible(*this); }

void TBGMFaderSprite::DoMove(int MoveCount) {
  TMainZubForm& f = *MainZubForm;
  // Leaving the run or entering an attract replay ends the fader at once, with the music stopped
  // and its volume restored.
  if (GameState > gsEditorOpens || GameRec->ReplayState == rsAttract) {
    BgmStop(f);
    BgmRestoreVolume(f);
    Dead();
    return;
  }
  // With no countdown, each frame takes one fade step. While fading out, Level rises by 1; once
  // fading in, Level falls by 1 from 40.
  if (Delay < 1) {
    if (FadingIn) {
      --Level;
      BgmFadeIn(f);
    } else {
      ++Level;
      BgmFadeOut(f);
    }
    // The fader ends at the music volume after 301 fade-out steps with the blind still open, or
    // after 41 fade-in steps following the reload.
    if (Level < 0 || Level > 300) {
      BgmRestoreVolume(f);
      Dead();
      return;
    }
    // When the blind closes, the fader switches direction: the music is stopped and muted, and a
    // 9-frame countdown starts.
    if (BlindClosed && !FadingIn) {
      FadingIn = true;
      BgmStop(f);
      BgmMute(f);
      Delay = 9;
      Level = 40;
      if (GameState == gsTitle) {
        BgmRestoreVolume(f);
        Dead();
        return;
      }
    }
    if (GameState == gsBackToTitle) {
      BgmRestoreVolume(f);
      BgmStop(f);
      Dead();
      return;
    }
  } else {
    // The countdown unloads the music at 5. At 0 it records the target number and reloads, which
    // starts the new music 3000 below the volume; the following frames fade it in.
    --Delay;
    if (Delay == 5) BgmUnload(f);
    if (Delay == 0) {
      GameRec->BgmNumber = Target;
      BgmReload(f);
    }
  }
  TImageSprite::DoMove(MoveCount);
}

TBGMFadeOnlySprite::TBGMFadeOnlySprite(TSpriteEngine* e) : TImageSprite(e) { Invisible(*this); }

void TBGMFadeOnlySprite::DoMove(int MoveCount) {
  TMainZubForm& f = *MainZubForm;
  // Frames 1 to 59 each fade out by 70, 4130 in all; on the 60th frame the music stops and the
  // volume is restored.
  if (++Frames < 60) {
    BgmFadeOut(f);
  } else {
    BgmStop(f);
    BgmRestoreVolume(f);
    Dead();
    return;
  }
  TImageSprite::DoMove(MoveCount);
}

}  // namespace zubroll
