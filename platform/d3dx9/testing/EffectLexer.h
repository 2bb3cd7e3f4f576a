// Tokens of preprocessed effect text. Object-like macros are expanded as the #define and #undef
// lines come; every token keeps its place in the text, so that ranges of it can be blanked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "d3dx9shader.h"

namespace fernmoor::effect {

struct Token {
  enum Kind { kEnd, kIdent, kNumber, kString, kPunct };
  Kind kind = kEnd;
  std::string text;  // a string's text without its quotes
  size_t begin = 0;  // offset in the text (an expanded token: the macro use's)
  size_t end = 0;
  int line = 1;  // line and column in the text
  int column = 1;
};

// All tokens of the text, ending with a kEnd token. Directive lines give no tokens.
std::vector<Token> Tokenize(const std::string &text, const D3DXMACRO *defines);

// Numbers as C reads them: 12, 0x1F, 017, 1.5, .5f, 2e3, 1h.
bool ParseNumber(const std::string &text, double *value, bool *isInteger);

}  // namespace fernmoor::effect
