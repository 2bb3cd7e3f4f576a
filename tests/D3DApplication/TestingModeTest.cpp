// The testing mode on the OpenGL back end (llvmpipe, SDL's offscreen driver): its frame counts, its
// scene time and the screenshots it writes, compared with a kept reference picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>

#include <d3dx9tex.h>

#include "../Support/ReadBack.h"
#include "../Support/TempDir.h"
#include "../platform_d3d9_gl/screenshot.h"
#include "Engine/Utils/GlobalTimer.h"
#include "FrameTestSupport.h"

using namespace frame_testing;
using fernmoor::d3d9::testing::Picture;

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

int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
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
  std::string error;
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng("testing_mode_shot01.png", window, &error)) << error;
  const std::string reference = std::string(FERNMOOR_FRAME_REFERENCES) + "/testing_mode_shot01.png";
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, window, &error)) << error;
  }
  Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  ASSERT_EQ(kept.width, window.width);
  ASSERT_EQ(kept.height, window.height);
  size_t off = 0;
  for (size_t i = 0; i < kept.pixels.size(); ++i) {
    if (ChannelDifference(kept.pixels[i], window.pixels[i]) > 8) ++off;
  }
  EXPECT_LE(off, kept.pixels.size() / 100) << "pixels off the reference by more than 8";
}

}  // namespace
