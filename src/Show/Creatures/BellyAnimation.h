#pragma once
// A breath: the belly swells, holds and shrinks back, then rests for a random while.

#include <string>

#include "Show/Creatures/Animation.h"

namespace GlenUnits {

class BellyAnimation : public Animation {
public:
  enum State { Rest = 0, Inflate = 1, Hold = 2, Deflate = 3 };

  void Apply(Object &bone) override;
  void Attach(Object *root) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;
  void Update() override;

  int state = Rest;
  float intervalMin = 2.0f, intervalMax = 4.0f;
  float duration = 1.0f;
  float holdDuration = 0.2f;
  float maxScaleChange = 0.3f;
  float currentScale = 1.0f, startScale = 1.0f, targetScale = 1.0f;
};

}  // namespace GlenUnits
