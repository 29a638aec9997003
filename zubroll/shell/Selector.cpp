/*
 * Runs the stage selection screen. OpenStageSelection loads the chosen set, places one pointer
 * sprite and four hidden corner buttons, and starts a blind toward the shown stage;
 * CreateSelectionButtons adds the four visible buttons. Each frame the pointer follows the paddle
 * position, and the engine's collisions with it drive the buttons: previous and next rebuild the
 * field for a new SelectStageNo, play starts a run, and back returns to the title.
 * SelectNextAllowed feeds both the next button's look (through SelBtnPattern) and its action, so
 * the disabled look and the refusal agree. The pointer and the corner buttons kill themselves once
 * GameState leaves gsStageSelect.
 */
#include "zubroll/shell/Selector.h"

#include <algorithm>

#include "platform/events.h"
#include "zubroll/play/Field.h"
#include "zubroll/play/Score.h"
#include "zubroll/shell/Blind.h"
#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/sprite/surface.h"

namespace zubroll {


namespace {
// Either shift key counts; used with the right button for the secret unlock on a button not
// showing its normal look.
bool ShiftHeld() { return platform::key_down(platform::Key::LShift) || platform::key_down(platform::Key::RShift); }
// Strictly inside the w x h box at the sprite's position.
bool HotSpotInside(const THand3Sprite& h, const TSprite& s, int w, int h_) {
  // Both bounds are exclusive: for a 42-wide button at X 110 the hot spot must be at 111 .. 151,
  // so a pointer exactly on the edge does not press it.
  const int x = h.HotX(), y = h.HotY(), l = int(s.X), t = int(s.Y);
  return x > l && x < l + w && y > t && y < t + h_;
}
}  // namespace

THand3Sprite::THand3Sprite(TSpriteEngine* e) : TImageSprite(e) {
  SetImage(MainZubForm->DXImageList.Find("Hand"));
  SetZ(28);
  CollisionRect = TRect{6, 0, 8, 4};
  CollisionGroup = -15;
  IgnoreGroup = 10;
  Visible = Collisioned = false;
}

void THand3Sprite::DoMove(int MoveCount) {
  if (GameState != gsStageSelect) {
    Dead();
    return;
  }
  TMainZubForm& f = *MainZubForm;
  // The sprite sits 4 px right of the paddle point, so its hot spot (X + 6) is 10 px right of it.
  X = f.PaddleX + 4;
  Y = f.PaddleY;
  // Hidden and non-colliding when the sprite is off the 0 .. 496 x 0 .. 384 area, so no button can
  // be pressed from outside it.
  const bool inside = X >= 0 && X <= 496 && Y >= 0 && Y <= 384;
  Visible = Collisioned = inside;
  TImageSprite::DoMove(MoveCount);
}

bool SelectNextAllowed() {
  const int d = GameRec->Difficulty;
  // A difficulty outside 0 .. 4 gives best 0, so next is never allowed then.
  const int best = d >= 0 && d < 5 ? GameRec->BestStage[d] : 0;
  // Next needs both limits: with best 5, stage 4 may move on to 5 if the set goes past stage 4,
  // but stage 5 may not.
  return SelectStageNo < best && SelectStageNo < LastStageOf(d);
}

int SelBtnPattern(int index, int press_count) {
  // Order matters: a pressed button shows index + 4 (play pressed is 5) even if it is disabled;
  // otherwise previous at stage 0 shows 8 and a blocked next shows 10.
  if (press_count > 0) return index + 4;
  if (index == 0 && SelectStageNo < 1) return 8;
  if (index == 2 && !SelectNextAllowed()) return 10;
  return index;
}

TSelBtnSprite::TSelBtnSprite(TSpriteEngine* e, int index) : TImageSprite(e), Index(index) {
  SetImage(MainZubForm->DXImageList.Find("SelBtn"));
  X = kSelBtnX[index];
  Y = kSelBtnY;
  SetZ(8);
  CollisionRect = TRect{0, 0, 42, 42};
  Passive = true;
  CollisionGroup = -19;
  IgnoreGroup = 10;
  // The first look already reflects the disabled states for the current SelectStageNo.
  AnimStart = SelBtnPattern(index, 0);
}

void TSelBtnSprite::DoMove(int MoveCount) {
  // The pressed look counts down one per frame, and the pattern is recomputed every frame, so a
  // change of stage or best stage shows at once.
  if (PressCount > 0) --PressCount;
  AnimStart = SelBtnPattern(Index, PressCount);
  AnimPos = 0;
  TImageSprite::DoMove(MoveCount);
}

void TSelBtnSprite::DoCollision(TSprite* Sprite, bool&) {
  auto* hand = dynamic_cast<THand3Sprite*>(Sprite);
  if (!hand || BlindActive || Deaded() || GameState != gsStageSelect) return;
  TMainZubForm& f = *MainZubForm;
  TGameRec& g = *GameRec;
  // Right-click with shift on a button not showing its own index as pattern (pressed or disabled)
  // sets SecretUnlocked, which the lives menu command requires; the sound plays once per button
  // object.
  if (Pattern() != Index && RightButton && ShiftHeld()) {
    if (!OhNoSaid) {
      OhNoSaid = true;
      f.PlaySound("OhNo", 200, false);
    }
    SecretUnlocked = true;
  } else if (LeftButton && HotSpotInside(*hand, *this, 42, 42) && PressCount == 0) {
    PressCount = 4;
    AnimStart = Index + 4;
    switch (Index) {
      case 0:
        // Previous and next clear and rebuild the field even when the stage number cannot change,
        // so the field shown matches SelectStageNo.
        ClearFieldActors();
        if (SelectStageNo > 0) {
          --SelectStageNo;
          f.PlaySound("TimeCount", f.PaddleX, false);
        }
        BuildStageField(SelectStageNo);
        break;
      case 2:
        ClearFieldActors();
        if (SelectNextAllowed()) {
          ++SelectStageNo;
          f.PlaySound("TimeCount", f.PaddleX, false);
        }
        BuildStageField(SelectStageNo);
        break;
      case 1:
        // Play: the selection set becomes the run's set and the chosen stage its start, and the
        // score to beat is taken for the current difficulty before the game begins.
        g.StageSetPath = g.SelectSetPath;
        StageNo = g.StartStage = SelectStageNo;
        f.ResetRun();
        g.HighScoreToBeat = BestScoreOf(g.Difficulty);
        f.BeginGame();
        break;
      case 3:
        f.PlaySound("TimeCount", f.PaddleX, false);
        // Back: the title sequence starts again behind a blind to stage 0, with the title buttons
        // locked.
        GameState = gsTitleBegins;
        f.UpdateMenus();
        TitleLocked = true;
        StartBlind(f, 0);
        break;
    }
  }
  // A count of 3 means one frame has passed since a press; raising it back to 4 while the hand
  // still touches holds the pressed look and keeps the next press waiting until the hand moves
  // off.
  if (PressCount == 3) PressCount = 4;
}

TSecretBtnSprite::TSecretBtnSprite(TSpriteEngine* e, int seq) : TImageSprite(e), Seq(seq) {
  SetImage(MainZubForm->DXImageList.Find("Inviso"));
  X = kSecretBtnX[seq];
  Y = kSecretBtnY[seq];
  SetZ(24);
  // Invisible 32 x 32 squares; they matter only through collisions with the pointer.
  Width = Height = 32;
  CollisionRect = TRect{0, 0, 32, 32};
  Passive = true;
  TargetGroup = -15;
  IgnoreGroup = 10;
  Visible = false;
}

void TSecretBtnSprite::DoMove(int MoveCount) {
  if (GameState != gsStageSelect) {
    Dead();
    return;
  }
  // Cleared each frame so at most one right-click is handled per frame.
  pressed_this_frame_ = false;
  TImageSprite::DoMove(MoveCount);
}

void TSecretBtnSprite::DoCollision(TSprite* Sprite, bool&) {
  auto* hand = dynamic_cast<THand3Sprite*>(Sprite);
  if (!hand || !RightButton || pressed_this_frame_ || Deaded()) return;
  if (!HotSpotInside(*hand, *this, 32, 32)) return;
  pressed_this_frame_ = true;
  TSpriteEngine& e = *Engine();
  // Only the button whose Seq equals the presses so far advances the count, and it dies so it
  // cannot count twice; a wrong button kills all remaining corner buttons, so a retry needs the
  // selection opened again. By the position tables the order is top-left, bottom-right,
  // bottom-left, top-right.
  if (Seq == SecretPresses) {
    ++SecretPresses;
    Dead();
    if (SecretPresses == 4) {
      MainZubForm->PlaySound("TimeCount", MainZubForm->PaddleX, false);
      // The fourth correct press raises the best stage of difficulties 0, 1 and 2 to 15, 23 and
      // 31, which SelectNextAllowed then reads.
      GameRec->BestStage[0] = 15;
      GameRec->BestStage[1] = 23;
      GameRec->BestStage[2] = 31;
    }
  } else {
    KillActors<TSecretBtnSprite>(e);
  }
}

void DrawSelectedStageNumber(TMainZubForm& form) {
  if (BlindActive || GameState != gsStageSelect) return;
  TCanvas canvas(&form.DXDraw.Surface);
  TFontSpec f;
  f.Size = 14;
  f.Bold = true;
  const std::string text = "STAGE " + std::to_string(SelectStageNo + 1);
  // Centred over the buttons, white ringed in black: it reads on every background.
  const int centre = (kSelBtnX[0] + kSelBtnX[3] + 42) / 2;
  // With buttons at 110 and 306, 42 wide, the centre is (110 + 306 + 42) / 2 = 229; the text
  // starts half its width to the left of it.
  const int x = centre - canvas.TextWidth(text, f) / 2;
  f.Colour = TRGB{0, 0, 0};
  // A black copy one pixel down and right is drawn first as a shadow under the outlined white
  // text.
  canvas.TextOut(x + 1, kStageNumberY + 1, text, f);
  f.Colour = TRGB{255, 255, 255};
  canvas.TextOutOutlined(x, kStageNumberY, text, f, TRGB{0, 0, 0});
}

void CreateSelectionButtons(TMainZubForm& form) {
  // Old buttons are killed first, so a second call does not stack eight buttons.
  RemoveSelectionButtons(form);
  for (int i = 0; i < 4; ++i) new TSelBtnSprite(&form.DXSpriteEngine, i);
}

void RemoveSelectionButtons(TMainZubForm& form) { KillActors<TSelBtnSprite>(form.DXSpriteEngine); }

void OpenStageSelection(TMainZubForm& form) {
  TGameRec& g = *GameRec;
  // The set the stages are chosen from; without it the title stays.
  if (!LoadStageSet(g.SelectSetPath)) {
    GameState = gsTitle;
    return;
  }
  // Opened again from the menu, or while the title's blind still runs: one hand,
  // and a fresh blind towards the stage shown.
  GameState = gsStageSelect;
  CancelBlind(form);
  KillActors<THand3Sprite>(form.DXSpriteEngine);
  new THand3Sprite(&form.DXSpriteEngine);
  // The difficulty is clamped only to index LastStage; a stored last stage beyond the set's end is
  // cut back and a negative one opens at stage 0.
  const int d = std::clamp(g.Difficulty, 0, 4);
  const int last = LastStageOf(d);
  if (g.LastStage[d] > last) g.LastStage[d] = last;
  SelectStageNo = std::max(0, g.LastStage[d]);
  // The four secret buttons, none pressed yet.
  KillActors<TSecretBtnSprite>(form.DXSpriteEngine);
  SecretPresses = 0;
  for (int i = 0; i < 4; ++i) new TSecretBtnSprite(&form.DXSpriteEngine, i);
  ShowStageTally(SelectStageNo);
  form.UpdateMenus();
  TitleLocked = true;
  // TitleLocked keeps the title's start buttons from acting while this blind runs.
  StartBlind(form, SelectStageNo);
}

}  // namespace zubroll
