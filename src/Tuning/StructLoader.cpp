/*
 * Parses tuning text one line at a time into the tree under m_Root. ParseLine tries a parameter
 * first, then a '%' line that expands a node, then a bracketed cursor path, and last a comment,
 * moving the CCursor back to the start before each new try. The pieces of the current line gather
 * in m_Parts, m_Values and m_Description, which are cleared for each line that gets as far as
 * parsing. The caller sets the source and line number beforehand so that messages can name the
 * place.
 */
#include "Engine/Tuning/StructLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Engine/Tuning/Node.h"
#include "Engine/Utils/Log.h"
#include "TextScan.h"

using namespace TuningText;

namespace {

constexpr const char *kNotVectorMessage =
    "Ошибка файла настроек: невекторный параметр содержит более одного значения.\n";
// "...: %s \n" with the type word.
constexpr const char *kUnknownTypeMessage = "Ошибка файла настроек: неизвестный тип параметра: ";
// "...%s\n" with the dotted name.
constexpr const char *kDuplicateMessage = "ошибка файла настроек: неуникальное имя параметра ...";

std::string JoinParts(const std::vector<std::string> &parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) {
      joined += '.';
    }
    joined += parts[i];
  }
  return joined;
}

} // namespace

// Reading position in one line; blanks between tokens are skipped by the token readers.
class TuningControl::CStructLoader::CCursor {
public:
  explicit CCursor(std::string_view text) : m_Text(text) {}

  std::string_view Text() const { return m_Text; }
  std::size_t Position() const { return m_Pos; }
  void SetPosition(std::size_t pos) { m_Pos = pos; }
  void Skip() { m_Pos = SkipBlanks(m_Text, m_Pos); }
  // Looks past blanks without moving the position.
  bool AtEnd() { return SkipBlanks(m_Text, m_Pos) == m_Text.size(); }

  // A literal after blanks.
  bool Literal(std::string_view literal) {
    const std::size_t pos = SkipBlanks(m_Text, m_Pos);
    // Near the end substr gives a shorter piece, which cannot equal the literal, so no separate
    // length check is needed.
    if (m_Text.substr(pos, literal.size()) != literal) {
      return false;
    }
    m_Pos = pos + literal.size();
    return true;
  }
  // A literal right at the position, with no blanks before it.
  bool LiteralHere(std::string_view literal) {
    if (m_Text.substr(m_Pos, literal.size()) != literal) {
      return false;
    }
    m_Pos += literal.size();
    return true;
  }
  bool Real(double &value) {
    // Scanning works on a copy of the position, so a failed try leaves the cursor where it was.
    // Integer and Identifier do the same.
    std::size_t pos = SkipBlanks(m_Text, m_Pos);
    if (!ScanReal(m_Text, pos, value)) {
      return false;
    }
    m_Pos = pos;
    return true;
  }
  bool Integer(long long &value) {
    std::size_t pos = SkipBlanks(m_Text, m_Pos);
    if (!ScanInteger(m_Text, pos, value)) {
      return false;
    }
    m_Pos = pos;
    return true;
  }
  bool Identifier(std::string_view &identifier) {
    std::size_t pos = SkipBlanks(m_Text, m_Pos);
    if (!ScanIdentifier(m_Text, pos, identifier)) {
      return false;
    }
    m_Pos = pos;
    return true;
  }
  bool WordHere(std::string_view &word) { return ScanWord(m_Text, m_Pos, word); }

private:
  std::string_view m_Text;
  std::size_t m_Pos = 0;
};

std::string TuningControl::CStructLoader::Where(unsigned int line) const {
  std::string where = m_Source;
  if (!where.empty()) {
    where += ", ";
  }
  return where.append("line ").append(std::to_string(line)).append(": ");
}

void TuningControl::CStructLoader::Report(const std::string &message) const {
  // Uses m_CurrentLine because m_LineNumber has already moved on to the next line.
  CLog::Print("%s%s", Where(m_CurrentLine).c_str(), message.c_str());
}

