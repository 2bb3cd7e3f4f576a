#include "Engine/Utils/StringFormat.h"

#include <cstdarg>
#include <cstdio>

std::string StringFormat(const char *format, ...) {
  if (format == nullptr) return std::string();
  // Room for the limit and the terminator, on the stack: the result text is the only allocation.
  char buffer[4096] = {};
  va_list args;
  va_start(args, format);
  const int count = std::vsnprintf(buffer, STRING_FORMAT_MAX_CHARS + 1, format, args);
  va_end(args);
  if (count < 1 || static_cast<std::size_t>(count) > STRING_FORMAT_MAX_CHARS) return std::string();
  return std::string(buffer, static_cast<std::size_t>(count));
}
