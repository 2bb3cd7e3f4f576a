/*
 * Walks the flag bits of a Direct3D 9 vertex format in the fixed order its elements have in
 * memory, so that the running offset gives each element's place and, at the end, the stride.
 */
#pragma once
// Byte offsets of the elements of a flexible-vertex-format vertex.

#include <cstdint>

#include <d3d9.h>

// An offset of -1 marks an absent element. Entries of tex at or past texCount stay 0, so check
// texCount before using them.
struct FvfLayout {
  uint32_t stride = 0;
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int texCount = 0;
  int tex[8] = {};
  int texFloats[8] = {};  // 1 to 4 floats per set

  static FvfLayout Of(DWORD fvf) {
    FvfLayout l;
    uint32_t offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
      case D3DFVF_XYZ: offset = 12; break;
      case D3DFVF_XYZRHW: offset = 16; break;
      case D3DFVF_XYZW: offset = 16; break;
      case D3DFVF_XYZB1: offset = 16; break;
      case D3DFVF_XYZB2: offset = 20; break;
      case D3DFVF_XYZB3: offset = 24; break;
      case D3DFVF_XYZB4: offset = 28; break;
      case D3DFVF_XYZB5: offset = 32; break;
      default: offset = 0; break;
    }
    if (fvf & D3DFVF_NORMAL) {
      l.normal = static_cast<int>(offset);
      offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
      l.diffuse = static_cast<int>(offset);
      offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
      l.specular = static_cast<int>(offset);
      offset += 4;
    }
    l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (l.texCount > 8) l.texCount = 8;
    for (int i = 0; i < l.texCount; ++i) {
      static constexpr int floats[4] = {2, 3, 4, 1};
      l.tex[i] = static_cast<int>(offset);
      // Two bits per set, from bit 16 up, choose the size. XYZ with a normal and one two-float set
      // gives normal 12, tex[0] 24, stride 32.
      l.texFloats[i] = floats[(fvf >> (16 + 2 * i)) & 3];
      offset += 4u * static_cast<uint32_t>(l.texFloats[i]);
    }
    l.stride = offset;
    return l;
  }
};
