/*
 * Builds a headless play world. It loads or generates the images and chooses a palette. A
 * TWorldOperations adapter routes the host operations to the world's fields or to the test probe.
 * The constructor lays out the backdrop. StartRun sets state 1. After that, each Frame feeds the
 * pointer or demo player into the paddle, runs the engine's move, collision and removal passes
 * plus the score and roulette steps, optionally draws, and then advances PlayRules. PlayRules
 * spends three frames building the stage and placing the mole before it hands over to
 * PlayStateStep.
 */
#include "zubroll/play/PlayWorld.h"

#include <algorithm>
#include <cstring>

#include "platform/image_io.h"
#include "zubroll/play/Autoplay.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Guide.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/sprite/catalogue.h"

namespace zubroll {

namespace {
// Stands in for a missing bitmap. Each pattern cell is filled with its own colour index, 16 + n %
// 200, and transparent images get a transparent one-pixel frame around each cell. For example, a
// 64-wide sheet with 32-wide patterns has 2 columns, so pixel (40,10) falls in cell 1 and gets
// index 17.
void PlainPicture(TPictureCollectionItem& item, const ImageSpec& s) {
  TDIB& dib = item.Picture;
  dib.Width = s.width;
  dib.Height = s.height;
  dib.Pixels.assign(size_t(s.width) * s.height, 0);
  const int pw = s.pattern_width ? s.pattern_width : s.width;
  const int ph = s.pattern_height ? s.pattern_height : s.height;
  // The max keeps cols at 1 or more when a pattern is wider than the sheet.
  const int cols = std::max(1, s.width / pw);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const int n = (y / ph) * cols + x / pw;
      const int px = x % pw, py = y % ph;
      const bool border = px == 0 || py == 0 || px == pw - 1 || py == ph - 1;
      dib.Pixels[size_t(y) * s.width + x] =
          uint8_t(border && s.transparent ? kTransparentIndex : 16 + n % 200);
    }
  for (int i = 0; i < 256; ++i) dib.Palette[i] = TRGB{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
}
}  // namespace

// Adapts the host operations to this world. Where the probe has a slot set, that slot runs instead
// of the world's own operation. Sounds are only recorded by name. Editor, music and replay saving
// do nothing here.
class TWorldOperations final : public TOperations {
 public:
  explicit TWorldOperations(TPlayWorld& w) : w_(w) {
    Engine = &w.Engine;
    Images = &w.Images;
    LTable = &w.LTable;
  }
  void PlaySound(const std::string& n, int, bool) override { w_.Sounds.push_back(n); }
  bool ButtonPressed() override { return w_.ButtonDown || AutoplayButtonDown(); }
  void SetCursorToPaddle(int x, int) override { w_.PointerX = x; }
  int PaddleX() const override { return w_.PaddleX; }
  int PaddleY() const override { return w_.PaddleY; }
  void ApplyStageParameters(int s) override {
    if (w_.Probe.ApplyStageParameters) w_.Probe.ApplyStageParameters(s);
    else zubroll::ApplyStageParameters(s);
  }
  void StartRecording() override {
    if (w_.Probe.StartRecording) w_.Probe.StartRecording();
  }
  void SaveReplay() override {}
  void BgmSetSpeed() override {
    if (w_.Probe.BgmSetSpeed) w_.Probe.BgmSetSpeed();
  }
  void ChooseBlindMusic(int) override {}
  void BlindClosed() override {}
  // Starting the blind only marks the field for a rebuild, which PlayRules performs once the title
  // lock and state 4 allow it.
  void StartBlind(int) override { w_.layout_pending_ = true; }
  void GameOverBegins() override {
    // A replay ends in state 32. Otherwise the world goes to state 41 with the game-over sound and
    // SceneStep 100.
    GameState = GameRec->ReplayState != 0 ? 32 : 41;
    if (GameState == 41) {
      PlaySound("Gameover", 200, false);
      SceneStep = 100;
    }
    w_.layout_pending_ = false;
  }
  void WriteRunRecovery() override {}
  void SpawnMonster(int s) override {
    if (w_.Probe.SpawnMonster) w_.Probe.SpawnMonster(s);
  }
  void DismissMonsters() override { zubroll::DismissMonsters(); }
  void CreateBoss(int code, int x, int y) override {
    if (w_.Probe.CreateBoss) w_.Probe.CreateBoss(code, x, y);
    else zubroll::CreateBoss(code, x, y);
  }
  void BallHitsBoss(TDevadivSprite* ball, TSprite* part) override { zubroll::BallHitsBoss(ball, part); }
  void MoleLostBall() override { zubroll::MoleLostBall(); }
  void StartEnding(int d) override {
    if (w_.Probe.StartEnding) w_.Probe.StartEnding(d);
  }
  void CreateEndBack(int x, int y) override {
    if (w_.Probe.CreateEndBack) w_.Probe.CreateEndBack(x, y);
  }
  void OpenEditor() override {}
  void EditorCopyStage() override {}
  void EditorPasteStage() override {}

