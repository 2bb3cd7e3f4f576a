/*
 * Reads an XML effect description into the techniques, passes and conditions of an Effect. Control
 * follows the nesting of the elements: the effect reader calls the technique reader, which calls
 * the pass reader, which calls the readers of stages, states and constants. A technique and a pass
 * are built in member scratch objects and copied to their parent only when complete. Mistakes in
 * single elements are collected as messages and the element is skipped, so the rest of the
 * description is still read.
 */
#include "Engine/Graphics/EffectDescriptionReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <tinyxml.h>

#include "EffectReaderText.h"
#include "Engine/Utils/Log.h"

using namespace EffectReaderText;

namespace {
// A C integer literal filling the whole text (decimal, 0x hexadecimal, leading-0 octal).
bool ReadWholeInteger(const std::string &text, long *value) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would look
  // like a new one.
  errno = 0;
  char *end = nullptr;
  long number = std::strtol(text.c_str(), &end, 0);
  // The whole text must be used: "0x10" gives 16 and "010" gives 8, while "12a" and values out of
  // range are refused.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE) return false;
  *value = number;
  return true;
}

// Used in messages only; it has to follow the words accepted below.
const char *const CONSTANT_TYPES_EXPECTED = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";

bool ParseConstantType(const std::string &text, ShaderConstantType *type) {
  // By ShaderConstantType.
  static const char *const words[] = {"Float4", "Matrix", "MatrixArray", "MatrixArray4x3", "Float4Array"};
  // The position of a word is its enum value. The assertion catches a missing word but not a
  // swapped pair, so keep the order of ShaderConstantType.
  static_assert(std::size(words) == SCT_FLOAT4_ARRAY + 1);
  for (int i = 0; i < int(std::size(words)); ++i)
    if (lstrcmpiA(text.c_str(), words[i]) == 0) {
      *type = ShaderConstantType(i);
      return true;
    }
  return false;
}
}  // namespace

// Matches the prefix without regard to case: "variable:Glow" gives "Glow". The bare prefix counts
// as a reference with an empty name, and on failure the name is left untouched.
bool ParseVariableReference(const std::string &text, std::string *name) {
  static const char prefix[] = "Variable:";
  if (text.size() < sizeof(prefix) - 1 || lstrcmpiA(text.substr(0, sizeof(prefix) - 1).c_str(), prefix) != 0) return false;
  *name = text.substr(sizeof(prefix) - 1);
  return true;
}

void EffectDescriptionReader::Add(std::string message) { messages.push_back(std::move(message)); }

// Only the first child counts, so an element that opens with a comment or another element yields
// an empty string, as does a null element.
std::string EffectDescriptionReader::GetText(const TiXmlElement *element) {
  const TiXmlNode *child = element ? element->FirstChild() : nullptr;
  if (!child || !child->ToText()) return {};
  return child->Value();
}

// Returns whether the top level held an Effect element, not whether the text was free of errors.
// Parse errors go to the log, mistakes in elements go to messages. The effect is borrowed and must
// not be null if the text contains such an element.
bool EffectDescriptionReader::Load(const char *text, std::size_t length, Effect *effect) {
  m_Effect = effect;
  messages.clear();
  TiXmlDocument document;
  std::string data(text ? text : "", text ? length : 0);
  document.Parse(data.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  // What parsed is still read; a cut or broken text must not lose techniques without a word.
  const char *name = effect && !effect->fileName.empty() ? effect->fileName.c_str() : "(unnamed)";
  if (document.Error()) {
    int row = document.ErrorRow(), column = document.ErrorCol();
    // The parser gives no place when it ran out of text: that place is the text's end.
    const bool atEnd = row <= 0;
    if (atEnd) {
      const std::size_t lineStart = data.rfind('\n') == std::string::npos ? 0 : data.rfind('\n') + 1;
      // For "ab\nc" this gives row 2, column 2, one place past the last character.
      row = 1 + static_cast<int>(std::count(data.begin(), data.end(), '\n'));
      column = 1 + static_cast<int>(data.size() - lineStart);
    }
    CLog::Print("Error: effect description %s does not parse whole: %s at row %d, column %d%s\n", name,
                document.ErrorDesc(), row, column, atEnd ? " (the end of the text)" : "");
  } else if (const std::size_t nul = data.find('\0'); nul != std::string::npos)
    CLog::Print("Error: effect description %s does not parse whole: a NUL byte at offset %zu ends it\n", name, nul);
  bool any = false;
  for (const TiXmlElement *e = document.FirstChildElement(); e; e = e->NextSiblingElement())
    if (Is(e, "Effect")) {
      any = true;
      ReadEffect(e);
    }
  return any;
}

void EffectDescriptionReader::ReadEffect(const TiXmlElement *element) {
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    // Elements are taken in document order, and ReadTechnique copies the effect's name, so Name
    // belongs before the techniques.
    if (Is(e, "Name"))
      m_Effect->name = GetText(e);
    else if (Is(e, "Condition"))
      ReadCondition(e);
    else if (Is(e, "Technique"))
      ReadTechnique(e);
  }
}

