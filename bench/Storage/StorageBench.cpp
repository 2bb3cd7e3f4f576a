// Reading through the main storage: resource data is handed out in place, whatever its size.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/Storage/MainStorage.h"

// The name must be one the main storage can already open, since no storage is added here. Each
// pass asks for the full size and closes the file last, so the data is not used after its file is
// closed.
static void BM_ResourceOpenGetDataClose(benchmark::State &state, const char *name) {
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  for (auto _ : state) {
    Storage::IStorageFile *file = storage->Open(name);
    benchmark::DoNotOptimize(file->GetData(file->GetSize()));
    storage->Close(file);
  }
}
BENCHMARK_CAPTURE(BM_ResourceOpenGetDataClose, small_1KiB, "small.bin");
BENCHMARK_CAPTURE(BM_ResourceOpenGetDataClose, large_16MiB, "LARGE.BIN");

static void BM_ResourceFindFiles(benchmark::State &state) {
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  for (auto _ : state) {
    // A new list for each pass keeps the matches from piling up.
    std::vector<std::string> names;
    benchmark::DoNotOptimize(storage->FindFiles(".*\\.bin", &names));
  }
}
BENCHMARK(BM_ResourceFindFiles);
