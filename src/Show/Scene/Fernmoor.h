// The show: the woodland scene on the screensaver application. It loads the scene packs and tables, sets up the
// cameras, sounds and music, and runs every frame's steps in a fixed order. The set-up and drawing of the
// scene's features (lights, materials, fog, sky, water, halos, leaves, particles ...) are hooks of their own,
// each named after the step that calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <d3d9.h>

#include "D3DApplication/ScreensaverApp.h"
#include "Engine/Graphics/EffectObjects/FarObject.h"
#include "Engine/Graphics/EffectObjects/Fireflies.h"
#include "Engine/Graphics/EffectObjects/Halos.h"
#include "Engine/Graphics/EffectObjects/Impostors.h"
#include "Engine/Graphics/EffectObjects/Leaves.h"
#include "Engine/Graphics/EffectObjects/ObjectList.h"
#include "Engine/Graphics/EffectObjects/ParticleRenderer.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Graphics/Water/FogController.h"
#include "Engine/Graphics/Water/ShallowWater.h"
#include "Engine/Scene/NoiseModifiers.h"
#include "Show/Creatures/UnitManager.h"
#include "Show/Scene/HaloGroups.h"
#include "Show/Scene/InteractiveMode.h"
#include "Show/Scene/LightGroup.h"
#include "Show/Scene/RandomSoundPlayer.h"
#include "Show/Scene/SceneCameras.h"
#include "Show/Scene/SceneObjectsSetup.h"

class Camera;
class GeomObject;
class Light;
class Material;
class SoundObject;
class Technique;

class Fernmoor : public CScreensaverApp {
public:
  // The antialiasing modes of the frame.
  static constexpr int ANTIALIASING_NONE = 0;
  static constexpr int ANTIALIASING_QUALITY = 1;
  static constexpr int ANTIALIASING_LEVEL = 2;
  // The loading steps of the set-up besides the main pack's records, and those of the sounds.
  static constexpr UINT SCENE_EXTRA_STEPS = 2728;
  static constexpr UINT SOUND_STEPS = 1897;

  explicit Fernmoor(const std::string &commandLine);
  ~Fernmoor() override;

  // The application's hooks the show fills.
  HRESULT UpdateFrame() override;
  void UpdateRandomSounds() override;
  bool OnKeyOrButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  HRESULT InitScene() override;
  void InitSound() override;
  HRESULT ReadSettings() override;
  void SetDefaultSettings() override;
  void DeleteSceneResources() override;
  void UpdateSoundListener() override;
  void RenderScene() override;
  bool OnTuningChanged(const std::string &name, float *value) override;
  // Draws the scene for one face of a dynamic environment map, with the device's view and projection set.
  void RenderEnvironment();

  // Set-up steps of the scene, in the order InitScene runs them.
  void ReadQualityFlag();
  void InitCameras();
  void BindCameraPlanes();
  void ApplySoundSettings();

  // Steps of a frame.
  void UpdateCameras();
  void UpdateSoundVolumes();

  // The fade level of the show's start at its time in seconds: a quarter sine from black over 3 seconds.
  static float StartFade(float seconds);
  // The application time in seconds.
  float AppTime() const;

  // The texture of the base name with ".dds", else ".tga", else ".png"; null when none loads.
  static IDirect3DTexture9 *LoadTextureByBaseName(const std::string &baseName);

  // Where the show reads the first-frame values and the per-frame steps from, for its tests.
  struct FirstFrameValues {
    bool read = false;
    float mipMapBias = 0.0f;
    D3DCOLOR ambient = 0;
    bool fogRead = false;
    bool radialDensity = false;
    int fogMode = 0;
    float fogDensity = 0.0f;
    float fogDensityReflection = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
  };

  // What the frame's steps report as they run (the steps' names); nothing by default.
  std::function<void(const char *step)> onStep;

protected:
  // The feature set-up steps of InitScene and the feature steps of a frame. Empty here: each feature's own
  // step fills its hook.
  virtual void InitSkybox();
  virtual void BindFogController();
  virtual void InitVertexColorMaterials();
  virtual void InitMultiMaterials();
  virtual void InitWaterFog();
  virtual void InitWater();
  virtual void InitGlass();
  virtual void InitLightGroups();
  virtual void InitBumpObjects();
  virtual void InitHalos();
  virtual void InitImpostors();
  virtual void BindAllColorRamps();
  virtual void InitRotationObjects();
  virtual void InitLeaves();
  virtual void InitFireflies();
  virtual void GroupMaterials();
  virtual void ApplyMaterialGroupTuning();
  virtual void InitBumpInformation();
  virtual void InitExpHeightFog();
  virtual void InitFlames();
  virtual void InitSteam();
  virtual void InitFireParticles();
  virtual void InitLiquid() {}
  virtual void InitLanterns();

  virtual void UpdateRotationObjects();
  virtual void RenderWaterTextures();
  virtual void RenderFarObjects();
  virtual void UpdateCauldronBubbles() {}
  virtual void UpdateLightGroups();
  virtual void RenderBumpObjects();
  virtual void RenderImpostors();
  virtual void RenderWaterSpecular();
  virtual void RenderWaterFogObject();
  virtual void RenderFlamesAndGlass();
  virtual void RenderSteam();
  virtual void UpdateFireParticles();
  virtual void RenderHalos();
  virtual void RenderFireflies();
  virtual void RenderMoonGlow();
  virtual void ApplyExpHeightFog();
  virtual void SetFogEnabled(bool enabled);

