#include "Engine/Tuning/TuningControl.h"

#include <cmath>
#include <cstdio>

#include "Engine/Utils/Log.h"
#include "TextScan.h"

namespace {
const TuningControl::ParameterDescription kPlainFloat;
}

const TuningControl::ParameterDescription &TuningControl::CValue::Description() const {
  return description != nullptr ? *description : kPlainFloat;
}

void TuningControl::CValue::Set(float x) {
  const ParameterDescription &d = Description();
  value = x;
  if (d.hasMin) {
    value = std::fmax(d.min, value);
  }
  if (d.hasMax) {
    value = std::fmin(d.max, value);
  }
  if (d.type == ValueType::Bool) {
    value = std::fabs(value) > BOOL_EPSILON ? 1.0f : 0.0f;
  }
}

int TuningControl::CValue::CandidateIndex() const {
  const ParameterDescription &d = Description();
  const double tolerance = 0.5 * std::pow(10.0, d.precision);
  for (std::size_t i = 0; i < d.candidates.size(); ++i) {
    if (std::fabs(static_cast<double>(d.candidates[i].value) - value) < tolerance) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TuningControl::CValue::ToText() const {
  if (!editText.empty()) {
    return editText;
  }
  const ParameterDescription &d = Description();
  if (candidateMode) {
    const int index = CandidateIndex();
    return index >= 0 ? d.candidates[static_cast<std::size_t>(index)].name : std::string("--Undefined--");
  }
  switch (d.type) {
  case ValueType::Float: {
    std::string text;
    TuningText::AppendFixed(text, value, 10);
    return text;
  }
  case ValueType::Int: {
    // Truncated like a C cast, without overflowing for values past the int range.
    const double truncated = std::trunc(static_cast<double>(value));
    long long whole = 0;
    if (std::isfinite(truncated)) {
      whole = truncated >= 2147483647.0 ? 2147483647LL : (truncated <= -2147483648.0 ? -2147483648LL : static_cast<long long>(truncated));
    }
    return std::to_string(whole);
  }
  case ValueType::Bool:
    return std::fabs(value) > BOOL_EPSILON ? "true" : "false";
  }
  CLog::Print("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
  return std::string();
}

bool TuningControl::CValue::ApplyText() {
  if (editText.empty()) {
    return false;
  }
  const std::string_view text = editText;
  std::size_t pos = TuningText::SkipBlanks(text, 0);
  double number = 0.0;
  const bool found = TuningText::ScanReal(text, pos, number);
  if (found) {
    Set(TuningText::NarrowToFloat(number));
  }
  const bool whole = found && TuningText::SkipBlanks(text, pos) == text.size();
  editText.clear();
  candidateMode = false;
  return whole;
}
