/*
 * Compiles GLSL pairs, draws a single vertex through them and reads the result back as floats. One
 * harness, made on first use, owns the GL context and the objects that draws share: the float
 * target, the uniform buffer and a 2D and a cube texture per stage. Link yields a program whose
 * block is bound to point 2 and whose samplers are bound to their stage's unit; Draw relies on
 * both. The constructor leaves a message in m_problem when set-up fails, and the GL calls must not
 * be used then.
 */
#include "gl_harness.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fernmoor::d3d9::testing {

// Rows are 16 pixels of four floats, so (8, 8) starts at float (8 * 16 + 8) * 4 = 544. Both
// coordinates must lie in 0 to 15.
Float4 Readback::At(int x, int y) const {
  const float *p = &pixels[static_cast<size_t>((y * kTarget + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

int Readback::Covered() const {
  int n = 0;
  for (size_t i = 3; i < pixels.size(); i += 4) n += pixels[i] > 0;
  return n;
}

namespace {

// Replaces the first exact 11-character match; text with main spelt otherwise comes back
// unchanged.
std::string Renamed(std::string source) {
  const size_t at = source.find("void main()");
  if (at != std::string::npos) source.replace(at, 11, "void fm_main()");
  return source;
}

// Prefixes each line with its number so that line references in a GL log can be looked up.
std::string Numbered(const std::string &source) {
  std::string out = "   1 ";
  int line = 1;
  for (char c : source) {
    out += c;
    if (c == '\n') {
      char number[16];
      std::snprintf(number, sizeof number, "%4d ", ++line);
      out += number;
    }
  }
  return out + "\n";
}

GLuint Compile(GLenum kind, const std::string &source, std::string &error) {
  const GLuint shader = glCreateShader(kind);
  const char *text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    // Appended, not assigned, so one Link can report both a vertex and a pixel failure. The shader
    // is returned even then, and Link deletes it.
    error += std::string(kind == GL_VERTEX_SHADER ? "vertex: " : "pixel: ") + log + Numbered(source);
  }
  return shader;
}

}  // namespace

GlHarness &GlHarness::Instance() {
  static GlHarness harness;
  return harness;
}

GlHarness::GlHarness() {
  // The last argument, 0, keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    m_problem = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window *window = SDL_CreateWindow("ff", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window || !SDL_GL_CreateContext(window)) {
    m_problem = std::string("GL context: ") + SDL_GetError();
    return;
  }
  // Direct3D's clip space: depth 0 to 1, y up with row 0 at the top.
  if (epoxy_gl_version() >= 45) {
    // Core from GL 4.5, an extension before; GL's own default would map depth from -1 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  } else if (epoxy_has_gl_extension("GL_ARB_clip_control")) {
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  } else {
    m_problem = "no clip control";
    return;
  }
  glGenFramebuffers(1, &m_fbo);
  glGenTextures(1, &m_target);
  glBindTexture(GL_TEXTURE_2D, m_target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, Readback::kTarget, Readback::kTarget, 0, GL_RGBA, GL_FLOAT, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) m_problem = "float target incomplete";
  // A core profile refuses to draw without a vertex array object bound, even though no arrays are
  // used here.
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_ubo);
  glGenTextures(kTextureStages, m_tex2d.data());
  glGenTextures(kTextureStages, m_cube.data());
  // Lets the vertex program's gl_PointSize set how much of the target the point covers.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glViewport(0, 0, Readback::kTarget, Readback::kTarget);
}

GlLinked GlHarness::Link(const std::string &vertex, const std::string &pixel, const std::string &epilogue) {
  GlLinked out;
  const std::string vs = Renamed(vertex) + "void main() {\n  fm_main();\n}\n";
  const std::string ps = Renamed(pixel) + epilogue + "void main() {\n  fm_main();\n" +
                         (epilogue.empty() ? "" : "  fm_PixelEpilogue();\n") + "}\n";
  const GLuint v = Compile(GL_VERTEX_SHADER, vs, out.error), p = Compile(GL_FRAGMENT_SHADER, ps, out.error);
  const GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, p);
  glLinkProgram(program);
  // Attached shaders are only marked here; GL frees them along with the program.
  glDeleteShader(v);
  glDeleteShader(p);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // When a shader failed to compile the link fails as well, and its log would add nothing.
  if (!ok && out.error.empty()) {
    char log[4096] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    out.error = std::string("link: ") + log + Numbered(vs) + Numbered(ps);
  }
  if (!out.error.empty()) {
    glDeleteProgram(program);
    return out;
  }
  const GLuint block = glGetUniformBlockIndex(program, "fm_FixedFunction");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 2);
  // glUniform1i writes to the program in use. A sampler the linker dropped has location -1 and is
  // skipped.
  glUseProgram(program);
  for (UINT i = 0; i < kTextureStages; ++i) {
    const std::string name = "fm_s" + std::to_string(i);
    const GLint at = glGetUniformLocation(program, name.c_str());
    if (at >= 0) glUniform1i(at, static_cast<GLint>(i));
  }
  out.program = program;
  return out;
}

