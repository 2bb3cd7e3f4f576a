// The adapter table: identifiers, modes, format checks and caps of one adapter, of two adapters
// in a group, of odd refresh rates and of a weak adapter; device creation against them.
#include <set>
#include <string>

#include "DeviceFixture.h"

namespace fernmoor::d3d9::testing {
namespace {

// Holds just the Direct3D object. Devices belong to the tests, which must release them before
// TearDown expects the object's own count to reach zero.
class AdapterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    UseSystemAdapters();
  }
  // Sets the table first, so that the object is created with it in place. A d3d left from an
  // earlier call is overwritten, so a test that calls this twice must release the old object
  // itself.
  void Make(std::vector<AdapterDesc> table) {
    SetAdapterTable(std::move(table));
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  IDirect3D9 *d3d = nullptr;
};

TEST_F(AdapterTest, OnlyTheSdkVersionOfDirect3D9IsAccepted) {
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  EXPECT_EQ(Direct3DCreate9(0), nullptr);
}

TEST_F(AdapterTest, SystemDisplaysGiveAtLeastOneUsableAdapter) {
  // Runs on the machine's own displays, so sizes and counts are checked against lower bounds; the
  // desktop format, the first device name and a windowed device in the desktop format are expected
  // on each machine.
  UseSystemAdapters();
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_GE(d3d->GetAdapterCount(), 1u);
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_GT(desktop.Width, 0u);
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  EXPECT_GE(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
  EXPECT_NE(d3d->GetAdapterMonitor(0), nullptr);
  D3DADAPTER_IDENTIFIER9 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(std::string(id.DeviceName), "\\\\.\\DISPLAY1");
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, desktop.Format, desktop.Format, TRUE), D3D_OK);
}

TEST_F(AdapterTest, IdentifierModesAndMonitorOfEachAdapter) {
  AdapterDesc first = StandardAdapter();
  first.description = "First Card";
  first.deviceName = "\\\\.\\DISPLAY1";
  AdapterDesc second = StandardAdapter();
  second.description = "Second Card";
  second.deviceName = "\\\\.\\DISPLAY2";
  // Two modes in one format and one in another, with refresh rates of 50, 75 and 85, so that
  // counts and indices per format differ from positions in the whole list.
  second.modes = {{800, 600, 50, D3DFMT_X8R8G8B8}, {800, 600, 75, D3DFMT_X8R8G8B8}, {1280, 1024, 85, D3DFMT_R5G6B5}};
  second.desktopMode = {800, 600, 75, D3DFMT_X8R8G8B8};
  Make({first, second});
  ASSERT_EQ(d3d->GetAdapterCount(), 2u);
  D3DADAPTER_IDENTIFIER9 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(1, D3DENUM_WHQL_LEVEL, &id), D3D_OK);
  EXPECT_EQ(std::string(id.Description), "Second Card");
  EXPECT_EQ(std::string(id.DeviceName), "\\\\.\\DISPLAY2");
  EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0x100, &id), D3DERR_INVALIDCALL);

  EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 2u);
  EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 1u);
  EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_A8R8G8B8), 0u);
  // The count has no way to return an error, so an adapter outside the table gives 0, the same as
  // a format without modes.
  EXPECT_EQ(d3d->GetAdapterModeCount(5, D3DFMT_X8R8G8B8), 0u);
  D3DDISPLAYMODE mode{};
  // The mode index counts within one format. Index 1 of X8R8G8B8 is 800x600 at 75 Hz, index 0 of
  // R5G6B5 is the third entry of the list, and index 1 of R5G6B5 is past its single mode.
  ASSERT_EQ(d3d->EnumAdapterModes(1, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
  EXPECT_EQ(mode.RefreshRate, 75u);
  ASSERT_EQ(d3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1280u);
  EXPECT_EQ(mode.RefreshRate, 85u);
  EXPECT_EQ(d3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 1, &mode), D3DERR_INVALIDCALL);

  HMONITOR m0 = d3d->GetAdapterMonitor(0), m1 = d3d->GetAdapterMonitor(1);
  EXPECT_NE(m0, nullptr);
  EXPECT_NE(m0, m1);
  EXPECT_EQ(d3d->GetAdapterMonitor(2), nullptr);

  // Full screen at an odd refresh rate the adapter lists, and not at one it does not.
  IDirect3DDevice9 *device = nullptr;
  // 800x600 is listed at 50 and 75 Hz for adapter 1. Asking for 50 works and GetDisplayMode
  // reports it, while 60 is refused further down rather than rounded to a listed rate.
  D3DPRESENT_PARAMETERS p = FullScreenParams(800, 600, 50);
  ASSERT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3D_OK);
  D3DDISPLAYMODE shown{};
  device->GetDisplayMode(0, &shown);
  EXPECT_EQ(shown.RefreshRate, 50u);
  device->Release();
  p = FullScreenParams(800, 600, 60);
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  // device still holds the pointer released above, so a null here proves that the failed call
  // wrote to its output.
  EXPECT_EQ(device, nullptr);
}

