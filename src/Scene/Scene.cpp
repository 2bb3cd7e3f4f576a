/*
 * Holds a scene's objects, materials and resources, fills it from pack files and draws it. A load
 * parses a pack, or takes one parsed beforehand, builds materials first, then lights, geometry and
 * cameras, and finally links the objects by parent name and registers them through AddObject.
 * Registration also enters geometry that has parts in the render list and lights in the device
 * light list. Update runs the object tree, camera, octree, lights and occluders before drawing,
 * while Render only applies the active camera and draws again.
 */
#include "Engine/Scene/Scene.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/CameraView.h"
#include "Engine/Scene/ScenePackReader.h"
#include "Engine/Scene/StorageFileInputStream.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"

namespace {

// The pattern must cover the whole text: "wall" does not match "wall_01", but "wall.*" does. A
// pattern that does not compile is logged and counts as no match, so callers need not catch
// anything for it.
bool WholeMatch(const std::string& pattern, const std::string& text) {
  try {
    return std::regex_match(text, std::regex(pattern, std::regex::ECMAScript));
  } catch (const std::regex_error&) {
    CLog::Print("ERROR: \"%s\" is not a valid pattern\n", pattern.c_str());
    return false;
  }
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// True when attaching `child` below `parent` would make a loop (a pack is outside input).
bool WouldLoop(const Object* parent, const Object* child) {
  // The walk starts at the parent itself, so an object naming itself as parent is caught at the
  // first step.
  for (const Object* at = parent; at != nullptr; at = at->m_Parent)
    if (at == child) return true;
  return false;
}

}  // namespace

// LoadSceneFile hands these links to each GeomObject it builds, which is how geometry reaches the
// scene's materials and objects while it is being constructed.
Material* Scene::CGeometrySceneLinks::FindMaterial(const std::string& name) { return m_Scene.FindMaterial(name); }
void Scene::CGeometrySceneLinks::AddMaterial(Material* material) { m_Scene.AddMaterial(material); }
bool Scene::CGeometrySceneLinks::MatchesSmoothingPattern(const std::string& name) { return m_Scene.MatchesPattern(name); }
Object* Scene::CGeometrySceneLinks::FindObject(const std::string& name) {
  // TypeObject switches off the kind check in FindObject, so an object of whatever kind can be
  // returned.
  return m_Scene.FindObject(name, Object::TypeObject);
}
bool Scene::CGeometrySceneLinks::AddObject(Object* object) { return m_Scene.AddObject(object); }

Scene::Scene(void* renderContext)
    : m_Root(new GeomObject(std::string("SceneRoot"))),
      m_RenderContext(renderContext),
      m_LightList(new LightManager(CRenderDevice::Instance())),
      m_OccluderSet(new OccluderList),
      m_Octree(new COctreeManager(this)) {}

Scene::~Scene() {
  // Tuning handlers share these links and may outlive the scene. Nulling the pointer inside each
  // link makes them do nothing, and it has to happen before the lights are deleted below.
  for (auto& [light, link] : m_LightTuningLinks) *link = nullptr;
  m_LightTuningLinks.clear();
  // Objects first: a geometry object leaves the culling structures as it goes.
  for (auto& [name, object] : m_Objects) delete object;
  // AddObject turned these down, so they are not in m_Objects and the loop above has not deleted
  // them.
  for (Object* object : m_RefusedObjects) delete object;
  for (auto& [name, material] : m_Materials) delete material;
  for (auto& [name, resource] : m_Resources)
    if (resource) resource->Release();
  if (m_OwnsLightList) delete m_LightList;
  delete m_Root;
  delete m_OccluderSet;
  delete m_Octree;
  m_Objects.clear();
  m_RefusedObjects.clear();
  m_Materials.clear();
  m_Resources.clear();
  m_Lights.clear();
  m_ParsedPacks.clear();
}

// Parses a pack and keeps it in m_ParsedPacks under its name until LoadSceneFile uses it, so
// parsing can be done ahead of loading. Returns the number of records; 0 means failure, but also a
// valid pack that has none.
int Scene::ParseSceneFile(const std::string& name) {
  Storage::CMainStorage* storage = Storage::CMainStorage::Instance();
  m_RecordCount = 0;
  Storage::IStorageFile* file = storage->Open(name);
  if (file == nullptr) return 0;

  auto record = std::make_unique<ScenePack::Scene>();
  bool parsed;
  std::string reason;
  {
    // The block ends the stream's life before the file it reads from is closed. The error text is
    // copied out because the reader goes with it.
    StorageFileInputStream input(file);
    ScenePack::CScenePackReader reader(ScenePack::CScenePackReader::DefaultTotalBytesLimit,
                                       ScenePack::CScenePackReader::DefaultRecursionLimit);
    parsed = reader.Parse(name, input, *record);
    reason = reader.GetError();
  }
  storage->Close(file);

  if (!parsed) {
    // Nothing of a pack that does not parse is used: half a pack would hang objects on missing parents and
    // materials.
    CLog::Print("FAILED to parse scene file: %s\n", name.c_str());
    if (!reason.empty()) CLog::Print("%s\n", reason.c_str());
    m_ParsedPacks.erase(name);
    return 0;
  }

  m_RecordCount = record->textureimage_size() + record->material_size() + record->geomobject_size() +
                  record->camera_size() + record->light_size();
  m_ParsedPacks[name] = std::move(record);
  return m_RecordCount;
}

// Builds everything in one pack and adds it to the scene. The parsed pack is used up by the load,
// so loading the same name again parses the file again.
void Scene::LoadSceneFile(const std::string& name, CLoadingProgressHandler* progress) {
  m_CurrentFile = name;
  if (m_FirstFile.empty()) m_FirstFile = name;

  Storage::CMainStorage* storage = Storage::CMainStorage::Instance();
  std::unique_ptr<Storage::CDiskStorage> textureDirectory;
  // Swaps the last four characters, meant as the extension, for the texture directory's ending:
  // "hall.bin" gives "hall.textures". A name shorter than four characters gives just ".textures".
  const std::string textureDirName = (name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string()) + ".textures";
  std::error_code ignored;
  // The overload with an error code does not throw, so a missing directory simply means that no
  // extra storage is added.
  if (std::filesystem::is_directory(textureDirName, ignored)) {
    textureDirectory = std::make_unique<Storage::CDiskStorage>();
    textureDirectory->SetDirectory(textureDirName);
    storage->AddStorage(textureDirectory.get(), false);
  }
  // The main storage was given a raw pointer, so the directory must be taken out of it before the
  // object is destroyed. Both the failure return and the normal end call this.
  auto dropTextureDirectory = [&] {
    if (textureDirectory) storage->RemoveStorage(textureDirectory.get());
    textureDirectory.reset();
  };

  if (m_ParsedPacks.find(name) == m_ParsedPacks.end()) ParseSceneFile(name);
  auto entry = m_ParsedPacks.find(name);
  if (entry == m_ParsedPacks.end() || !entry->second) {
    CLog::Print("FAILED to load scene file: %s\n", name.c_str());
    dropTextureDirectory();
    return;
  }
  const ScenePack::Scene& pack = *entry->second;

  int index = 0;
  // The index is passed before it is raised, so a pack of five records reports 0 to 4.
  auto report = [&] {
    if (progress) progress->OnProgress(index, m_RecordCount);
    ++index;
  };

  TextureFileTable images;
  for (const ScenePack::TextureImage& image : pack.textureimage()) {
    // The table points into the pack rather than copying images. When two images share a name, the
    // later one wins.
    images[image.name()] = &image;
    report();
  }
  m_TextureLoading.images = images;

  for (const ScenePack::Material& record : pack.material()) {
    RunLoadingHooks(record.name(), true);
    auto* material = new Material(record, images, m_TextureLoading);
    // AddMaterial deletes a material whose name is already taken, so the pointer must not be used
    // after this call. The hook below therefore takes the name from the record.
    AddMaterial(material);
    RunLoadingHooks(record.name(), false);
    report();
  }
  m_TextureLoading.images.clear();  // they point into the pack, which goes at the end of this load

  bool hasAmbient = false;
  uint32_t ambient = 0;
  std::vector<std::string> ambientExcluded;
  if (pack.has_environment()) {
    const ScenePack::Environment& environment = pack.environment();
    if (environment.has_ambient()) {
      hasAmbient = true;
      const float colour[4] = {environment.ambient().r(), environment.ambient().g(), environment.ambient().b(), 1.0f};
      ambient = ColourToArgb(colour);
      m_AmbientColour = ambient;
    }
    ambientExcluded.assign(environment.ambientexcludedobject().begin(), environment.ambientexcludedobject().end());
  }

  std::multimap<std::string, Object*> loaded;
  std::vector<Light*> packLights;
  // Lights are built before geometry because each geometry object below is checked against the
  // exclusion lists of this pack's lights.
  for (const ScenePack::Light& record : pack.light()) {
    RunLoadingHooks(record.object().name(), true);
    auto* light = new Light(record);
    loaded.emplace(light->m_Name, light);
    packLights.push_back(light);
    RunLoadingHooks(record.object().name(), false);
    report();
  }

  for (const ScenePack::GeomObject& record : pack.geomobject()) {
    RunLoadingHooks(record.object().name(), true);
    auto* object = new GeomObject(record, &m_GeometryLinks);
    RunLoadingHooks(record.object().name(), false);
    // The pack's ambient colour is stored on each object instead of being applied globally, which
    // lets the names on the exclusion list go without it.
    if (hasAmbient && !Contains(ambientExcluded, object->m_Name)) {
      object->m_AmbientOverride = true;
      object->m_AmbientColour = ambient;
    }
    for (Light* light : packLights) {
      if (Contains(light->m_ExcludedObjects, object->m_Name)) {
        object->m_HasExcludedLights = true;
        object->m_ExcludedLights.push_back(light);
      }
    }
    loaded.emplace(object->m_Name, object);
    report();
  }

  for (const ScenePack::Camera& record : pack.camera()) {
    RunLoadingHooks(record.object().name(), true);
    auto* camera = new Camera(record);
    loaded.emplace(camera->m_Name, camera);
    RunLoadingHooks(record.object().name(), false);
    report();
    // Only the first camera is taken, and only if none is active yet, so loading a second pack
    // does not change the view.
    if (m_ActiveCamera == nullptr) m_ActiveCamera = camera;
  }

  // Linking waits until all records are built, so a parent may come later in the pack than its
  // child or be of another kind.
  LinkObjects(loaded);

  // This frees the pack, so neither its reference nor the image table may be used from here on.
  m_ParsedPacks.erase(entry);
  m_Root->Update();
  dropTextureDirectory();
}

// Finds each object's parent by name, first in the pack just loaded and then in the scene, and
// falls back to the root if there is none. The multimap keeps objects with equal names, so a
// duplicate still reaches AddObject and is refused there instead of being lost.
void Scene::LinkObjects(std::multimap<std::string, Object*>& loaded) {
  for (auto& [name, object] : loaded) {
    Object* parent = nullptr;
    const std::string& parentName = object->m_ParentName;
    if (!parentName.empty()) {
      // Among equal names lower_bound gives the one inserted first, so a light is preferred to
      // geometry, and geometry to a camera.
      auto local = loaded.lower_bound(parentName);
      if (local != loaded.end() && local->first == parentName) {
        parent = local->second;
      } else {
        auto existing = m_Objects.find(parentName);
        if (existing != m_Objects.end()) parent = existing->second;
      }
    }
    // If A names B as parent and B names A, A is attached to B first. B then finds itself above A
    // and goes below the root instead.
    if (parent != nullptr && WouldLoop(parent, object)) {
      CLog::Print("ERROR: object \"%s\" cannot hang below \"%s\": they would form a loop\n", name.c_str(),
                  parentName.c_str());
      parent = nullptr;
    }
    Object::AttachTo(parent != nullptr ? parent : m_Root, object);
    // A refused object is already attached and may be the parent of others, so it is kept and
    // deleted with the scene.
    if (!AddObject(object)) m_RefusedObjects.push_back(object);
  }
}

// Registers an object under its name and enters it in the structures for its kind. Returns false
// for null or a name already taken, and then leaves the object untouched, so it stays the caller's
// to keep or delete.
bool Scene::AddObject(Object* object) {
  if (object == nullptr) return false;
  if (m_Objects.find(object->m_Name) != m_Objects.end()) {
    CLog::Print("ERROR: object \"%s\" already exists in the scene!\n", object->m_Name.c_str());
    return false;
  }
  m_Objects[object->m_Name] = object;

  const std::string& name = object->m_Name;
  if (name.rfind("bb_", 0) == 0) {
    object->m_Billboard = true;
  } else if (name.rfind("bb2_", 0) == 0) {
    object->m_Billboard = true;
    object->m_Axial = false;
  }

  // Objects from LinkObjects arrive with a parent; this catches those added directly.
  if (object->m_Parent == nullptr) Object::AttachTo(m_Root, object);

  const int kind = object->GetType();
  if (kind == Object::TypeGeomObject) {
    auto* geometry = static_cast<GeomObject*>(object);
    if (geometry->GetPartCount() > 0) {
      m_RenderList.AddObject(*geometry);
      geometry->m_OccluderManager = m_OccluderSet;
      // Geometry with "Occluder" anywhere in its name serves to hide other things: the vertices of
      // its first mesh go to the occluder list and it is made invisible itself. A mesh without
      // vertex data is passed as null with a count of zero.
      if (name.find("Occluder") != std::string::npos && !geometry->m_Meshes.empty()) {
        const Mesh& mesh = *geometry->m_Meshes[0];
        m_OccluderSet->AddOccluder(geometry, mesh.m_VertexData ? mesh.m_VertexData->data() : nullptr,
                                   mesh.m_VertexData ? mesh.m_VertexCount : 0, mesh.m_Stride);
        geometry->m_IsOccluder = true;
        geometry->m_Visible = false;
      }
    }
  } else if (kind == Object::TypeLight) {
    auto* light = static_cast<Light*>(object);
    light->m_RenderContext = m_RenderContext;
    light->m_On = true;
    AddLightToList(*m_LightList, light);
    m_Lights.push_back(light);
  }
  return true;
}

// Takes an object out of the scene without deleting it. The search compares pointers, not names,
// so passing a refused duplicate does not remove the registered object of the same name.
void Scene::RemoveObject(Object* object) {
  if (object == nullptr) return;
  for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
    if (it->second != object) continue;
    m_Objects.erase(it);
    const int kind = object->GetType();
    if (kind == Object::TypeGeomObject) {
      m_RenderList.RemoveObject(*static_cast<GeomObject*>(object));
    } else if (kind == Object::TypeLight) {
      // The caller may delete what it removed: the device lights must not keep it.
      auto* light = static_cast<Light*>(object);
      m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
      auto& list = m_LightList->m_Lights;
      list.erase(std::remove(list.begin(), list.end(), light), list.end());
      auto& applied = m_LightList->m_AppliedLights;
      applied.erase(std::remove(applied.begin(), applied.end(), light), applied.end());
      UnlinkLightTuning(light);
    }
    // The camera pointer does not own its object, so it is cleared before the caller can delete
    // the camera.
    if (m_ActiveCamera == object) m_ActiveCamera = nullptr;
    return;
  }
}

