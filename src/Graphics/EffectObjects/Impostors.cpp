/*
 * Merges scene objects whose names end in "Imposter" into batches, one per material, and draws
 * each batch with the "InstImpostor" effect. BuildImpostorBatches groups the mesh parts, builds a
 * batch from each group, then deletes the source objects. The constructor copies geometry into
 * m_Vertices and m_Indices, and these system-memory copies are the source for the GPU buffers.
 * OnLostDevice drops the vertex buffer, and the next Render builds it again from m_Vertices.
 */
#include "Engine/Graphics/EffectObjects/Impostors.h"

#include <algorithm>
#include <cstring>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/RenderDevice.h"

namespace {
struct PositionUv {
  float x, y, z, u, v;
};
// The constructor passes 20 bytes per vertex to GetVertices, so padding or an added field would
// shift each vertex after the first.
static_assert(sizeof(PositionUv) == 20, "D3DFVF_XYZ | D3DFVF_TEX1");

// The alpha map wins over the plain diffuse map when both have textures; null means no material or
// no texture in either map.
IDirect3DBaseTexture9 *DiffuseTexture(Material *material) {
  if (!material) return nullptr;
  MaterialEffect &e = material->effect;
  if (!e.diffuseAlphaMap.m_Textures.empty()) return e.diffuseAlphaMap.GetCurrentTexture();
  return e.diffuseMap.m_Textures.empty() ? nullptr : e.diffuseMap.GetCurrentTexture();
}
}  // namespace

ImpostorBatch::ImpostorBatch(Material *material, const PartList &parts) {
  m_Texture = DiffuseTexture(material);
  m_AlphaRef = material ? material->alphaRef : 0;
  EffectObjects::LoadEffectCopy("InstImpostor", true, &m_Effect, &m_Variables);

  for (const auto &[object, partIndex] : parts) {
    if (!object || partIndex < 0 || static_cast<std::size_t>(partIndex) >= object->m_Meshes.size()) continue;
    Mesh *mesh = object->m_Meshes[static_cast<std::size_t>(partIndex)].Get();
    if (!mesh) continue;
    const std::uint32_t v = mesh->m_VertexCount, t = mesh->m_TriangleCount;
    std::vector<PositionUv> copied(v);
    if (v > 0) mesh->GetVertices(copied.data(), 20 * v, D3DFVF_XYZ | D3DFVF_TEX1);
    D3DXVECTOR3 scale(1, 1, 1), translation;
    D3DXQUATERNION rotation;
    // Only the scale is used further on. The position comes from GetPosition, and the rotation is
    // dropped.
    D3DXMatrixDecompose(&scale, &rotation, &translation, &object->m_LocalMatrix);
    const D3DXVECTOR3 position = *object->GetPosition();
    // All vertices of a part share the object's position and differ in their corner offset, which
    // takes mesh x and z and ignores y. With scale (2, 1, 3), a vertex at (1, 0, 1) gets the
    // offset (2, 3).
    for (const PositionUv &c : copied)
      m_Vertices.push_back({{position.x, position.y, position.z}, {c.u, c.v}, {c.x * scale.x, c.z * scale.z}});
    const std::vector<std::uint16_t> *source = mesh->m_IndexData.get();
    const std::size_t available = source ? source->size() : 0;
    // Rebases indices onto the merged vertex array, so m_VertexCount may grow only after this
    // loop. After a first part of 4 vertices, source indices 0, 1, 2 become 4, 5, 6. Missing
    // source indices count as 0, which keeps the total at 3 per triangle.
    for (std::size_t i = 0; i < 3 * std::size_t{t}; ++i)
      m_Indices.push_back((i < available ? (*source)[i] : 0) + m_VertexCount);
    m_VertexCount += v;
    m_IndexCount += 3 * t;
  }

  m_IndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(4 * m_IndexCount, D3DFMT_INDEX32,
                                                                D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                                D3DPOOL_DEFAULT, false, "Impostors");
  if (BYTE *indices = m_IndexBuffer && m_IndexCount > 0 ? m_IndexBuffer->Lock(true) : nullptr)
    std::memcpy(indices, m_Indices.data(), 4 * std::size_t{m_IndexCount});
  CreateVertexBuffer();
}

ImpostorBatch::~ImpostorBatch() { OnLostDevice(); }

