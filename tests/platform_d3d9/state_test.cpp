// Every kind of device state: what a new device holds, what Set accepts and Get answers, and what
// reaches the back end.
#include <cstdlib>
#include <vector>

#include "DeviceFixture.h"

namespace fernmoor::d3d9::testing {
namespace {

// Drives a device through its public Direct3D 9 calls and checks the state it starts with, the
// state it gives back after a Set, and the sends that the back end counts. gtest builds a new
// fixture for each test, so a test does not depend on state left by another. The usual path is to
// Set a value, check the result code, Get it back into a local variable and compare. Refused calls
// are mixed in with accepted ones, and in several tests a later Get shows that the refusal left
// the stored state as it was. Two tests also read the send counters through Stats.
class StateTest : public DeviceTest {};

// No Set call comes before the reads here, so the values are those the device was created with.
// Adding a Set above a check would turn it from a test of defaults into a test of storage.
TEST_F(StateTest, NewDeviceHoldsDirect3DDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},  // the device has an automatic depth buffer
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGSTART, Bits(0.0f)},
      {D3DRS_FOGEND, Bits(1.0f)},
      {D3DRS_FOGDENSITY, Bits(1.0f)},
      {D3DRS_STENCILMASK, 0xFFFFFFFFu},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_POINTSIZE_MAX, Bits(64.0f)},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
  };
  for (const Case &c : cases) {
    // The start value matches no row of the table, so a Get that returned D3D_OK without writing
    // its output would still fail the comparison.
    DWORD value = 0xDEADBEEF;
    ASSERT_EQ(device->GetRenderState(c.state, &value), D3D_OK) << c.state;
    EXPECT_EQ(value, c.value) << "render state " << c.state;
  }
  for (DWORD stage = 0; stage < 8; ++stage) {
    // The start values differ from the expected ones for the same reason: 99 is no stage index,
    // and 0 is neither D3DTOP_DISABLE nor D3DTA_TEXTURE.
    DWORD op = 0, alpha = 0, index = 99, arg1 = 0;
    device->GetTextureStageState(stage, D3DTSS_COLOROP, &op);
    device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &alpha);
    device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
    device->GetTextureStageState(stage, D3DTSS_COLORARG1, &arg1);
    // Stage 0 alone is active at the start. The other seven are disabled, for alpha as well as
    // color.
    EXPECT_EQ(op, stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(alpha, stage == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE));
    // Each stage starts with the texture coordinate set of its own number, so stage 5 reads set 5
    // and not set 0.
    EXPECT_EQ(index, stage);
    EXPECT_EQ(arg1, D3DTA_TEXTURE);
  }
  // D3DTEXF_NONE is 0, so mip starts at 9; a zero start would let a Get that wrote nothing pass.
  DWORD address = 0, mag = 0, mip = 9, aniso = 0;
  device->GetSamplerState(D3DVERTEXTEXTURESAMPLER3, D3DSAMP_ADDRESSU, &address);
  device->GetSamplerState(15, D3DSAMP_MAGFILTER, &mag);
  device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip);
  device->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &aniso);
  EXPECT_EQ(address, D3DTADDRESS_WRAP);
  EXPECT_EQ(mag, D3DTEXF_POINT);
  EXPECT_EQ(mip, D3DTEXF_NONE);
  EXPECT_EQ(aniso, 1u);
  D3DVIEWPORT9 vp{};
  device->GetViewport(&vp);
  // The starting viewport covers the whole 320 by 240 back buffer, so these numbers must follow
  // the size of the fixture's device.
  EXPECT_EQ(vp.Width, 320u);
  EXPECT_EQ(vp.Height, 240u);
  EXPECT_EQ(vp.MaxZ, 1.0f);
  D3DMATRIX world{};
  device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._12, 0.0f);
  EXPECT_EQ(world._44, 1.0f);
}

