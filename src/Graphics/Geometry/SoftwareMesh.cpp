#include "Engine/Graphics/SoftwareMesh.h"

#include <d3dx9mesh.h>

#include <cstring>

SoftwareMesh::SoftwareMesh(const ScenePack::Mesh &record) {
  const uint32_t stride = D3DXGetFVFVertexSize(static_cast<DWORD>(record.vertexformat()));
  if (stride < sizeof(Vertex) || record.numvertices() <= 0) return;
  const std::string &bytes = record.vertices();
  const uint64_t whole = bytes.size() / stride;
  const uint64_t count = std::min<uint64_t>(whole, static_cast<uint64_t>(record.numvertices()));
  m_Vertices.resize(count);
  for (uint64_t i = 0; i < count; ++i) std::memcpy(&m_Vertices[i], bytes.data() + i * stride, sizeof(Vertex));
}
