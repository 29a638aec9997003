// The contact sheet of the space game's 3D content, drawn with the game's own
// renderer: every model file from three sides, lit and textured, then every
// texture of the library at shade rows 0, 64 and 127.
//
//   kreelor_sheet3d OUT.png DATADIR
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/draw.h"
#include "kreelor/engine/objects.h"
#include "kreelor/engine/outline.h"
#include "kreelor/engine/print.h"
#include "kreelor/game/models.h"
#include "platform/image_io.h"

using namespace kreelor;

namespace {

constexpr int CELLW = 160, CELLH = 120, GROUPS = 3, SHEETW = CELLW * 3 * GROUPS;

void printbox(const char* caption, const char* text, uint32_t) { std::fprintf(stderr, "%s: %s\n", caption, text); }

// Draws into a cell of the canvas: the window layer's drawing target.
void drawcell(std::vector<uint16_t>& canvas, int x, int y, int w, int h) {
  screen1 = reinterpret_cast<uint8_t*>(canvas.data() + (size_t)y * SHEETW + x);
  screenpitch = SHEETW * 2;
  screenxs = windowxs = w;
  screenys = windowys = h;
  xcentre = w / 2;
  ycentre = h / 2;
}

void fill(std::vector<uint16_t>& canvas, int x, int y, int w, int h, uint16_t c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) canvas[(size_t)j * SHEETW + i] = c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: kreelor_sheet3d OUT.png DATADIR\n"), 2;
  const std::string out = argv[1][0] == '/' ? argv[1] : std::string(getcwd(nullptr, 0)) + "/" + argv[1];
  if (chdir(argv[2]) != 0) return std::fprintf(stderr, "kreelor_sheet3d: cannot enter %s\n", argv[2]), 1;
  messagebox = printbox;
  setpixelformat(16, 0xF800, 0x07E0, 0x001F);
  initprint();
  loadcharset("kreel1.chr");
  remapcharsets();
  initsqrt();
  initobjects();
  loadtext("kreel.tlb");
  remaptextures();
  loadmodels();
  if (fatalerror || notext == 0 || nomodels != nomodelfiles) return 1;
  addlight(6, 10, 8, 20);  // the game's one light: from the upper left, in front of the viewer
  // A spark image for the electric polygons: blue streaks.
  std::vector<uint16_t> spark(128 * 128, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (((x * 7 + y * 3) % 23) < 3 || ((x * 5 + 128 - y * 4) % 31) < 2) spark[y * 128 + x] = 0x001F;
  sparkbuffer = spark.data();
  sparkmask = bmask;

  std::vector<int> shown;  // each file once (the pickup is loaded three times)
  for (int k = 0; k < nomodelfiles; ++k)
    if (k < 29 || k > 30) shown.push_back(k);
  const int modelrows = ((int)shown.size() + GROUPS - 1) / GROUPS;
  const int texrows = (notext + 2) / 3;
  const int sheeth = modelrows * CELLH + texrows * (128 + 4);
  std::vector<uint16_t> canvas((size_t)SHEETW * sheeth, 0x0863);

  // Three sides: three quarters from the front and above, from the side, from above.
  const int32_t views[3][3] = {{-3500, 32768 + 6000, 0}, {0, 16384, 0}, {-16384, 32768, 0}};
  for (size_t s = 0; s < shown.size(); ++s) {
    const int model = shown[s];
    const int gx = (int)(s % GROUPS) * CELLW * 3, gy = (int)(s / GROUPS) * CELLH;
    for (int v = 0; v < 3; ++v) {
      const int cx = gx + v * CELLW;
      fill(canvas, cx, gy, CELLW, CELLH, (s + v) & 1 ? 0x10A4 : 0x0863);
      noobjects = 0;
      addobject(model, 0, 0, 0);
      setangle(views[v][0], views[v][1], views[v][2]);
      const int32_t r = objradius[0];
      objzpos[0] = objzps[0] = std::max<int32_t>(256 * r / 60, 400);
      objwindow[0] = 0;
      drawcell(canvas, cx, gy, CELLW, CELLH);
      render(0);
    }
    drawcell(canvas, gx, gy, CELLW * 3, CELLH);
    setcharset(0);
    locate(4, 2);
    print("%s", modelfiles[model]);
  }
  // Textures at shade rows 0, 64 and 127, half size.
  for (int t = 0; t < notext; ++t) {
    const auto* pal = reinterpret_cast<const uint16_t*>(textures[t]);
    const uint8_t* map = textures[t] + TEXELOFFSET;
    for (int k = 0; k < 3; ++k) {
      const int row = k == 0 ? 0 : k == 1 ? 64 : 127;
      const int x0 = (t % 3) * (3 * 132 + 48) + k * 132, y0 = modelrows * CELLH + (t / 3) * 132 + 2;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) canvas[(size_t)(y0 + y) * SHEETW + x0 + x] = pal[row * 256 + map[y * 2 * 256 + x * 2]];
    }
  }
  std::vector<uint32_t> rgb(canvas.size());
  for (size_t i = 0; i < canvas.size(); ++i) {
    const uint32_t p = canvas[i];
    const uint32_t r = (p >> 11) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
    rgb[i] = r << 16 | g << 8 | b;
  }
  if (!platform::write_png_rgb(out, SHEETW, sheeth, rgb.data(), SHEETW)) {
    std::fprintf(stderr, "kreelor_sheet3d: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
