// Costs of the services every frame leans on: a log message, a local timer read, a formatted name.
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/LogFile.h"
#include "Engine/Utils/StringFormat.h"

static void BM_LogPrintStampedLine(benchmark::State &state) {
  for (auto _ : state) {
    // A fresh log now and then keeps the in-memory text from growing through the whole run.
    CLogFile log;
    for (int i = 0; i < 1000; ++i) CLog::Print(&log, "FAILED to create buffer: %s (%d)\n", "vertices", i);
    benchmark::DoNotOptimize(log.GetText().size());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LogPrintStampedLine);

static void BM_LogPrintFromThreads(benchmark::State &state) {
  static CLogFile *log = nullptr;
  if (state.thread_index() == 0) log = new CLogFile;
  for (auto _ : state) CLog::Print(log, "stream %d buffer refilled\n", state.thread_index());
  if (state.thread_index() == 0) {
    delete log;
    log = nullptr;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogPrintFromThreads)->Threads(1)->Threads(4);

// Thousands of animated objects each read their local timer once per frame.
static void BM_LocalTimersPerFrame(benchmark::State &state) {
  std::vector<CLocalTimer> timers(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < timers.size(); ++i) timers[i].SetSpeed(0.5f + static_cast<float>(i % 7));
  CTimer *global = GetGlobalTimer();
  for (auto _ : state) {
    global->Tick();
    double sum = 0.0;
    for (CLocalTimer &timer : timers) sum += timer.GetTime();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocalTimersPerFrame)->Arg(1000)->Arg(10000);

static void BM_StringFormatName(benchmark::State &state) {
  unsigned int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(StringFormat("%s%u.tbn", "Tangents\\Mesh", ++i));
}
BENCHMARK(BM_StringFormatName);
