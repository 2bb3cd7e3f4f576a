/*
 * Checks the texts that describe Direct3D device state and the folder of files that a full dump of
 * the device writes. The DumpText tests compare names and values directly and need no device
 * fixture. The Dump test sets states and textures on a device, calls WriteAll and reads the files
 * back, then changes the device and writes into the same folder again. Order matters in that test,
 * because each dump shows the device as it is at the moment of the call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/DeviceStateDump.h"
#include "Engine/Graphics/EffectVariable.h"

using namespace DeviceStateDump;

namespace {
// Direct3D takes float states as a DWORD with the same bits. Copying the bytes keeps them, where a
// cast would turn 2.5 into 2.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// A file that cannot be opened gives an empty string, so a missing dump file shows up as a failed
// search in the test.
std::string Slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

class Dump : public effects_test::DeviceTest {
protected:
  // The base class sets up the device first. The process id and the test name keep runs side by
  // side out of each other's folders; the folder is only named here and not created.
  void SetUp() override {
    DeviceTest::SetUp();
    folder = ::testing::TempDir() + "/effects_dump_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string folder;
};
}  // namespace

// The first field picks the render-state or the texture-stage functions. An unknown state gives
// "Undefined: n" for both name and value, while a known state with an unknown value gives an empty
// text. Any non-zero value of an on-off state reads "True", as 0x0F does. Floats differ by state:
// the fog start is printed as a decimal, the depth bias as its raw bits.
TEST(DumpText, StateValueTexts) {
  struct Case {
    bool render;
    std::uint32_t state, value;
    const char *name, *text;
  } cases[] = {
      {true, 7, 2, "ZEnable", "True"},          {true, 168, 0x0F, "ColorWriteEnable", "True"},
      {true, 152, 1, "ClipPlaneEnable", "True"}, {true, 22, 2, "CullMode", "Front"},
      {true, 22, 3, "CullMode", "Back"},         {true, 195, Bits(-0.0001f), "DepthBias", "0xb8d1b717"},
      {true, 162, 0xFFFFFFFF, "MustisampleMask", "0xffffffff"}, {true, 36, Bits(2.5f), "FogStart", "2.500000"},
      {true, 151, 256, "VertexBlend", "0Weights"}, {true, 19, 99, "SrcBlend", ""},
      {true, 1, 5, "Undefined: 1", "Undefined: 1"},
      {false, 2, 0x12, "ColorArg1", ""},         {false, 24, 258, "TextureTransformFlags", ""},
      {false, 24, 256, "TextureTransformFlags", "Projected"}, {false, 11, 1, "TexcoordIndex", "0x00000001"},
      {false, 1, 18, "ColorOp", "ModulateAlpha_AddColor"}, {false, 40, 0, "Undefined: 40", "Undefined: 40"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.render ? RenderStateName(c.state) : TextureStageStateName(c.state), c.name);
    EXPECT_EQ(c.render ? RenderStateValueText(c.state, c.value) : TextureStageStateValueText(c.state, c.value), c.text)
        << c.name;
  }
}

TEST(DumpText, SamplerTransformAndMatrixTexts) {
  EXPECT_EQ(GetSamplerStateName(8), "MipMapLodBias");
  EXPECT_EQ(GetSamplerStateName(11), "Undefined: 11");
  EXPECT_EQ(GetSamplerStateValueName(1, 6), "");
  EXPECT_EQ(GetSamplerStateValueName(1, 5), "MirrorOnce");
  EXPECT_EQ(GetSamplerStateValueName(6, 3), "Anisotropic");
  EXPECT_EQ(GetSamplerStateValueName(8, Bits(-0.5f)), "-0.500000");
  EXPECT_EQ(GetSamplerStateValueName(10, 16), "0x00000010");
  EXPECT_EQ(GetSamplerStateValueName(11, 4), "Undefined: 11");
  EXPECT_EQ(GetTransformStateName(23), "Texture7");
  EXPECT_EQ(GetTransformStateName(258), "World2");
  EXPECT_EQ(GetTransformStateName(1), "Undefined");
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The function takes a pointer to the first of 16 floats, and each of the four rows ends in a
  // line break, the last one too.
  std::string text = MatrixToString(&identity._11);
  EXPECT_EQ(text.substr(0, text.find('\n')), "1.000000, 0.000000, 0.000000, 0.000000");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  // Each slash and the leading dot become underscores, so a name with "../" in it stays a single
  // folder name and cannot climb out of the dump directory. Numbers are padded to two digits.
  EXPECT_EQ(FolderName("../up/../x", 1, 12), "_._up_.._x_Mesh01_Pass12");
  EXPECT_EQ(FolderName("Tree", 0, 0), "Tree_Mesh00_Pass00");
}

TEST(DumpText, VariableValuesInTheLog) {
  effects_test::LogCapture log;
  D3DXVECTOR4 data[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  EffectVariable v;
  // The capacity is set by hand before the array is stored, to match its three elements. The log
  // then gets one entry per element, with the index in brackets.
  v.arrayCapacity = 3;
  v.SetFloat4Array(data, 3);
  v.LogValue();
  EXPECT_EQ(log.Count("TVVectorArray["), 3u);
  EXPECT_TRUE(log.Has("TVVectorArray[2]:(9.000000, 10.000000, 11.000000, 12.000000)"));
  EffectVariable none;
  none.LogValue();
  EXPECT_TRUE(log.Has("TVUndefined:?;"));
}

TEST_F(Dump, WritesEveryFileAndOverwrites) {
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  rd->SetRenderState(D3DRS_DEPTHBIAS, Bits(-0.0001f));
  IDirect3DTexture9 *texture = nullptr;
  // A 4 × 4 texture has three levels, 4, 2 and 1 pixels wide, and each is expected as a bitmap of
  // its own.
  ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  device->SetTexture(0, texture);
  device->SetTexture(2, cube);  // behind an empty stage: not written
  WriteAll(folder);
  std::string states = Slurp(folder + "/RenderStates.txt");
  EXPECT_EQ(std::count(states.begin(), states.end(), '\n'), 69);
  EXPECT_NE(states.find("CullMode = Front\n"), std::string::npos);
  EXPECT_NE(states.find("FogDensity = "), std::string::npos);
  // The float states keep their place in the listing: the fog density comes before the depth bias.
  EXPECT_LT(states.find("FogDensity = "), states.find("DepthBias = 0xb8d1b717\n"));
  std::string stages = Slurp(folder + "/TextureStageStates.txt");
  EXPECT_EQ(std::count(stages.begin(), stages.end(), '\n'), 8 * 18);
  std::string matrices = Slurp(folder + "/Matrices.txt");
  EXPECT_NE(matrices.find("Projections:\n"), std::string::npos);
  // In the file the numbers are separated by blanks, with one more at the end of the row, unlike
  // the commas of MatrixToString.
  EXPECT_NE(matrices.find("Texture07:\n1.000000 0.000000 0.000000 0.000000 \n"), std::string::npos);
  EXPECT_NE(Slurp(folder + "/Material.txt").find("Power: "), std::string::npos);
  EXPECT_NE(Slurp(folder + "/Shaders.txt").find("PixelShader: 0x"), std::string::npos);
  for (int level = 0; level < 3; ++level)
    EXPECT_TRUE(Exists(folder + "/Texture_0_" + std::to_string(level) + ".bmp")) << level;
  EXPECT_FALSE(Exists(folder + "/Texture_2_PosX_0.bmp"));

  // Filling stage 1 closes the gap, so the textures are now followed past stage 0 and the cube's
  // six faces are written.
  device->SetTexture(1, cube);
  rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  WriteAll(folder);
  for (const char *face : {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"})
    EXPECT_TRUE(Exists(folder + "/Texture_1_" + face + "_0.bmp")) << face;
  EXPECT_NE(Slurp(folder + "/RenderStates.txt").find("CullMode = Back\n"), std::string::npos);
  // A bound texture is also referenced by the device, so the stages are cleared before the test
  // gives up its own references.
  for (int s = 0; s < 3; ++s) device->SetTexture(DWORD(s), nullptr);
  texture->Release();
  cube->Release();
}
