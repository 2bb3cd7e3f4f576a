// Shader assembler: turns vs_1_1 .. vs_3_0 and ps_1_1 .. ps_3_0 assembly into Direct3D 9 bytecode.
#pragma once

#include <vector>

#include "ShaderBytecode.h"
#include "ShaderPreprocessor.h"

namespace fernmoor::shader {

class CShaderAssembler {
 public:
  explicit CShaderAssembler(CShaderDiagnostics &diagnostics) : m_diag(diagnostics) {}

  // Assembles the preprocessed tokens; true and the program in code (end token included) when no
  // error was found. Errors go to the diagnostics, one line each, and assembly goes on after them.
  bool Assemble(const std::vector<SourceToken> &tokens, std::vector<Token> &code);

  struct InstructionInfo;  // one row of the instruction table

 private:
  struct Operand;

  bool ParseVersion();
  void ParseStatement(std::vector<Token> &code);
  bool ParseOperand(bool destination, Operand &operand);
  bool ParseRelative(Operand &operand);
  bool ParseComponents(const SourceToken &at, const std::string &letters, bool destination, Operand &operand);
  bool ApplySourceModifier(const SourceToken &at, const std::string &name, Operand &operand);
  bool ResolveRegister(const SourceToken &at, const std::string &name, bool hasIndex, unsigned index,
                       Operand &operand);
  bool CheckAccess(const Operand &operand, bool destination);
  void EncodeOperand(const Operand &operand, bool destination, std::vector<Token> &out) const;
  bool ParseDefinition(const InstructionInfo &info, const Operand &dest, std::vector<Token> &params);
  bool ParseDeclaration(const std::vector<std::string> &modifiers, const SourceToken &at, std::vector<Token> &params);

  const SourceToken *Peek() const { return m_pos < m_tokens->size() ? &(*m_tokens)[m_pos] : nullptr; }
  bool PeekIs(const char *text) const;
  bool AtStatementEnd() const;
  void SkipLine();
  std::string VersionName() const;
  bool IsPixel() const { return m_pixel; }
  bool Sm2() const { return m_version >= 0x200; }

  CShaderDiagnostics &m_diag;
  const std::vector<SourceToken> *m_tokens = nullptr;
  size_t m_pos = 0;
  size_t m_statementStart = 0;
  bool m_pixel = false;
  unsigned m_version = 0;  // major << 8 | minor; 2_x is 0x201
};

}  // namespace fernmoor::shader
