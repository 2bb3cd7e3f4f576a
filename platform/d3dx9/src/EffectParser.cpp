/*
 * Reads an effect source in one forward pass over its tokens, collecting parameters, functions,
 * techniques and shader requests while building an HLSL copy in which the effect syntax it has
 * taken over is overwritten with spaces. Parse sets m_out and hands each top-level construct to
 * Technique or Declaration, which descend through passes, states, annotations and constant
 * expressions. The methods share the cursor m_pos, and token offsets index both m_text and the
 * HLSL copy, so neither may change length. Names resolve against parameters recorded so far, so a
 * parameter must be declared before a state uses it. The first error sets m_failed, and the
 * callers unwind without trying to recover.
 */
#include "EffectParser.h"
#include "EffectValues.h"

#include <cctype>

namespace fernmoor::effect {
namespace {

// Bounds the storage InitParameter allocates per parameter: a float4x4 array of 4096 elements
// already takes 4096 * 16 = 65536 values.
constexpr size_t kMaxElements = 4096;
// ConstantFactor tests this before it counts itself, so 65 nested factors pass and the 66th is
// reported.
constexpr int kMaxExpressionDepth = 64;

// The match is case-sensitive. Declaration skips these words and remembers just static and
// row_major.
bool IsModifier(const std::string &word) {
  static const char *const modifiers[] = {"uniform",   "static",       "const",         "extern",      "shared",
                                          "volatile",  "row_major",    "column_major",  "inline",      "precise",
                                          "nointerpolation", "linear", "centroid",      "noperspective", "groupshared"};
  for (const char *m : modifiers)
    if (word == m) return true;
  return false;
}

// "float", "half3", "int4x4", "bool2": base type, rows and columns.
bool ScalarTypeName(const std::string &word, D3DXPARAMETER_TYPE *type, UINT *rows, UINT *columns, bool *vector,
                    bool *matrix) {
  // No base name is a prefix of another, so the order of the table does not affect the result.
  static const std::pair<const char *, D3DXPARAMETER_TYPE> bases[] = {
      {"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT}, {"int", D3DXPT_INT},
      {"uint", D3DXPT_INT},    {"dword", D3DXPT_INT},  {"bool", D3DXPT_BOOL}};
  for (const auto &[base, baseType] : bases) {
    const size_t n = std::strlen(base);
    if (word.compare(0, n, base) != 0) continue;
    // The outputs are written before the suffix is checked, so a name like "floatData" changes
    // them and still returns false. Read them only after a true result.
    const std::string rest = word.substr(n);
    *type = baseType;
    *rows = *columns = 1;
    *vector = *matrix = false;
    if (rest.empty()) return true;
    // One digit is a column count: "half3" gives 1 row and 3 columns.
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
      *columns = static_cast<UINT>(rest[0] - '0');
      *vector = true;
      return true;
    }
    // Rows come first: "int4x3" gives 4 rows and 3 columns. "float1x1" still counts as a matrix,
    // not as a scalar.
    if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4') {
      *rows = static_cast<UINT>(rest[0] - '0');
      *columns = static_cast<UINT>(rest[2] - '0');
      *matrix = true;
      return true;
    }
  }
  return false;
}

}  // namespace

// Text and tokens must come from the same string, because later code cuts pieces out of m_text by
// token offsets. The loops below also need the token list to end with a kEnd token.
CEffectParser::CEffectParser(const std::string &text, const D3DXMACRO *defines, ErrorSink error)
    : m_text(text), m_tokens(Tokenize(text, defines)), m_error(std::move(error)) {}

// Looking past the end yields the last token, so callers can test several tokens ahead without a
// bounds check. The list must not be empty.
const Token &CEffectParser::Peek(size_t ahead) const {
  const size_t at = m_pos + ahead;
  return at < m_tokens.size() ? m_tokens[at] : m_tokens.back();
}

// Returns the current token and moves on, but stays on the last one, so repeated calls at the end
// of the input keep returning it. The reference points into m_tokens, which parsing does not
// modify, so it stays valid after the cursor moves.
const Token &CEffectParser::Next() {
  const Token &token = Peek();
  if (m_pos + 1 < m_tokens.size()) ++m_pos;
  return token;
}

// Ignores case, so "Technique" and "TECHNIQUE" both match; code that needs exact case compares the
// token text itself.
bool CEffectParser::IsIdent(const char *word, size_t ahead) const {
  const Token &t = Peek(ahead);
  return t.kind == Token::kIdent && EqualsNoCase(t.text, word);
}

bool CEffectParser::IsPunct(const char *text, size_t ahead) const {
  const Token &t = Peek(ahead);
  return t.kind == Token::kPunct && t.text == text;
}

// Reporting does not stop anything by itself: the caller must return, and loops that call void
// methods must test m_failed.
void CEffectParser::Error(const Token &at, int code, const std::string &text) {
  m_failed = true;
  m_error({at.line, at.column}, code, text);
}

// Consumes the token only when it matches. On a mismatch the error is already reported, so callers
// just return.
bool CEffectParser::Expect(const char *punct) {
  if (IsPunct(punct)) {
    Next();
    return true;
  }
  const Token &t = Peek();
  Error(t, kErrEffectSyntax,
        std::string("syntax error: expected '") + punct + "', found '" + (t.kind == Token::kEnd ? "<EOF>" : t.text) + "'");
  return false;
}

// Overwrites the half-open range [begin, end) instead of erasing it, and keeps line breaks, so
// lines and columns in the HLSL still agree with the source. Blanking "= 1.5" in "float a = 1.5;"
// leaves five spaces before the semicolon.
void CEffectParser::Blank(size_t begin, size_t end) {
  std::string &hlsl = m_out->hlsl;
  for (size_t i = begin; i < end && i < hlsl.size(); ++i)
    if (hlsl[i] != '\n') hlsl[i] = ' ';
}