TEST_F(AdapterTest, FormatChecksOfAStandardAndAWeakAdapter) {
  // Adapter 0 is the standard one and adapter 1 the weak one; several rows ask both the same
  // question, such as DXT5 textures, and expect different answers.
  Make({StandardAdapter(), WeakAdapter()});
  struct Case {
    UINT adapter;
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
  } cases[] = {
      {0, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {1, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3DERR_NOTAVAILABLE},
      {0, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
      {1, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
      {0, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {0, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
      {0, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {0, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DOK_NOAUTOGEN},
      {1, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DOK_NOAUTOGEN},
      {0, D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
      {0, D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
      {0, D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F, D3DERR_NOTAVAILABLE},
      {0, 0, D3DRTYPE_CUBETEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
      {0, 0, D3DRTYPE_INDEXBUFFER, D3DFMT_INDEX32, D3D_OK},
      {1, 0, D3DRTYPE_INDEXBUFFER, D3DFMT_INDEX32, D3DERR_NOTAVAILABLE},
      {0, 0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
  };
  // The codes are compared exactly because D3DOK_NOAUTOGEN is a success code: the DXT1 row can be
  // created as a texture but gets no generated mipmaps, which SUCCEEDED alone could not tell from
  // D3D_OK.
  for (const Case &c : cases)
    EXPECT_EQ(d3d->CheckDeviceFormat(c.adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
              c.expected)
        << "adapter " << c.adapter << " format " << c.format << " usage " << std::hex << c.usage;
  EXPECT_EQ(d3d->CheckDeviceFormat(2, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_INVALIDCALL);

  // Alpha is allowed in the back buffer over an X8R8G8B8 display, but A8R8G8B8 is refused as the
  // display format itself in the last of these checks.
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE)
      << "windowed needs the desktop's format";
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);

  // The depth formats tried in order by the device set-up: the standard adapter has no D32.
  const D3DFORMAT order[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16};
  // Stays D3DFMT_UNKNOWN if no format passes. D32 fails, D24X8 passes both checks, and the break
  // keeps D24S8 and the rest from being tried.
  D3DFORMAT found = D3DFMT_UNKNOWN;
  // Two questions are needed: whether the format can be a depth surface at all, and whether it
  // works together with the render target's format.
  for (D3DFORMAT f : order)
    if (SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                         f)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, f))) {
      found = f;
      break;
    }
  EXPECT_EQ(found, D3DFMT_D24X8);
  // The weak adapter wants depth as deep as colour.
  EXPECT_EQ(d3d->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16), D3D_OK);
  EXPECT_EQ(d3d->CheckDepthStencilMatch(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D24S8),
            D3DERR_NOTAVAILABLE);
}

// What the stand-in leaves out is not offered: volume textures, sRGB reads and writes, the YUV formats and
// the formats that have no form here.
TEST_F(AdapterTest, WhatIsLeftOutIsNotOffered) {
  Make({StandardAdapter()});
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_FALSE(caps.TextureCaps & (D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP));
  EXPECT_EQ(caps.VolumeTextureFilterCaps, 0u);
  EXPECT_EQ(caps.VolumeTextureAddressCaps, 0u);
  EXPECT_EQ(caps.MaxVolumeExtent, 0u);
  EXPECT_FALSE(caps.Caps3 & D3DCAPS3_LINEAR_TO_SRGB_PRESENTATION);
  // No expected value is needed, as each row must give D3DERR_NOTAVAILABLE. The third sRGB row
  // adds a render target usage, so the query flag must count even when combined with others.
  struct Case {
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
  } cases[] = {
      {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8},
      {0, D3DRTYPE_VOLUME, D3DFMT_A8R8G8B8},
      {D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8},
      {D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8},
      {D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8},
      {0, D3DRTYPE_TEXTURE, D3DFMT_UYVY},
      {0, D3DRTYPE_TEXTURE, D3DFMT_YUY2},
      {0, D3DRTYPE_SURFACE, D3DFMT_YUY2},
      {0, D3DRTYPE_TEXTURE, D3DFMT_L6V5U5},
      {0, D3DRTYPE_TEXTURE, D3DFMT_X8L8V8U8},
  };
  for (const Case &c : cases)
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
              D3DERR_NOTAVAILABLE)
        << "format " << c.format << " type " << c.type << " usage " << std::hex << c.usage;
}

TEST_F(AdapterTest, MultisampleTypesAndQualityLevels) {
  Make({StandardAdapter(), WeakAdapter()});
  // levels is the number of qualities, so 4 for NONMASKABLE means that qualities 0 to 3 are valid;
  // CreateDevice accepts 3 and refuses 4 in a later test. Types in the enumeration but not
  // offered, such as 6 samples, give D3DERR_NOTAVAILABLE, and 17, above the highest type, gives
  // D3DERR_INVALIDCALL.
  struct Case {
    UINT adapter;
    D3DMULTISAMPLE_TYPE type;
    HRESULT expected;
    DWORD levels;
  } cases[] = {
      {0, D3DMULTISAMPLE_NONE, D3D_OK, 1},
      {0, D3DMULTISAMPLE_NONMASKABLE, D3D_OK, 4},
      {0, D3DMULTISAMPLE_2_SAMPLES, D3D_OK, 1},
      {0, D3DMULTISAMPLE_4_SAMPLES, D3D_OK, 1},
      {0, D3DMULTISAMPLE_8_SAMPLES, D3D_OK, 1},
      {0, D3DMULTISAMPLE_6_SAMPLES, D3DERR_NOTAVAILABLE, 0},
      {0, D3DMULTISAMPLE_16_SAMPLES, D3DERR_NOTAVAILABLE, 0},
      {0, static_cast<D3DMULTISAMPLE_TYPE>(17), D3DERR_INVALIDCALL, 0},
      {1, D3DMULTISAMPLE_NONMASKABLE, D3DERR_NOTAVAILABLE, 0},
      {1, D3DMULTISAMPLE_2_SAMPLES, D3DERR_NOTAVAILABLE, 0},
  };
  for (const Case &c : cases) {
    // Starts at a value no row expects, so the zeros on refused types show that the call writes
    // levels on failure as well.
    DWORD levels = 99;
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(c.adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, c.type, &levels),
              c.expected)
        << c.adapter << "/" << c.type;
    EXPECT_EQ(levels, c.levels) << c.adapter << "/" << c.type;
  }
}

TEST_F(AdapterTest, CapsOfTheWeakAdapterRestrictWhatDevicesDo) {
  Make({WeakAdapter()});
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 0u);
  EXPECT_EQ(caps.NumberOfAdaptersInGroup, 1u);
  EXPECT_EQ(d3d->GetDeviceCaps(0, static_cast<D3DDEVTYPE>(9), &caps), D3DERR_INVALIDCALL);

  // The same parameters succeed with software vertex processing below, so the two refusals before
  // it come from the behaviour flags. Hardware and software processing exclude each other.
  D3DPRESENT_PARAMETERS p = WindowedParams(320, 240, D3DFMT_D16);
  IDirect3DDevice9 *device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  IDirect3DTexture9 *t = nullptr;
  EXPECT_EQ(device->CreateTexture(100, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL)
      << "not a power of two";
  // 2048 is a power of two, so this is about size: the next test makes 1024x1024 textures on the
  // same adapter.
  EXPECT_EQ(device->CreateTexture(2048, 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3DERR_INVALIDCALL);
  // CheckDeviceFormat answers D3DERR_NOTAVAILABLE for what this adapter lacks; creating such a
  // resource, as here and with 32-bit indices below, gives D3DERR_INVALIDCALL.
  EXPECT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
  IDirect3DIndexBuffer9 *ib = nullptr;
  EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
  const float plane[4] = {};
  EXPECT_EQ(device->SetClipPlane(0, plane), D3DERR_INVALIDCALL);
  // Setting an operation on a third stage succeeds; the number of active stages is judged by
  // ValidateDevice. Stage 0 modulates by default, so stages 0, 1 and 2 are active.
  EXPECT_EQ(device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  DWORD passes = 7;
  EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_TOOMANYOPERATIONS) << "three stages on a two-stage adapter";
  // A disabled stage ends the chain of stages, which leaves stages 0 and 1 and fits the adapter.
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 1u);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_LERP);
  EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Zero also shows that the refused creations above left no reference on the device.
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(AdapterTest, VideoMemoryRunsOutOnTheWeakAdapter) {
  Make({WeakAdapter()});
  D3DPRESENT_PARAMETERS p = WindowedParams(320, 240, D3DFMT_UNKNOWN);
  IDirect3DDevice9 *device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  const UINT start = device->GetAvailableTextureMem();
  // 16 << 20 is 16,777,216 bytes, measured with the back buffer already made, so the four textures
  // below use it up exactly.
  EXPECT_EQ(start, 16u << 20);
  std::vector<IDirect3DTexture9 *> textures;
  HRESULT hr = D3D_OK;
  while (hr == D3D_OK && textures.size() < 64) {
    IDirect3DTexture9 *t = nullptr;
    // One level of 1024 x 1024 pixels at 4 bytes is 4 MB, so the fifth call is the one that fails
    // and its t is not stored.
    hr = device->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr);
    if (hr == D3D_OK) textures.push_back(t);
  }
  EXPECT_EQ(hr, D3DERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(textures.size(), 4u) << "four 4 MB textures fill 16 MB";
  EXPECT_EQ(device->GetAvailableTextureMem(), 0u);
  // Managed textures do not count against it.
  IDirect3DTexture9 *managed = nullptr;
  EXPECT_EQ(device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  managed->Release();
  textures.back()->Release();
  textures.pop_back();
  EXPECT_EQ(device->GetAvailableTextureMem(), 4u << 20);
  for (IDirect3DTexture9 *t : textures) t->Release();
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(AdapterTest, AnAdapterGroupMakesOneDeviceWithASwapChainPerAdapter) {
  AdapterDesc head0 = StandardAdapter();
  AdapterDesc head1 = StandardAdapter();
  head1.deviceName = "\\\\.\\DISPLAY2";
  // Joins this adapter to the group led by table entry 0, as its second member; head0 keeps the
  // values of StandardAdapter.
  head1.masterAdapter = 0;
  head1.indexInGroup = 1;
  Make({head0, head1});
  D3DCAPS9 caps0{}, caps1{};
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps0);
  d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps1);
  EXPECT_EQ(caps0.NumberOfAdaptersInGroup, 2u);
  EXPECT_EQ(caps1.NumberOfAdaptersInGroup, 0u) << "only the master reports the group";
  EXPECT_EQ(caps1.MasterAdapterOrdinal, 0u);
  EXPECT_EQ(caps1.AdapterOrdinalInGroup, 1u);

  // A group device reads an array with one set of parameters per adapter, in group order, so
  // params[1] shapes swap chain 1 and its back buffer is 800 wide.
  D3DPRESENT_PARAMETERS params[2] = {FullScreenParams(1024, 768), FullScreenParams(800, 600)};
  IDirect3DDevice9 *device = nullptr;
  const DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_ADAPTERGROUP_DEVICE;
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, params[0].hDeviceWindow, flags, params, &device),
            D3DERR_NOTAVAILABLE)
      << "a group device is made on the master";
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, params[0].hDeviceWindow, flags, params, &device), D3D_OK);
  EXPECT_EQ(device->GetNumberOfSwapChains(), 2u);
  IDirect3DSurface9 *back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 800u);
  back->Release();
  IDirect3DSwapChain9 *chain = nullptr;
  EXPECT_EQ(device->GetSwapChain(2, &chain), D3DERR_INVALIDCALL);
  // Presenting the device shows both swap chains, and the chain's own Present adds one more to
  // chain 1: 1 + 2 = 3 presents.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(device->GetSwapChain(1, &chain), D3D_OK);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  chain->Release();
  const BackendStats s = GetBackendStats(device);
  EXPECT_EQ(s.presents, 3u);
  ASSERT_EQ(s.presentsPerSwapChain.size(), 2u);
  EXPECT_EQ(s.presentsPerSwapChain[0], 1u);
  EXPECT_EQ(s.presentsPerSwapChain[1], 2u);
  EXPECT_EQ(device->Release(), 0u);
  // Make overwrites d3d, so the first object is released before the second table is tried.
  d3d->Release();
  d3d = nullptr;

  // A driver that refuses group devices.
  head0.refuseAdapterGroupDevice = true;
  Make({head0, head1});
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, params[0].hDeviceWindow, flags, params, &device),
            D3DERR_NOTAVAILABLE);
}

