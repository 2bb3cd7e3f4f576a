// The per-object values that techniques name by fixed words, and the process-wide normalization cube map.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <dxerr.h>

#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/MaterialEffect.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Assert.h"
#include "Engine/Utils/Log.h"

namespace {

// The order of the light words carries meaning. StoreLightArray indexes lightArrays with code -
// SemLightPosition, and StoreLightSingle treats codes up to SemLightMaterialSpecular as values of
// a device light and the later ones as values of a scene light. A new per-object word belongs
// before SemLightPosition and needs its own case in StoreSemantic, or it falls through to the
// light handling.
enum SemanticCode : int {
  SemWorldViewProjection,
  SemViewProjection,
  SemWorldView,
  SemWorld,
  SemInverseWorld,
  SemInverseTransposeWorld,
  SemInverseTransposeWorldView,
  SemInverseTransposeView,
  SemProjection,
  SemView,
  SemEyePosition,
  SemTextureFactor,
  SemNormalizationCubeMap,
  SemMaterialDiffuse,
  SemEnvironmentType,
  SemSpecularType,
  SemFogColor,
  SemFogDensity,
  SemFogLinearParameters,
  SemFogParams,
  SemAmbient,
  SemAmbientColor,
  SemTime,
  SemDepthBias,
  SemClipPlane,
  // The per-light words, in the order of the light arrays.
  SemLightPosition,
  SemLightRangeValues,
  SemLightMaterialAmbient,
  SemLightMaterialDiffuse,
  SemLightMaterialSpecular,
  SemLightRange,
  SemLightDirection,
  SemShaderLightParameters,
};
static_assert(SemShaderLightParameters - SemLightPosition + 1 == MaterialEffect::LightArrayCount,
              "one light array per per-light word");

// Built once, on the first call. The keys must match the variable names in the effect files
// exactly, including case.
const std::map<std::string, int> &SemanticWords() {
  static const std::map<std::string, int> words = {
      {"WorldViewProjectionMatrix", SemWorldViewProjection},
      {"ViewProjectionMatrix", SemViewProjection},
      {"WorldViewMatrix", SemWorldView},
      {"WorldMatrix", SemWorld},
      {"InverseWorldMatrix", SemInverseWorld},
      {"InverseTransposeWorldMatrix", SemInverseTransposeWorld},
      {"InverseTransposeWorldViewMatrix", SemInverseTransposeWorldView},
      {"InverseTransposeViewMatrix", SemInverseTransposeView},
      {"ProjectionMatrix", SemProjection},
      {"ViewMatrix", SemView},
      {"EyePosition", SemEyePosition},
      {"TextureFactor", SemTextureFactor},
      {"NormalizationCubeMap", SemNormalizationCubeMap},
      {"MaterialDiffuse", SemMaterialDiffuse},
      {"EnvironmentType", SemEnvironmentType},
      {"SpecularType", SemSpecularType},
      {"FogColor", SemFogColor},
      {"FogDensity", SemFogDensity},
      {"FogLinearParameters", SemFogLinearParameters},
      {"FogParams", SemFogParams},
      {"Ambient", SemAmbient},
      {"AmbientColor", SemAmbientColor},
      {"Time", SemTime},
      {"DepthBias", SemDepthBias},
      {"ClipPlane", SemClipPlane},
      {"LightPosition", SemLightPosition},
      {"LightRangeValues", SemLightRangeValues},
      {"LightMaterialAmbient", SemLightMaterialAmbient},
      {"LightMaterialDiffuse", SemLightMaterialDiffuse},
      {"LightMaterialSpecular", SemLightMaterialSpecular},
      {"LightRange", SemLightRange},
      {"LightDirection", SemLightDirection},
      {"ShaderLightParameters", SemShaderLightParameters},
  };
  return words;
}

// The device matrices follow the row-vector convention (world * view * projection), so they are
// transposed for shaders that take each register as a column to dot with.
D3DXMATRIX Transposed(const D3DXMATRIX &m) {
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  return t;
}

D3DXMATRIX Inverse(const D3DXMATRIX &m) {
  D3DXMATRIX inverse;
  // A singular matrix, such as a world matrix with a zero scale, has no inverse; the identity
  // keeps undefined values out of the shader.
  if (!D3DXMatrixInverse(&inverse, nullptr, &m)) D3DXMatrixIdentity(&inverse);
  return inverse;
}

// Render states that hold a float in their 32 bits.
float StateFloat(const CRenderDevice &rd, D3DRENDERSTATETYPE state) {
  float value;
  // Copies the bits rather than converting the number: a stored 0x3F800000 must read as 1.0, not
  // as 1065353216.
  std::memcpy(&value, &rd.m_RenderStates[state], sizeof value);
  return value;
}

// Unpacks ARGB into RGBA order with each channel in 0 to 1: 0xFF804000 becomes about (0.502,
// 0.251, 0, 1).
D3DXVECTOR4 ColourVector(DWORD colour) {
  return D3DXVECTOR4(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
}

D3DXVECTOR4 Vector(const D3DVECTOR &v, float w) { return D3DXVECTOR4(v.x, v.y, v.z, w); }

D3DXVECTOR4 Product(const D3DCOLORVALUE &a, const D3DCOLORVALUE &b) {
  return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

D3DXVECTOR4 RangeValues(const D3DLIGHT9 &l) {
  return D3DXVECTOR4(l.Attenuation0, l.Attenuation1, l.Attenuation2, 0.04f / l.Attenuation1);
}

// Both ranges must be non-zero, as each is a divisor. With a = 100 and b = 50 the ratio is 1.5 and
// the result is (-0.02, -0.01, 1.5, 0.667).
D3DXVECTOR4 ShaderLightParameters(const Light &light) {
  float a = light.m_ShaderRangeA, b = light.m_RecordRange;
  float ratio = b / a + 1.0f;
  return D3DXVECTOR4(-1.0f / b, -1.0f / a, ratio, 1.0f / ratio);
}

// Filler for array entries that have no light: a position so remote, or attenuation so large, that
// the entry should contribute nothing. Colour and direction entries use kZero instead.
const D3DXVECTOR4 kFarAway(FLT_MAX, FLT_MAX, FLT_MAX, 0);
const D3DXVECTOR4 kZero(0, 0, 0, 0);

// The process-wide normalization cube map and whether making it failed.
IDirect3DCubeTexture9 *g_NormalizationCubeMap = nullptr;
// Remembered so that a failed creation is not tried again, and logged again, on every later
// request.
bool g_NormalizationCubeMapFailed = false;

// Maps a component from -1..1 to 0..255 with rounding, clamping what lies outside: -1 gives 0, 0
// gives 128 and 1 gives 255.
BYTE DirectionByte(float n) {
  float t = (n + 1.0f) / 2.0f;
  if (t >= 1.0f) return 255;
  if (t > 0.0f) return BYTE(std::floor(t * 255.0f + 0.5f));
  return 0;
}

// Face directions of texel (u, v) in Direct3D face order.
D3DXVECTOR3 FaceDirection(int face, float u, float v) {
  // The directions are not unit length; a face corner has length sqrt(3), so the caller
  // normalizes. One component is always 1 or -1, which also keeps that length from being zero.
  switch (face) {
    case 0: return D3DXVECTOR3(1, -v, -u);
    case 1: return D3DXVECTOR3(-1, -v, u);
    case 2: return D3DXVECTOR3(u, 1, v);
    case 3: return D3DXVECTOR3(u, -1, -v);
    case 4: return D3DXVECTOR3(u, -v, 1);
    default: return D3DXVECTOR3(-u, -v, -1);
  }
}

// Writes each texel's normalized direction as a colour, so that a shader can normalize a vector by
// looking it up. The edge must match the size passed to CreateCubeTexture, or the loops would
// cover the wrong area. Returns false at the first face that cannot be locked; the faces before it
// are already unlocked by then.
bool FillNormalizationCubeMap(IDirect3DCubeTexture9 *cube) {
  constexpr int edge = 256;
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked{};
    HRESULT hr = cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0);
    if (FAILED(hr)) {
      CLog::Print("Failed to lock normalization cube map face %d: %s\n", face, DXGetErrorString(hr));
      return false;
    }
    for (int r = 0; r < edge; ++r) {
      // Rows are stepped in bytes by the reported pitch, which may be larger than 256 * 4.
      DWORD *row = reinterpret_cast<DWORD *>(static_cast<BYTE *>(locked.pBits) + std::size_t(r) * locked.Pitch);
      for (int c = 0; c < edge; ++c) {
        // Column 0 maps to -1, column 128 to 0 and column 255 to about 0.992; rows do the same.
        D3DXVECTOR3 d = FaceDirection(face, float(c) / 128.0f - 1.0f, float(r) / 128.0f - 1.0f);
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d /= length;
        // x goes to red, y to green and z to blue, as X8R8G8B8 lays them out. The middle texel of
        // face 4 points along (0, 0, 1) and is stored as 0x008080FF.
        row[c] = (DWORD(DirectionByte(d.x)) << 16) | (DWORD(DirectionByte(d.y)) << 8) | DWORD(DirectionByte(d.z));
      }
    }
    cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
  }
  return true;
}

// Lights of the scene's list and the list's size; none without a light list.
const std::vector<Light *> *SceneLights(const CRenderDevice &rd) {
  return rd.m_LightManager ? &rd.m_LightManager->m_Lights : nullptr;
}

// The scene light in a device slot: the lights the last apply put on the device are in slot order.
const Light *LightOfSlot(const CRenderDevice &rd, int slot) {
  // The fallback to the whole scene list applies only while no lights have been applied. Once
  // there are some, a slot past their end gives null rather than an unrelated light.
  if (!rd.m_LightManager || slot < 0) return nullptr;
  const std::vector<Light *> &applied = rd.m_LightManager->m_AppliedLights;
  if (!applied.empty()) return std::size_t(slot) < applied.size() ? applied[std::size_t(slot)] : nullptr;
  const std::vector<Light *> &all = rd.m_LightManager->m_Lights;
  return std::size_t(slot) < all.size() ? all[std::size_t(slot)] : nullptr;
}

}  // namespace