// Must be called with the cursor on the opening token. It counts only that kind of bracket, so
// parentheses inside a brace group are passed over, and it leaves the cursor after the matching
// closer. At the end of the input it reports the missing closer.
size_t CEffectParser::SkipGroup() {
  const std::string open = Peek().text;
  const std::string close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : ">";
  int depth = 0;
  while (Peek().kind != Token::kEnd) {
    const Token &t = Next();
    if (t.kind != Token::kPunct) continue;
    if (t.text == open) ++depth;
    else if (t.text == close && --depth == 0) return t.end;
  }
  Error(Peek(), kErrEffectSyntax, "syntax error: unexpected end of file, missing '" + close + "'");
  return m_text.size();
}

// Meant for one call per parser, since the cursor is not rewound. Results are appended to the
// description, and after a false return it may hold whatever was read before the error.
bool CEffectParser::Parse(EffectDescription *out) {
  m_out = out;
  out->hlsl = m_text;
  while (Peek().kind != Token::kEnd && !m_failed) {
    if (IsIdent("technique")) {
      Technique();
    } else if (IsPunct(";")) {
      Next();
    } else if (Peek().kind == Token::kIdent && (Peek().text == "struct" || Peek().text == "typedef")) {
      // Kept for the compiler as written.
      while (Peek().kind != Token::kEnd && !IsPunct(";")) {
        // A brace group is skipped whole so that the semicolons after struct members do not end
        // the loop; the one after the closing brace does.
        if (IsPunct("{")) SkipGroup();
        else Next();
      }
      Next();
    } else {
      Declaration();
    }
  }
  return !m_failed;
}

// Records a technique only when all of it parsed, and removes its text from the HLSL, from the
// keyword to the closing brace.
void CEffectParser::Technique() {
  const size_t begin = Next().begin;
  TechniqueDef technique;
  if (Peek().kind == Token::kIdent) technique.name = Next().text;
  if (IsPunct("<") && !Annotations(&technique.annotations)) return;
  if (!Expect("{")) return;
  while (!m_failed && !IsPunct("}")) {
    if (!IsIdent("pass")) {
      const Token &t = Peek();
      Error(t, kErrEffectSyntax, "syntax error: expected 'pass', found '" + (t.kind == Token::kEnd ? "<EOF>" : t.text) + "'");
      return;
    }
    Next();
    PassDef pass;
    Pass(&pass);
    technique.passes.push_back(std::move(pass));
  }
  // Pass returns nothing, so a failure inside it shows up only in m_failed. Leaving here drops the
  // half-read technique.
  if (m_failed) return;
  // This Next consumes the closing brace, whose end offset completes the blanked range.
  Blank(begin, Next().end);
  m_out->techniques.push_back(std::move(technique));
}

// Name and annotations are both optional. The text is not blanked here because Technique blanks
// the whole block.
void CEffectParser::Pass(PassDef *pass) {
  if (Peek().kind == Token::kIdent) pass->name = Next().text;
  if (IsPunct("<") && !Annotations(&pass->annotations)) return;
  if (!Expect("{")) return;
  if (!StateList(&pass->states, false)) return;
  Expect("}");
}

// Reads entries of the form name[index] = value; and stops in front of the closing brace, which
// the caller consumes. With samplerBlock set, it accepts a narrower group of states and no index.
bool CEffectParser::StateList(std::vector<StateAssignment> *out, bool samplerBlock) {
  while (!m_failed && !IsPunct("}")) {
    const Token &name = Peek();
    // The end of the input also lands here, so an unclosed block is reported instead of looping.
    if (name.kind != Token::kIdent) {
      Error(name, kErrEffectSyntax,
            "syntax error: expected a state name, found '" + (name.kind == Token::kEnd ? "<EOF>" : name.text) + "'");
      return false;
    }
    Next();
    StateAssignment assignment;
    assignment.place = {name.line, name.column};
    assignment.state = FindState(name.text);
    if (!assignment.state) {
      Error(name, kErrEffectState, "unknown state '" + name.text + "'");
      return false;
    }
    const StateInfo &state = *assignment.state;
    if (samplerBlock && state.group != StateGroup::Sampler && state.group != StateGroup::Texture) {
      Error(name, kErrEffectState, "state '" + name.text + "' does not belong in a sampler_state block");
      return false;
    }
    if (IsPunct("[")) {
      Next();
      const Token &index = Next();
      double value = 0;
      bool integer = false;
      // A minus sign arrives as a separate token and fails this test, so no negative value reaches
      // the cast to DWORD below.
      if (index.kind != Token::kNumber || !ParseNumber(index.text, &value, &integer) || !integer) {
        Error(index, kErrEffectSyntax, "syntax error: expected an index for '" + name.text + "'");
        return false;
      }
      // The limit is exclusive: with an indexLimit of 8, indices 0 to 7 pass.
      if (!state.indexed || samplerBlock || value >= state.indexLimit) {
        Error(index, kErrEffectState, "index " + index.text + " is out of range for '" + name.text + "'");
        return false;
      }
      assignment.index = static_cast<DWORD>(value);
      if (!Expect("]")) return false;
    }
    if (!Expect("=")) return false;
    if (!Value(state, &assignment.value)) return false;
    if (!Expect(";")) return false;
    out->push_back(std::move(assignment));
  }
  return !m_failed;
}

