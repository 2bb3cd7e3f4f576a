/*
 * Generates simple shapes as indexed triangle lists and packs them into the vertex and index bytes
 * of a scene pack mesh. The shape makers append vertices with position, normal and texture
 * coordinates, then triangles that refer to them by number; the cylinder is put together from a
 * tube and two caps, and the chain is a cylinder whose vertices also get bone slots and weights.
 * All triangles pass through one helper that fixes their winding. EncodeMesh comes last: it checks
 * the mesh against the chosen vertex format and writes only the fields that format has.
 */
#include "MeshGenerators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Scene/MeshPayload.h"
#include "Engine/Scene/VertexLayout.h"

namespace ScenePackTool {

namespace {

constexpr float Pi = 3.14159265358979f;

// Bone slots and weights are not set here; MakeChain fills them in afterwards.
GeneratedVertex Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  GeneratedVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.normal[0] = nx;
  vertex.normal[1] = ny;
  vertex.normal[2] = nz;
  vertex.uv[0] = u;
  vertex.uv[1] = v;
  return vertex;
}

// The generators list each triangle counter-clockwise seen from its outside in the packs' right-handed
// world; the device culls the faces that appear counter-clockwise, so the stored order is reversed.
void Triangle(GeneratedMesh& mesh, std::size_t a, std::size_t b, std::size_t c) {
  // A triangle listed as 0, 1, 2 is stored as 0, 2, 1. The casts keep only 16 bits, so indices are
  // meaningful only within the vertex limit that EncodeMesh enforces.
  mesh.indices.push_back(static_cast<uint16_t>(a));
  mesh.indices.push_back(static_cast<uint16_t>(c));
  mesh.indices.push_back(static_cast<uint16_t>(b));
}

// Side of a tube along z: rings + 1 circles of segments + 1 vertices (the seam repeats for its texture
// coordinates), from z0 to z1.
void AddTube(GeneratedMesh& mesh, float radius, float z0, float z1, int segments, int rings) {
  // Indices are counted from here, so the tube can be added to a mesh that already has vertices.
  const std::size_t base = mesh.vertices.size();
  for (int k = 0; k <= rings; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(rings);
    const float z = z0 + (z1 - z0) * t;
    for (int j = 0; j <= segments; ++j) {
      const float s = static_cast<float>(j) / static_cast<float>(segments);
      // The last vertex of a circle lies on the first, but has texture coordinate 1 instead of 0.
      // Sharing one vertex would squeeze the whole texture backwards into the last segment.
      const float phi = 2.0f * Pi * s;
      const float c = std::cos(phi), n = std::sin(phi);
      // The normal points straight out from the axis, and the second texture coordinate falls from
      // 1 at z0 to 0 at z1.
      mesh.vertices.push_back(Vertex(radius * c, radius * n, z, c, n, 0.0f, s, 1.0f - t));
    }
  }
  // Adding row moves to the same place on the next circle. With 8 segments a row is 9, so vertex 2
  // of circle 1 is base + 11.
  const std::size_t row = static_cast<std::size_t>(segments) + 1;
  for (int k = 0; k < rings; ++k) {
    for (int j = 0; j < segments; ++j) {
      const std::size_t a = base + k * row + j;
      // Going around and then up is counter-clockwise from outside only while z1 is above z0.
      Triangle(mesh, a, a + 1, a + row + 1);
      Triangle(mesh, a, a + row + 1, a + row);
    }
  }
}

// A disc at height z facing +z (up) or -z.
void AddCap(GeneratedMesh& mesh, float radius, float z, int segments, bool up) {
  const float nz = up ? 1.0f : -1.0f;
  // The cap has vertices of its own, because the tube's rim normals point sideways and sharing
  // them would round off the shading at the edge.
  const std::size_t centre = mesh.vertices.size();
  mesh.vertices.push_back(Vertex(0.0f, 0.0f, z, 0.0f, 0.0f, nz, 0.5f, 0.5f));
  for (int j = 0; j < segments; ++j) {
    const float phi = 2.0f * Pi * static_cast<float>(j) / static_cast<float>(segments);
    const float c = std::cos(phi), s = std::sin(phi);
    // The texture is laid flat over the disc, with its second coordinate reversed because it grows
    // downwards while y grows upwards.
    mesh.vertices.push_back(Vertex(radius * c, radius * s, z, 0.0f, 0.0f, nz, 0.5f + 0.5f * c, 0.5f - 0.5f * s));
  }
  for (int j = 0; j < segments; ++j) {
    const std::size_t a = centre + 1 + j;
    // The last triangle wraps to the first rim vertex: with 8 segments, j = 7 gives centre + 1.
    // Flat texture coordinates need no repeated seam.
    const std::size_t b = centre + 1 + (j + 1) % segments;
    // Seen from below the circle runs the other way, so the lower cap swaps its rim vertices to
    // stay counter-clockwise from outside.
    if (up)
      Triangle(mesh, centre, a, b);
    else
      Triangle(mesh, centre, b, a);
  }
}

// Copies the bits and writes them low byte first, so the target needs no alignment and the result
// is the same on any host.
void StoreFloat(uint8_t* to, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) to[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

GeneratedMesh MakeBox(float sizeX, float sizeY, float sizeZ) {
  GeneratedMesh mesh;
  // Half sizes, so the box is centred on the origin.
  const float h[3] = {sizeX * 0.5f, sizeY * 0.5f, sizeZ * 0.5f};
  // Each face: its normal axis and sign, and two in-plane axes u, v with u x v = normal.
  struct Face {
    int n, u, v;
    float sign;
  };
  // The negative faces swap u and v, which turns the cross product around: y x z = +x, but z x y =
  // -x. One corner order then serves all six faces.
  const Face faces[6] = {{0, 1, 2, 1}, {0, 2, 1, -1}, {1, 2, 0, 1}, {1, 0, 2, -1}, {2, 0, 1, 1}, {2, 1, 0, -1}};
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const Face& face : faces) {
    // Each face gets four vertices of its own so that its normal stays flat, which makes 24
    // vertices and 36 indices.
    const std::size_t base = mesh.vertices.size();
    for (const auto& corner : corners) {
      float p[3], n[3] = {0, 0, 0};
      p[face.n] = face.sign * h[face.n];
      p[face.u] = corner[0] * h[face.u];
      p[face.v] = corner[1] * h[face.v];
      n[face.n] = face.sign;
      mesh.vertices.push_back(
          Vertex(p[0], p[1], p[2], n[0], n[1], n[2], 0.5f + 0.5f * corner[0], 0.5f - 0.5f * corner[1]));
    }
    Triangle(mesh, base, base + 1, base + 2);
    Triangle(mesh, base, base + 2, base + 3);
  }
  return mesh;
}

GeneratedMesh MakeSphere(float radius, int rings, int segments) {
  GeneratedMesh mesh;
  // With a single ring both tests in the index loop would skip everything and leave no triangles.
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  for (int i = 0; i <= rings; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rings);
    // Ring 0 is the pole at +z and the last ring the one at -z, so going to the next ring means
    // going down.
    const float theta = Pi * t;
    for (int j = 0; j <= segments; ++j) {
      const float s = static_cast<float>(j) / static_cast<float>(segments);
      const float phi = 2.0f * Pi * s;
      const float nx = std::sin(theta) * std::cos(phi), ny = std::sin(theta) * std::sin(phi), nz = std::cos(theta);
      // On a unit sphere the normal equals the position. Each pole is stored segments + 1 times,
      // once for each texture column.
      mesh.vertices.push_back(Vertex(radius * nx, radius * ny, radius * nz, nx, ny, nz, s, t));
    }
  }
  const std::size_t row = static_cast<std::size_t>(segments) + 1;
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      const std::size_t a = i * row + j;
      // Triangles that would collapse onto a pole are left out.
      if (i != rings - 1) Triangle(mesh, a, a + row, a + row + 1);
      // In the first ring a and a + 1 are both the pole. The sphere ends up with 2 * segments *
      // (rings - 1) triangles: 8 rings of 16 segments give 224.
      if (i != 0) Triangle(mesh, a, a + row + 1, a + 1);
    }
  }
  return mesh;
}

