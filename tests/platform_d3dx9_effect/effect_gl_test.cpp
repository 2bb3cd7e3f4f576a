// An HLSL effect drawn by the OpenGL back end: matrices, colours, uniform arguments and a sampled
// texture reach the pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../Support/ReadBack.h"
#include "EffectTestSupport.h"
#include "d3d9backend.h"
#include "d3dx9.h"

namespace fernmoor::effect::testing {
namespace {

// Draws a small scene effect on an OpenGL device and compares pixels read from the back buffer
// with known colours. MakeEffect compiles the scene and sets its matrix, the test picks a
// technique and sets parameters, Draw clears to blue and runs the passes, and Pixel reads the
// result. The fixture holds the device and one effect at a time, and TearDown releases whatever is
// left.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr UINT kWidth = 64, kHeight = 48;

// The position is multiplied as a row vector, which suits D3DX matrices with their translation in
// the last row, so MakeEffect passes its matrix on without transposing it. TexturedPS gets its
// gain as the literal 0.5 in the compile statement, not from a parameter that a test could set.
const char *const kScene = R"(
float4x4 WorldViewProj : MatrixWorldViewProjection;
float4 SurfaceColor : SurfaceColor = {0, 1, 0, 1};
texture Picture : TextureDiffuse;
sampler2D PictureSampler = sampler_state {
  Texture = <Picture>;
  MinFilter = POINT;
  MagFilter = POINT;
  AddressU = CLAMP;
  AddressV = CLAMP;
};

struct VsOut {
  float4 pos : POSITION;
  float2 uv : TEXCOORD0;
};

VsOut SceneVS(float3 pos : POSITION, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(float4(pos, 1), WorldViewProj);
  o.uv = uv;
  return o;
}

float4 SolidPS() : COLOR { return SurfaceColor; }

float4 TexturedPS(float2 uv : TEXCOORD0, uniform float gain) : COLOR {
#ifdef INVERT
  return (1 - tex2D(PictureSampler, uv)) * gain;
#else
  return tex2D(PictureSampler, uv) * gain;
#endif
}

technique Solid {
  pass P0 {
    VertexShader = compile vs_2_0 SceneVS();
    PixelShader = compile ps_2_0 SolidPS();
    CullMode = NONE;
    ZEnable = FALSE;
  }
}

technique Blended {
  pass P0 {
    VertexShader = compile vs_2_0 SceneVS();
    PixelShader = compile ps_2_0 SolidPS();
    CullMode = NONE;
    ZEnable = FALSE;
    AlphaBlendEnable = TRUE;
    SrcBlend = SRCALPHA;
    DestBlend = INVSRCALPHA;
  }
}

technique Textured {
  pass P0 {
    VertexShader = compile vs_2_0 SceneVS();
    PixelShader = compile ps_2_0 TexturedPS(0.5);
    CullMode = NONE;
    ZEnable = FALSE;
  }
}
)";

// The layout must match D3DFVF_XYZ | D3DFVF_TEX1 in Draw: three floats of position, then two of
// texture coordinates, with sizeof(Vertex) as the stride.
struct Vertex {
  float x, y, z;
  float u, v;
};

::testing::AssertionResult Near(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 3) {
  // Shifts 0, 8 and 16 compare blue, green and red. Alpha is left out, so the alpha digits of an
  // expected colour have no effect.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      // Each << of an AssertionResult starts a new message, so a manipulator would not carry over.
      char text[48];
      std::snprintf(text, sizeof text, "got 0x%08X, want 0x%08X", unsigned(actual), unsigned(expected));
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

class EffectGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Backend and adapter table are global settings and must be in place before the Direct3D
    // object and the device are made. TearDown puts both back for later tests.
    d3d9::SetBackendKind(d3d9::BackendKind::OpenGL);
    d3d9::SetAdapterTable({d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = d3d9::testing::WindowedParams(kWidth, kHeight);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    // Stops the test if the device runs on another backend, where the pixels would say nothing
    // about OpenGL.
    ASSERT_EQ(d3d9::GetBackendKind(device), d3d9::BackendKind::OpenGL) << "no GL context on this machine";
  }
  void TearDown() override {
    // The effect goes before the device, as a reference it held would keep the device's count
    // above 0. It is null when setup failed or the test released it itself.
    if (effect) {
      EXPECT_EQ(effect->Release(), 0u);
    }
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
    d3d9::UseSystemAdapters();
    d3d9::UseDefaultBackend();
  }

  // Overwrites the effect pointer, so an earlier effect must be released before a second call.
  void MakeEffect(const D3DXMACRO *defines = nullptr) {
    Created created = CreateEffect(device, kScene, defines);
    ASSERT_EQ(created.hr, D3D_OK) << created.errors;
    effect = created.effect;
    // The unit square onto the left half of the screen: x 0..1 -> -1..0, y 0..1 -> -1..1.
    D3DXMATRIX scale, move, m;
    D3DXMatrixScaling(&scale, 1, 2, 1);
    D3DXMatrixTranslation(&move, -1, -1, 0);
    // Scaling comes first: y 0..1 becomes 0..2 and then -1..1. Moving first would give -1..0 and
    // then -2..0.
    D3DXMatrixMultiply(&m, &scale, &move);
    ASSERT_EQ(effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "MatrixWorldViewProjection"), &m), D3D_OK);
  }

