// The records of the frame's device list and monitor table.
#pragma once

#include <windows.h>

#include <d3d9.h>

constexpr UINT MAX_ADAPTERS = 10;
constexpr UINT MAX_DEVICE_MODES = 150;
// Modes kept while enumerating an adapter.
constexpr UINT MAX_ENUMERATED_MODES = 100;

// One attached monitor.
struct MonitorInfo {
  char deviceName[128];
  char monitorName[128];
  HMONITOR monitor;  // null: not used for windows
  RECT rect;         // desktop coordinates
  int adapter;       // index into the device list, -1 when none
  HWND window;
  UINT refreshRate;  // Hz
};

struct DeviceMode {
  UINT width;
  UINT height;
  D3DFORMAT format;
  DWORD behavior;  // hardware or software vertex processing
  D3DFORMAT depthStencilFormat;
};

// One device type of an adapter (only the HAL is listed).
struct DeviceInfo {
  D3DDEVTYPE type;
  D3DCAPS9 caps;
  char description[8];
  int canDoWindowed;
  int windowedDefault;
  UINT modeCount;
  DeviceMode modes[MAX_DEVICE_MODES];
  UINT currentMode;
  int multisample;
};

// One Direct3D adapter with at least one usable device.
struct AdapterInfo {
  D3DADAPTER_IDENTIFIER9 identifier;
  D3DDISPLAYMODE desktopMode;
  UINT deviceCount;
  DeviceInfo devices[1];
  UINT currentDevice;
};

// Width ascending, then height, then format code descending (R5G6B5 before X8R8G8B8 at one size).
bool CompareDisplayModes(const D3DDISPLAYMODE &a, const D3DDISPLAYMODE &b);

// The first mode of that size and format in the adapter's first device that has one; 0 when none.
UINT FindDisplayModeIndex(const AdapterInfo *adapters, UINT adapterCount, UINT adapter, const D3DDISPLAYMODE &mode);

// The device description of the log: device type, vertex-processing label and, for the HAL, the adapter.
void DescribeDevice(D3DDEVTYPE type, DWORD behavior, const char *adapterDescription, char *out, size_t size);
