// The creatures of the show: loaded with their pack, animated once a frame, and moved between the places each new
// camera allows, one unit shown at a time.
#include "Show/Scene/Fernmoor.h"

#include <algorithm>

#include "Engine/Scene/Camera.h"

void Fernmoor::InitUnits() { m_Units.Init(*m_pMainScene, m_Tuning); }

void Fernmoor::UpdateUnits() { m_Units.Update(); }

void Fernmoor::MoveUnitsForCamera(Camera *camera) {
  m_Units.SetCurrentCamera(camera);
  std::vector<GlenUnits::Unit> &units = m_Units.units;
  if (units.empty() || camera == nullptr) return;
  if (std::any_of(units.begin(), units.end(), [](const GlenUnits::Unit &unit) { return unit.busyTime > 0.0f; }))
    return;
  if (m_ShownUnit >= 0) {
    GlenUnits::Unit &shown = units[static_cast<size_t>(m_ShownUnit)];
    if (m_UnitChanges < 2 && m_Units.IsPositionAllowed(camera, shown.currentPosition)) {
      ++m_UnitChanges;
      return;
    }
    GlenUnits::UnitManager::Show(shown, false);
    m_LastShownUnit = m_ShownUnit;
    m_ShownUnit = -1;
    m_UnitChanges = 1;
    return;
  }
  if (m_UnitChanges == 0) {
    m_UnitChanges = 1;
    return;
  }
  const int next = (m_LastShownUnit + 1) % static_cast<int>(units.size());
  if (m_Units.PlaceUnit(units[static_cast<size_t>(next)], camera)) {
    m_ShownUnit = next;
    m_LastShownUnit = next;
    m_UnitChanges = 1;
  } else {
    // No place for it under this camera: the same unit is tried at the next one.
    ++m_UnitChanges;
  }
}
