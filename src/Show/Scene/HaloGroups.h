// Halos that fade out as they turn away from the up axis their parent gives them (traffic lights, a
// locomotive's lamps): named groups, each with its start and end angle, tunable in degrees.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class GeomObject;
class Scene;
class TuningControl;

class HaloGroups {
public:
  struct Group {
    // Each halo with its parent as a geometry object (null: no parent, or not a geometry object).
    std::vector<std::pair<GeomObject *, GeomObject *>> members;
    float startAngle = 0.0f;
    float endAngle = 1.5707964f;
  };

  // Appends every geometry object of the scene whose whole name matches the pattern, in name order; the group
  // is made on first use.
  void AddObjects(const std::string &groupName, Scene &scene, const std::string &pattern);
  // Binds prefix.<group>.StartDisappearAngle and EndDisappearAngle (degrees) of the groups made so far.
  void BindAngles(TuningControl &tuning, const std::string &prefix);
  // Sets each member's ambient colour to a grey that falls from 255 at the start angle to 0 at the end angle.
  void UpdateFade();

  // The grey level for an angle between the two angles (radians).
  static unsigned Level(float angle, float startAngle, float endAngle);

  std::map<std::string, Group> m_Groups;
};
