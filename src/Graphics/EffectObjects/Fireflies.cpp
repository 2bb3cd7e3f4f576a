/*
 * Draws swarms of fireflies as quads scattered at random through box-shaped areas. Tuning
 * callbacks store values and either push them to the effect or ask for new positions. Render
 * carries out the pending work in order: it loads the effect, regenerates positions, skips areas
 * outside the view, refills dirty buffers and draws what is left. Positions live on the CPU in
 * each area, so an area's buffers can wait until it is first seen.
 */
#include "Engine/Graphics/EffectObjects/Fireflies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"

namespace {
// One slot for every swarm: after a camera change only the first swarm drawn restarts its clock.
Object *g_LastCamera = nullptr;

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
}  // namespace

FireflyArea::FireflyArea(const D3DXVECTOR3 &low, const D3DXVECTOR3 &high) : min(low), max(high) {
  const D3DXVECTOR3 box[8] = {{min.x, min.y, min.z}, {min.x, max.y, min.z}, {max.x, min.y, min.z},
                              {max.x, max.y, min.z}, {min.x, min.y, max.z}, {min.x, max.y, max.z},
                              {max.x, min.y, max.z}, {max.x, max.y, max.z}};
  std::copy(box, box + 8, corners);
}

// Rejects the box only when all eight corners lie on or behind the same plane. The test errs
// towards drawing: a box outside the frustum near one of its edges can still pass, since no single
// plane excludes it.
bool FireflyArea::IsVisible(const D3DXPLANE planes[6]) const {
  for (int p = 0; p < 6; ++p) {
    bool inside = false;
    for (const D3DXVECTOR3 &c : corners)
      if (planes[p].a * c.x + planes[p].b * c.y + planes[p].c * c.z + planes[p].d > 0.0f) {
        inside = true;
        break;
      }
    if (!inside) return false;
  }
  return true;
}

void FireflyArea::FillBuffers() {
  const auto n = static_cast<std::uint32_t>(positions.size());
  // Buffers grow but are not shrunk here; a smaller swarm reuses the larger ones. Per firefly that
  // is 24 bytes of indices (six of 4 bytes) and 112 bytes of vertices (four of 28 bytes), so a
  // change to FireflyVertex has to be matched in these sizes.
  if (n > capacity) {
    const DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    indexBuffer = CIndexBufferManager::Instance()->CreateBuffer(24 * n, D3DFMT_INDEX32, usage, D3DPOOL_DEFAULT,
                                                                true, "Fireflies");
    vertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(112 * n, CFireflies::VertexFormat, usage,
                                                                  D3DPOOL_DEFAULT, true, "Fireflies");
    capacity = n;
  }
  dirty = false;
  if (BYTE *indices = indexBuffer ? indexBuffer->Lock(true) : nullptr)
    EffectObjects::WriteQuadIndices(reinterpret_cast<std::uint32_t *>(indices), n);
  BYTE *memory = vertexBuffer ? vertexBuffer->Lock(true) : nullptr;
  if (!memory) return;
  auto *vertex = reinterpret_cast<FireflyVertex *>(memory);
  // Half the spread on either side of 1. Sizes 30 and 60 give mean 45 and spread 0.667, so h is
  // 0.333 and s runs from 0.667 to 1.333; times the mean that is 30 to 60 again.
  const float h = sizeSpread * 0.5f;
  for (const D3DXVECTOR3 &point : positions) {
    const float angle0 = static_cast<float>(std::rand()) * kTwoPi / 32767.0f;
    const float s = (1.0f - h) + static_cast<float>(std::rand()) * (1.0f / 32767.0f) * 2.0f * h;
    float a = angle0;
    // All four vertices carry the same centre; only uv and offset tell them apart. The offsets sit
    // a quarter turn apart at distance 0.5 * s, which makes a square turned by the random start
    // angle.
    for (int corner = 0; corner < 4; ++corner, ++vertex, a += kHalfPi) {
      vertex->position[0] = point.x;
      vertex->position[1] = point.y;
      vertex->position[2] = point.z;
      vertex->uv[0] = EffectObjects::CornerU(corner);
      vertex->uv[1] = EffectObjects::CornerV(corner);
      vertex->offset[0] = std::cos(a) * 0.5f * s;
      vertex->offset[1] = std::sin(a) * 0.5f * s;
    }
  }
}

