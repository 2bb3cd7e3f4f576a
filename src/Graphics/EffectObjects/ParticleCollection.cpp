/*
 * Simulates a capped set of particles on the CPU and writes them out as quads of four vertices.
 * Update asks the emitter how many particles to start, puts them into dead slots first and then
 * appends, while the other records advance through Step. Fill locks a vertex buffer and has
 * FillVertices write each record. Records are marked dead rather than erased, so their slots can
 * be reused.
 */
#include "Engine/Graphics/EffectObjects/ParticleCollection.h"

#include <algorithm>
#include <cstdlib>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/EffectObjects/ParticleRenderer.h"

using EffectObjects::RandomIn;

// Columns and rows wrap at 2: column 3, row 2 lands on column 1, row 0, whose corners start at
// index (0 + 2 * 1) * 4 = 8.
D3DXVECTOR2 ParticleAtlasCorner(std::uint64_t column, std::uint64_t row, int corner) {
  // Built once: 2 × 2 cells, indexed by (row + 2 × column) × 4 + corner.
  static const auto table = [] {
    std::vector<D3DXVECTOR2> corners(16);
    for (int c = 0; c < 2; ++c)
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k)
          corners[std::size_t((r + 2 * c) * 4 + k)] =
              D3DXVECTOR2((c + EffectObjects::CornerU(k)) / 2.0f, (r + EffectObjects::CornerV(k)) / 2.0f);
    return corners;
  }();
  return table[std::size_t((row % 2 + 2 * (column % 2)) * 4 + std::uint64_t(corner & 3))];
}

void ParticleRecord::Init(const ParticleSeed &seed, const ParticleSettings &s) {
  // Only the address is kept and Step reads through it, so the settings must outlive the record.
  settings = &s;
  position = seed.position;
  velocity = seed.velocity;
  size = seed.startSize;
  sizeSpeed = seed.sizeSpeed;
  angle = seed.startAngle;
  angleSpeed = seed.angleSpeed;
  dead = 0;
  age = 0.0f;
  alpha = 0.0f;
  fadeIn = s.startTransparenceTime;
  fadeOut = s.endTransparenceTime;
  lifeTime = RandomIn(s.lifeTimeFrom, s.lifeTimeTo);
  D3DXVECTOR3 d;
  // Maps 0 to -1 and 32767 to 1.
  d.z = 2.0f * static_cast<float>(std::rand()) / 32767.0f - 1.0f;
  d.y = 2.0f * static_cast<float>(std::rand()) / 32767.0f - 1.0f;
  d.x = 2.0f * static_cast<float>(std::rand()) / 32767.0f - 1.0f;
  D3DXVec3Normalize(&randomDirection, &d);
  std::uint64_t columns = 2, rows = 2, frames = 4;
  if (s.owner) {
    columns = s.owner->m_AtlasColumns;
    rows = s.owner->m_AtlasRows;
    frames = s.owner->m_AtlasFrames;
  }
  // Caps the frame count at the number of cells. With 2 columns, frame 3 is column 1, row 1. The
  // zero test below guards both modulo operations and the division.
  frames = std::min(frames, columns * rows);
  if (frames == 0 || columns == 0) {
    atlasColumn = atlasRow = 0;
    return;
  }
  const std::uint64_t h = std::uint64_t(std::rand()) % frames;
  atlasColumn = h % columns;
  atlasRow = h / columns;
}

