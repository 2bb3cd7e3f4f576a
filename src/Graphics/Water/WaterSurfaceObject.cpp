/*
 * Holds a world-space copy of a water mesh in its own vertex and index buffers and draws it.
 * Create copies the object's first mesh and applies the world matrix to the positions. Render
 * issues one indexed draw and sets no vertex format, transform or shader, so the caller must set
 * these, with an identity world matrix.
 */
#include "Engine/Graphics/Water/WaterSurfaceObject.h"

#include <algorithm>
#include <cstring>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"

void WaterSurfaceObject::Create(GeomObject &object) {
  const D3DXMATRIX &world = object.m_WorldMatrix;
  m_Position = D3DXVECTOR3(world._41, world._42, world._43);
  if (!m_RenderDevice) m_RenderDevice = CRenderDevice::Instance();
  m_Device = m_RenderDevice->m_Device;
  // Without a mesh no buffers are made, and Render skips drawing if there are none.
  if (object.m_Meshes.empty() || !object.m_Meshes[0]) return;
  Mesh &mesh = *object.m_Meshes[0];
  m_VertexCount = static_cast<uint16_t>(mesh.m_VertexCount);
  m_Stride = mesh.m_Stride;
  m_TriangleCount = mesh.m_TriangleCount;
  m_FVF = mesh.m_VertexFormat;

  m_Vertices = CVertexBufferManager::Instance()->CreateBuffer(m_VertexCount * m_Stride, m_FVF, D3DUSAGE_WRITEONLY,
                                                               D3DPOOL_DEFAULT, false, "WaterSurfaceObject_Vertices");
  // Three 16-bit indices make 6 bytes per triangle, so 100 triangles need 600 bytes.
  m_Indices = CIndexBufferManager::Instance()->CreateBuffer(m_TriangleCount * 6, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                             D3DPOOL_DEFAULT, false, "WaterSurfaceObject_Indices");
  if (BYTE *vertices = m_Vertices->Lock(true)) {
    const size_t available = mesh.m_VertexData ? mesh.m_VertexData->size() : 0;
    const size_t bytes = std::min<size_t>(available, m_Vertices->GetSize());
    if (bytes) std::memcpy(vertices, mesh.m_VertexData->data(), bytes);
    // The position must be the first 12 bytes of a vertex. Only whole vertices are moved, and
    // their other data stays as copied.
    if (m_Stride >= sizeof(D3DXVECTOR3))
      for (size_t offset = 0; offset + m_Stride <= bytes; offset += m_Stride) {
        D3DXVECTOR3 position;
        std::memcpy(&position, vertices + offset, sizeof position);
        D3DXVECTOR3 moved;
        D3DXVec3TransformCoord(&moved, &position, &world);
        std::memcpy(vertices + offset, &moved, sizeof moved);
      }
  }
  if (BYTE *indices = m_Indices->Lock(true)) {
    const size_t available = mesh.m_IndexData ? mesh.m_IndexData->size() : 0;
    const size_t count = std::min<size_t>(available, m_Indices->GetSize() / 2);
    if (count) std::memcpy(indices, mesh.m_IndexData->data(), count * 2);
  }
}

void WaterSurfaceObject::Render() {
  // A reset may hand the render device a new device.
  if (m_RenderDevice) m_Device = m_RenderDevice->m_Device;
  if (!m_Device || !m_Vertices || !m_Indices) return;
  // Both buffers are updated before their device buffers are fetched.
  m_Vertices->Update();
  m_Indices->Update();
  if (!m_Vertices->GetBuffer() || !m_Indices->GetBuffer()) return;
  m_Device->SetStreamSource(0, m_Vertices->GetBuffer(), m_Vertices->GetOffset(), m_Stride);
  m_Device->SetIndices(m_Indices->GetBuffer());
  const UINT elementSize = m_Indices->GetElementSize() ? m_Indices->GetElementSize() : 2;
  // The byte offset becomes an index count: 600 bytes at 2 bytes each start at index 300.
  m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount, m_Indices->GetOffset() / elementSize,
                                 m_TriangleCount);
}