// Direct3D 9 can't reset a device while D3DPOOL_DEFAULT buffers exist. Clearing the pointer makes
// repeated calls harmless and tells Render to rebuild.
void ImpostorBatch::OnLostDevice() {
  if (m_VertexBuffer) m_VertexBuffer->Release();
  m_VertexBuffer = nullptr;
}

// Overwrites m_VertexBuffer without releasing it, so call this only while the pointer is null.
bool ImpostorBatch::CreateVertexBuffer() {
  IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device;
  if (!device || m_VertexCount == 0) return false;
  const UINT bytes = UINT(sizeof(ImpostorVertex)) * m_VertexCount;
  if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, m_VertexFormat,
                                        D3DPOOL_DEFAULT, &m_VertexBuffer, nullptr))) {
    m_VertexBuffer = nullptr;
    return false;
  }
  void *data = nullptr;
  if (SUCCEEDED(m_VertexBuffer->Lock(0, bytes, &data, D3DLOCK_DISCARD)) && data) {
    std::memcpy(data, m_Vertices.data(), bytes);
    m_VertexBuffer->Unlock();
  }
  return true;
}

void ImpostorBatch::Render(Object *camera) {
  if (!m_VertexBuffer && !CreateVertexBuffer()) return;
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DDevice9 *device = rd->m_Device;
  EffectObjects::BeginEffectDraw(m_Variables, m_Texture, camera, 1.0f);
  // The colour is packed as 0xAARRGGBB: 0x00FF0000 becomes (1, 0, 0, 1), with alpha fixed at 1.
  const DWORD fog = rd->m_RenderStates[D3DRS_FOGCOLOR];
  EffectObjects::SetVector(m_Variables, "FogColor",
                           D3DXVECTOR4(float((fog >> 16) & 0xFF) / 255.0f, float((fog >> 8) & 0xFF) / 255.0f,
                                       float(fog & 0xFF) / 255.0f, 1.0f));
  EffectObjects::SetInstancedFog(m_Variables, m_FogMode, static_cast<float>(m_Timer.GetTime()));
  device->SetFVF(m_VertexFormat);
  m_Variables.ApplyPass(0);
  // After the pass, so that the batch's own value wins.
  rd->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(m_AlphaRef));
  device->SetStreamSource(0, m_VertexBuffer, 0, sizeof(ImpostorVertex));
  if (m_IndexBuffer) {
    // Update comes before GetBuffer and GetOffset are read. The offset is in bytes, so dividing by
    // the 4-byte index size gives the first index.
    m_IndexBuffer->Update();
    if (m_IndexBuffer->GetBuffer()) {
      device->SetIndices(m_IndexBuffer->GetBuffer());
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount, m_IndexBuffer->GetOffset() / 4,
                                   m_IndexCount / 3);
    }
  }
  rd->PopStates();
}

namespace {
// The size test keeps the subtraction from wrapping on short names. "TreeImposter" matches,
// "Imposter01" does not.
bool IsImpostorName(const std::string &name) {
  static const std::string suffix = "Imposter";
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::vector<std::unique_ptr<ImpostorBatch>> BuildImpostorBatches(ISceneObjects &scene) {
  std::vector<std::pair<Material *, ImpostorBatch::PartList>> groups;
  std::vector<Object *> matched;
  scene.ForEachObject([&](const std::string &, Object *object) {
    if (!object || object->GetType() != Object::TypeGeomObject || !IsImpostorName(object->m_Name)) return;
    auto *geom = static_cast<GeomObject *>(object);
    matched.push_back(object);
    for (std::size_t i = 0; i < geom->m_Meshes.size(); ++i) {
      Material *material = geom->m_Meshes[i] ? geom->m_Meshes[i]->m_Material : nullptr;
      // A linear search keeps groups in the order their materials are first met; parts without a
      // material share the null group.
      auto group = std::find_if(groups.begin(), groups.end(), [material](const auto &g) { return g.first == material; });
      if (group == groups.end()) group = groups.insert(groups.end(), {material, {}});
      group->second.emplace_back(geom, static_cast<int>(i));
    }
  });
  std::vector<std::unique_ptr<ImpostorBatch>> batches;
  for (const auto &[material, parts] : groups) batches.push_back(std::make_unique<ImpostorBatch>(material, parts));
  // Deletion waits until the scene walk is over and the batches have copied their meshes, because
  // the part lists hold raw object pointers.
  for (Object *object : matched) DeleteSceneObject(scene, object);
  return batches;
}
