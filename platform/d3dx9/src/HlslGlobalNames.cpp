#include "HlslGlobalNames.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <initializer_list>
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

// A glslang-style log line at the token's place, about `quoted`.
std::string ErrorLine(const Token &token, const std::string &quoted, const char *message) {
  return "ERROR: " + *token.file + ":" + std::to_string(token.line) + ": '" + quoted + "' : " + message + "\n";
}

bool IsOneOf(const std::string &word, std::initializer_list<const char *> words) {
  for (const char *w : words)
    if (word == w) return true;
  return false;
}

// Words that stand where a type could and are none: "return x" and "else x" declare nothing.
bool IsStatementWord(const std::string &word) {
  return IsOneOf(word, {"return", "else", "do", "case", "default", "goto", "break", "continue", "discard", "if",
                        "for", "while", "switch", "struct", "class", "interface", "namespace", "cbuffer", "tbuffer",
                        "technique", "technique10", "pass", "compile", "typedef", "sizeof"});
}

bool IsDeclarationQualifier(const std::string &word) {
  return IsQualifier(word) ||
         IsOneOf(word, {"in", "out", "inout", "linear", "centroid", "nointerpolation", "noperspective", "sample",
                        "typedef"});
}

// glslang's parser crashes where the value of a postfix ++ or -- is used and it stands on what cannot be
// written (a constant, a uniform, a call's result, a name not declared yet), and on a constant whose array
// size is not closed. Names are followed through the text's scopes by the shape of their declarations
// ("type name", qualifiers before it); the first such step or size is refused.
class CWritableNames {
 public:
  explicit CWritableNames(const std::vector<Token> &tokens) : m_tokens(tokens), m_match(tokens.size(), kNone) {
    std::vector<std::size_t> open;
    for (std::size_t at = 0; at < tokens.size(); ++at) {
      const std::string &text = tokens[at].text;
      if (text == "(" || text == "[" || text == "{") open.push_back(at);
      const char *opening = text == ")" ? "(" : text == "]" ? "[" : text == "}" ? "{" : nullptr;
      if (opening && !open.empty() && tokens[open.back()].text == opening) {
        m_match[at] = open.back();
        open.pop_back();
      }
    }
  }

