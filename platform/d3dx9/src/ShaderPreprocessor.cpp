#include "ShaderPreprocessor.h"

#include <cctype>
#include <cstdlib>

namespace fernmoor::shader {

namespace {

constexpr int kMaxIncludeDepth = 16;
// Bounds on what a text can make the preprocessor do: files opened and tokens produced (repeated
// includes and macros that expand to several others grow exponentially otherwise).
constexpr int kMaxIncludes = 256;
constexpr size_t kMaxTokens = size_t{1} << 18;  // far above any shader's length
constexpr size_t kMaxMacroDepth = 256;
constexpr int kMaxErrors = 100;  // later errors add nothing a reader can use

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Scans one identifier, number or punctuation character at text[i]; returns the end position.
size_t ScanToken(const std::string &text, size_t i, SourceToken::Kind &kind) {
  size_t n = text.size();
  char c = text[i];
  if (IsIdentStart(c)) {
    kind = SourceToken::kIdent;
    while (i < n && IsIdentChar(text[i])) ++i;
    return i;
  }
  if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
    kind = SourceToken::kNumber;
    if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      i += 2;
      while (i < n && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
      return i;
    }
    while (i < n && IsDigit(text[i])) ++i;
    // "2.x" in a version name is a number, a dot and a letter; "1.5" and "1." are numbers.
    if (i < n && text[i] == '.' && !(i + 1 < n && IsIdentStart(text[i + 1]))) {
      ++i;
      while (i < n && IsDigit(text[i])) ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
      size_t j = i + 1;
      if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
      if (j < n && IsDigit(text[j])) {
        i = j;
        while (i < n && IsDigit(text[i])) ++i;
      }
    }
    if (i < n && (text[i] == 'f' || text[i] == 'F') && !(i + 1 < n && IsIdentChar(text[i + 1]))) ++i;
    return i;
  }
  kind = SourceToken::kPunct;
  return i + 1;
}

// The token at text[i], which advances past it.
SourceToken NextToken(const std::string &text, size_t &i, int file, int line, int column) {
  SourceToken token;
  size_t end = ScanToken(text, i, token.kind);
  token.text = text.substr(i, end - i);
  token.file = file;
  token.line = line;
  token.column = column;
  i = end;
  return token;
}

// Expression evaluation of #if: || && == != < > <= >= + - * / % ! unary minus, parentheses.
class CConditionParser {
 public:
  CConditionParser(const std::vector<SourceToken> &tokens) : m_tokens(tokens) {}

  bool Parse(long &value, std::string &error) {
    value = Or();
    if (m_error.empty() && m_pos != m_tokens.size()) m_error = "unexpected '" + m_tokens[m_pos].text + "'";
    error = m_error;
    return m_error.empty();
  }

 private:
  bool Accept(const char *op) {
    if (m_pos >= m_tokens.size() || m_tokens[m_pos].kind != SourceToken::kPunct) return false;
    std::string first = m_tokens[m_pos].text;
    if (op[1] == 0) {
      if (first[0] != op[0]) return false;
      // "<" must not be the start of "<=", nor "!" of "!="
      if (m_pos + 1 < m_tokens.size() && m_tokens[m_pos + 1].text == "=" &&
          (op[0] == '<' || op[0] == '>' || op[0] == '!' || op[0] == '='))
        return false;
      if ((op[0] == '&' || op[0] == '|') && m_pos + 1 < m_tokens.size() && m_tokens[m_pos + 1].text[0] == op[0])
        return false;
      ++m_pos;
      return true;
    }
    if (m_pos + 1 >= m_tokens.size()) return false;
    if (first[0] != op[0] || m_tokens[m_pos + 1].text[0] != op[1]) return false;
    m_pos += 2;
    return true;
  }
  long Or() {
    long v = And();
    while (Accept("||")) v = (And() != 0) | (v != 0);
    return v;
  }
  long And() {
    long v = Equality();
    while (Accept("&&")) v = (Equality() != 0) & (v != 0);
    return v;
  }
  long Equality() {
    long v = Relational();
    for (;;) {
      if (Accept("==")) v = v == Relational();
      else if (Accept("!=")) v = v != Relational();
      else return v;
    }
  }
  long Relational() {
    long v = Additive();
    for (;;) {
      if (Accept("<=")) v = v <= Additive();
      else if (Accept(">=")) v = v >= Additive();
      else if (Accept("<")) v = v < Additive();
      else if (Accept(">")) v = v > Additive();
      else return v;
    }
  }
  long Additive() {
    long v = Multiplicative();
    for (;;) {
      if (Accept("+")) v = Wrapped(Unsigned(v) + Unsigned(Multiplicative()));
      else if (Accept("-")) v = Wrapped(Unsigned(v) - Unsigned(Multiplicative()));
      else return v;
    }
  }
  long Multiplicative() {
    long v = Unary();
    for (;;) {
      if (Accept("*")) {
        v = Wrapped(Unsigned(v) * Unsigned(Unary()));
      } else if (Accept("/") || Accept("%")) {
        bool divide = m_tokens[m_pos - 1].text == "/";
        long d = Unary();
        if (d == 0) {
          if (m_error.empty()) m_error = "division by zero";
          return 0;
        }
        // The one quotient that does not fit wraps like the other operators.
        if (d == -1) v = divide ? Wrapped(0 - Unsigned(v)) : 0;
        else v = divide ? v / d : v % d;
      } else {
        return v;
      }
    }
  }
  // Conditions compute in two's complement and wrap, so no text overflows them.
  static unsigned long Unsigned(long v) { return static_cast<unsigned long>(v); }
  static long Wrapped(unsigned long v) { return static_cast<long>(v); }

