// Background music: the looping music item, its file per stage kind and its volume.
#pragma once
#include <string>

namespace zubroll {

class TMainZubForm;

void BgmSetup(TMainZubForm& form);
void BgmPlay(TMainZubForm& form);
void BgmStop(TMainZubForm& form);
void BgmUnload(TMainZubForm& form);
void BgmReload(TMainZubForm& form);
void BgmRestoreVolume(TMainZubForm& form);
void SelectBgm(int n);
void ShowVolumeDialog(TMainZubForm& form);

}  // namespace zubroll
