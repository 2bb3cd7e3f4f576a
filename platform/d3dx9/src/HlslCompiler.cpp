#include "HlslCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "HlslGlobalNames.h"
#include "ShaderBytecode.h"

namespace fernmoor::hlsl {
namespace {

void InitializeOnce() {
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "TEXCOORD3" -> ("TEXCOORD", 3); "SV_Position" -> ("POSITION", 0); "VPOS" stays itself.
void SplitSemantic(std::string_view semantic, std::string *usage, unsigned *index) {
  std::string text = Upper(semantic);
  if (text.rfind("SV_", 0) == 0) text = text.substr(3);
  if (text == "TARGET") text = "COLOR";
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  *index = digits < text.size() ? static_cast<unsigned>(std::stoul(text.substr(digits))) : 0;
  if (text.rfind("TARGET", 0) == 0) text = "COLOR" + text.substr(6);
  *usage = text.substr(0, digits);
  if (usage->rfind("TARGET", 0) == 0) *usage = "COLOR";
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      std::string line(text.substr(start, i - start));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = i + 1;
    }
  }
  return lines;
}

// D3DX numbers its messages; the common ones keep their numbers so readers can tell them apart.
const char *ErrorCode(std::string_view text) {
  if (text.find("undeclared identifier") != std::string_view::npos ||
      text.find("unknown variable") != std::string_view::npos)
    return "X3004";
  if (text.find("no matching overloaded function") != std::string_view::npos) return "X3013";
  if (text.find("redefinition") != std::string_view::npos) return "X3003";
  if (text.find("l-value specifies const object") != std::string_view::npos) return "X3025";
  if (text.find("entry point") != std::string_view::npos || text.find("Entry point") != std::string_view::npos)
    return "X3501";
  if (text.find("syntax error") != std::string_view::npos) return "X3000";
  return "X3000";
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "name:12: rest" -> ("name", 12, "rest"); false when the line names no place.
bool SplitLocation(std::string_view text, std::string *name, unsigned long *line, std::string *rest) {
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
    const std::size_t end = text.find(':', colon + 1);
    if (end == std::string_view::npos) return false;
    if (AllDigits(text.substr(colon + 1, end - colon - 1))) {
      *name = std::string(text.substr(0, colon));
      *line = std::stoul(std::string(text.substr(colon + 1, end - colon - 1)));
      std::string_view tail = text.substr(end + 1);
      while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
      *rest = std::string(tail);
      return true;
    }
  }
  return false;
}

// Rewrites glslang's "ERROR: name:line: 'token' : text" lines to "name(line,col): error Xnnnn: text";
// the column is where the quoted token first stands on that line of that file (1 when it does not).
// Included files are named by their own name and counted in their own lines.
std::string RewriteLog(std::string_view log, std::string_view source, const char *sourceName,
                       const std::map<std::string, std::string> &included) {
  const std::vector<std::string> mainLines = SplitLines(source);
  std::map<std::string, std::vector<std::string>> includedLines;
  std::string out;
  bool anyError = false;
  for (const std::string &line : SplitLines(log)) {
    bool error;
    std::string_view body(line);
    if (body.rfind("ERROR: ", 0) == 0) {
      error = true;
      body.remove_prefix(7);
    } else if (body.rfind("WARNING: ", 0) == 0) {
      error = false;
      body.remove_prefix(9);
    } else {
      continue;
    }
    const char *kind = error ? "error " : "warning ";
    unsigned long number = 0;
    std::string text, file;
    if (SplitLocation(body, &file, &number, &text)) {
      const std::vector<std::string> *lines = &mainLines;
      if (file != sourceName) {
        const auto found = included.find(file);
        if (found != included.end()) {
          auto [at, fresh] = includedLines.try_emplace(file);
          if (fresh) at->second = SplitLines(found->second);
          lines = &at->second;
        } else {
          file = sourceName;  // a place glslang names otherwise is the main text's
        }
      }
      const std::vector<std::string> &sourceLines = *lines;
      unsigned column = 1;
      const std::size_t close = text.size() > 1 && text[0] == '\'' ? text.find("' : ", 1) : std::string::npos;
      if (close != std::string::npos) {
        const std::string token = text.substr(1, close - 1);
        text = text.substr(close + 4);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!token.empty()) text += " '" + token + "'";
        if (!token.empty() && number >= 1 && number <= sourceLines.size()) {
          const std::size_t at = sourceLines[number - 1].find(token);
          if (at != std::string::npos) column = static_cast<unsigned>(at + 1);
        }
      }
      out += file + "(" + std::to_string(std::max(number, 1ul)) + "," + std::to_string(column) +
             "): " + kind + ErrorCode(text) + ": " + text + "\n";
    } else {
      text = std::string(body);
      if (text.find("compilation errors") != std::string::npos) continue;  // the count repeats the lines above
      out += std::string(sourceName) + ": " + kind + ErrorCode(text) + ": " + text + "\n";
    }
    anyError |= error;
  }
  if (!anyError) out += std::string(sourceName) + ": error X3000: compilation failed\n";
  return out;
}

