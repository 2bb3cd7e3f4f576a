#pragma once
// A tail swing: the last bones of the tail chain turn out to a random angle, hold and swing back, each bone
// by its share of the angle so that the tip turns most.

#include <string>
#include <vector>

#include "Show/Creatures/Animation.h"

namespace GlenUnits {

class TailAnimation : public Animation {
public:
  enum State { Rest = 0, SwingOut = 1, Hold = 2, SwingBack = 3 };

  void Apply(Object &bone) override;
  void Attach(Object *root) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;
  void Update() override;

  // The moving bones: the last max(numBones, 1) of the sorted chain.
  void RebuildActiveBones();

  int state = Rest;
  float intervalMin = 4.0f, intervalMax = 8.0f;
  float angleMin = 10.0f, angleMax = 35.0f;
  float moveSpeed = 40.0f;
  float holdTime = 0.3f;
  int numBones = 4;
  float currentAngle = 0.0f, startAngle = 0.0f, targetAngle = 0.0f;
  float moveDuration = 0.0f;
  std::vector<Object *> bones;
  std::vector<Object *> activeBones;
};

}  // namespace GlenUnits
