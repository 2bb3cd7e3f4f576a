// The shader elements of effect descriptions: declarations, code, matches and links.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>

#include <d3dx9.h>
#include <dxerr.h>
#include <tinyxml.h>

#include "EffectReaderText.h"

#include "Engine/Graphics/EffectDescriptionReader.h"
#include "Engine/Graphics/RenderDevice.h"

using namespace EffectReaderText;

namespace {
// Pairs the Direct3D type code with the bytes the element takes in the vertex, which ReadRegister
// uses to advance the offset.
struct DeclarationType {
  BYTE code;
  int bytes;
};

// Keys are upper case because ReadRegister raises the description's text before the lookup; a new
// key in lower case would never match.
const std::map<std::string, DeclarationType> &DeclarationTypes() {
  static const std::map<std::string, DeclarationType> table{
      {"FLOAT1", {D3DDECLTYPE_FLOAT1, 4}},   {"FLOAT2", {D3DDECLTYPE_FLOAT2, 8}},
      {"FLOAT3", {D3DDECLTYPE_FLOAT3, 12}},  {"FLOAT4", {D3DDECLTYPE_FLOAT4, 16}},
      {"COLOR", {D3DDECLTYPE_D3DCOLOR, 4}},  {"UBYTE4", {D3DDECLTYPE_UBYTE4, 4}},
      {"SHORT2", {D3DDECLTYPE_SHORT2, 4}},   {"SHORT4", {D3DDECLTYPE_SHORT4, 8}}};
  return table;
}

const std::map<std::string, BYTE> &DeclarationUsages() {
  static const std::map<std::string, BYTE> table{
      {"POSITION", D3DDECLUSAGE_POSITION}, {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
      {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"NORMAL", D3DDECLUSAGE_NORMAL},
      {"TEXCOORD", D3DDECLUSAGE_TEXCOORD}, {"TANGENT", D3DDECLUSAGE_TANGENT},
      {"BINORMAL", D3DDECLUSAGE_BINORMAL}, {"COLOR", D3DDECLUSAGE_COLOR}};
  return table;
}

// Builds the list of accepted words for error messages. The map is sorted, so the words come out
// alphabetically, not in the order of the table.
template <class Map> std::string Keys(const Map &map) {
  std::string text;
  for (const auto &entry : map) {
    if (!text.empty()) text += ", ";
    text += entry.first;
  }
  return text;
}

std::string ErrorName(HRESULT hr) {
  const char *name = DXGetErrorStringA(hr);
  return name ? name : "";
}

// Copies by the buffer's size and then cuts at the first zero byte, so the terminator does not end
// up inside a message. A null buffer gives an empty text.
std::string BufferText(ID3DXBuffer *buffer) {
  if (!buffer) return {};
  const char *data = static_cast<const char *>(buffer->GetBufferPointer());
  std::size_t size = buffer->GetBufferSize();
  std::string text(data, size);
  std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// Turns the constants read from the description into HLSL declarations bound to fixed registers.
// For example, a Float4 named Tint at register 5 becomes "float4 Tint : register(c5);". A type not
// handled here is left out without a message.
std::string DeclarationLines(const std::vector<EffectDescriptionReader::ShaderConstantDeclaration> &constants) {
  std::string text;
  for (const auto &c : constants) {
    const char *type = nullptr;
    int n = 0;
    if (lstrcmpiA(c.typeText.c_str(), "Float4") == 0) {
      type = "float4";
    } else if (lstrcmpiA(c.typeText.c_str(), "Matrix") == 0) {
      type = "float4x4";
    } else if (lstrcmpiA(c.typeText.c_str(), "MatrixArray") == 0) {
      type = "float4x4";
      n = c.count;
    } else if (lstrcmpiA(c.typeText.c_str(), "MatrixArray4x3") == 0) {
      type = "float4x3";
      // The count is divided because one float4x3 takes three registers: a count of 30 declares an
      // array of 10 matrices.
      n = c.count / 3;
    } else if (lstrcmpiA(c.typeText.c_str(), "Float4Array") == 0) {
      type = "float4";
      n = c.count;
    }
    if (!type) continue;
    // A count of one or less is written as a plain variable, without brackets.
    if (n > 1)
      text += Format("%s %s[%u] : register(c%u);\n", type, c.name.c_str(), unsigned(n), unsigned(c.reg));
    else
      text += Format("%s %s : register(c%u);\n", type, c.name.c_str(), unsigned(c.reg));
  }
  return text;
}

// Owns one reference to a D3DX buffer and releases it on every way out, including the exceptions
// thrown while shaders are created. It must not be copied, since both copies would release the
// same reference.
struct BufferRelease {
  ID3DXBuffer *buffer = nullptr;
  ~BufferRelease() {
    if (buffer) buffer->Release();
  }
};
}  // namespace

// Keeps only the compiler messages that carry a "(line,column):" position and puts the quoted
// source line and a caret under each. The source must be the exact text given to the compiler,
// generated declarations included, or the line numbers point at the wrong text.
std::string AnnotateCompileErrors(const std::string &source, const std::string &messages) {
  std::vector<std::string> sourceLines;
  std::size_t start = 0;
  for (;;) {
    // A source that ends in a newline gives one more, empty line, so a message about the end of
    // the text can still be quoted.
    std::size_t end = source.find('\n', start);
    sourceLines.push_back(source.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  static const std::regex located(R"(.*\((\d+),(\d+)\):.*)");
  std::string result;
  std::size_t position = 0;
  while (position < messages.size()) {
    std::size_t end = messages.find_first_of("\r\n", position);
    std::string line = messages.substr(position, end == std::string::npos ? std::string::npos : end - position);
    // Only one character is skipped, so a "\r\n" pair yields an extra empty line, which the next
    // check drops.
    position = end == std::string::npos ? messages.size() : end + 1;
    if (line.empty()) continue;
    std::smatch match;
    if (!std::regex_match(line, match, located)) continue;
    unsigned long lineNumber = std::strtoul(match[1].str().c_str(), nullptr, 10);
    unsigned long column = std::strtoul(match[2].str().c_str(), nullptr, 10);
    result += line + "\n";
    // A line number the source does not have quotes nothing.
    if (lineNumber == 0 || lineNumber > sourceLines.size()) continue;
    std::string quoted = sourceLines[lineNumber - 1];
    // Source lines are split at "\n" alone, so a carriage return may remain and would disturb the
    // output.
    quoted.erase(std::remove(quoted.begin(), quoted.end(), '\r'), quoted.end());
    result += quoted + "\n";
    // Keeps the padding in proportion to the quoted line, whatever column number the message
    // holds.
    if (column > quoted.size() + 1) column = quoted.size() + 1;
    result += std::string(column, ' ') + "^\n";
  }
  return result;
}

// Children are handled in document order, so a Declaration or Match has to stand before the Code
// it applies to. The match fields are cleared first so that a condition from an earlier shader
// does not leak into this one.
void EffectDescriptionReader::ReadVertexShader(const TiXmlElement *element) {
  m_MatchVariable.clear();
  m_MatchEqual = 0;
  m_MatchDefault = -1;
  m_ShaderName = Attribute(element, "Name");
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Is(e, "Declaration"))
      ReadDeclaration(e);
    else if (Is(e, "Code"))
      CompileVertexShaderCode(e);
    else if (Is(e, "Match"))
      ReadMatch(e);
  }
  // Handled after the children, so a Match anywhere in the element applies to the link. The target
  // must have been compiled under its name earlier, because the lookup happens at once.
  if (const char *link = element->Attribute("Link")) {
    auto found = m_NamedVertexShaders.find(link);
    if (found == m_NamedVertexShaders.end()) {
      Add(Format("Can't find link to vertex shader %s\n", link));
      return;
    }
    // The copy holds its own references to the shader and declaration while they are added to the
    // pass.
    NamedVertexShader named = found->second;
    m_Pass.AddVertexShader(named.shader.get(), named.declaration.get(), MatchVariableForEntry(), int(m_MatchEqual));
    // The linked shader brings the semantics of its own declaration, not those read last.
    m_Pass.SetVertexInputs(named.semantics);
  }
}

// Works as ReadVertexShader does, but without a declaration: a Match must precede the Code it
// governs, while a Link is resolved after all children.
void EffectDescriptionReader::ReadPixelShader(const TiXmlElement *element) {
  m_MatchVariable.clear();
  m_MatchEqual = 0;
  m_MatchDefault = -1;
  m_ShaderName = Attribute(element, "Name");
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (Is(e, "Code"))
      CompilePixelShaderCode(e);
    else if (Is(e, "Match"))
      ReadMatch(e);
  }
  if (const char *link = element->Attribute("Link")) {
    auto found = m_NamedPixelShaders.find(link);
    if (found == m_NamedPixelShaders.end()) {
      Add(Format("Can't find link to pixel shader %s\n", link));
      return;
    }
    Pass::ComRef<IDirect3DPixelShader9> shader = found->second;
    m_Pass.AddPixelShader(shader.get(), MatchVariableForEntry(), int(m_MatchEqual));
  }
}

void EffectDescriptionReader::ReadMatch(const TiXmlElement *element) {
  std::string name;
  // Returning here leaves the previous match fields as they were, so a bad Value adds no condition
  // of its own.
  if (!ParseVariableReference(Attribute(element, "Value"), &name)) {
    Add("Expected variable in 'Value' attribute\n");
    return;
  }
  m_MatchVariable = name;
  unsigned equal = 0;
  const char *equalText = element->Attribute("Equal");
  if (!equalText || std::sscanf(equalText, "%u", &equal) != 1) {
    Add("Expected integer in 'Equal' attribute\n");
    return;
  }
  m_MatchEqual = equal;
  m_MatchDefault = -1;
  if (const char *defaultText = element->Attribute("Default")) {
    char *end = nullptr;
    // Base 0 accepts decimal, hex and octal: "12" gives 12, "0x10" gives 16 and "010" gives 8. A
    // negative or unreadable default leaves -1, which means no default.
    long number = std::strtol(defaultText, &end, 0);
    if (end != defaultText && number >= 0 && number <= 0x7FFFFFFF) m_MatchDefault = int(number);
  }
}

// Null means that the shader applies without a condition. Otherwise the variable is registered for
// the current pass before it is fetched, and a given default is written into it, replacing the
// value it had.
std::shared_ptr<EffectVariable> EffectDescriptionReader::MatchVariableForEntry() {
  if (m_MatchVariable.empty()) return nullptr;
  m_Technique.RegisterVariable(m_MatchVariable, m_PassIndex);
  std::shared_ptr<EffectVariable> variable = m_Technique.GetVariable(m_MatchVariable);
  if (m_MatchDefault >= 0) variable->SetDword(DWORD(m_MatchDefault));
  return variable;
}

// Starts a fresh vertex layout. Stream numbers follow the order of the Stream elements, and usage
// counts run on across streams, so a TEXCOORD in stream 0 and another in stream 1 get usage
// indices 0 and 1.
void EffectDescriptionReader::ReadDeclaration(const TiXmlElement *element) {
  m_StreamIndex = 0;
  m_VertexElements.clear();
  m_Semantics.clear();
  m_UsageCounts.clear();
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement())
    if (Is(e, "Stream")) ReadStream(e);
  // Direct3D finds the end of the element array by this closing entry, so it must come last and be
  // present even when no register was read.
  m_VertexElements.push_back(D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0});
}

