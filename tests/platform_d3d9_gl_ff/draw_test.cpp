// The generated programs drawn: one vertex as a point into a float target, so that each check reads
// back exactly what Direct3D's fixed-function formulas give for known inputs.
#include <cmath>
#include <cstring>

#include "ff_support.h"
#include "gl_harness.h"

namespace fernmoor::d3d9::testing {
namespace {

// Absolute, per component. A check that needs more slack or a tighter bound passes its own
// tolerance to Near.
constexpr float kTolerance = 1e-4f;

::testing::AssertionResult Near(const Float4 &actual, const Float4 &expected, float tolerance = kTolerance) {
  // Stops at the first component that is too far off but prints all four of both colours, so one
  // failure line shows whether channels were swapped, scaled or saturated. A difference equal to
  // the tolerance still passes.
  for (int i = 0; i < 4; ++i)
    if (std::fabs(actual[i] - expected[i]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                           << actual[3] << "), want (" << expected[0] << ", " << expected[1] << ", "
                                           << expected[2] << ", " << expected[3] << ")";
  return ::testing::AssertionSuccess();
}

// A projection that puts every vertex at the target's centre, so that a test may place its vertex anywhere.
D3DMATRIX CentreProjection() {
  // Direct3D multiplies row vectors, so the fourth row is what w = 1 contributes. With the other
  // rows zero, (x, y, z, 1) becomes (0, 0, 0.5, 1) for whatever x, y and z: the centre, half way
  // into the depth range. Lighting, fog and generated coordinates can then be tested at chosen
  // camera-space positions without the point leaving the target.
  D3DMATRIX m{};
  m._43 = 0.5f;
  m._44 = 1;
  return m;
}

// Direct3D's left-handed perspective projection with a 90 degree field of view.
D3DMATRIX Perspective(float zn, float zf) {
  D3DMATRIX m{};
  m._11 = 1, m._22 = 1;
  // Depth 0 falls on the near plane and 1 on the far one. With zn = 1 and zf = 10, z = 5 gives
  // clip z = 50/9 - 10/9 = 40/9 and depth 0.889.
  m._33 = zf / (zf - zn);
  // Copies the camera-space z into w, which is how table fog finds the eye distance when the
  // projection is a perspective one.
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

// w must be 1, because the translations in the test matrices, CentreProjection's depth included,
// sit in the fourth row and are multiplied by it.
Float4 Pos(float x, float y, float z) { return {x, y, z, 1}; }

// Each test sets device state first and draws last: Draw derives the key and the values block from
// the state at the moment it is called. State stays set between draws of one test, so a loop over
// cases has to set again whatever an earlier case changed.
class DrawTest : public DeviceStateTest {
 protected:
  void SetUp() override {
    DeviceStateTest::SetUp();
    REQUIRE_GL();
  }

  // The defaults run the generated pixel program with the enlarged point and no textures. A probe
  // replaces the pixel program, so such a draw tests the vertex program alone.
  struct Options {
    const char *probe = nullptr;  // show this varying instead of running the generated pixel program
    bool scalar = false;
    bool ownPointSize = false;  // keep the state's point size rather than one that fills the target
    StageTextures textures{};
  };

  // Builds the key (which programs) and the block (their values) from the same state and layout,
  // links the two programs, draws the one vertex and hands back the pixels. The block is a local
  // copy, so adjusting it does not touch the device's state.
  Readback Draw(const std::vector<D3DVERTEXELEMENT9> &layout, const Vertex &vertex, const Options &o) {
    const FixedFunctionKey key = Key(layout);
    FixedFunctionBlock block = Block(layout);
    if (!o.ownPointSize) {
      // Size, minimum and maximum in that order. The maximum has to stay above 32, or the clamp
      // would shrink the point again. Element 3 keeps the viewport height that Block put there.
      block.pointSize[0] = 32, block.pointSize[1] = 1, block.pointSize[2] = 64;
    }
    GlHarness &gl = GlHarness::Instance();
    const std::string pixel = o.probe ? ProbePixelGlsl(o.probe, o.scalar) : FixedFunctionPixelGlsl(key);
    // A probe gets an empty epilogue, so the varying is read back with nothing applied after it.
    // Otherwise the epilogue is keyed from the current state as well.
    const std::string epilogue = o.probe ? "" : PixelEpilogueGlsl(MakePixelEpilogueKey(State(), 0));
    GlLinked linked = gl.Link(FixedFunctionVertexGlsl(key), pixel, epilogue);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The next line deals with the missing program instead.
    EXPECT_EQ(linked.error, "");
    // Fills the whole target with -1 in each channel, so a program that failed to link also fails
    // the colour checks and the test can go on to its next case.
    if (!linked.program) return Readback{std::vector<float>(Readback::kTarget * Readback::kTarget * 4, -1.0f)};
    Readback out = gl.Draw(linked.program, block, vertex, o.textures);
    // Programs are linked anew for each draw and deleted here, so a table of cases does not pile
    // them up in the shared harness's context.
    glDeleteProgram(linked.program);
    return out;
  }
  // Reads one vertex output at the centre pixel. The value is not limited to 0..1 on its way back:
  // tests expect results such as z = 5 or a reflection of -1 from it.
  Float4 Probe(const std::vector<D3DVERTEXELEMENT9> &layout, const Vertex &vertex, const char *varying,
               bool scalar = false) {
    Options o;
    o.probe = varying;
    o.scalar = scalar;
    return Draw(layout, vertex, o).Centre();
  }
  // The full path: generated vertex program, generated pixel program and epilogue, seen at the
  // centre pixel. Tests that need other pixels or the state's own point size call Draw themselves.
  Float4 Colour(const std::vector<D3DVERTEXELEMENT9> &layout, const Vertex &vertex, const StageTextures &textures = {}) {
    Options o;
    o.textures = textures;
    return Draw(layout, vertex, o).Centre();
  }
  // The parameters follow the member order of D3DMATERIAL9, which the brace initialisation relies
  // on. A failed assertion here leaves only this helper; the calling test carries on.
  void Material(const D3DCOLORVALUE &diffuse, const D3DCOLORVALUE &ambient = {}, const D3DCOLORVALUE &specular = {},
                const D3DCOLORVALUE &emissive = {}, float power = 0) {
    D3DMATERIAL9 m{diffuse, ambient, specular, emissive, power};
    ASSERT_EQ(device->SetMaterial(&m), D3D_OK);
  }
};

// --- Lighting ------------------------------------------------------------------------------------

const std::vector<D3DVERTEXELEMENT9> &PositionNormal() {
  // Built once and shared by the tests that probe lighting; the static makes it valid to return a
  // reference.
  static const auto layout =
      Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}, {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3}});
  return layout;
}

// One light and one vertex with the share of the light that should arrive. Members are filled by
// position in the table, so their order here matters.
struct LightCase {
  const char *name;
  D3DLIGHTTYPE type;
  D3DVECTOR position, direction;
  float range, att0, att1, att2;
  Float4 vertex, normal;
  float want;  // the light's share: attenuation x spot factor x N.L
};

// The point and spot lights stand at z = -1 and most vertices at z = 1, so the distance is 2:
// linear attenuation gives 1 / 2 = 0.5, quadratic 1 / (1 + 4) = 0.2, and a range of 1.5 cuts the
// light off. The vertex at x = 2 is 45 degrees (0.785 rad) off the axis, outside the 0.5 rad half
// angle.
TEST_F(DrawTest, DiffuseLightOfKnownNormals) {
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  const float a = 0.3f;  // a vertex 0.3 rad off the spot's axis, seen from 2 units
  // The light is 2 units away along its axis, so this x is seen at exactly 0.3 rad. The matching
  // normals (-sin a, 0, -cos a) point straight at the light, which makes N.L 1 and leaves the spot
  // factor alone in the result.
  const float spotX = 2 * std::tan(a);
  // 0.2 and 0.5 are half of the Theta and Phi set in the loop, as Direct3D gives cones by their
  // full angle. The share is (0.9553 - 0.8776) / (0.9801 - 0.8776), about 0.76; a falloff of 2
  // squares it to about 0.58.
  const float spotShare = (std::cos(a) - std::cos(0.5f)) / (std::cos(0.2f) - std::cos(0.5f));
  const LightCase cases[] = {
      {"directional, facing", D3DLIGHT_DIRECTIONAL, {}, {0, 0, 1}, 0, 0, 0, 0, Pos(0, 0, 1), {0, 0, -1, 0}, 1},
      {"directional, 60 degrees", D3DLIGHT_DIRECTIONAL, {}, {0, 0, 1}, 0, 0, 0, 0, Pos(0, 0, 1),
       {std::sin(1.0471976f), 0, -std::cos(1.0471976f), 0}, 0.5f},
      {"directional, facing away", D3DLIGHT_DIRECTIONAL, {}, {0, 0, 1}, 0, 0, 0, 0, Pos(0, 0, 1), {0, 0, 1, 0}, 0},
      {"point, linear attenuation", D3DLIGHT_POINT, {0, 0, -1}, {}, 10, 0, 1, 0, Pos(0, 0, 1), {0, 0, -1, 0}, 0.5f},
      {"point, quadratic attenuation", D3DLIGHT_POINT, {0, 0, -1}, {}, 10, 1, 0, 1, Pos(0, 0, 1), {0, 0, -1, 0}, 0.2f},
      {"point, out of range", D3DLIGHT_POINT, {0, 0, -1}, {}, 1.5f, 1, 0, 0, Pos(0, 0, 1), {0, 0, -1, 0}, 0},
      {"spot, inside the inner cone", D3DLIGHT_SPOT, {0, 0, -1}, {0, 0, 1}, 10, 1, 0, 0, Pos(0, 0, 1), {0, 0, -1, 0}, 1},
      {"spot, between the cones", D3DLIGHT_SPOT, {0, 0, -1}, {0, 0, 1}, 10, 1, 0, 0, Pos(spotX, 0, 1),
       {-std::sin(a), 0, -std::cos(a), 0}, spotShare},
      {"spot, between the cones, falloff 2", D3DLIGHT_SPOT, {0, 0, -1}, {0, 0, 1}, 10, 1, 0, 0, Pos(spotX, 0, 1),
       {-std::sin(a), 0, -std::cos(a), 0}, spotShare * spotShare},
      {"spot, outside the outer cone", D3DLIGHT_SPOT, {0, 0, -1}, {0, 0, 1}, 10, 1, 0, 0, Pos(2, 0, 1), {0, 0, -1, 0}, 0},
  };
  // Material and light colours differ per channel, so a mix-up shows: (0.5, 1, 0.25) x (1, 0.5, 1)
  // = (0.5, 0.5, 0.25). The alpha is the material's 0.75, even where no light arrives.
  Material({0.5f, 1, 0.25f, 0.75f});
  for (const LightCase &c : cases) {
    D3DLIGHT9 l{};
    l.Type = c.type;
    l.Diffuse = {1, 0.5f, 1, 1};
    l.Position = c.position;
    l.Direction = c.direction;
    l.Range = c.range;
    l.Attenuation0 = c.att0, l.Attenuation1 = c.att1, l.Attenuation2 = c.att2;
    // The falloff is chosen by the case's name: only a name containing "falloff 2" gets 2.
    // Renaming that case would change the light it tests.
    l.Theta = 0.4f, l.Phi = 1, l.Falloff = std::strstr(c.name, "falloff 2") ? 2.0f : 1.0f;
    ASSERT_EQ(device->SetLight(0, &l), D3D_OK);
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
    const Float4 got = Probe(PositionNormal(), {{"fm_a_POSITION0", c.vertex}, {"fm_a_NORMAL0", c.normal}}, "fm_v_COLOR0");
    EXPECT_TRUE(Near(got, {0.5f * c.want, 0.5f * c.want, 0.25f * c.want, 0.75f}, 2e-4f)) << c.name;
  }
}

// Global ambient plus the light's 0.1 gives (0.3, 0.5, 0.7), and N.L is 1 throughout. From the
// material, red is 0.125 + 1 x 0.3 + 0.5 = 0.925. The result's alpha follows the diffuse source
// alone: 0.25 from the material, 0.5 from the vertex.
TEST_F(DrawTest, AmbientEmissiveAndMaterialSources) {
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  Rs(D3DRS_AMBIENT, 0x00336699);  // 0.2, 0.4, 0.6
  SetLight(0, D3DLIGHT_DIRECTIONAL);  // ambient 0.1, diffuse white, shining along +z
  Material({0.5f, 0.5f, 0.5f, 0.25f}, {1, 0.5f, 0.25f, 1}, {}, {0.125f, 0, 0, 0});
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3},
                              {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3},
                              {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR}});
  // The vertex colour differs from the material in each channel and in alpha, so reading the wrong
  // source changes the result.
  const Vertex v = {{"fm_a_POSITION0", Pos(0, 0, 1)}, {"fm_a_NORMAL0", {0, 0, -1, 0}}, {"fm_a_COLOR0", {0.25f, 0.5f, 1, 0.5f}}};
  struct Case {
    const char *name;
    DWORD colorVertex, diffuse, ambient, emissive;
    Float4 want;
  };
  // The first and last rows expect the same values for different reasons: COLORVERTEX off makes
  // the sources irrelevant, while in the last it is on but the layout has no second colour.
  const Case cases[] = {
      // emissive + ambient x (global + light ambient) + diffuse x N.L
      {"from the material", FALSE, D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_COLOR1,
       {0.125f + 1 * 0.3f + 0.5f, 0.5f * 0.5f + 0.5f, 0.25f * 0.7f + 0.5f, 0.25f}},
      {"diffuse from the vertex", TRUE, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL,
       {0.125f + 0.3f + 0.25f, 0.25f + 0.5f, 0.175f + 1, 0.5f}},
      {"ambient and emissive from the vertex", TRUE, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_COLOR1,
       {0.25f + 0.25f * 0.3f + 0.5f, 0.5f + 0.5f * 0.5f + 0.5f, 1, 0.25f}},
      {"a source the layout lacks is the material", TRUE, D3DMCS_COLOR2, D3DMCS_COLOR2, D3DMCS_COLOR2,
       {0.125f + 1 * 0.3f + 0.5f, 0.5f * 0.5f + 0.5f, 0.25f * 0.7f + 0.5f, 0.25f}},
  };
  for (const Case &c : cases) {
    // All four states are set for each case, since they would otherwise carry over from the one
    // before.
    Rs(D3DRS_COLORVERTEX, c.colorVertex);
    Rs(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuse);
    Rs(D3DRS_AMBIENTMATERIALSOURCE, c.ambient);
    Rs(D3DRS_EMISSIVEMATERIALSOURCE, c.emissive);
    Float4 want = c.want;
    // Vertex colours saturate at 1. In the second case blue adds up to 0.175 + 1 = 1.175 and is
    // expected as 1; the sums in the table are left unclamped so that their terms stay readable.
    for (int i = 0; i < 3; ++i) want[i] = std::min(want[i], 1.0f);
    EXPECT_TRUE(Near(Probe(layout, v, "fm_v_COLOR0"), want, 2e-3f)) << c.name;
  }
}

