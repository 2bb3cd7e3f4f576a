// D3DXCreateEffect: effect text is preprocessed line for line, read into parameters, techniques and
// passes, and every shader a pass names is compiled from the same text (or assembled from its asm
// block); the compiled programs' constant and sampler maps tie the shaders to the parameters.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Effect.h"
#include "EffectParser.h"
#include "EffectPreprocessor.h"
#include "HlslCompiler.h"
#include "ShaderBytecode.h"
#include "ShaderPreprocessor.h"
#include "d3dx9effect.h"

namespace {

using fernmoor::effect::EffectDescription;
using fernmoor::effect::EffectShader;
using fernmoor::effect::FunctionDef;
using fernmoor::effect::LineOrigin;
using fernmoor::effect::PreprocessedText;
using fernmoor::effect::ShaderRequest;
using fernmoor::effect::SourcePlace;
using fernmoor::shader::CShaderDiagnostics;

// Copies the text with its terminating zero, so 5 characters make a 6-byte buffer. A null out
// counts as success, since a caller may not want the messages; on failure *out is left as it was.
HRESULT ToBuffer(const std::string &text, LPD3DXBUFFER *out) {
  if (!out) return D3D_OK;
  LPD3DXBUFFER buffer = nullptr;
  const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &buffer);
  if (FAILED(hr)) return hr;
  std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
  *out = buffer;
  return D3D_OK;
}

// How often the word stands in the GLSL (not as part of a longer name).
int CountWord(const std::string &glsl, const std::string &word) {
  auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  int count = 0;
  for (size_t at = glsl.find(word); at != std::string::npos; at = glsl.find(word, at + 1)) {
    // A dot before the match rules it out too, as the word is then a member of something else. For
    // the word "fm_pc.tint", "fm_pc.tint2" fails on the 2 that follows and "xfm_pc.tint" on the x
    // in front.
    const bool before = at > 0 && (identifier(glsl[at - 1]) || glsl[at - 1] == '.');
    const bool after = at + word.size() < glsl.size() && identifier(glsl[at + word.size()]);
    if (!before && !after) ++count;
  }
  return count;
}

std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Carries one effect from source text to compiled shaders. Read must succeed before Compile, which
// works on the description that Read fills; when either fails, Errors has the messages.
// Description and Shaders return references so that the caller can move the results out.
class CEffectBuilder {
 public:
  CEffectBuilder(const D3DXMACRO *defines, ID3DXInclude *include)
      : m_defines(defines), m_preprocessor(m_diag, defines, include) {}

  // False with the messages in Errors() when the text does not make an effect.
  bool Read(const char *text, size_t length) {
    if (!m_preprocessor.Run(text, length, &m_text)) return false;
    // The parser reports places in the preprocessed text; the callback sends them through Error,
    // which finds the source file and line.
    fernmoor::effect::CEffectParser parser(m_text.text, m_defines,
                                           [this](const SourcePlace &place, int code, const std::string &message) {
                                             Error(place, code, message);
                                           });
    return parser.Parse(&m_description);
  }

  // Tries each request even after one has failed, so a single run reports the errors of all
  // shaders. A failed request still takes its slot, with no tokens. Success is judged by the
  // collected messages, not by CompileOne's result.
  bool Compile() {
    for (size_t i = 0; i < m_description.shaders.size(); ++i) {
      EffectShader shader;
      CompileOne(m_description.shaders[i], i, &shader);
      m_shaders.push_back(std::move(shader));  // indices follow the description's
    }
    return !m_diag.HasErrors() && m_compilerErrors.empty();
  }

  std::string Errors() const { return m_diag.Text() + m_compilerErrors; }
  EffectDescription &Description() { return m_description; }
  std::vector<EffectShader> &Shaders() { return m_shaders; }

 private:
  void Error(const SourcePlace &place, int code, const std::string &message) {
    // Only the file and line are translated; the column is passed on as it came.
    const LineOrigin origin = m_text.Origin(place.line);
    m_diag.Error(origin.file, origin.line, place.column, code, message);
  }

