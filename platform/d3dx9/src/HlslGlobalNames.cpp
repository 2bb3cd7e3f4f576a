#include "HlslGlobalNames.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace fernmoor::hlsl {
namespace {

struct Token {
  std::string text;
  std::size_t offset = 0;  // in the text, so that "a++" and "a + +b" differ
  unsigned line = 1;
  const std::string *file = nullptr;
  bool identifier = false;
};

bool IdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "#line N" and "#line N "name"" set the place of the next line; other directives are passed over.
void ReadDirective(std::string_view directive, unsigned *line, const std::string **file,
                   std::deque<std::string> *files) {
  std::size_t at = 0;
  while (at < directive.size() && (directive[at] == ' ' || directive[at] == '\t')) ++at;
  if (directive.substr(at, 4) != "line") return;
  at += 4;
  while (at < directive.size() && (directive[at] == ' ' || directive[at] == '\t')) ++at;
  unsigned long number = 0;
  std::size_t digits = 0;
  while (at < directive.size() && std::isdigit(static_cast<unsigned char>(directive[at])) && digits < 9) {
    number = number * 10 + static_cast<unsigned long>(directive[at++] - '0');
    ++digits;
  }
  if (digits == 0) return;
  *line = number > 0 ? static_cast<unsigned>(number - 1) : 0;
  const std::size_t open = directive.find('"', at);
  const std::size_t close = open == std::string_view::npos ? open : directive.find('"', open + 1);
  if (close != std::string_view::npos) {
    files->emplace_back(directive.substr(open + 1, close - open - 1));
    *file = &files->back();
  }
}

std::vector<Token> Tokenize(std::string_view text, const char *sourceName, std::deque<std::string> *files) {
  std::vector<Token> tokens;
  files->emplace_back(sourceName);
  const std::string *file = &files->back();
  unsigned line = 1;
  bool lineStart = true;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && lineStart) {
      std::size_t end = text.find('\n', i);
      if (end == std::string_view::npos) end = n;
      ReadDirective(text.substr(i + 1, end - i - 1), &line, &file, files);
      i = end;
      continue;
    }
    lineStart = false;
    Token token;
    token.offset = i;
    token.line = line;
    token.file = file;
    std::size_t end = i + 1;
    if (IdentifierStart(c)) {
      // "N::T" is one name.
      for (;;) {
        while (end < n && IdentifierPart(text[end])) ++end;
        if (end + 2 < n && text[end] == ':' && text[end + 1] == ':' && IdentifierStart(text[end + 2])) {
          end += 2;
          continue;
        }
        break;
      }
      token.identifier = true;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      while (end < n && (IdentifierPart(text[end]) || text[end] == '.')) ++end;
    } else if (c == '"') {
      while (end < n && text[end] != '"' && text[end] != '\n') end += text[end] == '\\' && end + 1 < n ? 2 : 1;
      if (end < n && text[end] == '"') ++end;
    }
    token.text = std::string(text.substr(i, end - i));
    tokens.push_back(std::move(token));
    i = end;
  }
  return tokens;
}

// Words that may stand before a global's type and are no part of it.
bool IsQualifier(const std::string &word) {
  static const char *const kWords[] = {"static",  "uniform",   "extern",        "const",    "shared",
                                       "volatile", "row_major", "column_major", "precise",  "groupshared",
                                       "inline",   "snorm",     "unorm",        "globallycoherent"};
  for (const char *w : kWords)
    if (word == w) return true;
  return false;
}

class CGlobalNames {
 public:
  CGlobalNames(std::vector<Token> tokens, std::string entry) : m_tokens(std::move(tokens)), m_entry(std::move(entry)) {}

