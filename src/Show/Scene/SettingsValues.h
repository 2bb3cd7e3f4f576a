// Reads of the application's settings that create nothing.
#pragma once

#include "Engine/Utils/SettingsTree.h"

// A setting of any value kind.
inline bool HasSetting(const SettingsTree &settings, const char *name) {
  return settings.FindNode(name, SettingsNode::KIND_INT) || settings.FindNode(name, SettingsNode::KIND_FLOAT) ||
         settings.FindNode(name, SettingsNode::KIND_TEXT);
}

// The integer of a setting; 0 when it is missing or not an integer.
inline int IntSetting(SettingsTree &settings, const char *name) {
  return settings.FindNode(name, SettingsNode::KIND_INT) ? settings.GetNode(name).GetInt() : 0;
}
