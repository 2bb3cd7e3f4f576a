// Foliage that sways in the wind: a wind strength wandering with 3D noise scales four sine waves that the
// materials' vertex programs apply, weighted so that leaf tips move and stems stay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Utils/LocalTimer.h"

class GeomObject;
class ISceneObjects;
class LeavesManager;

// The scene's fog as the leaves pass it on.
struct LeavesFog {
  std::uint32_t colour = 0xFF000000;
  // 1 exponential, 2 squared exponential, anything else linear; 0 turns the fog off.
  std::uint32_t mode = 0;
  std::uint32_t unused = 0;
  float density = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
};

class Leaves : public RenderQueueObject, public RenderQueueObjectPart {
public:
  static constexpr int32_t Key = 200000;

  explicit Leaves(LeavesManager *manager);

  int GetPartCount() override { return 1; }
  RenderQueueObjectPart *GetPart(int) override { return this; }
  void Render() override;
  void PrepareSort() override;

  // The wind strength of this moment.
  float WindScale();

  LeavesManager *m_Manager;
  bool m_Enabled = false;
  CLocalTimer m_Clock;
  ISceneObjects *m_Scene = nullptr;
  GeomObject *m_Object = nullptr;
  D3DXVECTOR4 m_WaveDistortX{0, 0, 0, 0}, m_WaveDistortY{0, 0, 0, 0}, m_WaveDistortZ{0, 0, 0, 0};
  D3DXVECTOR4 m_WaveDirX{0, 0, 0, 0}, m_WaveDirY{0, 0, 0, 0};
  D3DXVECTOR4 m_WaveSpeed{0, 0, 0, 0};
  D3DXVECTOR4 m_LightingWaveScale{0, 0, 0, 0}, m_LightingScaleBias{0, 0, 0, 0};
  // Lighting of the leaves on, and whether that changed since the effect last took it.
  bool m_Lighting = false;
  bool m_LightingChanged = false;
  std::string m_ObjectName;
  bool m_StartRequested = true;
  bool m_Running = false;
  float m_WaveFrequency = 1.0f;
  float m_WindMaxScale = 1.0f, m_WindMinScale = 1.0f;
  float m_WindChangeFrequency = 0.0f;
  D3DXVECTOR4 m_CurrentDistortX{0, 0, 0, 0}, m_CurrentDistortY{0, 0, 0, 0}, m_CurrentDistortZ{0, 0, 0, 0};
};

class LeavesManager {
public:
  explicit LeavesManager(ISceneObjects *scene, std::string name = {});

  // A leaves object over the named foliage object, which leaves the scene's table and render queue so that only
  // the leaves draw it; null (with a log line) for a missing object or one without meshes.
  Leaves *AddLeaves(const std::string &objectName);
  void SetFog(const LeavesFog &fog);

  std::string m_Name;
  ISceneObjects *m_Scene;
  LeavesFog m_Fog;
  std::vector<std::unique_ptr<Leaves>> m_Leaves;
};
