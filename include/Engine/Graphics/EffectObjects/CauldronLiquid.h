// The cauldron: its liquid turns slowly about its own vertical axis, and bubbles on it swell and pop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <d3dx9math.h>

class CRotationModifier;
class ISceneObjects;
class Object;
class TuningControl;
class CauldronBubbles;

struct BubbleRecord {
  Object *object = nullptr;
  CauldronBubbles *owner = nullptr;
  D3DXMATRIX baseMatrix;
  // Seconds left before growing; negative while it grows.
  float delay = 0.0f;
  float growSpeed = 0.0f;
  float finalScale = 0.0f;
  float scale = 0.0f;

  // Scale 0 and a new delay, grow speed and final scale.
  void Restart();
  // One frame: wait, grow, or pop; writes the object's local matrix.
  void Step(float dt);
};

class CauldronBubbles {
public:
  // Every geometric object whose whole name is "Bubble_" and digits, in name order, starting out of step.
  void Collect(ISceneObjects &scene);
  void SetupTuning(const std::string &prefix, TuningControl &tuning);
  void Step(float dt);

  float m_IntervalMin = 1.0f, m_IntervalMax = 1.0f;
  float m_GrowSpeedMin = 2.0f, m_GrowSpeedMax = 3.0f;
  float m_FinalScaleMin = 1.0f, m_FinalScaleMax = 1.2f;
  std::vector<BubbleRecord> m_Bubbles;
};

class CauldronLiquid {
public:
  CauldronLiquid();

  void Setup(ISceneObjects &scene, TuningControl &tuning);
  void SetupTuning(TuningControl &tuning);

  Object *m_Liquid = nullptr;
  // Held by the liquid's modifier list too once set up.
  std::shared_ptr<CRotationModifier> m_Rotation;
  float m_Speed = 0.0f;
  CauldronBubbles m_Bubbles;
};

// True for "Bubble_" followed by one or more digits and nothing else.
bool IsBubbleName(const std::string &name);
