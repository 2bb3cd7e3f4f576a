#pragma once
// A scene light made from a scene-pack light record: it follows its place in the object tree and is handed to
// the device as one of at most eight fixed-function lights.

#include <string>
#include <vector>

#include <d3d9.h>

#include "Engine/Scene/Object.h"

class CRenderDevice;

class Light : public Object {
public:
  explicit Light(const ScenePack::Light& record);

  int GetType() override;
  // Off: nothing. On: the object's transform, then the device light's position from the world translation and
  // its direction from minus the world's third row (the beam runs along the light's negative local z axis).
  void UpdateTransform(const D3DXMATRIX& parentWorld) override;

  D3DLIGHT9 m_Light{};
  bool m_On = false;
  // The device slot of the last apply; -1 before any.
  int m_DeviceIndex = -1;
  std::vector<std::string> m_ExcludedObjects;
  CRenderDevice* m_RenderDevice = nullptr;
  // The record's range, kept apart from the device light's (a shader parameter of the lights).
  float m_RecordRange = 0.0f;
  // The second range parameter of the lighting shaders (the first is m_RecordRange); the application may set
  // both through its tuning.
  float m_ShaderRangeA = 1.0f;
  // Handed over by the scene that holds the light.
  void* m_RenderContext = nullptr;
};
