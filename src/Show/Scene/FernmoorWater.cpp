// The pond: "Water_01" leaves the scene for the shallow water, which gets the scene's textures and lights,
// the objects it shows under and above its surface and the effects it reflects; a clone of the surface draws
// the water's fog.
#include "Show/Scene/Fernmoor.h"

#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log.h"

namespace {

const char kWaterName[] = "Water_01";

// Objects the scene took out of its table but still draws through others; freed with the scene.
class RemovedObjects : public Scene::CResource {
public:
  // Frees the kept objects and then the holder itself, so the holder must come from new and must
  // not be touched after this call.
  void Release() override {
    for (Object *object : objects) delete object;
    delete this;
  }
  std::vector<Object *> objects;
};

// One unskinned mesh is enough. Null entries are passed over, and an object with no meshes at all
// gives false.
bool HasUnskinnedMesh(GeomObject *object) {
  for (auto &mesh : object->m_Meshes)
    if (mesh && !mesh->m_Skinned) return true;
  return false;
}

}  // namespace

// Hands the object over to be deleted when the scene's resources are released. Pass an object only
// once, since a second entry would be deleted twice.
void Fernmoor::KeepRemovedObject(Object *object) {
  if (m_pMainScene == nullptr || object == nullptr) return;
  // The lookup inserts a null slot on first use, and the reference lets the new holder go straight
  // into the map. The cast below relies on this key being used for no other resource type.
  Scene::CResource *&slot = m_pMainScene->m_Resources["Fernmoor.RemovedObjects"];
  if (slot == nullptr) slot = new RemovedObjects;
  static_cast<RemovedObjects *>(slot)->objects.push_back(object);
}

// Built on first use from pointers to the main scene's object table and render list; null as long
// as there is no main scene.
CSceneObjectTable *Fernmoor::SceneTable() {
  if (!m_SceneTable && m_pMainScene != nullptr)
    m_SceneTable = std::make_unique<CSceneObjectTable>(&m_pMainScene->m_Objects, &m_pMainScene->m_RenderList);
  return m_SceneTable.get();
}

// Looks the surface up by name in the main scene. InitWater takes it out of the scene's table, so
// the clone has to be made before that.
void Fernmoor::InitWaterFog() {
  GeomObject *water = m_pMainScene != nullptr ? FindGeometry(*m_pMainScene, kWaterName) : nullptr;
  if (water == nullptr) return;
  m_pWaterFog = water->Clone("Fog", &m_pMainScene->m_GeometryLinks, nullptr, false, true, true);
  if (m_pWaterFog == nullptr) return;
  // RenderWaterFogObject draws the clone itself, so it must not stay in the scene's render list as
  // well.
  m_pMainScene->m_RenderList.RemoveObject(*m_pWaterFog);
  // Only the first mesh's material gets the fog pattern, which matches the single part that
  // RenderWaterFogObject draws.
  if (Material *material = m_pWaterFog->m_Meshes.empty() ? nullptr : m_pWaterFog->m_Meshes[0]->m_Material) {
    material->effect.pattern = "WaterFog";
    material->Rebuild();
  }
}

// A filter with a side effect: accepting an object is also what registers it with the water. The
// water surface is refused, so it never appears in its own reflection or refraction.
bool Fernmoor::AcceptWaterObject(GeomObject *object, bool above) {
  if (object == nullptr || object == m_Water.m_WaterObject || !HasUnskinnedMesh(object)) return false;
  if (above)
    m_Water.AddReflectedObject(object);
  else
    m_Water.AddRefractedObject(object);
  return true;
}

