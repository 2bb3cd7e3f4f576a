/*
 * Runs a cycle of rest, swing out, hold and swing back on one timer, and spreads the angle over
 * the last bones of a chain. Attach collects the bones and starts the first rest, Update moves the
 * angle, and Apply only reads it. Tuning may change the number of moving bones while the cycle
 * runs.
 */
#include "Show/Creatures/TailAnimation.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/MoveTiming.h"

namespace GlenUnits {

void TailAnimation::Attach(Object *root) {
  if (!root) return;
  bones.clear();
  static const std::regex tailBone("Cat_armature.Tail_([0-9]+)", std::regex::ECMAScript);
  root->ForEachDescendant([this](Object *bone) {
    if (!std::regex_match(bone->m_Name, tailBone)) return;
    LinkTo(*bone);
    bones.push_back(bone);
  });
  // The traversal order is not relied on: the names, compared as text, give the chain's order,
  // with Tail_002 before Tail_010.
  std::sort(bones.begin(), bones.end(), [](const Object *a, const Object *b) { return a->m_Name < b->m_Name; });
  RebuildActiveBones();
  // The timer runs backwards, so the time set on it is what is left, and a rest or hold ends once
  // it drops below zero.
  timer.SetSpeed(-1.0f);
  timer.SetTime(RandomBetween(intervalMin, intervalMax));
}

void TailAnimation::RebuildActiveBones() {
  activeBones.clear();
  if (bones.empty()) return;
  // The lower limit is applied before the cast, since a negative count would turn into a huge
  // unsigned one. With six bones and a count of 4 the last four move; with two bones both do.
  const std::size_t n = std::min(bones.size(), static_cast<std::size_t>(std::max(numBones, 1)));
  activeBones.assign(bones.end() - static_cast<std::ptrdiff_t>(n), bones.end());
}

void TailAnimation::Apply(Object &bone) {
  const auto found = std::find(activeBones.begin(), activeBones.end(), &bone);
  if (found == activeBones.end()) return;
  // Counted from 1, so that the first moving bone turns too: at 20 degrees, four bones get 5, 10,
  // 15 and 20.
  const float i = static_cast<float>(found - activeBones.begin() + 1), n = static_cast<float>(activeBones.size());
  D3DXMATRIX r;
  D3DXMatrixRotationX(&r, currentAngle * i / n * DegreesToRadians);
  ApplyToBone(bone, r);
}

void TailAnimation::BindTuning(TuningControl &tuning, const std::string &prefix) {
  const std::string p = prefix + ".Tail.";
  const TuningOwner owner = weak_from_this();
  BindPair(tuning, owner, p + "IntervalMin", p + "IntervalMax", intervalMin, intervalMax);
  BindPair(tuning, owner, p + "AngleMin", p + "AngleMax", angleMin, angleMax);
  BindPair(tuning, owner, p + "MoveSpeed", p + "HoldTime", moveSpeed, holdTime);
  tuning.GetValuePtr(p + "NumBones", static_cast<float>(numBones));
  tuning.Bind(p + "NumBones", [owner, this](float value) {
    if (!owner.lock()) return;
    // Rounded to the nearest count, at least one; the limits keep the conversion defined (NaN gives one).
    const float rounded = value + 0.5f;
    const int n = rounded >= 1.0f ? static_cast<int>(std::min(rounded, 1e6f)) : 1;
    if (n == numBones) return;
    numBones = n;
    RebuildActiveBones();
  });
}

void TailAnimation::Update() {
  const float t = Remaining();
  switch (state) {
    case Rest:
      if (t < 0.0f) {
        startAngle = currentAngle;
        state = SwingOut;
        targetAngle = RandomBetween(angleMin, angleMax);
        moveDuration = MoveDuration(targetAngle - startAngle, moveSpeed);
        timer.SetTime(moveDuration);
      }
      break;
    case SwingOut:
    case SwingBack:
      // Both swings share this step and stay in their state while it returns true; the state then
      // tells which pause follows.
      if (EaseStep(t, moveDuration, startAngle, targetAngle, currentAngle)) break;
      if (state == SwingOut) {
        state = Hold;
        timer.SetTime(holdTime);
      } else {
        state = Rest;
        timer.SetTime(RandomBetween(intervalMin, intervalMax));
      }
      break;
    case Hold:
      if (t < 0.0f) {
        startAngle = currentAngle;
        state = SwingBack;
        targetAngle = 0.0f;
        // The way back ends at 0, so the start angle is itself the distance.
        moveDuration = MoveDuration(startAngle, moveSpeed);
        timer.SetTime(moveDuration);
      }
      break;
    default: break;
  }
}

}  // namespace GlenUnits
