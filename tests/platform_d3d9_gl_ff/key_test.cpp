// The fixed-function keys: every state that shapes the generated text changes the key, values that
// only reach the block leave it alone, and equal keys hash alike.
#include <functional>
#include <unordered_set>

#include "ff_support.h"

namespace fernmoor::d3d9::testing {
namespace {

// A setup runs against a KeyTest before the key is taken. Entries that give only a name and a
// setup leave screen false and so use the lit layout.
struct KeyCase {
  const char *name;
  std::function<void(class KeyTest &)> setup;
  bool screen = false;  // pre-transformed layout rather than the lit one
};

// The setups are free lambdas, not members, so the using declarations make the fixture's helpers
// and its device public for them to call.
class KeyTest : public DeviceStateTest {
 public:
  using DeviceStateTest::BindTexture;
  using DeviceStateTest::Rs;
  using DeviceStateTest::RsF;
  using DeviceStateTest::SetLight;
  using DeviceStateTest::Tss;
  using DeviceStateTest::TssF;
  using DeviceStateTest::SetTransform;
  using DeviceStateTest::device;
  // Applies the setup to the device as it stands and does not reset it first. A caller that wants
  // the case alone calls Reset beforehand; otherwise the states of earlier cases add up.
  FixedFunctionKey KeyOf(const KeyCase &c) {
    c.setup(*this);
    return Key(c.screen ? ScreenLayout() : LitLayout());
  }
  // Runs the fixture's own teardown and setup by hand, so one test can start many cases from fresh
  // state. The order leaves a set-up fixture behind, which the framework's final TearDown then
  // closes.
  void Reset() {
    TearDown();
    SetUp();
  }
};

// Each entry must give a key unlike that of every other entry, the untouched default included. A
// new entry therefore has to change something the key records, and must not end in the same state
// as an existing one.
std::vector<KeyCase> ShapingCases() {
  std::vector<KeyCase> cases = {
      {"default", [](KeyTest &) {}},
      {"default, screen layout", [](KeyTest &) {}, true},
      {"lighting off", [](KeyTest &t) { t.Rs(D3DRS_LIGHTING, FALSE); }},
      {"directional light", [](KeyTest &t) { t.SetLight(0, D3DLIGHT_DIRECTIONAL); }},
      {"point light", [](KeyTest &t) { t.SetLight(0, D3DLIGHT_POINT); }},
      {"spot light", [](KeyTest &t) { t.SetLight(0, D3DLIGHT_SPOT); }},
      {"two lights", [](KeyTest &t) { t.SetLight(0, D3DLIGHT_POINT), t.SetLight(1, D3DLIGHT_POINT); }},
      {"specular", [](KeyTest &t) { t.Rs(D3DRS_SPECULARENABLE, TRUE); }},
      {"local viewer off", [](KeyTest &t) { t.Rs(D3DRS_SPECULARENABLE, TRUE), t.Rs(D3DRS_LOCALVIEWER, FALSE); }},
      {"reflection with a distant viewer",
       [](KeyTest &t) {
         // This differs from the reflection entry pushed by the loop below only in LOCALVIEWER, so
         // the pair shows that the viewer mode counts for reflections even with specular off.
         t.BindTexture(0), t.Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
         t.Rs(D3DRS_LOCALVIEWER, FALSE);
       }},
      {"normalize", [](KeyTest &t) { t.Rs(D3DRS_NORMALIZENORMALS, TRUE); }},
      {"colour vertex off", [](KeyTest &t) { t.Rs(D3DRS_COLORVERTEX, FALSE); }},
      {"ambient from colour 1", [](KeyTest &t) { t.Rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1); }},
      {"emissive from colour 1", [](KeyTest &t) { t.Rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1); }},
      {"specular from colour 1",
       [](KeyTest &t) { t.Rs(D3DRS_SPECULARENABLE, TRUE), t.Rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR1); }},
      {"fog from specular alpha", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE); }},
      {"vertex fog exp", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGVERTEXMODE, D3DFOG_EXP); }},
      {"vertex fog exp2", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGVERTEXMODE, D3DFOG_EXP2); }},
      {"vertex fog linear", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR); }},
      {"range fog",
       [](KeyTest &t) {
         // Only RANGEFOGENABLE separates this from the linear vertex fog entry, so the range flag
         // needs a place of its own in the key.
         t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR), t.Rs(D3DRS_RANGEFOGENABLE, TRUE);
       }},
      {"point scale", [](KeyTest &t) { t.Rs(D3DRS_POINTSCALEENABLE, TRUE); }},
      {"point sprite", [](KeyTest &t) { t.Rs(D3DRS_POINTSPRITEENABLE, TRUE); }},
      {"flat shading", [](KeyTest &t) { t.Rs(D3DRS_SHADEMODE, D3DSHADE_FLAT); }},
      {"texture on stage 0", [](KeyTest &t) { t.BindTexture(0); }},
      {"cube texture on stage 0", [](KeyTest &t) { t.BindTexture(0, true); }},
      {"stage 0 reads set 1", [](KeyTest &t) { t.BindTexture(0), t.Tss(0, D3DTSS_TEXCOORDINDEX, 1); }},
      {"texture transform count 2",
       [](KeyTest &t) { t.BindTexture(0), t.Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2); }},
      {"projected count 3",
       [](KeyTest &t) {
         // The texture is bound because these flags do not change the key on a stage without one,
         // which ValuesThatOnlyReachTheBlockKeepTheKey checks.
         t.BindTexture(0), t.Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
       }},
      {"specular added", [](KeyTest &t) { t.Rs(D3DRS_LIGHTING, FALSE), t.Rs(D3DRS_SPECULARENABLE, TRUE); }},
      {"stage 1 enabled", [](KeyTest &t) { t.Tss(1, D3DTSS_COLOROP, D3DTOP_ADD); }},
      {"colour arg 1 complemented", [](KeyTest &t) { t.Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT); }},
      {"colour arg 2 alpha replicated",
       [](KeyTest &t) { t.Tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE); }},
      {"alpha arg 1 factor", [](KeyTest &t) { t.Tss(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR); }},
      {"colour arg 1 constant", [](KeyTest &t) { t.Tss(0, D3DTSS_COLORARG1, D3DTA_CONSTANT); }},
      {"result to temp", [](KeyTest &t) { t.Tss(0, D3DTSS_RESULTARG, D3DTA_TEMP); }},
  };
  // The lambdas run after the loop has ended, so tci is captured by value. The four entries share
  // one name; the case number in the failure message tells them apart.
  for (DWORD tci : {D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                    D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_SPHEREMAP})
    cases.push_back({"generated coordinates", [tci](KeyTest &t) { t.BindTexture(0), t.Tss(0, D3DTSS_TEXCOORDINDEX, tci); }});
  // The op values are consecutive, so this covers 2 to 26 without 4, which is 24 entries. DISABLE
  // is left to StagesEndAtTheFirstDisabledOrUnknownOp, since on the colour op it ends the stages.
  for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op) {
    // Setting the default again would repeat the key of the "default" entry and fail the pairwise
    // comparison.
    if (op == D3DTOP_MODULATE) continue;  // stage 0's default
    cases.push_back({"colour op", [op](KeyTest &t) { t.Tss(0, D3DTSS_COLOROP, op); }});
  }
  // Alpha starts one value lower, at DISABLE, because turning off alpha alone leaves the stage
  // running. That gives 25 entries, 1 to 26 without 2.
  for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
    if (op == D3DTOP_SELECTARG1) continue;  // stage 0's default
    cases.push_back({"alpha op", [op](KeyTest &t) { t.Tss(0, D3DTSS_ALPHAOP, op); }});
  }
  return cases;
}

