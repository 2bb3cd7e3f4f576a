#pragma once
// Turns an object at constant speed about one axis: the timer's time in seconds is the angle in radians.

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

class CRotationModifier : public ObjectModifier {
public:
  enum Axis { AxisX = 0, AxisY = 1, AxisZ = 2 };
  enum Mode {
    // world = R × world: about the object's own axes.
    ModeObject = 0,
    // world = world × R: about the world axes through the origin.
    ModeWorld = 1,
    // world = local × R × parent world: about the parent's axes.
    ModeParent = 2,
  };

  void Apply(Object& object) override;

  // Its speed is the angular speed in radians per second.
  CLocalTimer m_Timer;
  // The last angle applied, 0 to 2π.
  double m_Angle = 0.0;
  int m_Axis = AxisZ;
  int m_Mode = ModeObject;
  bool m_Off = false;
};
