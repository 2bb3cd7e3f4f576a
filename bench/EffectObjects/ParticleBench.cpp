// A particle system held at 30,000 living particles: one 0.03 s step, the fill of its 120,000 vertices, and a
// frame of both plus the draw through the effect "Particle" on the OpenGL back end (llvmpipe) at 1920 x 1080,
// finished on the device before the clock stops.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <epoxy/gl.h>

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/EffectObjects/ParticleRenderer.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/RenderDevice.h"

namespace {

// Measures a particle system in three loops: stepping it, filling a vertex array from it, and a
// whole frame that steps, draws and presents on an OpenGL device. Each benchmark makes its own
// system and source object and passes both through Configure, which fills the list up to this
// count before the clock starts. The frame benchmark also borrows the one device that SharedDevice
// makes on first use. That device is registered with the CRenderDevice singleton, through which
// the view and projection are then set.
constexpr std::size_t kParticles = 30000;

// Particles that live 9 s and appear 0.0003 s apart: 30,000 alive once the system is warm, none dying
// before the cap is reached.
void Configure(CParticleRenderer &system, GeomObject &source) {
  ParticleSettings &s = system.m_Settings;
  // Both ends of the life and spacing ranges are equal, so a random pick between them has nothing
  // to vary and the count holds at 9 / 0.0003 = 30,000.
  s.lifeTimeFrom = s.lifeTimeTo = 9.0f;
  s.appearTimeFrom = s.appearTimeTo = 0.0003f;
  s.startSizeFrom = 1.0f, s.startSizeTo = 2.0f;
  s.moveSpeedFrom = 5.0f, s.moveSpeedTo = 10.0f;
  s.gravity = -1.0f;
  // The emitter keeps the address, not a copy, so the source has to stay alive for as long as the
  // system is stepped.
  system.m_Emitter.m_Source = &source;
  system.m_Emitter.m_AreaRadius = 50.0f;
  system.m_Emitter.m_DispersionRadius = 0.5f;
  system.m_NoiseParams = D3DXVECTOR4(0.01f, 2.0f, 0, 0);
  system.m_ColorHeight1 = D3DXVECTOR4(1, 0.5f, 0.2f, 0);
  system.m_ColorHeight2 = D3DXVECTOR4(0.3f, 0.3f, 1, 60);
  // The fixed seed makes whatever is drawn from std::rand repeat from run to run. In the loop
  // below, 0.3 s at 0.0003 s apart brings about 1,000 births a call, so some 30 calls fill the
  // list. It ends only at kParticles, so changed settings must still let the count get there.
  std::srand(1);
  while (system.m_List->GetCount() < kParticles) system.Simulate(0.3f);
}

void BM_ParticleStep(benchmark::State &state) {
  CParticleRenderer system;
  GeomObject source("Source");
  Configure(system, source);
  for (auto _ : state) system.Simulate(CParticleRenderer::StepSeconds);
  state.counters["particles"] = double(system.m_List->GetCount());
  // The count is read once after the loop and multiplied by the iterations, which is right as long
  // as the population stays level while it is stepped.
  state.SetItemsProcessed(state.iterations() * std::int64_t(system.m_List->GetCount()));
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

void BM_ParticleFill(benchmark::State &state) {
  CParticleRenderer system;
  GeomObject source("Source");
  Configure(system, source);
  // Four vertices a particle, allocated once here so that the loop times the fill and no
  // allocation.
  std::vector<ParticleVertex> vertices(4 * kParticles);
  for (auto _ : state) {
    system.m_List->FillVertices(vertices.data());
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(system.m_List->GetCount()));
}
BENCHMARK(BM_ParticleFill)->Unit(benchmark::kMicrosecond);

struct GlDevice {
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DTexture9 *texture = nullptr;

  // Returns false if the device can't be created or runs on another back end. The device is
  // registered and the texture made only after both checks have passed.
  bool Make(UINT width, UINT height) {
    // The final 0 keeps a value already present in the environment, so another video driver can be
    // chosen from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Present must not wait for the vertical blank, or the frame time would be rounded up to the
    // display's refresh.
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK)
      return false;
    // A created device is not proof enough: the back end is asked for again, so that times from
    // another one are not reported as OpenGL's.
    if (fernmoor::d3d9::GetBackendKind(device) != fernmoor::d3d9::BackendKind::OpenGL) return false;
    CRenderDevice::Instance()->SetDevice(device);
    // A soft white disc.
    device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT rect{};
    texture->LockRect(0, &rect, nullptr, 0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Squared distance from texel (16, 16): the centre gives 0 and alpha 255, eight texels
        // away gives 64 and alpha 191. From 256 on alpha is 0, which also keeps 255 - d2 from
        // going negative before the cast to DWORD.
        const int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
        const DWORD alpha = d2 >= 256 ? 0 : DWORD(255 - d2);
        // Rows are found through Pitch, as a locked row may be longer than 32 * 4 bytes.
        reinterpret_cast<DWORD *>(static_cast<BYTE *>(rect.pBits) + y * rect.Pitch)[x] = (alpha << 24) | 0xFFFFFF;
      }
    texture->UnlockRect(0);
    return true;
  }
};

// One device for the whole run: the effects and the buffer pools keep what they made on it.
GlDevice *SharedDevice(UINT width, UINT height) {
  // The initializer runs on the first call only. Later calls get the same device whatever size
  // they ask for, and a failure is remembered as null too.
  static GlDevice *gl = [&] {
    auto *made = new GlDevice;
    return made->Make(width, height) ? made : nullptr;
  }();
  return gl;
}

void BM_ParticleFrame(benchmark::State &state) {
  GlDevice *shared = SharedDevice(UINT(state.range(0)), UINT(state.range(1)));
  if (!shared) {
    state.SkipWithError("no OpenGL back end on this machine");
    return;
  }
  GlDevice &gl = *shared;
  {
    CParticleRenderer system;
    GeomObject source("Source"), eye("Eye");
    // The same point as `from` below: the system gets its camera as an object and the device its
    // view as a matrix, so move both together.
    D3DXMatrixTranslation(&eye.m_WorldMatrix, 0, -300, 60);
    Configure(system, source);
    system.m_Texture = gl.texture;
    system.m_Camera = &eye;
    system.m_Additive = true;
    CRenderDevice *rd = CRenderDevice::Instance();
    const D3DXVECTOR3 at(0, 0, 60), from(0, -300, 60), up(0, 0, 1);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &from, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, float(state.range(0)) / float(state.range(1)), 1.0f, 5000.0f);
    rd->SetTransform(D3DTS_VIEW, &view);
    rd->SetTransform(D3DTS_PROJECTION, &projection);
    for (auto _ : state) {
      gl.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      gl.device->BeginScene();
      system.Simulate(CParticleRenderer::StepSeconds);
      system.Draw();
      gl.device->EndScene();
      gl.device->Present(nullptr, nullptr, nullptr, nullptr);
      glFinish();  // the back end's context is current on this thread
    }
    state.counters["particles"] = double(system.m_List->GetCount());
    // Read after the loop, once Draw has run, so that a frame without its effect ends as an error
    // and not as a fast time.
    if (!system.m_EffectLoaded) state.SkipWithError("the effect \"Particle\" did not load");
  }
}
// Wall time is reported because llvmpipe rasterizes on worker threads, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_ParticleFrame)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
