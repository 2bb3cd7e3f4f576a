// The wallpaper under an Xvfb the test starts: the player's window is a desktop window of the display at the
// bottom of the stacking order, and the frame it shows is read back from the X server, saved as PNG and
// compared with the kept reference in reference/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <d3d9backend.h>
#include <fernmoor_user.h>

#include "../Support/DesktopX11.h"
#include "../Support/XvfbDisplay.h"
#include "AppTestSupport.h"
#include "D3DApplication/OnScreenMessages.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/LogFile.h"
#include "PictureCompare.h"

using namespace app_testing;
using fernmoor::d3d9::testing::Picture;
using picture_testing::ChannelDifference;

namespace {

// The Xvfb screen is made this size and the window is expected to have it too, so the show must
// fill the display. The scene's rectangles, the probe points and the kept reference depend on
// these numbers and change with them.
const int WIDTH = 640;
const int HEIGHT = 480;

// A night scene of plain rectangles: sky, a pale moon, a dark hill and a lit window.
class NightApp : public TestApp {
public:
  NightApp() : TestApp("/w") {}
  // The base scene runs first and the rectangles go over it, as clears limited to one rectangle
  // each, which need no geometry or textures. Right and bottom edges are exclusive. The sky is no
  // rectangle: it is the clear colour the test sets.
  void RenderScene() override {
    TestApp::RenderScene();
    const D3DRECT moon{470, 60, 540, 130};
    const D3DRECT hill{0, 330, WIDTH, HEIGHT};
    const D3DRECT light{150, 280, 190, 310};
    m_pd3dDevice->Clear(1, &moon, D3DCLEAR_TARGET, 0xFFE8E4C8, 1.0f, 0);
    m_pd3dDevice->Clear(1, &hill, D3DCLEAR_TARGET, 0xFF1E4A26, 1.0f, 0);
    m_pd3dDevice->Clear(1, &light, D3DCLEAR_TARGET, 0xFFF2A93B, 1.0f, 0);
  }
  using CScreensaverApp::m_ClearColour;
};

Picture ToPicture(int width, int height, const std::vector<uint8_t> &rgb) {
  // Three bytes make one opaque pixel: 0B 1A 2E becomes 0xFF0B1A2E. The fixed alpha lets pixels be
  // compared with the scene's colour literals, and an incomplete triple at the end is dropped.
  Picture picture{static_cast<UINT>(width), static_cast<UINT>(height), {}};
  picture.pixels.reserve(static_cast<size_t>(width) * height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.pixels.push_back(0xFF000000u | (static_cast<D3DCOLOR>(rgb[i]) << 16) | (static_cast<D3DCOLOR>(rgb[i + 1]) << 8) |
                             rgb[i + 2]);
  return picture;
}

class WallpaperPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    char folder[4096] = {};
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    m_Folder = folder;
  }
  void TearDown() override {
    GetMainLog().Close();
    CRenderDevice::Instance()->SetDevice(nullptr);
    fernmoor::platform::ResetNotifyIcons();
    // The test's display object is already destroyed here, so later tests in this process must not
    // inherit its name.
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }

  AppEnvironment environment;
  std::string m_Folder;
};

}  // namespace

TEST_F(WallpaperPictureTest, TheShowIsADesktopWindowAtTheBottomAndShowsItsFrame) {
  // Declared first and so destroyed last, after the X11 connection and the application. The
  // environment variables must name this display before the application creates its window.
  XvfbDisplay display({WIDTH, HEIGHT, 24});
  FERNMOOR_REQUIRE_XVFB(display);
  fernmoor::test::DesktopX11 x11(display.Name());
  ASSERT_TRUE(x11.Connected());
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  fernmoor::platform::UseSystemMonitors();
  fernmoor::d3d9::UseSystemAdapters();
  fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
  {
    NightApp app;
    ASSERT_EQ(app.Create(nullptr), S_OK);
    ASSERT_TRUE(app.m_bDesktopChild);
    OnScreenMessages::Instance().Clear();
    app.m_ClearColour = 0xFF0B1A2E;
    ASSERT_EQ(app.RenderStep(), S_OK);
    ASSERT_EQ(app.PresentFrame(), S_OK);
    ASSERT_EQ(app.RenderStep(), S_OK);
    ASSERT_EQ(app.PresentFrame(), S_OK);

    const std::vector<unsigned long> desktops = x11.WindowsOfType("_NET_WM_WINDOW_TYPE_DESKTOP");
    ASSERT_EQ(desktops.size(), 1u);
    const unsigned long window = desktops.front();
    EXPECT_TRUE(x11.IsMapped(window));
    // In the EWMH convention a desktop number of 0xFFFFFFFF puts a window on all workspaces.
    EXPECT_EQ(x11.Workspace(window), 0xFFFFFFFFll);
    EXPECT_EQ(x11.StackingOrder().front(), window);

    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(x11.ReadPixels(window, width, height, rgb));
    ASSERT_EQ(width, WIDTH);
    ASSERT_EQ(height, HEIGHT);
    const Picture shown = ToPicture(width, height, rgb);
    // Each probe lies well inside its area: (505, 95) is the centre of the moon, 470 to 540 by 60
    // to 130, and (170, 295) that of the lit window.
    EXPECT_LE(ChannelDifference(shown.at(20, 20), 0xFF0B1A2E), 8);
    EXPECT_LE(ChannelDifference(shown.at(505, 95), 0xFFE8E4C8), 8);
    EXPECT_LE(ChannelDifference(shown.at(320, 400), 0xFF1E4A26), 8);
    EXPECT_LE(ChannelDifference(shown.at(170, 295), 0xFFF2A93B), 8);
    // Files written under relative names during the comparison land in the environment's folder;
    // afterwards the working directory goes back.
    ASSERT_EQ(chdir(environment.Dir().Path().c_str()), 0);
    picture_testing::ExpectLikeReference(shown, FERNMOOR_APP_REFERENCES, "wallpaper_desktop_window.png");
    ASSERT_EQ(chdir(m_Folder.c_str()), 0);

    app.StopWallpaperServices();
    app.FinalCleanup();
  }
  // The windows go while their display is still there.
  fernmoor::platform::ResetWindows();
  EXPECT_TRUE(x11.WindowsOfType("_NET_WM_WINDOW_TYPE_DESKTOP").empty());
}
