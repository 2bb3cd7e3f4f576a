/*
 * Holds one technique of an effect: its passes, its named variables and the tuning parameters that
 * drive their components. Copying gives the new technique its own variable objects and then points
 * its passes at them, so two techniques do not share values. Variables registered for a pass are
 * marked in usage, and tuning writes reach just those. A new id is taken on construction, copy and
 * reset, so a changed id tells a holder that the contents were replaced.
 */
#include "Engine/Graphics/Technique.h"

#include <atomic>

#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"

namespace {
std::uint64_t NextTechniqueId() {
  static std::uint64_t counter = 0;
  return ++counter;
}
}  // namespace

Technique::Technique() { TakeNewId(); }

Technique::Technique(const Technique &other) : Technique() { *this = other; }

Technique &Technique::operator=(const Technique &other) {
  if (this == &other) return *this;
  passes = other.passes;
  name = other.name;
  effectName = other.effectName;
  beforePass = other.beforePass;
  usage = other.usage;
  variables.clear();
  for (const auto &[key, binding] : other.variables) {
    VariableBinding copy = binding;
    // A fresh EffectVariable takes over the value, because copying the shared pointer would let a
    // set on one technique show up in the other.
    if (binding.variable) {
      copy.variable = std::make_shared<EffectVariable>();
      copy.variable->CopyValue(*binding.variable);
    }
    variables.emplace(key, std::move(copy));
  }
  // The copied passes still refer to the source's variables, so this has to follow the loop that
  // fills the map.
  for (Pass &pass : passes) pass.RebindVariables(variables);
  TakeNewId();
  return *this;
}

Technique::~Technique() = default;

void Technique::TakeNewId() { id = NextTechniqueId(); }

// The effect name and the beforePass callback survive a reset.
void Technique::Reset() {
  name.clear();
  passes.clear();
  variables.clear();
  usage.clear();
  TakeNewId();
}

void Technique::SetEffectName(const std::string &text) {
  effectName = text;
  for (auto &[key, binding] : variables)
    if (binding.variable) binding.variable->effectName = text;
}

// The first registration fixes the four parameter names; a later one for the same variable just
// adds its pass index to usage.
void Technique::RegisterVariable(const std::string &variableName, int passIndex, const std::string &paramX,
                                 const std::string &paramY, const std::string &paramZ,
                                 const std::string &paramW) {
  auto found = variables.find(variableName);
  if (found == variables.end() || !found->second.variable) {
    VariableBinding binding{std::make_shared<EffectVariable>(variableName, effectName), paramX, paramY, paramZ,
                            paramW};
    variables[variableName] = std::move(binding);
  }
  usage[variableName].insert(passIndex);
}

// Creates the variable on demand but leaves usage alone, so IsVariableUsed stays false for a name
// that was never registered.
std::shared_ptr<EffectVariable> Technique::GetVariable(const std::string &variableName) {
  VariableBinding &binding = variables[variableName];
  if (!binding.variable) binding.variable = std::make_shared<EffectVariable>(variableName, effectName);
  return binding.variable;
}

bool Technique::IsVariableUsed(const std::string &variableName) const {
  return usage.find(variableName) != usage.end();
}

void Technique::SetFloat4(const std::string &variableName, const D3DXVECTOR4 &value) {
  auto found = variables.find(variableName);
  if (found == variables.end() || !found->second.variable) {
    CLog::Print("Error: Can't find variable \"%s\" in effect \"%s\"\n", variableName.c_str(), effectName.c_str());
    return;
  }
  found->second.variable->SetFloat4(value);
}

// Reads the whole vector, replaces one component and sets it back: index 2 changes z and keeps x,
// y and w.
void Technique::SetVariableComponent(const std::string &variableName, int index, float value) {
  if (!IsVariableUsed(variableName) || index < 0 || index > 3) return;
  std::shared_ptr<EffectVariable> variable = GetVariable(variableName);
  D3DXVECTOR4 v = variable->float4;
  (&v.x)[index] = value;
  variable->SetFloat4(v);
}

void Technique::BindTuning(std::function<Technique *()> currentTechnique, TuningControl &tuning,
                           const std::string &prefix) const {
  for (const auto &[key, binding] : variables)
    for (int i = 0; i < 4; ++i) {
      const std::string &param = binding.Param(i);
      if (param.empty()) continue;
      std::string variableName = key;
      // The callback captures the name by value and asks for the technique on each change, so it
      // holds no pointer to this object.
      tuning.Bind(prefix + param, [currentTechnique, variableName, i](float value) {
        Technique *technique = currentTechnique ? currentTechnique() : nullptr;
        if (technique) technique->SetVariableComponent(variableName, i, value);
      });
    }
}

void Technique::ApplyTuning(TuningControl &tuning, const std::string &prefix) {
  for (const auto &[key, binding] : variables)
    for (int i = 0; i < 4; ++i) {
      const std::string &param = binding.Param(i);
      if (param.empty()) continue;
      std::string full = prefix + param;
      tuning.FindOrCreate(full);
      // The key is already in the map, so the lookup inside this call inserts nothing while the
      // loop iterates.
      SetVariableComponent(key, i, *tuning.GetValuePtr(full, 0.0f));
    }
}

void Technique::ApplyPass(int index) {
  // Runs even when the index is out of range, and before the check, so the callback may change the
  // passes.
  if (beforePass) beforePass(*this);
  if (index >= 0 && std::size_t(index) < passes.size()) passes[std::size_t(index)].Apply();
}
