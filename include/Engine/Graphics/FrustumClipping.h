#pragma once
// Cuts an indexed triangle mesh at the six planes of a camera's view frustum on the processor: triangles wholly
// inside pass unchanged, the others are clipped polygon by polygon with new vertices appended, into a dynamic
// system-memory vertex buffer and 16-bit index buffer of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"

class Camera;

class FrustumClipping {
public:
  // A mesh's vertices in system memory; each vertex begins with its position.
  struct SourceVertices {
    std::vector<uint8_t> data;
    DWORD fvf = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
  };
  // Where the interpolated attributes lie in a vertex of the format.
  struct VertexLayout {
    bool hasNormal = false;
    uint8_t normalOffset = 12;
    bool hasColour = false;
    uint8_t colourOffset = 0;
    uint8_t texCoordSets = 0;
    uint8_t texCoordOffset = 12;
  };
  // Indices are 16-bit: a pass never makes a vertex past this many.
  static constexpr uint32_t MaxVertices = 65536;

  FrustumClipping() = default;
  FrustumClipping(const FrustumClipping&) = delete;
  FrustumClipping& operator=(const FrustumClipping&) = delete;
  ~FrustumClipping();

  // Keeps the vertices and a copy of the indices and makes buffers for half as much again of each; they grow
  // when a pass needs more. A mesh with more than 65536 vertices is refused (false).
  bool Init(std::shared_ptr<const SourceVertices> vertices, std::shared_ptr<const std::vector<uint16_t>> indices);
  void SetCamera(Camera* camera) { m_Camera = camera; }
  // One pass for the object's world matrix. False when it stopped early (no source, no camera, no buffer, or
  // the 16-bit index range ran out); what it wrote by then stands.
  bool Clip(const D3DXMATRIX& world);

  ManagedIndexBufferPtr GetIndexBuffer() const { return m_IndexBuffer; }
  ManagedVertexBufferPtr GetVertexBuffer() const { return m_VertexBuffer; }
  int GetVertexCount() const { return m_VertexCount; }
  int GetIndexCount() const { return m_IndexCount; }
  int GetVertexCapacity() const { return m_VertexCapacity; }
  int GetIndexCapacity() const { return m_IndexCapacity; }
  const VertexLayout& GetLayout() const { return m_Layout; }

  static VertexLayout LayoutOf(DWORD fvf);
  // Left, right, top, bottom, near, far of a world x view x projection matrix, not normalised.
  static void ExtractFrustumPlanes(D3DXPLANE planes[6], const D3DXMATRIX& m);
  static float PlaneDotCoord(const D3DXPLANE& plane, const D3DXVECTOR3& point);
  static void NormalizeFast(D3DXVECTOR3& v);

private:
  bool GrowVertices(uint32_t needed);
  bool GrowIndices(uint32_t needed);
  bool WriteIndex(uint16_t index);
  // The vertex between v and w where the plane cuts their edge; -1 when the index range is spent.
  int32_t Intersect(uint32_t v, uint32_t w, float dv, float dw);

  Camera* m_Camera = nullptr;
  int m_IndexCapacity = 0;
  int m_VertexCapacity = 0;
  int m_SourceVertexCount = 0;
  int m_SourceIndexCount = 0;
  std::shared_ptr<const SourceVertices> m_SourceVertices;
  std::vector<uint16_t> m_SourceIndices;
  int m_VertexCount = 0;
  int m_IndexCount = 0;
  ManagedIndexBufferPtr m_IndexBuffer;
  ManagedVertexBufferPtr m_VertexBuffer;
  VertexLayout m_Layout;
  int m_Stride = 0;
};
