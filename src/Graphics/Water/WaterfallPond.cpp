/*
 * Draws the water surface with a compiled effect and feeds that effect its textures, matrices and
 * tuning values. Setters store a value and pass it on at once if an effect exists; after a
 * compile, BindEffectParameters sends the stored values again. Changes that need other macros, or
 * a lost device, only raise m_NeedsInitialization, and the next Render rebuilds. Each Render needs
 * a camera, draws the water depth first with a shifted projection, then the surface with the plain
 * one.
 */
#include "Engine/Graphics/Water/WaterfallPond.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dxerr.h>

#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

namespace {

// Indexed by Param, so the order must match that enumeration exactly; a misplaced name would bind
// a value to the wrong shader parameter.
constexpr const char *kSemantics[CWaterfallPond::ParamCount] = {
    "TextureDiffuse", "TextureBump", "TextureBump1", "TextureBump2", "TextureSpecular", "TextureEnvironment",
    "TextureReflection", "TextureRefraction", "TextureDepth", "MatrixWorld", "MatrixWorldView",
    "MatrixWorldViewProjection", "BumpTexCoordDispl1", "BumpTexCoordDispl2", "BumpTexCoordDispl3",
    "BumpTexCoordTile", "BumpCorrection", "RefractExpansionVertex", "RefractDisplVertex", "RefractIntensityPixel",
    "RefractDepth", "RefractFogColor", "RefractShadeColor", "RefractAttenuation", "ReflectIntensityVertex",
    "ReflectIntensityPixel", "ReflectShadeColor", "ProjectionScale", "ProjectionShift", "FresnelPow",
    "BumpAttenuationMin", "BumpAttenuationMax", "EyePosition", "FogDensity", "FogDensity2", "FogColor",
    "LightPosition", "LightColor", "SpecularPower", "SpecularLevel", "SpecularIntensityPixel", "ReflectionContrast",
    "ReflectionBrightness", "PlanarVsCubemapFactor"};

bool ReadSource(const std::string &name, std::vector<char> *content) {
  Storage::IStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage->Open(name);
  if (!file) return false;
  content->assign(file->GetSize(), 0);
  // An empty file counts as read, since there is nothing to fetch.
  const bool ok = content->empty() || file->Read(content->data(), static_cast<unsigned>(content->size())) != 0;
  storage->Close(file);
  return ok;
}

bool SameName(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

const char *CWaterfallPond::SemanticOf(Param param) { return kSemantics[param]; }

CWaterfallPond::CWaterfallPond() {
  m_Timer.SetSpeed(1.0f);
  D3DXMatrixIdentity(&m_DepthViewProjection);
  D3DXMatrixIdentity(&m_World);
  D3DXMatrixIdentity(&m_WorldView);
}

CWaterfallPond::~CWaterfallPond() {
  SAFE_RELEASE(m_Effect);
  m_DepthBindings.clear();
  m_DiffuseVariable.reset();
  m_WorldMatrixVariable.reset();
}

void CWaterfallPond::FetchRenderDevice() {
  if (!m_RenderDevice) m_RenderDevice = CRenderDevice::Instance();
}

// Does nothing when there is no effect or the effect lacks the semantic, so effects may use any
// subset of the parameters. The same holds for the vector and texture versions.
void CWaterfallPond::SetFloatParam(Param param, float value) {
  if (m_Effect && m_Handles[param]) m_Effect->SetFloat(m_Handles[param], value);
}

void CWaterfallPond::SetVectorParam(Param param, const D3DXVECTOR4 &value) {
  if (m_Effect && m_Handles[param]) m_Effect->SetVector(m_Handles[param], &value);
}

void CWaterfallPond::SetTextureParam(Param param, IDirect3DBaseTexture9 *texture) {
  if (m_Effect && m_Handles[param]) m_Effect->SetTexture(m_Handles[param], texture);
}

// These setters store the texture before passing it on, so one set before the effect exists
// reaches it after the compile.
void CWaterfallPond::SetDiffuseTexture(IDirect3DTexture9 *t) { SetTextureParam(TextureDiffuse, m_DiffuseTexture = t); }
void CWaterfallPond::SetBumpTexture(IDirect3DTexture9 *t) { SetTextureParam(TextureBump, m_BumpTexture = t); }
void CWaterfallPond::SetBumpTexture1(IDirect3DTexture9 *t) { SetTextureParam(TextureBump1, m_BumpTexture1 = t); }
void CWaterfallPond::SetBumpTexture2(IDirect3DTexture9 *t) { SetTextureParam(TextureBump2, m_BumpTexture2 = t); }
void CWaterfallPond::SetEnvironmentTexture(IDirect3DCubeTexture9 *t) {
  SetTextureParam(TextureEnvironment, m_EnvironmentTexture = t);
}
void CWaterfallPond::SetReflectionTexture(IDirect3DTexture9 *t) {
  SetTextureParam(TextureReflection, m_ReflectionTexture = t);
}
void CWaterfallPond::SetRefractionTexture(IDirect3DTexture9 *t) {
  SetTextureParam(TextureRefraction, m_RefractionTexture = t);
}

// Switching between a texture and none changes a compile-time macro and so needs a rebuild.
// Replacing one texture with another doesn't.
void CWaterfallPond::SetPlanarSpecular(IDirect3DTexture9 *texture) {
  const bool on = texture != nullptr;
  m_SpecularTexture = texture;
  // The macro adds the texture to every pixel: without one it would add whatever the sampler returns.
  if (on != m_PlanarSpecular) {
    m_PlanarSpecular = on;
    if (m_Effect) m_NeedsInitialization = true;
  }
  SetTextureParam(TextureSpecular, texture);
}

// The full scale is kept for building matrices, while the effect gets half of x and y, as needed
// to go from the -1..1 range of clip space to the 0..1 range of textures. A scale of 2 is sent as
// 1.
void CWaterfallPond::SetProjectionScale(float x, float y, float z, float w) {
  m_ProjectionScale = D3DXVECTOR4(x, y, z, w);
  SetVectorParam(ProjectionScale, D3DXVECTOR4(x * 0.5f, y * 0.5f, 1.0f, 1.0f));
}

void CWaterfallPond::SetProjectionShift(float x, float y) {
  m_ProjectionShift = D3DXVECTOR4(x, y, 0.0f, 0.0f);
  // The sign of y flips because texture coordinates grow downwards while clip space grows upwards.
  SetVectorParam(ProjectionShift, D3DXVECTOR4(x, -y, 0.0f, 0.0f));
}

// The handles belong to the released effect and must go with it. The next Render compiles a new
// one.
void CWaterfallPond::OnLostDevice() {
  SAFE_RELEASE(m_Effect);
  m_Handles.fill(nullptr);
  m_NeedsInitialization = true;
}

// Only a change to the depth effect matters here; an effect that has already gone is ignored.
void CWaterfallPond::OnEffectUpdate(std::weak_ptr<Effect> effect) {
  std::shared_ptr<Effect> updated = effect.lock();
  if (updated && updated->GetName() == "WaterDepth") BindDepthEffect();
}

// The depth target comes first because its effect is bound only when the target is valid, and
// because CompileEffect ends by sending the target's texture to the new effect.
void CWaterfallPond::Initialize() {
  FetchRenderDevice();
  if (!m_DepthTarget.IsValid()) CreateDepthTarget();
  if (m_DepthTarget.IsValid()) BindDepthEffect();
  if (!m_TuningPrefix.empty() && m_Tuning) SetupTuning(std::string(m_TuningPrefix), m_Tuning, m_RegisterFog);
  // Cleared before compiling, so a source that fails isn't compiled again each frame but only when
  // something raises the flag again.
  m_NeedsInitialization = false;
  CompileEffect();
}

// Expects m_Effect to be released already, since D3DXCreateEffect overwrites the pointer. On
// failure m_Effect is null and m_LastCompileError holds the reason, if the compiler gave one.
HRESULT CWaterfallPond::CompileSource(const std::string &source) {
  std::vector<D3DXMACRO> macros;
  if (m_PlanarSpecular) macros.push_back({"USE_SPECULAR_PLANAR_TEXTURE", ""});
  if (m_SpecularLight) macros.push_back({"USE_SPECULAR_LIGHTSOURCE", ""});
  if (m_Refraction) macros.push_back({"USE_REFRACTION_TEXTURE", ""});
  // D3DX finds the end of the macro list by this null entry.
  macros.push_back({nullptr, nullptr});
  std::vector<char> content;
  if (!ReadSource(source, &content)) {
    m_LastCompileError = "can't open the effect source";
    return E_FAIL;
  }
  ++m_CompileCount;
  ID3DXBuffer *errors = nullptr;
  IDirect3DDevice9 *device = m_RenderDevice ? m_RenderDevice->m_Device : nullptr;
  const HRESULT hr = device ? D3DXCreateEffect(device, content.data(), static_cast<UINT>(content.size()),
                                               macros.data(), nullptr, 0, nullptr, &m_Effect, &errors)
                            : D3DERR_INVALIDCALL;
  if (FAILED(hr)) {
    m_Effect = nullptr;
    m_LastCompileError.clear();
    if (errors && errors->GetBufferPointer())
      m_LastCompileError.assign(static_cast<const char *>(errors->GetBufferPointer()),
                                strnlen(static_cast<const char *>(errors->GetBufferPointer()),
                                        errors->GetBufferSize()));
  }
  SAFE_RELEASE(errors);
  return hr;
}

// Tries the chosen source and, if that fails, the default one. m_CompiledSource then tells which
// of the two is in use, or is empty if neither compiled.
HRESULT CWaterfallPond::CompileEffect() {
  FetchRenderDevice();
  SAFE_RELEASE(m_Effect);
  m_Handles.fill(nullptr);
  HRESULT hr = CompileSource(m_EffectSource);
  std::string compiled = m_EffectSource;
  if (FAILED(hr)) {
    // Logged once for a failure that repeats on every re-initialisation.
    char line[256];
    std::snprintf(line, sizeof line, "%s|%s", m_EffectSource.c_str(), DXGetErrorString(hr));
    if (m_LoggedCompileFailure != line + m_LastCompileError) {
      m_LoggedCompileFailure = line + m_LastCompileError;
      CLog::Print("FAILED to compile effect %s (%s): %s\n", m_EffectSource.c_str(), DXGetErrorString(hr),
                  m_LastCompileError.c_str());
    }
    // When the chosen source is the default already, a second attempt would only fail the same
    // way.
    if (!SameName(m_EffectSource, DefaultSource)) {
      const std::string failure = m_LastCompileError;
      hr = CompileSource(DefaultSource);
      compiled = DefaultSource;
      if (FAILED(hr)) {
        std::snprintf(line, sizeof line, "%s|%s", DefaultSource, DXGetErrorString(hr));
        if (m_LoggedCompileFailure.find(line + m_LastCompileError) == std::string::npos) {
          m_LoggedCompileFailure += line + m_LastCompileError;
          CLog::Print("FAILED to compile effect %s (%s): %s\n", DefaultSource, DXGetErrorString(hr),
                      m_LastCompileError.c_str());
        }
      }
    }
  }
  if (SUCCEEDED(hr)) {
    m_LastCompileError.clear();
    m_CompiledSource = compiled;
    BindEffectParameters();
  } else {
    m_CompiledSource.clear();
  }
  return hr;
}

// A new effect knows none of the stored values, so handles are looked up first and then the values
// are sent. Matrices, bump offsets, eye and light are left to UpdateEffectParameters, which runs
// for each drawn frame.
void CWaterfallPond::BindEffectParameters() {
  if (!m_Effect) return;
  for (int i = 0; i < ParamCount; ++i) {
    const Param p = static_cast<Param>(i);
    // The handle stays null without the macro, which turns the texture call below into a no-op.
    if (p == TextureSpecular && !m_PlanarSpecular) continue;
    m_Handles[p] = m_Effect->GetParameterBySemantic(nullptr, kSemantics[p]);
  }
  SetTextureParam(TextureDiffuse, m_DiffuseTexture);
  SetTextureParam(TextureBump, m_BumpTexture);
  SetTextureParam(TextureBump1, m_BumpTexture1);
  SetTextureParam(TextureBump2, m_BumpTexture2);
  SetTextureParam(TextureSpecular, m_SpecularTexture);
  SetTextureParam(TextureEnvironment, m_EnvironmentTexture);
  SetTextureParam(TextureReflection, m_ReflectionTexture);
  SetTextureParam(TextureRefraction, m_RefractionTexture);
  SetTextureParam(TextureDepth, m_DepthTarget.GetTexture());
  SetFloatParam(BumpTexCoordTile, m_BumpTile);
  SetVectorParam(BumpCorrection, D3DXVECTOR4(m_BumpCorrection.x, m_BumpCorrection.y, 0.5f, 0.0f));
  SetFloatParam(RefractExpansionVertex, m_RefractExpansionVertex);
  SetFloatParam(RefractDisplVertex, m_RefractDisplacementVertex);
  SetFloatParam(RefractIntensityPixel, m_RefractIntensityPixel);
  SetFloatParam(RefractDepth, m_RefractDepth);
  SetVectorParam(RefractFogColor, m_RefractFogColour);
  SetVectorParam(RefractShadeColor, m_RefractShadeColour);
  SetFloatParam(RefractAttenuation, m_RefractAttenuation);
  SetFloatParam(ReflectIntensityVertex, m_ReflectIntensityVertex);
  SetFloatParam(ReflectIntensityPixel, m_ReflectIntensityPixel);
  SetVectorParam(ReflectShadeColor, m_ReflectShadeColour);
  // Uses the same halving, and for the shift the same sign change, as the setters; the two places
  // must stay in step.
  SetVectorParam(ProjectionScale, D3DXVECTOR4(m_ProjectionScale.x * 0.5f, m_ProjectionScale.y * 0.5f, 1, 1));
  SetVectorParam(ProjectionShift, D3DXVECTOR4(m_ProjectionShift.x, -m_ProjectionShift.y, 0, 0));
  SetFloatParam(FresnelPow, m_FresnelPower);
  SetFloatParam(BumpAttenuationMin, m_BumpAttenuationMin);
  SetFloatParam(BumpAttenuationMax, m_BumpAttenuationMax);
  SetFloatParam(FogDensity, m_FogDensity);
  // The square is worked out once here: a density of 0.5 is sent as 0.25.
  SetFloatParam(FogDensity2, m_FogDensity * m_FogDensity);
  SetVectorParam(FogColor, m_FogColour);
  SetFloatParam(SpecularPower, m_SpecularPower);
  SetFloatParam(SpecularLevel, m_SpecularLevel);
  SetFloatParam(SpecularIntensityPixel, m_SpecularIntensityPixel);
  SetFloatParam(ReflectionContrast, m_ReflectionContrast);
  SetFloatParam(ReflectionBrightness, m_ReflectionBrightness);
  SetFloatParam(PlanarVsCubemapFactor, m_PlanarVsCubemapFactor);
}

// Sends what changes from frame to frame. Render must have set the matrices before calling it.
void CWaterfallPond::UpdateEffectParameters() {
  if (!m_Effect) return;
  if (m_Handles[MatrixWorld]) m_Effect->SetMatrix(m_Handles[MatrixWorld], &m_World);
  if (m_Handles[MatrixWorldView]) m_Effect->SetMatrix(m_Handles[MatrixWorldView], &m_WorldView);
  if (m_Handles[MatrixWorldViewProjection])
    m_Effect->SetMatrix(m_Handles[MatrixWorldViewProjection], &m_DepthViewProjection);
  SetTextureParam(TextureDepth, m_DepthTarget.GetTexture());
  for (int i = 0; i < 3; ++i) {
    // Relies on the three displacement parameters being consecutive in Param.
    const Param p = static_cast<Param>(BumpDispl1 + i);
    if (!m_Handles[p]) continue;
    const float dt = m_Timer.GetFrameTime();
    // Offsets advance by speed times frame time, so 0.1 over 0.02 seconds adds 0.002. One that the
    // effect doesn't use stands still.
    m_BumpOffsets[i].x += dt * m_BumpSpeeds[i].x;
    m_BumpOffsets[i].y += dt * m_BumpSpeeds[i].y;
    SetVectorParam(p, D3DXVECTOR4(m_BumpOffsets[i].x, m_BumpOffsets[i].y, 0, 0));
  }
  if (m_Handles[EyePosition] && m_Camera) {
    const D3DXVECTOR3 *eye = m_Camera->GetPosition();
    if (eye) SetVectorParam(EyePosition, D3DXVECTOR4(eye->x, eye->y, eye->z, 0));
  }
  // If the light can't be supplied, the feature is switched off and the effect is rebuilt without
  // its macro at the next Render. The current frame still uses the present effect.
  if (!m_SpecularLight) return;
  const bool handles = m_Handles[LightPosition] || m_Handles[LightColor];
  if (!handles) {
    m_SpecularLight = false;
    m_NeedsInitialization = true;
  } else if (!m_LightSystem) {
    m_SpecularLight = false;
    m_NeedsInitialization = true;
    CLog::Print("Error: WaterfallPond need to set light system.\n");
  } else if (m_LightSystem->m_AppliedLights.empty()) {
    m_SpecularLight = false;
    m_NeedsInitialization = true;
    CLog::Print("Error: WaterfallPond effect needs to setup light parameters but scene (LightSystem) hasn't light "
                "sources.\n");
  } else {
    // The first applied light alone supplies the highlight.
    const D3DLIGHT9 &light = m_LightSystem->m_AppliedLights.front()->m_Light;
    SetVectorParam(LightPosition, D3DXVECTOR4(light.Position.x, light.Position.y, light.Position.z, light.Direction.x));
    SetVectorParam(LightColor, D3DXVECTOR4(light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a));
  }
}

// Initialization comes first, as it may replace the effect. Without a camera the method stops
// before any matrix is built or anything is drawn.
void CWaterfallPond::Render() {
  FetchRenderDevice();
  if (m_NeedsInitialization) Initialize();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The surface's vertices are already in world space.
  m_RenderDevice->SetTransform(D3DTS_WORLD, &identity);
  if (!m_Camera) return;
  D3DXMATRIX s, t;
  D3DXMatrixScaling(&s, m_ProjectionScale.x, m_ProjectionScale.y, m_ProjectionScale.z);
  D3DXMatrixTranslation(&t, m_ProjectionShift.x, -m_ProjectionShift.y, m_ProjectionShift.z);
  m_World = identity;
  // The camera is applied before its view and projection are read.
  m_Camera->Apply(nullptr);
  D3DXMatrixMultiply(&m_WorldView, &m_World, &m_Camera->m_View);
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &m_Camera->m_View, &m_Camera->m_Projection);
  D3DXMATRIX shifted;
  // Shift and scale are appended in the same order and with the same signs as ShallowWater uses
  // for the refraction, so depth and refraction cover the same part of the screen.
  D3DXMatrixMultiply(&shifted, &viewProjection, &t);
  D3DXMatrixMultiply(&m_DepthViewProjection, &shifted, &s);
  RenderWaterDepth();
  // The shifted matrix is for the depth pass only, so it is replaced before the effect gets its
  // parameters.
  m_DepthViewProjection = viewProjection;
  UpdateEffectParameters();
  if (!m_Effect || !m_RenderDevice->m_Device) return;
  IDirect3DDevice9 *device = m_RenderDevice->m_Device;
  // With reference 1 and the test GREATER, the water is drawn only where the stencil holds 0, and
  // KEEP leaves those values unchanged.
  if (m_RenderDevice->m_RenderStates[D3DRS_STENCILENABLE] != 0) {
    m_RenderDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATER);
    m_RenderDevice->SetRenderState(D3DRS_STENCILREF, 1);
    m_RenderDevice->SetRenderState(D3DRS_STENCILMASK, 255);
    m_RenderDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  }
  UINT passes = 0;
  if (FAILED(m_Effect->Begin(&passes, 0))) return;
  for (UINT i = 0; i < passes; ++i) {
    device->SetFVF(m_Surface.GetFVF());
    // Cleared before BeginPass, so a pass with its own vertex shader sets it afterwards and a pass
    // without one doesn't inherit an earlier shader.
    device->SetVertexShader(nullptr);
    // A pass that didn't begin must not be ended, so it is skipped whole.
    if (FAILED(m_Effect->BeginPass(i))) continue;
    m_Surface.Render();
    m_Effect->EndPass();
  }
  // Pairs with Begin, which with flags of 0 saved the device state that this call restores.
  m_Effect->End();
}
