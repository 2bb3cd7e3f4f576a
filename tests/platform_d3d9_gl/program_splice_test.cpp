// How the back end joins a vertex and a pixel text: epilogues, varyings matched by name and type.
#include <gtest/gtest.h>

#include <string>

#include "GlProgram.h"

namespace fernmoor::d3d9::testing {
namespace {

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Each output covers one situation: TEXCOORD0 carries a location that has to go, COLOR0 a flat
// qualifier that has to stay, and FOG0 is a lone float that a pixel text may declare wider.
const char *kVertex = R"(#version 450
layout(location = 0) in vec4 fm_a_POSITION0;
layout(location = 3) out vec4 fm_v_TEXCOORD0;
flat out vec4 fm_v_COLOR0;
out float fm_v_FOG0;
void main()
{
  gl_Position = fm_a_POSITION0;
  fm_v_TEXCOORD0 = vec4(0.25, 0.5, 0.75, 1.0);
  fm_v_COLOR0 = vec4(1.0);
  fm_v_FOG0 = 1.0;
}
)";

// The program's own main is renamed to fm_main, which frees the name main for a wrapper that runs
// it and then the extra steps. The pixel text is minimal, so most expectations are about the
// vertex side.
TEST(ProgramSplice, VertexEpilogueFollowsTheProgramsOwnMain) {
  const SplicedProgram p = SpliceProgram(kVertex, "#version 450\nout vec4 fm_o_COLOR0;\nvoid main() { fm_o_COLOR0 = vec4(1.0); }\n", "");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(Has(p.vertex, "void fm_main()"));
  // The offset is multiplied by w because the division by w comes later: (x + h * w) / w = x / w +
  // h, the same shift at every depth.
  EXPECT_TRUE(Has(p.vertex, "gl_Position.xy += fm_HalfPixel * gl_Position.w;"));
  EXPECT_TRUE(Has(p.vertex, "gl_ClipDistance[i] = dot(fm_ClipPlanes[i], gl_Position)"));
  EXPECT_TRUE(Has(p.vertex, "out float gl_ClipDistance[6];"));
  EXPECT_TRUE(Has(p.vertex, "gl_PointSize = fm_PointSize;"));
  // Outputs are matched by name: locations go, interpolation stays.
  EXPECT_FALSE(Has(p.vertex, "location = 3"));
  EXPECT_TRUE(Has(p.vertex, "flat out vec4 fm_v_COLOR0;"));
  EXPECT_TRUE(Has(p.vertex, "layout(location = 0) in vec4 fm_a_POSITION0;"));  // attributes are left alone
  EXPECT_TRUE(Has(p.pixel, "void fm_main()"));
  // The epilogue text is empty here, so a call to it would name a function that is not defined.
  EXPECT_FALSE(Has(p.pixel, "fm_PixelEpilogue();"));
}

TEST(ProgramSplice, PixelInputsTakeWhatTheVertexSideWrites) {
  // Against kVertex, TEXCOORD0 is narrower (vec2 from vec4), FOG0 is wider (vec4 from float),
  // COLOR0 has the same type but lacks flat, and COLOR1 and TEXCOORD2 have no writer.
  const std::string pixel = R"(#version 450
layout(location = 1) in vec2 fm_v_TEXCOORD0;
in vec4 fm_v_COLOR0;
in vec4 fm_v_COLOR1;
in vec3 fm_v_TEXCOORD2;
in vec4 fm_v_FOG0;
layout(location = 0) out vec4 fm_o_COLOR0;
void main() { fm_o_COLOR0 = vec4(fm_v_TEXCOORD0, fm_v_TEXCOORD2.z, 1.0) * fm_v_COLOR0 * fm_v_COLOR1 * fm_v_FOG0.w; }
)";
  const SplicedProgram p = SpliceProgram(kVertex, pixel, "void fm_PixelEpilogue() { fm_o_COLOR0.a = 1.0; }");
  ASSERT_TRUE(p.ok) << p.error;
  struct Case {
    const char *what;
    const char *text;
  } cases[] = {
      {"a narrower input reads the vertex type", "in vec4 fm_v_TEXCOORD0;\nvec2 fm_p_TEXCOORD0;"},
      {"and is cut on entry", "fm_p_TEXCOORD0 = fm_v_TEXCOORD0.xy;"},
      {"its uses are renamed", "vec4(fm_p_TEXCOORD0, fm_v_TEXCOORD2.z"},
      {"a wider input is widened as (x, 0, 0, 1)", "fm_p_FOG0 = vec4(fm_v_FOG0, 0.0, 0.0, 1.0);"},
      {"the same type is kept, with the vertex side's qualifiers", "flat in vec4 fm_v_COLOR0;"},
      {"an unwritten colour is white", "vec4 fm_v_COLOR1 = vec4(1.0);"},
      {"an unwritten coordinate is zero", "vec3 fm_v_TEXCOORD2 = vec3(0.0);"},
      {"the epilogue is appended", "void fm_PixelEpilogue() { fm_o_COLOR0.a = 1.0; }"},
      {"and called after the program", "  fm_main();\n  fm_PixelEpilogue();\n}"},
  };
  for (const Case &c : cases) EXPECT_TRUE(Has(p.pixel, c.text)) << c.what << "\n" << p.pixel;
  EXPECT_FALSE(Has(p.pixel, "location = 1"));
  EXPECT_TRUE(Has(p.pixel, "layout(location = 0) out vec4 fm_o_COLOR0;"));
}

