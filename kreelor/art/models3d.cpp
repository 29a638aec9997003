// Build-time generator of the space game's 3D content: every model file the
// game loads ("ship1.3do" .. "ship24.3do", "ship.3do", "docker.3do",
// "turret1.3do", "turret2.3do", "pickup.3do", "laser1.3do" .. "laser3.3do",
// "screen.3do") and the texture library "kreel.tlb".
//
//   kreelor_models OUTDIR
//
// One light language: models are lit from above, front and left; the player
// is blue, enemy families are red, green, amber and violet, the station and
// the wall grey with hazard marks, debris rock and broken hull.
//
// Coordinates: x right, y down, z forward (a ship's nose points to +z; the
// game turns enemies round to face the player). Texture pairs are 32 units
// per texel (the renderer doubles them), so a 256-texel map spans 8192.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Deterministic generator for jitter and texel noise.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345) {}
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  double unit() { return (next() >> 8) / 16777216.0; }
  double range(double a, double b) { return a + (b - a) * unit(); }
};

// ---- Textures ----------------------------------------------------------------------

enum Tex { TPLAYER, TRED, TGREEN, TAMBER, TVIOLET, TROCK, TMETAL, TGLOW, TSKY, THAZARD, TPICKUP, NTEX };

struct Rgb {
  double r, g, b;
};
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint16_t to565(Rgb c) {
  auto q = [](double v, int levels) { return (int)std::lround(std::clamp(v, 0.0, 1.0) * (levels - 1)); };
  return (uint16_t)(q(c.r, 32) << 11 | q(c.g, 64) << 5 | q(c.b, 32));
}

struct Texture {
  std::array<Rgb, 256> colour;            // the palette at full light (row 96)
  std::vector<uint8_t> texel = std::vector<uint8_t>(65536);  // v * 256 + u, top row first
};

// Ramp: index 0..191 from dark to light of the base, 192..223 the trim colour,
// 224..255 the lamp colour (kept bright).
void ramp(Texture& t, Rgb dark, Rgb light, Rgb trim, Rgb lamp) {
  for (int c = 0; c < 192; ++c) t.colour[c] = mix(dark, light, c / 191.0);
  for (int c = 192; c < 224; ++c) t.colour[c] = mix(mix(trim, {0, 0, 0}, 0.5), trim, (c - 192) / 31.0);
  for (int c = 224; c < 256; ++c) t.colour[c] = mix(lamp, {1, 1, 1}, (c - 224) / 62.0);
}

// Smooth value noise over a 256-texel torus (tiles seamlessly).
struct Noise {
  double g[16][16];
  explicit Noise(uint32_t seed) {
    Rng r(seed);
    for (auto& row : g)
      for (double& v : row) v = r.unit();
  }
  double at(double u, double v, int cells) const {
    const double x = u / 256.0 * cells, y = v / 256.0 * cells;
    const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    const double fx = x - x0, fy = y - y0;
    auto G = [&](int i, int j) { return g[((j % cells) + cells) % cells][((i % cells) + cells) % cells]; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (G(x0, y0) * (1 - sx) + G(x0 + 1, y0) * sx) * (1 - sy) + (G(x0, y0 + 1) * (1 - sx) + G(x0 + 1, y0 + 1) * sx) * sy;
  }
  double fbm(double u, double v) const { return 0.55 * at(u, v, 4) + 0.3 * at(u, v, 8) + 0.15 * at(u, v, 16); }
};

// Hull plating: plates of 64 x 32 texels, seams, rivets, a trim stripe and lamps.
void plating(Texture& t, uint32_t seed, bool lamps) {
  Noise n(seed);
  Rng r(seed);
  int plate[8][4];
  for (auto& row : plate)
    for (int& p : row) p = (int)r.range(96, 150);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) {
      const int pu = u / 64, pv = v / 32, lu = u % 64, lv = v % 32;
      double c = plate[v / 32][u / 64] + (n.fbm(u, v) - 0.5) * 50;
      if (lu == 0 || lv == 0) c = 40;                        // seam
      else if (lu == 1 || lv == 1) c = std::min(c + 35, 185.0);  // lit edge of the plate
      if ((lu == 4 || lu == 59) && (lv == 4 || lv == 27)) c = 175;  // rivets
      int idx = (int)std::clamp(c, 1.0, 191.0);
      if (pv == 3 && lv >= 10 && lv < 22) idx = 200 + (int)(n.at(u, v, 8) * 20);  // trim stripe
      if (lamps && pv == 5 && lv >= 12 && lv < 20 && lu >= 28 && lu < 36 && (pu & 1)) idx = 236 + (lu & 7);
      t.texel[v * 256 + u] = (uint8_t)idx;
    }
}

