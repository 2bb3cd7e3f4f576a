#pragma once
// A per-frame change of an object's world matrix, applied after the object's own transform is computed and
// before its children take it. Objects own their modifiers (shared, so that a creator may keep a reference).

#include <string>

class Object;

class ObjectModifier {
public:
  virtual void Apply(Object& object) = 0;
  virtual std::string GetName() const;
  virtual ~ObjectModifier() = default;
};
