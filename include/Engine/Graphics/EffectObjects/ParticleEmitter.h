// The tuning of one particle system and its emitter: how many particles a step brings and where each starts.
#pragma once

#include <cstddef>
#include <string>

#include <d3dx9math.h>

class CParticleRenderer;
class Object;
class TuningControl;

struct ParticleSettings {
  float lifeTimeFrom = 2.0f, lifeTimeTo = 2.0f;
  float startTransparenceTime = 0.5f, endTransparenceTime = 0.5f;
  float maxTransparence = 1.0f;
  float airDrag = 0.3f;
  // Already multiplied by the appear-time factor.
  float appearTimeFrom = 0.01f, appearTimeTo = 0.02f;
  float startSizeFrom = 0.5f, startSizeTo = 1.0f;
  float sizeSpeedFrom = 0.0f, sizeSpeedTo = 0.5f;
  float startAngleFrom = 0.0f, startAngleTo = 6.2831855f;
  float angleSpeedFrom = -2.0f, angleSpeedTo = 2.0f;
  float moveSpeedFrom = 2.0f, moveSpeedTo = 5.0f;
  float noiseMoveStrength[3] = {0, 0, 0};
  float noiseMoveFrequency = 0.0f;
  float noiseMoveScale = 0.0f;
  float windowWidth = 1000.0f;
  // 5 minus the graphics quality in the scene.
  float appearTimeFactor = 1.0f;
  float gravity = 0.0f;
  // For the texture atlas; null: a 2 × 2 atlas of four frames.
  const CParticleRenderer *owner = nullptr;

  void SetupTuning(const std::string &prefix, TuningControl &tuning);
};

struct ParticleSeed {
  D3DXVECTOR3 velocity;
  D3DXVECTOR3 position;
  float startSize;
  float sizeSpeed;
  float startAngle;
  float angleSpeed;
};

class ParticleEmitter {
public:
  explicit ParticleEmitter(ParticleSettings &settings) : m_Settings(&settings) {}

  void SetupTuning(const std::string &prefix, TuningControl &tuning);
  // Particles to emit in a step of dt seconds, never more than `room`. An interval of 0 or below (an
  // appear-time factor of 0 or less) emits as many as there is room for instead of looping for ever.
  std::size_t CountNewParticles(float dt, std::size_t room);
  void MakeSeed(ParticleSeed &seed);

  ParticleSettings *m_Settings;
  Object *m_Source = nullptr;
  D3DXVECTOR3 m_BaseDirection{0, 0, 1};
  float m_AreaRadius = 0.0f;
  float m_DispersionRadius = 0.0f;
  float m_Interval = 0.0f;
  float m_AccumulatedTime = 0.0f;
  bool m_DrawDebug = false;
};
