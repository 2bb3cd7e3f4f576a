/*
 * Sorts the lines of a text table into sets of group numbers by their headers, and keeps the
 * remaining lines as locks. Parse adds to what is already there and clears nothing.
 */
#include "Show/Scene/CameraGroupsFile.h"

#include <climits>

#include "Engine/Storage/StringsFile.h"

std::vector<int> ParseNumbers(const std::string &text) {
  std::vector<int> numbers;
  size_t i = 0;
  while (i < text.size()) {
    // Any other character only separates, signs and points included: "-3.5" gives 3 and 5.
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + (text[i] - '0');
      // Limiting after each digit keeps the next multiplication by ten far inside a long long.
      if (value > INT_MAX) value = INT_MAX;
    }
    numbers.push_back(static_cast<int>(value));
  }
  return numbers;
}

void CameraGroupsFile::Parse(const std::vector<std::string> &lines) {
  struct Header {
    const char *text;
    std::set<int> *into;
  };
  const Header headers[] = {
      {"Start groups:", &startGroups},         {"Reversive groups:", &reversiveGroups},
      {"Static groups:", &staticGroups},       {"Cycled groups:", &cycledGroups},
      {"Groups with fade:", &fadeGroups},      {"Groups with music:", nullptr},
  };
  for (const std::string &line : lines) {
    if (line.empty() || line[0] == '#') continue;
    bool matched = false;
    for (const Header &header : headers) {
      if (line.rfind(header.text, 0) != 0) continue;
      matched = true;
      // A header without a set is still matched, so its line is dropped instead of becoming a
      // lock.
      if (header.into)
        for (int n : ParseNumbers(line)) header.into->insert(n);
      break;
    }
    if (!matched) locks.push_back(ParseNumbers(line));
  }
}

void CameraGroupsFile::Load(const std::string &name) {
  std::vector<std::string> lines;
  LoadStringsFile(name, lines);
  Parse(lines);
}
