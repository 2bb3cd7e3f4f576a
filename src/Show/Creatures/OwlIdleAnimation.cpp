/*
 * Turns the spine bones of a creature by one shared noise rotation. Attach links the bones, the
 * tuning callbacks fill in the noise's speeds and strengths, and Apply passes each bone it is
 * given to that noise.
 */
#include "Show/Creatures/OwlIdleAnimation.h"

#include <cmath>

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/MoveTiming.h"

namespace GlenUnits {

void OwlIdleAnimation::Attach(Object *root) {
  if (!root) return;
  root->ForEachDescendant([this](Object *bone) {
    // The match is case-sensitive and may sit anywhere in the name.
    if (bone->m_Name.find("Spine") != std::string::npos) LinkTo(*bone);
  });
}

void OwlIdleAnimation::Apply(Object &bone) { noise.Apply(bone); }

void OwlIdleAnimation::BindTuning(TuningControl &tuning, const std::string &prefix) {
  const std::string p = prefix + ".Idle.";
  // The callbacks hold the animation weakly, so one that fires after its end returns before
  // touching a member. A shared_ptr must already own the animation here, or the owner is empty and
  // the callbacks do nothing.
  const TuningOwner owner = weak_from_this();
  // No defaults: the tuning file gives these for every unit.
  tuning.Bind(p + "Freq.x", p + "Freq.y", p + "Freq.z", [owner, this](float x, float y, float z) {
    if (!owner.lock()) return;
    noise.m_TimerX.SetSpeed(x);
    noise.m_TimerY.SetSpeed(y);
    noise.m_TimerZ.SetSpeed(z);
  });
  tuning.Bind(p + "Strength.x", p + "Strength.y", p + "Strength.z", [owner, this](float x, float y, float z) {
    if (!owner.lock()) return;
    noise.m_Amplitudes[0] = x;
    noise.m_Amplitudes[1] = y;
    noise.m_Amplitudes[2] = z;
    noise.m_Signed = true;
    noise.m_RangeMode = false;
    // An axis once on stays on; a strength of 0 then only silences it.
    if (std::fabs(x) > 1e-6f) noise.m_XOn = true;
    if (std::fabs(y) > 1e-6f) noise.m_YOn = true;
    if (std::fabs(z) > 1e-6f) noise.m_ZOn = true;
  });
}

}  // namespace GlenUnits
