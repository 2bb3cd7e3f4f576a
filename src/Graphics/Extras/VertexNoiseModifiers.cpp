/*
 * Animates the vertices of a geometry object by rewriting their positions in the mesh buffers. One
 * modifier adds smooth noise to stored rest positions, the other sends each vertex axis back and
 * forth between random targets, and a free function applies the noise formula to a single point.
 * Both modifiers collect their data at the first Apply and match it to meshes by index, so the
 * object's mesh order has to stay the same afterwards. Objects of another type are left untouched.
 */
#include "Engine/Graphics/VertexNoiseModifiers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/GeometryHelpers.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/CameraView.h"
#include "Engine/Utils/OpenSimplex2.h"

namespace {

// The smallest step of the timer that counts as a new frame.
constexpr float SameFrame = 1.1920928955078125e-7f;

GeomObject* AsGeometry(Object& object) {
  return object.GetType() == Object::TypeGeomObject ? static_cast<GeomObject*>(&object) : nullptr;
}

// The mesh's system-memory vertices, or null; counts the vertices the copy really holds.
BYTE* Vertices(Mesh& mesh, bool write, std::size_t& count) {
  // Cleared before the early return so that callers who loop up to count do nothing on failure.
  count = 0;
  if (!mesh.m_VertexBuffer || mesh.m_Stride < 12) return nullptr;
  BYTE* data = mesh.m_VertexBuffer->Lock(write);
  // The smaller of the two limits protects against a buffer shorter than the mesh claims: 100
  // vertices of 32 bytes in a 3000-byte buffer count as 93.
  if (data) count = std::min<std::size_t>(mesh.m_VertexCount, mesh.m_VertexBuffer->GetSize() / mesh.m_Stride);
  return data;
}

// Gives 0 to 1 where RAND_MAX is 32767, as it is in the Windows runtime.
float Random01() { return static_cast<float>(std::rand()) / 32767.0f; }

}  // namespace

MaxNoiseModifier::MaxNoiseModifier() {}

// Rebuilds the noise records, and runs again whenever a setter clears m_Initialised.
void MaxNoiseModifier::Initialise(Object& object) {
  m_Initialised = true;
  m_Records.clear();
  GeomObject* geometry = AsGeometry(object);
  if (!geometry) return;
  for (std::size_t i = 0; i < geometry->m_Meshes.size(); ++i) {
    Mesh& mesh = *geometry->m_Meshes[i];
    m_Records.emplace_back();
    // Rest positions are read once per mesh and kept through later rebuilds, because by then the
    // buffer holds displaced vertices and noise would pile up on noise.
    if (m_RestPositions.size() <= i) {
      // First sight of this mesh: its buffer is rewritten every frame from now on.
      mesh.SetBufferUsage(mesh.GetBufferUsage() | D3DUSAGE_DYNAMIC);
      std::vector<D3DXVECTOR3> rest;
      std::size_t count = 0;
      if (const BYTE* data = Vertices(mesh, false, count)) {
        rest.resize(count);
        for (std::size_t j = 0; j < count; ++j) std::memcpy(&rest[j].x, data + j * mesh.m_Stride, 12);
      }
      // Pushed even when the vertices could not be read, so that the list stays in step with the
      // mesh indices.
      m_RestPositions.push_back(std::move(rest));
    }
    float largest = 0.0f;
    for (const D3DXVECTOR3& p : m_RestPositions[i]) {
      NoiseVertex record{p.x, p.y, p.z, 0.0f, 1.0f};
      if (m_DistanceFalloff) {
        record.distance = D3DXVec3Length(&p);
        largest = std::max(largest, record.distance);
      }
      m_Records[i].push_back(record);
    }
    if (m_DistanceFalloff)
      for (NoiseVertex& record : m_Records[i]) {
        // Needs a second pass because the largest distance is known only after the first. A vertex
        // halfway out gets 0.5 squared, a weight of 0.25, so the noise grows towards the rim; a
        // mesh with all its vertices at its origin gets 0.
        const float r = largest > 0.0f ? record.distance / largest : 0.0f;
        record.weight = r * r;
      }
  }
}

