/*
 * Computes texture images pixel by pixel from formulas, hashed noise and, for the logo, font
 * glyphs. Draw turns the seed text into a 32-bit number, picks the painter for the requested kind
 * and returns its images; an empty result means failure, with the reason in the error string. The
 * painters that use noise build a Noise from that number, sample it at their own scales and
 * offsets, and shape the values with Smooth and Mix. No clock or random source takes part, so
 * equal arguments, with an equal font file for the logo, paint equal pixels.
 */
#include "Pictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace texgen {

namespace {

using fernmoor::d3dx::Color;

constexpr double kPi = 3.14159265358979323846;

// Scrambles the bits by alternating shifts and odd multiplications. Each step can be undone in 32
// bits, so different inputs never collide here. Changing a constant repaints every picture that
// uses noise.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// FNV-1a over the bytes of the text. Reading them as unsigned char keeps bytes above 127 from
// being sign-extended, which would make the seed depend on the platform's char.
uint32_t SeedOf(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// Value noise on a lattice that repeats every `period` cells (0: never), smoothed, in [0, 1].
class Noise {
public:
  explicit Noise(uint32_t seed) : m_Seed(seed) {}
  double Lattice(int x, int y, int period) const {
    // The remainder of a negative number is negative in C++, hence the second step: with period 4,
    // x = -1 gives -1, then 3, the same cell that lies left of 0 in the repeat.
    if (period > 0) x = ((x % period) + period) % period, y = ((y % period) + period) % period;
    return Hash(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ m_Seed) / 4294967295.0;
  }
  double Value(double x, double y, int period) const {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    // The fractions are eased with 3t² - 2t³, whose slope is zero at 0 and 1, so neighbouring
    // cells join without a visible crease. The four corner values are then blended along x and
    // next along y.
    double fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(ix, iy, period), b = Lattice(ix + 1, iy, period), c = Lattice(ix, iy + 1, period),
                 d = Lattice(ix + 1, iy + 1, period);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  }
  // Octaves of halving weight and doubling frequency; `period` is that of the first octave.
  double Fractal(double x, double y, int octaves, int period) const {
    double sum = 0, weight = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o) {
      sum += weight * Value(x, y, period);
      // Dividing by the summed weights at the end keeps the result in [0, 1] for any number of
      // octaves from one up; with none it would be 0 / 0.
      total += weight;
      x *= 2, y *= 2, weight *= 0.5;
      // The period has to double along with the coordinates. With period 4, x = 4 meets x = 0 in
      // the first octave; in the second these are 8 and 0, which match only under period 8.
      if (period > 0) period *= 2;
    }
    return sum / total;
  }

private:
  uint32_t m_Seed;
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Eased step from 0 at edge0 to 1 at edge1. The edges may come in falling order, which many
// callers use for a fade-out: Smooth(1.0, 0.85, r) is 1 up to r = 0.85 and 0 from r = 1. They must
// differ, since their distance is the divisor.
double Smooth(double edge0, double edge1, double x) {
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}
// Blends all four channels, alpha included. The weight is not clamped here, so callers keep it
// within 0 to 1.
Color Mix(const Color& a, const Color& b, double t) {
  const float f = static_cast<float>(t);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
Color Rgba(double r, double g, double b, double a) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

// Fills a 2×2 atlas: `cell` draws one cell from coordinates in [-1, 1] (y up) and the cell's index.
template <typename Cell>
FloatImage Atlas(unsigned size, Cell&& cell) {
  FloatImage image(size, size);
  // Half the size serves as a divisor and a modulus, so the size must be at least 2.
  const unsigned half = size / 2;
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      // Cells count 0 and 1 along the top row, 2 and 3 along the bottom one.
      const int index = static_cast<int>((y >= half ? 2 : 0) + (x >= half ? 1 : 0));
      // Sampling at pixel centres keeps each cell symmetric: with 8 pixels to a cell, u runs from
      // -0.875 to 0.875 and never touches the border.
      const double u = (2.0 * ((x % half) + 0.5) / half) - 1.0, v = 1.0 - (2.0 * ((y % half) + 0.5) / half);
      image.at(x, y) = cell(u, v, index);
    }
  return image;
}

// Soft puffs of steam: lumpy discs of grey-white with density in alpha.
FloatImage Steam(unsigned size, uint32_t seed) {
  const Noise noise(seed);
  return Atlas(size, [&](double u, double v, int index) {
    // The offset moves each cell to another stretch of the endless noise (period 0), so the four
    // puffs differ while sharing one seed.
    const double ox = 17.0 * index + 0.37, r = std::sqrt(u * u + v * v);
    const double lumps = noise.Fractal(u * 2.5 + ox, v * 2.5 + ox, 5, 0);
    // The noise pushes the rim in or out by scaling the radius between 0.775 and 1.225, which
    // makes the disc lumpy.
    const double edge = r * (1.0 + 0.45 * (lumps - 0.5));
    const double density = std::pow(Clamp01(1.0 - edge), 1.6) * (0.55 + 0.45 * noise.Fractal(u * 5 + ox, v * 5, 4, 0));
    const double shade = 0.78 + 0.2 * lumps;
    // The last factor uses the undistorted radius and reaches 0 at r = 1. Whatever the noise does,
    // a puff ends inside its cell and does not run into the next one.
    return Rgba(shade, shade * 1.01, shade * 1.04, Clamp01(density * 1.4) * Smooth(1.0, 0.85, r));
  });
}

// Flame licks for additive blending: a white-yellow core through orange to a dark red rim, on black.
FloatImage Fire(unsigned size, uint32_t seed) {
  const Noise noise(seed);
  // Five stops for rising heat. Alpha climbs with the colour, and the lookup below relies on there
  // being exactly four spans between them.
  const Color ramp[] = {Rgba(0, 0, 0, 0), Rgba(0.55, 0.08, 0.01, 0.35), Rgba(1.0, 0.42, 0.05, 0.7),
                        Rgba(1.0, 0.78, 0.3, 0.9), Rgba(1.0, 0.97, 0.8, 1.0)};
  return Atlas(size, [&](double u, double v, int index) {
    const double ox = 23.0 * index + 0.41;
    // Two separate noise fields shift u and v before the distance is measured, which bends the
    // outline instead of just dimming it.
    const double warp = noise.Fractal(u * 2 + ox, v * 2 - ox, 4, 0) - 0.5;
    const double du = u + 0.35 * warp, dv = v + 0.35 * (noise.Fractal(u * 2 - ox, v * 2 + 5, 4, 0) - 0.5);
    // Taller than wide, pointed towards the top of the cell.
    const double r = std::sqrt(du * du * (1.6 - 0.6 * dv) * (1.6 - 0.6 * dv) + dv * dv * 0.8);
    const double heat = Clamp01(std::pow(Clamp01(1.0 - r), 1.3) * (0.7 + 0.5 * noise.Fractal(u * 6 + ox, v * 6, 3, 0))) *
                        Smooth(1.0, 0.8, std::sqrt(u * u + v * v));
    const double at = heat * 4.0;
    // Heat 0.6 gives 2.4, so stop 2 is blended 40 % towards stop 3. At heat 1 the position is 4,
    // and the cap at 3 keeps i + 1 inside the ramp while the weight of 1 still yields the last
    // stop.
    const int i = std::min(3, static_cast<int>(at));
    return Mix(ramp[i], ramp[i + 1], at - i);
  });
}

// A radial glow: `core` and `spread` in units of the half size, with optional rays.
FloatImage Glow(unsigned size, uint32_t seed, const Color& tint, double core, double spread, double rays) {
  const Noise noise(seed);
  FloatImage image(size, size);
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      const double u = 2.0 * (x + 0.5) / size - 1.0, v = 2.0 * (y + 0.5) / size - 1.0;
      const double r = std::sqrt(u * u + v * v), angle = std::atan2(v, u);
      // A tight bell curve forms the core, and a weaker exponential adds a long tail around it.
      double light = std::exp(-std::pow(r / core, 2)) + 0.35 * std::exp(-r / spread);
      // The cosine makes twelve lobes around the centre, the noise shifts them unevenly by angle,
      // and the fourth power narrows them into rays.
      if (rays > 0)
        light += rays * std::exp(-r / (spread * 1.5)) *
                 std::pow(0.5 + 0.5 * std::cos(12 * angle + 3 * noise.Value(angle * 3 + 10, 0.5, 0)), 4);
      // The sum can exceed 1 near the centre, so it is clamped before the fade that brings it to 0
      // at r = 1, ahead of the corners.
      light = Clamp01(light) * Smooth(1.0, 0.75, r);
      const double white = Smooth(core * 0.8, 0.0, r);  // the centre burns white
      image.at(x, y) = Rgba(tint.r + (1 - tint.r) * white, tint.g + (1 - tint.g) * white, tint.b + (1 - tint.b) * white,
                            light);
      // The colour itself sinks to black with the light, in addition to alpha. The factor 1.3
      // keeps it at full strength down to a light of about 0.77.
      image.at(x, y).r *= static_cast<float>(Clamp01(light * 1.3));
      image.at(x, y).g *= static_cast<float>(Clamp01(light * 1.3));
      image.at(x, y).b *= static_cast<float>(Clamp01(light * 1.3));
    }
  return image;
}

// Fog colour in RGB and its height weight in alpha; tiles seamlessly.
FloatImage FogMap(unsigned size, uint32_t seed) {
  // The second field gets a seed altered by a fixed pattern, so that fog height does not simply
  // follow fog colour.
  const Noise colour(seed), height(seed ^ 0x5A5A5A5Au);
  FloatImage image(size, size);
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      // Both coordinates span four lattice cells over the image, the same number as the period
      // passed to Fractal. Column `size` would equal column 0, so the edges meet; changing one of
      // the two numbers alone opens a seam.
      const double u = 4.0 * x / size, v = 4.0 * y / size;
      const double c = colour.Fractal(u, v, 5, 4), h = height.Fractal(u + 0.5, v + 0.5, 5, 4);
      const double lift = 0.75 + 0.5 * c;
      // Averaged octaves crowd around the middle, so the step from 0.25 to 0.75 stretches the
      // height weight over the full range.
      image.at(x, y) = Rgba(Clamp01(0.42 * lift), Clamp01(0.5 * lift), Clamp01(0.6 * lift), Smooth(0.25, 0.75, h));
    }
  return image;
}

