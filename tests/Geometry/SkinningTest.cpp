// Skinned meshes: the blend data split off at load, the "BoneInfo" stream, bind matrices and the bone rows.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/GeomObject.h"
#include "GeometryTestSupport.h"

using namespace GeometryTest;

namespace {

ScenePack::ObjectProperties Keyed(const std::string &name, const D3DXMATRIX &key) {
  ScenePack::ObjectProperties p;
  p.set_name(name);
  ScenePack::MatrixFrame *frame = p.add_matrixframe();
  frame->set_time(0);
  // The matrix is read as 16 floats in row order, so a translation lands in values 12 to 14.
  for (int i = 0; i < 16; ++i) frame->mutable_matrix()->add_values(static_cast<const float *>(key)[i]);
  return p;
}

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

// Builds the corners (0,0), (0,1) and (1,1) with normals along +z. Texture coordinates are i and
// 2i, so each vertex can be told apart after the split: vertex 2 has v = 4.
std::vector<SkinnedVertex> Triangle(const ScenePack::SkinVertex &a, const ScenePack::SkinVertex &b,
                                    const ScenePack::SkinVertex &c) {
  std::vector<SkinnedVertex> v;
  const float xs[3] = {0, 0, 1}, ys[3] = {0, 1, 1};
  const ScenePack::SkinVertex *skins[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    SkinnedVertex s{xs[i], ys[i], 0, {}, {}, 0, 0, 1, float(i), float(i) * 2};
    // Three float weights are 12 bytes and four slot numbers are 4, together the 16 bytes that
    // loading takes out again.
    std::memcpy(s.weight, skins[i]->weight, 12);
    std::memcpy(s.bone, skins[i]->slot, 4);
    v.push_back(s);
  }
  return v;
}

class SkinningFixture : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    m_Technique.RegisterVariable("BoneMatrices", 0);
    // Room for 80 bones, as each one takes three rows.
    m_Technique.GetVariable("BoneMatrices")->arrayCapacity = 240;
    m_Links.scene.AddMaterial("Skin")->technique = &m_Technique;
  }
  // A skinned triangle on `bones`, all three vertices on bone slot 0.
  std::unique_ptr<GeomObject> MakeSkin(const std::vector<std::string> &bones) {
    const ScenePack::SkinVertex s{{1, 0, 0}, {0, 255, 255, 255}};
    // The object properties made here are replaced on the next line, which gives the skin a rest
    // position of (0, 0, 5). That 5 then shows up in the expected bone offsets.
    ScenePack::GeomObject record = ObjectRecord("Skin", {{0, {SkinnedRecord(Triangle(s, s, s), {0, 1, 2}, bones)}}});
    *record.mutable_object() = Keyed("Skin", Translation(0, 0, 5));
    auto skin = std::make_unique<GeomObject>(record, m_Links.SceneLink());
    Mesh &mesh = *skin->m_Meshes[0];
    // Loading alone does not create the bone buffer, so the helper marks the mesh as skinned and
    // builds it, leaving it ready for SetBoneStream.
    mesh.m_Skinned = true;
    mesh.CreateBoneInfoBuffer();
    return skin;
  }
  // The fixture owns the bone and the scene gets a plain pointer under its name. The pointer stays
  // good when the vector grows, since only the owning pointers move. A parent has to be added
  // before its children.
  Object *AddBone(const std::string &name, const D3DXMATRIX &key, Object *parent = nullptr) {
    m_Bones.push_back(std::make_unique<Object>(Keyed(name, key)));
    Object *bone = m_Bones.back().get();
    if (parent) Object::AttachTo(parent, bone);
    m_Links.scene.objects[name] = bone;
    return bone;
  }
  std::shared_ptr<EffectVariable> Variable() { return m_Technique.GetVariable("BoneMatrices"); }

  StandIns m_Links;
  Technique m_Technique;
  std::vector<std::unique_ptr<Object>> m_Bones;
};

