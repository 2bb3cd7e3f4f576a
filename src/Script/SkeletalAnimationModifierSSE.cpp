/*
 * Skins the meshes of a geometry object on the CPU and writes the results into their vertex
 * buffers in world space. Setup, run by Apply at first use and when a mesh's vertex count changes,
 * has FillRecord bake each mesh into a SkinRecord and BindBones store the inverse world matrix of
 * each bone. Apply then builds m_Palette from those inverses and the bones' current matrices and
 * runs the skinning kernels over the records. Vertices and inverses describe the same rest pose,
 * so both must be captured in the same Setup.
 */
#include "Engine/Script/SkeletalAnimationModifierSSE.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include <xmmintrin.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Script/SkinVertexLayout.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr DWORD kSkinnedFvf = 0x312;  // xyz, normal, three texture sets
// 12 bytes of position, 12 of normal and three texture sets of 8 bytes each; it must agree with
// kSkinnedFvf.
constexpr uint32_t kSkinnedVertexSize = 48;
constexpr DWORD kSkinnedUsage = 520;  // dynamic, write-only

// 1 / sum from a reciprocal estimate and one Newton-Raphson step.
float Reciprocal(float sum) {
  // The estimate has only about 12 good bits. For a sum of 1 and an estimate of 0.9998 the step
  // gives 1.9996 - 0.99960004 = 0.99999996.
  const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(sum)));
  return 2.0f * r - r * r * sum;
}

template <class Vector>
void Grow(Vector &v, std::size_t needed) {
  // Growing by at least half the capacity limits reallocation: from 100, a need of 101 reserves
  // 150 and a need of 200 reserves 200. The assign then resets every element, so a reused record
  // carries no old data.
  if (needed > v.capacity()) v.reserve(std::max(needed, v.capacity() + v.capacity() / 2));
  v.assign(needed, typename Vector::value_type{});
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

}  // namespace

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(Scene *scene)
    : SkeletalAnimationModifierSSE(BoneLookup([scene](const std::string &name) -> Object * {
        // The lambda holds the raw scene pointer, so the scene must outlive this modifier; with a
        // null scene no bone is found.
        return scene ? scene->FindObject(name, Object::TypeObject) : nullptr;
      })) {}

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(BoneLookup lookup)
    : m_Bones(SkinPaletteSize), m_Palette(SkinPaletteSize, Identity()), m_Lookup(std::move(lookup)) {
  m_Timer.SetSpeed(1.0f);
}

std::string SkeletalAnimationModifierSSE::GetName() const { return "SkeletalAnimationModifierSSE"; }

void SkeletalAnimationModifierSSE::Apply(Object &object) {
  bool setup = !m_Initialised;
  for (std::size_t i = 0; !setup && i < m_SkinRecords.size(); ++i) {
    const SkinRecord &record = m_SkinRecords[i];
    // This is the same 16-bit mask as in FillRecord. Without it a count above 65535 would never
    // match, and Setup would run on every call.
    setup = record.source.size() / record.stride != (record.mesh->m_VertexCount & 0xFFFF);
  }
  if (setup) Setup(object);
  if (m_Bones.empty() || !m_Enabled) return;

  // The skinned vertices are made in world space.
  D3DXMatrixIdentity(&object.m_WorldMatrix);

  // Further calls before the timer advances reuse the vertices already made.
  if (m_Timer.GetTime() < FLT_EPSILON) return;
  m_Timer.SetTime(0.0f);

  // The offset takes a rest-pose vertex into bone space, and the bone's current matrix takes it
  // back to the world. With a bone moved from x = 10 to x = 12, a vertex at 11 becomes 1 and then
  // 13.
  for (int i = 0; i < m_BoneCount; ++i)
    if (m_Bones[i].bone) D3DXMatrixMultiply(&m_Palette[i], &m_Bones[i].offset, &m_Bones[i].bone->m_WorldMatrix);

  for (SkinRecord &record : m_SkinRecords) {
    Mesh &mesh = *record.mesh;
    if (!mesh.m_VertexBuffer) continue;
    uint8_t *data = mesh.m_VertexBuffer->Lock(true);
    if (!data) continue;
    const uint32_t count = std::min<uint32_t>(mesh.m_VertexCount, static_cast<uint32_t>(record.source.size() / record.stride));
    const uint32_t vertexSize = mesh.m_Stride;
    if (mesh.m_VertexBuffer->GetSize() < count * vertexSize) continue;
    if (record.frames.empty()) {
      SkinPositionsNormals(count, record.source.data(), record.stride, data, vertexSize, m_Palette.data());
      continue;
    }
    const ManagedVertexBufferPtr &stream = mesh.GetCurrentTangentStream();
    uint8_t *tangents = stream ? stream->Lock(true) : nullptr;
    if (!tangents || stream->GetSize() < count * sizeof(TangentFrame)) {
      SkinPositionsNormals(count, record.source.data(), record.stride, data, vertexSize, m_Palette.data());
      continue;
    }
    SkinWithTangents(count, record.source.data(), record.stride, record.frames.data(), data, vertexSize,
                     reinterpret_cast<TangentFrame *>(tangents), m_Palette.data());
  }
}

