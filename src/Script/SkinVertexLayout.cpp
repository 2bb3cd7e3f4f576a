/*
 * Breaks a Direct3D FVF code down into the presence, size and byte offset of each vertex element,
 * by adding sizes in the fixed order position, normal, diffuse, specular, texture sets.
 */
#include "Engine/Script/SkinVertexLayout.h"

#include <d3dx9mesh.h>

VertexLayout VertexLayout::FromFVF(DWORD fvf) {
  VertexLayout layout;
  layout.fvf = fvf;
  layout.vertexSize = D3DXGetFVFVertexSize(fvf);
  layout.hasPosition = (fvf & 0x002) != 0;
  layout.hasNormal = (fvf & 0x010) != 0;
  layout.hasDiffuse = (fvf & 0x040) != 0;
  layout.hasSpecular = (fvf & 0x080) != 0;
  layout.texSets = static_cast<int>((fvf >> 8) & 0xF);
  if (layout.texSets > MaxTexSets) layout.texSets = MaxTexSets;
  // An absent element gets the offset of whatever follows it, so check the has flags before using
  // an offset. For 0x112 (position, normal, one texture set) diffuse, specular and set 0 are all
  // at 24.
  layout.normalOffset = layout.hasPosition ? 12 : 0;
  layout.diffuseOffset = layout.normalOffset + (layout.hasNormal ? 12 : 0);
  layout.specularOffset = layout.diffuseOffset + (layout.hasDiffuse ? 4 : 0);
  uint32_t offset = layout.specularOffset + (layout.hasSpecular ? 4 : 0);
  // The two-bit size codes are not in numeric order: 0 means two floats, 1 three, 2 four and 3
  // one.
  static constexpr int kCoords[4] = {2, 3, 4, 1};
  for (int k = 0; k < MaxTexSets; ++k) {
    layout.texCoords[k] = kCoords[(fvf >> (16 + 2 * k)) & 3];
    layout.texOffset[k] = offset;
    if (k < layout.texSets) offset += 4 * static_cast<uint32_t>(layout.texCoords[k]);
  }
  return layout;
}