// A text that redeclares gl_PerVertex must list there the built-in outputs it uses, so both
// additions go inside the block and the free-standing declaration is left out.
TEST(ProgramSplice, PerVertexBlockGetsTheClipDistances) {
  const std::string vertex = R"(#version 450
out gl_PerVertex
{
    vec4 gl_Position;
};
void main() { gl_Position = vec4(0.0); }
)";
  const SplicedProgram p = SpliceProgram(vertex, "#version 450\nvoid main() {}\n", "");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(Has(p.vertex, "{\n    float gl_ClipDistance[6];\n    float gl_PointSize;\n    vec4 gl_Position;"));
  EXPECT_FALSE(Has(p.vertex, "out float gl_ClipDistance"));
}

// Once the text writes gl_PointSize itself, fm_PointSize may appear nowhere, not even as a
// declaration. The pixel text checks that main(void) is recognised and keeps its parameter list.
TEST(ProgramSplice, AProgramThatSetsItsPointSizeKeepsIt) {
  const SplicedProgram p =
      SpliceProgram("void main() { gl_Position = vec4(0.0); gl_PointSize = 4.0; }", "void main(void) {}", "");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_FALSE(Has(p.vertex, "fm_PointSize"));
  EXPECT_TRUE(Has(p.pixel, "void fm_main(void)"));
}

// The name main has to match as a whole identifier: mainly begins with it and domain ends with it.
// The second vertex text is valid, so the error must point at the pixel side.
TEST(ProgramSplice, TextsWithoutMainAreRefused) {
  EXPECT_FALSE(SpliceProgram("void mainly() {}", "void main() {}", "").ok);
  const SplicedProgram p = SpliceProgram("void main() {}", "int domain(int x) { return x; }", "");
  EXPECT_FALSE(p.ok);
  EXPECT_TRUE(Has(p.error, "pixel"));
}

// The flag picks the direction: false for in, true for out. The function parameter and the mat4
// input must not be reported.
TEST(ProgramSplice, FindsOnlyGlobalDeclarationsOfTheAskedDirection) {
  const std::string text = "in vec4 fm_v_COLOR0;\nout vec2 fm_v_TEXCOORD0;\nvoid f(in vec4 fm_v_X) {}\n"
                           "in mat4 fm_v_M0;\nvoid main() { fm_v_TEXCOORD0 = vec2(0.0); }\n";
  const auto in = FindVaryings(text, false);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].name, "fm_v_COLOR0");
  // The range is half-open and takes in the semicolon, so it covers the whole declaration.
  EXPECT_EQ(text.substr(in[0].begin, in[0].end - in[0].begin), "in vec4 fm_v_COLOR0;");
  const auto out = FindVaryings(text, true);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, "vec2");
}

// The usage must be matched in full, since POSITIONT0 begins with POSITION. Index 15 is accepted
// and 16 refused, as are a missing index, an unknown usage and a name without the prefix.
TEST(ProgramSplice, AttributeNamesGiveUsageAndIndex) {
  struct Case {
    const char *name;
    bool ok;
    BYTE usage, index;
  } cases[] = {
      {"fm_a_POSITION0", true, D3DDECLUSAGE_POSITION, 0}, {"fm_a_TEXCOORD7", true, D3DDECLUSAGE_TEXCOORD, 7},
      {"fm_a_COLOR1", true, D3DDECLUSAGE_COLOR, 1},       {"fm_a_POSITIONT0", true, D3DDECLUSAGE_POSITIONT, 0},
      {"fm_a_BLENDINDICES0", true, D3DDECLUSAGE_BLENDINDICES, 0},
      {"fm_a_TEXCOORD15", true, D3DDECLUSAGE_TEXCOORD, 15}, {"fm_a_TEXCOORD16", false, 0, 0},
      {"fm_a_TEXCOORD", false, 0, 0},                     {"fm_a_WHATEVER0", false, 0, 0},
      {"position", false, 0, 0},
  };
  for (const Case &c : cases) {
    BYTE usage = 0xFF, index = 0xFF;
    EXPECT_EQ(ParseAttributeName(c.name, usage, index), c.ok) << c.name;
    // The zeros in the failing rows are filler: usage and index are compared only after a
    // successful parse.
    if (c.ok) {
      EXPECT_EQ(usage, c.usage) << c.name;
      EXPECT_EQ(index, c.index) << c.name;
    }
  }
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
