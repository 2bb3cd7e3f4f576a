// Memory layout of the Direct3D formats that the stand-in keeps in memory.
#pragma once

#include "d3d9types.h"

namespace fernmoor::d3d9 {

struct FormatInfo {
  UINT bitsPerPixel = 0;  // 0 for an unknown format; per pixel also for block formats (4 or 8)
  UINT blockBytes = 0;    // 8 or 16 for 4x4 block formats, else 0
  bool depth = false;
  bool stencil = false;
  bool lockableDepth = false;
  bool known() const { return bitsPerPixel != 0; }
  bool compressed() const { return blockBytes != 0; }
};

FormatInfo GetFormatInfo(D3DFORMAT format);

// Row pitch and row count of a level of the given size, as locks report them.
UINT FormatPitch(D3DFORMAT format, UINT width);
UINT FormatRows(D3DFORMAT format, UINT height);
inline UINT FormatLevelBytes(D3DFORMAT format, UINT width, UINT height) {
  return FormatPitch(format, width) * FormatRows(format, height);
}

// Number of levels of a full mip chain down to 1x1.
UINT FullMipCount(UINT width, UINT height);

bool IsPowerOfTwo(UINT value);

}  // namespace fernmoor::d3d9

namespace fernmoor::d3d9 {
// Bytes of one vertex of a flexible vertex format; 0 for a format without a position.
UINT FvfVertexSize(DWORD fvf);
}  // namespace fernmoor::d3d9
