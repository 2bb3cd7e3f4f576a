// Test hooks: the front end's state of a device, as the fixed-function keys and blocks read it, and its cursor.
#pragma once

#include <vector>

#include "DeviceState.h"
#include "d3d9.h"

namespace fernmoor::d3d9 {

// The device must be one made by this stand-in.
const DeviceState &GetDeviceState(IDirect3DDevice9 *device);

// The hardware cursor SetCursorProperties gave the device: A8R8G8B8 pixels, row 0 at the top.
struct DeviceCursor {
  UINT width = 0, height = 0, hotSpotX = 0, hotSpotY = 0;
  std::vector<D3DCOLOR> pixels;
  bool shown = false;      // ShowCursor(TRUE) on the device
  bool onDisplay = false;  // the display's cursor is this picture
};
DeviceCursor GetDeviceCursor(IDirect3DDevice9 *device);

}  // namespace fernmoor::d3d9