// A flat sheet at z = 0, centred on the origin and facing +z. Neighbouring cells share vertices: 4
// columns by 3 rows need 5 * 4 = 20 vertices and 24 triangles.
GeneratedMesh MakeGrid(float width, float depth, int columns, int rows) {
  GeneratedMesh mesh;
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  for (int r = 0; r <= rows; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rows);
    for (int c = 0; c <= columns; ++c) {
      const float u = static_cast<float>(c) / static_cast<float>(columns);
      mesh.vertices.push_back(Vertex(-0.5f * width + width * u, -0.5f * depth + depth * v, 0.0f, 0, 0, 1, u, 1 - v));
    }
  }
  const std::size_t row = static_cast<std::size_t>(columns) + 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::size_t a = r * row + c;
      Triangle(mesh, a, a + 1, a + row + 1);
      Triangle(mesh, a, a + row + 1, a + row);
    }
  }
  return mesh;
}

GeneratedMesh MakeCylinder(float radius, float height, int segments, int rings) {
  GeneratedMesh mesh;
  // Both counts are raised before the helpers run, since those divide by them and a cap needs
  // three rim points to have any area.
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  // The base stands at z = 0 and is not centred, which lets MakeChain read a vertex's z as its
  // distance along the chain.
  AddTube(mesh, radius, 0.0f, height, segments, rings);
  AddCap(mesh, radius, height, segments, true);
  AddCap(mesh, radius, 0.0f, segments, false);
  return mesh;
}