TEST_F(StateTest, RenderStatesKeepAnyValueAndRefuseUnknownStates) {
  // The wrap states lie in two separate runs, 128 to 135 and 198 to 205. Both ends of each run are
  // listed, so a range check that knew just the first run would fail here.
  const D3DRENDERSTATETYPE valid[] = {D3DRS_ZENABLE, D3DRS_WRAP0, D3DRS_WRAP7, D3DRS_WRAP8, D3DRS_WRAP15,
                                      D3DRS_DEBUGMONITORTOKEN, D3DRS_DEPTHBIAS, D3DRS_BLENDOPALPHA,
                                      D3DRS_FOGCOLOR, D3DRS_POINTSCALE_C, D3DRS_SCISSORTESTENABLE};
  for (D3DRENDERSTATETYPE state : valid) {
    // Values are stored without being checked against the state's own enumeration. D3DRS_ZENABLE,
    // for example, must accept 0xBAADCAFE and return the same bits.
    for (DWORD value : {0u, 1u, 0x3F800000u, 0xFFFFFFFFu, 0xBAADCAFEu}) {
      ASSERT_EQ(device->SetRenderState(state, value), D3D_OK) << state;
      DWORD back = 0;
      ASSERT_EQ(device->GetRenderState(state, &back), D3D_OK);
      EXPECT_EQ(back, value) << state;
    }
  }
  // These numbers fall in gaps between the defined states or beyond the last one,
  // D3DRS_BLENDOPALPHA at 209. Set and Get must agree on the refusal, so a state that cannot be
  // written cannot be read either.
  for (DWORD state : {0u, 1u, 6u, 10u, 61u, 127u, 138u, 144u, 196u, 197u, 210u, 255u, 0x7FFFFFFFu}) {
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), 1), D3DERR_INVALIDCALL) << state;
    DWORD value = 0;
    EXPECT_EQ(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value), D3DERR_INVALIDCALL) << state;
  }
  EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, EverySetReachesTheBackEndEvenWhenTheValueIsUnchanged) {
  // Counting starts here, so the exact totals below cover the seven Set calls that follow and not
  // the sends made while the device was set up.
  ResetBackendStats(device);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1), 0);  // refused: not sent
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  const D3DMATRIX m = {};
  device->SetTransform(D3DTS_VIEW, &m);
  const BackendStats s = Stats();
  // Three of the four render state calls count: two for D3DRS_ALPHABLENDENABLE and one for
  // D3DRS_CULLMODE. Dropping repeated values before they are sent would lower this to 2 and break
  // the test.
  EXPECT_EQ(s.sends(StateKind::Render), 3u);
  EXPECT_EQ(s.renderStateSends[D3DRS_ALPHABLENDENABLE], 2u);
  EXPECT_EQ(s.renderStateSends[D3DRS_CULLMODE], 1u);
  EXPECT_EQ(s.sends(StateKind::TextureStage), 1u);
  EXPECT_EQ(s.sends(StateKind::Sampler), 1u);
  EXPECT_EQ(s.sends(StateKind::Transform), 1u);
}

