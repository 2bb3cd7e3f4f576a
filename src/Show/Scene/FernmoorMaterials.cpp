// The scene's materials as the show adjusts them: vertex-coloured meshes move to the vertex-colour effects,
// two-texture materials to the multi-material effects with their tunable colour ramps, and materials grouped by
// the first word of their names take their effects' tuning from the group.
#include <regex>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Scene.h"
#include "Show/Scene/Fernmoor.h"
#include "Show/Scene/SceneQuery.h"
#include "Show/Scene/TuningValues.h"

namespace {

constexpr DWORD kDiffuseColourBit = 0x40;

// True when the material's properties ask for the vertex colour as a blend factor. A value that is not text
// counts as absent.
bool UsesVertexColourFactor(const Material &material) {
  if (!material.metadata.is_object()) return false;
  const auto mode = material.metadata.find("mixShaderMode");
  return mode != material.metadata.end() && mode->is_string() && mode->get<std::string>() == "VERTEXCOLOR_FACTOR";
}

bool HasMap(const Material &material, int row) { return material.effect.IsLoaded(row); }

bool Contains(const std::string &text, const char *word) { return text.find(word) != std::string::npos; }

// The material's current technique, rebuilt first when it changed; null without an effect.
Technique *CompiledEffect(Material &material) { return material.GetTechnique(); }

bool HasVariable(const Technique *technique, const char *name) {
  return technique != nullptr && technique->variables.count(name) != 0;
}

}  // namespace

void Fernmoor::InitVertexColorMaterials() {
  if (m_pMainScene == nullptr) return;
  std::set<Material *> handled;
  ForEachGeomObject(*m_pMainScene, [&handled](GeomObject *object) {
    for (const auto &mesh : object->m_Meshes) {
      if ((mesh->m_VertexFormat & kDiffuseColourBit) == 0) continue;
      Material *material = mesh->m_Material;
      if (material == nullptr || UsesVertexColourFactor(*material) || handled.count(material) != 0) continue;
      material->effect.pattern = "VertexColor.*";
      material->dirty = true;
      material->Rebuild();
      handled.insert(material);
    }
  });
}

void Fernmoor::InitMultiMaterials() {
  if (m_pMainScene == nullptr) return;
  std::set<Material *> materials;
  ForEachGeomObject(*m_pMainScene, [&materials](GeomObject *object) {
    for (const auto &mesh : object->m_Meshes) {
      Material *material = mesh->m_Material;
      if (material == nullptr || !HasMap(*material, MaterialEffect::RowDiffuse2)) continue;
      std::string &pattern = material->effect.pattern;
      if (pattern.size() <= 12 || !Contains(pattern, "MultiMaterial")) {
        if (HasMap(*material, MaterialEffect::RowAlpha)) {
          pattern = "MultiMaterial.*";
          material->dirty = true;
        } else if (UsesVertexColourFactor(*material)) {
          pattern = "MultiMaterial_VertexColor.*";
          material->dirty = true;
        } else if (pattern.size() < 11 || !Contains(pattern, "VertexColor")) {
          pattern = "MultiMaterial_NormalZMask.*";
          material->dirty = true;
        }
        material->Rebuild();
      }
      materials.insert(material);
    }
  });
  BindColorRamps(materials);
}

void Fernmoor::BindAllColorRamps() {
  if (m_pMainScene == nullptr) return;
  std::set<Material *> materials;
  ForEachGeomObject(*m_pMainScene, [&materials](GeomObject *object) {
    for (const auto &mesh : object->m_Meshes)
      if (mesh->m_Material != nullptr && HasMap(*mesh->m_Material, MaterialEffect::RowDiffuse2))
        materials.insert(mesh->m_Material);
  });
  // The impostor batches keep their textures, not their materials, and their objects are gone by now; their
  // materials stay in the scene's material table, so the table's two-texture materials stand for them.
  for (auto &[name, material] : m_pMainScene->m_Materials)
    if (material != nullptr && HasMap(*material, MaterialEffect::RowDiffuse2)) materials.insert(material);
  BindColorRamps(materials);
}

void Fernmoor::BindColorRamps(const std::set<Material *> &materials) {
  for (Material *material : materials) {
    if (!HasVariable(CompiledEffect(*material), "ColorRamp")) continue;
    const std::string p = "MultiMaterials." + material->name + ".ColorRamp.";
    SetTuningDefault(m_ColorRampTuning, p + "Min", 0.0f);
    SetTuningDefault(m_ColorRampTuning, p + "Max", 1.0f);
    m_ColorRampTuning.Bind(p + "Min", p + "Max", [this, material](float minimum, float maximum) {
      ApplyColorRamp(material, minimum, maximum);
    });
  }
}

void Fernmoor::ApplyColorRamp(Material *material, float minimum, float maximum) {
  Technique *technique = CompiledEffect(*material);
  if (HasVariable(technique, "ColorRamp"))
    technique->GetVariable("ColorRamp")->SetFloat4(D3DXVECTOR4(minimum, maximum, 1.0f, 1.0f));
}

void Fernmoor::GroupMaterials() {
  if (m_pMainScene == nullptr) return;
  static const std::regex groupName("(.*?) (.*)", std::regex::ECMAScript);
  std::set<Material *> seen;
  for (auto &[name, material] : m_pMainScene->m_Materials) {
    if (material == nullptr || !seen.insert(material).second) continue;
    std::smatch match;
    if (std::regex_match(material->name, match, groupName)) m_MaterialGroups[match[1].str()].insert(material);
  }
}

void Fernmoor::ApplyMaterialGroupTuning() {
  for (auto &[group, materials] : m_MaterialGroups) {
    const std::string prefix = "Materials." + group + ".";
    for (Material *material : materials)
      if (Technique *technique = CompiledEffect(*material)) technique->ApplyTuning(m_Tuning, prefix);
  }
}
