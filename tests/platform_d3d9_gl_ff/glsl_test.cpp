// Every generated program, for a table of states, compiles and links in a real GL context, and the
// values block lines up with the std140 layout GL gives it.
#include <functional>

#include "ff_support.h"
#include "gl_harness.h"

namespace fernmoor::d3d9::testing {
namespace {

// The base helpers are protected; the using declarations make them public, because the set-up
// lambdas are not members and reach them through a GlslTest reference.
class GlslTest : public DeviceStateTest {
 public:
  using DeviceStateTest::BindTexture;
  using DeviceStateTest::Rs;
  using DeviceStateTest::SetLight;
  using DeviceStateTest::Tss;
  // The key's programs and the epilogue linked; the error text, or empty.
  std::string LinkError(const std::vector<D3DVERTEXELEMENT9> &layout) {
    // Key and epilogue are both made from the current device state, so all state must be set
    // before this call.
    const FixedFunctionKey key = Key(layout);
    GlHarness &gl = GlHarness::Instance();
    GlLinked linked = gl.Link(FixedFunctionVertexGlsl(key), FixedFunctionPixelGlsl(key),
                              PixelEpilogueGlsl(MakePixelEpilogueKey(State(), 0)));
    if (linked.program) glDeleteProgram(linked.program);
    return linked.error;
  }
  // Replaces the device with a new one, so no state, light or texture of one case reaches the
  // next. TearDown leaves the pointers null, which lets SetUp run again here and the test
  // framework's own TearDown run at the end.
  void Reset() {
    TearDown();
    SetUp();
  }
};

struct LinkCase {
  std::string name;
  std::function<void(GlslTest &)> setup;
  bool screen = false;
};

// Hand-written states come first, then three generated families: 26 texture operations, 5
// coordinate sources by 5 counts, and 3 fog modes by 2 range settings.
std::vector<LinkCase> LinkCases() {
  std::vector<LinkCase> cases = {
      {"default", [](GlslTest &) {}},
      {"default, screen", [](GlslTest &) {}, true},
      {"unlit with texture", [](GlslTest &t) { t.Rs(D3DRS_LIGHTING, FALSE), t.BindTexture(0); }},
      {"eight lights of every type with specular, local viewer and normalize",
       [](GlslTest &t) {
         // Types cycle through 1, 2 and 3 (point, spot, directional) over indices 0 to 8. Nine
         // lights are enabled; the last has type 1 + 8 % 3 = 3, directional.
         for (DWORD i = 0; i < 9; ++i) t.SetLight(i, static_cast<D3DLIGHTTYPE>(1 + i % 3));
         t.Rs(D3DRS_SPECULARENABLE, TRUE), t.Rs(D3DRS_NORMALIZENORMALS, TRUE);
         t.Rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1), t.Rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
       }},
      {"non-local viewer", [](GlslTest &t) { t.SetLight(0, D3DLIGHT_POINT), t.Rs(D3DRS_LOCALVIEWER, FALSE); }},
      {"flat shading", [](GlslTest &t) { t.Rs(D3DRS_SHADEMODE, D3DSHADE_FLAT), t.BindTexture(0); }},
      {"point scale and sprites",
       [](GlslTest &t) { t.Rs(D3DRS_POINTSCALEENABLE, TRUE), t.Rs(D3DRS_POINTSPRITEENABLE, TRUE), t.BindTexture(0); }},
      {"specular add, no lighting", [](GlslTest &t) { t.Rs(D3DRS_LIGHTING, FALSE), t.Rs(D3DRS_SPECULARENABLE, TRUE); }},
      {"cube texture from the reflection",
       [](GlslTest &t) {
         t.BindTexture(0, true), t.Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
         t.Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
       }},
      {"eight textured stages",
       [](GlslTest &t) {
         for (DWORD i = 0; i < 8; ++i) {
           // Stages 2 and 5 get cube textures, the others 2D ones.
           t.BindTexture(i, i % 3 == 2);
           // Stages after the first are disabled by default and would end the cascade; each is
           // made to modulate the result so far.
           if (i) t.Tss(i, D3DTSS_COLOROP, D3DTOP_MODULATE), t.Tss(i, D3DTSS_COLORARG2, D3DTA_CURRENT);
           t.Tss(i, D3DTSS_TEXCOORDINDEX, i % 2);
         }
       }},
      {"bump mapping into a later stage",
       [](GlslTest &t) {
         t.BindTexture(0), t.BindTexture(1), t.BindTexture(2);
         // Each bump stage disturbs the coordinates of the stage after it: 0 acts on 1, and 1 on
         // 2, which shows its own texture.
         t.Tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP), t.Tss(1, D3DTSS_COLOROP, D3DTOP_BUMPENVMAPLUMINANCE);
         t.Tss(2, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
       }},
      {"premodulate",
       [](GlslTest &t) {
         // Premodulate multiplies by the texture of the next stage, so stage 1 has one too. The
         // following case leaves that next texture out.
         t.BindTexture(0), t.BindTexture(1), t.Tss(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
         t.Tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
       }},
      {"premodulate on the last stage", [](GlslTest &t) { t.BindTexture(0), t.Tss(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE); }},
      {"temp, constant and modifiers",
       [](GlslTest &t) {
         // Stage 0 writes to the temporary register instead of the current one; stage 1 reads it
         // back as its third argument for both colour and alpha.
         t.Tss(0, D3DTSS_RESULTARG, D3DTA_TEMP), t.Tss(0, D3DTSS_COLORARG1, D3DTA_CONSTANT | D3DTA_COMPLEMENT);
         t.Tss(1, D3DTSS_COLOROP, D3DTOP_LERP), t.Tss(1, D3DTSS_COLORARG0, D3DTA_TEMP | D3DTA_ALPHAREPLICATE);
         t.Tss(1, D3DTSS_COLORARG1, D3DTA_SPECULAR), t.Tss(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
         t.Tss(1, D3DTSS_ALPHAOP, D3DTOP_MULTIPLYADD), t.Tss(1, D3DTSS_ALPHAARG0, D3DTA_TEMP);
       }},
      {"vertex blending with three weights",
       [](GlslTest &t) { t.Rs(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS), t.SetLight(0, D3DLIGHT_SPOT); }},
      {"table fog and every alpha test",
       [](GlslTest &t) {
         t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGTABLEMODE, D3DFOG_EXP), t.Rs(D3DRS_ALPHATESTENABLE, TRUE);
         t.Rs(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
       }},
      {"fog from specular alpha on screen vertices", [](GlslTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE); }, true},
      {"projected coordinates on screen vertices",
       [](GlslTest &t) {
         t.BindTexture(0), t.Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED);
       },
       true},
  };
  for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op)
    cases.push_back({"colour and alpha op " + std::to_string(op), [op](GlslTest &t) {
                       t.BindTexture(0), t.BindTexture(1);
                       // A disabled colour operation switches off the whole stage, alpha included,
                       // so op 1 is tried on alpha alone.
                       t.Tss(0, D3DTSS_COLOROP, op == D3DTOP_DISABLE ? DWORD{D3DTOP_SELECTARG1} : op);
                       t.Tss(0, D3DTSS_ALPHAOP, op);
                       // Keeps stage 1 active, for operations such as premodulate and bump mapping
                       // that act on the next stage.
                       t.Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
                     }});
  // The source is in the high 16 bits and the set index in the low ones, so the name prints 0 to 4
  // and tci | 1 selects set 1.
  for (DWORD tci : {D3DTSS_TCI_PASSTHRU, D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                    D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_SPHEREMAP})
    for (DWORD flags = 0; flags <= 4; ++flags)
      cases.push_back({"coordinates " + std::to_string(tci >> 16) + " count " + std::to_string(flags),
                       [tci, flags](GlslTest &t) {
                         t.BindTexture(0);
                         t.Tss(0, D3DTSS_TEXCOORDINDEX, tci | 1);
                         // Projection divides by the last component, so it is added from two
                         // components on: count 3 gives 3 | 256 = 259.
                         t.Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags | (flags >= 2 ? D3DTTFF_PROJECTED : 0));
                       }});
  // With range on, fog follows the distance from the eye instead of the depth; both forms are
  // tried for each formula.
  for (DWORD mode : {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR})
    for (DWORD range : {FALSE, TRUE})
      cases.push_back({"vertex fog " + std::to_string(mode) + " range " + std::to_string(range), [mode, range](GlslTest &t) {
                         t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGVERTEXMODE, mode), t.Rs(D3DRS_RANGEFOGENABLE, range);
                       }});
  return cases;
}

