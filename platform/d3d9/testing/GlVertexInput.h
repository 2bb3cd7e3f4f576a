// Vertex layouts as the GL back end reads them: a flexible vertex format turned into the
// declaration it stands for, and the layout of the draw at hand.
#pragma once

#include <vector>

#include "DeviceState.h"

namespace fernmoor::d3d9 {

// The elements a flexible vertex format describes, all in stream 0, without the end marker.
std::vector<D3DVERTEXELEMENT9> DeclarationFromFvf(DWORD fvf);

// The current draw's layout: the declaration's elements if one is set, else the format's.
std::vector<D3DVERTEXELEMENT9> CurrentVertexLayout(const DeviceState &state);

// Bytes one element of a declaration type takes (0 for UNUSED or an unknown type).
UINT DeclTypeSize(BYTE type);

}  // namespace fernmoor::d3d9
