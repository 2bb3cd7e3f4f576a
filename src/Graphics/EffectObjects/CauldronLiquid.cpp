/*
 * Spins a cauldron's liquid and makes its bubbles swell and pop in a loop. Setup hangs a shared
 * rotation modifier on the liquid, collects the bubble objects by name and then binds the tuning
 * values. Bubble records read the tuned ranges through their owner when they restart, so a changed
 * range reaches a bubble with its next cycle.
 */
#include "Engine/Graphics/EffectObjects/CauldronLiquid.h"

#include <cmath>
#include <cstdlib>

#include "EffectObjectsCommon.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RotationModifier.h"
#include "Engine/Tuning/TuningControl.h"

bool IsBubbleName(const std::string &name) {
  static const std::string prefix = "Bubble_";
  // The size test turns down the bare prefix: Bubble_12 passes, Bubble_ and Bubble_1a do not.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

void BubbleRecord::Restart() {
  scale = 0.0f;
  delay = EffectObjects::RandomIn(owner->m_IntervalMin, owner->m_IntervalMax);
  growSpeed = EffectObjects::RandomIn(owner->m_GrowSpeedMin, owner->m_GrowSpeedMax);
  finalScale = EffectObjects::RandomIn(owner->m_FinalScaleMin, owner->m_FinalScaleMax);
}

// The delay runs through zero into negative time, so one field serves as both the wait and the age
// of the growing bubble.
void BubbleRecord::Step(float dt) {
  delay -= dt;
  if (delay > 0.0f) {
    scale = 0.0f;
  } else {
    // With delay -0.5, growSpeed 2 and finalScale 4, done is 0.25 and the scale becomes 1; at
    // delay -2 done reaches 1 and the bubble restarts.
    const float done = -delay * growSpeed / finalScale;
    // A final scale of 0 gives no fraction worth growing: the bubble pops at once (NaN or infinity included).
    if (!(done < 1.0f))
      Restart();
    else
      scale = done * finalScale;
  }
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, scale, scale, scale);
  // Scaling comes first in the row-vector product, so the bubble grows about its own origin before
  // baseMatrix places it. Starting from the saved matrix keeps the scales of successive steps from
  // multiplying.
  object->m_LocalMatrix = scaling * baseMatrix;
  if (object->m_Static) object->MakeDynamic();
}

void CauldronBubbles::Collect(ISceneObjects &scene) {
  scene.ForEachObject([this](const std::string &name, Object *object) {
    if (!object || object->GetType() != Object::TypeGeomObject || !IsBubbleName(name)) return;
    BubbleRecord record;
    record.object = object;
    // A raw pointer: the collector must stay at this address for as long as its records are
    // stepped.
    record.owner = this;
    record.baseMatrix = object->m_LocalMatrix;
    record.Restart();
    // A second random factor from 0 to 1 shortens the first wait, which spreads out bubbles
    // collected together.
    record.delay = record.delay * static_cast<float>(std::rand()) / 32767.0f;
    m_Bubbles.push_back(record);
  });
}

void CauldronBubbles::SetupTuning(const std::string &prefix, TuningControl &tuning) {
  auto pair = [&](const char *minKey, const char *maxKey, float *minField, float *maxField) {
    EffectObjects::SetDefaultFloat(tuning, prefix + minKey, *minField);
    EffectObjects::SetDefaultFloat(tuning, prefix + maxKey, *maxField);
    tuning.Bind(prefix + minKey, prefix + maxKey, [minField, maxField](float a, float b) {
      *minField = a;
      *maxField = b;
    });
  };
  pair(".IntervalMin", ".IntervalMax", &m_IntervalMin, &m_IntervalMax);
  pair(".GrowSpeedMin", ".GrowSpeedMax", &m_GrowSpeedMin, &m_GrowSpeedMax);
  pair(".FinalScaleMin", ".FinalScaleMax", &m_FinalScaleMin, &m_FinalScaleMax);
}

void CauldronBubbles::Step(float dt) {
  for (BubbleRecord &bubble : m_Bubbles)
    if (bubble.object) bubble.Step(dt);
}

CauldronLiquid::CauldronLiquid() : m_Rotation(std::make_shared<CRotationModifier>()) {
  m_Rotation->m_Timer.SetTime(static_cast<float>(std::rand()) * 10000.0f / 32767.0f);
  m_Rotation->m_Angle = 0.0;
  m_Rotation->m_Axis = CRotationModifier::AxisZ;
  // About the liquid's own axis, wherever the cauldron stands.
  m_Rotation->m_Mode = CRotationModifier::ModeObject;
  m_Rotation->m_Off = false;
}

void CauldronLiquid::Setup(ISceneObjects &scene, TuningControl &tuning) {
  m_Rotation->m_Axis = CRotationModifier::AxisZ;
  m_Liquid = scene.FindObject("Dummy_cauldron01", Object::TypeGeomObject);
  if (m_Liquid) m_Liquid->AddModifier(m_Rotation);
  m_Bubbles.Collect(scene);
  SetupTuning(tuning);
}

void CauldronLiquid::SetupTuning(TuningControl &tuning) {
  tuning.Bind("CauldronLiquid.RotationSpeed", [this](float degrees) {
    m_Speed = degrees * 0.017453292f;
    m_Rotation->m_Timer.SetSpeed(m_Speed);
    m_Rotation->m_Off = std::fabs(m_Speed) < 1.1920929e-07f;
  });
  m_Bubbles.SetupTuning("CauldronLiquid.Bubbles", tuning);
}