  std::string Run() {
    for (std::size_t at = 0; at < m_tokens.size() && m_log.empty(); ++at) {
      const Token &token = m_tokens[at];
      const std::string &text = token.text;
      if (text == "{") {
        Commit(m_scopes.size());
        const Kind kind = BraceKind(at);
        m_scopes.push_back({m_names.size(), kind, '{'});
        m_names.insert(m_names.end(), m_carried.begin(), m_carried.end());
        m_carried.clear();
      } else if (text == "}") {
        while (!m_scopes.empty()) {
          const Scope scope = m_scopes.back();
          m_scopes.pop_back();
          Drop(m_scopes.size());
          if (scope.kind != Kind::Buffer) m_names.resize(scope.names);
          if (scope.bracket == '{') break;
        }
        m_carried.clear();
      } else if (text == "(" || text == "[") {
        m_scopes.push_back({m_names.size(), Kind::Code, text[0]});
      } else if (text == ")" || text == "]") {
        if (m_scopes.empty() || m_scopes.back().bracket != (text == ")" ? '(' : '[')) continue;
        Commit(m_scopes.size());
        const Scope scope = m_scopes.back();
        m_scopes.pop_back();
        Drop(m_scopes.size());
        // A parameter list's or a loop header's names are the body's that follows.
        if (m_names.size() > scope.names) m_carried.assign(m_names.begin() + long(scope.names), m_names.end());
        m_names.resize(scope.names);
      } else if (text == ";") {
        Commit(m_scopes.size());
        if (m_scopes.empty() || m_scopes.back().bracket == '{') m_carried.clear();
      } else if (text == ",") {
        const bool continued = Commit(m_scopes.size());
        // "float a = 1, b;": the next name is declared alike.
        if (continued && at + 2 < m_tokens.size() && m_tokens[at + 1].identifier &&
            IsOneOf(m_tokens[at + 2].text, {"=", ",", ";", "[", ":"}))
          Declare({m_tokens[at + 1].text, m_lastWritable, m_lastConstant}, at + 1);
      } else if (token.identifier) {
        Declaration(at);
      } else if ((text == "+" || text == "-") && at > 0 && at + 1 < m_tokens.size() &&
                 m_tokens[at + 1].text == text && m_tokens[at + 1].offset == token.offset + 1) {
        if (EndsOperand(m_tokens[at - 1])) Step(at);
        ++at;
      }
    }
    return m_log;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  enum class Kind { Code, Type, Buffer };  // a block or list; a struct or namespace; a constant buffer
  struct Name {
    std::string text;
    bool writable;
    bool constant;
  };
  struct Scope {
    std::size_t names;  // how many were visible when it opened
    Kind kind;
    char bracket;
  };
  struct Pending {
    Name name;
    std::size_t depth;
  };

  // Declared names become visible where their declarator ends (glslang reads the initializer first).
  bool Commit(std::size_t depth) {
    bool any = false;
    while (!m_pending.empty() && m_pending.back().depth >= depth) {
      if (m_pending.back().depth == depth) {
        m_names.push_back(m_pending.back().name);
        m_lastWritable = m_pending.back().name.writable;
        m_lastConstant = m_pending.back().name.constant;
        any = true;
      }
      m_pending.pop_back();
    }
    return any;
  }
  void Drop(std::size_t depth) {
    while (!m_pending.empty() && m_pending.back().depth > depth) m_pending.pop_back();
  }

  Kind BraceKind(std::size_t at) const {
    for (std::size_t back = at; back > 0;) {
      const std::string &text = m_tokens[--back].text;
      if (text == ";" || text == "{" || text == "}" || text == ")") break;
      if (text == "cbuffer" || text == "tbuffer") return Kind::Buffer;
      if (IsOneOf(text, {"struct", "class", "interface", "namespace"})) return Kind::Type;
    }
    return Kind::Code;
  }

  bool InCode() const {
    for (const Scope &scope : m_scopes)
      if (scope.kind == Kind::Code) return true;
    return false;
  }

  // "type name" (the type a word or a template), qualifiers before it: a name is declared.
  void Declaration(std::size_t at) {
    if (at == 0 || IsStatementWord(m_tokens[at].text) || IsDeclarationQualifier(m_tokens[at].text)) return;
    std::size_t type = at - 1;
    if (m_tokens[type].text == ">") {
      long depth = 0;
      for (std::size_t back = type + 1; back > 0 && back + 16 > type;) {
        const std::string &text = m_tokens[--back].text;
        if (text == ">") ++depth;
        if (text == "<" && --depth == 0) {
          type = back > 0 ? back - 1 : kNone;
          break;
        }
        if (text == ";" || text == "{" || text == "}" || text == "(" || text == ")") break;
      }
      if (type == kNone || type == at - 1) return;
    }
    if (!m_tokens[type].identifier || IsStatementWord(m_tokens[type].text) ||
        IsDeclarationQualifier(m_tokens[type].text))
      return;
    bool constant = false, uniform = false, isStatic = false;
    for (std::size_t back = type; back > 0 && m_tokens[back - 1].identifier &&
                                  IsDeclarationQualifier(m_tokens[back - 1].text);
         --back) {
      const std::string &word = m_tokens[back - 1].text;
      constant |= word == "const";
      uniform |= word == "uniform" || word == "extern" || word == "typedef";
      isStatic |= word == "static";
    }
    const Name name{m_tokens[at].text, !constant && !uniform && (isStatic || InCode()), constant};
    if (at + 1 < m_tokens.size() && m_tokens[at + 1].text == "(") {
      m_names.push_back({name.text, false, false});  // a function, visible in its own body
      return;
    }
    const bool buffer = !m_scopes.empty() && m_scopes.back().kind == Kind::Buffer;
    Declare({name.text, name.writable && !buffer, name.constant}, at);
  }

  void Declare(const Name &name, std::size_t at) {
    m_pending.push_back({name, m_scopes.size()});
    if (name.constant && at + 1 < m_tokens.size() && m_tokens[at + 1].text == "[" && !Closed(at + 1))
      m_log = ErrorLine(m_tokens[at + 1], "[", "syntax error: a constant's array size is not closed");
  }

  // Whether the '[' at the place is closed before its declaration ends.
  bool Closed(std::size_t open) const {
    for (std::size_t at = open + 1; at < m_tokens.size(); ++at) {
      const std::string &text = m_tokens[at].text;
      if (text == ";" || text == "{" || text == "}") return false;
      if (text == "]" && m_match[at] == open) return true;
    }
    return false;
  }

  static bool EndsOperand(const Token &token) {
    if (token.identifier) return !IsStatementWord(token.text);
    return token.text == ")" || token.text == "]" || std::isdigit(static_cast<unsigned char>(token.text[0]));
  }

  // The name an operand ending at `end` writes ("a", "a.x", "a[i].y", "(a)"); false when it writes none.
  bool Operand(std::size_t end, std::size_t *root, std::size_t *start, unsigned depth = 0) const {
    if (depth > 64) return false;
    const Token &token = m_tokens[end];
    if (token.identifier) {
      if (end >= 2 && m_tokens[end - 1].text == ".") return Operand(end - 2, root, start, depth + 1);
      *root = *start = end;
      return true;
    }
    const std::size_t open = m_match[end];
    if (open == kNone || open == 0) return false;
    if (token.text == "]") return Operand(open - 1, root, start, depth + 1);
    if (token.text != ")" || open + 1 >= end) return false;
    if (m_tokens[open - 1].identifier && !IsStatementWord(m_tokens[open - 1].text)) return false;  // a call
    if (!Operand(end - 1, root, start, depth + 1) || *start != open + 1) return false;
    *start = open;
    return true;
  }

  void Step(std::size_t at) {
    const std::string step = m_tokens[at].text + m_tokens[at].text;
    std::size_t root = 0, start = 0;
    if (!Operand(at - 1, &root, &start)) {
      m_log = ErrorLine(m_tokens[at], step, "l-value specifies const object");
      return;
    }
    const Token &name = m_tokens[root];
    const Name *found = Find(name.text);
    if (!found) m_log = ErrorLine(name, name.text, "undeclared identifier");
    else if (!found->writable) m_log = ErrorLine(name, name.text, "l-value specifies const object");
  }

  const Name *Find(const std::string &text) const {
    for (std::size_t at = m_names.size(); at > 0; --at)
      if (m_names[at - 1].text == text) return &m_names[at - 1];
    for (const Name &name : m_carried)
      if (name.text == text) return &name;
    return nullptr;
  }

  const std::vector<Token> &m_tokens;
  std::vector<std::size_t> m_match;  // for each closing bracket, its opening one
  std::vector<Name> m_names;         // visible, innermost last
  std::vector<Name> m_carried;
  std::vector<Scope> m_scopes;
  std::vector<Pending> m_pending;
  bool m_lastWritable = false, m_lastConstant = false;
  std::string m_log;
};

class CGlobalNames {
 public:
  CGlobalNames(std::vector<Token> tokens, std::string entry) : m_tokens(std::move(tokens)), m_entry(std::move(entry)) {}

