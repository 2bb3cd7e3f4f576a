// Swarms of small glowing sprites in boxes of the scene: random points per box, one vertex and index buffer per
// box, whole boxes culled against the view, one draw per visible box. The effect "Fireflies" expands each
// point's quad and moves and blinks it.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Utils/LocalTimer.h"

class Object;
class TuningControl;

// One corner of a firefly's quad: the firefly's point, the corner's texture coordinate and its offset from the
// point in sprite units.
struct FireflyVertex {
  float position[3];
  float uv[2];
  float offset[2];
};
static_assert(sizeof(FireflyVertex) == 28, "the effect reads 28-byte vertices");

struct FireflyArea {
  FireflyArea(const D3DXVECTOR3 &min, const D3DXVECTOR3 &max);

  // False when every corner lies on or behind one of the planes.
  bool IsVisible(const D3DXPLANE planes[6]) const;
  // Makes the buffers (larger when the count outgrew them) and writes the quads of every point.
  void FillBuffers();

  D3DXVECTOR3 min, max;
  D3DXVECTOR3 corners[8];
  std::vector<D3DXVECTOR3> positions;
  ManagedVertexBufferPtr vertexBuffer;
  ManagedIndexBufferPtr indexBuffer;
  std::uint32_t capacity = 0;
  bool dirty = true;
  float sizeSpread = 0.0f;
};

class CFireflies : public EffectUpdateObserver {
public:
  static constexpr DWORD VertexFormat = D3DFVF_XYZ | D3DFVF_TEX2;

  CFireflies();
  CFireflies(const CFireflies &) = delete;
  CFireflies &operator=(const CFireflies &) = delete;
  ~CFireflies() override;

  void OnEffectUpdate(std::weak_ptr<Effect> effect) override;

  void RegisterTuning(TuningControl &tuning, const std::string &prefix);
  // A box from its lowest to its highest corner; its points are drawn at the next Render.
  FireflyArea &AddArea(const D3DXVECTOR3 &min, const D3DXVECTOR3 &max);
  // Draws every visible, non-empty box with the camera's position and the render device's view and projection.
  void Render(Object *camera);
  void LoadEffect();
  void UpdateStaticParameters();
  // New random points in every box.
  void Regenerate();

  // Counts as the tuning gives them; a maximum below the minimum is read as the same range turned round and a
  // negative count as 0.
  std::uint32_t CountMin() const;
  std::uint32_t CountMax() const;

  std::list<FireflyArea> m_Areas;
  bool m_Regenerate = false;
  IDirect3DTexture9 *m_Texture = nullptr;
  bool m_EffectLoaded = false;
  Effect m_Effect;
  Technique m_Variables;
  CLocalTimer m_Timer;
  float m_MeanSize = 45.0f;
  float m_SizeSpread = 0.0f;
  float m_Speed = 0.0f, m_Scale1 = 0.0f, m_Scale2 = 0.0f;
  float m_Strength1 = 0.0f, m_Strength2 = 0.0f;
  D3DXVECTOR4 m_Color{1, 1, 1, 1};
  std::int32_t m_CountMin = 0, m_CountMax = 0;
  D3DXVECTOR4 m_Blink{0, 0, 0, 0};
  // Draws of the last Render (a box each).
  int m_LastDraws = 0;
};
