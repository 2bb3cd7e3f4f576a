// Device creation walks its fall-backs in order when the driver refuses, each step with its log line.
#include <gtest/gtest.h>

#include <algorithm>

#include "FrameTestSupport.h"

using namespace frame_testing;

namespace {

// One walk: the starting mode, the driver's answers and what must come of them. The entries of
// failures are used up one per creation attempt, and attempts beyond the list get the real answer
// of the wrapped Direct3D object. The count in attempts includes the one that succeeds, so one
// failure followed by a success is 2.
struct FallbackCase {
  const char *name;
  bool fullScreen;
  bool multiHead;
  std::vector<HRESULT> failures;
  std::vector<std::string> lines;  // the log lines of the walk, in order
  HRESULT result;
  UINT attempts;
};

// Serves both the parameterised walks and the plain TEST_F cases. GetParam is valid only in the
// TEST_P body, so SetUp and TearDown must not call it.
class DeviceCreationTest : public ::testing::TestWithParam<FallbackCase> {
protected:
  void SetUp() override {
    fernmoor::d3d9::AdapterDesc first = fernmoor::d3d9::StandardAdapter();
    fernmoor::d3d9::AdapterDesc second = fernmoor::d3d9::StandardAdapter();
    second.deviceName = "\\\\.\\DISPLAY2";
    second.desktopMode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    // The second monitor stands directly to the right of the first: its left edge is at 1024 and
    // 1024 + 1280 gives the right edge 2304, which matches its desktop mode.
    second.monitorRect = {1024, 0, 2304, 1024};
    // Makes the second adapter a member of the first one's group, at index 1. A multi-head device
    // spans the adapters of one group, so the multi-head cases depend on these two fields.
    second.masterAdapter = 0;
    second.indexInGroup = 1;
    fernmoor::d3d9::SetAdapterTable({first, second});
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::Null);
    // Turns the fatal end of the process into an exception, which a test can expect and survive.
    CD3DApplication::SetFatalExit(ThrowProcessEnded);
  }
  // The frame is a local of the test body and is already destroyed here. The render device
  // singleton, the exit handler and the adapter table outlast the test, so they are put back for
  // the next one.
  void TearDown() override {
    CRenderDevice::Instance()->SetDevice(nullptr);
    CD3DApplication::SetFatalExit(nullptr);
    fernmoor::d3d9::UseSystemAdapters();
  }
};

TEST_P(DeviceCreationTest, WalksTheFallbacksWithTheirLogLines) {
  const FallbackCase &c = GetParam();
  TestFrame frame;
  // Wraps a real Direct3D object so that chosen attempts can be refused. The frame gets the
  // pointer, and the test keeps it only to read the recorded attempts and does not release it.
  auto *d3d = new ScriptedDirect3D(Direct3DCreate9(D3D_SDK_VERSION));
  d3d->failures.assign(c.failures.begin(), c.failures.end());
  frame.m_pD3D = d3d;
  ASSERT_EQ(frame.BuildDeviceList(), S_OK);
  // The mode is set by hand after the device list is built, so the case alone decides where the
  // walk starts.
  frame.m_bWindowed = c.fullScreen ? 0 : 1;
  frame.m_rcWindowClient = RECT{0, 0, 400, 300};
  frame.m_d3dCaps.NumberOfAdaptersInGroup = c.multiHead ? 2 : 1;
  frame.m_bMultiHead = c.multiHead ? 1 : 0;
  // Taken right before InitDevice, so that the lines checked below belong to the walk and not to
  // the set-up.
  const LogMark mark;
  const HRESULT hr = frame.InitDevice();
  EXPECT_EQ(hr, c.result);
  EXPECT_EQ(d3d->attempts.size(), c.attempts);
  const std::vector<std::string> lines = mark.Lines();
  // The walk's lines appear in order.
  size_t from = 0;
  // Other log lines may stand between the expected ones, but the order must hold. Each search
  // starts just past the last match: a line found at index 4 makes the next search begin at 5. So
  // an expected line that is listed twice, as in the case where everything is refused, has to be
  // logged twice.
  for (const std::string &expected : c.lines) {
    auto found = std::find(lines.begin() + static_cast<long>(from), lines.end(), expected);
    // Has to be an ASSERT: without a match, found is the end iterator and the next start would lie
    // past the end of lines.
    ASSERT_NE(found, lines.end()) << "missing, or out of order: \"" << expected << "\"\n" << mark.Text();
    from = static_cast<size_t>(found - lines.begin()) + 1;
  }
  if (SUCCEEDED(c.result)) {
    EXPECT_NE(frame.m_pd3dDevice, nullptr);
    EXPECT_TRUE(frame.m_bActive);
  } else {
    EXPECT_EQ(frame.m_pd3dDevice, nullptr);
  }
}

const HRESULT NA = D3DERR_NOTAVAILABLE;

