#include "Engine/Graphics/MaterialEffect.h"

#include <iterator>

#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/LightManager.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Object.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Assert.h"
#include "Engine/Utils/Log.h"

namespace {

// In the order of MapBinding's flags: suffix i sets flag 1 << i.
const char *const kSuffixes[] = {"", "TexCoordIndex", "TransformMatrix", "TransformFlags", "AddressU", "AddressV"};
static_assert(std::size(kSuffixes) == MapBinding::VariableCount);
static_assert(MapBinding::BindAddressV == 1u << (MapBinding::VariableCount - 1));

enum RecordMapId : int {
  IdDiffuse = 0,
  IdDiffuse2 = 1,
  IdDiffuse3 = 2,
  IdBump = 3,
  IdEnvironment = 4,
  IdAlpha = 5,
  IdLight = 6,
  IdDiffuseAlpha = 7,
  IdEnvAlpha = 8,
  IdProjection = 9,
  IdSpecular = 10,
  IdUnknown = 11,
};
// BuildMaps loads these records into the row of the same number.
static_assert(int(IdDiffuse) == MaterialEffect::RowDiffuse && int(IdDiffuse2) == MaterialEffect::RowDiffuse2 &&
              int(IdDiffuse3) == MaterialEffect::RowDiffuse3 && int(IdBump) == MaterialEffect::RowBump &&
              int(IdLight) == MaterialEffect::RowLight && int(IdEnvAlpha) == MaterialEffect::RowEnvironmentAlpha);

int RecordMapIdOf(const std::string &typeName) {
  static const std::map<std::string, int> ids = {
      {"Diffuse", IdDiffuse},         {"Diffuse2", IdDiffuse2},         {"Diffuse3", IdDiffuse3},
      {"Bump", IdBump},               {"Environment", IdEnvironment},   {"Alpha", IdAlpha},
      {"Light", IdLight},             {"DiffuseAlpha", IdDiffuseAlpha}, {"EnvAlpha", IdEnvAlpha},
      {"Projection", IdProjection},   {"Specular", IdSpecular}};
  auto found = ids.find(typeName);
  return found == ids.end() ? IdUnknown : found->second;
}

EffectManager *Manager() { return EffectManager::Instance(Storage::CMainStorage::Instance()); }

// The name of the geometry object being drawn, for the once-only failure line of the first pass.
std::string DrawnObjectName() {
  const Object *drawn = CRenderDevice::Instance()->m_CurrentRenderObject;
  return drawn ? drawn->m_Name : std::string();
}

}  // namespace

// ---- MapBinding ----

void MapBinding::Bind(Technique &technique, const std::string &name) {
  flags = 0;
  for (int i = 0; i < VariableCount; ++i) {
    std::string full = name + kSuffixes[i];
    bool used = technique.IsVariableUsed(full);
    if (used) {
      flags |= 1u << i;
      variables[i] = technique.GetVariable(full);
    } else {
      variables[i].reset();
    }
  }
}

void MapBinding::Apply(Map &map, bool force) {
  bool still = (map.m_FramesPerSecond <= 0 && map.m_FixedFrame == -1) || map.m_Textures.empty();
  if (still) {
    bool changed = map.m_Changed;
    map.m_Changed = false;
    if (!changed && !force) return;
  }
  if (flags & BindTexture) variables[0]->SetTexture(map.GetCurrentTexture());
  if (flags & BindTexCoordIndex) variables[1]->SetDword(DWORD(map.GetTexCoordIndex()));
  if (flags & BindTransformMatrix) variables[2]->SetMatrix(map.m_TextureMatrix);
  if (flags & BindTransformFlags) variables[3]->SetDword(DWORD(map.GetTransformFlags()));
  if (flags & BindAddressU) variables[4]->SetDword(DWORD(map.m_AddressU));
  if (flags & BindAddressV) variables[5]->SetDword(DWORD(map.m_AddressV));
}

// ---- construction and copies ----

MaterialEffect::MaterialEffect(Material *ownerMaterial) : owner(ownerMaterial) { InitMaps(); }

MaterialEffect::MaterialEffect(const MaterialEffect &other) : Effect(other) {
  CopyFrom(other);
}

MaterialEffect &MaterialEffect::operator=(const MaterialEffect &other) {
  if (this == &other) return *this;
  Effect::operator=(other);
  CopyFrom(other);
  return *this;
}

void MaterialEffect::InitMaps() {
  for (DiffuseMap *map : {&diffuseMap, &diffuse2Map, &diffuse3Map, &bumpMap, static_cast<DiffuseMap *>(&diffuseAlphaMap),
                          static_cast<DiffuseMap *>(&projectionMap)})
    map->SetAlpha(255);
  D3DXMatrixIdentity(&projectionMap.m_TextureMatrix);
  mapTable.resize(MapCount);
  BuildMapTable();
}

