// What the player shows besides the scene, drawn by the OpenGL back end (llvmpipe, SDL's offscreen driver) in a
// 400 x 300 window: the loading screen part way and the F1 help over the empty scene, each compared with a
// kept reference picture in reference/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include <d3d9backend.h>

#include "AppTestSupport.h"
#include "PictureCompare.h"
#include "D3DApplication/OnScreenMessages.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/LogFile.h"

using namespace app_testing;
using fernmoor::d3d9::testing::Picture;
using picture_testing::ChannelDifference;

namespace {

const UINT WIDTH = 400;
const UINT HEIGHT = 300;

// What the display showed at the device's last Present: the desktop's size, the window at its top left.
Picture FrontPicture(IDirect3DDevice9 *device) {
  Picture window;
  D3DDISPLAYMODE mode{};
  IDirect3D9 *d3d = nullptr;
  if (SUCCEEDED(device->GetDirect3D(&d3d)) && d3d != nullptr) {
    d3d->GetAdapterDisplayMode(0, &mode);
    d3d->Release();
  }
  IDirect3DSurface9 *surface = nullptr;
  if (mode.Width < WIDTH || mode.Height < HEIGHT ||
      FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                 nullptr))) {
    ADD_FAILURE() << "no surface for the front buffer";
    return window;
  }
  Picture screen;
  if (FAILED(device->GetFrontBufferData(0, surface)) ||
      !fernmoor::d3d9::testing::ReadLocked(surface, mode.Width, mode.Height, &screen))
    ADD_FAILURE() << "the front buffer could not be read";
  surface->Release();
  if (screen.pixels.empty()) return window;
  window = Picture{WIDTH, HEIGHT, {}};
  for (UINT y = 0; y < HEIGHT; ++y)
    for (UINT x = 0; x < WIDTH; ++x) window.pixels.push_back(screen.at(x, y) | 0xFF000000u);
  return window;
}

// The product logo as the loading screen finds it in the working folder: a pale moon over a dark green hill on
// a transparent ground, 480 x 270.
void WriteLogo(const std::string &path) {
  Picture logo{480, 270, {}};
  for (UINT y = 0; y < logo.height; ++y) {
    for (UINT x = 0; x < logo.width; ++x) {
      const float dx = static_cast<float>(x) - 300.0f, dy = static_cast<float>(y) - 90.0f;
      const float hill = 270.0f - 120.0f * std::exp(-std::pow((static_cast<float>(x) - 200.0f) / 140.0f, 2.0f));
      D3DCOLOR pixel = 0x00000000;
      if (dx * dx + dy * dy < 55.0f * 55.0f) pixel = 0xFFE8E4C8;
      if (static_cast<float>(y) > hill) pixel = 0xFF1E4A26;
      logo.pixels.push_back(pixel);
    }
  }
  std::string error;
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(path, logo, &error)) << error;
}

// The application in a 400 x 300 window; its scene has ten loading steps, and four of them are drawn as the
// loading screen while the scene starts.
class PictureApp : public TestApp {
public:
  // Windowed from the start, so the window has the picture's size; the screensaver's start makes it full screen
  // again before the device, so that is undone there.
  PictureApp() {
    m_dwCreationWidth = WIDTH;
    m_dwCreationHeight = HEIGHT;
    m_bWindowed = 1;
  }
  HRESULT InitBeforeDevice() override {
    const HRESULT hr = TestApp::InitBeforeDevice();
    m_bWindowed = 1;
    return hr;
  }
  HRESULT InitScene() override {
    TestApp::InitScene();
    m_Loading.SetTotal(10);
    DrawLoadingScreen(4);
    loading = FrontPicture(m_pd3dDevice);
    return S_OK;
  }
  using CScreensaverApp::m_ClearColour;
  using CD3DApplication::m_dwCreationHeight;
  using CD3DApplication::m_dwCreationWidth;
  Picture loading;
};

class AppPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    fernmoor::d3d9::UseSystemAdapters();
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    char folder[4096] = {};
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    m_Folder = folder;
    WriteLogo(environment.Dir() / "logo.jpg");
    ASSERT_EQ(chdir(environment.Dir().Path().c_str()), 0);
  }
  void TearDown() override {
    GetMainLog().Close();
    CRenderDevice::Instance()->SetDevice(nullptr);
    ASSERT_EQ(chdir(m_Folder.c_str()), 0);
  }

  AppEnvironment environment;
  std::string m_Folder;
};

TEST_F(AppPictureTest, TheLoadingScreenShowsTheLogoTheCountTheHotKeysAndTheBar) {
  PictureApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  ASSERT_EQ(app.loading.width, WIDTH);
  // Black around the logo, the bar's filled part in red at 40 % and its track in blue after it (the bar is less
  // than a pixel high: the row it covers is the one below its top).
  const UINT barY = static_cast<UINT>(HEIGHT * 0.8316667f) + 1;
  EXPECT_LE(ChannelDifference(app.loading.at(5, 5), 0xFF000000), 4);
  EXPECT_LE(ChannelDifference(app.loading.at(static_cast<UINT>(WIDTH * 0.00125f * 350.0f), barY), 0xFFF21906), 8);
  EXPECT_LE(ChannelDifference(app.loading.at(static_cast<UINT>(WIDTH * 0.00125f * 450.0f), barY), 0xFF0B2A49), 8);
  picture_testing::ExpectLikeReference(app.loading, FERNMOOR_APP_REFERENCES, "loading_screen_40.png");
  app.FinalCleanup();
}

TEST_F(AppPictureTest, TheHotKeyHelpShowsItsLinesOverTheScene) {
  PictureApp app;
  ASSERT_EQ(app.Create(nullptr), S_OK);
  OnScreenMessages::Instance().Clear();
  // The show's night sky and its pale text colour (the show's tuning file sets them).
  app.m_ClearColour = 0xFF0B1A2E;
  app.m_Tuning.Use("LogoColorR").value = 214.0f;
  app.m_Tuning.Use("LogoColorG").value = 224.0f;
  app.m_Tuning.Use("LogoColorB").value = 190.0f;
  GetGlobalTimer()->SetTime(10.0f);
  app.ToggleHotKeyHelp();
  // Every line has faded in by two seconds.
  GetGlobalTimer()->SetTime(12.0f);
  ASSERT_EQ(app.RenderStep(), S_OK);
  ASSERT_EQ(app.PresentFrame(), S_OK);
  EXPECT_EQ(app.GetMessageAlpha(), 255);
  picture_testing::ExpectLikeReference(FrontPicture(app.m_pd3dDevice), FERNMOOR_APP_REFERENCES, "hot_key_help.png");
  OnScreenMessages::Instance().Clear();
  app.FinalCleanup();
}

}  // namespace