  std::string Run() {
    CheckCallArguments();
    CheckBrackets();
    std::vector<std::string> scopes;  // the prefix outside each open namespace or constant buffer
    std::string prefix;
    while (m_at < m_tokens.size()) {
      const std::string &text = m_tokens[m_at].text;
      if (text == "}") {
        if (!scopes.empty()) {
          prefix = scopes.back();
          scopes.pop_back();
        }
        ++m_at;
      } else if (text == ";") {
        ++m_at;
      } else if (text == "[") {
        Balanced("[", "]");  // an attribute
      } else if (text == "namespace" && Is(m_at + 1, "{", 1) && m_tokens[m_at + 1].identifier) {
        scopes.push_back(prefix);
        prefix += m_tokens[m_at + 1].text + "::";
        m_at += 3;
      } else if (text == "cbuffer" || text == "tbuffer") {
        // Its members are globals by their own names.
        ++m_at;
        if (m_at < m_tokens.size() && m_tokens[m_at].identifier) Declare(m_tokens[m_at++], prefix, false, "block");
        while (m_at < m_tokens.size() && !Is(m_at, "{") && !Is(m_at, ";") && !Is(m_at, "}")) ++m_at;
        if (Is(m_at, "{")) {
          scopes.push_back(prefix);
          ++m_at;
        }
      } else {
        const std::size_t start = m_at;
        const bool typedefs = text == "typedef";
        if (typedefs) ++m_at;
        Declaration(prefix, typedefs);
        if (m_at == start) ++m_at;  // not a declaration: the compiler will say so
      }
    }
    return m_log;
  }

 private:
  bool Is(std::size_t at, const char *text, std::size_t offset = 0) const {
    return at + offset < m_tokens.size() && m_tokens[at + offset].text == text;
  }

  void Declare(const Token &name, const std::string &prefix, bool variable, const std::string &type) {
    const auto [at, fresh] = m_names.try_emplace(prefix + name.text, Entry{variable, type});
    if (fresh || (variable && at->second.variable && at->second.type == type)) return;
    m_log += "ERROR: " + *name.file + ":" + std::to_string(name.line) + ": '" + name.text + "' : redefinition\n";
  }

  // From an opening token to past its match (or the end); struct names met on the way are declared
  // when a prefix is given. Returns the tokens passed, spaced.
  std::string Balanced(const char *open, const char *close, const std::string *structPrefix = nullptr) {
    std::string text;
    long depth = 0;
    while (m_at < m_tokens.size()) {
      const Token &token = m_tokens[m_at++];
      text += token.text;
      text += ' ';
      if (token.text == open) ++depth;
      if (token.text == close && --depth <= 0) break;
      if (structPrefix && (token.text == "struct" || token.text == "class") && m_at < m_tokens.size() &&
          m_tokens[m_at].identifier)
        Declare(m_tokens[m_at], *structPrefix, false, "struct");
    }
    return text;
  }

  // Whether '<' at the place opens a template list ("vector<float, 4> name"): a short list a name follows.
  bool TemplateFollows() const {
    long depth = 0;
    for (std::size_t at = m_at; at < m_tokens.size() && at < m_at + 64; ++at) {
      const std::string &text = m_tokens[at].text;
      if (text == ";" || text == "{" || text == "}") return false;
      if (text == "<") ++depth;
      if (text == ">" && --depth == 0) return at + 1 < m_tokens.size() && m_tokens[at + 1].identifier;
    }
    return false;
  }

  // The type in front of the declared names, qualifiers left out; a struct defined in it is declared.
  std::string Type(const std::string &prefix) {
    std::string type;
    while (m_at < m_tokens.size() && m_tokens[m_at].identifier) {
      const Token &token = m_tokens[m_at];
      if (type.empty() && IsQualifier(token.text)) {
        ++m_at;
        continue;
      }
      if (type.empty() && (token.text == "struct" || token.text == "class" || token.text == "interface")) {
        const bool named = token.text != "interface";
        type = "struct #" + std::to_string(m_at);
        ++m_at;
        if (m_at < m_tokens.size() && m_tokens[m_at].identifier) {
          if (named) Declare(m_tokens[m_at], prefix, false, "struct");
          type = "struct " + m_tokens[m_at++].text;
        }
        if (Is(m_at, ":") && m_at + 1 < m_tokens.size() && m_tokens[m_at + 1].identifier) m_at += 2;
        if (Is(m_at, "{")) Balanced("{", "}", &prefix);
        return type;
      }
      // One word (and its template list) is the type; glslang takes every name after it as a declared one.
      type = token.text;
      ++m_at;
      if (Is(m_at, "<") && TemplateFollows()) type += Balanced("<", ">");
      break;
    }
    return type;
  }