  std::string Run() {
    m_log = CWritableNames(m_tokens).Run();
    if (!m_log.empty()) return m_log;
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
    // glslang's own built-ins have the gl_ names, and a global that takes one of them crashes its parser.
    if (name.text.rfind("gl_", 0) == 0) {
      m_log += ErrorLine(name, name.text, "names beginning with 'gl_' are reserved");
      return;
    }
    const auto [at, fresh] = m_names.try_emplace(prefix + name.text, Entry{variable, type});
    if (fresh || (variable && at->second.variable && at->second.type == type)) return;
    m_log += ErrorLine(name, name.text, "redefinition");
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
      if (type.empty() && (IsQualifier(token.text) || IsOneOf(token.text, {"in", "out", "inout"}))) {
        if (!IsQualifier(token.text)) m_inOut = &token;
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
    m_inOut = nullptr;
    const std::string type = Type(prefix);
    // glslang's parser crashes on a global marked in, out or inout that declares no name.
    if (m_inOut && type.rfind("struct ", 0) != 0 && (m_at >= m_tokens.size() || !m_tokens[m_at].identifier)) {
      m_log += ErrorLine(*m_inOut, m_inOut->text, "syntax error: an input or output global declares no name");
      return;
    }
    if (type.empty()) return;
    while (m_at < m_tokens.size() && m_tokens[m_at].identifier) {
      const Token &name = m_tokens[m_at++];
      if (Is(m_at, "(")) {
        // A function: a struct defined among its parameters is a global type; its body is its own.
        const std::size_t open = m_at;
        Balanced("(", ")", &prefix);
        const std::size_t close = m_at;
        // And on a name right after a function's parameters, or a parameter's array size left open.
        if (close < m_tokens.size() && m_tokens[close].identifier)
          m_log += ErrorLine(m_tokens[close], m_tokens[close].text,
                             "syntax error: unexpected token after a function's parameters");
        if (const Token *size = OpenSize(open + 1, close))
          m_log += ErrorLine(*size, "[", "syntax error: a parameter's array size is not closed");
        while (m_at < m_tokens.size() && !Is(m_at, "{") && !Is(m_at, ";") && !Is(m_at, "}")) ++m_at;
        if (Is(m_at, "{")) {
          if (name.text == m_entry && !ParametersNamed(open + 1, close - 1))
            m_log += ErrorLine(name, name.text, "entry point parameter without a name");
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
        m_log += ErrorLine(m_tokens[at], "[", "array size or index is not an expression");
        return;
      }
    }
  }

  // The first '[' in [begin, end) that is not closed there.
  const Token *OpenSize(std::size_t begin, std::size_t end) const {
    std::vector<std::size_t> open;
    for (std::size_t at = begin; at < end && at < m_tokens.size(); ++at) {
      if (m_tokens[at].text == "[") open.push_back(at);
      if (m_tokens[at].text == "]" && !open.empty()) open.pop_back();
    }
    return open.empty() ? nullptr : &m_tokens[open.front()];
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
  const Token *m_inOut = nullptr;  // the declaration's in, out or inout
  std::map<std::string, Entry> m_names;
  std::string m_log;
};

}  // namespace

std::string CheckGlobalNames(std::string_view preprocessed, const char *sourceName, const char *entry) {
  std::deque<std::string> files;  // the names #line gave, which the tokens point at
  return CGlobalNames(Tokenize(preprocessed, sourceName, &files), entry ? entry : "").Run();
}

}  // namespace fernmoor::hlsl
