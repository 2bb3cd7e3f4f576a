// Name patterns as an object-list file gives them: the first line compiled as a pattern, the other lines matched
// against it as object names, and each line also read as a halo placeholder name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Graphics/EffectObjects/Halos.h"
#include "Engine/Graphics/EffectObjects/NamePattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  const std::size_t end = bytes.find('\n');
  CNamePattern pattern;
  std::string error;
  const bool compiled = pattern.Compile(bytes.substr(0, end), &error);
  if (!compiled && error.empty()) __builtin_trap();  // a refused pattern always says why
  std::size_t start = end == std::string::npos ? bytes.size() : end + 1;
  while (start <= bytes.size()) {
    std::size_t next = bytes.find('\n', start);
    if (next == std::string::npos) next = bytes.size();
    const std::string name = bytes.substr(start, next - start);
    if (pattern.FullMatch(name) && !compiled) __builtin_trap();  // a refused pattern matches nothing
    std::string type;
    if (MatchHaloName("Halo", name, &type) && type.size() + 7 > name.size()) __builtin_trap();
    start = next + 1;
  }
  return 0;
}
