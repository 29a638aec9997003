/*
 * Builds the title screen's sprites and the start buttons' logic. CreateTitleActors places a still
 * logo and big egg; BeginTitleTables swaps them for a logo that rises and a score header that
 * appears once it stops, whose pattern SetTitleTable chooses. The four face buttons react to the
 * title's pointer sprite: a fresh touch plays the button's sound and can switch the shown table, a
 * left click starts or continues a game, and a right click opens the stage selection. The about
 * picture and its pointer live only while GameState is within the about states.
 */
#include "zubroll/shell/Title.h"

#include "zubroll/play/Stage.h"
#include "zubroll/shell/Hiscore.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/Scene.h"
#include "zubroll/shell/Selector.h"

namespace zubroll {

// Indexed by start button index, one sound per face.
const char* const kFaceSounds[4] = {"FaceMi", "FaceSo", "FaceDo", "FaceRa"};

namespace {
void Place(TImageSprite& s, const char* image, int x, int y, int z) {
  s.SetImage(MainZubForm->DXImageList.Find(image));
  s.X = x;
  s.Y = y;
  s.SetZ(z);
  s.IgnoreGroup = 10;
}
}  // namespace

TTitleSprite::TTitleSprite(TSpriteEngine* e) : TImageSprite(e) {
  Place(*this, "ZrTitle", 32, 98, 8);
  Collisioned = false;
}

TTitleEggSprite::TTitleEggSprite(TSpriteEngine* e) : TImageSprite(e) {
  Place(*this, "ZrBigEgg", 60, 2, 4);
  Collisioned = false;
}

TMoveTitleSprite::TMoveTitleSprite(TSpriteEngine* e) : TImageSprite(e) {
  Place(*this, "ZrTitle", 32, 98, 8);
  Collisioned = false;
}

void TMoveTitleSprite::DoMove(int MoveCount) {
  // Rises 4 px a frame for 24 frames, 96 px in all, from Y 98 to Y 2.
  if (Frames < 24) {
    Y -= 4;
    ++Frames;
  }
  TImageSprite::DoMove(MoveCount);
}

TScoreHeadSprite::TScoreHeadSprite(TSpriteEngine* e) : TImageSprite(e) {
  Place(*this, "Header", 36, 134, 8);
  Collisioned = false;
  Visible = false;
}

void TScoreHeadSprite::DoMove(int MoveCount) {
  // Hidden for the same 24 frames the logo rises, then shows the pattern given by Table.
  if (Frames < 24) {
    ++Frames;
    Visible = false;
  } else {
    Visible = true;
    AnimStart = Table;
    AnimPos = 0;
  }
  TImageSprite::DoMove(MoveCount);
}

TStartBtnSprite::TStartBtnSprite(TSpriteEngine* e, int index) : TImageSprite(e), Index(index) {
  Place(*this, "FaceBtn", kStartBtnX[index], kStartBtnY[index], 8);
  CollisionRect = TRect{0, 0, 56, 46};
  CollisionGroup = -17;
  TargetGroup = -16;
  AnimStart = index;
  // The continue button (index 3) shows and collides only while GameRec offers a continue; DoMove
  // checks this again every frame.
  if (index == 3) Visible = Collisioned = GameRec && GameRec->ContinueAvailable;
}

void TStartBtnSprite::DoMove(int MoveCount) {
  AnimStart = Index;
  AnimPos = 0;
  // touched_ is cleared each frame so only the first collision per frame is handled; TouchCount
  // runs down so a touch that stops for two frames counts as new.
  touched_ = false;
  if (TouchCount > 0) --TouchCount;
  if (Index == 3) Visible = Collisioned = GameRec && GameRec->ContinueAvailable;
  TImageSprite::DoMove(MoveCount);
}

void TStartBtnSprite::DoCollision(TSprite* Sprite, bool&) {
  if (!dynamic_cast<THand2Sprite*>(Sprite) || touched_ || Deaded()) return;
  touched_ = true;
  TMainZubForm& f = *MainZubForm;
  AnimStart = Index + 4;
  SceneTimer = 50;
  // SceneTimer is reset on every touch, locked or not; everything below is skipped while the title
  // is locked.
  if (TitleLocked) return;
  // Sound and table switch happen only on a fresh touch, since TouchCount is set to 2 on every
  // touched frame; touching button 1 at SceneStep 2 sets SceneStep 2 and shows table 1.
  if (TouchCount == 0) {
    f.PlaySound(kFaceSounds[Index], f.PaddleX, false);
    if (GameState == gsTitle && SceneStep >= 1 && SceneStep <= 3 && Index <= 2) {
      SceneStep = Index + 1;
      SetTitleTable(f, Index);
    }
  }
  TouchCount = 2;
  // Clicks act on any touched frame while a button is held, not only on a fresh touch.
  if (LeftButton) {
    if (Index < 3)
      f.StartGame(Index);
    else
      f.ContinueGame();
  } else if (RightButton && Index < 3) {
    // One press opens the selection once (a set that fails to load would otherwise
    // report its error again every frame the button is held).
    RightButton = false;
    f.StartStageSelect(Index);
  }
}

TAboutSprite::TAboutSprite(TSpriteEngine* e) : TImageSprite(e) {
  Place(*this, "Aboutpic", 50, 22, 19);
  Collisioned = false;
}

void TAboutSprite::DoMove(int MoveCount) {
  if (GameState < gsAboutBegins || GameState > gsAboutSecond) {
    Dead();
    return;
  }
  // Picture pattern 0 on the first about page, 1 otherwise.
  AnimStart = GameState == gsAboutFirst ? 0 : 1;
  AnimPos = 0;
  TImageSprite::DoMove(MoveCount);
}

THand4Sprite::THand4Sprite(TSpriteEngine* e) : TImageSprite(e) {
  Place(*this, "Hand", 0, 0, 28);
  CollisionRect = TRect{6, 0, 8, 4};
  CollisionGroup = -16;
  Visible = false;
  Collisioned = false;
}

void THand4Sprite::DoMove(int MoveCount) {
  if (GameState < gsAboutBegins || GameState > gsAboutSecond) {
    Dead();
    return;
  }
  TMainZubForm& f = *MainZubForm;
  X = f.PaddleX;
  Y = f.PaddleY;
  // Unlike the selection pointer, this one has no offset and its bounds are 0 .. 512 x 0 .. 400.
  const bool inside = f.PaddleX >= 0 && f.PaddleX <= 512 && f.PaddleY >= 0 && f.PaddleY <= 400;
  Visible = Collisioned = inside;
  TImageSprite::DoMove(MoveCount);
}

void SetTitleTable(TMainZubForm& form, int t) {
  TSpriteEngine& e = form.DXSpriteEngine;
  // Sets Table on every header sprite, dead or alive; the header's DoMove applies it once visible.
  for (int i = 0; i < e.Count(); ++i)
    if (auto* h = dynamic_cast<TScoreHeadSprite*>(e.Items(i))) h->Table = t;
}

void BeginTitleTables(TMainZubForm& form) {
  KillActors<TTitleSprite>(form.DXSpriteEngine);
  KillActors<TTitleEggSprite>(form.DXSpriteEngine);
  new TMoveTitleSprite(&form.DXSpriteEngine);
  new TScoreHeadSprite(&form.DXSpriteEngine);
}

void CreateTitleActors(TMainZubForm& form) {
  new TTitleSprite(&form.DXSpriteEngine);
  new TTitleEggSprite(&form.DXSpriteEngine);
}

void CreateTitleButtons(TMainZubForm& form) {
  for (int i = 0; i < 4; ++i) new TStartBtnSprite(&form.DXSpriteEngine, i);
}

void RemoveTitleActors(TMainZubForm& form) {
  TSpriteEngine& e = form.DXSpriteEngine;
  KillActors<TTitleSprite>(e);
  KillActors<TTitleEggSprite>(e);
  KillActors<TMoveTitleSprite>(e);
  KillActors<TScoreHeadSprite>(e);
}

void RemoveTitleAndSelectionButtons(TMainZubForm& form) {
  KillActors<TStartBtnSprite>(form.DXSpriteEngine);
  RemoveSelectionButtons(form);
}

}  // namespace zubroll
