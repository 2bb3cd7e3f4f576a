/*
 * Gives the vertex layout for the current state as a list of elements, whichever way the
 * application described it. CurrentVertexLayout prefers the bound declaration and falls back to
 * the FVF code, which DeclarationFromFvf expands into equivalent elements on stream 0. Neither
 * path returns an end marker, so the list's size is the element count.
 */
#include "GlVertexInput.h"

namespace fernmoor::d3d9 {

UINT DeclTypeSize(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    // Unused or unknown types take no room, so they would not advance an offset.
    default: return 0;
  }
}

std::vector<D3DVERTEXELEMENT9> DeclarationFromFvf(DWORD fvf) {
  std::vector<D3DVERTEXELEMENT9> out;
  WORD offset = 0;
  // Elements are packed in call order without padding, so the order of the add calls below is the
  // memory layout. XYZ, NORMAL and one two-float texture set land at offsets 0, 12 and 24.
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    out.push_back(D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = static_cast<WORD>(offset + DeclTypeSize(type));
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  int betas = 0;
  switch (position) {
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      // The XYZBn codes start at 6 and lie 2 apart, so XYZB3, which is 10, gives (10 - 6) / 2 + 1
      // = 3.
      betas = static_cast<int>((position - D3DFVF_XYZB1) / 2 + 1);
      break;
    default: return out;  // no position: nothing a draw could use
  }
  if (betas > 0) {
    // The last beta is the blend indices when the format says so; the rest are weights.
    const bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    // XYZB4 with LASTBETA_UBYTE4 leaves three weights plus one four-byte index element; XYZB1 with
    // it leaves no weight element at all.
    const int weights = lastIsIndices ? betas - 1 : betas;
    if (weights > 0) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + (weights - 1)), D3DDECLUSAGE_BLENDWEIGHT, 0);
    if (lastIsIndices)
      add((fvf & D3DFVF_LASTBETA_D3DCOLOR) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0);
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold up to 15, but the format bits from 16 upward have room for eight sets
  // of two bits.
  for (UINT i = 0; i < texCount && i < 8; ++i) {
    BYTE type = D3DDECLTYPE_FLOAT2;
    // Zero bits mean two floats, which is why FLOAT2 is the starting value.
    switch ((fvf >> (16 + i * 2)) & 3) {
      case D3DFVF_TEXTUREFORMAT1: type = D3DDECLTYPE_FLOAT1; break;
      case D3DFVF_TEXTUREFORMAT3: type = D3DDECLTYPE_FLOAT3; break;
      case D3DFVF_TEXTUREFORMAT4: type = D3DDECLTYPE_FLOAT4; break;
      default: break;
    }
    add(type, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  return out;
}

std::vector<D3DVERTEXELEMENT9> CurrentVertexLayout(const DeviceState &state) {
  if (const CVertexDeclaration9 *decl = state.declaration.get()) {
    const auto &elements = decl->Elements();
    std::vector<D3DVERTEXELEMENT9> out;
    out.reserve(elements.size());
    for (const D3DVERTEXELEMENT9 &e : elements) {
      // Stream 0xFF marks D3DDECL_END, which is not an element and ends the copy.
      if (e.Stream == 0xFF) break;
      out.push_back(e);
    }
    return out;
  }
  return DeclarationFromFvf(state.fvf);
}

}  // namespace fernmoor::d3d9
