/*
 * Joins values, expanded entries and the cursor's name into one text, saves it through
 * ReplaceWithBackups, and after a load puts the cursor on the path the loader gives.
 */
#include "Engine/Tuning/TuningControl.h"

#include "Engine/Tuning/BackupRotation.h"
#include "Engine/Tuning/Node.h"
#include "Engine/Tuning/StructLoader.h"

std::string TuningControl::ToText() const {
  std::string text;
  m_Root->WriteValues(text, std::string());
  m_Root->WriteExpanded(text, std::string());
  if (!m_CursorName.empty()) {
    text.append(1, '(').append(m_CursorName).append(") \r\n");
  }
  return text;
}

bool TuningControl::Save(const std::string &fileName) { return TuningFiles::ReplaceWithBackups(fileName, ToText()); }

void TuningControl::FinishLoad() {
  m_Root->SetExpanded(true);
  SelectPath(m_Loader->CursorPath(), -1);
}
