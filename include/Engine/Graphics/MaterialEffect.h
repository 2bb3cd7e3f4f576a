// The effect of a material: the effect it chose by its loaded maps, the eleven maps themselves, and the
// bindings that feed map textures, map settings, per-object semantics and per-light values into the
// chosen technique's variables before every pass.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/EffectVariable.h"
#include "Engine/Graphics/TexMap/AlphaMap.h"
#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "Engine/Graphics/TexMap/EnvironmentMap.h"
#include "Engine/Graphics/TexMap/Map.h"
#include "Engine/Graphics/TexMap/TextureCache.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/LocalTimer.h"

class CRenderDevice;
class Material;

// One row of the map table.
struct MapSlot {
  std::string name;
  Map *map = nullptr;
  bool loaded = false;
};

// The technique variables that one map row feeds, and which of them the technique uses.
class MapBinding {
public:
  enum Flag : unsigned {
    BindTexture = 1,
    BindTexCoordIndex = 2,
    BindTransformMatrix = 4,
    BindTransformFlags = 8,
    BindAddressU = 16,
    BindAddressV = 32,
  };
  static constexpr int VariableCount = 6;

  void Bind(Technique &technique, const std::string &name);
  // A still map is sent again only after it changed, unless forced.
  void Apply(Map &map, bool force);

  unsigned flags = 0;
  std::shared_ptr<EffectVariable> variables[VariableCount];
};

class MaterialEffect : public Effect {
public:
  static constexpr int MapCount = 11;
  enum MapRow : int {
    RowDiffuse = 0,
    RowDiffuse2 = 1,
    RowDiffuse3 = 2,
    RowBump = 3,
    RowEnvironment = 4,
    RowAlpha = 5,
    RowLight = 6,
    RowDiffuseAlpha = 7,
    RowEnvironmentAlpha = 8,
    RowProjection = 9,
    RowSpecular = 10,
  };
  static_assert(MapCount == RowSpecular + 1, "one slot per map row");
  // The per-light array semantics, in the order of the light arrays.
  static constexpr int LightArrayCount = 8;
  static constexpr int LightVariableCount = 8;

  explicit MaterialEffect(Material *owner = nullptr);
  MaterialEffect(const MaterialEffect &other);
  MaterialEffect &operator=(const MaterialEffect &other);

  // Maps and selection.
  void BuildMapTable();
  void BuildMaps(const ScenePack::Material &record, const TextureFileTable &textureImages,
                 TextureLoadingContext &scene);
  void ResetEffect();
  void SelectEffect();
  void SelectTechnique();
  void BuildMapBindings();
  void BindMapsAndSemantics(int light);
  bool BindTexCoordIndex(const std::string &name, int **slot);
  // False when the pass must not be drawn.
  bool BeginPass(int pass);
  // Names of the loaded rows, in table order.
  std::vector<std::string> LoadedMapNames() const;
  bool IsLoaded(int row) const { return mapTable[std::size_t(row)].loaded; }

  // Per-object semantics.
  void BindSemantics(Technique &technique);
  void UpdateSemantics(int light);
  // The process-wide normalization cube map; null before the first use or after its creation failed.
  static IDirect3DCubeTexture9 *GetNormalizationCubeMap(IDirect3DDevice9 *device);

  // Multi-light passes.
  int GetPassCount();
  int LightForPass(int pass) const;
  void BindLightVariables();
  void SetLightVariables(int light);
  void SelectAmbientEffect();
  void BindAmbientMaps();
  bool MultiLightPass(int pass);
  static void SetLightPassDepthBias(float value);
  static float GetLightPassDepthBias();

  bool found = false;
  bool chosenAnew = false;
  bool reportFailure = true;
  std::string pattern = "Basic.*";
  Technique *technique = nullptr;
  IDirect3DDevice9 *device = nullptr;
  CRenderDevice *renderDevice = nullptr;
  Material *owner = nullptr;
  CLocalTimer timer;
  std::vector<MapSlot> mapTable;

  DiffuseMap diffuseMap;
  DiffuseMap diffuse2Map;
  DiffuseMap diffuse3Map;
  DiffuseMap bumpMap;
  EnvironmentMap environmentMap;
  AlphaMap alphaMap{MAP_KIND_ALPHA};
  LightMap lightMap;
  DiffuseAlphaMap diffuseAlphaMap;
  AlphaMap environmentAlphaMap{MAP_KIND_ALPHA};
  ProjectionMap projectionMap{1024.0f, 768.0f};
  EnvironmentMap specularMap;

  std::vector<MapBinding> mapBindings;

  struct SemanticBinding {
    std::shared_ptr<EffectVariable> variable;
    int code;
  };
  std::map<std::string, int> semanticCodes;
  std::vector<SemanticBinding> semanticBindings;
  std::vector<D3DXVECTOR4> lightArrays[LightArrayCount];

  bool multiLight = false;
  Effect *ambientEffect = nullptr;
  // The ambient effect's name, kept apart: a compiled ambient effect lives in the manager's cache, which a
  // reload empties.
  std::string ambientEffectName;
  Technique ambientTechnique;
  std::shared_ptr<EffectVariable> lightVariables[LightVariableCount];
  MapBinding ambientBindings[5];
  std::shared_ptr<EffectVariable> ambientFactor;
  std::string ambientPattern = "Basic.*";

  int passCount = 0;
  bool valid = false;
  bool texCoordChanged = false;
  std::map<int, int> texCoordCache;

private:
  void InitMaps();
  void CopyFrom(const MaterialEffect &other);
  void LogMapFailure(const char *who, const std::string &what, const std::vector<std::string> &names) const;
  void StoreSemantic(EffectVariable &variable, int code, int light);
  void StoreLightArray(EffectVariable &variable, int code);
  void StoreLightSingle(EffectVariable &variable, int code, int light);
};