// Light and normal face each other along z, so only the viewer's place changes the highlight. With
// a distant viewer the half vector equals the normal and the power term is 1; switched off, the
// specular colour is zero including its alpha.
TEST_F(DrawTest, SpecularWithLocalAndDistantViewer) {
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  Rs(D3DRS_SPECULARENABLE, TRUE);
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Specular = {1, 1, 0.5f, 1};
  l.Direction = {0, 0, 1};
  ASSERT_EQ(device->SetLight(0, &l), D3D_OK);
  ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
  Material({}, {}, {0.5f, 1, 1, 0.75f}, {}, 4);
  // Off the axis, the half vector of a local viewer leans towards the vertex's line of sight.
  const Vertex v = {{"fm_a_POSITION0", Pos(1, 0, 1)}, {"fm_a_NORMAL0", {0, 0, -1, 0}}};
  // The unit vector from the vertex at (1, 0, 1) back to the camera at the origin. The vector to
  // the light is (0, 0, -1), hence the -1 in the sum for h below.
  const float toViewer[3] = {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)};
  const float h[3] = {toViewer[0], 0, toViewer[2] - 1};
  // The normal is (0, 0, -1), so N.H is -h.z over the length of h: 1.7071 / 1.8478 = 0.924. To the
  // fourth power that is about 0.729.
  const float nh = -h[2] / std::sqrt(h[0] * h[0] + h[2] * h[2]);
  const float local = std::pow(nh, 4.0f);
  EXPECT_TRUE(Near(Probe(PositionNormal(), v, "fm_v_COLOR1"), {0.5f * local, local, 0.5f * local, 0.75f})) << "local";
  Rs(D3DRS_LOCALVIEWER, FALSE);
  EXPECT_TRUE(Near(Probe(PositionNormal(), v, "fm_v_COLOR1"), {0.5f, 1, 0.5f, 0.75f})) << "distant";
  Rs(D3DRS_SPECULARENABLE, FALSE);
  EXPECT_TRUE(Near(Probe(PositionNormal(), v, "fm_v_COLOR1"), {0, 0, 0, 0})) << "off";
}