// Both tables pair an index with a state type, and either one can cause the refusal. Stage 8 fails
// with a good type, and type 12 fails on a good stage.
TEST_F(StateTest, TextureStageAndSamplerStatesByIndex) {
  struct StageCase {
    DWORD stage;
    DWORD type;
    HRESULT expected;
  } stages[] = {
      {0, D3DTSS_COLOROP, D3D_OK},       {7, D3DTSS_RESULTARG, D3D_OK},   {3, D3DTSS_CONSTANT, D3D_OK},
      {5, D3DTSS_BUMPENVLOFFSET, D3D_OK}, {8, D3DTSS_COLOROP, D3DERR_INVALIDCALL},
      {0, 0, D3DERR_INVALIDCALL},        {0, 12, D3DERR_INVALIDCALL},     {0, 25, D3DERR_INVALIDCALL},
      {0, 29, D3DERR_INVALIDCALL},       {0, 33, D3DERR_INVALIDCALL},
  };
  for (const StageCase &c : stages) {
    const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(c.type);
    // 0x1234 is not a real value for these types. As with render states, the index and type are
    // checked but the value is not.
    EXPECT_EQ(device->SetTextureStageState(c.stage, type, 0x1234), c.expected) << c.stage << "/" << c.type;
    DWORD value = 0;
    EXPECT_EQ(device->GetTextureStageState(c.stage, type, &value), c.expected);
    // After a refusal value has no expected content, so it is compared for accepted rows alone.
    if (c.expected == D3D_OK) {
      EXPECT_EQ(value, 0x1234u);
    }
  }
  // Valid sampler numbers form two runs: 0 to 15 for pixel samplers, then 256 for D3DDMAPSAMPLER
  // and 257 to 260 for the vertex samplers. The rows with 16, 255 and 261 sit just outside those
  // runs. Type 14 is one past D3DSAMP_DMAPOFFSET.
  struct SamplerCase {
    DWORD sampler;
    DWORD type;
    HRESULT expected;
  } samplers[] = {
      {0, D3DSAMP_ADDRESSU, D3D_OK},
      {15, D3DSAMP_DMAPOFFSET, D3D_OK},
      {D3DDMAPSAMPLER, D3DSAMP_MAGFILTER, D3D_OK},
      {D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, D3D_OK},
      {D3DVERTEXTEXTURESAMPLER3, D3DSAMP_BORDERCOLOR, D3D_OK},
      {16, D3DSAMP_ADDRESSU, D3DERR_INVALIDCALL},
      {255, D3DSAMP_ADDRESSU, D3DERR_INVALIDCALL},
      {261, D3DSAMP_ADDRESSU, D3DERR_INVALIDCALL},
      {0, 0, D3DERR_INVALIDCALL},
      {0, 14, D3DERR_INVALIDCALL},
  };
  for (const SamplerCase &c : samplers) {
    const auto type = static_cast<D3DSAMPLERSTATETYPE>(c.type);
    EXPECT_EQ(device->SetSamplerState(c.sampler, type, 77), c.expected) << c.sampler << "/" << c.type;
    DWORD value = 0;
    EXPECT_EQ(device->GetSamplerState(c.sampler, type, &value), c.expected);
    if (c.expected == D3D_OK) {
      EXPECT_EQ(value, 77u);
    }
  }
  // Sampler slots are separate: the vertex samplers do not alias the pixel ones.
  DWORD pixel0 = 0;
  // The loop set D3DSAMP_MINFILTER to 77 on D3DVERTEXTEXTURESAMPLER0 but changed just the address
  // mode of sampler 0. A shared slot would give 77 here instead of the default.
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &pixel0);
  EXPECT_EQ(pixel0, D3DTEXF_POINT);
}

// What the render-state cache's self-test does: random valid-looking values set and read back.
TEST_F(StateTest, RandomStatesReadBackAsSet) {
  // The numbers also index expectRender, so any added to this list must stay below 256 as well as
  // being a state the device accepts.
  const DWORD renderStates[] = {7,   8,   9,   14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,
                                28,  29,  34,  35,  36,  37,  38,  195, 48,  52,  53,  54,  55,  56,
                                57,  58,  59,  60,  136, 137, 139, 140, 141, 142, 143, 145, 146, 147,
                                148, 151, 152, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165,
                                166, 167, 168, 170, 171};
  // The random pick below uses a literal 17, the length of this list, so the two must change
  // together.
  const DWORD stageStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28};
  // A fixed seed gives the same sequence on each run with a given C library, so a failure can be
  // repeated.
  std::srand(1234);
  std::vector<DWORD> expectRender(256, 0);
  // The expected values start from what the device holds now. A state that the random steps never
  // pick is then compared with its initial value instead of with 0.
  for (DWORD s : renderStates) device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &expectRender[s]);
  for (int step = 0; step < 20000; ++step) {
    // Two draws are joined because RAND_MAX may be as low as 32767, in which case a single draw
    // would leave the upper half of the value zero.
    const DWORD value = (static_cast<DWORD>(std::rand()) << 16) | static_cast<DWORD>(std::rand());
    // Stage states are read back at once, while render states are just recorded and compared after
    // the last step. The late comparison also catches a write to one state, or to a stage, that
    // spills into another render state.
    if (std::rand() & 1) {
      const DWORD stage = std::rand() % 4;
      const DWORD type = stageStates[std::rand() % 17];
      ASSERT_EQ(device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value), D3D_OK);
      DWORD back = 0;
      device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &back);
      ASSERT_EQ(back, value);
    } else {
      const DWORD state = renderStates[std::rand() % (sizeof renderStates / sizeof renderStates[0])];
      ASSERT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value), D3D_OK);
      expectRender[state] = value;
    }
  }
  for (DWORD s : renderStates) {
    DWORD back = 0;
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &back);
    EXPECT_EQ(back, expectRender[s]) << s;
  }
}