// Makes all keys first, each from a reset device, and then compares them with one another.
TEST_F(KeyTest, EveryShapingStateMakesItsOwnKey) {
  const std::vector<KeyCase> cases = ShapingCases();
  // The keys are held by value next to the cases, so index i names the same case in both vectors.
  std::vector<FixedFunctionKey> keys;
  for (const KeyCase &c : cases) {
    Reset();
    keys.push_back(KeyOf(c));
  }
  // A set drops duplicates, so its size falls below the number of keys as soon as two hashes meet.
  // That catches collisions between keys that operator== does tell apart.
  std::unordered_set<size_t> hashes;
  for (size_t i = 0; i < keys.size(); ++i) {
    hashes.insert(keys[i].Hash());
    // With j below i each pair is compared once and no key is compared with itself.
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(keys[i] == keys[j]) << "case " << i << " (" << cases[i].name << ") and " << j << " ("
                                       << cases[j].name << ") make the same key";
  }
  EXPECT_EQ(hashes.size(), keys.size()) << "distinct keys should hash apart";
}

TEST_F(KeyTest, ValuesThatOnlyReachTheBlockKeepTheKey) {
  // The starting state serves the cases below: light 0 is a point light whose values can change
  // while its type stays, and stage 1 runs an op that reads a single argument. Stage 2 stays
  // disabled, so stage 3 lies beyond the end.
  SetLight(0, D3DLIGHT_POINT);
  Tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const FixedFunctionKey before = Key(LitLayout());
  const std::vector<KeyCase> cases = {
      {"material", [](KeyTest &t) {
         D3DMATERIAL9 m{};
         m.Diffuse = {0.2f, 0.3f, 0.4f, 0.5f};
         m.Power = 12;
         // ASSERT_EQ returns from this lambda only, not from the test. After a failed call the
         // loop still goes on to compare the keys.
         ASSERT_EQ(t.device->SetMaterial(&m), D3D_OK);
       }},
      {"light colour and position (same type)", [](KeyTest &t) {
         D3DLIGHT9 l{};
         l.Type = D3DLIGHT_POINT;
         l.Diffuse = {0.5f, 0, 0, 1};
         l.Position = {3, 4, 5};
         l.Range = 7;
         // This goes to the device directly and changes only the light's values. Keeping the type
         // matters, as the type of an enabled light is part of the key.
         ASSERT_EQ(t.device->SetLight(0, &l), D3D_OK);
       }},
      {"a disabled light", [](KeyTest &t) {
         D3DLIGHT9 l{};
         l.Type = D3DLIGHT_SPOT;
         l.Direction = {0, 0, 1};
         l.Range = 10;
         l.Theta = 0.5f, l.Phi = 1;
         // Setting a light's values does not enable it, so light 4 stays off and its spot type
         // must not show up among the light types.
         ASSERT_EQ(t.device->SetLight(4, &l), D3D_OK);
       }},
      {"fog values", [](KeyTest &t) {
         t.Rs(D3DRS_FOGCOLOR, 0xFF102030), t.RsF(D3DRS_FOGSTART, 2), t.RsF(D3DRS_FOGEND, 9), t.RsF(D3DRS_FOGDENSITY, 0.3f);
       }},
      {"fog modes while fog is off", [](KeyTest &t) { t.Rs(D3DRS_FOGVERTEXMODE, D3DFOG_EXP); }},
      {"factor, ambient and alpha reference", [](KeyTest &t) {
         t.Rs(D3DRS_TEXTUREFACTOR, 0x80402010), t.Rs(D3DRS_AMBIENT, 0xFF202020), t.Rs(D3DRS_ALPHAREF, 77);
       }},
      {"matrices", [](KeyTest &t) {
         t.SetTransform(D3DTS_WORLD, Translation(1, 2, 3));
         t.SetTransform(D3DTS_VIEW, Scaling(2, 2, 2));
         t.SetTransform(D3DTS_TEXTURE0, Scaling(3, 3, 3));
       }},
      {"arguments an op does not read", [](KeyTest &t) {
         // Stage 1 runs SELECTARG1, which reads argument 1 alone, so new values for arguments 2
         // and 0 must not reach the key.
         t.Tss(1, D3DTSS_COLORARG2, D3DTA_TFACTOR), t.Tss(1, D3DTSS_COLORARG0, D3DTA_SPECULAR);
       }},
      {"stages after the first disabled one", [](KeyTest &t) {
         // Stage 2 is still disabled and ends the chain, so nothing set on stage 3 may count.
         t.Tss(3, D3DTSS_COLOROP, D3DTOP_ADD), t.Tss(3, D3DTSS_COLORARG1, D3DTA_TFACTOR);
       }},
      {"bump values", [](KeyTest &t) { t.TssF(0, D3DTSS_BUMPENVMAT00, 0.5f), t.TssF(0, D3DTSS_BUMPENVLSCALE, 2); }},
      {"flags of a stage with no texture", [](KeyTest &t) {
         // No texture is bound in this test. The same kind of flags on a textured stage do change
         // the key, as the entries in ShapingCases show.
         t.Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2 | D3DTTFF_PROJECTED);
       }},
      {"point sizes", [](KeyTest &t) { t.RsF(D3DRS_POINTSIZE, 4), t.RsF(D3DRS_POINTSCALE_B, 1); }},
      {"local viewer without specular light or reflections", [](KeyTest &t) { t.Rs(D3DRS_LOCALVIEWER, FALSE); }},
  };
  // There is no Reset here: the changes pile up, and each key is compared with the one made before
  // the first case. A new case must therefore not undo what later ones rely on. The last one, for
  // example, needs specular to be still off.
  for (const KeyCase &c : cases) {
    c.setup(*this);
    const FixedFunctionKey after = Key(LitLayout());
    EXPECT_TRUE(after == before) << c.name;
    // A lookup by hash needs equal keys to hash alike, so equality alone is not enough.
    EXPECT_EQ(after.Hash(), before.Hash()) << c.name;
  }
}