// A slot of 255 means no bone: its weight is stored as 0 and its slot as 0. In the second case the
// third weight of 0.7 is dropped that way, while 0.6 and 0.4 are kept as they are.
TEST_F(SkinningFixture, BlendDataIsSplitOffAndTheBoneStreamHoldsItsRecords) {
  struct Case {
    ScenePack::SkinVertex skin;
    float weights[3];
    uint8_t bones[4];
  };
  const Case cases[] = {
      {{{0.5f, 0.3f, 0.2f}, {1, 2, 3, 4}}, {0.5f, 0.3f, 0.2f}, {1, 2, 3, 4}},
      {{{0.6f, 0.4f, 0.7f}, {1, 2, 255, 255}}, {0.6f, 0.4f, 0.0f}, {1, 2, 0, 0}},  // no third bone: weight 0
      {{{0.9f, 0.8f, 0.7f}, {255, 255, 255, 255}}, {0, 0, 0}, {0, 0, 0, 0}},
  };
  auto object = std::make_unique<GeomObject>(
      ObjectRecord("Skin", {{0, {SkinnedRecord(Triangle(cases[0].skin, cases[1].skin, cases[2].skin), {0, 1, 2},
                                               {"B0", "B1", "B2", "B3", "B4"})}}}),
      m_Links.SceneLink());
  Mesh &mesh = *object->m_Meshes[0];
  // The vertices lose their 16 bytes of blend data and keep the rest.
  EXPECT_EQ(mesh.m_VertexFormat, DWORD{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1});
  // Position 12, normal 12 and texture coordinates 8 bytes make 32; with the blend data it was 48.
  EXPECT_EQ(mesh.m_Stride, 32u);
  ASSERT_EQ(mesh.m_VertexData->size(), 3u * 32u);
  EXPECT_EQ(Read<float>(mesh.m_VertexData->data() + 2 * 32), 1.0f);       // x of vertex 2
  EXPECT_EQ(Read<float>(mesh.m_VertexData->data() + 2 * 32 + 20), 1.0f);  // its normal's z
  EXPECT_EQ(Read<float>(mesh.m_VertexData->data() + 2 * 32 + 28), 4.0f);  // its v
  ASSERT_EQ(mesh.m_SkinWeights.size(), 3u);
  EXPECT_FALSE(mesh.m_BoneInfoBuffer);

  mesh.CreateBoneInfoBuffer();
  ASSERT_TRUE(mesh.m_BoneInfoBuffer);
  EXPECT_EQ(mesh.m_BoneInfoBuffer->GetName(), "BoneInfo");
  EXPECT_EQ(mesh.m_BoneInfoBuffer->GetFormat(), Mesh::BoneInfoFvf);
  EXPECT_EQ(mesh.m_BoneInfoBuffer->GetUsage(), 0u);
  ASSERT_EQ(mesh.m_BoneInfoBuffer->GetSize(), 3u * 16u);
  const BYTE *bytes = mesh.m_BoneInfoBuffer->Lock(false);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Read<float>(bytes + i * 16 + k * 4), cases[i].weights[k]);
    // Each 16-byte record has its weights in bytes 0 to 11 and the four bone numbers from byte 12.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bytes[i * 16 + 12 + k], cases[i].bones[k]);
  }
}

// The rows follow the order of the skin's bone list, Arm then Root, not the order in which the
// bones were added to the scene.
TEST_F(SkinningFixture, BoneRowsAreTheColumnsOfBindTimesWorld) {
  Object *root = AddBone("Root", Translation(1, 0, 0));
  Object *arm = AddBone("Arm", Translation(0, 2, 0), root);
  auto skin = MakeSkin({"Arm", "Root"});
  Mesh &mesh = *skin->m_Meshes[0];
  // World matrices are set by hand after the keys are given, so the current pose differs from the
  // rest pose that the offsets come from.
  D3DXMatrixTranslation(&arm->m_WorldMatrix, 3, 2, 0);
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
  root->m_WorldMatrix = turn;

  // Bound to stream 1, so 2 is the next free one.
  EXPECT_EQ(mesh.SetBoneStream(m_Device, 1), 1u + 1u);
  EXPECT_TRUE(mesh.m_BindMatricesComputed);
  // Rest of the arm: its key, then its parent's key; the skin rests at (0, 0, 5).
  EXPECT_EQ(mesh.m_BoneOffsets[0], Translation(-1, -2, 5));
  EXPECT_EQ(mesh.m_BoneOffsets[1], Translation(-1, 0, 5));
  const std::shared_ptr<EffectVariable> variable = Variable();
  ASSERT_EQ(variable->kind, VK_FLOAT4_ARRAY);
  ASSERT_EQ(variable->float4ArrayCount, 6u);
  const D3DXVECTOR4 *rows = variable->float4Array;
  // Bone 0: offset x world = translation (2, 0, 5).
  EXPECT_EQ(rows[0], D3DXVECTOR4(1, 0, 0, 2));
  EXPECT_EQ(rows[1], D3DXVECTOR4(0, 1, 0, 0));
  EXPECT_EQ(rows[2], D3DXVECTOR4(0, 0, 1, 5));
  // Bone 1: translation (-1, 0, 5), then a quarter turn about z: x goes to y.
  D3DXMATRIX m = Translation(-1, 0, 5) * turn;
  EXPECT_EQ(rows[3], D3DXVECTOR4(m._11, m._21, m._31, m._41));
  EXPECT_EQ(rows[5], D3DXVECTOR4(m._13, m._23, m._33, m._43));
  // The turn takes (-1, 0, 5) to (0, -1, 5), and row 4 holds the y part.
  EXPECT_NEAR(rows[4].w, -1.0f, 1e-6f);

  IDirect3DVertexBuffer9 *bound = nullptr;
  UINT offset = 0, stride = 0;
  m_Device->GetStreamSource(1, &bound, &offset, &stride);
  EXPECT_EQ(bound, mesh.m_BoneInfoBuffer->GetBuffer());
  EXPECT_EQ(offset, mesh.m_BoneInfoBuffer->GetOffset());
  EXPECT_EQ(stride, 16u);
  if (bound) bound->Release();
}