std::vector<Texture> maketextures() {
  std::vector<Texture> tex(NTEX);
  ramp(tex[TPLAYER], {0.02, 0.06, 0.20}, {0.55, 0.75, 1.00}, {0.95, 0.95, 1.00}, {0.3, 0.9, 1.0});
  ramp(tex[TRED], {0.18, 0.02, 0.02}, {1.00, 0.45, 0.30}, {0.25, 0.25, 0.28}, {1.0, 0.9, 0.2});
  ramp(tex[TGREEN], {0.02, 0.14, 0.04}, {0.55, 1.00, 0.45}, {0.25, 0.25, 0.28}, {1.0, 0.3, 0.9});
  ramp(tex[TAMBER], {0.20, 0.10, 0.00}, {1.00, 0.85, 0.30}, {0.20, 0.20, 0.22}, {0.3, 0.8, 1.0});
  ramp(tex[TVIOLET], {0.10, 0.02, 0.18}, {0.85, 0.55, 1.00}, {0.95, 0.85, 0.30}, {0.3, 1.0, 0.5});
  ramp(tex[TROCK], {0.08, 0.06, 0.05}, {0.62, 0.55, 0.48}, {0.35, 0.30, 0.28}, {1.0, 0.5, 0.2});
  ramp(tex[TMETAL], {0.06, 0.07, 0.08}, {0.78, 0.80, 0.84}, {0.95, 0.75, 0.10}, {1.0, 0.2, 0.15});
  ramp(tex[TGLOW], {0.05, 0.10, 0.30}, {0.80, 0.95, 1.00}, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0});
  ramp(tex[TSKY], {0.00, 0.00, 0.05}, {0.45, 0.55, 0.95}, {0.95, 0.50, 0.80}, {1.0, 1.0, 1.0});
  ramp(tex[THAZARD], {0.10, 0.10, 0.10}, {0.70, 0.70, 0.72}, {1.00, 0.80, 0.05}, {1.0, 0.3, 0.2});
  ramp(tex[TPICKUP], {0.10, 0.10, 0.12}, {0.95, 0.95, 1.00}, {0.9, 0.9, 0.3}, {1.0, 1.0, 1.0});
  plating(tex[TPLAYER], 11, true);
  plating(tex[TRED], 21, true);
  plating(tex[TGREEN], 31, true);
  plating(tex[TAMBER], 41, true);
  plating(tex[TVIOLET], 51, true);
  plating(tex[TMETAL], 61, true);
  {  // rock: noise with crater rims
    Noise n(71);
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        double c = 30 + n.fbm(u, v) * 150 + (n.at(u, v, 16) - 0.5) * 40;
        tex[TROCK].texel[v * 256 + u] = (uint8_t)std::clamp(c, 1.0, 191.0);
      }
    Rng r(72);
    for (int k = 0; k < 14; ++k) {
      const double cu = r.range(0, 256), cv = r.range(0, 256), rad = r.range(6, 22);
      for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
          double du = std::remainder(u - cu, 256.0), dv = std::remainder(v - cv, 256.0);
          const double d = std::sqrt(du * du + dv * dv) / rad;
          uint8_t& t = tex[TROCK].texel[v * 256 + u];
          if (d < 0.85) t = (uint8_t)std::clamp(t * 0.55 - dv * 1.2, 1.0, 191.0);
          else if (d < 1.1) t = (uint8_t)std::clamp(t + 45.0, 1.0, 191.0);
        }
    }
  }
  {  // glow: soft bands of light
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        const double b = 0.5 + 0.5 * std::cos((v / 256.0) * 2 * PI * 4) * std::cos((u / 256.0) * 2 * PI);
        tex[TGLOW].texel[v * 256 + u] = (uint8_t)std::clamp(20 + b * 171, 1.0, 191.0);
      }
  }
  {  // sky for reflections: a vertical gradient with nebula and stars
    Noise n(91);
    Rng r(92);
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        const double h = std::fabs(v - 128) / 128.0;
        double c = 20 + (1 - h) * 120 + n.fbm(u, v) * 50;
        int idx = (int)std::clamp(c, 1.0, 191.0);
        if (n.at(u, v, 4) > 0.72) idx = 192 + (int)((n.at(u, v, 8)) * 31);
        tex[TSKY].texel[v * 256 + u] = (uint8_t)idx;
      }
    for (int k = 0; k < 160; ++k) tex[TSKY].texel[(r.next() >> 16) & 0xFFFF] = (uint8_t)(230 + (r.next() >> 28));
  }
  {  // hazard: diagonal yellow and black stripes over grey plate
    Noise n(101);
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        int idx = (int)std::clamp(90 + (n.fbm(u, v) - 0.5) * 60, 1.0, 191.0);
        if ((v & 63) < 24) idx = ((u + v) & 31) < 16 ? 215 + (int)(n.at(u, v, 16) * 8) : 12;
        if ((v & 63) == 24 || (u & 63) == 0) idx = 30;
        tex[THAZARD].texel[v * 256 + u] = (uint8_t)idx;
      }
  }
  {  // pickup: faceted crystal with a bright core
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        const double du = std::fabs((u & 63) - 32) / 32.0, dv = std::fabs((v & 63) - 32) / 32.0;
        const double d = std::max(du, dv);
        tex[TPICKUP].texel[v * 256 + u] = (uint8_t)(d < 0.3 ? 240 : std::clamp(190 - d * 150, 1.0, 191.0));
      }
  }
  return tex;
}

// Row L of a palette: darkening from black (row 0) to the full colour (row
// 96), then brightening towards white (row 127).
std::vector<uint8_t> encodelibrary(const std::vector<Texture>& tex) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back((uint8_t)(v >> (8 * k)));
  };
  put32((uint32_t)tex.size());
  for (const Texture& t : tex) {
    for (int row = 0; row < 128; ++row)
      for (int c = 0; c < 256; ++c) {
        const Rgb base = t.colour[c];
        const Rgb col = row < 96 ? Rgb{base.r * row / 96, base.g * row / 96, base.b * row / 96}
                                 : mix(base, {1, 1, 1}, (row - 96) / 32.0);
        const uint16_t v = to565(col);
        out.push_back((uint8_t)v), out.push_back((uint8_t)(v >> 8));
      }
    for (int row = 255; row >= 0; --row)  // the file stores the bottom row first
      out.insert(out.end(), t.texel.begin() + row * 256, t.texel.begin() + row * 256 + 256);
  }
  put32(0x4B544C42);  // trailer
  return out;
}

// ---- Models ------------------------------------------------------------------------

// Face types: drawing method in the low four bits, 0x20 halves the light.
enum Method {
  MSCREEN = 0, MSOLIDTEX = 1, MFLAT = 2, MTEX = 3, MHIDDEN = 4, MTEXREFL = 5, MREFL = 6, MADDR = 7, MADDG = 8,
  MADDB = 9, MSPARK = 10, MSPARK2 = 11, MGLOWR = 12, MGLOWG = 13, MGLOWB = 14, MNONE = 15, MHALF = 0x20,
};

struct Mat {
  int face = MTEX, tex = 0, refl = TSKY;
  uint16_t colour = 0x8410;
  double texscale = 10;  // texture pair units per model unit
};

