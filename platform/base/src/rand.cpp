// Replaces the C library's rand/srand for the whole program (see platform_rand.h).
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
std::atomic<std::uint32_t> g_seed{1};
}  // namespace

extern "C" void srand(unsigned int seed) noexcept { g_seed.store(seed, std::memory_order_relaxed); }

extern "C" int rand() noexcept {
  std::uint32_t seed = g_seed.load(std::memory_order_relaxed);
  std::uint32_t next;
  do {
    next = seed * 214013u + 2531011u;
  } while (!g_seed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7fffu);
}
