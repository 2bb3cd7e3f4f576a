// The set-up steps' scene query: the geometry objects whose whole names match a pattern, in name order.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/StringsFile.h"
#include "Engine/Utils/Log.h"

template <typename Visit>
void ForEachGeomObject(Scene &scene, const std::regex &pattern, Visit visit) {
  for (auto &[name, object] : scene.m_Objects)
    if (object != nullptr && object->GetType() == Object::TypeGeomObject && std::regex_match(name, pattern))
      visit(static_cast<GeomObject *>(object));
}

// Every geometry object of the scene.
template <typename Visit>
void ForEachGeomObject(Scene &scene, Visit visit) {
  for (auto &[name, object] : scene.m_Objects)
    if (object != nullptr && object->GetType() == Object::TypeGeomObject) visit(static_cast<GeomObject *>(object));
}

// Every geometry object whose whole name one of the table's lines matches, once per line; a line that is no
// regular expression is logged and skipped.
template <typename Visit>
void ForEachListedGeomObject(Scene &scene, const char *table, Visit visit) {
  std::vector<std::string> lines;
  LoadStringsFile(table, lines);
  for (const std::string &line : lines) {
    if (line.empty()) continue;
    std::regex pattern;
    try {
      pattern = std::regex(line, std::regex::ECMAScript);
    } catch (const std::regex_error &) {
      CLog::Print("FAILED to read the pattern \"%s\" of %s\n", line.c_str(), table);
      continue;
    }
    ForEachGeomObject(scene, pattern, visit);
  }
}
