/*
 * Supplies the name reported by modifiers that define none themselves.
 */
#include "Engine/Scene/ObjectModifier.h"

std::string ObjectModifier::GetName() const { return "Undefined"; }
