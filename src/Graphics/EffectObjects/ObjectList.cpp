/*
 * Collects the scene's GeomObjects whose names match a loaded pattern and which the filter
 * accepts.
 */
#include "Engine/Graphics/EffectObjects/ObjectList.h"

#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Scene/Object.h"
#include "Engine/Storage/StringsFile.h"
#include "Engine/Utils/Log.h"

CObjectList::CObjectList(ISceneObjects *scene) : m_Scene(scene) {}

void CObjectList::LoadPatterns(const std::string &fileName) {
  std::vector<std::string> lines;
  LoadStringsFile(fileName, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    CNamePattern pattern;
    std::string error;
    if (!pattern.Compile(lines[i], &error)) {
      CLog::Print("Error: \"%s\" line %u is not a valid name pattern (%s)\n", fileName.c_str(), unsigned(i + 1),
                  error.c_str());
      continue;
    }
    // Both vectors grow together, so an index means the same pattern in each; rejected lines go
    // into neither.
    m_Patterns.push_back(lines[i]);
    m_Compiled.push_back(std::move(pattern));
  }
  if (m_Filter) Rebuild();
}

void CObjectList::SetFilter(Filter filter) {
  m_Filter = std::move(filter);
  Rebuild();
}

// Only adds members, so a new filter doesn't remove objects accepted earlier. Without a filter
// nothing is added. Testing membership first spares the filter a repeat call on an object already
// taken.
void CObjectList::Rebuild() {
  if (!m_Scene) return;
  for (const CNamePattern &pattern : m_Compiled) {
    m_Scene->ForEachObject([&](const std::string &name, Object *object) {
      if (!object || object->GetType() != Object::TypeGeomObject || !pattern.FullMatch(name)) return;
      if (m_Members.count(object)) return;
      if (m_Filter && m_Filter(object)) m_Members.insert(object);
    });
  }
}
