/*
 * Reads small effect descriptions with EffectDescriptionReader on a Direct3D 9 device and checks
 * the Effect that results and the messages reported. Every test goes through ReadText, which
 * replaces both the effect and the messages, so a test looks only at its latest read. The tests
 * cover vertex declarations, the text and order of messages, linking shaders by name, and the
 * declarations generated in front of HLSL code. They also separate two kinds of failure: a shader
 * that does not compile leaves its technique in place, while one the device cannot create removes
 * it.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/EffectDescriptionReader.h"

namespace {
// Two streams with registers of mixed sizes, so that offsets must restart at 0 in the second
// stream. Spelling varies on purpose: "float3" beside "Float2" and "Texcoord" beside "TexCoord"
// show that types and semantics are matched without regard to case.
const char *const kDeclaration =
    "<Declaration><Stream>"
    "<Register Number=\"0\" Type=\"float3\" Semantics=\"Position\"/>"
    "<Register Number=\"1\" Type=\"Float2\" Semantics=\"Texcoord\"/>"
    "<Register Number=\"2\" Type=\"Float2\" Semantics=\"TexCoord\"/></Stream>"
    "<Stream><Register Number=\"3\" Type=\"Float4\" Semantics=\"Tangent\"/>"
    "<Register Number=\"4\" Type=\"Float4\" Semantics=\"Binormal\"/></Stream></Declaration>";
// Code without a Type attribute is read as shader assembly. The \n escapes are real line breaks
// inside the CDATA section, because assembly takes one instruction per line.
const char *const kVertexCode = "<Code><![CDATA[vs_1_1\ndcl_position v0\nmov oPos, v0\n]]></Code>";
const char *const kPixelCode = "<Code><![CDATA[ps_2_0\nmov oC0, c0\n]]></Code>";

class ShaderReader : public effects_test::DeviceTest {
protected:
  // Loads the text into a fresh effect. The reader is local, so its messages are copied out before
  // it goes away; the effect has to stand on its own afterwards.
  void ReadText(const std::string &text) {
    // Starting from an empty effect keeps techniques of an earlier read out of the checks.
    effect = Effect();
    EffectDescriptionReader reader;
    reader.Load(text.data(), text.size(), &effect);
    messages = reader.messages;
  }
  // Joins the messages with "|" for the output of a failed assertion, so an unexpected message is
  // shown and not merely counted.
  std::string All() const {
    std::string all;
    for (const auto &m : messages) all += m + "|";
    return all;
  }
  Effect effect;
  std::vector<std::string> messages;
};
}  // namespace

TEST_F(ShaderReader, DeclarationElementsOffsetsAndUsageIndices) {
  ReadText(std::string("<Effect><Technique><Pass><VertexShader>") + kDeclaration + kVertexCode +
           "</VertexShader></Pass></Technique></Effect>");
  // A wrong element would be reported here first, with its text, before the checks below fail less
  // clearly.
  ASSERT_TRUE(messages.empty()) << All();
  const Pass &pass = effect.techniques.at(0).passes.at(0);
  ASSERT_EQ(pass.vertexShaders.size(), 1u);
  IDirect3DVertexDeclaration9 *declaration = pass.vertexShaders[0].declaration.get();
  ASSERT_NE(declaration, nullptr);
  D3DVERTEXELEMENT9 elements[8];
  // There is room for eight elements. The five registers plus the end marker make the six that
  // GetDeclaration reports.
  UINT count = 8;
  ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
  ASSERT_EQ(count, 6u);
  // Offsets are running sums within a stream: float3 takes 12 bytes, so the next element is at 12,
  // and a float2 of 8 bytes puts the one after it at 20. Stream 1 starts again at 0, and its
  // float4 of 16 bytes puts the binormal at 16. The usage index counts repeats of a usage, so the
  // second texture coordinate gets 1.
  struct Expect {
    WORD stream, offset;
    BYTE type, usage, usageIndex;
  } expected[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
                  {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
                  {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1},
                  {1, 0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TANGENT, 0},
                  {1, 16, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BINORMAL, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(elements[i].Stream, expected[i].stream) << i;
    EXPECT_EQ(elements[i].Offset, expected[i].offset) << i;
    EXPECT_EQ(elements[i].Type, expected[i].type) << i;
    EXPECT_EQ(elements[i].Usage, expected[i].usage) << i;
    EXPECT_EQ(elements[i].UsageIndex, expected[i].usageIndex) << i;
  }
  // The end marker of a Direct3D 9 declaration carries stream 0xFF.
  EXPECT_EQ(elements[5].Stream, 0xFF);
  // "Texcoord" is not the flag's word; "TexCoord" is.
  EXPECT_EQ(pass.VertexInputs(), unsigned(VI_POSITION | VI_TEXCOORD | VI_TANGENT | VI_BINORMAL));
}

// Every faulty element yields its own message and reading goes on to the next one.
TEST_F(ShaderReader, DeclarationAndMatchMessages) {
  // The four registers fail in turn on an unknown type, an unknown semantic, a number that is no
  // integer and a missing Semantics attribute. The first Match lacks the "Variable:" prefix, the
  // second lacks Equal, and both links name shaders that do not exist.
  ReadText("<Effect><Technique><Pass><VertexShader><Declaration><Stream>"
           "<Register Number=\"0\" Type=\"float5\" Semantics=\"Position\"/>"
           "<Register Number=\"1\" Type=\"Float2\" Semantics=\"Uv\"/>"
           "<Register Number=\"x\" Type=\"Float2\" Semantics=\"Normal\"/>"
           "<Register Number=\"2\" Type=\"Float2\"/>"
           "</Stream></Declaration>"
           "<Match Value=\"Mode\" Equal=\"1\"/><Match Value=\"Variable:Mode\"/>"
           "</VertexShader><VertexShader Link=\"Nowhere\"/><PixelShader Link=\"None\"/></Pass></Technique></Effect>");
  // The messages follow the order of the elements in the text. The vertex shader has no Code
  // element, and no message is expected for that.
  std::vector<std::string> expected = {
      "Error in Declaration->Stream->Register->Type: Find float5; Expected one of: COLOR, FLOAT1, FLOAT2, FLOAT3, "
      "FLOAT4, SHORT2, SHORT4, UBYTE4\n",
      "Error in Declaration->Stream->Register->Semantic: Find Uv; Expected one of: BINORMAL, BLENDINDICES, "
      "BLENDWEIGHT, COLOR, NORMAL, POSITION, TANGENT, TEXCOORD\n",
      "Error in Declaration->Stream->Register->Number: Find x; Expected Integer\n",
      "Error in Declaration->Stream->Register->Semantics: empty value\n",
      "Expected variable in 'Value' attribute\n",
      "Expected integer in 'Equal' attribute\n",
      "Can't find link to vertex shader Nowhere\n",
      "Can't find link to pixel shader None\n"};
  // Comparing whole vectors also catches extra messages, a changed order and any change of
  // wording.
  EXPECT_EQ(messages, expected);
}

TEST_F(ShaderReader, NamedShadersAreLinkedAndMatchesDefault) {
  std::string ps;
  // Three variants share one name and differ in the value they match: 3, 4 and 5. Only the first
  // gives a default, which has to become the value of the variable.
  for (int equal = 3; equal <= 5; ++equal)
    ps += "<PixelShader Name=\"BumpPS\"><Match Value=\"Variable:SpecularPow\" Equal=\"" + std::to_string(equal) +
          "\"" + (equal == 3 ? " Default=\"3\"" : "") + "/>" + kPixelCode + "</PixelShader>";
  // The second pass holds nothing but links, so whatever it has must come from shaders named in
  // the first.
  ReadText(std::string("<Effect><Technique><Pass><VertexShader Name=\"BumpVS\">") + kDeclaration + kVertexCode +
           "</VertexShader>" + ps + "</Pass><Pass><VertexShader Link=\"BumpVS\"/><PixelShader Link=\"BumpPS\"/>"
           "</Pass></Technique></Effect>");
  ASSERT_TRUE(messages.empty()) << All();
  const Technique &t = effect.techniques.at(0);
  ASSERT_EQ(t.passes.size(), 2u);
  const Pass &first = t.passes[0];
  const Pass &second = t.passes[1];
  // Sharing a name does not make the variants replace one another within their pass.
  ASSERT_EQ(first.pixelShaders.size(), 3u);
  EXPECT_EQ(t.variables.at("SpecularPow").variable->dword, 3u);
  EXPECT_EQ(t.variables.at("SpecularPow").variable->kind, VK_DWORD);
  // The match refers to the technique's own variable and not to a copy, so a later change of the
  // value reaches the shader choice.
  EXPECT_EQ(first.pixelShaders[0].matchVariable, t.variables.at("SpecularPow").variable);
  ASSERT_EQ(second.vertexShaders.size(), 1u);
  // A link shares the shader and declaration objects; equal pointers show that nothing was created
  // a second time.
  EXPECT_EQ(second.vertexShaders[0].shader.get(), first.vertexShaders[0].shader.get());
  EXPECT_EQ(second.vertexShaders[0].declaration.get(), first.vertexShaders[0].declaration.get());
  EXPECT_EQ(second.VertexInputs(), first.VertexInputs());
  // A link brings in a single shader, not all three variants of that name.
  ASSERT_EQ(second.pixelShaders.size(), 1u);
  EXPECT_EQ(second.pixelShaders[0].shader.get(), first.pixelShaders[2].shader.get());  // the one read last
}

// The Disabled element drops the first pass, yet the name it introduced can still be linked from a
// later pass. The link therefore has to keep the shader alive by itself.
TEST_F(ShaderReader, LinkOutlivesTheDroppedPassThatNamedIt) {
  ReadText(std::string("<Effect><Technique><Pass><PixelShader Name=\"P\">") + kPixelCode +
           "</PixelShader><Disabled/></Pass><Pass><PixelShader Link=\"P\"/></Pass></Technique></Effect>");
  ASSERT_TRUE(messages.empty()) << All();
  // With the disabled pass gone, the linking pass moves up to index 0.
  const Pass &pass = effect.techniques.at(0).passes.at(0);
  ASSERT_EQ(pass.pixelShaders.size(), 1u);
  pass.Apply();  // the shader is still alive: ASan would report a freed object
  IDirect3DPixelShader9 *bound = nullptr;
  // GetPixelShader adds a reference to the shader it returns, which the Release below gives back.
  // It yields null when no shader is bound, hence the check before that call.
  device->GetPixelShader(&bound);
  EXPECT_EQ(bound, pass.pixelShaders[0].shader.get());
  if (bound) bound->Release();
}

// Shaders that fail to compile are reported and left out, but their technique stays in the effect.
TEST_F(ShaderReader, CompileErrorsKeepTheTechnique) {
  // The stage texture and the pixel constant are there for the declarations they generate, which
  // shift the line numbers of the HLSL code. "Tnit" misspells the constant "Tint".
  ReadText("<Effect><Name>E</Name><Technique><Name>T</Name><Pass>"
           "<Stage><Texture Value=\"Variable:Diffuse\"/></Stage>"
           "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Tint\"/>"
           "<PixelShader><Code Type=\"HLSL\"><![CDATA[float4 main() : COLOR { return Tnit; }]]></Code></PixelShader>"
           "<VertexShader><Code><![CDATA[vs_1_1\nbogus r0\n]]></Code></VertexShader>"
           "</Pass></Technique></Effect>");
  // One message for each shader: the failure of the pixel shader does not stop the vertex shader
  // from being compiled.
  ASSERT_EQ(messages.size(), 2u) << All();
  // rfind with position 0 can only match at the start, so a result of 0 means that the message
  // begins with this text.
  EXPECT_EQ(messages[0].rfind("Error in pixel shader: \n", 0), 0u);
  // The quoted line is the one the compiler saw, with the generated declarations in front: the
  // sampler, an empty line and the constant come first, so the code is line 4.
  EXPECT_NE(messages[0].find("memory(4,"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\nfloat4 main() : COLOR { return Tnit; }\n"), std::string::npos) << messages[0];
  // The compiler's own message, its line as the compiler saw it, and the caret line under it.
  EXPECT_NE(messages[0].find("memory(4,32): error X3004: unknown variable 'Tnit'\n"
                             "float4 main() : COLOR { return Tnit; }\n" +
                             std::string(32, ' ') + "^\n"),
            std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[1].rfind("Error in vertex shader: ", 0), 0u);
  ASSERT_EQ(effect.techniques.size(), 1u);
  // The failed shader leaves no empty entry behind in the pass.
  EXPECT_TRUE(effect.techniques[0].passes.at(0).pixelShaders.empty());
}

// Here the code itself is valid but the device refuses the shader. The whole technique is then
// dropped, which leaves the next one to be used.
TEST_F(ShaderReader, DeviceFailureDropsTheTechniqueForTheFallback) {
  // The weaker device must exist before the read, because shaders are created on the device while
  // the text is being read.
  MakeDevice(fernmoor::d3d9::WeakAdapter(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  ReadText(std::string("<Effect><Name>E</Name><Technique><Name>Pixel shader 2.0</Name><Pass><PixelShader>") +
           kPixelCode + "</PixelShader></Pass></Technique><Technique><Name>Without shaders</Name><Pass>"
           "<Stage><TextureStageState State=\"ColorOp\" Value=\"Modulate\"/></Stage></Pass></Technique></Effect>");
  ASSERT_EQ(messages.size(), 1u) << All();
  // The message names the effect and the Direct3D error; which error code follows the prefix is
  // left open.
  EXPECT_EQ(messages[0].rfind("Effect E: Failed to create pixel shader: D3DERR_", 0), 0u) << messages[0];
  ASSERT_EQ(effect.techniques.size(), 1u);
  // The technique without shaders has moved up to index 0.
  EXPECT_EQ(effect.techniques[0].GetName(), "Without shaders");
}

TEST_F(ShaderReader, GeneratedPrologueDeclaresConstantsAndSamplers) {
  // The code uses the generated names; only the one it misspells is reported, on the code's line 3.
  ReadText("<Effect><Technique><Pass>"
           "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:ViewMatrix\"/>"
           "<VertexShaderConstant Type=\"MatrixArray4x3\" ArraySize=\"2\" Value=\"Variable:Bones\"/>"
           "<VertexShader><Code Type=\"hlsl\"><![CDATA["
           "float4 main(float4 p : POSITION) : POSITION { return mul(p, ViewMatrix) + Bones[1][0].x + Undeclared; }"
           "]]></Code></VertexShader>"
           "</Pass></Technique></Effect>");
  // A single message means that the generated declarations compiled and both constants were found
  // under their own names.
  ASSERT_EQ(messages.size(), 1u) << All();
  EXPECT_NE(messages[0].find("memory(3,"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Undeclared"), std::string::npos) << messages[0];
  // The compiler puts an unknown name in quotes, so a quoted ViewMatrix or Bones would mean that
  // its declaration is missing.
  EXPECT_EQ(messages[0].find("'ViewMatrix'"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find("'Bones'"), std::string::npos) << messages[0];
}
