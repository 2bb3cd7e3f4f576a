// Names of parameterised cases made from their own text, the same in every build: letters and digits are kept and
// every other run of characters becomes one '_' (the only other character a test name may hold).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

inline std::string ParamName(const std::string &text, std::size_t limit = 64) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
    if (name.size() >= limit) break;
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}
