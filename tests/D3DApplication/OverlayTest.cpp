// The overlay wallpaper without a display: the YUV packing of frames, the DirectDraw set-up and its failures,
// the overlay's drawing over a DirectDraw of the test's own, and what the desktop holder changes and puts back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "../Support/LogMark.h"
#include "../Support/ParamName.h"
#include "../Support/TempDir.h"
#include "D3DApplication/DesktopWallpaper.h"
#include "D3DApplication/OverlayRenderer.h"
#include "D3DApplication/YuvPacking.h"

namespace {

// ---- Packing ---------------------------------------------------------------------------------------------------

struct PairCase {
  const char *name;
  // In the order of the bytes in memory for a 32-bit pixel: blue, green, red. The test adds the
  // fourth byte as 0.
  uint8_t b0, g0, r0, b1, g1, r1;
  YuvPair expected;
};

class YuvPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(YuvPairTest, TwoPixelsGiveTheirYuvBytes) {
  const PairCase &c = GetParam();
  const uint8_t p0[4] = {c.b0, c.g0, c.r0, 0};
  const uint8_t p1[4] = {c.b1, c.g1, c.r1, 0};
  const YuvPair got = ConvertPixelPair(p0, p1);
  EXPECT_EQ(got.u, c.expected.u);
  EXPECT_EQ(got.y0, c.expected.y0);
  EXPECT_EQ(got.v, c.expected.v);
  EXPECT_EQ(got.y1, c.expected.y1);
}

// The expected bytes are U, first Y, V, second Y. Greys keep U and V at 128 or 129, and Y runs
// from 16 for black to 233 for white, not from 0 to 255.
INSTANTIATE_TEST_SUITE_P(
    Colours, YuvPairTest,
    ::testing::Values(PairCase{"White", 255, 255, 255, 255, 255, 255, {129, 233, 129, 233}},
                      PairCase{"Black", 0, 0, 0, 0, 0, 0, {128, 16, 128, 16}},
                      PairCase{"Red", 0, 0, 255, 0, 0, 255, {91, 79, 239, 79}},
                      PairCase{"Green", 0, 255, 0, 0, 255, 0, {55, 145, 35, 145}},
                      PairCase{"Blue", 255, 0, 0, 255, 0, 0, {239, 41, 111, 41}},
                      // Each pixel keeps its own brightness; the pair shares its colour.
                      PairCase{"BlackThenWhite", 0, 0, 0, 255, 255, 255, {128, 16, 128, 233}}),
    [](const ::testing::TestParamInfo<PairCase> &info) { return ParamName(info.param.name); });

TEST(YuvPacking, ARampRisesInBrightnessAndStaysGrey) {
  // A grey ramp of 16 pixels: Y grows with the grey, U and V stay at the middle.
  std::vector<uint8_t> row(16 * 4);
  // The step of 17 makes the sixteen greys run exactly from 0 to 15 * 17 = 255, so both ends of
  // the range are covered.
  for (int x = 0; x < 16; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = static_cast<uint8_t>(x * 17);
  std::vector<uint8_t> out(16 * 2);
  // The pitches are in bytes: 4 for each source pixel, but 2 for each packed one, since two pixels
  // share a four-byte word. The false says that the input is still RGB.
  PackYuvRows(row.data(), 16 * 4, out.data(), 16 * 2, 16, 1, false, PackedYuvOrder::Uyvy);
  // Below any byte, so the first pair passes the comparison whatever its brightness.
  int lastY = -1;
  for (int pair = 0; pair < 8; ++pair) {
    const uint8_t *word = &out[pair * 4];
    // The tolerance of 1 is needed because white comes out as 129.
    EXPECT_NEAR(word[0], 128, 1) << pair;
    EXPECT_NEAR(word[2], 128, 1) << pair;
    EXPECT_GE(word[1], lastY) << pair;
    EXPECT_GE(word[3], word[1]) << pair;
    lastY = word[3];
  }
  EXPECT_EQ(out[1], 16);   // black
  // Byte 31 is the second Y of the eighth pair, which belongs to the last pixel.
  EXPECT_EQ(out[31], 233);  // white
}

// Red has U 91, Y 79 and V 239, three different values, so a swapped byte shows. UYVY stores U Y V
// Y, and YUY2 stores Y U Y V.
TEST(YuvPacking, EachFourCCGetsItsOwnByteOrder) {
  const uint8_t red[8] = {0, 0, 255, 0, 0, 0, 255, 0};
  uint8_t uyvy[4] = {}, yuy2[4] = {};
  PackYuvRows(red, 8, uyvy, 4, 2, 1, false, PackedYuvOrder::Uyvy);
  PackYuvRows(red, 8, yuy2, 4, 2, 1, false, PackedYuvOrder::Yuy2);
  EXPECT_EQ(std::vector<uint8_t>(uyvy, uyvy + 4), (std::vector<uint8_t>{91, 79, 239, 79}));
  EXPECT_EQ(std::vector<uint8_t>(yuy2, yuy2 + 4), (std::vector<uint8_t>{79, 91, 79, 239}));
}

TEST(YuvPacking, RowsAreReadAndWrittenOneLockedPitchApart) {
  // Two rows of two pixels, each source row padded to 16 bytes and each destination row to 12.
  std::vector<uint8_t> source(32, 0xEE);
  // Filler surrounds the pixels on both sides. If the source pitch were ignored, the second row
  // would be read at byte 8, which is 0xEE filler, instead of at byte 16.
  const uint8_t white[8] = {255, 255, 255, 0, 255, 255, 255, 0};
  const uint8_t black[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(&source[0], white, 8);
  std::memcpy(&source[16], black, 8);
  std::vector<uint8_t> destination(24, 0x55);
  // Two pixels take 8 of the 16 source bytes and 4 of the 12 destination bytes, so each row ends
  // well before its pitch does.
  PackYuvRows(source.data(), 16, destination.data(), 12, 2, 2, false, PackedYuvOrder::Uyvy);
  EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 4), (std::vector<uint8_t>{129, 233, 129, 233}));
  EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 12, destination.begin() + 16),
            (std::vector<uint8_t>{128, 16, 128, 16}));
  // The padding of the destination is left alone.
  for (int i : {4, 5, 6, 7, 8, 9, 10, 11, 16, 23}) EXPECT_EQ(destination[i], 0x55) << i;
}

