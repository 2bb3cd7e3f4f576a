/*
 * Joins a vertex and a pixel program text into one linked GL program and caches the result.
 * SpliceProgram renames each main, rewrites the varying declarations so that both sides agree, and
 * appends a new main that wraps the old one. The cache first turns texts into ids through TextId;
 * Get takes three ids and calls Link on a miss. Link compiles the spliced texts, then records
 * attribute, uniform block and uniform details for drawing. Get and the destructor make GL calls,
 * so they need the owning context current.
 */
#include "GlProgram.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

namespace fernmoor::d3d9 {

// The position in this list is also the binding point Link gives the block, so the order must stay
// in step with the block indices.
const char *const kGlBlockNames[kBlockCount] = {"fm_VertexConstants", "fm_PixelConstants", "fm_FixedFunction",
                                                "fm_VertexIntConstants", "fm_PixelIntConstants"};

namespace {

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The word that ends just before `pos` (spaces skipped); `start` gets where it begins.
std::string WordBefore(const std::string &s, size_t pos, size_t &start) {
  // Works backwards, so calls can be chained by passing `start` as the next `pos`: in "flat in
  // vec4 fm_v_A" the name at 13 yields "vec4" at 8, and that yields "in" at 5. The result is empty
  // when no word stands there.
  size_t e = pos;
  while (e > 0 && IsSpace(s[e - 1])) --e;
  size_t b = e;
  while (b > 0 && IsIdentChar(s[b - 1])) --b;
  start = b;
  return s.substr(b, e - b);
}

bool IsFloatType(const std::string &t) { return t == "float" || t == "vec2" || t == "vec3" || t == "vec4"; }
// Valid only for types IsFloatType accepts: it reads the digit at index 3, as in "vec3".
int Components(const std::string &t) { return t == "float" ? 1 : t[3] - '0'; }

// Every whole-word occurrence of `word` at or after `from`, replaced.
void ReplaceWord(std::string &s, const std::string &word, const std::string &with, size_t from = 0) {
  // The neighbouring characters decide what a whole word is, so fm_v_TEXCOORD1 is not touched
  // inside fm_v_TEXCOORD10. The search resumes after the inserted text, so a replacement that
  // contains the word is not replaced again.
  for (size_t pos = s.find(word, from); pos != std::string::npos; pos = s.find(word, pos)) {
    const bool startOk = pos == 0 || !IsIdentChar(s[pos - 1]);
    const bool endOk = pos + word.size() >= s.size() || !IsIdentChar(s[pos + word.size()]);
    if (startOk && endOk) {
      s.replace(pos, word.size(), with);
      pos += with.size();
    } else {
      pos += word.size();
    }
  }
}

// `value` (of `from` components) as a `to` value: widened as (x, y, 0, 1), then cut.
std::string Convert(const std::string &value, const std::string &from, const std::string &to) {
  // A vec2 turned into a vec3 becomes vec4(v, 0.0, 1.0).xyz, that is (x, y, 0). The value is
  // pasted once, so a function call is evaluated once.
  std::string wide;
  switch (Components(from)) {
    case 1: wide = "vec4(" + value + ", 0.0, 0.0, 1.0)"; break;
    case 2: wide = "vec4(" + value + ", 0.0, 1.0)"; break;
    case 3: wide = "vec4(" + value + ", 1.0)"; break;
    default: wide = value; break;
  }
  switch (Components(to)) {
    case 1: return wide + ".x";
    case 2: return wide + ".xy";
    case 3: return wide + ".xyz";
    default: return wide;
  }
}

// Deletes the word from a copy and compares lengths, which reuses the whole-word rule of
// ReplaceWord. This is a plain text search, so a mention in a comment counts too.
bool Mentions(const std::string &s, const std::string &word) {
  std::string copy = s;
  const size_t before = copy.size();
  ReplaceWord(copy, word, "");
  return copy.size() != before;
}

}  // namespace

// Finds each use of the name prefix, then reads backwards to see whether it is a declaration. The
// begin and end offsets refer to the text passed in and go stale once anything before them changes
// length.
std::vector<GlslVarying> FindVaryings(const std::string &source, bool outputs) {
  std::vector<GlslVarying> found;
  const std::string storage = outputs ? "out" : "in";
  for (size_t pos = source.find("fm_v_"); pos != std::string::npos; pos = source.find("fm_v_", pos + 1)) {
    if (pos > 0 && IsIdentChar(source[pos - 1])) continue;
    size_t end = pos;
    while (end < source.size() && IsIdentChar(source[end])) ++end;
    size_t semi = end;
    while (semi < source.size() && IsSpace(source[semi])) ++semi;
    // A declaration has the semicolon right after the name, so arrays, initialisers and comma
    // lists are not picked up. A plain use such as "x = fm_v_A;" passes here but fails the type
    // test below.
    if (semi >= source.size() || source[semi] != ';') continue;
    size_t typeStart = 0, storageStart = 0;
    const std::string type = WordBefore(source, pos, typeStart);
    if (!IsFloatType(type)) continue;
    if (WordBefore(source, typeStart, storageStart) != storage) continue;
    GlslVarying v;
    v.name = source.substr(pos, end - pos);
    v.type = type;
    v.end = semi + 1;
    // Qualifiers before the storage word: interpolation ones are kept, a layout is dropped (the
    // two sides are matched by name).
    size_t begin = storageStart;
    std::string qualifiers;
    // Moves `begin` left over the qualifiers: for "layout(location = 0) flat in vec4 fm_v_COLOR0;"
    // it takes "flat", then skips the layout, and ends at the start of the line with "flat" kept.
    // Any other word or bracket ends the walk.
    for (;;) {
      size_t p = begin;
      while (p > 0 && IsSpace(source[p - 1])) --p;
      if (p > 0 && source[p - 1] == ')') {
        const size_t open = source.rfind('(', p - 1);
        size_t layoutStart = 0;
        if (open == std::string::npos || WordBefore(source, open, layoutStart) != "layout") break;
        begin = layoutStart;
        continue;
      }
      size_t wordStart = 0;
      const std::string word = WordBefore(source, begin, wordStart);
      if (word == "flat" || word == "smooth" || word == "noperspective" || word == "centroid" || word == "sample") {
        // Words are met from right to left, so each goes in front to keep the source order.
        qualifiers = word + (qualifiers.empty() ? "" : " ") + qualifiers;
        begin = wordStart;
        continue;
      }
      break;
    }
    v.begin = begin;
    v.qualifiers = qualifiers;
    found.push_back(v);
  }
  return found;
}

// Only a "main" preceded by void and followed by a bracket counts, and only the first is renamed.
// The text grows by three characters, so offsets have to be taken afterwards.
bool RenameMain(std::string &source) {
  for (size_t pos = source.find("main"); pos != std::string::npos; pos = source.find("main", pos + 4)) {
    if (pos > 0 && IsIdentChar(source[pos - 1])) continue;
    size_t after = pos + 4;
    while (after < source.size() && IsSpace(source[after])) ++after;
    if (after >= source.size() || source[after] != '(') continue;
    size_t voidStart = 0;
    if (WordBefore(source, pos, voidStart) != "void") continue;
    source.replace(pos, 4, "fm_main");
    return true;
  }
  return false;
}

SplicedProgram SpliceProgram(const std::string &vertexText, const std::string &pixelText,
                             const std::string &pixelEpilogue) {
  SplicedProgram out;
  std::string vs = vertexText, ps = pixelText;
  // Each text needs its own main renamed, because the wrappers appended below define a new one
  // that calls fm_main.
  if (!RenameMain(vs)) {
    out.error = "the vertex program has no main()";
    return out;
  }
  if (!RenameMain(ps)) {
    out.error = "the pixel program has no main()";
    return out;
  }
  // The epilogue's inputs (the fog factor) are matched like the program's own: one the vertex side
  // does not write becomes a constant instead of an undefined value.
  if (!pixelEpilogue.empty()) ps += "\n" + pixelEpilogue + "\n";
  const bool spriteCoordinates = Mentions(pixelEpilogue, kSpriteCoordinate);

  // Vertex side: outputs by name, declared without locations. Interpolation qualifiers must agree
  // on both sides: the pixel side's win where it has any.
  const std::vector<GlslVarying> outputs = FindVaryings(vs, true);
  const std::vector<GlslVarying> inputs = FindVaryings(ps, false);
  std::map<std::string, std::string> written, qualifiersOf;
  for (const GlslVarying &o : outputs) written[o.name] = o.type, qualifiersOf[o.name] = o.qualifiers;
  for (const GlslVarying &i : inputs)
    if (!i.qualifiers.empty()) qualifiersOf[i.name] = i.qualifiers;
  auto qualified = [&](const std::string &name) {
    const std::string &q = qualifiersOf[name];
    return q.empty() ? q : q + " ";
  };
  // Goes from the last declaration to the first: a replacement changes the length of the text,
  // which would shift the offsets of those after it but not of those before.
  for (auto it = outputs.rbegin(); it != outputs.rend(); ++it)
    vs.replace(it->begin, it->end - it->begin, qualified(it->name) + "out " + it->type + " " + it->name + ";");
  // Has to be tested before the epilogue is appended, since that mentions gl_PointSize itself.
  const bool ownPointSize = Mentions(vs, "gl_PointSize");
  std::string clipDecl = "out float gl_ClipDistance[" + std::to_string(kGlClipPlanes) + "];\n";
  // A text that redeclares the per-vertex block gets the clip distances (and point size) inside it.
  const size_t block = vs.find("out gl_PerVertex");
  if (block != std::string::npos) {
    const size_t brace = vs.find('{', block);
    if (brace == std::string::npos) {
      out.error = "the vertex program's gl_PerVertex block has no body";
      return out;
    }
    std::string members = "\n    float gl_ClipDistance[" + std::to_string(kGlClipPlanes) + "];";
    if (!ownPointSize) members += "\n    float gl_PointSize;";
    vs.insert(brace + 1, members);
    // The block now declares the array, and a second declaration outside it would not compile.
    clipDecl.clear();
  }
  // Clip distances are taken before the half-pixel shift, so the planes see the position the
  // program wrote. The shift is multiplied by w because the later division by w cancels it,
  // leaving the same offset on screen at any depth.
  vs += "\n// Shared vertex epilogue.\n" + clipDecl +
        "uniform vec2 fm_HalfPixel;\n"
        "uniform vec4 fm_ClipPlanes[" + std::to_string(kGlClipPlanes) + "];\n" +
        (ownPointSize ? "" : "uniform float fm_PointSize;\n") +
        // POINTSIZE_MIN, POINTSIZE_MAX, whether the draw is of points.
        "uniform vec3 fm_PointRange;\n"
        "void main() {\n"
        "  fm_main();\n"
        "  for (int i = 0; i < " + std::to_string(kGlClipPlanes) + "; ++i) gl_ClipDistance[i] = dot(fm_ClipPlanes[i], gl_Position);\n"
        "  gl_Position.xy += fm_HalfPixel * gl_Position.w;\n" +
        (ownPointSize ? "" : "  gl_PointSize = fm_PointSize;\n") +
        // Every point size is clamped to the range, a shader's too; a point of size 0 draws nothing
        // (it is moved before the near plane), where GL would still draw a pixel.
        "  if (fm_PointRange.z != 0.0) {\n"
        "    float size = clamp(gl_PointSize, fm_PointRange.x, max(fm_PointRange.x, fm_PointRange.y));\n"
        "    if (!(size > 0.0)) gl_Position = vec4(0.0, 0.0, -1.0, 1.0);\n"
        "    gl_PointSize = max(size, 1.0);\n"
        "  }\n"
        "}\n";

  // Pixel side: each input takes the type the vertex side writes, or becomes a constant.
  std::string conversions;
  // Backwards again for the sake of the offsets; the renaming further down only changes text after
  // the current declaration.
  for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
    const auto w = written.find(it->name);
    std::string decl;
    if (spriteCoordinates && it->name.rfind("fm_v_TEXCOORD", 0) == 0) {
      // A point sprite's own coordinates replace every set, for shaders too.
      decl = it->type + " " + it->name + ";";
      conversions += "  " + it->name + " = " + Convert(std::string(kSpriteCoordinate) + "()", "vec4", it->type) + ";\n";
    } else if (w == written.end()) {
      // An input the vertex side does not write reads as 1 for colours and 0 for the rest, as an
      // initialised global instead of an input.
      const bool colour = it->name.rfind("fm_v_COLOR", 0) == 0;
      decl = it->type + " " + it->name + " = " + it->type + (colour ? "(1.0);" : "(0.0);");
    } else if (w->second == it->type) {
      decl = qualified(it->name) + "in " + it->type + " " + it->name + ";";
    } else {
      // If the vertex side writes vec2 and the pixel side wants vec4, the input is declared vec2
      // and a global fm_p_ copy takes vec4(v, 0.0, 1.0). The program's uses are renamed to that
      // copy, since GL requires matching types and inputs cannot be assigned.
      const std::string local = "fm_p_" + it->name.substr(5);
      ReplaceWord(ps, it->name, local, it->end);
      decl = qualified(it->name) + "in " + w->second + " " + it->name + ";\n" +
             it->type + " " + local + ";";
      conversions += "  " + local + " = " + Convert(it->name, w->second, it->type) + ";\n";
    }
    ps.replace(it->begin, it->end - it->begin, decl);
  }
  // Conversions come first, so the globals are filled before fm_main reads them; the epilogue
  // follows and can work on what the program wrote. A non-empty epilogue text must define
  // fm_PixelEpilogue.
  ps += "void main() {\n" + conversions + "  fm_main();\n" + (pixelEpilogue.empty() ? "" : "  fm_PixelEpilogue();\n") +
        "}\n";
  out.ok = true;
  out.vertex = std::move(vs);
  out.pixel = std::move(ps);
  return out;
}