void EffectDescriptionReader::ReadStream(const TiXmlElement *element) {
  m_StreamOffset = 0;
  for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement())
    if (Is(e, "Register")) ReadRegister(e);
  // Counted even when the stream added no element, so later streams keep the number of their place
  // in the description.
  ++m_StreamIndex;
}

// Adds one element at the current offset and moves the offset on by its size. FLOAT3 POSITION,
// FLOAT3 NORMAL and FLOAT2 TEXCOORD land at offsets 0, 12 and 24, leaving 32 for the next one.
void EffectDescriptionReader::ReadRegister(const TiXmlElement *element) {
  const char *semantics = element->Attribute("Semantics");
  if (!semantics) {
    Add("Error in Declaration->Stream->Register->Semantics: empty value\n");
    return;
  }
  std::string number = Attribute(element, "Number");
  char *end = nullptr;
  // Number is only checked for being an integer; its value is not used, and the place in the
  // layout comes from the order of the elements.
  std::strtol(number.c_str(), &end, 0);
  if (number.empty() || end == number.c_str()) {
    Add(Format("Error in Declaration->Stream->Register->Number: Find %s; Expected Integer\n", number.c_str()));
    return;
  }
  std::string typeText = Attribute(element, "Type");
  auto type = DeclarationTypes().find(Upper(typeText));
  auto usage = DeclarationUsages().find(Upper(semantics));
  int usageCode = usage == DeclarationUsages().end() ? 0 : usage->second;
  int usageIndex = m_UsageCounts[usageCode]++;
  if (type == DeclarationTypes().end())
    Add(Format("Error in Declaration->Stream->Register->Type: Find %s; Expected one of: %s\n", typeText.c_str(),
               Keys(DeclarationTypes()).c_str()));
  if (usage == DeclarationUsages().end())
    Add(Format("Error in Declaration->Stream->Register->Semantic: Find %s; Expected one of: %s\n", semantics,
               Keys(DeclarationUsages()).c_str()));
  // Both words must be known before an element is added. Otherwise the offset stays where it was
  // and the next register takes that place.
  if (type != DeclarationTypes().end() && usage != DeclarationUsages().end()) {
    m_VertexElements.push_back(D3DVERTEXELEMENT9{WORD(m_StreamIndex), WORD(m_StreamOffset), type->second.code, 0,
                                                 BYTE(usageCode), BYTE(usageIndex)});
    m_StreamOffset += type->second.bytes;
  }
  m_Semantics.push_back(semantics);
}

