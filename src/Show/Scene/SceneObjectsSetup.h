// Records and small rules of the scene's effect-object set-up: rotors, leaf groups, the particle pre-warm,
// and the query by name the set-up steps share.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"

// An object turning about its local z axis at a speed that wanders around its base value.
struct RotationObject {
  GeomObject *object = nullptr;
  // Radians per second.
  float speed = 0.34906587f;
  float speedChangeFrequency = 0.0f;
  float speedMaxDelta = 0.0f;
};

// Foliage objects that share one set of wave and wind parameters.
struct LeavesGroup {
  std::string name;
  std::vector<GeomObject *> objects;
};

// The tuning name of a rotor: its name without a final "_" and digits.
std::string RotationTuningName(const std::string &objectName);

// One second of pre-warm in steps of 0.03 s: the steps to run; the part below one step stays in the remainder.
int PrewarmSteps(float &remainder);

// The set-up's reading of "Leaves.txt": "[name]" lines start groups, other lines are patterns of objects.
std::vector<LeavesGroup> ReadLeavesGroups(Scene &scene, const std::vector<std::string> &lines);

// Every geometry object of the scene whose whole name matches the pattern, in name order.
template <typename Visit>
void ForEachNamedGeometry(Scene &scene, const std::regex &pattern, Visit visit) {
  for (auto &[name, object] : scene.m_Objects)
    if (object != nullptr && object->GetType() == Object::TypeGeomObject && std::regex_match(name, pattern))
      visit(static_cast<GeomObject *>(object));
}

// The geometry object of exactly that name, or null (an object of another kind does not count).
GeomObject *FindGeometry(Scene &scene, const std::string &name);
