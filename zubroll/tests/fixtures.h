// Test fixtures: temporary folders and plain data files made from the catalogue.
#pragma once
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zubroll/shell/Operations.h"
#include "zubroll/sprite/dximage.h"

namespace zubroll::test {

// A fresh empty folder under the system temp folder (with trailing '/'), removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sets (or, with a null value, unsets) an environment variable for its lifetime.
struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(const char* n, const std::string* value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    if (value)
      setenv(n, value->c_str(), 1);
    else
      unsetenv(n);
  }
  ~EnvVar() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

// The palette the fixtures use: black 0, silver 7, aqua 254, a colour ramp elsewhere.
void FixturePalette(TRGB pal[256]);
// Writes "ZRData" under folder: every image and wave of the catalogue as plain
// files (pattern n filled with colour 16 + n, a transparent border), PalDIB,
// SMALLEGG, SMALLBOSS and Icon.
bool WriteFixtureData(const std::string& folder);
bool WriteFile(const std::string& path, const std::string& text);
// A stage set in the plain format "1000" with one egg in every stage (a playable set).
bool WriteFixtureStageSet(const std::string& path);

// Watches the named operations in force: installed over Ops for its lifetime,
// it calls a slot that is set instead of the operation and passes every other
// call through to the operations it found (without a form, set the slots the
// test reaches).
class OperationsProbe final : public TOperations {
 public:
  OperationsProbe();
  ~OperationsProbe() override;
  OperationsProbe(const OperationsProbe&) = delete;
  OperationsProbe& operator=(const OperationsProbe&) = delete;

  std::function<void()> OnStartRecording, OnBgmSetSpeed, OnClearFieldActors;
  std::vector<std::string> Sounds;  // every sound played through the operations, in order

  void PlaySound(const std::string& name, int x, bool wait) override {
    Sounds.push_back(name);
    inner_->PlaySound(name, x, wait);
  }
  bool ButtonPressed() override { return inner_->ButtonPressed(); }
  void SetCursorToPaddle(int x, int y) override { inner_->SetCursorToPaddle(x, y); }
  int PaddleX() const override { return inner_->PaddleX(); }
  int PaddleY() const override { return inner_->PaddleY(); }
  void ClearFieldActors() override { OnClearFieldActors ? OnClearFieldActors() : inner_->ClearFieldActors(); }
  void StartRecording() override { OnStartRecording ? OnStartRecording() : inner_->StartRecording(); }
  void SaveReplay() override { inner_->SaveReplay(); }
  void BgmSetSpeed() override { OnBgmSetSpeed ? OnBgmSetSpeed() : inner_->BgmSetSpeed(); }
  void FadeMusicOut() override { inner_->FadeMusicOut(); }
  void StartBlind(int stage) override { inner_->StartBlind(stage); }
  void GameOverBegins() override { inner_->GameOverBegins(); }
  void WriteRunRecovery() override { inner_->WriteRunRecovery(); }
  void UpdateMenus() override { inner_->UpdateMenus(); }
  void CloseMainWindow() override { inner_->CloseMainWindow(); }
  void BeginTestGame() override { inner_->BeginTestGame(); }
  bool RunStageFileDialog(bool save, std::string& path) override { return inner_->RunStageFileDialog(save, path); }

 private:
  TOperations* inner_;
};

}  // namespace zubroll::test
