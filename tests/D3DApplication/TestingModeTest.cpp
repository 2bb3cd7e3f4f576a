// The testing mode on the OpenGL back end (llvmpipe, SDL's offscreen driver): its frame counts, its
// scene time and the screenshots it writes, compared with a kept reference picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>

#include <d3dx9tex.h>

#include "../Support/ReadBack.h"
#include "../Support/TempDir.h"
#include "Engine/Utils/GlobalTimer.h"
#include "FrameTestSupport.h"
#include "PictureCompare.h"

using namespace frame_testing;
using fernmoor::d3d9::testing::Picture;
using picture_testing::ChannelDifference;

namespace {

class ShotFrame : public TestFrame {
public:
  ShotFrame(const std::string &commandLine, std::string product) : TestFrame(commandLine), m_Product(std::move(product)) {}
  std::string GetProductName() override { return m_Product; }
  HRESULT Render() override {
    TestFrame::Render();
    // A half-transparent amber panel over the top-left quarter shows the blend of the fade's quad.
    const float amber[4] = {1.0f, 0.75f, 0.25f, 0.5f};
    DrawFadeQuad(m_pd3dDevice, 200, 150, amber);
    return S_OK;
  }

private:
  std::string m_Product;
};

// The JPEG as D3DCOLOR values, read through D3DX onto a surface of a null-back-end device.
Picture ReadJpeg(const std::string &path) {
  Picture picture;
  const std::string bytes = ReadWholeFile(path);
  D3DXIMAGE_INFO info{};
  if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info))) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 16;
  pp.BackBufferHeight = 16;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  IDirect3DDevice9 *device = nullptr;
  d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
  IDirect3DSurface9 *surface = nullptr;
  device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr);
  if (SUCCEEDED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(), static_cast<UINT>(bytes.size()),
                                                nullptr, D3DX_FILTER_NONE, 0, nullptr)))
    fernmoor::d3d9::testing::ReadLocked(surface, info.Width, info.Height, &picture);
  surface->Release();
  device->Release();
  d3d->Release();
  return picture;
}

TEST(TestingModeRun, RendersItsFramesAtFixedSceneTimesAndWritesNumberedShots) {
  SetTimerMode(TIMER_MODE_TEST);
  GetGlobalTimer()->SetTime(0.0f);
  fernmoor::d3d9::UseSystemAdapters();
  fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
  CD3DApplication::SetFatalExit(ThrowProcessEnded);
  TempDir dir;
  const std::string product = dir / "Shot";
  const LogMark mark;
  int renders = 0;
  D3DCOLOR clear = 0;
  {
    ShotFrame frame("fernmoor /TESTINGMODE=2,1,3", product);
    ASSERT_EQ(frame.Create(nullptr), S_OK);
    clear = frame.clearColour;
    EXPECT_EQ(frame.Run(), 0);
    renders = frame.renders;
    EXPECT_EQ(frame.m_pd3dDevice, nullptr);  // cleaned up at the end of the run
  }
  CD3DApplication::SetFatalExit(nullptr);
  // 1 s before the first shot, 3 s to the second, 25 frames a scene second.
  EXPECT_EQ(renders, 25 + 75);
  EXPECT_NEAR(GetGlobalTimer()->GetTime(), 100 * 0.04, 1e-6);
  ASSERT_TRUE(std::filesystem::exists(product + "01.jpg")) << mark.Text().substr(mark.Text().find("ERROR") == std::string::npos ? 0 : mark.Text().find("ERROR"), 400);
  ASSERT_TRUE(std::filesystem::exists(product + "02.jpg"));
  EXPECT_FALSE(std::filesystem::exists(product + "03.jpg"));

  const Picture shot = ReadJpeg(product + "01.jpg");
  ASSERT_GE(shot.width, 400u);
  ASSERT_GE(shot.height, 300u);
  // The window's 400 x 300 picture at the top-left: the panel blended half over the clear colour.
  EXPECT_LE(ChannelDifference(shot.at(300, 250), clear), 6);
  EXPECT_LE(ChannelDifference(shot.at(100, 75), D3DCOLOR_XRGB(143, 126, 77)), 8);

  // The picture a person looks at, against the kept reference.
  Picture window{400, 300, {}};
  for (UINT y = 0; y < 300; ++y)
    for (UINT x = 0; x < 400; ++x) window.pixels.push_back(shot.at(x, y) | 0xFF000000u);
  picture_testing::ExpectLikeReference(window, FERNMOOR_FRAME_REFERENCES, "testing_mode_shot01.png");
}

}  // namespace
