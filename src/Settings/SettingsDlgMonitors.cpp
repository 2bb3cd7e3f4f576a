// The settings program's view of the displays: adapters with their full-screen modes and monitors, the monitor
// list of the dialog and the per-monitor display mode.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Engine/Utils/StringFormat.h"
#include "ModuleLanguages.h"
#include "SettingsDlg.h"

namespace {

// Item data in the monitor list is the monitor's index, plus 1000 for its multi-monitor entry: 2
// means monitor 2 alone, 1002 means multi-monitor mode with monitor 2 as master. The offset must
// stay above the largest monitor index.
constexpr int MASTER_ITEM = 1000;

// The device-confirmation hook of the dialog: every device is good enough for a list of modes.
bool ConfirmDevice(const D3DCAPS9 &, DWORD, D3DFORMAT) { return true; }

void Release(IDirect3D9 *d3d) {
  if (d3d) d3d->Release();
}

}  // namespace

// Both checks are needed: the first asks whether the device offers the depth format at all, the
// second whether it works with a render target of the adapter format. On false, *out is left
// unset, so callers must test the result first.
bool FindDepthStencilFormat(IDirect3D9 *d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT *out) {
  static const D3DFORMAT candidates[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16};
  for (D3DFORMAT format : candidates) {
    if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat, format))) {
      *out = format;
      return true;
    }
  }
  return false;
}

// Monitor 2 turns "ModeWidth" into "ModeWidth2"; monitor 0 keeps "ModeWidth", the name
// FillModeList also gives as the fallback for the other monitors.
std::string CSettingsDlg::MonitorValueName(const char *name, int monitor) {
  return monitor == 0 ? std::string(name) : std::string(name) + std::to_string(monitor);
}

// Fills both tables in step: an adapter without a usable full-screen mode adds to neither, which
// keeps record i of one matching record i of the other. Load the settings first, as the end
// corrects CurMonitor against the new tables.
HRESULT CSettingsDlg::EnumerateAdapters() {
  m_Adapters.clear();
  m_Monitors.clear();
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return E_FAIL;
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Caps);
  for (UINT a = 0; a < d3d->GetAdapterCount() && m_Adapters.size() < std::min(MAX_ADAPTERS, MAX_MONITORS); ++a) {
    AdapterRecord adapter;
    d3d->GetAdapterDisplayMode(a, &adapter.desktopMode);
    std::vector<D3DFORMAT> formats{adapter.desktopMode.Format};
    std::vector<DisplayModeEntry> kept;
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
      const UINT count = d3d->GetAdapterModeCount(a, format);
      for (UINT m = 0; m < count; ++m) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d->EnumAdapterModes(a, format, m, &mode))) continue;
        if (mode.Width < 640 || mode.Height < 480) continue;
        // Modes that differ only in refresh rate collapse into one entry, because the entry has no
        // field for it: 1920 x 1080 at 60 and at 144 Hz is listed once.
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const DisplayModeEntry &e) {
          return e.width == mode.Width && e.height == mode.Height && e.format == mode.Format;
        });
        if (seen) continue;
        kept.push_back({mode.Width, mode.Height, mode.Format});
        if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end()) formats.push_back(mode.Format);
      }
      if (!kept.empty()) break;  // 16-bit modes only where there is no 32-bit one
    }
    // Widest first, so that index 0, which MatchDisplayMode returns when nothing fits, is the
    // largest choice by width.
    std::sort(kept.begin(), kept.end(), [](const DisplayModeEntry &l, const DisplayModeEntry &r) {
      if (l.width != r.width) return l.width > r.width;
      if (l.height != r.height) return l.height > r.height;
      return l.format < r.format;
    });
    DeviceRecord device;
    d3d->GetDeviceCaps(a, D3DDEVTYPE_HAL, &device.caps);
    std::vector<D3DFORMAT> usable;
    for (D3DFORMAT format : formats) {
      if (FAILED(d3d->CheckDeviceType(a, D3DDEVTYPE_HAL, format, format, FALSE))) continue;
      // ConfirmDevice accepts everything, so formats are dropped by the full-screen check above or
      // the depth search below. The software attempt is reached when the device has no hardware
      // transform and lighting.
      bool confirmed = (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) &&
                       ConfirmDevice(device.caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, format);
      if (!confirmed) confirmed = ConfirmDevice(device.caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, format);
      D3DFORMAT depth;
      if (confirmed && FindDepthStencilFormat(d3d, a, D3DDEVTYPE_HAL, format, &depth)) usable.push_back(format);
    }
    for (const DisplayModeEntry &mode : kept)
      for (D3DFORMAT format : usable)
        if (format == mode.format) device.modes.push_back(mode);
    if (device.modes.empty()) continue;
    adapter.devices.push_back(device);

    // If the monitor query fails, the record is still added, with an empty name and a zero
    // rectangle, to keep the tables in step. Otherwise the name starts as the device name and
    // gives way to the description of the first active display device, if there is one.
    MonitorRecord monitor;
    monitor.monitor = d3d->GetAdapterMonitor(a);
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor.monitor, reinterpret_cast<MONITORINFO *>(&info))) {
      std::snprintf(monitor.name, sizeof monitor.name, "%s", info.szDevice);
      monitor.rect = info.rcMonitor;
      DISPLAY_DEVICEA device{};
      device.cb = sizeof device;
      for (DWORD i = 0; EnumDisplayDevicesA(info.szDevice, i, &device, 0); ++i) {
        if (device.StateFlags & DISPLAY_DEVICE_ACTIVE) {
          // The monitor's own name would come from WMI, which this platform lacks: its description stands in.
          std::snprintf(monitor.name, sizeof monitor.name, "%s", device.DeviceString);
          break;
        }
        device.cb = sizeof device;
      }
    }
    m_Adapters.push_back(adapter);
    m_Monitors.push_back(monitor);
  }
  if (m_Adapters.empty()) {
    Release(d3d);
    return E_FAIL;
  }
  Release(d3d);
  // The cast turns a negative index into a huge one, so one test covers both ends. Example: a
  // stored 2 with two monitors left gives 2 >= 2 and falls back to 0.
  if (static_cast<unsigned>(Int("CurMonitor")) >= m_Monitors.size()) SetInt("CurMonitor", 0);
  return S_OK;
}

