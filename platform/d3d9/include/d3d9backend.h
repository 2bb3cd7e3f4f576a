// The platform's own side of the Direct3D 9 stand-in (not a Windows interface): the adapter table
// that Direct3DCreate9 reads, what the null back end counts, and the hooks tests use to make a
// device lost or a device creation fail.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d9.h"

namespace fernmoor::d3d9 {

// One display adapter as Direct3D reports it.
struct AdapterDesc {
  std::string description = "Fernmoor Display Adapter";
  std::string driver = "fernmoor_d3d9";
  std::string deviceName = "\\\\.\\DISPLAY1";
  DWORD vendorId = 0x1AF4;
  DWORD deviceId = 0x0001;
  DWORD subSysId = 0;
  DWORD revision = 1;
  LONGLONG driverVersion = 0x0009000000000001LL;
  GUID deviceIdentifier = {0x46E4D3A1, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};

  D3DDISPLAYMODE desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
  // Full-screen modes, of every format (GetAdapterModeCount filters by format).
  std::vector<D3DDISPLAYMODE> modes;
  HMONITOR monitor = nullptr;  // null: the adapter's ordinal + 1
  RECT monitorRect = {0, 0, 1024, 768};

  // Capabilities; the group and ordinal fields are filled from the table position.
  D3DCAPS9 caps{};
  UINT masterAdapter = 0;   // first adapter of this adapter's group
  UINT indexInGroup = 0;
  UINT videoMemoryMB = 256;

  std::vector<D3DFORMAT> textureFormats;       // usable as textures (and cube textures)
  std::vector<D3DFORMAT> renderTargetFormats;  // usable as render targets
  std::vector<D3DFORMAT> depthFormats;         // usable as depth-stencil surfaces
  std::vector<D3DFORMAT> backBufferFormats;    // CheckDeviceType accepts these as display and back buffer
  // Highest maskable sample count (D3DMULTISAMPLE_2_SAMPLES...); 0 for none.
  DWORD maxMultiSample = 8;
  DWORD nonMaskableQualityLevels = 4;
  bool refuseAdapterGroupDevice = false;  // the driver refuses D3DCREATE_ADAPTERGROUP_DEVICE
};

// A capable adapter of its time (shader model 3, hardware vertex processing, DXT, float formats).
AdapterDesc StandardAdapter();
// An old adapter: fixed function only, power-of-two textures up to 1024, 16 MB, no multisampling.
AdapterDesc WeakAdapter();

// Adapters come from the system's displays (SDL2) unless a table is set. Direct3DCreate9 takes a
// snapshot: a table set later affects the next Direct3D object.
void SetAdapterTable(std::vector<AdapterDesc> adapters);
void UseSystemAdapters();
std::vector<AdapterDesc> CurrentAdapterTable();

// The next `count` CreateDevice calls fail with `hr` (tests of creation fall-backs).
void FailNextCreateDevice(HRESULT hr, UINT count = 1);

// From now on CreateTexture fails with `hr` for every texture `edge` or more texels wide or high, as a
// device short of memory refuses large textures; an edge of 0 (the default) refuses nothing.
void RefuseTexturesFrom(UINT edge, HRESULT hr = E_OUTOFMEMORY);

// Kinds of state the front end sends to the back end.
enum class StateKind : int {
  Render,
  TextureStage,
  Sampler,
  Transform,
  Light,
  LightEnable,
  Material,
  ClipPlane,
  Viewport,
  Scissor,
  StreamSource,
  StreamFrequency,
  Indices,
  VertexDeclaration,
  Fvf,
  VertexShader,
  PixelShader,
  VertexShaderConstant,
  PixelShaderConstant,
  Texture,
  RenderTarget,
  DepthStencil,
  GammaRamp,
  Count
};
constexpr int kStateKindCount = static_cast<int>(StateKind::Count);

// What the null back end has counted since the device was created (or the counters were reset).
struct BackendStats {
  std::uint64_t drawCalls = 0;
  std::uint64_t primitives = 0;
  std::uint64_t vertices = 0;
  std::uint64_t clears = 0;
  std::uint64_t presents = 0;
  std::vector<std::uint64_t> presentsPerSwapChain;  // by swap-chain id (implicit chains first)
  std::array<std::uint64_t, kStateKindCount> stateSends{};
  std::array<std::uint64_t, 256> renderStateSends{};  // by D3DRENDERSTATETYPE
  std::uint64_t resourcesCreated = 0;
  std::uint64_t resourcesDestroyed = 0;
  std::uint64_t uploads = 0;  // unlocks that changed resource memory
  std::uint64_t stretchRects = 0;
  std::uint64_t colorFills = 0;
  std::uint64_t readbacks = 0;  // GetRenderTargetData and GetFrontBufferData
  std::uint64_t sends(StateKind kind) const { return stateSends[static_cast<int>(kind)]; }
};

// What draws for a device. Null draws nothing and keeps clears, fills and copies exact in the
// surfaces' memory; OpenGL renders through a GL context of a hidden SDL2 window.
enum class BackendKind { Null, OpenGL };
// Devices created from now on use this back end. Until it is called (or after UseDefaultBackend)
// the environment decides: "FERNMOOR_D3D9_BACKEND" set to "gl" picks OpenGL, anything else Null.
void SetBackendKind(BackendKind kind);
void UseDefaultBackend();
// The back end the device runs on: a device asked for OpenGL where no GL context can be made
// runs on the null back end (and says so on stderr).
BackendKind GetBackendKind(IDirect3DDevice9 *device);

// The device must be one made by this stand-in.
BackendStats GetBackendStats(IDirect3DDevice9 *device);
void ResetBackendStats(IDirect3DDevice9 *device);

// Makes the device lost: TestCooperativeLevel answers D3DERR_DEVICELOST `lostAnswers` times, then
// D3DERR_DEVICENOTRESET until a Reset succeeds.
void LoseDevice(IDirect3DDevice9 *device, UINT lostAnswers = 1);

// Present with D3DPRESENT_DONOTWAIT answers D3DERR_WASSTILLDRAWING this many times first.
void SetPresentBusy(IDirect3DDevice9 *device, UINT busyAnswers);

// While recording, every D3DPERF_BeginEvent appends its name; Take returns them and empties the record.
void RecordPerfEvents(bool on);
std::vector<std::wstring> TakePerfEvents();

}  // namespace fernmoor::d3d9
