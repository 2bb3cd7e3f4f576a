// How the effect holds a value: every component is a DWORD, the bits of a float for float parameters,
// 0 or 1 for bools, and a (saturated) integer otherwise.
#pragma once

#include <cstring>

#include "EffectDescription.h"

namespace fernmoor::effect {

inline float BitsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

inline DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// A value as the parameter's base type stores it.
inline DWORD StoredValue(D3DXPARAMETER_TYPE type, float f) {
  switch (type) {
    case D3DXPT_FLOAT:
      return FloatBits(f);
    case D3DXPT_BOOL:
      return f != 0.0f ? 1 : 0;
    default:
      return static_cast<DWORD>(SaturatedInt(f));
  }
}

inline float StoredFloat(D3DXPARAMETER_TYPE type, DWORD d) {
  switch (type) {
    case D3DXPT_FLOAT:
      return BitsFloat(d);
    case D3DXPT_BOOL:
      return d ? 1.0f : 0.0f;
    default:
      return static_cast<float>(static_cast<INT>(d));
  }
}

}  // namespace fernmoor::effect
