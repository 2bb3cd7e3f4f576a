// An ordered list of passes with the table of named variables they read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Graphics/EffectVariable.h"
#include "Engine/Graphics/Pass.h"

class TuningControl;

struct VariableBinding {
  std::shared_ptr<EffectVariable> variable;
  std::string paramX, paramY, paramZ, paramW;
  const std::string &Param(int i) const {
    return i == 0 ? paramX : i == 1 ? paramY : i == 2 ? paramZ : paramW;
  }
};

class Technique {
public:
  Technique();
  Technique(const Technique &other);
  Technique &operator=(const Technique &other);
  ~Technique();

  void Reset();
  void SetEffectName(const std::string &name);
  const std::string &GetName() const { return name; }
  void SetName(const std::string &text) { name = text; }

  void RegisterVariable(const std::string &variableName, int passIndex, const std::string &paramX = {},
                        const std::string &paramY = {}, const std::string &paramZ = {},
                        const std::string &paramW = {});
  std::shared_ptr<EffectVariable> GetVariable(const std::string &variableName);
  bool IsVariableUsed(const std::string &variableName) const;
  void SetFloat4(const std::string &variableName, const D3DXVECTOR4 &value);
  void SetVariableComponent(const std::string &variableName, int index, float value);

  // The handler of each tuned component asks currentTechnique for the technique to change; the material
  // code passes one that compiles its technique on demand. No technique: nothing happens.
  void BindTuning(std::function<Technique *()> currentTechnique, TuningControl &tuning,
                  const std::string &prefix) const;
  void ApplyTuning(TuningControl &tuning, const std::string &prefix);
  void ApplyPass(int index);

  std::uint64_t GetId() const { return id; }
  std::size_t GetPassCount() const { return passes.size(); }

  std::uint64_t id = 0;
  std::vector<Pass> passes;
  VariableTable variables;
  std::unordered_map<std::string, std::set<int>> usage;
  std::string name;
  std::string effectName;
  std::function<void(Technique &)> beforePass;

private:
  void TakeNewId();
};