TEST(YuvPacking, ConvertedInputIsAveragedAndReordered) {
  // The shader wrote Y into red, V into green and U into blue.
  const uint8_t converted[8] = {100, 200, 50, 0, 110, 210, 60, 0};
  uint8_t out[4] = {};
  // The true says that the input is already YUV, so no colour conversion is done. Each pixel keeps
  // its Y from red, 50 and 60. U is the mean of 100 and 110, V the mean of 200 and 210.
  PackYuvRows(converted, 8, out, 4, 2, 1, true, PackedYuvOrder::Uyvy);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{105, 50, 205, 60}));
}

// ---- A DirectDraw of the test's own ---------------------------------------------------------------------------

struct FakeSurface : IDirectDrawSurface7 {
  HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Just counts and never deletes, because these surfaces are members of FakeDirectDraw and go
  // when it goes.
  ULONG Release() override { return --refs; }
  HRESULT Blt(RECT *, IDirectDrawSurface7 *, RECT *, DWORD flags, LPDDBLTFX) override {
    // Colour fills are the blits that a test counts. Others succeed without a trace.
    fills += (flags & DDBLT_COLORFILL) ? 1 : 0;
    return S_OK;
  }
  HRESULT Flip(IDirectDrawSurface7 *, DWORD) override {
    ++flips;
    return S_OK;
  }
  HRESULT GetAttachedSurface(LPDDSCAPS2, IDirectDrawSurface7 **surface) override {
    *surface = back;
    // Without a back surface the call fails, so a test has to set back before the overlay is
    // created.
    return back ? S_OK : E_FAIL;
  }
  // Reports 32-bit pixels with red in the high byte of the three. The renderer can use these masks
  // to express a key colour in the primary's format.
  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override {
    format->dwRGBBitCount = 32;
    format->dwRBitMask = 0xFF0000;
    format->dwGBitMask = 0xFF00;
    format->dwBBitMask = 0xFF;
    return S_OK;
  }
  // Stays lost until Restore is called, so a renderer that skips the restore keeps getting
  // DDERR_SURFACELOST.
  HRESULT IsLost() override { return lost ? DDERR_SURFACELOST : S_OK; }
  HRESULT Lock(RECT *, LPDDSURFACEDESC2 description, DWORD, HANDLE) override {
    // Hands out the test's own vector. Before a draw, the test must size it to at least pitch
    // times height, or the writes would run past its end.
    description->lpSurface = pixels.data();
    description->lPitch = pitch;
    return S_OK;
  }
  HRESULT Restore() override {
    lost = false;
    ++restores;
    return S_OK;
  }
  HRESULT Unlock(RECT *) override { return S_OK; }
  HRESULT UpdateOverlay(RECT *, IDirectDrawSurface7 *, RECT *, DWORD flags, LPDDOVERLAYFX fx) override {
    ++shows;
    lastFlags = flags;
    // The key is read from the effects structure, and a call without one records 0.
    lastKey = fx ? fx->dckDestColorkey.dwColorSpaceLowValue : 0;
    return S_OK;
  }
  ULONG refs = 1;
  FakeSurface *back = nullptr;
  bool lost = false;
  int fills = 0, flips = 0, restores = 0, shows = 0;
  DWORD lastFlags = 0, lastKey = 0;
  LONG pitch = 0;
  std::vector<uint8_t> pixels;
};