// A normal of length 2 shows whether it was normalized: N.L is 2 as given and 1 afterwards. The
// light is only 0.25 bright so that the doubled result, 0.5, stays clear of saturation.
TEST_F(DrawTest, NormalsScaledAndNormalized) {
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.25f, 0.25f, 0.25f, 1};
  l.Direction = {0, 0, 1};
  ASSERT_EQ(device->SetLight(0, &l), D3D_OK);
  ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
  Material({1, 1, 1, 1});
  const Vertex v = {{"fm_a_POSITION0", Pos(0, 0, 1)}, {"fm_a_NORMAL0", {0, 0, -2, 0}}};
  EXPECT_TRUE(Near(Probe(PositionNormal(), v, "fm_v_COLOR0"), {0.5f, 0.5f, 0.5f, 1})) << "as given";
  Rs(D3DRS_NORMALIZENORMALS, TRUE);
  EXPECT_TRUE(Near(Probe(PositionNormal(), v, "fm_v_COLOR0"), {0.25f, 0.25f, 0.25f, 1})) << "normalized";
  // A world that stretches x halves the normal's x: the inverse transpose.
  SetTransform(D3DTS_WORLD, Scaling(2, 1, 1));
  // Has to be off again, or the expected (0.5, 1, 0) would come back at unit length, about (0.447,
  // 0.894, 0).
  Rs(D3DRS_NORMALIZENORMALS, FALSE);
  Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  BindTexture(0);
  const Vertex slanted = {{"fm_a_POSITION0", Pos(0, 0, 1)}, {"fm_a_NORMAL0", {1, 1, 0, 0}}};
  EXPECT_TRUE(Near(Probe(PositionNormal(), slanted, "fm_v_TEXCOORD0"), {0.5f, 1, 0, 1}));
}

// Two weights drive three matrices, the last taking 1 minus their sum. World 0 stays the identity,
// so x is 0.5 x 1 + 0.25 x 5 + 0.25 x 1 = 2 and y is 0.5 x 1 + 0.25 x 1 + 0.25 x 9 = 3. The
// camera-space position is read through generated texture coordinates.
TEST_F(DrawTest, VertexBlendingWeighsTheWorldMatrices) {
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  SetTransform(D3DTS_WORLDMATRIX(1), Translation(4, 0, 0));
  SetTransform(D3DTS_WORLDMATRIX(2), Translation(0, 8, 0));
  SetTransform(D3DTS_VIEW, Translation(0, 0, 1));
  Rs(D3DRS_LIGHTING, FALSE);
  Rs(D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS);
  BindTexture(0);
  Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}, {D3DDECLUSAGE_BLENDWEIGHT, 0, D3DDECLTYPE_FLOAT2}});
  const Vertex v = {{"fm_a_POSITION0", Pos(1, 1, 1)}, {"fm_a_BLENDWEIGHT0", {0.5f, 0.25f, 0, 1}}};
  // 0.5 of world 0, 0.25 of world 1 and what is left (0.25) of world 2, then the view.
  EXPECT_TRUE(Near(Probe(layout, v, "fm_v_TEXCOORD0"), {1 + 0.25f * 4, 1 + 0.25f * 8, 2, 1}));
}

// --- Fog -----------------------------------------------------------------------------------------

