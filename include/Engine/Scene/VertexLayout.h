#pragma once
// Where each element of a scene-pack vertex lies, from its Direct3D 9 flexible-vertex-format code.

#include <cstdint>
#include <string>

namespace ScenePack {

// Flexible-vertex-format bits that scene packs use (values as Direct3D 9 defines them).
enum : uint32_t {
  FvfXyz = 0x002,
  FvfXyzB4 = 0x00C,
  FvfPositionMask = 0x400E,
  FvfNormal = 0x010,
  FvfDiffuse = 0x040,
  FvfTexCountMask = 0xF00,
  FvfTexCountShift = 8,
  FvfLastBetaUByte4 = 0x1000,
  // Any of these bits marks the skinned layout: three weights and four bone-slot bytes after the position.
  FvfSkinBits = 0x100C,
};

struct VertexLayout {
  static constexpr int None = -1;
  static constexpr int MaxTexCoordSets = 8;

  uint32_t fvf = 0;
  uint32_t stride = 0;
  int position = None;      // 3 floats
  int weights = None;       // 3 floats (skinned layout)
  int boneSlots = None;     // 4 unsigned bytes (skinned layout)
  int normal = None;        // 3 floats
  int diffuse = None;       // 4 bytes: blue, green, red, alpha
  int texCoordSets = 0;     // each u, v as 2 floats
  int texCoord[MaxTexCoordSets] = {None, None, None, None, None, None, None, None};

  bool IsSkinned() const { return weights != None; }

  // The layout of `fvf`, or false with `error` set for a code that names no layout a pack can carry (no
  // position, a position kind other than xyz or the four-blend skinned one, or bits of elements packs never hold).
  static bool FromFvf(uint32_t fvf, VertexLayout& layout, std::string* error = nullptr);

  // The format of a skinned vertex once its 16 bytes of skin data are taken out: blend bits cleared, xyz set.
  static uint32_t RigidFvf(uint32_t fvf) { return (fvf & ~static_cast<uint32_t>(FvfSkinBits)) | FvfXyz; }
};

}  // namespace ScenePack
