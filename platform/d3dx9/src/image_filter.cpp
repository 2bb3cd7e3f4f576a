// Scaling with the D3DX filter kinds, separably: a row pass, then a column pass.
#include <algorithm>
#include <cmath>

#include "ImageData.h"

namespace fernmoor::d3dx {

namespace {

struct Tap {
  UINT index;
  float weight;
};

// Off the edge the image wraps, or mirrors when the filter says so.
UINT Address(long i, UINT n, bool mirror) {
  const long len = long(n);
  if (mirror) {
    const long period = 2 * len;
    long m = ((i % period) + period) % period;
    return UINT(m < len ? m : period - 1 - m);
  }
  return UINT(((i % len) + len) % len);
}

// For each output position, the source pixels and their weights.
std::vector<std::vector<Tap>> Taps(UINT src, UINT dst, DWORD kind, bool mirror) {
  std::vector<std::vector<Tap>> taps(dst);
  const double scale = double(src) / double(dst);
  for (UINT o = 0; o < dst; ++o) {
    auto &t = taps[o];
    const double centre = (o + 0.5) * scale;  // in source pixel units, edges at integers
    switch (kind) {
      case D3DX_FILTER_POINT:
        t.push_back({std::min(UINT(centre), src - 1), 1.0f});
        break;
      case D3DX_FILTER_LINEAR: {
        const double c = centre - 0.5;
        const long i0 = long(std::floor(c));
        const float f = float(c - double(i0));
        t.push_back({Address(i0, src, mirror), 1.0f - f});
        t.push_back({Address(i0 + 1, src, mirror), f});
        break;
      }
      case D3DX_FILTER_BOX: {
        // The area the output pixel covers; at least one source pixel wide when enlarging.
        const double half = std::max(scale, 1.0) * 0.5;
        const double lo = centre - half, hi = centre + half;
        for (long i = long(std::floor(lo)); double(i) < hi; ++i) {
          const double w = std::min(hi, double(i + 1)) - std::max(lo, double(i));
          if (w > 1e-9) t.push_back({Address(i, src, mirror), float(w)});
        }
        break;
      }
      default: {  // triangle: a tent as wide as the scale, at least one pixel on each side
        const double radius = std::max(scale, 1.0);
        for (long i = long(std::floor(centre - radius)); double(i) < centre + radius; ++i) {
          const double w = 1.0 - std::fabs(double(i) + 0.5 - centre) / radius;
          if (w > 1e-9) t.push_back({Address(i, src, mirror), float(w)});
        }
        break;
      }
    }
    float sum = 0;
    for (const Tap &tap : t) sum += tap.weight;
    for (Tap &tap : t) tap.weight /= sum;
  }
  return taps;
}

float SrgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float LinearToSrgb(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }

}  // namespace

FloatImage Resample(const FloatImage &src, UINT width, UINT height, DWORD filter) {
  const DWORD kind = (filter == D3DX_DEFAULT) ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
  const bool srgbIn = filter != D3DX_DEFAULT && (filter & D3DX_FILTER_SRGB_IN);
  const bool srgbOut = filter != D3DX_DEFAULT && (filter & D3DX_FILTER_SRGB_OUT);
  FloatImage in = src;
  if (srgbIn)
    for (Color &c : in.px) c = {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};

  FloatImage out(width, height);
  if (kind == D3DX_FILTER_NONE) {
    // No scaling: the overlap is copied, the rest stays transparent black.
    for (UINT y = 0; y < std::min(height, in.height); ++y)
      for (UINT x = 0; x < std::min(width, in.width); ++x) out.at(x, y) = in.at(x, y);
  } else if (width == in.width && height == in.height) {
    out = in;
  } else if (in.width && in.height && width && height) {
    const bool mirrorU = filter != D3DX_DEFAULT && (filter & D3DX_FILTER_MIRROR_U);
    const bool mirrorV = filter != D3DX_DEFAULT && (filter & D3DX_FILTER_MIRROR_V);
    const auto tx = Taps(in.width, width, kind, mirrorU);
    const auto ty = Taps(in.height, height, kind, mirrorV);
    FloatImage rows(width, in.height);
    for (UINT y = 0; y < in.height; ++y)
      for (UINT x = 0; x < width; ++x) {
        Color acc = {0, 0, 0, 0};
        for (const Tap &t : tx[x]) {
          const Color &c = in.at(t.index, y);
          acc.r += c.r * t.weight; acc.g += c.g * t.weight; acc.b += c.b * t.weight; acc.a += c.a * t.weight;
        }
        rows.at(x, y) = acc;
      }
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        Color acc = {0, 0, 0, 0};
        for (const Tap &t : ty[y]) {
          const Color &c = rows.at(x, t.index);
          acc.r += c.r * t.weight; acc.g += c.g * t.weight; acc.b += c.b * t.weight; acc.a += c.a * t.weight;
        }
        out.at(x, y) = acc;
      }
  }
  if (srgbOut)
    for (Color &c : out.px) c = {LinearToSrgb(c.r), LinearToSrgb(c.g), LinearToSrgb(c.b), c.a};
  return out;
}

}  // namespace fernmoor::d3dx