  void Declaration(const std::string &prefix, bool typedefs) {
    const std::string type = Type(prefix);
    if (type.empty()) return;
    while (m_at < m_tokens.size() && m_tokens[m_at].identifier) {
      const Token &name = m_tokens[m_at++];
      if (Is(m_at, "(")) {
        // A function: a struct defined among its parameters is a global type; its body is its own.
        const std::size_t open = m_at;
        Balanced("(", ")", &prefix);
        const std::size_t close = m_at;
        while (m_at < m_tokens.size() && !Is(m_at, "{") && !Is(m_at, ";") && !Is(m_at, "}")) ++m_at;
        if (Is(m_at, "{")) {
          if (name.text == m_entry && !ParametersNamed(open + 1, close - 1))
            m_log += "ERROR: " + *name.file + ":" + std::to_string(name.line) + ": '" + name.text +
                     "' : entry point parameter without a name\n";
          Balanced("{", "}");
        }
        return;
      }
      std::string full = type;
      bool closed = true;
      while (closed && Is(m_at, "[")) closed = ArraySize(&full);
      if (closed) Suffixes();
      Declare(name, prefix, !typedefs, full);
      // glslang takes a name after a declared one (or after an unclosed size) as the declaration's next name.
      if (m_at < m_tokens.size() && m_tokens[m_at].identifier) continue;
      if (!Is(m_at, ",")) break;
      ++m_at;
    }
    if (Is(m_at, ";")) ++m_at;
  }

  // An array size from '[' on, added to the type; false when it is not closed: the size ends where an
  // expression cannot go on (a name after a name, a number or ')') or at a declaration's end, as glslang's does.
  bool ArraySize(std::string *type) {
    long depth = 0;
    bool primary = false;  // the last token ends an operand
    *type += m_tokens[m_at++].text;
    while (m_at < m_tokens.size()) {
      const Token &token = m_tokens[m_at];
      if (depth == 0 && token.text == "]") {
        *type += m_tokens[m_at++].text;
        return true;
      }
      if (token.text == ";" || token.text == "{" || token.text == "}" || (depth == 0 && token.text == ",")) return false;
      const bool operand = token.identifier || std::isdigit(static_cast<unsigned char>(token.text[0])) ||
                           (token.text[0] == '.' && token.text.size() > 1);
      if (operand && primary) return false;
      if (token.text == "(" || token.text == "[") ++depth;
      if (token.text == ")" || token.text == "]") --depth;
      primary = operand || token.text == ")" || token.text == "]";
      *type += token.text + " ";
      ++m_at;
    }
    return false;
  }

  // glslang's parser crashes on a postfix ++ or -- that cannot apply (to a constant, a global) inside a
  // call's or a constructor's arguments; every such one is refused, the first reported.
  void CheckCallArguments() {
    static const char *const kNotCalls[] = {"if", "for", "while", "switch", "return", "do", "else", "case"};
    std::vector<bool> calls;  // the open parentheses: whether each is a call's
    std::size_t open = 0;     // of them, calls
    for (std::size_t at = 0; at < m_tokens.size(); ++at) {
      const Token &token = m_tokens[at];
      if (token.text == "(") {
        bool call = at > 0 && m_tokens[at - 1].identifier;
        for (const char *word : kNotCalls)
          if (call && m_tokens[at - 1].text == word) call = false;
        calls.push_back(call);
        open += call;
      } else if (token.text == ")") {
        if (!calls.empty()) {
          open -= calls.back();
          calls.pop_back();
        }
      } else if (token.text == ";" || token.text == "{" || token.text == "}") {
        calls.clear();
        open = 0;
      } else if (open > 0 && (token.text == "+" || token.text == "-") && at > 0 && at + 1 < m_tokens.size() &&
                 m_tokens[at + 1].text == token.text && m_tokens[at + 1].offset == token.offset + 1) {
        const Token &before = m_tokens[at - 1];
        if (before.identifier || before.text == ")" || before.text == "]" ||
            std::isdigit(static_cast<unsigned char>(before.text[0]))) {
          m_log += "ERROR: " + *token.file + ":" + std::to_string(token.line) + ": '" + token.text + token.text +
                   "' : postfix increment or decrement in a call's arguments is not supported\n";
          return;
        }
      }
    }
  }

