// Helpers shared by the fixed-function program writers.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace fernmoor::d3d9 {

// Which arguments a texture-stage operation reads: bit 0 arg0, bit 1 arg1, bit 2 arg2.
unsigned StageOpArgs(uint8_t op);

// Appends printf-formatted text.
void Append(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
// printf-formatted text (rather than chains of +, which GCC 12 warns about falsely in release builds).
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fernmoor::d3d9