CFireflies::CFireflies() = default;

CFireflies::~CFireflies() = default;

// The argument is not needed: the effect is fetched again by name, and LoadEffect then restores
// the static parameters in the fresh copy.
void CFireflies::OnEffectUpdate(std::weak_ptr<Effect>) { LoadEffect(); }

void CFireflies::RegisterTuning(TuningControl &tuning, const std::string &prefix) {
  using EffectObjects::SetDefaultFloat;
  const struct {
    const char *key;
    float value;
  } defaults[] = {{".FireflySizeMin", 30}, {".FireflySizeMax", 60}, {".Speed", 0.1f},     {".Scale1", 1},
                  {".Scale2", 0.001f},     {".Strength1", 200},     {".Strength2", 200},  {".Color.r", 1},
                  {".Color.g", 1},         {".Color.b", 1},         {".Color.a", 1},      {".NumFirefliesMin", 50},
                  {".NumFirefliesMax", 150}};
  for (const auto &d : defaults) SetDefaultFloat(tuning, prefix + d.key, d.value);

  // The callbacks capture this, so the object must stay in place for as long as tuning can call
  // them.
  tuning.Bind(prefix + ".FireflySizeMin", prefix + ".FireflySizeMax", [this](float low, float high) {
    m_MeanSize = (low + high) / 2.0f;
    // Both sizes 0: no spread rather than a division by zero.
    m_SizeSpread = m_MeanSize != 0.0f ? (high - low) / m_MeanSize : 0.0f;
    UpdateStaticParameters();
    // The spread is baked into the vertices, so pushing effect variables is not enough here.
    // Speed, strength, colour and blink live only in variables and need no new positions.
    m_Regenerate = true;
  });
  tuning.Bind(prefix + ".Speed", prefix + ".Scale1", prefix + ".Scale2", [this](float speed, float s1, float s2) {
    m_Speed = speed;
    m_Scale1 = s1;
    m_Scale2 = s2;
    UpdateStaticParameters();
  });
  tuning.Bind(prefix + ".Strength1", prefix + ".Strength2", [this](float s1, float s2) {
    m_Strength1 = s1;
    m_Strength2 = s2;
    UpdateStaticParameters();
  });
  tuning.Bind(prefix + ".Color.r", prefix + ".Color.g", prefix + ".Color.b", prefix + ".Color.a",
              [this](float r, float g, float b, float a) {
                m_Color = D3DXVECTOR4(r, g, b, a);
                UpdateStaticParameters();
              });
  tuning.Bind(prefix + ".NumFirefliesMin", prefix + ".NumFirefliesMax", [this](float low, float high) {
    // Clamped before the cast because converting a float outside the int32 range is undefined; 2e9
    // still fits below 2147483647.
    m_CountMin = static_cast<std::int32_t>(std::clamp(low, -2e9f, 2e9f));
    m_CountMax = static_cast<std::int32_t>(std::clamp(high, -2e9f, 2e9f));
    m_Regenerate = true;
  });
  tuning.Bind(prefix + ".Blink.Amplitude", prefix + ".Blink.Bias", prefix + ".Blink.CoordScale",
              prefix + ".Blink.Speed", [this](float amplitude, float bias, float coordScale, float speed) {
                m_Blink = D3DXVECTOR4(amplitude, bias, coordScale, speed);
                UpdateStaticParameters();
              });
}

FireflyArea &CFireflies::AddArea(const D3DXVECTOR3 &min, const D3DXVECTOR3 &max) {
  m_Areas.emplace_back(min, max);
  // The flag covers the whole object, so adding one area makes the next Render scatter the
  // existing areas anew as well.
  m_Regenerate = true;
  return m_Areas.back();
}

void CFireflies::LoadEffect() {
  // On failure the loaded flag is left alone, so if no copy was ever made, Render tries again on
  // its next call.
  if (!EffectObjects::LoadEffectCopy("Fireflies", false, &m_Effect, &m_Variables)) return;
  m_EffectLoaded = true;
  UpdateStaticParameters();
}

