/*
 * Prepares skinned meshes and feeds their bones to the shader. The weights are first taken out of
 * the vertex data and later written to a vertex buffer of their own. Before the first skinned draw
 * the bone names are resolved to scene objects and an offset matrix is computed for each one
 * found. SetBoneStream then combines these offsets with the objects' current world matrices, so a
 * moving bone needs no new buffer.
 */
#include <algorithm>
#include <cstring>

#include <d3dx9mesh.h>

#include "Engine/Graphics/EffectVariable.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Utils/Log.h"
#include "Engine/Graphics/GeometryLinks.h"

namespace {

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// An object's pose at rest: its first key, then the first key of each ancestor upwards (the identity for one
// without keys).
D3DXMATRIX RestMatrix(const Object *object) {
  D3DXMATRIX rest = object->GetKeyFrame(0).matrix;
  for (const Object *ancestor = object->m_Parent; ancestor; ancestor = ancestor->m_Parent) {
    // The product runs from child to parent because vectors are rows here: a point passes through
    // the object's own key first.
    const D3DXMATRIX key = ancestor->GetKeyFrame(0).matrix;
    D3DXMatrixMultiply(&rest, &rest, &key);
  }
  return rest;
}

}  // namespace

void Mesh::SplitSkinWeights() {
  const DWORD newFormat = ScenePack::VertexLayout::RigidFvf(m_VertexFormat);
  const uint32_t newStride = D3DXGetFVFVertexSize(newFormat);
  // The skin block is 16 bytes after the 12-byte position, so a skinned vertex has at least 28.
  // The format without weights must be exactly 16 bytes smaller, or the copy below would cut the
  // vertex at the wrong places.
  if (m_Stride < 28 || newStride < 12 || m_Stride - 16 != newStride) return;
  const std::vector<uint8_t> &old = *m_VertexData;
  const uint32_t count = std::min<uint32_t>(m_VertexCount, static_cast<uint32_t>(old.size() / m_Stride));
  std::vector<uint8_t> rigid(std::size_t{count} * newStride);
  m_SkinWeights.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *from = old.data() + std::size_t{i} * m_Stride;
    uint8_t *to = rigid.data() + std::size_t{i} * newStride;
    // A 48-byte vertex becomes 32 bytes: 12 of position and the 20 that follow the skin block.
    std::memcpy(to, from, 12);
    std::memcpy(to + 12, from + 28, m_Stride - 28);
    std::memcpy(&m_SkinWeights[i], from + 12, sizeof(SkinWeight));
  }
  m_VertexFormat = newFormat;
  m_Stride = newStride;
  m_VertexCount = count;
  *m_VertexData = std::move(rigid);
}

void Mesh::CreateBoneInfoBuffer() {
  m_BoneInfoBuffer = CVertexBufferManager::Instance()->CreateBuffer(
      static_cast<UINT>(m_SkinWeights.size() * 16), BoneInfoFvf, 0, D3DPOOL_DEFAULT, false, "BoneInfo");
  BYTE *memory = m_BoneInfoBuffer->Lock(true);
  if (!memory) return;
  for (std::size_t i = 0; i < m_SkinWeights.size(); ++i) {
    const SkinWeight &skin = m_SkinWeights[i];
    float weights[3];
    uint8_t bones[4];
    // An empty slot gets weight 0 and bone 0, so the shader is handed a valid index that adds
    // nothing. The fourth slot has an index but no stored weight.
    for (int k = 0; k < 3; ++k) weights[k] = skin.slot[k] == SkinWeight::NoBone ? 0.0f : skin.weight[k];
    for (int k = 0; k < 4; ++k) bones[k] = skin.slot[k] == SkinWeight::NoBone ? 0 : skin.slot[k];
    std::memcpy(memory + i * 16, weights, 12);
    std::memcpy(memory + i * 16 + 12, bones, 4);
  }
}

