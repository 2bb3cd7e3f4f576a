/*
 * Keeps occluders and builds from them the volumes that are hidden from the camera. AddOccluder
 * reduces a mesh to four corners in object space. BuildVolumes carries these into world space,
 * drops occluders out of view and stores five planes for each of the rest. The volumes hold for
 * the camera and object positions at that moment, so they must be built again after a move and
 * before meshes are tested against them.
 */
#include "Engine/Graphics/OccluderSet.h"

#include <algorithm>
#include <cstring>

#include "Engine/Scene/Object.h"

void OccluderSet::AddOccluder(Object* object, const void* vertices, uint32_t vertexCount, uint32_t stride) {
  // The position must be the first 12 bytes of each vertex, so a smaller stride cannot be read.
  if (!object || !vertices || vertexCount == 0 || stride < 12) return;
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  D3DXVECTOR3 lo, hi;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    D3DXVECTOR3 p;
    std::memcpy(&p.x, bytes + static_cast<std::size_t>(i) * stride, 12);
    if (i == 0) {
      lo = hi = p;
    } else {
      D3DXVec3Minimize(&lo, &lo, &p);
      D3DXVec3Maximize(&hi, &hi, &p);
    }
  }
  OccluderRecord record{};
  // The corners go round the rectangle: a flat box from (0, 0, 0) to (4, 3, 0) gives (0, 0, 0),
  // (0, 3, 0), (4, 3, 0) and (4, 0, 0).
  record.corners[0] = D3DXVECTOR3(lo.x, lo.y, lo.z);
  record.corners[1] = D3DXVECTOR3(lo.x, hi.y, hi.z);
  record.corners[2] = D3DXVECTOR3(hi.x, hi.y, hi.z);
  record.corners[3] = D3DXVECTOR3(hi.x, lo.y, hi.z);
  record.object = object;
  m_Occluders.push_back(record);
  m_HasOccluders = true;
}

void OccluderSet::BuildVolumes(Object* camera, const D3DXPLANE* frustumPlanes) {
  if (!m_HasOccluders || !camera || !frustumPlanes) return;
  m_Volumes.clear();
  m_Camera = camera;
  m_FrustumPlanes = frustumPlanes;
  m_CameraPosition = *camera->GetPosition();
  const D3DXVECTOR3& E = m_CameraPosition;

  for (const OccluderRecord& occluder : m_Occluders) {
    OccluderRecord volume{};
    volume.object = occluder.object;
    for (int i = 0; i < 4; ++i)
      D3DXVec3TransformCoord(&volume.corners[i], &occluder.corners[i], &occluder.object->m_WorldMatrix);
    const D3DXVECTOR3 &A = volume.corners[0], &B = volume.corners[1], &C = volume.corners[2], &D = volume.corners[3];

    bool outside = false;
    for (int p = 0; p < 6 && !outside; ++p) {
      int inside = 0;
      for (const D3DXVECTOR3& corner : volume.corners)
        if (D3DXPlaneDotCoord(&frustumPlanes[p], &corner) > 0.0f) ++inside;
      outside = inside == 0;
    }
    if (outside) continue;

    D3DXPLANE facing;
    D3DXPlaneFromPoints(&facing, &A, &D, &B);
    // Wound so that the volume's inside is the same whichever side of the occluder the camera is on.
    if (D3DXPlaneDotCoord(&facing, &E) > 0.0f) {
      // Plane 0 is the occluder itself and keeps out what stands before it. The other four pass
      // through the eye and one edge each. The hidden space is on the negative side of all five,
      // as Mesh::UpdateOcclusion expects.
      D3DXPlaneFromPoints(&volume.planes[0], &A, &D, &B);
      D3DXPlaneFromPoints(&volume.planes[1], &E, &B, &A);
      D3DXPlaneFromPoints(&volume.planes[2], &E, &D, &C);
      D3DXPlaneFromPoints(&volume.planes[3], &E, &C, &B);
      D3DXPlaneFromPoints(&volume.planes[4], &E, &A, &D);
    } else {
      D3DXPlaneFromPoints(&volume.planes[0], &A, &B, &D);
      D3DXPlaneFromPoints(&volume.planes[1], &E, &C, &D);
      D3DXPlaneFromPoints(&volume.planes[2], &E, &A, &B);
      D3DXPlaneFromPoints(&volume.planes[3], &E, &B, &C);
      D3DXPlaneFromPoints(&volume.planes[4], &E, &D, &A);
    }
    m_Volumes.push_back(volume);
  }
}

void OccluderSet::RemoveOccluder(const Object* object) {
  const auto ofObject = [object](const OccluderRecord& record) { return record.object == object; };
  m_Occluders.erase(std::remove_if(m_Occluders.begin(), m_Occluders.end(), ofObject), m_Occluders.end());
  // Volumes already built go too, so nothing stays hidden behind the removed object until the next
  // build.
  m_Volumes.erase(std::remove_if(m_Volumes.begin(), m_Volumes.end(), ofObject), m_Volumes.end());
}
