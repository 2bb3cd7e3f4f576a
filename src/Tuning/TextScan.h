// Token scanning shared by the tuning-file reader and the panel's typed values.
#pragma once

#include <cstddef>
#include <string_view>

namespace TuningText {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// Position of the first non-blank character at or after pos.
std::size_t SkipBlanks(std::string_view text, std::size_t pos);

// A real number at pos: optional sign, digits with an optional fraction (a leading or trailing dot
// allowed), optional exponent. On success stores the value and moves pos past it. A number out of the
// range of double does not match.
bool ScanReal(std::string_view text, std::size_t &pos, double &value);

// An optional sign and digits, at pos.
bool ScanInteger(std::string_view text, std::size_t &pos, long long &value);

// One or more letters, digits or "_".
bool ScanWord(std::string_view text, std::size_t &pos, std::string_view &word);

// A letter or "_", then letters, digits or "_".
bool ScanIdentifier(std::string_view text, std::size_t &pos, std::string_view &identifier);

// Column of pos, counting from 1 with tab stops every 4 columns.
unsigned int ColumnOf(std::string_view text, std::size_t pos);

// The float nearest to value, with values past the float range held at the largest float of their sign, so
// that a number read never becomes an infinity that the writer could not give back.
float NarrowToFloat(double value);

// Formats like "%.10f" (precision 10) or "%f" (precision 6).
// An infinity is written as the largest float of its sign and a NaN as 0, since the reader takes neither.
void AppendFixed(std::string &out, double value, int precision);

} // namespace TuningText