  // "memory(line,col): ..." of a compiler run over the effect's text, told in the effect's own files;
  // lines past the text (the entry wrapper) and lines without a place are blamed on the compile statement.
  void AddCompilerMessages(const std::string &messages, const SourcePlace &statement) {
    size_t start = 0;
    while (start < messages.size()) {
      size_t end = messages.find('\n', start);
      // A last line without a newline runs to the end of the text, and the next start then ends
      // the loop.
      if (end == std::string::npos) end = messages.size();
      const std::string line = messages.substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      int number = statement.line, column = statement.column;
      std::string rest;
      if (line.rfind("memory(", 0) == 0) {
        // "memory(12,5): error ..." gives l = 12, c = 5 and a rest of " error ...". Without a
        // comma after the line number the column is 1.
        char *after = nullptr;
        const long l = std::strtol(line.c_str() + 7, &after, 10);
        const long c = *after == ',' ? std::strtol(after + 1, &after, 10) : 1;
        const size_t close = line.find("):");
        rest = close == std::string::npos ? line : line.substr(close + 2);
        if (l >= 1 && static_cast<size_t>(l) <= m_text.lines.size()) {
          number = static_cast<int>(l);
          column = static_cast<int>(c);
        }
      } else if (line.rfind("memory:", 0) == 0) {
        rest = line.substr(7);
      } else {
        rest = " " + line;
      }
      const LineOrigin origin = m_text.Origin(number);
      m_compilerErrors += m_diag.FileName(origin.file) + "(" + std::to_string(origin.line) + "," +
                          std::to_string(column) + "):" + rest + "\n";
    }
  }

  // Entries with defined unset are passed over, so a name found only among those ends as
  // "entrypoint not found" in CompileOne. The pointer refers into m_description and holds only
  // while that list is unchanged.
  const FunctionDef *FindFunction(const std::string &name) const {
    for (const FunctionDef &f : m_description.functions)
      if (f.name == name && f.defined) return &f;
    return nullptr;
  }

  // An entry point that passes the compile statement's arguments to the function's uniform parameters.
  bool Wrapper(const ShaderRequest &request, const FunctionDef &function, size_t index, std::string *entry,
               std::string *text) {
    bool anyUniform = false;
    for (const auto &p : function.parameters) anyUniform |= p.uniform;
    // With no uniform parameters and no arguments the function serves as the entry point itself,
    // and text stays empty.
    if (!anyUniform && request.arguments.empty()) {
      *entry = function.name;
      return true;
    }
    *entry = "fm_effect_entry" + std::to_string(index);
    // inputs gathers the wrapper's own parameters, call what it hands on. For PS with parameters
    // "float2 uv : TEXCOORD0" and a uniform k, argument 2.0 and index 3, the wrapper is
    // fm_effect_entry3(float2 uv : TEXCOORD0) and its body calls PS(uv, (2.0)).
    std::string inputs, call;
    size_t argument = 0;
    for (const auto &p : function.parameters) {
      if (!call.empty()) call += ", ";
      if (p.uniform) {
        if (argument >= request.arguments.size()) {
          Error(request.place, fernmoor::effect::kErrEffectEntry,
                "'" + function.name + "': no argument for uniform parameter '" + p.name + "'");
          return false;
        }
        // Arguments are used up in the order of the uniform parameters; the parentheses keep each
        // one a single expression inside the call.
        call += "(" + request.arguments[argument++] + ")";
      } else {
        if (!inputs.empty()) inputs += ", ";
        inputs += p.text;
        call += p.name;
      }
    }
    if (argument < request.arguments.size()) {
      Error(request.place, fernmoor::effect::kErrEffectEntry,
            "'" + function.name + "': more arguments than uniform parameters");
      return false;
    }
    // Trimmed so that the test for "void" holds with blanks around the type; a void function is
    // called without return. The newline in front of the wrapper keeps a line comment at the end
    // of the effect text from swallowing it.
    const std::string returnType = Trim(function.returnType);
    *text = "\n" + returnType + " " + *entry + "(" + inputs + ")" + function.semantic + " { " +
            (returnType == "void" ? "" : "return ") + function.name + "(" + call + "); }\n";
    return true;
  }