Object* Scene::FindObject(const std::string& name, int kind) {
  auto it = m_Objects.find(name);
  if (it == m_Objects.end()) return nullptr;
  // TypeObject accepts every kind; for another value, an object of the wrong kind is treated as
  // not found.
  if (kind != Object::TypeObject && it->second->GetType() != kind) return nullptr;
  return it->second;
}

Material* Scene::FindMaterial(const std::string& name) {
  auto it = m_Materials.find(name);
  return it == m_Materials.end() ? nullptr : it->second;
}

// Takes over the material in either case: it is stored, or deleted when the name is taken. After a
// false result for a non-null material the caller's pointer is dead.
bool Scene::AddMaterial(Material* material) {
  if (material == nullptr) return false;
  auto [it, added] = m_Materials.emplace(material->name, material);
  if (!added) {
    // The first one stays: objects already loaded draw with it.
    CLog::Print("ERROR: material \"%s\" already exists in the scene!\n", material->name.c_str());
    delete material;
    return false;
  }
  return true;
}

bool Scene::MatchesPattern(const std::string& name) {
  for (const std::string& pattern : m_Patterns)
    if (WholeMatch(pattern, name)) return true;
  return false;
}

void Scene::RunLoadingHooks(const std::string& name, bool before) {
  for (auto& [pattern, hook] : m_LoadingHooks)
    if (hook && WholeMatch(pattern, name)) hook(before);
}

