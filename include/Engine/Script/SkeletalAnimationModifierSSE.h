#pragma once
// Deforms the meshes of one geometry object on the processor from a skeleton of ordinary scene objects: each
// frame every vertex blends up to four bone matrices, and the skinned positions, normals and tangent frames go
// into the mesh's vertex data for the renderer to upload. The bind pose is the pose at set-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>

#include "Engine/Scene/AlignedAllocator.h"
#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Script/SkinningKernels.h"
#include "Engine/Utils/LocalTimer.h"

class Mesh;
class Object;
class Scene;

class SkeletalAnimationModifierSSE : public ObjectModifier {
public:
  // Finds a bone object by its exact name, of any kind; null when there is none.
  using BoneLookup = std::function<Object *(const std::string &)>;

  struct BoneRecord {
    D3DXMATRIX offset;  // inverse of the bone's world matrix at set-up
    Object *bone = nullptr;
  };
  struct SkinRecord {
    std::vector<uint8_t, AlignedAllocator<uint8_t, 64>> source;
    std::vector<TangentFrame, AlignedAllocator<TangentFrame, 64>> frames;
    uint32_t stride = SkinStrideShort;
    Mesh *mesh = nullptr;
  };

  explicit SkeletalAnimationModifierSSE(Scene *scene);
  explicit SkeletalAnimationModifierSSE(BoneLookup lookup);

  void Apply(Object &object) override;
  std::string GetName() const override;

  void Setup(Object &object);

  const std::vector<SkinRecord> &GetSkinRecords() const { return m_SkinRecords; }
  const std::vector<BoneRecord, AlignedAllocator<BoneRecord, 16>> &GetBones() const { return m_Bones; }
  const D3DXMATRIX *GetPalette() const { return m_Palette.data(); }
  int GetBoneCount() const { return m_BoneCount; }
  bool IsInitialised() const { return m_Initialised; }

  bool m_Enabled = true;
  CLocalTimer m_Timer;

private:
  // False (and logged) when a vertex cannot be skinned within the palette; the mesh then gets no record.
  bool FillRecord(SkinRecord &record, Mesh &mesh, const D3DXMATRIX &world, const D3DXMATRIX &normalMatrix,
                  const std::string &objectName);
  void BindBones(Object &object);

  std::vector<SkinRecord> m_SkinRecords;
  std::vector<BoneRecord, AlignedAllocator<BoneRecord, 16>> m_Bones;
  std::vector<D3DXMATRIX, AlignedAllocator<D3DXMATRIX, 64>> m_Palette;
  // Records of meshes dropped at a set-up, kept so that their storage is reused by the next one.
  std::vector<SkinRecord> m_Spare;
  int m_BoneCount = 0;
  bool m_Initialised = false;
  BoneLookup m_Lookup;
};
