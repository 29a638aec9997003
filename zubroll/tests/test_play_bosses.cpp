// The bosses: the ball's bounce off every boss part, GBos's swallow and death,
// BBos's bounce, QBos's rings and attack, EggKing's egg rows and fireballs.
#include <gtest/gtest.h>

#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/Piyo.h"
#include "PlayWorld.h"
#include "zubroll/play/QBos.h"
#include "zubroll/play/Stage.h"
#include "zubroll/play/ZubZub.h"
#include "zubroll/play/bbos.h"

namespace zubroll {
namespace {

// Every test starts in play (GameState 3) with score 0 and 100 eggs left, so a hit neither clears
// nor loses the stage. There is one ball sprite and the EASY.EGS set name. The QBos tests show
// that the set name changes its rings.
class PlayBosses : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState = 3;
    Score = 0;
    GameRec->BallSpeedCap = 1280;
    GameRec->EggsLeft = 100;  // the stage goes on: neither cleared nor missed
    GameRec->BallSprites = 1;
    StageSet->SetName.set("EASY.EGS");
  }
  // The speed is left at the constructor's value. The bounce table expects 512 plus the increase,
  // so that is the start speed.
  TDevadivSprite* Ball(int x, int y, int heading) {
    auto* b = new TDevadivSprite(&w.Engine, x, y, 2);
    b->Heading = heading;
    return b;
  }
  // Counts the live actors of type T that ForEachActor visits.
  template <class T>
  int Count() {
    int n = 0;
    ForEachActor<T>([&](T*) { ++n; });
    return n;
  }
  // The first actor of type T that ForEachActor visits, or null when there is none.
  template <class T>
  T* First() {
    T* f = nullptr;
    ForEachActor<T>([&](T* a) {
      if (!f) f = a;
    });
    return f;
  }
  // Runs a's collision handler against b and drops the done flag. The tests pass the boss part
  // first, so it is the part's handler that acts on the ball.
  void Touch(TSprite* a, TSprite* b) {
    bool done = false;
    a->DoCollision(b, done);
  }
  TPlayWorld w;
};

// ---------------------------------------------------------------------------
// The bounce table

struct BounceCase {
  // The part's collision group, the ball's pixel position and heading, the expected heading, the
  // speed gain over 512, and the BounceLock left after the hit.
  int group, bx, by, heading, want, speed_up, lock;
};
class PlayBossBounce : public PlayBosses, public ::testing::WithParamInterface<BounceCase> {};

// A bare actor at (100, 100) with rect {4, 40, 48, 66} stands in as the boss part. BallHitsBoss
// picks the reflection from the group and from where the ball sits against that rect.
TEST_P(PlayBossBounce, HeadingSpeedAndLock) {
  const BounceCase c = GetParam();
  auto* part = new TPlayActor(&w.Engine);
  part->CollisionGroup = c.group;
  part->CollisionRect = TRect{4, 40, 48, 66};
  part->X = 100;
  part->Y = 100;
  TDevadivSprite* b = Ball(c.bx, c.by, c.heading);
  BallHitsBoss(b, part);
  EXPECT_EQ(b->Heading, c.want);
  EXPECT_EQ(b->Speed, 512 + c.speed_up);
  EXPECT_EQ(b->BounceLock, c.lock);
}