  // Draws the unit square with every pass of the current technique over a blue screen.
  void Draw() {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // (0,0) of the texture at the top of the square, as Direct3D has it.
    const Vertex quad[4] = {{0, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {0, 0, 0.5f, 0, 1}, {1, 0, 0.5f, 1, 1}};
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    for (UINT i = 0; i < passes; ++i) {
      ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1), D3D_OK);
      // Parameters are all set before this call, so the pass picks them up without CommitChanges.
      ASSERT_EQ(effect->BeginPass(i), D3D_OK);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
      ASSERT_EQ(effect->EndPass(), D3D_OK);
    }
    ASSERT_EQ(effect->End(), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  D3DCOLOR Pixel(UINT x, UINT y) { return d3d9::testing::BackBufferPixel(device, x, y); }

  IDirect3DTexture9 *Checker() {
    IDirect3DTexture9 *texture = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const D3DCOLOR texels[4] = {kRed, kGreen, kBlue, kWhite};
    // Rows are stepped in bytes by Pitch, which may be larger than the 8 bytes two texels take,
    // and only then indexed as DWORDs.
    for (UINT y = 0; y < 2; ++y)
      for (UINT x = 0; x < 2; ++x)
        reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = texels[y * 2 + x];
    texture->UnlockRect(0);
    return texture;
  }

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  ID3DXEffect *effect = nullptr;
};

TEST_F(EffectGlTest, SolidColourFillsWhereTheMatrixPutsTheSquare) {
  MakeEffect();
  ASSERT_EQ(effect->SetTechnique("Solid"), D3D_OK);
  Draw();
  // The square covers x 0 to 31 of the 64 columns, so 30 and 34 lie on either side of its edge.
  // The green is the initial value in the effect text.
  EXPECT_TRUE(Near(Pixel(4, 4), kGreen));
  EXPECT_TRUE(Near(Pixel(30, 44), kGreen));
  EXPECT_TRUE(Near(Pixel(34, 4), kBlue));
  EXPECT_TRUE(Near(Pixel(60, 44), kBlue));
  const D3DXVECTOR4 red(1, 0, 0, 1);
  ASSERT_EQ(effect->SetVector("SurfaceColor", &red), D3D_OK);
  Draw();
  EXPECT_TRUE(Near(Pixel(4, 4), kRed));
}

TEST_F(EffectGlTest, PassStatesBlendAndEndRestoresThem) {
  MakeEffect();
  const D3DXVECTOR4 halfRed(1, 0, 0, 0.5f);
  ASSERT_EQ(effect->SetVector("SurfaceColor", &halfRed), D3D_OK);
  ASSERT_EQ(effect->SetTechnique("Blended"), D3D_OK);
  Draw();
  // Half of red over half of blue: 255 x 0.5 = 127.5 in each channel, which may round to 0x7F or
  // 0x80. The tolerance accepts both.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF80007F));
  // Blending is off again after End: the solid technique sets no blend state and draws opaque.
  ASSERT_EQ(effect->SetTechnique("Solid"), D3D_OK);
  Draw();
  // SurfaceColor still has alpha 0.5, so blending left on would give the purple from above instead
  // of full red.
  EXPECT_TRUE(Near(Pixel(4, 4), kRed));
}

TEST_F(EffectGlTest, TexturedPassSamplesThroughItsSamplerWithTheUniformArgument) {
  // Each texel is halved by the gain: red 255 becomes 0x80. With INVERT, red first turns into cyan
  // and ends as 008080, and white turns into black.
  const struct {
    const char *name;
    bool invert;
    D3DCOLOR topLeft, topRight, bottomLeft, bottomRight;
  } table[] = {
      {"plain", false, 0xFF800000, 0xFF008000, 0xFF000080, 0xFF808080},
      {"inverted by macro", true, 0xFF008080, 0xFF800080, 0xFF808000, 0xFF000000},
  };
  for (const auto &row : table) {
    SCOPED_TRACE(row.name);
    const D3DXMACRO invert[] = {{"INVERT", "1"}, {nullptr, nullptr}};
    MakeEffect(row.invert ? invert : nullptr);
    IDirect3DTexture9 *texture = Checker();
    ASSERT_EQ(effect->SetTexture(effect->GetParameterBySemantic(nullptr, "TextureDiffuse"), texture), D3D_OK);
    ASSERT_EQ(effect->SetTechnique("Textured"), D3D_OK);
    Draw();
    // One texel covers 16 x 24 pixels of the square, so each of the four points falls well inside
    // a different texel.
    EXPECT_TRUE(Near(Pixel(4, 4), row.topLeft));
    EXPECT_TRUE(Near(Pixel(28, 4), row.topRight));
    EXPECT_TRUE(Near(Pixel(4, 44), row.bottomLeft));
    EXPECT_TRUE(Near(Pixel(28, 44), row.bottomRight));
    EXPECT_TRUE(Near(Pixel(60, 24), kBlue));
    // Released inside the loop because the next row makes a new effect. The pointer is then
    // cleared so that TearDown does not release it again, and the texture goes last, when the
    // effect can no longer hold it.
    EXPECT_EQ(effect->Release(), 0u);
    effect = nullptr;
    EXPECT_EQ(texture->Release(), 0u);
  }
}

}  // namespace
}  // namespace fernmoor::effect::testing
