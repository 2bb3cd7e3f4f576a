// State-cache throughput and pooled-buffer updates on the stand-in device (null back end).
#include <cstring>

#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "../Support/StandInDevice.h"

namespace {

// Measures the state calls of the render device and the updates of pooled vertex buffers, with a
// StandInDevice beneath them. Two benchmarks send four states each, one with constant values and
// one with values that flip, and a third brackets its changes with PushStates and PopStates. The
// two pool benchmarks lock a buffer, fill it and call Update. The render device and buffer manager
// are singletons that outlast a benchmark, so the pool benchmarks end with OnLostDevice while
// their own device still exists.
void BM_RedundantRenderState(benchmark::State &state) {
  StandInDevice d;
  CRenderDevice *rd = CRenderDevice::Instance();
  for (auto _ : state) {
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rd->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_RedundantRenderState);

void BM_ChangingRenderState(benchmark::State &state) {
  StandInDevice d;
  CRenderDevice *rd = CRenderDevice::Instance();
  DWORD value = 0;
  for (auto _ : state) {
    // Flips between 1 and 0, starting with 1, so each of the four calls below differs from the one
    // an iteration earlier and can't be dropped as redundant.
    value ^= 1;
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, value);
    rd->SetRenderState(D3DRS_CULLMODE, value ? D3DCULL_NONE : D3DCULL_CCW);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, value ? D3DTOP_ADD : D3DTOP_MODULATE);
    rd->SetSamplerState(0, D3DSAMP_MINFILTER, value ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ChangingRenderState);

// A drawing step: open a level, change eight states, close it (restoring all eight).
void BM_SaveLevelOfEightStates(benchmark::State &state) {
  StandInDevice d;
  CRenderDevice *rd = CRenderDevice::Instance();
  for (auto _ : state) {
    // Every level opened here is closed in the same iteration; otherwise the saved levels would
    // pile up as the loop runs.
    rd->PushStates();
    rd->SetRenderState(D3DRS_ZENABLE, 0);
    rd->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rd->SetRenderState(D3DRS_FOGENABLE, 0);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rd->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    rd->PopStates();
  }
  // One item is a whole level with its eight changes, unlike the two benchmarks above, which count
  // single calls.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveLevelOfEightStates);

// One slot of a shared static block changes each frame; the update copies only its span.
void BM_PoolUpdateOneSlotOfMany(benchmark::State &state) {
  StandInDevice d;
  const int slots = static_cast<int>(state.range(0));
  std::vector<ManagedVertexBufferPtr> buffers;
  // Each buffer holds 64 vertices of 28 bytes: 16 for the transformed position, 4 for the colour
  // and 8 for the texture coordinates, 1,792 bytes in all.
  for (int i = 0; i < slots; ++i)
    buffers.push_back(CVertexBufferManager::Instance()->CreateBuffer(28 * 64, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                                     D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "Bench"));
  // One Update runs ahead of the loop, so that its cost right after creation is not timed.
  buffers.back()->Update();
  int next = 0;
  for (auto _ : state) {
    auto &slot = buffers[static_cast<size_t>(next)];
    std::memset(slot->Lock(true), next & 0xFF, slot->GetSize());
    slot->Update();
    // Walks the buffers in a ring: with 16 of them, 15 is followed by 0.
    next = (next + 1) % slots;
  }
  // Counts the one buffer written per iteration, whatever the number of slots, so a growing cost
  // for 256 slots shows as a lower rate.
  state.SetBytesProcessed(state.iterations() * 28 * 64);
  CVertexBufferManager::Instance()->OnLostDevice();
}
BENCHMARK(BM_PoolUpdateOneSlotOfMany)->Arg(16)->Arg(256);

// A dynamic block is refilled whole with a discarding lock.
void BM_PoolUpdateDynamic(benchmark::State &state) {
  StandInDevice d;
  auto slot = CVertexBufferManager::Instance()->CreateBuffer(28 * 4000, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
                                                             true, "Bench");
  for (auto _ : state) {
    // Writes all 112,000 bytes each time; the memset is part of the measured time.
    std::memset(slot->Lock(true), 1, slot->GetSize());
    slot->Update();
  }
  state.SetBytesProcessed(state.iterations() * 28 * 4000);
  CVertexBufferManager::Instance()->OnLostDevice();
}
BENCHMARK(BM_PoolUpdateDynamic);

}  // namespace