std::pair<GLint, GLint> GlHarness::BlockMember(GLuint program, const char *name) {
  const std::string full = std::string("fm_FixedFunction.") + name;
  const char *names[] = {full.c_str()};
  GLuint index = GL_INVALID_INDEX;
  glGetUniformIndices(program, 1, names, &index);
  if (index == GL_INVALID_INDEX) return {-1, -1};
  GLint offset = -1, size = 0;
  glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
  // For an array this is the number of elements, not bytes; a plain member gives 1.
  glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_SIZE, &size);
  return {offset, size};
}

GLint GlHarness::BlockSize(GLuint program) {
  const GLuint block = glGetUniformBlockIndex(program, "fm_FixedFunction");
  if (block == GL_INVALID_INDEX) return -1;
  GLint size = 0;
  glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
  return size;
}

Readback GlHarness::Draw(GLuint program, const FixedFunctionBlock &block, const Vertex &vertex,
                         const StageTextures &textures) {
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindBuffer(GL_UNIFORM_BUFFER, m_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 2, m_ubo);
  for (UINT i = 0; i < kTextureStages; ++i) {
    // An unused stage gets one zero texel, which also replaces what an earlier draw left there.
    const Texels none = {Float4{}};
    const Texels &texels = textures[i].empty() ? none : textures[i];
    // Four texels give width 2 and height 4 / 2 = 2; two give 2x1.
    const GLsizei width = texels.size() == 1 ? 1 : 2, height = static_cast<GLsizei>(texels.size()) / width;
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, m_tex2d[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Both kinds are bound to the same unit; the sampler's type picks one. Each cube face is
    // filled with the first texel.
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_cube[i]);
    for (GLenum face = 0; face < 6; ++face)
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(program);
  glBindVertexArray(m_vao);
  // No attribute array is enabled, so the vertex takes these constant values; names the program
  // lacks are ignored.
  for (const auto &[name, value] : vertex) {
    const GLint at = glGetAttribLocation(program, name.c_str());
    if (at >= 0) glVertexAttrib4fv(static_cast<GLuint>(at), value.data());
  }
  glDrawArrays(GL_POINTS, 0, 1);
  Readback out;
  out.pixels.resize(Readback::kTarget * Readback::kTarget * 4);
  glReadPixels(0, 0, Readback::kTarget, Readback::kTarget, GL_RGBA, GL_FLOAT, out.pixels.data());
  // Generic attributes keep their values: put them back so that the next draw starts alike.
  for (GLuint i = 0; i < 16; ++i) glVertexAttrib4f(i, 0, 0, 0, 1);
  return out;
}

// The varying's type must match the vertex output, or the link fails.
std::string ProbePixelGlsl(const char *varying, bool scalar) {
  std::string s = "#version 330 core\n";
  s += std::string("in ") + (scalar ? "float " : "vec4 ") + varying + ";\n";
  s += "layout(location = 0) out vec4 fm_o_COLOR0;\nvoid main() {\n";
  s += std::string("  fm_o_COLOR0 = vec4(") + varying + ");\n}\n";
  return s;
}

}  // namespace fernmoor::d3d9::testing
