// The option menu's navigation and level rules.
#include <gtest/gtest.h>

#include "common.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/options.h"

using namespace kreelor;

// Trace: 200 moves by 8 to 208 or 192. The result is held within 128 to 256, so 252 + 8 gives 256
// and 132 - 8 gives 128. A direction of 0 leaves the level as it is.
TEST(Options, LevelsMoveInStepsOfEightWithin128To256) {
  struct {
    int32_t level;
    int dir;
    int32_t want;
  } cases[] = {{256, 1, 256}, {248, 1, 256}, {252, 1, 256}, {200, 1, 208}, {128, -1, 128},
               {136, -1, 128}, {132, -1, 128}, {200, -1, 192}, {200, 0, 200}};
  for (auto& c : cases) EXPECT_EQ(levelstep(c.level, c.dir), c.want) << c.level << " " << c.dir;
}

// The slider starts 192 past the given left edge, and each 2 pixels add one level from 128. For
// example, 100 pixels in gives 128 + 50 = 178, and 255 in gives 255. Points left of the slider
// give 128, and points past 256 give 256.
TEST(Options, SliderClickSetsTheLevelFromThePointer) {
  struct {
    int32_t x, want;
  } cases[] = {{88 + 192 + 100, 178}, {88 + 192, 128}, {88 + 150, 128}, {88 + 192 + 255, 255},
               {88 + 192 + 400, 256}, {88 + 192 + 1, 128}, {88 + 192 + 2, 129}};
  for (auto& c : cases) EXPECT_EQ(levelclick(c.x, 88), c.want) << c.x;
}

// Up, Down and Tab move over the windows from `first` to the last, wrapping,
// and put the pointer on the one selected.
TEST(Options, KeySelectWrapsAndMovesThePointer) {
  const int32_t keepn = nowindows;
  const int first = 3;
  // There are seven windows from index 3. keyselect takes and returns selections counted from
  // first.
  nowindows = first + 7;
  for (int i = first; i < nowindows; ++i) {
    winxpos[i] = 200;
    winypos[i] = 105 + 36 * (i - first);
    winxsize[i] = 240;
    winysize[i] = 30;
  }
  // Clearing bouncebuffer makes the held key count as a new press. Without that, keyselect would
  // treat it as held and not move.
  auto press = [](int key) {
    keybuffer[key] = 1;
    bouncebuffer[key] = 0;
  };
  auto release = [](int key) { keybuffer[key] = 0; };
  struct {
    int key, from, to;
  } cases[] = {{KEYUP, 0, 6}, {KEYDOWN, 6, 0}, {KEYDOWN, 2, 3}, {KEYTAB, 6, 0}, {KEYUP, 4, 3}};
  for (auto& c : cases) {
    press(c.key);
    EXPECT_EQ(keyselect(first, c.from), c.to);
    // The pointer goes 20 in from the right edge and 16 up from the bottom of the selected window,
    // which is x = 420.
    EXPECT_EQ(mousexp, 200 + 240 - 20);
    EXPECT_EQ(mouseyp, winypos[first + c.to] + 30 - 16);
    EXPECT_EQ(keyselect(first, c.to), c.to);  // held: no repeat
    release(c.key);
  }
  // With no key down, the selection passed in comes back unchanged.
  EXPECT_EQ(keyselect(first, 4), 4);  // nothing pressed
  nowindows = keepn;
}
