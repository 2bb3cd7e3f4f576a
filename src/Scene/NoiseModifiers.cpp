/*
 * Moves, turns or scales an object by three channels of 3D noise that change over time. Evaluate
 * computes the channels, and each Apply works the result into the world matrix. An object that
 * stayed static would not get that matrix rebuilt by UpdateTransform, and the noise would pile up
 * on itself, hence the calls to MakeDynamic.
 */
#include "Engine/Scene/NoiseModifiers.h"

#include <cmath>

#include "Engine/Scene/Object.h"
#include "Engine/Utils/ImprovedNoise.h"

D3DXVECTOR3 CNoiseCoord::Evaluate(Object&) {
  // The first offset alone marks all three as not yet taken.
  if (m_Offsets[0] == OffsetsNotTaken)
    for (int i = 0; i < 3; ++i) m_Offsets[i] = m_StartOffsets[i];

  const float tx = static_cast<float>(m_TimerX.GetTime()), ty = static_cast<float>(m_TimerY.GetTime()),
              tz = static_cast<float>(m_TimerZ.GetTime());
  const float px = m_Position[0] * m_Frequencies[0], py = m_Position[1] * m_Frequencies[1],
              pz = m_Position[2] * m_Frequencies[2];
  const bool on[3] = {m_XOn, m_YOn, m_ZOn};
  float v[3] = {0, 0, 0};
  // Each channel puts its own timer in a different argument and uses the other two coordinates, so
  // the three do not move in step.
  if (on[0]) v[0] = Noise3D(py, pz, tx + m_Offsets[0]);
  if (on[1]) v[1] = Noise3D(px, ty + m_Offsets[1], pz);
  if (on[2]) v[2] = Noise3D(tz + m_Offsets[2], px, py);
  for (int i = 0; i < 3; ++i) {
    if (!on[i]) continue;
    if (!m_Signed) v[i] = (v[i] + 1.0f) * 0.5f;
    // With minimum 2 and amplitude 5, a value of 0.5 gives 3.5. A signed value of -1 gives -1,
    // below the minimum.
    if (m_RangeMode)
      v[i] = (m_Amplitudes[i] - m_Minima[i]) * v[i] + m_Minima[i];
    else
      v[i] *= m_Amplitudes[i];
  }
  if (m_Fading) {
    const float t = static_cast<float>(m_FadeTimer.GetTime());
    if (t >= 1.0f) {
      m_Factor = m_FadeTarget;
      m_Fading = false;
    } else {
      // Linear fade: from 1 to 0, a timer at 0.25 gives 0.75.
      m_Factor = t * (m_FadeTarget - m_FadeStart) + m_FadeStart;
    }
  }
  return D3DXVECTOR3(v[0] * m_Factor, v[1] * m_Factor, v[2] * m_Factor);
}

namespace {

// A rotation of at most the smallest step of a float is none at all.
constexpr float NegligibleAngle = 1.1920929e-7f;

D3DXMATRIX Rotation(D3DXMATRIX* (*rotate)(D3DXMATRIX*, FLOAT), float angle) {
  D3DXMATRIX m;
  if (std::fabs(angle) <= NegligibleAngle)
    D3DXMatrixIdentity(&m);
  else
    rotate(&m, angle);
  return m;
}

}  // namespace

void CNoiseRotation::Apply(Object& object) {
  // The noise is sampled at the object's place in the world, so it varies from place to place.
  m_Position[0] = object.m_WorldMatrix._41;
  m_Position[1] = object.m_WorldMatrix._42;
  m_Position[2] = object.m_WorldMatrix._43;
  const D3DXVECTOR3 angles = Evaluate(object);
  const D3DXMATRIX rx = Rotation(D3DXMatrixRotationX, angles.x), ry = Rotation(D3DXMatrixRotationY, angles.y),
                   rz = Rotation(D3DXMatrixRotationZ, angles.z);
  // Multiplied from the left, the turn happens about the object's own origin and leaves its
  // position alone.
  object.m_WorldMatrix = ry * rx * rz * object.m_WorldMatrix;
  if (object.m_Static) object.MakeDynamic();
}

std::string CNoiseRotation::GetName() const { return "NoiseRotation"; }

void CNoiseTranslation::Apply(Object& object) {
  const D3DXVECTOR3 offset = Evaluate(object);
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, offset.x, offset.y, offset.z);
  // Multiplied from the right, the offset runs along the world axes, unaffected by the object's
  // rotation or scale.
  object.m_WorldMatrix = object.m_WorldMatrix * translation;
  if (object.m_Static) object.MakeDynamic();
}

std::string CNoiseTranslation::GetName() const { return "NoiseTranslation"; }

void CNoiseScaling::Apply(Object& object) {
  const D3DXVECTOR3 factors = Evaluate(object);
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, factors.x, factors.y, factors.z);
  object.m_WorldMatrix = scaling * object.m_WorldMatrix;
  if (object.m_Static) object.MakeDynamic();
}

std::string CNoiseScaling::GetName() const { return "NoiseScaling"; }