void CFireflies::UpdateStaticParameters() {
  // Before the effect is loaded the values simply wait in the fields; LoadEffect calls this again
  // once there is a table to fill.
  if (!m_EffectLoaded) return;
  EffectObjects::SetVector(m_Variables, "FireflyParams", D3DXVECTOR4(m_MeanSize, m_Speed, m_Scale1, m_Scale2));
  EffectObjects::SetVector(m_Variables, "Strength", D3DXVECTOR4(m_Strength1, m_Strength2, 0, 0));
  EffectObjects::SetVector(m_Variables, "Color", m_Color);
  EffectObjects::SetVector(m_Variables, "BlinkParams", m_Blink);
}

// Together with CountMax this puts the two limits in order and lifts negatives to 0: limits 150
// and 50 still mean 50 to 150.
std::uint32_t CFireflies::CountMin() const {
  return static_cast<std::uint32_t>(std::max(0, std::min(m_CountMin, m_CountMax)));
}

std::uint32_t CFireflies::CountMax() const {
  return static_cast<std::uint32_t>(std::max(0, std::max(m_CountMin, m_CountMax)));
}

void CFireflies::Regenerate() {
  const std::uint32_t low = CountMin(), high = CountMax();
  for (FireflyArea &area : m_Areas) {
    area.positions.clear();
    area.dirty = true;
    area.sizeSpread = m_SizeSpread;
    // Both ends can occur: 50 and 150 give 50 + rand() % 101. The divisor cannot be zero, because
    // high is never below low and both come from non-negative int32 values.
    const std::uint32_t n = low + static_cast<std::uint32_t>(std::rand()) % (high - low + 1);
    area.positions.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      auto draw = [](float lo, float hi) { return lo + static_cast<float>(std::rand()) * (1.0f / 32767.0f) * (hi - lo); };
      // The draws run z, y, x, so reordering these lines would change the layout that a given
      // random sequence produces.
      const float z = draw(area.min.z, area.max.z);
      const float y = draw(area.min.y, area.max.y);
      const float x = draw(area.min.x, area.max.x);
      area.positions.emplace_back(x, y, z);
    }
  }
  m_Regenerate = false;
}

void CFireflies::Render(Object *camera) {
  m_LastDraws = 0;
  if (!m_EffectLoaded) LoadEffect();
  if (m_Regenerate) Regenerate();
  if (camera != g_LastCamera) {
    g_LastCamera = camera;
    // The clock is set back only on a camera change, and only past 1000, so within one camera's
    // view time runs on without a jump.
    if (m_Timer.GetTime() > 1000.0) m_Timer.SetTime(0.0f);
  }
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DDevice9 *device = rd->m_Device;
  // Leaves before BeginEffectDraw pushes a state level, so there is nothing to pop on this path.
  if (!device) return;
  EffectObjects::BeginEffectDraw(m_Variables, m_Texture, camera, 0.0f);
  EffectObjects::SetVector(m_Variables, "Time", D3DXVECTOR4(static_cast<float>(m_Timer.GetTime()), 0, 0, 0));
  // A pass with a declaration of its own replaces this.
  device->SetFVF(VertexFormat);
  m_Variables.ApplyPass(0);

  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &rd->m_View, &rd->m_Projection);
  D3DXPLANE planes[6];
  DXUtil::ExtractFrustumPlanes(planes, viewProjection);
  for (FireflyArea &area : m_Areas) {
    if (area.positions.empty() || !area.IsVisible(planes)) continue;
    // Reached only for visible areas; a hidden one stays dirty and is filled when it first comes
    // into view.
    if (area.dirty) area.FillBuffers();
    if (!area.vertexBuffer || !area.indexBuffer) continue;
    area.vertexBuffer->Update();
    area.indexBuffer->Update();
    if (!area.vertexBuffer->GetBuffer() || !area.indexBuffer->GetBuffer()) continue;
    const auto n = static_cast<UINT>(area.positions.size());
    device->SetStreamSource(0, area.vertexBuffer->GetBuffer(), area.vertexBuffer->GetOffset(), sizeof(FireflyVertex));
    device->SetIndices(area.indexBuffer->GetBuffer());
    // GetOffset is in bytes, while the start index counts 32-bit indices: offset 240 means index
    // 60. Each firefly adds four vertices and two triangles.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * n, area.indexBuffer->GetOffset() / 4, 2 * n);
    ++m_LastDraws;
  }
  rd->PopStates();
}
