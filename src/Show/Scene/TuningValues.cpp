/*
 * Reads parameters by name and seeds defaults, testing existence before FindOrCreate can add one.
 */
#include "Show/Scene/TuningValues.h"

float ReadTuning(TuningControl &tuning, const std::string &name) { return tuning.Use(name).value; }

void SetTuningDefault(TuningControl &tuning, const std::string &name, float value) {
  if (!tuning.Exists(name)) tuning.FindOrCreate(name).Value(0).Set(value);
}
