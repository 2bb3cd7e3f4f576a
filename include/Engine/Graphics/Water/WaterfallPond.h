// The water surface's renderer: a compiled effect fed with bump scrolling, reflection, refraction, fresnel,
// fog and specular light, and the water-depth pass that tells the effect how much water lies in front of
// what is seen through the surface.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Graphics/Water/WaterSurfaceObject.h"
#include "Engine/Utils/LocalTimer.h"

// Keeps the state for two drawings: the water surface with its compiled effect, and the depth pass
// with its own target, objects and variable bindings. The surface effect reads the depth through
// its TextureDepth parameter, so the depth target has to be filled before the surface is drawn.
// Textures and tuned values stay in members besides going to the effect, because a newly compiled
// effect starts without them and must be filled again. Device loss and effect updates arrive
// through the two base classes.
class Camera;
class CRenderDevice;
class GeomObject;
class LightManager;
class TuningControl;

class CWaterfallPond : public CDeviceObject, public EffectUpdateObserver {
public:
  // The effect parameters, found by these semantics.
  enum Param : int {
    // Values run from 0 without gaps because they index m_Handles. A new parameter goes before
    // ParamCount, which sizes that array, and needs its semantic in SemanticOf.
    TextureDiffuse, TextureBump, TextureBump1, TextureBump2, TextureSpecular, TextureEnvironment,
    TextureReflection, TextureRefraction, TextureDepth, MatrixWorld, MatrixWorldView, MatrixWorldViewProjection,
    BumpDispl1, BumpDispl2, BumpDispl3, BumpTexCoordTile, BumpCorrection, RefractExpansionVertex,
    RefractDisplVertex, RefractIntensityPixel, RefractDepth, RefractFogColor, RefractShadeColor,
    RefractAttenuation, ReflectIntensityVertex, ReflectIntensityPixel, ReflectShadeColor, ProjectionScale,
    ProjectionShift, FresnelPow, BumpAttenuationMin, BumpAttenuationMax, EyePosition, FogDensity, FogDensity2,
    FogColor, LightPosition, LightColor, SpecularPower, SpecularLevel, SpecularIntensityPixel,
    ReflectionContrast, ReflectionBrightness, PlanarVsCubemapFactor, ParamCount
  };
  static const char *SemanticOf(Param param);
  // The source every other one falls back to when it is missing or does not compile.
  static constexpr const char *DefaultSource = "water.fx";

  // One variable of the depth effect and the function that writes its value. The resolved flag is
  // separate from the pointer, so a finished lookup that found nothing can be told from one not
  // yet made. The fill function takes a reference, so it may be called just when the variable
  // exists.
  struct DepthBinding {
    std::string name;
    std::shared_ptr<EffectVariable> variable;
    bool resolved = false;
    std::function<void(EffectVariable &)> fill;
  };

  CWaterfallPond();
  ~CWaterfallPond() override;

  void SetupTuning(const std::string &prefix, TuningControl *tuning, bool registerFog);
  HRESULT CreateDepthTarget();
  void UpdateClipPlane();
  void SetProjectionScale(float x, float y, float z, float w);
  void SetProjectionShift(float x, float y);
  void Render();
  // Direct3D 9 refuses to reset a device while resources in the default pool, such as render
  // targets, still exist, so they have to be let go here first.
  void OnLostDevice() override;
  // The weak pointer does not keep the effect alive: lock it and test the result before use.
  void OnEffectUpdate(std::weak_ptr<Effect> effect) override;

  // Texture slots; each reaches the effect at once when it has the parameter.
  void SetDiffuseTexture(IDirect3DTexture9 *texture);
  void SetBumpTexture(IDirect3DTexture9 *texture);
  void SetBumpTexture1(IDirect3DTexture9 *texture);
  void SetBumpTexture2(IDirect3DTexture9 *texture);
  void SetEnvironmentTexture(IDirect3DCubeTexture9 *texture);
  void SetReflectionTexture(IDirect3DTexture9 *texture);
  void SetRefractionTexture(IDirect3DTexture9 *texture);
  // The planar specular texture and its flag: the flag is on only with a texture to add.
  void SetPlanarSpecular(IDirect3DTexture9 *texture);

  void BindDepthEffect();
  void BindDepthVariables();
  void ApplyDepthBindings();
  void RenderWaterDepth();

  // Borrowed: no reference is added, so a caller that keeps the pointer past the pond's own use
  // needs an AddRef.
  ID3DXEffect *GetEffect() const { return m_Effect; }
  // There is no range check, so param must be below ParamCount. A null handle means the parameter
  // has not been found.
  D3DXHANDLE GetHandle(Param param) const { return m_Handles[param]; }
  const std::string &GetLastCompileError() const { return m_LastCompileError; }
  const std::string &GetCompiledSource() const { return m_CompiledSource; }
  unsigned GetCompileCount() const { return m_CompileCount; }
  const std::vector<DepthBinding> &GetDepthBindings() const { return m_DepthBindings; }
  unsigned GetDepthDrawCount() const { return m_DepthDrawCount; }

