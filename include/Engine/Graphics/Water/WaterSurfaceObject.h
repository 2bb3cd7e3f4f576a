// A world-space copy of the water object's first mesh in pooled buffers, so that the pond draws the surface
// with its own effect and without the object's transform.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"

class CRenderDevice;
class GeomObject;

class WaterSurfaceObject {
public:
  // Builds the copy from the object as it stands now; moving the object later does not move the copy.
  void Create(GeomObject &object);
  // Draws the copy with whatever pass, states and textures are current.
  void Render();

  const ManagedVertexBufferPtr &GetVertices() const { return m_Vertices; }
  const ManagedIndexBufferPtr &GetIndices() const { return m_Indices; }
  UINT GetStride() const { return m_Stride; }
  UINT GetVertexCount() const { return m_VertexCount; }
  UINT GetTriangleCount() const { return m_TriangleCount; }
  DWORD GetFVF() const { return m_FVF; }
  const D3DXVECTOR3 &GetPosition() const { return m_Position; }

private:
  CRenderDevice *m_RenderDevice = nullptr;
  IDirect3DDevice9 *m_Device = nullptr;
  ManagedVertexBufferPtr m_Vertices;
  ManagedIndexBufferPtr m_Indices;
  UINT m_Stride = 0;
  UINT m_VertexCount = 0;
  UINT m_TriangleCount = 0;
  DWORD m_FVF = 0;
  D3DXVECTOR3 m_Position{0, 0, 0};
};