 private:
  TPlayWorld& w_;
};

// The globals are reset and GameRec and the shared blocks are allocated before any table fills or
// sprites, since those write into GameRec.
TPlayWorld::TPlayWorld(const std::string& data_folder) {
  ResetLooseGlobals();
  ResetBonusGlobals();
  ResetFieldGlobals();
  AllocateGameRec();
  AllocateSharedBlocks();
  std::memset(static_cast<void*>(StageSet), 0, sizeof *StageSet);
  FillStarTable(*GameRec, LTable);
  FillEggFallTable(*GameRec);
  GameRec->BallSpeed = 512;
  GameRec->BallSpeedCap = 1024;
  bool palette_set = false;
  for (const ImageSpec& s : kImageCatalogue) {
    TPictureCollectionItem& item = Images.Add(s.name);
    item.PatternWidth = s.pattern_width;
    item.PatternHeight = s.pattern_height;
    item.Transparent = s.transparent;
    item.TransparentColor = kTransparentIndex;
    std::string err;
    // An empty data folder or a failed load falls back to the generated picture, so each catalogue
    // entry always gets an image.
    if (data_folder.empty() || !LoadBmp8(data_folder + s.name + ".bmp", item.Picture, err))
      PlainPicture(item, s);
  }
  TDIB pal;
  std::string err;
  if (!data_folder.empty() && LoadBmp8(data_folder + "PalDIB.bmp", pal, err)) {
    std::memcpy(Surface.Palette, pal.Palette, sizeof Surface.Palette);
    palette_set = true;
  }
  // Without PalDIB.bmp, the surface takes the palette of the first catalogue image.
  if (!palette_set) std::memcpy(Surface.Palette, Images.Item(0).Picture.Palette, sizeof Surface.Palette);

  ops_ = std::make_unique<TWorldOperations>(*this);
  Ops = ops_.get();

  // The backdrop the main form makes: background, right and bottom panels, guide.
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) {
      // 6×6 tiles of 64 pixels cover 384×384 behind everything at Z −2. They take no part in
      // moving or collisions.
      auto* bg = new TPlayActor(&Engine);
      bg->UseImage("BgPat");
      bg->X = 64 * i;
      bg->Y = 64 * j;
      bg->SetZ(-2);
      bg->Passive = true;
      bg->Collisioned = false;
      bg->Moved = false;
      bg->IgnoreGroup = 10;
    }
  auto panel = [&](const char* name, int x, int y, int z) {
    auto* p = new TPlayActor(&Engine);
    p->UseImage(name);
    p->X = x;
    p->Y = y;
    p->SetZ(z);
    p->Passive = true;
    p->Collisioned = false;
    p->Moved = false;
    p->IgnoreGroup = 10;
  };
  panel("BgRPanel", 376, 0, 22);
  panel("BgBPanel", 0, 371, 0);
  new TGuideSprite(&Engine);
  CreateStatusPanel();
  GameState = 30;
}

// The engine is cleared before GameRec and the shared blocks are freed, because the sprites read
// them. Ops is cleared only if it still points at this world's adapter.
TPlayWorld::~TPlayWorld() {
  Engine.Clear();
  if (Ops == ops_.get()) Ops = nullptr;
  AutoplayEnabled = false;
  FreeSharedBlocks();
  FreeGameRec();
}