// Creates the cube map on first use and returns the same one to every caller afterwards, or null
// after a failure. Callers borrow the pointer and must not release it. A null device does not
// count as a failure, so a later call with a device can still succeed.
IDirect3DCubeTexture9 *MaterialEffect::GetNormalizationCubeMap(IDirect3DDevice9 *device) {
  if (g_NormalizationCubeMap || g_NormalizationCubeMapFailed || !device) return g_NormalizationCubeMap;
  IDirect3DCubeTexture9 *cube = nullptr;
  // The managed pool lets the texture survive a device reset, so the contents need to be filled in
  // only once.
  HRESULT hr = device->CreateCubeTexture(256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr);
  if (FAILED(hr) || !cube) {
    CLog::Print("Failed to create normalization cube map: %s\n", DXGetErrorString(hr));
    g_NormalizationCubeMapFailed = true;
    return nullptr;
  }
  CRenderDevice *rd = CRenderDevice::Instance();
  // The size is taken while the texture exists and kept, because the failure path below must
  // subtract the same amount after Release.
  int32_t size = int32_t(CRenderDevice::GetCubeTextureMemorySize(cube));
  rd->m_TotalMemory += size;
  rd->m_CreatedTextureMemory += size;
  if (!FillNormalizationCubeMap(cube)) {
    g_NormalizationCubeMapFailed = true;
    cube->Release();
    rd->m_TotalMemory -= size;
    rd->m_CreatedTextureMemory -= size;
    return nullptr;
  }
  // Published only after every face has been filled, so no caller gets a half-written map.
  g_NormalizationCubeMap = cube;
  return cube;
}