TEST_F(GlslTest, EveryProgramCompilesAndLinks) {
  REQUIRE_GL();
  for (const LinkCase &c : LinkCases()) {
    // Needed before each case, as setup only adds to the state it finds.
    Reset();
    c.setup(*this);
    const std::string error = LinkError(c.screen ? ScreenLayout() : LitLayout());
    EXPECT_EQ(error, "") << c.name;
  }
}

// Guards the other tests: they take an empty error as success, which proves something only if Link
// does report failures.
TEST_F(GlslTest, TheHarnessReportsWhatDoesNotLink) {
  REQUIRE_GL();
  const FixedFunctionKey key = Key(LitLayout());
  GlHarness &gl = GlHarness::Instance();
  // A varying read with another type than it is written with, and a text that does not compile.
  EXPECT_NE(gl.Link(FixedFunctionVertexGlsl(key), ProbePixelGlsl("fm_v_COLOR0", true), "").error, "");
  EXPECT_NE(gl.Link(FixedFunctionVertexGlsl(key), "#version 330 core\nvoid main() { nonsense; }\n", "").error, "");
}

TEST_F(GlslTest, BlendLayoutsLink) {
  REQUIRE_GL();
  // The declaration types are 0, 1 and 2 for one, two and three floats, and D3DVBF_1WEIGHTS to
  // D3DVBF_3WEIGHTS are 1 to 3. So type + 1 is both the number of weights stored and the blend
  // state: FLOAT2 gives 2.
  for (BYTE type : {D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3}) {
    Reset();
    Rs(D3DRS_VERTEXBLEND, static_cast<DWORD>(type + 1));
    SetLight(0, D3DLIGHT_DIRECTIONAL);
    const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3},
                                {D3DDECLUSAGE_BLENDWEIGHT, 0, type},
                                {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3},
                                {D3DDECLUSAGE_PSIZE, 0, D3DDECLTYPE_FLOAT1}});
    EXPECT_EQ(Key(layout).vertex.blendWeights, type + 1);
    EXPECT_EQ(LinkError(layout), "") << int(type);
  }
}