// Needs nothing but m_Effect, which lets Effect::ReadMetaBlock call it without Load. Textures
// without text are skipped.
void EffectDescriptionReader::ReadCondition(const TiXmlElement *element) {
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!Is(e, "Texture")) continue;
    const TiXmlNode *child = e->FirstChild();
    if (!child || !child->ToText()) continue;
    m_Effect->AddCondition(child->Value(), Attribute(e, "Type"));
  }
}

void EffectDescriptionReader::ReadTechnique(const TiXmlElement *element) {
  m_Technique.Reset();
  m_Technique.SetEffectName(m_Effect->name);
  m_PassIndex = 0;
  try {
    for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (Is(e, "Name"))
        m_Technique.SetName(GetText(e));
      else if (Is(e, "Pass"))
        ReadPass(e);
      else if (Is(e, "Disabled"))
        return;
    }
  } catch (const ErrorShaderLoading &) {
    return;
  }
  // Reached only by a technique read to its end. A Disabled element at any position, or a shader
  // loading error, returns earlier and drops the technique with all its passes, while the
  // following ones are still read.
  m_Effect->techniques.push_back(m_Technique);
  m_Effect->techniques.back().SetEffectName(m_Effect->name);
}

void EffectDescriptionReader::ReadPass(const TiXmlElement *element) {
  // The scratch pass is reused, so its constants, samplers and register counters must start
  // afresh.
  m_Pass.Clear();
  m_VertexConstants.clear();
  m_PixelConstants.clear();
  m_Samplers.clear();
  m_NextVertexRegister = 0;
  m_NextPixelRegister = 0;
  // Stages are numbered by position; a Stage that contains Disabled still uses up its number.
  int stage = 0;
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Is(e, "Stage"))
      ReadStage(e, stage++);
    else if (Is(e, "RenderState"))
      ReadRenderState(e);
    else if (Is(e, "Transform"))
      ReadTransform(e);
    else if (Is(e, "VertexShaderConstant"))
      ReadShaderConstant(e, true);
    else if (Is(e, "PixelShaderConstant"))
      ReadShaderConstant(e, false);
    else if (Is(e, "VertexShader"))
      ReadVertexShader(e);
    else if (Is(e, "PixelShader"))
      ReadPixelShader(e);
    else if (Is(e, "Disabled"))
      return;
  }
  m_Technique.passes.push_back(m_Pass);
  // A disabled pass returns before this, so m_PassIndex stays equal to the position the next pass
  // will have in the technique.
  ++m_PassIndex;
}

// Disabled only stops the reading here: states that stand before it are already in m_Pass.
void EffectDescriptionReader::ReadStage(const TiXmlElement *element, int stage) {
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Is(e, "TextureStageState"))
      ReadTextureStageState(e, stage);
    else if (Is(e, "Texture"))
      ReadTexture(e, stage);
    else if (Is(e, "SamplerState"))
      ReadSamplerState(e, stage);
    else if (Is(e, "Disabled"))
      return;
  }
}

