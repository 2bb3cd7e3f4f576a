/*
 * Turns placeholder objects in a scene into light halos drawn with a single call. Build groups the
 * placeholders by the type in their names, reads each type's look from tuning, bakes everything
 * into one vertex buffer and then deletes the objects. Render needs only those buffers, the
 * texture and the effect copy. The halo count sizes the buffers and the draw call alike, so the
 * positions must not change in number after Build.
 */
#include "Engine/Graphics/EffectObjects/Halos.h"

#include <cmath>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"

// With prefix Halo, the name Halo_lamp_01 matches and yields the type lamp. The least that may
// follow the prefix is two underscores and a digit, which gives an empty type.
bool MatchHaloName(const std::string &prefix, const std::string &name, std::string *type) {
  if (name.size() < prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '_')
    return false;
  // The digits run back from the end to the last underscore; the type is everything before it.
  std::size_t last = name.size();
  while (last > 0 && name[last - 1] >= '0' && name[last - 1] <= '9') --last;
  // Turns down a name without digits at the end, and one whose digits do not follow an underscore,
  // such as Halo_lamp1.
  if (last == name.size() || last == 0 || name[last - 1] != '_') return false;
  const std::size_t typeStart = prefix.size() + 1, typeEnd = last - 1;
  // In Halo_12 the underscore after the prefix is also the last one, so there is no room for a
  // type and the name is refused.
  if (typeEnd < typeStart) return false;
  if (type) *type = name.substr(typeStart, typeEnd - typeStart);
  return true;
}

// Packs as D3DCOLOR expects, alpha in the top byte, then red, green and blue. Channels are clamped
// and rounded to the nearest step, so 0.5 becomes 128; NaN fails both comparisons and becomes 0.
D3DCOLOR PackHaloColour(const D3DXVECTOR4 &color) {
  auto channel = [](float x) -> DWORD {
    if (x >= 1.0f) return 255;
    if (x > 0.0f) return static_cast<DWORD>(std::lround(x * 255.0f));
    return 0;
  };
  return (channel(color.w) << 24) | (channel(color.x) << 16) | (channel(color.y) << 8) | channel(color.z);
}

HaloSet::HaloSet() = default;

HaloSet::~HaloSet() {
  // Only a texture that Build loaded itself is released; one that was already set beforehand
  // belongs to someone else.
  if (m_OwnsTexture && m_Texture) m_Texture->Release();
}

std::uint32_t HaloSet::GetHaloCount() const {
  std::uint32_t n = 0;
  for (const auto &[name, type] : m_Types) n += static_cast<std::uint32_t>(type.positions.size());
  return n;
}

