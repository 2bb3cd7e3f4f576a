#pragma once
// Simple meshes for scene packs: box, sphere, plane grid, cylinder and a skinned chain. Triangles wind so that
// (b - a) x (c - a) points out of the surface: clockwise as seen from outside in Direct3D's left-handed view.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Scene/Scene.pb.h"

namespace ScenePackTool {

struct GeneratedVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
  float uv[2] = {0, 0};
  float weight[3] = {1, 0, 0};
  uint8_t slot[4] = {0, 255, 255, 255};
};

struct GeneratedMesh {
  std::vector<GeneratedVertex> vertices;
  std::vector<uint16_t> indices;
  int boneCount = 0;  // above 0 for a skinned mesh
};

GeneratedMesh MakeBox(float sizeX, float sizeY, float sizeZ);
GeneratedMesh MakeSphere(float radius, int rings, int segments);
GeneratedMesh MakeGrid(float width, float depth, int columns, int rows);
GeneratedMesh MakeCylinder(float radius, float height, int segments, int rings);
GeneratedMesh MakeChain(float length, float radius, int bones, int segments, int rings);

// Writes the mesh's vertices in the layout of `vertexFormat` (every texture-coordinate set gets the same
// coordinates; vertex colours are `color`) with its triangle list. Fails for a format that names no layout,
// for a skinned format on an unskinned mesh, and for more vertices than 16-bit indices address.
bool EncodeMesh(const GeneratedMesh& mesh, uint32_t vertexFormat, uint32_t color, ScenePack::Mesh& out,
                std::string* error);

}  // namespace ScenePackTool