// Records each known word that the technique uses, together with its code, so that UpdateSemantics
// need not look up names for every object. It appends to semanticBindings, which lets the words of
// more than one technique be held at once.
void MaterialEffect::BindSemantics(Technique &bound) {
  semanticCodes = SemanticWords();
  for (const auto &[word, code] : semanticCodes)
    if (bound.IsVariableUsed(word)) semanticBindings.push_back({bound.GetVariable(word), code});
}

// Run this after the transforms, render states and material for the object are set, since the
// values are read at this moment. The light argument is a device slot and matters only to single
// variables of the scene-light words.
void MaterialEffect::UpdateSemantics(int light) {
  for (SemanticBinding &binding : semanticBindings) StoreSemantic(*binding.variable, binding.code, light);
}

// Words that do not depend on a light are computed in their own case; the rest go to the light
// functions. Some cases leave the variable unchanged when their source is missing.
void MaterialEffect::StoreSemantic(EffectVariable &variable, int code, int light) {
  CRenderDevice &rd = renderDevice ? *renderDevice : *CRenderDevice::Instance();
  const D3DXMATRIX &world = rd.m_World, &view = rd.m_View, &projection = rd.m_Projection;
  switch (code) {
    case SemWorldViewProjection: variable.SetMatrix(Transposed(world * view * projection)); return;
    case SemViewProjection: variable.SetMatrix(Transposed(view * projection)); return;
    case SemWorldView: variable.SetMatrix(Transposed(world * view)); return;
    case SemWorld: variable.SetMatrix(Transposed(world)); return;
    case SemInverseWorld: variable.SetMatrix(Transposed(Inverse(world))); return;
    // The inverse transpose would be transposed once more for upload, and the two cancel out, so
    // the plain inverse is what gets stored. The next two cases rely on the same shortcut.
    case SemInverseTransposeWorld: variable.SetMatrix(Inverse(world)); return;
    case SemInverseTransposeWorldView: variable.SetMatrix(Inverse(world * view)); return;
    case SemInverseTransposeView: variable.SetMatrix(Inverse(view)); return;
    case SemProjection: variable.SetMatrix(Transposed(projection)); return;
    case SemView: variable.SetMatrix(Transposed(view)); return;
    case SemEyePosition: {
      const CameraFrame &camera = CRenderDevice::Instance()->m_Camera;
      // Until a camera has been applied the eye position is reported as the zero vector.
      variable.SetFloat4(camera.applied ? D3DXVECTOR4(camera.eye.x, camera.eye.y, camera.eye.z, 0) : kZero);
      return;
    }
    case SemTextureFactor: {
      // The first loaded row wins, diffuse before projection. The alpha diffuse map is the
      // fallback and is used without checking that it is loaded.
      const DiffuseMap &source = IsLoaded(RowDiffuse)      ? diffuseMap
                                 : IsLoaded(RowProjection) ? static_cast<const DiffuseMap &>(projectionMap)
                                                           : static_cast<const DiffuseMap &>(diffuseAlphaMap);
      // Only the alpha byte is filled: an alpha of 128 gives 0x80000000, with the colour bits
      // zero.
      variable.SetDword(DWORD(source.GetAlpha()) << 24);
      return;
    }
    case SemNormalizationCubeMap: {
      IDirect3DCubeTexture9 *cube = GetNormalizationCubeMap(device ? device : rd.m_Device);
      // If the map could not be made, the variable keeps its earlier texture.
      if (cube) variable.SetTexture(cube);
      return;
    }
    case SemMaterialDiffuse: {
      D3DMATERIAL9 material{};
      if (rd.m_Device) rd.m_Device->GetMaterial(&material);
      const D3DCOLORVALUE &d = material.Diffuse;
      variable.SetFloat4(D3DXVECTOR4(d.r, d.g, d.b, d.a));
      return;
    }
    case SemEnvironmentType: variable.SetDword(environmentMap.m_CubeTexture ? 3 : 2); return;
    case SemSpecularType: variable.SetDword(specularMap.m_CubeTexture ? 3 : 2); return;
    case SemFogColor: variable.SetFloat4(ColourVector(rd.m_RenderStates[D3DRS_FOGCOLOR])); return;
    case SemFogDensity: {
      float density = StateFloat(rd, D3DRS_FOGDENSITY);
      variable.SetFloat4(D3DXVECTOR4(density, density, density, density));
      return;
    }
    case SemFogLinearParameters: {
      float start = StateFloat(rd, D3DRS_FOGSTART), end = StateFloat(rd, D3DRS_FOGEND);
      // Precomputes the division so that a shader can get linear fog as (end - distance) * x. With
      // start 10 and end 60, x is 0.02, and a distance of 35 gives (60 - 35) * 0.02 = 0.5.
      variable.SetFloat4(D3DXVECTOR4(1.0f / (end - start), end, 0, 0));
      return;
    }
    case SemFogParams: {
      float start = StateFloat(rd, D3DRS_FOGSTART), end = StateFloat(rd, D3DRS_FOGEND);
      // Packs the vertex fog mode, the density and the linear pair from above into one register.
      variable.SetFloat4(D3DXVECTOR4(float(rd.m_RenderStates[D3DRS_FOGVERTEXMODE]), StateFloat(rd, D3DRS_FOGDENSITY),
                                     1.0f / (end - start), end));
      return;
    }
    case SemAmbient: variable.SetDword(rd.m_RenderStates[D3DRS_AMBIENT]); return;
    case SemAmbientColor: variable.SetFloat4(ColourVector(rd.m_RenderStates[D3DRS_AMBIENT])); return;
    case SemTime: {
      float time = float(timer.GetTime());
      variable.SetFloat4(D3DXVECTOR4(time, time, time, time));
      return;
    }
    case SemDepthBias: variable.SetFloat4(D3DXVECTOR4(StateFloat(rd, D3DRS_DEPTHBIAS), 0, 0, 0)); return;
    case SemClipPlane: {
      // With clip plane 0 disabled, this plane evaluates to 1 for any point with w = 1, so a
      // shader that clips on negative values keeps everything. Bit 0 of the render state enables
      // plane 0, and GetClipPlane overwrites all four components.
      D3DXVECTOR4 plane(0, 0, 0, 1);
      if ((rd.m_RenderStates[D3DRS_CLIPPLANEENABLE] & 1) && rd.m_Device) rd.m_Device->GetClipPlane(0, &plane.x);
      variable.SetFloat4(plane);
      return;
    }
    default:
      // An effect may declare the same light word as an array or as a single vector, so the
      // variable's kind decides, not the code.
      if (variable.kind == VK_FLOAT4_ARRAY)
        StoreLightArray(variable, code);
      else
        StoreLightSingle(variable, code, light);
      return;
  }
}

