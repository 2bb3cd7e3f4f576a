// What an effect file declares, as the effect reader found it: parameters with their annotations and
// initial values, techniques with passes and state assignments, the shaders to compile, and the HLSL
// text that the compiler gets (the effect-only parts blanked, lines kept).
#pragma once

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "EffectStates.h"
#include "d3dx9effect.h"

namespace fernmoor::effect {

struct SourcePlace {
  int line = 1;  // in the preprocessed text
  int column = 1;
};

// The right side of a state assignment.
struct StateValue {
  enum Kind { kLiteral, kParameter, kShader, kNull };
  Kind kind = kLiteral;
  std::vector<float> numbers;  // literal numbers (a DWORD literal also sets dword)
  DWORD dword = 0;
  bool isInteger = false;  // a single integer or named literal: dword holds it
  int parameter = -1;      // index into EffectDescription::parameters
  int shader = -1;         // index into EffectDescription::shaders
};

struct StateAssignment {
  const StateInfo *state = nullptr;
  DWORD index = 0;
  StateValue value;
  SourcePlace place;
};

struct ShaderRequest {
  bool pixel = false;
  bool assembly = false;
  std::string profile;
  std::string function;
  std::vector<std::string> arguments;  // texts of the call's arguments
  std::string assemblyText;
  SourcePlace place;  // of the compile or asm keyword
  int assemblyLine = 1;  // line of the asm block's first character
};

struct ParameterDef {
  std::string name;
  std::string semantic;
  D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1;
  UINT columns = 1;
  UINT elements = 0;
  std::vector<DWORD> values;  // rows * columns * max(elements, 1) values, row by row; floats as their bits
  std::string text;           // of a string
  std::vector<StateAssignment> samplerStates;
  int shader = -1;  // of a shader parameter
  std::vector<ParameterDef> annotations;
  bool annotation = false;
};

struct PassDef {
  std::string name;
  std::vector<ParameterDef> annotations;
  std::vector<StateAssignment> states;
};

struct TechniqueDef {
  std::string name;
  std::vector<ParameterDef> annotations;
  std::vector<PassDef> passes;
};

struct FunctionParameter {
  std::string text;  // as written, without a default value
  std::string name;
  bool uniform = false;
};

struct FunctionDef {
  std::string name;
  std::string returnType;
  std::string semantic;  // ": COLOR" or empty
  std::vector<FunctionParameter> parameters;
  bool defined = false;  // has a body
};

struct EffectDescription {
  std::vector<ParameterDef> parameters;
  std::vector<TechniqueDef> techniques;
  std::vector<ShaderRequest> shaders;
  std::vector<FunctionDef> functions;
  std::string hlsl;
};

// Numbers as the effect stores them. Out-of-range values saturate (a cast would be undefined);
// a negative number written as a DWORD wraps as in C (-1 is 0xFFFFFFFF).
inline INT SaturatedInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<INT>(v);
}
inline DWORD DwordOf(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  if (v < 0) return static_cast<DWORD>(SaturatedInt(v));
  return static_cast<DWORD>(v);
}
inline bool IsWhole(double v) { return std::isfinite(v) && std::fabs(v) < 9.0e15 && std::floor(v) == v; }

// Numbers of the messages of the effect reader.
constexpr int kErrEffectSyntax = 3000;
constexpr int kErrEffectState = 3001;
constexpr int kErrEffectEntry = 3501;

}  // namespace fernmoor::effect