struct Face {
  std::vector<int> v;
  Mat m;
  std::array<int16_t, 8> uv{};
};

struct Mesh {
  std::vector<V3> pts;
  std::vector<Face> faces;
  std::function<V3(V3)> xf = [](V3 p) { return p; };  // placement of the part being built

  int point(V3 p) {
    const V3 q = {std::round(p.x), std::round(p.y), std::round(p.z)};
    for (size_t i = 0; i < pts.size(); ++i)
      if (pts[i].x == q.x && pts[i].y == q.y && pts[i].z == q.z) return (int)i;
    pts.push_back(q);
    return (int)pts.size() - 1;
  }

  // One face from its corners (3 or 4; more are fanned), wound so that the
  // renderer draws the side facing away from `inside`.
  void poly(std::vector<V3> c, V3 inside, const Mat& m) {
    for (V3& p : c) p = xf(p);
    inside = xf(inside);
    if (c.size() > 4) {
      V3 mid;
      for (V3 p : c) mid = mid + p * (1.0 / c.size());
      for (size_t k = 0; k < c.size(); ++k) rawpoly({mid, c[k], c[(k + 1) % c.size()]}, inside, m);
      return;
    }
    rawpoly(c, inside, m);
  }

  void rawpoly(std::vector<V3> c, V3 inside, const Mat& m) {
    V3 n = cross(c[1] - c[0], c[2] - c[0]);
    if (c.size() == 4 && dot(n, n) < 1e-6) n = cross(c[2] - c[0], c[3] - c[0]);
    if (dot(n, n) < 1e-6) return;  // degenerate
    V3 mid;
    for (V3 p : c) mid = mid + p * (1.0 / c.size());
    // The renderer draws a face whose corner cross product points away from the viewer.
    if (dot(n, mid - inside) > 0) std::reverse(c.begin(), c.end()), n = n * -1;
    Face f;
    for (V3 p : c) f.v.push_back(point(p));
    // Collapse corners merged by rounding.
    std::vector<int> uniq;
    for (int i : f.v)
      if (std::find(uniq.begin(), uniq.end(), i) == uniq.end()) uniq.push_back(i);
    if (uniq.size() < 3) return;
    f.v = uniq;
    f.m = m;
    // Planar projection along the face's main axis.
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    for (size_t k = 0; k < f.v.size() && k < 4; ++k) {
      const V3 p = pts[f.v[k]];
      double u, v;
      if (ax >= ay && ax >= az) u = p.z, v = p.y;
      else if (ay >= az) u = p.x, v = p.z;
      else u = p.x, v = p.y;
      f.uv[k * 2] = (int16_t)std::clamp(u * m.texscale + 4096, -32000.0, 32000.0);
      f.uv[k * 2 + 1] = (int16_t)std::clamp(v * m.texscale + 4096, -32000.0, 32000.0);
    }
    faces.push_back(f);
  }

  // A body of revolution along z: rings of (z, rx, ry, centre x, centre y).
  struct Ring {
    double z, rx, ry, cx = 0, cy = 0;
  };
  void loft(const std::vector<Ring>& rings, int sides, const Mat& m, double phase = 0, const Mat* caps = nullptr) {
    auto at = [&](const Ring& r, int k) {
      const double a = phase + 2 * PI * k / sides;
      return V3{r.cx + r.rx * std::cos(a), r.cy + r.ry * std::sin(a), r.z};
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
      const Ring &a = rings[i], &b = rings[i + 1];
      const V3 inside = {(a.cx + b.cx) / 2, (a.cy + b.cy) / 2, (a.z + b.z) / 2};
      for (int k = 0; k < sides; ++k) {
        std::vector<V3> c;
        const bool apoint = a.rx == 0 && a.ry == 0, bpoint = b.rx == 0 && b.ry == 0;
        if (apoint)
          c = {at(a, 0), at(b, k), at(b, k + 1)};
        else if (bpoint)
          c = {at(a, k), at(a, k + 1), at(b, 0)};
        else
          c = {at(a, k), at(a, k + 1), at(b, k + 1), at(b, k)};
        poly(c, inside, m);
      }
    }
    const Mat& cm = caps ? *caps : m;
    for (int end = 0; end < 2; ++end) {
      const Ring& r = end ? rings.back() : rings.front();
      if (r.rx == 0 && r.ry == 0) continue;
      const Ring& next = end ? rings[rings.size() - 2] : rings[1];
      std::vector<V3> c;
      for (int k = 0; k < sides; ++k) c.push_back(at(r, k));
      poly(c, {r.cx, r.cy, (r.z + next.z) / 2}, cm);
    }
  }

  // A convex outline (a, b) extruded along h from h0 to h1; map(a, b, h) places it.
  void slab(const std::vector<std::array<double, 2>>& outline, double h0, double h1, const Mat& m,
            const std::function<V3(double, double, double)>& map, const Mat* edge = nullptr) {
    double ca = 0, cb = 0;
    for (auto& p : outline) ca += p[0] / outline.size(), cb += p[1] / outline.size();
    const V3 inside = map(ca, cb, (h0 + h1) / 2);
    std::vector<V3> top, bottom;
    for (auto& p : outline) top.push_back(map(p[0], p[1], h0)), bottom.push_back(map(p[0], p[1], h1));
    poly(top, inside, m);
    poly(bottom, inside, m);
    for (size_t k = 0; k < outline.size(); ++k) {
      const size_t j = (k + 1) % outline.size();
      poly({top[k], top[j], bottom[j], bottom[k]}, inside, edge ? *edge : m);
    }
  }
  // A horizontal plate (outline in x, z) from y0 to y1.
  void plate(const std::vector<std::array<double, 2>>& xz, double y0, double y1, const Mat& m) {
    slab(xz, y0, y1, m, [](double a, double b, double h) { return V3{a, h, b}; });
  }
  // A vertical fin (outline in y, z) from x0 to x1.
  void fin(const std::vector<std::array<double, 2>>& yz, double x0, double x1, const Mat& m) {
    slab(yz, x0, x1, m, [](double a, double b, double h) { return V3{h, a, b}; });
  }
  void box(V3 lo, V3 hi, const Mat& m) {
    plate({{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}}, lo.y, hi.y, m);
  }
  // A lumpy ball: an icosahedron split once, each corner pushed in or out.
  void rock(double radius, uint32_t seed, const Mat& m, double stretchx = 1, double stretchy = 1, double stretchz = 1) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<V3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                         {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                         {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    auto unit = [](V3 p) { return p * (1.0 / std::sqrt(dot(p, p))); };
    for (V3& p : v) p = unit(p);
    std::vector<std::array<int, 3>> g;
    auto midpoint = [&](int a, int b) {
      const V3 m2 = unit((v[a] + v[b]) * 0.5);
      for (size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i].x - m2.x) + std::fabs(v[i].y - m2.y) + std::fabs(v[i].z - m2.z) < 1e-9) return (int)i;
      v.push_back(m2);
      return (int)v.size() - 1;
    };
    for (auto& tri : f) {
      const int a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]), c = midpoint(tri[2], tri[0]);
      g.push_back({tri[0], a, c}), g.push_back({tri[1], b, a}), g.push_back({tri[2], c, b}), g.push_back({a, b, c});
    }
    Rng r(seed);
    std::vector<V3> placed;
    for (V3 p : v) {
      const double k = radius * r.range(0.72, 1.12);
      placed.push_back({p.x * k * stretchx, p.y * k * stretchy, p.z * k * stretchz});
    }
    for (auto& tri : g) poly({placed[tri[0]], placed[tri[1]], placed[tri[2]]}, {0, 0, 0}, m);
  }
  // Builds a part placed by a translation and a turn about z (roll) or y (yaw).
  void at(V3 offset, double yaw, double roll, const std::function<void()>& part) {
    auto keep = xf;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cr = std::cos(roll), sr = std::sin(roll);
    xf = [=](V3 p) {
      V3 q = {p.x * cr - p.y * sr, p.x * sr + p.y * cr, p.z};
      q = {q.x * cy + q.z * sy, q.y, -q.x * sy + q.z * cy};
      return keep(q + offset);
    };
    part();
    xf = keep;
  }
};

std::vector<uint8_t> encodemodel(const Mesh& m) {
  std::vector<uint8_t> out;
  auto put = [&](int v) { out.push_back((uint8_t)(v & 255)), out.push_back((uint8_t)((v >> 8) & 255)); };
  put((int)m.pts.size());
  for (V3 p : m.pts) put((int)p.x), put((int)p.y), put((int)p.z);
  put((int)m.faces.size());
  for (const Face& f : m.faces) {
    put((int)f.v.size());
    for (int i : f.v) put(i);
    const int pairs = f.v.size() > 3 ? 4 : 3;
    for (int k = 0; k < pairs * 2; ++k) put(f.uv[k]);
    put(f.m.face), put(f.m.tex), put(f.m.refl), put(f.m.colour);
  }
  return out;
}

// ---- The ships -----------------------------------------------------------------------

Mat hull(int tex) { return {MTEX, tex, TSKY, 0x8410, 10}; }
Mat trim(int tex) { return {MSOLIDTEX, tex, TSKY, 0x8410, 10}; }
Mat under(int tex) { return {MTEX | MHALF, tex, TSKY, 0x8410, 10}; }
const Mat canopy = {MREFL, TSKY, TSKY, 0x07FF, 10};
const Mat chrome = {MTEXREFL, TGLOW, TSKY, 0xC618, 10};
Mat flat(uint16_t c) { return {MFLAT, 0, 0, c, 10}; }
const Mat exhaustr = {MADDR, 0, 0, 0xF800, 10};
const Mat exhaustg = {MADDG, 0, 0, 0x07E0, 10};
const Mat exhaustb = {MADDB, 0, 0, 0x001F, 10};
const Mat lampr = {MGLOWR, 0, 0, 0xF800, 10};
const Mat lampg = {MGLOWG, 0, 0, 0x07E0, 10};
const Mat lampb = {MGLOWB, 0, 0, 0x001F, 10};
const Mat spark = {MSPARK, TGLOW, TGLOW, 0x001F, 10};

using Ring = Mesh::Ring;

// A nozzle glowing at the back of a body: additive disc at z.
void nozzle(Mesh& m, V3 at, double r, const Mat& glow) {
  m.at(at, 0, 0, [&] { m.loft({{0, r, r}, {-r * 0.3, 0, 0}}, 6, glow); });
}

Mesh dart(int tex) {  // 1: swarm fighter: slim body, wide delta wings
  Mesh m;
  m.loft({{620, 0, 0}, {380, 70, 50}, {0, 110, 80}, {-380, 90, 70}, {-440, 60, 50}}, 6, hull(tex), PI / 6);
  m.plate({{0, 260}, {560, -300}, {520, -380}, {0, -300}}, -12, 12, hull(tex));
  m.plate({{0, 260}, {-560, -300}, {-520, -380}, {0, -300}}, -12, 12, hull(tex));
  m.fin({{-60, -150}, {-230, -380}, {-200, -430}, {-60, -380}}, -10, 10, trim(tex));
  m.at({0, -60, 260}, 0, 0, [&] { m.loft({{140, 0, 0}, {40, 45, 35}, {-80, 0, 0}}, 5, canopy); });
  nozzle(m, {0, 0, -440}, 55, exhaustr);
  return m;
}

Mesh missile(int tex, double len, double r, bool ring) {  // 2, 9: guided missiles
  Mesh m;
  m.loft({{len, 0, 0}, {len * 0.6, r, r}, {-len * 0.8, r, r}, {-len, r * 0.7, r * 0.7}}, 8, hull(tex), PI / 8);
  for (int k = 0; k < 4; ++k)
    m.at({0, 0, 0}, 0, k * PI / 2 + PI / 4, [&] {
      m.fin({{-r, -len * 0.55}, {-r * 3.2, -len * 0.95}, {-r * 3.2, -len * 1.05}, {-r, -len}}, -8, 8, trim(tex));
    });
  if (ring) m.at({0, 0, len * 0.1}, 0, 0, [&] { m.loft({{60, r * 2.3, r * 2.3}, {-60, r * 2.3, r * 2.3}}, 8, chrome); });
  nozzle(m, {0, 0, -len}, r * 0.6, exhaustb);
  return m;
}

