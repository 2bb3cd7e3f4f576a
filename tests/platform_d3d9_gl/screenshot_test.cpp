// A small test scene saved as a PNG screenshot, the writer's failures, and presentation to
// several swap chains.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "visual_harness.h"

namespace fernmoor::d3d9::testing {
namespace {

std::string Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fan's corners: red tip, green right, blue left.
const ScreenVertex kFan[3] = {{32, 4, 0.5f, 1, 0xFFFF0000, 0, 0}, {60, 30, 0.5f, 1, 0xFF00FF00, 0, 0},
                              {4, 30, 0.5f, 1, 0xFF0000FF, 0, 0}};

// Gouraud shading of a screen triangle at a pixel: the corners' colours weighted by the barycentric coordinates of
// the pixel's centre (whole coordinates in Direct3D 9), each channel rounded to 8 bits.
D3DCOLOR Gouraud(const ScreenVertex (&v)[3], float x, float y) {
  const auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
  const float area = cross(v[1].x - v[0].x, v[1].y - v[0].y, v[2].x - v[0].x, v[2].y - v[0].y);
  const float w1 = cross(x - v[0].x, y - v[0].y, v[2].x - v[0].x, v[2].y - v[0].y) / area;
  const float w2 = cross(v[1].x - v[0].x, v[1].y - v[0].y, x - v[0].x, y - v[0].y) / area;
  const float weights[3] = {1 - w1 - w2, w1, w2};
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float channel = 0;
    for (int i = 0; i < 3; ++i) channel += weights[i] * static_cast<float>((v[i].colour >> shift) & 0xFF);
    out |= static_cast<D3DCOLOR>(std::lround(channel)) << shift;
  }
  return out;
}

// Source-alpha blending of one colour over another, each channel rounded to 8 bits.
D3DCOLOR BlendOver(D3DCOLOR source, D3DCOLOR target) {
  const float alpha = static_cast<float>(source >> 24) / 255.0f;
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float s = static_cast<float>((source >> shift) & 0xFF), t = static_cast<float>((target >> shift) & 0xFF);
    out |= static_cast<D3DCOLOR>(std::lround(s * alpha + t * (1 - alpha))) << shift;
  }
  return out;
}

class SceneTest : public VisualTest {
 protected:
  // A checkered floor, a blended triangle over it and a fan of vertex colours.
  void DrawScene() {
    IDirect3DTexture9 *checker =
        MakeTexture(8, 8, 1, [](UINT, UINT x, UINT y) { return ((x ^ y) & 1) ? 0xFF2E7D32 : 0xFF81C784; });
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTexture(0, checker);
    DrawScreen(ScreenQuad(0, 32, 64, 64, 0xFFFFFFFF, 0.9f));
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    DrawScreen({kFan[0], kFan[1], kFan[2], kFan[0]}, D3DPT_TRIANGLEFAN);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawScreen({{10, 20, 0.2f, 1, 0x80FFFF00, 0, 0}, {54, 20, 0.2f, 1, 0x80FFFF00, 0, 0},
                {32, 58, 0.2f, 1, 0x80FFFF00, 0, 0}},
               D3DPT_TRIANGLELIST);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    checker->Release();
  }
};

TEST_F(SceneTest, ATestSceneIsSavedAsPngAndReadsBackUnchanged) {
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  DrawScene();
  ASSERT_EQ(device->EndScene(), D3D_OK);
  const Picture pic = ReadBack();
  // The floor's checker (8 by 4 pixels a texel), the fan near its red tip, half-transparent yellow
  // over a light floor texel (the target's alpha blends too). Where a value is computed, the tolerance is
  // the rounding of 8-bit channels: one step.
  EXPECT_TRUE(Near(pic.at(4, 60), 0xFF2E7D32, 0));
  EXPECT_TRUE(Near(pic.at(12, 60), 0xFF81C784, 0));
  const D3DCOLOR nearTheTip = Gouraud(kFan, 32, 8);
  EXPECT_EQ(nearTheTip, 0xFFD81414u);  // green equals blue on the axis of symmetry
  EXPECT_TRUE(Near(pic.at(32, 8), nearTheTip, 1));
  EXPECT_TRUE(Near(pic.at(32, 50), BlendOver(0x80FFFF00, 0xFF81C784), 1));
  EXPECT_TRUE(Near(pic.at(2, 2), kBackground, 0));

  const std::string path = "gl_test_scene.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, pic, &error)) << error;
  Picture again;
  ASSERT_TRUE(ReadPng(path, &again, &error)) << error;
  EXPECT_EQ(again.width, pic.width);
  EXPECT_EQ(again.height, pic.height);
  EXPECT_EQ(again.pixels, pic.pixels);
}

