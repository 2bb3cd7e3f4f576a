// Everything a device keeps between calls, as the back end sees it at a draw.
#pragma once

#include <array>
#include <map>

#include "Object.h"
#include "Resources.h"
#include "Shaders.h"

namespace fernmoor::d3d9 {

constexpr UINT kRenderStateCount = D3D_MAX_RENDERSTATE;
constexpr UINT kTextureStages = 8;
constexpr UINT kTextureStageStateCount = D3D_MAX_TEXTURESTAGESTATE;
constexpr UINT kPixelSamplers = 16;
constexpr UINT kSamplerSlots = kPixelSamplers + 5;  // + displacement map + 4 vertex samplers
constexpr UINT kSamplerStateCount = D3D_MAX_SAMPLERSTATE;
constexpr UINT kTransformSlots = 512;               // view, projection, textures, 256 world matrices
constexpr UINT kMaxClipPlanes = 32;
constexpr UINT kMaxStreams = 16;
constexpr UINT kVertexConstantsF = 256;
constexpr UINT kPixelConstantsF = 224;
constexpr UINT kConstantsI = 16;
constexpr UINT kConstantsB = 16;
constexpr UINT kMaxRenderTargets = 4;

// Sampler slot of a sampler number (0-15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0-3), or -1.
int SamplerSlot(DWORD sampler);

struct LightSlot {
  D3DLIGHT9 light{};
  bool enabled = false;
};

struct StreamSlot {
  Binding<CVertexBuffer9> buffer;
  UINT offset = 0;
  UINT stride = 0;
  UINT frequency = 1;
};

struct DeviceState {
  std::array<DWORD, kRenderStateCount> renderStates{};
  std::array<std::array<DWORD, kTextureStageStateCount>, kTextureStages> stageStates{};
  std::array<std::array<DWORD, kSamplerStateCount>, kSamplerSlots> samplerStates{};
  std::array<D3DMATRIX, kTransformSlots> transforms{};
  std::map<DWORD, LightSlot> lights;
  D3DMATERIAL9 material{};
  std::array<std::array<float, 4>, kMaxClipPlanes> clipPlanes{};
  D3DVIEWPORT9 viewport{};
  RECT scissor{};
  std::array<StreamSlot, kMaxStreams> streams;
  Binding<CIndexBuffer9> indices;
  Binding<CVertexDeclaration9> declaration;
  DWORD fvf = 0;
  Binding<CVertexShader9> vertexShader;
  Binding<CPixelShader9> pixelShader;
  std::array<std::array<float, 4>, kVertexConstantsF> vsConstF{};
  std::array<std::array<int, 4>, kConstantsI> vsConstI{};
  std::array<BOOL, kConstantsB> vsConstB{};
  std::array<std::array<float, 4>, kPixelConstantsF> psConstF{};
  std::array<std::array<int, 4>, kConstantsI> psConstI{};
  std::array<BOOL, kConstantsB> psConstB{};
  // Textures by sampler slot; bound through the base-texture interface.
  std::array<IDirect3DBaseTexture9 *, kSamplerSlots> textures{};
  std::array<Binding<CSurface9>, kMaxRenderTargets> renderTargets;
  Binding<CSurface9> depthStencil;
  D3DGAMMARAMP gammaRamp{};
  BOOL softwareVertexProcessing = FALSE;
};

// Transform slot of a transform type, or -1 for a type that Direct3D does not have.
int TransformSlot(D3DTRANSFORMSTATETYPE type);

}  // namespace fernmoor::d3d9
