// Reads an effect description (XML) into an Effect: techniques, passes, states, shaders and constants.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <d3d9.h>

#include "Engine/Graphics/Effect.h"

class TiXmlElement;

// Raised when the device cannot create a shader or declaration; drops the technique being read.
struct ErrorShaderLoading {};
// Both shader errors share a base, so one handler for ErrorShaderLoading catches either.
struct ErrorVertexShaderLoading : ErrorShaderLoading {};
struct ErrorPixelShaderLoading : ErrorShaderLoading {};

// "Variable:" (any case) followed by the name, which may be empty.
bool ParseVariableReference(const std::string &text, std::string *name);

// Source lines quoted under each compiler message that names a line and column.
std::string AnnotateCompileErrors(const std::string &source, const std::string &messages);

// Name and value parsers of the state elements; on failure expected is filled and 0 returned.
std::uint32_t ParseTextureStageStateName(const std::string &text, std::string *expected);
std::uint32_t ParseSamplerStateName(const std::string &text, std::string *expected);
std::uint32_t ParseRenderStateName(const std::string &text, std::string *expected);
std::uint32_t ParseTransformName(const std::string &text, std::string *expected);
// Here 0 can also be a valid result, since D3DTA_DIFFUSE is 0: pass expected in empty and check it
// to tell a failure from a value.
std::uint32_t ParseTextureStageStateValue(std::uint32_t type, const std::string &text, std::string *expected);
std::uint32_t ParseSamplerStateValue(std::uint32_t type, const std::string &text, std::string *expected);
// FALSE is 0 too, so a state that is switched off looks like a failure until expected is checked.
std::uint32_t ParseRenderStateValue(std::uint32_t type, const std::string &text, std::string *expected);

// The Read routines return nothing and pass their results on through the members, so what one
// element leaves there is seen by those read after it. One reader therefore cannot work on two
// texts at once.
class EffectDescriptionReader {
public:
  struct ShaderConstantDeclaration {
    int reg;
    std::string typeText;
    std::string name;
    int count;
  };
  struct SamplerDeclaration {
    int stage;
    std::string name;
  };
  // A vertex shader reused by name needs its vertex layout again, so the declaration and semantics
  // stay with it. A pixel shader takes no vertex declaration, and its map holds the shader alone.
  struct NamedVertexShader {
    Pass::ComRef<IDirect3DVertexShader9> shader;
    Pass::ComRef<IDirect3DVertexDeclaration9> declaration;
    std::vector<std::string> semantics;
  };

  EffectDescriptionReader() = default;
  // A reader whose condition routine fills target.
  explicit EffectDescriptionReader(Effect *target) : m_Effect(target) {}

  bool Load(const char *text, std::size_t length, Effect *effect);
  void ReadCondition(const TiXmlElement *element);
  static std::string GetText(const TiXmlElement *element);

  std::vector<std::string> messages;

private:
  void ReadEffect(const TiXmlElement *element);
  void ReadTechnique(const TiXmlElement *element);
  void ReadPass(const TiXmlElement *element);
  void ReadStage(const TiXmlElement *element, int stage);
  void ReadTextureStageState(const TiXmlElement *element, int stage);
  void ReadSamplerState(const TiXmlElement *element, int sampler);
  void ReadTexture(const TiXmlElement *element, int stage);
  void ReadRenderState(const TiXmlElement *element);
  void ReadTransform(const TiXmlElement *element);
  // Vertex and pixel shaders have separate constant registers in Direct3D 9, so c0 of one is not
  // c0 of the other; vertex tells which set is meant.
  void ReadShaderConstant(const TiXmlElement *element, bool vertex);
  void ReadVertexShader(const TiXmlElement *element);
  void ReadPixelShader(const TiXmlElement *element);
  void ReadMatch(const TiXmlElement *element);
  void ReadDeclaration(const TiXmlElement *element);
  void ReadStream(const TiXmlElement *element);
  void ReadRegister(const TiXmlElement *element);
  void CompileVertexShaderCode(const TiXmlElement *element);
  void CompilePixelShaderCode(const TiXmlElement *element);
  std::string BuildVertexShaderPrologue(const std::string &text) const;
  std::string BuildPixelShaderPrologue(const std::string &text) const;
  std::shared_ptr<EffectVariable> MatchVariableForEntry();
  void Add(std::string message);

  // Not owned: the effect must outlive the reader's use of it.
  Effect *m_Effect = nullptr;
  // Held by value, apart from the effect's own list, so a technique dropped halfway leaves nothing
  // to undo there.
  Technique m_Technique;
  Pass m_Pass;
  int m_PassIndex = 0;
  int m_StreamIndex = 0;
  std::vector<D3DVERTEXELEMENT9> m_VertexElements;
  std::vector<std::string> m_Semantics;
  // Direct3D tells elements of one usage apart by their index: two texture coordinates need
  // indices 0 and 1.
  std::map<int, int> m_UsageCounts;
  // Offsets are in bytes within one stream: after a FLOAT3 at 0 the next element starts at 12.
  int m_StreamOffset = 0;
  std::string m_ShaderName;
  // A register holds four floats, so a full 4x4 matrix at c0 makes c4 the next free one.
  int m_NextVertexRegister = 0;
  int m_NextPixelRegister = 0;
  std::map<std::string, NamedVertexShader> m_NamedVertexShaders;
  std::map<std::string, Pass::ComRef<IDirect3DPixelShader9>> m_NamedPixelShaders;
  std::string m_MatchVariable;
  std::uint32_t m_MatchEqual = 0;
  // Signed, unlike m_MatchEqual, so that -1 can stand apart from every value from 0 up.
  int m_MatchDefault = -1;
  std::vector<ShaderConstantDeclaration> m_VertexConstants;
  std::vector<ShaderConstantDeclaration> m_PixelConstants;
  std::vector<SamplerDeclaration> m_Samplers;
};
