// GCC 12 reports a false maybe-uninitialized inside std::function when it inlines the regex compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "NamePattern.h"

#include "Engine/Utils/Log.h"

namespace Storage {

std::optional<std::regex> CompileNamePattern(const std::string &pattern) {
  try {
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
  } catch (const std::regex_error &error) {
    CLog::Print("Error: Invalid file name pattern \"%s\": %s\n", pattern.c_str(), error.what());
    return std::nullopt;
  }
}

}  // namespace Storage
