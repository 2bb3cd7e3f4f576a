#include "Engine/Utils/OpenSimplex2.h"

#include <cmath>
#include <cstdint>

namespace {

// Twelve edge directions of a cube; every gradient has the same length.
constexpr float Gradients[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

// A kernel reaches no lattice point outside the cell around the sample, so the eight corners of that cell in
// each grid are all that contribute.
constexpr double KernelRadiusSquared = 0.75;
// Brings the sum to about [-1, 1].
constexpr double Normalisation = 9.0;

uint32_t Hash(int64_t i, int64_t j, int64_t k, uint32_t grid) {
  uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(k) * 0x165667B19E3779F9ull ^ grid * 0x27D4EB2F165667C5ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h >> 32);
}

double Grid(double x, double y, double z, uint32_t grid) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const auto bx = static_cast<int64_t>(fx), by = static_cast<int64_t>(fy), bz = static_cast<int64_t>(fz);
  double sum = 0.0;
  for (int corner = 0; corner < 8; ++corner) {
    const int cx = corner & 1, cy = (corner >> 1) & 1, cz = (corner >> 2) & 1;
    const double dx = x - (fx + cx), dy = y - (fy + cy), dz = z - (fz + cz);
    double a = KernelRadiusSquared - (dx * dx + dy * dy + dz * dz);
    if (a <= 0.0) continue;
    const float* g = Gradients[Hash(bx + cx, by + cy, bz + cz, grid) % 12u];
    a *= a;
    sum += a * a * (g[0] * dx + g[1] * dy + g[2] * dz);
  }
  return sum;
}

}  // namespace

float OpenSimplex2(float x, float y, float z) {
  // A rotation that puts the lattice's main diagonal on the vertical axis, so no world axis runs along a row
  // of lattice points.
  const double r = (static_cast<double>(x) + y + z) * (2.0 / 3.0);
  const double xr = r - x, yr = r - y, zr = r - z;
  const double value = Grid(xr, yr, zr, 0) + Grid(xr + 0.5, yr + 0.5, zr + 0.5, 1);
  return static_cast<float>(value * Normalisation);
}