// A tiling normal map (tangent space, z out of the surface) of rough bark-and-stone relief; height in alpha.
FloatImage Bump(unsigned size, uint32_t seed) {
  const Noise noise(seed);
  // All heights are computed first, because the slopes in the second pass need neighbours on every
  // side, including those across the image edge.
  std::vector<double> height(static_cast<size_t>(size) * size);
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      const double u = 8.0 * x / size, v = 8.0 * y / size;
      // Folding the noise around its middle value makes crests: 0.5 becomes 1, while 0 and 1 both
      // become 0. Halving v stretches these ridges along the vertical.
      const double ridges = 1.0 - std::fabs(2.0 * noise.Fractal(u, v * 0.5, 4, 8) - 1.0);
      height[static_cast<size_t>(y) * size + x] = 0.6 * ridges + 0.4 * noise.Fractal(u * 2, v * 2, 4, 16);
    }
  FloatImage image(size, size);
  // Neighbouring texels lie closer together on the relief as the size grows, so their height
  // differences shrink. Scaling by the size makes up for that: 4 at 256 texels, 8 at 512.
  const double strength = size / 64.0;
  // Callers pass x + size - 1 for the left neighbour rather than x - 1, since the coordinates are
  // unsigned and must not drop below 0 before the modulo.
  auto h = [&](unsigned x, unsigned y) { return height[static_cast<size_t>(y % size) * size + (x % size)]; };
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      const double dx = (h(x + 1, y) - h(x + size - 1, y)) * strength, dy = (h(x, y + 1) - h(x, y + size - 1)) * strength;
      const double length = std::sqrt(dx * dx + dy * dy + 1.0);
      // The unit normal (-dx, -dy, 1) / length is packed from [-1, 1] into [0, 1], so flat ground
      // is stored as (0.5, 0.5, 1).
      image.at(x, y) = Rgba(0.5 - 0.5 * dx / length, 0.5 - 0.5 * dy / length, 0.5 + 0.5 / length, h(x, y));
    }
  return image;
}