TEST_F(GlslTest, ThePixelEpilogueAloneFollowsAnyPixelText) {
  // A translated pixel program carries no fixed-function block: the epilogue brings its own.
  REQUIRE_GL();
  // Writes a constant fog varying, so that an epilogue which reads fm_v_FOG0 finds a matching
  // output.
  const std::string vertex = "#version 330 core\nin vec4 fm_a_POSITION0;\nout float fm_v_FOG0;\n"
                             "void main() {\n  gl_Position = fm_a_POSITION0;\n  fm_v_FOG0 = 0.5;\n}\n";
  const std::string pixel = "#version 330 core\nlayout(location = 0) out vec4 fm_o_COLOR0;\n"
                            "void main() {\n  fm_o_COLOR0 = vec4(1.0);\n}\n";
  // 3 fog values by 8 alpha functions, 0 to 7, make 24 links; D3DCMP_ALWAYS (8) is the excluded
  // bound.
  for (uint8_t fog : {0, 1, 2})
    for (uint8_t func = 0; func < D3DCMP_ALWAYS; ++func) {
      PixelEpilogueKey key;
      key.fog = fog;
      key.tableMode = D3DFOG_LINEAR;
      key.alphaFunc = func;
      GlLinked linked = GlHarness::Instance().Link(vertex, pixel, PixelEpilogueGlsl(key));
      EXPECT_EQ(linked.error, "") << int(fog) << " " << int(func);
      if (linked.program) glDeleteProgram(linked.program);
    }
}

