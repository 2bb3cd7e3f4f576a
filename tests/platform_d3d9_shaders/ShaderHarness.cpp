/*
 * Draws a pair of translated GLSL stages in a hidden window's GL context and returns the picture.
 * The context is made once, on the first Get, and Draw and CompileProblems then work on whatever
 * context is current, so Get has to succeed first. A draw links the program, clears a fresh
 * target, fills the uniform blocks, binds textures and vertex attributes by the names the
 * translated text uses, draws and reads back. A stage that is not given is replaced by a small
 * generated one that matches the interface of the other. The GL objects of a draw are deleted
 * before it returns.
 */
#include "ShaderHarness.h"

#include "GlFixedFunction.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>

namespace fernmoor::d3d9::testing {

namespace {

// The position in this list is also the binding point, and it has to match the order of the data
// and size arrays in Draw: float constants first, then integers, vertex before pixel in each pair.
const char *const kBlockNames[] = {"fm_VertexConstants", "fm_PixelConstants", "fm_VertexIntConstants",
                                   "fm_PixelIntConstants"};

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the closing zero and is 0 when there is no log, so at least one
  // character is kept. Returning through c_str() cuts the string at that zero.
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log.c_str();
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return log.c_str();
}

// A pass-through vertex stage that feeds what the pixel stage reads from the quad's attributes.
std::string PassThroughVertex(const GlslStage *pixel) {
  std::string decl = "#version 330 core\nin vec4 fm_a_POSITION0;\n", body = "  gl_Position = fm_a_POSITION0;\n";
  if (pixel) {
    for (const GlslStage::Var &v : pixel->inputs) {
      // The input as the pixel text declares it (HLSL programs read vec2 and the like).
      std::string type = "vec4";
      // The output has to be declared with the type the pixel stage reads, or the two stages do
      // not link. The type is found by searching the pixel text for a declaration such as "vec2
      // fm_v_TEXCOORD0;", and vec4 stands when none of the shorter ones is there.
      for (const char *t : {"float", "vec2", "vec3"})
        if (pixel->source.find(std::string(t) + " " + v.name + ";") != std::string::npos) type = t;
      // The attributes are always vec4, so the value is cut down to the width of the output.
      static const std::map<std::string, std::string> kPart = {
          {"float", ".x"}, {"vec2", ".xy"}, {"vec3", ".xyz"}, {"vec4", ""}};
      // Drops the five characters of the "fm_v_" prefix: "fm_v_TEXCOORD0" becomes "TEXCOORD0" and
      // is fed from "fm_a_TEXCOORD0".
      const std::string usage = v.name.substr(5);
      decl += "in vec4 fm_a_" + usage + ";\nout " + type + " " + v.name + ";\n";
      body += "  " + v.name + " = fm_a_" + usage + kPart.at(type) + ";\n";
    }
  }
  return decl + "void main() {\n" + body + "}\n";
}

// A pixel stage that shows the vertex stage's first colour.
std::string PassThroughPixel(const GlslStage *vertex) {
  bool colour = false;
  if (vertex)
    for (const GlslStage::Var &v : vertex->outputs) colour |= v.name == "fm_v_COLOR0";
  // Without a colour to show, the quad comes out in opaque magenta, 0xFFFF00FF when read back.
  // Reading an input the vertex stage does not write would be a link error.
  if (!colour) return "#version 330 core\nout vec4 fm_o_COLOR0;\nvoid main() { fm_o_COLOR0 = vec4(1.0, 0.0, 1.0, 1.0); }\n";
  return "#version 330 core\nin vec4 fm_v_COLOR0;\nout vec4 fm_o_COLOR0;\nvoid main() { fm_o_COLOR0 = fm_v_COLOR0; }\n";
}

// Leaves the texture bound to the active unit, which Draw relies on: it selects the unit first.
// The caller owns the returned name.
GLuint MakeTexture(const HarnessTexture &t) {
  GLuint id = 0;
  glGenTextures(1, &id);
  const GLenum target = t.kind == SamplerKind::Cube ? GL_TEXTURE_CUBE_MAP
                        : t.kind == SamplerKind::Volume ? GL_TEXTURE_3D
                                                        : GL_TEXTURE_2D;
  glBindTexture(target, id);
  const GLint filter = t.linear ? GL_LINEAR : GL_NEAREST;
  // GL's default minifying filter uses mipmaps, and with only level 0 loaded the texture would
  // count as incomplete. The plain filters and the maximum level of 0 avoid that.
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
  const auto w = static_cast<GLsizei>(t.width), h = static_cast<GLsizei>(t.height), d = static_cast<GLsizei>(t.depth);
  // D3DCOLOR is B, G, R, A in memory.
  if (t.kind == SamplerKind::Cube) {
    // The faces lie one after another in the texel list and GL numbers its face targets in the
    // same order. With an edge of 2, face 3 (-y) starts at texel 3 * 2 * 2 = 12.
    for (unsigned face = 0; face < 6; ++face)
      glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   t.texels.data() + face * t.width * t.height);
  } else if (t.kind == SamplerKind::Volume) {
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, w, h, d, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.texels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.texels.data());
  }
  return id;
}

}  // namespace

