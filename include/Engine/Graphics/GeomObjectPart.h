#pragma once
// The render-queue entry of one mesh of a geometry object.

#include <cstdint>

#include "Engine/Graphics/RenderQueue.h"

class GeomObject;

class GeomObjectPart : public RenderQueueObjectPart {
public:
  static constexpr int32_t OpaqueGroup = 100000;
  static constexpr int32_t TransparentGroup = 200000;

  GeomObjectPart(GeomObject *owner, uint32_t meshIndex, bool transparent);

  // Sets the blend and alpha-test states of its kind (left in force afterwards) and draws the mesh.
  void Render() override;
  // Distance key from the current camera; for opaque parts, once, the group of its device vertex buffer.
  void UpdateSortKey();
  void PrepareSort() override { UpdateSortKey(); }

  // The queue compares the order value as a signed word: keeps the key's float order there.
  static int32_t OrderFromDistanceKey(float key);
  // The group number of a device vertex buffer: 0, 1, 2, ... in order of first use, never reused.
  static int32_t GetBufferGroup(const void *deviceBuffer);

  // The group key lives in m_SortKey.
  float m_DistanceKey = 0.0f;
  GeomObject *m_Owner;
  uint32_t m_MeshIndex;
  bool m_GroupKeyComputed = false;
  bool m_Transparent;
};
