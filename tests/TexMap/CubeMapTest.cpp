#include <string>
#include <vector>

#include "DdsFiles.h"
#include "Engine/Graphics/TexMap/EnvironmentMap.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/CameraView.h"
#include "TexMapFixture.h"

using ScenePackTool::WriteTga;

namespace {

const uint32_t kFaceColours[6] = {0xFF110000, 0xFF002200, 0xFF000033, 0xFF440000, 0xFF005500, 0xFF000066};

ULONG References(IUnknown *object) {
  object->AddRef();
  return object->Release();
}

}  // namespace

class CubeMapTest : public TexMapTest {
protected:
  // Face files "face0.tga" ... "face5.tga" and a plain "plain.tga", each 8x8 and solid.
  void AddFaces() {
    for (int face = 0; face < 6; ++face) AddImage(FaceName(face), WriteTga(Solid(8, kFaceColours[face])));
    AddImage("plain.tga", WriteTga(Solid(8, 0xFF777777)));
  }
  static std::string FaceName(int face) { return "face" + std::to_string(face) + ".tga"; }
  static std::vector<std::string> FaceFiles(bool withPlainImage) {
    std::vector<std::string> files;
    if (withPlainImage) files.push_back("plain.tga");
    for (int face = 0; face < 6; ++face) files.push_back(FaceName(face));
    return files;
  }
};

TEST_F(CubeMapTest, SevenFilesAreAPlainImageAndSixFaces) {
  AddFaces();
  EnvironmentMap map;
  LoadInto(map, Record(FaceFiles(true), 8, 8));
  ASSERT_NE(map.m_CubeTexture, nullptr);
  EXPECT_TRUE(map.m_CubeComplete);
  // The first file is the map's only 2D texture; faces 0 to 5 come from files 2 to 7.
  ASSERT_EQ(map.m_Textures.size(), 1u);
  EXPECT_EQ(Texel(map.m_Textures[0], 3, 3), 0xFF777777u);
  for (UINT face = 0; face < 6; ++face) EXPECT_EQ(CubeTexel(map.m_CubeTexture, face, 5, 2), kFaceColours[face]) << face;
  EXPECT_EQ(map.GetCurrentTexture(), map.m_CubeTexture);
  EXPECT_EQ(map.GetTexCoordIndex(), static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR));
  EXPECT_EQ(map.GetTransformFlags(), static_cast<DWORD>(D3DTTFF_COUNT3));
  // Finished cubes are known by the map's name.
  EXPECT_EQ(CubeRegistry::Find("plain.tga"), map.m_CubeTexture);
}

TEST_F(CubeMapTest, SixFilesMakeTheFirstFaceAlsoThePlainImage) {
  AddFaces();
  const int32_t memoryBefore = m_RD->m_LoadedTextureMemory;
  EnvironmentMap map;
  LoadInto(map, Record(FaceFiles(false), 8, 8));
  ASSERT_NE(map.m_CubeTexture, nullptr);
  ASSERT_EQ(map.m_Textures.size(), 1u);
  EXPECT_EQ(Texel(map.m_Textures[0], 0, 0), kFaceColours[0]);
  for (UINT face = 0; face < 6; ++face) EXPECT_EQ(CubeTexel(map.m_CubeTexture, face, 0, 7), kFaceColours[face]) << face;
  // Sizes: the 2D image and six faces of one 8x8 level.
  EXPECT_EQ(m_RD->m_LoadedTextureMemory - memoryBefore, 7 * 8 * 8 * 4);
}

TEST_F(CubeMapTest, TooFewFacesLeaveTheCubeUnfinishedAndUnregistered) {
  AddFaces();
  EnvironmentMap map;
  LoadInto(map, Record({"face0.tga", "face1.tga", "face2.tga"}, 8, 8));
  EXPECT_NE(map.m_CubeTexture, nullptr);
  EXPECT_FALSE(map.m_CubeComplete);
  EXPECT_EQ(CubeRegistry::Find("face0.tga"), nullptr);
}

TEST_F(CubeMapTest, ASecondMapOfTheSameFilesSharesTheFinishedCube) {
  AddFaces();
  EnvironmentMap first, second;
  LoadInto(first, Record(FaceFiles(true), 8, 8));
  const size_t cached = m_Context.textureCache.Size();
  LoadInto(second, Record(FaceFiles(true), 8, 8));
  EXPECT_EQ(second.m_CubeTexture, first.m_CubeTexture);
  EXPECT_TRUE(second.m_CubeComplete);
  EXPECT_FALSE(second.m_CreatedTexture);
  EXPECT_EQ(second.m_Textures, first.m_Textures);
  // The second map stopped after its first file: nothing new was made.
  EXPECT_EQ(m_Context.textureCache.Size(), cached);
  // Registry, first and second map each hold a reference of their own.
  EnvironmentMap copy(second);
  EXPECT_EQ(References(copy.m_CubeTexture), 4u);
  EnvironmentMap assigned;
  assigned = copy;
  assigned = assigned;
  EXPECT_EQ(References(first.m_CubeTexture), 5u);
  copy.SetCubeTexture(nullptr);
  assigned = EnvironmentMap();
  EXPECT_EQ(assigned.m_CubeTexture, nullptr);
  EXPECT_EQ(References(first.m_CubeTexture), 3u);
}

