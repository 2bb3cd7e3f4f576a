// Joins two zero-terminated texts into a new string.
#pragma once

#include <string>

// The two texts one after the other, room for both reserved first; a null text counts as empty.
std::string Concat(const char *first, const char *second);
