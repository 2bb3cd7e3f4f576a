// A frame of the debug overlay, of the simple meshes, of the text-form font and of the tuning panel on the
// stand-in device.
#include <string>

#include <benchmark/benchmark.h>

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/SimpleMesh.h"
#include "Engine/Graphics/TextFont.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningPanel.h"
#include "../Support/StandInDevice.h"

namespace {

// Times the drawing aids one by one: the debug overlay, a line mesh, the text-form font and the
// tuning panel. The first three draw on a StandInDevice, with one BeginScene before the loop and
// one EndScene after it, so neither call is timed. The panel needs no device, because it draws
// into CountingText. Both panel benchmarks start from the tree that FillTree loads and opens.
const D3DXCOLOR kWhite(1, 1, 1, 1);

// A hundred circles, cones and arrows and forty console lines, drawn and cleared.
void BM_DebugInfoFrame(benchmark::State &state) {
  StandInDevice d;
  CDebugInfo overlay;
  d.device->BeginScene();
  for (auto _ : state) {
    // Drops the previous iteration's shapes and lines; without it the overlay would grow and each
    // frame would cost more than the last.
    overlay.Clear();
    for (int i = 0; i < 100; ++i) {
      const D3DXVECTOR3 at(static_cast<float>(i), 0, 0);
      overlay.DrawCircle(at, {0, 0, 1}, 2, kWhite);
      overlay.DrawCone(at, {0, 1, 0}, 1, kWhite);
      overlay.DrawArrow(at, at + D3DXVECTOR3(0, 0, 3), kWhite);
    }
    for (int i = 0; i < 40; ++i) overlay.Printf("Object %d: %f", i, 0.5 * i);
    overlay.Render();
  }
  d.device->EndScene();
}
BENCHMARK(BM_DebugInfoFrame);

void BM_SimpleMeshLines(benchmark::State &state) {
  StandInDevice d;
  WorldLineMesh mesh;
  const auto lines = static_cast<int>(state.range(0));
  d.device->BeginScene();
  for (auto _ : state) {
    mesh.Clear();
    // Every line adds two vertices and two indices and shares none. The larger run reaches 200,000
    // vertices, more than a 16-bit index could address, so the indices are 32 bits wide.
    for (int i = 0; i < lines; ++i) {
      const float x = static_cast<float>(i);
      mesh.AddIndex(static_cast<std::uint32_t>(mesh.AddVertex({x, 0, 0, 0xFFFFFFFF})));
      mesh.AddIndex(static_cast<std::uint32_t>(mesh.AddVertex({x, 1, 0, 0xFFFFFFFF})));
    }
    mesh.Draw();
  }
  d.device->EndScene();
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_SimpleMeshLines)->Arg(1000)->Arg(100000);

void BM_TextFontLine(benchmark::State &state) {
  StandInDevice d;
  TextFont font;
  if (FAILED(font.LoadFromFile(d.device, FERNMOOR_FONTS_DIR "/TextFont"))) {
    state.SkipWithError("font not built");
    return;
  }
  font.SetBackgroundColor(0x80000000u);
  // One letter repeated to the requested length, so the items counted below are characters.
  const std::string line(static_cast<std::size_t>(state.range(0)), 'W');
  d.device->BeginScene();
  for (auto _ : state) font.DrawText(10, 10, line);
  d.device->EndScene();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextFontLine)->Arg(80)->Arg(1000);

// Counts what the panel draws, so that only the panel's own work is measured.
class CountingText : public TuningControl::CPanelText {
public:
  float LineHeight() override { return 16; }
  // A fixed width for each character, so the layout depends on no font: ten characters at scale
  // 0.5 are 40 wide.
  float TextWidth(const std::string &text, float scale) override { return 8.0f * static_cast<float>(text.size()) * scale; }
  void DrawText(const std::string &, float, float, const float *, float) override { ++texts; }
  void DrawRect(int, int, int, int, const float *) override { ++rects; }
  long texts = 0, rects = 0;
};

// A tree of 40 branches of 50 parameters each, everything open.
void FillTree(TuningControl &tree) {
  // Makes 40 * 50 = 2,000 text lines, the first being "Group0.Value0 0.5 0.1 <0, 1>", and sends
  // them through the parser as a settings file would.
  for (int b = 0; b < 40; ++b) {
    for (int p = 0; p < 50; ++p) {
      tree.Loader().ParseLine("Group" + std::to_string(b) + ".Value" + std::to_string(p) + " 0.5 0.1 <0, 1>");
    }
  }
  tree.Loader().ParseLine("Tuning.EnableDraw 1 (bool)");
  tree.FinishLoad();
  tree.ExpandAll(true);
  // Comes after ExpandAll, when all the branches are open, so that the cursor can land deep inside
  // the list and not near its top.
  tree.MoveCursor(1000);
}

void BM_TuningPanelFrame(benchmark::State &state) {
  TuningControl tree;
  FillTree(tree);
  TuningControl::PanelStyle style;
  style.visibleRange = 15;
  style.backgroundOn = true;
  CountingText text;
  for (auto _ : state) {
    tree.DrawHeader(text, style);
    tree.Draw(text, style);
  }
  // Uses the count, so that the compiler can't treat the counting calls as having no effect.
  benchmark::DoNotOptimize(text.texts);
}
BENCHMARK(BM_TuningPanelFrame);

void BM_TuningPanelCursorStep(benchmark::State &state) {
  TuningControl tree;
  FillTree(tree);
  bool down = true;
  for (auto _ : state) {
    // The two keys alternate, so the cursor steps away and back. One key alone would walk it to
    // the end of the list, and the loop would no longer time the same step.
    tree.HandleKey(down ? 'A' : 'Q');
    down = !down;
  }
}
BENCHMARK(BM_TuningPanelCursorStep);

}  // namespace
