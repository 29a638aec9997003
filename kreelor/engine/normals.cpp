// Vertex normals of loaded models.
#include "kreelor/engine/normals.h"

#include <cmath>
#include <vector>

#include "kreelor/engine/directx.h"

namespace kreelor {

// Builds smooth per-corner normals for model m. Each polygon's face normal comes from its first
// three corners. Each corner then averages the face normals of the polygons sharing that point
// whose direction is close to the polygon's own. The results are stored once each, without
// duplicates, in xpoint/ypoint/zpoint right after the model's points, and mnormdef[poly] indexes
// them per corner through modelpoints. nodefs, modeldefs, modelnormals and nomodelpoints grow by
// what is added, which checkmodels later subtracts.
uint16_t* mnormdef[MAXMODELPOLYS];
int32_t modelnormals[MAXMODELS];

void getnormals(int m) {
  modelnormals[m] = 0;
  const int first = modelpolypos[m], count = modelpolys[m];
  std::vector<int32_t> face((size_t)count * 3);
  auto point = [&](int poly, int k, double out[3]) {
    const int idx = modelpos[m] + mpolydef[poly][k];
    out[0] = xpoint[idx], out[1] = ypoint[idx], out[2] = zpoint[idx];
  };
  for (int q = 0; q < count; ++q) {
    double a[3], b[3], c[3];
    point(first + q, 0, a), point(first + q, 1, b), point(first + q, 2, c);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A degenerate polygon gets a zero normal; it then fails the dot test below and adds to no
    // corner.
    if (len == 0) len = 1;
    for (int k = 0; k < 3; ++k) face[q * 3 + k] = (int32_t)(n[k] * 16384.0 / len);
  }
  const int normalsat = modelpos[m] + modelpnts[m];  // normals follow the model's points
  for (int q = 0; q < count; ++q) {
    const int poly = first + q;
    const int corners = mpolypnts[poly];
    // When modelpoints is full, the polygons still without normals get a null mnormdef, which
    // setreflect and getlight read as normal 0.
    if (nodefs + corners > MAXMODELDEFS) {
      errormessage("Error Reading Model File");
      for (int r = q; r < count; ++r) mnormdef[first + r] = nullptr;
      return;
    }
    mnormdef[poly] = &modelpoints[nodefs];
    for (int k = 0; k < corners; ++k) {
      const int pk = mpolydef[poly][k];
      double sum[3] = {0, 0, 0};
      for (int r = 0; r < count; ++r) {
        const int other = first + r;
        const int used = mpolypnts[other] > 3 ? 4 : 3;
        bool uses = false;
        for (int j = 0; j < used; ++j) uses |= mpolydef[other][j] == pk;
        if (!uses) continue;
        // Dot product of two 16384-long normals, shifted back to 16384 units: 10000 is a cosine
        // near 0.61, so at a cube corner (faces at 90 degrees, dot 0) each face keeps only its own
        // normal.
        const int64_t dot = ((int64_t)face[r * 3] * face[q * 3] + (int64_t)face[r * 3 + 1] * face[q * 3 + 1] +
                             (int64_t)face[r * 3 + 2] * face[q * 3 + 2]) >> 14;
        if (dot <= 10000) continue;
        for (int c = 0; c < 3; ++c) sum[c] += face[r * 3 + c];
      }
      double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
      if (len == 0) len = 1.0 / 16384.0;  // a zero sum stays zero
      const int16_t n[3] = {(int16_t)(sum[0] * 16384.0 / len), (int16_t)(sum[1] * 16384.0 / len),
                            (int16_t)(sum[2] * 16384.0 / len)};
      // Identical normals share one slot, so modelnormals counts distinct ones.
      int found = -1;
      for (int j = 0; j < modelnormals[m] && found < 0; ++j)
        if (xpoint[normalsat + j] == n[0] && ypoint[normalsat + j] == n[1] && zpoint[normalsat + j] == n[2]) found = j;
      if (found < 0) {
        if (normalsat + modelnormals[m] >= MAXMODELPOINTS) {
          errormessage("Error Reading Model File");
          found = 0;
        } else {
          found = modelnormals[m]++;
          xpoint[normalsat + found] = n[0], ypoint[normalsat + found] = n[1], zpoint[normalsat + found] = n[2];
          nomodelpoints += 1;
        }
      }
      modelpoints[nodefs++] = (uint16_t)found;
    }
    modeldefs[m] += corners;
  }
}

}  // namespace kreelor