void Mesh::ComputeBindMatrices() {
  // Every slot a bone reference names, also one past the number of references.
  std::size_t slots = m_Bones.size();
  // References with indices 0, 1 and 7 need 8 slots, though there are only three of them.
  for (const BoneRef &bone : m_Bones) slots = std::max<std::size_t>(slots, std::size_t{bone.index} + 1);
  m_BoneObjects.assign(slots, nullptr);
  D3DXMATRIX zero;
  std::memset(&zero, 0, sizeof zero);
  m_BoneOffsets.assign(slots, zero);
  for (const BoneRef &bone : m_Bones) {
    Object *object = m_Links->FindObject(bone.name);
    if (!object) {
      CLog::Print("ERROR: bone \"%s\" of object %s has no object in the scene; it is skipped\n", bone.name.c_str(),
                  m_Owner ? m_Owner->m_Name.c_str() : "");
      continue;
    }
    m_BoneObjects[bone.index] = object;
    const D3DXMATRIX ownerRest = m_Owner ? RestMatrix(m_Owner) : Identity();
    D3DXMATRIX inverseBone;
    const D3DXMATRIX boneRest = RestMatrix(object);
    if (!D3DXMatrixInverse(&inverseBone, nullptr, &boneRest)) D3DXMatrixIdentity(&inverseBone);
    // Takes a vertex from the mesh's space to the world at rest and from there into the bone's
    // space. With the owner resting at x = 2 and the bone at x = 5 the offset is -3; a bone moved
    // to x = 9 puts the mesh origin at x = 6, so it follows the move of 4.
    D3DXMatrixMultiply(&m_BoneOffsets[bone.index], &ownerRest, &inverseBone);
  }
  m_BindMatricesComputed = true;
}

UINT Mesh::SetBoneStream(IDirect3DDevice9 *device, UINT stream) {
  if (!m_BindMatricesComputed) ComputeBindMatrices();
  // The variable is held weakly, so it is looked up again when the material changes or the effect
  // that owned it is gone.
  if (m_Material != m_BoneMatricesMaterial || m_BoneMatricesVariable.expired()) {
    m_BoneMatricesMaterial = m_Material;
    m_BoneMatricesVariable.reset();
    if (Technique *technique = m_Material ? m_Links->GetTechnique(m_Material) : nullptr) {
      const auto found = technique->variables.find("BoneMatrices");
      if (found != technique->variables.end()) m_BoneMatricesVariable = found->second.variable;
    }
  }
  const std::shared_ptr<EffectVariable> variable = m_BoneMatricesVariable.lock();
  if (!variable || !m_BoneInfoBuffer) return stream;

  m_BoneRows.assign(m_BoneObjects.size() * 3, D3DXVECTOR4(0, 0, 0, 0));
  for (std::size_t i = 0; i < m_BoneObjects.size(); ++i) {
    D3DXMATRIX m;
    if (m_BoneObjects[i]) {
      D3DXMatrixMultiply(&m, &m_BoneOffsets[i], &m_BoneObjects[i]->m_WorldMatrix);
    } else {
      // A bone without its object follows the skin object.
      m = m_Owner ? m_Owner->m_WorldMatrix : Identity();
    }
    // The matrix is sent transposed and without its last column, which is 0, 0, 0, 1 for an affine
    // matrix. Bone 2 takes rows 6 to 8.
    m_BoneRows[i * 3] = D3DXVECTOR4(m._11, m._21, m._31, m._41);
    m_BoneRows[i * 3 + 1] = D3DXVECTOR4(m._12, m._22, m._32, m._42);
    m_BoneRows[i * 3 + 2] = D3DXVECTOR4(m._13, m._23, m._33, m._43);
  }
  variable->SetFloat4Array(m_BoneRows.data(), m_BoneRows.size());
  m_BoneInfoBuffer->Update();
  device->SetStreamSource(stream, m_BoneInfoBuffer->GetBuffer(), m_BoneInfoBuffer->GetOffset(), 16);
  return stream + 1;
}

void Mesh::AppendBoneNameSuffix(const std::string &suffix) {
  for (BoneRef &bone : m_Bones) bone.name += suffix;
  // The matrices belong to the objects found under the old names; clearing the flag makes the next
  // SetBoneStream look up the new ones.
  m_BindMatricesComputed = false;
}
