#include "Engine/Graphics/EffectObjects/FarObject.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"

FarObject::FarObject(GeomObject *object, int32_t basePriority, bool disableClipPlanes)
    : m_Object(object), m_BasePriority(basePriority), m_DisableClipPlanes(disableClipPlanes) {}

void FarObject::PrepareSort() {
  m_SortKey = m_BasePriority + KeyOffset;
  m_SortOrder = 0;
}

void FarObject::Render() {
  if (!m_Object) return;
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->PushStates();
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  rd->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  if (m_DisableClipPlanes) rd->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  const D3DXMATRIX saved = rd->m_Projection;
  D3DXMATRIX far = saved;
  far._33 = 0.0f;
  far._43 = 0.99999899f;
  rd->SetTransform(D3DTS_PROJECTION, &far);
  // Nor may the culling by the view drop it for lying beyond the far plane: the octree's verdict and the
  // meshes' own frustum tests are set aside for this draw.
  const bool cullingAllowed = m_Object->m_CullingAllowed;
  m_Object->m_CullingAllowed = false;
  for (uint32_t i = 0; i < m_Object->m_Meshes.size(); ++i) {
    Mesh *mesh = m_Object->m_Meshes[i].Get();
    const bool frustumTest = mesh && mesh->m_FrustumTestEnabled;
    if (mesh) mesh->m_FrustumTestEnabled = false;
    m_Object->RenderPart(rd->m_Device, i);
    if (mesh) mesh->m_FrustumTestEnabled = frustumTest;
  }
  m_Object->m_CullingAllowed = cullingAllowed;
  rd->SetTransform(D3DTS_PROJECTION, &saved);
  rd->PopStates();
}
