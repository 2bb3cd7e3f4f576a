/*
 * Connects float fields to tuning keys and works out how long a move takes.
 */
#include "Show/Creatures/MoveTiming.h"

#include <cmath>

#include "Engine/Tuning/TuningControl.h"

namespace GlenUnits {

void BindSingle(TuningControl &tuning, const TuningOwner &owner, const std::string &key, float &value) {
  tuning.GetValuePtr(key, value);
  // The field is captured by reference, so it must live inside the owner whose expiry this checks.
  tuning.Bind(key, [owner, &value](float x) {
    if (owner.lock()) value = x;
  });
}

void BindPair(TuningControl &tuning, const TuningOwner &owner, const std::string &first, const std::string &second,
              float &a, float &b) {
  tuning.GetValuePtr(first, a);
  tuning.GetValuePtr(second, b);
  tuning.Bind(first, second, [owner, &a, &b](float x, float y) {
    if (!owner.lock()) return;
    a = x;
    b = y;
  });
}

float MoveDuration(float distance, float speed) {
  if (!(speed > 0.0f)) return 0.0f;
  // The sign of the distance is dropped: -45 at a speed of 90 gives 0.5.
  return std::fabs(distance) / speed;
}

}  // namespace GlenUnits
