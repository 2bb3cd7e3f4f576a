/*
 * Turns a Direct3D vertex format code into byte offsets and a stride. A running offset passes over
 * position and skin data, normal, diffuse colour and texture sets in that order. When a format is
 * rejected the layout may be half filled and must not be used.
 */
#include "Engine/Scene/VertexLayout.h"

#include <cstdio>

namespace ScenePack {

namespace {

bool Reject(std::string* error, const char* reason, uint32_t fvf) {
  if (error) {
    char text[128];
    std::snprintf(text, sizeof text, "vertex format 0x%X: %s", fvf, reason);
    *error = text;
  }
  return false;
}

}  // namespace

bool VertexLayout::FromFvf(uint32_t fvf, VertexLayout& layout, std::string* error) {
  layout = VertexLayout{};
  layout.fvf = fvf;

  constexpr uint32_t known = FvfPositionMask | FvfNormal | FvfDiffuse | FvfTexCountMask | FvfLastBetaUByte4;
  // An unknown element would take up space and shift the offsets after it, so the format is
  // refused.
  if (fvf & ~known) return Reject(error, "holds elements a scene pack does not carry", fvf);

  uint32_t offset = 0;
  const uint32_t position = fvf & FvfPositionMask;
  if (position != 0 && position != FvfXyz && position != FvfXyzB4)
    return Reject(error, "names a position kind a scene pack does not carry", fvf);
  if (fvf & FvfSkinBits) {
    // The one skinned layout: xyz, three weights, the fourth blend value as four slot bytes.
    if (position != FvfXyzB4 || !(fvf & FvfLastBetaUByte4))
      return Reject(error, "skinned vertices must be xyz with four blend values, the last as four bytes", fvf);
    layout.position = 0;
    layout.weights = 12;
    // Twelve bytes of position and twelve of weights put the slots at 24, and their four bytes end
    // at 28.
    layout.boneSlots = 24;
    offset = 28;
  } else if (position == FvfXyz) {
    layout.position = 0;
    offset = 12;
  } else {
    return Reject(error, "has no position", fvf);
  }

  if (fvf & FvfNormal) {
    layout.normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & FvfDiffuse) {
    layout.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  layout.texCoordSets = static_cast<int>((fvf & FvfTexCountMask) >> FvfTexCountShift);
  // Checked before the loop, which uses the count to index texCoord.
  if (layout.texCoordSets > MaxTexCoordSets) return Reject(error, "has more than 8 texture-coordinate sets", fvf);
  for (int set = 0; set < layout.texCoordSets; ++set) {
    layout.texCoord[set] = static_cast<int>(offset);
    offset += 8;
  }
  // Position, normal and two texture sets give offsets 0, 12, 24 and 32, and a stride of 40.
  layout.stride = offset;
  return true;
}

}  // namespace ScenePack
