// A regular expression over object names (the ECMAScript forms that name lists use) matched in time linear in the
// name: the pattern becomes a state machine that is run over the name once, so no pattern can make a match hang.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNamePattern {
public:
  // The longest pattern and the largest repeat count accepted; larger ones are refused as too complex.
  static constexpr std::size_t MaxPatternLength = 1024;
  static constexpr int MaxRepeat = 1000;
  static constexpr std::size_t MaxProgramSize = 65536;

  // False with the reason in `error` when the text is not a regular expression of the supported forms
  // (back-references, look-arounds and word boundaries are not among them).
  bool Compile(const std::string &pattern, std::string *error);
  // True when the whole name matches. A pattern that did not compile matches nothing.
  bool FullMatch(const std::string &name) const;
  bool IsValid() const { return m_Valid; }

  struct Instruction {
    enum Op : std::uint8_t { Byte, Any, Class, Split, Jump, Begin, End, Match };
    Op op = Match;
    std::uint8_t byte = 0;
    std::uint32_t x = 0;  // Class: index into m_Classes; Split/Jump: target
    std::uint32_t y = 0;  // Split: second target
  };

private:
  std::vector<Instruction> m_Program;
  std::vector<std::vector<bool>> m_Classes;
  bool m_Valid = false;

  friend class CNamePatternCompiler;
};
