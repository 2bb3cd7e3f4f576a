/*
 * Turns the command line's three counts into screenshot settings, and derives frame counts and
 * file names from them. Parsing checks the form first and the range second, so a malformed switch
 * is passed over silently, while a well-formed one with an oversized number ends the search with
 * an error text.
 */
#include "D3DApplication/TestingMode.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

bool ToUnsigned(const std::string &digits, unsigned int *value) {
  // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || v > UINT_MAX) return false;
  *value = static_cast<unsigned int>(v);
  return true;
}

// Reads "(\d+),(\d+),(\d+)" at `at`; false when the text there does not have that form.
bool ReadCounts(const std::string &text, size_t at, std::string digits[3]) {
  for (int i = 0; i < 3; ++i) {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start) return false;
    digits[i] = text.substr(start, at - start);
    if (i < 2) {
      if (at >= text.size() || text[at] != ',') return false;
      ++at;
    }
  }
  return true;
}

}  // namespace

std::uint64_t TestingMode::FramesBeforeShot(unsigned int shot) const {
  // The result is a gap, not a running total: with "5,10,2" shot 1 gives 250 frames and shots 2 to
  // 5 give 50 each.
  const unsigned int seconds = shot <= 1 ? secondsBeforeFirstShot : secondsBetweenShots;
  return static_cast<std::uint64_t>(seconds) * FRAMES_PER_SECOND;
}

std::string TestingMode::ShotFileName(const std::string &productName, unsigned int shot) {
  char number[16];
  std::snprintf(number, sizeof(number), "%.2u", shot);
  return productName + number + ".jpg";
}

TestingMode ParseTestingMode(const std::string &commandLine) {
  TestingMode mode;
  static const std::string key = "/TESTINGMODE=";
  // The first place where the whole switch stands.
  std::string digits[3];
  size_t at = commandLine.find(key);
  // A malformed occurrence does not end the search: in "/TESTINGMODE=x /TESTINGMODE=3,10,2" the
  // second one is taken.
  while (at != std::string::npos && !ReadCounts(commandLine, at + key.size(), digits))
    at = commandLine.find(key, at + 1);
  if (at == std::string::npos) return mode;
  unsigned int values[3];
  for (int i = 0; i < 3; ++i) {
    if (!ToUnsigned(digits[i], &values[i])) {
      mode.error = "value out of range: " + digits[i];
      return mode;
    }
  }
  mode.enabled = true;
  mode.shots = values[0];
  mode.secondsBeforeFirstShot = values[1];
  mode.secondsBetweenShots = values[2];
  return mode;
}
