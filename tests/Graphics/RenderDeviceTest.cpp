/*
 * Drives the render device m_RD and compares what it sent, cached and logged with the state of the
 * Direct3D 9 device m_Device beneath it. Send counts from the backend statistics show whether a
 * call got past the cache, and reads from m_Device show which value arrived. The state tests set
 * values inside and outside PushStates/PopStates levels; later tests cover device reset,
 * transforms, clip planes, texture memory sizes and the self test.
 */
#include <cstring>
#include <sstream>
#include <vector>

#include "DeviceFixture.h"
#include "Engine/Graphics/DeviceObject.h"

namespace {

// Float render states such as D3DRS_FOGSTART travel in a DWORD that holds the float's bit pattern,
// not its converted value: 1.0f becomes 0x3F800000, while a cast would give 1. The memcpy copies
// the bits without breaking the aliasing rules.
DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

std::vector<std::string> LinesContaining(const std::string &text, const std::string &needle) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) lines.push_back(line);
  return lines;
}

// Appends its id to a vector shared with the test, which then shows who was told of the loss and
// in what order. The vector is borrowed and must outlive the object. Construction and destruction
// alone decide whether ResetDevice reaches it.
class RecordingObject : public CDeviceObject {
public:
  explicit RecordingObject(std::vector<int> *order, int id) : m_Order(order), m_Id(id) {}
  void OnLostDevice() override { m_Order->push_back(m_Id); }

private:
  std::vector<int> *m_Order;
  int m_Id;
};

}  // namespace

using RenderDevice = DeviceTest;

TEST_F(RenderDevice, RepeatedStateIsSentOnce) {
  m_RD->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  m_RD->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  EXPECT_EQ(RenderSends(D3DRS_ALPHABLENDENABLE), 1u);
  m_RD->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);  // the default: nothing to send
  m_RD->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  m_RD->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  EXPECT_EQ(Stats().sends(fernmoor::d3d9::StateKind::TextureStage), 0u);
  EXPECT_EQ(Stats().sends(fernmoor::d3d9::StateKind::Sampler), 1u);
}

TEST_F(RenderDevice, PopPutsBackTheValueFromBeforeTheLevel) {
  m_RD->PushStates();
  m_RD->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  m_RD->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  m_RD->PopStates();
  // Back at the value from before the level already: the pop sends nothing.
  EXPECT_EQ(RenderSends(D3DRS_ALPHABLENDENABLE), 2u);

  m_RD->PushStates();
  m_RD->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  m_RD->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  m_RD->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  m_RD->PopStates();
  // Two sends came from the first level, one from setting 1 here and one from the pop going back
  // to 0, which makes 4.
  EXPECT_EQ(RenderSends(D3DRS_ALPHABLENDENABLE), 4u);
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 0u);
  DWORD op = 0, address = 0;
  m_Device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  m_Device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_WRAP));
  EXPECT_EQ(m_RD->GetCurrentLevel(), 0);
}

TEST_F(RenderDevice, NestedLevelsUnwindInOrder) {
  m_RD->PushStates();
  m_RD->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_RD->PushStates();
  m_RD->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  m_RD->PopStates();
  EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  m_RD->PopStates();
  EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  // The cache has to go back together with the device; a leftover D3DCULL_CW here would make a
  // later write of that value look redundant.
  EXPECT_EQ(m_RD->m_RenderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
}

TEST_F(RenderDevice, ChangesOutsideALevelStay) {
  m_RD->SetRenderState(D3DRS_ZENABLE, 0);
  m_RD->PushStates();
  m_RD->PopStates();
  EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 0u);
}

// The eleventh push is refused without raising the level, so ten pops already reach 0 and the next
// one has no level to close.
TEST_F(RenderDevice, TooManyPushesAndAStrayPopAreRefused) {
  for (int i = 0; i < 10; ++i) m_RD->PushStates();
  EXPECT_EQ(m_RD->GetCurrentLevel(), 10);
  m_RD->PushStates();
  EXPECT_EQ(m_RD->GetCurrentLevel(), 10);
  EXPECT_NE(LogText().find("more than 10 save levels"), std::string::npos);
  for (int i = 0; i < 10; ++i) m_RD->PopStates();
  m_RD->PopStates();
  EXPECT_EQ(m_RD->GetCurrentLevel(), 0);
  EXPECT_NE(LogText().find("PopStates without a matching PushStates"), std::string::npos);
}

