/*
 * Turns effect source text into a flat list of tokens and reads the numbers among them. The lexer
 * goes through the text once: directives update a macro table, and other tokens are scanned and
 * then expanded through that table before they are stored. Macro bodies are kept as unexpanded
 * tokens, so a name inside a body takes the meaning it has where the macro is used. Expanded
 * tokens carry the position of that use, which ties them to the source text.
 */
#include "EffectLexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace fernmoor::effect {
namespace {

// Limits the output to 2^21 = 2097152 tokens, because macros that each use another one twice
// double the count at every level.
constexpr size_t kMaxTokens = size_t{1} << 21;
constexpr size_t kMaxExpansionDepth = 64;

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Operators of two characters that the effect reader looks at as one token.
bool IsPair(char a, char b) {
  // At most two characters are joined, so <<= comes out as << followed by =.
  static const char *const pairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=",
                                      "*=", "/=", "::", "<<", ">>", "|=", "&=", "^=", "%="};
  for (const char *p : pairs)
    if (p[0] == a && p[1] == b) return true;
  return false;
}

class CLexer {
 public:
  // The array ends at an entry with a null Name. A null Definition counts as 1. These macros are
  // in place before the text is read, so a #define in the text replaces one of the same name.
  CLexer(const std::string &text, const D3DXMACRO *defines) : m_text(text) {
    for (const D3DXMACRO *d = defines; d && d->Name; ++d) Define(d->Name, d->Definition ? d->Definition : "1");
  }