TEST(Screenshot, BadInputFailsWithAReasonAndKeepsTheFileThere) {
  const std::string path = "screenshot_keep.png";
  const Picture good{2, 1, {0xFF112233, 0x80FFFFFF}};
  std::string error;
  ASSERT_TRUE(WritePng(path, good, &error)) << error;
  const std::string before = Contents(path);
  struct Case {
    const char *name;
    std::string path;
    Picture picture;
  } cases[] = {
      {"empty picture", path, Picture{}},
      {"pixels do not match the size", path, Picture{4, 4, {0xFF000000}}},
      {"directory missing", "no/such/dir/shot.png", good},
  };
  for (const Case &c : cases) {
    error.clear();
    EXPECT_FALSE(WritePng(c.path, c.picture, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(Contents(path), before) << c.name;
  }
  Picture read;
  EXPECT_FALSE(ReadPng("no/such/file.png", &read, &error));
  EXPECT_FALSE(error.empty());
  std::remove(path.c_str());
}

TEST_F(VisualTest, EverySwapChainPresentsItsOwnBackBuffer) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 16;
  p.BackBufferHeight = 16;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  IDirect3DSwapChain9 *second = nullptr;
  ASSERT_EQ(device->CreateAdditionalSwapChain(&p, &second), D3D_OK);
  IDirect3DSurface9 *secondBack = nullptr;
  ASSERT_EQ(second->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &secondBack), D3D_OK);

  ASSERT_EQ(device->SetRenderTarget(0, secondBack), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0), D3D_OK);
  ASSERT_EQ(second->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // What was presented stays, whatever is drawn afterwards.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), D3D_OK);

  auto front = [&](IDirect3DSwapChain9 *chain) { return ReadFront(chain).at(0, 0); };
  IDirect3DSwapChain9 *first = nullptr;
  ASSERT_EQ(device->GetSwapChain(0, &first), D3D_OK);
  EXPECT_TRUE(Near(front(first), 0xFFFF0000));
  EXPECT_TRUE(Near(front(second), 0xFF0000FF));
  first->Release();
  secondBack->Release();
  second->Release();
}


TEST_F(VisualTest, ACopySwapChainKeepsItsBackBufferAndShowsEachPresent) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 16;
  p.BackBufferHeight = 16;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_COPY;
  p.Windowed = TRUE;
  IDirect3DSwapChain9 *chain = nullptr;
  ASSERT_EQ(device->CreateAdditionalSwapChain(&p, &chain), D3D_OK);
  IDirect3DSurface9 *chainBack = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &chainBack), D3D_OK);
  auto front = [&](UINT x, UINT y) { return ReadFront(chain).at(x, y); };

  ASSERT_EQ(device->SetRenderTarget(0, chainBack), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0), D3D_OK);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_TRUE(Near(Read(chainBack).at(8, 8) | 0xFF000000u, 0xFFFF0000)) << "a copy leaves the back buffer as it was";
  EXPECT_TRUE(Near(front(8, 8), 0xFFFF0000));
  // Drawing on what is kept: the next present shows both.
  const D3DRECT corner = {0, 0, 4, 4};
  ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), D3D_OK);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_TRUE(Near(front(1, 1), 0xFF00FF00));
  EXPECT_TRUE(Near(front(8, 8), 0xFFFF0000));
  EXPECT_TRUE(Near(front(15, 15), 0xFFFF0000));
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  chainBack->Release();
  chain->Release();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
