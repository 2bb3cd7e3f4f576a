// Loading and saving a tuning file of 20,000 parameter lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/LogFile.h"

namespace {

// Sets the length of the text and also the item count reported by every benchmark here.
constexpr int kLines = 20000;

// Lines of every form the program writes, spread over a few hundred branches of three levels.
std::string MakeTuningText() {
  std::string text;
  char line[512];
  for (int i = 0; i < kLines; ++i) {
    const int group = i % 40;
    const int sub = (i / 40) % 12;
    switch (i % 5) {
    case 0:
      std::snprintf(line, sizeof(line), "Scene.Group%d.Sub%d.Value%d %.10f 0.0099999998 <0.0000000000, 1.0000000000> (-3)\r\n",
                    group, sub, i, (i % 1000) / 1000.0);
      break;
    case 1:
      std::snprintf(line, sizeof(line), "#Scene.Group%d.Sub%d.Count%d %d.0000000000 10.0000000000 <0.0000000000, > (int)\r\n",
                    group, sub, i, i % 500);
      break;
    case 2:
      std::snprintf(line, sizeof(line), "Flags.Group%d.Enable%d %d.0000000000 (bool)\r\n", group, i, i % 2);
      break;
    case 3:
      std::snprintf(line, sizeof(line),
                    "Fog.Group%d.Mode%d 1.0000000000 {D3DFOG_NONE = 0.000000} {D3DFOG_EXP = 1.000000} "
                    "{D3DFOG_EXP2 = 2.000000} {D3DFOG_LINEAR = 3.000000}\r\n",
                    group, i);
      break;
    default:
      std::snprintf(line, sizeof(line), "Water.Group%d.Sub%d.Waves%d[] 0.1000000015; -2.5000000000; 1000.0000000000\r\n",
                    group, sub, i);
      break;
    }
    text += line;
  }
  return text;
}

// Generated on the first call and then shared, so the benchmarks all parse the same text.
const std::string &TuningText() {
  static const std::string text = MakeTuningText();
  return text;
}

// Every line of the text through the line parser, as a load does.
void Fill(TuningControl &tuning, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // The cut falls before the newline, so the parser still gets the carriage return. Every
    // generated line ends in a newline, the last one too, so `start` finally lands on text.size()
    // and the loop ends.
    tuning.Loader().ParseLine(text.substr(start, end - start));
    start = end + 1;
  }
  // Must come after the last line, as it closes the load that the loop began.
  tuning.FinishLoad();
}

// Sets the log's line limit to zero once per process. Each benchmark calls it first, because a
// filter may run any one of them alone.
void QuietLog() {
  static const bool quiet = [] {
    GetMainLog().SetMaxLines(0);
    return true;
  }();
  (void)quiet;
}

// mkdtemp writes the unique name over the X's, so the pattern has to be a writable string. The
// caller removes the directory.
std::string TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fernmoor-tuning-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::abort();
  }
  return pattern;
}

void BM_ParseLines(benchmark::State &state) {
  QuietLog();
  const std::string &text = TuningText();
  for (auto _ : state) {
    auto tuning = std::make_unique<TuningControl>();
    Fill(*tuning, text);
    benchmark::DoNotOptimize(tuning->Exists("Scene.Group0.Sub0.Value0"));
    // The program keeps its tree to the end; tearing it down is not part of a load.
    state.PauseTiming();
    tuning.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseLines)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State &state) {
  QuietLog();
  const std::string dir = TempDirectory();
  const std::string path = dir + "/Tuning.txt";
  {
    // Written and closed before the loop, so only the loading is timed.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::fwrite(TuningText().data(), 1, TuningText().size(), file);
    std::fclose(file);
  }
  for (auto _ : state) {
    // Each pass loads into an empty tree; reusing one would measure updating existing parameters
    // instead.
    auto tuning = std::make_unique<TuningControl>();
    benchmark::DoNotOptimize(tuning->LoadFileReportingLines(path, 0));
    state.PauseTiming();
    tuning.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_WriteText(benchmark::State &state) {
  QuietLog();
  TuningControl tuning;
  // The tree is filled once, outside the loop, so the time is that of turning it into text.
  Fill(tuning, TuningText());
  for (auto _ : state) {
    std::string text = tuning.ToText();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state) {
  QuietLog();
  const std::string dir = TempDirectory();
  TuningControl tuning;
  Fill(tuning, TuningText());
  for (auto _ : state) {
    // Every pass saves to the same path, so from the second on the file is already there.
    benchmark::DoNotOptimize(tuning.Save(dir + "/values.txt"));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  // Runs after the last save, as the directory has to exist for the whole loop.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace
