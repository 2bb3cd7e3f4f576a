/*
 * Computes the byte size of one vertex from its FVF code. The position kind sets the base, and the
 * optional fields and texture coordinate sets add to it: XYZ with diffuse and one two-float set is
 * 12 + 4 + 8 = 24. Codes it cannot interpret give 0.
 */
#include "d3dx9mesh.h"

UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF) {
  UINT size = 0;
  switch (FVF & D3DFVF_POSITION_MASK) {
    case 0: break;
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: return 0;  // XYZW bit with another position kind
  }
  if (FVF & D3DFVF_NORMAL) size += 12;
  if (FVF & D3DFVF_PSIZE) size += 4;
  if (FVF & D3DFVF_DIFFUSE) size += 4;
  if (FVF & D3DFVF_SPECULAR) size += 4;
  DWORD sets = (FVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The field can hold counts up to 15, but a vertex has at most 8 sets.
  if (sets > 8) return 0;
  for (DWORD i = 0; i < sets; ++i) {
    // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static const UINT kFloats[4] = {2, 3, 4, 1};
    size += 4 * kFloats[(FVF >> (16 + 2 * i)) & 3];
  }
  return size;
}
