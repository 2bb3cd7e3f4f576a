// Passes on the device: states, shaders, constants and samplers applied, and restored at End.
#include "EffectTestSupport.h"
#include "HlslCompiler.h"

namespace fernmoor::effect::testing {
namespace {

// The registers a parameter fills in a pass's shader, from the program's constant map.
hlsl::ConstantBinding Binding(ID3DXEffect *effect, D3DXHANDLE pass, bool pixel, const char *name) {
  // Reads the shader tokens from the pass description and decodes the program carried in them, so
  // tests learn the registers the compiler chose instead of assuming them.
  D3DXPASS_DESC desc{};
  EXPECT_EQ(effect->GetPassDesc(pass, &desc), D3D_OK);
  const DWORD *tokens = pixel ? desc.pPixelShaderFunction : desc.pVertexShaderFunction;
  hlsl::CompiledProgram program;
  // The null check comes first, so a pass without that shader fails the expectation before its
  // size is asked for. The size is in bytes, hence the division: 64 bytes are 16 tokens.
  EXPECT_TRUE(tokens && hlsl::DecodeProgram(tokens, D3DXGetShaderSize(tokens) / 4, &program));
  for (const auto &c : program.constants)
    if (c.name == name) return c;
  // The failure is recorded but does not stop the caller, which goes on with an empty binding.
  ADD_FAILURE() << name << " is not in the program";
  return {};
}

DWORD RenderState(IDirect3DDevice9 *device, D3DRENDERSTATETYPE state) {
  // Starts from a value that none of the tests expect, so a call that writes nothing cannot pass
  // as a state of 0.
  DWORD value = 0xDEAD;
  EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
  return value;
}

// Sets known states, runs the single pass of "Full" and checks the device twice: inside the pass
// and after End.
TEST_F(EffectTest, PassStatesAreAppliedAndRestored) {
  ID3DXEffect *effect = Make(kWaterLike);
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9 *texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(effect->SetTexture(effect->GetParameterBySemantic(nullptr, "TextureDiffuse"), texture), D3D_OK);
  // Each value set here differs from what the pass sets, otherwise a missing restore would go
  // unnoticed.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);

  UINT passes = 0;
  ASSERT_EQ(effect->SetTechnique("Full"), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 1u);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(RenderState(device, D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(RenderState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(RenderState(device, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RenderState(device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  IDirect3DVertexShader9 *vs = nullptr;
  IDirect3DPixelShader9 *ps = nullptr;
  ASSERT_EQ(device->GetVertexShader(&vs), D3D_OK);
  ASSERT_EQ(device->GetPixelShader(&ps), D3D_OK);
  EXPECT_NE(vs, nullptr);
  EXPECT_NE(ps, nullptr);
  // The getters add a reference, which has to be given back or the shader would outlive the
  // effect.
  if (vs) vs->Release();
  if (ps) ps->Release();
  // The sampler's states and texture land on the stage the compiled program reads it from.
  DWORD filter = 0, address = 0;
  // The sampler is found at stage 0, though the effect text assigns it no register.
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  IDirect3DBaseTexture9 *bound = nullptr;
  ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
  // The texture was set on the parameter, not on the device, so finding it here shows that the
  // sampler's Texture reference was followed.
  EXPECT_EQ(bound, texture);
  if (bound) bound->Release();
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);

  // End put back what was there before Begin.
  EXPECT_EQ(RenderState(device, D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(RenderState(device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(RenderState(device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
  ASSERT_EQ(device->GetVertexShader(&vs), D3D_OK);
  // No vertex shader was set before Begin, so null is the state to return to.
  EXPECT_EQ(vs, nullptr);
  ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  // The parameter holds a reference to the texture. Clearing it lets the release below reach 0,
  // which also shows that the device no longer holds one.
  ASSERT_EQ(effect->SetTexture("DiffuseMap", nullptr), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

// No technique is chosen, so Begin uses the first one, "Full". Its pass sets one state of each
// group that the table tells apart.
TEST_F(EffectTest, SaveFlagsChooseWhatEndRestores) {
  ID3DXEffect *effect = Make(kWaterLike);
  ASSERT_NE(effect, nullptr);
  // D3DXFX_DONOTSAVESTATE switches off all three groups, while the other two flags leave out just
  // their own.
  const struct {
    DWORD flags;
    bool renderRestored, shaderRestored, samplerRestored;
  } table[] = {
      {0, true, true, true},
      {D3DXFX_DONOTSAVESTATE, false, false, false},
      {D3DXFX_DONOTSAVESHADERSTATE, true, false, true},
      {D3DXFX_DONOTSAVESAMPLERSTATE, true, true, false},
  };
  for (const auto &row : table) {
    SCOPED_TRACE(row.flags);
    // Set again for each row, because a row that saves nothing leaves the pass's values behind.
    // Both values differ from the pass's own CullMode NONE and MagFilter POINT.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(nullptr);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, row.flags), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    ASSERT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->End(), D3D_OK);
    // Compares two booleans, so the row fails both when a state is wrongly kept and when it is
    // wrongly restored.
    EXPECT_EQ(RenderState(device, D3DRS_CULLMODE) == D3DCULL_CW, row.renderRestored);
    DWORD mag = 0;
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag);
    EXPECT_EQ(mag == D3DTEXF_LINEAR, row.samplerRestored);
    IDirect3DVertexShader9 *vs = nullptr;
    device->GetVertexShader(&vs);
    EXPECT_EQ(vs == nullptr, row.shaderRestored);
    if (vs) vs->Release();
    // A row without shader saving leaves the effect's vertex shader bound. It is taken off so that
    // it reaches neither the next row nor the teardown.
    device->SetVertexShader(nullptr);
  }
}

// Covers a value set by the test, a default taken from the effect text, a change made inside an
// open pass and the restore at End.
TEST_F(EffectTest, ConstantsFillTheRegistersTheProgramReads) {
  // The list ends with a pair of null pointers. Without USE_TINT the pixel shader does not read
  // Tint, and the register lookup below would find no entry.
  const D3DXMACRO tint[] = {{"USE_TINT", ""}, {nullptr, nullptr}};
  ID3DXEffect *effect = Make(kWaterLike, tint);
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX m;
  // Fills the matrix with 1 to 16 row by row, so m[1][2] is 7 and a transposed upload shows at
  // once.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(1 + 4 * r + c);
  ASSERT_EQ(effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "MatrixWorldViewProjection"), &m), D3D_OK);
  ASSERT_EQ(effect->SetFloat("Scale", 0.5f), D3D_OK);
  D3DXHANDLE pass = effect->GetPass("Full", 0);
  const hlsl::ConstantBinding matrix = Binding(effect, pass, false, "WorldViewProj");
  const hlsl::ConstantBinding scale = Binding(effect, pass, false, "Scale");
  const hlsl::ConstantBinding tintReg = Binding(effect, pass, true, "Tint");
  ASSERT_EQ(matrix.registerCount, 4u);

  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  float regs[4][4] = {};
  ASSERT_EQ(device->GetVertexShaderConstantF(matrix.firstRegister, &regs[0][0], 4), D3D_OK);
  // Column-major packing: register i holds column i.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(regs[i][k], m.m[k][i]) << "register " << i << " component " << k;
  float reg[4] = {};
  ASSERT_EQ(device->GetVertexShaderConstantF(scale.firstRegister, reg, 1), D3D_OK);
  // The register already selects the 16-byte row, and the remainder selects the float within it: a
  // byte offset of 68 leaves 4, which is component 1.
  EXPECT_EQ(reg[(scale.byteOffset % 16) / 4], 0.5f);
  ASSERT_EQ(device->GetPixelShaderConstantF(tintReg.firstRegister, reg, 1), D3D_OK);
  // The test does not set Tint, so these are the values of its initialiser in the effect text.
  EXPECT_EQ(reg[0], 1.0f);
  EXPECT_EQ(reg[2], 0.25f);

  // A change reaches the device at CommitChanges, not before.
  ASSERT_EQ(effect->SetFloat("Scale", 8.0f), D3D_OK);
  ASSERT_EQ(device->GetVertexShaderConstantF(scale.firstRegister, reg, 1), D3D_OK);
  // SetFloat has changed the parameter, yet the register still holds the value uploaded by
  // BeginPass.
  EXPECT_EQ(reg[(scale.byteOffset % 16) / 4], 0.5f);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  ASSERT_EQ(device->GetVertexShaderConstantF(scale.firstRegister, reg, 1), D3D_OK);
  EXPECT_EQ(reg[(scale.byteOffset % 16) / 4], 8.0f);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  // The registers the pass wrote are back to what they held.
  ASSERT_EQ(device->GetVertexShaderConstantF(matrix.firstRegister, &regs[0][0], 4), D3D_OK);
  // The test set no constants before Begin, so the register returns to 0 instead of keeping the 1
  // from the matrix.
  EXPECT_EQ(regs[0][0], 0.0f);
}

// Each matrix shape lands in the registers the program reads it from: column-major a register per
// column (float4x3 three, float3x4 four), row_major a register per row; array elements one after another.
TEST_F(EffectTest, MatrixShapesAndArraysFillRegistersInDirect3DPacking) {
  // The shader reads the last element of each array, Lights[2] and Bones[1], so the full length of
  // both has to be given registers.
  const std::string text =
      "float4x3 Bones[2];\n"
      "row_major float4x4 Rows;\n"
      "float3x4 Wide;\n"
      "float4 Lights[3];\n"
      "float4 PS() : COLOR {\n"
      "  return Lights[2] + mul(float4(1, 1, 1, 1), Bones[1]).xyzz + mul(float4(1, 1, 1, 1), Rows) +\n"
      "         mul(float3(1, 1, 1), Wide);\n"
      "}\n"
      "technique T { pass P { PixelShader = compile ps_3_0 PS(); } }\n";
  ID3DXEffect *effect = Make(text);
  ASSERT_NE(effect, nullptr);
  // The bases lie 100 apart and the offsets stop at 15, so a wrong value tells which matrix and
  // cell it came from: 209 is row 2, column 1 of the second bone.
  auto numbered = [](float base) {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = base + static_cast<float>(4 * r + c);
    return m;
  };
  // The API takes full 4x4 matrices even for float4x3 and float3x4; the surplus row or column is
  // not compared below.
  const D3DXMATRIX bones[2] = {numbered(100), numbered(200)};
  const D3DXMATRIX rows = numbered(300), wide = numbered(400);
  const D3DXVECTOR4 lights[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  ASSERT_EQ(effect->SetMatrixArray("Bones", bones, 2), D3D_OK);
  ASSERT_EQ(effect->SetMatrix("Rows", &rows), D3D_OK);
  ASSERT_EQ(effect->SetMatrix("Wide", &wide), D3D_OK);
  ASSERT_EQ(effect->SetVectorArray("Lights", lights, 3), D3D_OK);

  D3DXHANDLE pass = effect->GetPass("T", 0);
  const hlsl::ConstantBinding b = Binding(effect, pass, true, "Bones"), r = Binding(effect, pass, true, "Rows"),
                              w = Binding(effect, pass, true, "Wide"), l = Binding(effect, pass, true, "Lights");
  // Two elements of three columns each make 6 registers.
  EXPECT_EQ(b.registerCount, 6u);
  EXPECT_EQ(r.registerCount, 4u);
  EXPECT_EQ(w.registerCount, 4u);
  EXPECT_EQ(l.registerCount, 3u);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  float reg[4] = {};
  // Loads one register into reg, overwriting the previous one, so the comparison has to follow
  // before the next read.
  auto read = [&](unsigned n) {
    EXPECT_EQ(device->GetPixelShaderConstantF(n, reg, 1), D3D_OK);
  };
  for (unsigned e = 0; e < 2; ++e)
    for (unsigned j = 0; j < 3; ++j) {
      // Element 1 starts three registers after element 0. For e = 1 and j = 2 this is offset 5,
      // the last of the six, and it should hold 202, 206, 210, 214.
      read(b.firstRegister + 3 * e + j);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(reg[k], bones[e].m[k][j]) << "bone " << e << " column " << j;
    }
  for (unsigned i = 0; i < 4; ++i) {
    read(r.firstRegister + i);
    // The indices are the other way round from the bones because of row_major: register 1 holds
    // 304 to 307.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(reg[k], rows.m[i][k]) << "row " << i;
  }
  for (unsigned j = 0; j < 4; ++j) {
    read(w.firstRegister + j);
    // Wide has three rows, so a column fills three components and the fourth is left unchecked.
    // Column 1 is 401, 405, 409.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(reg[k], wide.m[k][j]) << "wide column " << j;
  }
  for (unsigned i = 0; i < 3; ++i) {
    read(l.firstRegister + i);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(reg[k], lights[i][k]) << "light " << i;
  }
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
}

TEST_F(EffectTest, LiteralStatesOfEveryGroup) {
  // One pass with at least one assignment for render, texture stage, sampler, transform, light,
  // material, clip plane and shader constant state. The bracketed index picks the stage, light,
  // plane or register, and a name in angle brackets takes the parameter's current value.
  const std::string text = R"(
float4x4 View;
float4 Plane = {0, 1, 0, -2};
technique T {
  pass P {
    ZEnable = FALSE;
    ColorWriteEnable = RED | GREEN;
    FogColor = 0x00FF8040;
    FogStart = 2.5;
    ColorOp[1] = MODULATE;
    AddressV[2] = MIRROR;
    ViewTransform = <View>;
    LightEnable[1] = TRUE;
    LightType[1] = DIRECTIONAL;
    LightDiffuse[1] = {1, 0.5, 0, 1};
    MaterialPower = 12;
    ClipPlane[0] = <Plane>;
    VertexShaderConstantF[5] = {1, 2, 3, 4};
  }
}
)";
  ID3DXEffect *effect = Make(text);
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX view;
  // A translation sits in the fourth row, so the y offset read back later as m[3][1] is 2.
  D3DXMatrixTranslation(&view, 1, 2, 3);
  ASSERT_EQ(effect->SetMatrix("View", &view), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(RenderState(device, D3DRS_ZENABLE), 0u);
  // RED is 1 and GREEN is 2, so the two combined give 3.
  EXPECT_EQ(RenderState(device, D3DRS_COLORWRITEENABLE), 3u);
  EXPECT_EQ(RenderState(device, D3DRS_FOGCOLOR), 0x00FF8040u);
  // Render states are DWORDs, so a float state is stored as its bit pattern and not converted to
  // an integer.
  EXPECT_EQ(RenderState(device, D3DRS_FOGSTART), d3d9::testing::Bits(2.5f));
  DWORD value = 0;
  device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device->GetSamplerState(2, D3DSAMP_ADDRESSV, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_MIRROR));
  D3DMATRIX m{};
  device->GetTransform(D3DTS_VIEW, &m);
  EXPECT_EQ(m.m[3][1], 2.0f);
  BOOL enabled = FALSE;
  device->GetLightEnable(1, &enabled);
  EXPECT_TRUE(enabled);
  D3DLIGHT9 light{};
  device->GetLight(1, &light);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Diffuse.g, 0.5f);
  D3DMATERIAL9 material{};
  device->GetMaterial(&material);
  EXPECT_EQ(material.Power, 12.0f);
  float plane[4] = {};
  device->GetClipPlane(0, plane);
  EXPECT_EQ(plane[3], -2.0f);
  float reg[4] = {};
  device->GetVertexShaderConstantF(5, reg, 1);
  EXPECT_EQ(reg[3], 4.0f);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  // ZENABLE goes back to the device's default, which is on when there is a depth buffer.
  EXPECT_EQ(RenderState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  device->GetTransform(D3DTS_VIEW, &m);
  // The view transform is the identity again, where this cell is 0.
  EXPECT_EQ(m.m[3][1], 0.0f);
  device->GetLightEnable(1, &enabled);
  EXPECT_FALSE(enabled);
}

// Walks through the call order: Begin, BeginPass, EndPass, End, with no nesting of either pair and
// no change of technique between Begin and End. The refused calls must leave the state alone,
// because the valid calls after them still have to succeed.
TEST_F(EffectTest, CallsOutOfOrderAreRefused) {
  ID3DXEffect *effect = Make(kWaterLike);
  ASSERT_NE(effect, nullptr);
  UINT passes = 0;
  EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->CommitChanges(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTechnique("Nothing"), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTechnique("Simple"), D3DERR_INVALIDCALL);
  // Passes are numbered from 0, so the pass count itself is the first index out of range.
  EXPECT_EQ(effect->BeginPass(passes), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->End(), D3D_OK);
  // Called after End, with no pass open.
  EXPECT_EQ(effect->OnLostDevice(), D3D_OK);
  EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
  IDirect3DDevice9 *owner = nullptr;
  ASSERT_EQ(effect->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  // GetDevice added a reference to the device, and it is given back here.
  owner->Release();
}

// Older effects name their shaders as parameters and bind samplers and textures by stage.
TEST_F(EffectTest, ShaderParametersAndStageBindings) {
  // Covers a compiled shader and an assembled one, each reached through a parameter, along with
  // both ways of binding a texture: through a sampler and directly.
  const std::string text = R"(
float4x4 Wvp;
texture Tex;
sampler Samp = sampler_state { Texture = <Tex>; MipFilter = LINEAR; };
float4 VS(float4 p : POSITION) : POSITION { return mul(p, Wvp); }
VertexShader SharedVS = compile vs_2_0 VS();
PixelShader AsmPS = asm {
  ps_2_0
  dcl t0.xy
  dcl_2d s0
  texld r0, t0, s0
  mov oC0, r0
};
technique T {
  pass P {
    VertexShader = <SharedVS>;
    PixelShader = (AsmPS);
    Sampler[0] = <Samp>;
    Texture[1] = <Tex>;
  }
}
)";
  ID3DXEffect *effect = Make(text);
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9 *texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Tex", texture), D3D_OK);
  // The pass does not name Wvp itself; it is used by the code of SharedVS, so the query has to
  // look inside the shader. Tex is named by the pass and by the sampler.
  EXPECT_TRUE(effect->IsParameterUsed("Tex", "T"));
  EXPECT_TRUE(effect->IsParameterUsed("Wvp", "T"));
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  DWORD mip = 0;
  device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip);
  EXPECT_EQ(mip, static_cast<DWORD>(D3DTEXF_LINEAR));
  // Stage 0 gets the texture through Samp and stage 1 through the direct Texture assignment.
  for (DWORD stage : {0u, 1u}) {
    IDirect3DBaseTexture9 *bound = nullptr;
    ASSERT_EQ(device->GetTexture(stage, &bound), D3D_OK);
    EXPECT_EQ(bound, texture) << "stage " << stage;
    if (bound) bound->Release();
  }
  IDirect3DPixelShader9 *ps = nullptr;
  ASSERT_EQ(device->GetPixelShader(&ps), D3D_OK);
  ASSERT_NE(ps, nullptr);
  ps->Release();
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip);
  // NONE is the device's default mip filter, which the test did not change before Begin.
  EXPECT_EQ(mip, static_cast<DWORD>(D3DTEXF_NONE));
  for (DWORD stage : {0u, 1u}) {
    IDirect3DBaseTexture9 *bound = nullptr;
    ASSERT_EQ(device->GetTexture(stage, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr) << "stage " << stage;
  }
  // Drops the parameter's reference, so that the release below can be the last one.
  ASSERT_EQ(effect->SetTexture("Tex", nullptr), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

// A shader parameter that was given no program is valid: the technique passes validation and the
// pass binds null.
TEST_F(EffectTest, ShaderParameterWithoutProgramSetsNoShader) {
  ID3DXEffect *effect = Make("VertexShader Unset;\ntechnique T { pass P { VertexShader = <Unset>; } }\n");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->ValidateTechnique("T"), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // Starts as a non-null marker, so the null expected below must have been written by the getter.
  // The marker points at nothing and must not be dereferenced.
  IDirect3DVertexShader9 *vs = reinterpret_cast<IDirect3DVertexShader9 *>(1);
  ASSERT_EQ(device->GetVertexShader(&vs), D3D_OK);
  EXPECT_EQ(vs, nullptr);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
}

}  // namespace
}  // namespace fernmoor::effect::testing
