// The test pond as a scene sets up its water: the scene pack "packs/POND.SSS" read from a directory, a rippled bump texture, a night-sky cube, the tuning of a scene, and the shallow water over the
// pack's water object with the bed refracted and the posts reflected. Shared by the picture test and the
// benchmark; the render device must have its device.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <d3d9.h>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Water/ShallowWater.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"

class PondScene {
public:
  static constexpr D3DCOLOR kSky = 0xFF182038;

  // `directory` holds packs/POND.SSS.
  explicit PondScene(const std::string &directory = ".") {
    m_Device = CRenderDevice::Instance()->m_Device;
    m_Disk.SetDirectory(directory);
    Storage::CMainStorage::Instance()->AddStorage(&m_Disk, false);
  }
  ~PondScene() {
    m_Water.reset();
    m_Scene.reset();
    if (m_Bump) m_Bump->Release();
    if (m_Environment) m_Environment->Release();
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Disk);
  }
  PondScene(const PondScene &) = delete;
  PondScene &operator=(const PondScene &) = delete;

  // False with the reason when a piece is missing. Target sizes are `targetSize` square.
  bool Load(int targetSize, std::string *error) {
    return LoadScene(error) && MakeWater(targetSize, error) && AddObjects();
  }

  // The pack, its objects at their places, and the water's textures.
  bool LoadScene(std::string *error) {
    m_Scene = std::make_unique<Scene>(nullptr);
    m_Scene->LoadSceneFile("packs/POND.SSS", nullptr);
    m_Camera = m_Scene->GetActiveCamera();
    m_WaterObject = Find("Water_01");
    m_Bed = Find("Underwater_Bed");
    m_Post = Find("Post");
    m_Stump = Find("Stump");
    if (!m_Camera || !m_WaterObject || !m_Bed || !m_Post || !m_Stump) return Fail(error, "the pond pack is incomplete");
    if (!MakeBump() || !MakeEnvironment()) return Fail(error, "the water's textures cannot be made");
    // The world matrices of the loaded objects.
    if (FAILED(m_Device->BeginScene())) return Fail(error, "BeginScene failed");
    m_Scene->Update();
    m_Device->EndScene();
    return true;
  }

  // The shallow water over the water object in high quality, as the scene sets it up.
  bool MakeWater(int targetSize, std::string *error) {
    Tune(targetSize);
    m_Water = std::make_unique<ShallowWater>();
    ShallowWater &water = *m_Water;
    water.m_Mode = 2;
    water.m_WaterObject = m_WaterObject;
    water.m_DiffuseWaterObject = m_WaterObject;
    water.UpdateClipPlanes();
    water.m_EnvironmentTexture = m_Environment;
    water.m_Pond.SetEnvironmentTexture(m_Environment);
    water.m_BumpTexture = m_Bump;
    water.m_Pond.SetBumpTexture(m_Bump);
    water.m_Pond.m_EffectSource = "JapaneseWater.fx";
    water.m_Pond.m_NeedsInitialization = true;
    water.Init(m_Tuning);
    if (water.m_Mode != 2) return Fail(error, "the water's targets cannot be made");
    // The scene's exponential fog, which the reflection turns on with its own colour and density.
    CRenderDevice::Instance()->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
    CRenderDevice::Instance()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    water.m_ReflectionFog = true;
    water.m_ReflectionFogColour = D3DXVECTOR4(0.1f, 0.12f, 0.2f, 1.0f);
    water.m_ReflectionFogDensity = 0.01f;
    return true;
  }

  // The bed refracted and seen only through the water, the posts reflected.
  bool AddObjects() {
    m_Water->AddRefractedObject(m_Bed);
    m_Water->AddReflectedObject(m_Post);
    m_Water->AddReflectedObject(m_Stump);
    m_Scene->m_RenderList.RemoveObject(*m_Bed);
    return true;
  }

  // One frame as the scene logic draws it: objects moved, the water's targets, the scene, the surface.
  bool Frame() {
    if (FAILED(m_Device->BeginScene())) return false;
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kSky, 1.0f, 0);
    m_Scene->Update();
    m_Water->RenderTextures(m_Camera);
    m_Scene->Render();
    m_Water->RenderWater();
    return SUCCEEDED(m_Device->EndScene());
  }

  GeomObject *Find(const char *name) {
    return static_cast<GeomObject *>(m_Scene->FindObject(name, Object::TypeGeomObject));
  }

  IDirect3DDevice9 *m_Device = nullptr;
  Storage::CDiskStorage m_Disk;
  TuningControl m_Tuning;
  std::unique_ptr<Scene> m_Scene;
  Camera *m_Camera = nullptr;
  GeomObject *m_WaterObject = nullptr, *m_Bed = nullptr, *m_Post = nullptr, *m_Stump = nullptr;
  IDirect3DTexture9 *m_Bump = nullptr;
  IDirect3DCubeTexture9 *m_Environment = nullptr;
  std::unique_ptr<ShallowWater> m_Water;

