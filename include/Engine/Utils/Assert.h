// FM_ASSERT checks an invariant of the engine's own code: when it fails, the code is wrong, not its input.
// Input from outside (files, registry, the user) is checked where it comes in, with an error return and a
// log line, never with FM_ASSERT. Checked in the debug and sanitizer builds (FERNMOOR_ASSERTS, a CMake
// option those presets turn on); in release the condition is compiled but never evaluated.
#pragma once

#if FERNMOOR_ASSERTS

#include <cstdio>
#include <cstdlib>

namespace FernmoorAssert {
[[noreturn]] inline void Failed(const char *condition, const char *file, int line) {
  std::fprintf(stderr, "%s:%d: internal invariant failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}
} // namespace FernmoorAssert

#define FM_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::FernmoorAssert::Failed(#condition, __FILE__, __LINE__))

#else

#define FM_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
