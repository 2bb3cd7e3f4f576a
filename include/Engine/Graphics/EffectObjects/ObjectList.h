// A set of scene objects chosen by name: the patterns of a text file select geometric objects, and the owner's
// filter decides which of them join.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Engine/Graphics/EffectObjects/NamePattern.h"

class ISceneObjects;
class Object;

class CObjectList {
public:
  using Filter = std::function<bool(Object *)>;

  explicit CObjectList(ISceneObjects *scene);
  virtual ~CObjectList() = default;

  // Appends the file's lines as patterns; rebuilds when a filter is set. A line that is not a valid pattern is
  // logged with the file and line and left out.
  virtual void LoadPatterns(const std::string &fileName);
  void SetFilter(Filter filter);
  // Adds every geometric object whose whole name matches a pattern and that the filter accepts; never removes.
  void Rebuild();

  ISceneObjects *m_Scene;
  Filter m_Filter;
  std::vector<std::string> m_Patterns;
  std::unordered_set<Object *> m_Members;

private:
  std::vector<CNamePattern> m_Compiled;
};