void MaxNoiseModifier::Apply(Object& object) {
  GeomObject* geometry = AsGeometry(object);
  if (!geometry) return;
  if (!m_Initialised) Initialise(object);
  const float now = static_cast<float>(m_Timer.GetTime());
  // A second Apply at the same timer value changes nothing, so an object processed twice in a
  // frame does not animate twice as fast.
  if (std::fabs(m_LastTime - now) < SameFrame) return;
  // Speed scales each time step, not the total, so changing it does not make the noise jump. The
  // time also advances when the fade below ends the call early.
  m_Time += m_Timer.GetFrameTime() * m_Speed;
  m_LastTime = static_cast<float>(m_Timer.GetTime());

  float fade = 1.0f;
  if (m_CameraFade) {
    ICameraView* camera = GetCurrentCameraView();
    if (!camera) return;
    const D3DXVECTOR3 position(object.m_WorldMatrix._41, object.m_WorldMatrix._42, object.m_WorldMatrix._43);
    const D3DXVECTOR3 offset = position - camera->GetViewPosition();
    const float d = D3DXVec3Length(&offset);
    if (d > m_FadeStart) {
      // Beyond the end distance the vertices keep what was last written. Past this test the
      // distance lies strictly between start and end, so the division is by a positive number:
      // with 100 and 300, a distance of 150 gives 0.75.
      if (d >= m_FadeEnd) return;
      fade = (m_FadeEnd - d) / (m_FadeEnd - m_FadeStart);
    }
  }
  // The drift grows by a fixed step per call that gets this far, without regard to frame time, and
  // rests while the object is out of range.
  m_Drift += m_DriftDirection * m_DriftSpeed;

  const float t = m_Phase + m_Time;
  for (std::size_t i = 0; i < geometry->m_Meshes.size() && i < m_Records.size(); ++i) {
    Mesh& mesh = *geometry->m_Meshes[i];
    std::size_t count = 0;
    BYTE* data = Vertices(mesh, true, count);
    if (!data) continue;
    const std::vector<NoiseVertex>& records = m_Records[i];
    for (std::size_t j = 0; j < count && j < records.size(); ++j) {
      const NoiseVertex& r = records[j];
      const float w = (m_DistanceFalloff ? r.weight : 1.0f) * fade;
      // The drift moves the sampling point through the noise, not the vertex itself. Each axis
      // below is displaced by noise taken from the other two coordinates and the time, starting
      // from the rest position so that nothing accumulates.
      const float X = m_Scale * r.x + m_Drift.x, Y = m_Scale * r.y + m_Drift.y, Z = m_Scale * r.z + m_Drift.z;
      const float moved[3] = {r.x + OpenSimplex2(Y, Z, t) * m_Strength.x * w,
                              r.y + OpenSimplex2(X, Z, t) * m_Strength.y * w,
                              r.z + OpenSimplex2(X, Y, t) * m_Strength.z * w};
      std::memcpy(data + j * mesh.m_Stride, moved, sizeof moved);
    }
  }
}

void MaxNoiseModifier::SetParameters(float scale, float speed, float phase, const float strength[3],
                                     bool distanceFalloff) {
  // Compared before the members are overwritten. Scale, speed and strength are read afresh by
  // Apply and need no rebuild, while the falloff decides the stored weights.
  if (phase != m_Phase || distanceFalloff != m_DistanceFalloff) m_Initialised = false;
  m_Scale = scale;
  m_Speed = speed;
  m_Phase = phase;
  m_Strength = D3DXVECTOR3(strength[0], strength[1], strength[2]);
  m_DistanceFalloff = distanceFalloff;
}

void MaxNoiseModifier::SetPhase(float phase) {
  m_Phase = phase;
  m_Initialised = false;
}

void MaxNoiseModifier::SetStrength(float x, float y, float z) { m_Strength = D3DXVECTOR3(x, y, z); }

void MaxNoiseModifier::SetDistanceFalloff(bool on) {
  m_DistanceFalloff = on;
  m_Initialised = false;
}

void MaxNoiseModifier::SetCameraFade(bool on, float start, float end) {
  m_CameraFade = on;
  m_FadeStart = start;
  m_FadeEnd = end;
}

void MaxNoiseModifier::SetDrift(const float direction[3], float speed) {
  m_DriftDirection = D3DXVECTOR3(direction[0], direction[1], direction[2]);
  m_DriftSpeed = speed;
}

VertexJitterModifier::VertexJitterModifier(float maxOffsetX, float maxOffsetY, float maxOffsetZ, float minRate,
                                           float maxRate) {
  const float maxOffset[3] = {maxOffsetX, maxOffsetY, maxOffsetZ};
  for (int a = 0; a < 3; ++a) {
    // An axis with a maximum of zero or less is switched off, and Apply then leaves that
    // coordinate as it is.
    m_AxisEnabled[a] = maxOffset[a] > 0.0f;
    m_MinOffset[a] = 0.0f;
    m_MaxOffset[a] = maxOffset[a];
    m_MinRate[a] = minRate;
    m_MaxRate[a] = maxRate;
  }
}

