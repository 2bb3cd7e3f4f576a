// The device's hardware cursor made from the window class's cursor: its picture against a kept reference, and
// the display's cursor under an X server of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <d3d9.h>
#include <d3d9backend.h>

#include "../platform_d3d9_gl/screenshot.h"
#include "D3DApplication/DeviceCursor.h"
#include "DeviceStateAccess.h"
#include "Support/XvfbDisplay.h"
#include "fernmoor_user.h"
#include "windows.h"

using fernmoor::d3d9::testing::Picture;

namespace {

// A window class needs a procedure, and this one leaves every message to the default handling.
LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The pointers are null until MakeDevice fills them, so TearDown also works after a set-up that
// failed halfway. A test that releases them early must set them back to null.
class DeviceCursorTest : public ::testing::Test {
protected:
  // Makes no window or device yet: a test may first have to choose the display, so each test calls
  // MakeDevice itself.
  void SetUp() override {
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
  }
  void TearDown() override {
    // The device goes first, then the Direct3D object that made it, and only then the window the
    // device was created on.
    if (m_Device) m_Device->Release();
    if (m_D3D) m_D3D->Release();
    fernmoor::platform::ResetWindows();
    fernmoor::d3d9::UseSystemAdapters();
  }
  // A windowed device on a pop-up of the player's class (whose cursor is the arrow).
  void MakeDevice() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Plain;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Direct3D Window";
    ASSERT_NE(RegisterClassA(&wc), 0);
    m_Window = CreateWindowExA(0, "Direct3D Window", "Fernmoor", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(m_Window, nullptr);
    m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_D3D, nullptr);
    // The zeroed width and height make the back buffer take the window's client size, and
    // D3DFMT_UNKNOWN takes the desktop's format. Both are allowed because the device is windowed.
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_UNKNOWN;
    ASSERT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_Device),
              D3D_OK);
  }
  HWND m_Window = nullptr;
  IDirect3D9 *m_D3D = nullptr;
  IDirect3DDevice9 *m_Device = nullptr;
};

// Gives the largest difference among the four 8-bit channels, alpha included, not their sum. For
// 0xFF102030 and 0xFF142028 the channels differ by 0, 4, 0 and 8, so the result is 8. The casts to
// int keep the subtraction from wrapping round when b's channel is the larger.
int Difference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

TEST_F(DeviceCursorTest, TheClassCursorBecomesTheDevicesPictureWithItsHotSpot) {
  MakeDevice();
  // An ASSERT that fails inside MakeDevice returns only from MakeDevice, so the test has to stop
  // itself here.
  ASSERT_FALSE(HasFatalFailure());
  // Takes the handle from the window class and not straight from LoadCursorA, so the test covers
  // the path from the class's cursor to the device.
  const HCURSOR arrow = reinterpret_cast<HCURSOR>(GetClassLongPtrA(m_Window, GCLP_HCURSOR));
  ASSERT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
  ASSERT_EQ(SetDeviceCursor(m_Device, arrow), S_OK);
  const fernmoor::d3d9::DeviceCursor cursor = fernmoor::d3d9::GetDeviceCursor(m_Device);
  ASSERT_EQ(cursor.width, 32u);
  ASSERT_EQ(cursor.height, 32u) << "a monochrome cursor's mask is twice its height";
  EXPECT_EQ(cursor.hotSpotX, 0u);
  EXPECT_EQ(cursor.hotSpotY, 0u);
  // The arrow's tip is at the top left: its outline black, its inside white, the rest transparent.
  EXPECT_EQ(cursor.pixels[0], 0xFF000000u);
  // Pixels are stored row by row, 32 to a row: this is row 5, column 2, at index 162. The check
  // below reads the last pixel, at index 1023.
  EXPECT_EQ(cursor.pixels[5 * 32 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(cursor.pixels[31 * 32 + 31], 0x00000000u);

  Picture picture{cursor.width, cursor.height, cursor.pixels};
  std::string error;
  // Written to the working directory before any comparison, so the picture is there to look at
  // when the comparison fails.
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng("arrow_cursor.png", picture, &error)) << error;
  const std::string reference = std::string(FERNMOOR_FRAME_REFERENCES) + "/arrow_cursor.png";
  // With the variable set, the new picture becomes the reference and is then read back and
  // compared with itself, so such a run updates the file and doesn't test the picture.
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr)
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, picture, &error)) << error;
  Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  // The sizes must match before the loop, which uses one index for both pictures.
  ASSERT_EQ(kept.width, picture.width);
  ASSERT_EQ(kept.height, picture.height);
  size_t off = 0;
  for (size_t i = 0; i < kept.pixels.size(); ++i)
    if (Difference(kept.pixels[i], picture.pixels[i]) > 8) ++off;
  EXPECT_EQ(off, 0u) << "pixels off the reference by more than 8 (alpha included)";
}

TEST_F(DeviceCursorTest, WhatIsNotACursorFailsAndLeavesTheDevicesCursor) {
  MakeDevice();
  ASSERT_FALSE(HasFatalFailure());
  // Tries an empty handle and a handle that is an icon, not a cursor.
  for (HCURSOR notOne : {static_cast<HCURSOR>(nullptr), reinterpret_cast<HCURSOR>(LoadIconA(nullptr, IDI_APPLICATION))})
    EXPECT_EQ(SetDeviceCursor(m_Device, notOne), E_FAIL);
  EXPECT_EQ(SetDeviceCursor(nullptr, LoadCursorA(nullptr, IDC_ARROW)), E_FAIL);
  // No cursor was ever set on this device, so the picture is still empty after all three refused
  // calls.
  EXPECT_TRUE(fernmoor::d3d9::GetDeviceCursor(m_Device).pixels.empty());
}

TEST_F(DeviceCursorTest, ShownOnARealDisplayItIsTheDisplaysCursorUntilHidden) {
  XvfbDisplay display({640, 480, 24});
  FERNMOOR_REQUIRE_XVFB(display);
  // Both variables must be set before MakeDevice, which creates the window on the display they
  // name.
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  MakeDevice();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(SetDeviceCursor(m_Device, LoadCursorA(nullptr, IDC_ARROW)), S_OK);
  // Setting the picture does not show it: that takes ShowCursor.
  EXPECT_FALSE(fernmoor::d3d9::GetDeviceCursor(m_Device).onDisplay) << "not shown yet";
  m_Device->ShowCursor(TRUE);
  EXPECT_TRUE(fernmoor::d3d9::GetDeviceCursor(m_Device).onDisplay);
  m_Device->ShowCursor(FALSE);
  EXPECT_FALSE(fernmoor::d3d9::GetDeviceCursor(m_Device).onDisplay);
  m_Device->ShowCursor(TRUE);
  // SDL lets go of the display before the server ends.
  m_Device->Release();
  // Null keeps TearDown from releasing the device a second time. The test cleans up by itself
  // because display is a local, destroyed at the end of this body and so before TearDown runs.
  m_Device = nullptr;
  m_D3D->Release();
  m_D3D = nullptr;
  fernmoor::platform::ResetWindows();
  // Later tests in the same process must not look for a server that has ended.
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
}

}  // namespace