  long Unary() {
    if (Accept("!")) return !Unary();
    if (Accept("-")) return Wrapped(0 - Unsigned(Unary()));
    if (Accept("+")) return Unary();
    return Primary();
  }
  long Primary() {
    if (Accept("(")) {
      long v = Or();
      if (!Accept(")") && m_error.empty()) m_error = "missing ')'";
      return v;
    }
    if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == SourceToken::kNumber) {
      return std::strtol(m_tokens[m_pos++].text.c_str(), nullptr, 0);
    }
    if (m_error.empty())
      m_error = m_pos < m_tokens.size() ? "unexpected '" + m_tokens[m_pos].text + "'" : "missing expression";
    if (m_pos < m_tokens.size()) ++m_pos;
    return 0;
  }

  const std::vector<SourceToken> &m_tokens;
  size_t m_pos = 0;
  std::string m_error;
};

}  // namespace

bool EvaluateConditionTokens(const std::vector<SourceToken> &tokens, long &value, std::string &error) {
  CConditionParser parser(tokens);
  return parser.Parse(value, error);
}

int CShaderDiagnostics::AddFile(std::string name) {
  m_files.push_back(std::move(name));
  return static_cast<int>(m_files.size()) - 1;
}

void CShaderDiagnostics::Error(int file, int line, int column, int code, const std::string &text) {
  if (++m_errorCount > kMaxErrors) return;
  m_text += FileName(file) + "(" + std::to_string(line) + "," + std::to_string(column) + "): error X" +
            std::to_string(code) + ": " + text + "\n";
}

std::vector<SourceToken> TokenizeLine(int file, int line, int column, const std::string &text) {
  std::vector<SourceToken> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    int at = column + static_cast<int>(i);
    tokens.push_back(NextToken(text, i, file, line, at));
  }
  return tokens;
}

void CShaderPreprocessor::Define(const std::string &name, const std::string &body) {
  m_macros[name] = Macro{TokenizeLine(0, 0, 0, body)};
}

bool CShaderPreprocessor::Run(const std::string &fileName, const char *text, size_t length,
                              std::vector<SourceToken> &out) {
  int before = m_diag.ErrorCount();
  int file = m_diag.AddFile(fileName);
  Process(file, std::string(text, length), out, 0);
  return m_diag.ErrorCount() == before;
}

