/*
 * Writes tagged comment blocks into shader token streams and finds them again by stepping from
 * instruction to instruction. A search first measures the whole stream, which proves that its
 * instructions end inside the limit, and only then walks it again looking for the tag. A malformed
 * stream therefore yields no comment, even when one stands before the bad token.
 */
#include "ShaderBytecode.h"

#include <cstring>

namespace fernmoor::shader {

void AppendComment(std::vector<Token> &code, Token fourcc, const void *data, std::size_t bytes) {
  // Rounds up to whole tokens: 5 bytes give (5 + 3) / 4 = 2, and with the tag the block's length
  // is 3. The resize below zeroes the padding bytes.
  std::size_t payload = (bytes + sizeof(Token) - 1) / sizeof(Token);
  code.push_back(CommentToken(static_cast<unsigned>(payload + 1)));
  code.push_back(fourcc);
  std::size_t start = code.size();
  code.resize(start + payload, 0);
  if (bytes) std::memcpy(code.data() + start, data, bytes);
}

std::size_t CShaderTokenReader::InstructionLength(std::size_t position, Token version) const {
  Token token = m_code[position];
  unsigned opcode = token & 0xFFFFu;
  if (opcode == kOpComment) return 1 + ((token >> 16) & 0x7FFFu);
  if (opcode == kOpEnd) return 1;
  if (token & kParamBit) return 0;  // a parameter where an instruction belongs
  if (VersionMajor(version) >= 2) return 1 + ((token >> 24) & 0xFu);
  // Shader model 1 stores no lengths: parameters are the tokens with the top bit set, except the
  // four raw constants of def.
  if (opcode == kOpDef) return 6;
  std::size_t length = 1;
  while (position + length < m_limit && (m_code[position + length] & kParamBit)) ++length;
  return length;
}

std::size_t CShaderTokenReader::CountTokens() const {
  if (!m_code || m_limit < 2) return 0;
  Token version = m_code[0];
  if (!IsPixelVersion(version) && !IsVertexVersion(version)) return 0;
  std::size_t position = 1;
  while (position < m_limit) {
    if (m_code[position] == kEndToken) return position + 1;
    std::size_t length = InstructionLength(position, version);
    // Written as a subtraction so that it cannot overflow; a zero length would never advance the
    // walk.
    if (length == 0 || length > m_limit - position) return 0;
    position += length;
  }
  return 0;
}

bool CShaderTokenReader::FindComment(Token fourcc, const void **data, std::size_t *bytes) const {
  std::size_t total = CountTokens();
  if (total == 0) return false;
  Token version = m_code[0];
  std::size_t position = 1;
  while (position + 1 < total) {
    Token token = m_code[position];
    std::size_t length = InstructionLength(position, version);
    if ((token & 0xFFFFu) == kOpComment && length >= 2 && m_code[position + 1] == fourcc) {
      if (data) *data = m_code + position + 2;
      if (bytes) *bytes = (length - 2) * sizeof(Token);
      return true;
    }
    position += length;
  }
  return false;
}

}  // namespace fernmoor::shader