// Fills an array from the scene's whole light list, not from the device slots. Without a light
// manager the variable keeps its old contents, while an empty list still writes filler for the
// words that are padded.
void MaterialEffect::StoreLightArray(EffectVariable &variable, int code) {
  CRenderDevice &rd = renderDevice ? *renderDevice : *CRenderDevice::Instance();
  const std::vector<Light *> *lights = SceneLights(rd);
  if (!lights) return;
  D3DMATERIAL9 m{};
  if (rd.m_Device) rd.m_Device->GetMaterial(&m);
  const std::size_t count = lights->size();
  // Loops that run to capacity pad the unused tail so that no entry from an earlier object
  // remains: 3 lights in an array of 8 leave 5 filler entries. Lights beyond the capacity are
  // dropped by these loops.
  const std::size_t capacity = std::size_t(variable.arrayCapacity);
  // Every other code has its own case in StoreSemantic.
  FM_ASSERT(code >= SemLightPosition && code <= SemShaderLightParameters);
  // The vectors are members, so clear() lets their storage be reused on the next object.
  std::vector<D3DXVECTOR4> &values = lightArrays[code - SemLightPosition];
  values.clear();
  // Does no bounds check; each use must first establish that i < count.
  auto lightOf = [&](std::size_t i) -> const Light & { return *(*lights)[i]; };
  switch (code) {
    case SemLightPosition:
      for (std::size_t i = 0; i < capacity; ++i) {
        if (i >= count) {
          values.push_back(kFarAway);
          continue;
        }
        // GetPosition is not const, hence the cast. It can return null, and such a light is then
        // treated as far away.
        const D3DXVECTOR3 *p = const_cast<Light &>(lightOf(i)).GetPosition();
        values.push_back(p ? D3DXVECTOR4(p->x, p->y, p->z, 1) : kFarAway);
      }
      break;
    case SemLightRangeValues:
      for (std::size_t i = 0; i < capacity; ++i) values.push_back(i < count ? RangeValues(lightOf(i).m_Light) : kFarAway);
      break;
    case SemLightMaterialAmbient: {
      // The global ambient is added to each light's own before the material scales the sum: (0.2 +
      // 0.1) * 0.5 = 0.15.
      D3DXVECTOR4 ambient = ColourVector(rd.m_RenderStates[D3DRS_AMBIENT]);
      for (std::size_t i = 0; i < count; ++i) {
        const D3DCOLORVALUE &l = lightOf(i).m_Light.Ambient;
        values.push_back(D3DXVECTOR4((ambient.x + l.r) * m.Ambient.r, (ambient.y + l.g) * m.Ambient.g,
                                     (ambient.z + l.b) * m.Ambient.b, 0));
      }
      break;
    }
    case SemLightMaterialDiffuse:
      for (std::size_t i = 0; i < capacity; ++i) {
        if (i >= count) {
          values.push_back(kZero);
          continue;
        }
        D3DXVECTOR4 p = Product(m.Diffuse, lightOf(i).m_Light.Diffuse);
        // Replaces the product of the alphas, so material transparency does not reach the shader
        // through this word.
        p.w = 1;
        values.push_back(p);
      }
      break;
    case SemLightMaterialSpecular:
      for (std::size_t i = 0; i < capacity; ++i)
        values.push_back(i < count ? Product(m.Specular, lightOf(i).m_Light.Specular) : kZero);
      break;
    case SemLightRange:
      for (std::size_t i = 0; i < capacity; ++i) {
        float b = i < count ? lightOf(i).m_RecordRange : 0.0f;
        values.push_back(i < count ? D3DXVECTOR4(b, b, b, 0) : kZero);
      }
      break;
    case SemLightDirection:
      for (std::size_t i = 0; i < capacity; ++i)
        values.push_back(i < count ? Vector(lightOf(i).m_Light.Direction, 0) : kZero);
      break;
    case SemShaderLightParameters:
      // Adds no filler: it stops at whichever is smaller, the number of lights or the capacity.
      for (std::size_t i = 0; i < std::min(capacity, count); ++i) values.push_back(ShaderLightParameters(lightOf(i)));
      break;
    default:
      return;
  }
  variable.SetFloat4Array(values.data(), values.size());
}