// The night sky around the scene: a dark blue gradient up from the horizon, stars, the moon's glow, a tree line
// and a dark ground below. Faces in the Direct3D cube order.
std::vector<FloatImage> Environment(unsigned size, uint32_t seed) {
  const Noise noise(seed);
  // Direction towards the moon. It is not quite of unit length, so the cosine below is divided by
  // ml.
  const double mx = 0.45, my = 0.42, mz = 0.79, ml = std::sqrt(mx * mx + my * my + mz * mz);
  std::vector<FloatImage> faces;
  for (int face = 0; face < 6; ++face) {
    FloatImage image(size, size);
    for (unsigned y = 0; y < size; ++y)
      for (unsigned x = 0; x < size; ++x) {
        // Here s runs right and t runs down the face. The switch turns them into a direction, and
        // nearly everything painted depends on that direction alone, which is what lets the faces
        // join at their edges.
        const double s = 2.0 * (x + 0.5) / size - 1.0, t = 2.0 * (y + 0.5) / size - 1.0;
        double d[3];
        switch (face) {
          case 0: d[0] = 1, d[1] = -t, d[2] = -s; break;
          case 1: d[0] = -1, d[1] = -t, d[2] = s; break;
          case 2: d[0] = s, d[1] = 1, d[2] = t; break;
          case 3: d[0] = s, d[1] = -1, d[2] = -t; break;
          case 4: d[0] = s, d[1] = -t, d[2] = 1; break;
          default: d[0] = -s, d[1] = -t, d[2] = -1; break;
        }
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& c : d) c /= l;
        // Rounding can push a component slightly past 1, where asin would return NaN; the clamp
        // prevents it.
        const double elevation = std::asin(std::clamp(d[1], -1.0, 1.0)), azimuth = std::atan2(d[2], d[0]);
        Color sky;
        if (elevation >= 0) {
          // The power below 1 puts most of the change near the horizon: a tenth of the way up, the
          // blend is already at about 0.35.
          const double up = std::pow(elevation / (0.5 * kPi), 0.45);
          sky = Mix(Rgba(0.11, 0.15, 0.22, 1), Rgba(0.01, 0.016, 0.05, 1), up);
          const double cosine = (d[0] * mx + d[1] * my + d[2] * mz) / ml, angle = std::acos(std::clamp(cosine, -1.0, 1.0));
          const double glow = 0.35 * std::exp(-angle * angle / 0.03) + 0.08 * std::exp(-angle / 0.5);
          sky = Mix(sky, Rgba(0.55, 0.6, 0.7, 1), Clamp01(glow));
          if (angle < 0.04) sky = Mix(sky, Rgba(0.96, 0.94, 0.86, 1), Smooth(0.04, 0.03, angle));
          // Stars: a few texels of the lattice, fainter towards the horizon and hidden in the moonlight.
          const uint32_t h = Hash(static_cast<uint32_t>(face) * 92821u ^ (x / 2) * 68917u ^ (y / 2) * 19937u ^ seed);
          // About 4 blocks in 1000 carry a star. Its brightness comes from higher bits of the same
          // hash, and it vanishes where the glow reaches a third, which covers the whole moon
          // disc.
          if (h % 1000u < 4u) {
            const double b = (0.35 + 0.65 * ((h >> 12) % 1000u) / 1000.0) * Smooth(0.02, 0.3, elevation) * (1.0 - Clamp01(glow * 3));
            sky = Mix(sky, Rgba(0.9, 0.92, 1.0, 1), b);
          }
          // The tree line: an uneven crown height around the horizon.
          const double crowns = 0.04 + 0.16 * noise.Fractal(std::cos(azimuth) * 3 + 8, std::sin(azimuth) * 3 + 8, 5, 0);
          if (elevation < crowns) sky = Mix(sky, Rgba(0.006, 0.012, 0.012, 1), Smooth(crowns, crowns - 0.01, elevation));
        } else {
          sky = Mix(Rgba(0.012, 0.02, 0.022, 1), Rgba(0.004, 0.006, 0.008, 1), Clamp01(-elevation * 3));
        }
        image.at(x, y) = sky;
      }
    faces.push_back(std::move(image));
  }
  return faces;
}