TEST_F(DrawTest, VertexFogFactorAtKnownDistances) {
  // Vertex fog measures in camera space, before the projection, so gathering the vertices at the
  // centre leaves their fog distances alone.
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  Rs(D3DRS_LIGHTING, FALSE);
  Rs(D3DRS_FOGENABLE, TRUE);
  struct Case {
    DWORD mode;
    BOOL range;
    float start, end, density;
    Float4 position;
    float want;
  };
  // Linear fog is (end - d) / (end - start), clamped to 0..1: (6 - 3) / 4 = 0.75. The position (3,
  // 0, 4) tells the two distances apart: 5 by range gives 0.5, 4 by depth gives 0.6. EXP takes
  // density x distance, EXP2 its square: (0.5 x 4)^2 = 4.
  const Case cases[] = {
      {D3DFOG_LINEAR, FALSE, 2, 6, 0, Pos(0, 0, 3), 0.75f},
      {D3DFOG_LINEAR, FALSE, 2, 6, 0, Pos(0, 0, 1), 1},
      {D3DFOG_LINEAR, FALSE, 2, 6, 0, Pos(0, 0, 7), 0},
      {D3DFOG_LINEAR, FALSE, 4, 4, 0, Pos(0, 0, 3), 1},  // no range: all or nothing
      {D3DFOG_LINEAR, FALSE, 4, 4, 0, Pos(0, 0, 5), 0},
      {D3DFOG_LINEAR, TRUE, 0, 10, 0, Pos(3, 0, 4), 0.5f},
      {D3DFOG_LINEAR, FALSE, 0, 10, 0, Pos(3, 0, 4), 0.6f},
      {D3DFOG_EXP, FALSE, 0, 0, 0.5f, Pos(0, 0, 2), std::exp(-1.0f)},
      {D3DFOG_EXP, TRUE, 0, 0, 0.2f, Pos(3, 0, 4), std::exp(-1.0f)},
      {D3DFOG_EXP2, FALSE, 0, 0, 0.5f, Pos(0, 0, 4), std::exp(-4.0f)},
      {D3DFOG_EXP2, TRUE, 0, 0, 0.1f, Pos(0, 6, 8), std::exp(-1.0f)},
  };
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}});
  for (const Case &c : cases) {
    Rs(D3DRS_FOGVERTEXMODE, c.mode);
    Rs(D3DRS_RANGEFOGENABLE, c.range);
    RsF(D3DRS_FOGSTART, c.start);
    RsF(D3DRS_FOGEND, c.end);
    RsF(D3DRS_FOGDENSITY, c.density);
    // The fog factor is a single float, so it is probed as a scalar and only the first component
    // is compared.
    const Float4 got = Probe(layout, {{"fm_a_POSITION0", c.position}}, "fm_v_FOG0", true);
    EXPECT_NEAR(got[0], c.want, 1e-5f) << "mode " << c.mode << " range " << c.range << " at z " << c.position[2];
  }
}

// Blue vertices against red fog: the red that comes back is the fog's share and the blue is the
// vertex's, so (1 - f, 0, f) reads off the factor directly. The alpha of 0.5 must come through fog
// unchanged.
TEST_F(DrawTest, FogBlendsTowardsTheFogColour) {
  Rs(D3DRS_LIGHTING, FALSE);
  Rs(D3DRS_FOGENABLE, TRUE);
  Rs(D3DRS_FOGCOLOR, 0xFFFF0000);
  RsF(D3DRS_FOGSTART, 2);
  RsF(D3DRS_FOGEND, 6);
  Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}, {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR}});
  const Float4 blue = {0, 0, 1, 0.5f};
  struct Case {
    const char *name;
    DWORD vertexMode, tableMode;
    D3DMATRIX projection;
    Float4 position;
    float factor;  // of the vertex's colour; the rest is fog
  };
  const D3DMATRIX identity = Identity();
  // In the perspective rows w equals the camera-space z: (6 - 5) / 4 = 0.25 at z = 5 and 0.75 at z
  // = 3. In the last row both modes are on; vertex fog would give exp(-2 x 3), about 0.002, so
  // 0.75 can only come from the table.
  const Case cases[] = {
      {"vertex linear", D3DFOG_LINEAR, D3DFOG_NONE, CentreProjection(), Pos(0, 0, 3), 0.75f},
      // Table fog from the eye distance (w) with a perspective projection...
      {"table linear from w", D3DFOG_NONE, D3DFOG_LINEAR, Perspective(1, 10), Pos(0, 0, 5), 0.25f},
      // ...and from the depth with an orthographic one (density 2 at depth 0.5).
      {"table exp from z", D3DFOG_NONE, D3DFOG_EXP, identity, Pos(0, 0, 0.5f), std::exp(-1.0f)},
      {"table overrides vertex", D3DFOG_EXP, D3DFOG_LINEAR, Perspective(1, 10), Pos(0, 0, 3), 0.75f},
  };
  // Only the exponential modes read the density, so one value set ahead of the loop serves all the
  // rows.
  RsF(D3DRS_FOGDENSITY, 2);
  for (const Case &c : cases) {
    Rs(D3DRS_FOGVERTEXMODE, c.vertexMode);
    Rs(D3DRS_FOGTABLEMODE, c.tableMode);
    SetTransform(D3DTS_PROJECTION, c.projection);
    const Float4 got = Colour(layout, {{"fm_a_POSITION0", c.position}, {"fm_a_COLOR0", blue}});
    EXPECT_TRUE(Near(got, {1 - c.factor, 0, c.factor, 0.5f}, 2e-3f)) << c.name;
  }
}

// Both fog modes stay at none, so the factor is the 0.25 in the second colour's alpha: a quarter
// of the vertex's red and three quarters of the fog's green. (32, 16) is the middle of the 64 x 32
// viewport, which puts the point on the centre pixel that Colour reads.
TEST_F(DrawTest, ScreenVerticesFogByTheirSpecularAlpha) {
  Rs(D3DRS_FOGENABLE, TRUE);
  Rs(D3DRS_FOGCOLOR, 0xFF00FF00);
  Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  const Vertex v = {{"fm_a_POSITIONT0", {32, 16, 0.5f, 1}}, {"fm_a_COLOR0", {1, 0, 0, 1}}, {"fm_a_COLOR1", {0, 0, 0, 0.25f}}};
  EXPECT_TRUE(Near(Colour(ScreenLayout(), v), {0.25f, 0.75f, 0, 1}));
}

// --- Texture stages ------------------------------------------------------------------------------

const std::vector<D3DVERTEXELEMENT9> &Coloured() {
  // Holds both colours and one coordinate set, so the stages can be given each of the vertex
  // arguments from one layout.
  static const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3},
                                     {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR},
                                     {D3DDECLUSAGE_COLOR, 1, D3DDECLTYPE_D3DCOLOR},
                                     {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2}});
  return layout;
}

// Diffuse D, specular S, the texture of stage 0 (what stage 1 finds as current) C and of stage 1 X.
const Float4 kD = {0.4f, 0.3f, 0.2f, 0.75f}, kS = {0.25f, 0.5f, 0.125f, 0.25f}, kC = {0.1f, 0.2f, 0.3f, 0.5f},
             kX = {0.5f, 0.25f, 0.75f, 0.375f};