// Each cell character becomes a code: '0'..'9' give 0..9, 'a'..'d' give 10..13, and anything else
// or a cell past a short row gives 0. Only codes 1..5 count toward the clear count.
void TPlayWorld::PutStage(TStageSet& set, int stage, const std::vector<std::string>& rows) {
  int count = 0;
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) {
      char ch = r < int(rows.size()) && c < int(rows[size_t(r)].size()) ? rows[size_t(r)][size_t(c)] : ' ';
      int code = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'd' ? 10 + ch - 'a' : 0;
      set.Cell(stage, r, c) = uint8_t(code);
      if (code >= 1 && code <= 5) ++count;
    }
  set.ClearCount[stage] = count;
  // Parameters are written for both halves, index stage and stage + 32. The speed cap grows by 9
  // per stage: stage 10 gives 1114, and from stage 29 on (1285) it is held at 1280.
  for (int h = 0; h < 2; ++h) {
    const int i = stage + 32 * h;
    set.BallSpeed[i] = 512;
    set.BallSpeedCap[i] = std::min(1024 + 9 * stage, 1280);
    set.MonsterFirstDelay[i] = 640;
    set.MonsterReturnDelay[i] = 736;
    set.MonsterStunTime[i] = 28;
  }
}

void TPlayWorld::StartRun(int stage, int difficulty) {
  StageNo = stage;
  GameRec->StartStage = stage;
  GameRec->Difficulty = difficulty;
  GameRec->Lives = 3;
  Score = 0;
  // −1 forces the shown score to be redrawn.
  ShownScore = -1;
  NextExtraLife = 100000;
  TurnOffChickLamps();
  GameRec->BallsInPlay = GameRec->BallSprites = GameRec->ChickChain = 0;
  AutoplayReset();
  AutoplayEnabled = Autoplay;
  ShowLives();
  GameState = 1;
}

void TPlayWorld::BuildField(int stage) { BuildStageField(stage); }

// State 1 moves to state 2 with SceneStep 2, and state 2 then counts down over three frames. At 2
// it resets the field and applies the stage parameters. At 1 it builds the field and sets EggsLeft
// from the clear count. At 0 it moves to state 4 and creates the mole. State 6 moves straight to
// 7; every other state goes to PlayStateStep.
void TPlayWorld::PlayRules() {
  TGameRec& g = *GameRec;
  switch (GameState) {
    case 1:
      GameState = 2;
      SceneStep = 2;
      break;
    case 2:
      if (SceneStep == 2) {
        FieldReset = true;
        Ops->ApplyStageParameters(StageNo);
      } else if (SceneStep == 1) {
        FieldReset = false;
        TitleLocked = true;
        BuildField(StageNo);
        g.EggsLeft = StageSet->ClearCount[StageNo];
        g.ChicksAlive = g.BlastsAlive = 0;
      } else {
        GameState = 4;
        new TZubZubSprite(&Engine);
      }
      --SceneStep;
      break;
    case 6:
      GameState = 7;
      break;
    default:
      PlayStateStep();
      break;
  }
  // A pending blind rebuilds the field once the title lock is still on and play has reached state
  // 4.
  if (layout_pending_ && TitleLocked && GameState == 4) {
    layout_pending_ = false;
    BuildStageField(StageNo);
    TitleLocked = false;
  }
}

void TPlayWorld::Frame() {
  ++Frames;
  if (Autoplay) {
    AutoplayEnabled = true;
    const TAutoplayMove m = AutoplayDecide();
    if (m.steer) PointerX = m.x;
    ButtonDown = m.button;
  }
  // The paddle is centred 32 pixels left of the pointer. Below state 15 it is held to −32..372.
  PaddleX = PointerX - 32;
  PaddleY = 378;
  if (GameState < 15) PaddleX = std::clamp(PaddleX, -32, 372);
  Engine.Move(1);
  Engine.Collisions();
  Engine.Dead();
  ScoreStep();
  RouletteStep();
  if (Draw) {
    Surface.Fill(0);
    Engine.Draw();
  }
  PlayRules();
}

void TPlayWorld::RunFrames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

bool TPlayWorld::Played(const std::string& name) const {
  return std::find(Sounds.begin(), Sounds.end(), name) != Sounds.end();
}

bool TPlayWorld::SavePng(const std::string& path) const {
  uint32_t pal[256];
  Surface.PaletteAs0RGB(pal);
  return platform::write_png_indexed(path, Surface.Width, Surface.Height, Surface.Pixels.data(),
                                     Surface.Width, pal);
}

}  // namespace zubroll
