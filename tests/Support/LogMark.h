// What the main log received since a mark. A test's log checks read from a mark taken in its SetUp, so that a line
// an earlier test of the same program wrote never satisfies a later check when the program runs whole.
#pragma once

#include <cstddef>
#include <string>

#include "Engine/Utils/Log.h"
#include "Engine/Utils/LogFile.h"
#include "TextSearch.h"

class LogMark {
public:
  LogMark() { Reset(); }
  // Moves the mark to the log's end: what was logged so far is no longer read.
  void Reset() { m_Start = GetMainLog().GetText().size(); }
  std::string Text() const {
    const std::string text = GetMainLog().GetText();
    return m_Start <= text.size() ? text.substr(m_Start) : text;
  }
  bool Has(const std::string &piece) const { return Text().find(piece) != std::string::npos; }
  std::size_t Count(const std::string &piece) const { return CountOccurrences(Text(), piece); }
  bool Empty() const { return Text().empty(); }

private:
  std::size_t m_Start = 0;
};
