#include "GlDrawPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "GlRenderStates.h"

#if __has_include("GlFixedFunction.h")
#include "GlFixedFunction.h"
#define FERNMOOR_GL_FIXED_FUNCTION 1
#endif
#if __has_include("GlShaderTranslator.h")
#include "GlShaderTranslator.h"
#define FERNMOOR_GL_SHADERS 1
#endif

namespace fernmoor::d3d9 {

namespace {

constexpr GLsizeiptr kIntBlockBytes = 2 * kConstantsI * 16;  // ivec4 i[16]; ivec4 b[16]

// 4x4 inverse by cofactors; false for a singular matrix.
bool Invert(const float m[16], float out[16]) {
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0 || !std::isfinite(det)) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return true;
}

// Row-vector product a * b of Direct3D matrices.
void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
}

const float *Floats(const D3DMATRIX &m) { return &m._11; }

#ifndef FERNMOOR_GL_FIXED_FUNCTION
// A small fixed-function stand-in: positions (transformed or not), diffuse colour and texture
// stage 0 with DISABLE, SELECTARG1 and MODULATE, and the alpha test.
const char *const kBasicVertex = R"(#version 330 core
in vec4 fm_a_POSITION0;
in vec4 fm_a_POSITIONT0;
in vec4 fm_a_COLOR0;
in vec4 fm_a_TEXCOORD0;
uniform int fm_basic_pretransformed;
uniform mat4 fm_basic_transform;
uniform vec4 fm_basic_viewport;
uniform vec2 fm_basic_depth;
out vec4 fm_v_COLOR0;
out vec4 fm_v_TEXCOORD0;
void main() {
  if (fm_basic_pretransformed != 0) {
    vec4 p = fm_a_POSITIONT0;
    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
    vec3 ndc = vec3((p.x - fm_basic_viewport.x) * fm_basic_viewport.z * 2.0 - 1.0,
                    1.0 - (p.y - fm_basic_viewport.y) * fm_basic_viewport.w * 2.0,
                    (p.z - fm_basic_depth.x) * fm_basic_depth.y);
    gl_Position = vec4(ndc * w, w);
  } else {
    gl_Position = fm_basic_transform * vec4(fm_a_POSITION0.xyz, 1.0);
  }
  fm_v_COLOR0 = fm_a_COLOR0;
  fm_v_TEXCOORD0 = fm_a_TEXCOORD0;
}
)";
const char *const kBasicPixel = R"(#version 330 core
in vec4 fm_v_COLOR0;
in vec4 fm_v_TEXCOORD0;
layout(location = 0) out vec4 fm_o_COLOR0;
uniform sampler2D fm_s0;
uniform int fm_basic_hasTexture;
uniform ivec4 fm_basic_ops;
uniform ivec2 fm_basic_alphaTest;
vec4 arg(int a, vec4 t) { return (a & 15) == 2 ? t : fm_v_COLOR0; }
void main() {
  vec4 t = fm_basic_hasTexture != 0 ? texture(fm_s0, fm_v_TEXCOORD0.xy) : vec4(1.0);
  vec4 c = fm_v_COLOR0;
  if (fm_basic_ops.x == 2) c.rgb = arg(fm_basic_ops.y, t).rgb;
  else if (fm_basic_ops.x == 4) c.rgb = fm_v_COLOR0.rgb * t.rgb;
  if (fm_basic_ops.z == 2) c.a = arg(fm_basic_ops.w, t).a;
  else if (fm_basic_ops.z == 4) c.a = fm_v_COLOR0.a * t.a;
  float a = floor(c.a * 255.0 + 0.5), ref = float(fm_basic_alphaTest.y);
  int f = fm_basic_alphaTest.x;
  if (f == 1 || (f == 2 && !(a < ref)) || (f == 3 && a != ref) || (f == 4 && a > ref) ||
      (f == 5 && !(a > ref)) || (f == 6 && a == ref) || (f == 7 && a < ref)) discard;
  fm_o_COLOR0 = c;
}
)";
#endif

}  // namespace

