// The show's set-up once the device exists: the packs, the object tables, the shared textures, the
// look-around, then every feature's set-up step in its order, each announced in the log.
#include "Show/Scene/Fernmoor.h"

#include <algorithm>
#include <cstring>
#include <regex>

#include <d3dx9.h>

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/StringsFile.h"
#include "Engine/Utils/Log.h"
#include "Show/Scene/CameraGroupsFile.h"
#include "Show/Scene/SceneQuery.h"
#include "Show/Scene/SceneSetters.h"
#include "Show/Scene/SettingsValues.h"
#include "Show/Scene/SkyScene.h"
#include "Show/Scene/TuningValues.h"

// From the graphics helpers, whose header also names an adapter record the application names differently.
IDirect3DCubeTexture9 *LoadCubeTextureFromStorage(const char *name);

namespace {

// Loads the packs into one shared scene, then lets each feature's step search that scene and bind
// itself to m_Tuning. The steps hand state to one another: blending is off for all geometry before
// the tables turn it on, the shared textures exist before glass and fog take them, and the blended
// list is filled before the bump objects are taken out of it. Their order is therefore part of the
// logic and a step cannot be moved freely.
DWORD FloatBits(float value) {
  DWORD bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace

IDirect3DTexture9 *Fernmoor::LoadTextureByBaseName(const std::string &baseName) {
  // The first extension that loads wins, so for "Bump" a Bump.dds hides a Bump.tga. The result is
  // null when none of the three loads.
  for (const char *extension : {".dds", ".tga", ".png"})
    if (IDirect3DTexture9 *texture = DXUtil::LoadTexture((baseName + extension).c_str())) return texture;
  return nullptr;
}

void Fernmoor::ReadQualityFlag() {
  // A setting of 2 or more gives high quality; 0 and 1 do not.
  m_bHighQualityTextures = IntSetting(m_Settings, "GraphicsQuality") > 1;
}

void Fernmoor::AddBlended(GeomObject *object) {
  // An object in both blending tables keeps the later blend and is still drawn once.
  if (std::find(m_BlendedObjects.begin(), m_BlendedObjects.end(), object) == m_BlendedObjects.end())
    m_BlendedObjects.push_back(object);
}

// The tables are applied in order and a later one overwrites an earlier one. An object in both
// blending tables ends up additive, and one in both fog tables ends up with its fog off.
void Fernmoor::ApplyObjectTables() {
  Scene &scene = *m_pMainScene;
  ForEachListedGeomObject(scene, "alphablend_enable.txt", [this](GeomObject *object) {
    object->m_AlphaBlendSet = true;
    object->m_AlphaBlend = true;
    object->m_SrcBlendSet = true;
    object->m_SrcBlend = D3DBLEND_SRCALPHA;
    object->m_DestBlendSet = true;
    object->m_DestBlend = D3DBLEND_INVSRCALPHA;
    AddBlended(object);
  });
  ForEachListedGeomObject(scene, "blendadd_enable.txt", [this](GeomObject *object) {
    object->m_AlphaBlendSet = true;
    object->m_AlphaBlend = true;
    object->m_SrcBlendSet = true;
    object->m_SrcBlend = D3DBLEND_SRCALPHA;
    object->m_DestBlendSet = true;
    object->m_DestBlend = D3DBLEND_ONE;
    AddBlended(object);
  });
  ForEachListedGeomObject(scene, "custom_fog.txt", [this](GeomObject *object) {
    object->m_FogEnableSet = true;
    object->m_FogEnable = true;
    m_Tuning.Bind("Fog.Custom.Density", [object](float density) {
      // The density is stored as the float's bits, the form the render state takes. The handler
      // keeps the object's pointer, so the object must live as long as the binding.
      object->m_FogDensity = FloatBits(density);
      object->m_FogDensitySet = true;
    });
  });
  ForEachListedGeomObject(scene, "fog_disable.txt", [](GeomObject *object) {
    object->m_FogEnableSet = true;
    object->m_FogEnable = false;
    object->m_FogDensitySet = true;
    object->m_FogDensity = FloatBits(0.0f);
  });
  // The frame draws the blended objects itself, after everything else.
  for (GeomObject *object : m_BlendedObjects) scene.m_RenderList.RemoveObject(*object);
}

HRESULT Fernmoor::InitScene() {
  ReadQualityFlag();
  // The material set and the automatic mix switch are set before any pack is loaded, so that
  // loading already runs under them.
  EffectManager::Instance(Storage::CMainStorage::Instance())->SetMaterialSetName("FM");
  AutoDiffuseMixEffects = 0;

  delete m_pMainScene;
  m_pMainScene = new Scene(m_pRenderDevice);
  m_pMainScene->SetTuningControl(&m_Tuning);
  ReplaceSkyScene(m_pSkyScene, CreateSkyScene(m_pRenderDevice));

  CLog::Print("Loading scene...\n");
  const int records = m_pMainScene->ParseSceneFile("Fernmoor.SSS");
  // A failed parse may return a negative count, which is taken as 0 so that the unsigned total
  // cannot wrap to a huge number.
  UINT total = static_cast<UINT>(records > 0 ? records : 0) + SCENE_EXTRA_STEPS;
  if (IntSetting(m_Settings, "DisableSound") == 0) total += SOUND_STEPS;
  m_Loading.SetTotal(total);
  for (const char *pack : {"Fernmoor.SSS", "Cameras.SSS", "Imposters.SSS"}) m_pMainScene->LoadSceneFile(pack, this);
  // Brings the node transforms up to date before later steps read object positions.
  m_pMainScene->m_Root->Update();

  // Every geometry object gets an explicit "no blending" first. Run after ApplyObjectTables, this
  // loop would wipe out the blending the tables set.
  for (auto &[name, object] : m_pMainScene->m_Objects)
    if (object->GetType() == Object::TypeGeomObject) {
      auto *geometry = static_cast<GeomObject *>(object);
      geometry->m_AlphaBlendSet = true;
      geometry->m_AlphaBlend = false;
    }
  ApplyObjectTables();

  // Loaded ahead of the feature steps: InitGlass hands out the environment cube, and the height
  // fog passes on the fog map.
  m_pBumpTexture = LoadTextureByBaseName("Bump");
  m_pEnvironmentCube = LoadCubeTextureFromStorage("Environment.dds");
  m_pFogMap = LoadTextureByBaseName("fog_map");

  m_bLookAround = IntSetting(m_Settings, "LookAround") != 0;
  m_bFollowCursor = IntSetting(m_Settings, "FollowCursor") != 0;
  m_LookAround.window = m_hWnd;
  m_LookAround.wallpaperMode = m_bWallpaperMode;
  m_LookAround.BindTuning(m_Tuning, "InteractiveMode");
  m_LookAround.ApplyModeSettings();
  // Wallpaper mode obeys the FollowCursor setting and window mode the LookAround setting; the
  // other setting has no effect.
  m_LookAround.enabled = m_bWallpaperMode ? m_bFollowCursor : m_bLookAround;
  if (m_LookAround.enabled)
    m_LookAround.PrimeCursor();
  else
    m_LookAround.ResetAxes();

  CLog::Print("Init cameras\n");
  InitCameras();
  CLog::Print("Init skybox\n");
  InitSkybox();
  BindFogController();
  m_Tuning.Bind("BackgroundColor.R", "BackgroundColor.G", "BackgroundColor.B",
                [this](float r, float g, float b) { m_ClearColour = PackColourTruncating(r, g, b); });
  CLog::Print("Init vartex color materials\n");
  InitVertexColorMaterials();
  CLog::Print("Init multimaterials\n");
  m_ColorRampTuning.LoadStringsFile("ColorRamp.txt", 0);
  InitMultiMaterials();
  CLog::Print("Init sounds\n");
  InitSound();
  CLog::Print("Init units\n");
  if (m_bUnitsEnabled) {
    // These objects arrive after the blending default and the object tables, so neither was
    // applied to them. The steps below that search the scene come late enough to find them.
    m_pMainScene->LoadSceneFile("Units.SSS", nullptr);
    InitUnits();
  }
  CLog::Print("Init water\n");
  InitWaterFog();
  InitWater();
  CLog::Print("Glass\n");
  InitGlass();
  CLog::Print("Init light parameters\n");
  InitLightGroups();
  InitBumpObjects();
  CLog::Print("Init Halos\n");
  InitHalos();
  CLog::Print("Init impostors\n");
  InitImpostors();
  BindAllColorRamps();
  CLog::Print("Init rotation objects\n");
  InitRotationObjects();
  CLog::Print("Init leaves\n");
  InitLeaves();
  CLog::Print("Init fireflies\n");
  InitFireflies();
  CLog::Print("Init effects\n");
  // Materials are grouped once the glass, halo and leaf steps have chosen their effects.
  GroupMaterials();
  ApplyMaterialGroupTuning();
  CLog::Print("Init bump information\n");
  InitBumpInformation();
  SetTuningDefault(m_Tuning, "Units.Material.MaxLightStrength", 2.0f);
  // Comes after the halos and impostors exist and after InitBumpInformation has rebuilt changed
  // materials, since it looks at finished techniques.
  InitExpHeightFog();
  CLog::Print("Init flames\n");
  InitFlames();
  CLog::Print("Init steam\n");
  InitSteam();
  CLog::Print("Init fire particles\n");
  InitFireParticles();
  CLog::Print("Init liquid\n");
  InitLiquid();
  InitLanterns();
  CLog::Print("InitScene() finished.\n");
  return S_OK;
}

void Fernmoor::InitCameras() {
  CameraGroupsFile groups;
  groups.Load("CameraGroups.txt");
  const float aspect = GetMonitorAspectRatio();
  m_Cameras.Init(*m_pMainScene, m_Tuning, groups, aspect, IntSetting(m_Settings, "CameraSpeed"));
}

void Fernmoor::BindCameraPlanes() { m_Cameras.BindPlanes(m_Tuning); }
