#include "Engine/Graphics/Material.h"

#include <cmath>
#include <limits>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Metadata.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

int AutoDiffuseMixEffects = 1;

namespace {

const std::map<std::string, int> &DiffuseMixModes() {
  static const std::map<std::string, int> modes = {
      {"MULTIPLY", 1}, {"OVERLAY", 2}, {"ADD", 3}, {"COLOR", 4}, {"SCREEN", 5}};
  return modes;
}

D3DCOLORVALUE ColourOf(const ScenePack::Color &colour) {
  return D3DCOLORVALUE{colour.r(), colour.g(), colour.b(), colour.a()};
}

EffectManager *Manager() { return EffectManager::Instance(Storage::CMainStorage::Instance()); }

// A metadata value as an integer: booleans give 0 or 1, numbers are truncated (and kept inside int); any
// other type is reported and read as 0.
int MetadataInteger(const nlohmann::json &value, const char *key, const std::string &owner) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned()) {
    unsigned long long n = value.get<unsigned long long>();
    return n > unsigned(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
  }
  if (value.is_number()) {
    double d = value.get<double>();
    if (std::isnan(d)) return 0;
    if (d >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(d);
  }
  CLog::Print("Warning: metadata key \"%s\" of \"%s\" is not a number and is ignored\n", key, owner.c_str());
  return 0;
}

}  // namespace

Material::Material() : effect(this) {
  colours.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  colours.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
}

Material::Material(const ScenePack::Material &record, const TextureFileTable &textureImages,
                   TextureLoadingContext &scene)
    : Material() {
  name = record.name();
  colours.Diffuse = ColourOf(record.diffuse());
  colours.Ambient = ColourOf(record.ambient());
  colours.Specular = ColourOf(record.specular());
  colours.Emissive = ColourOf(record.emissive());
  colours.Power = record.power();
  if (record.has_metadata()) metadata = ScenePack::ParseMetadata(record.metadata(), name);
  alphaRef = record.has_alpharef() ? record.alpharef() : 0;
  twoSided = record.has_twosided() && record.twosided() ? 1 : 0;
  effect.BuildMaps(record, textureImages, scene);
  dirty = true;
}

Material::Material(const Material &source, const std::string &newName) : Material() {
  colours = source.colours;
  name = source.name;
  twoSided = source.twoSided;
  effect = source.effect;
  alphaRef = source.alphaRef;
  // The copy keeps the values but owns its storage: variables of its own, pointers into its own tables.
  for (const auto &[key, entry] : source.staticVariables) {
    MaterialStaticVariable copy = entry;
    if (entry.variable) {
      copy.variable = std::make_shared<EffectVariable>();
      copy.variable->CopyValue(*entry.variable);
    }
    staticVariables.emplace(key, std::move(copy));
  }
  for (const auto &[key, pointer] : source.staticVariablePointers) {
    int *own = nullptr;
    for (const auto &[variableName, entry] : source.staticVariables)
      if (pointer == &entry.value) own = &staticVariables[variableName].value;
    for (const auto &[row, channel] : source.effect.texCoordCache)
      if (pointer == &channel) own = &effect.texCoordCache[row];
    staticVariablePointers[key] = own;
  }
  dirty = source.dirty;
  metadata = source.metadata;
  effect.owner = this;
  effect.BuildMapTable();
  effect.ResetEffect();
  name = newName;
  dirty = true;
}

Material::~Material() = default;

void Material::OnEffectUpdate(std::weak_ptr<Effect> updated) {
  std::shared_ptr<Effect> locked = updated.lock();
  if (!locked) return;
  const std::string &updatedName = locked->GetName();
  bool ours = updatedName == effect.GetName() || (effect.ambientEffect && updatedName == effect.ambientEffectName);
  if (!ours) return;
  dirty = true;
  for (auto &[key, entry] : staticVariables) entry.variable.reset();
}

Technique *Material::GetTechnique() {
  if (dirty) Rebuild();
  return effect.valid ? effect.technique : nullptr;
}

int Material::GetPassCount() {
  if (dirty) Rebuild();
  if (!effect.valid) return 0;
  return effect.GetPassCount();
}

HRESULT Material::Apply(IDirect3DDevice9 *device, int pass) {
  if (dirty) Rebuild();
  if (!effect.valid) {
    // Never had an effect: the once-only line naming the drawn object, and the fixed-function states.
    if (!effect.found) effect.BeginPass(pass);
    return E_FAIL;
  }
  if (device) device->SetMaterial(&colours);
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetRenderState(D3DRS_ALPHAREF, DWORD(alphaRef));
  rd->SetRenderState(D3DRS_CULLMODE, twoSided ? D3DCULL_NONE : D3DCULL_CCW);
  PushStaticVariables();
  bool draw = effect.BeginPass(pass);
  if (effect.texCoordChanged) {
    effect.metaText.updated = false;
    effect.metaText.output.clear();
    effect.texCoordChanged = false;
    dirty = true;
  }
  return draw ? S_OK : E_FAIL;
}

