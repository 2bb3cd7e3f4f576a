/*
 * Decides whether a mesh can be seen, and draws it. Two tests carry the corners of its box into
 * world space and set m_InFrustum and m_Occluded; Render reads neither flag. Render goes through
 * the material's passes and binds vertices, tangents and bone data to separate streams before the
 * draw. When tangents are needed and absent it asks for the tangent frame, which can replace the
 * mesh's buffers and counts.
 */
#include <cstring>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/OccluderSet.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Graphics/GeometryLinks.h"

namespace {

float Side(const D3DXPLANE &p, const D3DXVECTOR3 &v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// True when no corner lies on the inner side of the plane.
bool AllOutside(const D3DXPLANE &plane, const D3DXVECTOR3 *corners) {
  for (int i = 0; i < 8; ++i)
    if (Side(plane, corners[i]) > 0.0f) return false;
  return true;
}

}  // namespace

void Mesh::UpdateFrustumVisibility() {
  CRenderDevice *rd = CRenderDevice::Instance();
  const D3DXPLANE *planes = rd->m_Camera.frustum;
  const D3DXMATRIX &deviceWorld = *rd->GetTransformSlot(D3DTS_WORLD);
  // Planes and world matrix together are the key: while both match the last call bit for bit, the
  // former m_InFrustum stands.
  if (std::memcmp(planes, m_LastPlanes, sizeof m_LastPlanes) == 0 &&
      std::memcmp(&deviceWorld, &m_LastWorld, sizeof m_LastWorld) == 0)
    return;
  std::memcpy(m_LastPlanes, planes, sizeof m_LastPlanes);
  m_LastWorld = deviceWorld;
  if (m_BoxCorners.size() != 8) return;
  const D3DXMATRIX &world = m_Owner ? m_Owner->m_WorldMatrix : deviceWorld;
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corners[i], &m_BoxCorners[i], &world);
  for (int p = 0; p < 6; ++p) {
    // One plane with the whole box on its outer side is enough to reject it. A box that is outside
    // near a frustum corner but crosses the planes there still counts as visible.
    if (AllOutside(m_LastPlanes[p], corners)) {
      m_InFrustum = false;
      return;
    }
  }
  m_InFrustum = true;
}

void Mesh::UpdateOcclusion(IDirect3DDevice9 *) {
  m_Occluded = false;
  if (!m_OccluderSet || (m_Owner && !m_Owner->m_OcclusionTestEnabled) || m_OccluderSet->GetVolumes().empty()) return;
  if (m_BoxCorners.size() != 8) return;
  const D3DXMATRIX &world = *CRenderDevice::Instance()->GetTransformSlot(D3DTS_WORLD);
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corners[i], &m_BoxCorners[i], &world);
  for (const OccluderRecord &volume : m_OccluderSet->GetVolumes()) {
    bool inside = true;
    // The inner side of these planes is the negative one, so AllOutside here means that the box is
    // wholly behind the plane. It takes all five to hide the mesh; one corner sticking out keeps
    // it visible.
    for (int p = 0; p < 5 && inside; ++p) inside = AllOutside(volume.planes[p], corners);
    if (inside) {
      m_Occluded = true;
      return;
    }
  }
}

void Mesh::Render(IDirect3DDevice9 *device) {
  CRenderDevice *rd = CRenderDevice::Instance();
  Material *material = m_OwnMaterial ? m_Material : nullptr;
  int passCount = 1;
  if (material) {
    passCount = m_Links->GetPassCount(material);
    if (passCount <= 0) return;
    Technique *technique = m_Links->GetTechnique(material);
    if (technique && technique != m_LastTechnique) {
      m_LastTechnique = technique;
      m_OmniPass = technique->GetName() == "OmniPass";
    }
  }
  SelectVertexSet(m_SmoothedNormals && m_OmniPass);
  // Nothing to draw; a draw of no primitives is an invalid call.
  if (!device || !m_VertexBuffer || !m_IndexBuffer || m_TriangleCount == 0 || m_VertexCount == 0) return;

  for (int pass = 0; pass < passCount; ++pass) {
    rd->PushStates();
    // Tangents take stream 1 and bone data the next one, so a skinned mesh without tangents has
    // its bones on stream 1.
    UINT stream = 1;
    if (material && m_Links->NeedsTangents(material)) {
      // Can change buffers and counts, so both are read for the draw only after this.
      if (!GetCurrentTangentStream()) ComputeTangentFrame(m_SmoothedNormals);
      const ManagedVertexBufferPtr &tangents = GetCurrentTangentStream();
      if (tangents) {
        tangents->Update();
        device->SetStreamSource(1, tangents->GetBuffer(), tangents->GetOffset(), 32);
        stream = 2;
      } else {
        device->SetStreamSource(1, nullptr, 0, 0);
      }
    } else {
      device->SetStreamSource(1, nullptr, 0, 0);
    }
    if (m_Skinned && m_BoneInfoBuffer)
      stream = SetBoneStream(device, stream);
    else
      device->SetStreamSource(stream, nullptr, 0, 0);
    if (m_FixedFunctionSetup) {
      device->SetFVF(m_VertexFormat);
      device->SetVertexShader(nullptr);
    }
    // A pass the material could not begin (no technique, or its light went off) is not drawn.
    if (material && FAILED(m_Links->Apply(material, device, pass))) {
      rd->PopStates();
      continue;
    }
    // Set after Apply, so the mesh's own mode wins over one set by the pass; 0 leaves the state
    // alone.
    if (m_CullMode != 0) rd->SetRenderState(D3DRS_CULLMODE, m_CullMode);

    m_VertexBuffer->Update();
    m_IndexBuffer->Update();
    device->SetIndices(m_IndexBuffer->GetBuffer());
    device->SetStreamSource(0, m_VertexBuffer->GetBuffer(), m_VertexBuffer->GetOffset(), m_Stride);
    // The offset is in bytes and an index takes two: offset 600 starts at index 300.
    const UINT startIndex = m_IndexBuffer->GetOffset() / 2;
    if (rd->UpdateClipPlane()) {
      // The clip plane has just changed to its shader form; the driver takes it with this first draw.
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount, startIndex, 1);
      rd->UpdateClipPlane();
    }
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount, startIndex, m_TriangleCount);
    GeomObject::g_triangleCount += m_TriangleCount;
    GeomObject::g_drawCallCount += 1;
    rd->PopStates();
  }
}
