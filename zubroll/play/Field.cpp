/*
 * Keeps a registry from each live play actor's address to its serial number, so a TRef can tell a
 * freed actor from a new one at the same address. It also reads the form's sine and cosine tables.
 * It lays out a stage by turning each stage-set cell code into an egg, block or boss actor, and
 * clears those actors again. It pays the clear bonus and bursts the eggs once no boss head lives.
 * PlayStateStep runs once per scene step: it reads the game record and moves GameState between
 * playing, stage cleared, miss and game over, counting SceneStep down through the stage change.
 */
#include "zubroll/play/Field.h"

#include <unordered_map>

#include "zubroll/play/Egg.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/Point.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Ending.h"
#include "zubroll/play/Score.h"
#include "zubroll/play/Stage.h"

namespace zubroll {

namespace {
// A function-local static, so the map exists before the first actor registers, whatever order
// statics are initialised in.
std::unordered_map<const TPlayActor*, uint64_t>& registry() {
  static std::unordered_map<const TPlayActor*, uint64_t> r;
  return r;
}
// Pre-incremented, so the first serial is 1 and no actor ever has serial 0, the value an empty
// TRef stores.
uint64_t next_serial = 0;
}  // namespace

TPlayActor::TPlayActor(TSpriteEngine* engine) : TImageSprite(engine), serial_(++next_serial) {
  // An entry exists from construction to destruction; an actor built at a freed address overwrites
  // the old entry with its new serial.
  registry()[this] = serial_;
}

TPlayActor::~TPlayActor() { registry().erase(this); }

void TPlayActor::UseImage(const char* name) {
  if (Ops && Ops->Images) SetImage(Ops->Images->FindOrNull(name));
}

// Address and serial must both match: if the actor with serial 5 is freed and serial 9 is built at
// its address, a TRef holding serial 5 answers false.
bool ActorAlive(const TPlayActor* a, uint64_t serial) {
  auto it = registry().find(a);
  return it != registry().end() && it->second == serial;
}

// In C++ the remainder keeps the dividend's sign, so -30 % 360 is -30; adding 360 gives 330.
static int norm360(int d) {
  d %= 360;
  return d < 0 ? d + 360 : d;
}

int SinOf(int degrees) {
  // Only values outside 0..360 are reduced, so 360 itself indexes the table. With no table the
  // result is 0.
  if (degrees < 0 || degrees > 360) degrees = norm360(degrees);
  return Ops && Ops->LTable ? Ops->LTable->SinTable[degrees] : 0;
}

int CosOf(int degrees) {
  if (degrees < 0 || degrees > 360) degrees = norm360(degrees);
  return Ops && Ops->LTable ? Ops->LTable->CosTable[degrees] : 0;
}

void LayOutStageCell(TStageSet& set, int stage, int r, int c) {
  TSpriteEngine* e = PlayEngine();
  if (!e || stage < 0 || stage >= kStageCount || r < 0 || r >= kStageRows || c < 0 || c >= kStageCols) return;
  const int code = set.Cell(stage, r, c);
  // Cells sit on a 13 by 31 pixel grid: cell (0,0) is at (-7,-30), and row 2, column 3 is at
  // (32,32).
  const int x = 13 * c - 7, y = 31 * r - 30;
  if (code >= kCellFirstEgg && code <= kCellBomb) {
    // The egg kind is the cell code plus 9 and its frame is the code minus 1; only kinds 16 and 17
    // get their own collision rectangles.
    auto* egg = new TEggSprite(e, code + 9);
    egg->X = x;
    egg->Y = y;
    egg->AnimPos = code - 1;
    if (egg->Kind == 16) egg->CollisionRect = TRect{0, -1, 25, 31};
    if (egg->Kind == 17) egg->CollisionRect = TRect{1, 1, 24, 30};
  } else if (code == kCellBlock) {
    new TBlockEggSprite(e, x, y);
  } else if (code >= kCellGBos && code <= kCellEggKing) {
    // The cell position goes unchanged to CreateBoss, which adds each boss's own offset.
    CreateBoss(code, x, y);
  }
}

void LayOutStage(TStageSet& set, int stage) {
  if (GameState == gsGameOverLetters || !PlayEngine() || stage < 0 || stage >= kStageCount) return;
  // The three note steps are zeroed before any cell is laid out.
  SingleNoteStep = MultiNoteStep = HardNoteStep = 0;
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) LayOutStageCell(set, stage, r, c);
}

void ClearFieldActors() {
  TSpriteEngine* e = PlayEngine();
  if (!e) return;
  for (int i = 0; i < e->Count(); ++i) {
    TSprite* s = e->Items(i);
    auto* a = dynamic_cast<TPlayActor*>(s);
    if (!a) continue;
    // Eggs, blocks and hit-only sprites always go; any other actor goes only when its class
    // answers ClearedWithField.
    if (dynamic_cast<TEggSprite*>(a) || dynamic_cast<TBlockEggSprite*>(a) ||
        dynamic_cast<THitOnlySprite*>(a) || a->ClearedWithField())
      a->Dead();
  }
}

void StageClearBonus() {
  int n = 0;
  ForEachActor<TEggSprite>([&](TEggSprite* egg) {
    // Only kinds 15 and 17 pay, and the nth one in engine order pays 100*n: three such eggs pay
    // 100, 200 and 300.
    if (egg->Kind != 15 && egg->Kind != 17) return;
    ++n;
    const int pay = 100 * n;
    Score += pay;
    ShowPoints(pay, int(egg->X), int(egg->Y), 0, 1, 1);
    egg->Dead();
  });
}