std::string EffectDescriptionReader::BuildVertexShaderPrologue(const std::string &text) const {
  return DeclarationLines(m_VertexConstants) + text;
}

// Samplers come first, bound to their stages: one named Base at stage 0 becomes "sampler Base :
// register(s0);". Pixel constants and the shader text follow.
std::string EffectDescriptionReader::BuildPixelShaderPrologue(const std::string &text) const {
  std::string prologue;
  for (const auto &s : m_Samplers) prologue += Format("sampler %s : register(s%u);\n", s.name.c_str(), unsigned(s.stage));
  prologue += "\n";
  return prologue + DeclarationLines(m_PixelConstants) + text;
}

namespace {
// Compiles HLSL or assembles shader assembly; returns the code or null with the annotated error text.
ID3DXBuffer *CompileCode(const TiXmlElement *element, const std::string &source, bool hlsl, const char *profile,
                         std::string *error) {
  // Released on each return, including success, where the compiler may still have left warnings in
  // it.
  BufferRelease errors;
  ID3DXBuffer *code = nullptr;
  HRESULT hr;
  if (hlsl) {
    // Entry and Profile are optional attributes that matter for HLSL only; assembly names its
    // version in its own text.
    std::string entry = element->Attribute("Entry") ? element->Attribute("Entry") : "main";
    std::string chosenProfile = element->Attribute("Profile") ? element->Attribute("Profile") : profile;
    hr = D3DXCompileShader(source.c_str(), UINT(source.size()), nullptr, nullptr, entry.c_str(),
                           chosenProfile.c_str(), 0, &code, &errors.buffer, nullptr);
  } else {
    hr = D3DXAssembleShader(source.c_str(), UINT(source.size()), nullptr, nullptr, 0, &code, &errors.buffer);
  }
  if (FAILED(hr) || !code) {
    if (code) code->Release();
    *error = AnnotateCompileErrors(source, BufferText(errors.buffer));
    return nullptr;
  }
  return code;
}
}  // namespace

