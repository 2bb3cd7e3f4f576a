/*
 * Passes geometry and the camera's frustum on to the occluder set, using an object's first mesh
 * alone.
 */
#include "Engine/Scene/OccluderList.h"

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Camera.h"

void OccluderList::AddOccluder(GeomObject* object) {
  if (!object || object->m_Meshes.empty()) return;
  const Mesh& mesh = *object->m_Meshes[0];
  if (!mesh.m_VertexData) return;
  OccluderSet::AddOccluder(object, mesh.m_VertexData->data(), mesh.m_VertexCount, mesh.m_Stride);
}

void OccluderList::Update(Camera* camera) {
  // Without occluders or a camera, the previous volumes stay.
  if (!HasOccluders() || !camera) return;
  m_LastCamera = camera;
  BuildVolumes(camera, camera->m_Frustum);
}