// Stage 0 passes its texture through and stage 1 is the stage under test. Tests that study stage 0
// itself override its operation and let stage 1 show the effect.
class StageTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    SetTransform(D3DTS_PROJECTION, CentreProjection());
    Rs(D3DRS_LIGHTING, FALSE);
    BindTexture(0);
    BindTexture(1);
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // By default stage 1 would read coordinate set 1, which this layout does not have. Sharing set
    // 0 also lets the bump test place stage 1's sample from known coordinates.
    Tss(1, D3DTSS_TEXCOORDINDEX, 0);
  }
  // Each texture is one plain colour, so no coordinates are supplied. Stage 1 therefore sees kD,
  // kS, kC as current and kX as its own texture, unless stage 0 was changed.
  Float4 Run() {
    StageTextures textures{};
    textures[0] = {kC}, textures[1] = {kX};
    return Colour(Coloured(), {{"fm_a_POSITION0", Pos(0, 0, 0.5f)}, {"fm_a_COLOR0", kD}, {"fm_a_COLOR1", kS}}, textures);
  }
  // Note the order: arg0, used by the three-argument operations, comes last. With alphaToo false
  // the alpha is simply that of arg1, which the colour-only operations need. It overwrites all of
  // stage 1's operations and arguments, so tweaks to them belong after the call.
  void StageOne(DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, bool alphaToo) {
    Tss(1, D3DTSS_COLOROP, op);
    Tss(1, D3DTSS_COLORARG1, arg1), Tss(1, D3DTSS_COLORARG2, arg2), Tss(1, D3DTSS_COLORARG0, arg0);
    Tss(1, D3DTSS_ALPHAOP, alphaToo ? op : DWORD{D3DTOP_SELECTARG1});
    Tss(1, D3DTSS_ALPHAARG1, arg1), Tss(1, D3DTSS_ALPHAARG2, arg2), Tss(1, D3DTSS_ALPHAARG0, arg0);
  }
};

// Some results by hand, for red: ADDSIGNED 0.4 + 0.25 - 0.5 = 0.15, ADDSMOOTH 0.65 - 0.4 x 0.25 =
// 0.55, LERP 0.5 x 0.4 + 0.5 x 0.25 = 0.325. DOTPRODUCT3 is 4 x (0.025 + 0 + 0.1125) = 0.55.
// Values below 0 or above 1 are expected clamped, as in SUBTRACT's green, 0.3 - 0.5.
TEST_F(StageTest, EveryOperationOnKnownColours) {
  struct Case {
    DWORD op;
    std::array<float, 3> rgb;
    float alpha;  // -1: a colour-only operation (the alpha op selects arg 1)
  };
  // arg1 = diffuse, arg2 = specular, arg0 = texture (stage 1's), current = stage 0's texture.
  const Case cases[] = {
      {D3DTOP_SELECTARG1, {0.4f, 0.3f, 0.2f}, 0.75f},
      {D3DTOP_SELECTARG2, {0.25f, 0.5f, 0.125f}, 0.25f},
      {D3DTOP_MODULATE, {0.1f, 0.15f, 0.025f}, 0.1875f},
      {D3DTOP_MODULATE2X, {0.2f, 0.3f, 0.05f}, 0.375f},
      {D3DTOP_MODULATE4X, {0.4f, 0.6f, 0.1f}, 0.75f},
      {D3DTOP_ADD, {0.65f, 0.8f, 0.325f}, 1},
      {D3DTOP_ADDSIGNED, {0.15f, 0.3f, 0}, 0.5f},
      {D3DTOP_ADDSIGNED2X, {0.3f, 0.6f, 0}, 1},
      {D3DTOP_SUBTRACT, {0.15f, 0, 0.075f}, 0.5f},
      {D3DTOP_ADDSMOOTH, {0.55f, 0.65f, 0.3f}, 0.8125f},
      {D3DTOP_BLENDDIFFUSEALPHA, {0.3625f, 0.35f, 0.18125f}, 0.625f},
      {D3DTOP_BLENDTEXTUREALPHA, {0.30625f, 0.425f, 0.153125f}, 0.4375f},
      {D3DTOP_BLENDFACTORALPHA, {0.325294f, 0.399608f, 0.162647f}, 0.50098f},  // factor alpha 128/255
      {D3DTOP_BLENDTEXTUREALPHAPM, {0.55625f, 0.6125f, 0.278125f}, 0.90625f},
      {D3DTOP_BLENDCURRENTALPHA, {0.325f, 0.4f, 0.1625f}, 0.5f},
      {D3DTOP_MODULATEALPHA_ADDCOLOR, {0.5875f, 0.675f, 0.29375f}, -1},
      {D3DTOP_MODULATECOLOR_ADDALPHA, {0.85f, 0.9f, 0.775f}, -1},
      {D3DTOP_MODULATEINVALPHA_ADDCOLOR, {0.4625f, 0.425f, 0.23125f}, -1},
      {D3DTOP_MODULATEINVCOLOR_ADDALPHA, {0.9f, 1, 0.85f}, -1},
      {D3DTOP_DOTPRODUCT3, {0.55f, 0.55f, 0.55f}, 0.55f},  // fills alpha too, whatever the alpha op
      {D3DTOP_MULTIPLYADD, {0.6f, 0.4f, 0.775f}, 0.5625f},
      {D3DTOP_LERP, {0.325f, 0.45f, 0.18125f}, 0.4375f},
  };
  Rs(D3DRS_TEXTUREFACTOR, 0x80000000);
  for (const Case &c : cases) {
    // The dot product keeps its alpha operation at select arg 1 on purpose: its expected alpha is
    // 0.55, not 0.75, which proves that the colour operation wrote it.
    StageOne(c.op, D3DTA_DIFFUSE, D3DTA_SPECULAR, D3DTA_TEXTURE, c.alpha >= 0 && c.op != D3DTOP_DOTPRODUCT3);
    const float alpha = c.alpha >= 0 ? c.alpha : kD[3];
    EXPECT_TRUE(Near(Run(), {c.rgb[0], c.rgb[1], c.rgb[2], alpha}, 1e-5f)) << "op " << c.op;
  }
  // The bump operations pass the current colour on.
  StageOne(D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, false);
  // StageOne has just set the alpha operation to select the texture's 0.375. Disabling it after
  // the call lets stage 0's alpha of 0.5 through, as the comparison with the whole of kC needs.
  Tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  EXPECT_TRUE(Near(Run(), kC)) << "bump env map";
}

