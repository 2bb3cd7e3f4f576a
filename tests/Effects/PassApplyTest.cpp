/*
 * Builds Pass and Technique objects by hand, applies them and checks what reaches the device.
 * Values are read back from the device itself, while the counters from Stats show how many calls
 * of a kind were sent. Together they cover the stage that gets disabled, the filtering of repeated
 * states, the choice among shader entries and the upload of constants. The last test looks at the
 * vertex input flags and needs no device.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "Engine/Graphics/Technique.h"

using fernmoor::d3d9::StateKind;

namespace {
class PassApply : public effects_test::DeviceTest {
protected:
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device->GetTextureStageState(stage, type, &value);
    return value;
  }
  // Gives a shader whose reference belongs to the caller, or null when assembling or creating it
  // fails. EXPECT is used since the fatal ASSERT forms only work in functions returning void.
  IDirect3DPixelShader9 *PixelShader(const char *code) {
    ID3DXBuffer *buffer = nullptr;
    EXPECT_EQ(D3DXAssembleShader(code, UINT(strlen(code)), nullptr, nullptr, 0, &buffer, nullptr), D3D_OK);
    IDirect3DPixelShader9 *shader = nullptr;
    if (buffer) device->CreatePixelShader(static_cast<const DWORD *>(buffer->GetBufferPointer()), &shader);
    if (buffer) buffer->Release();
    return shader;
  }
  // GetPixelShader adds a reference, which is given back at once. The result is meant for
  // comparing addresses and does not keep the shader alive.
  IDirect3DPixelShader9 *Bound() {
    IDirect3DPixelShader9 *shader = nullptr;
    device->GetPixelShader(&shader);
    if (shader) shader->Release();
    return shader;
  }
};
}  // namespace

TEST_F(PassApply, StageEndDisablesTheStageAfterTheLastUsed) {
  struct Case {
    std::vector<int> textureStages;
    // One past the highest stage used: 0 and 1 give 2, and 3 gives 4 although stages 0 to 2 are
    // unused. No texture gives 0, and 7 gives none because the loops cover eight stages.
    int disabled;  // -1: none
  } cases[] = {{{0, 1}, 2}, {{7}, -1}, {{}, 0}, {{3}, 4}};
  for (const Case &c : cases) {
    CRenderDevice *rd = CRenderDevice::Instance();
    // Puts a known operation in all eight stages, so that a stage the pass should leave alone can
    // be told from one it disabled.
    for (DWORD s = 0; s < 8; ++s) rd->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Pass pass;
    // A null variable is enough here; the entry still marks its stage as used.
    for (int stage : c.textureStages) pass.AddTexture(stage, nullptr);
    pass.Apply();
    for (DWORD s = 0; s < 8; ++s) {
      DWORD expected = int(s) == c.disabled ? DWORD(D3DTOP_DISABLE) : DWORD(D3DTOP_MODULATE);
      EXPECT_EQ(StageState(s, D3DTSS_COLOROP), expected) << "stage " << s << " case first " << c.disabled;
    }
    if (c.disabled >= 0) {
      EXPECT_EQ(StageState(DWORD(c.disabled), D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));
    }
  }
}

TEST_F(PassApply, RepeatedApplySendsNoStateTwice) {
  Technique t;
  t.RegisterVariable("Factor", 0);
  t.GetVariable("Factor")->SetDword(0xFF808080);
  Pass pass;
  // The literal 0 gives way to the variable, as the read-back of 0xFF808080 below shows.
  pass.AddRenderState(D3DRS_TEXTUREFACTOR, 0, t.GetVariable("Factor"));
  pass.AddRenderState(D3DRS_ALPHAREF, 100, nullptr);
  pass.AddTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD, nullptr);
  pass.AddSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, nullptr);
  // Stores a copy, so ApplyPass works on the technique's pass and not on the local one.
  t.passes.push_back(pass);
  t.ApplyPass(0);
  DWORD factor = 0;
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
  EXPECT_EQ(factor, 0xFF808080u);
  // Taken after the first apply, so the comparison covers the second one alone, where the values
  // are already set.
  auto before = Stats();
  t.ApplyPass(0);
  auto after = Stats();
  for (StateKind kind : {StateKind::Render, StateKind::TextureStage, StateKind::Sampler})
    EXPECT_EQ(after.sends(kind), before.sends(kind)) << int(kind);
}

TEST_F(PassApply, ShaderMatchChoosesTheFirstEligibleEntry) {
  IDirect3DPixelShader9 *zero = PixelShader("ps_2_0\nmov oC0, c0\n");
  IDirect3DPixelShader9 *one = PixelShader("ps_2_0\nmov oC0, c1\n");
  ASSERT_TRUE(zero && one);
  auto match = std::make_shared<EffectVariable>("Mode", "");
  Pass pass;
  pass.AddPixelShader(zero, match, 0);
  pass.AddPixelShader(one, match, 1);
  auto constant = std::make_shared<EffectVariable>("C", "");
  constant->SetFloat4(D3DXVECTOR4(1, 2, 3, 4));
  // The constant keeps its value through all cases, yet a send is expected again when the mode
  // goes from 1 to 0. Constants are thus not held back like the repeated states above.
  pass.AddPixelShaderConstant(5, SCT_FLOAT4, constant);
  zero->Release();
  one->Release();  // the entries hold their own references

  struct Case {
    // Mode 2 matches neither entry, so no pixel shader is bound and the constant is not sent.
    DWORD mode;
    IDirect3DPixelShader9 *expected;
  } cases[] = {{1, one}, {0, zero}, {2, nullptr}};
  for (const Case &c : cases) {
    match->dword = c.mode;
    auto before = Stats();
    pass.Apply();
    EXPECT_EQ(Bound(), c.expected) << c.mode;
    EXPECT_EQ(Stats().sends(StateKind::PixelShaderConstant) > before.sends(StateKind::PixelShaderConstant),
              c.expected != nullptr)
        << c.mode;
  }
}

TEST_F(PassApply, ConstantsUploadByTypeAndCount) {
  auto array = std::make_shared<EffectVariable>("A", "");
  array->arrayCapacity = 8;
  array->SetFloat4Array(nullptr, 0);
  Pass pass;
  pass.AddPixelShaderConstant(2, SCT_FLOAT4_ARRAY, array);
  IDirect3DPixelShader9 *ps = PixelShader("ps_2_0\nmov oC0, c0\n");
  // An entry without a match variable is eligible at once. The pass needs a chosen shader here,
  // since constants are not sent without one.
  pass.AddPixelShader(ps, nullptr, 0);
  ps->Release();
  auto before = Stats().sends(StateKind::PixelShaderConstant);
  pass.Apply();
  EXPECT_EQ(Stats().sends(StateKind::PixelShaderConstant), before);  // nothing for 0 elements
  std::vector<D3DXVECTOR4> data(8);
  for (int i = 0; i < 8; ++i) data[std::size_t(i)] = D3DXVECTOR4(float(i), 0, 0, 1);
  array->SetFloat4Array(data.data(), 8);
  pass.Apply();
  // Ten registers of four floats. Eight elements from register 2 fill c2 to c9, so element 7, with
  // x 7 and w 1, is found at 4 * 9.
  float read[4 * 10] = {};
  device->GetPixelShaderConstantF(0, read, 10);
  EXPECT_EQ(read[4 * 2], 0.0f);
  EXPECT_EQ(read[4 * 9], 7.0f);
  EXPECT_EQ(read[4 * 9 + 3], 1.0f);
}

TEST_F(PassApply, WithoutVertexShaderEntryTheVertexStateStays) {
  CRenderDevice *rd = CRenderDevice::Instance();
  // Differs from the Direct3D default for stage 1, which is 1, so a reset by the pass would be
  // noticed.
  rd->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  Pass pass;
  pass.AddRenderState(D3DRS_ZENABLE, 0, nullptr);
  pass.Apply();
  EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 0u);
  // A render state bound to a Float4 variable sends that variable's dword, 0.
  auto v = std::make_shared<EffectVariable>("F", "");
  v->SetFloat4(D3DXVECTOR4(1, 1, 1, 1));
  // The variable already holds a Float4, and the 0 expected below shows that this 9 does not
  // become its dword.
  v->SetDword(9);
  Pass other;
  other.AddRenderState(D3DRS_ALPHAREF, 0, v);
  // Starts from 50 so that the 0 has to be sent by the pass. ref starts at 1 for the same reason:
  // a failed read can't look like a 0.
  rd->SetRenderState(D3DRS_ALPHAREF, 50);
  other.Apply();
  DWORD ref = 1;
  device->GetRenderState(D3DRS_ALPHAREF, &ref);
  EXPECT_EQ(ref, 0u);
}

TEST(PassInputs, SemanticsSetFlagsByExactWord) {
  Pass pass;
  pass.SetVertexInputs({"Position", "Texcoord", "Tangent"});
  // "Texcoord" sets no flag because the known word is "TexCoord".
  EXPECT_EQ(pass.VertexInputs(), unsigned(VI_POSITION | VI_TANGENT));
  pass.SetVertexInputs({"Normal", "TexCoord", "Binormal"});
  // Flags add up over calls: Position and Tangent remain from the first one until Clear drops
  // them.
  EXPECT_EQ(pass.VertexInputs(), unsigned(VI_POSITION | VI_TANGENT | VI_NORMAL | VI_TEXCOORD | VI_BINORMAL));
  pass.Clear();
  EXPECT_EQ(pass.VertexInputs(), 0u);
}