TEST_F(KeyTest, LightsAreTheFirstEightEnabledByIndex) {
  // The lights sit at 0, 3, 6 and so on to 27, directional for even i and spot for odd i. The gaps
  // show that the key packs enabled lights together instead of using their indices as slots.
  for (DWORD i = 0; i < 10; ++i) SetLight(i * 3, i % 2 ? D3DLIGHT_SPOT : D3DLIGHT_DIRECTIONAL);
  ASSERT_EQ(device->LightEnable(0, FALSE), D3D_OK);  // the first directional one
  const FixedFunctionKey key = Key(LitLayout());
  // With light 0 off, nine remain. Lights 3 to 24 fill the eight slots, starting with a spot, and
  // the ninth, the spot at 27, is dropped.
  const std::array<uint8_t, 8> want = {D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL,
                                       D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL};
  EXPECT_EQ(key.vertex.lightTypes, want);
  Rs(D3DRS_LIGHTING, FALSE);
  EXPECT_EQ(Key(LitLayout()).vertex.lightTypes, (std::array<uint8_t, 8>{}));
}

// The count covers the stages before the first one whose colour op is DISABLE or not a known op;
// later stages do not count even when they are enabled.
TEST_F(KeyTest, StagesEndAtTheFirstDisabledOrUnknownOp) {
  struct Case {
    DWORD stage1, stage2;
    uint8_t count;
  };
  // With ADD on stages 1 and 2 the count is 3, as stage 3 is disabled by default. The values 99
  // and 0 are no ops, so they end the chain at stage 1 and leave only stage 0. Every case sets
  // both stages, so no Reset is needed between them.
  const Case cases[] = {{D3DTOP_DISABLE, D3DTOP_ADD, 1}, {D3DTOP_ADD, D3DTOP_DISABLE, 2}, {D3DTOP_ADD, D3DTOP_ADD, 3},
                        {99, D3DTOP_ADD, 1}, {0, D3DTOP_ADD, 1}};
  for (const Case &c : cases) {
    Tss(1, D3DTSS_COLOROP, c.stage1);
    Tss(2, D3DTSS_COLOROP, c.stage2);
    EXPECT_EQ(Key(LitLayout()).pixel.stageCount, c.count) << c.stage1 << " " << c.stage2;
  }
  // When stage 0 itself is disabled, no stage is left and the count is 0.
  Tss(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  EXPECT_EQ(Key(LitLayout()).pixel.stageCount, 0);
}

TEST_F(KeyTest, WhatTheLayoutLacksIsNotRead) {
  // Colour sources fall back to the material, and a stage's set beyond the layout reads (0, 0, 0, 1).
  Rs(D3DRS_SPECULARENABLE, TRUE);
  // The diffuse source needs no such line, since COLOR1 is its default. Both sources name a colour
  // that the layout below does not have.
  Rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  BindTexture(0);
  Tss(0, D3DTSS_TEXCOORDINDEX, 3);
  const auto layout = Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3}});
  const FixedFunctionKey key = Key(layout);
  EXPECT_EQ(key.vertex.diffuseSource, kFromMaterial);
  EXPECT_EQ(key.vertex.specularSource, kFromMaterial);
  EXPECT_EQ(key.vertex.hasNormal, 0);
  // The key keeps the set number that was asked for; the input size of 0 records that the layout
  // has no such set.
  EXPECT_EQ(key.vertex.texCoords[0].index, 3);
  EXPECT_EQ(key.vertex.texCoords[0].inputSize, 0);
  // Pre-transformed vertices are neither lit nor fogged by distance, and generate no coordinates.
  Rs(D3DRS_FOGENABLE, TRUE);
  // Linear fog is set, yet the pre-transformed layout must give the specular alpha kind, because
  // the layout overrides the state.
  Rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  Tss(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  const FixedFunctionKey screen = Key(ScreenLayout());
  EXPECT_EQ(screen.vertex.lighting, 0);
  EXPECT_EQ(screen.vertex.fog, kVertexFogSpecularAlpha);
  EXPECT_EQ(screen.vertex.texCoords[0].generate, 0);
}