void MaterialEffect::CopyFrom(const MaterialEffect &other) {
  found = other.found;
  chosenAnew = other.chosenAnew;
  reportFailure = other.reportFailure;
  pattern = other.pattern;
  // The technique pointer and every binding lead into the source's techniques: the copy points at its own
  // technique of the same place and binds again when it chooses.
  technique = nullptr;
  if (other.technique)
    for (std::size_t i = 0; i < other.techniques.size() && i < techniques.size(); ++i)
      if (&other.techniques[i] == other.technique) technique = &techniques[i];
  device = other.device;
  renderDevice = other.renderDevice;
  owner = other.owner;
  timer = other.timer;
  diffuseMap = other.diffuseMap;
  diffuse2Map = other.diffuse2Map;
  diffuse3Map = other.diffuse3Map;
  bumpMap = other.bumpMap;
  environmentMap = other.environmentMap;
  alphaMap = other.alphaMap;
  lightMap = other.lightMap;
  diffuseAlphaMap = other.diffuseAlphaMap;
  environmentAlphaMap = other.environmentAlphaMap;
  projectionMap = other.projectionMap;
  specularMap = other.specularMap;
  mapTable = other.mapTable;
  mapTable.resize(MapCount);
  BuildMapTable();
  mapBindings.clear();
  semanticCodes = other.semanticCodes;
  semanticBindings.clear();
  for (int i = 0; i < LightArrayCount; ++i) lightArrays[i] = other.lightArrays[i];
  multiLight = other.multiLight;
  ambientEffect = other.ambientEffect;
  ambientEffectName = other.ambientEffectName;
  ambientTechnique = other.ambientTechnique;
  for (auto &variable : lightVariables) variable.reset();
  for (MapBinding &binding : ambientBindings) binding = MapBinding();
  ambientFactor.reset();
  ambientPattern = other.ambientPattern;
  passCount = other.passCount;
  valid = false;
  texCoordChanged = other.texCoordChanged;
  texCoordCache = other.texCoordCache;
}

// ---- maps ----

void MaterialEffect::BuildMapTable() {
  // By MapRow.
  static const char *const names[] = {"Diffuse", "Diffuse2",    "Diffuse3",         "Bump",
                                      "Environment", "Alpha",   "Light",            "Diffuse",
                                      "EnvironmentAlpha", "Projection", "Specular"};
  Map *maps[] = {&diffuseMap,  &diffuse2Map,  &diffuse3Map,     &bumpMap,
                 &environmentMap, &alphaMap, &lightMap,        &diffuseAlphaMap,
                 &environmentAlphaMap, &projectionMap, &specularMap};
  static_assert(std::size(names) == MapCount && std::size(maps) == MapCount);
  if (mapTable.size() != std::size_t(MapCount)) mapTable.resize(MapCount);
  for (int i = 0; i < MapCount; ++i) {
    mapTable[std::size_t(i)].name = names[i];
    mapTable[std::size_t(i)].map = maps[i];
  }
}

void MaterialEffect::BuildMaps(const ScenePack::Material &record, const TextureFileTable &textureImages,
                               TextureLoadingContext &scene) {
  auto loadRow = [&](int row, const ScenePack::TextureMap &map) {
    FM_ASSERT(row >= 0 && row < MapCount && mapTable.size() == std::size_t(MapCount));
    MapSlot &slot = mapTable[std::size_t(row)];
    slot.map->Load(map, textureImages, scene);
    slot.loaded = !slot.map->m_Textures.empty();
  };
  for (const ScenePack::TextureMap &map : record.texturemap()) {
    int id = RecordMapIdOf(map.typename_());
    switch (id) {
      case IdDiffuse:
      case IdDiffuse2:
      case IdDiffuse3:
      case IdBump:
      case IdLight:
      case IdEnvAlpha:
        loadRow(id, map);
        break;
      case IdEnvironment:
        environmentMap.Load(map, textureImages, scene);
        mapTable[RowEnvironment].loaded = !environmentMap.m_Textures.empty() || environmentMap.m_CubeTexture != nullptr;
        break;
      case IdAlpha:
        if (mapTable[RowDiffuse].loaded && (diffuseMap.m_AddressModes & 2)) {
          diffuseAlphaMap.Combine(map, textureImages, scene, &diffuseMap);
          if (!diffuseAlphaMap.m_Textures.empty()) {
            mapTable[RowDiffuse].loaded = false;
            mapTable[RowDiffuseAlpha].loaded = true;
          }
        } else {
          loadRow(RowAlpha, map);
        }
        break;
      case IdDiffuseAlpha:
        diffuseAlphaMap.Combine(map, textureImages, scene, nullptr);
        mapTable[RowDiffuseAlpha].loaded = !diffuseAlphaMap.m_Textures.empty();
        break;
      default:
        CLog::Print("ERROR: material %s, unknown map id %s\n", record.name().c_str(), map.typename_().c_str());
        break;
    }
  }
  // Both rows answer to "Diffuse": two of them would ask for an effect of two maps, and the plain one would
  // bind over the one with alpha. The map with alpha stands for both, as a joined alpha record makes it.
  if (mapTable[RowDiffuseAlpha].loaded) mapTable[RowDiffuse].loaded = false;
}

