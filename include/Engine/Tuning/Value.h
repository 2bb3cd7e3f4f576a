// One component of a tuning parameter and the description its leaf shares with its components.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Tuning/TuningControl.h"

// A named value of a parameter, such as D3DFOG_LINEAR = 3.
struct TuningControl::Candidate {
  std::string name;
  float value = 0.0f;

  bool operator==(const Candidate &) const = default;
};

struct TuningControl::ParameterDescription {
  // Precision that means "none was given".
  static constexpr std::int32_t NO_PRECISION = -5;

  std::int32_t stepExponent = 0;             // the panel step is 10 to this power
  std::int32_t precision = NO_PRECISION;     // candidates match within 0.5 * 10^precision
  float max = 0.0f;
  bool hasMax = false;
  float min = 0.0f;
  bool hasMin = false;
  std::vector<Candidate> candidates;
  ValueType type = ValueType::Float;
  bool isVector = false;
  bool hidden = false;                       // written with "#": not in use

  bool operator==(const ParameterDescription &) const = default;
};

class TuningControl::CValue {
public:
  // Bool values above this magnitude count as true.
  static constexpr float BOOL_EPSILON = 1e-10f;

  // A value without a description behaves as a plain float.
  explicit CValue(const ParameterDescription *description = nullptr, float initial = 0.0f)
      : loadedValue(initial), value(initial), description(description) {}

  // Stores x limited to the range (the maximum wins over a larger minimum); Bool becomes 0 or 1.
  void Set(float x);
  // Index of the first named value within the precision of the value; -1 when none matches.
  int CandidateIndex() const;
  // The text the panel shows: the typed text, the candidate's name, or the value by its type.
  std::string ToText() const;
  // Applies a real number at the start of the typed text; false when nothing was typed or the text was
  // not exactly one number. The typed text and candidate mode are cleared either way.
  bool ApplyText();

  const ParameterDescription &Description() const;

  float loadedValue = 0.0f;
  float value = 0.0f;
  bool used = false;
  const ParameterDescription *description = nullptr;
  bool candidateMode = false;
  std::string editText;
};
