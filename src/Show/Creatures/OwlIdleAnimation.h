#pragma once
// The idle sway: the spine turns about its own axes by smooth noise on timers of its own.

#include <string>

#include "Engine/Scene/NoiseModifiers.h"
#include "Show/Creatures/Animation.h"

namespace GlenUnits {

class OwlIdleAnimation : public Animation {
public:
  void Apply(Object &bone) override;
  void Attach(Object *root) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;
  void Update() override {}

  CNoiseRotation noise;
};

}  // namespace GlenUnits