void HaloSet::Build(ISceneObjects &scene, TuningControl &tuning, const std::string &prefix) {
  // Gathered first and deleted at the end of Build, so the scene is not altered while it is being
  // walked.
  std::vector<Object *> placeholders;
  scene.ForEachObject([&](const std::string &, Object *object) {
    std::string typeName;
    if (!object || object->GetType() != Object::TypeGeomObject || !MatchHaloName(prefix, object->m_Name, &typeName))
      return;
    m_Types[typeName].positions.push_back(*object->GetPosition());
    placeholders.push_back(object);
  });
  if (placeholders.empty()) return;

  constexpr float kDegrees = 0.017453292f;
  for (auto &[name, type] : m_Types) {
    const std::string key = prefix + "." + name + ".";
    // A parameter that tuning does not define reads as 0.
    auto read = [&](const char *suffix) { return *tuning.GetValuePtr(key + suffix, 0.0f); };
    type.color = D3DXVECTOR4(read("color.r"), read("color.g"), read("color.b"), read("color.a"));
    type.shift = read("shift");
    type.size = read("size");
    type.unityDistance = read("unityDistance");
    // The cosine of 180 degrees minus the angle is the negated cosine of the angle: 0 gives -1, 60
    // gives -0.5 and 90 gives 0. The stored limit therefore rises as the tuned angle grows from 0
    // to 180.
    type.hideStart = std::cos((180.0f - read("hideStartAngle")) * kDegrees);
    type.hideEnd = std::cos((180.0f - read("hideEndAngle")) * kDegrees);
  }
  tuning.Bind("Fog.Mode", [this](float mode) { m_FogMode = mode; });
  if (!m_Texture) {
    m_Texture = DXUtil::LoadTexture("Light_halo01.png");
    m_OwnsTexture = m_Texture != nullptr;
  }
  if (EffectObjects::LoadEffectCopy("InstHalos", true, &m_Effect, &m_Variables)) m_EffectLoaded = true;

  const std::uint32_t count = GetHaloCount();
  // Per halo: six 4-byte indices make 24 bytes, and four vertices of 44 bytes make 176. A new
  // field in HaloVertex has to be reflected here.
  if (count > 0) {
    const DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    m_IndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(24 * count, D3DFMT_INDEX32, usage,
                                                                  D3DPOOL_DEFAULT, false, "Halos");
    m_VertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(176 * count, m_VertexFormat, usage,
                                                                    D3DPOOL_DEFAULT, false, "Halos");
    if (BYTE *indices = m_IndexBuffer ? m_IndexBuffer->Lock(true) : nullptr)
      EffectObjects::WriteQuadIndices(reinterpret_cast<std::uint32_t *>(indices), count);
    FillVertices();
  }
  for (Object *object : placeholders) DeleteSceneObject(scene, object);
}

// Writes four vertices per halo, in the same corner order that the quad indices assume. Position
// and type values are repeated in all four; only uv differs between the corners.
void HaloSet::FillVertices() {
  const std::uint32_t count = GetHaloCount();
  BYTE *memory = m_VertexBuffer && count > 0 ? m_VertexBuffer->Lock(true) : nullptr;
  if (!memory) return;
  auto *vertex = reinterpret_cast<HaloVertex *>(memory);
  for (const auto &[name, type] : m_Types) {
    const D3DCOLOR colour = PackHaloColour(type.color);
    for (const D3DXVECTOR3 &p : type.positions)
      for (int corner = 0; corner < 4; ++corner, ++vertex) {
        *vertex = HaloVertex{{p.x, p.y, p.z},
                             colour,
                             {EffectObjects::CornerU(corner), EffectObjects::CornerV(corner)},
                             {type.hideStart, type.hideEnd},
                             {type.size, type.shift, type.unityDistance}};
      }
  }
}

void HaloSet::Render(Object *camera) {
  const std::uint32_t count = GetHaloCount();
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DDevice9 *device = rd->m_Device;
  // Also covers a set whose Build found no placeholders and so made no buffers. It returns before
  // a state level is pushed, which keeps push and pop paired.
  if (!m_VertexBuffer || !m_IndexBuffer || count == 0 || !device) return;
  EffectObjects::BeginEffectDraw(m_Variables, m_Texture, camera, 1.0f);
  EffectObjects::SetInstancedFog(m_Variables, m_FogMode, static_cast<float>(m_Timer.GetTime()));
  device->SetFVF(m_VertexFormat);
  m_Variables.ApplyPass(0);
  m_VertexBuffer->Update();
  m_IndexBuffer->Update();
  if (m_VertexBuffer->GetBuffer() && m_IndexBuffer->GetBuffer()) {
    // The pool may put the halos behind other buffers of their format: draw from their own slot.
    device->SetStreamSource(0, m_VertexBuffer->GetBuffer(), m_VertexBuffer->GetOffset(), sizeof(HaloVertex));
    device->SetIndices(m_IndexBuffer->GetBuffer());
    // The byte offset is divided by 4 to count 32-bit indices. Ten halos draw 40 vertices as 20
    // triangles.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * count, m_IndexBuffer->GetOffset() / 4, 2 * count);
  }
  rd->PopStates();
}