// Runs one frame. The camera is made current before the tree update but applied after it, so that
// changes the update makes to the camera count for this frame. Without an active camera the octree
// is skipped, and the occluder list is updated with null.
void Scene::Update() {
  if (m_ActiveCamera) SetCurrentCameraView(m_ActiveCamera);
  m_Root->Update();
  if (m_ActiveCamera) m_ActiveCamera->Apply(m_RenderContext);
  if (m_ActiveCamera) m_Octree->Update();
  m_LightList->ApplyLights();
  m_OccluderSet->Update(m_ActiveCamera);
  m_RenderList.Render();
}

void Scene::Render() {
  if (m_ActiveCamera) {
    SetCurrentCameraView(m_ActiveCamera);
    m_ActiveCamera->Apply(m_RenderContext);
  }
  m_RenderList.Render();
}

void Scene::SetActiveCamera(Camera* camera) {
  m_ActiveCamera = camera;
  if (camera) SetCurrentCameraView(camera);
}

// Steps through the cameras in the map's order and wraps round. With cameras A, B and C, null
// gives A, A gives B and C gives A again. An unknown camera gives the first, and a scene with no
// cameras gives null.
Camera* Scene::GetNextCamera(Camera* camera) {
  Camera* first = nullptr;
  bool takeNext = camera == nullptr;
  for (auto& [name, object] : m_Objects) {
    if (object->GetType() != Object::TypeCamera) continue;
    auto* candidate = static_cast<Camera*>(object);
    if (takeNext) return candidate;
    if (first == nullptr) first = candidate;
    if (candidate == camera) takeNext = true;
  }
  return first;
}

