#pragma once
// The lights of a scene and the ones it last put on the device, in device-slot order.

#include <vector>

class CRenderDevice;
class Light;

class LightManager {
public:
  static constexpr int DeviceLightSlots = 8;

  explicit LightManager(CRenderDevice* renderDevice);

  // Turns every enabled device light off, then puts the lights that are on into slots 0 upward in list order,
  // at most eight; a failed device call leaves that slot's cache as it was.
  void ApplyLights();
  // Turns every enabled device light off and forgets the applied lights.
  void SwitchOff();

  std::vector<Light*> m_Lights;
  std::vector<Light*> m_AppliedLights;
  CRenderDevice* m_RenderDevice;
};