bool TuningControl::CStructLoader::ParseLine(std::string_view line, int mode) {
  m_Mode = mode;
  // The number advances even for blank and refused lines, so numbering stays right when the caller
  // does not set it for each line.
  m_CurrentLine = m_LineNumber++;
  // The rest of such a line could not be quoted or told from its end; it is refused whole.
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
    Report("Error: a NUL byte at column " + std::to_string(ColumnOf(line, nul)) + "; the line is refused\n");
    return false;
  }
  if (line.empty() || line.front() == '\n' || line.front() == '\r') {
    return true;
  }
  // This flag is not cleared between the tries below, so a name that is too deep refuses the line
  // whatever a later try makes of it.
  m_NameTooDeep = false;
  m_Description = ParameterDescription();
  m_Values.clear();
  m_Parts.clear();

  bool matched = false;
  CCursor cursor(line);
  if (ParseParameter(cursor)) {
    matched = true;
  } else {
    cursor.SetPosition(0);
    // A failed try may have left parts of a name behind, which would otherwise end up in front of
    // the next one.
    m_Parts.clear();
    if (ParseExpandedEntry(cursor)) {
      matched = true;
    } else {
      cursor.SetPosition(0);
      m_Parts.clear();
      if (ParseCursorLine(cursor)) {
        matched = true;
      } else {
        cursor.SetPosition(0);
        cursor.Skip();
        const std::size_t first = cursor.Position();
        // A line starting with one of these characters is a comment. Moving to its end keeps its
        // words from being reported as trailing text.
        if (first < line.size() && (line[first] == '\\' || line[first] == '/' || line[first] == ';')) {
          cursor.SetPosition(line.size());
          matched = true;
        }
      }
    }
  }
  if (m_NameTooDeep) {
    Report("Error: a name of more than " + std::to_string(MAX_NAME_PARTS) + " parts; the line is refused\n");
    return false;
  }
  // Trailing text is reported, but the line still counts as accepted, and what was parsed from it
  // stays.
  if (matched && !cursor.AtEnd()) {
    ReportTrailingText(line, SkipBlanks(line, cursor.Position()));
  }
  return matched;
}

bool TuningControl::CStructLoader::ReadPath(CCursor &cursor) {
  std::string_view word;
  if (!cursor.WordHere(word)) {
    return false;
  }
  m_Parts.emplace_back(word);
  for (;;) {
    const std::size_t before = cursor.Position();
    if (!cursor.LiteralHere(".") || !cursor.WordHere(word)) {
      // A dot with no word after it is given back: "a.b." yields a and b, and the cursor stays
      // before the last dot.
      cursor.SetPosition(before);
      return true;
    }
    // Tested before adding, so a name of exactly MAX_NAME_PARTS parts is still accepted.
    if (m_Parts.size() == MAX_NAME_PARTS) {
      m_NameTooDeep = true;
      return false;
    }
    m_Parts.emplace_back(word);
  }
}

bool TuningControl::CStructLoader::ReadName(CCursor &cursor, bool &isVector) {
  cursor.Skip();
  if (!ReadPath(cursor)) {
    return false;
  }
  // The brackets must touch the name; after a blank they are not seen as the vector mark.
  isVector = cursor.LiteralHere("[]");
  return true;
}

void TuningControl::CStructLoader::AppendValue(float value) {
  // A parameter without "[]" keeps the last value: "x 1; 2; 3" reports twice and ends with 3.
  if (!m_Description.isVector && !m_Values.empty()) {
    Report(kNotVectorMessage);
    m_Values.clear();
  }
  m_Values.push_back(value);
}

