#pragma once
// Tuning bindings and move lengths shared by the creature animations and the head modifiers.

#include <memory>
#include <string>

class TuningControl;

namespace GlenUnits {

// The tuning tree outlives the creatures: a binding stores into its fields only while their owner lives.
using TuningOwner = std::weak_ptr<const void>;

// Gives the key(s) the field's value as default, then keeps the field(s) following the tuning tree.
void BindSingle(TuningControl &tuning, const TuningOwner &owner, const std::string &key, float &value);
void BindPair(TuningControl &tuning, const TuningOwner &owner, const std::string &first, const std::string &second,
              float &a, float &b);

// Seconds to cover `distance` at `speed`; a speed of 0 or below would never arrive (or divide 0 by 0), so
// such a move takes no time.
float MoveDuration(float distance, float speed);

}  // namespace GlenUnits