// Splits a name such as fm_a_TEXCOORD12 into the usage TEXCOORD and the index 12. The table is in
// D3DDECLUSAGE order, because a word's position becomes the usage value.
bool ParseAttributeName(const std::string &name, BYTE &usage, BYTE &usageIndex) {
  static const char *const kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE",
                                        "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                        "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
  static_assert(std::size(kUsages) == MAXD3DDECLUSAGE + 1);
  if (name.rfind("fm_a_", 0) != 0) return false;
  size_t digits = name.size();
  while (digits > 5 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  // At least one digit is required, and no more than two keeps std::stoi within range. Indices 16
  // to 99 are turned away below.
  if (digits == name.size() || name.size() - digits > 2) return false;
  const std::string word = name.substr(5, digits - 5);
  const int index = std::stoi(name.substr(digits));
  if (index > 15) return false;
  for (BYTE u = 0; u < std::size(kUsages); ++u)
    if (word == kUsages[u]) {
      usage = u;
      usageIndex = static_cast<BYTE>(index);
      return true;
    }
  return false;
}

// --- The cache ------------------------------------------------------------------------------

namespace {

// The source line a GL message points at ("0:12(3): error..." on Mesa, "0(12) : error" elsewhere).
std::string LineOfMessage(const std::string &log, const std::string &source) {
  int line = 0;
  if (std::sscanf(log.c_str(), "0:%d", &line) != 1 && std::sscanf(log.c_str(), "0(%d)", &line) != 1) return {};
  size_t pos = 0;
  for (int i = 1; i < line && pos != std::string::npos; ++i) {
    pos = source.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos) return {};
  return "  line " + std::to_string(line) + ": " + source.substr(pos, source.find('\n', pos) - pos) + "\n";
}

// The shader object is returned even when compilation fails, so the caller must delete it either
// way. Failure shows only in `error`, which is then never empty.
GLuint Compile(GLenum kind, const std::string &source, std::string &error) {
  const GLuint shader = glCreateShader(kind);
  const char *text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte is allocated, so there is a terminator to find even if the driver reports
    // no log.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    error = (kind == GL_VERTEX_SHADER ? "vertex program: " : "pixel program: ") + log + "\n" +
            LineOfMessage(log, source);
  }
  return shader;
}

}  // namespace