// Group 70 traced: heading 30 from the left becomes 180 - 30 = 150, 60 from above becomes 300, and
// 250 from below becomes 110. Each adds 4 to the speed and sets lock 2. The gains differ by group:
// 6, 16, 12, 8 and 24.
INSTANTIATE_TEST_SUITE_P(
    Groups, PlayBossBounce,
    ::testing::Values(
        // 70: at the left, moving right: right-flip.
        BounceCase{70, 90, 120, 30, 150, 4, 2},
        // 70: above the part, moving down: down-flip.
        BounceCase{70, 110, 110, 60, 300, 4, 2},
        // 70: below (by > sy + b - 14), moving up: up-flip.
        BounceCase{70, 110, 160, 250, 110, 4, 2},
        // 71 and 90: from above, down-flip; at the left, right-flip; at the right, left-flip.
        BounceCase{71, 110, 105, 45, 315, 6, 2}, BounceCase{71, 95, 120, 20, 160, 6, 2},
        BounceCase{90, 170, 120, 160, 20, 16, 2}, BounceCase{90, 110, 120, 60, 60, 16, 2},
        // 80: above the head: down-flip.
        BounceCase{80, 120, 95, 80, 280, 12, 2}, BounceCase{80, 90, 110, 300, 240, 12, 2},
        // 81 and 91 keep no lock.
        BounceCase{81, 110, 90, 100, 260, 8, 0}, BounceCase{81, 110, 170, 250, 110, 8, 0},
        BounceCase{91, 110, 150, 70, 290, 8, 0}, BounceCase{91, 110, 190, 200, 160, 8, 0},
        // 104: from above, then kept between 210 and 330.
        BounceCase{104, 110, 100, 100, 260, 24, 2}, BounceCase{104, 120, 104, 90, 270, 24, 2}));

// With BounceLock already 2, the hit leaves the heading and the speed as they were and only counts
// the lock down to 1.
TEST_F(PlayBosses, BounceGroup70WaitsForItsLock) {
  auto* part = new TPlayActor(&w.Engine);
  part->CollisionGroup = 70;
  part->CollisionRect = TRect{4, 40, 48, 66};
  part->X = part->Y = 100;
  TDevadivSprite* b = Ball(110, 110, 60);
  b->BounceLock = 2;
  BallHitsBoss(b, part);
  EXPECT_EQ(b->Heading, 60);
  EXPECT_EQ(b->Speed, 512);
  EXPECT_EQ(b->BounceLock, 1);
}

// Groups 100 and 101 set the heading from the ball's height plus a small random r. The formulas in
// the comments give 312..314 for the right hand and 226..228 for the left. Twenty rounds cover r,
// and each hit adds 16 to the speed.
TEST_F(PlayBosses, HandsSendTheBallUpByItsHeight) {
  auto* right = new TPlayActor(&w.Engine);
  right->CollisionGroup = 100;
  right->X = right->Y = 100;
  auto* left = new TPlayActor(&w.Engine);
  left->CollisionGroup = 101;
  left->X = left->Y = 100;
  for (int i = 0; i < 20; ++i) {
    TDevadivSprite* b = Ball(100, 100, 90);
    BallHitsBoss(b, right);  // 2 (120 - 134) + r + 340 = 312 + r
    EXPECT_GE(b->Heading, 312);
    EXPECT_LE(b->Heading, 314);
    EXPECT_EQ(b->Speed, 528);
    b->Heading = 90;
    BallHitsBoss(b, left);  // 200 - (-28 + r)
    EXPECT_GE(b->Heading, 226);
    EXPECT_LE(b->Heading, 228);
    b->Dead();
  }
  // Straight right becomes 1 or 2, straight left 179 or 178.
  TDevadivSprite* b = Ball(100, 117, 90);  // 2 (137 - 134) = 6: 346 .. 348
  BallHitsBoss(b, right);
  EXPECT_GE(b->Heading, 346);
}

// ---------------------------------------------------------------------------
// GBos

TEST_F(PlayBosses, GBosHeadPopsWhenTheBallIsNearAndIsHurtOnlyPopped) {
  // The boss cell at (100, 100) puts the body at (112, 129) and its base at (121, 189).
  CreateBoss(kCellGBos, 100, 100);
  auto* body = First<TGBosSprite>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->X, 112);
  EXPECT_EQ(body->Y, 129);
  TGHeadSprite* head = body->Head.get();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(body->Base->X, 121);
  EXPECT_EQ(body->Base->Y, 189);
  w.Frame();
  EXPECT_FALSE(head->Collisioned);
  // BallNear raises the head: H becomes 30 and the body timer 40. Over three frames the head
  // climbs to 26, 35 and then 40 above the body, and only at the top does it take collisions.
  body->BallNear();
  EXPECT_EQ(head->H, 30);
  EXPECT_EQ(body->Timer, 40);
  w.Frame();
  EXPECT_EQ(head->Y, body->Y - 26);
  w.Frame();
  EXPECT_EQ(head->Y, body->Y - 35);
  w.Frame();
  EXPECT_EQ(head->Y, body->Y - 40);
  EXPECT_TRUE(head->Collisioned);
  TDevadivSprite* b = Ball(130, 80, 300);
  // A hit on the risen head costs one hit point, scores 100, drops the head (H 0), sets the timer
  // to 20 and shows pain frame 3. The second touch finds the guard up and takes no hit point.
  Touch(head, b);
  EXPECT_EQ(head->HitPoints, 2);
  EXPECT_EQ(Score, 100);
  EXPECT_EQ(head->H, 0);
  EXPECT_EQ(body->Timer, 20);
  EXPECT_EQ(body->AnimPos, 3);
  EXPECT_TRUE(w.Played("GBossV"));
  Touch(head, b);  // the guard
  EXPECT_EQ(head->HitPoints, 2);
}

