#pragma once
// The positions and normals of one mesh of one mesh frame, the key poses that the morph animation blends.

#include <cstdint>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Scene/Scene.pb.h"
#include "Engine/Utils/RefCounter.h"

class SoftwareMesh : public RefCounter {
public:
  struct Vertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
  };
  static_assert(sizeof(Vertex) == 24, "a pose vertex is 24 bytes");

  SoftwareMesh() = default;
  // The first 24 bytes of every vertex of the record; a record whose bytes end early gives only the whole
  // vertices it holds.
  explicit SoftwareMesh(const ScenePack::Mesh &record);

  std::vector<Vertex> m_Vertices;
};
