// Direct3D render and sampler states as GL state: the value mappings and their application.
#pragma once

#include <epoxy/gl.h>

#include <array>

#include "DeviceState.h"
#include "GlProgram.h"

namespace fernmoor::d3d9 {

GLenum GlBlendFactor(DWORD blend);
GLenum GlBlendOp(DWORD op);
GLenum GlCompareFunc(DWORD func);
GLenum GlStencilOp(DWORD op);
GLint GlAddressMode(DWORD address);
// The minifying filter of a D3DSAMP_MINFILTER / D3DSAMP_MIPFILTER pair.
GLint GlMinFilter(DWORD minFilter, DWORD mipFilter);
GLint GlMagFilter(DWORD magFilter);
GLenum GlPrimitive(D3DPRIMITIVETYPE type);
// Vertices (or indices) a draw of `primitives` primitives reads.
UINT GlVertexCount(D3DPRIMITIVETYPE type, UINT primitives);
// A state that holds a float in its DWORD.
float StateFloat(DWORD value);

// What the framebuffer of a draw has, which decides whether depth and stencil states apply.
struct GlTargetInfo {
  bool depth = false;
  bool stencil = false;
  UINT colorTargets = 1;
  DWORD withoutAlpha = 0;  // bit i: target i's format has no alpha (Direct3D reads 1 there)
};

// Sets every fixed GL state that a draw depends on from the device's render states. Only calls GL
// for values that differ from the last ones applied through the same object.
class CGlRenderStates {
 public:
  void Apply(const DeviceState &state, const GlTargetInfo &target, bool pretransformed);
  // Forgets what was applied (after other code changed GL state behind its back).
  void Invalidate() { m_valid = false; }

 private:
  struct Applied {
    bool scissor;
    std::array<LONG, 4> scissorRect;
    bool blend;
    GLenum src, dst, srcAlpha, dstAlpha, op, opAlpha;
    DWORD blendFactor;
    bool depthTest;
    GLenum depthFunc;
    bool depthWrite;
    float bias, slopeBias;
    bool stencil;
    std::array<GLenum, 2> stencilFunc, stencilFail, stencilZFail, stencilPass;
    GLint stencilRef;
    GLuint stencilMask, stencilWriteMask;
    DWORD cull;
    std::array<DWORD, kMaxRenderTargets> colorMask;
    GLenum fill;
    DWORD clipPlanes;
    bool operator==(const Applied &) const = default;
  };
  Applied m_last{};
  bool m_valid = false;
};

// The GL sampler object of one Direct3D sampler, updated only when its states change.
class CGlSampler {
 public:
  void Create();
  void Destroy();
  GLuint Id() const { return m_id; }
  // `levels` is the bound texture's level count, `lod` its SetLOD value.
  void Apply(const std::array<DWORD, kSamplerStateCount> &states, DWORD lod);

 private:
  GLuint m_id = 0;
  std::array<DWORD, kSamplerStateCount> m_last{};
  DWORD m_lastLod = 0;
  bool m_valid = false;
};

}  // namespace fernmoor::d3d9