  // Lights, bump-mapped objects, materials, the height fog, flames and lanterns.
  void BindColorRamps(const std::set<Material *> &materials);
  void ApplyColorRamp(Material *material, float minimum, float maximum);
  void CollectFogEffects(std::set<Technique *> &effects);
  void RenderFlames();

  // The creatures: set up from the main scene, animated once a frame, and on a new camera moved to the places
  // it allows, one unit shown at a time.
  virtual void InitUnits();
  void UpdateUnits();
  virtual void MoveUnitsForCamera(Camera *camera);

  // The object tables: blending, custom fog and fog off by name.
  void ApplyObjectTables();
  void AddBlended(GeomObject *object);
  void Step(const char *name) {
    if (onStep) onStep(name);
  }
  // The tuning values read on the first frame.
  const FirstFrameValues &FirstFrame();

  SceneCameras m_Cameras;
  CInteractiveMode m_LookAround;
  bool m_bLookAround = false;
  bool m_bFollowCursor = false;
  Light *m_pSunLight = nullptr;

  SoundObject *m_pAmbientSound = nullptr;
  SoundObject *m_pTableSound = nullptr;
  SoundObject *m_pCauldronSound = nullptr;
  SoundObject *m_pFireSound = nullptr;
  RandomSoundPlayer m_RandomSounds;
  bool m_bSceneSoundsLoaded = false;
  bool m_bLoopingSoundsStarted = false;
  bool m_bMusicStarted = false;
  float m_fRolloffFactor = 1.0f;

  IDirect3DTexture9 *m_pFogMap = nullptr;
  bool m_bUnitsEnabled = true;
  // The colour ramps' own tuning tree.
  TuningControl m_ColorRampTuning;
  std::unique_ptr<Scene> m_pSkyScene;
  IDirect3DTexture9 *m_pBumpTexture = nullptr;
  IDirect3DCubeTexture9 *m_pEnvironmentCube = nullptr;
  std::vector<GeomObject *> m_BlendedObjects;
  // The fog's colour and density by where the scene camera looks, and its result for the frame.
  FogController m_FogController;
  float m_FogColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_FogControllerDensity = 0.0f;

  GlenUnits::UnitManager m_Units;
  // The unit shown (-1: none), the one shown last (-1: none yet), and the camera changes since the last move.
  int m_ShownUnit = -1;
  int m_LastShownUnit = -1;
  std::uint64_t m_UnitChanges = 0;

  // Sky, water, halos, glass, impostors, rotors, leaves, fireflies, steam and fire.
  void PrewarmParticles(CParticleRenderer &system);
  void RenderWithFarProjection(RenderQueue &list);
  void RenderReflectedEffects();
  bool AcceptWaterObject(GeomObject *object, bool above);
  void BindLeavesGroup(Leaves &entry, const LeavesGroup &group);
  // Frees with the main scene an object taken out of its table but still drawn by others.
  void KeepRemovedObject(Object *object);
  // The main scene's objects as the effect objects see them.
  CSceneObjectTable *SceneTable();
  std::unique_ptr<CSceneObjectTable> m_SceneTable;
  RenderQueue m_FarObjects;
  std::vector<std::unique_ptr<FarObject>> m_ReflectedSkyEntries;
  RenderQueue m_ReflectedSky;
  ShallowWater m_Water;
  bool m_bWaterEnabled = true;
  GeomObject *m_pWaterFog = nullptr;
  std::shared_ptr<CObjectList> m_UnderwaterObjects;
  std::shared_ptr<CObjectList> m_AbovewaterObjects;
  RenderQueue m_Halos;
  HaloSet m_InstancedHalos;
  HaloGroups m_HaloGroups;
  RenderQueue m_Glass;
  std::vector<std::unique_ptr<ImpostorBatch>> m_Impostors;
  std::vector<RotationObject> m_RotationObjects;
  std::unique_ptr<LeavesManager> m_Leaves;
  std::vector<LeavesGroup> m_LeavesGroups;
  // Whether the foliage sways; on unless a test turns it off before the set-up.
  bool m_bLeavesAnimated = true;
  std::vector<std::unique_ptr<CFireflies>> m_Fireflies;
  // The swarms' box sizes as last tuned, by swarm prefix; the boxes keep their set-up size.
  std::map<std::string, D3DXVECTOR3> m_FireflySizes;
  CParticleRenderer m_Steam;
  // Each fire system on the heap, so that the tuning setters' pointers into it stay valid as the list grows.
  std::vector<std::unique_ptr<CParticleRenderer>> m_FireParticles;
  // What the pre-warm of every particle system carries over below one step.
  float m_PrewarmRemainder = 0.0f;

  // Lights, bump-mapped objects, materials, the height fog, flames and lanterns.
  std::vector<LightGroup> m_LightGroups;
  std::vector<GeomObject *> m_BumpObjects;
  std::set<GeomObject *> m_CandleObjects;
  std::map<std::string, std::set<Material *>> m_MaterialGroups;
  std::set<Material *> m_FogMaterials;
  // The fog density the fog switch writes, read on its first use.
  struct FogToggle {
    bool read = false;
    float density = 0.0f;
  } m_FogToggle;
  RenderQueue m_Flames;
  std::shared_ptr<CNoiseRotation> m_LanternRotation = std::make_shared<CNoiseRotation>();

  FirstFrameValues m_FirstFrame;
  bool m_bFirstFrameDone = false;
  // The camera the last frame followed; null before the first.
  Camera *m_pLastFollowedCamera = nullptr;
};