TEST_F(PlayBosses, GBosSwallowsAndSpitsTheBall) {
  CreateBoss(kCellGBos, 100, 100);
  auto* body = First<TGBosSprite>();
  TDevadivSprite* b = Ball(130, 150, 270);
  // Swallowing holds the ball with GhostTime 32, sets the body timer to 90 and head H to 90.
  // Within 3 frames the ball is hidden, and within 40 it is spat out visible again.
  body->BallAtMouth(b);
  EXPECT_TRUE(b->Held);
  EXPECT_EQ(b->GhostTime, 32);
  EXPECT_EQ(body->Timer, 90);
  EXPECT_EQ(body->Head->H, 90);
  EXPECT_TRUE(w.Played("EatButa"));
  w.RunFrames(3);
  EXPECT_FALSE(b->Visible);
  ASSERT_TRUE(w.RunUntil([&] { return !b->Held; }, 40));
  EXPECT_TRUE(b->Visible);
  EXPECT_TRUE(w.Played("ShootButa"));
  EXPECT_TRUE(b->Heading == 90 || b->Heading == 0);  // body X 112 < 168
}

// Over 400 swallows, the share of spits straight down (heading 90) must lie within 0.6 ± 0.08.
// Each round clears the field, kills the ball and purges the engine, so First finds the new boss.
TEST_F(PlayBosses, GBosSpitsDownwardsThreeTimesInFive) {
  int down = 0;
  const int n = 400;
  for (int i = 0; i < n; ++i) {
    CreateBoss(kCellGBos, 100, 100);
    auto* body = First<TGBosSprite>();
    TDevadivSprite* b = Ball(130, 150, 270);
    body->BallAtMouth(b);
    w.RunUntil([&] { return !b->Held; }, 40);
    down += b->Heading == 90;
    ClearFieldActors();
    b->Dead();
    w.Engine.Dead();
  }
  EXPECT_NEAR(double(down) / n, 0.6, 0.08);
}

TEST_F(PlayBosses, GBosReleasesASwallowedBallWhenItsHeadDies) {
  // An egg at (10, 10), far from the boss, shows that the head's death bursts eggs across the
  // field. The swallowed ball must come back free, visible and collidable, at the body plus 16,
  // heading 230 or 310.
  CreateBoss(kCellGBos, 100, 100);
  auto* egg = new TEggSprite(&w.Engine, 10);
  egg->X = 10;
  egg->Y = 10;
  auto* body = First<TGBosSprite>();
  TGHeadSprite* head = body->Head.get();
  TDevadivSprite* held = Ball(130, 150, 270);
  body->BallAtMouth(held);
  w.RunFrames(3);
  ASSERT_FALSE(held->Visible);
  head->HitPoints = 1;
  TDevadivSprite* other = Ball(130, 60, 300);
  Touch(head, other);
  EXPECT_EQ(head->HitPoints, 0);
  EXPECT_FALSE(held->Held);
  EXPECT_TRUE(held->Visible);
  EXPECT_TRUE(held->Collisioned);
  EXPECT_TRUE(held->Heading == 230 || held->Heading == 310);
  EXPECT_EQ(held->X, body->X + 16);
  EXPECT_EQ(held->Y, body->Y + 16);
  EXPECT_EQ(Score, 2000 + 10 * GameRec->BallsInPlay);  // the beaten head and the burst egg
  EXPECT_TRUE(egg->Deaded());
  // Death leaves one spin sprite, five chicks of kind 1 and the body marked Beaten. Five frames
  // later the timer stands at 100 and the mouth no longer collides.
  EXPECT_EQ(Count<TGSpinSprite>(), 1);
  int chicks = 0;
  ForEachActor<TPiyoSprite>([&](TPiyoSprite* c) { chicks += c->ChickKind == 1; });
  EXPECT_EQ(chicks, 5);
  EXPECT_TRUE(body->Beaten);
  w.RunFrames(5);
  EXPECT_EQ(body->Timer, 100);
  EXPECT_FALSE(body->Mouth->Collisioned);
}