// The emblem of logo and icon: a crescent moon behind a fern frond, in [0, 1]² (y down); alpha is coverage.
Color Emblem(double x, double y) {
  Color out = Rgba(0, 0, 0, 0);
  const double moon = std::hypot(x - 0.46, y - 0.42), bite = std::hypot(x - 0.6, y - 0.34);
  // A disc of radius about 0.34 minus a second, shifted disc of about 0.305 leaves the crescent.
  const double crescent = Smooth(0.345, 0.335, moon) * Smooth(0.3, 0.31, bite);
  out = Mix(out, Rgba(0.93, 0.9, 0.72, 1), crescent);
  // The frond: a curved stem with alternating leaflets that shorten towards the tip.
  double best = 1e9;
  // Keeps in `best` the smallest signed distance to any stroke so far, negative inside. The clamp
  // on t rounds the ends, `width` is the distance from centre line to rim, and the two end points
  // must differ.
  auto segment = [&](double ax, double ay, double bx, double by, double width) {
    const double px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
    const double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    best = std::min(best, std::hypot(px - t * vx, py - t * vy) - width);
  };
  auto stem = [](double s, double* sx, double* sy) {
    *sx = 0.3 + 0.32 * s + 0.12 * s * s;
    *sy = 0.95 - 0.8 * s;
  };
  const int steps = 14;
  for (int k = 0; k < steps; ++k) {
    double ax, ay, bx, by;
    stem(static_cast<double>(k) / steps, &ax, &ay);
    stem(static_cast<double>(k + 1) / steps, &bx, &by);
    segment(ax, ay, bx, by, 0.012 * (1.0 - 0.6 * k / steps));
    // Leaflets shrink from about 0.22 at the root to about 0.05 at the tip.
    const double s = (k + 0.5) / steps, length = 0.2 * std::pow(1.0 - s, 0.6) + 0.02;
    const double nx = -(by - ay), ny = bx - ax, nl = std::hypot(nx, ny);
    for (int side = -1; side <= 1; side += 2) {
      // The leaflet's end lies along the stem's normal, plus 1.2 stem steps forward, so leaflets
      // lean towards the tip. Two strokes, the outer one thinner, give it a taper.
      const double ex = ax + side * nx / nl * length + (bx - ax) * 1.2, ey = ay + side * ny / nl * length + (by - ay) * 1.2;
      segment(ax, ay, (ax + ex) / 2, (ay + ey) / 2, 0.022 * (1.0 - 0.5 * s));
      segment((ax + ex) / 2, (ay + ey) / 2, ex, ey, 0.012 * (1.0 - 0.5 * s));
    }
  }
  // One step on the merged distance softens the outline and avoids seams where strokes overlap.
  const double fern = Smooth(0.004, -0.004, best);
  return Mix(out, Rgba(0.22, 0.62 - 0.25 * y, 0.3, 1), fern);
}

