/*
 * Turns a count-down timer into eased values and puts the result on bones: a derived class's step
 * reads the time left, Progress and EasedWeight convert it, and ApplyToBone multiplies the
 * finished matrix in.
 */
#include "Show/Creatures/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Scene/Object.h"
#include "Show/Creatures/ModifierLink.h"

namespace GlenUnits {

float RandomBetween(float a, float b) {
  return a + (b - a) * static_cast<float>(std::rand()) * (1.0f / 32767.0f);
}

int RandomCount(int min, int max) {
  // The range would be empty, and the modulo a division by zero or below it.
  if (max < min) return min;
  // Widened first, since max - min + 1 can exceed an int.
  const long long span = static_cast<long long>(max) - min + 1;
  return static_cast<int>(min + std::rand() % span);
}

float Progress(float t, float length) {
  if (!(length > 0.0f)) return 1.0f;
  // With 0.5 left of 2 this gives 0.75; the clamp absorbs a timer already below zero.
  return std::clamp(1.0f - t / length, 0.0f, 1.0f);
}

float EasedWeight(float progress) {
  return 0.5f - 0.5f * std::cos(static_cast<float>(D3DX_PI) * progress);
}

bool EaseStep(float t, float length, float start, float target, float &value) {
  if (!(t > 0.0f)) return false;
  const float w = EasedWeight(Progress(t, length));
  value = (1.0f - w) * start + w * target;
  return true;
}

void ApplyToBone(Object &bone, const D3DXMATRIX &r) {
  // With row vectors the left factor acts first, so r works in the bone's own axes.
  bone.m_WorldMatrix = r * bone.m_WorldMatrix;
  if (bone.m_Static) bone.MakeDynamic();
}

void Animation::BindTuning(TuningControl &, const std::string &) {}

void Animation::LinkTo(Object &bone) { CModifierLink::Attach(bone, weak_from_this()); }

}  // namespace GlenUnits