namespace {
// The common procedure of the three state elements; add appends the entry.
template <class NameParser, class ValueParser, class Adder>
void ReadStateElement(const TiXmlElement *element, std::vector<std::string> &messages, Technique &technique,
                      int passIndex, NameParser parseName, ValueParser parseValue, Adder add) {
  const char *state = element->Attribute("State");
  const char *valueText = element->Attribute("Value");
  if (!state || !valueText) {
    messages.push_back(Format("Error: Find: %s; expected: %s.", state ? state : "",
                              state ? "a \"Value\" attribute" : "a \"State\" attribute"));
    return;
  }
  std::string expected;
  // The parsers report failure through the expected text; an empty string means success. The type
  // is needed first because the accepted values depend on it.
  std::uint32_t type = parseName(std::string(state), &expected);
  if (!expected.empty()) {
    messages.push_back(Format("Error: Find: %s; expected: %s.", state, expected.c_str()));
    return;
  }
  std::string name;
  if (ParseVariableReference(valueText, &name)) {
    // The variable must be registered before it can be fetched. The adder then gets a value of 0
    // with the variable, or a literal value with a null variable.
    technique.RegisterVariable(name, passIndex);
    add(type, 0, technique.GetVariable(name));
    return;
  }
  std::uint32_t value = parseValue(type, std::string(valueText), &expected);
  if (!expected.empty()) {
    messages.push_back(Format("Error: Find: %s; expected: %s.", valueText, expected.c_str()));
    return;
  }
  add(type, value, nullptr);
}
}  // namespace

void EffectDescriptionReader::ReadTextureStageState(const TiXmlElement *element, int stage) {
  ReadStateElement(element, messages, m_Technique, m_PassIndex, ParseTextureStageStateName,
                   ParseTextureStageStateValue, [&](std::uint32_t type, DWORD value, Pass::Variable variable) {
                     m_Pass.AddTextureStageState(stage, int(type), value, std::move(variable));
                   });
}

// The stage number serves as the sampler index too.
void EffectDescriptionReader::ReadSamplerState(const TiXmlElement *element, int sampler) {
  ReadStateElement(element, messages, m_Technique, m_PassIndex, ParseSamplerStateName, ParseSamplerStateValue,
                   [&](std::uint32_t type, DWORD value, Pass::Variable variable) {
                     m_Pass.AddSamplerState(sampler, int(type), value, std::move(variable));
                   });
}

void EffectDescriptionReader::ReadRenderState(const TiXmlElement *element) {
  ReadStateElement(element, messages, m_Technique, m_PassIndex, ParseRenderStateName, ParseRenderStateValue,
                   [&](std::uint32_t type, DWORD value, Pass::Variable variable) {
                     m_Pass.AddRenderState(int(type), value, std::move(variable));
                   });
}

void EffectDescriptionReader::ReadTexture(const TiXmlElement *element, int stage) {
  std::string value = Attribute(element, "Value");
  std::string name;
  // Textures have no literal form; without a variable the stage gets no texture and a warning is
  // kept.
  if (!ParseVariableReference(value, &name)) {
    Add(Format("Warning: Texture value is not a variable(\"%s\").", value.c_str()));
    return;
  }
  m_Technique.RegisterVariable(name, m_PassIndex);
  m_Pass.AddTexture(stage, m_Technique.GetVariable(name));
  m_Samplers.push_back({stage, name});
}

void EffectDescriptionReader::ReadTransform(const TiXmlElement *element) {
  std::string state = Attribute(element, "State");
  std::string expected;
  std::uint32_t type = ParseTransformName(state, &expected);
  if (!expected.empty()) {
    Add(Format("Error: Find %s; Expected: %s\n", state.c_str(), expected.c_str()));
    return;
  }
  std::string name;
  // A transform is likewise taken from a variable only.
  if (!ParseVariableReference(Attribute(element, "Value"), &name)) {
    Add("Transformation value must be variable\n");
    return;
  }
  m_Technique.RegisterVariable(name, m_PassIndex);
  m_Pass.AddTransform(int(type), m_Technique.GetVariable(name));
}