struct FakeDirectDraw : IDirectDraw7 {
  HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The primary is recognised by its caps flag. Any other request is judged by its FourCC alone.
  HRESULT CreateSurface(LPDDSURFACEDESC2 description, IDirectDrawSurface7 **surface, IUnknown *) override {
    if (description->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
      *surface = &primary;
      return S_OK;
    }
    // Noted before the check, so refused formats are listed too and the order of attempts can be
    // tested.
    tried.push_back(description->ddpfPixelFormat.dwFourCC);
    if (description->ddpfPixelFormat.dwFourCC != accepted) return E_FAIL;
    *surface = &overlay;
    return S_OK;
  }
  HRESULT GetCaps(LPDDCAPS caps, LPDDCAPS) override {
    // DirectDraw expects the caller to fill in dwSize before asking for caps, so the fake checks
    // it at that point.
    EXPECT_EQ(caps->dwSize, 380u);
    caps->dwCaps = capsFlags;
    caps->dwCKeyCaps = keyCaps;
    return S_OK;
  }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  // These defaults describe hardware that can carry the overlay. A test that wants a refusal
  // changes one of them before it creates the renderer.
  DWORD capsFlags = DDCAPS_OVERLAY | DDCAPS_OVERLAYSTRETCH;
  DWORD keyCaps = DDCKEYCAPS_DESTOVERLAY;
  DWORD accepted = MAKEFOURCC('U', 'Y', 'V', 'Y');
  std::vector<DWORD> tried;
  FakeSurface primary, overlay, back;
};

// The renderer over the test's DirectDraw, as the set-up leaves it once DirectDraw exists.
class TestOverlay : public OverlayRenderer {
public:
  explicit TestOverlay(FakeDirectDraw &dd, int width, int height) {
    // The back surface has to be linked before CreateOverlay runs, since GetAttachedSurface hands
    // out this pointer. The renderer keeps plain pointers into dd, so dd must be declared first
    // and outlive it.
    dd.overlay.back = &dd.back;
    m_pDD = &dd;
    m_pPrimary = &dd.primary;
    m_Width = width;
    m_Height = height;
  }
  ~TestOverlay() override {
    // The test's objects are not the renderer's to release.
    m_pDD = nullptr;
    // The base destructor runs after this one. With the pointers cleared, it finds nothing left to
    // release.
    m_pPrimary = m_pOverlay = m_pBackBuffer = nullptr;
  }
  // Calls the overlay step alone, without InitDirectDraw, so the initialised flag has to be set
  // here from the result.
  HRESULT Create() {
    const HRESULT hr = CreateOverlay();
    m_bInitialised = SUCCEEDED(hr);
    return hr;
  }
};

