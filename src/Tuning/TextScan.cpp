/*
 * Reads numbers, words and identifiers from a position in a text, and formats numbers back into
 * text. The scanners advance a local copy of the position and write their results only on success,
 * so after a failure a caller can try another kind of token at the same place. None of them passes
 * over blanks; SkipBlanks is called for that first. ColumnOf and NarrowToFloat help with positions
 * and with storing what was read.
 */
#include "TextScan.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>

namespace TuningText {

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) {
    ++pos;
  }
  return pos;
}

namespace {
// An optional sign at p, passed over; true for "-".
bool ScanSign(std::string_view text, std::size_t &p) {
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    return text[p++] == '-';
  }
  return false;
}
} // namespace

bool ScanReal(std::string_view text, std::size_t &pos, double &value) {
  std::size_t p = pos;
  // The sign is taken off here because std::from_chars accepts no leading "+".
  const bool negative = ScanSign(text, p);
  const std::size_t start = p;
  std::size_t digits = 0;
  while (p < text.size() && IsDigit(text[p])) {
    ++p;
    ++digits;
  }
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && IsDigit(text[p])) {
      ++p;
      ++digits;
    }
  }
  // A lone "." or "+" has no digit and is no number.
  if (digits == 0) {
    return false;
  }
  // The exponent belongs to the number only when it is complete.
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    // q looks ahead while p stays on the "e": "2e+x" gives 2 and leaves pos at "e".
    std::size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) {
      ++q;
    }
    if (q < text.size() && IsDigit(text[q])) {
      while (q < text.size() && IsDigit(text[q])) {
        ++q;
      }
      p = q;
    }
  }
  double parsed = 0.0;
  const auto result = std::from_chars(text.data() + start, text.data() + p, parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + p) {
    return false;
  }
  value = negative ? -parsed : parsed;
  pos = p;
  return true;
}

bool ScanInteger(std::string_view text, std::size_t &pos, long long &value) {
  std::size_t p = pos;
  const bool negative = ScanSign(text, p);
  const std::size_t start = p;
  while (p < text.size() && IsDigit(text[p])) {
    ++p;
  }
  if (p == start) {
    return false;
  }
  long long parsed = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + p, parsed);
  if (result.ec != std::errc()) {
    return false;
  }
  // parsed is never negative here, so negating it cannot overflow.
  value = negative ? -parsed : parsed;
  pos = p;
  return true;
}

bool ScanWord(std::string_view text, std::size_t &pos, std::string_view &word) {
  std::size_t p = pos;
  while (p < text.size() && IsWordChar(text[p])) {
    ++p;
  }
  if (p == pos) {
    return false;
  }
  word = text.substr(pos, p - pos);
  pos = p;
  return true;
}

bool ScanIdentifier(std::string_view text, std::size_t &pos, std::string_view &identifier) {
  if (pos >= text.size() || !(IsLetter(text[pos]) || text[pos] == '_')) {
    return false;
  }
  return ScanWord(text, pos, identifier);
}

unsigned int ColumnOf(std::string_view text, std::size_t pos) {
  constexpr unsigned int TAB = 4;
  unsigned int column = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\t') {
      // Moves to the next tab stop: column 1 or 3 becomes 5, column 5 becomes 9.
      column += TAB - (column - 1) % TAB;
    } else {
      ++column;
    }
  }
  return column;
}

float NarrowToFloat(double value) {
  // Compared as double, because casting a value beyond float's range is undefined. A NaN fails
  // both tests and stays a NaN.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) {
    return std::numeric_limits<float>::max();
  }
  if (value < -kMax) {
    return -std::numeric_limits<float>::max();
  }
  return static_cast<float>(value);
}

void AppendFixed(std::string &out, double value, int precision) {
  if (std::isnan(value)) {
    value = 0.0;
  } else if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
  if (result.ec == std::errc()) {
    // to_chars writes no terminating zero, so result.ptr marks the end.
    out.append(buffer, result.ptr);
    return;
  }
  // Not reached for a float's range; keep the printf form all the same.
  const int n = std::snprintf(buffer, sizeof(buffer), "%.*f", precision, value);
  if (n > 0) {
    // snprintf returns the length it wanted, which can exceed the buffer; at most 511 characters
    // were written.
    out.append(buffer, static_cast<std::size_t>(n) < sizeof(buffer) ? static_cast<std::size_t>(n) : sizeof(buffer) - 1);
  }
}

} // namespace TuningText