// Resolves type, register and array size first, then binds either a variable or a literal vector.
// Vertex and pixel constants share the procedure but count their registers separately.
void EffectDescriptionReader::ReadShaderConstant(const TiXmlElement *element, bool vertex) {
  const char *kind = vertex ? "VertexShaderConstant" : "PixelShaderConstant";
  int &nextRegister = vertex ? m_NextVertexRegister : m_NextPixelRegister;
  const char *registerText = element->Attribute("Register");
  std::string typeText = Attribute(element, "Type");
  std::string value = Attribute(element, "Value");

  ShaderConstantType type;
  if (!ParseConstantType(typeText, &type)) {
    Add(Format("Error in %s->Type: Find %s; Expected %s\n", kind, typeText.c_str(), CONSTANT_TYPES_EXPECTED));
    return;
  }
  int reg = nextRegister;
  if (registerText) {
    long number = 0;
    // The value -1 marks a bad Register and is reported below. It arises only when the attribute
    // is present, so registerText is not null in that message.
    reg = ReadWholeInteger(registerText, &number) && number >= 0 && number <= 0xFFFF ? int(number) : -1;
  }
  int count = 1;
  if (const char *size = element->Attribute("ArraySize")) {
    // Unlike Register, the size is read as decimal only. Text that is not a number gives 0, and
    // the result is held between 0 and 0xFFFF, which keeps the register sum below from
    // overflowing.
    long number = std::strtol(size, nullptr, 10);
    count = number < 0 ? 0 : number > 0xFFFF ? 0xFFFF : int(number);
  }
  int perElement = 1;
  if (type == SCT_MATRIX || type == SCT_MATRIX_ARRAY) perElement = 4;
  // A 4x3 matrix is handled as three Float4 values, so the count becomes a number of vectors,
  // while a MatrixArray keeps counting matrices of four registers each.
  if (type == SCT_MATRIX_ARRAY_4X3) count *= 3;
  if (reg == -1) {
    Add(Format("Error in %s->Register: Find %s; Expected Integer\n", kind, registerText));
    return;
  }
  // The next constant without a Register follows directly. From register 4, a MatrixArray of 10
  // leads to 4 + 10 * 4 = 44 and a MatrixArray4x3 of 10 to 4 + 30 = 34. This comes before the
  // value is read, so a bad value still takes up its registers.
  nextRegister = reg + count * perElement;

  std::string name;
  if (ParseVariableReference(value, &name)) {
    std::string params[4];
    // Params fills all four components and the single attributes then override it: Params "a" with
    // ParamY "b" gives a, b, a, a.
    if (const char *all = element->Attribute("Params"))
      for (std::string &p : params) p = all;
    static const char *const componentNames[] = {"ParamX", "ParamY", "ParamZ", "ParamW"};
    for (int i = 0; i < 4; ++i)
      if (const char *p = element->Attribute(componentNames[i])) params[i] = p;
    m_Technique.RegisterVariable(name, m_PassIndex, params[0], params[1], params[2], params[3]);
    std::shared_ptr<EffectVariable> variable = m_Technique.GetVariable(name);
    variable->arrayCapacity = std::uint64_t(count);
    // Array variables get their array kind now, with no elements in them yet.
    if (type == SCT_MATRIX_ARRAY) variable->SetEmptyMatrixArray();
    if (type == SCT_MATRIX_ARRAY_4X3 || type == SCT_FLOAT4_ARRAY) variable->SetFloat4Array(nullptr, 0);
    if (vertex) {
      m_Pass.AddVertexShaderConstant(reg, type, variable);
      m_VertexConstants.push_back({reg, typeText, name, count});
    } else {
      m_Pass.AddPixelShaderConstant(reg, type, variable);
      m_PixelConstants.push_back({reg, typeText, name, count});
    }
    return;
  }
  float v[4];
  int consumed = 0;
  // The %n is reached only after the closing bracket and is not counted in the result, so "(1, 2,
  // 3, 4" also returns 4 but leaves consumed at 0 and is refused.
  if (std::sscanf(value.c_str(), " (%f ,%f ,%f ,%f )%n", &v[0], &v[1], &v[2], &v[3], &consumed) == 4 &&
      consumed > 0) {
    EffectVariable literal;
    literal.SetFloat4(D3DXVECTOR4(v[0], v[1], v[2], v[3]));
    if (vertex)
      m_Pass.AddVertexShaderConstantValue(reg, type, literal);
    else
      m_Pass.AddPixelShaderConstantValue(reg, type, literal);
    return;
  }
  Add(Format("Error in %s->Value: Find %s; Expected variable or vector\n", kind, value.c_str()));
}
