// Whole-name, case-insensitive matching of storage names against an ECMAScript pattern.
#pragma once

#include <optional>
#include <regex>
#include <string>

namespace Storage {

// The compiled pattern, or nothing (after an error line in the log) when the pattern is not valid.
std::optional<std::regex> CompileNamePattern(const std::string &pattern);

}  // namespace Storage