TEST_F(RenderDevice, ResetNotifiesDeviceObjectsAndReloadsTheCaches) {
  std::vector<int> order;
  {
    RecordingObject first(&order, 1);
    RecordingObject second(&order, 2);
    m_RD->SetRenderState(D3DRS_FOGSTART, FloatBits(5.0f));
    ASSERT_TRUE(m_RD->ResetDevice(&m_Params));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
  }
  // The counts are zeroed so that the write below is judged alone. Reset returns D3DRS_FOGSTART to
  // its default of 1.0f; a cache still holding 5.0f would see a change and send it.
  fernmoor::d3d9::ResetBackendStats(m_Device);
  m_RD->SetRenderState(D3DRS_FOGSTART, FloatBits(1.0f));
  EXPECT_EQ(RenderSends(D3DRS_FOGSTART), 0u);
  // The objects left the list when they were destroyed.
  order.clear();
  ASSERT_TRUE(m_RD->ResetDevice(&m_Params));
  EXPECT_TRUE(order.empty());
}

TEST_F(RenderDevice, FailedResetIsLoggedAndReported) {
  // Direct3D 9 refuses a reset while a D3DPOOL_DEFAULT resource is alive, so this texture forces
  // the failure, and releasing it lets the same call succeed.
  IDirect3DTexture9 *blocker = nullptr;
  ASSERT_EQ(m_Device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &blocker,
                                    nullptr),
            D3D_OK);
  EXPECT_FALSE(m_RD->ResetDevice(&m_Params));
  EXPECT_NE(LogText().find("FAILED to reset device: D3DERR_INVALIDCALL"), std::string::npos);
  blocker->Release();
  EXPECT_TRUE(m_RD->ResetDevice(&m_Params));
}

TEST_F(RenderDevice, TransformSlots) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  // D3DTS_WORLD to D3DTS_WORLD3 are 256 to 259, so 300 has no slot of its own and lands in
  // m_OtherTransform. A translation sits in the fourth row, which puts 2 in _42 and 3 in _43.
  m_RD->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(300), &m);
  EXPECT_EQ(m_RD->GetTransformSlot(static_cast<D3DTRANSFORMSTATETYPE>(300)), &m_RD->m_OtherTransform);
  EXPECT_EQ(m_RD->m_OtherTransform._42, 2.0f);
  EXPECT_EQ(m_RD->GetTransformSlot(D3DTS_WORLD), &m_RD->m_World);
  EXPECT_EQ(m_RD->GetTransformSlot(D3DTS_WORLD3), &m_RD->m_World3);
  EXPECT_EQ(m_RD->GetTransformSlot(D3DTS_TEXTURE7), &m_RD->m_TextureTransforms[7]);
  m_RD->SetTransform(D3DTS_VIEW, &m);
  D3DMATRIX onDevice{};
  m_Device->GetTransform(D3DTS_VIEW, &onDevice);
  EXPECT_EQ(onDevice._43, 3.0f);
}

TEST_F(RenderDevice, ClipPlaneIsTransformedOncePerViewChange) {
  // No draw uses this shader; having it bound is what switches UpdateClipPlane from the
  // world-space plane to the clip-space one.
  const DWORD vs[] = {0xFFFE0101, 0x0000FFFF};
  IDirect3DVertexShader9 *shader = nullptr;
  ASSERT_EQ(m_Device->CreateVertexShader(vs, &shader), D3D_OK);

  EXPECT_FALSE(m_RD->UpdateClipPlane());  // disabled
  D3DXMATRIX view, projection;
  D3DXMatrixTranslation(&view, 0, 0, 10);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 100.0f);
  m_RD->SetTransform(D3DTS_VIEW, &view);
  m_RD->SetTransform(D3DTS_PROJECTION, &projection);
  const float world[4] = {0, 0, 1, -2};
  std::memcpy(m_RD->m_WorldClipPlane, world, sizeof world);
  m_RD->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);

  // Fixed function: the world-space plane.
  EXPECT_FALSE(m_RD->UpdateClipPlane());
  float sent[4];
  m_Device->GetClipPlane(0, sent);
  EXPECT_EQ(sent[3], -2.0f);

  m_Device->SetVertexShader(shader);
  EXPECT_TRUE(m_RD->UpdateClipPlane());  // the world plane was loaded before
  // With a vertex shader bound, Direct3D 9 tests clip planes in clip space. A plane goes there
  // through the inverse transpose of view times projection, so the expected value is worked out
  // separately here.
  D3DXMATRIX vp, inverse, inverseTranspose;
  D3DXMatrixMultiply(&vp, &view, &projection);
  D3DXMatrixInverse(&inverse, nullptr, &vp);
  D3DXMatrixTranspose(&inverseTranspose, &inverse);
  D3DXPLANE expected;
  const D3DXPLANE plane(world[0], world[1], world[2], world[3]);
  D3DXPlaneTransform(&expected, &plane, &inverseTranspose);
  m_Device->GetClipPlane(0, sent);
  EXPECT_NEAR(sent[2], expected.c, 1e-5);
  EXPECT_NEAR(sent[3], expected.d, 1e-5);

  // Without a view change the clip-space plane is not computed again.
  m_RD->m_WorldClipPlane[3] = -50.0f;
  EXPECT_FALSE(m_RD->UpdateClipPlane());
  m_Device->GetClipPlane(0, sent);
  EXPECT_NEAR(sent[3], expected.d, 1e-5);
  // Setting the same matrix again is enough to count as a view change, so the -50 written above is
  // now taken in.
  m_RD->SetTransform(D3DTS_VIEW, &view);
  m_RD->UpdateClipPlane();
  m_Device->GetClipPlane(0, sent);
  EXPECT_GT(std::abs(sent[3] - expected.d), 1e-3);

  m_Device->SetVertexShader(nullptr);
  shader->Release();
}

