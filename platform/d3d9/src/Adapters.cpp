/*
 * Supplies the adapter descriptions that a Direct3D object works from: a table set by the caller,
 * or one built from SDL's displays on each request. A snapshot takes whichever applies, repairs
 * the group links and fills in the caps fields that depend on an adapter's place in the table. The
 * standard adapter doubles as the template for the system's displays, and the weak one is cut down
 * from the same caps. One mutex guards the table together with the failures that can be queued for
 * device and texture creation.
 */
#include "Adapters.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <tuple>

#include "RenderBackend.h"

namespace fernmoor::d3d9 {

namespace {

// Guards the table and the failure settings below. It is not held while SDL is asked for its
// displays.
std::mutex g_tableMutex;
// A table that was set with no adapters in it still counts as set: it gives zero adapters, not the
// system's displays.
std::optional<std::vector<AdapterDesc>> g_table;  // empty: the system's displays
HRESULT g_createFailure = S_OK;
// How many more creations get g_createFailure as their answer; zero means none is queued.
UINT g_createFailures = 0;
// The edge length from which textures are refused; zero turns the refusal off.
UINT g_refusedTextureEdge = 0;
HRESULT g_refusedTextureResult = S_OK;

// Adds the whole list once per display format, X8R8G8B8 first and R5G6B5 after it, so the eight
// sizes of the standard adapter become sixteen modes.
void AddModes(AdapterDesc &a, std::initializer_list<std::tuple<UINT, UINT, UINT>> sizes) {
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
    for (auto [w, h, hz] : sizes) a.modes.push_back({w, h, hz, format});
}

// Describes a hardware adapter with shader model 3. WeakAdapter starts from the same caps and
// overwrites what it lacks, so a capability added here also appears on the weak adapter unless it
// is cleared there.
D3DCAPS9 StandardCaps() {
  D3DCAPS9 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.Caps = D3DCAPS_READ_SCANLINE;
  c.Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES |
            D3DCAPS2_CANAUTOGENMIPMAP;
  c.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD |
            D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO |
                            D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR;
  c.CursorCaps = D3DCURSORCAPS_COLOR;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
              D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
              D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_TEXTURENONLOCALVIDMEM | D3DDEVCAPS_DRAWPRIMITIVES2 |
              D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_CANBLTSYSTONONLOCAL |
              D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                        D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPPLANESCALEDPOINTS |
                        D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP |
                        D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_PERSTAGECONSTANT |
                        D3DPMISCCAPS_FOGANDSPECULARALPHA | D3DPMISCCAPS_SEPARATEALPHABLEND |
                        D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING |
                        D3DPMISCCAPS_FOGVERTEXCLAMPED;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                 D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY |
                 D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_COLORPERSPECTIVE |
                 D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS |
                 D3DPRASTERCAPS_MULTISAMPLE_TOGGLE;
  c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;
  c.SrcBlendCaps = c.DestBlendCaps = 0x3FFF;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                D3DPSHADECAPS_FOGGOURAUD;
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                  D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  c.TextureFilterCaps = c.CubeTextureFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
      D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
      D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  // No volume textures: nothing to filter or address.
  c.VolumeTextureFilterCaps = 0;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                         D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  c.VolumeTextureAddressCaps = 0;
  c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
               D3DLINECAPS_FOG | D3DLINECAPS_ANTIALIAS;
  c.MaxTextureWidth = c.MaxTextureHeight = 4096;
  c.MaxVolumeExtent = 0;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 16;
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = c.GuardBandTop = -1e8f;
  c.GuardBandRight = c.GuardBandBottom = 1e8f;
  c.StencilCaps = 0x1FF;
  c.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
  c.TextureOpCaps = 0x03FFFFFF;
  c.MaxTextureBlendStages = c.MaxSimultaneousTextures = 8;
  c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                           D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
  c.MaxActiveLights = 8;
  c.MaxUserClipPlanes = 6;
  c.MaxVertexBlendMatrices = 4;
  c.MaxVertexBlendMatrixIndex = 8;
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  c.MaxStreams = 16;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = D3DVS_VERSION(3, 0);
  c.MaxVertexShaderConst = 256;
  c.PixelShaderVersion = D3DPS_VERSION(3, 0);
  c.PixelShader1xMaxValue = 65504.0f;
  c.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES |
               D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET;
  c.DeclTypes = 0x3FF;
  c.NumSimultaneousRTs = 4;
  c.StretchRectFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.VS20Caps = {D3DVS20CAPS_PREDICATION, 24, 32, 4};
  c.PS20Caps = {0x1F, 24, 32, 4, 512};
  c.VertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
  c.MaxVShaderInstructionsExecuted = 65535;
  c.MaxPShaderInstructionsExecuted = 65535;
  c.MaxVertexShader30InstructionSlots = 512;
  c.MaxPixelShader30InstructionSlots = 512;
  return c;
}

// The answer when SDL has no video or no display, so that the system's table holds at least one
// adapter. It keeps the standard adapter's fixed mode list.
AdapterDesc DefaultSystemAdapter() {
  AdapterDesc a = StandardAdapter();
  a.description = "Fernmoor Display Adapter (no display)";
  return a;
}

// One adapter per SDL display; each display is a group of its own.
std::vector<AdapterDesc> SystemAdapters() {
  std::vector<AdapterDesc> adapters;
  // SDL counts subsystem starts. A failed start must not be balanced by a quit, so this path
  // returns before the quit at the end.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    adapters.push_back(DefaultSystemAdapter());
    return adapters;
  }
  // A negative count, SDL's sign of an error, skips the loop just as zero does, and the default
  // adapter is added after it.
  const int displays = SDL_GetNumVideoDisplays();
  // Where the OpenGL back end draws, the adapter is the GL driver's, by its own name.
  const GlRendererFacts gl = GlBackendChosen() ? ProbeGlRenderer() : GlRendererFacts{};
  for (int i = 0; i < displays; ++i) {
    AdapterDesc a = StandardAdapter();
    // The fixed modes of the template give way to the ones SDL lists for this display.
    a.modes.clear();
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *name = SDL_GetDisplayName(i);
    a.description = std::string("Fernmoor Display Adapter (") + (driver ? driver : "SDL") + ")";
    if (name && *name) a.description += std::string(" on ") + name;
    // The driver's own names replace the description built above. The video memory figure is only
    // replaced when the probe found one; otherwise the template's stays.
    if (!gl.renderer.empty()) {
      a.description = gl.renderer;
      a.driver = gl.vendor + " OpenGL " + gl.version;
      if (gl.videoMemoryMB > 0) a.videoMemoryMB = gl.videoMemoryMB;
    }
    char deviceName[32];
    // Windows numbers its display devices from 1, so SDL display 0 gets the name that ends in
    // DISPLAY1.
    std::snprintf(deviceName, sizeof deviceName, "\\\\.\\DISPLAY%d", i + 1);
    a.deviceName = deviceName;
    a.deviceId = static_cast<DWORD>(i + 1);
    // The last byte of the GUID tells displays apart that share the rest of the template's
    // identifier.
    a.deviceIdentifier.Data4[7] = static_cast<BYTE>(i + 1);
    SDL_DisplayMode desktop;
    // Read before the monitor rectangle, whose fallback needs the desktop size. On failure the
    // template's desktop mode stays. SDL reports a refresh rate of 0 when it is unknown, and 60 is
    // used then.
    if (SDL_GetDesktopDisplayMode(i, &desktop) == 0) {
      a.desktopMode = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                       static_cast<UINT>(desktop.refresh_rate > 0 ? desktop.refresh_rate : 60), D3DFMT_X8R8G8B8};
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0)
      a.monitorRect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    else
      a.monitorRect = {0, 0, static_cast<LONG>(a.desktopMode.Width), static_cast<LONG>(a.desktopMode.Height)};
    // Collects the sizes without a format first, because SDL's pixel formats are dropped and each
    // size is offered in both display formats instead.
    std::vector<D3DDISPLAYMODE> sizes;
    const int modeCount = SDL_GetNumDisplayModes(i);
    for (int m = 0; m < modeCount; ++m) {
      SDL_DisplayMode mode;
      // Some drivers (the offscreen one) list a mode without a size.
      if (SDL_GetDisplayMode(i, m, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
      sizes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                       static_cast<UINT>(mode.refresh_rate > 0 ? mode.refresh_rate : 60), D3DFMT_UNKNOWN});
    }
    // A display with no usable mode still offers its desktop mode, so the mode list cannot end up
    // empty.
    if (sizes.empty()) sizes.push_back(a.desktopMode);
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
      for (D3DDISPLAYMODE mode : sizes) {
        // The loop variable is a copy, so the list of sizes stays as it is for the second format.
        mode.Format = format;
        a.modes.push_back(mode);
      }
    // Format is compared first, which keeps the modes of one format together, in rising order of
    // width, height and refresh rate. The sort is also what lets the next step work, since
    // std::unique only drops neighbours that are equal.
    std::sort(a.modes.begin(), a.modes.end(), [](const D3DDISPLAYMODE &l, const D3DDISPLAYMODE &r) {
      return std::tie(l.Format, l.Width, l.Height, l.RefreshRate) < std::tie(r.Format, r.Width, r.Height, r.RefreshRate);
    });
    // SDL may list one size several times with different pixel formats. With those dropped, two
    // entries of 1920x1080 at 60 Hz are equal and shrink to one for each display format.
    a.modes.erase(std::unique(a.modes.begin(), a.modes.end(),
                              [](const D3DDISPLAYMODE &l, const D3DDISPLAYMODE &r) {
                                return l.Width == r.Width && l.Height == r.Height &&
                                       l.RefreshRate == r.RefreshRate && l.Format == r.Format;
                              }),
                  a.modes.end());
    // Each pass adds exactly one adapter, so i is also this adapter's index in the table, which is
    // what masterAdapter refers to.
    a.masterAdapter = static_cast<UINT>(i);
    a.indexInGroup = 0;
    adapters.push_back(std::move(a));
  }
  // Balances the start above. The names SDL returned were copied into strings, so nothing in the
  // table points into SDL afterwards.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (adapters.empty()) adapters.push_back(DefaultSystemAdapter());
  return adapters;
}

}  // namespace

