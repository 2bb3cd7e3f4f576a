// What the system does often with the base family: registry reads and writes (the settings dialog saves some
// hundred values at once; the player reads them at start), resource lookups by name, code-page conversion.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "windows.h"

namespace {

const char kKey[] = "Software\\Veltmark\\Fernmoor 3D Screensaver";

// A private registry with the settings key holding `values` values.
class PrivateRegistry {
 public:
  explicit PrivateRegistry(int values) {
    char pattern[] = "/tmp/fernmoor-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("FERNMOOR_REGISTRY_DIR", dir_.c_str(), 1);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    for (int i = 0; i < values; ++i) Set(i, "1: " + std::to_string(i));
  }
  ~PrivateRegistry() {
    RegCloseKey(key_);
    std::filesystem::remove_all(dir_);
  }
  void Set(int i, const std::string &text) {
    const std::string name = "Setting" + std::to_string(i);
    RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }
  HKEY Key() const { return key_; }

 private:
  std::string dir_;
  HKEY key_ = nullptr;
};

void BM_RegistryQuery(benchmark::State &state) {
  PrivateRegistry registry(static_cast<int>(state.range(0)));
  char buffer[64];
  for (auto _ : state) {
    DWORD size = sizeof(buffer), type = 0;
    benchmark::DoNotOptimize(RegQueryValueExA(registry.Key(), "Setting7", nullptr, &type,
                                              reinterpret_cast<BYTE *>(buffer), &size));
  }
}
BENCHMARK(BM_RegistryQuery)->Arg(10)->Arg(200);

void BM_RegistrySet(benchmark::State &state) {
  PrivateRegistry registry(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    ++n;
    registry.Set(n % 10, "2: " + std::to_string(n));
  }
}
BENCHMARK(BM_RegistrySet)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Setting a value to what it already holds writes nothing.
void BM_RegistrySetUnchanged(benchmark::State &state) {
  PrivateRegistry registry(static_cast<int>(state.range(0)));
  for (auto _ : state) registry.Set(3, "1: 3");
}
BENCHMARK(BM_RegistrySetUnchanged)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FindResource(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindResourceA(nullptr, "NewFont.fnt", RT_RCDATA));
}
BENCHMARK(BM_FindResource);

void BM_Utf8ToWide(benchmark::State &state) {
  std::string text;
  while (text.size() < 4096) text += "Fernmoor \xD0\x9B\xD0\xB5\xD1\x81 ";
  std::wstring wide(text.size(), L'\0');
  for (auto _ : state)
    benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                                 static_cast<int>(wide.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToWide);

}  // namespace