CGlProgramCache::~CGlProgramCache() {
  for (auto &[key, program] : m_programs)
    if (program.id) glDeleteProgram(program.id);
}

// Equal texts share one id, and 0 stands for the empty text. m_texts points at the keys held in
// m_ids, so entries must stay in place for as long as ids are in use.
UINT CGlProgramCache::TextId(const std::string &text) {
  if (text.empty()) return 0;
  auto [it, added] = m_ids.emplace(text, static_cast<UINT>(m_texts.size()));
  if (added) m_texts.push_back(&it->first);
  return it->second;
}

const GlLinkedProgram &CGlProgramCache::Get(UINT vertex, UINT pixel, UINT epilogue) {
  // Consecutive draws often use the same programs, and this skips the map lookup for them.
  if (m_last && vertex == m_lastVertex && pixel == m_lastPixel && epilogue == m_lastEpilogue) return *m_last;
  // Each id has 21 bits, so ids must stay below 2097152 or two combinations could share a key.
  const UINT64 key = (static_cast<UINT64>(vertex) << 42) | (static_cast<UINT64>(pixel) << 21) | epilogue;
  auto it = m_programs.find(key);
  if (it == m_programs.end()) {
    static const std::string kNone;
    auto text = [&](UINT id) -> const std::string & { return id < m_texts.size() && id ? *m_texts[id] : kNone; };
    // A failed link is stored as well, so its error is printed once and the work is not repeated
    // on each draw.
    it = m_programs.emplace(key, Link(text(vertex), text(pixel), text(epilogue))).first;
  }
  m_lastVertex = vertex, m_lastPixel = pixel, m_lastEpilogue = epilogue;
  m_last = &it->second;
  return it->second;
}