TEST_F(AdapterTest, CreateDeviceChecksItsParametersAndFillsThemIn) {
  Make({StandardAdapter()});
  struct Case {
    const char *what;
    D3DPRESENT_PARAMETERS params;
    HRESULT expected;
  };
  D3DPRESENT_PARAMETERS tooManyBuffers = WindowedParams();
  // One more than the three back buffers that Direct3D 9 allows.
  tooManyBuffers.BackBufferCount = 4;
  D3DPRESENT_PARAMETERS copyWithTwo = WindowedParams();
  // D3DSWAPEFFECT_COPY allows a single back buffer, and no multisampling, which needs
  // D3DSWAPEFFECT_DISCARD; hence this case and the next.
  copyWithTwo.SwapEffect = D3DSWAPEFFECT_COPY;
  copyWithTwo.BackBufferCount = 2;
  D3DPRESENT_PARAMETERS multisampleCopy = WindowedParams();
  multisampleCopy.SwapEffect = D3DSWAPEFFECT_COPY;
  multisampleCopy.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  D3DPRESENT_PARAMETERS badQuality = WindowedParams();
  badQuality.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
  // The standard adapter reports 4 levels, so 4 is the first quality out of range and the 3 used
  // in nonMaskable is the last valid one.
  badQuality.MultiSampleQuality = 4;
  D3DPRESENT_PARAMETERS colourAsDepth = WindowedParams();
  colourAsDepth.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
  D3DPRESENT_PARAMETERS windowedInterval = WindowedParams();
  windowedInterval.PresentationInterval = D3DPRESENT_INTERVAL_TWO;
  D3DPRESENT_PARAMETERS windowedRefresh = WindowedParams();
  windowedRefresh.FullScreen_RefreshRateInHz = 60;
  D3DPRESENT_PARAMETERS nonMaskable = WindowedParams();
  nonMaskable.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
  nonMaskable.MultiSampleQuality = 3;
  const Case cases[] = {
      {"plain", WindowedParams(), D3D_OK},
      {"non-maskable quality 3", nonMaskable, D3D_OK},
      {"back buffers", tooManyBuffers, D3DERR_INVALIDCALL},
      {"copy with two buffers", copyWithTwo, D3DERR_INVALIDCALL},
      {"multisampled copy", multisampleCopy, D3DERR_INVALIDCALL},
      {"quality", badQuality, D3DERR_INVALIDCALL},
      {"depth format", colourAsDepth, D3DERR_INVALIDCALL},
      {"windowed interval", windowedInterval, D3DERR_INVALIDCALL},
      {"windowed refresh", windowedRefresh, D3DERR_INVALIDCALL},
      {"full screen size", FullScreenParams(1000, 700), D3DERR_INVALIDCALL},
  };
  for (const Case &c : cases) {
    // CreateDevice writes into the parameters it gets, so it works on a copy and the table stays
    // const.
    D3DPRESENT_PARAMETERS p = c.params;
    // A non-null start value that is not a real pointer: on failure the call must overwrite it
    // with null, and on success it is replaced before Release uses it.
    IDirect3DDevice9 *device = reinterpret_cast<IDirect3DDevice9 *>(1);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              c.expected)
        << c.what;
    if (c.expected == D3D_OK)
      device->Release();
    else
      EXPECT_EQ(device, nullptr);
  }
  // Zeros and D3DFMT_UNKNOWN ask the windowed device to choose: the structure comes back with a
  // real width, the desktop's X8R8G8B8 and one back buffer.
  D3DPRESENT_PARAMETERS zero = WindowedParams(0, 0);
  zero.BackBufferFormat = D3DFMT_UNKNOWN;
  zero.BackBufferCount = 0;
  IDirect3DDevice9 *device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                              &zero, &device),
            D3D_OK);
  EXPECT_GT(zero.BackBufferWidth, 0u);
  EXPECT_EQ(zero.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(zero.BackBufferCount, 1u);
  D3DDEVICE_CREATION_PARAMETERS created{};
  device->GetCreationParameters(&created);
  EXPECT_EQ(created.BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
  device->Release();
}

TEST_F(AdapterTest, InjectedCreationFailuresComeFirst) {
  Make({StandardAdapter()});
  // The injected code is used up by two calls. All three calls pass the same valid parameters, so
  // the third one's success shows that the count ran out.
  FailNextCreateDevice(D3DERR_OUTOFVIDEOMEMORY, 2);
  D3DPRESENT_PARAMETERS p = WindowedParams();
  IDirect3DDevice9 *device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  device->Release();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