// Compiles the code, creates the declaration and shader on the device and adds them to the pass.
// Failed compilation only adds a message and leaves the pass without this shader, while a failure
// of the device throws and ends the reading of the element.
void EffectDescriptionReader::CompileVertexShaderCode(const TiXmlElement *element) {
  const TiXmlNode *child = element->FirstChild();
  // Only the first child counts, so an XML comment placed before the code makes the element be
  // skipped. CDATA counts as text in TinyXML.
  if (!child || !child->ToText()) return;
  bool hlsl = lstrcmpiA(Attribute(element, "Type").c_str(), "hlsl") == 0;
  // Only HLSL gets the generated declarations; assembly has to address its registers directly.
  std::string source = hlsl ? BuildVertexShaderPrologue(child->Value()) : std::string(child->Value());
  std::string error;
  BufferRelease code{CompileCode(element, source, hlsl, "vs_2_0", &error)};
  if (!code.buffer) {
    Add(Format("Error in vertex shader: %s\n", error.c_str()));
    return;
  }
  IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device;
  IDirect3DVertexDeclaration9 *declaration = nullptr;
  // A missing device is turned into a failure code, so it takes the same error path and the device
  // can be used freely below.
  HRESULT hr = device ? device->CreateVertexDeclaration(m_VertexElements.empty() ? nullptr : m_VertexElements.data(),
                                                        &declaration)
                      : D3DERR_INVALIDCALL;
  if (FAILED(hr)) {
    Add(Format("Effect %s: Failed to create vertex declaration: %s\n", m_Effect->name.c_str(), ErrorName(hr).c_str()));
    throw ErrorVertexShaderLoading();
  }
  Pass::ComRef<IDirect3DVertexDeclaration9> declarationRef(declaration);
  // The wrapper holds its own reference, so the one received from the create call is given back
  // here. Without this the declaration would never be freed.
  declaration->Release();
  IDirect3DVertexShader9 *shader = nullptr;
  hr = device->CreateVertexShader(static_cast<const DWORD *>(code.buffer->GetBufferPointer()), &shader);
  if (FAILED(hr)) {
    Add(Format("Effect %s: Failed to create vertex shader: %s\n", m_Effect->name.c_str(), ErrorName(hr).c_str()));
    throw ErrorVertexShaderLoading();
  }
  Pass::ComRef<IDirect3DVertexShader9> shaderRef(shader);
  shader->Release();
  m_Pass.AddVertexShader(shader, declaration, MatchVariableForEntry(), int(m_MatchEqual));
  m_Pass.SetVertexInputs(m_Semantics);
  // Stored with its declaration and semantics so that a later Link can reuse all three. A second
  // shader of the same name replaces the first for links that follow.
  if (!m_ShaderName.empty()) m_NamedVertexShaders[m_ShaderName] = {shaderRef, declarationRef, m_Semantics};
}

