/*
 * Turns tunable ranges into the random start values of particles. The settings and the emitter
 * each offer defaults to the tuning object and then bind callbacks that write straight into their
 * fields, so a changed value is used by the next birth without any further call. The emitter reads
 * the settings through a pointer, converts elapsed time into a number of births, and fills one
 * seed per request.
 */
#include "Engine/Graphics/EffectObjects/ParticleEmitter.h"

#include <cmath>
#include <cstdlib>

#include "EffectObjectsCommon.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"

using EffectObjects::RandomIn;

void ParticleSettings::SetupTuning(const std::string &prefix, TuningControl &tuning) {
  struct Default {
    const char *key;
    float value;
  };
  // Keys are appended to the prefix unchanged, so each carries its own leading dot: the prefix
  // "Snow" gives "Snow.Gravity".
  static const Default defaults[] = {
      {".ParticleLifeTimeFrom", 10},        {".ParticleLifeTimeTo", 15},
      {".ParticleStartTransparenceTime", 3}, {".ParticleEndTransparenceTime", 3},
      {".ParticleMaxTransparence", 1},      {".AirDragCoefficient", 0},
      {".ParticleAppearTimeFrom", 0.01f},   {".ParticleAppearTimeTo", 0.05f},
      {".ParticleStartSizeFrom", 10},       {".ParticleStartSizeTo", 50},
      {".ParticleSizeSpeedFrom", 0},        {".ParticleSizeSpeedTo", 0},
      {".ParticleStartAngleFrom", 0},       {".ParticleStartAngleTo", 6.2831855f},
      {".ParticleAngleSpeedFrom", 1},       {".ParticleAngleSpeedTo", 2},
      {".ParticleMoveSpeedFrom", 100},      {".ParticleMoveSpeedTo", 200},
      {".ParticleNoiseMoveStrength_x", 50}, {".ParticleNoiseMoveStrength_y", 0},
      {".ParticleNoiseMoveStrength_z", 50}, {".ParticleNoiseMoveFrequency", 0.3f},
      {".ParticleNoiseMoveScale", 0},       {".WindowWidth", 5000},
      {".Gravity", -9.8f}};
  for (const Default &d : defaults) EffectObjects::SetDefaultFloat(tuning, prefix + d.key, d.value);

  // One callback serves both keys, so the two fields change together. It holds raw pointers to
  // fields, so this object must keep its address and outlive the bindings.
  auto pair = [&](const char *from, const char *to, float *a, float *b) {
    tuning.Bind(prefix + from, prefix + to, [a, b](float x, float y) {
      *a = x;
      *b = y;
    });
  };
  auto single = [&](const char *key, float *field) {
    tuning.Bind(prefix + key, [field](float x) { *field = x; });
  };
  pair(".ParticleLifeTimeFrom", ".ParticleLifeTimeTo", &lifeTimeFrom, &lifeTimeTo);
  pair(".ParticleStartTransparenceTime", ".ParticleEndTransparenceTime", &startTransparenceTime,
       &endTransparenceTime);
  single(".ParticleMaxTransparence", &maxTransparence);
  single(".AirDragCoefficient", &airDrag);
  // The factor is applied when the callback runs: with a factor of 2, the values 0.01 and 0.05 are
  // stored as 0.02 and 0.1. A later change of appearTimeFactor does not touch times already
  // stored.
  tuning.Bind(prefix + ".ParticleAppearTimeFrom", prefix + ".ParticleAppearTimeTo", [this](float x, float y) {
    appearTimeFrom = x * appearTimeFactor;
    appearTimeTo = y * appearTimeFactor;
  });
  pair(".ParticleStartSizeFrom", ".ParticleStartSizeTo", &startSizeFrom, &startSizeTo);
  pair(".ParticleSizeSpeedFrom", ".ParticleSizeSpeedTo", &sizeSpeedFrom, &sizeSpeedTo);
  pair(".ParticleStartAngleFrom", ".ParticleStartAngleTo", &startAngleFrom, &startAngleTo);
  pair(".ParticleAngleSpeedFrom", ".ParticleAngleSpeedTo", &angleSpeedFrom, &angleSpeedTo);
  pair(".ParticleMoveSpeedFrom", ".ParticleMoveSpeedTo", &moveSpeedFrom, &moveSpeedTo);
  tuning.Bind(prefix + ".ParticleNoiseMoveStrength_x", prefix + ".ParticleNoiseMoveStrength_y",
              prefix + ".ParticleNoiseMoveStrength_z", [this](float x, float y, float z) {
                noiseMoveStrength[0] = x;
                noiseMoveStrength[1] = y;
                noiseMoveStrength[2] = z;
              });
  single(".ParticleNoiseMoveFrequency", &noiseMoveFrequency);
  single(".ParticleNoiseMoveScale", &noiseMoveScale);
  single(".WindowWidth", &windowWidth);
  single(".Gravity", &gravity);
}

