// Front end of the shader assembler: splits source text into tokens, drops comments, expands
// macros, follows #include and conditional blocks. Every token keeps the file, line and column
// it came from, so that errors point at the text the author wrote.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fernmoor::shader {

struct SourceToken {
  enum Kind { kIdent, kNumber, kPunct };
  Kind kind = kPunct;
  std::string text;
  int file = 0;  // index into CShaderDiagnostics::FileName
  int line = 1;
  int column = 1;
  bool lineStart = false;  // first token of a source line
};

// Collects error lines in the form "name(line,column): error Xnnnn: text".
class CShaderDiagnostics {
 public:
  int AddFile(std::string name);
  const std::string &FileName(int file) const { return m_files[static_cast<size_t>(file)]; }
  void Error(int file, int line, int column, int code, const std::string &text);
  void Error(const SourceToken &at, int code, const std::string &text) {
    Error(at.file, at.line, at.column, code, text);
  }
  bool HasErrors() const { return m_errorCount > 0; }
  int ErrorCount() const { return m_errorCount; }
  const std::string &Text() const { return m_text; }

 private:
  std::vector<std::string> m_files;
  std::string m_text;
  int m_errorCount = 0;
};

// Error codes of the assembler's messages.
enum ShaderErrorCode {
  kErrSyntax = 2000,           // malformed statement or token
  kErrPreprocessor = 1000,     // directive, macro or include problem
  kErrUnknownInstruction = 5200,
  kErrVersion = 5201,          // missing, repeated or unsupported version, or instruction not in it
  kErrRegister = 5202,         // unknown register, bad index or wrong use
  kErrOperands = 5203,         // wrong operand count or kind
  kErrModifier = 5204,         // modifier, mask or swizzle not allowed
};

// Reads an included file: (system include, name, including file name) -> contents, or false with
// an error text.
using IncludeReader = std::function<bool(bool system, const std::string &name, const std::string &parent,
                                         std::string &contents, std::string &error)>;

class CShaderPreprocessor {
 public:
  CShaderPreprocessor(CShaderDiagnostics &diagnostics, IncludeReader includeReader)
      : m_diag(diagnostics), m_include(std::move(includeReader)) {}

  // Defines NAME as the tokens of body (as a D3DXMACRO does).
  void Define(const std::string &name, const std::string &body);
  // Appends the tokens of text to out; false when an error was reported.
  bool Run(const std::string &fileName, const char *text, size_t length, std::vector<SourceToken> &out);

 private:
  struct Macro {
    std::vector<SourceToken> body;
  };
  struct Conditional {
    bool active;       // tokens in this branch are kept
    bool taken;        // some branch of this block was active
    bool parentActive;
    bool sawElse;
  };

  void Process(int file, const std::string &text, std::vector<SourceToken> &out, int depth);
  void Directive(int file, int line, int column, const std::string &rest, std::vector<SourceToken> &out,
                 std::vector<Conditional> &conds, int depth);
  void Expand(const SourceToken &token, std::vector<SourceToken> &out, std::set<std::string> &active);
  bool EvaluateCondition(const std::vector<SourceToken> &tokens, const SourceToken &at, long &value);

  CShaderDiagnostics &m_diag;
  IncludeReader m_include;
  std::map<std::string, Macro> m_macros;
  int m_includeCount = 0;
  bool m_tooLarge = false;
};

// Evaluates a C integer expression of numbers and operators (names already replaced): || && == != <
// > <= >= + - * / % ! unary minus and parentheses. False with an error text when it is malformed.
bool EvaluateConditionTokens(const std::vector<SourceToken> &tokens, long &value, std::string &error);

// Splits one line of text (no comments left) into tokens; used for macro bodies and directives.
std::vector<SourceToken> TokenizeLine(int file, int line, int column, const std::string &text);

}  // namespace fernmoor::shader