TEST_F(PlayBosses, DyingBossFlashesBreakNoEggs) {
  // The head is raised (H 20) and on its last hit point, so one touch kills it. The TRef egg is
  // created after the burst, where the head rises, so it shows whether any flash in the next 60
  // frames can break it.
  CreateBoss(kCellGBos, 100, 200);
  auto* head = First<TGHeadSprite>();
  head->HitPoints = 1;
  head->H = 20;
  TDevadivSprite* b = Ball(130, 150, 300);
  Touch(head, b);
  b->Dead();
  // An egg laid after the burst, right where the head rises.
  TRef<TEggSprite> egg = new TEggSprite(&w.Engine, 10);
  egg->X = 120;
  egg->Y = 100;
  int flashes = 0, tangible = 0;
  for (int i = 0; i < 60; ++i) {
    w.Frame();
    ForEachActor<TSparkGhostSprite>([&](TSparkGhostSprite* f) {
      // Only flashes on their first frame are counted. More than ten appear and none of them is
      // tangible.
      if (f->Frame != 1) return;
      ++flashes;
      tangible += f->Collisioned;
    });
  }
  EXPECT_GT(flashes, 10);
  EXPECT_EQ(tangible, 0);
  EXPECT_TRUE(egg.live());
  // None at all while waiting for the serve.
  GameState = 4;
  const int before = Count<TSparkGhostSprite>();
  DyingFlash(100, 100);
  EXPECT_EQ(Count<TSparkGhostSprite>(), before);
}

// ---------------------------------------------------------------------------
// BBos

TEST_F(PlayBosses, BBosHurtThrowsWeightsByItsHitPoints) {
  // The BBos cell at (100, 40) puts the boss at X 117 and its body at (110, 65). One hit takes it
  // to 17 hit points, throws 4 weights and sets FanTimer 50. With the guard cleared at 9 hit
  // points the next hit throws 7 more, so the count depends on the hit points.
  CreateBoss(kCellBBos, 100, 40);
  auto* boss = First<TBBosSprite>();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->X, 117);
  EXPECT_EQ(boss->Body->X, 110);
  EXPECT_EQ(boss->Body->Y, 65);
  TDevadivSprite* b = Ball(130, 60, 300);
  Touch(boss, b);
  EXPECT_EQ(boss->HitPoints, 17);
  EXPECT_EQ(Count<TOmoriSprite>(), 4);
  EXPECT_EQ(boss->FanTimer, 50);
  EXPECT_TRUE(w.Played("BBosV"));
  boss->Guard = 0;
  boss->HitPoints = 9;
  Touch(boss, b);
  EXPECT_EQ(Count<TOmoriSprite>(), 4 + 7);
}

TEST_F(PlayBosses, BBosBouncesBetween8And296AndRisesAtOnceWhenHit) {
  CreateBoss(kCellBBos, 100, 40);
  auto* boss = First<TBBosSprite>();
  boss->HitPoints = 9;
  int lo = 1000, hi = -1000;
  bool hit_while_falling = false;
  // Over 1500 frames the boss X must range exactly over 8..296. Once, while it bounces and falls
  // more than 60 below Home, a hit must switch it to Rising at once, and its Power must not grow
  // on the next frame.
  for (int i = 0; i < 1500; ++i) {
    w.Frame();
    lo = std::min(lo, int(boss->X));
    hi = std::max(hi, int(boss->X));
    if (!hit_while_falling && boss->Bouncing && !boss->Rising && boss->BaseY > boss->Home + 60) {
      hit_while_falling = true;
      const int p = boss->Power;
      boss->Guard = 0;
      TDevadivSprite* b = Ball(int(boss->X) + 10, int(boss->Y) + 10, 300);
      Touch(boss, b);
      b->Dead();
      EXPECT_TRUE(boss->Rising);
      w.Frame();
      EXPECT_LT(boss->Power, p + 1);
    }
  }
  EXPECT_TRUE(boss->Bouncing);
  EXPECT_TRUE(hit_while_falling);
  EXPECT_EQ(lo, 8);
  EXPECT_EQ(hi, 296);
  EXPECT_TRUE(w.Played("Bounds"));
}

