// The key is made at every draw: making and hashing it must not allocate. Counted by replacing the
// global allocation functions for this test program.
#include <atomic>
#include <cstdlib>
#include <new>

#include "ff_support.h"

// GCC pairs malloc with operator new wherever it inlines them and warns, though both sides here are ours.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void *operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept { return ::operator new(size, tag); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace fernmoor::d3d9::testing {
namespace {

using KeyAllocationTest = DeviceStateTest;

TEST_F(KeyAllocationTest, MakingAndHashingKeysAllocatesNothing) {
  for (DWORD i = 0; i < 10; ++i) SetLight(i, D3DLIGHT_SPOT);
  for (DWORD i = 0; i < 4; ++i) BindTexture(i, i == 2);
  Rs(D3DRS_FOGENABLE, TRUE);
  Rs(D3DRS_ALPHATESTENABLE, TRUE);
  Rs(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  const auto layout = LitLayout();
  size_t sum = 0;
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 100; ++i) {
    const FixedFunctionKey key = MakeFixedFunctionKey(State(), layout);
    sum += key.Hash() + MakePixelEpilogueKey(State(), 0).Hash();
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_NE(sum, 0u);
  // The counter counts (the pointer goes through a volatile so that the call stays).
  g_counting = true;
  void *volatile block = ::operator new(64);
  g_counting = false;
  ::operator delete(block);
  EXPECT_EQ(g_allocations.load(), 1);
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