// Compares case-sensitively and returns the first match, or -1. Values keep this index rather than
// a pointer, because appending parameters can move the vector's storage.
int CEffectParser::FindParameter(const std::string &name) const {
  for (size_t i = 0; i < m_out->parameters.size(); ++i)
    if (m_out->parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Tries the forms in a fixed order: shader, parameter reference, NULL for textures and samplers,
// then literals. It stops before the semicolon, and a false return means the error has been
// reported.
bool CEffectParser::Value(const StateInfo &state, StateValue *value) {
  if (state.kind == ValueKind::Shader) return ShaderValue(state.group == StateGroup::PixelShader, value);
  // A parameter: <name>, (name) or name.
  const bool angle = IsPunct("<") && Peek(1).kind == Token::kIdent && (IsPunct(">", 2));
  // The closing parenthesis must follow the name directly; otherwise, as in (1 + 2), the text is
  // left to the literal loop.
  const bool paren = IsPunct("(") && Peek(1).kind == Token::kIdent && (IsPunct(")", 2));
  const size_t at = angle || paren ? 1 : 0;
  if (Peek(at).kind == Token::kIdent && !IsIdent("NULL", at)) {
    // Parameters are looked up before named state values, so a parameter with the same name as a
    // state value wins.
    const int parameter = FindParameter(Peek(at).text);
    if (parameter >= 0) {
      const ParameterDef &p = m_out->parameters[static_cast<size_t>(parameter)];
      // Both range tests rely on the texture types, and likewise the sampler types, being
      // consecutive in D3DXPARAMETER_TYPE.
      const bool textureParam = p.type >= D3DXPT_TEXTURE && p.type <= D3DXPT_TEXTURECUBE;
      const bool samplerParam = p.type >= D3DXPT_SAMPLER && p.type <= D3DXPT_SAMPLERCUBE;
      // Texture and sampler states need a parameter of their own kind; other states take any
      // numeric parameter, whatever its size.
      const bool wanted = state.kind == ValueKind::Texture   ? textureParam
                          : state.kind == ValueKind::Sampler ? samplerParam
                                                             : p.parameterClass != D3DXPC_OBJECT;
      if (!wanted) {
        Error(Peek(at), kErrEffectState, "'" + p.name + "' is not a value for '" + state.name + "'");
        return false;
      }
      value->kind = StateValue::kParameter;
      value->parameter = parameter;
      // Skips one token for a bare name (at is 0) and three for a bracketed one (at is 1).
      m_pos += at * 2 + 1;
      return true;
    }
    // A bare or parenthesized name may still be a named value of an ordinary state, so it falls
    // through to the literal loop. Angle brackets can only mean a parameter.
    if (angle || state.kind == ValueKind::Texture || state.kind == ValueKind::Sampler) {
      Error(Peek(at), kErrEffectState, "unknown parameter '" + Peek(at).text + "'");
      return false;
    }
  }
  if (state.kind == ValueKind::Texture || state.kind == ValueKind::Sampler) {
    if (IsIdent("NULL")) {
      Next();
      value->kind = StateValue::kNull;
      return true;
    }
    Error(Peek(), kErrEffectState, std::string("expected a parameter for '") + state.name + "'");
    return false;
  }
  // Literals: a number, named values joined by |, a list in braces or a constructor.
  int depth = 0;
  // Braces and parentheses share one depth counter. For {0, 0, 1, 1} the brace raises depth to 1,
  // four numbers are collected, and the closing brace brings depth back to 0, which ends the loop.
  for (;;) {
    const Token &t = Peek();
    if (t.kind == Token::kPunct && (t.text == "{" || t.text == "(")) {
      ++depth;
      Next();
    } else if (t.kind == Token::kPunct && (t.text == "}" || t.text == ")") && depth > 0) {
      --depth;
      Next();
    } else if (t.kind == Token::kPunct && t.text == "," && depth > 0) {
      Next();
    } else if (t.kind == Token::kPunct && t.text == "|" && depth == 0 && value->isInteger) {
      // Joining needs an integer on the left, so 1.5 | 2 stops before the bar and the caller then
      // reports the missing semicolon.
      Next();
      const Token &n = Next();
      DWORD named = 0;
      double number = 0;
      bool integer = false;
      if (n.kind == Token::kIdent && FindStateValue(state, n.text, &named)) {
        value->dword |= named;
      } else if (n.kind == Token::kNumber && ParseNumber(n.text, &number, &integer) && integer) {
        value->dword |= DwordOf(number);
      } else {
        Error(n, kErrEffectState, "invalid value '" + n.text + "' for '" + state.name + "'");
        return false;
      }
      // Keeps the float form in step with dword: joining values 1 and 4 leaves dword at 5 and
      // numbers holding just 5.0.
      value->numbers.assign(1, static_cast<float>(value->dword));
    } else if (t.kind == Token::kNumber || (t.kind == Token::kPunct && (t.text == "-" || t.text == "+"))) {
      double number = 0;
      // Remembers where the expression starts, so its tokens can be scanned again once the cursor
      // has moved past it.
      const size_t first = m_pos;
      if (!ConstantExpression(&number)) return false;
      // Integer when every number in the expression is written as one (0xFF is, 1.0 and 2f are not).
      bool integer = value->numbers.empty() && IsWhole(number);
      // The result alone cannot decide: 2.0 * 3 is the whole number 6 but was written with a
      // float, while 1 / 2 has already failed the whole-number test with 0.5.
      for (size_t k = first; k < m_pos && integer; ++k) {
        double ignored = 0;
        bool whole = false;
        if (m_tokens[k].kind == Token::kNumber && (!ParseNumber(m_tokens[k].text, &ignored, &whole) || !whole))
          integer = false;
      }
      value->numbers.push_back(static_cast<float>(number));
      // A number inside brackets belongs to a list and is not marked as an integer, so dword is
      // left alone for it.
      value->isInteger = integer && depth == 0;
      if (value->isInteger) value->dword = DwordOf(number);
    } else if (t.kind == Token::kIdent && IsPunct("(", 1) && depth == 0 && value->numbers.empty()) {
      Next();  // a constructor such as float4(...)
    } else if (t.kind == Token::kIdent) {
      DWORD named = 0;
      if (!FindStateValue(state, t.text, &named)) {
        Error(t, kErrEffectState, "invalid value '" + t.text + "' for '" + state.name + "'");
        return false;
      }
      Next();
      value->numbers.push_back(static_cast<float>(named));
      value->dword = named;
      // A named value counts as an integer only while it is the sole entry; a second entry in a
      // list clears the flag.
      value->isInteger = value->numbers.size() == 1;
    } else {
      break;
    }
    if (depth == 0 && !IsPunct("|")) break;
  }
  // Catches an unclosed bracket as well as a value without any number, such as an empty pair of
  // braces.
  if (depth != 0 || value->numbers.empty()) {
    Error(Peek(), kErrEffectState, std::string("invalid value for '") + state.name + "'");
    return false;
  }
  value->kind = StateValue::kLiteral;
  return true;
}

// Accepts NULL, a reference to a shader parameter, or a program written in place with compile or
// asm. The result is an index into m_out->shaders. State assignments and the initializers of
// shader parameters both come through here.
bool CEffectParser::ShaderValue(bool pixel, StateValue *value) {
  const Token start = Peek();
  if (IsIdent("NULL")) {
    Next();
    value->kind = StateValue::kNull;
    return true;
  }
  const bool angle = IsPunct("<") || IsPunct("(");
  if (Peek(angle ? 1 : 0).kind == Token::kIdent && !IsIdent("compile", angle ? 1 : 0) &&
      !IsIdent("asm", angle ? 1 : 0)) {
    const Token &name = Peek(angle ? 1 : 0);
    const int parameter = FindParameter(name.text);
    // The types must agree exactly: a vertex shader parameter is refused for a pixel shader state.
    if (parameter < 0 || m_out->parameters[static_cast<size_t>(parameter)].type !=
                             (pixel ? D3DXPT_PIXELSHADER : D3DXPT_VERTEXSHADER)) {
      Error(name, kErrEffectState, "'" + name.text + "' is not a " + (pixel ? "pixel" : "vertex") + " shader");
      return false;
    }
    // The cursor still stands on the opening bracket, which therefore tells which closer to expect
    // two tokens ahead.
    if (angle && !IsPunct(IsPunct("<") ? ">" : ")", 2)) {
      Error(Peek(2), kErrEffectSyntax, std::string("syntax error: expected '") + (IsPunct("<") ? ">" : ")") + "'");
      return false;
    }
    m_pos += angle ? 3 : 1;
    // A shader parameter declared without a program sets no shader.
    value->shader = m_out->parameters[static_cast<size_t>(parameter)].shader;
    value->kind = value->shader >= 0 ? StateValue::kShader : StateValue::kNull;
    return true;
  }
  ShaderRequest request;
  request.pixel = pixel;
  request.place = {start.line, start.column};
  if (IsIdent("asm")) {
    Next();
    // The test has just failed, so Expect reports the missing brace and returns false.
    if (!IsPunct("{")) return Expect("{");
    // Assembly has its own comments and tokens: find the closing brace in the raw text.
    const Token &open = Peek();
    size_t i = open.end;
    int depth = 1;
    while (i < m_text.size() && depth > 0) {
      const char c = m_text[i];
      // Comments are skipped to the end of the line so that a brace inside one does not change the
      // depth.
      if (c == ';' || (c == '/' && i + 1 < m_text.size() && m_text[i + 1] == '/')) {
        while (i < m_text.size() && m_text[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < m_text.size() && m_text[i + 1] == '*') {
        // An unclosed comment moves to the end of the text, which leaves depth above 0 and leads
        // to the error below.
        const size_t close = m_text.find("*/", i + 2);
        i = close == std::string::npos ? m_text.size() : close + 2;
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}') --depth;
      ++i;
    }
    if (depth > 0) {
      Error(open, kErrEffectSyntax, "syntax error: unexpected end of file in asm block");
      return false;
    }
    request.assembly = true;
    // At this point i is one past the closing brace, so the slice leaves out both braces. In "asm
    // { ps }" open.end is 5 and i is 10, which gives the 4 characters " ps ". The loop after it
    // moves the token cursor up to the same offset.
    request.assemblyText = m_text.substr(open.end, i - 1 - open.end);
    request.assemblyLine = open.line;
    while (Peek().kind != Token::kEnd && Peek().begin < i) Next();
  } else if (IsIdent("compile")) {
    Next();
    const Token &profile = Next();
    const Token &function = Next();
    if (profile.kind != Token::kIdent || function.kind != Token::kIdent) {
      Error(profile, kErrEffectSyntax, "syntax error: expected 'compile profile function(arguments)'");
      return false;
    }
    request.profile = profile.text;
    request.function = function.text;
    if (!Expect("(")) return false;
    // Arguments are kept as source text, split at commas outside nested brackets: Main(f(1, 2), 3)
    // yields "f(1, 2)" and "3".
    size_t argBegin = Peek().begin;
    int depth = 0;
    while (Peek().kind != Token::kEnd) {
      const Token &t = Peek();
      if (t.kind == Token::kPunct && (t.text == "(" || t.text == "[" || t.text == "{")) ++depth;
      if (t.kind == Token::kPunct && (t.text == ")" || t.text == "]" || t.text == "}")) {
        // The closing bracket is left in place for Expect below, which also rejects a ] or } here.
        if (depth == 0) break;
        --depth;
      }
      if (t.kind == Token::kPunct && t.text == "," && depth == 0) {
        request.arguments.push_back(m_text.substr(argBegin, t.begin - argBegin));
        Next();
        argBegin = Peek().begin;
        continue;
      }
      Next();
    }
    // The last argument has no comma after it and is added here. For an empty list both offsets
    // are equal and nothing is added.
    if (Peek().begin > argBegin) request.arguments.push_back(m_text.substr(argBegin, Peek().begin - argBegin));
    if (!Expect(")")) return false;
  } else {
    Error(start, kErrEffectSyntax, "syntax error: expected 'compile', 'asm' or NULL");
    return false;
  }
  // One shader for every use of the same program.
  for (size_t i = 0; i < m_out->shaders.size(); ++i) {
    const ShaderRequest &r = m_out->shaders[i];
    // Place and assembly line are not compared, so a reused program keeps the position of its
    // first use. Arguments compare as text: "a+b" and "a + b" make two requests.
    if (r.pixel == request.pixel && r.assembly == request.assembly && r.profile == request.profile &&
        r.function == request.function && r.arguments == request.arguments && r.assemblyText == request.assemblyText) {
      value->kind = StateValue::kShader;
      value->shader = static_cast<int>(i);
      return true;
    }
  }
  m_out->shaders.push_back(std::move(request));
  value->kind = StateValue::kShader;
  value->shader = static_cast<int>(m_out->shaders.size()) - 1;
  return true;
}

// On success the cursor stands after the type. Apart from a missing ">", a false return reports
// nothing and leaves the message to the caller.
bool CEffectParser::Type(TypeInfo *type) {
  const Token &t = Peek();
  if (t.kind != Token::kIdent) return false;
  const std::string &w = t.text;
  if (ScalarTypeName(w, &type->type, &type->rows, &type->columns, &type->vector, &type->matrix)) {
    type->kind = TypeInfo::kNumeric;
    Next();
    return true;
  }
  // Without angle brackets these mean a float vector of 4 and a float 4x4 matrix; matrix<int, 2,
  // 3> gives 2 rows and 3 columns.
  if (w == "vector" || w == "matrix") {
    Next();
    type->kind = TypeInfo::kNumeric;
    type->type = D3DXPT_FLOAT;
    type->matrix = w == "matrix";
    type->vector = !type->matrix;
    type->rows = type->matrix ? 4 : 1;
    type->columns = 4;
    if (IsPunct("<")) {
      Next();
      UINT dummy1, dummy2;
      bool v, m;
      if (Peek().kind != Token::kIdent || !ScalarTypeName(Next().text, &type->type, &dummy1, &dummy2, &v, &m))
        return false;
      std::vector<UINT> sizes;
      while (IsPunct(",")) {
        Next();
        double n = 0;
        bool integer = false;
        const Token &size = Next();
        if (size.kind != Token::kNumber || !ParseNumber(size.text, &n, &integer) || n < 1 || n > 4) return false;
        sizes.push_back(static_cast<UINT>(n));
      }
      if (!Expect(">")) return false;
      // Once angle brackets are used the sizes are required: two for a matrix, one for a vector.
      // matrix<float> is therefore refused.
      if (type->matrix && sizes.size() == 2) {
        type->rows = sizes[0];
        type->columns = sizes[1];
      } else if (!type->matrix && sizes.size() == 1) {
        type->columns = sizes[0];
      } else {
        return false;
      }
    }
    return true;
  }
  struct Named {
    const char *name;
    TypeInfo::Kind kind;
    D3DXPARAMETER_TYPE type;
  };
  static const Named objects[] = {
      {"texture", TypeInfo::kTexture, D3DXPT_TEXTURE},       {"texture1D", TypeInfo::kTexture, D3DXPT_TEXTURE1D},
      {"texture2D", TypeInfo::kTexture, D3DXPT_TEXTURE2D},   {"texture3D", TypeInfo::kTexture, D3DXPT_TEXTURE3D},
      {"textureCUBE", TypeInfo::kTexture, D3DXPT_TEXTURECUBE}, {"sampler", TypeInfo::kSampler, D3DXPT_SAMPLER},
      {"sampler1D", TypeInfo::kSampler, D3DXPT_SAMPLER1D},   {"sampler2D", TypeInfo::kSampler, D3DXPT_SAMPLER2D},
      {"sampler3D", TypeInfo::kSampler, D3DXPT_SAMPLER3D},   {"samplerCUBE", TypeInfo::kSampler, D3DXPT_SAMPLERCUBE},
      {"string", TypeInfo::kString, D3DXPT_STRING},          {"VertexShader", TypeInfo::kShader, D3DXPT_VERTEXSHADER},
      {"PixelShader", TypeInfo::kShader, D3DXPT_PIXELSHADER}};
  for (const Named &o : objects) {
    // Object type names ignore case, unlike the numeric names above.
    if (EqualsNoCase(w, o.name)) {
      type->kind = o.kind;
      type->type = o.type;
      Next();
      return true;
    }
  }
  // Declaration leaves such a declaration in the HLSL without recording a parameter, and
  // Annotations refuses it.
  type->kind = TypeInfo::kUnknown;  // a struct or another type the compiler knows
  Next();
  return true;
}

// Sizes the value storage that NumericInitializer later fills, so it has to run first. Objects get
// zero rows and columns and no values.
void CEffectParser::InitParameter(ParameterDef *parameter, const TypeInfo &type, UINT elements) {
  parameter->type = type.type;
  parameter->rows = type.rows;
  parameter->columns = type.columns;
  parameter->elements = elements;
  if (type.kind != TypeInfo::kNumeric) {
    parameter->parameterClass = D3DXPC_OBJECT;
    parameter->rows = parameter->columns = 0;
    return;
  }
  parameter->parameterClass = type.matrix ? D3DXPC_MATRIX_COLUMNS : type.vector ? D3DXPC_VECTOR : D3DXPC_SCALAR;
  // An element count of 0 means "not an array" and still needs one element: float4x4 takes 16
  // values and float4x4 x[3] takes 48. All start at zero.
  parameter->values.assign(static_cast<size_t>(type.rows) * type.columns * std::max<UINT>(elements, 1), 0);
}

// Handles modifiers, a type, and then either a function or a comma-separated list of variables.
// What the effect takes over is blanked in the HLSL; static variables and unknown types are not
// recorded as parameters.
void CEffectParser::Declaration() {
  const Token &first = Peek();
  const size_t begin = first.begin;
  bool isStatic = false, rowMajor = false;
  while (Peek().kind == Token::kIdent && IsModifier(Peek().text)) {
    const std::string &m = Next().text;
    isStatic |= m == "static";
    rowMajor |= m == "row_major";
  }
  if (IsPunct("[")) {  // an attribute such as [maxvertexcount(3)]
    SkipGroup();
  }
  // Taken after the modifiers, so the return type that Function stores does not include them.
  const size_t typeBegin = Peek().begin;
  TypeInfo type;
  if (!Type(&type)) {
    const Token &t = Peek();
    Error(t, kErrEffectSyntax, "syntax error: unexpected '" + (t.kind == Token::kEnd ? "<EOF>" : t.text) + "'");
    return;
  }
  // Declarations of these kinds are removed whole. Numeric and sampler declarations stay in the
  // HLSL and lose only their semantic, annotations and initializer.
  const bool blankAll = type.kind == TypeInfo::kTexture || type.kind == TypeInfo::kString ||
                        type.kind == TypeInfo::kShader;
  const bool parameterKind = !isStatic && type.kind != TypeInfo::kUnknown;
  for (;;) {
    const Token &name = Peek();
    if (name.kind != Token::kIdent) {
      Error(name, kErrEffectSyntax,
            "syntax error: unexpected '" + (name.kind == Token::kEnd ? "<EOF>" : name.text) + "', expected a name");
      return;
    }
    Next();
    if (IsPunct("(")) {
      Function(type, typeBegin, name);
      return;
    }
    ParameterDef parameter;
    parameter.name = name.text;
    UINT elements = 0;
    if (IsPunct("[")) {
      Next();
      const Token &count = Next();
      double n = 0;
      bool integer = false;
      // The size must be a literal, and there is one dimension: a second bracket is not consumed
      // and fails at the semicolon check.
      if (count.kind != Token::kNumber || !ParseNumber(count.text, &n, &integer) || !integer || n < 1 ||
          n > kMaxElements) {
        Error(count, kErrEffectSyntax, "array size must be a literal from 1 to " + std::to_string(kMaxElements));
        return;
      }
      elements = static_cast<UINT>(n);
      if (!Expect("]")) return;
    }
    InitParameter(&parameter, type, elements);
    // InitParameter assumes column order for a matrix, so the modifier is applied afterwards; it
    // has no effect on scalars and vectors.
    if (rowMajor && parameter.parameterClass == D3DXPC_MATRIX_COLUMNS) parameter.parameterClass = D3DXPC_MATRIX_ROWS;
    // Semantics, annotations and initializers are accepted in any order until another token
    // appears.
    for (;;) {
      if (IsPunct(":")) {
        const size_t colon = Next().begin;
        const Token &what = Next();
        if (what.kind != Token::kIdent) {
          Error(what, kErrEffectSyntax, "syntax error: expected a semantic after ':'");
          return;
        }
        // Register bindings stay in the HLSL and are not stored in the parameter.
        if (what.text == "register" || what.text == "packoffset") {
          if (IsPunct("(")) SkipGroup();
        } else {
          parameter.semantic = what.text;
          if (parameterKind) Blank(colon, what.end);
        }
      } else if (IsPunct("<")) {
        const size_t open = Peek().begin;
        if (!Annotations(&parameter.annotations)) return;
        // Annotations has just consumed the ">", so the token before the cursor marks the end of
        // the range.
        Blank(open, m_tokens[m_pos - 1].end);
      } else if (IsPunct("=")) {
        const size_t equals = Next().begin;
        if (type.kind == TypeInfo::kSampler) {
          if (!SamplerState(&parameter)) return;
        } else if (type.kind == TypeInfo::kString) {
          const Token &s = Next();
          if (s.kind != Token::kString) {
            Error(s, kErrEffectSyntax, "syntax error: expected a string");
            return;
          }
          parameter.text = s.text;
        } else if (type.kind == TypeInfo::kShader) {
          StateValue shader;
          if (!ShaderValue(type.type == D3DXPT_PIXELSHADER, &shader)) return;
          parameter.shader = shader.shader;
        } else if (type.kind == TypeInfo::kNumeric && parameterKind) {
          if (!NumericInitializer(&parameter, 0)) return;
        } else {
          // Initializers the compiler reads (statics, structs) or that mean nothing here.
          int depth = 0;
          // Commas inside brackets belong to the initializer; only one at depth 0 starts the next
          // variable.
          while (Peek().kind != Token::kEnd) {
            if (IsPunct("(") || IsPunct("{") || IsPunct("[")) ++depth;
            if (IsPunct(")") || IsPunct("}") || IsPunct("]")) --depth;
            if (depth <= 0 && (IsPunct(",") || IsPunct(";"))) break;
            Next();
          }
        }
        // The numbers or sampler states now live in the parameter. Kinds that are blanked whole
        // wait until the semicolon is known.
        if (parameterKind && !blankAll) Blank(equals, m_tokens[m_pos - 1].end);
      } else {
        break;
      }
    }
    // Added only after its own initializer, so a sampler can refer to textures declared earlier
    // but not to itself.
    if (parameterKind) m_out->parameters.push_back(std::move(parameter));
    if (IsPunct(",")) {
      Next();
      continue;
    }
    if (!Expect(";")) return;
    // One range covers the modifiers, all names in the list and the semicolon, as in "texture a,
    // b;".
    if (parameterKind && blankAll) Blank(begin, m_tokens[m_pos - 1].end);
    return;
  }
}

// Collects the signature as source text plus the parameter names; the body is skipped without
// being examined.
void CEffectParser::Function(const TypeInfo &type, size_t typeBegin, const Token &name) {
  (void)type;
  FunctionDef function;
  function.name = name.text;
  // The slice runs up to the name, so it keeps the space between them: "float4 " for "float4
  // main(".
  function.returnType = m_text.substr(typeBegin, name.begin - typeBegin);
  Next();  // (
  FunctionParameter current;
  size_t paramBegin = Peek().begin;
  size_t valueAt = std::string::npos;
  bool sawSemantic = false;
  int depth = 0;
  // Stores the parameter that ends here and resets the state for the next. A default value is cut
  // off, so "uniform int n = 4" is stored as "uniform int n ". Blank text and a lone "void" add
  // nothing.
  auto finish = [&](size_t endOffset) {
    const size_t stop = valueAt != std::string::npos ? valueAt : endOffset;
    current.text = m_text.substr(paramBegin, stop - paramBegin);
    if (current.text.find_first_not_of(" \t\r\n") != std::string::npos && current.text != "void")
      function.parameters.push_back(current);
    current = FunctionParameter();
    valueAt = std::string::npos;
    sawSemantic = false;
  };
  while (Peek().kind != Token::kEnd) {
    const Token &t = Peek();
    if (t.kind == Token::kPunct && (t.text == "(" || t.text == "[")) ++depth;
    if (t.kind == Token::kPunct && (t.text == ")" || t.text == "]")) {
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && t.kind == Token::kPunct && t.text == ",") {
      finish(t.begin);
      Next();
      paramBegin = Peek().begin;
      continue;
    }
    if (depth == 0 && t.kind == Token::kPunct && t.text == "=" && valueAt == std::string::npos) valueAt = t.begin;
    if (depth == 0 && t.kind == Token::kPunct && t.text == ":") sawSemantic = true;
    // In "float4 p : POSITION)" both p and POSITION stand before a token that can follow a name.
    // The sawSemantic flag keeps the semantic from replacing p, and valueAt does the same for
    // names in a default value.
    if (depth == 0 && valueAt == std::string::npos && !sawSemantic && t.kind == Token::kIdent) {
      if (t.text == "uniform") current.uniform = true;
      // The name stands before a semantic, an array size, a default value or the end.
      if (IsPunct(":", 1) || IsPunct(",", 1) || IsPunct(")", 1) || IsPunct("[", 1) || IsPunct("=", 1))
        current.name = t.text;
    }
    Next();
  }
  // The last parameter ends at the parenthesis rather than at a comma. For an empty list the text
  // is blank and is dropped.
  finish(Peek().begin);
  if (!Expect(")")) return;
  if (IsPunct(":")) {
    const size_t colon = Next().begin;
    const Token &semantic = Next();
    // The colon is stored with the semantic.
    function.semantic = m_text.substr(colon, semantic.end - colon);
  }
  if (IsPunct("{")) {
    SkipGroup();
    // Set only when a body follows. A prototype is recorded too, so one function name can appear
    // more than once.
    function.defined = true;
  } else if (!Expect(";")) {
    return;
  }
  m_out->functions.push_back(std::move(function));
}

// Expects the cursor on "<" and consumes everything through the matching ">". Each entry needs a
// type, a name, a value and a semicolon, and only numeric and string types are accepted.
bool CEffectParser::Annotations(std::vector<ParameterDef> *out) {
  Next();  // <
  while (!m_failed && !IsPunct(">")) {
    TypeInfo type;
    if (!Type(&type) || (type.kind != TypeInfo::kNumeric && type.kind != TypeInfo::kString)) {
      const Token &t = m_tokens[m_pos > 0 ? m_pos - 1 : 0];
      Error(t, kErrEffectSyntax, "syntax error: expected an annotation type, found '" + t.text + "'");
      return false;
    }
    const Token &name = Next();
    if (name.kind != Token::kIdent) {
      Error(name, kErrEffectSyntax, "syntax error: expected an annotation name");
      return false;
    }
    ParameterDef annotation;
    annotation.name = name.text;
    annotation.annotation = true;
    // The element count is fixed at 0, as annotations cannot be arrays.
    InitParameter(&annotation, type, 0);
    if (!Expect("=")) return false;
    if (type.kind == TypeInfo::kString) {
      const Token &s = Next();
      if (s.kind != Token::kString) {
        Error(s, kErrEffectSyntax, "syntax error: expected a string");
        return false;
      }
      annotation.text = s.text;
    } else if (!NumericInitializer(&annotation, 0)) {
      return false;
    }
    if (!Expect(";")) return false;
    out->push_back(std::move(annotation));
  }
  return Expect(">");
}

// Expects storage already sized by InitParameter and writes converted numbers into it from the
// front. Nested braces affect only the depth: {{1, 2}, {3, 4}} gives the same four numbers as {1,
// 2, 3, 4}.
bool CEffectParser::NumericInitializer(ParameterDef *parameter, size_t) {
  // Numbers in braces or constructors, flattened row by row, as D3DX reads an initializer.
  std::vector<double> numbers;
  int depth = 0;
  const Token &start = Peek();
  for (;;) {
    const Token &t = Peek();
    if (t.kind == Token::kPunct && t.text == "{") {
      ++depth;
      Next();
    } else if (t.kind == Token::kPunct && t.text == "}" && depth > 0) {
      --depth;
      Next();
    } else if (t.kind == Token::kPunct && t.text == "," && depth > 0) {
      Next();
    } else if (t.kind == Token::kIdent && IsPunct("(", 1)) {
      UINT r, c;
      bool v, m;
      D3DXPARAMETER_TYPE base;
      if (!ScalarTypeName(t.text, &base, &r, &c, &v, &m)) {
        Error(t, kErrEffectSyntax, "initializer of '" + parameter->name + "' is not a constant");
        return false;
      }
      // Two tokens are passed, the type name and its parenthesis. The size in the name is not
      // checked against the number of arguments.
      Next();
      Next();
      ++depth;
      // The constructor's parentheses count as a brace level.
      for (;;) {
        if (IsPunct(")")) {
          Next();
          --depth;
          break;
        }
        if (IsPunct(",")) {
          Next();
          continue;
        }
        double value = 0;
        // Running out of input fails here with an error, so the inner loop always ends.
        if (!ConstantExpression(&value)) return false;
        numbers.push_back(value);
      }
    } else if (t.kind == Token::kIdent && (t.text == "true" || t.text == "false")) {
      numbers.push_back(t.text == "true" ? 1 : 0);
      Next();
    } else if (t.kind == Token::kNumber || (t.kind == Token::kPunct && (t.text == "-" || t.text == "+" || t.text == "("))) {
      // An opening parenthesis is arithmetic here, not a list: (1 + 2) * 3 gives the single number
      // 9.
      double value = 0;
      if (!ConstantExpression(&value)) return false;
      numbers.push_back(value);
    } else {
      break;
    }
    if (depth == 0) break;
  }
  if (depth != 0 || numbers.empty()) {
    Error(start, kErrEffectSyntax, "initializer of '" + parameter->name + "' is not a constant");
    return false;
  }
  // One value fills every component, as a scalar initializer of a vector does.
  if (numbers.size() == 1) numbers.assign(parameter->values.size(), numbers[0]);
  // Too few values are allowed and leave the rest at zero: {1, 2} for a float4 gives 1, 2, 0, 0.
  if (numbers.size() > parameter->values.size()) {
    Error(start, kErrEffectSyntax, "too many values in the initializer of '" + parameter->name + "'");
    return false;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    // Every type shares DWORD storage, so the conversion depends on the declared type. A bool is
    // reduced to 0 or 1, so 0.5 becomes 1.
    switch (parameter->type) {
      case D3DXPT_FLOAT:
        parameter->values[i] = FloatBits(static_cast<float>(numbers[i]));
        break;
      case D3DXPT_BOOL:
        parameter->values[i] = numbers[i] != 0 ? 1 : 0;
        break;
      default:
        parameter->values[i] = static_cast<DWORD>(SaturatedInt(numbers[i]));
        break;
    }
  }
  return true;
}

// Lowest precedence level; it works from left to right, so 10 - 4 - 3 is 3. The arithmetic is done
// in double whatever the final type.
bool CEffectParser::ConstantExpression(double *value) {
  if (!ConstantTerm(value)) return false;
  while (IsPunct("+") || IsPunct("-")) {
    const bool minus = Next().text == "-";
    double rhs = 0;
    if (!ConstantTerm(&rhs)) return false;
    *value = minus ? *value - rhs : *value + rhs;
  }
  return true;
}

// Binds tighter than + and -. Division is not integer division, so 1 / 2 is 0.5, and dividing by
// zero gives 0 instead of infinity.
bool CEffectParser::ConstantTerm(double *value) {
  if (!ConstantFactor(value)) return false;
  while (IsPunct("*") || IsPunct("/")) {
    const bool divide = Next().text == "/";
    double rhs = 0;
    if (!ConstantFactor(&rhs)) return false;
    *value = divide ? (rhs != 0 ? *value / rhs : 0) : *value * rhs;
  }
  return true;
}

bool CEffectParser::ConstantFactor(double *value) {
  // The counter belongs to the thread, not to the parser, so it must be back at its old value
  // after each call, including failed ones.
  static thread_local int depth = 0;
  // Each sign or parenthesis recurses once, so a long run of them ends in an error before it can
  // exhaust the stack.
  if (depth > kMaxExpressionDepth) {
    Error(Peek(), kErrEffectSyntax, "expression nested too deeply");
    return false;
  }
  // Created after the limit check, so a refused call does not change the counter; the destructor
  // covers all later returns.
  struct Guard {
    Guard() { ++depth; }
    ~Guard() { --depth; }
  } guard;
  const Token &t = Peek();
  if (t.kind == Token::kPunct && (t.text == "-" || t.text == "+")) {
    // The sign applies to the next factor, before any multiplication: -2 * 3 is (-2) * 3. Signs
    // can be stacked, so --2 is 2.
    const bool minus = Next().text == "-";
    if (!ConstantFactor(value)) return false;
    if (minus) *value = -*value;
    return true;
  }
  if (t.kind == Token::kPunct && t.text == "(") {
    Next();
    if (!ConstantExpression(value)) return false;
    return Expect(")");
  }
  bool integer = false;
  if (t.kind == Token::kNumber && ParseNumber(t.text, value, &integer)) {
    Next();
    return true;
  }
  Error(t, kErrEffectSyntax, "syntax error: expected a number, found '" + (t.kind == Token::kEnd ? "<EOF>" : t.text) + "'");
  return false;
}

// Called with the cursor after the "=". The states go into the parameter, and the semicolon after
// the block is left to Declaration.
bool CEffectParser::SamplerState(ParameterDef *parameter) {
  if (!IsIdent("sampler_state")) {
    Error(Peek(), kErrEffectSyntax, "syntax error: expected 'sampler_state'");
    return false;
  }
  Next();
  if (!Expect("{")) return false;
  if (!StateList(&parameter->samplerStates, true)) return false;
  return Expect("}");
}

}  // namespace fernmoor::effect