  // glslang's parser crashes on a constant array whose size is no expression ("[:]", "[1:]", "[)]"), so a
  // bracket that opens with what cannot start an expression, or holds a ':' without its '?', is refused.
  void CheckBrackets() {
    static const std::string kNoStart = ":*/%.)}>&|^?,=;<";
    for (std::size_t at = 0; at + 1 < m_tokens.size(); ++at) {
      if (m_tokens[at].text != "[") continue;
      const std::string &first = m_tokens[at + 1].text;
      bool refused = first.size() == 1 && kNoStart.find(first[0]) != std::string::npos;
      long depth = 0, questions = 0;
      for (std::size_t in = at + 1; !refused && in < m_tokens.size(); ++in) {
        const std::string &text = m_tokens[in].text;
        if (text == "(" || text == "[") ++depth;
        if (text == ")" || text == "]") {
          if (depth == 0) break;
          --depth;
        }
        if (text == ";" || text == "{" || text == "}") break;
        if (depth == 0 && text == "?") ++questions;
        if (depth == 0 && text == ":" && questions-- <= 0) refused = true;
      }
      if (refused) {
        const Token &token = m_tokens[at];
        m_log += "ERROR: " + *token.file + ":" + std::to_string(token.line) +
                 ": '[' : array size or index is not an expression\n";
        return;
      }
    }
  }

  // Whether every parameter in [begin, end) has a name: glslang's parser crashes on an entry point that
  // takes an unnamed one. "(void)" and "()" take none.
  bool ParametersNamed(std::size_t begin, std::size_t end) const {
    if (begin >= end || (end - begin == 1 && m_tokens[begin].text == "void")) return true;
    long depth = 0;
    std::size_t start = begin;
    for (std::size_t at = begin; at <= end; ++at) {
      const std::string *text = at < end ? &m_tokens[at].text : nullptr;
      if (text && (*text == "(" || *text == "[" || *text == "{" || *text == "<")) ++depth;
      if (text && (*text == ")" || *text == "]" || *text == "}" || *text == ">")) --depth;
      if (!text || (depth == 0 && *text == ",")) {
        if (!ParameterNamed(start, at)) return false;
        start = at + 1;
      }
    }
    return true;
  }

  bool ParameterNamed(std::size_t begin, std::size_t end) const {
    // The part before a semantic or a default value, without its array sizes.
    long depth = 0;
    std::size_t last = begin;
    for (std::size_t at = begin; at < end; ++at) {
      const std::string &text = m_tokens[at].text;
      if (depth == 0 && (text == ":" || text == "=")) break;
      if (text == "(" || text == "[" || text == "<") ++depth;
      if (text == ")" || text == "]" || text == ">") --depth;
      last = at + 1;
    }
    while (last > begin && m_tokens[last - 1].text == "]") {
      long brackets = 0;
      while (last > begin) {
        const std::string &text = m_tokens[--last].text;
        if (text == "]") ++brackets;
        if (text == "[" && --brackets == 0) break;
      }
    }
    std::size_t first = begin;
    while (first < last && IsParameterQualifier(m_tokens[first].text)) ++first;
    if (last < first + 2 || !m_tokens[last - 1].identifier) return false;
    return !IsTypeWord(m_tokens[last - 1].text);
  }

