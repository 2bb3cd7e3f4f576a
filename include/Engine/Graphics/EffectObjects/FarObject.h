// A distant object (a sky box) drawn behind everything: no depth test, and a projection whose depth stays short
// of the far plane so that the far plane never clips it.
#pragma once

#include <cstdint>

#include "Engine/Graphics/RenderQueue.h"

class GeomObject;

class FarObject : public RenderQueueObject, public RenderQueueObjectPart {
public:
  // The key's offset above the base priority.
  static constexpr int32_t KeyOffset = 99000;

  explicit FarObject(GeomObject *object, int32_t basePriority = 0, bool disableClipPlanes = true);

  int GetPartCount() override { return 1; }
  RenderQueueObjectPart *GetPart(int) override { return this; }
  void Render() override;
  void PrepareSort() override;

  GeomObject *m_Object;
  int32_t m_BasePriority;
  bool m_DisableClipPlanes;
};