// The emblem supersampled 3×3 into a square of `side` pixels at (left, top) of the image.
void DrawEmblem(FloatImage& image, unsigned left, unsigned top, unsigned side) {
  for (unsigned y = 0; y < side && top + y < image.height; ++y)
    for (unsigned x = 0; x < side && left + x < image.width; ++x) {
      Color sum = Rgba(0, 0, 0, 0);
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          const Color c = Emblem((x + (i + 0.5) / 3.0) / side, (y + (j + 0.5) / 3.0) / side);
          // Colours are summed already weighted by their alpha, so the blend below adds the sum
          // directly and scales only the pixel underneath.
          sum.r += c.r * c.a / 9, sum.g += c.g * c.a / 9, sum.b += c.b * c.a / 9, sum.a += c.a / 9;
        }
      Color& px = image.at(left + x, top + y);
      px.r = px.r * (1 - sum.a) + sum.r, px.g = px.g * (1 - sum.a) + sum.g, px.b = px.b * (1 - sum.a) + sum.b;
      px.a = px.a + sum.a * (1 - px.a);
    }
}

// Writes a line of text with FreeType, its left edge at `left` and its baseline at `baseline`, shaded from
// `top` to `bottom` colour over the line's height.
bool DrawText(FloatImage& image, FT_Face face, const std::string& text, int left, int baseline, const Color& top,
              const Color& bottom, unsigned pixels) {
  // The pixel size is state of the face, shared with TextWidth, so each of the two sets it anew
  // before loading letters.
  FT_Set_Pixel_Sizes(face, 0, pixels);
  int pen = left;
  for (char ch : text) {
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        // Signed arithmetic is needed here: a glyph may start left of the pen or above the image,
        // and such pixels are skipped one by one.
        const int px = pen + g->bitmap_left + static_cast<int>(col), py = baseline - g->bitmap_top + static_cast<int>(row);
        if (px < 0 || py < 0 || px >= static_cast<int>(image.width) || py >= static_cast<int>(image.height)) continue;
        const double cover = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] / 255.0;
        // For 100 pixels and baseline 200, the top colour holds at row 125 and the bottom colour
        // is reached at row 205.
        const Color shade = Mix(top, bottom, Clamp01((py - (baseline - static_cast<int>(pixels) * 0.75)) / (pixels * 0.8)));
        Color& c = image.at(static_cast<unsigned>(px), static_cast<unsigned>(py));
        c = Mix(c, Rgba(shade.r, shade.g, shade.b, 1), cover);
      }
    // The advance comes in 1/64 pixel, hence the shift, followed by a little letter spacing.
    // TextWidth must add up the same amounts, or the logo's layout no longer fits what is drawn.
    pen += static_cast<int>(g->advance.x >> 6) + static_cast<int>(pixels / 24);
  }
  return true;
}

