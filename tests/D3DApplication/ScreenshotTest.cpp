// Screenshots into the user's pictures folder (a folder of the test's own): the numbering, a gap filled first, the
// last number kept rather than overwritten, and a failed screenshot that is logged while the show goes on.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "D3DApplication/Screenshot.h"
#include "D3DApplication/ShellServices.h"

#include "../Support/LogMark.h"
#include "../Support/TempDir.h"
#include "../platform_d3d9/DeviceFixture.h"

namespace {

using fernmoor::d3d9::testing::DeviceTest;

// The Windows-shaped path with "/" for its separators, as the test's own paths have them.
std::string Slashes(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

// Binary mode keeps the bytes as they are on disk, which the JPEG check needs. A file that cannot
// be opened reads as an empty string, so the callers' size and content checks fail instead of this
// function.
std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Screenshots : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The variable belongs to the whole process and replaces a value already set, so the numbering
    // starts in this test's folder and not among the user's own pictures.
    setenv("XDG_PICTURES_DIR", m_Pictures.Path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_PICTURES_DIR");
    DeviceTest::TearDown();
  }
  // Full path of screenshot n. %02i is a least width, not a fixed one: 1 gives "01", 99 gives "99"
  // and 999 keeps its three digits.
  std::string Shot(int n) const {
    char name[64];
    std::snprintf(name, sizeof name, "Fernmoor 3D Screensaver Screenshot %02i.jpg", n);
    return m_Pictures / name;
  }
  TempDir m_Pictures;
};

TEST_F(Screenshots, NamesAreNumberedFrom01AndAGapIsFilledFirst) {
  EXPECT_EQ(Slashes(Screenshot::NextFreePath("Fernmoor 3D Screensaver")), Shot(1));
  m_Pictures.Write("Fernmoor 3D Screensaver Screenshot 01.jpg", "1");
  m_Pictures.Write("Fernmoor 3D Screensaver Screenshot 03.jpg", "3");
  EXPECT_EQ(Slashes(Screenshot::NextFreePath("Fernmoor 3D Screensaver")), Shot(2));
  // Shot gives a full path but Write takes a name inside the folder, so the folder and the one
  // separator after it are cut off. The loop closes the gap at 02 and writes 01 and 03 again,
  // leaving 100 as the next free number.
  for (int n = 1; n <= 99; ++n) m_Pictures.Write(Shot(n).substr(m_Pictures.Path().size() + 1), "x");
  EXPECT_EQ(Slashes(Screenshot::NextFreePath("Fernmoor 3D Screensaver")),
            m_Pictures / "Fernmoor 3D Screensaver Screenshot 100.jpg");
}

TEST_F(Screenshots, TheFrontBufferGoesIntoTheNextFreeJpeg) {
  // Clear only fills the back buffer; Present has to bring it to the front before a screenshot can
  // take it.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(20, 40, 60), 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(ShellServices::TakeScreenshot(0, 0, device, "Fernmoor 3D Screensaver"));
  EXPECT_TRUE(ShellServices::TakeScreenshot(0, 0, device, "Fernmoor 3D Screensaver"));
  // Nothing is presented between the two calls, so the second gets number 2 only because the first
  // file already exists.
  for (int n : {1, 2}) {
    const std::string jpeg = Read(Shot(n));
    ASSERT_GT(jpeg.size(), 4u) << n;
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF") << n;
  }
}

TEST_F(Screenshots, WithEveryNumberTakenNothingIsOverwrittenAndTheShowGoesOn) {
  // 999 is the last number used: the search must stop there and not go on to 1000, which the last
  // check confirms.
  for (int n = 1; n <= 999; ++n) m_Pictures.Write(Shot(n).substr(m_Pictures.Path().size() + 1), "kept");
  EXPECT_EQ(Screenshot::NextFreePath("Fernmoor 3D Screensaver"), "");
  LogMark mark;
  EXPECT_FALSE(ShellServices::TakeScreenshot(0, 0, device, "Fernmoor 3D Screensaver"));
  EXPECT_TRUE(mark.Has("ERROR: Function \"Screenshot\": All 999 screenshot file names are taken.")) << mark.Text();
  EXPECT_EQ(Read(Shot(999)), "kept");
  EXPECT_FALSE(std::filesystem::exists(m_Pictures / "Fernmoor 3D Screensaver Screenshot 1000.jpg"));
}

TEST_F(Screenshots, AFailedScreenshotIsLoggedAndReturns) {
  LogMark mark;
  EXPECT_FALSE(ShellServices::TakeScreenshot(0, 0, nullptr, "Fernmoor 3D Screensaver"));
  EXPECT_TRUE(mark.Has("ERROR: Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.")) << mark.Text();
  // Another adapter's swap chain that does not exist.
  EXPECT_FALSE(ShellServices::TakeScreenshot(1, 1, device, "Fernmoor 3D Screensaver"));
  EXPECT_TRUE(mark.Has("ERROR: Function \"Screenshot\": ")) << mark.Text();
}

}  // namespace
