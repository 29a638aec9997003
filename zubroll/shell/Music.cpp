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
bool MusicOn(TMainZubForm& f) {
  return f.BgmItem && f.BgmItem->HasWave() && BgmAvailable && f.BGMOptionItem->checked;
}
bool ReadMusic(const std::string& path, platform::WavData& wav) {
  std::vector<uint8_t> bytes;
  std::string err;
  return platform::read_file(platform::resolve_path(path), bytes, 64u << 20) &&
         platform::parse_wav(bytes.data(), bytes.size(), wav, err);
}
}  // namespace

void BgmSetup(TMainZubForm& f) {
  platform::WavData wav;
  bool ok = f.DXSound.Initialize() && ReadMusic(GameRec->BgmPath, wav);
  if (ok) {
    f.BgmItem = &f.DXWaveList.Add("BgmFolder");
    f.BgmItem->SetWave(wav);
    f.BgmItem->Looped = true;
    f.BgmItem->SetVolume(BgmVolume);
    BgmAvailable = true;
  } else {
    f.DXSound.Finalize();
    f.SFXOptionItem->checked = false;
    f.BGMOptionItem->checked = false;
    f.SFXOptionItem->enabled = false;
    f.BGMOptionItem->enabled = false;
    f.SoundVolume->enabled = false;
    BgmAvailable = false;
  }
}

void BgmPlay(TMainZubForm& f) {
  if (!MusicOn(f) || GameRec->ReplayState == rsAttract || !f.DXSound.Initialized()) return;
  BgmPlaying = true;
  f.BgmItem->Play(false);
}

void BgmStop(TMainZubForm& f) {
  if (!f.BgmItem || !f.BgmItem->HasWave() || !BgmAvailable) return;
  BgmPlaying = false;
  f.BgmItem->Stop();
}

void BgmUnload(TMainZubForm& f) {
  if (!f.BgmItem || !f.BgmItem->HasWave() || !BgmAvailable) return;
  f.BgmItem->Stop();
  f.BgmItem->SetVolume(-10000);
  f.BgmItem->ClearWave();
}

void BgmReload(TMainZubForm& f) {
  if (!f.BgmItem || !BgmAvailable || !f.BGMOptionItem->checked) return;
  f.BgmItem->ClearWave();
  platform::WavData wav;
  if (!ReadMusic(GameRec->BgmPath, wav)) return;  // silent until the next good reload
  f.BgmItem->SetWave(wav);
  f.BgmItem->SetVolume(-10000);
  f.BgmItem->Looped = true;
  BgmPlay(f);
  f.BgmItem->SetVolume(std::clamp(BgmVolume - 3000, -10000, 0));
}

void BgmRestoreVolume(TMainZubForm& f) {
  if (!MusicOn(f)) return;
  f.BgmItem->SetVolume(BgmVolume);
}

void SelectBgm(int n) {
  GameRec->BgmPath = ProgramFolder() + "ZRSound/ZRBGM" + std::to_string(std::clamp(n, 0, 4) + 1) + ".WAV";
}

void ShowVolumeDialog(TMainZubForm&) {}

}  // namespace zubroll