void SkeletalAnimationModifierSSE::Setup(Object &object) {
  m_Bones.assign(SkinPaletteSize, BoneRecord{});
  m_BoneCount = 0;
  // Set before the early return, so that an object without geometry is not set up again on every
  // Apply.
  m_Initialised = true;
  // Old records are parked in m_Spare so that the next fill can reuse the memory of their vectors.
  for (SkinRecord &record : m_SkinRecords) m_Spare.push_back(std::move(record));
  m_SkinRecords.clear();

  auto *geometry = dynamic_cast<GeomObject *>(&object);
  if (!geometry) return;

  for (std::size_t m = 0; m < geometry->m_Meshes.size(); ++m) {
    Mesh &mesh = *geometry->m_Meshes[m];
    if (!mesh.m_TangentStream && !mesh.m_SmoothedTangentStream && mesh.m_Material &&
        mesh.m_Links->NeedsTangents(mesh.m_Material))
      mesh.EnsureTangents();
    if (mesh.m_Bones.empty()) {
      CLog::Print("Error: mesh %u of object %s doesn't contain bones!\n", static_cast<unsigned>(m), object.m_Name.c_str());
      continue;
    }
    if (mesh.m_SkinWeights.empty()) {
      CLog::Print("Error: mesh %u of object %s doesn't contain bone weights!\n", static_cast<unsigned>(m),
                  object.m_Name.c_str());
      continue;
    }
    const D3DXMATRIX world = object.m_WorldMatrix;
    D3DXMATRIX inverse, normalMatrix;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world)) D3DXMatrixIdentity(&inverse);
    // The inverse transpose keeps normals perpendicular under uneven scaling: with x doubled, the
    // surface direction (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes (0.5, 1,
    // 0), and their dot product is still 1 - 1 = 0.
    D3DXMatrixTranspose(&normalMatrix, &inverse);

    SkinRecord record;
    if (!m_Spare.empty()) {
      record = std::move(m_Spare.back());
      m_Spare.pop_back();
    }
    if (FillRecord(record, mesh, world, normalMatrix, object.m_Name))
      m_SkinRecords.push_back(std::move(record));
    else
      m_Spare.push_back(std::move(record));
  }
  BindBones(object);
}