// Follows the steps of the vertex version, but there is no declaration to create, and a missing
// device is caught at shader creation.
void EffectDescriptionReader::CompilePixelShaderCode(const TiXmlElement *element) {
  const TiXmlNode *child = element->FirstChild();
  if (!child || !child->ToText()) return;
  bool hlsl = lstrcmpiA(Attribute(element, "Type").c_str(), "hlsl") == 0;
  std::string source = hlsl ? BuildPixelShaderPrologue(child->Value()) : std::string(child->Value());
  std::string error;
  BufferRelease code{CompileCode(element, source, hlsl, "ps_2_0", &error)};
  if (!code.buffer) {
    Add(Format("Error in pixel shader: \n%s\n", error.c_str()));
    return;
  }
  IDirect3DDevice9 *device = CRenderDevice::Instance()->m_Device;
  IDirect3DPixelShader9 *shader = nullptr;
  HRESULT hr = device ? device->CreatePixelShader(static_cast<const DWORD *>(code.buffer->GetBufferPointer()), &shader)
                      : D3DERR_INVALIDCALL;
  if (FAILED(hr)) {
    Add(Format("Effect %s: Failed to create pixel shader: %s\n", m_Effect->name.c_str(), ErrorName(hr).c_str()));
    throw ErrorPixelShaderLoading();
  }
  Pass::ComRef<IDirect3DPixelShader9> shaderRef(shader);
  shader->Release();
  m_Pass.AddPixelShader(shader, MatchVariableForEntry(), int(m_MatchEqual));
  // Only named shaders can be linked to; an unnamed one belongs to the current pass alone.
  if (!m_ShaderName.empty()) m_NamedPixelShaders[m_ShaderName] = shaderRef;
}
