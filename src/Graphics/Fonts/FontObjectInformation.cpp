// The object-information overlay of the default font: picking scene objects with the mouse and
// describing the picked one on the debug console.
#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/ObjectInformation.h"

void Font::SetCamera(const CameraFrame *camera) {
  if (!camera) return;
  m_Camera = *camera;
  m_Camera.applied = true;
  m_ViewMatrix = camera->view;
  m_ProjectionMatrix = camera->projection;
}

void Font::SetSelectedObject(CObjectInformation *object) {
  if (m_SelectedObject) m_SelectedObject->SetHighlighted(false);
  m_SelectedObject = object;
  if (m_SelectedObject) m_SelectedObject->SetHighlighted(true);
}

void Font::ForgetObjectInformation(CObjectInformation *information, std::size_t index) {
  // The object is being destroyed: its bits go with it, and a later pick must not reach it.
  if (m_SelectedObject == information) m_SelectedObject = nullptr;
  const auto removed = static_cast<int>(index);
  if (m_SelectedIndex == removed) {
    m_SelectedIndex = -1;
  } else if (m_SelectedIndex > removed) {
    --m_SelectedIndex;
  }
}

void Font::PickObject(int mode, int x, int y) {
  if (mode == 1) {
    if (m_SelectedObject) m_SelectedObject->ToggleVisible();
    return;
  }
  if (mode != 0) return;
  if (x != m_PickX || y != m_PickY) m_SelectedIndex = -1;

  struct Hit {
    float distance;
    int index;
  };
  std::vector<Hit> hits;
  for (std::size_t i = 0; i < m_ObjectInfos.size(); ++i) {
    CObjectInformation *information = m_ObjectInfos[i];
    if (!information->m_Enabled) continue;
    float distance = 0;
    if (information->PickAtScreenPoint(x, y, &distance) && distance > 0) {
      hits.push_back({distance, static_cast<int>(i)});
    }
  }
  if (hits.empty()) return;
  std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.distance < b.distance; });

  std::size_t next = 0;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (hits[i].index == m_SelectedIndex) {
      next = i + 1 < hits.size() ? i + 1 : 0;
      break;
    }
  }
  m_SelectedIndex = hits[next].index;
  CObjectInformation *chosen = m_ObjectInfos[static_cast<std::size_t>(m_SelectedIndex)];
  if (m_SelectedObject == chosen) {
    m_SelectedObject->SetHighlighted(false);
    m_SelectedObject = nullptr;
    return;
  }
  SetSelectedObject(chosen);
  m_PickX = x;
  m_PickY = y;
}

void Font::ShowObjectInformation() {
  if (!m_SelectedObject) return;
  m_Text.Clear();
  std::vector<std::string> lines;
  m_SelectedObject->Describe(lines, m_Camera.applied ? &m_Camera.eye : nullptr);
  // Names and metadata may hold "%": every line goes out as literal text.
  CDebugInfo *console = CDebugInfo::Instance();
  for (const std::string &line : lines) console->Printf("%s", line.c_str());
}
