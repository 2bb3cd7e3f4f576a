// Mixes two textures into a target with the fixed-function stages, one full-target quad whose texture
// coordinates scroll and may rotate over time. Of five stage set-ups the first that the device validates
// is kept.
#pragma once

#include <cstdint>
#include <vector>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Utils/LocalTimer.h"

// Holds the inputs, motion settings and quad of one mix, while the device is handed to Mix on each
// call and not stored. Callers give two textures and a target, adjust scroll, rotation, scale and
// factor through setters or public fields, then call Mix. The chosen technique outlives the call,
// and a validation result holds just for the device that gave it, so keep to one device.
class TextureMixer {
public:
  // The field order is fixed by VertexFVF: position at byte 0, diffuse at 16, specular at 20, the
  // two coordinate pairs at 24 and 32, 40 bytes in all.
  struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float uA, vA, uB, vB;
  };
  static constexpr DWORD VertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

  TextureMixer(IDirect3DBaseTexture9 *a, IDirect3DBaseTexture9 *b, IDirect3DTexture9 *target);

  void SetTarget(IDirect3DTexture9 *target);
  void SetMoveSpeed1(const D3DXVECTOR2 &speed) { m_ScrollA = speed; }
  void SetMoveSpeed2(const D3DXVECTOR2 &speed) { m_ScrollB = speed; }
  void SetMode(unsigned mode);
  HRESULT Mix(IDirect3DDevice9 *device);

  IDirect3DTexture9 *GetTarget() const { return m_Target; }
  int GetTechnique() const { return m_Technique; }
  unsigned GetForcedMode() const { return m_ForcedMode; }
  const std::vector<Vertex> &GetVertices() const { return m_Vertices; }
  const D3DXVECTOR2 &GetMoveSpeed1() const { return m_ScrollA; }
  const D3DXVECTOR2 &GetMoveSpeed2() const { return m_ScrollB; }

  CLocalTimer m_Timer;
  // Plain pointers that destroying the mixer does not release, so the textures must outlive their
  // use here.
  IDirect3DBaseTexture9 *m_TextureA = nullptr;
  IDirect3DBaseTexture9 *m_TextureB = nullptr;
  float m_RotationSpeedA = 0.0f;
  float m_RotationSpeedB = 0.0f;
  D3DXVECTOR2 m_CentreA{0, 0};
  D3DXVECTOR2 m_CentreB{0, 0};
  float m_ScaleA = 1.0f;
  float m_ScaleB = 1.0f;
  uint8_t m_Factor = 128;
  bool m_UseAlphaOfA = false;

private:
  void BuildQuad();
  bool Validate(IDirect3DDevice9 *device, int technique);
  bool ChooseTechnique(IDirect3DDevice9 *device);
  void Animate();
  void DrawQuad(IDirect3DDevice9 *device);
  void RoutineM(IDirect3DDevice9 *device);
  void RoutineC(IDirect3DDevice9 *device);
  void RoutineP(IDirect3DDevice9 *device, bool swapped);

  IDirect3DTexture9 *m_Target = nullptr;
  D3DVIEWPORT9 m_Viewport{};
  std::vector<Vertex> m_Vertices;
  std::vector<uint16_t> m_Indices;
  D3DXVECTOR2 m_ScrollA{0, 0};
  D3DXVECTOR2 m_ScrollB{0, 0};
  bool m_SelectTechnique = true;
  int m_Technique = 0;
  unsigned m_ForcedMode = 0;
};