TEST_F(PlayBosses, BBosBodyStruckFiveTimesThrowsABigWeight) {
  CreateBoss(kCellBBos, 100, 40);
  auto* boss = First<TBBosSprite>();
  TBBodySprite* body = boss->Body.get();
  // Five body hits, five frames apart, throw exactly one big weight and play both sounds.
  for (int i = 0; i < 5; ++i) {
    TDevadivSprite* b = Ball(130, 100, 60);
    Touch(body, b);
    b->Dead();
    w.RunFrames(5);
  }
  EXPECT_EQ(Count<TBigOmoriSprite>(), 1);
  EXPECT_TRUE(w.Played("Paan"));
  EXPECT_TRUE(w.Played("DenDen"));
}

TEST_F(PlayBosses, BBosDiesWithTenChicks) {
  CreateBoss(kCellBBos, 100, 40);
  auto* boss = First<TBBosSprite>();
  // The boss's last hit point gives 10000 points, one spin sprite and ten chicks of kind 10, and
  // leaves no boss hit points.
  boss->HitPoints = 1;
  TDevadivSprite* b = Ball(130, 60, 300);
  Touch(boss, b);
  EXPECT_TRUE(boss->Deaded());
  EXPECT_EQ(Score, 10000);
  EXPECT_EQ(Count<TBSpinSprite>(), 1);
  int chicks = 0;
  ForEachActor<TPiyoSprite>([&](TPiyoSprite* c) { chicks += c->ChickKind == 10; });
  EXPECT_EQ(chicks, 10);
  EXPECT_EQ(BossHitPointsLeft(), 0);
}

// ---------------------------------------------------------------------------
// QBos

TEST_F(PlayBosses, QBosRingsOfTheHardSet) {
  // The HARD.EGS set gives 45 ring eggs, 36 of them breakable (kind other than 16), all in Mode 1.
  // Its attack reload is 300. The head's Number is the QBos count before the boss was created,
  // plus 1.
  StageSet->SetName.set("HARD.EGS");
  const int before = GameRec->QBosCount;
  CreateBoss(kCellQBos, 100, 40);
  int eggs = 0, breakable = 0;
  ForEachActor<TEggSprite>([&](TEggSprite* e) {
    ++eggs;
    breakable += e->Kind != 16;
    EXPECT_EQ(e->Mode, 1);
  });
  EXPECT_EQ(eggs, 45);
  EXPECT_EQ(breakable, 36);
  EXPECT_EQ(First<TQBosSprite>()->Reload, 300);
  EXPECT_EQ(First<TQHeadSprite>()->Number, before + 1);
  // The stage's clear count.
  TStageSet& set = *StageSet;
  // Stage 9 is emptied, so the clear count of 56 comes from the single QBos cell alone.
  for (int r = 0; r < kStageRows; ++r)
    for (int c = 0; c < kStageCols; ++c) set.Cell(9, r, c) = 0;
  set.Cell(9, 2, 10) = kCellQBos;
  EXPECT_EQ(StageClearCount(set, 9), 56);
}