TEST_F(SkinningFixture, TwentyBonesUploadSixtyRows) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string name("B");  // appended, not "B" + ...: GCC 12 warns falsely
    name += std::to_string(i);
    names.push_back(name);
    AddBone(names.back(), Translation(float(i), 0, 0));
  }
  auto skin = MakeSkin(names);
  // The stream number passed in is free to vary: 2 goes in and 3 comes back.
  EXPECT_EQ(skin->m_Meshes[0]->SetBoneStream(m_Device, 2), 3u);
  EXPECT_EQ(Variable()->float4ArrayCount, 60u);
  EXPECT_EQ(skin->m_Meshes[0]->m_BoneRows.size(), 60u);
}

// A missing bone keeps its place in the list, so Hand is still slot 1 and the slots stored in the
// vertices go on matching.
TEST_F(SkinningFixture, MissingBoneObjectIsSkippedWithALogLine) {
  AddBone("Hand", Translation(1, 0, 0));
  auto skin = MakeSkin({"Ghost", "Hand"});
  D3DXMatrixTranslation(&skin->m_WorldMatrix, 0, 0, 7);
  Mesh &mesh = *skin->m_Meshes[0];
  EXPECT_EQ(mesh.SetBoneStream(m_Device, 1), 2u);
  EXPECT_NE(LogText().find("ERROR: bone \"Ghost\" of object Skin has no object in the scene; it is skipped\n"),
            std::string::npos);
  EXPECT_EQ(mesh.m_BoneObjects[0], nullptr);
  EXPECT_NE(mesh.m_BoneObjects[1], nullptr);
  // The bone without its object follows the skin object.
  EXPECT_EQ(Variable()->float4Array[2], D3DXVECTOR4(0, 0, 1, 7));
}

// The first SetBoneStream binds to Tail. Adding the suffix clears the computed flag, which makes
// the second call look up the bone again and take the clone's rest position: (0, 0, 5) - (0, 3, 0)
// = (0, -3, 5).
TEST_F(SkinningFixture, SuffixedBonesBindToTheClonedObjects) {
  AddBone("Tail", Translation(1, 0, 0));
  Object *clone = AddBone("Tail_2", Translation(0, 3, 0));
  auto skin = MakeSkin({"Tail"});
  Mesh &mesh = *skin->m_Meshes[0];
  mesh.SetBoneStream(m_Device, 1);
  mesh.AppendBoneNameSuffix("_2");
  EXPECT_EQ(mesh.m_Bones[0].name, "Tail_2");
  EXPECT_FALSE(mesh.m_BindMatricesComputed);
  mesh.SetBoneStream(m_Device, 1);
  EXPECT_EQ(mesh.m_BoneObjects[0], clone);
  EXPECT_EQ(mesh.m_BoneOffsets[0], Translation(0, -3, 5));
}

TEST_F(SkinningFixture, VariableIsLookedUpAgainForAnotherMaterial) {
  AddBone("Tail", Translation(1, 0, 0));
  auto skin = MakeSkin({"Tail"});
  Mesh &mesh = *skin->m_Meshes[0];
  mesh.SetBoneStream(m_Device, 1);
  Technique other;
  other.RegisterVariable("BoneMatrices", 0);
  // Exactly enough for the three rows of the one bone.
  other.GetVariable("BoneMatrices")->arrayCapacity = 3;
  FakeMaterial *second = m_Links.scene.AddMaterial("Other");
  second->technique = &other;
  mesh.m_Material = AsMaterial(second);
  EXPECT_EQ(mesh.SetBoneStream(m_Device, 1), 2u);
  EXPECT_EQ(other.GetVariable("BoneMatrices")->float4ArrayCount, 3u);

  // A technique without the variable: nothing uploaded, no stream bound.
  Technique plain;
  second->technique = &plain;
  FakeMaterial *third = m_Links.scene.AddMaterial("Plain");
  third->technique = &plain;
  mesh.m_Material = AsMaterial(third);
  // Stream 1 is still bound from the calls above; it is emptied so that a null afterwards proves
  // SetBoneStream bound nothing.
  m_Device->SetStreamSource(1, nullptr, 0, 0);
  EXPECT_EQ(mesh.SetBoneStream(m_Device, 1), 1u);
  IDirect3DVertexBuffer9 *bound = nullptr;
  UINT offset = 0, stride = 0;
  m_Device->GetStreamSource(1, &bound, &offset, &stride);
  EXPECT_EQ(bound, nullptr);
}

}  // namespace