Mesh wedge(int tex) {  // 3: heavy blunt ram
  Mesh m;
  m.loft({{560, 120, 40}, {300, 300, 120}, {-300, 360, 160}, {-500, 300, 130}}, 4, hull(tex), PI / 4);
  m.box({-420, 90, -200}, {420, 150, 300}, under(tex));
  m.at({0, -150, 200}, 0, 0, [&] { m.loft({{160, 0, 0}, {40, 70, 40}, {-120, 0, 0}}, 4, canopy, PI / 4); });
  nozzle(m, {-200, 0, -500}, 80, exhaustg);
  nozzle(m, {200, 0, -500}, 80, exhaustb);
  return m;
}

Mesh saucer(int tex) {  // 4: flat disc with a dome
  Mesh m;
  m.at({0, 0, 0}, 0, 0, [&] {
    // disc built as a revolution about y: rings in the x-z plane
    m.xf = [keep = m.xf](V3 p) { return keep(V3{p.x, p.z, p.y}); };
    m.loft({{-60, 0, 0}, {-40, 300, 300}, {0, 460, 460}, {40, 300, 300}, {70, 0, 0}}, 12, hull(tex));
  });
  m.at({0, -70, 0}, 0, 0, [&] {
    m.xf = [keep = m.xf](V3 p) { return keep(V3{p.x, p.z, p.y}); };
    m.loft({{0, 180, 180}, {-90, 120, 120}, {-130, 0, 0}}, 8, canopy);
  });
  for (int k = 0; k < 4; ++k) m.at({0, 0, 0}, k * PI / 2, 0, [&] { m.box({-30, -20, 420}, {30, 20, 480}, lampb); });
  return m;
}

Mesh spikeball() {  // 5: indestructible spinning mine: chrome core, electric spikes
  Mesh m;
  m.rock(260, 5, chrome, 1, 1, 1);
  const V3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (V3 d : dirs) {
    const double yaw = std::atan2(d.x, d.z), pitch = d.y;
    m.at({0, 0, 0}, yaw, 0, [&] {
      if (pitch != 0)
        m.xf = [keep = m.xf, pitch](V3 p) { return keep(V3{p.x, p.z * pitch, -p.y * pitch}); };
      m.loft({{230, 70, 70}, {520, 0, 0}}, 4, spark);
    });
  }
  return m;
}

Mesh twinpod(int tex) {  // 6: two engine pods joined by a spar
  Mesh m;
  for (double x : {-260.0, 260.0}) {
    m.at({x, 0, 0}, 0, 0, [&] {
      m.loft({{430, 0, 0}, {250, 90, 90}, {-300, 100, 100}, {-420, 70, 70}}, 8, hull(tex), PI / 8);
    });
    nozzle(m, {x, 0, -420}, 60, exhaustr);
  }
  m.plate({{-260, 120}, {260, 120}, {260, -140}, {-260, -140}}, -25, 25, trim(tex));
  m.at({0, -20, 80}, 0, 0, [&] { m.loft({{220, 0, 0}, {60, 70, 60}, {-120, 50, 40}}, 6, canopy); });
  return m;
}

Mesh crab(int tex) {  // 7: squat body with two forward claws
  Mesh m;
  m.loft({{300, 120, 80}, {0, 260, 140}, {-320, 200, 110}}, 6, hull(tex), PI / 6);
  for (int s : {-1, 1}) {
    m.plate({{s * 200.0, 150}, {s * 380.0, 260}, {s * 300.0, 620}, {s * 200.0, 540}}, -30, 30, hull(tex));
    m.plate({{s * 300.0, 620}, {s * 380.0, 260}, {s * 230.0, 700}}, -20, 20, trim(tex));
  }
  m.at({0, -110, 120}, 0, 0, [&] { m.loft({{120, 0, 0}, {0, 90, 50}, {-100, 0, 0}}, 6, canopy); });
  nozzle(m, {0, 0, -320}, 90, exhaustg);
  return m;
}

Mesh forwardswept(int tex) {  // 8: forward-swept wings, nose glows forward
  Mesh m;
  m.loft({{560, 0, 0}, {300, 80, 70}, {-300, 100, 80}, {-460, 70, 60}}, 6, hull(tex), PI / 6);
  for (int s : {-1, 1}) {
    m.plate({{s * 60.0, -260}, {s * 520.0, 160}, {s * 560.0, 100}, {s * 60.0, -120}}, -14, 14, hull(tex));
    m.box({s * 500.0 - 25, -25, 60}, {s * 500.0 + 25, 25, 240}, lampg);
  }
  m.fin({{-70, -200}, {-260, -420}, {-240, -470}, {-70, -440}}, -10, 10, trim(tex));
  nozzle(m, {0, 0, -460}, 60, exhaustb);
  return m;
}

Mesh hexring(int tex) {  // 10: hexagonal frame around a core
  Mesh m;
  for (int k = 0; k < 6; ++k) {
    const double a = k * PI / 3;
    m.at({0, 0, 0}, 0, a, [&] { m.box({-270, -470, -140}, {270, -400, 140}, hull(tex)); });
  }
  m.loft({{280, 0, 0}, {120, 150, 150}, {-160, 150, 150}, {-300, 0, 0}}, 6, trim(tex));
  m.at({0, 0, 150}, 0, 0, [&] { m.loft({{80, 0, 0}, {0, 90, 90}}, 6, lampr); });
  return m;
}

