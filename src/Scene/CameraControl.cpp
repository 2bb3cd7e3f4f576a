/*
 * Chooses which scene camera to show, for how long, and which way its clip plays. Static cameras
 * sit in the first list and the others in the second, each list split into groups; a choice goes
 * from list to group to camera. Update returns the current camera until the shot timer reaches the
 * shot's duration, then freezes it, chooses the next and starts its clip. The speed factor scales
 * both clip rate and shot length. Cameras must be added before RegisterTuning, which checks the
 * initial group against the second list's size.
 */
#include "Engine/Scene/CameraControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Scene/Object.h"

CameraControl::CameraControl() {
  m_Lists.push_back(std::make_shared<List>());
  m_Lists.push_back(std::make_shared<List>());
}

CameraControl::~CameraControl() = default;

void CameraControl::AddCamera(const CameraInfo &record) {
  const int index = record.group - 1;
  if (index < 0) return;
  // Groups are numbered from 1. Missing ones are added empty to keep index and number in step:
  // group 3 in an empty list makes indices 0 to 2.
  List &list = *m_Lists[record.kind == CameraKind::Static ? 0 : 1];
  while (static_cast<int>(list.m_Items.size()) < index + 1) list.Add(std::make_shared<Group>());
  // The group and m_AllCameras share this one record, so its use count and flag are common to both
  // ways of choosing.
  auto camera = std::make_shared<CameraInfo>(record);
  list.m_Items[static_cast<size_t>(index)]->Add(camera);
  m_AllCameras.push_back(camera);
}

CameraControl::List *CameraControl::ChooseList() {
  const int count = static_cast<int>(m_Lists.size());
  for (int i = 0; i < count; ++i) {
    // The double modulo keeps the index in range for a negative turn as well: with two lists, turn
    // 3 tries index 1, then 0.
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
  // An initial group replaces the normal pick once; emptying it sends later calls to list->Pick.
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
  // AddCamera can leave empty groups, so the choice gets up to three more tries. The list turn
  // moves on only after one succeeds.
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
                // A maximum below its minimum is raised to it: a minimum of 4 with a maximum of 3
                // gives 4 and 4. Negative minimums become 0.
                m_MinForwards = std::max(0, static_cast<int>(minF));
                m_MaxForwards = std::max(m_MinForwards, static_cast<int>(maxF));
                m_MinBackwards = std::max(0, static_cast<int>(minB));
                m_MaxBackwards = std::max(m_MinBackwards, static_cast<int>(maxB));
              });
}

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kFrozenSpeed = 0.0001f;
constexpr float kPi = 3.14159265f;

void SetTimerTimeRecursive(Object *object, float seconds) {
  if (object->m_Playing) object->m_AnimationTimer.SetTime(seconds);
  object->ForEachDescendant([seconds](Object *o) {
    if (o->m_Playing) o->m_AnimationTimer.SetTime(seconds);
  });
}

}  // namespace

void CameraControl::FreezeCurrentCamera() {
  if (!m_Current || !m_Current->camera) return;
  Object *camera = m_Current->camera;
  if (!camera->IsAnimating(true)) return;
  // A tiny speed instead of a stop: a cycled camera that still counts as animating gets its rate
  // back in Update and goes on from where it was.
  camera->SetAnimationSpeed(kFrozenSpeed);
}

void CameraControl::PlayCurrent(bool forward, int loopCount) {
  Object *camera = m_Current->camera;
  const float start = static_cast<float>(camera->m_KeyStartTime);
  const float end = static_cast<float>(camera->m_KeyEndTime);
  const float rate = m_Current->playSpeed * m_SpeedFactor;
  const int startMs = static_cast<int>(start);
  const int endMs = static_cast<int>(end);
  if (forward) {
    camera->PlayAnimation(startMs, endMs, startMs, rate, loopCount, true, false);
  } else {
    // PlayAnimation must come first, as the timer is set only on objects that are playing. Keys
    // are in milliseconds and the timer in seconds, so a start of 2000 sets 1.9999.
    camera->PlayAnimation(startMs, endMs, startMs, -rate, loopCount, true, false);
    // Just before the start, so that the first step backward wraps to the clip's end.
    SetTimerTimeRecursive(camera, (start - 0.1f) * 0.001f);
  }
}