class OverlayTest : public ::testing::Test {
protected:
  // Built anew with the fixture for each test, so a search finds what was logged during that test
  // and not before.
  LogMark mark;
};

TEST_F(OverlayTest, WithoutDirectDrawHardwareTheSetUpFailsAndSaysSo) {
  OverlayRenderer renderer;
  // Takes the real path and not the fake one. The environment offers no DirectDraw hardware, so
  // the creation fails and the renderer must stay uninitialised with a state of 0.
  const HRESULT hr = COverlay::InitDirectDraw(&renderer, 640, 480);
  EXPECT_EQ(hr, DDERR_NODIRECTDRAWHW);
  EXPECT_FALSE(renderer.IsInitialised());
  EXPECT_EQ(renderer.GetState(), 0u);
  EXPECT_TRUE(mark.Has("Initializing overlay desktop renderer.\n"));
  EXPECT_TRUE(mark.Has("Error failed to creat IID_IDirectDraw7.\n"));
  EXPECT_FALSE(mark.Has("Direct draw initialized correctly.\n"));
}

TEST_F(OverlayTest, HardwareWithoutADestinationKeyIsRefusedWithTheDetailLines) {
  FakeDirectDraw dd;
  // The overlay and stretch flags stay set, so the missing destination key is the one reason for
  // the refusal. The log must show exactly that: true, true, false.
  dd.keyCaps = DDCKEYCAPS_SRCOVERLAY;
  TestOverlay overlay(dd, 64, 32);
  EXPECT_EQ(overlay.Create(), E_FAIL);
  EXPECT_TRUE(mark.Has("Bad overlay caps.\n"));
  EXPECT_TRUE(mark.Has("Overlay.Enabled (true).\n"));
  EXPECT_TRUE(mark.Has("Overlay.Stretch(true).\n"));
  EXPECT_TRUE(mark.Has("Overlay.DestCKey(false).\n"));
  // No format was tried, so the caps are judged before any overlay surface is asked for.
  EXPECT_TRUE(dd.tried.empty());
}

TEST_F(OverlayTest, UyvyIsTriedFirstThenYuy2AndTheFramesFollowTheFormatMade) {
  struct Case {
    DWORD accepted;
    PackedYuvOrder order;
    std::vector<uint8_t> redPair;
  };
  for (const Case &c : {Case{MAKEFOURCC('U', 'Y', 'V', 'Y'), PackedYuvOrder::Uyvy, {91, 79, 239, 79}},
                        Case{MAKEFOURCC('Y', 'U', 'Y', '2'), PackedYuvOrder::Yuy2, {79, 91, 79, 239}}}) {
    FakeDirectDraw dd;
    dd.accepted = c.accepted;
    TestOverlay overlay(dd, 2, 2);
    ASSERT_EQ(overlay.Create(), S_OK);
    // UYVY heads the list in both rounds. In the second it is refused, and YUY2 is made after it.
    EXPECT_EQ(dd.tried.front(), static_cast<DWORD>(MAKEFOURCC('U', 'Y', 'V', 'Y')));
    EXPECT_EQ(overlay.GetOrder(), c.order);
    // The new overlay is filled once on creation, before the first frame is drawn.
    EXPECT_EQ(dd.overlay.fills, 1);
    // The back buffer's rows are 8 bytes apart; the frame's rows 12.
    dd.back.pitch = 8;
    // Two rows of 8 bytes. A packed row of two pixels uses 4 of them, and the rest keep 0x55 to
    // show any write past the row.
    dd.back.pixels.assign(16, 0x55);
    std::vector<uint8_t> frame(24, 0);
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < 2; ++x) frame[row * 12 + x * 4 + 2] = 255;
    ASSERT_EQ(overlay.Draw(frame.data(), 12), S_OK);
    EXPECT_EQ(std::vector<uint8_t>(dd.back.pixels.begin(), dd.back.pixels.begin() + 4), c.redPair);
    EXPECT_EQ(std::vector<uint8_t>(dd.back.pixels.begin() + 8, dd.back.pixels.begin() + 12), c.redPair);
    EXPECT_EQ(dd.back.pixels[4], 0x55);
    // The frame is written to the back buffer and becomes visible through a flip of the front
    // surface, so exactly one is expected for each Draw.
    EXPECT_EQ(dd.overlay.flips, 1);
  }
}