Mesh arrow(int tex) {  // 11: sharp arrowhead
  Mesh m;
  m.plate({{0, 640}, {420, -360}, {0, -300}}, -40, 40, hull(tex));
  m.plate({{0, 640}, {0, -300}, {-420, -360}}, -40, 40, hull(tex));
  m.loft({{500, 0, 0}, {200, 70, 90}, {-280, 90, 110}}, 4, under(tex), PI / 4);
  m.at({0, -60, 150}, 0, 0, [&] { m.loft({{160, 0, 0}, {0, 40, 40}, {-100, 0, 0}}, 4, canopy, PI / 4); });
  nozzle(m, {0, 0, -290}, 70, exhaustg);
  return m;
}

Mesh wall() {  // 12: a barrier wall across the corridor with a gap at x 76..1252
  Mesh m;
  const Mat w = {MSOLIDTEX, THAZARD, TSKY, 0x8410, 4};
  const Mat back = {MSOLIDTEX | MHALF, THAZARD, TSKY, 0x8410, 4};
  m.box({-3200, -420, -120}, {76, 420, 120}, w);
  m.box({1252, -420, -120}, {3200, 420, 120}, w);
  m.box({76, -420, -120}, {1252, -300, 120}, back);  // lintel over the gap
  m.box({76, 300, -120}, {1252, 420, 120}, back);    // sill
  for (double x = -3000; x < 3100; x += 500)
    if (x < 0 || x > 1300) m.box({x - 40, -40, -150}, {x + 40, 40, -120}, lampb);
  m.poly({{76, -300, 0}, {1252, -300, 0}, {1252, 300, 0}, {76, 300, 0}}, {664, 0, 50}, {MNONE, 0, 0, 0, 4});
  return m;
}

Mesh rotor(int tex) {  // 13: three blades about a hub
  Mesh m;
  m.loft({{200, 0, 0}, {80, 130, 130}, {-140, 130, 130}, {-240, 0, 0}}, 6, trim(tex));
  for (int k = 0; k < 3; ++k)
    m.at({0, 0, 0}, 0, k * 2 * PI / 3, [&] {
      m.plate({{-60, -120}, {60, -120}, {150, 120}, {40, 160}}, -20, 20, hull(tex));
      m.box({-200, 60, -60}, {-120, 560, 60}, hull(tex));
      m.box({-220, 520, -80}, {-100, 600, 80}, lampr);
    });
  return m;
}

Mesh cross(int tex) {  // 14: a big four-armed star that breaks into shards
  Mesh m;
  m.rock(200, 14, trim(tex), 1.2, 0.7, 1.2);
  for (int k = 0; k < 4; ++k)
    m.at({0, 0, 0}, k * PI / 2, 0, [&] {
      m.plate({{-90, 120}, {90, 120}, {30, 620}, {-30, 620}}, -60, 60, hull(tex));
      m.box({-30, -30, 560}, {30, 30, 660}, lampb);
    });
  return m;
}

Mesh shard(int tex) {  // 15: small homing fragment
  Mesh m;
  m.loft({{260, 0, 0}, {0, 90, 60}, {-160, 0, 0}}, 3, hull(tex), PI / 2);
  nozzle(m, {0, 0, -150}, 30, exhaustb);
  return m;
}

Mesh tallfin(int tex) {  // 16: tall dorsal fin, swept body
  Mesh m;
  m.loft({{600, 0, 0}, {300, 90, 90}, {-300, 120, 100}, {-460, 80, 70}}, 8, hull(tex), PI / 8);
  m.fin({{-60, 200}, {-480, -260}, {-480, -380}, {-60, -420}}, -18, 18, hull(tex));
  m.fin({{60, 100}, {300, -300}, {300, -380}, {60, -380}}, -14, 14, trim(tex));
  m.plate({{0, 0}, {380, -300}, {340, -380}, {0, -360}}, -10, 10, hull(tex));
  m.plate({{0, 0}, {-380, -300}, {-340, -380}, {0, -360}}, -10, 10, hull(tex));
  nozzle(m, {0, 0, -460}, 70, exhaustr);
  return m;
}

Mesh spokewheel(int tex) {  // 17: a ring on spokes round an engine
  Mesh m;
  for (int k = 0; k < 8; ++k)
    m.at({0, 0, 0}, 0, k * PI / 4, [&] { m.box({-190, -480, -80}, {190, -420, 80}, hull(tex)); });
  for (int k = 0; k < 4; ++k)
    m.at({0, 0, 0}, 0, k * PI / 2, [&] { m.box({-20, -420, -20}, {20, -100, 20}, trim(tex)); });
  m.loft({{300, 0, 0}, {120, 110, 110}, {-200, 110, 110}, {-320, 60, 60}}, 6, hull(tex));
  nozzle(m, {0, 0, -320}, 55, exhaustg);
  return m;
}

Mesh manta(int tex) {  // 18: broad flat manta
  Mesh m;
  m.plate({{0, 420}, {300, 260}, {640, -160}, {420, -300}, {0, -240}}, -50, 40, hull(tex));
  m.plate({{0, 420}, {0, -240}, {-420, -300}, {-640, -160}, {-300, 260}}, -50, 40, hull(tex));
  m.loft({{300, 0, 0, 0, -40}, {0, 90, 60, 0, -60}, {-260, 60, 40, 0, -40}}, 6, trim(tex));
  m.fin({{-40, -180}, {-160, -380}, {-40, -340}}, -10, 10, trim(tex));
  m.at({0, -90, 120}, 0, 0, [&] { m.loft({{140, 0, 0}, {0, 60, 35}, {-90, 0, 0}}, 6, canopy); });
  nozzle(m, {-200, 0, -280}, 45, exhaustb);
  nozzle(m, {200, 0, -280}, 45, exhaustb);
  return m;
}

