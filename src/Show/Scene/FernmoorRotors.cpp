// Rotors and other turning parts: recorded by name, their speeds tuned per name without the number, and
// turned about their local z axis every frame.
#include "Show/Scene/Fernmoor.h"

#include <d3dx9math.h>

#include "Engine/Utils/ImprovedNoise.h"
#include "Show/Scene/SceneSetters.h"

void Fernmoor::InitRotationObjects() {
  if (m_pMainScene == nullptr) return;
  static const std::regex rotors(".*rotor.*|.*(R|r)otation.*", std::regex::ECMAScript);
  ForEachNamedGeometry(*m_pMainScene, rotors, [this](GeomObject *object) {
    const size_t index = m_RotationObjects.size();
    m_RotationObjects.push_back(RotationObject{object});
    const std::string prefix = "RotationObjects." + RotationTuningName(object->m_Name) + ".";
    // By index: the records move when the array grows.
    m_Tuning.Bind(prefix + "speed", prefix + "speedChangeFreq", prefix + "speedMaxDelta",
                  [this, index](float speed, float frequency, float delta) {
                    RotationObject &record = m_RotationObjects[index];
                    record.speed = speed * kRotationDegreesToRadians;
                    record.speedChangeFrequency = frequency * kRotationDegreesToRadians;
                    record.speedMaxDelta = delta * kRotationDegreesToRadians;
                  });
  });
}

void Fernmoor::UpdateRotationObjects() {
  if (m_RotationObjects.empty()) return;
  const float t = AppTime();
  const float dt = m_pSessionTimer != nullptr ? m_pSessionTimer->GetFrameTime() : 0.0f;
  for (RotationObject &record : m_RotationObjects) {
    const float ft = record.speedChangeFrequency * t;
    const float angle = (record.speed + Noise3D(ft, ft, ft) * record.speedMaxDelta) * dt;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    record.object->m_LocalMatrix = turn * record.object->m_LocalMatrix;
    record.object->MakeDynamic();
  }
}