void CSettingsDlg::FillMonitorList() {
  SendMessageA(m_MonitorList, CB_RESETCONTENT, 0, 0);
  SetChecked(m_BlackScreens, Int("ShowBlackScreens") != 0);
  const bool several = m_Monitors.size() >= 2;
  EnableWindow(m_BlackScreens, several);
  EnableWindow(m_MonitorList, several);
  const int current = Int("CurMonitor");
  for (size_t i = 0; i < m_Monitors.size(); ++i) {
    if (m_Adapters[i].devices.empty() || m_Adapters[i].devices[0].modes.empty()) continue;
    const LRESULT item = SendMessageA(m_MonitorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_Monitors[i].name));
    SendMessageA(m_MonitorList, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
    if (static_cast<int>(i) == current) SendMessageA(m_MonitorList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
  if (several && m_Caps.NumberOfAdaptersInGroup >= 2) {
    // The count is taken before the master entries are added, so the loop covers as many items as
    // there are plain ones. Two monitors give item data 0 and 1, then 1000 and 1001.
    const int count = static_cast<int>(SendMessageA(m_MonitorList, CB_GETCOUNT, 0, 0));
    const std::string format = Tr("Multi-monitor: %s master");
    for (int j = 0; j < count; ++j) {
      const int i = static_cast<int>(SendMessageA(m_MonitorList, CB_GETITEMDATA, static_cast<WPARAM>(j), 0));
      const std::string text = StringFormat(format.c_str(), m_Monitors[static_cast<size_t>(i)].name);
      const LRESULT item = SendMessageA(m_MonitorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageA(m_MonitorList, CB_SETITEMDATA, static_cast<WPARAM>(item), MASTER_ITEM + i);
      if (Int("EnableMultiMonitorMode") != 0 && current == i) {
        SendMessageA(m_MonitorList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        EnableWindow(m_BlackScreens, FALSE);
      }
    }
  }
}

// Choosing item data 1001 sets EnableMultiMonitorMode to 1 and CurMonitor to 1. CurMonitor must be
// stored before FillModeList, which reads it to decide whose modes to show.
void CSettingsDlg::OnMonitorSelected() {
  const LRESULT selected = SendMessageA(m_MonitorList, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return;
  int value = static_cast<int>(SendMessageA(m_MonitorList, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  if (value < MASTER_ITEM) {
    SetInt("EnableMultiMonitorMode", 0);
  } else {
    SetInt("EnableMultiMonitorMode", 1);
    value -= MASTER_ITEM;
  }
  SetInt("CurMonitor", value);
  FillModeList();
  EnableWindow(m_BlackScreens, Int("EnableMultiMonitorMode") == 0);
}

// Index 0 also stands for no match or an unknown adapter, so a caller cannot tell these from a
// match on the first mode.
int CSettingsDlg::MatchDisplayMode(size_t adapter, UINT width, UINT height, D3DFORMAT format) const {
  if (adapter >= m_Adapters.size()) return 0;
  for (const DeviceRecord &device : m_Adapters[adapter].devices)
    for (size_t k = 0; k < device.modes.size(); ++k)
      if (device.modes[k].width == width && device.modes[k].height == height && device.modes[k].format == format)
        return static_cast<int>(k);
  return 0;
}

// Each value is looked up under the monitor's own name, with the plain name as fallback. With
// UseDesktopRes set, the current desktop mode replaces the stored one; if Direct3D cannot be
// created, the stored mode stays. The selection shown is not written back: the stored mode changes
// when the user picks an entry.
void CSettingsDlg::FillModeList() {
  SendMessageA(m_ModeList, CB_RESETCONTENT, 0, 0);
  const int c = Int("CurMonitor");
  const int useDesktop = m_Settings.GetNodeOr(MonitorValueName("UseDesktopRes", c), "UseDesktopRes").GetInt();
  D3DDISPLAYMODE wanted{static_cast<UINT>(m_Settings.GetNodeOr(MonitorValueName("ModeWidth", c), "ModeWidth").GetInt()),
                        static_cast<UINT>(m_Settings.GetNodeOr(MonitorValueName("ModeHeight", c), "ModeHeight").GetInt()),
                        0,
                        static_cast<D3DFORMAT>(m_Settings.GetNodeOr(MonitorValueName("ModeFormat", c), "ModeFormat").GetInt())};
  if (useDesktop != 0) {
    if (IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION)) {
      d3d->GetAdapterDisplayMode(static_cast<UINT>(c), &wanted);
      d3d->Release();
    }
  }
  const int selected = MatchDisplayMode(static_cast<size_t>(c), wanted.Width, wanted.Height, wanted.Format);
  SetChecked(m_DesktopRes, useDesktop != 0);
  EnableWindow(m_ModeList, useDesktop == 0);
  if (static_cast<size_t>(c) >= m_Adapters.size() || m_Adapters[static_cast<size_t>(c)].devices.empty()) return;
  const std::vector<DisplayModeEntry> &modes = m_Adapters[static_cast<size_t>(c)].devices[0].modes;
  for (size_t k = 0; k < modes.size(); ++k) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld x %ld", static_cast<long>(modes[k].width), static_cast<long>(modes[k].height));
    const LRESULT item = SendMessageA(m_ModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(m_ModeList, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(k));
    if (static_cast<int>(k) == selected) SendMessageA(m_ModeList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
}

void CSettingsDlg::OnModeSelected() {
  const LRESULT selected = SendMessageA(m_ModeList, CB_GETCURSEL, 0, 0);
  const int c = Int("CurMonitor");
  if (selected == CB_ERR || static_cast<size_t>(c) >= m_Adapters.size() || m_Adapters[static_cast<size_t>(c)].devices.empty())
    return;
  const size_t k = static_cast<size_t>(SendMessageA(m_ModeList, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  const std::vector<DisplayModeEntry> &modes = m_Adapters[static_cast<size_t>(c)].devices[0].modes;
  if (k >= modes.size()) return;
  // Stores the size and format, not the list index, so the choice still holds if the set or order
  // of modes changes. For monitor 1 at 1280 x 720 this sets ModeWidth1 to 1280 and ModeHeight1 to
  // 720.
  SetInt(MonitorValueName("ModeWidth", c), static_cast<int>(modes[k].width));
  SetInt(MonitorValueName("ModeHeight", c), static_cast<int>(modes[k].height));
  SetInt(MonitorValueName("ModeFormat", c), static_cast<int>(modes[k].format));
}