// These keys have no leading dot, so the prefix must already end with one.
void ParticleEmitter::SetupTuning(const std::string &prefix, TuningControl &tuning) {
  EffectObjects::SetDefaultFloat(tuning, prefix + "AreaRadius", 1000.0f);
  tuning.Bind(prefix + "AreaRadius", [this](float x) { m_AreaRadius = x; });
  tuning.Bind(prefix + "DispersionRadius", [this](float x) { m_DispersionRadius = x; });
  // The callback gets a float, so the switch is a threshold: 0 is off, 1 is on.
  tuning.Bind(prefix + "DrawDebug", [this](float x) { m_DrawDebug = x > 0.5f; });
}

std::size_t ParticleEmitter::CountNewParticles(float dt, std::size_t room) {
  const float t = m_AccumulatedTime + dt;
  // Too early for a birth: the time is kept, so several short frames add up to one interval.
  if (t <= m_Interval) {
    m_AccumulatedTime = t;
    return 0;
  }
  std::size_t n = 0;
  float s = m_AccumulatedTime;
  // Each birth uses up one interval and draws the next at random. With nothing accumulated, dt
  // 0.05 and intervals of 0.02, s runs through 0.02, 0.04 and 0.06, giving 3.
  do {
    s += m_Interval;
    ++n;
    m_Interval = RandomIn(m_Settings->appearTimeFrom, m_Settings->appearTimeTo);
    // No positive interval: the sum would never reach t.
    if (!(m_Interval > 0.0f)) {
      n = room;
      break;
    }
  } while (s < t && n < room);
  m_AccumulatedTime = 0.0f;
  // The loop body runs at least once, so with no room n is 1 here and must be cut to 0.
  return n < room ? n : room;
}

void ParticleEmitter::MakeSeed(ParticleSeed &seed) {
  const ParticleSettings &s = *m_Settings;
  // A full turn divided by 32767, the largest rand() value on Windows, so phi covers 0 to 2 pi.
  const float phi = static_cast<float>(std::rand()) * 0.00019175345f;
  const D3DXVECTOR3 *source = m_Source ? m_Source->GetPosition() : nullptr;
  seed.position = source ? *source : D3DXVECTOR3(0, 0, 0);
  // The square root spreads births evenly over the disc. A quarter of the random values lie below
  // 0.25 and give radii below half of m_AreaRadius, which is a quarter of the area.
  const float r = m_AreaRadius * std::sqrt(static_cast<float>(std::rand()) / 32767.0f);
  const float c = std::cos(phi), sn = std::sin(phi);
  seed.position.x += r * c;
  seed.position.y += r * sn;
  seed.startSize = RandomIn(s.startSizeFrom, s.startSizeTo);
  seed.sizeSpeed = RandomIn(s.sizeSpeedFrom, s.sizeSpeedTo);
  const float dx = static_cast<float>(std::rand()) / 32767.0f;
  const float dy = static_cast<float>(std::rand()) / 32767.0f;
  // The angle of the start position is reused, so with a positive radius particles drift outward
  // from the centre. Normalizing leaves the length to the speed alone.
  D3DXVECTOR3 direction(dx * m_DispersionRadius * c, dy * m_DispersionRadius * sn, m_BaseDirection.z);
  D3DXVec3Normalize(&direction, &direction);
  const float speed = RandomIn(s.moveSpeedFrom, s.moveSpeedTo);
  seed.velocity = direction * speed;
  seed.startAngle = RandomIn(s.startAngleFrom, s.startAngleTo);
  seed.angleSpeed = RandomIn(s.angleSpeedFrom, s.angleSpeedTo);
}
