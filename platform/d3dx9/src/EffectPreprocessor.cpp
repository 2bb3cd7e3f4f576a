/*
 * Runs the directives of an effect's source and builds a text in which the other lines stand
 * verbatim, along with a table that gives the origin of each output line. Process walks one file
 * and hands directive lines to Directive, which calls Process again for an #include. Macros,
 * totals and output are shared down that recursion, while the stack of conditionals belongs to a
 * single file. Macros are expanded just for #if and #elif conditions, through Evaluate and Expand;
 * #define and #undef lines stay in the output so that the compiler can expand code itself.
 */
#include "EffectPreprocessor.h"

#include <cctype>
#include <cstring>

namespace fernmoor::effect {
namespace {

// The top file has depth 0, so includes can nest down to depth 15.
constexpr int kMaxIncludeDepth = 16;
// Counted over all files together, with repeats and failed opens included; the 257th #include is
// refused.
constexpr int kMaxIncludes = 256;
constexpr size_t kMaxOutputBytes = size_t{1} << 24;  // far above any effect's length
constexpr size_t kMaxExpansionDepth = 64;
constexpr int kErrPreprocessor = 1000;
constexpr int kErrOpenFile = 1507;

std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Goes one step past the end so that a last line without a newline is still collected.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      std::string line = text.substr(start, i - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A newline at the very end adds no line: "a\nb\n" gives two lines, "a\n\nb" gives three,
      // and empty text gives none.
      if (i < text.size() || !line.empty()) lines.push_back(std::move(line));
      start = i + 1;
    }
  }
  return lines;
}

// The line with its comments replaced by spaces; inBlock carries an open /* */ to the next line.
std::string StripComments(const std::string &line, bool &inBlock) {
  // The result keeps the length of the input, so a position in it is also a position in the source
  // line.
  std::string out = line;
  bool inString = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (inBlock) {
      if (out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/') {
        out[i] = out[i + 1] = ' ';
        ++i;
        inBlock = false;
      } else {
        out[i] = ' ';
      }
      continue;
    }
    if (inString) {
      // Steps over the escaped character, so \" does not end the string.
      if (out[i] == '\\') ++i;
      else if (out[i] == '"') inString = false;
      continue;
    }
    if (out[i] == '"') {
      inString = true;
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      for (size_t j = i; j < out.size(); ++j) out[j] = ' ';
      break;
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      out[i] = out[i + 1] = ' ';
      ++i;
      inBlock = true;
    }
  }
  return out;
}

// Returns the size of the text when nothing but space is left. The cast is needed because isspace
// is undefined for negative char values.
size_t SkipSpace(const std::string &text, size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace

// Output lines count from 1. Numbers outside the table are clamped to its first or last entry, and
// an empty table gives a default LineOrigin.
LineOrigin PreprocessedText::Origin(int outputLine) const {
  if (lines.empty()) return {};
  if (outputLine < 1) return lines.front();
  if (static_cast<size_t>(outputLine) > lines.size()) return lines.back();
  return lines[static_cast<size_t>(outputLine) - 1];
}

CEffectPreprocessor::CEffectPreprocessor(shader::CShaderDiagnostics &diagnostics, const D3DXMACRO *defines,
                                         ID3DXInclude *include)
    : m_diag(diagnostics), m_include(include) {
  // The array ends at an entry with a null name. A null definition becomes "1", and a repeated
  // name keeps its last definition.
  for (const D3DXMACRO *d = defines; d && d->Name; ++d) m_macros[d->Name] = d->Definition ? d->Definition : "1";
}

bool CEffectPreprocessor::Run(const char *text, size_t length, PreprocessedText *out) {
  const int file = m_diag.AddFile("memory");
  Process(file, std::string(text, length), nullptr, out, 0);
  // Looks at the diagnostics object as a whole, so an error recorded there before this call also
  // makes the result false.
  return !m_diag.HasErrors();
}

// Adds exactly one line of text and one origin, which keeps out->lines in step with the newlines
// in out->text. The text passed in must hold no newline of its own.
void CEffectPreprocessor::Emit(int file, int line, const std::string &text, PreprocessedText *out) {
  m_outputBytes += text.size() + 1;
  out->text += text;
  out->text += '\n';
  out->lines.push_back({file, line});
}

void CEffectPreprocessor::Process(int file, const std::string &text, const void *data, PreprocessedText *out,
                                  int depth) {
  const std::vector<std::string> lines = SplitLines(text);
  std::vector<Conditional> conds;
  bool inBlock = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Tested before each line rather than in Emit, so the total can pass the limit by the last
    // thing emitted. After an include stops here, the including file stops at its own next line.
    if (m_outputBytes > kMaxOutputBytes) {
      m_diag.Error(file, static_cast<int>(i + 1), 1, kErrPreprocessor, "the preprocessed text is too large");
      return;
    }
    const bool active = conds.empty() || conds.back().active;
    // Taken before StripComments changes inBlock. A line that begins inside a block comment is
    // treated as plain text, even if a # follows the end of the comment.
    const bool startedInBlock = inBlock;
    std::string code = StripComments(lines[i], inBlock);
    const size_t hash = SkipSpace(code, 0);
    if (startedInBlock || hash >= code.size() || code[hash] != '#') {
      Emit(file, static_cast<int>(i + 1), active ? lines[i] : std::string(), out);
      continue;
    }
    // A directive, with its continuation lines.
    const size_t first = i;
    // Comments are already blanked, so a backslash at the end of a // comment does not continue
    // the directive.
    while (!code.empty() && code.back() == '\\' && i + 1 < lines.size()) {
      code.pop_back();
      code += ' ' + StripComments(lines[++i], inBlock);
    }
    // Directive may emit the lines of an included file; comparing the line count afterwards shows
    // whether it did.
    const size_t before = out->lines.size();
    const bool keep = Directive(file, static_cast<int>(first + 1), static_cast<int>(hash + 1), code.substr(hash + 1),
                                conds, data, out, depth);
    if (keep && out->lines.size() == before) {
      // Kept and dropped directives both fill as many output lines as they had source lines, so a
      // #define over three lines stays three lines. An #include that produced output is replaced
      // by it.
      for (size_t k = first; k <= i; ++k) Emit(file, static_cast<int>(k + 1), lines[k], out);
    } else if (out->lines.size() == before) {
      for (size_t k = first; k <= i; ++k) Emit(file, static_cast<int>(k + 1), std::string(), out);
    }
  }
  // The stack is local to this call, so an #if must be closed in the file that opened it.
  if (!conds.empty())
    m_diag.Error(file, static_cast<int>(lines.size()), 1, kErrPreprocessor, "unexpected end of file in #if block");
}

