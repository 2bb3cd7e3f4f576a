// Front-end cost of what a frame does many times: state sets and reads, draws, buffer locks.
#include <benchmark/benchmark.h>

#include "d3d9.h"
#include "d3d9backend.h"

namespace {

// Measures calls on a windowed 640x480 device, made anew for each benchmark run and released at
// its end, so no state carries over from one to the next. The benchmarks build their buffers
// before the timed loop and release them after it, which leaves just the repeated calls in the
// figures.
struct Device {
  Device() {
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 640;
    p.BackBufferHeight = 480;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
  }
  ~Device() {
    // The device goes first, then the object that created it.
    device->Release();
    d3d->Release();
  }
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
};

// The render-state cache's self-test sets and reads back five million states in one call.
void BM_RenderStateSetGet(benchmark::State &state) {
  Device d;
  DWORD value = 0, back = 0;
  for (auto _ : state) {
    // The value grows on each pass, so a set is not a repeat of the one before it.
    d.device->SetRenderState(D3DRS_FOGCOLOR, ++value);
    d.device->GetRenderState(D3DRS_FOGCOLOR, &back);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderStateSetGet);

void BM_TextureStageSetGet(benchmark::State &state) {
  Device d;
  DWORD value = 0, back = 0;
  for (auto _ : state) {
    ++value;
    // Cycles through stages 0 to 3. Value 5 goes to stage 1, which last held 1, so each stage also
    // sees a new value.
    d.device->SetTextureStageState(value & 3, D3DTSS_COLORARG1, value);
    d.device->GetTextureStageState(value & 3, D3DTSS_COLORARG1, &back);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextureStageSetGet);

void BM_DrawIndexedPrimitive(benchmark::State &state) {
  Device d;
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  // Position and colour take 16 bytes, so this holds 1536 vertices; the draw declares 1024 of them
  // and uses 3000 indices for its 1000 triangles.
  d.device->CreateVertexBuffer(24 * 1024, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb,
                               nullptr);
  d.device->CreateIndexBuffer(2 * 3000, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  d.device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d.device->SetStreamSource(0, vb, 0, 16);
  d.device->SetIndices(ib);
  d.device->BeginScene();
  for (auto _ : state) d.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 1024, 0, 1000);
  d.device->EndScene();
  // Unbound first, so the device no longer refers to the buffers when they are released.
  d.device->SetStreamSource(0, nullptr, 0, 0);
  d.device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawIndexedPrimitive);

// A dynamic buffer refilled each frame: discard, write, unlock.
void BM_DynamicBufferDiscardLock(benchmark::State &state) {
  Device d;
  const UINT bytes = static_cast<UINT>(state.range(0));
  IDirect3DVertexBuffer9 *vb = nullptr;
  d.device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr);
  for (auto _ : state) {
    void *p = nullptr;
    // Discard needs the dynamic usage given at creation; the old contents are given up.
    vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
    // One byte stands for the refill, so the lock is measured and not a copy, while the byte rate
    // counts the whole buffer.
    static_cast<BYTE *>(p)[0] = 1;
    vb->Unlock();
  }
  vb->Release();
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DynamicBufferDiscardLock)->Arg(4096)->Arg(1 << 20);

}  // namespace
