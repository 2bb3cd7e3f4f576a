// Shared by the fixed-function tests: a device on the null back end whose state the keys and the
// values block are made from, and vertex layouts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceStateAccess.h"
#include "GlFixedFunction.h"
#include "d3d9.h"
#include "d3d9backend.h"

namespace fernmoor::d3d9::testing {

struct Element {
  BYTE usage, index, type;
};
std::vector<D3DVERTEXELEMENT9> Layout(std::initializer_list<Element> elements);
// Position, normal, diffuse colour and two 2D texture coordinate sets.
std::vector<D3DVERTEXELEMENT9> LitLayout();
// Screen position (x, y, z, rhw), diffuse and specular colour, one 2D set.
std::vector<D3DVERTEXELEMENT9> ScreenLayout();

D3DMATRIX Identity();
D3DMATRIX Translation(float x, float y, float z);
D3DMATRIX Scaling(float x, float y, float z);

class DeviceStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const DeviceState &State() const { return GetDeviceState(device); }
  FixedFunctionKey Key(const std::vector<D3DVERTEXELEMENT9> &layout) const { return MakeFixedFunctionKey(State(), layout); }
  FixedFunctionBlock Block(const std::vector<D3DVERTEXELEMENT9> &layout) const;
  void Rs(D3DRENDERSTATETYPE state, DWORD value) { ASSERT_EQ(device->SetRenderState(state, value), D3D_OK); }
  void RsF(D3DRENDERSTATETYPE state, float value);
  void Tss(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    ASSERT_EQ(device->SetTextureStageState(stage, state, value), D3D_OK);
  }
  void TssF(DWORD stage, D3DTEXTURESTAGESTATETYPE state, float value);
  // A 4x4 texture (or cube) bound to a stage.
  void BindTexture(DWORD stage, bool cube = false);
  void SetLight(DWORD index, D3DLIGHTTYPE type);
  void SetTransform(D3DTRANSFORMSTATETYPE which, const D3DMATRIX &m) { ASSERT_EQ(device->SetTransform(which, &m), D3D_OK); }
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  std::vector<IDirect3DBaseTexture9 *> textures;
};

}  // namespace fernmoor::d3d9::testing