Mesh biplane(int tex) {  // 19: two stacked wings joined by struts
  Mesh m;
  m.loft({{520, 0, 0}, {260, 80, 80}, {-320, 90, 90}, {-440, 60, 60}}, 6, hull(tex), PI / 6);
  for (double y : {-170.0, 170.0}) m.plate({{-520, 160}, {520, 160}, {480, -120}, {-480, -120}}, y - 14, y + 14, hull(tex));
  for (double x : {-430.0, 430.0}) m.box({x - 15, -160, -30}, {x + 15, 160, 30}, trim(tex));
  nozzle(m, {0, 0, -440}, 55, exhaustr);
  return m;
}

Mesh octaspinner(int tex) {  // 20: faceted spinning top
  Mesh m;
  m.xf = [](V3 p) { return V3{p.x, p.z, p.y}; };
  m.loft({{-420, 0, 0}, {-120, 300, 300}, {0, 380, 380}, {120, 300, 300}, {420, 0, 0}}, 8, hull(tex), PI / 8);
  m.xf = [](V3 p) { return p; };
  for (int k = 0; k < 4; ++k)
    m.at({0, 0, 0}, k * PI / 2 + PI / 4, 0, [&] { m.box({-30, -30, 360}, {30, 30, 420}, lampr); });
  return m;
}

Mesh hullfragment(int tex, uint32_t seed) {  // 23, 24: a bent plate of torn hull
  Mesh m;
  Rng r(seed);
  std::vector<std::array<double, 2>> a, b;
  for (int k = 0; k < 5; ++k) {
    const double ang = k * 2 * PI / 5 + r.range(-0.3, 0.3), rad = r.range(220, 420);
    a.push_back({rad * std::cos(ang), rad * std::sin(ang) * 0.8});
  }
  m.plate(a, -30, 30, hull(tex));
  m.at({120, -40, 60}, 0.5, 0.7, [&] {
    m.plate({{-160, -120}, {180, -140}, {200, 160}, {-140, 120}}, -25, 25, {MTEX, tex, TSKY, 0, 10});
  });
  m.box({-60, -60, -60}, {60, 60, 60}, flat(0x4208));
  return m;
}

// The ship spans x -380..380 so that it has room to steer inside the carrier's bay
// and the docking station's (x -530..530 and -580..580): the guns at +-280 reach 350.
Mesh playership() {  // the player's ship: blue, swept wings, two gun mounts at x +-280
  Mesh m;
  const Mat h = hull(TPLAYER), t = trim(TPLAYER);
  m.loft({{520, 0, 0, 0, 20}, {280, 110, 60, 0, 10}, {-120, 170, 80}, {-320, 150, 70}}, 6, h, PI / 6);
  m.plate({{80, 200}, {350, -200}, {350, -320}, {80, -300}}, -16, 16, h);
  m.plate({{-80, 200}, {-80, -300}, {-350, -320}, {-350, -200}}, -16, 16, h);
  for (int s : {-1, 1}) m.box({s * 350.0 - 30, -40, -340}, {s * 350.0 + 30, 40, -60}, t);
  m.at({0, -75, 180}, 0, 0, [&] { m.loft({{200, 0, 0}, {40, 70, 45}, {-140, 55, 30}, {-180, 0, 0}}, 6, canopy); });
  m.fin({{-60, -60}, {-200, -290}, {-200, -330}, {-60, -320}}, -10, 10, t);
  nozzle(m, {-80, 0, -320}, 55, exhaustb);
  nozzle(m, {80, 0, -320}, 55, exhaustb);
  return m;
}

Mesh docker() {  // carrier and docking station: a big hangar with a bay at x -580..580
  Mesh m;
  const Mat w = {MSOLIDTEX, TMETAL, TSKY, 0x8410, 2.5};
  const Mat d = {MSOLIDTEX | MHALF, TMETAL, TSKY, 0x8410, 2.5};
  m.box({-1900, -700, -2600}, {-580, 500, 600}, w);
  m.box({580, -700, -2600}, {1900, 500, 600}, w);
  m.box({-580, -700, -2600}, {580, -420, 600}, w);   // roof over the bay
  m.box({-580, 340, -2600}, {580, 500, 600}, d);     // bay floor
  m.box({-580, -420, 200}, {580, 340, 600}, {MHIDDEN, 0, 0, 0, 2.5});  // the bay's mouth (never painted)
  m.loft({{600, 500, 300}, {1400, 300, 150}, {1700, 0, 0}}, 8, {MTEX, TMETAL, TSKY, 0, 2.5}, PI / 8);
  for (int s : {-1, 1}) {
    m.fin({{-700, -2200}, {-1300, -2500}, {-1300, -2600}, {-700, -2600}}, s * 1200.0 - 40, s * 1200.0 + 40, w);
    m.box({s * 1690.0 - 60, -100, -2660}, {s * 1690.0 + 60, 20, -2600}, lampr);
  }
  for (double z = -2400; z < 600; z += 400)
    for (int s : {-1, 1}) m.box({s * 560.0 - 14, 300, z}, {s * 560.0 + 14, 330, z + 60}, lampg);
  m.at({0, -700, -900}, 0, 0, [&] { m.loft({{300, 0, 0}, {0, 260, 200, 0, -60}, {-300, 0, 0}}, 8, canopy); });
  return m;
}

Mesh turret(int side) {  // the player's guns: a barrel on a mount, blue trim
  Mesh m;
  m.box({-70, -40, -120}, {70, 40, 120}, trim(TPLAYER));
  m.at({side * 10.0, -10, 0}, 0, 0, [&] {
    m.loft({{460, 22, 22}, {120, 30, 30}, {-60, 40, 40}}, 6, {MTEXREFL, TMETAL, TSKY, 0, 10});
  });
  m.at({0, 0, 470}, 0, 0, [&] { m.loft({{0, 26, 26}, {-40, 0, 0}}, 6, lampg); });
  return m;
}

Mesh pickup() {  // a crystal in a cage
  Mesh m;
  m.xf = [](V3 p) { return V3{p.x, p.z, p.y}; };
  m.loft({{-200, 0, 0}, {0, 120, 120}, {200, 0, 0}}, 6, {MTEX, TPICKUP, TSKY, 0, 14});
  m.xf = [](V3 p) { return p; };
  for (int k = 0; k < 3; ++k)
    m.at({0, 0, 0}, k * PI / 3, 0, [&] {
      m.loft({{150, 160, 160}, {130, 170, 170}}, 12, {MADDG, 0, 0, 0, 10});
    });
  return m;
}