// Sets the caps, modes and format lists; the other fields keep the defaults of AdapterDesc.
// SystemAdapters overwrites the parts it can learn from SDL or the GL driver.
AdapterDesc StandardAdapter() {
  AdapterDesc a;
  a.caps = StandardCaps();
  AddModes(a, {{640, 480, 60},
               {800, 600, 60},
               {1024, 768, 60},
               {1024, 768, 75},
               {1280, 720, 60},
               {1280, 1024, 60},
               {1600, 1200, 60},
               {1920, 1080, 60}});
  a.textureFormats = {D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8,      D3DFMT_R5G6B5,    D3DFMT_X1R5G5B5,
                      D3DFMT_A1R5G5B5,     D3DFMT_A4R4G4B4,      D3DFMT_A8,        D3DFMT_L8,
                      D3DFMT_A8L8,         D3DFMT_L16,           D3DFMT_V8U8,      D3DFMT_Q8W8V8U8,
                      D3DFMT_V16U16,       D3DFMT_G16R16,        D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10,
                      D3DFMT_A16B16G16R16, D3DFMT_DXT1,
                      D3DFMT_DXT2,         D3DFMT_DXT3,          D3DFMT_DXT4,      D3DFMT_DXT5,
                      D3DFMT_R16F,         D3DFMT_G16R16F,       D3DFMT_A16B16G16R16F, D3DFMT_R32F,
                      D3DFMT_G32R32F,      D3DFMT_A32B32G32R32F};
  a.renderTargetFormats = {D3DFMT_A8R8G8B8,   D3DFMT_X8R8G8B8,   D3DFMT_R5G6B5,        D3DFMT_X1R5G5B5,
                           D3DFMT_A1R5G5B5,   D3DFMT_G16R16,     D3DFMT_A2R10G10B10,   D3DFMT_A16B16G16R16,
                           D3DFMT_R16F,       D3DFMT_G16R16F,    D3DFMT_A16B16G16R16F, D3DFMT_R32F,
                           D3DFMT_G32R32F,    D3DFMT_A32B32G32R32F};
  a.depthFormats = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32F_LOCKABLE};
  a.backBufferFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  return a;
}

