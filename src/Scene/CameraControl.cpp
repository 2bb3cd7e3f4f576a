#include "Engine/Scene/CameraControl.h"

#include <algorithm>

CameraControl::CameraControl() {
  m_Lists.push_back(std::make_shared<List>());
  m_Lists.push_back(std::make_shared<List>());
}

CameraControl::~CameraControl() = default;

void CameraControl::AddCamera(const CameraInfo &record) {
  const int index = record.group - 1;
  if (index < 0) return;
  List &list = *m_Lists[record.direction == 1 ? 0 : 1];
  while (static_cast<int>(list.m_Items.size()) < index + 1) list.Add(std::make_shared<Group>());
  auto camera = std::make_shared<CameraInfo>(record);
  list.m_Items[static_cast<size_t>(index)]->Add(camera);
  m_AllCameras.push_back(camera);
}

CameraControl::List *CameraControl::ChooseList() {
  const int count = static_cast<int>(m_Lists.size());
  for (int i = 0; i < count; ++i) {
    List *list = m_Lists[static_cast<size_t>(((m_ListTurn % count) + count + i) % count)].get();
    if (!list->m_Items.empty() && !list->GetCandidates().empty()) return list;
  }
  return nullptr;
}

CameraControl::Group *CameraControl::ChooseGroup() {
  List *list = ChooseList();
  if (!list) return nullptr;
  list->m_Exclusions.clear();
  if (m_LastGroup >= 0 && m_GroupTable) {
    auto it = m_GroupTable->followBar.find(m_LastGroup);
    if (it != m_GroupTable->followBar.end())
      list->m_Exclusions.insert(list->m_Exclusions.end(), it->second.begin(), it->second.end());
  }
  int chosen;
  if (!m_InitialGroup.m_Items.empty()) {
    const int pick = m_InitialGroup.Pick();
    chosen = m_InitialGroup.IsValidIndex(pick) ? m_InitialGroup.m_Items[static_cast<size_t>(pick)] : 0;
    m_InitialGroup.m_Items.clear();
    m_InitialGroup.m_UseCounts.clear();
    // The initial group counts as used in the list.
    if (list->IsValidIndex(chosen)) ++list->m_UseCounts[static_cast<size_t>(chosen)];
  } else {
    chosen = list->Pick();
  }
  m_LastGroup = chosen;
  return list->IsValidIndex(chosen) ? list->m_Items[static_cast<size_t>(chosen)].get() : nullptr;
}

CameraControl::CameraPtr CameraControl::ChooseCamera() {
  Group *group = ChooseGroup();
  for (int retry = 0; retry < 3 && (!group || group->m_Items.empty()); ++retry) group = ChooseGroup();
  if (!group || group->m_Items.empty()) return nullptr;
  ++m_ListTurn;
  const int index = group->Pick();
  if (!group->IsValidIndex(index)) return nullptr;
  CameraPtr camera = group->m_Items[static_cast<size_t>(index)];
  ++camera->uses;
  return camera;
}

void CameraControl::RegisterTuning(TuningControl &tuning) {
  TuningControl::CValue &initial = tuning.Use("CameraSelector.InitialCameraGroup");
  const int h = static_cast<int>(initial.value);
  if (h >= 1 && h <= static_cast<int>(m_Lists[1]->m_Items.size())) {
    m_InitialGroup.Clear();
    m_InitialGroup.Add(h - 1);
  }
  if (!tuning.Exists("CameraSelector.MaxConsecutiveForwards"))
    tuning.FindOrCreate("CameraSelector.MaxConsecutiveForwards").Value(0).Set(3.0f);
  if (!tuning.Exists("CameraSelector.MaxConsecutiveBackwards"))
    tuning.FindOrCreate("CameraSelector.MaxConsecutiveBackwards").Value(0).Set(2.0f);
  tuning.Use("CameraSelector.MaxConsecutiveForwards");
  tuning.Use("CameraSelector.MaxConsecutiveBackwards");
  tuning.Bind("CameraSelector.MinConsecutiveForwards", "CameraSelector.MaxConsecutiveForwards",
              "CameraSelector.MinConsecutiveBackwards", "CameraSelector.MaxConsecutiveBackwards",
              [this](float minF, float maxF, float minB, float maxB) {
                m_MinForwards = std::max(0, static_cast<int>(minF));
                m_MaxForwards = std::max(m_MinForwards, static_cast<int>(maxF));
                m_MinBackwards = std::max(0, static_cast<int>(minB));
                m_MaxBackwards = std::max(m_MinBackwards, static_cast<int>(maxB));
              });
}