std::string Preamble(const D3DXMACRO *defines) {
  std::string preamble;
  for (const D3DXMACRO *d = defines; d && d->Name; ++d) {
    preamble += "#define ";
    preamble += d->Name;
    preamble += " ";
    // A definition spans one line, as it does on a command line.
    for (const char *c = d->Definition ? d->Definition : "1"; *c; ++c) preamble += (*c == '\n' || *c == '\r') ? ' ' : *c;
    preamble += "\n";
  }
  return preamble;
}

// Hands glslang's #include requests to the caller's D3DX include handler.
class CIncludeBridge final : public glslang::TShader::Includer {
 public:
  explicit CIncludeBridge(ID3DXInclude *handler) : m_handler(handler) {}
  // Serves again, by name, the files another bridge served, without any handler.
  explicit CIncludeBridge(const std::map<std::string, std::string> &replay) : m_handler(nullptr), m_replay(&replay) {}
  IncludeResult *includeLocal(const char *name, const char *, size_t depth) override {
    return Open(D3DXINCLUDE_LOCAL, name, depth);
  }
  IncludeResult *includeSystem(const char *name, const char *, size_t depth) override {
    return Open(D3DXINCLUDE_SYSTEM, name, depth);
  }
  // The text of every file served, by its name.
  const std::map<std::string, std::string> &Texts() const { return m_texts; }
  void releaseInclude(IncludeResult *result) override {
    if (!result) return;
    if (m_handler) m_handler->Close(result->userData);
    delete result;
  }

 private:
  // The effect and assembly preprocessors' bounds: a file that includes itself, once or several times,
  // ends there, not when memory does (glslang sets no limit of its own).
  static constexpr size_t kMaxDepth = 16;
  static constexpr int kMaxIncludes = 256;
  IncludeResult *Open(D3DXINCLUDE_TYPE type, const char *name, size_t depth) {
    LPCVOID data = nullptr;
    UINT bytes = 0;
    if (depth > kMaxDepth || ++m_opened > kMaxIncludes) return nullptr;
    if (m_replay) {
      const auto served = m_replay->find(name);
      if (served == m_replay->end()) return nullptr;
      return new IncludeResult(name, served->second.data(), served->second.size(), nullptr);
    }
    if (!m_handler || FAILED(m_handler->Open(type, name, nullptr, &data, &bytes)) || !data) return nullptr;
    m_texts[name].assign(static_cast<const char *>(data), bytes);
    return new IncludeResult(name, static_cast<const char *>(data), bytes, const_cast<void *>(data));
  }
  ID3DXInclude *m_handler;
  const std::map<std::string, std::string> *m_replay = nullptr;
  int m_opened = 0;
  std::map<std::string, std::string> m_texts;  // kept for the columns of their messages
};

struct SpvcContext {
  spvc_context ctx = nullptr;
  std::string error;
  SpvcContext() {
    spvc_context_create(&ctx);
    spvc_context_set_error_callback(
        ctx, [](void *self, const char *text) { static_cast<SpvcContext *>(self)->error = text; }, this);
  }
  ~SpvcContext() { spvc_context_destroy(ctx); }
  SpvcContext(const SpvcContext &) = delete;
  SpvcContext &operator=(const SpvcContext &) = delete;
};

