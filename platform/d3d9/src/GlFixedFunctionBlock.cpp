// The values the fixed-function programs read, in the std140 layout of block fm_FixedFunction.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GlFixedFunction.h"
#include "GlFixedFunctionText.h"
#include "MatrixCofactors.h"

namespace fernmoor::d3d9 {

// Turns device state into the numbers the generated fixed-function GLSL reads, and holds the GLSL
// declaration of that same block. FillFixedFunctionBlock combines the world and view matrices,
// moves lights into view space and packs the remaining states four floats at a time. The C++
// struct and the GLSL text must keep the same order and array sizes, since the bytes are shared
// between them. Append and Format are the printf-style helpers the program text generators build
// their source with.
static_assert(sizeof(FixedFunctionBlock) % 16 == 0);
// Seventeen matrices come first: 4 worldView, 4 normalMatrix, 1 projection and 8 textureMatrix, 64
// bytes each, so lightDiffuse starts at byte 1088.
static_assert(offsetof(FixedFunctionBlock, lightDiffuse) == 17 * 64);
static_assert(offsetof(FixedFunctionBlock, pointScale) == sizeof(FixedFunctionBlock) - 16);

namespace {

void AppendV(std::string &out, const char *format, va_list args) {
  char buffer[512];
  va_list again;
  // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  // vsnprintf returns the length without the terminator: 511 characters fit the buffer, 512 take
  // the heap path, and a negative result appends nothing.
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<size_t>(n));
  } else if (n >= 0) {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    out.append(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

}  // namespace

void Append(std::string &out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
}

std::string Format(const char *format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
  return out;
}

namespace {

// With row vectors the product applies a first, then b. out is written while a and b are still
// being read, so it must not overlap them.
void Multiply(const D3DMATRIX &a, const D3DMATRIX &b, float *out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out[r * 4 + c] = sum;
    }
}

// Transpose of the inverse; a matrix that cannot be inverted gives its own transpose back
// (normals then come out unnormalised rather than as NaN).
void InverseTranspose(const float *m, float *out) {
  float inv[16];
  Adjugate(m, inv);
  // The first row of m times the first column of the adjugate gives the determinant; doubles keep
  // the float products from overflowing.
  const double det = double(m[0]) * inv[0] + double(m[1]) * inv[4] + double(m[2]) * inv[8] + double(m[3]) * inv[12];
  if (det == 0 || !std::isfinite(det)) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[c * 4 + r];
    return;
  }
  const float scale = static_cast<float>(1.0 / det);
  // Swapping r and c while scaling does the transpose in the same pass: out[1] takes inv[4].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = inv[c * 4 + r] * scale;
}

void Put(float *out, float x, float y, float z, float w) {
  out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}

void PutColor(float *out, const D3DCOLORVALUE &c) { Put(out, c.r, c.g, c.b, c.a); }

// A D3DCOLOR holds alpha in its top byte, then red, green and blue: 0x80FF0000 becomes (1, 0, 0,
// 0.502).
void PutColor(float *out, D3DCOLOR c) {
  Put(out, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, ((c >> 24) & 0xFF) / 255.0f);
}

// Float render states are stored as their bit pattern, so 0x3F800000 must come out as 1.0; a
// numeric cast would give 1065353216.
float FloatOf(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Row vector (x, y, z, w) times a Direct3D matrix.
void Transform(const D3DMATRIX &m, float x, float y, float z, float w, float *out) {
  for (int c = 0; c < 4; ++c) out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + w * m.m[3][c];
}

}  // namespace

void FillFixedFunctionBlock(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &,
                            FixedFunctionBlock &block) {
  const auto &rs = state.renderStates;
  const D3DMATRIX &view = state.transforms[D3DTS_VIEW];
  const DWORD blend = rs[D3DRS_VERTEXBLEND];
  // n weights blend n + 1 matrices, the last weight being implied: D3DVBF_2WEIGHTS gives 3.
  // Disabled and tweening modes use one. Entries past the count keep what the block held.
  const UINT matrices = (blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS) ? blend + 1 : 1;
  for (UINT i = 0; i < matrices; ++i) {
    // World matrix i is transform state 256 + i, as D3DTS_WORLDMATRIX(i) defines it.
    Multiply(state.transforms[256 + i], view, block.worldView[i]);
    InverseTranspose(block.worldView[i], block.normalMatrix[i]);
  }
  std::memcpy(block.projection, &state.transforms[D3DTS_PROJECTION], 64);
  for (UINT i = 0; i < kTextureStages; ++i)
    std::memcpy(block.textureMatrix[i], &state.transforms[D3DTS_TEXTURE0 + i], 64);

  // Enabled lights are packed without gaps, in the order MakeVertexKey fills lightTypes, so slot n
  // must mean the same light in both. If lights 0, 2 and 5 are walked and 2 is off, light 5 lands
  // in slot 1.
  UINT n = 0;
  if (rs[D3DRS_LIGHTING])
    for (const auto &[index, slot] : state.lights) {
      if (!slot.enabled) continue;
      const D3DLIGHT9 &l = slot.light;
      PutColor(block.lightDiffuse[n], l.Diffuse);
      PutColor(block.lightSpecular[n], l.Specular);
      PutColor(block.lightAmbient[n], l.Ambient);
      Transform(view, l.Position.x, l.Position.y, l.Position.z, 1, block.lightPosition[n]);
      // The position needed w = 1 to pick up the view translation; the resulting w is then
      // replaced by the range.
      block.lightPosition[n][3] = l.Range;
      float d[4];
      Transform(view, l.Direction.x, l.Direction.y, l.Direction.z, 0, d);
      const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // A zero direction stays zero instead of turning into NaN.
      const float inv = length > 0 ? 1 / length : 0;
      Put(block.lightDirection[n], d[0] * inv, d[1] * inv, d[2] * inv, 0);
      Put(block.lightAttenuation[n], l.Attenuation0, l.Attenuation1, l.Attenuation2, 0);
      const float cosTheta = std::cos(l.Theta / 2), cosPhi = std::cos(l.Phi / 2);
      // Theta and Phi are full cone angles, hence the halves. For 60 and 90 degrees the cosines
      // are 0.866 and 0.707, so z is about 6.29; equal cones give 0 rather than a division by
      // zero.
      Put(block.lightSpot[n], cosTheta, cosPhi, cosTheta > cosPhi ? 1 / (cosTheta - cosPhi) : 0, l.Falloff);
      if (++n == kFixedFunctionLights) break;
    }
  PutColor(block.materialDiffuse, state.material.Diffuse);
  PutColor(block.materialAmbient, state.material.Ambient);
  PutColor(block.materialSpecular, state.material.Specular);
  PutColor(block.materialEmissive, state.material.Emissive);
  Put(block.materialPower, state.material.Power, 0, 0, 0);
  PutColor(block.globalAmbient, static_cast<D3DCOLOR>(rs[D3DRS_AMBIENT]));

  PutColor(block.fogColor, static_cast<D3DCOLOR>(rs[D3DRS_FOGCOLOR]));
  const float start = FloatOf(rs[D3DRS_FOGSTART]), end = FloatOf(rs[D3DRS_FOGEND]);
  // Start 10 and end 60 give w = 0.02, so depth 35 yields (60 - 35) * 0.02 = 0.5. When both are
  // equal, w = 0 tells the epilogue's linear table fog to use a step at the end distance.
  Put(block.fogParams, start, end, FloatOf(rs[D3DRS_FOGDENSITY]), end != start ? 1 / (end - start) : 0);
  PutColor(block.textureFactor, static_cast<D3DCOLOR>(rs[D3DRS_TEXTUREFACTOR]));
  for (UINT i = 0; i < kTextureStages; ++i) {
    const auto &ss = state.stageStates[i];
    PutColor(block.stageConstant[i], static_cast<D3DCOLOR>(ss[D3DTSS_CONSTANT]));
    Put(block.bumpMatrix[i], FloatOf(ss[D3DTSS_BUMPENVMAT00]), FloatOf(ss[D3DTSS_BUMPENVMAT01]),
        FloatOf(ss[D3DTSS_BUMPENVMAT10]), FloatOf(ss[D3DTSS_BUMPENVMAT11]));
    Put(block.bumpLuminance[i], FloatOf(ss[D3DTSS_BUMPENVLSCALE]), FloatOf(ss[D3DTSS_BUMPENVLOFFSET]), 0, 0);
  }
  // Kept as 0 to 255, because the epilogue scales the fragment's alpha to that range before
  // comparing.
  Put(block.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF), 0, 0, 0);
  const D3DVIEWPORT9 &vp = state.viewport;
  Put(block.viewport, static_cast<float>(vp.X), static_cast<float>(vp.Y), vp.Width ? 1.0f / vp.Width : 0,
      vp.Height ? 1.0f / vp.Height : 0);
  Put(block.viewportZ, vp.MinZ, 0, 0, 0);
  if (vp.MaxZ != vp.MinZ) block.viewportZ[1] = 1 / (vp.MaxZ - vp.MinZ);
  Put(block.pointSize, FloatOf(rs[D3DRS_POINTSIZE]), FloatOf(rs[D3DRS_POINTSIZE_MIN]), FloatOf(rs[D3DRS_POINTSIZE_MAX]),
      static_cast<float>(vp.Height));
  Put(block.pointScale, FloatOf(rs[D3DRS_POINTSCALE_A]), FloatOf(rs[D3DRS_POINTSCALE_B]),
      FloatOf(rs[D3DRS_POINTSCALE_C]), 0);
}