void VertexJitterModifier::Apply(Object& object) {
  GeomObject* geometry = AsGeometry(object);
  if (!geometry) return;
  if (!m_Initialised) {
    m_Initialised = true;
    // Distances are measured from the local matrix's translation, so vertices there get weight 0
    // and hold still.
    const D3DXVECTOR3 pivot(object.m_LocalMatrix._41, object.m_LocalMatrix._42, object.m_LocalMatrix._43);
    for (const auto& meshPointer : geometry->m_Meshes) {
      Mesh& mesh = *meshPointer;
      MeshJitter jitter;
      std::size_t count = 0;
      if (const BYTE* data = Vertices(mesh, false, count)) {
        float largest = 0.0f;
        for (std::size_t j = 0; j < count; ++j) {
          JitterVertex v{};
          std::memcpy(v.rest, data + j * mesh.m_Stride, 12);
          const D3DXVECTOR3 offset = D3DXVECTOR3(v.rest[0], v.rest[1], v.rest[2]) - pivot;
          v.distance = FastSqrt(D3DXVec3LengthSq(&offset));
          largest = std::max(largest, v.distance);
          jitter.vertices.push_back(v);
        }
        jitter.states.resize(count);
        // The weight is linear here, not squared as in the noise modifier: a vertex halfway out
        // gets 0.5.
        for (JitterVertex& v : jitter.vertices) v.weight = largest > 0.0f ? v.distance / largest : 0.0f;
      }
      m_Meshes.push_back(std::move(jitter));
    }
  }

  // One timer serves all modifiers of this type, so their clocks agree.
  static CLocalTimer timer;
  const auto ms = static_cast<uint32_t>(static_cast<int64_t>(timer.GetTime() * 1000.0));
  for (std::size_t i = 0; i < geometry->m_Meshes.size() && i < m_Meshes.size(); ++i) {
    Mesh& mesh = *geometry->m_Meshes[i];
    std::size_t count = 0;
    BYTE* data = Vertices(mesh, true, count);
    if (!data) continue;
    MeshJitter& jitter = m_Meshes[i];
    for (std::size_t j = 0; j < count && j < jitter.vertices.size(); ++j) {
      const JitterVertex& r = jitter.vertices[j];
      JitterState& s = jitter.states[j];
      auto* position = reinterpret_cast<float*>(data + j * mesh.m_Stride);
      for (int a = 0; a < 3; ++a) {
        if (!m_AxisEnabled[a]) continue;
        float v;
        // The running position is read back from the buffer, so anything else that rewrites these
        // vertices also changes where the jitter continues.
        std::memcpy(&v, &position[a], sizeof v);
        // Unsigned subtraction stays right when the millisecond count wraps: from 4294967290 to 10
        // gives 16.
        const uint32_t elapsed = ms - static_cast<uint32_t>(s.last[a]);
        v += static_cast<float>(elapsed) * Sign(s.target[a]) * s.rate[a];
        s.last[a] = static_cast<int32_t>(ms);
        // The target is an offset from rest. With rest 5, target 2 and v at 7.3, the remainder is
        // -0.3 against a positive target, so the vertex has gone past and is set to 7.
        if (Sign(s.target[a] + r.rest[a] - v) != Sign(s.target[a])) {
          // Reached or passed the target: back to it exactly, then off the other way.
          v = r.rest[a] + s.target[a];
          const float direction = s.target[a] < 0.0f ? 1.0f : -1.0f;
          // The new offset lies on the other side of rest. With offsets from 0 to 2, a random 0.6
          // and weight 0.5, a vertex that was at a positive target gets -0.6.
          s.target[a] = (Random01() * (m_MaxOffset[a] - m_MinOffset[a]) + m_MinOffset[a]) * direction * r.weight;
          // Rates are in units per millisecond and carry the weight too, so outer vertices tend to
          // move faster as well as farther.
          s.rate[a] = (Random01() * (m_MaxRate[a] - m_MinRate[a]) + m_MinRate[a]) * r.weight;
        }
        std::memcpy(&position[a], &v, sizeof v);
      }
    }
  }
}

// Keeps no state between calls, so the caller passes the undisplaced point each time; feeding a
// result back in would add the offsets up. An amplitude of 0 leaves that axis where it was.
D3DXVECTOR3 NoiseDisplacePoint(const D3DXVECTOR3& p, const NoiseDisplaceParameters& parameters, float time) {
  const float t = time * parameters.timeScale, f = parameters.frequency;
  return D3DXVECTOR3(p.x + OpenSimplex2(f * p.y, f * p.z, t) * parameters.amplitude[0],
                     p.y + OpenSimplex2(f * p.x, f * p.z, t) * parameters.amplitude[1],
                     p.z + OpenSimplex2(f * p.x, f * p.y, t) * parameters.amplitude[2]);
}