Mesh laser(const Mat& glow) {  // a bolt of light along z
  Mesh m;
  m.loft({{600, 0, 0}, {450, 22, 22}, {-100, 22, 22}, {-180, 0, 0}}, 4, glow, PI / 4);
  m.loft({{520, 0, 0}, {400, 8, 8}, {-40, 8, 8}, {-80, 0, 0}}, 4, {MFLAT, 0, 0, 0xFFFF, 10}, 0);
  return m;
}

// The intro's panel: a 4:3 picture of the desktop, 1280 x 960 units, cut into
// irregular triangles so that it breaks into shards. Each front triangle has a
// back of the same picture at half light (the desktop filler is the one that
// draws at every display depth), sharing its corners so a shard keeps both.
Mesh screenpanel() {
  Mesh m;
  constexpr int NX = 16, NY = 12;
  constexpr double W = 1280, H = 960;
  Rng rng(77);
  V3 grid[NY + 1][NX + 1];
  for (int j = 0; j <= NY; ++j)
    for (int i = 0; i <= NX; ++i) {
      const bool edge = i == 0 || j == 0 || i == NX || j == NY;
      const double jx = edge && (i == 0 || i == NX) ? 0 : rng.range(-0.3, 0.3) * W / NX;
      const double jy = edge && (j == 0 || j == NY) ? 0 : rng.range(-0.3, 0.3) * H / NY;
      grid[j][i] = {std::round(-W / 2 + i * W / NX + jx), std::round(-H / 2 + j * H / NY + jy), 0};
    }
  // Pairs scaled to the desktop: 16384 is its whole width or height.
  auto uv = [&](V3 p) {
    return std::array<int16_t, 2>{(int16_t)std::lround((p.x + W / 2) * 16384 / W),
                                  (int16_t)std::lround((p.y + H / 2) * 16384 / H)};
  };
  auto tri = [&](V3 a, V3 b, V3 c) {
    Face f;
    f.m = {MSCREEN, 0, 0, 0, 1};
    for (V3 p : {a, b, c}) f.v.push_back(m.point(p));
    int k = 0;
    for (V3 p : {a, b, c}) {
      auto t = uv(p);
      f.uv[k++] = t[0], f.uv[k++] = t[1];
    }
    m.faces.push_back(f);
    Face back = f;
    back.m = {MSCREEN | MHALF, 0, 0, 0, 1};
    std::swap(back.v[1], back.v[2]);
    std::swap(back.uv[2], back.uv[4]), std::swap(back.uv[3], back.uv[5]);
    m.faces.push_back(back);
  };
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) {
      const V3 a = grid[j][i], b = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
      if ((i + j) & 1) {
        tri(a, b, c), tri(a, c, d);
      } else {
        tri(a, b, d), tri(b, c, d);
      }
    }
  return m;
}

std::vector<std::pair<std::string, Mesh>> makemodels() {
  std::vector<std::pair<std::string, Mesh>> out;
  auto add = [&](const std::string& name, Mesh m) { out.emplace_back(name, std::move(m)); };
  add("ship1.3do", dart(TRED));
  add("ship2.3do", missile(TAMBER, 520, 70, false));
  add("ship3.3do", wedge(TGREEN));
  add("ship4.3do", saucer(TVIOLET));
  add("ship5.3do", spikeball());
  add("ship6.3do", twinpod(TRED));
  add("ship7.3do", crab(TGREEN));
  add("ship8.3do", forwardswept(TAMBER));
  add("ship9.3do", missile(TVIOLET, 600, 90, true));
  add("ship10.3do", hexring(TRED));
  add("ship11.3do", arrow(TGREEN));
  add("ship12.3do", wall());
  add("ship13.3do", rotor(TVIOLET));
  add("ship14.3do", cross(TAMBER));
  add("ship15.3do", shard(TAMBER));
  add("ship16.3do", tallfin(TRED));
  add("ship17.3do", spokewheel(TGREEN));
  add("ship18.3do", manta(TVIOLET));
  add("ship19.3do", biplane(TRED));
  add("ship20.3do", octaspinner(TGREEN));
  {
    Mesh r;
    r.rock(420, 21, {MTEX, TROCK, TSKY, 0, 10}, 1.2, 0.8, 1.0);
    add("ship21.3do", r);
  }
  {
    Mesh r;
    r.rock(330, 22, {MTEX, TROCK, TSKY, 0, 10}, 0.9, 1.1, 1.3);
    add("ship22.3do", r);
  }
  add("ship23.3do", hullfragment(TRED, 23));
  add("ship24.3do", hullfragment(TMETAL, 24));
  add("ship.3do", playership());
  add("docker.3do", docker());
  add("turret1.3do", turret(-1));
  add("turret2.3do", turret(1));
  add("pickup.3do", pickup());
  add("laser1.3do", laser(lampg));
  add("laser2.3do", laser(lampr));
  add("laser3.3do", laser(lampb));
  add("screen.3do", screenpanel());
  return out;
}

bool writefile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kreelor_models OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!writefile(dir + "/kreel.tlb", encodelibrary(maketextures())))
    return std::fprintf(stderr, "kreelor_models: cannot write %s/kreel.tlb\n", dir.c_str()), 1;
  for (auto& [name, mesh] : makemodels()) {
    if (mesh.pts.size() > 32767 || mesh.faces.empty())
      return std::fprintf(stderr, "kreelor_models: %s is malformed\n", name.c_str()), 1;
    if (!writefile(dir + "/" + name, encodemodel(mesh)))
      return std::fprintf(stderr, "kreelor_models: cannot write %s/%s\n", dir.c_str(), name.c_str()), 1;
  }
  return 0;
}
