// How often a text occurs in another, overlapping occurrences included.
#pragma once

#include <cstddef>
#include <string>

inline std::size_t CountOccurrences(const std::string &text, const std::string &needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}
