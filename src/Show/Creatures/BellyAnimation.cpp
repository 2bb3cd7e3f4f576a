/*
 * Scales the bones below the root whose names contain "Belly" by one shared factor. Attach starts
 * a timer that runs backwards, Update reads it to step from rest through inflating, holding and
 * deflating, and Apply multiplies the current factor into the bone it is given.
 */
#include "Show/Creatures/BellyAnimation.h"

#include "Engine/Scene/Object.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/MoveTiming.h"

namespace GlenUnits {

void BellyAnimation::Attach(Object *root) {
  if (!root) return;
  root->ForEachDescendant([this](Object *bone) {
    if (bone->m_Name.find("Belly") != std::string::npos) LinkTo(*bone);
  });
  timer.SetSpeed(-1.0f);
  state = Rest;
  currentScale = 1.0f;
  timer.SetTime(RandomBetween(intervalMin, intervalMax));
}

void BellyAnimation::Apply(Object &bone) {
  D3DXMATRIX r;
  D3DXMatrixScaling(&r, currentScale, currentScale, currentScale);
  ApplyToBone(bone, r);
}

void BellyAnimation::BindTuning(TuningControl &tuning, const std::string &prefix) {
  const std::string p = prefix + ".Belly.";
  const TuningOwner owner = weak_from_this();
  BindPair(tuning, owner, p + "IntervalMin", p + "IntervalMax", intervalMin, intervalMax);
  BindPair(tuning, owner, p + "Duration", p + "HoldDuration", duration, holdDuration);
  BindSingle(tuning, owner, p + "MaxScaleChange", maxScaleChange);
}

void BellyAnimation::Update() {
  const float t = Remaining();
  switch (state) {
    case Rest:
      if (t < 0.0f) {
        startScale = currentScale;
        // A change of 0.3 swells to 1.3 times the size, within half the duration: 0.5 of a
        // duration of 1.
        targetScale = maxScaleChange + 1.0f;
        state = Inflate;
        timer.SetTime(duration * 0.5f);
      }
      break;
    case Inflate:
    case Deflate:
      // While time is left this ends the step; once EaseStep returns false, the lines below start
      // the next state.
      if (EaseStep(t, duration * 0.5f, startScale, targetScale, currentScale)) break;
      if (state == Inflate) {
        state = Hold;
        timer.SetTime(holdDuration);
      } else {
        state = Rest;
        timer.SetTime(RandomBetween(intervalMin, intervalMax));
      }
      break;
    case Hold:
      if (t < 0.0f) {
        // The last eased value can stop short of the target, so the way back starts from the value
        // reached, which avoids a jump.
        startScale = currentScale;
        state = Deflate;
        targetScale = 1.0f;
        timer.SetTime(duration * 0.5f);
      }
      break;
    default: break;
  }
}

}  // namespace GlenUnits
