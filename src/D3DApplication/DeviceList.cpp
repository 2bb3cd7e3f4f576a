/*
 * Orders display modes, finds a mode's place in an adapter's list and words a device for the log.
 * The functions keep no state and work on the caller's records alone.
 */
#include "D3DApplication/DeviceList.h"

#include <cstdio>
#include <cstring>

bool CompareDisplayModes(const D3DDISPLAYMODE &a, const D3DDISPLAYMODE &b) {
  if (a.Width != b.Width) return a.Width < b.Width;
  if (a.Height != b.Height) return a.Height < b.Height;
  // Equal modes compare false both ways, as a strict ordering for sorting requires.
  return a.Format > b.Format;
}

UINT FindDisplayModeIndex(const AdapterInfo *adapters, UINT adapterCount, UINT adapter, const D3DDISPLAYMODE &mode) {
  if (adapter >= adapterCount) return 0;
  const AdapterInfo &info = adapters[adapter];
  for (UINT d = 0; d < info.deviceCount; ++d) {
    const DeviceInfo &device = info.devices[d];
    for (UINT m = 0; m < device.modeCount; ++m) {
      const DeviceMode &candidate = device.modes[m];
      if (candidate.width == mode.Width && candidate.height == mode.Height && candidate.format == mode.Format) return m;
    }
  }
  // Index 0 is also a valid match, so the result alone does not tell a caller which case it was.
  return 0;
}

void DescribeDevice(D3DDEVTYPE type, DWORD behavior, const char *adapterDescription, char *out, size_t size) {
  const bool hal = type == D3DDEVTYPE_HAL;
  const char *typeName = type == D3DDEVTYPE_REF ? "REF" : (hal ? "HAL" : "SW");
  const char *label = "";
  // A pure device carries the hardware flag as well, so this test has to come before the plain
  // hardware one.
  if ((behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (behavior & D3DCREATE_PUREDEVICE))
    label = hal ? " (pure hw vp)" : " (simulated pure hw vp)";
  else if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
    label = hal ? " (hw vp)" : " (simulated hw vp)";
  else if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING)
    label = hal ? " (mixed vp)" : " (simulated mixed vp)";
  else if (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
    label = " (sw vp)";
  if (hal)
    std::snprintf(out, size, "%s%s: %s", typeName, label, adapterDescription ? adapterDescription : "");
  else
    std::snprintf(out, size, "%s%s", typeName, label);
}