GlLinkedProgram CGlProgramCache::Link(const std::string &vertex, const std::string &pixel,
                                      const std::string &epilogue) {
  GlLinkedProgram p;
  const SplicedProgram spliced = SpliceProgram(vertex, pixel, epilogue);
  std::string error = spliced.error;
  if (spliced.ok) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, spliced.vertex, error);
    // The pixel program is compiled only if the vertex one succeeded; otherwise fs stays 0 and the
    // first error is kept.
    const GLuint fs = error.empty() ? Compile(GL_FRAGMENT_SHADER, spliced.pixel, error) : 0;
    if (error.empty()) {
      p.id = glCreateProgram();
      glAttachShader(p.id, vs);
      glAttachShader(p.id, fs);
      glLinkProgram(p.id);
      GLint ok = 0;
      glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p.id);
        p.id = 0;
      }
    }
    // GL keeps attached shaders alive until the program goes, so their handles can be released
    // here on success and on failure.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
  }
  // A failure is printed and returned as a program with id 0 and ok unset, which callers must
  // check before drawing.
  if (!error.empty()) {
    std::fprintf(stderr, "fernmoor_d3d9: GL %s%s", error.c_str(), error.back() == '\n' ? "" : "\n");
    return p;
  }
  p.ok = true;

  GLint count = 0;
  glGetProgramiv(p.id, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[64] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(p.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    GlAttribute a;
    // Built-in inputs and names outside the fm_a_ scheme are skipped.
    if (!ParseAttributeName(name, a.usage, a.usageIndex)) continue;
    a.location = glGetAttribLocation(p.id, name);
    // Recorded because GL feeds integer inputs through a separate pointer call,
    // glVertexAttribIPointer.
    a.integer = type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 || type == GL_INT_VEC4 ||
                type == GL_UNSIGNED_INT || type == GL_UNSIGNED_INT_VEC2 || type == GL_UNSIGNED_INT_VEC3 ||
                type == GL_UNSIGNED_INT_VEC4;
    if (a.location >= 0) p.attributes.push_back(a);
  }
  for (GLuint b = 0; b < kBlockCount; ++b) {
    const GLuint index = glGetUniformBlockIndex(p.id, kGlBlockNames[b]);
    // A block the program does not use has no index and is left unbound.
    if (index == GL_INVALID_INDEX) continue;
    glUniformBlockBinding(p.id, index, b);
    glGetActiveUniformBlockiv(p.id, index, GL_UNIFORM_BLOCK_DATA_SIZE, &p.blockBytes[b]);
  }
  // Samplers take the texture unit their name gives: fm_sN is unit N, fm_vsN unit 16 + N.
  glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[64] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    int unit = -1;
    // fm_vs2 becomes unit 18. A number out of range, or a uniform that is no sampler of this kind,
    // falls through to the continue.
    if (std::sscanf(name, "fm_vs%d", &unit) == 1 && unit >= 0 && unit < 4)
      unit += 16;
    else if (std::sscanf(name, "fm_s%d", &unit) != 1 || unit < 0 || unit > 15)
      continue;
    // Uniform values belong to the program, so setting the unit once after linking is enough, and
    // this call does not disturb the program in use.
    glProgramUniform1i(p.id, glGetUniformLocation(p.id, name), unit);
  }
  // A location is -1 when the linked program lacks the uniform, as with fm_PointSize when the
  // vertex text sets its own size; GL ignores writes to -1.
  p.halfPixel = glGetUniformLocation(p.id, "fm_HalfPixel");
  p.clipPlanes = glGetUniformLocation(p.id, "fm_ClipPlanes");
  p.pointSize = glGetUniformLocation(p.id, "fm_PointSize");
  p.pointRange = glGetUniformLocation(p.id, "fm_PointRange");
  return p;
}

}  // namespace fernmoor::d3d9