struct CGlDrawPrograms::Impl {
  CGlProgramCache cache;
  GLuint blocks[kBlockCount] = {};
  UINT vertexText = 0, pixelText = 0, epilogueText = 0;
  bool vertexFixed = false, pixelFixed = false;
#ifdef FERNMOOR_GL_FIXED_FUNCTION
  struct FixedTexts {
    UINT vertex = 0, pixel = 0;
  };
  std::unordered_map<FixedFunctionKey, FixedTexts> fixedTexts;
  std::unordered_map<PixelEpilogueKey, UINT> epilogues;
  FixedFunctionBlock block{}, uploadedBlock{};
  bool blockValid = false;
#else
  UINT basicVertex = 0, basicPixel = 0;
#endif
#ifdef FERNMOOR_GL_SHADERS
  // Translations by shader object; the tokens are kept so that an object made at the address of a
  // released one is not mistaken for it.
  struct ShaderEntry {
    std::vector<DWORD> tokens;
    CShaderTranslations translations;
    std::unordered_map<const GlslStage *, UINT> textIds;
  };
  std::unordered_map<const void *, ShaderEntry> shaders;

  UINT ShaderText(const void *object, const std::vector<DWORD> &tokens, bool pixel,
                  const std::array<SamplerKind, 16> &kinds) {
    ShaderEntry &entry = shaders[object];
    if (entry.tokens != tokens) {
      entry = ShaderEntry{};
      entry.tokens = tokens;
    }
    const GlslStage &stage = entry.translations.Get(tokens, pixel, kinds);
    auto it = entry.textIds.find(&stage);
    if (it != entry.textIds.end()) return it->second;
    if (!stage.ok) std::fprintf(stderr, "fernmoor_d3d9: %s shader not translated: %s\n", pixel ? "pixel" : "vertex",
                                stage.error.c_str());
    const UINT id = stage.ok ? cache.TextId(stage.source) : 0;
    entry.textIds[&stage] = id;
    return id;
  }
#endif
};

