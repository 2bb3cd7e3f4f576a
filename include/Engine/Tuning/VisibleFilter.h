// The filter of the tuning panel: the text the user typed and the words read from it.
#pragma once

#include <string>
#include <vector>

#include "Engine/Tuning/TuningControl.h"

class TuningControl::CVisibleFilter {
public:
  explicit CVisibleFilter(CBranch &root) : m_Root(root) {}

  // Reads the words of the text (letters, digits and "_", separated by "."), opens the branches above the
  // matching parameters and shows only those, and rewrites the text from its words. False when a part of
  // the text was not read.
  bool ApplyFilter();

  const std::string &Text() const { return m_Text; }
  void SetText(std::string text) { m_Text = std::move(text); }
  void Append(char c) { m_Text += c; }
  void RemoveLast() {
    if (!m_Text.empty()) m_Text.pop_back();
  }
  const std::vector<std::string> &Words() const { return m_Words; }
  CBranch &Root() { return m_Root; }

private:
  std::string m_Text;
  std::vector<std::string> m_Words;
  CBranch &m_Root;
};
