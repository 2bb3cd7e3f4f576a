// "OmniPass" techniques: an ambient pass group from a second effect, then one pass group per enabled light,
// each added on top of the depth the first pass wrote.
#include <cstring>
#include <iterator>

#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/MaterialEffect.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

namespace {

// Shared by all MaterialEffect instances, so a call to SetLightPassDepthBias changes the bias for
// every material at its next MultiLightPass.
float g_LightPassDepthBias = 0.001f;

// The order is a contract: BindLightVariables stores the variable for entry i in
// lightVariables[i], and SetLightVariables writes its six values by the same index. The last two
// names are bound here but get no value from SetLightVariables, so a new entry among the first six
// needs a matching change there.
const char *const kLightVariableNames[] = {
    "LightPosition",    "LightMaterialDiffuse", "LightMaterialAmbient", "LightMaterialSpecular",
    "LightRangeValues", "LightAttenuations",    "LightRange",           "ShaderLightParameters"};
static_assert(std::size(kLightVariableNames) == MaterialEffect::LightVariableCount);

enum AmbientBinding : int { AmbientDiffuse, AmbientLight, AmbientEnvironment, AmbientBump, AmbientEnvironmentAlpha };

// SetRenderState takes a DWORD even for float states, so the bit pattern has to be copied. A
// numeric cast would turn 0.001f into 0, whereas the copy gives 0x3A83126F.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

D3DXVECTOR4 Product(const D3DCOLORVALUE &a, const D3DCOLORVALUE &b) {
  return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

}  // namespace

void MaterialEffect::SetLightPassDepthBias(float value) { g_LightPassDepthBias = value; }

float MaterialEffect::GetLightPassDepthBias() { return g_LightPassDepthBias; }

// Without a technique the material still draws once. A multi-light technique repeats its own
// passes for each enabled light and adds the ambient passes: 2 technique passes, 3 lights and 1
// ambient pass give 2 * 3 + 1 = 7. With no enabled light only the ambient passes remain.
int MaterialEffect::GetPassCount() {
  if (!technique) {
    passCount = 1;
    return passCount;
  }
  int passes = int(technique->GetPassCount());
  if (multiLight) {
    CRenderDevice *rd = renderDevice ? renderDevice : CRenderDevice::Instance();
    passes = passes * rd->m_EnabledLightCount + int(ambientTechnique.GetPassCount());
  }
  passCount = passes;
  return passCount;
}

// Maps a pass number to the device slot of the light it draws, or -1 if there is none. With 1
// ambient pass and 2 passes per light, pass 3 gives n = (3 - 1) / 2 = 1, the second enabled light;
// if slots 0 and 4 are enabled, the result is 4. MultiLightPass calls this only once the ambient
// passes are over.
int MaterialEffect::LightForPass(int pass) const {
  if (!technique) return -1;
  int ambientPasses = multiLight ? int(ambientTechnique.GetPassCount()) : 0;
  int lightPasses = int(technique->GetPassCount());
  if (lightPasses <= 0) return -1;
  int n = (pass - ambientPasses) / lightPasses;
  if (n < 0) return -1;
  const CRenderDevice *rd = renderDevice ? renderDevice : CRenderDevice::Instance();
  // The short-circuit matters: n is decremented only for enabled slots, so gaps between lights do
  // not use up the count.
  for (int slot = 0; slot < 8; ++slot)
    if (rd->m_Lights[slot].enabled && n-- == 0) return slot;
  return -1;
}

// Dereferences technique without a check, so one must be selected first. SetLightVariables relies
// on the pointers stored here and skips the null ones.
void MaterialEffect::BindLightVariables() {
  for (int i = 0; i < LightVariableCount; ++i) lightVariables[i] = technique->GetVariable(kLightVariableNames[i]);
}

// Folds the current device material into the light's colours, so it has to run after the material
// is set on the device and before ApplyPass. A slot outside 0 to 7 leaves the previous values in
// place.
void MaterialEffect::SetLightVariables(int light) {
  if (light < 0 || light >= 8) return;
  CRenderDevice *rd = renderDevice ? renderDevice : CRenderDevice::Instance();
  const D3DLIGHT9 &l = rd->m_Lights[light].light;
  // Zero-initialised so that the colour products come out black when there is no device to read
  // from.
  D3DMATERIAL9 m{};
  if (rd->m_Device) rd->m_Device->GetMaterial(&m);
  const D3DXVECTOR4 values[6] = {
      D3DXVECTOR4(l.Position.x, l.Position.y, l.Position.z, 0),
      Product(m.Diffuse, l.Diffuse),
      Product(m.Ambient, l.Ambient),
      Product(m.Specular, l.Specular),
      D3DXVECTOR4(l.Attenuation0, l.Attenuation1, l.Attenuation2, 0.04f / l.Attenuation1),
      D3DXVECTOR4(l.Attenuation0, l.Attenuation1, l.Attenuation2, 0),
  };
  for (int i = 0; i < 6; ++i)
    if (lightVariables[i]) lightVariables[i]->SetFloat4(values[i]);
}

// Picks the ambient effect from the maps that are loaded, compiles or reuses a variant for this
// material's texture channels, and finishes by binding the maps to its first technique.
void MaterialEffect::SelectAmbientEffect() {
  std::vector<std::string> names;
  // Either diffuse row yields the same single name, so the search does not tell them apart.
  if (IsLoaded(RowDiffuse) || IsLoaded(RowDiffuseAlpha)) names.push_back("Diffuse");
  if (IsLoaded(RowLight)) names.push_back("Light");
  // Bump and environment alpha count only together with an environment map; BindAmbientMaps and
  // MultiLightPass repeat this nesting and must stay in step with it.
  if (IsLoaded(RowEnvironment)) {
    names.push_back("Environment");
    if (IsLoaded(RowBump)) names.push_back("Bump");
    if (IsLoaded(RowEnvironmentAlpha)) names.push_back("EnvironmentAlpha");
  }
  EffectManager *manager = EffectManager::Instance(Storage::CMainStorage::Instance());
  Effect *candidate = manager->FindEffect(names, ambientPattern);
  if (!candidate) {
    std::string line = std::string(owner ? owner->name : std::string()) + ": FAILED to find suitable ambient effect \"" +
                       ambientPattern + "\" with maps:";
    for (const std::string &n : names) line += " " + n;
    CLog::Print("%s\n", line.c_str());
    ambientEffect = nullptr;
    return;
  }
  Effect *chosen = candidate;
  if (candidate->isMeta) {
    // The manager's effect is shared by every material: the ambient compilation for these channels is a
    // copy of its own in the manager's cache.
    std::map<std::string, int> channels = {{"BumpTexCoordIndex", bumpMap.m_TexCoordChannel},
                                           {"LightTexCoordIndex", lightMap.m_TexCoordChannel},
                                           {"EnvironmentAlphaTexCoordIndex", environmentAlphaMap.m_TexCoordChannel}};
    // The key holds its own copy of the channels, so materials with the same file and the same
    // three channel numbers share one compiled effect, while a different channel gets another.
    CompiledEffectKey key{candidate->fileName, channels};
    auto cached = manager->compiledEffects.find(key);
    if (cached == manager->compiledEffects.end()) {
      auto compiled = std::make_unique<Effect>(*candidate);
      compiled->metaText.Parse();
      compiled->metaText.updated = false;
      compiled->metaText.output.clear();
      StaticVariableMap variables;
      // The map holds pointers into channels, not copies, so channels must outlive the Update call
      // below.
      for (auto &[variableName, value] : channels) variables[variableName] = &value;
      CLuaMetaText::CurrentEffectFileName() = compiled->fileName;
      compiled->metaText.Update(&variables);
      compiled->Compile();
      cached = manager->compiledEffects.emplace(std::move(key), std::move(compiled)).first;
    } else {
      ++manager->compiledEffectHits;
    }
    // A borrowed pointer: the manager's cache keeps ownership of the compiled effect.
    chosen = cached->second.get();
  }
  ambientEffect = chosen;
  ambientEffectName = chosen->GetName();
  if (!chosen->techniques.empty())
    ambientTechnique = chosen->techniques.front();
  else
    ambientTechnique.Reset();
  BindAmbientMaps();
}

void MaterialEffect::BindAmbientMaps() {
  // Start from empty bindings so that nothing still refers to variables of a previously chosen
  // ambient effect.
  for (MapBinding &binding : ambientBindings) binding = MapBinding();
  ambientFactor.reset();
  if (IsLoaded(RowDiffuseAlpha) || IsLoaded(RowDiffuse)) ambientBindings[AmbientDiffuse].Bind(ambientTechnique, "Diffuse");
  if (IsLoaded(RowLight)) ambientBindings[AmbientLight].Bind(ambientTechnique, "Light");
  if (ambientTechnique.IsVariableUsed("TextureFactor")) ambientFactor = ambientTechnique.GetVariable("TextureFactor");
  if (IsLoaded(RowEnvironment)) {
    ambientBindings[AmbientEnvironment].Bind(ambientTechnique, "Environment");
    if (IsLoaded(RowBump)) ambientBindings[AmbientBump].Bind(ambientTechnique, "Bump");
    if (IsLoaded(RowEnvironmentAlpha)) ambientBindings[AmbientEnvironmentAlpha].Bind(ambientTechnique, "EnvironmentAlpha");
  }
  BindSemantics(ambientTechnique);
}

// Prepares one pass for drawing; false tells the caller not to draw it. Passes below ambientPasses
// use the ambient technique, the rest go to the lights in slot order.
bool MaterialEffect::MultiLightPass(int pass) {
  CRenderDevice *rd = renderDevice ? renderDevice : CRenderDevice::Instance();
  int ambientPasses = int(ambientTechnique.GetPassCount());
  if (pass < ambientPasses) {
    // The alpha diffuse map takes precedence when both have textures, since the two share one
    // binding.
    if (!diffuseAlphaMap.m_Textures.empty())
      ambientBindings[AmbientDiffuse].Apply(diffuseAlphaMap, true);
    else if (!diffuseMap.m_Textures.empty())
      ambientBindings[AmbientDiffuse].Apply(diffuseMap, true);
    if (IsLoaded(RowLight)) ambientBindings[AmbientLight].Apply(lightMap, true);
    if (IsLoaded(RowEnvironment)) {
      ambientBindings[AmbientEnvironment].Apply(environmentMap, true);
      if (IsLoaded(RowBump)) ambientBindings[AmbientBump].Apply(bumpMap, true);
      if (IsLoaded(RowEnvironmentAlpha)) ambientBindings[AmbientEnvironmentAlpha].Apply(environmentAlphaMap, true);
    }
    // Hands the device's global ambient colour to the ambient technique as its texture factor.
    if (ambientFactor) ambientFactor->SetDword(rd->m_RenderStates[D3DRS_AMBIENT]);
    ambientTechnique.ApplyPass(pass);
    // These come after ApplyPass so that they override whatever the pass sets for the same states.
    rd->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    rd->SetRenderState(D3DRS_LIGHTING, FALSE);
  } else {
    int light = LightForPass(pass);
    if (light == -1) {
      // Another light's values would light the surface a second time: the pass is not drawn.
      CLog::Print("FAILED to setup advanced lighting technique: can't find any light source for material %s.\n",
                  owner ? owner->name.c_str() : "");
      return false;
    }
    SetLightVariables(light);
    int lightPasses = int(technique->GetPassCount());
    // The remainder selects the pass within the light's group. With 1 ambient pass and 2 passes
    // per light, pass 4 gives (4 - 1) % 2 = 1, the second pass of the second light.
    technique->ApplyPass(lightPasses > 0 ? (pass - ambientPasses) % lightPasses : 0);
  }
  // Only pass 0 writes depth, even if it is a light pass because there are no ambient passes.
  // Later passes blend over the same surface and use the shared bias.
  rd->SetRenderState(D3DRS_ZWRITEENABLE, pass == 0 ? TRUE : FALSE);
  rd->SetRenderState(D3DRS_DEPTHBIAS, pass == 0 ? 0 : FloatBits(g_LightPassDepthBias));
  return true;
}