TEST_F(StateTest, TransformsBySlotAndMultiplyAppliesTheGivenMatrixFirst) {
  // Slots 2 and 3 hold view and projection, 16 to 23 the texture matrices and 256 to 511 the world
  // matrices. The refused rows probe the edges of those runs, such as 15 and 24 around the texture
  // slots.
  struct Case {
    DWORD type;
    HRESULT expected;
  } cases[] = {{D3DTS_VIEW, D3D_OK},       {D3DTS_PROJECTION, D3D_OK}, {D3DTS_TEXTURE0, D3D_OK},
               {D3DTS_TEXTURE7, D3D_OK},   {256, D3D_OK},              {259, D3D_OK},
               {300, D3D_OK},              {511, D3D_OK},              {0, D3DERR_INVALIDCALL},
               {1, D3DERR_INVALIDCALL},    {4, D3DERR_INVALIDCALL},    {15, D3DERR_INVALIDCALL},
               {24, D3DERR_INVALIDCALL},   {255, D3DERR_INVALIDCALL},  {512, D3DERR_INVALIDCALL}};
  for (const Case &c : cases) {
    D3DMATRIX m{};
    // The slot number is stored in the matrix itself, so reading a matrix left by another row
    // gives the wrong _11. Slot 300 must return 300.
    m._11 = static_cast<float>(c.type);
    m._44 = 1.0f;
    const auto type = static_cast<D3DTRANSFORMSTATETYPE>(c.type);
    EXPECT_EQ(device->SetTransform(type, &m), c.expected) << c.type;
    D3DMATRIX back{};
    EXPECT_EQ(device->GetTransform(type, &back), c.expected);
    if (c.expected == D3D_OK) {
      EXPECT_EQ(back._11, static_cast<float>(c.type));
    }
  }
  EXPECT_EQ(device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);

  // current = translate x by 5; multiply by scale 2: result = scale x translate, translation stays 5.
  D3DMATRIX translate = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}}};
  D3DMATRIX scale = {{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}};
  device->SetTransform(D3DTS_WORLD, &translate);
  // The order shows in _41, where the row-vector layout keeps the x translation. Scale times
  // translate leaves it at 5, while translate times scale would give 5 * 2 = 10. _11 is 2 either
  // way, so it just shows that the scale was applied.
  ASSERT_EQ(device->MultiplyTransform(D3DTS_WORLD, &scale), D3D_OK);
  D3DMATRIX r{};
  device->GetTransform(D3DTS_WORLD, &r);
  EXPECT_EQ(r._11, 2.0f);
  EXPECT_EQ(r._41, 5.0f);
}

