/*
 * Alternates between a pause and an eased turn, both timed by one timer that runs backwards.
 * Update draws the angle and speed of a move and writes currentAngle, which Apply makes a Y
 * rotation of the linked bone. One object serves one side, chosen by isLeft, which decides both
 * the bone names and the sign of the angle.
 */
#include "Show/Creatures/EarAnimation.h"

#include <cmath>

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/MoveTiming.h"

namespace GlenUnits {

void EarAnimation::Attach(Object *root) {
  if (!root) return;
  const char *name = isLeft ? "Left_Ear" : "Right_Ear";
  root->ForEachDescendant([this, name](Object *bone) {
    if (bone->m_Name.find(name) != std::string::npos) LinkTo(*bone);
  });
  timer.SetSpeed(-1.0f);
}

void EarAnimation::Apply(Object &bone) {
  const float angle = isLeft ? currentAngle : -currentAngle;
  D3DXMATRIX r;
  D3DXMatrixRotationY(&r, angle * DegreesToRadians);
  ApplyToBone(bone, r);
}

void EarAnimation::BindTuning(TuningControl &tuning, const std::string &prefix) {
  const std::string p = prefix + ".Ears.";
  BindPair(tuning, weak_from_this(), p + "AngleMin", p + "AngleMax", angleMin, angleMax);
  BindPair(tuning, weak_from_this(), p + "IntervalMin", p + "IntervalMax", intervalMin, intervalMax);
  BindPair(tuning, weak_from_this(), p + "SpeedMin", p + "SpeedMax", speedMin, speedMax);
}

void EarAnimation::Update() {
  const float t = Remaining();
  if (moving) {
    if (!EaseStep(t, moveDuration, startAngle, targetAngle, currentAngle)) {
      moving = 0;
      timer.SetTime(RandomBetween(intervalMin, intervalMax));
    }
  } else if (t < 0.0f) {
    // Starting from the angle reached, not from the old target, keeps the ear from jumping.
    startAngle = currentAngle;
    moving = 1;
    targetAngle = RandomBetween(angleMin, angleMax);
    const float speed = RandomBetween(speedMin, speedMax);
    // From 0 to 30 degrees at a speed of 60 this gives 0.5. EaseStep needs this full length beside
    // the time left; a length of 0 ends the move at the next step with the angle unchanged.
    moveDuration = MoveDuration(targetAngle - startAngle, speed);
    timer.SetTime(moveDuration);
  }
}

}  // namespace GlenUnits
