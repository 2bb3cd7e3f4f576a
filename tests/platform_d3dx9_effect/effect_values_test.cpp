// Parameter values: setters convert to the parameter's type, bad calls change nothing.
#include <climits>

#include "EffectTestSupport.h"

namespace fernmoor::effect::testing {
namespace {

// Creates effects from source text and checks how values pass through the ID3DXEffect getters and
// setters. Three of the tests compile this shared text into an effect of their own, so a change
// made in one is not seen by the others. Inside a test the steps share that one effect, and a
// later read sees what earlier writes left. The last test uses its own text with out-of-range
// numbers and follows them through to the device's render states.
const char *const kValues = R"(
float f = 1.5;
int i = 7;
bool b = true;
float3 v3 = float3(1, 2, 3);
float2 arr[3] = {1, 2, 3, 4, 5, 6};
float4x3 m43;
row_major float2x2 rm = {1, 2, 3, 4};
string s = "text";
texture t;
)";

TEST_F(EffectTest, InitialValuesAndConversions) {
  ID3DXEffect *e = Make(kValues);
  ASSERT_NE(e, nullptr);
  float f = 0;
  INT n = 0;
  BOOL b = FALSE;
  ASSERT_EQ(e->GetFloat("f", &f), D3D_OK);
  EXPECT_EQ(f, 1.5f);
  ASSERT_EQ(e->GetInt("i", &n), D3D_OK);
  EXPECT_EQ(n, 7);
  ASSERT_EQ(e->GetBool("b", &b), D3D_OK);
  EXPECT_TRUE(b);
  float arr[6] = {};
  ASSERT_EQ(e->GetFloatArray("arr", arr, 6), D3D_OK);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(arr[k], static_cast<float>(k + 1));
  D3DXVECTOR4 v;
  ASSERT_EQ(e->GetVector("v3", &v), D3D_OK);
  // GetVector writes four components even for a float3, and the missing fourth comes back as 0.
  EXPECT_EQ(v, D3DXVECTOR4(1, 2, 3, 0));

  // Setters convert to the stored type.
  ASSERT_EQ(e->SetFloat("i", 3.75f), D3D_OK);
  // 3.75 lost its fraction on the way into the int, so 3 is read back, not 4.
  ASSERT_EQ(e->GetInt("i", &n), D3D_OK);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(e->SetInt("b", 0), D3D_OK);
  ASSERT_EQ(e->GetBool("b", &b), D3D_OK);
  EXPECT_FALSE(b);
  ASSERT_EQ(e->SetInt("f", -4), D3D_OK);
  ASSERT_EQ(e->GetFloat("f", &f), D3D_OK);
  EXPECT_EQ(f, -4.0f);
  const D3DXVECTOR4 four(9, 8, 7, 6);
  ASSERT_EQ(e->SetVector("v3", &four), D3D_OK);
  ASSERT_EQ(e->GetVector("v3", &v), D3D_OK);
  EXPECT_EQ(v, D3DXVECTOR4(9, 8, 7, 0));  // a float3 keeps three components
  const D3DXVECTOR4 two[2] = {{1, 1, 0, 0}, {2, 2, 0, 0}};
  // Each vector gives one float2 element its x and y, so two vectors cover four of the six floats:
  // 1, 1, 2, 2, and then the untouched 5, 6.
  ASSERT_EQ(e->SetVectorArray("arr", two, 2), D3D_OK);
  ASSERT_EQ(e->GetFloatArray("arr", arr, 6), D3D_OK);
  EXPECT_EQ(arr[2], 2.0f);
  EXPECT_EQ(arr[4], 5.0f);  // the third element stays

  // Matrices: the rows and columns the parameter has; transposed forms swap them.
  D3DXMATRIX m;
  // Each cell holds ten times its row plus its column, so a value tells where it came from: 32 is
  // row 3, column 2, and a swapped read would show 23.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c);
  ASSERT_EQ(e->SetMatrix("m43", &m), D3D_OK);
  D3DXMATRIX back;
  ASSERT_EQ(e->GetMatrix("m43", &back), D3D_OK);
  EXPECT_EQ(back.m[3][2], 32.0f);
  EXPECT_EQ(back.m[0][3], 0.0f);  // no fourth column
  ASSERT_EQ(e->GetMatrixTranspose("m43", &back), D3D_OK);
  EXPECT_EQ(back.m[2][3], 32.0f);
  ASSERT_EQ(e->GetMatrix("rm", &back), D3D_OK);
  // The initializer fills this matrix row by row, so the second row starts with the third number.
  EXPECT_EQ(back.m[1][0], 3.0f);
  D3DXPARAMETER_DESC desc{};
  ASSERT_EQ(e->GetParameterDesc("rm", &desc), D3D_OK);
  EXPECT_EQ(desc.Class, D3DXPC_MATRIX_ROWS);

  // Raw values.
  const float raw[3] = {4, 5, 6};
  ASSERT_EQ(e->SetValue("v3", raw, sizeof(raw)), D3D_OK);
  float rawBack[3] = {};
  ASSERT_EQ(e->GetValue("v3", rawBack, sizeof(rawBack)), D3D_OK);
  EXPECT_EQ(rawBack[2], 6.0f);
  LPCSTR s = nullptr;
  ASSERT_EQ(e->GetString("s", &s), D3D_OK);
  EXPECT_STREQ(s, "text");
}

TEST_F(EffectTest, BadCallsLeaveValuesAlone) {
  ID3DXEffect *e = Make(kValues);
  ASSERT_NE(e, nullptr);
  // These eight floats are 32 bytes, against the 12 that v3 holds. The short read in the table
  // fails the other way, offering 8 bytes for 12.
  const float big[8] = {};
  const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const D3DXVECTOR4 v(1, 2, 3, 4);
  float out[4] = {};
  // The calls run while the table is being initialized, top to bottom on the same effect. The
  // reads after the loop therefore see whatever all ten calls together left behind.
  const struct {
    const char *name;
    HRESULT hr;
  } table[] = {
      {"unknown name", e->SetFloat("nothing", 1)},
      {"null handle", e->SetFloat(nullptr, 1)},
      {"value too large", e->SetValue("v3", big, sizeof(big))},
      {"read buffer too small", e->GetValue("v3", out, 8)},
      {"matrix into a vector", e->SetMatrix("v3", &m)},
      {"vector into a matrix", e->SetVector("m43", &v)},
      {"texture into a float", e->SetTexture("f", nullptr)},
      {"float into a texture", e->SetFloat("t", 1)},
      {"string of a float", e->GetString("f", nullptr)},
      {"float of a string", e->GetFloat("s", out)},
  };
  for (const auto &row : table) EXPECT_EQ(row.hr, D3DERR_INVALIDCALL) << row.name;
  D3DXVECTOR4 kept;
  ASSERT_EQ(e->GetVector("v3", &kept), D3D_OK);
  // Three of the refused calls named v3, so its initial value shows that none of them wrote part
  // of it.
  EXPECT_EQ(kept, D3DXVECTOR4(1, 2, 3, 0));
  float f = 0;
  ASSERT_EQ(e->GetFloat("f", &f), D3D_OK);
  EXPECT_EQ(f, 1.5f);
}

TEST_F(EffectTest, TexturesAreReferencedWhileSet) {
  ID3DXEffect *e = Make(kValues);
  ASSERT_NE(e, nullptr);
  IDirect3DTexture9 *texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(e->SetTexture("t", texture), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 3u);  // ours, the effect's, this one
  // Undoes the AddRef made to read the count, which returns to 2.
  texture->Release();
  IDirect3DBaseTexture9 *back = nullptr;
  ASSERT_EQ(e->GetTexture("t", &back), D3D_OK);
  EXPECT_EQ(back, texture);
  // GetTexture hands the caller a reference of its own. Without this release the final count could
  // not reach 0.
  back->Release();
  ASSERT_EQ(e->SetTexture("t", nullptr), D3D_OK);
  // Setting null dropped the effect's reference, so ours is the last one and the count ends at 0.
  EXPECT_EQ(texture->Release(), 0u);
}

// Numbers beyond the stored type's range saturate instead of wrapping or faulting.
TEST_F(EffectTest, HugeNumbersSaturate) {
  ID3DXEffect *e = Make("int big = 1e20;\nint small = -1e20;\n"
                        "technique T { pass P { StencilRef = 1e30; StencilMask = -1; AlphaRef = 0x1FFFFFFFF; } }\n");
  ASSERT_NE(e, nullptr);
  INT n = 0;
  ASSERT_EQ(e->GetInt("big", &n), D3D_OK);
  EXPECT_EQ(n, INT_MAX);
  ASSERT_EQ(e->GetInt("small", &n), D3D_OK);
  EXPECT_EQ(n, INT_MIN);
  // The setter must saturate as well as the initializers: -3e38 fits a float but lies far below
  // INT_MIN.
  ASSERT_EQ(e->SetFloat("big", -3e38f), D3D_OK);
  ASSERT_EQ(e->GetInt("big", &n), D3D_OK);
  EXPECT_EQ(n, INT_MIN);
  UINT passes = 0;
  ASSERT_EQ(e->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  // BeginPass puts the pass's states on the device, so they are read back before EndPass.
  ASSERT_EQ(e->BeginPass(0), D3D_OK);
  DWORD value = 0;
  device->GetRenderState(D3DRS_STENCILREF, &value);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  device->GetRenderState(D3DRS_STENCILMASK, &value);
  // The -1 arrives as a DWORD with all bits set; it is not clamped to 0 as a negative number.
  EXPECT_EQ(value, 0xFFFFFFFFu);
  device->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  ASSERT_EQ(e->EndPass(), D3D_OK);
  ASSERT_EQ(e->End(), D3D_OK);
}

}  // namespace
}  // namespace fernmoor::effect::testing
