// The particles of one system: records that are born, stepped, faded and reused, and the filling of their
// camera-facing quads into the system's vertex buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/EffectObjects/ParticleEmitter.h"

// One corner of a particle's quad, as the effect's vertex declaration reads it.
struct ParticleVertex {
  float position[3];
  float normal[3];
  D3DCOLOR colour;
  float angle;
  float size;
  float uv[2];
};
static_assert(sizeof(ParticleVertex) == 44, "the effect reads 44-byte vertices");

// The texture-atlas corner k of cell (column, row) of the 2 × 2 atlas.
D3DXVECTOR2 ParticleAtlasCorner(std::uint64_t column, std::uint64_t row, int corner);

struct ParticleRecord {
  std::uint8_t dead = 0;
  D3DXVECTOR3 position{0, 0, 0};
  float size = 0.0f;
  float sizeSpeed = 0.0f;
  D3DXVECTOR3 velocity{0, 0, 0};
  float age = 0.0f;
  float alpha = 0.0f;
  float fadeIn = 0.0f;
  float fadeOut = 0.0f;
  float lifeTime = 0.0f;
  float angle = 0.0f;
  float angleSpeed = 0.0f;
  const ParticleSettings *settings = nullptr;
  D3DXVECTOR3 drawnPosition{0, 0, 0};
  D3DXVECTOR3 randomDirection{0, 0, 1};
  std::uint64_t atlasColumn = 0;
  std::uint64_t atlasRow = 0;

  void Init(const ParticleSeed &seed, const ParticleSettings &settings);
  void Step(float dt);
};

class CParticleCollection {
public:
  virtual ~CParticleCollection() = default;
  virtual void Update(float dt) = 0;
  virtual HRESULT Fill(IDirect3DVertexBuffer9 *buffer) = 0;
  // Slots, dead ones included: the quads drawn.
  virtual std::size_t GetCount() = 0;
};

class CParticleSimpleList : public CParticleCollection {
public:
  // The quads the system's vertex buffer holds: slots are never made beyond this.
  static constexpr std::size_t MaxParticles = 30000;

  void Update(float dt) override;
  HRESULT Fill(IDirect3DVertexBuffer9 *buffer) override;
  std::size_t GetCount() override { return m_Records.size(); }
  // Writes the quads of every slot into memory (GetCount × 4 vertices).
  void FillVertices(ParticleVertex *vertices) const;

  ParticleEmitter *m_Emitter = nullptr;
  ParticleSettings *m_Settings = nullptr;
  std::vector<ParticleRecord> m_Records;
};
