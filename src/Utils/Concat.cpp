#include "Engine/Utils/Concat.h"

#include <cstring>

std::string Concat(const char *first, const char *second) {
  const std::size_t firstLength = first ? std::strlen(first) : 0;
  const std::size_t secondLength = second ? std::strlen(second) : 0;
  std::string result;
  result.reserve(firstLength + secondLength);
  result.append(first ? first : "", firstLength);
  result.append(second ? second : "", secondLength);
  return result;
}
