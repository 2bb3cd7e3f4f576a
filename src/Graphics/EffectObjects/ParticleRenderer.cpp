/*
 * Simulates one particle system in fixed time steps and draws it as textured quads through
 * Direct3D 9. Each frame the elapsed time is cut into steps for the particle collection, which
 * then fills a dynamic vertex buffer that is drawn with a prepared index pattern. Buffers and
 * effect are created on the first draw, and a lost device drops the vertex buffer until the next
 * one. Tuning callbacks write colours and noise into vectors that each draw hands to the shader.
 */
#include "Engine/Graphics/EffectObjects/ParticleRenderer.h"

#include <cmath>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"

CParticleRenderer::CParticleRenderer()
    : m_RenderDevice(CRenderDevice::Instance()), m_Emitter(m_Settings), m_List(std::make_unique<CParticleSimpleList>()) {
  // The settings, the list and the emitter are tied together by address, so this object must not
  // be copied or moved after construction.
  m_Settings.owner = this;
  m_List->m_Emitter = &m_Emitter;
  m_List->m_Settings = &m_Settings;
  // m_List owns the collection; m_Collection is a plain pointer to it, which is why the destructor
  // clears it first.
  m_Collection = m_List.get();
}

CParticleRenderer::~CParticleRenderer() {
  m_Collection = nullptr;
  m_List.reset();
  if (m_VertexBuffer) m_VertexBuffer->Release();
  m_VertexBuffer = nullptr;
}

void CParticleRenderer::SetupTuning(const std::string &prefix, TuningControl &tuning) {
  m_Settings.SetupTuning(prefix, tuning);
  SetupColorTuning(prefix, tuning);
  m_Emitter.SetupTuning(prefix + ".Emitter.", tuning);
}

void CParticleRenderer::SetupColorTuning(const std::string &prefix, TuningControl &tuning) {
  using EffectObjects::SetDefaultFloat;
  SetDefaultFloat(tuning, prefix + ".Color1.r", 1);
  SetDefaultFloat(tuning, prefix + ".Color1.g", 1);
  SetDefaultFloat(tuning, prefix + ".Color1.b", 1);
  SetDefaultFloat(tuning, prefix + ".Height1", 20000);
  SetDefaultFloat(tuning, prefix + ".Color2.r", 0.5f);
  SetDefaultFloat(tuning, prefix + ".Color2.g", 0.5f);
  SetDefaultFloat(tuning, prefix + ".Color2.b", 0.2f);
  SetDefaultFloat(tuning, prefix + ".Height2", 12000);
  // The height travels in the w component beside the colour, so one shader vector holds both.
  tuning.Bind(prefix + ".Color1.r", prefix + ".Color1.g", prefix + ".Color1.b", prefix + ".Height1",
              [this](float r, float g, float b, float h) { m_ColorHeight1 = D3DXVECTOR4(r, g, b, h); });
  tuning.Bind(prefix + ".Color2.r", prefix + ".Color2.g", prefix + ".Color2.b", prefix + ".Height2",
              [this](float r, float g, float b, float h) { m_ColorHeight2 = D3DXVECTOR4(r, g, b, h); });
  SetDefaultFloat(tuning, prefix + ".Noise.Scale", 0.0004f);
  SetDefaultFloat(tuning, prefix + ".Noise.Amplitude", 1000);
  tuning.Bind(prefix + ".Noise.Scale", prefix + ".Noise.Amplitude",
              [this](float scale, float amplitude) { m_NoiseParams = D3DXVECTOR4(scale, amplitude, 0, 0); });
}

int CParticleRenderer::Simulate(float seconds) {
  const float t = m_Remainder + seconds;
  // Time short of a whole step is carried to the next call, so the simulated time does not depend
  // on the frame rate. From an empty remainder, 0.1 s with steps of 0.03 s gives 3 steps and keeps
  // about 0.01 s.
  m_Remainder = std::fmod(t, StepSeconds);
  // 33.333336 is the reciprocal of 0.03 and must be changed together with StepSeconds.
  const int steps = static_cast<int>((t - m_Remainder) * 33.333336f);
  if (steps < 1 || !m_Collection) return steps < 1 ? 0 : steps;
  for (int i = 0; i < steps; ++i) m_Collection->Update(StepSeconds);
  return steps;
}

void CParticleRenderer::LoadEffect() {
  // The flag is set on success only, so after a failed first load PrepareBuffers tries again on
  // the next draw.
  if (EffectObjects::LoadEffectCopy("Particle", false, &m_Effect, &m_Variables)) m_EffectLoaded = true;
}

