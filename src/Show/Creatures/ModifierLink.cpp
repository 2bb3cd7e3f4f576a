/*
 * Forwards modifier calls to a target it does not own, and adds such links to objects.
 */
#include "Show/Creatures/ModifierLink.h"

#include "Engine/Scene/Object.h"

namespace GlenUnits {

void CModifierLink::Apply(Object &object) {
  // The locked pointer keeps the target alive until its Apply returns.
  if (const std::shared_ptr<ObjectModifier> target = m_Target.lock()) target->Apply(object);
}

std::string CModifierLink::GetName() const {
  if (const std::shared_ptr<ObjectModifier> target = m_Target.lock()) return target->GetName();
  return ObjectModifier::GetName();
}

void CModifierLink::Attach(Object &object, const std::weak_ptr<ObjectModifier> &target) {
  object.AddModifier(std::make_shared<CModifierLink>(target));
}

}  // namespace GlenUnits