void ParticleRecord::Step(float dt) {
  age += dt;
  if (age > lifeTime) dead = 1;
  // Fading in takes precedence when the two fades overlap. With lifeTime 4 and fadeOut 1, age 3.5
  // gives 0.5 before the maxTransparence factor. A fade time of 0 is not divided by while the age
  // lies within 0 to lifeTime.
  if (age < fadeIn)
    alpha = age / fadeIn;
  else if (age > lifeTime - fadeOut)
    alpha = (lifeTime - age) / fadeOut;
  else
    alpha = 1.0f;
  alpha *= settings ? settings->maxTransparence : 1.0f;
  const float gravity = settings ? settings->gravity : 0.0f;
  const float drag = settings ? settings->airDrag : 0.0f;
  velocity.z += dt * gravity;
  // Drag also damps the gravity just added, and the position then moves by the damped velocity.
  // Drag 0.5 over 0.1 seconds keeps 95 percent of the speed.
  const float k = 1.0f - dt * drag;
  angle += dt * angleSpeed;
  velocity *= k;
  size += dt * sizeSpeed;
  position += velocity * dt;
  drawnPosition = position;
}

void CParticleSimpleList::Update(float dt) {
  if (!m_Emitter || !m_Settings) return;
  std::size_t alive = 0;
  for (const ParticleRecord &record : m_Records) alive += record.dead == 0;
  const std::size_t room = alive < MaxParticles ? MaxParticles - alive : 0;
  std::size_t n = m_Emitter->CountNewParticles(dt, room);
  ParticleSeed seed;
  for (ParticleRecord &record : m_Records) {
    // A restarted record is not stepped in the same call, so it begins at age 0. Dead records that
    // aren't restarted keep stepping but stay dead, as Step never clears the flag.
    if (record.dead && n > 0) {
      m_Emitter->MakeSeed(seed);
      record = ParticleRecord();
      record.Init(seed, *m_Settings);
      --n;
    } else {
      record.Step(dt);
    }
  }
  // Room counted the dead slots too: what is left fits below the cap.
  n = std::min(n, MaxParticles - std::min(MaxParticles, m_Records.size()));
  for (; n > 0; --n) {
    m_Emitter->MakeSeed(seed);
    m_Records.emplace_back();
    m_Records.back().Init(seed, *m_Settings);
  }
}

// The target needs room for four vertices per record, dead ones included.
void CParticleSimpleList::FillVertices(ParticleVertex *vertices) const {
  ParticleVertex *out = vertices;
  for (const ParticleRecord &record : m_Records) {
    if (record.dead) {
      // Zero size collapses the quad while its four vertices keep their place in the buffer.
      for (int k = 0; k < 4; ++k) out[k].size = 0.0f;
      out += 4;
      continue;
    }
    // Alpha goes into the top byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF.
    const D3DCOLOR colour = (D3DCOLOR(static_cast<int>(record.alpha * 255.0f)) & 0xFFu) << 24 | 0x00FFFFFFu;
    float angle = record.angle;
    for (int k = 0; k < 4; ++k, ++out) {
      out->position[0] = record.drawnPosition.x;
      out->position[1] = record.drawnPosition.y;
      out->position[2] = record.drawnPosition.z;
      out->normal[0] = record.randomDirection.x;
      out->normal[1] = record.randomDirection.y;
      out->normal[2] = record.randomDirection.z;
      out->colour = colour;
      out->angle = angle;
      // Each corner is a quarter turn, in radians, past the one before.
      angle += 1.5707964f;
      out->size = record.size;
      const D3DXVECTOR2 uv = ParticleAtlasCorner(record.atlasColumn, record.atlasRow, k);
      out->uv[0] = uv.x;
      out->uv[1] = uv.y;
    }
  }
}

HRESULT CParticleSimpleList::Fill(IDirect3DVertexBuffer9 *buffer) {
  if (!buffer) return E_FAIL;
  void *data = nullptr;
  const UINT bytes = UINT(GetCount() * 4 * sizeof(ParticleVertex));
  // Discarding the old contents lets the driver hand out fresh memory instead of waiting for the
  // GPU; Direct3D 9 allows this flag only on dynamic buffers.
  const HRESULT hr = buffer->Lock(0, bytes, &data, D3DLOCK_DISCARD);
  if (FAILED(hr)) return hr;
  if (!data) return hr;
  FillVertices(static_cast<ParticleVertex *>(data));
  return buffer->Unlock();
}
