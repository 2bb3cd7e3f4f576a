// The adapter table that a Direct3D object works from.
#pragma once

#include <vector>

#include "d3d9backend.h"

namespace fernmoor::d3d9 {

// A snapshot of the table with the group and ordinal fields of every adapter's caps filled in.
std::vector<AdapterDesc> SnapshotAdapters();

// Takes one queued CreateDevice failure, or S_OK when none is queued.
HRESULT TakeCreateDeviceFailure();
// The failure RefuseTexturesFrom asks for a texture of this size, or S_OK.
HRESULT TextureRefusal(UINT width, UINT height);

bool Contains(const std::vector<D3DFORMAT> &formats, D3DFORMAT format);

}  // namespace fernmoor::d3d9