// Serves a variable that holds one light, from two different sources. Position, range values and
// the material colours come from the first enabled device slot and ignore the light argument.
// Range, direction and shader parameters come from the scene light behind that argument, because
// they need fields that D3DLIGHT9 lacks or use the scene's own copy.
void MaterialEffect::StoreLightSingle(EffectVariable &variable, int code, int light) {
  CRenderDevice &rd = renderDevice ? *renderDevice : *CRenderDevice::Instance();
  if (code <= SemLightMaterialSpecular) {
    // A multi-light technique gets these per light pass.
    if (multiLight) return;
    const D3DLIGHT9 *first = nullptr;
    for (const CRenderDevice::LightSlot &slot : rd.m_Lights)
      if (slot.enabled) {
        first = &slot.light;
        break;
      }
    D3DMATERIAL9 m{};
    if (rd.m_Device) rd.m_Device->GetMaterial(&m);
    switch (code) {
      case SemLightPosition:
        // With no enabled light the previous position stays, while the colour words below are
        // still written.
        if (first) variable.SetFloat4(Vector(first->Position, 0));
        return;
      case SemLightRangeValues:
        // The fallback has the form RangeValues gives for zero attenuation, where 0.04 / 0 is
        // infinity.
        variable.SetFloat4(first ? RangeValues(*first)
                                 : D3DXVECTOR4(0, 0, 0, std::numeric_limits<float>::infinity()));
        return;
      case SemLightMaterialAmbient: {
        D3DXVECTOR4 ambient = ColourVector(rd.m_RenderStates[D3DRS_AMBIENT]);
        D3DCOLORVALUE l = first ? first->Ambient : D3DCOLORVALUE{0, 0, 0, 0};
        variable.SetFloat4(D3DXVECTOR4((ambient.x + l.r) * m.Ambient.r, (ambient.y + l.g) * m.Ambient.g,
                                       (ambient.z + l.b) * m.Ambient.b, 0));
        return;
      }
      case SemLightMaterialDiffuse: {
        D3DXVECTOR4 p = first ? Product(m.Diffuse, first->Diffuse) : kZero;
        // Set after the choice, so even without a light the result is opaque black, (0, 0, 0, 1).
        p.w = 1;
        variable.SetFloat4(p);
        return;
      }
      case SemLightMaterialSpecular:
        // The factor scales all four components, so a product of 0.2 becomes 0.66. The array form
        // of this word does not apply it, so the two differ for the same light.
        variable.SetFloat4(first ? Product(m.Specular, first->Specular) * 3.3f : kZero);
        return;
      default:
        return;
    }
  }
  if (!SceneLights(rd)) return;
  const Light *source = LightOfSlot(rd, light);
  // No light in the slot, or a negative slot, leaves the variable as it was.
  if (!source) return;
  switch (code) {
    case SemLightRange: {
      float b = source->m_RecordRange;
      // The range fills all four components here, whereas the array form stores 0 in w.
      variable.SetFloat4(D3DXVECTOR4(b, b, b, b));
      return;
    }
    case SemLightDirection: variable.SetFloat4(Vector(source->m_Light.Direction, 0)); return;
    case SemShaderLightParameters: variable.SetFloat4(ShaderLightParameters(*source)); return;
    default: return;
  }
}
