/*
 * Holds the rules the effect-object set-up applies to names, pattern lines and time steps; the
 * functions share no state.
 */
#include "Show/Scene/SceneObjectsSetup.h"

#include <cmath>

std::string RotationTuningName(const std::string &objectName) {
  // The whole name must match, so only the last number goes: Fan_2_15 gives Fan_2.
  static const std::regex numbered("(.*?)_[0-9]+", std::regex::ECMAScript);
  std::smatch match;
  if (std::regex_match(objectName, match, numbered)) return match[1].str();
  return objectName;
}

int PrewarmSteps(float &remainder) {
  // From a remainder of 0, one second gives 33 steps and leaves about 0.01 for the next call.
  const float t = remainder + 1.0f;
  remainder = std::fmod(t, 0.03f);
  return static_cast<int>((t - remainder) * 33.333336f);
}

std::vector<LeavesGroup> ReadLeavesGroups(Scene &scene, const std::vector<std::string> &lines) {
  std::vector<LeavesGroup> groups;
  LeavesGroup current;
  for (const std::string &line : lines) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (line.size() <= 2) continue;
      if (!current.objects.empty()) groups.push_back(std::move(current));
      current = LeavesGroup{line.substr(1, line.size() - 2), {}};
      continue;
    }
    std::regex pattern;
    try {
      pattern = std::regex(line, std::regex::ECMAScript);
    } catch (const std::regex_error &) {
      continue;
    }
    // An object matched by two patterns of a group is listed twice.
    ForEachNamedGeometry(scene, pattern, [&current](GeomObject *object) { current.objects.push_back(object); });
  }
  // No heading follows the last group, so it is stored here; a group without objects is dropped.
  if (!current.objects.empty()) groups.push_back(std::move(current));
  return groups;
}

GeomObject *FindGeometry(Scene &scene, const std::string &name) {
  return static_cast<GeomObject *>(scene.FindObject(name, Object::TypeGeomObject));
}
