// An effect: its techniques in order of preference, its name and the texture maps it needs.
#pragma once

#include <string>
#include <vector>

#include "Engine/Graphics/LuaMetaText.h"
#include "Engine/Graphics/Technique.h"

struct EffectCondition {
  std::string texture;
  std::string type;
};

class Effect {
public:
  Effect() = default;

  // Takes the text; true when it holds script blocks (a meta effect), whose name and one-line
  // conditions are then read straight from the text.
  bool SetMetaText(const char *text, std::uint32_t length);
  void ReadMetaBlock(const std::string &blockName);
  // Builds name, conditions and techniques from the expanded text.
  void Compile();
  static void MakeMetaEffectWithoutStaticVariables(Effect *effect);

  void AddCondition(const std::string &texture, const std::string &type);
  const std::string &GetName() const { return name; }

  // The first technique whose passes the device validates; a shared empty technique when none does.
  Technique &FindValidTechnique();
  // Logs every variable of the first technique with its value.
  void LogVariables() const;

  std::vector<Technique> techniques;
  std::string name;
  std::vector<EffectCondition> conditions;
  CLuaMetaText metaText;
  bool isMeta = false;
  bool compiled = false;
  std::string fileName;
};
