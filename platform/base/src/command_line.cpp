// Windows' command-line rules: how an argument vector is quoted into one line and split out of it again.
#include <string>
#include <vector>

#include "internal.h"

namespace fernmoor_platform {

std::string QuoteArgument(const std::string &argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::vector<std::string> SplitCommandLine(const std::string &line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // The program name takes no escapes: quotes only group, and it ends at the first blank outside them.
  if (n > 0) {
    std::string program;
    bool quoted = false;
    for (; i < n && (quoted || !blank(line[i])); ++i) {
      if (line[i] == '"') quoted = !quoted;
      else program += line[i];
    }
    arguments.push_back(program);
  }
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        size_t backslashes = 0;
        while (i < n && line[i] == '\\') ++backslashes, ++i;
        if (i < n && line[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          argument += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += line[i++];
    }
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace fernmoor_platform
