/*
 * Exercises CRenderToTexture on the fixture's device, along with the size and format helpers and
 * CManagedTexture. A target is set up by Init, used between Begin and End, and checked through the
 * device's current surfaces and viewport and through the log. Depth buffers go through a cache
 * common to the CRenderToTexture objects. Device loss is brought about with ResetDevice, after
 * which the next use must rebuild the surfaces.
 */
#include "../Support/TextSearch.h"
#include "DeviceFixture.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/TextureUtils.h"


using RenderTarget = DeviceTest;

// Ties go up and other sizes go to the closer power: 3 lies halfway between 2 and 4 and gives 4,
// 768 gives 1024, while 700 is 188 from 512 but 324 from 1024 and gives 512.
TEST(TextureUtils, NearestPowerOfTwo) {
  const std::pair<UINT, UINT> cases[] = {{1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {600, 512}, {700, 512},
                                         {768, 1024}, {1000, 1024}, {1024, 1024}};
  for (auto [in, out] : cases) EXPECT_EQ(NearestPowerOfTwo(in), out) << in;
}

TEST(TextureUtils, FormatNames) {
  EXPECT_STREQ(GetFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
  EXPECT_STREQ(GetFormatName(D3DFMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
  EXPECT_STREQ(GetFormatName(D3DFMT_CxV8U8), "D3DFMT_CxV8U8");
  EXPECT_STREQ(GetFormatName(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
  EXPECT_STREQ(GetFormatName(D3DFMT_A8B8G8R8), "UNKNOWN FORMAT");
  EXPECT_STREQ(GetFormatName(D3DFMT_D24FS8), "UNKNOWN FORMAT");
}

TEST_F(RenderTarget, PowerOfTwoDevicesGetAdjustedSizes) {
  // Takes the place of the fixture's usual device before Init, since the size adjustment depends
  // on what the device can do: 1000 x 600 becomes 1024 x 512.
  CreateDevice(fernmoor::d3d9::WeakAdapter(), D3DFMT_D16);
  CRenderToTexture target;
  ASSERT_EQ(target.Init(m_Device, false, 1000, 600, D3DFMT_X8R8G8B8, nullptr), D3D_OK);
  EXPECT_EQ(target.GetWidth(), 1024u);
  EXPECT_EQ(target.GetHeight(), 512u);
  CRenderToTexture square;
  ASSERT_EQ(square.Init(m_Device, false, 512, 512, D3DFMT_X8R8G8B8, nullptr), D3D_OK);
  EXPECT_EQ(square.GetWidth(), 512u);
  EXPECT_NE(LogText().find(" RenderToTexture: Creating render target 1024 x 512 x D3DFMT_X8R8G8B8... real params 1024 x 512\n"),
            std::string::npos);
}

TEST_F(RenderTarget, DefaultsComeFromTheCurrentTarget) {
  CRenderToTexture target;
  // Zero sizes and D3DFMT_UNKNOWN ask for the values of the render target current on the device,
  // here 256 and D3DFMT_X8R8G8B8.
  ASSERT_EQ(target.Init(m_Device, false, 0, 0, D3DFMT_UNKNOWN, nullptr), D3D_OK);
  EXPECT_EQ(target.GetWidth(), 256u);
  EXPECT_EQ(target.GetFormat(), D3DFMT_X8R8G8B8);
  EXPECT_TRUE(target.IsValid());
}

TEST_F(RenderTarget, EqualTargetsShareOneDepthBuffer) {
  // The cache is static and may hold buffers from elsewhere; emptied first, its final size of 1
  // shows that b reused a's buffer.
  CRenderToTexture::EmptyDepthCache();
  CRenderToTexture a, b;
  ASSERT_EQ(a.Init(m_Device, true, 128, 128, D3DFMT_A8R8G8B8, nullptr), D3D_OK);
  ASSERT_EQ(b.Init(m_Device, true, 128, 128, D3DFMT_A8R8G8B8, nullptr), D3D_OK);
  EXPECT_EQ(a.GetDepthSurface(), b.GetDepthSurface());
  EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 1u);
  EXPECT_EQ(CountOccurrences(LogText(), "creating depth buffer 128 x 128 x D3DFMT_D24S8... found in cache\n"), 1u);
  EXPECT_TRUE(a.DepthHasStencil());
}

TEST_F(RenderTarget, AnExternalDepthBufferOfAnotherSizeIsNotTaken) {
  IDirect3DSurface9 *external = nullptr;
  ASSERT_EQ(m_Device->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &external, nullptr),
            D3D_OK);
  CRenderToTexture other;
  // A depth surface of the wrong size does not make Init fail: the target gets another depth
  // buffer and leaves the 64 x 64 one alone.
  ASSERT_EQ(other.Init(m_Device, true, 128, 128, D3DFMT_A8R8G8B8, external), D3D_OK);
  EXPECT_FALSE(other.HasExternalDepth());
  EXPECT_NE(other.GetDepthSurface(), external);
  CRenderToTexture same;
  ASSERT_EQ(same.Init(m_Device, true, 64, 64, D3DFMT_A8R8G8B8, external), D3D_OK);
  EXPECT_TRUE(same.HasExternalDepth());
  EXPECT_EQ(same.GetDepthSurface(), external);
  EXPECT_NE(LogText().find(" RenderToTexture: using external depth buffer  64 x 64 x D3DFMT_D24S8\n"), std::string::npos);
  external->Release();
}

TEST_F(RenderTarget, BeginAndEndRestoreTargetDepthAndViewport) {
  CRenderToTexture target;
  ASSERT_EQ(target.Init(m_Device, true, 64, 32, D3DFMT_A8R8G8B8, nullptr), D3D_OK);
  IDirect3DSurface9 *backBuffer = nullptr, *depth = nullptr;
  // The Get calls on the device add a reference to each surface, hence a Release for each one; a
  // leftover reference would keep it alive past the test.
  m_Device->GetRenderTarget(0, &backBuffer);
  m_Device->GetDepthStencilSurface(&depth);
  // Zeroed here so that the single clear counted below is the one from Begin(true).
  fernmoor::d3d9::ResetBackendStats(m_Device);
  ASSERT_EQ(target.Begin(true), D3D_OK);
  D3DVIEWPORT9 viewport{};
  m_Device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 64u);
  EXPECT_EQ(viewport.Height, 32u);
  IDirect3DSurface9 *current = nullptr;
  m_Device->GetRenderTarget(0, &current);
  IDirect3DSurface9 *level = nullptr;
  target.GetTexture()->GetSurfaceLevel(0, &level);
  EXPECT_EQ(current, level);
  current->Release();
  level->Release();
  EXPECT_EQ(Stats().clears, 1u);
  ASSERT_EQ(target.End(), D3D_OK);
  m_Device->GetRenderTarget(0, &current);
  EXPECT_EQ(current, backBuffer);
  current->Release();
  m_Device->GetDepthStencilSurface(&current);
  EXPECT_EQ(current, depth);
  current->Release();
  m_Device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 256u);
  backBuffer->Release();
  depth->Release();
}

TEST_F(RenderTarget, DeviceLossIsRecoveredByTheNextBegin) {
  CRenderToTexture target;
  ASSERT_EQ(target.Init(m_Device, true, 64, 64, D3DFMT_A8R8G8B8, nullptr), D3D_OK);
  ASSERT_TRUE(m_RD->ResetDevice(&m_Params));
  // ResetDevice drops the depth surface and empties the cache, since default-pool resources left
  // alive would block the reset. Begin then rebuilds with the size kept from Init, without a
  // second Init.
  EXPECT_EQ(target.GetDepthSurface(), nullptr);
  EXPECT_EQ(CRenderToTexture::GetDepthCacheSize(), 0u);
  ASSERT_EQ(target.Begin(false), D3D_OK);
  EXPECT_NE(target.GetDepthSurface(), nullptr);
  EXPECT_EQ(target.GetWidth(), 64u);
  EXPECT_EQ(target.End(), D3D_OK);
}

TEST_F(RenderTarget, ExternalDepthComesBackAsItsOwnAfterADeviceLoss) {
  IDirect3DSurface9 *external = nullptr;
  ASSERT_EQ(m_Device->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &external, nullptr),
            D3D_OK);
  CRenderToTexture target;
  ASSERT_EQ(target.Init(m_Device, true, 64, 64, D3DFMT_A8R8G8B8, external), D3D_OK);
  external->Release();  // the owner lets go of it before the reset, as owners must
  ASSERT_TRUE(m_RD->ResetDevice(&m_Params));
  ASSERT_EQ(target.Begin(true), D3D_OK);
  ASSERT_NE(target.GetDepthSurface(), nullptr);
  EXPECT_FALSE(target.HasExternalDepth());
  // The replacement has the size and format of the lost external surface, though it now belongs to
  // the target.
  D3DSURFACE_DESC desc{};
  target.GetDepthSurface()->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  target.End();
}

TEST_F(RenderTarget, BeginWithoutInitFails) {
  CRenderToTexture target;
  EXPECT_EQ(target.Begin(false), E_FAIL);
  EXPECT_NE(LogText().find("Error in src/Graphics/RenderToTexture, line 368\n"), std::string::npos);
  EXPECT_EQ(target.End(), E_FAIL);
}

TEST_F(RenderTarget, ManagedTextureComesBackAfterLoss) {
  auto *texture = new CManagedTexture(32, 16, D3DFMT_A8R8G8B8);
  TRefPtr<CManagedTexture> holder(texture);
  IDirect3DTexture9 *first = holder->GetTexture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(holder->GetTexture(), first);
  ASSERT_TRUE(m_RD->ResetDevice(&m_Params));
  // The new pointer is not compared with first, as the allocator may hand out the same address
  // again; the description shows that it is a render target of the original width.
  IDirect3DTexture9 *second = holder->GetTexture();
  ASSERT_NE(second, nullptr);
  D3DSURFACE_DESC desc{};
  second->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
}