void BurstAllEggs() {
  bool head = false;
  // Any live boss head blocks the burst.
  ForEachActor<TPlayActor>([&](TPlayActor* a) { head = head || a->IsBossHead(); });
  if (head) return;
  // The multiplier is at least 1, even without a game record.
  const int m = std::max(GameRec ? GameRec->BallsInPlay : 0, 1);
  ForEachActor<TEggSprite>([&](TEggSprite* egg) {
    // Each kind 10..14 egg not in mode 2 releases a chick 3 px to its left and pays 10 per ball in
    // play. A kind 16 egg in mode 1 starts falling instead, with its cosine times 30 (1000*30 at
    // angle 0).
    if (egg->Kind >= 10 && egg->Kind <= 14 && egg->Mode != 2) {
      ReleaseChick(int(egg->X) - 3, int(egg->Y), 0, 0, 0, 10000);
      Score += 10 * m;
      egg->Dead();
    } else if (egg->Kind == 16 && egg->Mode == 1) {
      egg->StartFall(CosOf(egg->OrbitAngle1) * 30);
    }
  });
}

void AddPlayTraceFields(platform::TraceLine& t) {
  const TDevadivSprite* b = FirstBall();
  t.add("ChickChain", GameRec ? GameRec->ChickChain : 0)
      .add("RouletteSlot", RouletteSlot)
      .add("RouletteTimer", RouletteTimer)
      .add("ExtraLetters", ExtraLetters)
      .add("ChickLampCount", ChickLampCount)
      .add("Speed", b ? b->Speed : 0)
      .add("Heading", b ? b->Heading : 0);
  const TKaizyuSprite* m = FirstMonster();
  t.add("MonsterState", m ? m->MonsterState : -1).add("BossHP", BossHitPointsLeft());
}

void ResetStagePlay() {
  FoldSignboards();
  CoinRainTime = 0;
  if (!GameRec) return;
  GameRec->ChickChain = GameRec->ChicksAlive = GameRec->BlastsAlive = 0;
}

void BuildStageField(int stage) {
  ClearFieldActors();
  if (StageSet) LayOutStage(*StageSet, stage);
  ShowStageTally(stage);
}

void PlayStateStep() {
  if (!GameRec || !Ops) return;
  TGameRec& g = *GameRec;
  switch (GameState) {
    case gsPlaying:
      if (FlashCooldown > 0) --FlashCooldown;
      g.HitsThisFrame = 0;
      if (g.EggsLeft == 0) {
        // Clearing the last stage at difficulty 0..2 starts the ending. SceneStep 999 marks it as
        // started, so a repeated step does not start it again.
        if (StageNo == LastStageOf(g.Difficulty) && g.Difficulty <= 2) {
          if (SceneStep != 999) StartEnding(g.Difficulty);
          GameState = gsServe;
          SceneStep = 999;
          return;
        }
        PlaySound("ClearStage", 200);
        StageClearBonus();
        DismissMonsters();
        GameState = gsStageCleared;
        // After stage 31 the run wraps to 0, except at difficulty 2. There the number goes past
        // the end and is wrapped when the stage change finishes.
        StageNo = StageNo >= 31 && g.Difficulty != 2 ? 0 : StageNo + 1;
        ResetStagePlay();
        // SceneStep 1 makes the next gsStageCleared step write the recovery record; the step after
        // that sets up the new stage.
        SceneStep = 1;
      } else if (g.BallSprites == 0 && g.ChicksAlive == 0 && g.BlastsAlive == 0) {
        if (g.Lives < 1) {
          GameState = gsGameOver;
        } else {
          g.ChickChain = 0;
          GameState = gsMiss;
          if (StageSet && StageNo >= 0 && StageNo < kStageCount)
            g.MonsterReturnDelay = StageSet->MonsterReturnDelay[StageNo];
        }
      }
      break;
    case gsStageCleared:
      if (SceneStep == 1) {
        Ops->WriteRunRecovery();
      } else if (SceneStep == 0) {
        GameState = gsServe;
        // Past the last stage of a set the run wraps to its first stage.
        if (StageNo < 0 || StageNo >= kStageCount) StageNo = 0;
        // The new stage's egg count comes from ClearCount. A stage whose count is 0 sends the run
        // back to stage 0.
        g.EggsLeft = StageSet ? StageSet->ClearCount[StageNo] : 0;
        if (g.EggsLeft == 0) {
          StageNo = 0;
          g.EggsLeft = StageSet ? StageSet->ClearCount[0] : 0;
        }
        g.ChickChain = g.ChicksAlive = g.BlastsAlive = 0;
        Ops->StartBlind(StageNo);
        // Each stage change gives one extra life.
        ++g.Lives;
      }
      // This runs after both branches, so SceneStep goes 1, then 0, then -1 once the serve is set.
      --SceneStep;
      break;
    case gsGameOver:
      Ops->GameOverBegins();
      ResetStagePlay();
      break;
    case gsGameOverLetters:
      // With SceneStep 3 the letters last three steps: 2, 1, then 0 ends them.
      if (--SceneStep < 1) GameState = gsAfterGame;
      break;
    default:
      break;
  }
}

}  // namespace zubroll