  CLocalTimer m_Timer;
  CRenderDevice *m_RenderDevice = nullptr;
  WaterSurfaceObject m_Surface;
  Camera *m_Camera = nullptr;
  bool m_NeedsInitialization = true;
  // Entry i of the offsets belongs with entry i of the speeds, one pair for each of the parameters
  // BumpDispl1 to BumpDispl3.
  D3DXVECTOR2 m_BumpOffsets[3] = {{0, 0}, {0, 0}, {0, 0}};
  D3DXVECTOR2 m_BumpSpeeds[3] = {{0, 0}, {0, 0}, {0, 0}};
  float m_BumpTile = 0.0f;
  D3DXVECTOR2 m_BumpCorrection{0.5f, 0.5f};
  float m_RefractExpansionVertex = 0.0f;
  float m_RefractDisplacementVertex = 0.0f;
  float m_RefractIntensityPixel = 0.0f;
  float m_RefractAttenuation = 0.0f;
  float m_ReflectIntensityVertex = 0.0f;
  float m_ReflectIntensityPixel = 0.0f;
  float m_RefractDepth = 0.0f;
  float m_BumpAttenuationMin = 0.0f;
  float m_BumpAttenuationMax = 1000000.0f;
  float m_FresnelPower = 0.0f;
  D3DXVECTOR4 m_RefractFogColour{0, 0, 0, 1};
  D3DXVECTOR4 m_RefractShadeColour{0, 0, 0, 1};
  D3DXVECTOR4 m_ReflectShadeColour{0, 0, 0, 1};
  // Scale of ones and shift of zeros are the neutral values for a multiply and add.
  D3DXVECTOR4 m_ProjectionScale{1, 1, 1, 1};
  D3DXVECTOR4 m_ProjectionShift{0, 0, 0, 0};
  // The owner never subscribes the fog keys: opaque black until a key says otherwise.
  D3DXVECTOR4 m_FogColour{0, 0, 0, 1};
  float m_FogDensity = 0.0f;
  float m_SpecularPower = 0.0f;
  float m_SpecularLevel = 0.0f;
  float m_SpecularIntensityPixel = 0.0f;
  float m_ReflectionContrast = 0.0f;
  float m_ReflectionBrightness = 0.0f;
  float m_PlanarVsCubemapFactor = 0.0f;
  float m_DiffuseTiling[2] = {0, 0};
  float m_DiffuseSpeed[2] = {0, 0};
  float m_DiffuseAlpha = 0.0f;
  // These three matrices get no initial value here, and the default D3DXMATRIX constructor sets
  // none, so write them before they are read.
  D3DXMATRIX m_DepthViewProjection;
  D3DXMATRIX m_World;
  D3DXMATRIX m_WorldView;
  IDirect3DTexture9 *m_RefractionTexture = nullptr;
  IDirect3DTexture9 *m_DiffuseTexture = nullptr;
  IDirect3DTexture9 *m_BumpTexture = nullptr;
  IDirect3DTexture9 *m_BumpTexture1 = nullptr;
  IDirect3DTexture9 *m_BumpTexture2 = nullptr;
  IDirect3DTexture9 *m_SpecularTexture = nullptr;
  IDirect3DCubeTexture9 *m_EnvironmentTexture = nullptr;
  IDirect3DTexture9 *m_ReflectionTexture = nullptr;
  float m_ClipPlane[4] = {0, 0, 0, 0};
  D3DXVECTOR3 m_WaterPosition{0, 0, 0};
  CRenderToTexture m_DepthTarget;
  // The list does not keep its objects alive. Take an object out before it is destroyed, or the
  // next depth pass follows a dangling pointer.
  std::vector<GeomObject *> m_DepthObjects;
  // Declared ahead of the variables and bindings found in it, so it is destroyed after them.
  Effect m_DepthEffect;
  Technique m_DepthTable;
  std::shared_ptr<EffectVariable> m_WorldMatrixVariable;
  std::shared_ptr<EffectVariable> m_DiffuseVariable;
  // Both sizes must be above zero by the time CreateDepthTarget makes a texture of them.
  UINT m_DepthWidth = 0;
  UINT m_DepthHeight = 0;
  bool m_WaterDepth = true;
  bool m_Refraction = true;
  bool m_SimpleDiffuse = false;
  bool m_Wireframe = false;
  int m_LowQuality = 0;
  std::string m_TuningPrefix;
  TuningControl *m_Tuning = nullptr;
  float m_DepthFactor = 0.01f;
  float m_ClipPlaneShift = 0.0f;
  // The source asked for. The one in use is recorded apart in m_CompiledSource, since the fallback
  // to DefaultSource can make the two differ.
  std::string m_EffectSource = DefaultSource;
  bool m_PlanarSpecular = false;
  bool m_SpecularLight = false;
  LightManager *m_LightSystem = nullptr;
  bool m_RegisterFog = true;

private:
  void Initialize();
  HRESULT CompileEffect();
  HRESULT CompileSource(const std::string &source);
  void BindEffectParameters();
  void UpdateEffectParameters();
  void FetchRenderDevice();
  void SetFloatParam(Param param, float value);
  void SetVectorParam(Param param, const D3DXVECTOR4 &value);
  // Takes the base texture type so that flat textures and the environment cube can share one path.
  void SetTextureParam(Param param, IDirect3DBaseTexture9 *texture);
  void SetupBumpTuning();
  void SetupFogTuning();
  void SetupDiffuseTuning();
  void SetupRefractionTuning();
  void SetupReflectionTuning();
  void SetupProjectionScaleTuning();
  void SetupSpecularTuning();
  void DrawDepthObjects();
  // Joins the two parts with no separator, so the prefix must bring its own: "Pond." and
  // "FogDensity" give "Pond.FogDensity". Set the prefix before any tuning key is built.
  std::string Key(const std::string &rest) const { return m_TuningPrefix + rest; }

  std::vector<DepthBinding> m_DepthBindings;
  std::string m_LastCompileError;
  std::string m_LoggedCompileFailure;
  std::string m_CompiledSource;
  unsigned m_CompileCount = 0;
  unsigned m_DepthDrawCount = 0;
  ID3DXEffect *m_Effect = nullptr;
  // Handles belong to the effect they were looked up in, so they must be fetched again whenever
  // m_Effect is replaced. They start out null.
  std::array<D3DXHANDLE, ParamCount> m_Handles{};
};
