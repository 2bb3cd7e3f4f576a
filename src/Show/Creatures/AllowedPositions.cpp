// "AllowedPositions.txt": under each camera's name in brackets, the seat markers a unit may take while that
// camera is active.
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/StringsFile.h"
#include "Show/Creatures/UnitManager.h"

namespace GlenUnits {

void UnitManager::LoadAllowedPositions(Scene &scene) {
  std::vector<std::string> lines;
  LoadStringsFile("AllowedPositions.txt", lines);
  std::string section;
  for (const std::string &raw : lines) {
    const std::string line = TrimWhitespace(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    if (Object *marker = scene.FindObject(line, Object::TypeGeomObject)) allowedPositions[section].insert(marker);
  }
}

bool UnitManager::IsPositionAllowed(Object *camera, Object *marker) const {
  if (!camera || !marker) return false;
  const auto found = allowedPositions.find(camera->m_Name);
  if (found == allowedPositions.end()) return true;
  return found->second.count(marker) != 0;
}

}  // namespace GlenUnits