TEST_F(RenderDevice, TextureMemorySizes) {
  struct Case {
    D3DFORMAT format;
    UINT expected;
  };
  // 256 x 256 is 65536 texels: DXT1 takes half a byte each, DXT5 one, A8R8G8B8 four and R5G6B5
  // two. L8 comes out as 0.
  const Case cases[] = {{D3DFMT_DXT1, 32768}, {D3DFMT_DXT5, 65536}, {D3DFMT_A8R8G8B8, 262144},
                        {D3DFMT_R5G6B5, 131072}, {D3DFMT_L8, 0}};
  for (const Case &c : cases) {
    IDirect3DTexture9 *texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(256, 256, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK)
        << c.format;
    EXPECT_EQ(CRenderDevice::GetTextureMemorySize(texture), c.expected) << c.format;
    texture->Release();
  }
  IDirect3DTexture9 *mipped = nullptr;
  ASSERT_EQ(m_Device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mipped, nullptr), D3D_OK);
  // Levels of 4 x 4, 2 x 2 and 1 x 1 texels, 21 in all, give 84 bytes at four bytes each.
  EXPECT_EQ(CRenderDevice::GetTextureMemorySize(mipped), (16u + 4u + 1u) * 4u);
  mipped->Release();
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(m_Device->CreateCubeTexture(8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  EXPECT_EQ(CRenderDevice::GetCubeTextureMemorySize(cube), 8u * 8u * 4u * 6u);
  cube->Release();
  EXPECT_EQ(CRenderDevice::GetTextureMemorySize(nullptr), 0u);
}

TEST_F(RenderDevice, RenderTargetTexturesAreCounted) {
  const int32_t before = m_RD->m_CreatedTextureMemory;
  IDirect3DTexture9 *texture = nullptr;
  ASSERT_EQ(m_RD->CreateRenderTargetTexture(64, 32, D3DFMT_A8R8G8B8, &texture), D3D_OK);
  EXPECT_EQ(m_RD->m_CreatedTextureMemory - before, 64 * 32 * 4);
  texture->Release();
}

TEST_F(RenderDevice, SelfTestAgreesWithTheStandIn) {
  std::srand(7);
  const size_t before = LinesContaining(LogText(), "Error:").size();
  m_RD->SelfTest();
  EXPECT_EQ(LinesContaining(LogText(), "Error:").size(), before);
}

TEST_F(RenderDevice, SelfTestReportsADeviceThatDisagrees) {
  // Set behind the cache's back: the cache keeps 0, which is all the test ever writes to Wrap0.
  m_Device->SetRenderState(D3DRS_WRAP0, 1);
  std::srand(11);
  m_RD->SelfTest();
  const auto errors = LinesContaining(LogText(), "Error:");
  // Without this check an empty list would pass the loop below untested.
  ASSERT_FALSE(errors.empty());
  for (const std::string &line : errors)
    EXPECT_NE(line.find("Error: RenderState values not equal(State: Wrap0; ManagerValue: 0; DeviceValue: 1)"),
              std::string::npos)
        << line;
}

// 7, 171 and 28 are the numbers of D3DRS_ZENABLE, D3DRS_BLENDOP and D3DTSS_RESULTARG; 1 belongs to
// no render state and yields an empty string.
TEST(RenderDeviceNames, UnknownStatesGetAnEmptyName) {
  EXPECT_EQ(GetRenderStateName(7), "ZEnable");
  EXPECT_EQ(GetRenderStateName(171), "BlendOp");
  EXPECT_EQ(GetTextureStageStateName(28), "ResultArg");
  EXPECT_EQ(GetRenderStateName(1), "");
  EXPECT_EQ(IntToString(-5), "-5");
}
