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

// Calls line(text, number) for every line of text, numbered from 1, without its line end. CR LF, CR and LF
// each end a line; a text that ends with a line end has no empty line after it, and an empty text has no
// line. Stops early when line returns false.
template <class Line> void ForEachLine(std::string_view text, Line &&line) {
  unsigned int number = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
      ++end;
    }
    if (!line(text.substr(start, end - start), number++)) {
      return;
    }
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
}

// Column of pos, counting from 1 with tab stops every 4 columns.
unsigned int ColumnOf(std::string_view text, std::size_t pos);

// The float nearest to value, with values past the float range held at the largest float of their sign, so
// that a number read never becomes an infinity that the writer could not give back.
float NarrowToFloat(double value);

// Formats like "%.10f" (precision 10) or "%f" (precision 6).
// An infinity is written as the largest float of its sign and a NaN as 0, since the reader takes neither.
void AppendFixed(std::string &out, double value, int precision);

} // namespace TuningText
