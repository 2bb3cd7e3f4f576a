/*
 * Feeds small XML texts to EffectDescriptionReader and checks the Effect it fills, the messages it
 * collects and the lines it logs. Faults in values end up in reader.messages, whereas text that
 * does not parse whole is reported in the log under the effect's file name. The Read helper serves
 * the first kind and the ReaderLog fixture the second. The remaining tests call the free functions
 * for variable references and compile errors directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "EffectTestSupport.h"
#include "Engine/Graphics/EffectDescriptionReader.h"

namespace {

std::string OnePass(const std::string &body) {
  return "<Effect><Name>E</Name><Technique><Name>T</Name><Pass>" + body + "</Pass></Technique></Effect>";
}

// Loads in its constructor and copies the messages, so the reader can go out of scope while the
// effect and its messages stay for the checks.
struct Read {
  Effect effect;
  std::vector<std::string> messages;
  bool loaded = false;
  explicit Read(const std::string &text) {
    EffectDescriptionReader reader;
    loaded = reader.Load(text.data(), text.size(), &effect);
    messages = reader.messages;
  }
  // at() throws when nothing was read, which gtest reports as a failure of that test, where
  // operator[] would be undefined.
  const Pass &FirstPass() const { return effect.techniques.at(0).passes.at(0); }
};

// Copies the bytes, since render states carry a float as its bit pattern: 1.5f becomes 0x3FC00000
// and not 1.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

std::string Joined(const std::vector<std::string> &messages) {
  std::string all;
  for (const auto &m : messages) all += m + "|";
  return all;
}
}  // namespace

// Number forms follow C: "0x10" is 16 and "010" is octal, so 8. Reading stops at the first
// character that doesn't fit, so "1.5abc" gives 1.5 and "1|CameraSpaceNormal" gives 1. State names
// and value words ignore case.
TEST(ReaderStates, LiteralValuesByForm) {
  struct Case {
    const char *element;
    const char *state;
    const char *value;
    // The Direct3D number of the state, for instance 195 for D3DRS_DEPTHBIAS.
    int type;
    // What the device would be sent. COUNT2|PROJECTED is 2 + 256, so 258, and float states hold
    // their bit pattern.
    DWORD stored;
  } cases[] = {
      {"RenderState", "DepthBias", "-0.0001", 195, 0xB8D1B717},
      {"RenderState", "TextureFactor", "0xFF808080", 60, 0xFF808080},
      {"RenderState", "AlphaRef", "100", 24, 100},
      {"RenderState", "AlphaRef", "010", 24, 8},
      {"RenderState", "AlphaBlendEnable", "false", 27, 0},
      {"RenderState", "cullmode", "ccw", 22, 3},
      {"RenderState", "ZEnable", "UseW", 7, 2},
      {"RenderState", "VertexBlend", "0weights", 151, 256},
      {"RenderState", "POINTSIZEMIN", "1.5", 155, Bits(1.5f)},
      {"SamplerState", "MipMapLodBias", "1.5", 8, 0x3FC00000},
      {"SamplerState", "MipMapLodBias", "1.5abc", 8, 0x3FC00000},
      {"SamplerState", "AddressU", "Mirror", 1, 2},
      {"SamplerState", "MaxAnisotropy", "0x10", 10, 16},
      {"TextureStageState", "TexCoordIndex", "1", 11, 1},
      {"TextureStageState", "TexCoordIndex", "CameraSpacePosition", 11, 0x20000},
      {"TextureStageState", "TexCoordIndex", "1|CameraSpaceNormal", 11, 1},
      {"TextureStageState", "TextureTransformFlags", "COUNT2|PROJECTED", 24, 258},
      {"TextureStageState", "ColorOp", "ModulateAlphaAddColor", 1, 18},
      {"TextureStageState", "ColorArg1", "TFactor", 2, 3},
  };
  for (const Case &c : cases) {
    std::string stateXml = std::string("<") + c.element + " State=\"" + c.state + "\" Value=\"" + c.value + "\"/>";
    // A render state stands directly in the pass, while the other two kinds belong inside a Stage
    // element.
    bool staged = std::strcmp(c.element, "RenderState") != 0;
    Read r(OnePass(staged ? "<Stage>" + stateXml + "</Stage>" : stateXml));
    ASSERT_EQ(r.messages.size(), 0u) << c.state << " " << Joined(r.messages);
    const Pass &p = r.FirstPass();
    // Literals are kept in a variable as well, so the stored value is read from its dword just as
    // for a named one.
    Pass::Variable v;
    int type = -1;
    if (!std::strcmp(c.element, "RenderState")) {
      type = p.renderStates.at(0).type;
      v = p.renderStates.at(0).variable;
    } else if (!std::strcmp(c.element, "SamplerState")) {
      type = p.samplerStates.at(0).type;
      v = p.samplerStates.at(0).variable;
    } else {
      type = p.textureStageStates.at(0).type;
      v = p.textureStageStates.at(0).variable;
    }
    EXPECT_EQ(type, c.type) << c.state;
    EXPECT_EQ(v->dword, c.stored) << c.state << "=" << c.value;
  }
}

// Messages are compared in full, including whether they end in a newline, which differs from one
// to another. Words joined by a bar are looked up as a whole: COUNT2|PROJECTED is known,
// PROJECTED|COUNT2 is refused. Named operations take no numbers, so ColorOp "4" is refused, and a
// boolean "1" is too.
TEST(ReaderStates, EveryMessageText) {
  struct Case {
    const char *body;
    const char *message;
  } cases[] = {
      {"<RenderState State=\"CullMode\" Value=\"Back\"/>", "Error: Find: Back; expected: CCW, CW, NONE."},
      {"<RenderState State=\"AlphaBlendEnable\" Value=\"1\"/>", "Error: Find: 1; expected: TRUE or FALSE."},
      {"<RenderState State=\"FogStart\" Value=\"far\"/>", "Error: Find: far; expected: float number."},
      {"<RenderState State=\"AlphaRef\" Value=\"high\"/>", "Error: Find: high; expected: dec or hex number."},
      {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"x\"/></Stage>",
       "Error: Find: x; expected: Dec or Hex number or CAMERASPACENORMAL, CAMERASPACEPOSITION, "
       "CAMERASPACEREFLECTIONVECTOR."},
      {"<Stage><TextureStageState State=\"ColorOp\" Value=\"4\"/></Stage>",
       "Error: Find: 4; expected: ADD, ADDSIGNED, ADDSIGNED2X, ADDSMOOTH, BLENDCURRENTALPHA, BLENDDIFFUSEALPHA, "
       "BLENDFACTORALPHA, BLENDTEXTUREALPHA, BLENDTEXTUREALPHAPM, BUMPENVMAP, BUMPENVMAPLUMINANCE, DISABLE, "
       "DOTPRODUCT3, LERP, MODULATE, MODULATE2X, MODULATE4X, MODULATEALPHAADDCOLOR, MODULATECOLORADDALPHA, "
       "MODULATEINVALPHAADDCOLOR, MODULATEINVCOLORADDALPHA, MULTIPLYADD, PREMODULATE, SELECTARG1, SELECTARG2, "
       "SUBTRACT."},
      {"<Stage><TextureStageState State=\"TextureTransformFlags\" Value=\"PROJECTED|COUNT2\"/></Stage>",
       "Error: Find: PROJECTED|COUNT2; expected: COUNT1, COUNT1|PROJECTED, COUNT2, COUNT2|PROJECTED, COUNT3, "
       "COUNT3|PROJECTED, COUNT4, COUNT4|PROJECTED, DISABLE, PROJECTED."},
      {"<Stage><SamplerState State=\"MagFilter\" Value=\"Cubic\"/></Stage>",
       "Error: Find: Cubic; expected: ANISOTROPIC, LINEAR, NONE, POINT."},
      {"<Transform State=\"WORLD\" Value=\"Variable:W\"/>",
       "Error: Find WORLD; Expected: PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, TEXTURE5, "
       "TEXTURE6, TEXTURE7, VIEW\n"},
      {"<Transform State=\"TEXTURE0\" Value=\"1\"/>", "Transformation value must be variable\n"},
      {"<Stage><Texture Value=\"Diffuse\"/></Stage>", "Warning: Texture value is not a variable(\"Diffuse\")."},
      {"<VertexShaderConstant Type=\"Vector\" Value=\"Variable:V\"/>",
       "Error in VertexShaderConstant->Type: Find Vector; Expected \"Matrix\", \"Float4\", \"MatrixArray\", "
       "\"MatrixArray4x3\" or \"Float4Array\"\n"},
      {"<PixelShaderConstant Type=\"Float4\" Register=\"c4\" Value=\"Variable:V\"/>",
       "Error in PixelShaderConstant->Register: Find c4; Expected Integer\n"},
      {"<PixelShaderConstant Type=\"Float4\" Value=\"(1, 2, 3)\"/>",
       "Error in PixelShaderConstant->Value: Find (1, 2, 3); Expected variable or vector\n"},
  };
  for (const Case &c : cases) {
    Read r(OnePass(c.body));
    // Fatal because messages[0] is read next; exactly one message is expected for one faulty
    // element.
    ASSERT_EQ(r.messages.size(), 1u) << c.body << " " << Joined(r.messages);
    EXPECT_EQ(r.messages[0], c.message);
    const Pass &p = r.FirstPass();
    // A refused element must not leave a half-filled entry behind, since applying the pass would
    // send it.
    EXPECT_TRUE(p.renderStates.empty() && p.textureStageStates.empty() && p.samplerStates.empty() &&
                p.textures.empty() && p.transforms.empty() && p.pixelShaderConstants.empty())
        << c.body;
  }
}

// The first three are Direct3D states that the reader does not know. The last is the Direct3D
// spelling, while the reader takes POINTSIZEMIN without the underscore.
TEST(ReaderStates, UnknownStateNames) {
  for (const char *body : {"<Stage><TextureStageState State=\"CONSTANT\" Value=\"0\"/></Stage>",
                           "<Stage><SamplerState State=\"SRGBTEXTURE\" Value=\"0\"/></Stage>",
                           "<RenderState State=\"SCISSORTESTENABLE\" Value=\"TRUE\"/>",
                           "<RenderState State=\"POINTSIZE_MIN\" Value=\"1\"/>"}) {
    Read r(OnePass(body));
    ASSERT_EQ(r.messages.size(), 1u) << body;
    // rfind with position 0 can only match at the start, so this tests the prefix and leaves the
    // list of expected names open.
    EXPECT_EQ(r.messages[0].rfind("Error: Find: ", 0), 0u) << r.messages[0];
  }
}

TEST(ReaderStructure, VariablesStagesAndDisabled) {
  // Element names are matched without regard to case, as the mixed spellings show. The text also
  // has empty and disabled elements at stage, pass and technique level to show which of them still
  // count.
  Read r("<EFFECT><Name>Basic</Name><Condition><Texture Type=\"2D\">Diffuse</Texture><Texture>Light</Texture>"
         "</Condition><Condition><Texture>Bump</Texture><Texture/></Condition>"
         "<technique><Name>First</Name>"
         "<pAsS><Stage/><Stage><Texture Value=\"variable:Diffuse\"/>"
         "<TextureStageState State=\"ColorOp\" Value=\"Variable:Op\"/><Disabled/>"
         "<SamplerState State=\"AddressU\" Value=\"Clamp\"/></Stage>"
         "<Description>ignored</Description><RenderState State=\"ZEnable\" Value=\"Variable:\"/></pAsS>"
         "<Pass><RenderState State=\"ZEnable\" Value=\"Variable:Late\"/><Disabled/></Pass>"
         "<Pass><Stage><TextureStageState State=\"ColorOp\" Value=\"Add\"/></Stage></Pass>"
         "</technique>"
         "<Technique><Name>Off</Name><Pass/><Pass/><Disabled/></Technique></EFFECT>");
  EXPECT_TRUE(r.loaded);
  EXPECT_TRUE(r.messages.empty()) << Joined(r.messages);
  EXPECT_EQ(r.effect.name, "Basic");
  // The textures of both Condition elements end up in one list: Diffuse, Light and Bump. The empty
  // Texture element adds nothing.
  ASSERT_EQ(r.effect.conditions.size(), 3u);
  EXPECT_EQ(r.effect.conditions[0].type, "2D");
  EXPECT_EQ(r.effect.conditions[2].texture, "Bump");
  // The technique marked Disabled is dropped, although the mark comes after its passes.
  ASSERT_EQ(r.effect.techniques.size(), 1u);
  const Technique &t = r.effect.techniques[0];
  EXPECT_EQ(t.GetName(), "First");
  EXPECT_EQ(t.effectName, "Basic");
  // Three passes were written and the disabled middle one is gone, so the third is now passes[1].
  ASSERT_EQ(t.passes.size(), 2u);
  const Pass &p0 = t.passes[0];
  ASSERT_EQ(p0.textures.size(), 1u);
  // The empty Stage before it took number 0; stages are numbered by position, filled or not.
  EXPECT_EQ(p0.textures[0].stage, 1);
  // The pass entry and the technique's table share one variable object, so a value set through the
  // technique reaches the pass.
  EXPECT_EQ(p0.textures[0].variable, t.variables.at("Diffuse").variable);
  EXPECT_TRUE(p0.samplerStates.empty());  // after the stage's Disabled
  ASSERT_EQ(p0.renderStates.size(), 1u);
  EXPECT_EQ(p0.renderStates[0].variable->name, "");  // "Variable:" alone names the empty name
  // The disabled pass registered its variable under the number the next pass took.
  EXPECT_EQ(t.usage.at("Late"), std::set<int>{1});
  // Stage numbers start again at 0 in the new pass.
  EXPECT_EQ(t.passes[1].textureStageStates.at(0).stage, 0);
}

TEST(ReaderConstants, RegistersCountsAndLiterals) {
  Read r(OnePass("<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:View\"/>"
                 "<VertexShaderConstant Type=\"float4\" Value=\"Variable:A\" Params=\"p\" ParamW=\"w\"/>"
                 "<VertexShaderConstant Type=\"Float4\" Register=\"10\" Value=\"Variable:B\"/>"
                 "<VertexShaderConstant Type=\"Float4\" Value=\"(0.5, 0.5, 0.5, 0.25)\"/>"
                 "<VertexShaderConstant Type=\"MatrixArray4x3\" ArraySize=\"70\" Value=\"Variable:Bones\"/>"
                 "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:After\"/>"
                 "<PixelShaderConstant Type=\"Float4\" Register=\"0x10\" Value=\"Variable:P\"/>"
                 "<PixelShaderConstant Type=\"Float4\" Register=\"010\" Value=\"Variable:Q\"/>"
                 "<PixelShaderConstant Type=\"MatrixArray\" ArraySize=\"3\" Value=\"Variable:M\"/>"
                 "<PixelShaderConstant Type=\"Float4Array\" ArraySize=\"8\" register=\"40\" Value=\"Variable:F\"/>"));
  ASSERT_TRUE(r.messages.empty()) << Joined(r.messages);
  const Technique &t = r.effect.techniques[0];
  const auto &vc = r.FirstPass().vertexShaderConstants;
  ASSERT_EQ(vc.size(), 6u);
  // Without a Register a constant follows the end of the one before it. The matrix takes 0 to 3,
  // so A is at 4. B names 10, so the literal gets 11 and Bones 12. Bones takes 70 * 3 = 210
  // registers, which puts After at 222.
  int expected[] = {0, 4, 10, 11, 12, 222};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(vc[i].reg, expected[i]) << i;
  // A literal vector gets a variable of its own under this fixed name.
  EXPECT_EQ(vc[3].variable->name, "LocalVertexShaderConstant");
  EXPECT_EQ(vc[3].variable->float4, D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.25f));
  // Counted in float4 elements and not in matrices: 70 matrices of three rows each.
  EXPECT_EQ(t.variables.at("Bones").variable->arrayCapacity, 210u);
  // The 4x3 form is kept as a Float4 array, while the plain MatrixArray further down keeps a
  // matrix kind.
  EXPECT_EQ(t.variables.at("Bones").variable->kind, VK_FLOAT4_ARRAY);
  EXPECT_EQ(t.variables.at("A").paramX, "p");
  EXPECT_EQ(t.variables.at("A").paramW, "w");
  const auto &pc = r.FirstPass().pixelShaderConstants;
  ASSERT_EQ(pc.size(), 4u);
  // "0x10" is read as hexadecimal.
  EXPECT_EQ(pc[0].reg, 16);
  // "010" is read as octal, and an explicit register may lie below the one before it.
  EXPECT_EQ(pc[1].reg, 8);
  // M follows Q at 9 and takes three matrices of four registers, 9 to 20, which leaves 21 for F.
  EXPECT_EQ(pc[2].reg, 9);
  EXPECT_EQ(t.variables.at("M").variable->kind, VK_MATRIX_ARRAY);
  EXPECT_EQ(pc[3].reg, 21);  // lower-case "register" is not read
}

TEST(ReaderText, UnparsableOrEmptyInputReadsNothing) {
  // The length given for the third text is needed, because a string built from the literal alone
  // would end at its leading NUL and equal the first case.
  for (std::string text : {std::string(), std::string("<Effect><Name>X</Name"), std::string("\0\1\2", 3),
                           std::string("<Other/>")}) {
    Read r(text);
    EXPECT_TRUE(r.effect.techniques.empty());
    // A parse failure is no entry in messages; the ReaderLog tests below look for it in the log.
    EXPECT_TRUE(r.messages.empty());
  }
}

namespace {
// Loads a description named name; the log is read from a mark taken in SetUp.
class ReaderLog : public ::testing::Test {
protected:
  // The optional delays the capture until SetUp, so nothing logged while the fixture is built is
  // part of the text.
  void SetUp() override { m_Log.emplace(); }
  bool Load(const std::string &name, const std::string &text) {
    // Has to be set before loading, as the log line names the description by it.
    m_Effect.fileName = name;
    EffectDescriptionReader reader;
    return reader.Load(text.data(), text.size(), &m_Effect);
  }
  std::optional<effects_test::LogCapture> m_Log;
  Effect m_Effect;
};

// The line breaks and the two spaces of indent are part of what is checked: the cut test below
// expects a row and column in this text.
const char kTwoTechniques[] =
    "<Effect>\n"
    "  <Name>E</Name>\n"
    "  <Technique><Name>A</Name><Pass/></Technique>\n"
    "  <Technique><Name>B</Name><Pass/></Technique>\n"
    "</Effect>\n";
}  // namespace

TEST_F(ReaderLog, AWholeDescriptionLogsNothing) {
  EXPECT_TRUE(Load("WHOLE.XML", kTwoTechniques));
  EXPECT_EQ(m_Effect.techniques.size(), 2u);
  EXPECT_EQ(m_Log->Text(), "");
}

TEST_F(ReaderLog, ACutDescriptionKeepsWhatParsedAndLogsWhereTheParserStopped) {
  const std::string whole = kTwoTechniques;
  // Cuts right after the second <Technique> tag, so the first technique is complete and the second
  // is left open.
  const std::string cut = whole.substr(0, whole.find("<Name>B"));
  // Load still gives true for a cut text, since what came before the cut is kept.
  EXPECT_TRUE(Load("CUT.XML", cut));
  // At least one, leaving it open whether the unfinished second technique is kept.
  ASSERT_GE(m_Effect.techniques.size(), 1u);
  EXPECT_EQ(m_Effect.techniques[0].name, "A");
  const std::string logged = m_Log->Text();
  const std::string head = "Error: effect description CUT.XML does not parse whole: ";
  const std::size_t at = logged.find(head);
  ASSERT_NE(at, std::string::npos) << logged;
  int row = 0, column = 0;
  const std::size_t where = logged.find(" at row ", at);
  ASSERT_NE(where, std::string::npos) << logged;
  // sscanf gives the number of fields it filled, so 2 means both the row and the column were
  // there.
  ASSERT_EQ(std::sscanf(logged.c_str() + where, " at row %d, column %d", &row, &column), 2) << logged;
  // The text ends inside the second technique's start tag line: "  <Technique>" is line 4.
  EXPECT_EQ(row, 4) << logged;
  // Two spaces and the 11 characters of <Technique> fill columns 1 to 13, so the text ends at
  // column 14.
  EXPECT_EQ(column, 14) << logged;
  // A single newline means the fault was logged once and on one line.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
}

TEST_F(ReaderLog, ABrokenTagIsPlacedWhereTheParserFoundIt) {
  // Column 9 of row 2 is the "<" of </Nam>: one space, six characters of <Name> and the X come
  // before it.
  EXPECT_TRUE(Load("TAG.XML", "<Effect>\n <Name>X</Nam>\n</Effect>"));
  EXPECT_NE(m_Log->Text().find("Error: effect description TAG.XML does not parse whole: Error reading end tag. at row 2, "
                               "column 9\n"),
            std::string::npos)
      << m_Log->Text();
}

TEST_F(ReaderLog, TextAfterANulIsNotReadAndSaysSo) {
  // The NUL is added as a one-character string, because appending the literal "\0" would add
  // nothing. Load gets the full size, so the reader can see that text follows.
  const std::string text = std::string(kTwoTechniques) + std::string(1, '\0') + "<Effect/>";
  EXPECT_TRUE(Load("NUL.XML", text));
  EXPECT_EQ(m_Effect.techniques.size(), 2u);
  // The offset counts from 0, so it equals the length of the text in front of the NUL.
  EXPECT_NE(m_Log->Text().find("Error: effect description NUL.XML does not parse whole: a NUL byte at offset " +
                               std::to_string(std::strlen(kTwoTechniques)) + " ends it\n"),
            std::string::npos)
      << m_Log->Text();
}

// The prefix is matched without regard to case but must be complete with its colon. The name after
// it keeps its spelling and may be empty, in which case the earlier content of name is replaced.
TEST(ReaderText, VariableReferences) {
  std::string name;
  EXPECT_TRUE(ParseVariableReference("variable:Diffuse", &name));
  EXPECT_EQ(name, "Diffuse");
  EXPECT_TRUE(ParseVariableReference("VARIABLE:", &name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(ParseVariableReference("Variabl", &name));
  EXPECT_FALSE(ParseVariableReference("Var:X", &name));
}

TEST(ReaderText, AnnotatedCompileErrors) {
  std::string source;
  for (int i = 1; i <= 14; ++i) source += "line" + std::to_string(i) + (i == 12 ? "\r\n" : "\n");
  EXPECT_EQ(AnnotateCompileErrors(source, "memory(12,5): error X3004: undeclared identifier\ncompilation failed\n"),
            "memory(12,5): error X3004: undeclared identifier\nline12\n     ^\n");
  // Lines the source does not have quote nothing.
  EXPECT_EQ(AnnotateCompileErrors("a\nb", "x(0,1): e\r\ny(99,2): f\n\n"), "x(0,1): e\ny(99,2): f\n");
  // A line number too large for an integer is treated like one past the end: the message is kept,
  // nothing is quoted and a newline is added.
  EXPECT_EQ(AnnotateCompileErrors("a", "x(99999999999999999999999,1): e"), "x(99999999999999999999999,1): e\n");
}

TEST(ReaderText, LongMessagesAreCut) {
  std::string huge(10000, 'q');
  Read r(OnePass("<Stage><Texture Value=\"" + huge + "\"/></Stage>"));
  ASSERT_EQ(r.messages.size(), 1u);
  // The 10000 characters of the value are cut so that the whole message, prefix included, has
  // 4090. The start survives and the closing quote and bracket are lost.
  EXPECT_EQ(r.messages[0].size(), 4090u);
  EXPECT_EQ(r.messages[0].rfind("Warning: Texture value is not a variable(\"qqq", 0), 0u);
}