int TextWidth(FT_Face face, const std::string& text, unsigned pixels) {
  FT_Set_Pixel_Sizes(face, 0, pixels);
  int width = 0;
  for (char ch : text)
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT) == 0)
      width += static_cast<int>(face->glyph->advance.x >> 6) + static_cast<int>(pixels / 24);
  return width;
}

// The product's logo on black: the emblem, the name and the kind of program under it.
FloatImage Logo(unsigned width, const std::string& font, std::string* error) {
  const unsigned height = width * 3 / 8;
  FloatImage image(width, height);
  for (Color& c : image.px) c = Rgba(0, 0, 0, 1);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    *error = "cannot start FreeType";
    return {};
  }
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    *error = "cannot read the font " + font;
    return {};
  }
  // For a width of 1024 the height is 384, the emblem 345, the subtitle 42 and the title starts at
  // 115 pixels.
  const unsigned emblem = height * 9 / 10, subtitle = height * 11 / 100;
  // The name as large as fits beside the emblem, with a margin on both sides.
  unsigned title = height * 30 / 100;
  // Shrinks the title one pixel at a time until emblem and name fit in 92 % of the width, or until
  // it is down to 8.
  while (title > 8 && static_cast<int>(emblem) + TextWidth(face, "FERNMOOR", title) > static_cast<int>(width * 92 / 100))
    --title;
  const int titleWidth = TextWidth(face, "FERNMOOR", title), subWidth = TextWidth(face, "3D SCREENSAVER", subtitle);
  const int block = static_cast<int>(emblem) + std::max(titleWidth, subWidth);
  const int left = (static_cast<int>(width) - block) / 2;
  // `left` turns negative when the block is wider than the image; it is raised to 0 before the
  // conversion, which would otherwise make it a huge column.
  DrawEmblem(image, static_cast<unsigned>(std::max(0, left)), height / 20, emblem);
  const int textLeft = left + static_cast<int>(emblem);
  const bool ok =
      DrawText(image, face, "FERNMOOR", textLeft, static_cast<int>(height * 56 / 100), Rgba(0.85, 0.9, 1.0, 1),
               Rgba(0.4, 0.55, 0.75, 1), title) &&
      DrawText(image, face, "3D SCREENSAVER", textLeft + (titleWidth - subWidth) / 2, static_cast<int>(height * 76 / 100),
               Rgba(0.55, 0.75, 0.55, 1), Rgba(0.35, 0.55, 0.4, 1), subtitle);
  // The face belongs to the library and is released before it, on the failing path as well.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) {
    *error = "the font " + font + " lacks a letter of the logo";
    return {};
  }
  return image;
}