bool SkeletalAnimationModifierSSE::FillRecord(SkinRecord &record, Mesh &mesh, const D3DXMATRIX &world,
                                              const D3DXMATRIX &normalMatrix, const std::string &objectName) {
  const uint32_t count = mesh.m_VertexCount & 0xFFFF;
  VertexLayout layout = VertexLayout::FromFVF(mesh.m_VertexFormat);
  layout.data = mesh.m_VertexData ? mesh.m_VertexData->data() : nullptr;
  const uint32_t vertexSize = mesh.m_Stride ? mesh.m_Stride : layout.vertexSize;
  if (!layout.data || !layout.hasPosition || mesh.m_VertexData->size() < std::size_t(count) * vertexSize ||
      mesh.m_SkinWeights.size() < count) {
    CLog::Print("Error: mesh %u of object %s has fewer vertices than it says!\n", mesh.m_Index, objectName.c_str());
    return false;
  }
  record.mesh = &mesh;
  record.stride = layout.texSets < 2 ? SkinStrideShort : SkinStrideLong;
  Grow(record.source, std::size_t(record.stride) * count);
  const ManagedVertexBufferPtr &stream = mesh.GetCurrentTangentStream();
  const uint8_t *tangentData = stream ? stream->Lock(false) : nullptr;
  if (tangentData && stream->GetSize() >= count * sizeof(TangentFrame))
    Grow(record.frames, count);
  else {
    tangentData = nullptr;
    record.frames.clear();
  }

  ManagedVertexBufferPtr newBuffer;
  VertexLayout target;
  // Only a mesh with two texture sets is moved to a new buffer. It then has the three-set format,
  // so a later Setup skips this branch and keeps that buffer.
  if (layout.texSets == 2) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "mesh%02u_skeletal", mesh.m_Index);
    const std::string name = (mesh.m_Owner ? std::string(mesh.m_Owner->m_Name) : objectName) + suffix;
    newBuffer = CVertexBufferManager::Instance()->CreateBuffer(kSkinnedVertexSize * count, kSkinnedFvf, kSkinnedUsage,
                                                               D3DPOOL_DEFAULT, true, name.c_str());
    target = VertexLayout::FromFVF(kSkinnedFvf);
    target.data = newBuffer ? newBuffer->Lock(true) : nullptr;
    if (!target.data) newBuffer.reset();
  }

  for (uint32_t j = 0; j < count; ++j) {
    const uint8_t *from = layout.data + std::size_t(j) * vertexSize;
    SkinVertex &v = *reinterpret_cast<SkinVertex *>(record.source.data() + std::size_t(j) * record.stride);
    D3DXVECTOR3 p, n(0, 0, 0);
    std::memcpy(&p, from, 12);
    D3DXVec3TransformCoord(&p, &p, &world);
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z, v.position[3] = 1.0f;

    const Mesh::SkinWeight &skin = mesh.m_SkinWeights[j];
    // The mesh stores three weights, and the fourth is what they leave of 1: 0.5, 0.3 and 0.1
    // leave 0.1.
    float w[4] = {skin.weight[0], skin.weight[1], skin.weight[2], 1.0f - (skin.weight[0] + skin.weight[1] + skin.weight[2])};
    // Used slots first: an empty slot between used ones would otherwise send the kernel past the palette.
    uint32_t used = 0;
    float unusedWeights[4];
    uint32_t unused = 0;
    for (int s = 0; s < 4; ++s)
      if (skin.slot[s] != SkinVertex::NoBone) {
        v.bone[used] = skin.slot[s];
        v.weight[used] = w[s];
        ++used;
      } else {
        unusedWeights[unused++] = w[s];
      }
    if (used == 0) {
      CLog::Print("Error: vertex %u of mesh %u of object %s has no bone!\n", j, mesh.m_Index, objectName.c_str());
      // The mesh itself is still unchanged here, since its buffer is swapped only after the loop;
      // Setup puts the record back into m_Spare.
      return false;
    }
    for (uint32_t s = used; s < 4; ++s) {
      v.bone[s] = SkinVertex::NoBone;
      v.weight[s] = unusedWeights[s - used];
    }
    v.count = used;
    const float r = Reciprocal(v.weight[0] + v.weight[1] + v.weight[2] + v.weight[3]);
    for (float &weight : v.weight) weight *= r;

    if (layout.hasNormal) {
      std::memcpy(&n, from + layout.normalOffset, 12);
      D3DXVec3TransformNormal(&n, &n, &normalMatrix);
    }
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z, v.normal[3] = 0.0f;
    if (tangentData) {
      TangentFrame &frame = record.frames[j];
      D3DXVECTOR3 t, b;
      std::memcpy(&t, tangentData + std::size_t(j) * 32, 12);
      std::memcpy(&b, tangentData + std::size_t(j) * 32 + 16, 12);
      D3DXVec3TransformNormal(&t, &t, &normalMatrix);
      D3DXVec3TransformNormal(&b, &b, &normalMatrix);
      frame = TangentFrame{{t.x, t.y, t.z, 0.0f}, {b.x, b.y, b.z, 0.0f}};
    }
    // Texture sets two and three live at bytes 64 and 72, which belong to the record only with the
    // long stride chosen above for two or more sets.
    uint8_t *record64 = reinterpret_cast<uint8_t *>(&v);
    if (layout.texSets > 0) std::memcpy(v.tex0, from + layout.texOffset[0], 8);
    if (layout.texSets > 1) std::memcpy(record64 + 64, from + layout.texOffset[1], 8);
    if (layout.texSets > 2) std::memcpy(record64 + 72, from + layout.texOffset[2], 8);
    // The new buffer gets the rest pose now, because Apply may return before skinning when the
    // timer has not advanced.
    if (target.data) {
      uint8_t *to = target.data + std::size_t(j) * target.vertexSize;
      std::memcpy(to, v.position, 12);
      std::memcpy(to + target.normalOffset, v.normal, 12);
      std::memcpy(to + target.texOffset[0], v.tex0, 8);
      std::memcpy(to + target.texOffset[1], record64 + 64, 8);
      if (layout.texSets > 2 && target.texSets > 2) std::memcpy(to + target.texOffset[2], record64 + 72, 8);
    }
  }
  if (newBuffer) {
    // Format, stride and data change together with the buffer, because a later FillRecord reads
    // m_VertexData by this format and stride.
    mesh.m_VertexBuffer = newBuffer;
    mesh.m_VertexFormat = kSkinnedFvf;
    mesh.m_Stride = kSkinnedVertexSize;
    mesh.m_VertexData = std::make_shared<std::vector<uint8_t>>(target.data, target.data + kSkinnedVertexSize * count);
  }
  return true;
}

