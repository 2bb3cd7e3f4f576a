// The reader of tuning-file lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Engine/Tuning/TuningControl.h"

// Line kinds, tried in this order (blanks between tokens are skipped):
//   parameter      [#] name values [step] [range] ["(" type-or-precision ")"] {named value}
//   expanded entry "%" name
//   cursor         "(" path ")"
//   comment        "\", "/" or ";" first, then anything
// where name = path ["[]"], path = word {"." word}, values = (real | "inf") {";" real},
// range = "<" [real] "," [real] ">", named value = "{" identifier "=" real "}".
//
// A line holding a NUL byte, or a name of more than MAX_NAME_PARTS parts, is refused with a message.
// Every message begins with the source and the line: "<source>, line <n>: ".
class TuningControl::CStructLoader {
public:
  // Deeper names are refused: the tree's walks go one call deeper per part.
  static constexpr std::size_t MAX_NAME_PARTS = 64;

  explicit CStructLoader(CBranch &root) : m_Root(root) {}

  // Reads one line into the tree. True for an empty line or one that starts with CR or LF, and for a line
  // of a known kind (text left after it is reported in the log). The mode value is kept for the actions.
  bool ParseLine(std::string_view line, int mode = 0);

  // The line number that messages name for the next line; every ParseLine counts one line on.
  void SetLineNumber(unsigned int line) { m_LineNumber = line; }
  unsigned int LineNumber() const { return m_LineNumber; }
  int Mode() const { return m_Mode; }
  // The file or resource that messages name; empty names none.
  void SetSource(std::string source) { m_Source = std::move(source); }
  const std::string &Source() const { return m_Source; }
  // "<source>, line <n>: ", the beginning of every message about that line.
  std::string Where(unsigned int line) const;

  // The path of the last cursor line read, kept across lines.
  const std::vector<std::string> &CursorPath() const { return m_CursorPath; }
  void ClearCursorPath() { m_CursorPath.clear(); }

private:
  class CCursor;

  bool ParseParameter(CCursor &cursor);
  bool ParseExpandedEntry(CCursor &cursor);
  bool ParseCursorLine(CCursor &cursor);
  bool ReadName(CCursor &cursor, bool &isVector);
  bool ReadPath(CCursor &cursor);
  void AppendValue(float value);
  void ReportTrailingText(std::string_view line, std::size_t position) const;
  // Logs Where(the current line) followed by the message.
  void Report(const std::string &message) const;

  CBranch &m_Root;
  ParameterDescription m_Description;
  std::vector<float> m_Values;
  std::vector<std::string> m_Parts;
  std::string m_CandidateName;
  std::vector<std::string> m_CursorPath;
  int m_Mode = 0;
  unsigned int m_LineNumber = 1;
  // The line being parsed, and whether its name went past MAX_NAME_PARTS.
  unsigned int m_CurrentLine = 1;
  bool m_NameTooDeep = false;
  std::string m_Source;
};