// Only vec4 and mat4 members are used, so std140 adds no gaps, and row_major lets Direct3D
// matrices be copied unchanged. The guard allows the text to appear twice in one shader, as
// PixelEpilogueGlsl adds it too.
const char *FixedFunctionBlockGlsl() {
  return R"(#ifndef FM_FIXED_FUNCTION_BLOCK
#define FM_FIXED_FUNCTION_BLOCK
layout(std140, row_major) uniform fm_FixedFunction {
  mat4 worldView[4];
  mat4 normalMatrix[4];
  mat4 projection;
  mat4 textureMatrix[8];
  vec4 lightDiffuse[8];
  vec4 lightSpecular[8];
  vec4 lightAmbient[8];
  vec4 lightPosition[8];
  vec4 lightDirection[8];
  vec4 lightAttenuation[8];
  vec4 lightSpot[8];
  vec4 materialDiffuse;
  vec4 materialAmbient;
  vec4 materialSpecular;
  vec4 materialEmissive;
  vec4 materialPower;
  vec4 globalAmbient;
  vec4 fogColor;
  vec4 fogParams;
  vec4 textureFactor;
  vec4 stageConstant[8];
  vec4 bumpMatrix[8];
  vec4 bumpLuminance[8];
  vec4 alphaRef;
  vec4 viewport;
  vec4 viewportZ;
  vec4 pointSize;
  vec4 pointScale;
} fm_ff;
#endif
)";
}

}  // namespace fernmoor::d3d9