void CShaderPreprocessor::Process(int file, const std::string &text, std::vector<SourceToken> &out, int depth) {
  std::vector<Conditional> conds;
  auto active = [&conds] { return conds.empty() || conds.back().active; };
  size_t n = text.size();
  size_t i = 0;
  int line = 1;
  size_t lineBegin = 0;
  bool lineHasToken = false;
  std::set<std::string> expanding;
  while (i < n && !m_tooLarge) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      lineBegin = ++i;
      lineHasToken = false;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    int column = static_cast<int>(i - lineBegin) + 1;
    if (c == ';' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      int startLine = line;
      i += 2;
      while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') {
          ++line;
          lineBegin = i + 1;
        }
        ++i;
      }
      if (i + 1 >= n) {
        m_diag.Error(file, startLine, column, kErrSyntax, "unterminated comment");
        return;
      }
      i += 2;
      continue;
    }
    if (c == '#' && !lineHasToken) {
      // The directive runs to the end of the line; a backslash before the line feed continues it.
      std::string rest;
      int directiveLine = line;
      ++i;
      while (i < n && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < n && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n'))) {
          i += text[i + 1] == '\r' ? 3 : 2;
          ++line;
          lineBegin = i;
          rest += ' ';
          continue;
        }
        if (text[i] == ';' || (text[i] == '/' && i + 1 < n && text[i + 1] == '/')) {
          while (i < n && text[i] != '\n') ++i;
          break;
        }
        rest += text[i++];
      }
      Directive(file, directiveLine, column + 1, rest, out, conds, depth);
      continue;
    }
    SourceToken token = NextToken(text, i, file, line, column);
    token.lineStart = !lineHasToken;
    lineHasToken = true;
    if (active()) Expand(token, out, expanding);
  }
  if (!conds.empty() && !m_tooLarge) m_diag.Error(file, line, 1, kErrPreprocessor, "missing #endif");
}

void CShaderPreprocessor::Expand(const SourceToken &token, std::vector<SourceToken> &out,
                                 std::set<std::string> &active) {
  if (m_tooLarge) return;
  if (out.size() >= kMaxTokens) {
    m_tooLarge = true;
    m_diag.Error(token, kErrPreprocessor, "the source is too large after macro expansion and includes");
    return;
  }
  auto macro = token.kind == SourceToken::kIdent ? m_macros.find(token.text) : m_macros.end();
  if (macro == m_macros.end() || active.count(token.text)) {
    out.push_back(token);
    return;
  }
  if (active.size() >= kMaxMacroDepth) {
    m_tooLarge = true;
    m_diag.Error(token, kErrPreprocessor, "macro '" + token.text + "' is nested too deeply");
    return;
  }
  active.insert(token.text);
  bool first = true;
  // Copy: a nested expansion cannot change the map, but keep the body stable regardless.
  std::vector<SourceToken> body = macro->second.body;
  for (SourceToken replacement : body) {
    replacement.file = token.file;
    replacement.line = token.line;
    replacement.column = token.column;
    replacement.lineStart = first && token.lineStart;
    first = false;
    Expand(replacement, out, active);
  }
  active.erase(token.text);
}

bool CShaderPreprocessor::EvaluateCondition(const std::vector<SourceToken> &tokens, const SourceToken &at,
                                            long &value) {
  std::vector<SourceToken> expanded;
  std::set<std::string> expanding;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SourceToken &t = tokens[i];
    if (t.kind == SourceToken::kIdent && t.text == "defined") {
      size_t j = i + 1;
      bool paren = j < tokens.size() && tokens[j].text == "(";
      if (paren) ++j;
      if (j >= tokens.size() || tokens[j].kind != SourceToken::kIdent) {
        m_diag.Error(at, kErrPreprocessor, "'defined' needs a macro name");
        return false;
      }
      SourceToken number = t;
      number.kind = SourceToken::kNumber;
      number.text = m_macros.count(tokens[j].text) ? "1" : "0";
      expanded.push_back(number);
      if (paren) {
        if (j + 1 >= tokens.size() || tokens[j + 1].text != ")") {
          m_diag.Error(at, kErrPreprocessor, "missing ')' after 'defined'");
          return false;
        }
        ++j;
      }
      i = j;
      continue;
    }
    Expand(t, expanded, expanding);
  }
  // Names left after expansion count as 0, as in C.
  for (SourceToken &t : expanded) {
    if (t.kind == SourceToken::kIdent) {
      t.kind = SourceToken::kNumber;
      t.text = "0";
    }
  }
  std::string error;
  if (!EvaluateConditionTokens(expanded, value, error)) {
    m_diag.Error(at, kErrPreprocessor, "invalid #if expression: " + error);
    return false;
  }
  return true;
}