void Scene::RegisterMaterialTuning(const std::string& prefix, TuningControl* control) {
  if (control == nullptr) return;
  for (auto& [name, material] : m_Materials) {
    std::string tuningName = material->name;
    // Dots separate the levels of a tuning name, so they and spaces are replaced: "rock wall.01"
    // becomes "rock_wall_01".
    std::replace(tuningName.begin(), tuningName.end(), ' ', '_');
    std::replace(tuningName.begin(), tuningName.end(), '.', '_');
    Technique* technique = material->GetTechnique();
    if (technique == nullptr) continue;
    Material* owner = material;
    // The binding asks the material for its technique whenever the function is called, instead of
    // holding on to the one found now.
    technique->BindTuning([owner] { return owner->GetTechnique(); }, *control,
                          prefix + "Materials." + tuningName + ".");
  }
  // Maps bump materials to names shared by their first word: "Scene.Materials.bump_rock_01.Gloss"
  // becomes "BumpMaterials.rock.Gloss". The first group is lazy, so it stops at the first
  // underscore that lets the rest match.
  control->AddRedirect(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
}

void Scene::OnEffectUpdate(std::weak_ptr<Effect>) {
  if (m_TuningControl == nullptr) return;
  m_TuningControl->NotifyAll();
  RegisterMaterialTuning("Scene.", m_TuningControl);
}

void Scene::AddLightToList(LightManager& lightList, Light* light) {
  lightList.m_Lights.push_back(light);
  int slot = 0;
  // Renumbers the whole list so that lit lights have consecutive device indices: on, off, on gives
  // 0, -1, 1.
  for (Light* each : lightList.m_Lights) each->m_DeviceIndex = each->m_On ? slot++ : -1;
}

// Takes red, green, blue, alpha and packs them with alpha in the top byte: {1, 0.5, 0, 1} gives
// 0xFFFF8000.
uint32_t Scene::ColourToArgb(const float colour[4]) {
  auto channel = [](float value) -> uint32_t {
    if (value >= 1.0f) return 255;
    // Written as a negated comparison so that NaN also ends up as 0 instead of reaching the
    // integer cast.
    if (!(value > 0.0f)) return 0;
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
  };
  return channel(colour[3]) << 24 | channel(colour[0]) << 16 | channel(colour[1]) << 8 | channel(colour[2]);
}
