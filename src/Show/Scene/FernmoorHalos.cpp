// Halos, glass and impostors: each leaves the main render list for a list of its own that the frame draws in
// its place; halos fade in their groups, glass reflects the environment cube, impostors become batches.
#include "Show/Scene/Fernmoor.h"

#include <set>

#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObjectPart.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Camera.h"

namespace {

// Moves matching objects from the main scene's render list into m_Halos and m_Glass, and builds
// the instanced halos and impostor batches from the scene's object table. For halos and glass the
// set-up also picks a new effect pattern, rebuilds the material and binds its variables to the
// tuning, taking the object's first mesh as the source of the material. An object with no meshes,
// or a null first one, has no material to change but still moves to its new list. Drawing the
// instanced halos and the impostors needs an active camera.
Material *FirstMaterial(GeomObject *object) {
  return object->m_Meshes.empty() || !object->m_Meshes[0] ? nullptr : object->m_Meshes[0]->m_Material;
}

// Rebuilds the material with its new effect and, when one compiled, ties the effect's tuned variables to the tree.
void RebuildAndBind(Material *material, TuningControl &tuning, const std::string &prefix) {
  if (material->Rebuild() == nullptr) return;
  // The technique is looked up through the material on each request, so the binding follows a
  // later rebuild. The material must outlive the binding, as only its pointer is captured.
  material->GetTechnique()->BindTuning([material] { return material->GetTechnique(); }, tuning, prefix);
}

}  // namespace

void Fernmoor::InitHalos() {
  if (m_pMainScene == nullptr) return;
  static const std::regex halos("bb2?_.*[Hh]alo.*", std::regex::ECMAScript);
  ForEachNamedGeometry(*m_pMainScene, halos, [this](GeomObject *halo) {
    m_Halos.AddObject(*halo);
    m_pMainScene->m_RenderList.RemoveObject(*halo);
    if (Material *material = FirstMaterial(halo)) {
      material->effect.pattern = "Halo_MatDiffMix";
      RebuildAndBind(material, m_Tuning, "Halo.");
    }
    halo->m_AmbientOverride = true;
    halo->m_AmbientColour = 0x00FFFFFF;
  });
  // Built after the loop, so the render list handed over no longer holds the halos moved above.
  CSceneObjectTable table(&m_pMainScene->m_Objects, &m_pMainScene->m_RenderList);
  m_InstancedHalos.Build(table, m_Tuning, "Halo");
  m_HaloGroups.AddObjects("TrafficLights", *m_pMainScene, "bb2_.*traffic.*");
  m_HaloGroups.AddObjects("Train", *m_pMainScene, "bb2_.*Loco.*");
  m_HaloGroups.BindAngles(m_Tuning, "Halo");
}

void Fernmoor::InitGlass() {
  if (m_pMainScene == nullptr) return;
  static const std::regex glass(".*_glass.*", std::regex::ECMAScript);
  std::set<Material *> handled;
  ForEachNamedGeometry(*m_pMainScene, glass, [&](GeomObject *object) {
    m_Glass.AddObject(*object);
    m_pMainScene->m_RenderList.RemoveObject(*object);
    Material *material = FirstMaterial(object);
    // Several panes may share a material. Each pane changes lists, but the material is rebuilt and
    // bound only for the first, so its tuning handlers are not doubled.
    if (material == nullptr || !handled.insert(material).second) return;
    MaterialEffect &effect = material->effect;
    // A material that came with its own environment map keeps it; the shared cube only fills the
    // gap.
    if (!effect.IsLoaded(MaterialEffect::RowEnvironment)) {
      effect.environmentMap.SetCubeTexture(m_pEnvironmentCube);
      effect.mapTable[MaterialEffect::RowEnvironment].loaded = true;
      material->dirty = true;
    }
    effect.pattern = ".*Glass";
    material->dirty = true;
    RebuildAndBind(material, m_Tuning, "Glass." + material->name + ".");
  });
  // The lighthouse's lamp glass goes before all other glass and stays there.
  for (RenderQueueObjectPart *entry : m_Glass.GetParts()) {
    auto *part = dynamic_cast<GeomObjectPart *>(entry);
    if (part == nullptr || part->m_Owner == nullptr) continue;
    const std::string &name = part->m_Owner->m_Name;
    // The prefix has 15 characters, so the length test admits the bare name too; rfind from
    // position 0 matches at the start only.
    if (name.size() > 14 && name.rfind("Lighthouse_lamp", 0) == 0) {
      part->m_SortKey = 1;
      // Marks the key as already computed, so that the value set here stands.
      part->m_GroupKeyComputed = true;
    }
  }
}

void Fernmoor::InitImpostors() {
  if (m_pMainScene == nullptr) return;
  CSceneObjectTable table(&m_pMainScene->m_Objects, &m_pMainScene->m_RenderList);
  m_Impostors = BuildImpostorBatches(table);
  m_Tuning.Bind("Fog.Mode", [this](float mode) {
    // The batches are walked when the value arrives, not captured, so the handler reaches whatever
    // m_Impostors holds then.
    for (auto &batch : m_Impostors) batch->m_FogMode = mode;
  });
}

void Fernmoor::RenderImpostors() {
  Camera *camera = m_pMainScene != nullptr ? m_pMainScene->GetActiveCamera() : nullptr;
  if (camera == nullptr) return;
  for (auto &batch : m_Impostors) batch->Render(camera);
}

void Fernmoor::RenderHalos() {
  // The fade comes first so that the halos drawn below use this frame's values.
  m_HaloGroups.UpdateFade();
  m_Halos.Render();
  if (Camera *camera = m_pMainScene != nullptr ? m_pMainScene->GetActiveCamera() : nullptr)
    m_InstancedHalos.Render(camera);
}