TEST_F(PlayBosses, QBosRingsOfOtherSetsAndTheirWindBack) {
  // Under the fixture's EASY.EGS: 32 ring eggs, 24 breakable, reload 500. The first egg's angles
  // are 360 - 172 = 188 and 60 - 86 = -26, which is 334. Its orbit centre is x 140 in 1/4096
  // units.
  CreateBoss(kCellQBos, 100, 40);
  int eggs = 0, breakable = 0;
  TEggSprite* first = nullptr;
  ForEachActor<TEggSprite>([&](TEggSprite* e) {
    if (!first) first = e;
    ++eggs;
    breakable += e->Kind != 16;
  });
  EXPECT_EQ(eggs, 32);
  EXPECT_EQ(breakable, 24);
  EXPECT_EQ(First<TQBosSprite>()->Reload, 500);
  // Without a mole d = 2 x (86 div 2) = 86: angle 0 wound back by 172, 60 by 86.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->OrbitAngle1, 188);
  EXPECT_EQ(first->OrbitAngle2, 334);
  EXPECT_EQ(first->OrbitAngle3, 70);
  EXPECT_EQ(first->OrbitCenterX, 140 * 4096);
  // Not while the stage selection shows the stage.
  ClearFieldActors();
  w.Engine.Dead();
  // GameState 21 is the stage-selection view, and there the boss cell creates no ring eggs.
  GameState = 21;
  CreateBoss(kCellQBos, 100, 40);
  EXPECT_EQ(Count<TEggSprite>(), 0);
}

TEST_F(PlayBosses, QBosAttacksEvery500FramesOfPlayAndAHitPushesItBack) {
  auto* mole = new TZubZubSprite(&w.Engine);
  mole->PaddleState = 3;  // playing, without a ball of its own
  CreateBoss(kCellQBos, 100, 40);
  auto* body = First<TQBosSprite>();
  int frames = 0;
  // The lambda counts frames until "Paan" sounds, and the attack must come between frames 500 and
  // 520. It reverses the mole and leaves 18 hearts.
  w.RunUntil([&] { return ++frames, w.Played("Paan"); }, 700);
  EXPECT_GE(frames, 500);
  EXPECT_LE(frames, 520);
  EXPECT_EQ(mole->ReverseTime > 0, true);
  EXPECT_EQ(Count<THeartSprite>(), 18);
  EXPECT_TRUE(w.Played("WinkReady"));
  // A hit on the head: the next attack 300 frames away, pain face, head shown.
  TQHeadSprite* head = body->Head.get();
  TDevadivSprite* b = Ball(130, 60, 300);
  // A head hit resets the attack timer to 300 and takes one hit point (19 left). It also sets
  // Guard 16, and by the next frame the head is shown with pain frame 3.
  Touch(head, b);
  EXPECT_EQ(body->AttackTimer, 300);
  EXPECT_EQ(head->HitPoints, 19);
  EXPECT_EQ(head->Guard, 16);
  w.Frame();
  EXPECT_TRUE(head->Visible);
  EXPECT_EQ(body->AnimPos, 3);
  // Outside play the timer stays at the reload.
  GameState = 4;
  w.Frame();
  EXPECT_EQ(body->AttackTimer, 500);
}

TEST_F(PlayBosses, QBosSpeedsUpItsRingsAndDies) {
  CreateBoss(kCellQBos, 100, 40);
  auto* body = First<TQBosSprite>();
  TRef<TQBosSprite> body_ref = body;
  TQHeadSprite* head = body->Head.get();
  const int count = GameRec->QBosCount;
  // With 16 hit points, one hit sets every ring egg's OrbitSpeed1 to 3. On the last hit point,
  // with the guard cleared, a second hit kills the boss.
  head->HitPoints = 16;
  TDevadivSprite* b = Ball(130, 60, 300);
  Touch(head, b);
  ForEachActor<TEggSprite>([&](TEggSprite* e) { EXPECT_EQ(e->OrbitSpeed1, 3); });
  head->HitPoints = 1;
  head->Guard = 0;
  Touch(head, b);
  // 100 for the first hit, 10000 for the kill, and 10 for each of the 24 breakable eggs. The QBos
  // count drops by one. Only the 8 unbreakable eggs remain, falling.
  EXPECT_EQ(Score, 100 + 10000 + 24 * 10);
  EXPECT_EQ(GameRec->QBosCount, count - 1);
  EXPECT_TRUE(body->Dying);
  EXPECT_EQ(Count<TEggSprite>(), 8);  // the unbreakable ring falls
  b->Dead();
  int chicks = 0;
  // The TRef goes empty once the body is gone. Within 400 frames that must happen, and at least 20
  // chicks must have been alive at some frame.
  for (int i = 0; i < 400 && body_ref.get(); ++i) {
    w.Frame();
    chicks = std::max(chicks, GameRec->ChicksAlive);
  }
  EXPECT_FALSE(body_ref.get());
  EXPECT_GE(chicks, 20);
}