CGlDrawPrograms::CGlDrawPrograms() : m_impl(std::make_unique<Impl>()) {
  const GLsizeiptr sizes[kBlockCount] = {
      kVertexConstantsF * 16, kPixelConstantsF * 16,
#ifdef FERNMOOR_GL_FIXED_FUNCTION
      sizeof(FixedFunctionBlock),
#else
      16,
#endif
      kIntBlockBytes, kIntBlockBytes};
  glGenBuffers(kBlockCount, m_impl->blocks);
  for (GLuint b = 0; b < kBlockCount; ++b) {
    glBindBuffer(GL_UNIFORM_BUFFER, m_impl->blocks[b]);
    glBufferData(GL_UNIFORM_BUFFER, sizes[b], nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, b, m_impl->blocks[b]);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
#ifndef FERNMOOR_GL_FIXED_FUNCTION
  m_impl->basicVertex = m_impl->cache.TextId(kBasicVertex);
  m_impl->basicPixel = m_impl->cache.TextId(kBasicPixel);
#endif
}

CGlDrawPrograms::~CGlDrawPrograms() { glDeleteBuffers(kBlockCount, m_impl->blocks); }

size_t CGlDrawPrograms::ProgramCount() const { return m_impl->cache.Size(); }

const GlLinkedProgram *CGlDrawPrograms::Select(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout,
                                               D3DPRIMITIVETYPE type) {
  Impl &m = *m_impl;
  const CVertexShader9 *vs = state.vertexShader.get();
  const CPixelShader9 *ps = state.pixelShader.get();
  m.vertexFixed = vs == nullptr;
  m.pixelFixed = ps == nullptr;
  (void)type;
#ifdef FERNMOOR_GL_SHADERS
  std::array<SamplerKind, 16> kinds{};
  for (UINT s = 0; s < 16; ++s)
    if (IDirect3DBaseTexture9 *t = state.textures[s])
      kinds[s] = t->GetType() == D3DRTYPE_CUBETEXTURE ? SamplerKind::Cube
                 : t->GetType() == D3DRTYPE_VOLUMETEXTURE ? SamplerKind::Volume : SamplerKind::Texture2D;
  if (vs) m.vertexText = m.ShaderText(vs, vs->Tokens(), false, kinds);
  if (ps) m.pixelText = m.ShaderText(ps, ps->Tokens(), true, kinds);
#else
  if (vs || ps) return nullptr;  // no translator in this build
#endif
#ifdef FERNMOOR_GL_FIXED_FUNCTION
  if (!vs || !ps) {
    FixedFunctionKey key = MakeFixedFunctionKey(state, layout);
    if (type != D3DPT_POINTLIST) key.pixel.pointSprite = 0;
    auto it = m.fixedTexts.find(key);
    if (it == m.fixedTexts.end()) {
      Impl::FixedTexts texts;
      if (key.vertex.used) texts.vertex = m.cache.TextId(FixedFunctionVertexGlsl(key));
      if (key.pixel.used) texts.pixel = m.cache.TextId(FixedFunctionPixelGlsl(key));
      it = m.fixedTexts.emplace(key, texts).first;
    }
    if (!vs) m.vertexText = it->second.vertex;
    if (!ps) m.pixelText = it->second.pixel;
  }
  const PixelEpilogueKey epilogue = MakePixelEpilogueKey(state, ps ? ps->Version() : 0);
  auto e = m.epilogues.find(epilogue);
  if (e == m.epilogues.end()) e = m.epilogues.emplace(epilogue, m.cache.TextId(PixelEpilogueGlsl(epilogue))).first;
  m.epilogueText = e->second;
#else
  (void)layout;
  if (!vs) m.vertexText = m.basicVertex;
  if (!ps) m.pixelText = m.basicPixel;
  m.epilogueText = 0;
#endif
  if (!m.vertexText || !m.pixelText) return nullptr;
  const GlLinkedProgram &program = m.cache.Get(m.vertexText, m.pixelText, m.epilogueText);
  return program.ok ? &program : nullptr;
}

void CGlDrawPrograms::Upload(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout,
                             const GlLinkedProgram &program, bool pretransformed) {
  Impl &m = *m_impl;
  auto put = [&](GlBlock block, const void *data, GLsizeiptr bytes) {
    glBindBuffer(GL_UNIFORM_BUFFER, m.blocks[block]);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, bytes, data);
  };
  if (m_vertexDirty) {
    put(kVertexConstantsBlock, state.vsConstF.data(), sizeof state.vsConstF);
    std::array<std::array<int, 4>, 2 * kConstantsI> ints{};
    for (UINT i = 0; i < kConstantsI; ++i) ints[i] = state.vsConstI[i], ints[kConstantsI + i][0] = state.vsConstB[i] ? 1 : 0;
    put(kVertexIntConstantsBlock, ints.data(), kIntBlockBytes);
    m_vertexDirty = false;
  }
  if (m_pixelDirty) {
    put(kPixelConstantsBlock, state.psConstF.data(), sizeof state.psConstF);
    std::array<std::array<int, 4>, 2 * kConstantsI> ints{};
    for (UINT i = 0; i < kConstantsI; ++i) ints[i] = state.psConstI[i], ints[kConstantsI + i][0] = state.psConstB[i] ? 1 : 0;
    put(kPixelIntConstantsBlock, ints.data(), kIntBlockBytes);
    m_pixelDirty = false;
  }
#ifdef FERNMOOR_GL_FIXED_FUNCTION
  if (program.blockBytes[kFixedFunctionBlock] > 0) {
    FillFixedFunctionBlock(state, layout, m.block);
    if (!m.blockValid || std::memcmp(&m.block, &m.uploadedBlock, sizeof m.block) != 0) {
      put(kFixedFunctionBlock, &m.block, sizeof m.block);
      m.uploadedBlock = m.block;
      m.blockValid = true;
    }
  }
#else
  (void)layout;
#endif
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  // Per-program uniforms: the half-pixel shift, clip planes in clip space, the point size.
  const D3DVIEWPORT9 &vp = state.viewport;
  const float width = static_cast<float>(std::max<DWORD>(vp.Width, 1)), height = static_cast<float>(std::max<DWORD>(vp.Height, 1));
  // Direct3D samples pixel centres at whole coordinates, GL half-way between them: move the
  // picture by half a pixel right and down.
  if (program.halfPixel >= 0) glProgramUniform2f(program.id, program.halfPixel, 1.0f / width, -1.0f / height);
  if (program.clipPlanes >= 0) {
    float planes[kGlClipPlanes][4] = {};
    const DWORD enabled = pretransformed ? 0 : state.renderStates[D3DRS_CLIPPLANEENABLE];
    float toWorld[16];
    bool invertible = true;
    if (m.vertexFixed && enabled) {
      // Fixed-function planes are in world space: carried into clip space by the inverse of
      // view times projection, transposed.
      float viewProjection[16];
      Multiply(Floats(state.transforms[D3DTS_VIEW]), Floats(state.transforms[D3DTS_PROJECTION]), viewProjection);
      invertible = Invert(viewProjection, toWorld);
    }
    for (UINT i = 0; i < kGlClipPlanes; ++i) {
      if (!((enabled >> i) & 1)) continue;
      const auto &p = state.clipPlanes[i];
      if (!m.vertexFixed) {
        std::copy(p.begin(), p.end(), planes[i]);
      } else if (invertible) {
        for (int r = 0; r < 4; ++r)
          planes[i][r] = toWorld[r * 4 + 0] * p[0] + toWorld[r * 4 + 1] * p[1] + toWorld[r * 4 + 2] * p[2] + toWorld[r * 4 + 3] * p[3];
      }
    }
    glProgramUniform4fv(program.id, program.clipPlanes, kGlClipPlanes, &planes[0][0]);
  }
  if (program.pointSize >= 0) {
    const float size = StateFloat(state.renderStates[D3DRS_POINTSIZE]);
    const float lo = StateFloat(state.renderStates[D3DRS_POINTSIZE_MIN]), hi = StateFloat(state.renderStates[D3DRS_POINTSIZE_MAX]);
    glProgramUniform1f(program.id, program.pointSize, std::max(1.0f, std::clamp(size, lo, std::max(lo, hi))));
  }
#ifndef FERNMOOR_GL_FIXED_FUNCTION
  if (m.vertexFixed || m.pixelFixed) {
    const GLuint id = program.id;
    auto loc = [id](const char *name) { return glGetUniformLocation(id, name); };
    glProgramUniform1i(id, loc("fm_basic_pretransformed"), pretransformed ? 1 : 0);
    float wvp[16], wv[16];
    Multiply(Floats(state.transforms[256]), Floats(state.transforms[D3DTS_VIEW]), wv);
    Multiply(wv, Floats(state.transforms[D3DTS_PROJECTION]), wvp);
    glProgramUniformMatrix4fv(id, loc("fm_basic_transform"), 1, GL_FALSE, wvp);
    glProgramUniform4f(id, loc("fm_basic_viewport"), static_cast<float>(vp.X), static_cast<float>(vp.Y), 1.0f / width,
                       1.0f / height);
    glProgramUniform2f(id, loc("fm_basic_depth"), vp.MinZ, vp.MaxZ != vp.MinZ ? 1.0f / (vp.MaxZ - vp.MinZ) : 0.0f);
    const auto &stage = state.stageStates[0];
    glProgramUniform1i(id, loc("fm_basic_hasTexture"), state.textures[0] ? 1 : 0);
    glProgramUniform4i(id, loc("fm_basic_ops"), static_cast<GLint>(stage[D3DTSS_COLOROP]),
                       static_cast<GLint>(stage[D3DTSS_COLORARG1]), static_cast<GLint>(stage[D3DTSS_ALPHAOP]),
                       static_cast<GLint>(stage[D3DTSS_ALPHAARG1]));
    const auto &rs = state.renderStates;
    glProgramUniform2i(id, loc("fm_basic_alphaTest"), rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(rs[D3DRS_ALPHAFUNC]) : 0,
                       static_cast<GLint>(rs[D3DRS_ALPHAREF] & 0xFF));
  }
#endif
}

}  // namespace fernmoor::d3d9
