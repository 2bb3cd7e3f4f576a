// The frame's own cost per frame on llvmpipe (SDL's offscreen driver): one pass of the loop with the
// message pump, the limiter, the frame step and the present of an empty scene; and the time from the
// start of Create to the first presented frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <d3d9backend.h>

#include "D3DApplication/D3DApplication.h"
#include "Engine/Graphics/RenderDevice.h"

namespace {

class EmptyFrame : public CD3DApplication {
public:
  EmptyFrame(UINT width, UINT height) : CD3DApplication("") {
    m_dwCreationWidth = width;
    m_dwCreationHeight = height;
    // Every pass is due: the cost of the pass itself, not of the cap.
    m_bVSync = false;
  }
  HRESULT Render() override {
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(12, 20, 38), 1.0f, 0);
    return S_OK;
  }
  void Pass() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    m_MaxFramesPerSecond = 1e9f;
    if (IsFrameDue() && CanRender()) {
      RenderStep();
      PresentFrame();
    }
  }
};

void SetUpDisplay() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("FERNMOOR_POWER", "record", 0);
  fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
}

void BM_FramePass(benchmark::State &state) {
  SetUpDisplay();
  EmptyFrame frame(static_cast<UINT>(state.range(0)), static_cast<UINT>(state.range(1)));
  if (FAILED(frame.Create(nullptr))) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) frame.Pass();
  frame.FinalCleanup();
  CRenderDevice::Instance()->SetDevice(nullptr);
}
BENCHMARK(BM_FramePass)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_StartToFirstFrame(benchmark::State &state) {
  SetUpDisplay();
  for (auto _ : state) {
    EmptyFrame frame(1280, 720);
    if (FAILED(frame.Create(nullptr))) {
      state.SkipWithError("no device");
      return;
    }
    frame.RenderStep();
    frame.PresentFrame();
    state.PauseTiming();
    frame.FinalCleanup();
    CRenderDevice::Instance()->SetDevice(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