void CParticleRenderer::OnEffectUpdate(std::weak_ptr<Effect> effect) {
  // The effect may be gone by the time the notice arrives; an expired pointer is ignored.
  auto updated = effect.lock();
  if (updated && updated->GetName() == "Particle") LoadEffect();
}

// Direct3D 9 cannot reset a device while default-pool resources are alive. PrepareBuffers creates
// the buffer anew when it finds the pointer null.
void CParticleRenderer::OnLostDevice() {
  if (m_VertexBuffer) m_VertexBuffer->Release();
  m_VertexBuffer = nullptr;
}

void CParticleRenderer::PrepareBuffers() {
  // m_Failed is a latch: no method here clears it, so one failed creation ends the drawing instead
  // of being repeated every frame.
  if (m_Failed) return;
  if (!m_IndexSlot) {
    // Six indices of four bytes for each quad. The pattern is the same for every frame, so it is
    // written once, at creation.
    m_IndexSlot = CIndexBufferManager::Instance()->CreateBuffer(UINT(MaxQuads * 6 * 4), D3DFMT_INDEX32,
                                                                D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                                                D3DPOOL_DEFAULT, false, "Particles");
    if (m_IndexSlot)
      if (BYTE *data = m_IndexSlot->Lock(true))
        EffectObjects::WriteQuadIndices(reinterpret_cast<std::uint32_t *>(data), std::uint32_t(MaxQuads));
  }
  IDirect3DDevice9 *device = m_RenderDevice->m_Device;
  if (!m_VertexBuffer) {
    if (!device || FAILED(device->CreateVertexBuffer(UINT(MaxQuads * 4 * sizeof(ParticleVertex)),
                                                     D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, m_VertexFormat,
                                                     D3DPOOL_DEFAULT, &m_VertexBuffer, nullptr))) {
      m_VertexBuffer = nullptr;
      m_Failed = true;
    }
  }
  if (m_Failed || !m_VertexBuffer) return;
  if (!m_EffectLoaded) LoadEffect();
  m_Collection->Fill(m_VertexBuffer);
}

void CParticleRenderer::Draw() {
  if (!m_Collection || m_Failed) return;
  PrepareBuffers();
  if (!m_VertexBuffer) return;
  IDirect3DDevice9 *device = m_RenderDevice->m_Device;
  EffectObjects::BeginEffectDraw(m_Variables, m_Texture, m_Camera, 0.0f);
  EffectObjects::SetVector(m_Variables, "ColorHeight1", m_ColorHeight1);
  EffectObjects::SetVector(m_Variables, "ColorHeight2", m_ColorHeight2);
  EffectObjects::SetVector(m_Variables, "NoiseParams", m_NoiseParams);
  m_Variables.ApplyPass(0);
  // Set after ApplyPass, because the pass could otherwise overwrite the blend. The colour times
  // its alpha is added to the target, so overlapping particles brighten.
  if (m_Additive) {
    m_RenderDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_RenderDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  const std::size_t n = m_Collection->GetCount();
  if (n > 0 && m_IndexSlot) {
    device->SetStreamSource(0, m_VertexBuffer, 0, sizeof(ParticleVertex));
    m_IndexSlot->Update();
    device->SetIndices(m_IndexSlot->GetBuffer());
    // Ten particles use 40 vertices and 20 triangles. The start is counted in indices, so the byte
    // offset is divided by the index size of 4. The count must stay within MaxQuads, for which
    // both buffers are sized.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(n * 4), m_IndexSlot->GetOffset() / 4, UINT(n * 2));
  }
  m_RenderDevice->PopStates();
}

void CParticleRenderer::Render() {
  // Simulation comes first, so the vertices filled during Draw show the current frame.
  Simulate(m_FrameTimer.GetFrameTime());
  Draw();
  if (!m_Emitter.m_DrawDebug) return;
  const D3DXVECTOR3 *source = m_Emitter.m_Source ? m_Emitter.m_Source->GetPosition() : nullptr;
  const D3DXVECTOR3 centre = source ? *source : D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 axis(0, 0, 1);
  const D3DXCOLOR white(1, 1, 1, 1);
  // The circle outlines the disc in which MakeSeed places new particles, with the same fallback to
  // the origin.
  CDebugInfo::Instance()->DrawCircle(centre, axis, m_Emitter.m_AreaRadius, white);
  CDebugInfo::Instance()->DrawSphere(centre - D3DXVECTOR3(0, 0, 5), axis, 5 * m_Emitter.m_DispersionRadius, white);
}