void CShaderPreprocessor::Directive(int file, int line, int column, const std::string &rest,
                                    std::vector<SourceToken> &out, std::vector<Conditional> &conds, int depth) {
  std::vector<SourceToken> tokens = TokenizeLine(file, line, column, rest);
  SourceToken at;
  at.file = file;
  at.line = line;
  at.column = column - 1;
  if (tokens.empty()) return;  // a lone "#" is allowed, as in C
  const std::string name = tokens[0].text;
  std::vector<SourceToken> args(tokens.begin() + 1, tokens.end());
  bool active = conds.empty() || conds.back().active;

  if (name == "ifdef" || name == "ifndef") {
    bool value = false;
    if (active) {
      if (args.empty() || args[0].kind != SourceToken::kIdent)
        m_diag.Error(at, kErrPreprocessor, "#" + name + " needs a macro name");
      else
        value = (m_macros.count(args[0].text) != 0) == (name == "ifdef");
    }
    conds.push_back({active && value, value, active, false});
    return;
  }
  if (name == "if") {
    long value = 0;
    if (active) EvaluateCondition(args, at, value);
    conds.push_back({active && value != 0, value != 0, active, false});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (conds.empty()) {
      m_diag.Error(at, kErrPreprocessor, "#" + name + " without #if");
      return;
    }
    Conditional &c = conds.back();
    if (name == "endif") {
      conds.pop_back();
      return;
    }
    if (c.sawElse) {
      m_diag.Error(at, kErrPreprocessor, "#" + name + " after #else");
      return;
    }
    if (name == "else") {
      c.active = c.parentActive && !c.taken;
      c.taken = true;
      c.sawElse = true;
      return;
    }
    long value = 0;
    if (c.parentActive && !c.taken) EvaluateCondition(args, at, value);
    c.active = c.parentActive && !c.taken && value != 0;
    c.taken = c.taken || value != 0;
    return;
  }
  if (!active) return;

  if (name == "define") {
    if (args.empty() || args[0].kind != SourceToken::kIdent) {
      m_diag.Error(at, kErrPreprocessor, "#define needs a macro name");
      return;
    }
    // A parenthesis right after the name makes a function-like macro, which assembly does not use.
    if (args.size() > 1 && args[1].text == "(" && args[1].column == args[0].column + static_cast<int>(args[0].text.size())) {
      m_diag.Error(args[0], kErrPreprocessor, "macros with parameters are not supported");
      return;
    }
    Macro macro;
    macro.body.assign(args.begin() + 1, args.end());
    m_macros[args[0].text] = std::move(macro);
    return;
  }
  if (name == "undef") {
    if (args.empty() || args[0].kind != SourceToken::kIdent)
      m_diag.Error(at, kErrPreprocessor, "#undef needs a macro name");
    else
      m_macros.erase(args[0].text);
    return;
  }
  if (name == "include") {
    size_t open = rest.find_first_of("\"<");
    char close = open != std::string::npos && rest[open] == '<' ? '>' : '"';
    size_t end = open == std::string::npos ? std::string::npos : rest.find(close, open + 1);
    if (end == std::string::npos || end == open + 1) {
      m_diag.Error(at, kErrPreprocessor, "#include needs a file name in quotes or angle brackets");
      return;
    }
    std::string included = rest.substr(open + 1, end - open - 1);
    if (++m_includeCount > kMaxIncludes) {
      m_diag.Error(at, kErrPreprocessor, "more than " + std::to_string(kMaxIncludes) + " #include files");
      return;
    }
    if (depth + 1 > kMaxIncludeDepth) {
      m_diag.Error(at, kErrPreprocessor, "#include nested too deeply at '" + included + "'");
      return;
    }
    std::string contents;
    std::string error;
    if (!m_include) {
      m_diag.Error(at, kErrPreprocessor, "cannot open include file '" + included + "': no include handler");
      return;
    }
    if (!m_include(close == '>', included, m_diag.FileName(file), contents, error)) {
      m_diag.Error(at, kErrPreprocessor,
                   "cannot open include file '" + included + "'" + (error.empty() ? "" : ": " + error));
      return;
    }
    int includedFile = m_diag.AddFile(included);
    Process(includedFile, contents, out, depth + 1);
    return;
  }
  if (name == "error") {
    size_t start = rest.find("error") + 5;
    while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest[start]))) ++start;
    m_diag.Error(at, kErrPreprocessor, "#error " + rest.substr(start));
    return;
  }
  if (name == "pragma" || name == "line") return;
  m_diag.Error(at, kErrPreprocessor, "unknown preprocessor directive '#" + name + "'");
}

}  // namespace fernmoor::shader