  std::vector<Token> Run() {
    std::vector<Token> out;
    bool lineStart = true;
    while (m_pos < m_text.size() && out.size() < kMaxTokens) {
      const char c = m_text[m_pos];
      if (c == '\n') {
        ++m_pos;
        ++m_line;
        m_lineBegin = m_pos;
        lineStart = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++m_pos;
        continue;
      }
      if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
        continue;
      }
      if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
        m_pos += 2;
        while (m_pos < m_text.size() && !(m_text[m_pos] == '*' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/')) {
          if (m_text[m_pos] == '\n') {
            ++m_line;
            m_lineBegin = m_pos + 1;
          }
          ++m_pos;
        }
        // The clamp covers a comment that is never closed, where the position is already at the
        // end. Comments leave lineStart as it is, so a # after a leading block comment still
        // starts a directive.
        m_pos = std::min(m_text.size(), m_pos + 2);
        continue;
      }
      if (c == '#' && lineStart) {
        Directive();
        continue;
      }
      lineStart = false;
      Token token = Scan();
      std::set<std::string> active;
      Expand(token, out, active, 0);
    }
    Token end;
    end.begin = end.end = m_text.size();
    end.line = m_line;
    end.column = static_cast<int>(m_pos - m_lineBegin) + 1;
    // Added without the limit check, so the list is never empty and always closes with this token.
    out.push_back(end);
    return out;
  }

 private:
  // The body is split by a second lexer that has no macros. A repeated name replaces the old body,
  // and an empty body gives an empty list, so uses of that name vanish.
  void Define(const std::string &name, const std::string &body) {
    CLexer inner(body, nullptr);
    std::vector<Token> tokens = inner.ScanAll();
    m_macros[name] = std::move(tokens);
  }

  // The tokens of a macro body, without expansion.
  std::vector<Token> ScanAll() {
    std::vector<Token> out;
    while (m_pos < m_text.size()) {
      if (std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
        ++m_pos;
        continue;
      }
      out.push_back(Scan());
    }
    return out;
  }

  void Directive() {
    // The preprocessor left #define, #undef and #pragma; a directive runs to the end of its line,
    // continuation lines included.
    const size_t start = m_pos + 1;
    // Stops at the newline without consuming it, so that Run counts the line. A backslash before a
    // newline carries the directive on, and that line has to be counted here.
    while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
      if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
        m_pos += 2;
        ++m_line;
        m_lineBegin = m_pos;
        continue;
      }
      ++m_pos;
    }
    std::string line = m_text.substr(start, m_pos - start);
    for (size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i] == '\\' && line[i + 1] == '\n') line[i] = line[i + 1] = ' ';
    // Comments on the line do not belong to a macro body.
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t e = i;
    while (e < line.size() && IsIdentChar(line[e])) ++e;
    const std::string name = line.substr(i, e - i);
    size_t s = e;
    while (s < line.size() && std::isspace(static_cast<unsigned char>(line[s]))) ++s;
    size_t me = s;
    while (me < line.size() && IsIdentChar(line[me])) ++me;
    const std::string macro = line.substr(s, me - s);
    if (macro.empty()) return;
    if (name == "define") {
      // Only a parenthesis right after the name makes a macro function-like: A(x) is, A (1) with a
      // space is not. Erasing keeps the body of an earlier plain definition from being substituted
      // for the new macro's name.
      if (me < line.size() && line[me] == '(') m_macros.erase(macro);  // function-like: left to the compiler
      else Define(macro, line.substr(me));
    } else if (name == "undef") {
      m_macros.erase(macro);
    }
  }

  // Needs m_pos to be inside the text. It consumes at least one character whatever it finds, which
  // is what brings the loops in Run and ScanAll to an end.
  Token Scan() {
    Token token;
    token.begin = m_pos;
    token.line = m_line;
    token.column = static_cast<int>(m_pos - m_lineBegin) + 1;
    const size_t n = m_text.size();
    const char c = m_text[m_pos];
    if (IsIdentStart(c)) {
      token.kind = Token::kIdent;
      while (m_pos < n && IsIdentChar(m_text[m_pos])) ++m_pos;
    } else if (IsDigit(c) || (c == '.' && m_pos + 1 < n && IsDigit(m_text[m_pos + 1]))) {
      token.kind = Token::kNumber;
      if (c == '0' && m_pos + 1 < n && (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X')) {
        m_pos += 2;
        while (m_pos < n && std::isxdigit(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
      } else {
        while (m_pos < n && IsDigit(m_text[m_pos])) ++m_pos;
        if (m_pos < n && m_text[m_pos] == '.') {
          ++m_pos;
          while (m_pos < n && IsDigit(m_text[m_pos])) ++m_pos;
        }
        if (m_pos < n && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
          // An exponent counts only if a digit follows, with or without a sign. 1e+3 is one
          // number, but 2em gives 2 and then the identifier em.
          size_t j = m_pos + 1;
          if (j < n && (m_text[j] == '+' || m_text[j] == '-')) ++j;
          if (j < n && IsDigit(m_text[j])) {
            m_pos = j;
            while (m_pos < n && IsDigit(m_text[m_pos])) ++m_pos;
          }
        }
      }
      while (m_pos < n && std::strchr("fFhHuUlL", m_text[m_pos]) && m_text[m_pos] != '\0') ++m_pos;
    } else if (c == '"') {
      token.kind = Token::kString;
      ++m_pos;
      std::string value;
      while (m_pos < n && m_text[m_pos] != '"' && m_text[m_pos] != '\n') {
        // Drops the backslash and keeps the next character as it is, so \" gives a quote and \n
        // the letter n. The token's text has no surrounding quotes, while begin and end still span
        // them.
        if (m_text[m_pos] == '\\' && m_pos + 1 < n && m_text[m_pos + 1] != '\n') ++m_pos;
        value += m_text[m_pos++];
      }
      if (m_pos < n && m_text[m_pos] == '"') ++m_pos;
      token.text = value;
      token.end = m_pos;
      return token;
    } else {
      token.kind = Token::kPunct;
      ++m_pos;
      if (m_pos < n && IsPair(c, m_text[m_pos])) ++m_pos;
    }
    token.end = m_pos;
    token.text = m_text.substr(token.begin, token.end - token.begin);
    return token;
  }

  void Expand(const Token &token, std::vector<Token> &out, std::set<std::string> &active, size_t depth) {
    auto found = token.kind == Token::kIdent ? m_macros.find(token.text) : m_macros.end();
    // The active set holds the macros being expanded. With A defined as B and B as A, a use of A
    // leads to B and back to A, which is then emitted as a plain identifier instead of looping.
    if (found == m_macros.end() || active.count(token.text) || depth > kMaxExpansionDepth) {
      if (out.size() < kMaxTokens) out.push_back(token);
      return;
    }
    active.insert(token.text);
    for (Token t : found->second) {
      t.begin = token.begin;
      t.end = token.end;
      t.line = token.line;
      t.column = token.column;
      Expand(t, out, active, depth + 1);
    }
    // Taken out again on the way back, so a macro used twice in one body expands both times.
    active.erase(token.text);
  }

  // A reference, not a copy, so the text must outlive the lexer.
  const std::string &m_text;
  size_t m_pos = 0;
  size_t m_lineBegin = 0;
  int m_line = 1;
  std::map<std::string, std::vector<Token>> m_macros;
};

}  // namespace

std::vector<Token> Tokenize(const std::string &text, const D3DXMACRO *defines) {
  return CLexer(text, defines).Run();
}

// Accepts the unsigned spellings that Scan produces and returns false if characters are left over
// once the suffixes are removed. The outputs count only when the result is true.
bool ParseNumber(const std::string &text, double *value, bool *isInteger) {
  if (text.empty()) return false;
  std::string digits = text;
  // In 0x1F the F is a digit, not a suffix, so a hex number loses only u and l and reads as 31.
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (!hex)
    while (!digits.empty() && std::strchr("fFhHuUlL", digits.back())) digits.pop_back();
  else
    while (!digits.empty() && std::strchr("uUlL", digits.back())) digits.pop_back();
  if (digits.empty()) return false;
  const bool integer = hex || digits.find_first_of(".eE") == std::string::npos;
  // An f or h suffix makes even a whole number a float: 2f gives the value 2 with isInteger false.
  const bool floatSuffix = !hex && std::strchr("fFhH", text.back()) != nullptr;
  char *end = nullptr;
  if (integer) {
    // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is octal 8, while 09 stops at the
    // 9 and is refused.
    const unsigned long long v = std::strtoull(digits.c_str(), &end, 0);
    if (*end) return false;
    *value = static_cast<double>(v);
  } else {
    *value = std::strtod(digits.c_str(), &end);
    if (*end) return false;
  }
  *isInteger = integer && !floatSuffix;
  return true;
}

}  // namespace fernmoor::effect