void Fernmoor::InitWater() {
  GeomObject *water = m_pMainScene != nullptr ? FindGeometry(*m_pMainScene, kWaterName) : nullptr;
  if (water == nullptr) {
    CLog::Print("FAILED to find water object: %s\n", kWaterName);
    // Mode 0 is what RenderWaterTextures and RenderWaterSpecular test, so without a surface both
    // do nothing.
    m_Water.m_Mode = 0;
    return;
  }
  m_pMainScene->RemoveObject(water);
  // Out of the scene's table, so the scene would not free it: it goes with the scene all the same.
  KeepRemovedObject(water);
  m_Water.m_Mode = 2;
  // Set before the object lists are loaded, because AcceptWaterObject compares candidates with it.
  m_Water.m_WaterObject = water;
  m_Water.m_DiffuseWaterObject = water;
  m_Water.UpdateClipPlanes();
  m_Water.m_EnvironmentTexture = m_pEnvironmentCube;
  m_Water.m_BumpTexture = m_pBumpTexture;
  m_Water.Init(m_Tuning);
  m_Water.m_ReflectionFog = true;

  CSceneObjectTable *table = SceneTable();
  m_UnderwaterObjects = std::make_shared<CObjectList>(table);
  m_UnderwaterObjects->SetFilter(
      [this](Object *object) { return AcceptWaterObject(static_cast<GeomObject *>(object), false); });
  m_UnderwaterObjects->LoadPatterns("UnderwaterObjects.txt");
  static const std::regex underwater("Underwater.*", std::regex::ECMAScript);
  // Objects found by name skip the skinned mesh test of the filter. They also leave the main
  // render list, so only the water pass still has them to draw.
  ForEachNamedGeometry(*m_pMainScene, underwater, [this](GeomObject *object) {
    m_Water.AddRefractedObject(object);
    m_pMainScene->m_RenderList.RemoveObject(*object);
  });

  m_AbovewaterObjects = std::make_shared<CObjectList>(table);
  m_AbovewaterObjects->SetFilter(
      [this](Object *object) { return AcceptWaterObject(static_cast<GeomObject *>(object), true); });
  m_AbovewaterObjects->LoadPatterns("AbovewaterObjects.txt");
  // The order matters: the sky goes in before the reflected objects, and the blended effects come
  // after them.
  m_Water.m_BeforeReflection.push_back([this] { RenderWithFarProjection(m_ReflectedSky); });
  m_Water.m_AfterReflection.push_back([this] { RenderReflectedEffects(); });

  GeomObject *sky = FindGeometry(*m_pMainScene, "Reflection_Skybox01");
  // The sky scene is searched only when the main scene has no such object.
  if (sky == nullptr && m_pSkyScene) sky = FindGeometry(*m_pSkyScene, "Reflection_Skybox01");
  if (sky != nullptr) {
    // The water draws no far objects of its own: the sky it reflects is drawn by its first reflection callback.
    m_ReflectedSkyEntries.push_back(std::make_unique<FarObject>(sky, 0));
    m_ReflectedSky.AddObject(*m_ReflectedSkyEntries.back());
    // Fog is overridden as disabled and with density 0, so the reflected sky is not tinted by the
    // scene's fog.
    sky->m_FogEnableSet = true;
    sky->m_FogEnable = false;
    sky->m_FogDensitySet = true;
    sky->m_FogDensity = 0;
    m_pMainScene->m_RenderList.RemoveObject(*sky);
  }
  static const std::regex abovewater("Abovewater_.*", std::regex::ECMAScript);
  ForEachNamedGeometry(*m_pMainScene, abovewater, [this, sky](GeomObject *object) {
    if (object == sky) return;
    m_Water.AddReflectedObject(object);
    m_pMainScene->m_RenderList.RemoveObject(*object);
  });
}

// Runs as the water's callback after the reflected objects. The active camera is fetched on each
// call, so a camera change needs no new callback.
void Fernmoor::RenderReflectedEffects() {
  Camera *camera = m_pMainScene != nullptr ? m_pMainScene->GetActiveCamera() : nullptr;
  if (camera == nullptr) return;
  for (auto &batch : m_Impostors) batch->Render(camera);
  m_Halos.Render();
  m_InstancedHalos.Render(camera);
}

void Fernmoor::RenderWaterTextures() {
  if (m_Water.m_Mode == 0 || m_Water.m_WaterObject == nullptr || m_pMainScene == nullptr) return;
  // Fog colour and density are copied on each call, so changes to them reach the reflection in the
  // same frame.
  m_Water.m_ReflectionFogColour = D3DXVECTOR4(m_FogColour[0], m_FogColour[1], m_FogColour[2], m_FogColour[3]);
  m_Water.m_ReflectionFogDensity = m_FirstFrame.fogDensityReflection;
  m_Water.RenderTextures(m_pMainScene->GetActiveCamera());
}

void Fernmoor::RenderWaterSpecular() {
  if (m_Water.m_Mode == 0 || m_Water.m_WaterObject == nullptr) return;
  m_Water.RenderWater();
}

void Fernmoor::RenderWaterFogObject() {
  IDirect3DDevice9 *d3d = GetDevice();
  if (m_pWaterFog == nullptr || d3d == nullptr || m_pWaterFog->m_Meshes.empty()) return;
  m_pWaterFog->RenderPart(d3d, 0);
}
