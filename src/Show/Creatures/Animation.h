#pragma once
// The base of the creatures' procedural animations: a count-down clock, the random draws, the eased move and
// the way a transform reaches a bone, shared by eyelids, ears, belly, tail and idle sway.

#include <memory>
#include <string>

#include <d3dx9math.h>

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

class Object;
class TuningControl;

namespace GlenUnits {

// Degrees to radians as the tuning values are turned.
constexpr float DegreesToRadians = 0.017453292f;

// a + (b - a) x rand() / 32767: both ends can come out; a above b is no error.
float RandomBetween(float a, float b);
// min + rand() mod (max - min + 1); a maximum below the minimum gives the minimum.
int RandomCount(int min, int max);
// How far a phase of length T has come with t left: 1 - t / T clamped to [0, 1]; a phase of no length is over.
float Progress(float t, float length);
// 0.5 - 0.5 cos(pi p): the weight of the target in an eased move.
float EasedWeight(float progress);

// One frame of an eased move of the given length from start to target: true with the value on its way while
// time is left; false, the value left as it was, once the move is over.
bool EaseStep(float t, float length, float start, float target, float &value);

// Replaces the bone's world matrix W by R x W and lets the bone's subtree be recomputed from it.
void ApplyToBone(Object &bone, const D3DXMATRIX &r);

class Animation : public ObjectModifier, public std::enable_shared_from_this<Animation> {
public:
  Animation() = default;
  Animation(const Animation &) = delete;
  Animation &operator=(const Animation &) = delete;
  ~Animation() override = default;

  // Finds the bones below the root and links the animation into their modifier lists. The animation must be
  // owned by a shared pointer for its links to reach it.
  virtual void Attach(Object *root) = 0;
  virtual void BindTuning(TuningControl &tuning, const std::string &prefix);
  // The per-frame step.
  virtual void Update() = 0;

  CLocalTimer timer;

protected:
  // Links the animation into the bone's modifier list.
  void LinkTo(Object &bone);
  // The remaining time of the current phase.
  float Remaining() { return static_cast<float>(timer.GetTime()); }
};

}  // namespace GlenUnits