const std::vector<std::pair<const spvc_reflected_resource *, std::size_t>> ResourceList(spvc_resources resources,
                                                                                      spvc_resource_type type) {
  const spvc_reflected_resource *list = nullptr;
  std::size_t count = 0;
  spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
  return {{list, count}};
}

// Replaces the input declaration `[layout(...)] in <type> fm_VPOS;` (or fm_VFACE) by a macro of GL's
// own values, as wide as the declared type.
void DefineScreenInput(const std::string &name, std::string *glsl) {
  const std::size_t at = glsl->find(" " + name + ";");
  if (at == std::string::npos) return;
  const std::size_t lineStart = glsl->rfind('\n', at) + 1;
  const std::size_t typeStart = glsl->rfind(' ', at - 1) + 1;
  const std::string type = glsl->substr(typeStart, at - typeStart);
  std::string value;
  if (name == "fm_VFACE") {
    value = "(gl_FrontFacing ? 1.0 : -1.0)";
    if (type != "float") value = type + value;
  } else if (type == "float") {
    value = "floor(gl_FragCoord.x)";
  } else if (type == "vec2") {
    value = "floor(gl_FragCoord.xy)";
  } else {
    value = type + "(floor(gl_FragCoord.xy), vec2(0.0, 1.0))";
    if (type == "vec3") value = "vec3(floor(gl_FragCoord.xy), 0.0)";
  }
  glsl->replace(lineStart, at + name.size() + 2 - lineStart, "#define " + name + " (" + value + ")");
}

