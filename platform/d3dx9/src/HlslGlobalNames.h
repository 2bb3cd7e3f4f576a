// Preprocessed HLSL text checked before glslang parses it, for what glslang's HLSL front end crashes on: a
// global constant whose name is already taken by a global of another type or by a type, an entry point with
// an unnamed parameter, a postfix ++ or -- among a call's arguments.
#pragma once

#include <string>
#include <string_view>

namespace fernmoor::hlsl {

// Returns glslang-style log lines ("ERROR: name:line: 'E' : redefinition") for each global variable, struct,
// typedef or constant-buffer name declared again, unless both are variables of the same type, for a
// definition of the entry point with an unnamed parameter and for the first postfix ++ or -- inside a call's
// or a constructor's arguments; empty when there is none. The text is after preprocessing; #line directives name the place.
std::string CheckGlobalNames(std::string_view preprocessed, const char *sourceName, const char *entry);

}  // namespace fernmoor::hlsl