TEST_F(OverlayTest, ALostSurfaceIsRestoredAndTheOverlayShownAgainWithItsKey) {
  FakeDirectDraw dd;
  TestOverlay overlay(dd, 2, 1);
  ASSERT_EQ(overlay.Create(), S_OK);
  // Gives the renderer the key that it must remember, because Draw has no key parameter from which
  // to show the overlay again.
  ASSERT_EQ(overlay.Show(DesktopWallpaper::KEY_COLOUR), S_OK);
  EXPECT_EQ(dd.overlay.lastKey, static_cast<DWORD>(DesktopWallpaper::KEY_COLOUR));
  EXPECT_EQ(dd.overlay.lastFlags, static_cast<DWORD>(DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE));
  dd.back.pitch = 4;
  dd.back.pixels.assign(4, 0);
  // Losing the primary alone is enough: Draw has to notice it, restore it and then go on with the
  // frame in the same call.
  dd.primary.lost = true;
  const uint8_t frame[8] = {};
  ASSERT_EQ(overlay.Draw(frame, 8), S_OK);
  EXPECT_EQ(dd.primary.restores, 1);
  // One call came from the test's Show and the second from Draw after the restore. The key below
  // must be the same as the first time.
  EXPECT_EQ(dd.overlay.shows, 2);
  EXPECT_EQ(dd.overlay.lastKey, static_cast<DWORD>(DesktopWallpaper::KEY_COLOUR));
}

// ---- The desktop holder -----------------------------------------------------------------------------------------

// A renderer that only counts what it is asked.
class CountingOverlay : public OverlayRenderer {
public:
  // Replaces the real Show, so the holder can be tested without any DirectDraw object behind it.
  HRESULT Show(DWORD key) override {
    shownKey = key;
    ++shows;
    return S_OK;
  }
  DWORD shownKey = 0;
  int shows = 0;
};

class DesktopHolderTest : public ::testing::Test {
protected:
  // Sends registry access to a directory of this test, so the wallpaper values written here do not
  // mix with those of another test.
  void SetUp() override { setenv("FERNMOOR_REGISTRY_DIR", (dir / "registry").c_str(), 1); }
  void TearDown() override {
    const INT element = COLOR_BACKGROUND;
    const COLORREF black = RGB(0, 0, 0);
    // The tests set background colours of their own, so a known black is left for whoever runs
    // next.
    SetSysColors(1, &element, &black);
    unsetenv("FERNMOOR_REGISTRY_DIR");
  }
  // Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper but not the
  // test that called it.
  static void SetDesktop(const char *name, const std::string &text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size includes the terminating zero, as REG_SZ data should.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }
  static std::string Desktop(const char *name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
    char buffer[512] = {};
    // One byte of the zeroed buffer is held back, so the text stays terminated even if the stored
    // value has no zero of its own. A missing value reads as an empty string, like a missing key.
    DWORD size = sizeof buffer - 1;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size);
    RegCloseKey(key);
    return buffer;
  }
  static void Prepare(DesktopWallpaper &holder, CountingOverlay *&renderer) {
    auto owned = std::make_unique<CountingOverlay>();
    // The plain pointer is taken before ownership moves to the holder. It is valid as long as the
    // holder keeps this renderer.
    renderer = owned.get();
    holder.SetRenderer(std::move(owned));
    // Marks the holder as ready without running the DirectDraw set-up, which the counting renderer
    // does not need.
    holder.SetInitialised(true);
    holder.SetColourHandling(true);
  }

  TempDir dir;
};

