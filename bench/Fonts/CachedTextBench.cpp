// Laying out and drawing a frame of text with the generated default font on the stand-in device.
#include <string>

#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3d9backend.h>

#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/RenderDevice.h"
#include "../Support/StandInDevice.h"

namespace {

const float kWhite[4] = {1, 1, 1, 1};

// Forty lines of 50 characters, cleared, queued and drawn each frame.
void BM_ClearQueueDrawFrame(benchmark::State &state) {
  StandInDevice d;
  Font font;
  if (!font.LoadFromFile(FERNMOOR_FONTS_DIR "/NewFont.fnt")) {
    state.SkipWithError("font not built");
    return;
  }
  CachedText text(&font);
  const std::string line = "The quick brown fox jumps over the lazy dog. AVAWA";
  d.device->BeginScene();
  for (auto _ : state) {
    text.Clear();
    for (int i = 0; i < 40; ++i) text.AddText(line, {10, 10.0f + 20 * i}, kWhite, 1);
    text.Draw();
  }
  d.device->EndScene();
  state.SetItemsProcessed(state.iterations() * 40 * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_ClearQueueDrawFrame);

void BM_DrawBuiltText(benchmark::State &state) {
  StandInDevice d;
  Font font;
  font.LoadFromFile(FERNMOOR_FONTS_DIR "/NewFont.fnt");
  CachedText text(&font);
  for (int i = 0; i < 40; ++i) text.AddText("Frames per second: 60.0", {10, 10.0f + 20 * i}, kWhite, 1);
  d.device->BeginScene();
  for (auto _ : state) text.Draw();
  d.device->EndScene();
}
BENCHMARK(BM_DrawBuiltText);

}  // namespace
