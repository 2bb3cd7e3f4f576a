#include "GlDrawPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "GlRenderStates.h"

#include "GlFixedFunction.h"
#include "GlShaderTranslator.h"
#include "MatrixCofactors.h"

namespace fernmoor::d3d9 {

namespace {

constexpr GLsizeiptr kIntBlockBytes = 2 * kConstantsI * 16;  // ivec4 i[16]; ivec4 b[16]

// 4x4 inverse; false for a singular matrix.
bool Invert(const float m[16], float out[16]) {
  float inv[16];
  Adjugate(m, inv);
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


}  // namespace

// Uniform block values are written at fresh places of one ring buffer, never over data a queued
// draw may still read: overwriting a buffer in use makes the driver wait for the GPU.
class CUniformRing {
 public:
  static constexpr GLsizeiptr kSize = 4 << 20;
  CUniformRing() {
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    m_alignment = std::max<GLsizeiptr>(alignment, 16);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
    glBufferData(GL_UNIFORM_BUFFER, kSize, nullptr, GL_STREAM_DRAW);
  }
  ~CUniformRing() { glDeleteBuffers(1, &m_buffer); }
  CUniformRing(const CUniformRing &) = delete;
  CUniformRing &operator=(const CUniformRing &) = delete;

  // Makes room for `bytes` more without wrapping in between; true when the storage was renewed,
  // which leaves every earlier binding on undefined values (they must be put again).
  bool Reserve(GLsizeiptr bytes) {
    if (m_offset + bytes + kBlockCount * m_alignment <= kSize) return false;
    glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
    glBufferData(GL_UNIFORM_BUFFER, kSize, nullptr, GL_STREAM_DRAW);  // the old storage lives while draws read it
    m_offset = 0;
    return true;
  }

  // Copies the values in and binds them to the block's binding point.
  void Put(GLuint binding, const void *data, GLsizeiptr bytes) {
    const GLsizeiptr offset = (m_offset + m_alignment - 1) / m_alignment * m_alignment;
    glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
    if (void *target = glMapBufferRange(GL_UNIFORM_BUFFER, offset, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT)) {
      std::memcpy(target, data, static_cast<size_t>(bytes));
      glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, binding, m_buffer, offset, bytes);
    m_offset = offset + bytes;
  }

 private:
  GLuint m_buffer = 0;
  GLsizeiptr m_offset = 0, m_alignment = 256;
};

struct CGlDrawPrograms::Impl {
  CGlProgramCache cache;
  CUniformRing ring;
  UINT vertexText = 0, pixelText = 0, epilogueText = 0;
  bool vertexFixed = false;  // the vertex side is generated: clip planes are in world space
  bool points = false;       // the draw is of points: their size is clamped
  struct FixedTexts {
    UINT vertex = 0, pixel = 0;
  };
  std::unordered_map<FixedFunctionKey, FixedTexts> fixedTexts;
  std::unordered_map<PixelEpilogueKey, UINT> epilogues;
  FixedFunctionBlock block{}, uploadedBlock{};
  bool blockValid = false;
  // Translations by shader object; the tokens are kept so that an object made at the address of a
  // released one is not mistaken for it.
  struct ShaderEntry {
    std::vector<DWORD> tokens;
    CShaderTranslations translations;
    std::unordered_map<const GlslStage *, UINT> textIds;  // stages stay at their address
  };
  std::unordered_map<const void *, ShaderEntry> shaders;

