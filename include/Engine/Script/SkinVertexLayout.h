#pragma once
// Where the elements of a flexible-vertex-format vertex lie, as the skinning modifier reads and writes them.
// Point sizes, blend weights and transformed positions are not decoded: skinned meshes never carry them.

#include <cstdint>

#include <windows.h>

struct VertexLayout {
  static constexpr int MaxTexSets = 8;

  uint8_t *data = nullptr;
  DWORD fvf = 0;
  uint32_t vertexSize = 0;
  bool hasPosition = false;
  bool hasNormal = false;
  bool hasDiffuse = false;
  bool hasSpecular = false;
  int texSets = 0;
  int texCoords[MaxTexSets] = {};
  uint32_t texOffset[MaxTexSets] = {};
  uint32_t normalOffset = 0;
  uint32_t diffuseOffset = 0;
  uint32_t specularOffset = 0;

  static VertexLayout FromFVF(DWORD fvf);
};
