// The one place where shell and play meet: the main form's named operations.
#include <memory>

#include "zubroll/play/Field.h"
#include "zubroll/shell/Blind.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Music.h"
#include "zubroll/shell/Replay.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/shell/settings.h"

namespace zubroll {

namespace {

class TFormOperations final : public TOperations {
 public:
  // The play units reach the sprite engine, image list and LTable through these pointers into the
  // form.
  explicit TFormOperations(TMainZubForm& form) : f_(form) {
    Engine = &form.DXSpriteEngine;
    Images = &form.DXImageList;
    LTable = &form.LTable;
  }

  // Each override forwards to the form or to the shell function of the same name, passing the form
  // where one is needed.
  void PlaySound(const std::string& name, int x, bool wait) override { f_.PlaySound(name, x, wait); }
  bool ButtonPressed() override { return f_.ButtonPressed(); }
  void SetCursorToPaddle(int x, int y) override { f_.SetCursorToPaddle(x, y); }
  int PaddleX() const override { return f_.PaddleX; }
  int PaddleY() const override { return f_.PaddleY; }

  void ClearFieldActors() override { zubroll::ClearFieldActors(); }

  void StartRecording() override { zubroll::StartRecording(f_); }
  void SaveReplay() override { zubroll::SaveReplay(f_); }
  void BgmSetSpeed() override { zubroll::BgmSetSpeed(f_); }
  // The fade sprite is created in the form's engine and left to it.
  void FadeMusicOut() override { new TBGMFadeOnlySprite(&f_.DXSpriteEngine); }

  void StartBlind(int stage) override { zubroll::StartBlind(f_, stage); }
  void GameOverBegins() override { zubroll::GameOverBegins(f_); }
  void WriteRunRecovery() override {
    std::string error;
    // On failure the frame drivers are stopped while the error is shown, then the frame driver is
    // restored.
    if (zubroll::WriteRunRecovery(&error)) return;
    f_.StopFrameDrivers();
    ShowSaveError("the stage progress", error);
    f_.RestoreFrameDriver();
  }

  void UpdateMenus() override { f_.UpdateMenus(); }
  void CloseMainWindow() override { f_.FormClose(); }
  // Same order as the play button: the run is reset before the game begins.
  void BeginTestGame() override {
    f_.ResetRun();
    f_.BeginGame();
  }
  bool RunStageFileDialog(bool save, std::string& path) override { return f_.RunStageFileDialog(save, path); }

 private:
  TMainZubForm& f_;
};

}  // namespace

void TMainZubForm::WireGame() {
  // Ops is a plain pointer to the object Operations owns.
  Operations = std::make_unique<TFormOperations>(*this);
  Ops = Operations.get();
}

void TMainZubForm::UnwireGame() {
  // Ops is cleared only if it still points at this object, then the object is destroyed, so Ops is
  // not left pointing at it.
  if (Ops == Operations.get()) Ops = nullptr;
  Operations.reset();
}

}  // namespace zubroll