bool CEffectPreprocessor::Directive(int file, int line, int column, const std::string &directive,
                                    std::vector<Conditional> &conds, const void *data, PreprocessedText *out,
                                    int depth) {
  size_t at = SkipSpace(directive, 0);
  size_t end = at;
  while (end < directive.size() && (std::isalnum(static_cast<unsigned char>(directive[end])) || directive[end] == '_'))
    ++end;
  const std::string name = directive.substr(at, end - at);
  const std::string rest = directive.substr(end);
  const bool active = conds.empty() || conds.back().active;
  auto macroName = [&]() {
    size_t s = SkipSpace(rest, 0), e = s;
    while (e < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[e])) || rest[e] == '_')) ++e;
    return rest.substr(s, e - s);
  };

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    long value = 0;
    // In a skipped region the condition is not evaluated, but an entry is still pushed so that the
    // matching #endif removes the right one.
    if (active) {
      if (name == "if") {
        Evaluate(file, line, column, rest, value);
      } else {
        const std::string macro = macroName();
        if (macro.empty()) m_diag.Error(file, line, column, kErrPreprocessor, "#" + name + " needs a macro name");
        // For #ifndef X with X undefined, both comparisons are false, and false == false makes the
        // condition true.
        value = (m_macros.count(macro) != 0) == (name == "ifdef");
      }
    }
    conds.push_back({active && value != 0, value != 0, active, false});
    return false;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (conds.empty()) {
      m_diag.Error(file, line, column, kErrPreprocessor, "#" + name + " without #if");
      return false;
    }
    Conditional &c = conds.back();
    if (name == "endif") {
      conds.pop_back();
      return false;
    }
    if (c.sawElse) {
      m_diag.Error(file, line, column, kErrPreprocessor, "#" + name + " after #else");
      return false;
    }
    if (name == "else") {
      // After #if 0 and #elif 1, taken is already true, so the #else branch stays off.
      c.active = c.parentActive && !c.taken;
      c.taken = true;
      c.sawElse = true;
      return false;
    }
    long value = 0;
    // Once a branch has been taken, later #elif expressions are not evaluated, so mistakes in them
    // go unreported.
    if (c.parentActive && !c.taken) Evaluate(file, line, column, rest, value);
    c.active = c.parentActive && !c.taken && value != 0;
    c.taken = c.taken || value != 0;
    return false;
  }
  // Conditionals had to be handled first, because they also count in skipped regions. The
  // directives below have no effect there.
  if (!active) return false;

  if (name == "define") {
    const std::string macro = macroName();
    if (macro.empty()) {
      m_diag.Error(file, line, column, kErrPreprocessor, "#define needs a macro name");
      return false;
    }
    // The parenthesis must touch the name: F(x) is function-like, while F (x) defines F with the
    // body "(x)".
    const size_t after = rest.find(macro) + macro.size();
    // Function-like macros count as defined; the compiler expands them in code.
    if (after < rest.size() && rest[after] == '(') {
      m_macros[macro] = "";
    } else {
      std::string body = rest.substr(after);
      const size_t s = SkipSpace(body, 0);
      body = body.substr(s);
      while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back()))) body.pop_back();
      m_macros[macro] = body;
    }
    return true;
  }
  if (name == "undef") {
    m_macros.erase(macroName());
    return true;
  }
  if (name == "pragma") return true;
  if (name == "line") return false;  // lines are mapped here, not by the text
  if (name == "error") {
    m_diag.Error(file, line, column, 1003, "#error" + rest);
    return false;
  }
  if (name == "include") {
    // The file name is taken as written, without macro expansion.
    const size_t open = rest.find_first_of("\"<");
    const char close = open != std::string::npos && rest[open] == '<' ? '>' : '"';
    const size_t stop = open == std::string::npos ? std::string::npos : rest.find(close, open + 1);
    if (stop == std::string::npos || stop == open + 1) {
      m_diag.Error(file, line, column, kErrPreprocessor, "#include needs a file name in quotes or angle brackets");
      return false;
    }
    const std::string included = rest.substr(open + 1, stop - open - 1);
    if (depth + 1 >= kMaxIncludeDepth) {
      m_diag.Error(file, line, column, kErrPreprocessor, "#include nested too deeply");
      return false;
    }
    if (++m_includeCount > kMaxIncludes) {
      m_diag.Error(file, line, column, kErrPreprocessor,
                   "more than " + std::to_string(kMaxIncludes) + " #include files");
      return false;
    }
    LPCVOID bytes = nullptr;
    UINT size = 0;
    // Without an include handler, each #include ends in this error. The handler receives the
    // including file's data pointer, which is null for the top file.
    if (!m_include ||
        FAILED(m_include->Open(close == '>' ? D3DXINCLUDE_SYSTEM : D3DXINCLUDE_LOCAL, included.c_str(), data, &bytes,
                               &size)) ||
        !bytes) {
      m_diag.Error(file, line, column, kErrOpenFile, "failed to open source file: '" + included + "'");
      return false;
    }
    const char *chars = static_cast<const char *>(bytes);
    // Stops at the first zero byte or at size, whichever comes first.
    std::string contents(chars, strnlen(chars, size));
    const int child = m_diag.AddFile(included);
    Process(child, contents, bytes, out, depth + 1);
    // Closed after Process, because nested includes pass this pointer to Open as their parent
    // data.
    m_include->Close(bytes);
    return false;
  }
  m_diag.Error(file, line, column, kErrPreprocessor, "unknown directive '#" + name + "'");
  return false;
}

