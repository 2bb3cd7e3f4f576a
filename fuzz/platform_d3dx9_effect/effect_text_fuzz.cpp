// Arbitrary bytes as effect text through the preprocessor and the effect reader: neither may crash
// or leak, and what the reader accepts must hold together (indices in range, the compiler's text
// as long as the preprocessed text, so that lines keep their numbers).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "EffectParser.h"
#include "EffectPreprocessor.h"
#include "Support/SameInclude.h"

namespace {

// Unlike assert, this still aborts when NDEBUG is defined.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Serves both a parameter's sampler states and a pass's states. Parameter and shader values are
// indices into the description's own lists, so each must fall inside its list.
void CheckStates(const std::vector<fernmoor::effect::StateAssignment> &states,
                 const fernmoor::effect::EffectDescription &d) {
  using fernmoor::effect::StateValue;
  for (const auto &s : states) {
    Check(s.state != nullptr);
    if (s.value.kind == StateValue::kParameter)
      Check(s.value.parameter >= 0 && static_cast<size_t>(s.value.parameter) < d.parameters.size());
    if (s.value.kind == StateValue::kShader)
      Check(s.value.shader >= 0 && static_cast<size_t>(s.value.shader) < d.shaders.size());
    // The limit is exclusive: with an indexLimit of 8, index 7 passes and 8 aborts. States that
    // are not indexed have their index ignored.
    if (s.state->indexed) Check(s.index < s.state->indexLimit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  CSameInclude include(text, static_cast<UINT>(size));
  // The pair of null pointers ends the list. The preprocessor and the parser get the same defines.
  const D3DXMACRO defines[] = {{"FUZZ", "1"}, {"USE_REFRACTION_TEXTURE", ""}, {nullptr, nullptr}};
  fernmoor::shader::CShaderDiagnostics diagnostics;
  fernmoor::effect::CEffectPreprocessor preprocessor(diagnostics, defines, &include);
  fernmoor::effect::PreprocessedText preprocessed;
  if (!preprocessor.Run(text, size, &preprocessed)) {
    Check(!diagnostics.Text().empty());
    return 0;
  }
  // One entry is expected for each line feed, so a text of "a\nb\n" needs two.
  Check(preprocessed.lines.size() == static_cast<size_t>(std::count(preprocessed.text.begin(), preprocessed.text.end(), '\n')));
  bool reported = false;
  // The callback runs during Parse and records that an error was reported; lines and columns count
  // from 1.
  fernmoor::effect::CEffectParser parser(preprocessed.text, defines,
                                         [&](const fernmoor::effect::SourcePlace &place, int, const std::string &) {
                                           Check(place.line >= 1 && place.column >= 1);
                                           reported = true;
                                         });
  fernmoor::effect::EffectDescription description;
  const bool ok = parser.Parse(&description);
  // Exactly one of the two must hold: a failure without a report aborts, and so does a success
  // with one.
  Check(ok != reported);
  if (!ok) return 0;
  Check(description.hlsl.size() == preprocessed.text.size());
  for (const auto &p : description.parameters) {
    CheckStates(p.samplerStates, description);
    // An elements count of 0 marks a non-array and still counts as one: a 4x4 matrix needs 16
    // values, an array of two needs 32. Object parameters are exempt.
    if (p.parameterClass != D3DXPC_OBJECT)
      Check(p.values.size() == static_cast<size_t>(p.rows) * p.columns * std::max<UINT>(p.elements, 1));
    // A negative index is allowed here and skips the check, whereas a shader value in CheckStates
    // must have a valid one.
    if (p.shader >= 0) Check(static_cast<size_t>(p.shader) < description.shaders.size());
  }
  for (const auto &t : description.techniques)
    for (const auto &pass : t.passes) CheckStates(pass.states, description);
  return 0;
}