int Material::SetStaticVariable(const std::string &variableName, int value) {
  MaterialStaticVariable &entry = staticVariables[variableName];
  int previous = entry.value;
  entry.value = value;
  if (entry.drivesMetaText && value != previous) {
    dirty = true;
    if (!entry.variable) entry.variable = std::make_shared<EffectVariable>();
  }
  return previous;
}

Technique *Material::Rebuild() {
  effect.ResetEffect();
  UpdateDiffuseMix();
  UpdateMetaEffect();
  if (!effect.valid) effect.SelectTechnique();
  RebindStaticVariables();
  dirty = false;
  return effect.valid ? effect.technique : nullptr;
}

bool Material::NeedsTangents() const {
  if (!effect.valid || !effect.technique) return false;
  for (const Pass &pass : effect.technique->passes)
    if (pass.VertexInputs() & VI_TANGENT) return true;
  return false;
}

void Material::UpdateDiffuseMix() {
  if (metadata.is_null() || !metadata.is_object()) return;
  auto markBoth = [this] {
    staticVariables["MatDiffMixType"].drivesMetaText = true;
    staticVariables["MatDiffMixIndex"].drivesMetaText = true;
  };
  auto mode = metadata.find("diffuseMixMode");
  if (mode == metadata.end()) {
    if (AutoDiffuseMixEffects == 1) return;
    markBoth();
    SetStaticVariable("MatDiffMixType", 1);
    SetStaticVariable("MatDiffMixIndex", 0);
    return;
  }
  if (AutoDiffuseMixEffects == 1 && effect.GetName().find("MatDiffMix") == std::string::npos) {
    effect.pattern = "MatDiffMix.*";
    effect.ResetEffect();
  }
  markBoth();
  int type = 1;
  if (!mode->is_string()) {
    CLog::Print("Warning: metadata key \"diffuseMixMode\" of \"%s\" is not a text and is ignored\n", name.c_str());
  } else {
    const std::string word = mode->get<std::string>();
    auto known = DiffuseMixModes().find(word);
    if (known == DiffuseMixModes().end())
      CLog::Print("Error: Unknown color mix mode: %s in material %s.\n", word.c_str(), name.c_str());
    else
      type = known->second;
  }
  SetStaticVariable("MatDiffMixType", type);
  auto index = metadata.find("diffuseMixIndex");
  SetStaticVariable("MatDiffMixIndex", index == metadata.end() ? 0 : MetadataInteger(*index, "diffuseMixIndex", name));
}

void Material::UpdateMetaEffect() {
  if (!effect.isMeta) {
    staticVariables.clear();
    return;
  }
  if (effect.chosenAnew) {
    staticVariablePointers.clear();
    for (auto &[key, entry] : staticVariables) entry.drivesMetaText = false;
    effect.chosenAnew = false;
  }
  if (!effect.metaText.updated) {
    effect.compiled = false;
    // Every round enters the names it found, so a script that keeps asking for new names is stopped.
    for (int round = 0;; ++round) {
      CLuaMetaText::CurrentEffectFileName() = effect.fileName;
      std::set<std::string> names = effect.metaText.Update(&staticVariablePointers);
      if (names.empty()) break;
      if (round == 64) {
        CLog::Print("Error: meta effect %s of material %s keeps reading new variables\n", effect.GetName().c_str(),
                    name.c_str());
        break;
      }
      for (const std::string &variableName : names) {
        MaterialStaticVariable &entry = staticVariables[variableName];
        entry.drivesMetaText = true;
        int *&slot = staticVariablePointers[variableName];
        slot = nullptr;
        if (effect.BindTexCoordIndex(variableName, &slot)) continue;
        if (entry.variable) {
          if (entry.variable->kind == VK_NONE) {
            entry.variable->kind = VK_DWORD;
            entry.variable->dword = 3;
          }
          slot = &entry.value;
        }
      }
    }
  }
  if (effect.compiled) return;
  std::map<std::string, int> values;
  for (const auto &[key, pointer] : staticVariablePointers)
    if (pointer) values[key] = *pointer;
  CompiledEffectKey key{effect.fileName, std::move(values)};
  EffectManager *manager = Manager();
  auto cached = manager->compiledEffects.find(key);
  if (cached != manager->compiledEffects.end()) {
    ++manager->compiledEffectHits;
    static_cast<Effect &>(effect) = *cached->second;
  } else {
    effect.Compile();
    manager->compiledEffects.emplace(std::move(key), std::make_unique<Effect>(static_cast<const Effect &>(effect)));
  }
  effect.technique = nullptr;
  effect.valid = false;
}

void Material::PushStaticVariables() {
  Technique *current = effect.valid ? effect.technique : nullptr;
  for (auto &[key, entry] : staticVariables) {
    if (!entry.variable && current) entry.variable = current->GetVariable(key);
    if (entry.variable) entry.variable->SetDword(DWORD(entry.value));
  }
}

void Material::RebindStaticVariables() {
  // A variable fetched from an earlier technique copy would no longer reach any pass.
  Technique *current = effect.valid ? effect.technique : nullptr;
  if (!current) return;
  for (auto &[key, entry] : staticVariables)
    if (entry.variable && !entry.variable->name.empty()) entry.variable = current->GetVariable(key);
}