// An adapter for exercising fallbacks: no hardware transform, no shaders, two texture stages and
// power-of-two textures of at most 1024. What is not overwritten here, such as the line caps and
// the largest stream stride, comes from StandardCaps.
AdapterDesc WeakAdapter() {
  AdapterDesc a;
  a.description = "Fernmoor Legacy Display Adapter";
  a.deviceId = 0x0002;
  a.videoMemoryMB = 16;
  D3DCAPS9 c = StandardCaps();
  c.Caps2 = D3DCAPS2_CANMANAGERESOURCE;
  c.Caps3 = 0;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  // Clears just these two bits and keeps the other device caps, unlike the fields around it that
  // are set anew.
  c.DevCaps &= ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE);
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE;
  c.SrcBlendCaps = c.DestBlendCaps = 0x1FFF;
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                  D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2;
  c.TextureFilterCaps = c.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                                  D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                                                  D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.VolumeTextureFilterCaps = 0;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_INDEPENDENTUV;
  c.VolumeTextureAddressCaps = 0;
  c.MaxTextureWidth = c.MaxTextureHeight = 1024;
  c.MaxVolumeExtent = 0;
  c.MaxTextureAspectRatio = 1024;
  c.MaxAnisotropy = 1;
  c.StencilCaps = 0xFF;
  c.TextureOpCaps = 0x00FFFFFF;
  c.MaxTextureBlendStages = c.MaxSimultaneousTextures = 2;
  c.VertexProcessingCaps = 0;
  c.MaxUserClipPlanes = 0;
  c.MaxVertexBlendMatrices = 0;
  c.MaxVertexBlendMatrixIndex = 0;
  c.MaxPointSize = 1.0f;
  c.MaxPrimitiveCount = 0xFFFF;
  c.MaxVertexIndex = 0xFFFF;
  c.MaxStreams = 4;
  // Version 0.0 tells a program that there are no vertex shaders, so the constant count and
  // instruction limits below are zero as well. The pixel shader fields follow the same rule.
  c.VertexShaderVersion = D3DVS_VERSION(0, 0);
  c.MaxVertexShaderConst = 0;
  c.PixelShaderVersion = D3DPS_VERSION(0, 0);
  c.PixelShader1xMaxValue = 0.0f;
  c.DevCaps2 = 0;
  c.DeclTypes = 0;
  c.NumSimultaneousRTs = 1;
  c.VS20Caps = {};
  c.PS20Caps = {};
  c.VertexTextureFilterCaps = 0;
  c.MaxVShaderInstructionsExecuted = c.MaxPShaderInstructionsExecuted = 0;
  c.MaxVertexShader30InstructionSlots = c.MaxPixelShader30InstructionSlots = 0;
  a.caps = c;
  AddModes(a, {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}});
  a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                      D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_L8,     D3DFMT_A8L8};
  a.renderTargetFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  a.depthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
  a.backBufferFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  a.maxMultiSample = 0;
  a.nonMaskableQualityLevels = 0;
  return a;
}