  static bool IsParameterQualifier(const std::string &word) {
    static const char *const kWords[] = {"in",     "out",       "inout",         "uniform",      "const",
                                         "precise", "linear",   "centroid",      "nointerpolation", "noperspective",
                                         "sample", "row_major", "column_major",  "point",        "line",
                                         "triangle", "lineadj", "triangleadj",   "snorm",        "unorm"};
    for (const char *w : kWords)
      if (word == w) return true;
    return false;
  }

  // A built-in type's name ("float", "half3", "int4x4", "sampler2D"), which a parameter's type ends with.
  static bool IsTypeWord(const std::string &word) {
    static const char *const kScalars[] = {"float", "half", "double", "int", "uint", "bool", "dword",
                                           "min16float", "min10float", "min16int", "min12int", "min16uint"};
    for (const char *scalar : kScalars) {
      const std::size_t length = std::char_traits<char>::length(scalar);
      if (word.compare(0, length, scalar) != 0) continue;
      const std::string rest = word.substr(length);
      if (rest.empty() || (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') ||
          (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4'))
        return true;
    }
    static const char *const kObjects[] = {"vector", "matrix", "string", "sampler", "sampler1D", "sampler2D",
                                           "sampler3D", "samplerCUBE", "SamplerState", "texture", "Texture1D",
                                           "Texture2D", "Texture3D", "TextureCube", "unsigned"};
    for (const char *object : kObjects)
      if (word == object) return true;
    return false;
  }

  // "(c0)", "(c0.x)", "(ps, s1)" after register or packoffset; false when it is not closed where glslang
  // expects, which then takes a name that follows as the declaration's next name.
  bool RegisterList() {
    ++m_at;
    bool name = false;  // the last token was a register or a profile
    while (m_at < m_tokens.size()) {
      const Token &token = m_tokens[m_at];
      if (token.text == ")") {
        ++m_at;
        return true;
      }
      const bool word = token.identifier || std::isdigit(static_cast<unsigned char>(token.text[0]));
      if ((word && name) || (!word && token.text != "," && token.text != ".")) return false;
      name = word;
      ++m_at;
    }
    return false;
  }

  // Semantics, registers, annotations and the initial value, up to the next name or the end.
  void Suffixes() {
    while (m_at < m_tokens.size()) {
      const std::string &text = m_tokens[m_at].text;
      if (text == ":") {
        ++m_at;
        while (m_at < m_tokens.size()) {
          const std::string &part = m_tokens[m_at].text;
          if (part == "<" || part == "=" || part == "," || part == ";" || part == "{" || part == "}" || part == ":")
            break;
          if (part == "(") {
            if (!RegisterList()) return;
          } else {
            ++m_at;
          }
        }
      } else if (text == "<") {
        Balanced("<", ">");
      } else if (text == "=") {
        ++m_at;
        long depth = 0;
        while (m_at < m_tokens.size()) {
          const std::string &part = m_tokens[m_at].text;
          if (depth == 0 && (part == "," || part == ";")) break;
          if (part == "(" || part == "[" || part == "{") ++depth;
          if (part == ")" || part == "]" || part == "}") {
            if (depth == 0) break;
            --depth;
          }
          ++m_at;
        }
      } else {
        return;
      }
    }
  }

  struct Entry {
    bool variable;
    std::string type;
  };
  std::vector<Token> m_tokens;
  std::string m_entry;
  std::size_t m_at = 0;
  std::map<std::string, Entry> m_names;
  std::string m_log;
};

}  // namespace

std::string CheckGlobalNames(std::string_view preprocessed, const char *sourceName, const char *entry) {
  std::deque<std::string> files;  // the names #line gave, which the tokens point at
  return CGlobalNames(Tokenize(preprocessed, sourceName, &files), entry ? entry : "").Run();
}

}  // namespace fernmoor::hlsl