TEST_F(StateTest, LightsAreCheckedStoredAndEnabledByIndex) {
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1, 0.5f, 0.25f, 1};
  point.Range = 100.0f;
  point.Attenuation0 = 1.0f;
  // Light indices are names chosen by the caller, not positions below a small limit, so 1000 works
  // with no lower index in use.
  ASSERT_EQ(device->SetLight(1000, &point), D3D_OK);
  D3DLIGHT9 back{};
  ASSERT_EQ(device->GetLight(1000, &back), D3D_OK);
  EXPECT_EQ(back.Diffuse.g, 0.5f);
  EXPECT_EQ(back.Range, 100.0f);
  // Starts as TRUE so that the check below proves the call wrote FALSE: setting a light does not
  // switch it on.
  BOOL enabled = TRUE;
  ASSERT_EQ(device->GetLightEnable(1000, &enabled), D3D_OK);
  EXPECT_FALSE(enabled);
  // Index 3 has been neither set nor enabled, so both queries fail. This must run before the
  // LightEnable call below, which creates that light.
  EXPECT_EQ(device->GetLight(3, &back), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetLightEnable(3, &enabled), D3DERR_INVALIDCALL);

  // Enabling a light that was never set gives the default light.
  ASSERT_EQ(device->LightEnable(3, TRUE), D3D_OK);
  ASSERT_EQ(device->GetLight(3, &back), D3D_OK);
  EXPECT_EQ(back.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(back.Direction.z, 1.0f);
  EXPECT_EQ(back.Diffuse.r, 1.0f);
  device->GetLightEnable(3, &enabled);
  EXPECT_TRUE(enabled);

  struct Bad {
    const char *what;
    D3DLIGHT9 light;
  };
  // The first three bad lights copy the accepted point light and change one field, so the refusal
  // can be traced to that field. Type 4 is one past D3DLIGHT_DIRECTIONAL.
  D3DLIGHT9 badType = point;
  badType.Type = static_cast<D3DLIGHTTYPE>(4);
  D3DLIGHT9 negativeRange = point;
  negativeRange.Range = -1.0f;
  D3DLIGHT9 negativeAttenuation = point;
  negativeAttenuation.Attenuation2 = -0.5f;
  // Zero initialization leaves Direction at (0, 0, 0), which has no direction to light from and
  // must be refused for a directional light.
  D3DLIGHT9 directionless{};
  directionless.Type = D3DLIGHT_DIRECTIONAL;
  D3DLIGHT9 spotPhiBelowTheta{};
  spotPhiBelowTheta.Type = D3DLIGHT_SPOT;
  spotPhiBelowTheta.Direction = {0, 0, 1};
  spotPhiBelowTheta.Range = 10;
  // The inner cone angle Theta may not exceed the outer angle Phi; here 1.0 is greater than 0.5.
  spotPhiBelowTheta.Theta = 1.0f;
  spotPhiBelowTheta.Phi = 0.5f;
  for (const Bad &b : {Bad{"type", badType}, Bad{"range", negativeRange}, Bad{"attenuation", negativeAttenuation},
                       Bad{"direction", directionless}, Bad{"cone", spotPhiBelowTheta}}) {
    // The bad lights go to index 1000, which already holds the good one, so the readback after the
    // loop can show whether a refused call overwrote it.
    EXPECT_EQ(device->SetLight(1000, &b.light), D3DERR_INVALIDCALL) << b.what;
  }
  // A refused light leaves the stored one alone.
  device->GetLight(1000, &back);
  EXPECT_EQ(back.Range, 100.0f);
  EXPECT_EQ(device->SetLight(0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, MaterialClipPlanesViewportAndScissor) {
  D3DMATERIAL9 material{};
  material.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  material.Power = 12.0f;
  ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
  D3DMATERIAL9 back{};
  device->GetMaterial(&back);
  EXPECT_EQ(back.Diffuse.b, 0.3f);
  EXPECT_EQ(back.Power, 12.0f);
  EXPECT_EQ(device->SetMaterial(nullptr), D3DERR_INVALIDCALL);

  const float plane[4] = {0, 1, 0, -2};
  ASSERT_EQ(device->SetClipPlane(5, plane), D3D_OK);
  float planeBack[4] = {};
  device->GetClipPlane(5, planeBack);
  EXPECT_EQ(planeBack[3], -2.0f);
  EXPECT_EQ(device->SetClipPlane(6, plane), D3DERR_INVALIDCALL);  // the adapter has 6 planes

  // X + Width and Y + Height may reach the target's size but not pass it: 300 + 21 = 321 is over
  // 320, and 200 + 41 = 241 is over 240. MinZ and MaxZ must lie between 0 and 1.
  struct ViewportCase {
    D3DVIEWPORT9 vp;
    HRESULT expected;
  } viewports[] = {
      {{0, 0, 320, 240, 0, 1}, D3D_OK},
      {{10, 20, 100, 50, 0.25f, 0.75f}, D3D_OK},
      {{300, 0, 21, 240, 0, 1}, D3DERR_INVALIDCALL},  // past the right edge of the render target
      {{0, 200, 320, 41, 0, 1}, D3DERR_INVALIDCALL},
      {{0, 0, 320, 240, -0.1f, 1}, D3DERR_INVALIDCALL},
      {{0, 0, 320, 240, 0, 1.5f}, D3DERR_INVALIDCALL},
  };
  for (const ViewportCase &c : viewports) EXPECT_EQ(device->SetViewport(&c.vp), c.expected) << c.vp.X;
  D3DVIEWPORT9 vp{};
  device->GetViewport(&vp);
  // The second row was the last one accepted, so its values must survive the four refusals after
  // it. Reordering the table changes what is expected here.
  EXPECT_EQ(vp.X, 10u);
  EXPECT_EQ(vp.MinZ, 0.25f);

  const RECT scissor = {5, 6, 50, 60};
  ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
  RECT scissorBack{};
  device->GetScissorRect(&scissorBack);
  EXPECT_EQ(scissorBack.bottom, 60);
  // Left is 50 and right is 5, so the rectangle is inverted horizontally and must be refused.
  const RECT inverted = {50, 6, 5, 60};
  EXPECT_EQ(device->SetScissorRect(&inverted), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, SettingTheFirstRenderTargetResetsViewportAndScissor) {
  IDirect3DSurface9 *target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(64, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
            D3D_OK);
  // A viewport unlike both targets is set first, so the reset is visible: X goes from 1 to 0 and
  // Width from 10 to 64.
  const D3DVIEWPORT9 small = {1, 1, 10, 10, 0, 1};
  device->SetViewport(&small);
  IDirect3DSurface9 *backBuffer = nullptr;
  // Keeps a reference to the original target so that it can be bound again at the end.
  device->GetRenderTarget(0, &backBuffer);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  D3DVIEWPORT9 vp{};
  device->GetViewport(&vp);
  EXPECT_EQ(vp.X, 0u);
  EXPECT_EQ(vp.Width, 64u);
  EXPECT_EQ(vp.Height, 32u);
  RECT scissor{};
  device->GetScissorRect(&scissor);
  EXPECT_EQ(scissor.right, 64);
  EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderTarget(4, target), D3DERR_INVALIDCALL);
  // The pointer starts as a non-null dummy that is never dereferenced. An empty slot must return
  // D3DERR_NOTFOUND and also clear the output to null.
  IDirect3DSurface9 *none = reinterpret_cast<IDirect3DSurface9 *>(1);
  EXPECT_EQ(device->GetRenderTarget(1, &none), D3DERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
  // Binding the back buffer again takes target off the device before the test gives up its own
  // reference.
  ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
  backBuffer->Release();
  target->Release();
}

TEST_F(StateTest, ShaderConstantsOfEachKindAndTheirBounds) {
  const float f[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int i[4] = {-1, 2, -3, 4};
  const BOOL b[3] = {TRUE, FALSE, TRUE};
  // Start and count are in registers. A float or integer register holds four components and a
  // boolean register one value, so two float registers use all eight entries of f. These writes
  // end exactly at the limits: 254 + 2 = 256 for vertex floats and 222 + 2 = 224 for pixel floats.
  ASSERT_EQ(device->SetVertexShaderConstantF(254, f, 2), D3D_OK);
  ASSERT_EQ(device->SetPixelShaderConstantF(222, f, 2), D3D_OK);
  ASSERT_EQ(device->SetVertexShaderConstantI(15, i, 1), D3D_OK);
  ASSERT_EQ(device->SetPixelShaderConstantI(0, i, 1), D3D_OK);
  ASSERT_EQ(device->SetVertexShaderConstantB(13, b, 3), D3D_OK);
  ASSERT_EQ(device->SetPixelShaderConstantB(0, b, 3), D3D_OK);
  float fb[8] = {};
  device->GetVertexShaderConstantF(254, fb, 2);
  EXPECT_EQ(fb[7], 8.0f);
  // Register 223 received the second vector of the write at 222, so its first component is 5.
  device->GetPixelShaderConstantF(223, fb, 1);
  EXPECT_EQ(fb[0], 5.0f);
  int ib[4] = {};
  device->GetVertexShaderConstantI(15, ib, 1);
  EXPECT_EQ(ib[2], -3);
  BOOL bb[3] = {};
  device->GetVertexShaderConstantB(13, bb, 3);
  EXPECT_EQ(bb[2], TRUE);
  // Past the end of each table, including counts that would wrap around.
  EXPECT_EQ(device->SetVertexShaderConstantF(255, f, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShaderConstantF(224, f, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetVertexShaderConstantI(16, i, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShaderConstantB(14, b, 3), D3DERR_INVALIDCALL);
  // In 32 bits 1 + 0xFFFFFFFF wraps to 0, so a check on start + count alone would let this
  // through. In the next call 0x40000000 * 4 components also wraps to 0, so the start must be
  // checked before it is scaled.
  EXPECT_EQ(device->SetVertexShaderConstantF(1, f, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetVertexShaderConstantF(0x40000000u, f, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetVertexShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
  // The refused calls changed nothing.
  device->GetVertexShaderConstantF(255, fb, 1);
  // Register 255 still holds the second vector of the write at 254. If the refused write at 255
  // had stored its first vector, this would be 1.
  EXPECT_EQ(fb[0], 5.0f);
}

TEST_F(StateTest, StreamsIndicesAndTheVertexLayout) {
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(1024, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(600, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  ASSERT_EQ(device->SetStreamSource(3, vb, 16, 32), D3D_OK);
  IDirect3DVertexBuffer9 *got = nullptr;
  UINT offset = 0, stride = 0;
  ASSERT_EQ(device->GetStreamSource(3, &got, &offset, &stride), D3D_OK);
  EXPECT_EQ(got, vb);
  EXPECT_EQ(offset, 16u);
  EXPECT_EQ(stride, 32u);
  // The Get calls for buffers and declarations hand out an added reference, which has to be
  // released apart from the one returned at creation.
  got->Release();
  EXPECT_EQ(device->SetStreamSource(16, vb, 0, 32), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetStreamSource(0, vb, 0, 256), D3DERR_INVALIDCALL);  // above MaxStreamStride
  EXPECT_EQ(device->SetStreamSource(0, vb, 2, 32), D3DERR_INVALIDCALL);   // offsets are 4-byte aligned

  // Instancing needs an indexed stream 0 with the instance count, here 10, and per-instance data
  // on another stream. Marking stream 0 itself as instance data is refused below, as is a
  // frequency of 0.
  ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
  ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 10), D3D_OK);
  UINT freq = 0;
  device->GetStreamSourceFreq(0, &freq);
  EXPECT_EQ(freq, D3DSTREAMSOURCE_INDEXEDDATA | 10);
  EXPECT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetStreamSourceFreq(2, 0), D3DERR_INVALIDCALL);

  ASSERT_EQ(device->SetIndices(ib), D3D_OK);
  IDirect3DIndexBuffer9 *gotIb = nullptr;
  device->GetIndices(&gotIb);
  EXPECT_EQ(gotIb, ib);
  gotIb->Release();

  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9 *decl = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  DWORD fvf = 0;
  device->GetFVF(&fvf);
  EXPECT_EQ(fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  // A declaration and a flexible format replace each other.
  device->SetVertexDeclaration(decl);
  device->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);
  IDirect3DVertexDeclaration9 *gotDecl = nullptr;
  device->GetVertexDeclaration(&gotDecl);
  EXPECT_EQ(gotDecl, decl);
  gotDecl->Release();
  device->SetFVF(D3DFVF_XYZRHW);
  device->GetVertexDeclaration(&gotDecl);
  // gotDecl still held the old declaration's address before this Get, so null shows that the call
  // cleared it. There is no reference to release this time.
  EXPECT_EQ(gotDecl, nullptr);

  // The device lets go of both buffers before the test releases its own references.
  device->SetStreamSource(3, nullptr, 0, 0);
  device->SetIndices(nullptr);
  decl->Release();
  vb->Release();
  ib->Release();
}

TEST_F(StateTest, GammaRampBelongsToFullScreenDevices) {
  D3DGAMMARAMP ramp{};
  device->GetGammaRamp(0, &ramp);
  // Entry i of the identity ramp is i * 257, which spreads 0 to 255 over the full 16 bits: 255 *
  // 257 = 65535.
  EXPECT_EQ(ramp.red[255], 0xFFFF);  // identity
  EXPECT_EQ(ramp.green[1], 257);
  D3DGAMMARAMP dark{};
  // SetGammaRamp returns nothing, so ignoring the call on a windowed device shows just in the ramp
  // read back.
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &dark);
  device->GetGammaRamp(0, &ramp);
  EXPECT_EQ(ramp.red[255], 0xFFFF) << "a windowed device keeps the desktop's ramp";

  // From here on device is the new full-screen one, and the state set on the windowed device no
  // longer matters.
  MakeDevice({StandardAdapter()}, FullScreenParams(800, 600));
  for (int i = 0; i < 256; ++i) dark.red[i] = dark.green[i] = dark.blue[i] = static_cast<WORD>(i * 100);
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &dark);
  device->GetGammaRamp(0, &ramp);
  EXPECT_EQ(ramp.blue[255], 25500);
  // SetGammaRamp was called twice in this test, but the call made while windowed is not in the
  // count.
  EXPECT_EQ(Stats().sends(StateKind::GammaRamp), 1u);
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
