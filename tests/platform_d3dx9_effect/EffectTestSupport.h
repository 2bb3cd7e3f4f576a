// Effects compiled on a headless device, and the texts the tests share.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DeviceFixture.h"
#include "d3dx9effect.h"

namespace fernmoor::effect::testing {

// Two techniques over the same functions; USE_TINT switches the tint code and declares Extra.
inline const char *const kWaterLike = R"(// small water-like effect
float4x4 WorldViewProj : MatrixWorldViewProjection;
float4 Tint : MaterialTint <string UIName = "Tint"; float UIMin = 0.0;> = {1, 0.5, 0.25, 1};
float Scale : ScaleFactor = 2.0;
#ifdef USE_TINT
float Extra : ExtraValue = 3;
#endif
texture DiffuseMap : TextureDiffuse;
sampler2D DiffuseSampler = sampler_state {
  Texture = <DiffuseMap>;
  MinFilter = LINEAR;
  MagFilter = POINT;
  AddressU = CLAMP;
};

struct VsOut {
  float4 pos : POSITION;
  float2 uv : TEXCOORD0;
};

VsOut MainVS(float3 pos : POSITION, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(float4(pos, 1), WorldViewProj);
  o.uv = uv * Scale;
  return o;
}

float4 MainPS(float2 uv : TEXCOORD0, uniform bool tinted) : COLOR {
  float4 c = tex2D(DiffuseSampler, uv);
#ifdef USE_TINT
  if (tinted) c *= Tint * Extra;
#endif
  return c;
}

technique Full <string Description = "full";> {
  pass P0 {
    VertexShader = compile vs_2_0 MainVS();
    PixelShader = compile ps_2_0 MainPS(true);
    AlphaBlendEnable = TRUE;
    SrcBlend = SRCALPHA;
    DestBlend = INVSRCALPHA;
    CullMode = NONE;
  }
}

technique Simple {
  pass P0 {
    VertexShader = compile vs_2_0 MainVS();
    PixelShader = compile ps_2_0 MainPS(false);
    ZEnable = FALSE;
  }
  pass P1 {
    FillMode = WIREFRAME;
    PixelShader = NULL;
  }
}
)";

// Serves #include files from a table; counts opens and closes so leaks show.
class TableInclude final : public ID3DXInclude {
 public:
  // Open lends out the bytes of these strings, so an entry must not be changed or erased until its
  // Close.
  std::map<std::string, std::string> files;
  // Counts successful opens; a balanced compile leaves it equal to closed.
  int opened = 0;
  int closed = 0;
  // Hands over a pointer into the table without copying. An unknown name fails before the count
  // goes up, so it needs no matching Close.
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID *data, UINT *bytes) override {
    auto found = files.find(name);
    if (found == files.end()) return E_FAIL;
    ++opened;
    *data = found->second.data();
    *bytes = static_cast<UINT>(found->second.size());
    return S_OK;
  }
  // The data still belongs to the table, so there is nothing to free.
  HRESULT Close(LPCVOID) override {
    ++closed;
    return S_OK;
  }
};

// The outcome of one creation. The effect carries a reference that the receiver has to release.
struct Created {
  HRESULT hr = E_FAIL;
  ID3DXEffect *effect = nullptr;
  std::string errors;
};

inline Created CreateEffect(IDirect3DDevice9 *device, const std::string &text, const D3DXMACRO *defines = nullptr,
                            ID3DXInclude *include = nullptr) {
  Created out;
  LPD3DXBUFFER errors = nullptr;
  out.hr = D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), defines, include, 0, nullptr,
                            &out.effect, &errors);
  // The message buffer is read whatever the result code was, and its text is copied out before the
  // buffer is released.
  if (errors) {
    out.errors = static_cast<const char *>(errors->GetBufferPointer());
    errors->Release();
  }
  return out;
}

// A device and the effects a test makes on it, released before the device.
class EffectTest : public d3d9::testing::DeviceTest {
 protected:
  void TearDown() override {
    // A count of 0 shows that the test kept no reference of its own to the effect.
    for (ID3DXEffect *effect : m_effects) EXPECT_EQ(effect->Release(), 0u);
    m_effects.clear();
    // Comes last because the effects must be gone before the base class tears the device down.
    DeviceTest::TearDown();
  }
  // The fixture owns the returned effect, so tests must not release it. It is null when creation
  // failed, and callers assert on that.
  ID3DXEffect *Make(const std::string &text, const D3DXMACRO *defines = nullptr) {
    Created created = CreateEffect(device, text, defines);
    // An assertion macro cannot be used here, since it returns without a value.
    EXPECT_EQ(created.hr, D3D_OK) << created.errors;
    if (created.effect) m_effects.push_back(created.effect);
    return created.effect;
  }

 private:
  std::vector<ID3DXEffect *> m_effects;
};

}  // namespace fernmoor::effect::testing