// Each argument goes through SELECTARG1 for colour and alpha, so the output is the argument
// itself. The complement covers alpha too (0.75 becomes 0.25), and a TEMP that no stage has
// written reads as zero.
TEST_F(StageTest, ArgumentsAndModifiers) {
  struct Case {
    const char *name;
    DWORD arg1;
    Float4 want;
  };
  Rs(D3DRS_TEXTUREFACTOR, 0x40FF8000);
  Tss(1, D3DTSS_CONSTANT, 0xFF0000FF);
  const Case cases[] = {
      {"diffuse", D3DTA_DIFFUSE, kD},
      {"current", D3DTA_CURRENT, kC},
      {"texture", D3DTA_TEXTURE, kX},
      {"specular", D3DTA_SPECULAR, kS},
      {"factor", D3DTA_TFACTOR, {1, 128 / 255.0f, 0, 64 / 255.0f}},
      {"constant", D3DTA_CONSTANT, {0, 0, 1, 1}},
      {"temp, unwritten", D3DTA_TEMP, {0, 0, 0, 0}},
      {"complement", D3DTA_DIFFUSE | D3DTA_COMPLEMENT, {0.6f, 0.7f, 0.8f, 0.25f}},
      {"alpha replicate", D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, {0.75f, 0.75f, 0.75f, 0.75f}},
      // Replicated first, then complemented.
      {"both", D3DTA_SPECULAR | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT, {0.75f, 0.75f, 0.75f, 0.75f}},
  };
  for (const Case &c : cases) {
    StageOne(D3DTOP_SELECTARG1, c.arg1, D3DTA_CURRENT, D3DTA_CURRENT, true);
    EXPECT_TRUE(Near(Run(), c.want, 1e-3f)) << c.name;
  }
}

TEST_F(StageTest, TempResultAndSpecularAdd) {
  // Stage 0 writes the diffuse colour to TEMP and leaves CURRENT as it was (the diffuse colour).
  Tss(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
  Tss(0, D3DTSS_ALPHAARG1, D3DTA_SPECULAR);
  // TEMP now holds kS, and CURRENT, not yet written by a stage, is still kD. Stage 1's sum is 0.25
  // + 0.4 = 0.65 in red and 0.25 + 0.75 = 1 in alpha; had stage 0 written CURRENT as well, red
  // would be 0.5.
  Tss(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  StageOne(D3DTOP_ADD, D3DTA_TEMP, D3DTA_CURRENT, D3DTA_CURRENT, true);
  EXPECT_TRUE(Near(Run(), {0.65f, 0.8f, 0.325f, 1})) << "temp plus current";
  // The specular colour is added after the last stage, alpha untouched.
  StageOne(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_CURRENT, true);
  // The result of the stages is now kD, so red becomes 0.4 + 0.25 = 0.65 while alpha stays at 0.75
  // instead of rising to 1.
  Rs(D3DRS_SPECULARENABLE, TRUE);
  EXPECT_TRUE(Near(Run(), {0.65f, 0.8f, 0.325f, 0.75f})) << "specular add";
}

// Premodulate gives kD x kX, red 0.4 x 0.5 = 0.2, with stage 0's own alpha of 0.5. For luminance
// the factor is 0.3 x 2 + 0.1 = 0.7, applied to the colour of stage 1's texture but not to its
// alpha.
TEST_F(StageTest, PremodulateAndLuminanceBump) {
  // Premodulate: stage 0's result is multiplied by stage 1's texture.
  Tss(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
  Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  StageOne(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, false);
  Tss(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  EXPECT_TRUE(Near(Run(), {0.2f, 0.075f, 0.15f, 0.5f})) << "premodulate";
  // Luminance bump: stage 1's texture scaled by stage 0's blue x scale + offset.
  Tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAPLUMINANCE);
  Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  TssF(0, D3DTSS_BUMPENVLSCALE, 2);
  TssF(0, D3DTSS_BUMPENVLOFFSET, 0.1f);
  StageOne(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, false);
  EXPECT_TRUE(Near(Run(), {0.5f * 0.7f, 0.25f * 0.7f, 0.75f * 0.7f, 0.375f})) << "luminance";
}

// The offset is u += du x m00 + dv x m10 and v += du x m01 + dv x m11. The third case moves u by
// 0.25 x 2 = 0.5, to 0.75 and so onto b. Swapping 01 and 10 would break both of the last two
// cases.
TEST_F(StageTest, BumpMappingMovesTheNextStagesCoordinates) {
  const Float4 a = {1, 0, 0, 1}, b = {0, 1, 0, 1};
  Tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  StageOne(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, true);
  struct Case {
    const char *name;
    Float4 duDv;
    float m00, m01, m10, m11;
    Float4 want;
  };
  // From u = 0.25 (texel a), half a texture to the right lands on texel b.
  const Case cases[] = {
      {"no matrix", {0.5f, 0.25f, 0, 1}, 0, 0, 0, 0, a},
      {"du through 00", {0.5f, 0, 0, 1}, 1, 0, 0, 0, b},
      {"dv through 10", {0, 0.25f, 0, 1}, 0, 0, 2, 0, b},
      {"du through 01 moves v only", {0.5f, 0, 0, 1}, 0, 1, 0, 0, a},
  };
  for (const Case &c : cases) {
    TssF(0, D3DTSS_BUMPENVMAT00, c.m00);
    TssF(0, D3DTSS_BUMPENVMAT01, c.m01);
    TssF(0, D3DTSS_BUMPENVMAT10, c.m10);
    TssF(0, D3DTSS_BUMPENVMAT11, c.m11);
    StageTextures textures{};
    // Stage 0's texture holds the offsets in red and green; stage 1's has two texels side by side,
    // so a change in v alone cannot change the colour.
    textures[0] = {c.duDv}, textures[1] = {a, b};
    const Vertex v = {{"fm_a_POSITION0", Pos(0, 0, 0.5f)}, {"fm_a_TEXCOORD0", {0.25f, 0.5f, 0, 1}}};
    EXPECT_TRUE(Near(Colour(Coloured(), v, textures), c.want)) << c.name;
  }
}

TEST_F(StageTest, ProjectedCoordinatesAreDividedByTheirLastComponent) {
  // A 2x1 texture: a left of u = 0.5, b right of it. (0.3, 0.5, 0.5) lands on b only when divided.
  const Float4 a = {1, 0, 0, 1}, b = {0, 1, 0, 1};
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}, {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT3}});
  const auto screen = Layout({{D3DDECLUSAGE_POSITIONT, 0, D3DDECLTYPE_FLOAT4}, {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT3}});
  StageTextures textures{};
  textures[0] = {a, b};
  struct Case {
    const char *name;
    DWORD flags;
    bool screenVertex;
    Float4 want;
  };
  // Undivided, u = 0.3 falls on a; divided by 0.5 it is 0.6 and falls on b. COUNT3 without
  // PROJECTED must not divide. The screen vertex gives no count in its flags, so the divisor is
  // found from the three components its layout declares.
  const Case cases[] = {
      {"not projected", D3DTTFF_DISABLE, false, a},
      {"count 3, projected", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, false, b},
      {"count 3 alone", D3DTTFF_COUNT3, false, a},
      {"screen vertex, projected by its set's size", D3DTTFF_PROJECTED, true, b},
  };
  for (const Case &c : cases) {
    Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    // The attribute name has to match the layout picked below. The screen position is already in
    // pixels, at the middle of the viewport, while the other goes through the transforms.
    const Vertex v = {{c.screenVertex ? "fm_a_POSITIONT0" : "fm_a_POSITION0", c.screenVertex ? Float4{32, 16, 0.5f, 1} : Pos(0, 0, 0.5f)},
                      {"fm_a_TEXCOORD0", {0.3f, 0.5f, 0.5f, 1}}};
    EXPECT_TRUE(Near(Colour(c.screenVertex ? screen : layout, v, textures), c.want)) << c.name;
  }
}