  // Fills the shader's tokens from the assembler or the HLSL compiler, then maps its registers. On
  // failure the tokens stay empty. The code and errors buffers are owned here and are released on
  // both the failing and the succeeding path.
  bool CompileOne(const ShaderRequest &request, size_t index, EffectShader *shader) {
    shader->pixel = request.pixel;
    LPD3DXBUFFER code = nullptr;
    LPD3DXBUFFER errors = nullptr;
    HRESULT hr;
    if (request.assembly) {
      // Lines before the block keep the assembler's line numbers those of the effect text.
      const std::string text = std::string(static_cast<size_t>(request.assemblyLine - 1), '\n') + request.assemblyText;
      hr = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors);
    } else {
      const DWORD version = fernmoor::hlsl::ProfileVersion(request.profile);
      if (!version) {
        Error(request.place, fernmoor::effect::kErrEffectSyntax, "unknown profile '" + request.profile + "'");
        return false;
      }
      // The profile must fit the kind of shader requested, because the pixel flag later decides
      // whether the tokens go to CreatePixelShader or CreateVertexShader.
      if (fernmoor::shader::IsPixelVersion(version) != request.pixel) {
        Error(request.place, fernmoor::effect::kErrEffectState,
              "'" + request.profile + "' is not a " + (request.pixel ? "pixel" : "vertex") + " shader profile");
        return false;
      }
      const FunctionDef *function = FindFunction(request.function);
      if (!function) {
        Error(request.place, fernmoor::effect::kErrEffectEntry, "'" + request.function + "': entrypoint not found");
        return false;
      }
      std::string entry, wrapper;
      if (!Wrapper(request, *function, index, &entry, &wrapper)) return false;
      // The wrapper goes after the effect text so that it does not shift the line numbers of the
      // text.
      const std::string text = m_description.hlsl + wrapper;
      hr = D3DXCompileShader(text.c_str(), static_cast<UINT>(text.size()), m_defines, nullptr, entry.c_str(),
                             request.profile.c_str(), 0, &code, &errors, nullptr);
    }
    if (FAILED(hr)) {
      // errors may be null, for instance when no buffer could be made for the message. The
      // fallback starts with "memory:", so it is placed at the compile statement.
      AddCompilerMessages(errors ? static_cast<const char *>(errors->GetBufferPointer()) : "memory: error X3000: compilation failed",
                          request.place);
      if (errors) errors->Release();
      if (code) code->Release();
      return false;
    }
    if (errors) errors->Release();
    // The tokens are copied before the release, since the pointer leads into the buffer. The size
    // is in bytes: 64 bytes make 16 tokens.
    const DWORD *tokens = static_cast<const DWORD *>(code->GetBufferPointer());
    shader->tokens.assign(tokens, tokens + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
    MapProgram(shader);
    return true;
  }

  // Gives -1 for an unknown name; MapProgram tests for that before it uses the index.
  int FindParameter(const std::string &name) const {
    for (size_t i = 0; i < m_description.parameters.size(); ++i)
      if (m_description.parameters[i].name == name) return static_cast<int>(i);
    return -1;
  }

