// Shared helpers of the space game's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kreelor/art/chrfile.h"
#include "kreelor/engine/task.h"

namespace ktest {

// Fatal boxes shown since the last reset: "caption|text", plus "|stop" when the
// box has the stop icon. A reset also clears the fatal error flag, as at a start.
extern std::vector<std::string> boxes;
void resetboxes();
// The text of the only box, or a note that there were none or several.
std::string onebox();

// A temporary folder for files; removed at exit.
std::string tempdir();
std::string writetemp(const std::string& name, const std::vector<uint8_t>& bytes);

// A 16-bit drawing target of w x h pixels, cleared to `fill`.
struct Target {
  int w, h;
  std::vector<uint16_t> px;
  Target(int w, int h, uint16_t fill = 0);
  uint16_t at(int x, int y) const { return px[(size_t)y * w + x]; }
  void use();  // becomes screen1 / screenpitch / screenxs / windowxs ...
};

void format565();
void format555();

// A character set of n glyphs; glyph i is `w` x `h` pixels of value 0x1000 + i
// (a vertical offset of yo) unless `pixel` gives another colour.
std::vector<uint8_t> testset(int n, int w, int h, int yo = 0, uint16_t pixel = 0);
// Loads sets as 0, 1, ... (fresh table).
void loadsets(const std::vector<std::vector<uint8_t>>& sets);

// The engine's state as at a program start, for every fixture to begin from:
// no fatal box and no fatal error, no task, empty object, particle, camera and
// light tables (and so no models), the view at the origin looking along z, the
// clock's step and time at their start, no failure injected. Loaded character
// sets, textures, sounds and the display are left as they are.
void resetengine();

// A copy of the program's data files in a temporary folder of its own, made once per
// name, so that what a game saves does not touch the build's files.
std::string gamefolder(const std::string& name);
// The program from a clean start in the current folder up to its task list: the
// display, input with no key or button held, start-up, the generator at 7 and no
// intro. The caller registers the tasks.
void startprogram();
// A box model of half-sizes (a, b, c) in one solid colour, written as a model
// file and loaded; its model number.
int loadbox(int a, int b, int c, uint16_t colour = 0xF800);
// Whether a task runs the state f.
bool running(kreelor::statefn f);

}  // namespace ktest
