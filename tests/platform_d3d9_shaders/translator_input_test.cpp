// Token streams are data: a damaged or hostile one is refused with a reason, never trusted.
#include <gtest/gtest.h>

#include <random>

#include "../Support/ParamName.h"
#include "HlslProgram.h"
#include "ShaderBytecode.h"
#include "TranslatorTestSupport.h"

namespace fernmoor::d3d9::testing {
namespace {

using namespace fernmoor::shader;

// Feeds hand-built and randomly damaged token streams to TranslateShader and checks what comes
// back. The table rows go through one parameterised test, which wants a refusal, a given fragment
// in the error text and an empty source. The random test starts from programs that translate,
// damages copies of them and passes the accepted results to the compile harness. The last test
// encodes an HLSL program into tokens and checks that its source, samplers, inputs and register
// count survive translation.
constexpr Token kPs20 = VersionToken(true, 2, 0), kVs11 = VersionToken(false, 1, 1), kPs11 = VersionToken(true, 1, 1);
constexpr Token kVs20 = VersionToken(false, 2, 0), kVs30 = VersionToken(false, 3, 0);
constexpr Token kPs30 = VersionToken(true, 3, 0), kPs14 = VersionToken(true, 1, 4);

// The length is the number of parameter tokens that follow, written by hand so that a row can lie
// about it: the row claiming 9 supplies one parameter. Rows for shader model 1 pass 0 even where
// parameters follow, because that model does not use the field.
Token Op(unsigned opcode, unsigned length, Token control = 0) { return InstructionToken(opcode, length, control); }
// The default mask writes all four components; the bem row narrows it to 0x3, which is x and y.
Token Dst(unsigned type, unsigned n, unsigned mask = 0xF) { return DestToken(type, n, mask); }
// Gives a plain source. The row that needs a bad modifier calls SrcToken itself to pass the value
// 14.
Token Src(unsigned type, unsigned n) { return SrcToken(type, n); }

struct Hostile {
  // Doubles as the test's name, so two rows may not share it.
  const char *what;
  std::vector<Token> tokens;
  // The stage asked for, kept apart from the version token so that the two can disagree, as in the
  // second row.
  bool pixel;
  // A fragment searched for in the error, not the whole message.
  const char *reason;
};

// The fault a row names must be the first one the translator reports, so the rest of its stream
// has to be well formed; "label twice", for instance, closes each body with ret so that the
// repeated l1 is what gets reported. A parameter with kRelativeAddressing is followed by one more
// token for the address register, which is why those mov instructions have length 3 instead of 2.
// "missing sources" gives add a length of 2: one destination and one source, where add needs two.
const Hostile kHostile[] = {
    {"empty", {}, true, "empty stream"},
    {"vertex version for a pixel shader", {kVs11, kEndToken}, true, "not a pixel shader version token"},
    {"unknown model", {VersionToken(true, 4, 0), kEndToken}, true, "not a pixel shader version token"},
    {"no end token", {kPs20, Op(kOpMov, 2), Dst(kRegColorOut, 0), Src(kRegConst, 0)}, true, "no end token"},
    {"comment past the end", {kPs20, CommentToken(40), 0, kEndToken}, true, "comment runs past"},
    {"instruction longer than the stream", {kPs20, Op(kOpMov, 9), Dst(kRegColorOut, 0), kEndToken}, true,
     "runs past the end"},
    {"parameter where an instruction belongs", {kPs20, Src(kRegConst, 0), kEndToken}, true, "parameter token"},
    {"unknown opcode", {kPs20, Op(0x7777, 0), kEndToken}, true, "unknown instruction"},
    {"missing sources", {kPs20, Op(kOpAdd, 2), Dst(kRegColorOut, 0), Src(kRegConst, 0), kEndToken}, true,
     "1 sources instead of 2"},
    {"constant past the register file", {kPs20, Op(kOpMov, 2), Dst(kRegColorOut, 0), Src(kRegConst, 300), kEndToken},
     true, "c300 is out of range"},
    {"temporary past the register file", {kVs20, Op(kOpMov, 2), Dst(kRegTemp, 40), Src(kRegConst, 0), kEndToken},
     false, "cannot be written"},
    {"unknown source modifier",
     {kPs20, Op(kOpMov, 2), Dst(kRegColorOut, 0), SrcToken(kRegConst, 0, kSwizzleIdentity, 14), kEndToken}, true,
     "source modifier 14"},
    {"endif without if", {kPs20, Op(kOpEndif, 0), kEndToken}, true, "without its opening"},
    {"else twice",
     {kPs20, Op(kOpIf, 1), Src(kRegConstBool, 0), Op(kOpElse, 0), Op(kOpElse, 0), Op(kOpEndif, 0), kEndToken}, true,
     "'else' outside an 'if'"},
    {"rep left open", {kVs20, Op(kOpRep, 1), Src(kRegConstInt, 0), kEndToken}, false, "ends inside a block"},
    {"break outside a loop", {kVs20, Op(kOpBreak, 0), kEndToken}, false, "outside a loop"},
    {"call of a missing label", {kVs20, Op(kOpCall, 1), Src(kRegLabel, 3), kEndToken}, false,
     "label l3 that is not defined"},
    {"label twice",
     {kVs20, Op(kOpRet, 0), Op(kOpLabel, 1), Src(kRegLabel, 1), Op(kOpRet, 0), Op(kOpLabel, 1), Src(kRegLabel, 1),
      Op(kOpRet, 0), kEndToken},
     false, "defined twice"},
    {"rep of a float register", {kVs20, Op(kOpRep, 1), Src(kRegConst, 0), Op(kOpEndrep, 0), kEndToken}, false,
     "needs an integer constant"},
    {"texture load in vs_1_1", {kVs11, Op(kOpTex, 0), Dst(kRegTemp, 0), kEndToken}, false, "not part of this shader model"},
    {"texm3x2tex without its pad row", {kPs11, Op(kOpTex, 0), Dst(kRegTexture, 0), Op(kOpTexm3x2tex, 0),
                                        Dst(kRegTexture, 1), Src(kRegTexture, 0), kEndToken},
     true, "without its texm3x2pad row"},
    {"defi in shader model 1", {kVs11, Op(kOpDefi, 0), Dst(kRegConstInt, 0), 1, 2, 3, 4, kEndToken}, false,
     "'defi' with"},
    {"sampler of an unknown type", {kPs20, Op(kOpDcl, 2), kParamBit | (7u << 27), Dst(kRegSampler, 0), kEndToken},
     true, "unknown texture type"},
    {"sampler past the units",
     {kPs20, Op(kOpTex, 3), Dst(kRegTemp, 0), Src(kRegTexture, 0), Src(kRegSampler, 20), kEndToken}, true,
     "sampler s20 is out of range"},
    {"relative address through a temporary",
     {kVs20, Op(kOpMov, 3), Dst(kRegTemp, 0), Src(kRegConst, 0) | kRelativeAddressing, Src(kRegTemp, 1), kEndToken},
     false, "bad relative address"},
    {"temporary written through a relative address",
     {kVs20, Op(kOpMov, 3), Dst(kRegTemp, 0) | kRelativeAddressing, Src(kRegAddr, 0), Src(kRegConst, 0), kEndToken},
     false, "writes through a relative address"},
    {"vs_3_0 output written through a0",
     {kVs30, Op(kOpMov, 3), Dst(kRegOutput, 0) | kRelativeAddressing, Src(kRegAddr, 0), Src(kRegConst, 0), kEndToken},
     false, "writes through a relative address"},
    {"colour output read back", {kPs20, Op(kOpMov, 2), Dst(kRegTemp, 0), Src(kRegColorOut, 0), kEndToken}, true,
     "cannot be read"},
    {"depth output read back", {kPs20, Op(kOpMov, 2), Dst(kRegTemp, 0), Src(kRegDepthOut, 0), kEndToken}, true,
     "cannot be read"},
    {"ps_3_0 reading a t register", {kPs30, Op(kOpMov, 2), Dst(kRegColorOut, 0), Src(kRegTexture, 0), kEndToken}, true,
     "cannot be read"},
    {"ps_3_0 reading an undeclared input", {kPs30, Op(kOpMov, 2), Dst(kRegColorOut, 0), Src(kRegInput, 1), kEndToken},
     true, "but not declared"},
    {"ps_3_0 declaring a t register", {kPs30, Op(kOpDcl, 2), kParamBit | 5u, Dst(kRegTexture, 0), kEndToken}, true,
     "cannot be declared"},
    {"bem past the bump matrices",
     {kPs14, Op(kOpBem, 0), Dst(kRegTemp, 9, 0x3), Src(kRegTemp, 0), Src(kRegTemp, 1), kEndToken}, true,
     "no bump matrix"},
    {"damaged HLSL program", {kPs20, CommentToken(3), 0x4C534C47u, 0x21212121u, 0x21212121u, kEndToken}, true,
     "carried HLSL program cannot be read"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Hostile. Without it a failing row would be printed as raw bytes.
void PrintTo(const Hostile &h, std::ostream *os) { *os << h.what; }

class HostileStreamTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileStreamTest, IsRefusedWithTheReason) {
  const Hostile &h = GetParam();
  const GlslStage s = TranslateShader(h.tokens, h.pixel, {});
  // Expectations rather than assertions, so that a stream accepted by mistake also shows its error
  // and source checks.
  EXPECT_FALSE(s.ok) << h.what << "\n" << s.source;
  EXPECT_NE(s.error.find(h.reason), std::string::npos) << h.what << ": " << s.error;
  // A refusal must not leave half-written GLSL behind.
  EXPECT_TRUE(s.source.empty()) << h.what;
}

// GoogleTest accepts letters, digits and underscores in a name, so the descriptions, which contain
// spaces, go through ParamName.
INSTANTIATE_TEST_SUITE_P(Streams, HostileStreamTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile> &info) { return ParamName(info.param.what); });

// Random damage to working programs: whatever the bytes, translation returns; a refusal says why and
// an acceptance compiles.
TEST(HostileStream, RandomDamageIsRefusedOrCompiles) {
  // Between them these reach relative addressing, loops, calls, texture matrix rows, phases and
  // predicates, so the damage falls on varied constructs.
  const char *const programs[] = {
      "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov a0.x, c4.x\nmov oD0, c[a0.x + 5]\nmov oT0, v0\n",
      "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_texcoord0 o1\ndefi i0, 2, 0, 1, 0\ndcl_2d s0\n"
      "loop aL, i0\nmov o[aL + 1], v[aL]\nendloop\ntexldl r0, v0, s0\nmov o0, r0\ncall l1\nret\nlabel l1\nret\n",
      "ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\nmul r0, t3, v0\n",
      "ps_1_4\ntexld r0, t0\ntexcrd r1.xyz, t1\nphase\ntexld r2, r1\nbem r3.xy, r0, r1\ncmp r0, r0, r2, r3\n",
      "ps_3_0\ndcl_texcoord0 v0\ndcl vFace\ndcl_2d s0\nsetp_gt p0, v0, c0\n(p0) texld r0, v0, s0\n"
      "if_lt vFace, c0.x\nmov r0, -r0\nendif\nmov oC0, r0\n",
  };
  std::string error;
  CShaderHarness *harness = CShaderHarness::Get(&error);
  ASSERT_NE(harness, nullptr) << error;
  // The seed is fixed and the raw generator output is used without a distribution, so a failing
  // round comes back on each run. A program added ahead of others changes the damage those others
  // receive.
  std::mt19937 random(7);
  int refused = 0, translated = 0;
  for (const char *text : programs) {
    const std::vector<DWORD> good = Assemble(text);
    // If the undamaged text did not translate, refusals of its damaged copies would prove nothing.
    ASSERT_TRUE(Translate(text).ok) << text;
    for (int round = 0; round < 8000; ++round) {
      std::vector<DWORD> bad = good;
      // One to four edits, each made on the result of the one before.
      const int damage = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < damage; ++k) {
        // The stream cannot become empty here, since truncation keeps at least one token, so the
        // modulus is not zero.
        const std::size_t at = random() % bad.size();
        switch (random() % 4) {
          case 0: bad[at] ^= 1u << (random() % 32); break;
          case 1: bad[at] = static_cast<DWORD>(random()); break;
          // Cuts everything after the chosen token: position 5 leaves 6 tokens. Choosing the last
          // position changes nothing, so a round may end up with an intact program.
          case 2: bad.resize(at + 1); break;
          // Shifts the later tokens by one, which puts instruction lengths out of step with their
          // parameters.
          default: bad.insert(bad.begin() + static_cast<std::ptrdiff_t>(at), static_cast<DWORD>(random())); break;
        }
      }
      // The stage is taken from the original text, so a damaged version token can contradict it.
      const GlslStage s = TranslateShader(bad, IsPixelText(text), {});
      if (s.ok) {
        ++translated;
        // What is accepted must be GLSL the driver takes: a success is never a broken text.
        EXPECT_EQ(harness->CompileProblems(s.source, IsPixelText(text)), "") << s.source;
      } else {
        ++refused;
        EXPECT_FALSE(s.error.empty());
      }
    }
  }
  // Both outcomes must occur, or one branch of the loop would have gone untested.
  EXPECT_GT(refused, 0);
  EXPECT_GT(translated, 0);
}

// Carries a compiled HLSL program through its token form and back, then offers it to the wrong
// stage and with a bad sampler stage.
TEST(HlslStage, CarriedProgramsKeepTheirMaps) {
  hlsl::CompiledProgram p;
  p.version = VersionToken(true, 2, 0);
  p.glsl = "#version 330 core\nuniform samplerCube fm_s2;\nuniform sampler2D fm_s0;\nin vec4 fm_v_TEXCOORD1;\n"
           "out vec4 fm_o_COLOR0;\nvoid main() { fm_o_COLOR0 = texture(fm_s2, fm_v_TEXCOORD1.xyz) + "
           "texture(fm_s0, fm_v_TEXCOORD1.xy); }\n";
  // The constant starts at register 4 and takes 2, so c4 and c5 are in use and the expected
  // register count is 4 + 2 = 6.
  p.constants = {{"tint", 4, 2, 0, 32}};
  // The entries give a stage but no kind; the kinds expected below agree with the samplerCube and
  // sampler2D declarations in the GLSL. The order here, stage 2 before stage 0, is kept in the
  // result.
  p.samplers = {{"env", "fm_s2", 2}, {"base", "fm_s0", 0}};
  p.inputs = {{"fm_v_TEXCOORD1", "TEXCOORD", 1}, {"gl_FragCoord", "VPOS", 0}};
  p.outputs = {{"fm_o_COLOR0", "COLOR", 0}};
  std::vector<DWORD> tokens;
  ASSERT_TRUE(hlsl::EncodeProgram(p, &tokens));
  const GlslStage s = TranslateShader(tokens, true, {});
  ASSERT_TRUE(s.ok) << s.error;
  // The carried GLSL has to come through unchanged, not be generated again from instructions.
  EXPECT_EQ(s.source, p.glsl);
  EXPECT_EQ(s.floatRegisters, 6u);
  ASSERT_EQ(s.samplers.size(), 2u);
  EXPECT_EQ(s.samplers[0].kind, SamplerKind::Cube);
  EXPECT_EQ(s.samplers[0].unit, 2u);
  EXPECT_EQ(s.samplers[1].kind, SamplerKind::Texture2D);
  ASSERT_EQ(s.inputs.size(), 1u);  // VPOS is GL's own
  EXPECT_EQ(s.inputs[0].usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(s.inputs[0].usageIndex, 1);
  // The same program offered as a vertex shader is refused.
  const GlslStage wrong = TranslateShader(tokens, false, {});
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.error.find("not a vertex program"), std::string::npos) << wrong.error;
  // The encoder accepts stage 40, so the refusal has to come from the translator.
  p.samplers[0].stage = 40;
  ASSERT_TRUE(hlsl::EncodeProgram(p, &tokens));
  EXPECT_NE(TranslateShader(tokens, true, {}).error.find("samples stage 40"), std::string::npos);
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