  UINT ShaderText(const void *object, const std::vector<DWORD> &tokens, bool pixel,
                  const std::array<SamplerKind, 16> &kinds, const ProjectedStages &projected = {}) {
    ShaderEntry &entry = shaders[object];
    if (entry.tokens != tokens) {
      entry = ShaderEntry{};
      entry.tokens = tokens;
    }
    const GlslStage &stage = entry.translations.Get(tokens, pixel, kinds, projected);
    auto it = entry.textIds.find(&stage);
    if (it != entry.textIds.end()) return it->second;
    if (!stage.ok) std::fprintf(stderr, "fernmoor_d3d9: %s shader not translated: %s\n", pixel ? "pixel" : "vertex",
                                stage.error.c_str());
    const UINT id = stage.ok ? cache.TextId(stage.source) : 0;
    entry.textIds[&stage] = id;
    return id;
  }
};

CGlDrawPrograms::CGlDrawPrograms() : m_impl(std::make_unique<Impl>()) {}

CGlDrawPrograms::~CGlDrawPrograms() = default;

size_t CGlDrawPrograms::ProgramCount() const { return m_impl->cache.Size(); }

const GlLinkedProgram *CGlDrawPrograms::Select(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout,
                                               D3DPRIMITIVETYPE type) {
  Impl &m = *m_impl;
  const CVertexShader9 *vs = state.vertexShader.get();
  const CPixelShader9 *ps = state.pixelShader.get();
  m.vertexFixed = vs == nullptr;
  m.points = type == D3DPT_POINTLIST;
  std::array<SamplerKind, 16> kinds{};
  for (UINT s = 0; s < 16; ++s)
    if (IDirect3DBaseTexture9 *t = state.textures[s])
      kinds[s] = t->GetType() == D3DRTYPE_CUBETEXTURE ? SamplerKind::Cube
                 : t->GetType() == D3DRTYPE_VOLUMETEXTURE ? SamplerKind::Volume : SamplerKind::Texture2D;
  if (vs) m.vertexText = m.ShaderText(vs, vs->Tokens(), false, kinds);
  if (ps) {
    // D3DTTFF_PROJECTED divides by the last coordinate its count names (the fourth without a count).
    ProjectedStages projected{};
    for (UINT s = 0; s < projected.size(); ++s) {
      const DWORD flags = state.stageStates[s][D3DTSS_TEXTURETRANSFORMFLAGS];
      const DWORD count = (flags & 0xFF) ? std::min<DWORD>(flags & 0xFF, 4) : 4;
      if ((flags & D3DTTFF_PROJECTED) && count >= 2) projected[s] = static_cast<uint8_t>(count);
    }
    m.pixelText = m.ShaderText(ps, ps->Tokens(), true, kinds, projected);
  }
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
  PixelEpilogueKey epilogue = MakePixelEpilogueKey(state, ps ? ps->Version() : 0);
  if (!m.points) epilogue.pointSprite = 0;
  auto e = m.epilogues.find(epilogue);
  if (e == m.epilogues.end()) e = m.epilogues.emplace(epilogue, m.cache.TextId(PixelEpilogueGlsl(epilogue))).first;
  m.epilogueText = e->second;
  if (!m.vertexText || !m.pixelText) return nullptr;
  const GlLinkedProgram &program = m.cache.Get(m.vertexText, m.pixelText, m.epilogueText);
  return program.ok ? &program : nullptr;
}

void CGlDrawPrograms::Upload(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout,
                             const GlLinkedProgram &program, bool pretransformed) {
  Impl &m = *m_impl;
  auto put = [&](GlBlock block, const void *data, GLsizeiptr bytes) { m.ring.Put(block, data, bytes); };
  if (m.ring.Reserve(sizeof state.vsConstF + sizeof state.psConstF + 2 * kIntBlockBytes + sizeof m.block)) {
    m_vertexDirty = m_pixelDirty = true;
    m.blockValid = false;
  }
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
  if (program.blockBytes[kFixedFunctionBlock] > 0) {
    FillFixedFunctionBlock(state, layout, m.block);
    if (!m.blockValid || std::memcmp(&m.block, &m.uploadedBlock, sizeof m.block) != 0) {
      put(kFixedFunctionBlock, &m.block, sizeof m.block);
      m.uploadedBlock = m.block;
      m.blockValid = true;
    }
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  // Per-program uniforms: the half-pixel shift, clip planes in clip space, the point size.
  const D3DVIEWPORT9 &vp = state.viewport;
  const float width = static_cast<float>(std::max<DWORD>(vp.Width, 1)), height = static_cast<float>(std::max<DWORD>(vp.Height, 1));
  // Direct3D samples pixel centres at whole coordinates, GL half-way between them: move the
  // picture by half a pixel right and down. Down a 1/256 pixel less: with the top-left origin GL
  // leaves out centres on a top edge, Direct3D takes them (and leaves out those on a bottom edge).
  GlLinkedProgram::PlainUniforms &last = program.lastSet;
  const bool all = !program.lastSetValid;
  program.lastSetValid = true;
  const std::array<float, 2> half = {1.0f / width, -(1.0f - 1.0f / 128) / height};
  if (program.halfPixel >= 0 && (all || half != last.halfPixel)) {
    glProgramUniform2f(program.id, program.halfPixel, half[0], half[1]);
    last.halfPixel = half;
  }
  if (program.clipPlanes >= 0) {
    std::array<float, 4 * kGlClipPlanes> planes{};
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
      float *plane = &planes[4 * i];
      if (!m.vertexFixed) {
        std::copy(p.begin(), p.end(), plane);
      } else if (invertible) {
        for (int r = 0; r < 4; ++r)
          plane[r] = toWorld[r * 4 + 0] * p[0] + toWorld[r * 4 + 1] * p[1] + toWorld[r * 4 + 2] * p[2] + toWorld[r * 4 + 3] * p[3];
      }
    }
    if (all || planes != last.clipPlanes) {
      glProgramUniform4fv(program.id, program.clipPlanes, kGlClipPlanes, planes.data());
      last.clipPlanes = planes;
    }
  }
  // The size as the state gives it; the vertex epilogue clamps it (and a shader's) for points.
  if (program.pointSize >= 0) {
    const float pointSize = StateFloat(state.renderStates[D3DRS_POINTSIZE]);
    if (all || pointSize != last.pointSize) {
      glProgramUniform1f(program.id, program.pointSize, pointSize);
      last.pointSize = pointSize;
    }
  }
  if (program.pointRange >= 0) {
    const std::array<float, 3> range = {StateFloat(state.renderStates[D3DRS_POINTSIZE_MIN]),
                                        StateFloat(state.renderStates[D3DRS_POINTSIZE_MAX]), m.points ? 1.0f : 0.0f};
    if (all || range != last.pointRange) {
      glProgramUniform3f(program.id, program.pointRange, range[0], range[1], range[2]);
      last.pointRange = range;
    }
  }
}

}  // namespace fernmoor::d3d9
