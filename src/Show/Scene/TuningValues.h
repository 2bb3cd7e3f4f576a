// Small reads and writes of the tuning tree that the show's set-up steps share.
#pragma once

#include <string>

#include "Engine/Tuning/TuningControl.h"

// The parameter's value; the parameter is created (0) and marked in use when the tree lacks it.
float ReadTuning(TuningControl &tuning, const std::string &name);
// Writes the value only when the tree does not define the parameter, so the tuning file wins.
void SetTuningDefault(TuningControl &tuning, const std::string &name, float value);