// Full screen falls back to windowed and then to 640x480x16, while a windowed start has only the
// small mode left. A refusal that leaves another step logs "ERROR: Failed to create", and the one
// that ends the walk logs "Can't CreateDevice" and is the result. With NA, NA and out of video
// memory the third error is returned after 3 attempts. A lost device ends the walk at the first
// attempt. A refused multi-head device goes through its windowed form before multi-head is given
// up. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Walks, DeviceCreationTest,
    ::testing::Values(
        FallbackCase{"WindowedFirstTry", false, false, {}, {"Using device: HAL (hw vp): Fernmoor Display Adapter"}, S_OK, 1},
        FallbackCase{"FullScreenRefusedThenWindowed",
                     true,
                     false,
                     {NA},
                     {"ERROR: Failed to create device D3DERR_NOTAVAILABLE",
                      "       Trying to create device in windowed mode", "Using device: HAL (hw vp): Fernmoor Display Adapter"},
                     S_OK,
                     2},
        FallbackCase{"EverythingRefusedEndsWithTheLastError",
                     true,
                     false,
                     {NA, NA, D3DERR_OUTOFVIDEOMEMORY},
                     {"ERROR: Failed to create device D3DERR_NOTAVAILABLE",
                      "       Trying to create device in windowed mode",
                      "ERROR: Failed to create device D3DERR_NOTAVAILABLE",
                      "       Trying to create device in 640x480x16 mode",
                      "Can't CreateDevice: D3DERR_OUTOFVIDEOMEMORY!"},
                     D3DERR_OUTOFVIDEOMEMORY,
                     3},
        FallbackCase{"WindowedRefusedThenSmallMode",
                     false,
                     false,
                     {NA},
                     // A 16-bit back buffer in a window on a 32-bit desktop is refused too.
                     {"ERROR: Failed to create device D3DERR_NOTAVAILABLE",
                      "       Trying to create device in 640x480x16 mode", "Can't CreateDevice: D3DERR_NOTAVAILABLE!"},
                     D3DERR_NOTAVAILABLE,
                     2},
        FallbackCase{"LostDeviceEndsTheWalk",
                     true,
                     false,
                     {D3DERR_DEVICELOST},
                     {"Can't CreateDevice: D3DERR_DEVICELOST!"},
                     D3DERR_DEVICELOST,
                     1},
        FallbackCase{"MultiHeadRefusedGivesSwapChains",
                     true,
                     true,
                     {NA},
                     {"ERROR: Failed to create multihead device D3DERR_NOTAVAILABLE"},
                     S_OK,
                     2},
        FallbackCase{"MultiHeadAndItsWindowedFormRefused",
                     true,
                     true,
                     {NA, NA},
                     {"ERROR: Failed to create multihead device D3DERR_NOTAVAILABLE",
                      "ERROR: Failed to create device in multi head mode: D3DERR_NOTAVAILABLE",
                      "       Trying to create device when multi head mode is disabled"},
                     S_OK,
                     3}),
    [](const ::testing::TestParamInfo<FallbackCase> &info) { return std::string(info.param.name); });

TEST_F(DeviceCreationTest, RefusedMultiHeadCopiesToAnAdditionalSwapChainOfTheOtherMonitor) {
  TestFrame frame;
  auto *d3d = new ScriptedDirect3D(Direct3DCreate9(D3D_SDK_VERSION));
  // Refuses only the group device, so the second attempt succeeds and the fall-back to swap chains
  // can be examined.
  d3d->failures = {D3DERR_NOTAVAILABLE};
  frame.m_pD3D = d3d;
  ASSERT_EQ(frame.BuildDeviceList(), S_OK);
  frame.m_bWindowed = 0;
  frame.m_rcWindowClient = RECT{0, 0, 400, 300};
  frame.m_d3dCaps.NumberOfAdaptersInGroup = 2;
  frame.m_bMultiHead = 1;
  ASSERT_EQ(frame.InitDevice(), S_OK);
  // An ASSERT, since the checks below index both attempts.
  ASSERT_EQ(d3d->attempts.size(), 2u);
  EXPECT_TRUE(d3d->attempts[0].behavior & D3DCREATE_ADAPTERGROUP_DEVICE);
  EXPECT_FALSE(d3d->attempts[1].behavior & D3DCREATE_ADAPTERGROUP_DEVICE);
  // The second attempt is windowed although the frame asked for full screen. Additional swap
  // chains can't be made on a full-screen device.
  EXPECT_TRUE(d3d->attempts[1].windowed);
  EXPECT_EQ(d3d->attempts[1].interval, D3DPRESENT_INTERVAL_ONE);
  EXPECT_EQ(frame.m_AdditionalSwapChainCount, 1);
  ASSERT_NE(frame.m_AdditionalSwapChains[0], nullptr);
  D3DPRESENT_PARAMETERS chain{};
  frame.m_AdditionalSwapChains[0]->GetPresentParameters(&chain);
  // The chain takes the size of the second monitor's desktop, 1280x1024, and not that of the
  // 400x300 client area.
  EXPECT_EQ(chain.BackBufferWidth, 1280u);
  EXPECT_EQ(chain.BackBufferHeight, 1024u);
}

TEST_F(DeviceCreationTest, OutOfVideoMemoryAtStartShowsItsMessageAndEndsWithoutACrash) {
  TestFrame frame;
  auto *d3d = new ScriptedDirect3D(Direct3DCreate9(D3D_SDK_VERSION));
  // Two refusals, so that a retry after the first one runs out of memory as well.
  d3d->failures = {D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY};
  frame.m_pD3D = d3d;
  const LogMark mark;
  ::testing::internal::CaptureStderr();
  // EXPECT_THROW catches the exception here, so the captured standard error is always collected
  // afterwards and the frame can still be inspected.
  EXPECT_THROW(frame.Create(nullptr), ProcessEnded);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(frame.m_pd3dDevice, nullptr);
  EXPECT_NE(mark.Text().find("Can't CreateDevice: D3DERR_OUTOFVIDEOMEMORY!"), std::string::npos) << mark.Text();
  // Where no display shows the box, its text goes to standard error.
  EXPECT_NE(shown.find("Not enough video memory for selected mode.\n\nThis screensaver will now exit."),
            std::string::npos)
      << shown;
}

}  // namespace
