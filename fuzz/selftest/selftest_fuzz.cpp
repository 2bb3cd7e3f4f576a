// Keeps the fuzz build and runner exercised until the real targets exist.
#include <cstddef>
#include <cstdint>

#include "winerror.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  DWORD acc = 0;
  for (std::size_t i = 0; i < size; ++i) acc = acc * 31 + data[i];
  SetLastError(acc);
  return 0;
}
