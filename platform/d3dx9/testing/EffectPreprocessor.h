// First pass over effect text: conditional blocks and #include are resolved here, line for line, so
// that the effect reader and the HLSL compiler see the same lines. #define and #undef lines stay in
// the text (both readers follow them in order); every output line remembers where it came from.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ShaderPreprocessor.h"
#include "d3dx9shader.h"

namespace fernmoor::effect {

struct LineOrigin {
  int file = 0;  // index into the diagnostics' file names
  int line = 1;
};

struct PreprocessedText {
  std::string text;
  std::vector<LineOrigin> lines;  // one per line of text
  LineOrigin Origin(int outputLine) const;  // 1-based; past the end: the last line
};

class CEffectPreprocessor {
 public:
  CEffectPreprocessor(shader::CShaderDiagnostics &diagnostics, const D3DXMACRO *defines, ID3DXInclude *include);

  // False when an error was reported.
  bool Run(const char *text, size_t length, PreprocessedText *out);

 private:
  struct Conditional {
    bool active;
    bool taken;
    bool parentActive;
    bool sawElse;
  };
  void Process(int file, const std::string &text, const void *data, PreprocessedText *out, int depth);
  // Handles one directive; true when its lines are kept in the output (#define, #undef, #pragma).
  bool Directive(int file, int line, int column, const std::string &directive, std::vector<Conditional> &conds,
                 const void *data, PreprocessedText *out, int depth);
  bool Evaluate(int file, int line, int column, const std::string &expression, long &value);
  void Expand(const shader::SourceToken &token, std::vector<shader::SourceToken> &out, std::set<std::string> &active);
  void Emit(int file, int line, const std::string &text, PreprocessedText *out);

  shader::CShaderDiagnostics &m_diag;
  ID3DXInclude *m_include;
  // Object-like macros and their bodies; function-like macros count as defined with an empty body.
  std::map<std::string, std::string> m_macros;
  int m_includeCount = 0;
  size_t m_outputBytes = 0;
};

}  // namespace fernmoor::effect
