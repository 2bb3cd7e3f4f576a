// Test hook: the front end's state of a device, as the fixed-function keys and blocks read it.
#pragma once

#include "DeviceState.h"
#include "d3d9.h"

namespace fernmoor::d3d9 {

// The device must be one made by this stand-in.
const DeviceState &GetDeviceState(IDirect3DDevice9 *device);

}  // namespace fernmoor::d3d9
