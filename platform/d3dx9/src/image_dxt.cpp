// DXT1/3/5 blocks: 4x4 pixels, two 5:6:5 end colours with 2-bit indices, plus alpha for DXT3 and DXT5.
#include <algorithm>
#include <cmath>

#include "ImageData.h"

namespace fernmoor::d3dx {

namespace {

// Packs and unpacks one block at a time through 16 pixels in row order. Colours and DXT5 alpha are
// stored as two end values and small indices into a palette derived from them; encoder and decoder
// build that palette with the same functions, so indices are chosen against the values that
// decoding will give. The order of the two end values selects the palette mode, which is why the
// encoders arrange them before computing indices. Outside DXT1 the alpha fills the first 8 bytes
// and the colour the last 8.
struct Rgb {
  int r, g, b;
};

// Copies the top bits into the low ones so that both ends of the range are met: 31 gives 255, 16
// gives 132.
Rgb Expand565(UINT c) {
  const int r = int(c >> 11) & 31, g = int(c >> 5) & 63, b = int(c) & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Rounds to the nearest step, after a clamp because a point on the fitted axis can lie outside
// 0..255. For 132 in 5 bits this is (4092 + 127) / 255 = 16, which Expand565 turns back into 132.
UINT Pack565(int r, int g, int b) {
  auto q = [](int v, int max) { return (std::clamp(v, 0, 255) * max + 127) / 255; };
  return UINT(q(r, 31) << 11) | UINT(q(g, 63) << 5) | UINT(q(b, 31));
}

// Palette of a colour block; fourColour is false only for DXT1 blocks with c0 <= c1.
void Palette(UINT c0, UINT c1, bool fourColour, Rgba8 out[4]) {
  const Rgb a = Expand565(c0), b = Expand565(c1);
  out[0] = {BYTE(a.r), BYTE(a.g), BYTE(a.b), 255};
  out[1] = {BYTE(b.r), BYTE(b.g), BYTE(b.b), 255};
  if (fourColour) {
    // Rounded thirds: ends of 255 and 0 give 170 and 85.
    out[2] = {BYTE((2 * a.r + b.r + 1) / 3), BYTE((2 * a.g + b.g + 1) / 3), BYTE((2 * a.b + b.b + 1) / 3), 255};
    out[3] = {BYTE((a.r + 2 * b.r + 1) / 3), BYTE((a.g + 2 * b.g + 1) / 3), BYTE((a.b + 2 * b.b + 1) / 3), 255};
  } else {
    out[2] = {BYTE((a.r + b.r) / 2), BYTE((a.g + b.g) / 2), BYTE((a.b + b.b) / 2), 255};
    out[3] = {0, 0, 0, 0};
  }
}

void DecodeColour(const BYTE *p, bool dxt1, Rgba8 out[16]) {
  const UINT c0 = p[0] | (p[1] << 8), c1 = p[2] | (p[3] << 8);
  const UINT idx = p[4] | (p[5] << 8) | (p[6] << 16) | (UINT(p[7]) << 24);
  Rgba8 pal[4];
  Palette(c0, c1, !dxt1 || c0 > c1, pal);
  for (int i = 0; i < 16; ++i) {
    const Rgba8 c = pal[(idx >> (2 * i)) & 3];
    out[i].r = c.r;
    out[i].g = c.g;
    out[i].b = c.b;
    // Only DXT1 carries alpha in its palette; otherwise the alpha that DecodeBlock has already
    // stored must survive.
    if (dxt1) out[i].a = c.a;
  }
}

void AlphaPalette(int a0, int a1, int out[8]) {
  out[0] = a0;
  out[1] = a1;
  // The order of the ends picks the mode. 255 and 0 give six steps between them, from 219 down to
  // 36; 0 and 255 give four, from 51 to 204, plus the fixed values 0 and 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) out[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (int i = 1; i < 5; ++i) out[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    out[6] = 0;
    out[7] = 255;
  }
}

int Distance(const Rgba8 &a, const Rgba8 &b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// End colours along the principal axis of the block's colours, indices by nearest palette entry.
void EncodeColour(const Rgba8 in[16], bool dxt1, BYTE *p) {
  bool transparent[16] = {};
  int opaque = 0;
  for (int i = 0; i < 16; ++i) {
    transparent[i] = dxt1 && in[i].a < 128;
    if (!transparent[i]) ++opaque;
  }
  const bool threeColour = opaque < 16;  // DXT1 punch-through alpha needs the 3-colour mode
  UINT c0 = 0, c1 = 0;
  if (opaque > 0) {
    float mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
      if (!transparent[i]) {
        mean[0] += in[i].r;
        mean[1] += in[i].g;
        mean[2] += in[i].b;
      }
    for (float &m : mean) m /= float(opaque);
    // Upper triangle of the symmetric matrix: rr, rg, rb, gg, gb, bb. The sums stay undivided,
    // since scale does not change the direction of the axis.
    float cov[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
      if (transparent[i]) continue;
      const float d[3] = {in[i].r - mean[0], in[i].g - mean[1], in[i].b - mean[2]};
      cov[0] += d[0] * d[0]; cov[1] += d[0] * d[1]; cov[2] += d[0] * d[2];
      cov[3] += d[1] * d[1]; cov[4] += d[1] * d[2]; cov[5] += d[2] * d[2];
    }
    // Start the power iteration from the covariance column of the widest channel: a fixed start such as
    // (1, 1, 1) can be orthogonal to the block's spread (a red-to-green ramp) and never leave it.
    const float diag[3] = {cov[0], cov[3], cov[5]};
    const int k = diag[0] >= diag[1] && diag[0] >= diag[2] ? 0 : diag[1] >= diag[2] ? 1 : 2;
    float axis[3] = {k == 0 ? cov[0] : k == 1 ? cov[1] : cov[2], k == 0 ? cov[1] : k == 1 ? cov[3] : cov[4],
                     k == 0 ? cov[2] : k == 1 ? cov[4] : cov[5]};
    // A block of one colour has no spread, so the choice of axis does not matter: the pixels
    // project to 0 and both ends become the mean.
    if (diag[k] <= 0.0f) axis[0] = axis[1] = axis[2] = 1.0f;
    for (int it = 0; it < 8; ++it) {  // power iteration
      const float n[3] = {cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2],
                          cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2],
                          cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2]};
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (len < 1e-6f) break;
      for (int k = 0; k < 3; ++k) axis[k] = n[k] / len;
    }
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < 16; ++i) {
      if (transparent[i]) continue;
      const float t = (in[i].r - mean[0]) * axis[0] + (in[i].g - mean[1]) * axis[1] + (in[i].b - mean[2]) * axis[2];
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    auto point = [&](float t) {
      return Pack565(int(std::lround(mean[0] + t * axis[0])), int(std::lround(mean[1] + t * axis[1])),
                     int(std::lround(mean[2] + t * axis[2])));
    };
    c0 = point(hi);
    c1 = point(lo);
  }
  // Four-colour mode needs c0 > c1, three-colour mode c0 <= c1.
  if (threeColour ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  // Equal ends mean three-colour mode to a DXT1 decoder. Opaque pixels then keep index 0, which is
  // the same colour in either mode.
  const bool four = !threeColour && c0 != c1;
  Rgba8 pal[4];
  Palette(c0, c1, four, pal);
  UINT idx = 0;
  for (int i = 0; i < 16; ++i) {
    UINT best = 0;
    if (transparent[i]) {
      best = 3;
    } else if (c0 != c1) {
      int bestD = 1 << 30;
      // In three-colour mode entry 3 is transparent, so an opaque pixel must not pick it.
      for (UINT k = 0; k < (four ? 4u : 3u); ++k) {
        const int d = Distance(in[i], pal[k]);
        if (d < bestD) {
          bestD = d;
          best = k;
        }
      }
    }
    idx |= best << (2 * i);
  }
  p[0] = BYTE(c0); p[1] = BYTE(c0 >> 8); p[2] = BYTE(c1); p[3] = BYTE(c1 >> 8);
  p[4] = BYTE(idx); p[5] = BYTE(idx >> 8); p[6] = BYTE(idx >> 16); p[7] = BYTE(idx >> 24);
}

void EncodeAlpha5(const Rgba8 in[16], BYTE *p) {
  int lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min(lo, int(in[i].a));
    hi = std::max(hi, int(in[i].a));
  }
  // The higher value first selects the eight-value mode. If the alphas are all equal the other
  // mode applies, and index 0 still matches exactly.
  p[0] = BYTE(hi);
  p[1] = BYTE(lo);
  int pal[8];
  AlphaPalette(hi, lo, pal);
  unsigned long long bits = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0, bestD = 1 << 30;
    for (int k = 0; k < 8; ++k) {
      const int d = std::abs(pal[k] - in[i].a);
      if (d < bestD) {
        bestD = d;
        best = k;
      }
    }
    // 16 indices of 3 bits take 48 bits, more than a UINT holds; pixel 15 ends at bit 47.
    bits |= static_cast<unsigned long long>(best) << (3 * i);
  }
  for (int k = 0; k < 6; ++k) p[2 + k] = BYTE(bits >> (8 * k));
}

}  // namespace

