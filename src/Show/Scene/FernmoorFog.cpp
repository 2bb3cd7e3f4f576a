// The exponential height fog: the effects that take part in it, the vectors they get from the tuning, and the
// switch that turns it off around the water's reflection and refraction.
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Scene.h"
#include "Show/Scene/Fernmoor.h"
#include "Show/Scene/SceneQuery.h"
#include "Show/Scene/TuningValues.h"

#include <cstring>

namespace {

// Gathers the materials whose effects declare FogParams2 and writes the height fog's vectors into
// those effects. InitExpHeightFog fills the shared m_FogMaterials; ApplyExpHeightFog, which writes
// all five vectors, and SetFogEnabled, which rewrites FogParams2 alone, both turn that set into
// techniques through CollectFogEffects. Halos and impostors join only at that point, so they must
// be built before ApplyExpHeightFog runs if they are to get the other four vectors and the map.
const char *const kPrefix = "Fog.ExpHeightFog.";

bool IsFogEffect(const Technique *technique) {
  return technique != nullptr && technique->variables.count("FogParams2") != 0;
}

// SetRenderState takes a DWORD, so a float state is passed as its bit pattern: 1.0f becomes
// 0x3F800000, where a plain cast would give 1.
DWORD FloatBits(float value) {
  DWORD bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace

void Fernmoor::InitExpHeightFog() {
  const std::string p = kPrefix;
  SetTuningDefault(m_Tuning, p + "HeightMax", 10.0f);
  SetTuningDefault(m_Tuning, p + "Density", 0.01f);
  SetTuningDefault(m_Tuning, p + "Opacity", 1.0f);
  SetTuningDefault(m_Tuning, p + "FogFalloff", 0.3f);
  for (Scene *scene : {m_pMainScene, m_pSkyScene.get()}) {
    if (scene == nullptr) continue;
    ForEachGeomObject(*scene, [this](GeomObject *object) {
      for (const auto &mesh : object->m_Meshes) {
        Material *material = mesh->m_Material;
        // Materials are shared between meshes and between the two scenes, so one already in the
        // set is not tested again. A material with no technique yet is left out, which is why this
        // runs after the steps that rebuild materials.
        if (material == nullptr || m_FogMaterials.count(material) != 0) continue;
        if (IsFogEffect(material->GetTechnique())) m_FogMaterials.insert(material);
      }
    });
  }
  ApplyExpHeightFog();
}

// The set keeps materials, not techniques, so a material rebuilt since then is found here with its
// present technique. Being a set, the result holds a technique shared by several materials once.
void Fernmoor::CollectFogEffects(std::set<Technique *> &effects) {
  effects.clear();
  for (Material *material : m_FogMaterials) {
    Technique *technique = material->GetTechnique();
    if (IsFogEffect(technique)) effects.insert(technique);
  }
  if (IsFogEffect(&m_InstancedHalos.m_Variables)) effects.insert(&m_InstancedHalos.m_Variables);
  for (const auto &batch : m_Impostors)
    if (batch != nullptr && IsFogEffect(&batch->m_Variables)) effects.insert(&batch->m_Variables);
}

void Fernmoor::ApplyExpHeightFog() {
  const std::string p = kPrefix;
  auto read = [this, &p](const char *suffix) { return ReadTuning(m_Tuning, p + suffix); };
  // Row i goes to the variable names[i], so the two arrays must keep the same order. The y scene
  // size is passed negated.
  const D3DXVECTOR4 vectors[5] = {
      {read("Opacity"), read("Density"), read("HeightMin"), read("HeightMax")},
      {read("UseFogMapHeight"), read("FogFalloff"), read("UseFogMapColor"), 0.0f},
      {read("Wave1.Speed.x"), read("Wave1.Speed.y"), read("Wave1.Height"), read("Wave1.Scale")},
      {read("Wave2.Speed.x"), read("Wave2.Speed.y"), read("Wave2.Height"), read("Wave2.Scale")},
      {read("SceneSize.x"), -read("SceneSize.y"), read("SceneDispl.x"), read("SceneDispl.y")},
  };
  static const char *const names[5] = {"FogParams2", "FogParams3", "Wave1Params", "Wave2Params", "SceneSizeFog"};
  std::set<Technique *> effects;
  CollectFogEffects(effects);
  for (Technique *technique : effects) {
    for (int i = 0; i < 5; ++i) technique->SetFloat4(names[i], vectors[i]);
    if (technique->variables.count("FogMap") != 0) technique->GetVariable("FogMap")->SetTexture(m_pFogMap);
  }
}

void Fernmoor::SetFogEnabled(bool enabled) {
  // The density follows the frame's fog states, read on the first frame; the height fog follows its live
  // tuning, so that a change made while the show runs is not undone here every frame.
  if (!m_FogToggle.read) {
    m_FogToggle.read = true;
    const bool radial = ReadTuning(m_Tuning, "Fog.RadialDensity") > 0.5f;
    m_FogToggle.density = radial ? m_FogControllerDensity : ReadTuning(m_Tuning, "Fog.Density");
  }
  CRenderDevice::Instance()->SetRenderState(D3DRS_FOGDENSITY, FloatBits(enabled ? m_FogToggle.density : 0.0f));
  // Zero opacity and density stand for the fog being off. When on, the components must follow the
  // order of the FogParams2 row in ApplyExpHeightFog.
  D3DXVECTOR4 value(0, 0, 0, 0);
  if (enabled) {
    const std::string p = kPrefix;
    value = D3DXVECTOR4(ReadTuning(m_Tuning, p + "Opacity"), ReadTuning(m_Tuning, p + "Density"),
                        ReadTuning(m_Tuning, p + "HeightMin"), ReadTuning(m_Tuning, p + "HeightMax"));
  }
  std::set<Technique *> effects;
  CollectFogEffects(effects);
  for (Technique *technique : effects) technique->SetFloat4("FogParams2", value);
}
