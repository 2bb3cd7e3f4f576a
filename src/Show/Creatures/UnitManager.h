#pragma once
// The scene's creatures ("units"): found by the names of their objects, given their head modifier and
// animations, seated at allowed places under each camera, and animated once a frame.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Show/Creatures/Animation.h"
#include "Show/Creatures/HeadRotationModifier.h"

class GeomObject;
class Object;
class Scene;
class TuningControl;

namespace GlenUnits {

struct Seat {
  Object *marker = nullptr;
  std::uint64_t useCount = 0;
};

// One creature. Moved, never copied; it owns its head modifier and animations, which the bones reach only
// through weak links, and refers to scene objects it does not own.
struct Unit {
  Unit() = default;
  Unit(Unit &&) = default;
  Unit &operator=(Unit &&) = default;
  Unit(const Unit &) = delete;
  Unit &operator=(const Unit &) = delete;

  std::string name;
  GeomObject *rootObject = nullptr;
  Object *armature = nullptr;
  GeomObject *mesh = nullptr;
  std::vector<Seat> positions;
  Object *currentPosition = nullptr;
  // Declared before the animations: a unit's animations go first, then its head modifier.
  std::shared_ptr<CameraAwareTargetedHeadRotationModifier> headModifier;
  std::vector<std::shared_ptr<Animation>> animations;
  // A fixed seat counted from 1; 0 for none. Nothing in the system sets it.
  int fixedPosition = 0;
  // Positive while the unit performs; nothing in the creature code sets it, the scene logic reads it.
  float busyTime = 0.0f;
};

// Leading and trailing blanks (space, tab, line feed, carriage return, vertical tab, form feed) removed.
std::string TrimWhitespace(const std::string &text);

class UnitManager {
public:
  // Adds "Owl", then "Cat", binds them to the tuning tree and reads "AllowedPositions.txt".
  void Init(Scene &scene, TuningControl &tuning);
  // False (with a log line naming what is missing) when the unit's objects are incomplete; nothing is added.
  bool AddUnit(Scene &scene, const std::string &name);
  void BindTuning(TuningControl &tuning);
  void LoadAllowedPositions(Scene &scene);
  // Fixed seats, then every animation's step, units and animations in order.
  void Update();
  bool IsPositionAllowed(Object *camera, Object *marker) const;
  // Seats the unit at an allowed place used least often and shows it; false when no place is allowed.
  bool PlaceUnit(Unit &unit, Object *camera);
  // Moves the unit's root to the marker's place and shows it, or hides it.
  static void MoveTo(Unit &unit, Object &marker);
  static void Show(Unit &unit, bool visible);
  // The camera the scene logic made current; the heads look at it.
  void SetCurrentCamera(Object *camera);

  std::vector<Unit> units;
  std::uint64_t shownUnit = 0;
  std::uint64_t previousUnit = 0;
  Object *currentCamera = nullptr;
  std::map<std::string, std::set<Object *>> allowedPositions;
};

}  // namespace GlenUnits
