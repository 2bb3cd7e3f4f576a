#pragma once
// Modifiers that move a geometry object's vertices: by smooth drifting noise, faded with the camera's distance,
// or back and forth between random targets; and the noise displacement of a single point.

#include <cstdint>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

class MaxNoiseModifier : public ObjectModifier {
public:
  struct NoiseVertex {
    float x, y, z;
    float distance;
    float weight;
  };

  MaxNoiseModifier();
  void Apply(Object& object) override;
  // Takes the undeformed positions of meshes not seen before (their vertex buffers become dynamic) and the
  // per-vertex weights.
  void Initialise(Object& object);

  void SetParameters(float scale, float speed, float phase, const float strength[3], bool distanceFalloff);
  void SetScale(float scale) { m_Scale = scale; }
  void SetSpeed(float speed) { m_Speed = speed; }
  void SetPhase(float phase);
  void SetStrength(float x, float y, float z);
  void SetDistanceFalloff(bool on);
  void SetCameraFade(bool on, float start, float end);
  void SetDrift(const float direction[3], float speed);

  float m_Scale = 1.0f;
  float m_Speed = 1.0f;
  float m_Phase = 0.0f;
  // Callers set it before the first apply; none until then.
  D3DXVECTOR3 m_Strength{0, 0, 0};
  std::vector<std::vector<NoiseVertex>> m_Records;
  std::vector<std::vector<D3DXVECTOR3>> m_RestPositions;
  bool m_Initialised = false;
  bool m_DistanceFalloff = false;
  float m_Time = 0.0f;
  CLocalTimer m_Timer;
  bool m_CameraFade = false;
  float m_FadeStart = 0.0f;
  float m_FadeEnd = 100.0f;
  float m_LastTime = 0.0f;
  D3DXVECTOR3 m_Drift{0, 0, 0};
  D3DXVECTOR3 m_DriftDirection{0, 0, 0};
  float m_DriftSpeed = 0.0f;
};

class VertexJitterModifier : public ObjectModifier {
public:
  struct JitterVertex {
    float rest[3];
    float weight;
    float distance;
  };
  struct JitterState {
    float target[3] = {0, 0, 0};
    int32_t last[3] = {0, 0, 0};
    float rate[3] = {1, 1, 1};
  };
  struct MeshJitter {
    std::vector<JitterVertex> vertices;
    std::vector<JitterState> states;
  };

  // An axis moves when its largest offset is above 0; the rates, in units per millisecond, hold for all axes.
  VertexJitterModifier(float maxOffsetX, float maxOffsetY, float maxOffsetZ, float minRate, float maxRate);
  void Apply(Object& object) override;

  bool m_AxisEnabled[3];
  float m_MinOffset[3];
  float m_MaxOffset[3];
  float m_MinRate[3];
  float m_MaxRate[3];
  std::vector<MeshJitter> m_Meshes;
  bool m_Initialised = false;
};

struct NoiseDisplaceParameters {
  float timeScale;
  float frequency;
  float amplitude[3];
};
D3DXVECTOR3 NoiseDisplacePoint(const D3DXVECTOR3& point, const NoiseDisplaceParameters& parameters, float time);
