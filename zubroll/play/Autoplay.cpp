#include "zubroll/play/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/display.h"
#include "zubroll/play/Devadiv.h"
#include "zubroll/play/Egg.h"
#include "zubroll/play/EggKing.h"
#include "zubroll/play/GBos.h"
#include "zubroll/play/Kaizyu.h"
#include "zubroll/play/QBos.h"
#include "zubroll/play/bbos.h"
#include "zubroll/play/Piyo.h"
#include "zubroll/play/ZubZub.h"

namespace zubroll {

bool AutoplayEnabled = false;

namespace {
bool g_button = false;
int g_serves = 0;        // serves so far: picks the aim of the next one
int g_bounces = 0;       // paddle bounces so far: picks the hitting offset
bool g_was_rising = false;
bool g_served_this_life = false;

// Serve headings in turn, and offsets from the paddle centre that spread the bounces.
const int kServe[5] = {250, 290, 235, 305, 270};
const int kOffset[7] = {0, -9, 7, -4, 10, -12, 4};

// Where a ball flying freely crosses the paddle line (y 314), with the wall
// reflections of its flight step; -1 when it does not come down soon.
int LandingX(const TDevadivSprite& b) {
  int64_t fx = b.FixedX, fy = b.FixedY;
  int h = ((b.Heading % 360) + 360) % 360;
  const int k = b.Speed / 32 + 1;
  for (int i = 0; i < 240; ++i) {
    int64_t nx = fx + int64_t(k) * CosOf(h), ny = fy + int64_t(k) * SinOf(h);
    if (nx / 4096 < -4 || nx / 4096 > 356) {
      h = h > 180 ? 540 - h : 180 - h;
      nx = fx + int64_t(k) * CosOf(h);
    }
    if (ny / 4096 < -6) {
      h = 360 - h;
      ny = fy + int64_t(k) * SinOf(h);
    }
    fx = nx;
    fy = ny;
    if (fy / 4096 >= 314) return int(fx / 4096);
  }
  return -1;
}
// Boss aiming: where the ball must go to hurt the boss on the field, and what
// turns it away first. Boxes are field pixels tested against the ball's
// collision rectangle (X + 5 .. X + 18, Y + 5 .. Y + 18).
struct TBox {
  int l = 0, t = 0, r = 0, b = 0;
  bool Meets(int x, int y) const { return x + 18 > l && x + 5 < r && y + 18 > t && y + 5 < b; }
};
struct TBossPlan {
  std::vector<TBox> hits, blocks;
  // GBos: passing the alert zone pops the head, which can be hit a few frames later.
  bool has_trigger = false;
  TBox trigger, popped;
};

bool BossPlan(TBossPlan& p) {
  bool found = false;
  ForEachActor<TBossActor>([&](TBossActor* a) {
    if (found || a->BossHitPoints() <= 0) return;
    const int x = int(a->X), y = int(a->Y);
    if (auto* h = dynamic_cast<TGHeadSprite*>(a)) {
      const TGBosSprite* body = h->Body.get();
      if (!body) return;
      const int bx = int(body->X), by = int(body->Y);
      if (h->Collisioned) p.hits.push_back({x + 10, y + 1, x + 41, y + 13});
      else p.blocks.push_back({bx + 3, by + 9, bx + 51, by + 36});  // the hidden head's sensor
      p.blocks.push_back({bx + 4, by + 40, bx + 48, by + 66});
      p.blocks.push_back({bx + 20, by + 14, bx + 33, by + 43});  // the mouth
      p.blocks.push_back({bx + 9, by + 52, bx + 44, by + 102});  // the base
      if (h->H < 10 && body->Timer == 0) {
        p.has_trigger = true;
        p.trigger = {bx - 28, by + 9, bx + 82, by + 40};
        p.popped = {bx + 11, by - 39, bx + 42, by - 27};
      }
    } else if (auto* b = dynamic_cast<TBBosSprite*>(a)) {
      p.hits.push_back({x + 2, y, x + 69, y + 34});
      p.blocks.push_back({x - 6, b->BaseY + 21, x + 77, b->BaseY + 101});
    } else if (dynamic_cast<TQHeadSprite*>(a)) {
      p.hits.push_back({x + 6, y + 8, x + 74, y + 74});
      p.blocks.push_back({x + 2, y + 75, x + 78, y + 102});
    } else if (auto* k = dynamic_cast<TEKHeadSprite*>(a)) {
      p.hits.push_back({x, y + 15, x + 76, y + 94});
      if (const TEggKingSprite* body = k->Body.get()) {
        const int bx = int(body->X), by = int(body->Y);
        p.blocks.push_back({bx + 10, by, bx + 98, by + 55});
        p.blocks.push_back({bx - 20, by - 6, bx + 26, by + 36});
        p.blocks.push_back({bx + 84, by - 6, bx + 128, by + 36});
      }
    } else {
      return;
    }
    found = true;
  });
  return found;
}

// Frames until a ball leaving the paddle at (x, 314) with heading h meets the
// plan's target, or -1 when it comes back down first or something turns it away.
int FramesToHit(const TBossPlan& p, int x, int h, int speed) {
  int64_t fx = int64_t(x) * 4096, fy = 314LL * 4096;
  const int k = speed / 32 + 1;
  int triggered = -1;
  for (int i = 0; i < 260; ++i) {
    int64_t nx = fx + int64_t(k) * CosOf(h), ny = fy + int64_t(k) * SinOf(h);
    if (nx / 4096 < -4 || nx / 4096 > 356) {
      h = h > 180 ? 540 - h : 180 - h;
      nx = fx + int64_t(k) * CosOf(h);
    }
    if (ny / 4096 < -6) {
      h = 360 - h;
      ny = fy + int64_t(k) * SinOf(h);
    }
    fx = nx;
    fy = ny;
    const int bx = int(fx / 4096), by = int(fy / 4096);
    if (by > 316) return -1;
    for (const TBox& b : p.hits)
      if (b.Meets(bx, by)) return i;
    if (triggered >= 0 && i >= triggered + 2 && i <= triggered + 26 && p.popped.Meets(bx, by)) return i;
    for (const TBox& b : p.blocks)
      if (b.Meets(bx, by)) return -1;
    if (p.has_trigger && triggered < 0 && p.trigger.Meets(bx, by)) triggered = i;
  }
  return -1;
}

// The heading the paddle gives for an offset d (ball centre minus paddle centre).
int PaddleHeading(int d) {
  int h = std::clamp(((d * 4 + 270) / 5) * 5, 210, 330);
  return h == 270 ? 275 : h;
}

// The offset that sends the ball into the boss, the surest among its neighbours;
// `none` when no offset reaches it.
int BossAimOffset(int land_x, int speed, int none) {
  TBossPlan plan;
  if (!BossPlan(plan)) return none;
  int hit[31];
  for (int d = -15; d <= 15; ++d) hit[d + 15] = FramesToHit(plan, land_x, PaddleHeading(d), speed + 4);
  int best = none, best_score = 0;
  for (int d = -14; d <= 14; ++d) {
    if (hit[d + 15] < 0) continue;
    const int score = 1000 * ((hit[d + 14] >= 0) + (hit[d + 16] >= 0)) + 300 - hit[d + 15];
    if (score > best_score) {
      best_score = score;
      best = d;
    }
  }
  return best;
}

// The paddle offset (ball centre minus paddle centre) that sends a ball landing at
// x towards the lowest breakable egg; `fallback` when no egg is left to aim at.
int AimOffset(int land_x, int fallback) {
  // The eggs left to break, taken in turn bounce by bounce, so the ball never
  // settles into one path.
  std::vector<TEggSprite*> eggs;
  ForEachActor<TEggSprite>([&](TEggSprite* e) {
    if (e->Kind != 16 && e->Kind != 19 && e->Mode != 2) eggs.push_back(e);
  });
  TEggSprite* target = eggs.empty() ? nullptr : eggs[size_t(g_bounces) % eggs.size()];
  (void)land_x;
  if (!target) return fallback;
  const double dx = target->X + 13 - (land_x + 12), dy = target->Y + 16 - 326;
  int heading = int(std::lround(std::atan2(dy, dx) * 180.0 / 3.14159265358979));
  heading = std::clamp((heading + 360) % 360, 215, 325);
  // The paddle aims ((d 4 + 270) div 5) 5: d = (heading - 270) / 4.
  return std::clamp((heading - 270) / 4, -14, 14) + fallback / 4;
}
}  // namespace

void AutoplayReset() {
  g_button = false;
  g_serves = g_bounces = 0;
  g_was_rising = false;
  g_served_this_life = false;
}

TAutoplayMove AutoplayDecide() {
  TAutoplayMove m;
  if (GameState >= gsEditorOpens) return m;
  TZubZubSprite* mole = Mole.get();
  if (!mole) return m;
  m.steer = true;
  m.x = int(mole->X) + 43;  // stay put by default (pointer = paddle's left edge + 32 + 11)
  if (mole->PaddleState == psWalkingIn || mole->PaddleState == psNewLife) g_served_this_life = false;
  if (mole->PaddleState == psCountdown) {
    TDevadivSprite* b = Ball.get();
    const int want = kServe[g_serves % 5];
    const bool aimed = b && std::abs(b->Heading - want) <= 2 && mole->Countdown < 150;
    if (!g_served_this_life && (aimed || mole->Countdown <= 3)) {
      m.button = true;
      g_served_this_life = true;
      ++g_serves;
    }
    return m;
  }
  if (mole->PaddleState != psPlaying) return m;

  // The ball that comes down first, and the lowest chick on its way down.
  TDevadivSprite* target = nullptr;
  int best_y = -1000;
  ForEachActor<TDevadivSprite>([&](TDevadivSprite* b) {
    if (b->BallState != bsFlying) return;
    const bool down = SinOf(b->Heading) > 0;
    const int score = int(b->Y) + (down ? 400 : 0);
    if (score > best_y) {
      best_y = score;
      target = b;
    }
  });
  TPiyoSprite* chick = nullptr;
  ForEachActor<TPiyoSprite>([&](TPiyoSprite* c) {
    if (c->Delay > 0 || c->Y > 335) return;
    if (!chick || c->Y > chick->Y) chick = c;
  });

  if (target) {
    const bool rising = SinOf(target->Heading) < 0;
    if (rising && !g_was_rising) ++g_bounces;
    g_was_rising = rising;
    const int offset = kOffset[g_bounces % 7];
    if (!rising) {
      const int land = LandingX(*target);
      const int ball_x = land >= 0 ? land : int(target->X);
      // Time to spare: the ball is still high, so a chick close to the ground goes first.
      if (chick && target->Y < 160 && chick->Y > 200) m.x = int(chick->X) + 27;
      else {
        const int boss = BossAimOffset(ball_x, target->Speed, 99);
        m.x = ball_x + 23 - (boss != 99 ? boss : AimOffset(ball_x, offset));
      }
    } else if (chick) {
      m.x = int(chick->X) + 27;
    } else {
      m.x = int(target->X) + 23;
    }
  } else if (chick) {
    m.x = int(chick->X) + 27;
  }
  // Threats. A falling big bomb is kicked away (its blast would stun the mole
  // anyway) while the ball leaves the time; fireballs close to the floor are dodged.
  const int centre = int(mole->X) + 33;
  const bool time_to_spare = !target || SinOf(target->Heading) < 0 || target->Y < 170;
  TBigBombSprite* bomb = nullptr;
  ForEachActor<TBigBombSprite>([&](TBigBombSprite* b) {
    if (b->Collisioned && b->Visible && b->Y > 120 && (!bomb || b->Y > bomb->Y)) bomb = b;
  });
  if (bomb && time_to_spare) m.x = int(bomb->X) + 29 + 11;
  // Fan fireballs come down on known curves: the stretch of floor each one sweeps
  // while it can touch the mole (Y 300 .. 348) is kept clear of the mole's centre.
  std::vector<std::pair<int, int>> danger;
  ForEachActor<TFireBallSprite>([&](TFireBallSprite* f) {
    if (f->Homing) {
      if (f->Delay > 0 || f->Y < 200) return;
      const int fx = int(f->X) + 8;
      danger.push_back({fx - 40, fx + 40});
      return;
    }
    int lo = 1000, hi = -1000;
    for (int n = std::max(f->Frame, 0); n < f->Frame + 80; ++n) {
      const int64_t y = (1500LL * n * n + f->Y0) / 4096;
      if (y < 290) continue;
      if (y > 350) break;
      const int x = int((int64_t(f->VX) * n + f->X0) / 4096) + 8;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo <= hi) danger.push_back({lo - 27, hi + 27});
  });
  auto unsafe = [&](int c) {
    for (auto& d : danger)
      if (c > d.first && c < d.second) return true;
    return false;
  };
  if (unsafe(m.x - 11)) {
    for (int off = 1; off < 360; ++off) {
      const int c = m.x - 11;
      if (c + off <= 350 && !unsafe(c + off)) {
        m.x = c + off + 11;
        break;
      }
      if (c - off >= 20 && !unsafe(c - off)) {
        m.x = c - off + 11;
        break;
      }
    }
  }
  (void)centre;
  // A standing monster grabs a mole that stands still against it: keep moving.
  if (const TKaizyuSprite* mon = FirstMonster())
    if (mon->MonsterIdle() && mon->Visible && std::abs(int(mon->X) + 36 - centre) < 48)
      m.x += (mole->StepPhase % 2 == 0) ? 6 : -6;
  // The mole closes a quarter of the gap, rounded toward zero, so it would stop up
  // to 3 pixels short: the last pixels are asked for with a little overshoot.
  const int gap = (m.x - 32) - (int(mole->X) + 11);
  if (gap != 0 && std::abs(gap) < 4) m.x += gap > 0 ? 3 : -3;
  m.x = std::clamp(m.x, 0, 404);
  // Reversed controls: the mole heads for 340 minus the pointer's paddle x.
  if (mole->ReverseTime > 0) m.x = 404 - m.x;
  return m;
}

void AutoplayStep(int surfaceLeft, int surfaceTop) {
  g_button = false;
  if (!AutoplayEnabled) return;
  const TAutoplayMove m = AutoplayDecide();
  g_button = m.button;
  if (m.steer) platform::cursor_warp(m.x + surfaceLeft, m.y + surfaceTop);
}

bool AutoplayButtonDown() { return AutoplayEnabled && g_button; }

}  // namespace zubroll
