/*
 * Provides vertex layouts, matrices and a test fixture that owns a Direct3D 9 device. SetUp picks
 * the null back end and one standard adapter, then makes a 64x32 windowed device; the helpers
 * change that device's state, and Block turns the resulting state and a layout into the values
 * block. BindTexture records what it creates in a list that TearDown empties before it releases
 * the device.
 */
#include "ff_support.h"

#include <cstring>

namespace fernmoor::d3d9::testing {

// Each element takes 16 bytes of stream 0 whatever its type, enough for a FLOAT4, so none overlap:
// in LitLayout the normal is at 16 and the colour at 32.
std::vector<D3DVERTEXELEMENT9> Layout(std::initializer_list<Element> elements) {
  std::vector<D3DVERTEXELEMENT9> out;
  WORD offset = 0;
  for (const Element &e : elements) {
    out.push_back(D3DVERTEXELEMENT9{0, offset, e.type, D3DDECLMETHOD_DEFAULT, e.usage, e.index});
    offset = static_cast<WORD>(offset + 16);
  }
  return out;
}

std::vector<D3DVERTEXELEMENT9> LitLayout() {
  return Layout({{D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3},
                 {D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3},
                 {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR},
                 {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2},
                 {D3DDECLUSAGE_TEXCOORD, 1, D3DDECLTYPE_FLOAT2}});
}

std::vector<D3DVERTEXELEMENT9> ScreenLayout() {
  return Layout({{D3DDECLUSAGE_POSITIONT, 0, D3DDECLTYPE_FLOAT4},
                 {D3DDECLUSAGE_COLOR, 0, D3DDECLTYPE_D3DCOLOR},
                 {D3DDECLUSAGE_COLOR, 1, D3DDECLTYPE_D3DCOLOR},
                 {D3DDECLUSAGE_TEXCOORD, 0, D3DDECLTYPE_FLOAT2}});
}

D3DMATRIX Identity() { return Scaling(1, 1, 1); }

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = Identity();
  // Direct3D multiplies row vectors, so the translation sits in the fourth row.
  m._41 = x, m._42 = y, m._43 = z;
  return m;
}

D3DMATRIX Scaling(float x, float y, float z) {
  D3DMATRIX m{};
  m._11 = x, m._22 = y, m._33 = z, m._44 = 1;
  return m;
}

FixedFunctionBlock DeviceStateTest::Block(const std::vector<D3DVERTEXELEMENT9> &layout) const {
  FixedFunctionBlock block{};
  FillFixedFunctionBlock(State(), layout, block);
  return block;
}

void DeviceStateTest::SetUp() {
  SetBackendKind(BackendKind::Null);
  SetAdapterTable({StandardAdapter()});
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 64;
  p.BackBufferHeight = 32;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
}

void DeviceStateTest::TearDown() {
  for (IDirect3DBaseTexture9 *t : textures) t->Release();
  textures.clear();
  // SetUp may have stopped at a failed assertion, hence the null checks. The count must reach 0,
  // so a leaked reference to the device fails the test.
  if (device) {
    EXPECT_EQ(device->Release(), 0u);
  }
  if (d3d) d3d->Release();
  // Cleared so that SetUp can run again on the same object.
  device = nullptr;
  d3d = nullptr;
  UseSystemAdapters();
  UseDefaultBackend();
}

void DeviceStateTest::RsF(D3DRENDERSTATETYPE state, float value) {
  DWORD bits;
  // The state takes a DWORD holding the float's bits: 1.0f is passed as 0x3F800000.
  std::memcpy(&bits, &value, 4);
  Rs(state, bits);
}

void DeviceStateTest::TssF(DWORD stage, D3DTEXTURESTAGESTATETYPE state, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, 4);
  Tss(stage, state, bits);
}

void DeviceStateTest::BindTexture(DWORD stage, bool cube) {
  IDirect3DBaseTexture9 *texture = nullptr;
  if (cube) {
    IDirect3DCubeTexture9 *t = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    texture = t;
  } else {
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    texture = t;
  }
  // Listed before the bind is checked, so TearDown releases the texture even when SetTexture
  // fails.
  textures.push_back(texture);
  ASSERT_EQ(device->SetTexture(stage, texture), D3D_OK);
}

void DeviceStateTest::SetLight(DWORD index, D3DLIGHTTYPE type) {
  D3DLIGHT9 light{};
  light.Type = type;
  light.Diffuse = {1, 1, 1, 1};
  light.Specular = {1, 1, 1, 1};
  light.Ambient = {0.1f, 0.1f, 0.1f, 1};
  // Five units before the origin and shining along +z towards it; with only Attenuation0 set,
  // distance does not dim the light within its range.
  light.Position = {0, 0, -5};
  light.Direction = {0, 0, 1};
  light.Range = 100;
  light.Attenuation0 = 1;
  light.Theta = 0.5f;
  light.Phi = 1.0f;
  light.Falloff = 1;
  ASSERT_EQ(device->SetLight(index, &light), D3D_OK);
  ASSERT_EQ(device->LightEnable(index, TRUE), D3D_OK);
}

}  // namespace fernmoor::d3d9::testing