bool TuningControl::CStructLoader::ParseParameter(CCursor &cursor) {
  if (cursor.Literal("#")) {
    m_Description.hidden = true;
  }
  bool isVector = false;
  if (!ReadName(cursor, isVector)) {
    return false;
  }
  m_Description.isVector = isVector;

  // Values: a real number or "inf", then any number of ";" and a real number.
  double number = 0.0;
  if (cursor.Real(number)) {
    AppendValue(NarrowToFloat(number));
  } else if (cursor.Literal("inf")) {
    // The word "inf" is stored as the value 0.
    AppendValue(0.0f);
  } else {
    return false;
  }
  for (;;) {
    const std::size_t before = cursor.Position();
    if (!cursor.Literal(";") || !cursor.Real(number)) {
      // A semicolon without a number is given back, so it can show up as trailing text.
      cursor.SetPosition(before);
      break;
    }
    AppendValue(NarrowToFloat(number));
  }

  // Step: a power of ten, kept as its exponent (truncated towards zero). The writer gives the step as a
  // float, so 0.1 comes back as 0.1000000015: a logarithm that close to a whole number counts as it.
  if (cursor.Real(number)) {
    // A step that is zero, negative or below 1e-10 has no usable logarithm here and leaves the
    // exponent at 0, a step of 1.
    m_Description.stepExponent = 0;
    if (number >= 1e-10) {
      // A step of 50 has the logarithm 1.69 and gives exponent 1, while 0.05 has -1.3 and gives
      // -1.
      double exponent = std::log10(number);
      if (std::fabs(exponent - std::round(exponent)) < 1e-6) {
        exponent = std::round(exponent);
      }
      // 10^38 is the largest power of ten a float holds, and so the largest step the writer can give back.
      m_Description.stepExponent = static_cast<std::int32_t>(std::min(std::trunc(exponent), 38.0));
    }
  }

  // Range: "<" [min] "," [max] ">".
  {
    // The bounds stay in local variables until ">" is found, so a broken range changes nothing and
    // is given back whole. "<, 5>" sets just the maximum.
    const std::size_t before = cursor.Position();
    double low = 0.0;
    double high = 0.0;
    bool hasLow = false;
    bool hasHigh = false;
    if (cursor.Literal("<")) {
      hasLow = cursor.Real(low);
      if (cursor.Literal(",")) {
        hasHigh = cursor.Real(high);
        if (cursor.Literal(">")) {
          if (hasLow) {
            m_Description.min = NarrowToFloat(low);
            m_Description.hasMin = true;
          }
          if (hasHigh) {
            m_Description.max = NarrowToFloat(high);
            m_Description.hasMax = true;
          }
        } else {
          cursor.SetPosition(before);
        }
      } else {
        cursor.SetPosition(before);
      }
    }
  }

  // "(" type or precision ")".
  {
    // A word in the brackets is tried first, as in "(int)", and then a number, as in "(3)".
    const std::size_t before = cursor.Position();
    std::string_view identifier;
    long long precision = 0;
    if (cursor.Literal("(") && cursor.Identifier(identifier) && cursor.Literal(")")) {
      if (identifier == "bool") {
        m_Description.type = ValueType::Bool;
      } else if (identifier == "int") {
        m_Description.type = ValueType::Int;
      } else if (identifier == "float") {
        m_Description.type = ValueType::Float;
      } else {
        // An unknown type is reported, but the parameter is still taken, as a float.
        Report(std::string(kUnknownTypeMessage).append(identifier).append(" \n"));
        m_Description.type = ValueType::Float;
      }
    } else {
      cursor.SetPosition(before);
      if (cursor.Literal("(") && cursor.Integer(precision) && cursor.Literal(")") && precision >= INT32_MIN &&
          precision <= INT32_MAX) {
        m_Description.precision = static_cast<std::int32_t>(precision);
      } else {
        // Also reached by a precision outside 32 bits, which leaves the bracket unread.
        cursor.SetPosition(before);
      }
    }
  }

  // Named values: "{" identifier "=" real "}".
  for (;;) {
    const std::size_t before = cursor.Position();
    std::string_view identifier;
    if (!cursor.Literal("{") || !cursor.Identifier(identifier) || !cursor.Literal("=") || !cursor.Real(number) ||
        !cursor.Literal("}")) {
      // An incomplete entry such as "{on = }" is given back whole and ends the list; the entries
      // before it stay.
      cursor.SetPosition(before);
      break;
    }
    m_CandidateName.assign(identifier);
    m_Description.candidates.push_back(Candidate{m_CandidateName, NarrowToFloat(number)});
  }

  // The parameter is taken; a later line of the same name replaces it. The branches are made on the way,
  // as setting the leaf would make them.
  CBranch *branch = &m_Root;
  // Stops before the last part, which names the leaf: "a.b.c" walks through a and b.
  for (std::size_t i = 0; i + 1 < m_Parts.size(); ++i) {
    branch = &branch->GetOrCreateBranch(m_Parts[i]);
  }
  if (branch->FindLeaf(m_Parts.back()) != nullptr) {
    Report(kDuplicateMessage + JoinParts(m_Parts) + "\n");
  }
  // On a repeated name this fills the existing leaf again, so pointers to the components that
  // remain stay valid.
  branch->GetOrCreateLeaf(m_Parts.back()).Assign(m_Description, m_Values);
  return true;
}

bool TuningControl::CStructLoader::ParseExpandedEntry(CCursor &cursor) {
  if (!cursor.Literal("%")) {
    return false;
  }
  bool isVector = false;
  if (!ReadName(cursor, isVector)) {
    return false;
  }
  CBranch *branch = &m_Root;
  // With "[]" the last part names a leaf, otherwise a branch: "%a.b[]" expands the leaf b in a,
  // and "%a.b" the branch b in a.
  const std::size_t branches = isVector ? m_Parts.size() - 1 : m_Parts.size();
  for (std::size_t i = 0; branch != nullptr && i < branches; ++i) {
    // The search creates nothing, so the parameters must be loaded before the lines that expand
    // them. An unknown name is passed over and the line still accepted.
    branch = branch->FindBranch(m_Parts[i]);
  }
  if (branch != nullptr) {
    if (!isVector) {
      branch->SetExpanded(true);
    } else if (CLeaf *leaf = branch->FindLeaf(m_Parts.back())) {
      leaf->SetExpanded(true);
    }
  }
  return true;
}

bool TuningControl::CStructLoader::ParseCursorLine(CCursor &cursor) {
  if (!cursor.Literal("(")) {
    return false;
  }
  cursor.Skip();
  if (!ReadPath(cursor) || !cursor.Literal(")")) {
    return false;
  }
  // The path is stored once the closing bracket has been found, so a broken line keeps the earlier
  // one.
  m_CursorPath = m_Parts;
  return true;
}

// The position is an index into the line, from which ColumnOf gets the column shown.
void TuningControl::CStructLoader::ReportTrailingText(std::string_view line, std::size_t position) const {
  Report("Get : Error: Expected command or object tag [Line: " + std::to_string(m_CurrentLine) +
         "; Column: " + std::to_string(ColumnOf(line, position)) + "]\n");
}
