#pragma once
// Everything that scene packs bring into the player: objects by name under one root, materials, lights and
// their device slots, the ambient colour and the active camera. Loads packs into live objects and drives the
// per-frame update of the tree.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/GeometryLinks.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Graphics/TexMap/TextureCache.h"
#include "Engine/Scene/OccluderList.h"
#include "Engine/Scene/OctreeManager.h"
#include "Engine/Scene/Scene.pb.h"

class Camera;
class GeomObject;
class Light;
class Material;
class Object;
class TuningControl;

class Scene : public EffectUpdateObserver {
public:
  class CLoadingProgressHandler {
  public:
    virtual ~CLoadingProgressHandler() = default;
    // After each record has become an object: index counts from 0 over one load, total is the record count
    // of the pack parsed last.
    virtual void OnProgress(int index, int total) = 0;
  };

  // What the scene releases when it goes; added by code that hangs its own resources on the scene.
  class CResource {
  public:
    virtual ~CResource() = default;
    virtual void Release() = 0;
  };

  using LoadingHook = std::function<void(bool before)>;

  explicit Scene(void* renderContext);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() override;

  void LoadSceneFile(const std::string& name, CLoadingProgressHandler* progress);
  // Parses a pack without making objects; its record count, 0 when it cannot be opened or read.
  int ParseSceneFile(const std::string& name);

  // False when the object was refused (null, or a name already taken); a refused object stays the caller's.
  bool AddObject(Object* object);
  void RemoveObject(Object* object);
  // Kind: Object::TypeGeomObject, TypeLight, TypeCamera, or TypeObject for any kind.
  Object* FindObject(const std::string& name, int kind);
  Material* FindMaterial(const std::string& name);
  // Enters a material made elsewhere; the scene owns it from then on. False (and the material deleted) when
  // the name is taken.
  bool AddMaterial(Material* material);
  bool MatchesPattern(const std::string& name);

  void Update();
  // Draws the render list for the active camera.
  void Render();

  void RegisterMaterialTuning(const std::string& prefix, TuningControl* control);
  // Keeps the tree, makes every light tunable, then binds the materials' parameters.
  void BindTuning(TuningControl* control, const std::string& prefix);
  // Attenuation, range, on/off, shader smoothing and colour of every light as prefix + name + "." + key;
  // the handlers stop reaching a light once it has left the scene.
  void BindLightTuning(const std::string& prefix, TuningControl* control);

  // The static-object octree and the occluders.
  void BuildOctree(int kind, int depth);
  void RemoveStaticObject(GeomObject* object);
  void RemoveStaticObject(Object* object);
  void AddExcludedObject(Object* object);
  void AddExcludedStaticObject(const std::string& name);
  void DrawOctreeDebug();
  void SetOctreeEnabled(bool enabled);
  void UpdateOctree();
  int GetCulledCount();
  void DumpStaticObjects();
  void EnableOccluders();
  void DisableOccluders();

  // A regular expression the names of objects are matched against when their meshes are built.
  void AddNamePattern(const std::string& pattern);
  // The first scene pack loaded into the scene.
  void SetPackName(const std::string& name);
  const std::string& GetPackName() const { return m_FirstFile; }
  unsigned GetMaterialCount() const { return static_cast<unsigned>(m_Materials.size()); }
  // The n-th material in name order; null past the count.
  Material* GetMaterialByIndex(unsigned n);
  void OnEffectUpdate(std::weak_ptr<Effect> effect) override;
  void SetTuningControl(TuningControl* control) { m_TuningControl = control; }

  Camera* GetActiveCamera() const { return m_ActiveCamera; }
  // Also publishes the camera as the one that billboards and the renderer read.
  void SetActiveCamera(Camera* camera);
  // The camera after `camera` in name order, wrapping; the first camera for null; null without cameras.
  Camera* GetNextCamera(Camera* camera);

  static void AddLightToList(LightManager& lightList, Light* light);
  // Four float channels to A8R8G8B8.
  static uint32_t ColourToArgb(const float colour[4]);

  std::string m_CurrentFile;
  std::map<std::string, Object*> m_Objects;
  GeomObject* m_Root;
  std::map<std::string, Material*> m_Materials;
  std::vector<Light*> m_Lights;
  Camera* m_ActiveCamera = nullptr;
  std::map<std::string, CResource*> m_Resources;
  void* m_RenderContext;
  bool m_OwnsLightList = true;
  LightManager* m_LightList;
  uint32_t m_AmbientColour = 0;
  std::map<std::string, LoadingHook> m_LoadingHooks;
  OccluderList* m_OccluderSet;
  COctreeManager* m_Octree;
  RenderQueue m_RenderList;
  std::unordered_map<std::string, std::unique_ptr<ScenePack::Scene>> m_ParsedPacks;
  int m_RecordCount = 0;
  TuningControl* m_TuningControl = nullptr;
  std::string m_FirstFile;
  std::vector<std::string> m_Patterns;
  // The texture cache, the images of the pack being loaded and the device, for the materials' maps.
  TextureLoadingContext m_TextureLoading;

  // What the geometry the scene loads asks of it: its materials, smoothing patterns and objects.
  class CGeometrySceneLinks : public CGeometryLinks {
  public:
    explicit CGeometrySceneLinks(Scene& scene) : m_Scene(scene) {}
    Material* FindMaterial(const std::string& name) override;
    void AddMaterial(Material* material) override;
    bool MatchesSmoothingPattern(const std::string& name) override;
    Object* FindObject(const std::string& name) override;
    bool AddObject(Object* object) override;

  private:
    Scene& m_Scene;
  };
  CGeometrySceneLinks m_GeometryLinks{*this};

private:
  void RunLoadingHooks(const std::string& name, bool before);
  void LinkObjects(std::multimap<std::string, Object*>& loaded);

  // Objects refused as duplicates while loading: they stay in their parent's children (and are updated with
  // the tree) but are not found, drawn or lit; the scene frees them with the rest.
  std::vector<Object*> m_RefusedObjects;
  // What the light tuning handlers reach their light through: cleared when the light leaves the scene.
  std::map<Light*, std::shared_ptr<Light*>> m_LightTuningLinks;
  void UnlinkLightTuning(Light* light);
};