// Replaces the whole table at once. Snapshots taken earlier are copies and do not change.
void SetAdapterTable(std::vector<AdapterDesc> adapters) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_table = std::move(adapters);
}

void UseSystemAdapters() {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_table.reset();
}

std::vector<AdapterDesc> CurrentAdapterTable() {
  {
    // The lock covers only the check and the copy. It is released before SystemAdapters runs, so
    // slow display queries do not hold up the other functions.
    std::lock_guard<std::mutex> lock(g_tableMutex);
    if (g_table) return *g_table;
  }
  // Built anew on each call, so a display that was plugged in or removed shows up in the next
  // snapshot.
  return SystemAdapters();
}

// Works on its own copy, so the repairs and ordinals below never reach the stored table.
std::vector<AdapterDesc> SnapshotAdapters() {
  std::vector<AdapterDesc> adapters = CurrentAdapterTable();
  const UINT count = static_cast<UINT>(adapters.size());
  // A master index outside the table makes the adapter its own master: in a table of two, adapter
  // 1 with master 5 gets master 1. This has to be finished for all adapters before the group sizes
  // are counted.
  for (UINT i = 0; i < count; ++i)
    if (adapters[i].masterAdapter >= count) adapters[i].masterAdapter = i;
  for (UINT i = 0; i < count; ++i) {
    AdapterDesc &a = adapters[i];
    // Adapters without a real monitor get a made-up handle. It is the index plus one because
    // adapter 0 would otherwise have a null handle.
    if (!a.monitor) a.monitor = reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(i + 1));
    a.caps.AdapterOrdinal = i;
    a.caps.MasterAdapterOrdinal = a.masterAdapter;
    a.caps.AdapterOrdinalInGroup = a.indexInGroup;
    // Counts the adapters that name this one as master, itself included. Masters 0, 0 and 2 give
    // group sizes 2, 0 and 1.
    UINT groupSize = 0;
    for (const AdapterDesc &other : adapters)
      if (other.masterAdapter == i) ++groupSize;
    // Only a group's master reports the group's size.
    a.caps.NumberOfAdaptersInGroup = a.masterAdapter == i ? std::max<UINT>(groupSize, 1) : 0;
  }
  return adapters;
}

// A new call replaces what was still queued, and a count of zero cancels it.
void FailNextCreateDevice(HRESULT hr, UINT count) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_createFailure = hr;
  g_createFailures = count;
}

// The setting holds until it is changed; unlike the device failures it is not used up. An edge of
// zero lifts it.
void RefuseTexturesFrom(UINT edge, HRESULT hr) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  g_refusedTextureEdge = edge;
  g_refusedTextureResult = hr;
}

HRESULT TextureRefusal(UINT width, UINT height) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  // One long side is enough to be refused. With an edge of 2048, a 2048x16 texture is refused and
  // a 2047x2047 one passes.
  if (g_refusedTextureEdge == 0 || (width < g_refusedTextureEdge && height < g_refusedTextureEdge)) return S_OK;
  return g_refusedTextureResult;
}

// Looks and counts down under one lock, so two threads creating devices cannot both use up the
// same queued failure.
HRESULT TakeCreateDeviceFailure() {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  if (g_createFailures == 0) return S_OK;
  --g_createFailures;
  return g_createFailure;
}

bool Contains(const std::vector<D3DFORMAT> &formats, D3DFORMAT format) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace fernmoor::d3d9
