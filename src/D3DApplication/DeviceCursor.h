// The device's hardware cursor made from a Windows cursor.
#pragma once

#include "d3d9.h"
#include "windows.h"

// Reads the cursor's bitmaps and gives the device their picture with the cursor's hot spot.
HRESULT SetDeviceCursor(IDirect3DDevice9 *device, HCURSOR cursor);