void SkeletalAnimationModifierSSE::BindBones(Object &object) {
  auto *geometry = dynamic_cast<GeomObject *>(&object);
  if (!geometry || geometry->m_Meshes.empty()) return;
  // Only the first mesh's list fills the palette, and the records of all meshes are skinned with
  // that one palette.
  for (const Mesh::BoneRef &entry : geometry->m_Meshes[0]->m_Bones) {
    Object *bone = m_Lookup ? m_Lookup(entry.name) : nullptr;
    if (!bone) {
      CLog::Print("Error: can't find bone object %s\n", entry.name.c_str());
      continue;
    }
    if (auto *boneGeometry = dynamic_cast<GeomObject *>(bone)) boneGeometry->m_Visible = false;
    if (entry.index >= SkinPaletteSize) {
      CLog::Print("Error: bone %s with index %i is outside the palette!\n", bone->m_Name.c_str(), int(entry.index));
      continue;
    }
    // When two entries share an index, the first one found keeps the slot.
    if (m_Bones[entry.index].bone) {
      CLog::Print("Error: bone %s with index %i is already present!\n", bone->m_Name.c_str(), int(entry.index));
      continue;
    }
    // This is the highest index plus one, not the number of bones: indices 0 and 3 give 4, and
    // Apply skips the empty slots 1 and 2.
    m_BoneCount = std::max(m_BoneCount, int(entry.index) + 1);
    BoneRecord &record = m_Bones[entry.index];
    // The bone's matrix at this moment becomes its rest pose, so Setup must run while the bones
    // stand where the baked vertices expect them. A matrix without an inverse gets the identity as
    // its offset.
    if (!D3DXMatrixInverse(&record.offset, nullptr, &bone->m_WorldMatrix)) D3DXMatrixIdentity(&record.offset);
    record.bone = bone;
  }
}