// Compares MakePixelEpilogueKey with keys written out by hand, for the fog and alpha test states
// and for several pixel shader versions.
TEST_F(KeyTest, EpilogueKeys) {
  struct Case {
    const char *name;
    std::function<void(KeyTest &)> setup;
    DWORD psVersion;
    // The values stand in the order fog, table mode, w flag, alpha comparison. Fog is 1 for vertex
    // fog and 2 for table fog, so {2, D3DFOG_LINEAR, 1, 0} is linear table fog taken from w.
    PixelEpilogueKey want;
  };
  const D3DMATRIX perspective = [] {
    D3DMATRIX m = Identity();
    // With these two elements changed, w becomes the view-space z instead of a constant 1. That
    // turns the case from table fog by z into table fog by w.
    m._34 = 1, m._44 = 0;
    return m;
  }();
  const Case cases[] = {
      {"nothing", [](KeyTest &) {}, 0, {}},
      {"vertex fog", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE); }, 0, {1, 0, 0, 0}},
      {"table fog from z",
       [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGTABLEMODE, D3DFOG_EXP2); }, 0,
       {2, D3DFOG_EXP2, 0, 0}},
      {"table fog from w",
       [&](KeyTest &t) {
         t.Rs(D3DRS_FOGENABLE, TRUE), t.Rs(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR), t.SetTransform(D3DTS_PROJECTION, perspective);
       },
       0, {2, D3DFOG_LINEAR, 1, 0}},
      {"fog with a 2.0 pixel shader", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE); }, 0xFFFF0200, {1, 0, 0, 0}},
      {"no fog with a 3.0 pixel shader", [](KeyTest &t) { t.Rs(D3DRS_FOGENABLE, TRUE); }, 0xFFFF0300, {}},
      {"alpha test", [](KeyTest &t) { t.Rs(D3DRS_ALPHATESTENABLE, TRUE), t.Rs(D3DRS_ALPHAFUNC, D3DCMP_GREATER); }, 0,
       {0, 0, 0, D3DCMP_GREATER}},
      {"alpha test ALWAYS is no test", [](KeyTest &t) { t.Rs(D3DRS_ALPHATESTENABLE, TRUE); }, 0, {}},
      {"alpha test off", [](KeyTest &t) { t.Rs(D3DRS_ALPHAFUNC, D3DCMP_LESS); }, 0, {}},
      {"unknown comparison", [](KeyTest &t) { t.Rs(D3DRS_ALPHATESTENABLE, TRUE), t.Rs(D3DRS_ALPHAFUNC, 42); }, 0, {}},
  };
  for (const Case &c : cases) {
    // Unlike the cases that must keep the key, these start afresh; otherwise fog or the alpha test
    // left on by one case would show up in the next.
    Reset();
    c.setup(*this);
    // The shader version is passed as an argument, so no pixel shader has to be bound. 0 stands
    // for none, and 0xFFFF0300 carries major version 3 in its low word.
    const PixelEpilogueKey key = MakePixelEpilogueKey(State(), c.psVersion);
    EXPECT_TRUE(key == c.want) << c.name << ": fog " << int(key.fog) << " mode " << int(key.tableMode) << " w "
                               << int(key.tableW) << " func " << int(key.alphaFunc);
    EXPECT_EQ(key.Hash() == c.want.Hash(), true) << c.name;
  }
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