// Draw is called directly because the centre, which is all that Colour returns, is where the four
// texels meet. Each corner pixel lies well inside one texel, so a sprite flipped in either
// direction swaps two of the expected colours.
TEST_F(StageTest, PointSpritesSpanTheirTextureFromTheTopLeft) {
  Rs(D3DRS_POINTSPRITEENABLE, TRUE);
  StageTextures textures{};
  const Float4 topLeft = {1, 0, 0, 1}, topRight = {0, 1, 0, 1}, bottomLeft = {0, 0, 1, 1}, bottomRight = {1, 1, 1, 1};
  textures[0] = {topLeft, topRight, bottomLeft, bottomRight};
  Options o;
  o.textures = textures;
  const Readback r = Draw(Coloured(), {{"fm_a_POSITION0", Pos(0, 0, 0.5f)}}, o);
  EXPECT_TRUE(Near(r.At(0, 0), topLeft));
  EXPECT_TRUE(Near(r.At(Readback::kTarget - 1, 0), topRight));
  EXPECT_TRUE(Near(r.At(0, Readback::kTarget - 1), bottomLeft));
  EXPECT_TRUE(Near(r.At(Readback::kTarget - 1, Readback::kTarget - 1), bottomRight));
}

TEST_F(StageTest, AStageWithoutATextureReadsWhite) {
  // Run still hands the harness kX for stage 1. A program that sampled it would return 0.4 x 0.5 =
  // 0.2 in red, whereas white leaves the diffuse colour unchanged, alpha included.
  ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
  StageOne(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, true);
  EXPECT_TRUE(Near(Run(), kD));
}

// --- Alpha test ----------------------------------------------------------------------------------

TEST_F(DrawTest, AlphaTestWithEveryComparison) {
  Rs(D3DRS_LIGHTING, FALSE);
  Rs(D3DRS_ALPHATESTENABLE, TRUE);
  Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}, {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR}});
  // The alpha is exactly 128 / 255, so the references 127, 128 and 129 fall just below, at and
  // just above it. This also checks that the comparison for equality is not upset by rounding.
  const Vertex v = {{"fm_a_POSITION0", Pos(0, 0, 0.5f)}, {"fm_a_COLOR0", {1, 1, 1, 128 / 255.0f}}};
  struct Case {
    DWORD func;
    bool below, equal, above;  // passes with the reference below, at and above the alpha (128)
  };
  // The alpha is the left operand: LESS passes when alpha < reference, so only with 129. The
  // columns describe the reference, which is why LESS is true under "above".
  const Case cases[] = {
      {D3DCMP_NEVER, false, false, false},       {D3DCMP_LESS, false, false, true},
      {D3DCMP_EQUAL, false, true, false},        {D3DCMP_LESSEQUAL, false, true, true},
      {D3DCMP_GREATER, true, false, false},      {D3DCMP_NOTEQUAL, true, false, true},
      {D3DCMP_GREATEREQUAL, true, true, false},  {D3DCMP_ALWAYS, true, true, true},
  };
  for (const Case &c : cases) {
    Rs(D3DRS_ALPHAFUNC, c.func);
    const std::pair<DWORD, bool> refs[] = {{127, c.below}, {128, c.equal}, {129, c.above}};
    for (const auto &[ref, passes] : refs) {
      Rs(D3DRS_ALPHAREF, ref);
      // A point that passes writes an alpha of about 0.5, so a centre alpha that is not above 0
      // means the fragment was discarded.
      EXPECT_EQ(Colour(layout, v)[3] > 0, passes) << "func " << c.func << " ref " << ref;
    }
  }
}

// --- Texture coordinates -------------------------------------------------------------------------

class TexCoordTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    SetTransform(D3DTS_PROJECTION, CentreProjection());
    Rs(D3DRS_LIGHTING, FALSE);
    BindTexture(0);
  }
  // Returns stage 0's coordinates as the vertex program leaves them; any division by the last
  // component is not part of what it sees.
  Float4 Coordinates(const Float4 &position, const Float4 &normal, const Float4 &set0 = {0.1f, 0.2f, 0, 1}) {
    return Probe(LitLayout(), {{"fm_a_POSITION0", position}, {"fm_a_NORMAL0", normal}, {"fm_a_TEXCOORD0", set0}},
                 "fm_v_TEXCOORD0");
  }
};

// The view moves z by 2, so (1, 2, 3) reads as (1, 2, 5) and "aside" sits at (1, 0, 1) in camera
// space, where the line of sight (r, 0, r) reflects to (r, 0, -r). The sphere map's last row has
// the reflection (0, 1, 0), giving v = 0.5 - 1 / 2.83 = 0.146.
TEST_F(TexCoordTest, GeneratedInCameraSpace) {
  SetTransform(D3DTS_VIEW, Translation(0, 0, 2));
  const float r = std::sqrt(0.5f);
  struct Case {
    const char *name;
    DWORD tci;
    Float4 position, normal, want;
  };
  const Case cases[] = {
      {"position", D3DTSS_TCI_CAMERASPACEPOSITION, Pos(1, 2, 3), {0, 0, -1, 0}, {1, 2, 5, 1}},
      {"normal", D3DTSS_TCI_CAMERASPACENORMAL, Pos(1, 2, 3), {0, 1, 0, 0}, {0, 1, 0, 1}},
      {"reflection, head on", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, Pos(0, 0, 1), {0, 0, -1, 0}, {0, 0, -1, 1}},
      {"reflection, aside", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, Pos(1, 0, -1), {0, 0, -1, 0}, {r, 0, -r, 1}},
      {"sphere map, head on", D3DTSS_TCI_SPHEREMAP, Pos(0, 0, 1), {0, 0, -1, 0}, {0.5f, 0.5f, 0, 1}},
      // A reflection straight up lands above the centre (v smaller).
      {"sphere map, up", D3DTSS_TCI_SPHEREMAP, Pos(0, 0, 1), {0, r, -r, 0}, {0.5f, 0.5f - 1 / (2 * std::sqrt(2.0f)), 0, 1}},
      {"a set the layout lacks", 3, Pos(0, 0, 1), {0, 0, -1, 0}, {0, 0, 0, 1}},
      {"set 1", 1, Pos(0, 0, 1), {0, 0, -1, 0}, {0.3f, 0.4f, 0, 1}},
  };
  for (const Case &c : cases) {
    Tss(0, D3DTSS_TEXCOORDINDEX, c.tci);
    Rs(D3DRS_LOCALVIEWER, TRUE);
    // Probe is called directly, as Coordinates supplies only set 0. The two sets hold different
    // values, so reading the wrong one shows.
    const Float4 got = Probe(LitLayout(), {{"fm_a_POSITION0", c.position}, {"fm_a_NORMAL0", c.normal},
                                           {"fm_a_TEXCOORD0", {0.1f, 0.2f, 0, 1}}, {"fm_a_TEXCOORD1", {0.3f, 0.4f, 0, 1}}},
                             "fm_v_TEXCOORD0");
    EXPECT_TRUE(Near(got, c.want, 1e-5f)) << c.name;
  }
}

