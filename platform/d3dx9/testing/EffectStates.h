// The states a pass or a sampler_state block may assign, by their effect-file names, and the names
// of their values. Names compare without letter case.
#pragma once

#include <string_view>

#include "d3d9.h"

namespace fernmoor::effect {

enum class StateGroup {
  Render,
  TextureStage,
  Sampler,
  Texture,     // Texture[n] = <texture>
  SamplerRef,  // Sampler[n] = <sampler>: the sampler's states and texture on stage n
  VertexShader,
  PixelShader,
  Transform,
  LightEnable,
  Light,
  Material,
  ClipPlane,
  VertexShaderConstant,
  PixelShaderConstant,
};

enum class ValueKind { Dword, Float, Bool, Color, Vector3, Vector4, Matrix, Texture, Sampler, Shader };

enum LightMember : DWORD {
  kLightType,
  kLightDiffuse,
  kLightSpecular,
  kLightAmbient,
  kLightPosition,
  kLightDirection,
  kLightRange,
  kLightFalloff,
  kLightAttenuation0,
  kLightAttenuation1,
  kLightAttenuation2,
  kLightTheta,
  kLightPhi,
};
enum MaterialMember : DWORD { kMaterialDiffuse, kMaterialAmbient, kMaterialSpecular, kMaterialEmissive, kMaterialPower };

struct NamedValue {
  const char *name;
  DWORD value;
};

struct StateInfo {
  const char *name;
  StateGroup group;
  DWORD type;  // render state, stage state, sampler state, transform base, light or material member
  ValueKind kind;
  const NamedValue *values;  // null-terminated, or null
  bool indexed;              // takes [n]
  DWORD indexLimit;          // n < indexLimit
};

// The state of that name; null when there is none.
const StateInfo *FindState(std::string_view name);
// A value name of the state, or TRUE / FALSE for its booleans.
bool FindStateValue(const StateInfo &state, std::string_view name, DWORD *value);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace fernmoor::effect