bool CrossCompile(const std::vector<unsigned> &spirv, bool pixel, CompiledProgram *program, std::string *error) {
  SpvcContext context;
  spvc_parsed_ir ir = nullptr;
  spvc_compiler compiler = nullptr;
  spvc_resources resources = nullptr;
  if (spvc_context_parse_spirv(context.ctx, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
      spvc_context_create_compiler(context.ctx, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
          SPVC_SUCCESS ||
      spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
    *error = context.error;
    return false;
  }

  for (auto [list, count] : ResourceList(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)) {
    for (std::size_t i = 0; i < count; ++i) {
      spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
      // Vertex and pixel constants are separate register files, so the blocks differ by name too.
      program->uniformBlock = pixel ? "fm_PixelConstants" : "fm_VertexConstants";
      spvc_compiler_set_name(compiler, list[i].base_type_id, program->uniformBlock.c_str());
      spvc_compiler_set_name(compiler, list[i].id, pixel ? "fm_pc" : "fm_vc");
      const unsigned members = spvc_type_get_num_member_types(type);
      for (unsigned m = 0; m < members; ++m) {
        ConstantBinding binding;
        const char *name = spvc_compiler_get_member_name(compiler, list[i].base_type_id, m);
        binding.name = name ? name : "";
        unsigned offset = 0;
        std::size_t size = 0;
        spvc_compiler_type_struct_member_offset(compiler, type, m, &offset);
        spvc_compiler_get_declared_struct_member_size(compiler, type, m, &size);
        binding.byteOffset = offset;
        binding.byteSize = static_cast<unsigned>(size);
        binding.firstRegister = offset / 16;
        binding.registerCount = static_cast<unsigned>((offset % 16 + size + 15) / 16);
        program->constants.push_back(binding);
      }
    }
  }
  for (auto [list, count] : ResourceList(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE)) {
    for (std::size_t i = 0; i < count; ++i) {
      SamplerBinding binding;
      binding.name = list[i].name ? list[i].name : "";
      binding.stage = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
      // Vertex texture samplers have units of their own (16 + stage), so their own names.
      binding.glslName = (pixel ? "fm_s" : "fm_vs") + std::to_string(binding.stage);
      spvc_compiler_set_name(compiler, list[i].id, binding.glslName.c_str());
      program->samplers.push_back(binding);
    }
  }
  // Vertex inputs are bound by usage, varyings meet by semantic name, pixel outputs by location.
  auto stage = [&](spvc_resource_type type, const char *prefix, std::vector<StageVariable> *out, bool locate) {
    for (auto [list, count] : ResourceList(resources, type)) {
      for (std::size_t i = 0; i < count; ++i) {
        const char *semantic = spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic);
        StageVariable variable;
        SplitSemantic(semantic && *semantic ? semantic : (list[i].name ? list[i].name : ""), &variable.usage,
                      &variable.usageIndex);
        variable.glslName = prefix + variable.usage + std::to_string(variable.usageIndex);
        // The vertex position and the pixel's screen position are GL's own variables.
        SpvBuiltIn builtIn = SpvBuiltInMax;
        if (!pixel && type == SPVC_RESOURCE_TYPE_STAGE_OUTPUT && variable.usage == "POSITION" && variable.usageIndex == 0)
          builtIn = SpvBuiltInPosition;
        // VPOS (whole-number pixel position, top-left origin) and VFACE (front: positive) are made from
        // gl_FragCoord and gl_FrontFacing once the text is out: VPOS is most often a float2.
        if (pixel && type == SPVC_RESOURCE_TYPE_STAGE_INPUT && (variable.usage == "VPOS" || variable.usage == "VFACE")) {
          variable.glslName = "fm_" + variable.usage;
          spvc_compiler_set_name(compiler, list[i].id, variable.glslName.c_str());
          spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
          out->push_back(variable);
          continue;
        }
        if (pixel && type == SPVC_RESOURCE_TYPE_STAGE_OUTPUT && variable.usage == "DEPTH") builtIn = SpvBuiltInFragDepth;
        if (builtIn != SpvBuiltInMax) {
          spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
          spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationBuiltIn, builtIn);
          variable.glslName = builtIn == SpvBuiltInPosition ? "gl_Position" : "gl_FragDepth";
          out->push_back(variable);
          continue;
        }
        spvc_compiler_set_name(compiler, list[i].id, variable.glslName.c_str());
        if (locate) spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, variable.usageIndex);
        else spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
        out->push_back(variable);
      }
    }
  };
  stage(SPVC_RESOURCE_TYPE_STAGE_INPUT, pixel ? "fm_v_" : "fm_a_", &program->inputs, false);
  stage(SPVC_RESOURCE_TYPE_STAGE_OUTPUT, pixel ? "fm_o_" : "fm_v_", &program->outputs, pixel);

  spvc_compiler_options options = nullptr;
  spvc_compiler_create_compiler_options(compiler, &options);
  spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
  // No z remap: the back end's context takes Direct3D clip space as it is (z from 0 to w).
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FIXUP_DEPTH_CONVENTION, SPVC_FALSE);
  spvc_compiler_install_compiler_options(compiler, options);
  const char *glsl = nullptr;
  if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || !glsl) {
    *error = context.error;
    return false;
  }
  program->glsl = glsl;
  for (const StageVariable &v : program->inputs)
    if (v.glslName == "fm_VPOS" || v.glslName == "fm_VFACE") DefineScreenInput(v.glslName, &program->glsl);
  return true;
}