  // Which parameter fills which registers, and which sampler parameter drives which stage.
  void MapProgram(EffectShader *shader) const {
    fernmoor::hlsl::CompiledProgram program;
    if (!fernmoor::hlsl::DecodeProgram(shader->tokens.data(), shader->tokens.size(), &program)) return;  // assembly
    // Every global is in every program; only what the program reads is sent to it.
    const std::string block = shader->pixel ? "fm_pc." : "fm_vc.";
    for (const auto &binding : program.constants) {
      const int parameter = FindParameter(binding.name);
      if (CountWord(program.glsl, block + binding.name) == 0) continue;
      // Object parameters such as textures and samplers have no numeric value to load into
      // constant registers.
      if (parameter < 0 || m_description.parameters[static_cast<size_t>(parameter)].parameterClass == D3DXPC_OBJECT)
        continue;
      shader->constants.push_back({parameter, binding.byteOffset, binding.byteSize});
      // Ends as one past the highest register used: a binding of 4 registers at 0 and one of 2 at
      // 6 give 8.
      shader->registerCount = std::max(shader->registerCount, binding.firstRegister + binding.registerCount);
    }
    for (const auto &binding : program.samplers) {
      const int parameter = FindParameter(binding.name);
      // The declaration is one occurrence in itself, so two is the least count that shows a use.
      if (parameter < 0 || CountWord(program.glsl, binding.glslName) < 2) continue;  // declared, never sampled
      const D3DXPARAMETER_TYPE type = m_description.parameters[static_cast<size_t>(parameter)].type;
      // This range test relies on the sampler types, from the plain one to the cube, being
      // consecutive in the enumeration.
      if (type < D3DXPT_SAMPLER || type > D3DXPT_SAMPLERCUBE) continue;
      // Direct3D numbers vertex samplers apart from pixel samplers: stage 1 of a vertex shader
      // becomes D3DVERTEXTEXTURESAMPLER1.
      shader->samplers.push_back({parameter, shader->pixel ? binding.stage : D3DVERTEXTEXTURESAMPLER0 + binding.stage});
    }
  }

  const D3DXMACRO *m_defines;
  CShaderDiagnostics m_diag;
  fernmoor::effect::CEffectPreprocessor m_preprocessor;
  PreprocessedText m_text;
  EffectDescription m_description;
  std::vector<EffectShader> m_shaders;
  std::string m_compilerErrors;
};

}  // namespace

// *ppEffect is set only once everything is built, so a failing call leaves it null. Bad arguments
// give D3DERR_INVALIDCALL, a compiled effect D3DXERR_INVALIDDATA, and text that does not read or
// compile E_FAIL with the builder's messages.
HRESULT WINAPI D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                                const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                                LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT *ppEffect, LPD3DXBUFFER *ppCompilationErrors) {
  (void)Flags;
  (void)pPool;
  if (ppEffect) *ppEffect = nullptr;
  if (ppCompilationErrors) *ppCompilationErrors = nullptr;
  if (!pDevice || !pSrcData || SrcDataLen == 0 || !ppEffect) return D3DERR_INVALIDCALL;
  const char *text = static_cast<const char *>(pSrcData);
  // Compiled effects (fx_2_0 binaries start with 01 09 FF FE) are not read, only effect text.
  static const unsigned char kCompiledTag[4] = {0x01, 0x09, 0xFF, 0xFE};
  if (SrcDataLen >= 4 && std::memcmp(text, kCompiledTag, 4) == 0) {
    ToBuffer("memory(1,1): error X3000: compiled effects are not supported, only effect text\n", ppCompilationErrors);
    return D3DXERR_INVALIDDATA;
  }
  CEffectBuilder builder(pDefines, pInclude);
  // strnlen ends the text at its first zero byte, so a length that counts the terminator does no
  // harm. Compile is not run after a failed Read.
  if (!builder.Read(text, strnlen(text, SrcDataLen)) || !builder.Compile()) {
    ToBuffer(builder.Errors(), ppCompilationErrors);
    return E_FAIL;
  }
  // Taken by reference so that the device shaders created in the loop are stored in the same
  // elements that move into the effect.
  std::vector<EffectShader> &shaders = builder.Shaders();
  for (EffectShader &shader : shaders) {
    // A device that cannot take a shader keeps the effect, with the techniques using it invalid.
    if (shader.pixel) pDevice->CreatePixelShader(shader.tokens.data(), &shader.pixelShader);
    else pDevice->CreateVertexShader(shader.tokens.data(), &shader.vertexShader);
  }
  *ppEffect = new fernmoor::effect::CEffect(pDevice, std::move(builder.Description()), std::move(shaders));
  return D3D_OK;
}
