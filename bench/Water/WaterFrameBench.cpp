// One frame of the test pond at 1920x1080 with 512x512 reflection, refraction and water-depth targets on the
// OpenGL back end (Mesa's llvmpipe, headless): the whole frame and each pass alone, every iteration ending when
// the GPU has finished. Real time is the frame's; the CPU column is the render thread's own share (the water's
// per-frame step: parameters, bump scrolling, states and draw submission), the rasterizer's threads left out.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../../tests/Water/PondScene.h"
#include "../Support/StandInDevice.h"

#include "Engine/Utils/GlobalTimer.h"

namespace {

constexpr UINT kWidth = 1920, kHeight = 1080;
constexpr int kTargetSize = 512;

// Headless on the software rasterizer unless the caller chose otherwise; frames on the test clock.
const bool kEnvironment = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  SetTimerMode(TIMER_MODE_TEST);
  return true;
}();

class PondBench {
public:
  PondBench() : m_Device(kWidth, kHeight, fernmoor::d3d9::BackendKind::OpenGL, true) {
    if (!m_Device.device) {
      m_Error = "no OpenGL device";
      return;
    }
    m_Pond = std::make_unique<PondScene>(FERNMOOR_POND_PACK_DIR);
    if (!m_Pond->Load(kTargetSize, &m_Error)) return;
    // The first frame compiles the effects and makes the targets' textures.
    m_Ready = m_Pond->Frame() && m_Pond->m_Water->m_Pond.GetEffect() != nullptr;
    Finish();
  }
  bool Ready(benchmark::State &state) {
    if (!m_Ready) state.SkipWithError(("the pond cannot be drawn: " + m_Error).c_str());
    return m_Ready;
  }
  // The back end's context is current on this thread.
  void Finish() { glFinish(); }
  // One pass between BeginScene and EndScene.
  template <typename Pass> void RunPass(Pass pass) {
    m_Device.device->BeginScene();
    pass(*m_Pond->m_Water, m_Pond->m_Camera);
    m_Device.device->EndScene();
    Finish();
  }

  StandInDevice m_Device;
  // Made after the device and gone before it.
  std::unique_ptr<PondScene> m_Pond;
  std::string m_Error;
  bool m_Ready = false;
};

void BM_PondFrame(benchmark::State &state) {
  PondBench bench;
  if (!bench.Ready(state)) return;
  for (auto _ : state) {
    bench.m_Pond->Frame();
    bench.Finish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}


void BM_ReflectionPass(benchmark::State &state) {
  PondBench bench;
  if (!bench.Ready(state)) return;
  for (auto _ : state) bench.RunPass([](ShallowWater &water, Camera *camera) { water.RenderReflection(camera); });
}

void BM_RefractionPass(benchmark::State &state) {
  PondBench bench;
  if (!bench.Ready(state)) return;
  for (auto _ : state) bench.RunPass([](ShallowWater &water, Camera *camera) { water.RenderRefraction(camera); });
}

void BM_DepthPass(benchmark::State &state) {
  PondBench bench;
  if (!bench.Ready(state)) return;
  for (auto _ : state)
    bench.RunPass([](ShallowWater &water, Camera *camera) {
      camera->Apply(nullptr);
      water.m_Pond.RenderWaterDepth();
    });
}

// The reflection's smoothing, the depth pass and the surface: everything after the two targets.
void BM_SurfaceWithDepthPass(benchmark::State &state) {
  PondBench bench;
  if (!bench.Ready(state)) return;
  for (auto _ : state) bench.RunPass([](ShallowWater &water, Camera *) { water.RenderWater(); });
}

}  // namespace

BENCHMARK(BM_PondFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReflectionPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefractionPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfaceWithDepthPass)->Unit(benchmark::kMillisecond)->UseRealTime();