// The checks above refuse the malformed programs known to crash glslang's parser, but not every one: the
// whole compile is tried first in a child process, so that a crash there refuses the program instead of ending
// this process. The child compiles exactly what is compiled here after it (the same texts and settings, the
// include files the scan read served again by name); nothing of the caller runs in it, and it leaves by _exit.
bool SurvivesCompile(const std::function<void(glslang::TShader &)> &configure,
                     const std::map<std::string, std::string> &includes, EShLanguage language, bool pixel,
                     EShMessages messages) {
  const pid_t child = fork();
  if (child < 0) return true;  // no child to try it in: compiled here, as without the trial
  if (child == 0) {
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
    glslang::TShader shader(language);
    configure(shader);
    CIncludeBridge served(includes);
    if (shader.parse(GetDefaultResources(), 100, false, messages, served)) {
      glslang::TProgram linked;
      linked.addShader(&shader);
      if (linked.link(messages) && linked.mapIO()) {
        std::vector<unsigned> spirv;
        glslang::SpvOptions options;
        options.validate = false;
        glslang::GlslangToSpv(*linked.getIntermediate(language), spirv, &options);
        CompiledProgram program;
        std::string error;
        CrossCompile(spirv, pixel, &program, &error);
      }
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return true;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

DWORD ProfileVersion(std::string_view profile) {
  // vs_1_1, vs_2_0, vs_2_a/x, vs_3_0; ps_1_1 .. ps_1_4, ps_2_0, ps_2_a/b/x, ps_3_0.
  if (profile.size() != 6 || profile[2] != '_' || profile[4] != '_') return 0;
  const bool pixel = profile.substr(0, 2) == "ps";
  if (!pixel && profile.substr(0, 2) != "vs") return 0;
  const char major = profile[3], minor = profile[5];
  if (major == '1') {
    if (pixel ? (minor < '1' || minor > '4') : minor != '1') return 0;
    return fernmoor::shader::VersionToken(pixel, 1, static_cast<unsigned>(minor - '0'));
  }
  if (major == '2' && (minor == '0' || minor == 'a' || minor == 'x' || (pixel && minor == 'b')))
    return fernmoor::shader::VersionToken(pixel, 2, 0);
  if (major == '3' && minor == '0') return fernmoor::shader::VersionToken(pixel, 3, 0);
  return 0;
}

bool CompileHlsl(std::string_view source, const D3DXMACRO *defines, ID3DXInclude *include, const char *entry,
                 const char *profile, const char *sourceName, CompiledProgram *program, std::string *errors) {
  const DWORD version = profile ? ProfileVersion(profile) : 0;
  if (!version) {
    *errors = std::string(sourceName) + ": error X3000: unknown profile '" + (profile ? profile : "") + "'\n";
    return false;
  }
  if (!entry || !*entry) {
    *errors = std::string(sourceName) + ": error X3501: no entry point given\n";
    return false;
  }
  InitializeOnce();
  const bool pixel = fernmoor::shader::IsPixelVersion(version);
  const EShLanguage language = pixel ? EShLangFragment : EShLangVertex;
  const std::string text(source);
  const char *strings[] = {text.c_str()};
  const int lengths[] = {static_cast<int>(text.size())};
  const char *names[] = {sourceName};
  const std::string preamble = Preamble(defines);
  auto configure = [&](glslang::TShader &shader) {
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(entry);
    shader.setSourceEntryPoint(entry);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
  };
  const EShMessages messages =
      static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
  // One compile at a time: the trial below forks, and no other thread may be inside glslang then.
  static std::mutex compiling;
  const std::lock_guard<std::mutex> hold(compiling);
  std::string preprocessed;
  std::map<std::string, std::string> includes;
  {
    // glslang's parser crashes on a global redefined with another type and on an entry point's unnamed
    // parameter, so the preprocessed text is checked for them first; a preprocessing error is the parse's.
    glslang::TShader scan(language);
    configure(scan);
    CIncludeBridge scanIncluder(include);
    scan.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, messages, &preprocessed, scanIncluder);
    const std::string refused = CheckGlobalNames(preprocessed, sourceName, entry);
    if (!refused.empty()) {
      *errors = RewriteLog(refused, source, sourceName, scanIncluder.Texts());
      return false;
    }
    includes = scanIncluder.Texts();
  }
  if (!SurvivesCompile(configure, includes, language, pixel, messages)) {
    *errors = std::string(sourceName) + ": error X3000: the compiler cannot read this program\n";
    return false;
  }
  glslang::TShader shader(language);
  configure(shader);
  CIncludeBridge includer(include);
  if (!shader.parse(GetDefaultResources(), 100, false, messages, includer)) {
    *errors = RewriteLog(shader.getInfoLog(), source, sourceName, includer.Texts());
    return false;
  }
  glslang::TProgram linked;
  linked.addShader(&shader);
  if (!linked.link(messages) || !linked.mapIO()) {
    *errors = RewriteLog(linked.getInfoLog(), source, sourceName, includer.Texts());
    return false;
  }
  std::vector<unsigned> spirv;
  glslang::SpvOptions spvOptions;
  spvOptions.validate = false;
  glslang::GlslangToSpv(*linked.getIntermediate(language), spirv, &spvOptions);

  CompiledProgram result;
  result.version = version;
  std::string crossError;
  if (!CrossCompile(spirv, pixel, &result, &crossError)) {
    *errors = std::string(sourceName) + ": error X3000: cannot translate the program: " + crossError + "\n";
    return false;
  }
  *program = std::move(result);
  return true;
}

}  // namespace fernmoor::hlsl