TEST_F(TexCoordTest, ADistantViewerReflectsAlongTheAxis) {
  // Lighting is off: the viewer's place still shapes the reflection.
  Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  const float r = std::sqrt(0.5f);
  EXPECT_TRUE(Near(Coordinates(Pos(1, 0, 1), {0, 0, -1, 0}), {r, 0, -r, 1}, 1e-5f)) << "local";
  // With a distant viewer the line of sight is (0, 0, 1) for every vertex, so the vertex's x no
  // longer matters and the reflection comes straight back.
  Rs(D3DRS_LOCALVIEWER, FALSE);
  EXPECT_TRUE(Near(Coordinates(Pos(1, 0, 1), {0, 0, -1, 0}), {0, 0, -1, 1}, 1e-5f)) << "distant";
}

// A two-component set enters the matrix as (u, v, 1, 0): u is 0.1 x 2 + 0.25 = 0.45 and v is 0.2 +
// 0.5 = 0.7. Components beyond the count come out as 0, and PROJECTED changes nothing here because
// the vertex program does not divide.
TEST_F(TexCoordTest, TransformedByTheTextureMatrix) {
  D3DMATRIX m = Identity();
  m._31 = 0.25f, m._32 = 0.5f;  // a 2D set's translation sits in the third row
  m._11 = 2;
  // Would surface as w = 3 if the set were extended with a fourth component of 1 instead of 0.
  m._44 = 3;
  SetTransform(D3DTS_TEXTURE0, m);
  struct Case {
    DWORD flags;
    Float4 want;
  };
  const Case cases[] = {
      {D3DTTFF_DISABLE, {0.1f, 0.2f, 0, 1}},  // the set as the layout gives it
      {D3DTTFF_COUNT1, {0.45f, 0, 0, 0}},
      {D3DTTFF_COUNT2, {0.45f, 0.7f, 0, 0}},
      {D3DTTFF_COUNT3, {0.45f, 0.7f, 1, 0}},
      {D3DTTFF_COUNT4, {0.45f, 0.7f, 1, 0}},  // (u, v, 1, 0): w comes from the missing fourth component
      {D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, {0.45f, 0.7f, 1, 0}},
  };
  for (const Case &c : cases) {
    Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    EXPECT_TRUE(Near(Coordinates(Pos(0, 0, 1), {0, 0, -1, 0}), c.want, 1e-5f)) << "flags " << c.flags;
  }
}

// --- Points and screen vertices ------------------------------------------------------------------

TEST_F(DrawTest, PointSizeFromStateVertexAndDistance) {
  Rs(D3DRS_LIGHTING, FALSE);
  const auto plain = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}});
  const auto sized = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}, {D3DDECLUSAGE_PSIZE, 0, D3DDECLTYPE_FLOAT1}});
  SetTransform(D3DTS_PROJECTION, CentreProjection());
  struct Case {
    const char *name;
    float size, min, max;
    bool scale, perVertex;
    int side;  // of the square drawn
  };
  // In the "vertex" row the state's size of 99 would be clamped to 64, so a side of 6 can only
  // come from the vertex. The two clamp rows start outside their limits: 2 rises to 8 and 12 drops
  // to 10.
  const Case cases[] = {
      {"state", 4, 1, 64, false, false, 4},
      {"vertex", 99, 1, 64, false, true, 6},
      {"at least the minimum", 2, 8, 64, false, false, 8},
      {"at most the maximum", 12, 1, 10, false, false, 10},
      // 32 rows x 0.25 x sqrt(1 / (C d^2)) with d = 2, C = 1.
      {"scaled by distance", 0.25f, 1, 64, true, false, 4},
  };
  for (const Case &c : cases) {
    RsF(D3DRS_POINTSIZE, c.size);
    RsF(D3DRS_POINTSIZE_MIN, c.min);
    RsF(D3DRS_POINTSIZE_MAX, c.max);
    Rs(D3DRS_POINTSCALEENABLE, c.scale);
    RsF(D3DRS_POINTSCALE_A, 0);
    RsF(D3DRS_POINTSCALE_B, 0);
    RsF(D3DRS_POINTSCALE_C, 1);
    Options o;
    // Without this Draw would replace the size and its limits with its own, and each case would
    // cover the whole target.
    o.ownPointSize = true;
    const Vertex v = {{"fm_a_POSITION0", Pos(0, 0, 2)}, {"fm_a_PSIZE0", {6, 0, 0, 1}}};
    // The point is drawn as a square, so the number of covered pixels is its side squared. The
    // centred position keeps even the largest expected point, 10 pixels wide, inside the 16 x 16
    // target.
    EXPECT_EQ(Draw(c.perVertex ? sized : plain, v, o).Covered(), c.side * c.side) << c.name;
  }
}

TEST_F(DrawTest, ScreenVerticesLandOnTheirPixels) {
  // The device's viewport is 64 x 32 pixels; the harness's target shows it at 16 x 16.
  Options o;
  o.ownPointSize = true;
  RsF(D3DRS_POINTSIZE, 2);
  Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // (48, 8) is three quarters across and one quarter down the viewport, which lands at (12, 4) in
  // the target.
  const Vertex v = {{"fm_a_POSITIONT0", {48, 8, 0.5f, 1}}, {"fm_a_COLOR0", {1, 0, 0, 1}}};
  const Readback r = Draw(ScreenLayout(), v, o);
  EXPECT_EQ(r.Covered(), 4);
  EXPECT_GT(r.At(12, 4)[3], 0) << "right half, upper half";
  // The same column mirrored top to bottom. It would be covered if the vertex program did not turn
  // Direct3D's downward y round for GL.
  EXPECT_EQ(r.At(12, 12)[3], 0);
  // Colours pass through unlit.
  EXPECT_TRUE(Near(Probe(ScreenLayout(), {{"fm_a_POSITIONT0", {32, 16, 0.5f, 1}}, {"fm_a_COLOR1", {0.25f, 0.5f, 0.75f, 1}}},
                         "fm_v_COLOR1"),
                   {0.25f, 0.5f, 0.75f, 1}));
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
