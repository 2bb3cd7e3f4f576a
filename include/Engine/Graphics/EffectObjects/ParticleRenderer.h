// One whole particle system (steam, a fire): settings, emitter and particles, the fixed-step simulation, and
// the drawing of every particle as a camera-facing, turning, height-coloured quad through the effect "Particle".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <d3d9.h>
#include <d3dx9math.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/EffectObjects/ParticleCollection.h"
#include "Engine/Graphics/EffectObjects/ParticleEmitter.h"
#include "Engine/Graphics/Technique.h"
#include "Engine/Utils/LocalTimer.h"

class CRenderDevice;
class Object;
class TuningControl;

class CParticleRenderer : public EffectUpdateObserver, public CDeviceObject {
public:
  static constexpr float StepSeconds = 0.03f;
  static constexpr std::size_t MaxQuads = CParticleSimpleList::MaxParticles;
  static constexpr DWORD VertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

  CParticleRenderer();
  CParticleRenderer(const CParticleRenderer &) = delete;
  CParticleRenderer &operator=(const CParticleRenderer &) = delete;
  ~CParticleRenderer() override;

  void SetupTuning(const std::string &prefix, TuningControl &tuning);
  void SetupColorTuning(const std::string &prefix, TuningControl &tuning);
  // Advances the particles in steps of 0.03 s; returns the steps run.
  int Simulate(float seconds);
  void Draw();
  // Simulate with the frame time, Draw, and the emitter's debug drawing when asked.
  void Render();
  void LoadEffect();

  void OnEffectUpdate(std::weak_ptr<Effect> effect) override;
  void OnLostDevice() override;

  CParticleCollection *m_Collection = nullptr;
  IDirect3DVertexBuffer9 *m_VertexBuffer = nullptr;
  ManagedIndexBufferPtr m_IndexSlot;
  CRenderDevice *m_RenderDevice;
  Object *m_Camera = nullptr;
  bool m_Failed = false;
  std::uint64_t m_AtlasColumns = 2, m_AtlasRows = 2, m_AtlasFrames = 4;
  D3DXVECTOR4 m_ColorHeight1{1, 1, 1, 20000};
  D3DXVECTOR4 m_ColorHeight2{0.5f, 0.5f, 0.2f, 12000};
  D3DXVECTOR4 m_NoiseParams{0.0004f, 1000, 0, 0};
  DWORD m_VertexFormat = VertexFormat;
  IDirect3DTexture9 *m_Texture = nullptr;
  bool m_EffectLoaded = false;
  Effect m_Effect;
  Technique m_Variables;
  bool m_Additive = false;
  ParticleSettings m_Settings;
  ParticleEmitter m_Emitter;
  std::unique_ptr<CParticleSimpleList> m_List;
  CLocalTimer m_FrameTimer;
  float m_Remainder = 0.0f;

private:
  void PrepareBuffers();
};
