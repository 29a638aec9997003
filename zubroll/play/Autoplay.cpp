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
int g_boss_misses = 0;   // paddle bounces since the boss last lost a hit point
int g_boss_hp = 0;

// Serve headings in turn, and offsets from the paddle centre that spread the bounces.
const int kServe[5] = {250, 290, 235, 305, 270};
const int kOffset[7] = {0, -9, 7, -4, 10, -12, 4};

// Where a ball flying freely comes down to the paddle (its top at y 315, where
// its box meets the mole's), flying as the ball does, and in how many frames; -1
// when it does not come down soon.
int Landing(const TDevadivSprite& b, int& frames) {
  TBallFlight f{b.FixedX, b.FixedY, ((b.Heading % 360) + 360) % 360};
  for (int i = 0; i < 240; ++i) {
    f = BallFlightStep(f, b.Speed);
    if (UnitsToPixels(f.Y) >= 315) {
      frames = i + 1;
      return UnitsToPixels(f.X);
    }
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
    if (auto* h = ActorAs<TGHeadSprite>(a)) {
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
    } else if (auto* b = ActorAs<TBBosSprite>(a)) {
      p.hits.push_back({x + 2, y, x + 69, y + 34});
      p.blocks.push_back({x - 6, b->BaseY + 21, x + 77, b->BaseY + 101});
    } else if (ActorAs<TQHeadSprite>(a)) {
      p.hits.push_back({x + 6, y + 8, x + 74, y + 74});
      p.blocks.push_back({x + 2, y + 75, x + 78, y + 102});
    } else if (auto* k = ActorAs<TEKHeadSprite>(a)) {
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
  TBallFlight f{int64_t(x) * 4096, 314LL * 4096, h};
  int triggered = -1;
  for (int i = 0; i < 260; ++i) {
    f = BallFlightStep(f, speed);
    const int bx = UnitsToPixels(f.X), by = UnitsToPixels(f.Y);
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

// The offsets (ball centre minus paddle centre) the paddle can give a ball that
// comes down at x: the mole's left edge stays within -11..320.
int LowestOffset(int land_x) { return std::max(-15, land_x - 340); }
int HighestOffset(int land_x) { return std::min(15, land_x - 9); }

// The offset that sends the ball into the boss, the surest among its neighbours
// that the paddle can give; `none` when none reaches it. After `misses` paddle
// bounces that did not hurt the boss the aim moves on to the next offset that
// reaches it, so that a path the simulation gets wrong is not flown forever.
int BossAimOffset(int land_x, int speed, int misses, int none) {
  TBossPlan plan;
  if (!BossPlan(plan)) return none;
  const int lo = LowestOffset(land_x), hi = HighestOffset(land_x);
  if (lo > hi) return none;
  int hit[33];
  for (int d = -16; d <= 16; ++d)
    hit[d + 16] = d >= lo && d <= hi ? FramesToHit(plan, land_x, PaddleHeading(d), speed + 4) : -1;
  std::vector<std::pair<int, int>> ranked;  // (score, offset)
  for (int d = lo; d <= hi; ++d) {
    if (hit[d + 16] < 0) continue;
    ranked.push_back({1000 * ((hit[d + 15] >= 0) + (hit[d + 17] >= 0)) + 300 - hit[d + 16], d});
  }
  if (ranked.empty()) return none;
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
  if (misses < 3) return ranked[0].second;
  // Every fourth miss tries the eggs' aim instead of the boss's.
  if (misses % 4 == 3) return none;
  return ranked[size_t(misses) % ranked.size()].second;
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

// Threats: what can stun the mole in the frames ahead, and a plan of where to
// walk that keeps clear of them and still meets the ball.
struct TFanBall { int delay, frame, vx, x0, y0; bool gone = false; };
struct THomingBall { int delay, speed, angle, fx, fy; bool live; };
struct TFallingEgg { int frame, vx, x0, y0; bool gone = false; };
struct TBomb { int frame, vx, impulse, x0, y0; bool gone = false; };
struct TThreats {
  std::vector<TFanBall> fans;
  std::vector<THomingBall> homing;
  std::vector<TFallingEgg> eggs;
  std::vector<TBomb> bombs;
  bool Empty() const { return fans.empty() && homing.empty() && eggs.empty() && bombs.empty(); }
};

TThreats GatherThreats() {
  TThreats t;
  ForEachActor<TFireBallSprite>([&](TFireBallSprite* f) {
    if (f->Deaded()) return;
    if (f->Homing) t.homing.push_back({f->Delay, f->Speed, f->Angle, f->FX, f->FY, true});
    else t.fans.push_back({f->Delay, f->Frame, f->VX, f->X0, f->Y0});
  });
  ForEachActor<TEggSprite>([&](TEggSprite* e) {
    if (e->Mode == 2 && !e->Deaded() && e->FallVX == 0) t.eggs.push_back({e->FallFrame, e->FallVX, e->FallX0, e->FallY0});
  });
  ForEachActor<TBigBombSprite>([&](TBigBombSprite* b) {
    if (!b->Deaded() && b->Collisioned) t.bombs.push_back({b->Frame, b->VX, b->Impulse, b->X0, b->Y0});
  });
  return t;
}

// The mole's collision box at left edge x (field pixels, right and bottom open).
struct TMoleBox {
  int l, t, r, b;
};
TMoleBox MoleBoxAt(int x) {
  if (BigTime > 0) return {x + 10, 328 - 14, x + 58, 328 + 44};
  return {x + 16, 328 + 4, x + 50, 328 + 40};
}
bool Overlaps(const TMoleBox& m, int l, int t, int r, int b) { return l < m.r && m.l < r && t < m.b && m.t < b; }

// A ball on its way down: the frame (from now) it reaches the paddle and its x then.
struct TCatch {
  bool coming = false;
  int frame = 0, x = 0;
  int ideal = 0;  // the mole's left edge that gives the wanted bounce
};

constexpr int kHorizon = 44;

// Plays the frames ahead with the mole walking to `first` until frame `switch_at`,
// then to `then`; returns the cost: a missed ball, stuns, and the distance from
// where the mole should end up.
int PlanCost(const TThreats& threats, int mole_x, int stun, const TCatch& c, int first, int switch_at, int then,
             int goal) {
  TThreats t = threats;
  int p = mole_x + 11;
  int cost = 0;
  const int horizon = c.coming ? std::min(kHorizon, c.frame + 2) : kHorizon;
  for (int k = 1; k <= horizon; ++k) {
    // The mole's step.
    if (stun > 0) {
      --stun;
    } else {
      const int target = (k <= switch_at ? first : then) + 11;
      const int step = std::clamp((target - p) / 4, -32, 32);
      p = std::clamp(p + step, 0, 331);
    }
    const int x = p - 11;
    const TMoleBox box = MoleBoxAt(x);
    int hit_stun = 0;
    // Fan fireballs: a fixed curve, tangible from y 300, gone below 348.
    for (TFanBall& f : t.fans) {
      if (f.gone) continue;
      if (f.delay > 0) {
        --f.delay;
        continue;
      }
      const int64_t n = ++f.frame;
      const int fx = UnitsToPixels(int64_t(f.vx) * n + f.x0), fy = UnitsToPixels(1500 * n * n + f.y0);
      if (fx < -16 || fx > 376 || fy > 348) {
        f.gone = true;
        continue;
      }
      if (fy >= 300 && Overlaps(box, fx, fy, fx + 16, fy + 16)) {
        f.gone = true;
        hit_stun = std::max(hit_stun, 30);
        cost += 400;
      }
    }
    // Homing fireballs turn towards the mole's feet.
    for (THomingBall& h : t.homing) {
      if (!h.live) continue;
      if (h.delay > 0) {
        --h.delay;
        continue;
      }
      const int hx = UnitsToPixels(h.fx), hy = UnitsToPixels(h.fy);
      const double dx = x + 24 - (hx + 8), dy = 392 - (hy + 8);
      int wanted = int(std::lround(std::atan2(dy, dx) * 180.0 / 3.14159265358979));
      wanted = (wanted % 360 + 360) % 360;
      h.angle = ((h.angle + HomingTurn(h.angle, wanted)) % 360 + 360) % 360;
      h.fx += h.speed * CosOf(h.angle);
      h.fy += h.speed * SinOf(h.angle);
      const int nx = UnitsToPixels(h.fx), ny = UnitsToPixels(h.fy);
      if (nx < -16 || nx > 376 || ny < -16 || ny > 348) {
        h.live = false;
        continue;
      }
      if (Overlaps(box, nx, ny, nx + 16, ny + 16)) {
        h.live = false;
        hit_stun = std::max(hit_stun, 30);
        cost += 400;
      }
    }
    // Eggs of the rows a hurt EggKing drops.
    for (TFallingEgg& e : t.eggs) {
      if (e.gone) continue;
      const int n = ++e.frame;
      if (n < 0) continue;
      const int nn = std::min(n, 50);
      const int ey = UnitsToPixels(int64_t(1000 * nn * nn - 8000 * nn) + e.y0);
      const int ex = UnitsToPixels(int64_t(n) * e.vx + e.x0);
      if (ey > 400 || n > 50) {
        e.gone = true;
        continue;
      }
      if (ey >= 240 && Overlaps(box, ex, ey + 1, ex + 25, ey + 30)) {
        e.gone = true;
        hit_stun = std::max(hit_stun, 8);
        cost += 30;
      }
    }
    // Big bombs: kicked away by the mole (a short stun), or they burst on the floor.
    for (TBomb& b : t.bombs) {
      if (b.gone) continue;
      if (b.frame < 0) {
        ++b.frame;
        continue;
      }
      const int64_t n = b.frame++;
      const int bx = UnitsToPixels(n * b.vx + b.x0), by = UnitsToPixels(1500 * n * n + b.y0 - n * b.impulse);
      if (by > 320) {
        b.gone = true;
        hit_stun = std::max(hit_stun, 40);
        cost += 300;
        continue;
      }
      if (n > 0 && Overlaps(box, bx + 8, by + 26, bx + 51, by + 85)) {
        b.gone = true;
        hit_stun = std::max(hit_stun, 14);
        cost += 60;
      }
    }
    // The ball: met where it comes down, then the mole pauses after the bounce.
    if (c.coming && k == c.frame) {
      if (x <= c.x - 45 || x >= c.x + 2) return cost + 100000 + std::abs(x - c.ideal) * 10;
      cost += std::abs(x - c.ideal) * 4;
      stun = std::max(stun, 8);
    }
    if (hit_stun > 0) stun = std::max(stun, hit_stun);
  }
  return cost + std::abs((p - 11) - goal);
}

// The mole's left edge to walk to this frame: `goal` unless a threat is in the
// way; then the plan that meets the ball and is stunned least.
int SafeTarget(const TZubZubSprite& mole, const TCatch& c, int goal) {
  const TThreats threats = GatherThreats();
  if (threats.Empty()) return goal;
  const int mole_x = int(mole.X);
  const int stun = mole.StunTime > 100 ? mole.StunTime - 100 : mole.StunTime;
  const int then = c.coming ? c.ideal : goal;
  int best = goal, best_cost = PlanCost(threats, mole_x, stun, c, goal, 0, goal, goal);
  if (best_cost == 0) return goal;
  const int last_switch = c.coming ? std::min(c.frame, kHorizon) : kHorizon;
  for (int first = -11; first <= 320; first += 12) {
    for (int sw = 2; sw <= last_switch; sw += 3) {
      const int cost = PlanCost(threats, mole_x, stun, c, first, sw, then, goal);
      if (cost < best_cost) {
        best_cost = cost;
        best = first;
      }
    }
  }
  return best;
}
}  // namespace

void AutoplayReset() {
  g_button = false;
  g_serves = g_bounces = 0;
  g_was_rising = false;
  g_served_this_life = false;
  g_boss_misses = g_boss_hp = 0;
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

  TCatch c;
  if (target) {
    const bool rising = SinOf(target->Heading) < 0;
    if (rising && !g_was_rising) {
      ++g_bounces;
      const int hp = BossHitPointsLeft();
      if (hp > 0 && hp == g_boss_hp) ++g_boss_misses;
      else g_boss_misses = 0;
      g_boss_hp = hp;
    }
    g_was_rising = rising;
    const int offset = kOffset[g_bounces % 7];
    if (!rising) {
      int frames = 0;
      const int land = Landing(*target, frames);
      const int ball_x = land >= 0 ? land : int(target->X);
      const int boss = BossAimOffset(ball_x, target->Speed, g_boss_misses, 99);
      const int aim = std::clamp(ball_x + 23 - (boss != 99 ? boss : AimOffset(ball_x, offset)), 32, 363);
      if (land >= 0) {
        c.coming = true;
        c.frame = frames;
        c.x = land;
        c.ideal = aim - 43;
      }
      // Time to spare: the ball is still high, so a chick close to the ground goes first.
      if (chick && target->Y < 160 && chick->Y > 200) m.x = int(chick->X) + 27;
      else m.x = aim;
    } else if (chick) {
      m.x = int(chick->X) + 27;
    } else {
      m.x = int(target->X) + 23;
    }
  } else if (chick) {
    m.x = int(chick->X) + 27;
  }
  // A falling big bomb is kicked away (its blast would stun the mole anyway)
  // while the ball leaves the time.
  const int centre = int(mole->X) + 33;
  const bool time_to_spare = !target || SinOf(target->Heading) < 0 || target->Y < 170;
  TBigBombSprite* bomb = nullptr;
  ForEachActor<TBigBombSprite>([&](TBigBombSprite* b) {
    if (b->Collisioned && b->Visible && b->Y > 120 && (!bomb || b->Y > bomb->Y)) bomb = b;
  });
  if (bomb && time_to_spare) m.x = int(bomb->X) + 29 + 11;
  // Fireballs, bombs and falling eggs: the walk is played ahead and changed when
  // something would stun the mole or make it miss the ball.
  m.x = SafeTarget(*mole, c, m.x - 43) + 43;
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
