// Reads preprocessed effect text into an EffectDescription.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EffectDescription.h"
#include "EffectLexer.h"

namespace fernmoor::effect {

class CEffectParser {
 public:
  // error(place, code, text) reports a problem at a place of the text.
  using ErrorSink = std::function<void(const SourcePlace &, int, const std::string &)>;

  CEffectParser(const std::string &text, const D3DXMACRO *defines, ErrorSink error);
  // False when an error was reported.
  bool Parse(EffectDescription *out);

 private:
  struct TypeInfo {
    enum Kind { kUnknown, kNumeric, kTexture, kSampler, kString, kShader } kind = kUnknown;
    D3DXPARAMETER_TYPE type = D3DXPT_VOID;
    UINT rows = 1, columns = 1;
    bool matrix = false, vector = false;
  };

  const Token &Peek(size_t ahead = 0) const;
  const Token &Next();
  bool IsIdent(const char *word, size_t ahead = 0) const;  // without letter case
  bool IsPunct(const char *text, size_t ahead = 0) const;
  bool Expect(const char *punct);
  void Error(const Token &at, int code, const std::string &text);
  void Blank(size_t begin, size_t end);
  // Skips a balanced (), [], {} or <> group starting at the current token; returns the end offset.
  size_t SkipGroup();

  void Technique();
  void Pass(PassDef *pass);
  void Declaration();
  void Function(const TypeInfo &type, size_t typeBegin, const Token &name);
  bool Type(TypeInfo *type);
  bool Annotations(std::vector<ParameterDef> *out);
  bool NumericInitializer(ParameterDef *parameter, size_t stopDepth);
  bool ConstantExpression(double *value);
  bool ConstantTerm(double *value);
  bool ConstantFactor(double *value);
  bool SamplerState(ParameterDef *parameter);
  bool StateList(std::vector<StateAssignment> *out, bool samplerBlock);
  bool Value(const StateInfo &state, StateValue *value);
  bool ShaderValue(bool pixel, StateValue *value);
  int FindParameter(const std::string &name) const;
  void InitParameter(ParameterDef *parameter, const TypeInfo &type, UINT elements);

  const std::string &m_text;
  std::vector<Token> m_tokens;
  size_t m_pos = 0;
  ErrorSink m_error;
  bool m_failed = false;
  EffectDescription *m_out = nullptr;
};

}  // namespace fernmoor::effect