// Appends the token, or the full expansion of its macro, to out. The active set holds the names
// now being expanded, so with A defined as A + 1 the inner A is left as an identifier instead of
// recursing forever.
void CEffectPreprocessor::Expand(const shader::SourceToken &token, std::vector<shader::SourceToken> &out,
                                 std::set<std::string> &active) {
  auto found = m_macros.find(token.text);
  if (token.kind != shader::SourceToken::kIdent || found == m_macros.end() || active.count(token.text) ||
      active.size() > kMaxExpansionDepth) {
    out.push_back(token);
    return;
  }
  active.insert(token.text);
  for (const shader::SourceToken &t : shader::TokenizeLine(token.file, token.line, token.column, found->second))
    Expand(t, out, active);
  // Removed again so that a second use beside the first, as in A + A, is expanded too.
  active.erase(token.text);
}

// Computes an #if or #elif condition. Both callers start value at 0 and ignore the result, so a
// condition that fails counts as false.
bool CEffectPreprocessor::Evaluate(int file, int line, int column, const std::string &expression, long &value) {
  const std::vector<shader::SourceToken> tokens = shader::TokenizeLine(file, line, column, expression);
  std::vector<shader::SourceToken> expanded;
  std::set<std::string> expanding;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const shader::SourceToken &t = tokens[i];
    // Handled before expansion, since the operand must be the macro's name and not its body.
    if (t.kind == shader::SourceToken::kIdent && t.text == "defined") {
      size_t j = i + 1;
      const bool paren = j < tokens.size() && tokens[j].text == "(";
      if (paren) ++j;
      if (j >= tokens.size() || tokens[j].kind != shader::SourceToken::kIdent ||
          (paren && (j + 1 >= tokens.size() || tokens[j + 1].text != ")"))) {
        m_diag.Error(file, line, column, kErrPreprocessor, "'defined' needs a macro name");
        return false;
      }
      shader::SourceToken number = t;
      number.kind = shader::SourceToken::kNumber;
      number.text.assign(1, m_macros.count(tokens[j].text) ? '1' : '0');  // not a literal: GCC 12 warns falsely
      expanded.push_back(number);
      // Leaves i on the last token used; the loop then moves past it.
      i = paren ? j + 1 : j;
      continue;
    }
    Expand(t, expanded, expanding);
  }
  // Identifiers that are still left count as 0, as in C, so #if UNKNOWN is false.
  for (shader::SourceToken &t : expanded) {
    if (t.kind == shader::SourceToken::kIdent) {
      t.kind = shader::SourceToken::kNumber;
      t.text.assign(1, '0');
    }
  }
  std::string error;
  if (!shader::EvaluateConditionTokens(expanded, value, error)) {
    m_diag.Error(file, line, column, kErrPreprocessor, "invalid #if expression: " + error);
    value = 0;
    return false;
  }
  return true;
}

}  // namespace fernmoor::effect
