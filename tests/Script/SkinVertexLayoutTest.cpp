// Decoding of flexible-vertex-format codes into element offsets.
#include <gtest/gtest.h>

#include <d3d9.h>

#include "Engine/Script/SkinVertexLayout.h"

namespace {

// Offsets are running sums in the fixed order position, normal, diffuse, specular, texture sets.
// An absent element takes no bytes, yet its offset still holds the place where it would begin:
// with position, two colours and two sets, the normal and the diffuse colour both read 12.
TEST(SkinVertexLayout, OffsetsFollowTheElementsPresent) {
  struct Case {
    DWORD fvf;
    uint32_t size;
    uint32_t normal, diffuse, specular;
    int sets;
    uint32_t set0, set1, set2;
  };
  const Case cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, 12, 24, 24, 1, 24, 32, 32},
      {0x312, 48, 12, 24, 24, 3, 24, 32, 40},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 36, 12, 12, 16, 2, 20, 28, 36},
      // Set 0 with three coordinates, set 1 with one.
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 40, 12, 24, 24, 2,
       24, 36, 40},
      {D3DFVF_NORMAL, 12, 0, 12, 12, 0, 12, 12, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fvf);
    const VertexLayout l = VertexLayout::FromFVF(c.fvf);
    EXPECT_EQ(l.fvf, c.fvf);
    EXPECT_EQ(l.vertexSize, c.size);
    EXPECT_EQ(l.normalOffset, c.normal);
    EXPECT_EQ(l.diffuseOffset, c.diffuse);
    EXPECT_EQ(l.specularOffset, c.specular);
    EXPECT_EQ(l.texSets, c.sets);
    EXPECT_EQ(l.texOffset[0], c.set0);
    EXPECT_EQ(l.texOffset[1], c.set1);
    EXPECT_EQ(l.texOffset[2], c.set2);
    EXPECT_EQ(l.hasPosition, (c.fvf & D3DFVF_XYZ) != 0);
    EXPECT_EQ(l.hasNormal, (c.fvf & D3DFVF_NORMAL) != 0);
  }
}

// Each set has two bits, from bit 16 up, and a zero field means two coordinates, so set 0, left
// unstated here, must come out as 2. The codes do not follow the count: 0, 1, 2 and 3 stand for 2,
// 3, 4 and 1.
TEST(SkinVertexLayout, CoordinateCountsUseTheTwoBitFields) {
  const VertexLayout l = VertexLayout::FromFVF(D3DFVF_XYZ | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE3(1) |
                                               D3DFVF_TEXCOORDSIZE4(2) | D3DFVF_TEXCOORDSIZE1(3));
  EXPECT_EQ(l.texCoords[0], 2);
  EXPECT_EQ(l.texCoords[1], 3);
  EXPECT_EQ(l.texCoords[2], 4);
  EXPECT_EQ(l.texCoords[3], 1);
}

}  // namespace