private:
  static bool Fail(std::string *error, const char *text) {
    if (error) *error = text;
    return false;
  }
  void Set(const std::string &name, float value) { *m_Tuning.GetValuePtr(name, value) = value; }
  void SetColour(const std::string &prefix, float r, float g, float b) {
    Set(prefix + "R", r);
    Set(prefix + "G", g);
    Set(prefix + "B", b);
  }
  // Plain colours, a murky green under the water, a visible depth fog.
  void Tune(int targetSize) {
    SetColour("Water.Reflection.Color.", 0.9f, 0.9f, 0.9f);
    SetColour("Water.Refraction.ShadeColor.", 0.9f, 1.0f, 1.0f);
    SetColour("Water.Refraction.FogColor.", 0.05f, 0.2f, 0.22f);
    Set("Water.Refraction.Attenuation", 0.35f);
    Set("Water.Refraction.DepthFactor", 1.0f);
    Set("Water.Reflection.FresnelPow", 2.0f);
    Set("Water.ReflectionTexture.BackgroundColor.r", ((kSky >> 16) & 0xFF) / 255.0f);
    Set("Water.ReflectionTexture.BackgroundColor.g", ((kSky >> 8) & 0xFF) / 255.0f);
    Set("Water.ReflectionTexture.BackgroundColor.b", (kSky & 0xFF) / 255.0f);
    for (const char *size : {"Water.RefractionTexture.Hi.", "Water.ReflectionTexture.Hi.", "Water.DepthTexture.Hi."}) {
      Set(std::string(size) + "Width", static_cast<float>(targetSize));
      Set(std::string(size) + "Height", static_cast<float>(targetSize));
    }
  }
  // Gentle ripples: normals tilted a little in x and y.
  bool MakeBump() {
    if (FAILED(m_Device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Bump, nullptr))) return false;
    D3DLOCKED_RECT lr{};
    if (FAILED(m_Bump->LockRect(0, &lr, nullptr, 0))) return false;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int r = 128 + static_cast<int>(std::lround(24.0 * std::sin(6.2831853 * x / 16.0)));
        const int g = 128 + static_cast<int>(std::lround(24.0 * std::cos(6.2831853 * y / 32.0)));
        reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = D3DCOLOR_ARGB(255, r, g, 255);
      }
    m_Bump->UnlockRect(0);
    return true;
  }
  // A night sky: the same dark blue on every face, lighter on the upper one.
  bool MakeEnvironment() {
    if (FAILED(m_Device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_Environment, nullptr)))
      return false;
    for (int face = 0; face < 6; ++face) {
      D3DLOCKED_RECT lr{};
      const auto f = static_cast<D3DCUBEMAP_FACES>(face);
      if (FAILED(m_Environment->LockRect(f, 0, &lr, nullptr, 0))) return false;
      const D3DCOLOR colour = face == D3DCUBEMAP_FACE_POSITIVE_Y ? 0xFF304870 : 0xFF203050;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = colour;
      m_Environment->UnlockRect(f, 0);
    }
    return true;
  }
};
