/*
 * Feeds one mesh of an object to the renderer's sorting and drawing. UpdateSortKey turns camera
 * distance into an integer m_SortOrder, negated for transparent parts, and puts opaque parts that
 * share a vertex buffer into one group. Render sets the blend states for the part's kind and then
 * hands over to the owner's RenderPart. The buffer group numbers live in one table shared by all
 * parts.
 */
#include "Engine/Graphics/GeomObjectPart.h"

#include <cmath>
#include <cstring>
#include <map>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/RenderDevice.h"

namespace {

std::map<const void *, int32_t> &BufferGroupIds() {
  static std::map<const void *, int32_t> ids;
  return ids;
}

}  // namespace

GeomObjectPart::GeomObjectPart(GeomObject *owner, uint32_t meshIndex, bool transparent)
    : m_Owner(owner), m_MeshIndex(meshIndex), m_Transparent(transparent) {
  m_SortKey = transparent ? TransparentGroup : OpaqueGroup;
  m_SortOrder = OrderFromDistanceKey(0.0f);
}

// For example 1.0f gives 1065353216 and -1.0f gives -1065353216, while both zeros give 0.
int32_t GeomObjectPart::OrderFromDistanceKey(float key) {
  // Negative floats grow in magnitude as their bits grow; mirroring them keeps the signed order of the words
  // the same as the order of the floats.
  int32_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return bits >= 0 ? bits : static_cast<int32_t>(INT32_MIN - bits);
}

int32_t GeomObjectPart::GetBufferGroup(const void *deviceBuffer) {
  auto &ids = BufferGroupIds();
  // The size is read before the insertion, so new buffers are numbered 0, 1, 2 and so on; a known
  // buffer keeps its number.
  return ids.emplace(deviceBuffer, static_cast<int32_t>(ids.size())).first->second;
}

void GeomObjectPart::UpdateSortKey() {
  float distance = 0.0f;
  const CameraFrame &camera = CRenderDevice::Instance()->m_Camera;
  if (camera.applied) {
    const D3DXVECTOR3 offset = camera.eye - *m_Owner->GetPosition();
    distance = D3DXVec3Length(&offset);
  }
  if (std::isnan(distance)) distance = 0.0f;
  // The small step per mesh separates the parts of one object, which share a position: mesh 3 at
  // distance 50 gets 50.0003.
  m_DistanceKey = distance + static_cast<float>(m_MeshIndex) * 0.0001f;
  if (m_Transparent) m_DistanceKey = -m_DistanceKey;
  m_SortOrder = OrderFromDistanceKey(m_DistanceKey);

  if (m_Transparent || m_GroupKeyComputed || m_MeshIndex >= m_Owner->m_Meshes.size()) return;
  // Set before the buffer check, so the group is worked out at most once per part.
  m_GroupKeyComputed = true;
  const auto &buffer = m_Owner->m_Meshes[m_MeshIndex]->m_VertexBuffer;
  if (!buffer) return;
  buffer->Update();
  m_SortKey = OpaqueGroup + GetBufferGroup(buffer->GetBuffer());
}

void GeomObjectPart::Render() {
  CRenderDevice *rd = CRenderDevice::Instance();
  if (m_Transparent) {
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rd->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  } else {
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    rd->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  }
  // Runs last, so the object's own state overrides win over the blend states set above.
  m_Owner->RenderPart(rd->m_Device, m_MeshIndex);
}