void DecodeBlock(D3DFORMAT format, const BYTE *block, Rgba8 out[16]) {
  if (format == D3DFMT_DXT1) {
    DecodeColour(block, true, out);
    return;
  }
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      // The low nibble comes first. Times 17 spreads 0..15 over 0..255, so 8 becomes 136.
      const int nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
      out[i].a = BYTE(nibble * 17);
    }
  } else {
    int pal[8];
    AlphaPalette(block[0], block[1], pal);
    unsigned long long bits = 0;
    for (int k = 0; k < 6; ++k) bits |= static_cast<unsigned long long>(block[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i) out[i].a = BYTE(pal[(bits >> (3 * i)) & 7]);
  }
  DecodeColour(block + 8, false, out);
}

void EncodeBlock(D3DFORMAT format, const Rgba8 in[16], BYTE *block) {
  if (format == D3DFMT_DXT1) {
    EncodeColour(in, true, block);
    return;
  }
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    // Nearest of 16 steps, two pixels to a byte: an alpha of 128 gives 2047 / 255 = 8, read back
    // as 136.
    for (int i = 0; i < 8; ++i)
      block[i] = BYTE(((in[2 * i].a * 15 + 127) / 255) | (((in[2 * i + 1].a * 15 + 127) / 255) << 4));
  } else {
    EncodeAlpha5(in, block);
  }
  EncodeColour(in, false, block + 8);
}

}  // namespace fernmoor::d3dx
