#pragma once
// An ear that turns now and then to a random angle at a random speed, the right ear mirroring the left.

#include <string>

#include "Show/Creatures/Animation.h"

namespace GlenUnits {

class EarAnimation : public Animation {
public:
  explicit EarAnimation(bool left) : isLeft(left) {}

  void Apply(Object &bone) override;
  void Attach(Object *root) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;
  void Update() override;

  bool isLeft;
  float currentAngle = 0.0f;
  float angleMin = -30.0f, angleMax = 30.0f;
  float intervalMin = 3.0f, intervalMax = 5.0f;
  float speedMin = 60.0f, speedMax = 180.0f;
  int moving = 0;
  float startAngle = 0.0f, targetAngle = 0.0f;
  float moveDuration = 0.0f;
};

}  // namespace GlenUnits