// The icon: the emblem on a dark round plate, transparent around it.
FloatImage Icon(unsigned size) {
  FloatImage image(size, size);
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x) {
      const double r = std::hypot((x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5);
      // The plate's rim fades over one and a half pixels whatever the size, because the distance
      // is measured in fractions of the side.
      const double plate = Smooth(0.5, 0.5 - 1.5 / size, r);
      image.at(x, y) = Rgba(0.03 * plate, 0.05 * plate, 0.12 * plate, plate);
    }
  DrawEmblem(image, 0, 0, size);
  return image;
}

}  // namespace

// These names must match the branches in Draw: a kind listed here without one passes the list
// check and then ends as unknown. The reference stays valid until the program exits.
const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds = {"steam", "fire", "firefly", "halo", "environment",
                                                 "fogmap", "bump", "logo", "icon"};
  return kinds;
}

std::vector<FloatImage> Draw(const std::string& kind, unsigned size, const std::string& seed, const std::string& font,
                             std::string* error) {
  const uint32_t s = SeedOf(seed);
  if (kind == "environment") return Environment(size, s);
  FloatImage image;
  if (kind == "steam") image = Steam(size, s);
  else if (kind == "fire") image = Fire(size, s);
  else if (kind == "firefly") image = Glow(size, s, Rgba(0.8, 1.0, 0.4, 1), 0.06, 0.18, 0.0);
  else if (kind == "halo") image = Glow(size, s, Rgba(1.0, 0.84, 0.58, 1), 0.14, 0.28, 0.12);
  else if (kind == "fogmap") image = FogMap(size, s);
  else if (kind == "bump") image = Bump(size, s);
  else if (kind == "icon") image = Icon(size);
  else if (kind == "logo") {
    if (font.empty()) {
      *error = "the logo needs --font";
      return {};
    }
    image = Logo(size, font, error);
    // Logo reports failure through an empty image and has already filled in the error.
    if (image.width == 0) return {};
  } else {
    *error = "unknown kind " + kind;
    return {};
  }
  return {std::move(image)};
}

// The source needs at least one pixel in each direction. With an odd side the last column or row
// is left out: 5 columns become 2, made from the first 4.
FloatImage HalfSize(const FloatImage& image) {
  const unsigned w = std::max(1u, image.width / 2), h = std::max(1u, image.height / 2);
  FloatImage out(w, h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      Color sum = Rgba(0, 0, 0, 0);
      int count = 0;
      for (unsigned j = 0; j < 2; ++j)
        for (unsigned i = 0; i < 2; ++i) {
          // The cap matters once a side is down to 1: an 8×1 level then reads its single row
          // twice, and the mean over four samples stays right.
          const unsigned sx = std::min(image.width - 1, 2 * x + i), sy = std::min(image.height - 1, 2 * y + j);
          const Color& c = image.at(sx, sy);
          sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
          ++count;
        }
      out.at(x, y) = {sum.r / count, sum.g / count, sum.b / count, sum.a / count};
    }
  return out;
}

}  // namespace texgen