// ---------------------------------------------------------------------------
// EggKing

TEST_F(PlayBosses, EggKingPartsStandWhereTheCellSays) {
  // The EggKing cell at (100, 40) places the body, head and both hands at fixed offsets. The boss
  // starts with 30 hit points.
  CreateBoss(kCellEggKing, 100, 40);
  auto* king = First<TEggKingSprite>();
  ASSERT_NE(king, nullptr);
  EXPECT_EQ(king->X, 122);
  EXPECT_EQ(king->Y, 137);
  EXPECT_EQ(king->Head->X, 138);
  EXPECT_EQ(king->Head->Y, 55);
  EXPECT_EQ(king->LeftHand->X, 92);
  EXPECT_EQ(king->LeftHand->Y, 111);
  EXPECT_EQ(king->RightHand->X, 206);
  EXPECT_EQ(BossHitPointsLeft(), 30);
}

TEST_F(PlayBosses, EggKingEggRowsByHitsAndThe26thIsUnbreakable) {
  CreateBoss(kCellEggKing, 100, 40);
  TEKHeadSprite* head = First<TEKHeadSprite>();
  TDevadivSprite* b = Ball(150, 60, 300);
  // The first head hit adds a row of 10 kind-10 eggs (100 becomes 110 eggs left). The eggs are in
  // Mode 2, waiting with FallFrame in -63..0. The hit also fires a fan of 6 fireballs and scores
  // 150.
  Touch(head, b);
  EXPECT_EQ(GameRec->EggsLeft, 110);
  int kind10 = 0;
  ForEachActor<TEggSprite>([&](TEggSprite* e) {
    kind10 += e->Kind == 10;
    EXPECT_EQ(e->Mode, 2);
    EXPECT_LE(e->FallFrame, 0);
    EXPECT_GE(e->FallFrame, -63);
  });
  EXPECT_EQ(kind10, 10);
  EXPECT_EQ(Count<TFireBallSprite>(), 6);  // a fan
  EXPECT_EQ(Score, 150);
  ClearFieldActors();
  w.Engine.Dead();
  CreateBoss(kCellEggKing, 100, 40);
  head = First<TEKHeadSprite>();
  // With 5 hit points left, the next hit is the 26th. Its row is 10 hard eggs, which leave
  // EggsLeft at 110, and 4 of its fireballs home in.
  head->HitPoints = 5;  // 25 hits taken
  Touch(head, b);
  EXPECT_EQ(GameRec->EggsLeft, 110);
  int hard = 0;
  ForEachActor<TEggSprite>([&](TEggSprite* e) { hard += e->Kind == 16; });
  EXPECT_EQ(hard, 10);
  int homing = 0;
  ForEachActor<TFireBallSprite>([&](TFireBallSprite* f) { homing += f->Homing; });
  EXPECT_EQ(homing, 4);
}

TEST_F(PlayBosses, HomingFireballsTurnBy4EvenWhenAimed) {
  struct Case {
    int angle, wanted, turn;
  };
  // Angles in degrees, with results from the table. A target less than 40 degrees ahead turns by
  // +4, and 40..179 ahead by +8 (90 to 129 gives 4, 90 to 130 gives 8). The mirror cases turn by
  // -4 or -8. A target exactly behind turns by -8 (0 to 180), and an equal angle still turns by
  // +4.
  const Case cases[] = {{90, 90, 4},   {90, 129, 4}, {90, 130, 8},   {90, 269, 8},
                        {90, 270, -8}, {90, 50, -8}, {90, 51, -4},   {350, 10, 4},
                        {10, 340, -4}, {0, 180, -8}, {0, 179, 8},    {300, 300, 4}};
  for (const Case& c : cases) EXPECT_EQ(HomingTurn(c.angle, c.wanted), c.turn) << c.angle << " " << c.wanted;
}

