// What a mesh part is drawn with: fixed-function colours, two render settings, the texture maps and the
// effect they choose. The effect is chosen and compiled lazily, on the first use after anything changed.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <d3d9.h>
#include <nlohmann/json.hpp>

#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/EffectVariable.h"
#include "Engine/Graphics/MaterialEffect.h"

struct MaterialStaticVariable {
  std::shared_ptr<EffectVariable> variable;
  bool drivesMetaText = false;
  int value = 0;
};

// 1 at start: a material whose metadata names a diffuse mix switches itself to a "MatDiffMix" effect. The
// scene loading sets it to 0 once it chose its material set.
extern int AutoDiffuseMixEffects;

class Material : public EffectUpdateObserver {
public:
  Material();
  Material(const ScenePack::Material &record, const TextureFileTable &textureImages, TextureLoadingContext &scene);
  Material(const Material &source, const std::string &name);
  Material(const Material &) = delete;
  Material &operator=(const Material &) = delete;
  ~Material() override;

  void OnEffectUpdate(std::weak_ptr<Effect> effect) override;

  // The current technique, chosen first when the material changed; null when none is valid.
  Technique *GetTechnique();
  int GetPassCount();
  // 0 once the pass is current; 0x80004005 when the pass must not be drawn: no valid technique, or a light pass
  // whose light is no longer enabled.
  HRESULT Apply(IDirect3DDevice9 *device, int pass);
  int SetStaticVariable(const std::string &name, int value);
  // Chooses effect and technique again; the current technique or null.
  Technique *Rebuild();
  bool NeedsTangents() const;

  D3DMATERIAL9 colours{};
  std::string name;
  int twoSided = 1;
  MaterialEffect effect;
  int alphaRef = 0;
  std::map<std::string, MaterialStaticVariable> staticVariables;
  StaticVariableMap staticVariablePointers;
  bool dirty = true;
  nlohmann::json metadata;

private:
  void UpdateDiffuseMix();
  void UpdateMetaEffect();
  void PushStaticVariables();
  void RebindStaticVariables();
};
