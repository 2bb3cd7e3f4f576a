#pragma once
// What a bone's modifier list holds for a creature modifier: a weak reference. The unit owns its modifiers; once
// the unit is gone its links do nothing, whatever the order in which the unit and the scene go.

#include <memory>
#include <string>

#include "Engine/Scene/ObjectModifier.h"

class Object;

namespace GlenUnits {

class CModifierLink : public ObjectModifier {
public:
  explicit CModifierLink(std::weak_ptr<ObjectModifier> target) : m_Target(std::move(target)) {}

  void Apply(Object &object) override;
  std::string GetName() const override;

  bool IsExpired() const { return m_Target.expired(); }

  // Appends a link to `target` to the object's modifier list.
  static void Attach(Object &object, const std::weak_ptr<ObjectModifier> &target);

private:
  std::weak_ptr<ObjectModifier> m_Target;
};

}  // namespace GlenUnits