TEST_F(PlayBosses, FanFireballExplodesBelow348AndItsFlashBreaksEggs) {
  // A fan fireball at (100, 200) with VX 0 falls straight. It must collide only once Y is 300 or
  // more and burst by Y 348. Within two frames its flash must break the egg at y 330.
  TRef<TFireBallSprite> f = new TFireBallSprite(&w.Engine, 100, 200, 0);
  f->VX = 0;
  TRef<TEggSprite> egg = new TEggSprite(&w.Engine, 10);
  egg->X = 100;
  egg->Y = 330;
  int last_y = 0;
  for (int i = 0; i < 60 && f.live(); ++i) {
    w.Frame();
    if (f.live()) {
      EXPECT_EQ(f->Collisioned, f->Y >= 300);
      last_y = int(f->Y);
    }
  }
  EXPECT_FALSE(f.live());
  EXPECT_LE(last_y, 348);
  ASSERT_TRUE(w.Played("Bomb2"));
  w.RunFrames(2);
  EXPECT_FALSE(egg.live());
}

TEST_F(PlayBosses, BigBombExplodesStunningMoleAndMonsters) {
  auto* mole = new TZubZubSprite(&w.Engine);
  mole->PaddleState = 3;
  // The monster walks at X 0, far from the bomb at (300, 250). Once "Bomb3" sounds, both the mole
  // (over 100 frames) and the monster (39 frames left) are stunned.
  auto* mon = new TKaizyuSprite(&w.Engine);
  mon->MonsterState = kMonWalkLeft;
  mon->X = 0;
  mon->Visible = mon->Collisioned = true;
  auto* bomb = new TBigBombSprite(&w.Engine, 300, 250, 0, 0);
  ASSERT_TRUE(w.RunUntil([&] { return w.Played("Bomb3"); }, 60));
  EXPECT_EQ(mole->StunTime > 100, true);
  EXPECT_EQ(mon->MonsterState, kMonStunned);
  EXPECT_EQ(mon->StunLeft, 39);
  (void)bomb;
}

TEST_F(PlayBosses, EggKingLaughsWhenTheLastBallFalls) {
  CreateBoss(kCellEggKing, 100, 40);
  auto* king = First<TEggKingSprite>();
  // Losing the mole's last ball sets LaughTimer 35. After 21 frames the head counter is at least
  // 22, and four frames later the laugh sounds.
  MoleLostBall();
  EXPECT_EQ(king->LaughTimer, 35);
  w.RunFrames(21);
  EXPECT_GE(king->Head->Counter, 22);
  w.RunFrames(4);
  EXPECT_TRUE(w.Played("WahaKing"));
}

TEST_F(PlayBosses, EggKingDiesAndItsHeadBouncesToRest) {
  CreateBoss(kCellEggKing, 100, 40);
  auto* king = First<TEggKingSprite>();
  TEKHeadSprite* head = king->Head.get();
  // On its last hit point, one hit kills the king for 15000 points and puts it in State 150 with a
  // limp left hand. After 51 frames there are 20 chicks of kind 30.
  head->HitPoints = 1;
  TDevadivSprite* b = Ball(150, 60, 300);
  Touch(head, b);
  b->Dead();
  EXPECT_EQ(Score, 15000);
  EXPECT_TRUE(w.Played("EKDead"));
  EXPECT_EQ(king->State, 150);
  EXPECT_TRUE(king->LeftHand->Limp);
  w.RunFrames(51);
  int chicks = 0;
  ForEachActor<TPiyoSprite>([&](TPiyoSprite* c) { chicks += c->ChickKind == 30; });
  EXPECT_EQ(chicks, 20);
  // After 350 more frames the head has landed four times and rests at Y 290 on frame 4, and the
  // king is back in State 10.
  w.RunFrames(350);
  EXPECT_EQ(head->Landings, 4);
  EXPECT_EQ(head->Y, 290);
  EXPECT_EQ(head->AnimPos, 4);
  EXPECT_EQ(king->State, 10);
}

}  // namespace
}  // namespace zubroll
