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
class TuningControl::CStructLoader {
public:
  explicit CStructLoader(CBranch &root) : m_Root(root) {}

  // Reads one line into the tree. True for an empty line or one that starts with CR or LF, and for a line
  // of a known kind (text left after it is reported in the log). The mode value is kept for the actions.
  bool ParseLine(std::string_view line, int mode = 0);

  // The line number that messages name for the next line; every ParseLine counts one line on.
  void SetLineNumber(unsigned int line) { m_LineNumber = line; }
  unsigned int LineNumber() const { return m_LineNumber; }
  int Mode() const { return m_Mode; }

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
  void ReportTrailingText(std::string_view line, std::size_t position, unsigned int lineNumber) const;

  CBranch &m_Root;
  ParameterDescription m_Description;
  std::vector<float> m_Values;
  std::vector<std::string> m_Parts;
  std::string m_CandidateName;
  std::vector<std::string> m_CursorPath;
  int m_Mode = 0;
  unsigned int m_LineNumber = 1;
};
