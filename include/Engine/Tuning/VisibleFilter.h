// The filter of the tuning panel: the text the user typed and the words read from it.
#pragma once

#include <string>
#include <vector>

#include "Engine/Tuning/TuningControl.h"

class TuningControl::CVisibleFilter {
public:
  explicit CVisibleFilter(CBranch &root) : m_Root(root) {}

  const std::string &Text() const { return m_Text; }
  const std::vector<std::string> &Words() const { return m_Words; }
  CBranch &Root() { return m_Root; }

private:
  std::string m_Text;
  std::vector<std::string> m_Words;
  CBranch &m_Root;
};