GeneratedMesh MakeChain(float length, float radius, int bones, int segments, int rings) {
  // Slot 255 marks an unused entry, so the highest bone number, 253, stays clear of it.
  bones = std::clamp(bones, 1, 254);
  // At least one ring per bone, or a bone could have no circle of vertices in its part to bend.
  GeneratedMesh mesh = MakeCylinder(radius, length, segments, std::max(rings, bones));
  mesh.boneCount = bones;
  // Each vertex follows the bone of its part of the tube, blended linearly between the middles of two bones.
  const float step = length / static_cast<float>(bones);
  for (GeneratedVertex& vertex : mesh.vertices) {
    // Counts in bones from the middle of the first one. With length 4 and 4 bones, z = 1.25 gives
    // 0.75: bone 0 weighs 0.25 and bone 1 weighs 0.75.
    const float along = vertex.position[2] / step - 0.5f;
    const int first = static_cast<int>(std::floor(along));
    const float t = along - static_cast<float>(first);
    // Before the first middle or past the last one there is no second bone to blend with, so the
    // end bone takes the full weight. In the same example z = 0.25 follows bone 0 and z = 4
    // follows bone 3; a chain of one bone always comes here.
    if (first < 0 || first + 1 >= bones) {
      vertex.slot[0] = static_cast<uint8_t>(std::clamp(first < 0 ? 0 : bones - 1, 0, bones - 1));
      vertex.slot[1] = 255;
      vertex.weight[0] = 1.0f;
      vertex.weight[1] = 0.0f;
    } else {
      vertex.slot[0] = static_cast<uint8_t>(first);
      vertex.slot[1] = static_cast<uint8_t>(first + 1);
      vertex.weight[1] = t;
      vertex.weight[0] = 1.0f - t;
    }
    vertex.weight[2] = 0.0f;
    vertex.slot[2] = vertex.slot[3] = 255;
  }
  return mesh;
}

// Each check returns before out is touched, so a failed call leaves it as it was. The error
// pointer may be null for the messages made here.
bool EncodeMesh(const GeneratedMesh& mesh, uint32_t vertexFormat, uint32_t color, ScenePack::Mesh& out,
                std::string* error) {
  ScenePack::VertexLayout layout;
  if (!ScenePack::VertexLayout::FromFvf(vertexFormat, layout, error)) return false;
  // Without bones the slots and weights were never filled in, so a skinned format would store
  // meaningless ones.
  if (layout.IsSkinned() && mesh.boneCount == 0) {
    if (error) *error = "a skinned vertex format needs a skinned mesh (the chain)";
    return false;
  }
  if (mesh.vertices.size() > ScenePack::CMeshPayload::MaxVertices) {
    if (error) *error = std::to_string(mesh.vertices.size()) + " vertices, more than 16-bit indices address";
    return false;
  }
  // Starting from zeros gives a fixed value to any byte of the stride that no field covers.
  std::string vertices(mesh.vertices.size() * layout.stride, '\0');
  auto* base = reinterpret_cast<uint8_t*>(vertices.data());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const GeneratedVertex& v = mesh.vertices[i];
    uint8_t* p = base + i * layout.stride;
    for (int k = 0; k < 3; ++k) StoreFloat(p + layout.position + 4 * k, v.position[k]);
    // Offsets come from the layout, so the order of these writes does not matter. Three weights
    // are stored next to four slots.
    if (layout.IsSkinned()) {
      for (int k = 0; k < 3; ++k) StoreFloat(p + layout.weights + 4 * k, v.weight[k]);
      std::memcpy(p + layout.boneSlots, v.slot, 4);
    }
    // A negative offset means the format has no such field; the colour below follows the same
    // rule.
    if (layout.normal >= 0)
      for (int k = 0; k < 3; ++k) StoreFloat(p + layout.normal + 4 * k, v.normal[k]);
    if (layout.diffuse >= 0)
      for (int k = 0; k < 4; ++k) p[layout.diffuse + k] = static_cast<uint8_t>(color >> (8 * k));
    // Every texture coordinate set gets the same pair, and a format with none skips the loop.
    for (int set = 0; set < layout.texCoordSets; ++set) {
      StoreFloat(p + layout.texCoord[set], v.uv[0]);
      StoreFloat(p + layout.texCoord[set] + 4, v.uv[1]);
    }
  }
  // Two bytes per index, low byte first.
  std::string indices(mesh.indices.size() * 2, '\0');
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    indices[2 * i] = static_cast<char>(mesh.indices[i] & 0xFF);
    indices[2 * i + 1] = static_cast<char>(mesh.indices[i] >> 8);
  }
  out.set_vertexformat(static_cast<int32_t>(vertexFormat));
  out.set_numvertices(static_cast<int32_t>(mesh.vertices.size()));
  out.set_vertices(std::move(vertices));
  out.set_numindices(static_cast<int32_t>(mesh.indices.size()));
  out.set_indices(std::move(indices));
  return true;
}

}  // namespace ScenePackTool
