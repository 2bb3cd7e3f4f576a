// The list of usable adapters, devices and display modes.
#include "D3DApplication/D3DApplication.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "D3DApplication/ErrorMessages.h"

namespace {

// Fills the adapter table from which InitDevice later takes its adapter, device and mode. For each
// adapter BuildDeviceList gathers display modes without duplicates, then tests every pixel format
// once and copies the modes of passing formats into the device entry. FindDepthStencilFormat
// supplies the depth format for those tests. An adapter is counted only when at least one mode
// survives, and the first counted one gets its desktop mode preselected.
bool SameMode(const D3DDISPLAYMODE &a, const D3DDISPLAYMODE &b) {
  return a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

}  // namespace

// Walks the candidates in order of preference and stores the first one that is allowed and
// supported. With 24 depth and 8 stencil bits asked for, D3DFMT_D32 and D3DFMT_D24X8 drop out
// because s is not 0, so D3DFMT_D24S8 is the first one tested. When nothing fits it returns false
// and leaves *format untouched.
bool CD3DApplication::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                             D3DFORMAT *format) {
  const UINT d = m_dwMinDepthBits;
  const UINT s = m_dwMinStencilBits;
  const struct {
    D3DFORMAT format;
    bool allowed;
  } candidates[] = {{D3DFMT_D32, d <= 32 && s == 0},    {D3DFMT_D24X8, d <= 24 && s == 0},
                    {D3DFMT_D24S8, d <= 24 && s <= 8},  {D3DFMT_D24X4S4, d <= 24 && s <= 4},
                    {D3DFMT_D16, d <= 16 && s == 0},    {D3DFMT_D15S1, d <= 15 && s <= 1}};
  for (const auto &candidate : candidates) {
    if (!candidate.allowed) continue;
    if (SUCCEEDED(m_pD3D->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, candidate.format)) &&
        SUCCEEDED(m_pD3D->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat, candidate.format))) {
      *format = candidate.format;
      return true;
    }
  }
  return false;
}

HRESULT CD3DApplication::BuildDeviceList() {
  m_AdapterCount = 0;
  const UINT adapterCount = std::min(m_pD3D->GetAdapterCount(), MAX_ADAPTERS);
  for (UINT ordinal = 0; ordinal < adapterCount; ++ordinal) {
    // The slot index is the count of accepted adapters, so a rejected adapter's slot is cleared
    // and filled again by the next one.
    AdapterInfo &adapter = m_Adapters[m_AdapterCount];
    std::memset(&adapter, 0, sizeof(adapter));
    m_pD3D->GetAdapterIdentifier(ordinal, 0, &adapter.identifier);
    m_pD3D->GetAdapterDisplayMode(ordinal, &adapter.desktopMode);

    // The desktop format goes in first, so index 0 stands for it in the windowed test further
    // down.
    std::vector<D3DFORMAT> formats{adapter.desktopMode.Format};
    std::vector<D3DDISPLAYMODE> modes;
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
      const UINT count = m_pD3D->GetAdapterModeCount(ordinal, format);
      for (UINT m = 0; m < count && modes.size() < MAX_ENUMERATED_MODES; ++m) {
        D3DDISPLAYMODE mode{};
        if (FAILED(m_pD3D->EnumAdapterModes(ordinal, format, m, &mode))) continue;
        if (mode.Width < 640 || mode.Height < 480) continue;
        // SameMode ignores the refresh rate, so a resolution offered at 60 and 75 Hz is kept once.
        if (std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE &kept) { return SameMode(kept, mode); }))
          continue;
        modes.push_back(mode);
        if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end()) formats.push_back(mode.Format);
      }
    }
    std::sort(modes.begin(), modes.end(), CompareDisplayModes);

    DeviceInfo &device = adapter.devices[0];
    device.type = D3DDEVTYPE_HAL;
    m_pD3D->GetDeviceCaps(ordinal, device.type, &device.caps);
    std::strcpy(device.description, "HAL");
    // Packs the version into one number for the comparison: 2.0 becomes 20 and 1.4 becomes 14.
    const UINT psVersion = D3DSHADER_VERSION_MAJOR(device.caps.PixelShaderVersion) * 10 +
                           D3DSHADER_VERSION_MINOR(device.caps.PixelShaderVersion);
    if (psVersion < m_MinPixelShaderVersion) continue;

    struct Usable {
      bool ok = false;
      DWORD behavior = 0;
      D3DFORMAT depth = D3DFMT_UNKNOWN;
    };
    std::vector<Usable> usable(formats.size());
    for (size_t f = 0; f < formats.size(); ++f) {
      const D3DFORMAT format = formats[f];
      if (FAILED(m_pD3D->CheckDeviceType(ordinal, device.type, format, format, FALSE))) continue;
      Usable &u = usable[f];
      const bool hwTnL = (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
      const bool shadersOk =
          !m_bHardwareVertexProcessingNeedsVertexShaders || D3DSHADER_VERSION_MAJOR(device.caps.VertexShaderVersion) > 0;
      // Hardware vertex processing is tried first. If the caps lack it, or AcceptDeviceCaps turns
      // it down, the format gets a second chance with software processing.
      if (hwTnL && shadersOk && SUCCEEDED(AcceptDeviceCaps(device.caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, format))) {
        u.ok = true;
        u.behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
      } else if (SUCCEEDED(AcceptDeviceCaps(device.caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, format))) {
        u.ok = true;
        u.behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
      }
      // Without a depth buffer u.depth stays D3DFMT_UNKNOWN. With one, a format that has no
      // matching depth format is dropped.
      if (u.ok && m_bUseDepthBuffer && !FindDepthStencilFormat(ordinal, device.type, format, &u.depth)) u.ok = false;
    }
    for (const D3DDISPLAYMODE &mode : modes) {
      // The search always hits, because each kept mode had its format added to the list, so f is a
      // valid index into usable.
      const size_t f = static_cast<size_t>(std::find(formats.begin(), formats.end(), mode.Format) - formats.begin());
      if (!usable[f].ok || device.modeCount >= MAX_DEVICE_MODES) continue;
      device.modes[device.modeCount++] = DeviceMode{mode.Width, mode.Height, mode.Format, usable[f].behavior, usable[f].depth};
    }
    if (usable[0].ok) {
      device.canDoWindowed = 1;
      device.windowedDefault = 1;
    }
    // Modes decide whether the adapter counts; a usable desktop format alone does not.
    if (device.modeCount > 0) adapter.deviceCount = 1;
    if (adapter.deviceCount > 0) ++m_AdapterCount;
  }
  if (m_AdapterCount == 0) return D3DAPPERR_NOCOMPATIBLEDEVICES;

  AdapterInfo &first = m_Adapters[0];
  first.currentDevice = 0;
  // Mode 0 remains the choice when no listed mode equals the desktop in width, height and format.
  first.devices[0].currentMode = 0;
  for (UINT d = 0; d < first.deviceCount; ++d) {
    const DeviceInfo &device = first.devices[d];
    bool found = false;
    for (UINT m = 0; m < device.modeCount && !found; ++m) {
      const DeviceMode &mode = device.modes[m];
      if (mode.width == first.desktopMode.Width && mode.height == first.desktopMode.Height &&
          mode.format == first.desktopMode.Format) {
        first.devices[0].currentMode = m;
        found = true;
      }
    }
    if (found) break;
  }
  m_bWindowed = 1;
  return S_OK;
}