HarnessDraw DefaultDraw() {
  HarnessDraw d;
  // Positions are already in clip space with w = 1, so a vertex stage that passes them on covers
  // the whole target.
  d.attributes["POSITION0"] = {{{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, -1, 0.5f, 1}}};
  d.attributes["TEXCOORD0"] = {{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}};
  d.attributes["COLOR0"] = {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
  return d;
}

CShaderHarness *CShaderHarness::Get(std::string *error) {
  // Static like the harness, because the set-up runs only once: later calls after a failure get
  // null again with this same reason and no new attempt.
  static std::string failure;
  static std::unique_ptr<CShaderHarness> harness = [] {
    std::unique_ptr<CShaderHarness> made;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      failure = std::string("no video: ") + SDL_GetError();
      return made;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window *window = SDL_CreateWindow("shaders", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
      failure = std::string("no GL 4.5 context: ") + SDL_GetError();
      return made;
    }
    // Direct3D's clip space and top-left origin, as the device's back end runs.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // The constructor is private, so std::make_unique could not call it.
    made.reset(new CShaderHarness());
    return made;
  }();
  if (!harness && error) *error = failure;
  return harness.get();
}

std::string CShaderHarness::CompileProblems(const std::string &source, bool pixel) {
  const GLuint shader = glCreateShader(pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
  const char *text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // The prefix keeps the result from being empty when the driver fails a shader without a log,
  // since empty means success.
  std::string log = ok ? std::string() : "compile failed: " + ShaderLog(shader);
  glDeleteShader(shader);
  return log;
}

bool CShaderHarness::Draw(const GlslStage *vertex, const GlslStage *pixel, const HarnessDraw &draw,
                          std::vector<D3DCOLOR> *pixels, std::string *error) {
  // Each generated stage is built from the other one, so that their inputs and outputs meet.
  const std::string texts[2] = {vertex ? vertex->source : PassThroughVertex(pixel),
                                pixel ? pixel->source : PassThroughPixel(vertex)};
  const GLuint program = glCreateProgram();
  GLuint shaders[2];
  for (int i = 0; i < 2; ++i) {
    shaders[i] = glCreateShader(i ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    const char *text = texts[i].c_str();
    glShaderSource(shaders[i], 1, &text, nullptr);
    glCompileShader(shaders[i]);
    GLint ok = GL_FALSE;
    glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
    // A failed stage does not end the draw here. The second stage is still compiled, so both logs
    // are gathered, and the link below then fails and returns.
    if (!ok) *error += std::string(i ? "pixel" : "vertex") + " stage: " + ShaderLog(shaders[i]) + "\n" + texts[i];
    glAttachShader(program, shaders[i]);
  }
  // An output location set this way takes effect at the next link, so this has to come before
  // glLinkProgram.
  glBindFragDataLocation(program, 0, "fm_o_COLOR0");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // The shaders are still attached, so GL only marks them and frees them together with the
  // program.
  for (GLuint s : shaders) glDeleteShader(s);
  if (!linked) {
    *error += "link: " + ProgramLog(program);
    glDeleteProgram(program);
    return false;
  }
  // The program has to be current before the sampler uniforms are set further down, as glUniform1i
  // writes to the current program.
  glUseProgram(program);

  // Target.
  GLuint target = 0, fbo = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kHarnessSize, kHarnessSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, kHarnessSize, kHarnessSize);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Culling is off, so the winding does not remove triangles; it decides what a pixel stage sees
  // when it asks for its facing.
  glFrontFace(GL_CW);  // Direct3D's front faces are clockwise
  // The colour is 0xAARRGGBB, so red comes from bits 16 to 23 and alpha from the top byte. The
  // default 0xFF000000 clears to opaque black.
  glClearColor(static_cast<float>((draw.clear >> 16) & 0xFF) / 255.0f, static_cast<float>((draw.clear >> 8) & 0xFF) / 255.0f,
               static_cast<float>(draw.clear & 0xFF) / 255.0f, static_cast<float>(draw.clear >> 24) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  // Constants.
  GLuint blocks[4];
  glGenBuffers(4, blocks);
  const void *data[4] = {draw.vertexFloats.data(), draw.pixelFloats.data(), nullptr, nullptr};
  std::array<std::array<int, 4>, 32> ints[2]{};
  for (int s = 0; s < 2; ++s) {
    const auto &i = s ? draw.pixelInts : draw.vertexInts;
    const auto &b = s ? draw.pixelBools : draw.vertexBools;
    // Integers and booleans share one block of 32 vectors per stage: i0 to i15 fill slots 0 to 15,
    // and the booleans follow in the x component of slots 16 to 31. b3, for example, is found in
    // slot 19.
    for (unsigned n = 0; n < 16; ++n) ints[s][n] = i[n], ints[s][16 + n] = {b[n], 0, 0, 0};
    data[2 + s] = ints[s].data();
  }
  const GLsizeiptr sizes[4] = {sizeof draw.vertexFloats, sizeof draw.pixelFloats, sizeof ints[0], sizeof ints[1]};
  for (GLuint b = 0; b < 4; ++b) {
    glBindBuffer(GL_UNIFORM_BUFFER, blocks[b]);
    glBufferData(GL_UNIFORM_BUFFER, sizes[b], data[b], GL_STATIC_DRAW);
    const GLuint index = glGetUniformBlockIndex(program, kBlockNames[b]);
    // A block that the linked program does not use has no index. That is normal, for instance with
    // a generated stage, and its buffer is simply left unbound.
    if (index == GL_INVALID_INDEX) continue;
    glUniformBlockBinding(program, index, b);
    glBindBufferBase(GL_UNIFORM_BUFFER, b, blocks[b]);
  }
  // The bump matrices travel in the fixed-function block.
  FixedFunctionBlock fixed{};
  // The byte count is that of the block's field, so the harness's array has to be at least as
  // large and laid out the same way.
  std::memcpy(fixed.bumpMatrix, draw.bumpMatrix.data(), sizeof fixed.bumpMatrix);
  std::memcpy(fixed.bumpLuminance, draw.bumpLuminance.data(), sizeof fixed.bumpLuminance);
  GLuint fixedBlock = 0;
  glGenBuffers(1, &fixedBlock);
  glBindBuffer(GL_UNIFORM_BUFFER, fixedBlock);
  glBufferData(GL_UNIFORM_BUFFER, sizeof fixed, &fixed, GL_STATIC_DRAW);
  const GLuint fixedIndex = glGetUniformBlockIndex(program, "fm_FixedFunction");
  if (fixedIndex != GL_INVALID_INDEX) {
    // Binding points 0 to 3 belong to the constant blocks above.
    glUniformBlockBinding(program, fixedIndex, 4);
    glBindBufferBase(GL_UNIFORM_BUFFER, 4, fixedBlock);
  }

  // Samplers by their units.
  std::vector<GLuint> textures;
  for (const GlslStage *stage : {vertex, pixel}) {
    if (!stage) continue;
    // Both stages look up the same texture map, since the unit numbers of vertex and pixel
    // samplers do not overlap there. A sampler is pointed at its unit even when the case gives no
    // texture for it.
    for (const GlslStage::Sampler &s : stage->samplers) {
      glUniform1i(glGetUniformLocation(program, s.name.c_str()), static_cast<GLint>(s.unit));
      const auto t = draw.textures.find(s.unit);
      if (t == draw.textures.end()) continue;
      glActiveTexture(GL_TEXTURE0 + s.unit);
      textures.push_back(MakeTexture(t->second));
    }
  }

  // The quad: two triangles over the corners.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  std::vector<GLuint> buffers;
  GLint attributes = 0;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
  for (GLint a = 0; a < attributes; ++a) {
    char name[128];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, static_cast<GLuint>(a), sizeof name, nullptr, &size, &type, name);
    const GLint location = glGetAttribLocation(program, name);
    // Built-in inputs such as gl_VertexID can be listed as active but have no location, so they
    // are passed over.
    if (location < 0 || std::strncmp(name, "fm_a_", 5) != 0) continue;
    const auto found = draw.attributes.find(name + 5);
    if (found == draw.attributes.end()) {
      // The array of this attribute stays disabled in the new vertex array object, so every vertex
      // reads this constant (0, 0, 0, 1).
      glVertexAttrib4f(static_cast<GLuint>(location), 0, 0, 0, 1);
      continue;
    }
    float vertices[6][4];
    // Corners are top-left, top-right, bottom-left, bottom-right. The triangles are 0-1-2 and
    // 2-1-3, both clockwise on screen and sharing the edge between corners 1 and 2.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int v = 0; v < 6; ++v) std::memcpy(vertices[v], found->second[order[v]].data(), sizeof vertices[v]);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    buffers.push_back(buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  glDrawArrays(GL_TRIANGLES, 0, 6);

  pixels->assign(kHarnessSize * kHarnessSize, 0);
  // The target is still bound here. Format and type give each pixel as a D3DCOLOR, and with the
  // upper-left clip origin the first row is the top one, so pixel (3, 2) is at 2 * 32 + 3 = 67.
  glReadPixels(0, 0, kHarnessSize, kHarnessSize, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
  // GL keeps an error until it is asked for, so one query after the readback covers the calls of
  // the draw. The result is acted on after the clean-up, so a failed draw releases its objects as
  // well.
  const GLenum glError = glGetError();

  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
  glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  glDeleteBuffers(4, blocks);
  glDeleteBuffers(1, &fixedBlock);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &target);
  glUseProgram(0);
  glDeleteProgram(program);
  if (glError != GL_NO_ERROR) {
    *error = "GL error " + std::to_string(glError);
    return false;
  }
  return true;
}

}  // namespace fernmoor::d3d9::testing