Object *CameraControl::Update() {
  const float t = static_cast<float>(m_ShotTimer.GetTime());
  if (t < m_ShotDuration) return m_Current ? m_Current->camera : nullptr;

  FreezeCurrentCamera();
  ++m_SwitchCount;
  m_ShotTimer.SetTime(0.0f);
  if (CameraPtr next = ChooseCamera()) m_Current = next;
  // Without any camera there is nothing to show; the next frame tries again.
  if (!m_Current || !m_Current->camera) return nullptr;

  m_ShotDuration = m_Current->duration / std::fabs(m_SpeedFactor);
  Object *camera = m_Current->camera;
  switch (m_Current->kind) {
    case CameraKind::Reversive: {
      // The streak counts shots in one direction, positive for forward and negative for backward,
      // and its limits can overrule what the camera wants. With at most 3 forwards and at least 2
      // backwards, a streak of 3 turns a wanted forward into a backward (-1); the next one is
      // still short of 2 and goes backward too (-2), after which forward is granted.
      const bool preferred = m_Current->flag || m_SwitchCount == 1;
      const int n = m_Streak;
      bool overruled;
      if (preferred) overruled = n >= 0 ? n >= m_MaxForwards : -n < m_MinBackwards;
      else overruled = n >= 0 ? n < m_MinForwards : -n >= m_MaxBackwards;
      const bool forward = overruled ? !preferred : preferred;
      // Only a granted wish flips the flag; an overruled one is left for the camera's next shot.
      if (!overruled) m_Current->flag = !m_Current->flag;
      if (forward) m_Streak = m_Streak <= 0 ? 1 : m_Streak + 1;
      else m_Streak = m_Streak > 0 ? -1 : m_Streak - 1;
      PlayCurrent(forward, 1);
      break;
    }
    case CameraKind::Cycled: {
      m_Streak = m_Streak <= 0 ? 1 : m_Streak + 1;
      const float rate = m_SpeedFactor * m_Current->playSpeed;
      if (camera->IsAnimating(true)) {
        camera->SetAnimationSpeed(rate);
      } else {
        const float start = static_cast<float>(camera->m_KeyStartTime);
        const float end = static_cast<float>(camera->m_KeyEndTime);
        // A random place in the clip: keys 1000 to 5000 with rand() at 16384 start near 3000.
        const float position = static_cast<float>(std::rand()) * (1.0f / 32767.0f) * (end - start) + start;
        camera->PlayAnimation(camera->m_KeyStartTime, camera->m_KeyEndTime, static_cast<int>(position), rate, -1,
                              true, false);
      }
      break;
    }
    case CameraKind::Normal:
    case CameraKind::Static:
      m_Streak = m_Streak <= 0 ? 1 : m_Streak + 1;
      camera->PlayAnimation(camera->m_KeyStartTime, camera->m_KeyEndTime, 0, m_SpeedFactor * m_Current->playSpeed,
                            -1, true, false);
      break;
  }
  return camera;
}

Object *CameraControl::UpdateInOrder() {
  if (static_cast<float>(m_ShotTimer.GetTime()) < m_ShotDuration) return m_Current ? m_Current->camera : nullptr;
  if (m_AllCameras.empty()) return nullptr;
  FreezeCurrentCamera();
  // The count is taken before it is raised and wraps round: with three cameras, count 4 shows
  // index 1. Groups and bars play no part here.
  m_Current = m_AllCameras[static_cast<size_t>(m_SwitchCount) % m_AllCameras.size()];
  ++m_Current->uses;
  ++m_SwitchCount;
  m_ShotTimer.SetTime(0.0f);
  m_ShotDuration = m_Current->duration / std::fabs(m_SpeedFactor);
  if (!m_Current->camera) return nullptr;
  Object *camera = m_Current->camera;
  camera->PlayAnimation(camera->m_KeyStartTime, camera->m_KeyEndTime, 0, m_SpeedFactor * m_Current->playSpeed, 1,
                        true, false);
  return camera;
}

float CameraControl::GetFadeFactor() {
  if (m_BlackTime < kEpsilon) return 1.0f;
  const float t = static_cast<float>(m_ShotTimer.GetTime());
  const float d = m_ShotDuration;
  float c = 1.0f;
  // Fades in at the start and out at the end: with a black time of 1 and a duration of 10, time
  // 9.75 gives c = 0.25, which the sine eases to about 0.146.
  if (t < m_BlackTime) c = t / m_BlackTime;
  else if (t > d - m_BlackTime) c = 1.0f - (t - (d - m_BlackTime)) / m_BlackTime;
  c = std::clamp(c, 0.0f, 1.0f);
  return (std::sin(c * kPi - kPi / 2.0f) + 1.0f) / 2.0f;
}

// Bars the listed groups from following one another, but not themselves: {1, 2, 3} bars indices 1
// and 2 after index 0.
void CameraControl::AddMutualLocks(std::vector<int> groups) {
  for (int b : groups)
    for (int c : groups)
      if (b != c) m_MutualLocks.followBar[b - 1].insert(c - 1);
  m_GroupTable = &m_MutualLocks;
}

void CameraControl::SetSpeedFactor(float factor) {
  if (std::fabs(factor) < kEpsilon) factor = kEpsilon;
  // The share of the shot already shown is kept: 2 of 8 at factor 1 becomes 1 of 4 at factor 2.
  // Without a shot the share counts as full, so Update switches at once.
  const float p = m_ShotDuration > 0.0f ? static_cast<float>(m_ShotTimer.GetTime()) / m_ShotDuration : 1.0f;
  m_SpeedFactor = factor;
  if (m_Current) {
    m_ShotDuration = m_Current->duration / std::fabs(factor);
    if (Object *camera = m_Current->camera) {
      const bool forward = camera->m_AnimationTimer.GetSpeed() > 0.0f;
      camera->SetAnimationSpeed(forward ? m_Current->playSpeed * factor : -m_Current->playSpeed * factor);
    }
  }
  m_ShotTimer.SetTime(p * m_ShotDuration);
}