TEST_F(DesktopHolderTest, TheWallpaperAndItsColourArePutBackAtTheEnd) {
  SetDesktop("Wallpaper", "/home/user/forest.jpg");
  SetDesktop("WallpaperStyle", "10");
  const INT element = COLOR_BACKGROUND;
  const COLORREF blue = RGB(0, 80, 160);
  ASSERT_TRUE(SetSysColors(1, &element, &blue));

  DesktopWallpaper holder;
  EXPECT_EQ(holder.Restore(), E_FAIL);  // nothing saved yet
  CountingOverlay *renderer = nullptr;
  Prepare(holder, renderer);
  // Save must come before ApplyStyle, which overwrites both values in the registry. Saved later,
  // the holder's own picture would be taken for the user's.
  holder.Save();
  EXPECT_EQ(holder.GetSavedPath(), "/home/user/forest.jpg");
  EXPECT_EQ(holder.GetSavedStyle(), "10");
  EXPECT_EQ(holder.GetSavedColour(), blue);
  EXPECT_NE(holder.GetPicturePath().find("Background.bmp"), std::string::npos);

  holder.ApplyStyle();
  // The user's style 10 is replaced by 2, the stretched style, and the wallpaper now points to the
  // holder's own picture.
  EXPECT_EQ(Desktop("WallpaperStyle"), "2");
  EXPECT_TRUE(holder.IsStyleStretched());
  EXPECT_EQ(Desktop("Wallpaper"), holder.GetPicturePath());
  ASSERT_EQ(holder.SetBlackBackground(), S_OK);
  // The overlay appears where the desktop has the key colour, so the renderer's key and the system
  // background must be the same value.
  EXPECT_EQ(renderer->shownKey, static_cast<DWORD>(RGB(16, 0, 16)));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), static_cast<DWORD>(RGB(16, 0, 16)));

  ASSERT_EQ(holder.Restore(), S_OK);
  EXPECT_EQ(Desktop("WallpaperStyle"), "10");
  EXPECT_EQ(Desktop("Wallpaper"), "/home/user/forest.jpg");
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), static_cast<DWORD>(blue));
}

TEST_F(DesktopHolderTest, AWallpaperTheUserChoseMeanwhileStaysAndOnlyTheStyleIsPutBack) {
  SetDesktop("Wallpaper", "/home/user/forest.jpg");
  SetDesktop("WallpaperStyle", "0");
  DesktopWallpaper holder;
  CountingOverlay *renderer = nullptr;
  Prepare(holder, renderer);
  holder.Save();
  holder.ApplyStyle();
  holder.SetBlackBackground();
  // The registry no longer names the holder's picture, which is how Restore can tell that the user
  // chose another one. Path and style are judged apart, so the style still goes back to 0.
  SetDesktop("Wallpaper", "/home/user/lake.png");
  // The user also picked a colour of their own: it is not the key's any more, so it stays.
  const INT element = COLOR_BACKGROUND;
  const COLORREF green = RGB(0, 120, 0);
  SetSysColors(1, &element, &green);
  // Still a success, although just one of the three settings is put back.
  ASSERT_EQ(holder.Restore(), S_OK);
  EXPECT_EQ(Desktop("Wallpaper"), "/home/user/lake.png");
  EXPECT_EQ(Desktop("WallpaperStyle"), "0");
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), static_cast<DWORD>(green));
}

TEST_F(DesktopHolderTest, TheKeyColourNeedsAReadyRenderer) {
  DesktopWallpaper holder;
  // Without a renderer the call must fail and not touch one.
  EXPECT_EQ(holder.SetBlackBackground(), E_FAIL);
  CountingOverlay *renderer = nullptr;
  Prepare(holder, renderer);
  holder.SetInitialised(false);
  EXPECT_EQ(holder.SetBlackBackground(), E_FAIL);
  // With a renderer that is not ready the refusal comes before Show, so no overlay is turned on.
  EXPECT_EQ(renderer->shows, 0);
}

}  // namespace
