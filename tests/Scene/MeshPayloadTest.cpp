/*
 * Checks the path from a stored mesh record to usable vertex data. A format code is first turned
 * into a VertexLayout of offsets and a stride; CMeshPayload::Read then holds counts, indices and
 * bone slots against that layout, and the getters serve vertices, skin data and the bone palette.
 * The helpers build small meshes that are valid by default, and the rejection tests spoil one
 * property at a time. CheckMeshFrames is tested apart, on whole animated objects.
 */
#include "Engine/Scene/MeshPayload.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Engine/Scene/VertexLayout.h"

namespace {

// Appends the four bytes of the float as they lie in memory, so the vertex strings have the host's
// byte order. Going through memcpy avoids reading a float through a pointer of another type.
void PutFloat(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

// Writes each index as two bytes, low byte first: 258 becomes 0x02, 0x01. The bytes are spelled
// out by shifts, so the result doesn't depend on the host's byte order.
std::string Indices(std::initializer_list<uint16_t> list) {
  std::string out;
  for (uint16_t i : list) {
    out.push_back(static_cast<char>(i & 0xFF));
    out.push_back(static_cast<char>(i >> 8));
  }
  return out;
}

// A vertex of the skinned format 0x111C: position, three weights, four slots, normal, one set.
std::string SkinnedVertex(float x, float w0, float w1, float w2, const uint8_t slots[4]) {
  std::string v;
  PutFloat(v, x);
  PutFloat(v, 0);
  PutFloat(v, 0);
  PutFloat(v, w0);
  PutFloat(v, w1);
  PutFloat(v, w2);
  v.append(reinterpret_cast<const char*>(slots), 4);
  // Normal (0, 0, 1) and texture coordinates (0.25, 0.75). With 12 bytes of position, 12 of
  // weights and 4 of slots before them, the vertex comes to 48 bytes, the stride expected for
  // 0x111C.
  for (float f : {0.0f, 0.0f, 1.0f, 0.25f, 0.75f}) PutFloat(v, f);
  return v;
}

// The x coordinate of each vertex is its number, so a test can tell which vertex it got back. The
// palette size is independent of the slots, which lets a caller name a slot that the palette
// doesn't have.
ScenePack::Mesh SkinnedTriangle(const uint8_t slots[4], int bones) {
  ScenePack::Mesh mesh;
  mesh.set_vertexformat(0x111C);
  mesh.set_numvertices(3);
  std::string vertices;
  for (int i = 0; i < 3; ++i) vertices += SkinnedVertex(static_cast<float>(i), 0.993f, 0.007f, 0.0f, slots);
  mesh.set_vertices(vertices);
  mesh.set_numindices(3);
  mesh.set_indices(Indices({0, 1, 2}));
  for (int b = 0; b < bones; ++b) {
    ScenePack::Bone* bone = mesh.add_bone();
    bone->set_name("Cat_armature#Bone" + std::to_string(b));
    bone->set_index(b);
  }
  return mesh;
}

// Takes the stride from the layout under test, so the vertex data fits any accepted format: three
// vertices of 0x112 give 96 zero bytes. The stored counts agree with the data, and a test that
// wants a mismatch changes a field afterwards. The indices aren't checked against the vertex count
// here.
ScenePack::Mesh RigidMesh(uint32_t fvf, int vertices, std::initializer_list<uint16_t> indices) {
  ScenePack::VertexLayout layout;
  EXPECT_TRUE(ScenePack::VertexLayout::FromFvf(fvf, layout));
  ScenePack::Mesh mesh;
  mesh.set_vertexformat(static_cast<int>(fvf));
  mesh.set_numvertices(vertices);
  mesh.set_vertices(std::string(static_cast<std::size_t>(vertices) * layout.stride, '\0'));
  mesh.set_numindices(static_cast<int>(indices.size()));
  mesh.set_indices(Indices(indices));
  return mesh;
}

}  // namespace

TEST(VertexLayout, StridesAndOffsetsOfEveryLayout) {
  struct Case {
    uint32_t fvf;
    uint32_t stride;
    int normal, diffuse, sets, lastSet;
    bool skinned;
  };
  // Elements lie in a fixed order: position, weights and slots, normal, diffuse, texture sets. For
  // 0x352 the normal starts at 12, the colour at 24 and the sets at 28, 36 and 44, which gives a
  // stride of 52. An offset of -1 means the element is absent.
  const Case cases[] = {
      // The layouts of the packs.
      {0x112, 32, 12, -1, 1, 24, false},
      {0x212, 40, 12, -1, 2, 32, false},
      {0x312, 48, 12, -1, 3, 40, false},
      {0x352, 52, 12, 24, 3, 44, false},
      {0x111C, 48, 28, -1, 1, 40, true},
      // Each element alone and other combinations of the same elements.
      {0x002, 12, -1, -1, 0, -1, false},
      {0x012, 24, 12, -1, 0, -1, false},
      {0x042, 16, -1, 12, 0, -1, false},
      {0x142, 24, -1, 12, 1, 16, false},
      {0x802, 76, -1, -1, 8, 68, false},
      {0x100C, 28, -1, -1, 0, -1, true},
      {0x115C, 52, 28, 40, 1, 44, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fvf 0x" << std::hex << c.fvf);
    ScenePack::VertexLayout layout;
    ASSERT_TRUE(ScenePack::VertexLayout::FromFvf(c.fvf, layout));
    EXPECT_EQ(layout.stride, c.stride);
    EXPECT_EQ(layout.position, 0);
    EXPECT_EQ(layout.normal, c.normal);
    EXPECT_EQ(layout.diffuse, c.diffuse);
    EXPECT_EQ(layout.texCoordSets, c.sets);
    // Without this test a layout with no texture sets would index the array at -1.
    if (c.sets > 0) {
      EXPECT_EQ(layout.texCoord[c.sets - 1], c.lastSet);
    }
    EXPECT_EQ(layout.IsSkinned(), c.skinned);
    if (c.skinned) {
      EXPECT_EQ(layout.weights, 12);
      EXPECT_EQ(layout.boneSlots, 24);
    }
  }
  // Dropping the skin data turns the blended position into a plain one and leaves the normal and
  // the texture set in place.
  EXPECT_EQ(ScenePack::VertexLayout::RigidFvf(0x111C), 0x112u);
}

TEST(VertexLayout, RejectsCodesThatNameNoPackLayout) {
  struct Case {
    uint32_t fvf;
    const char* reason;
  };
  // Each row must fail for its own reason, so the text is compared as well as the result. The last
  // row asks for nine texture sets, one above the limit.
  const Case cases[] = {
      {0x000, "no position"},            // an absent vertexFormat
      {0x112 & ~0x002u, "no position"},  // normal and texture coordinates only
      {0x004, "position kind"},          // transformed xyzrhw
      {0x4002, "position kind"},         // xyzw
      {0x00C, "skinned"},                // four blend values without the slot bytes
      {0x1002, "skinned"},               // slot bytes without blend values
      {0x008, "position kind"},          // two blend values
      {0x022, "does not carry"},         // point size
      {0x082, "does not carry"},         // specular colour
      {0x10112, "does not carry"},       // texture-coordinate size bits
      {0x902, "more than 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fvf 0x" << std::hex << c.fvf);
    ScenePack::VertexLayout layout;
    std::string error;
    EXPECT_FALSE(ScenePack::VertexLayout::FromFvf(c.fvf, layout, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(MeshPayload, SkinWeightsFollowTheirSlots) {
  // Slot 255 stands for no bone, so two bones are enough for these four slots.
  const uint8_t slots[4] = {0, 1, 255, 255};
  const ScenePack::Mesh mesh = SkinnedTriangle(slots, 2);
  ScenePack::CMeshPayload payload;
  std::string error;
  ASSERT_TRUE(payload.Read(mesh, &error)) << error;
  const ScenePack::SkinVertex skin = payload.GetSkin(1);
  EXPECT_FLOAT_EQ(skin.Weight(0), 0.993f);
  EXPECT_FLOAT_EQ(skin.Weight(1), 0.007f);
  EXPECT_EQ(skin.Weight(2), 0.0f);
  EXPECT_EQ(skin.Weight(3), 0.0f);  // the fourth slot names no bone, whatever the weights leave
  EXPECT_EQ(payload.GetBonePalette().size(), 2u);
  EXPECT_EQ(payload.GetBonePalette()[1], "Cat_armature#Bone1");

  // With all four slots naming bones, the fourth takes what the three leave to 1.
  ScenePack::SkinVertex four{{0.5f, 0.25f, 0.2f}, {3, 2, 1, 0}};
  // The three stored weights sum to 0.95. The remainder is a float subtraction, so it is compared
  // with a tolerance.
  EXPECT_NEAR(four.Weight(3), 0.05f, 1e-6f);
}

TEST(MeshPayload, SplitsSkinDataFromTheVertices) {
  const uint8_t slots[4] = {1, 0, 255, 255};
  const ScenePack::Mesh mesh = SkinnedTriangle(slots, 2);
  ScenePack::CMeshPayload payload;
  ASSERT_TRUE(payload.Read(mesh));
  const std::vector<uint8_t> rigid = payload.GetRigidVertices();
  // Taking 12 bytes of weights and 4 bytes of slots out of the 48-byte vertex leaves 32.
  ASSERT_EQ(rigid.size(), 3u * 32);
  const std::vector<ScenePack::SkinVertex> skin = payload.GetSkinVertices();
  ASSERT_EQ(skin.size(), 3u);
  EXPECT_EQ(skin[2].slot[0], 1);
  // The rigid vertex is position, normal, texture coordinates (format 0x112).
  float rigidValues[8];
  // The third vertex starts at byte 64 and has x = 2, so a wrong stride or a normal left at its
  // skinned offset would show in these eight values.
  std::memcpy(rigidValues, rigid.data() + 2 * 32, sizeof rigidValues);
  const float expected[8] = {2, 0, 0, 0, 0, 1, 0.25f, 0.75f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rigidValues[i], expected[i]) << i;
  EXPECT_EQ(payload.GetNormal(2)[2], 1.0f);
  EXPECT_EQ(payload.GetTexCoord(2, 0)[1], 0.75f);
}

TEST(MeshPayload, RigidMeshIsUsedAsStored) {
  ScenePack::Mesh mesh = RigidMesh(0x352, 3, {0, 2, 1});
  std::string vertices = mesh.vertices();
  // The colour sits at byte 24 of a 52-byte vertex and its alpha is the last of the four bytes.
  // For the second vertex, bytes 10 20 30 40 read as the little-endian value 0x40302010.
  vertices[24 + 3] = '\xFF';  // first vertex's colour bytes 0, 0, 0, 255
  vertices[52 + 24] = '\x10';  // second vertex: blue 0x10, green 0x20, red 0x30, alpha 0x40
  vertices[52 + 25] = '\x20';
  vertices[52 + 26] = '\x30';
  vertices[52 + 27] = '\x40';
  mesh.set_vertices(vertices);
  ScenePack::CMeshPayload payload;
  ASSERT_TRUE(payload.Read(mesh));
  EXPECT_TRUE(payload.GetBonePalette().empty());
  EXPECT_EQ(payload.GetDiffuse(0), 0xFF000000u);  // opaque black
  EXPECT_EQ(payload.GetDiffuse(1), 0x40302010u);
  EXPECT_EQ(payload.GetIndices(), (std::vector<uint16_t>{0, 2, 1}));
  EXPECT_EQ(payload.GetTriangleCount(), 1u);
  // A rigid mesh has nothing to take out, so the vertex data must come back byte for byte.
  EXPECT_EQ(payload.GetRigidVertices(), std::vector<uint8_t>(vertices.begin(), vertices.end()));
  EXPECT_TRUE(payload.GetSkinVertices().empty());
}

TEST(MeshPayload, RejectsMeshesThatDoNotAddUp) {
  const uint8_t slots[4] = {0, 1, 255, 255};
  const uint8_t badSlots[4] = {0, 2, 255, 255};
  struct Case {
    const char* what;
    ScenePack::Mesh mesh;
    const char* reason;
  };
  std::vector<Case> cases;
  // The mesh is taken by value, so the table keeps its own copy and m can be rebuilt for the next
  // case.
  auto add = [&](const char* what, ScenePack::Mesh mesh, const char* reason) {
    cases.push_back({what, std::move(mesh), reason});
  };
  ScenePack::Mesh m = RigidMesh(0x112, 3, {0, 1, 2});
  m.clear_vertexformat();
  add("absent vertex format", m, "no position");
  m = RigidMesh(0x112, 3, {0, 1, 2});
  m.set_vertices(m.vertices() + "x");
  // Three vertices of 32 bytes are 96, plus the extra one.
  add("vertex data one byte long", m, "vertex data of 97 bytes");
  m = RigidMesh(0x112, 3, {0, 1, 2});
  m.set_numvertices(4);
  add("vertex count above the data", m, "expected 4 vertices");
  m = RigidMesh(0x112, 3, {0, 1, 2});
  m.set_numvertices(-1);
  add("negative vertex count", m, "negative");
  m = RigidMesh(0x112, 3, {0, 1, 2, 0});
  add("index count not whole triangles", m, "not whole triangles");
  m = RigidMesh(0x112, 3, {0, 1, 2});
  m.set_numindices(6);
  add("index count above the data", m, "expected 6");
  m = RigidMesh(0x112, 3, {0, 1, 3});
  add("index past the vertices", m, "past the last of 3");
  m = RigidMesh(0x112, 3, {0, 1, 2});
  m.set_numvertices(65536);
  add("more vertices than 16 bits address", m, "65536 vertices");
  m = RigidMesh(0x112, 3, {0, 1, 2});
  m.add_bone()->set_name("B");
  add("bones on a rigid mesh", m, "not skinned");
  m = SkinnedTriangle(slots, 2);
  // A palette of two has slots 0 and 1, so index 2 is the first one outside it. The next case
  // repeats slot 0 instead, which would leave slot 1 without a bone.
  m.mutable_bone(1)->set_index(2);
  add("bone slot outside the palette", m, "outside a palette of 2");
  m = SkinnedTriangle(slots, 2);
  m.mutable_bone(1)->set_index(0);
  add("bone slot given twice", m, "given twice");
  add("vertex slot past the palette", SkinnedTriangle(badSlots, 2), "bone slot 2 of a palette of 2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenePack::CMeshPayload payload;
    std::string error;
    EXPECT_FALSE(payload.Read(c.mesh, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A failed Read must leave no vertices to be used by mistake.
    EXPECT_EQ(payload.GetVertexCount(), 0u);
  }
  // The largest addressable mesh is fine.
  ScenePack::CMeshPayload payload;
  // 65535 vertices have 65534 as their highest index, which this triangle uses. One vertex more is
  // refused above.
  EXPECT_TRUE(payload.Read(RigidMesh(0x002, 65535, {0, 65534, 1})));
}

TEST(MeshPayload, MeshFramesMustRepeatTheFirstFramesMeshes) {
  ScenePack::GeomObject object;
  object.mutable_object()->set_name("Flag");
  for (int f = 0; f < 2; ++f) {
    ScenePack::MeshFrame* frame = object.add_meshframe();
    frame->set_time(33 * (f + 1));
    *frame->add_mesh() = RigidMesh(0x112, 3, {0, 1, 2});
  }
  EXPECT_TRUE(ScenePack::CheckMeshFrames(object));
  std::string error;
  // Changing the format code alone is enough, although the vertex bytes stay those of 0x112.
  // Frames are counted from 0 in the message, so the second one is frame 1.
  object.mutable_meshframe(1)->mutable_mesh(0)->set_vertexformat(0x212);
  EXPECT_FALSE(ScenePack::CheckMeshFrames(object, &error));
  EXPECT_NE(error.find("mesh frame 1 of \"Flag\""), std::string::npos) << error;
  *object.mutable_meshframe(1)->mutable_mesh(0) = RigidMesh(0x112, 3, {0, 1, 2});
  // The first mesh has just been put back, so the extra empty mesh is the one remaining difference
  // between the frames.
  object.mutable_meshframe(1)->add_mesh();
  EXPECT_FALSE(ScenePack::CheckMeshFrames(object, &error));
  EXPECT_NE(error.find("has 2 meshes"), std::string::npos) << error;
}