TEST_F(GlslTest, TheBlockMatchesGlsStd140Layout) {
  REQUIRE_GL();
  // A program that reads every member, so that GL reports each one.
  FixedFunctionKey key{};
  std::string vertex = std::string("#version 330 core\n") + FixedFunctionBlockGlsl() +
                       "out vec4 fm_v_COLOR0;\nvoid main() {\n  vec4 s = vec4(0.0);\n";
  // Arrays are read at index 7, which must exist for the text to compile.
  const char *vectors[] = {"lightDiffuse[7]", "lightSpecular[7]", "lightAmbient[7]", "lightPosition[7]",
                           "lightDirection[7]", "lightAttenuation[7]", "lightSpot[7]", "materialDiffuse",
                           "materialAmbient", "materialSpecular", "materialEmissive", "materialPower",
                           "globalAmbient", "fogColor", "fogParams", "textureFactor", "stageConstant[7]",
                           "bumpMatrix[7]", "bumpLuminance[7]", "alphaRef", "viewport", "viewportZ",
                           "pointSize", "pointScale"};
  for (const char *v : vectors) vertex += std::string("  s += fm_ff.") + v + ";\n";
  // A whole matrix cannot be added to a vec4, so each is indexed down to a part that can.
  vertex += "  s += fm_ff.worldView[3][0] + fm_ff.normalMatrix[3][0] + fm_ff.projection[0] + fm_ff.textureMatrix[7][0];\n";
  // Sending the sum to outputs keeps the linker from dropping the reads.
  vertex += "  gl_Position = s;\n  fm_v_COLOR0 = s;\n}\n";
  GlHarness &gl = GlHarness::Instance();
  GlLinked linked = gl.Link(vertex, ProbePixelGlsl("fm_v_COLOR0"), "");
  ASSERT_EQ(linked.error, "");
  // Draw uploads the C++ struct byte for byte, so its size and the member offsets must agree with
  // GL's.
  EXPECT_EQ(gl.BlockSize(linked.program), static_cast<GLint>(sizeof(FixedFunctionBlock)));
  struct Member {
    const char *name;
    size_t offset;
  };
  const Member members[] = {
      {"worldView", offsetof(FixedFunctionBlock, worldView)},
      {"normalMatrix", offsetof(FixedFunctionBlock, normalMatrix)},
      {"projection", offsetof(FixedFunctionBlock, projection)},
      {"textureMatrix", offsetof(FixedFunctionBlock, textureMatrix)},
      {"lightDiffuse", offsetof(FixedFunctionBlock, lightDiffuse)},
      {"lightSpecular", offsetof(FixedFunctionBlock, lightSpecular)},
      {"lightAmbient", offsetof(FixedFunctionBlock, lightAmbient)},
      {"lightPosition", offsetof(FixedFunctionBlock, lightPosition)},
      {"lightDirection", offsetof(FixedFunctionBlock, lightDirection)},
      {"lightAttenuation", offsetof(FixedFunctionBlock, lightAttenuation)},
      {"lightSpot", offsetof(FixedFunctionBlock, lightSpot)},
      {"materialDiffuse", offsetof(FixedFunctionBlock, materialDiffuse)},
      {"materialAmbient", offsetof(FixedFunctionBlock, materialAmbient)},
      {"materialSpecular", offsetof(FixedFunctionBlock, materialSpecular)},
      {"materialEmissive", offsetof(FixedFunctionBlock, materialEmissive)},
      {"materialPower", offsetof(FixedFunctionBlock, materialPower)},
      {"globalAmbient", offsetof(FixedFunctionBlock, globalAmbient)},
      {"fogColor", offsetof(FixedFunctionBlock, fogColor)},
      {"fogParams", offsetof(FixedFunctionBlock, fogParams)},
      {"textureFactor", offsetof(FixedFunctionBlock, textureFactor)},
      {"stageConstant", offsetof(FixedFunctionBlock, stageConstant)},
      {"bumpMatrix", offsetof(FixedFunctionBlock, bumpMatrix)},
      {"bumpLuminance", offsetof(FixedFunctionBlock, bumpLuminance)},
      {"alphaRef", offsetof(FixedFunctionBlock, alphaRef)},
      {"viewport", offsetof(FixedFunctionBlock, viewport)},
      {"viewportZ", offsetof(FixedFunctionBlock, viewportZ)},
      {"pointSize", offsetof(FixedFunctionBlock, pointSize)},
      {"pointScale", offsetof(FixedFunctionBlock, pointScale)},
  };
  for (const Member &m : members) {
    std::string name = m.name;
    auto [offset, size] = gl.BlockMember(linked.program, name.c_str());
    // GL may list an array under its first element, so the name is tried again with [0]; that
    // offset is where the array starts. If both fail, offset stays -1 and the check below fails
    // for this member.
    if (offset < 0) std::tie(offset, size) = gl.BlockMember(linked.program, (name + "[0]").c_str());
    EXPECT_EQ(offset, static_cast<GLint>(m.offset)) << m.name;
  }
  glDeleteProgram(linked.program);
  (void)key;
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