TEST_F(CubeMapTest, ACubeFileMakesTheCubeAndNoPlainTexture) {
  AddImage("sky.DDS", DdsFiles::Cube(4, std::vector<uint32_t>(kFaceColours, kFaceColours + 6)));
  const int32_t memoryBefore = m_RD->m_LoadedTextureMemory;
  EnvironmentMap map;
  LoadInto(map, Record({"sky.DDS"}, 4, 4));
  ASSERT_NE(map.m_CubeTexture, nullptr);
  EXPECT_TRUE(map.m_CubeComplete);
  EXPECT_TRUE(map.m_Textures.empty());
  for (UINT face = 0; face < 6; ++face) EXPECT_EQ(CubeTexel(map.m_CubeTexture, face, 1, 1), kFaceColours[face]) << face;
  EXPECT_EQ(CubeRegistry::Find("sky.DDS"), map.m_CubeTexture);
  // The file's one level gets a full chain of mips (4, 2, 1) on load; every level is counted.
  EXPECT_EQ(map.m_CubeTexture->GetLevelCount(), 3u);
  EXPECT_EQ(m_RD->m_LoadedTextureMemory - memoryBefore, 6 * 4 * (16 + 4 + 1));
}

TEST_F(CubeMapTest, ACubeThatCannotBeMadeLeavesASphereMap) {
  AddFaces();
  EnvironmentMap map;
  // A zero edge: the device refuses the cube, and no further face is tried.
  LoadInto(map, Record(FaceFiles(false), 0, 0));
  EXPECT_EQ(map.m_CubeTexture, nullptr);
  EXPECT_TRUE(map.m_CubeComplete);
  EXPECT_NE(LogText().find("Warning: Can't create cube environment map!\n"), std::string::npos);
  EXPECT_EQ(LogText().find("line 1126"), std::string::npos);
  ASSERT_EQ(map.m_Textures.size(), 1u);
  EXPECT_EQ(map.GetTexCoordIndex(), static_cast<DWORD>(D3DTSS_TCI_CAMERASPACENORMAL));
  EXPECT_EQ(map.GetTransformFlags(), static_cast<DWORD>(D3DTTFF_COUNT2));
  EXPECT_EQ(map.GetCurrentTexture(), map.m_Textures[0]);
}

TEST_F(CubeMapTest, CubeTransformFollowsTheCurrentCamera) {
  AddFaces();
  EnvironmentMap map;
  LoadInto(map, Record(FaceFiles(false), 8, 8));
  ASSERT_NE(map.m_CubeTexture, nullptr);

  // Without a camera the matrix stays as it was.
  CameraFrame &applied = CRenderDevice::Instance()->m_Camera;
  const CameraFrame before = applied;
  applied.applied = false;
  map.m_Changed = false;
  map.Update();
  EXPECT_TRUE(D3DXMatrixIsIdentity(&map.m_TextureMatrix));
  EXPECT_FALSE(map.m_Changed);

  // A camera turned a quarter about the world's z axis and moved away: the translation does not count.
  Camera camera("eye");
  D3DXMATRIX turn, move;
  D3DXMatrixRotationZ(&turn, 1.5707964f);
  D3DXMatrixTranslation(&move, 10.0f, -4.0f, 3.0f);
  D3DXMatrixMultiply(&camera.m_View, &turn, &move);
  applied = camera.GetFrame();
  map.Update();
  applied = before;
  EXPECT_TRUE(map.m_Changed);
  struct Direction {
    D3DXVECTOR3 camera, cube;
  };
  // Camera x is world -y and camera y world x after the turn; the cube's y is the world's z (up), its z the world's y.
  const Direction directions[] = {{{1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}}};
  for (const Direction &d : directions) {
    D3DXVECTOR3 lookup;
    D3DXVec3TransformNormal(&lookup, &d.camera, &map.m_TextureMatrix);
    EXPECT_NEAR(lookup.x, d.cube.x, 1e-5f);
    EXPECT_NEAR(lookup.y, d.cube.y, 1e-5f);
    EXPECT_NEAR(lookup.z, d.cube.z, 1e-5f);
  }
  EXPECT_FLOAT_EQ(map.m_TextureMatrix._41, 0.0f);
  EXPECT_FLOAT_EQ(map.m_TextureMatrix._42, 0.0f);
  EXPECT_FLOAT_EQ(map.m_TextureMatrix._43, 0.0f);
}

TEST_F(CubeMapTest, AFaceThatCannotBeReadLeavesItsFaceAndTheCubeStillFinishes) {
  AddFaces();
  m_Images[2].set_data("not an image");  // face2.tga
  EnvironmentMap map;
  LoadInto(map, Record(FaceFiles(false), 8, 8));
  EXPECT_TRUE(map.m_CubeComplete);
  ASSERT_NE(map.m_CubeTexture, nullptr);
  EXPECT_NE(LogText().find("Error in src/Graphics/TexMap/EnvironmentMap.cpp, line 1126\n"), std::string::npos);
  EXPECT_EQ(CubeTexel(map.m_CubeTexture, 1, 0, 0), kFaceColours[1]);
  EXPECT_EQ(CubeTexel(map.m_CubeTexture, 3, 0, 0), kFaceColours[3]);
  EXPECT_EQ(CubeRegistry::Find("face0.tga"), map.m_CubeTexture);
}
