// The fixed-function pipeline as GLSL: a small key of every state that changes the generated text,
// the vertex and pixel programs for a key, the pixel epilogue (fog blend and alpha test) that every
// pixel program ends with, and the uniform block the programs read their values from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceState.h"

namespace fernmoor::d3d9 {

constexpr UINT kFixedFunctionLights = 8;     // lights the programs handle (the first enabled ones by index)
constexpr UINT kFixedFunctionBlendMatrices = 4;

// Kinds of the texture bound to a stage, as the sampler's GLSL type needs it.
enum : uint8_t { kTextureNone = 0, kTexture2D = 1, kTextureCube = 2, kTextureVolume = 3 };
// Where a material colour comes from once COLORVERTEX and the vertex's own colours are taken into account.
enum : uint8_t { kFromMaterial = 0, kFromColor1 = 1, kFromColor2 = 2 };
// How the vertex side gets its fog factor.
enum : uint8_t {
  kVertexFogNone = 0,
  kVertexFogSpecularAlpha = 1,  // fog on, both modes NONE (or pre-transformed): the specular alpha is the factor
  kVertexFogExp = 2,
  kVertexFogExp2 = 3,
  kVertexFogLinear = 4,
};
constexpr uint8_t kNoTexCoordOutput = 0xFF;

// One texture coordinate output of the vertex side (fm_v_TEXCOORD<stage>).
struct FixedFunctionTexCoordOut {
  uint8_t index = kNoTexCoordOutput;  // input set (fm_a_TEXCOORD<index>); kNoTexCoordOutput: not written
  uint8_t generate = 0;               // D3DTSS_TCI_* >> 16
  uint8_t inputSize = 0;              // components of the input set (0: the layout has none, read as (0,0,0,1))
  uint8_t count = 0;                  // D3DTTFF_COUNTn: the texture matrix applies and n components are kept
  bool operator==(const FixedFunctionTexCoordOut &) const = default;
};

struct FixedFunctionVertexKey {
  uint8_t used = 0;  // 0: a vertex shader is bound, nothing below matters
  uint8_t pretransformed = 0;
  uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, hasPointSize = 0;
  uint8_t blendWeights = 0;  // D3DRS_VERTEXBLEND 1-3 (matrices = weights + 1); 0: world matrix 0 alone
  uint8_t lighting = 0, specular = 0, localViewer = 0, normalize = 0;
  uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
  uint8_t fog = kVertexFogNone, rangeFog = 0;
  uint8_t pointScale = 0;
  uint8_t flatShade = 0;
  uint8_t wholeCoordinates = 0;  // a pixel shader reads the coordinates: COUNTn does not cut them
  std::array<uint8_t, kFixedFunctionLights> lightTypes{};  // D3DLIGHT_*; 0 from the first missing one on
  std::array<FixedFunctionTexCoordOut, kTextureStages> texCoords{};
  bool operator==(const FixedFunctionVertexKey &) const = default;
  size_t Hash() const;
};

struct FixedFunctionStageKey {
  uint8_t colorOp = 0, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;  // args: D3DTA_* with modifiers
  uint8_t alphaOp = 0, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;  // arguments an op does not read are 0
  uint8_t resultTemp = 0;
  uint8_t texture = kTextureNone;
  uint8_t projectBy = 0;  // projected: divide by component projectBy - 1 (2-4); 0: not projected
  uint8_t reserved = 0;
  bool operator==(const FixedFunctionStageKey &) const = default;
};

struct FixedFunctionPixelKey {
  uint8_t used = 0;        // 0: a pixel shader is bound, nothing below matters
  uint8_t stageCount = 0;  // stages before the first whose colour op is DISABLE
  uint8_t specular = 0;    // D3DRS_SPECULARENABLE: the specular colour is added at the end
  uint8_t flatShade = 0;
  // Point sprites replace every stage's coordinates; the draw path clears it for anything but points.
  uint8_t pointSprite = 0;
  uint8_t reserved[3] = {};
  std::array<FixedFunctionStageKey, kTextureStages> stages{};
  bool operator==(const FixedFunctionPixelKey &) const = default;
  size_t Hash() const;
};

// Everything that changes the generated text. Made at every draw: no allocation, a few hundred bytes.
struct FixedFunctionKey {
  FixedFunctionVertexKey vertex;
  FixedFunctionPixelKey pixel;
  bool operator==(const FixedFunctionKey &) const = default;
  size_t Hash() const;
};

FixedFunctionKey MakeFixedFunctionKey(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout);
// #version 330 core; writes gl_Position in Direct3D's clip space, fm_v_COLOR0/1, fm_v_TEXCOORDn, fm_v_FOG0.
std::string FixedFunctionVertexGlsl(const FixedFunctionKey &key);
// #version 330 core; reads fm_v_COLOR0/1 and fm_v_TEXCOORDn, samples fm_sN, writes fm_o_COLOR0.
std::string FixedFunctionPixelGlsl(const FixedFunctionKey &key);

struct PixelEpilogueKey {
  uint8_t fog = 0;        // 0 none, 1 the vertex side's factor (fm_v_FOG0), 2 table fog from the pixel's depth
  uint8_t tableMode = 0;  // D3DFOG_EXP / EXP2 / LINEAR for table fog
  uint8_t tableW = 0;     // table fog from eye distance (w) rather than z: the projection is a perspective one
  uint8_t alphaFunc = 0;  // D3DCMP_* of an enabled alpha test; 0: no test (off or ALWAYS)
  uint8_t pointSprite = 0;  // sprites drawn with a pixel shader: defines the sprite's coordinates
  uint8_t reserved[3] = {};
  bool operator==(const PixelEpilogueKey &) const = default;
  size_t Hash() const;
};

PixelEpilogueKey MakePixelEpilogueKey(const DeviceState &state, DWORD pixelShaderVersion /* 0 = fixed function */);
// Defines void fm_PixelEpilogue(), which blends fog into fm_o_COLOR0 and runs the alpha test on it.
// Appended to the pixel source; declares the fixed-function block itself only if the source did not.
std::string PixelEpilogueGlsl(const PixelEpilogueKey &key);

// The std140 mirror of uniform block fm_FixedFunction (binding point 2), instance fm_ff in GLSL.
// Matrices are Direct3D's rows as they are (GLSL reads them row_major, row vector times matrix).
struct FixedFunctionBlock {
  float worldView[kFixedFunctionBlendMatrices][16];     // world matrix i times view
  float normalMatrix[kFixedFunctionBlendMatrices][16];  // inverse transpose of each, for normals
  float projection[16];
  float textureMatrix[kTextureStages][16];
  float lightDiffuse[kFixedFunctionLights][4];
  float lightSpecular[kFixedFunctionLights][4];
  float lightAmbient[kFixedFunctionLights][4];
  float lightPosition[kFixedFunctionLights][4];     // camera space; w = range
  float lightDirection[kFixedFunctionLights][4];    // camera space, unit length, towards where it shines
  float lightAttenuation[kFixedFunctionLights][4];  // attenuation 0, 1, 2
  float lightSpot[kFixedFunctionLights][4];         // cos(theta/2), cos(phi/2), 1/(cos(theta/2)-cos(phi/2)), falloff
  float materialDiffuse[4], materialAmbient[4], materialSpecular[4], materialEmissive[4];
  float materialPower[4];
  float globalAmbient[4];
  float fogColor[4];
  float fogParams[4];  // start, end, density, 1/(end-start) (0 when start = end)
  float textureFactor[4];
  float stageConstant[kTextureStages][4];
  float bumpMatrix[kTextureStages][4];     // BUMPENVMAT00, 01, 10, 11
  float bumpLuminance[kTextureStages][4];  // BUMPENVLSCALE, BUMPENVLOFFSET
  float alphaRef[4];                       // ALPHAREF in 0-255
  float viewport[4];                       // X, Y, 1/Width, 1/Height
  float viewportZ[4];                      // MinZ, 1/(MaxZ-MinZ) (0 when they are equal)
  float pointSize[4];                      // POINTSIZE, POINTSIZE_MIN, POINTSIZE_MAX, viewport height
  float pointScale[4];                     // POINTSCALE_A, B, C
};

void FillFixedFunctionBlock(const DeviceState &state, const std::vector<D3DVERTEXELEMENT9> &layout,
                            FixedFunctionBlock &block);
// The block's GLSL declaration (guarded, so that a pixel source and its epilogue can both carry it).
const char *FixedFunctionBlockGlsl();

}  // namespace fernmoor::d3d9

template <>
struct std::hash<fernmoor::d3d9::FixedFunctionKey> {
  size_t operator()(const fernmoor::d3d9::FixedFunctionKey &key) const { return key.Hash(); }
};
template <>
struct std::hash<fernmoor::d3d9::PixelEpilogueKey> {
  size_t operator()(const fernmoor::d3d9::PixelEpilogueKey &key) const { return key.Hash(); }
};
