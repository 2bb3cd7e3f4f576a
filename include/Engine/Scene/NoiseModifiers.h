#pragma once
// Modifiers that shake an object by smooth noise, in rotation, position or scale, and their noise source.

#include <d3dx9math.h>

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

// Three noise channels over time and the object's position, in a signed or unsigned range, scaled or mapped
// onto minimum..maximum, with a factor that can fade.
class CNoiseCoord {
public:
  // The offsets hold this until the first evaluation takes the start offsets.
  static constexpr float OffsetsNotTaken = 1.17549435e-38f;

  virtual ~CNoiseCoord() = default;

  // The three channel values for the current times.
  D3DXVECTOR3 Evaluate(Object& object);

  CLocalTimer m_TimerX, m_TimerY, m_TimerZ;
  float m_Offsets[3] = {OffsetsNotTaken, OffsetsNotTaken, OffsetsNotTaken};
  float m_Position[3] = {0, 0, 0};
  float m_Frequencies[3] = {0, 0, 0};
  float m_StartOffsets[3] = {0, 0, 0};
  // Maxima in range mode, scales otherwise.
  float m_Amplitudes[3] = {0, 0, 0};
  float m_Minima[3] = {0, 0, 0};
  bool m_Signed = true;
  bool m_RangeMode = false;
  bool m_XOn = false, m_YOn = false, m_ZOn = false;
  float m_Factor = 1.0f;
  // While fading, the factor runs from the fade start to the fade target as the fade timer goes from 0 to 1.
  bool m_Fading = false;
  CLocalTimer m_FadeTimer;
  float m_FadeStart = 0.0f, m_FadeTarget = 0.0f;
};

// Turns the object about its own x, y and z axes by the noise, taken as radians.
class CNoiseRotation : public ObjectModifier, public CNoiseCoord {
public:
  void Apply(Object& object) override;
  std::string GetName() const override;
};

// Moves the object by the noise, in world space.
class CNoiseTranslation : public ObjectModifier, public CNoiseCoord {
public:
  void Apply(Object& object) override;
  std::string GetName() const override;
};

// Scales the object in its own space by the noise, one factor per axis.
class CNoiseScaling : public ObjectModifier, public CNoiseCoord {
public:
  void Apply(Object& object) override;
  std::string GetName() const override;
};