std::vector<std::string> MaterialEffect::LoadedMapNames() const {
  std::vector<std::string> names;
  for (const MapSlot &slot : mapTable)
    if (slot.loaded) names.push_back(slot.name);
  return names;
}

void MaterialEffect::LogMapFailure(const char *who, const std::string &what,
                                   const std::vector<std::string> &names) const {
  std::string line = std::string(who) + ": FAILED to find suitable effect \"" + what + "\" with maps:";
  for (const std::string &n : names) line += " " + n;
  CLog::Print("%s\n", line.c_str());
}

// ---- choice of effect and technique ----

void MaterialEffect::ResetEffect() {
  renderDevice = CRenderDevice::Instance();
  if (!device) device = renderDevice->m_Device;
  SelectEffect();
}

void MaterialEffect::SelectEffect() {
  multiLight = false;
  std::vector<std::string> names = LoadedMapNames();
  Effect *candidate = Manager()->FindEffect(names, pattern);
  if (candidate) {
    found = true;
    chosenAnew = true;
    technique = nullptr;
    Effect::operator=(*candidate);
    if (isMeta) {
      metaText.Parse();
      metaText.updated = false;
      metaText.output.clear();
    }
  } else {
    LogMapFailure(owner ? owner->name.c_str() : "", pattern, names);
  }
  valid = false;
}

void MaterialEffect::SelectTechnique() {
  if (!found) return;
  CRenderDevice *rd = renderDevice ? renderDevice : CRenderDevice::Instance();
  rd->PushStates();
  if (!techniques.empty()) {
    technique = &techniques.front();
    BuildMapBindings();
    semanticBindings.clear();
    BindSemantics(*technique);
    if (technique->GetName() == "OmniPass") {
      multiLight = true;
      BindLightVariables();
      SelectAmbientEffect();
      if (rd->m_LightManager && !rd->m_LightManager->m_Lights.empty()) SetLightVariables(0);
    } else {
      ambientTechnique.Reset();
    }
    UpdateSemantics(0);
    int count = GetPassCount();
    BindMapsAndSemantics(0);
    for (int i = 0; i < count; ++i) technique->ApplyPass(i);
    valid = true;
  } else {
    CLog::Print("Can't find valid technique in selected effect %s\n%s", GetName().c_str(), "");
    valid = false;
  }
  rd->PopStates();
}

void MaterialEffect::BuildMapBindings() {
  mapBindings.assign(mapTable.size(), MapBinding());
  for (std::size_t i = 0; i < mapTable.size(); ++i) {
    mapBindings[i].Bind(*technique, mapTable[i].name);
    if (mapTable[i].loaded) {
      mapTable[i].map->Update();
      mapBindings[i].Apply(*mapTable[i].map, true);
    }
  }
}

void MaterialEffect::BindMapsAndSemantics(int light) {
  for (std::size_t i = 0; i < mapTable.size(); ++i) {
    if (!mapTable[i].loaded) continue;
    mapTable[i].map->Update();
    if (i < mapBindings.size()) mapBindings[i].Apply(*mapTable[i].map, false);
  }
  UpdateSemantics(light);
}

bool MaterialEffect::BindTexCoordIndex(const std::string &name, int **slot) {
  bool matched = false;
  for (std::size_t i = 0; i < mapTable.size(); ++i) {
    if (!mapTable[i].loaded || mapTable[i].name + "TexCoordIndex" != name) continue;
    int &cached = texCoordCache[int(i)];
    cached = mapTable[i].map->m_TexCoordChannel;
    *slot = &cached;
    matched = true;
  }
  return matched;
}

bool MaterialEffect::BeginPass(int pass) {
  if (!found && reportFailure) {
    LogMapFailure(DrawnObjectName().c_str(), pattern, LoadedMapNames());
    reportFailure = false;
  }
  CRenderDevice *rd = renderDevice ? renderDevice : CRenderDevice::Instance();
  if (!technique) {
    rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    rd->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    return true;
  }
  for (auto &[row, channel] : texCoordCache) {
    int now = mapTable[std::size_t(row)].map->m_TexCoordChannel;
    if (now != channel) texCoordChanged = true;
    channel = now;
  }
  BindMapsAndSemantics(LightForPass(pass));
  if (multiLight) return MultiLightPass(pass);
  technique->ApplyPass(pass);
  return true;
}
