// The flames: billboards whose flip-book textures each run at a random speed and phase, drawn additively
// from a list of their own after the blended objects; and the hanging lanterns, which sway by noise.
#include <cstdlib>
#include <memory>
#include <regex>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Show/Scene/Fernmoor.h"
#include "Show/Scene/SceneQuery.h"
#include "Show/Scene/TuningValues.h"

namespace {

// Each call draws a new random speed in [from, to] and a new phase in [0, 10] seconds. The phase moves the
// flip-book forward, so a flame shows from its first frame on.
void SetFlameSpeed(Material &material, float from, float to) {
  Map *map = nullptr;
  if (material.effect.diffuseAlphaMap.m_Textures.size() >= 2)
    map = &material.effect.diffuseAlphaMap;
  else if (material.effect.diffuseMap.m_Textures.size() >= 2)
    map = &material.effect.diffuseMap;
  if (map == nullptr) return;
  const float rate = from + static_cast<float>(std::rand()) / 32767.0f * (to - from);
  map->StartFrameAnimation(rate);
  const float phase = static_cast<float>(std::rand()) * 10.0f / 32767.0f;
  map->m_FrameOffset = phase * rate;
}

}  // namespace

void Fernmoor::InitFlames() {
  SetTuningDefault(m_Tuning, "Flames.FPS_From", 20.0f);
  SetTuningDefault(m_Tuning, "Flames.FPS_To", 30.0f);
  if (m_pMainScene == nullptr) return;
  static const std::regex flameName("(bb_.*_flame).*", std::regex::ECMAScript);
  Scene &scene = *m_pMainScene;
  ForEachGeomObject(scene, flameName, [this, &scene](GeomObject *object) {
    for (const auto &mesh : object->m_Meshes) {
      if (mesh->m_Material == nullptr) continue;
      // The mesh owns its copy: it goes with the mesh, and its speed setter ends with it.
      auto copy = std::make_shared<Material>(*mesh->m_Material, mesh->m_Material->name + "_" + object->m_Name);
      std::weak_ptr<Material> flame = copy;
      m_Tuning.Bind("Flames.FPS_From", "Flames.FPS_To", [flame](float from, float to) {
        if (std::shared_ptr<Material> material = flame.lock()) SetFlameSpeed(*material, from, to);
      });
      mesh->m_OwnedMaterial = copy;
      mesh->m_Material = copy.get();
      mesh->UpdateTransparency();
    }
    object->m_AlphaBlendSet = true;
    object->m_AlphaBlend = true;
    object->m_SrcBlendSet = true;
    object->m_SrcBlend = D3DBLEND_ONE;
    object->m_DestBlendSet = true;
    object->m_DestBlend = D3DBLEND_ONE;
    object->m_ZWriteEnable = 0;
    m_Flames.AddObject(*object);
    scene.m_RenderList.RemoveObject(*object);
  });
}

void Fernmoor::RenderFlames() { m_Flames.Render(); }

void Fernmoor::RenderFlamesAndGlass() {
  RenderFlames();
  m_Glass.Render();
}

void Fernmoor::InitLanterns() {
  static const std::regex lanternName("Lantern_[0-9]+", std::regex::ECMAScript);
  if (m_pMainScene != nullptr)
    ForEachGeomObject(*m_pMainScene, lanternName, [this](GeomObject *object) { object->AddModifier(m_LanternRotation); });
  CNoiseCoord &rotation = *m_LanternRotation;
  m_Tuning.Bind("LanternRotation.Freq.x", "LanternRotation.Freq.y", "LanternRotation.Freq.z",
                [&rotation](float x, float y, float z) { SetNoiseSpeeds(rotation, x, y, z); });
  m_Tuning.Bind("LanternRotation.Strength.x", "LanternRotation.Strength.y", "LanternRotation.Strength.z",
                [&rotation](float x, float y, float z) { SetNoiseStrengths(rotation, x, y, z); });
  m_Tuning.Bind("LanternRotation.CoordScale.x", "LanternRotation.CoordScale.y", "LanternRotation.CoordScale.z",
                [&rotation](float x, float y, float z) { SetNoiseCoordScales(rotation, x, y, z); });
}
