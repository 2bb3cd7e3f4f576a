/*
 * Packs a compiled shader into a token stream and unpacks it again. The stream is a version token,
 * one comment tagged kProgramFourCC and an end token; the comment holds a text with a header line,
 * one line per binding or variable, and the GLSL source last. Encoder and decoder must agree on
 * that text, so a change to one record means changing both.
 */
#include "HlslProgram.h"

#include <sstream>

#include "ShaderBytecode.h"

namespace fernmoor::hlsl {

// Returns false, leaving tokens untouched, when the text does not fit in one comment.
bool EncodeProgram(const CompiledProgram &program, std::vector<DWORD> *tokens) {
  std::ostringstream out;
  out << "FMHLSL 1\n";
  if (!program.uniformBlock.empty()) out << "block " << program.uniformBlock << "\n";
  // Fields are split at spaces when read back, so a name must be non-empty and free of whitespace.
  for (const ConstantBinding &c : program.constants)
    out << "const " << c.name << " " << c.firstRegister << " " << c.registerCount << " " << c.byteOffset << " "
        << c.byteSize << "\n";
  for (const SamplerBinding &s : program.samplers)
    out << "sampler " << s.name << " " << s.glslName << " " << s.stage << "\n";
  for (const StageVariable &v : program.inputs) out << "input " << v.glslName << " " << v.usage << " " << v.usageIndex << "\n";
  for (const StageVariable &v : program.outputs)
    out << "output " << v.glslName << " " << v.usage << " " << v.usageIndex << "\n";
  out << "glsl\n" << program.glsl;
  std::string payload = out.str();
  // The NUL marks where the text ends, since a comment is measured in whole tokens and may end in
  // padding.
  payload.push_back('\0');
  // One comment holds at most 0x7FFF tokens, the tag among them.
  if ((payload.size() + 3) / 4 + 1 > 0x7FFF) return false;
  // The largest payload that gets here is 32766 x 4 = 131064 bytes, NUL included.
  tokens->clear();
  tokens->push_back(program.version);
  fernmoor::shader::AppendComment(*tokens, kProgramFourCC, payload.data(), payload.size());
  tokens->push_back(fernmoor::shader::kOpEnd);
  return true;
}

// limit counts tokens, not bytes. program is assigned only after every line has parsed, so a
// failure leaves it as it was.
bool DecodeProgram(const DWORD *tokens, std::size_t limit, CompiledProgram *program) {
  if (!tokens || limit < 2) return false;
  const void *data = nullptr;
  std::size_t bytes = 0;
  fernmoor::shader::CShaderTokenReader reader(tokens, limit);
  if (!reader.FindComment(kProgramFourCC, &data, &bytes)) return false;
  std::string payload(static_cast<const char *>(data), bytes);
  payload = payload.substr(0, payload.find('\0'));
  // The first match ends the records, so a later "glsl" line inside the source does no harm.
  // Without records, the newline ending the header line serves as the leading one.
  const std::size_t glslAt = payload.find("\nglsl\n");
  if (payload.rfind("FMHLSL 1\n", 0) != 0 || glslAt == std::string::npos) return false;
  CompiledProgram result;
  result.version = tokens[0];
  result.glsl = payload.substr(glslAt + 6);
  std::istringstream in(payload.substr(0, glslAt));
  std::string line;
  // Skips the header line, which was checked above.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "block") {
      fields >> result.uniformBlock;
    } else if (kind == "const") {
      ConstantBinding c;
      fields >> c.name >> c.firstRegister >> c.registerCount >> c.byteOffset >> c.byteSize;
      result.constants.push_back(c);
    } else if (kind == "sampler") {
      SamplerBinding s;
      fields >> s.name >> s.glslName >> s.stage;
      result.samplers.push_back(s);
    } else if (kind == "input" || kind == "output") {
      StageVariable v;
      fields >> v.glslName >> v.usage >> v.usageIndex;
      (kind == "input" ? result.inputs : result.outputs).push_back(v);
    } else {
      // An unknown kind, or a blank line, rejects the whole program.
      return false;
    }
    // Catches missing or malformed fields; reaching the end of the line after the last field does
    // not set fail.
    if (fields.fail()) return false;
  }
  *program = std::move(result);
  return true;
}

}  // namespace fernmoor::hlsl
