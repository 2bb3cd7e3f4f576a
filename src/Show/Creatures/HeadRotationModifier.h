#pragma once
// Head-rotation modifiers: a creature's head bone turns, a share of the remaining way each frame, towards
// what it looks at: a random point ahead, one of three groups of target objects, or the camera.

#include <cstdint>
#include <memory>
#include <string>

#include <d3dx9math.h>

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Scene/RandomSelector.h"
#include "Engine/Utils/LocalTimer.h"

class Object;
class TuningControl;

// The camera the creatures may look at: the one the scene logic last made current (null before the first
// and once the scene goes).
void SetCreatureCamera(Object *camera);
Object *GetCreatureCamera();

// Reseeds the generator of the random look's pitch (seeded from the system's random source at start-up).
void SeedHeadLookRandom(std::uint32_t seed);

class HeadRotationModifier : public ObjectModifier, public std::enable_shared_from_this<HeadRotationModifier> {
public:
  // The view-direction object gives the axes and the eye position; without one the modified object does.
  explicit HeadRotationModifier(Object *viewDirection);
  HeadRotationModifier(const HeadRotationModifier &) = delete;
  HeadRotationModifier &operator=(const HeadRotationModifier &) = delete;

  void Apply(Object &object) override;
  // Picks the next thing to look at and starts the look time.
  virtual void ChooseTarget(Object &view);
  // The world point looked at now.
  virtual D3DXVECTOR3 GetTargetPoint(Object &view);
  ~HeadRotationModifier() override = default;
  // Each class binds its base's keys first. The modifier must be owned by a shared pointer for its
  // bindings to store.
  virtual void BindTuning(TuningControl &tuning, const std::string &prefix);

  struct Axes {
    D3DXVECTOR3 forward, up, side;
  };
  // Forward is the view object's x axis; up and side its z and y axes (with a view object) or y and z.
  Axes GetAxes(Object &view) const;
  // The turn towards the target, and whether the target lies beyond an angle limit.
  D3DXQUATERNION ComputeRotation(Object &view, bool *outOfLimits);
  // Whether a position lies within the distance range and within the angle of the view's forward direction.
  static bool PassesTargetTest(const D3DXVECTOR3 &position, const D3DXVECTOR3 &head, const D3DXVECTOR3 &forward,
                               float angleLimit, float minDistance, float maxDistance);
  // Sets the look timer to a time between the look-time bounds.
  void StartLook();

  Object *viewObject;
  D3DXVECTOR3 lookPoint{0, 0, 0};
  D3DXQUATERNION rotation{0, 0, 0, 1};
  float minLookTime = 3.0f, maxLookTime = 5.0f;
  float nextTargetIntervalMin = 1.0f, nextTargetIntervalMax = 3.0f;
  float restInterval = 0.0f;
  bool looking = false;
  CLocalTimer lookTimer;
  float rotationSpeedFactor = 0.02f;
  float vertAngleLimit = 60.0f, horizAngleLimit = 80.0f;
  bool hasViewObject;
  bool drawDebugInfo = false;
};

class TargetedHeadRotationModifier : public HeadRotationModifier {
public:
  using HeadRotationModifier::HeadRotationModifier;

  void ChooseTarget(Object &view) override;
  D3DXVECTOR3 GetTargetPoint(Object &view) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;

  // An acceptable item of the group within ten picks, or null.
  Object *SearchGroup(int group, Object &view);
  // Group 0, then at random the low-priority group 2, then group 1; false when none gave a target and the
  // random look was taken instead (with its own look time).
  bool ChooseGroupTarget(Object &view);

  CRandomSelector<Object *> targetGroups[3];
  Object *target = nullptr;
  float targetAngleLimit = 60.0f, targetMinDistance = 2.0f, targetMaxDistance = 20.0f;
  float lowPriorityThreshold = 0.7f;
};

class CameraAwareTargetedHeadRotationModifier : public TargetedHeadRotationModifier {
public:
  using TargetedHeadRotationModifier::TargetedHeadRotationModifier;

  void ChooseTarget(Object &view) override;
  D3DXVECTOR3 GetTargetPoint(Object &view) override;
  void BindTuning(TuningControl &tuning, const std::string &prefix) override;

  bool trackingCamera = false;
  float cameraMinDistance = 1.0f, cameraMaxDistance = 20.0f, cameraTrackingProbability = 0.2f;
};

// The item the selector picks next among the least used, or null when the pick is no item.
Object *PickNext(CRandomSelector<Object *> &selector);
