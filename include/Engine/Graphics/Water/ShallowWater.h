// The scene's planar water: reflection and refraction targets drawn each frame, a smoothed reflection, the
// pond that shades the surface, and the mixed diffuse water used when the targets cannot be made.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/Water/RandomBlur.h"
#include "Engine/Graphics/Water/TextureMixer.h"
#include "Engine/Graphics/Water/WaterfallPond.h"
#include "Engine/Utils/RefCounter.h"

class Camera;
class GeomObject;
class Map;
class Material;
class TuningControl;

// One object whose parts carry plain copies of their materials while a pass draws it.
struct ReflectedObject {
  explicit ReflectedObject(GeomObject *object);
  GeomObject *object = nullptr;
  std::vector<Material *> saved;
  std::vector<Material *> clones;
};

class ShallowWater {
public:
  ShallowWater();
  ~ShallowWater();
  ShallowWater(const ShallowWater &) = delete;
  ShallowWater &operator=(const ShallowWater &) = delete;

  void Init(TuningControl &tuning);
  void UpdateClipPlanes();
  void SetClipPlaneShift(float shift);
  void SetUseTextureSpaceOptimization(bool on);
  void AddReflectedObject(GeomObject *object);
  void AddRefractedObject(GeomObject *object);

  void RenderTextures(Camera *camera);
  void RenderReflection(Camera *camera);
  void RenderRefraction(Camera *camera);
  void RenderWater();

  // Device colour of a fog colour: each component 255 from 1 up, 0 from 0 down, else x 255 + 0.5 truncated.
  static D3DCOLOR PackColour(const D3DXVECTOR4 &colour);

  int m_Mode = 2;
  IDirect3DDevice9 *m_Device = nullptr;
  IDirect3DCubeTexture9 *m_EnvironmentTexture = nullptr;
  IDirect3DTexture9 *m_BumpTexture = nullptr;
  CWaterfallPond m_Pond;
  GeomObject *m_WaterObject = nullptr;
  GeomObject *m_DiffuseWaterObject = nullptr;
  CRenderToTexture m_ReflectionTarget;
  std::vector<ReflectedObject> m_ReflectionSwaps;
  RenderQueue m_ReflectionQueue;
  std::vector<std::function<void()>> m_AfterReflection;
  std::vector<std::function<void()>> m_BeforeReflection;
  std::unique_ptr<CRandomBlur> m_ReflectionBlur;
  IDirect3DTexture9 *m_ReflectionTexture = nullptr;
  int m_ReflectionWidth = 512;
  int m_ReflectionHeight = 512;
  // Opaque until the scene hands its colour in: the packed colour takes its alpha from here.
  D3DXVECTOR4 m_ReflectionFogColour{0, 0, 0, 1};
  float m_ReflectionFogDensity = 0.0f;
  bool m_ReflectionFog = false;
  CRenderToTexture m_RefractionTarget;
  int m_RefractionWidth = 512;
  int m_RefractionHeight = 512;
  int m_DepthWidth = 512;
  int m_DepthHeight = 512;
  Map *m_DiffuseMap = nullptr;
  TRefPtr<CManagedTexture> m_MixedDiffuse;
  std::unique_ptr<TextureMixer> m_Mixer;
  std::vector<ReflectedObject> m_RefractionList;
  D3DXPLANE m_MirrorPlane{0, 0, 1, 0};
  D3DXPLANE m_ReflectionClipPlane{0, 0, 1, 0};
  D3DXPLANE m_RefractionClipPlane{0, 0, -1, 0};
  float m_ClipPlaneShift = 0.0f;
  bool m_UseTextureSpaceOptimization = true;

private:
  HRESULT CreateTargets();
  void ReleaseTargets();
  void SetupReflectionBlur(TuningControl &tuning, const std::string &s);
  void SetupMixedDiffuse(TuningControl &tuning);
  void ReplaceProjection(Camera *camera, bool reflection, D3DXMATRIX *saved);
};
