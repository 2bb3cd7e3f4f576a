// Visual cases of behaviour Direct3D 9 documents and its drivers show where a plain GL reading
// differs: untextured stages, specular light from behind, fog edge cases, mip levels without a mip
// filter, point sprites and sizes with shaders, coordinates and missing inputs for shaders, texture
// formats, ps_1_x bump and projected lookups, and what D3DX's loaders make of keys, formats and
// files. Same back buffer as the other visual cases (64x64, grey, depth 1; lighting and culling off).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

#include "d3dx9shader.h"
#include "d3dx9tex.h"
#include "visual_harness.h"

namespace fernmoor::d3d9::testing {
namespace {

constexpr D3DCOLOR kBlack = 0xFF000000;

class ConformanceCase;
using Draw = std::function<void(ConformanceCase &)>;

struct Case {
  const char *name;
  Draw draw;
  std::vector<Probe> probes;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

DWORD F(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

class ConformanceCase : public VisualTest, public ::testing::WithParamInterface<Case> {
 public:
  IDirect3DDevice9 *Device() { return device; }
  using VisualTest::DrawScreen;
  using VisualTest::DrawWorld;
  using VisualTest::MakeTexture;

  void State(D3DRENDERSTATETYPE type, DWORD value) { device->SetRenderState(type, value); }
  void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) { device->SetTextureStageState(stage, type, value); }
  // Stage 0 shows `texture` (colour and alpha) over the target, or the part given; unbound after.
  void ShowTexture(IDirect3DBaseTexture9 *texture, float left = 0, float top = 0, float right = 64,
                   float bottom = 64) {
    SelectTexture();
    device->SetTexture(0, texture);
    DrawScreen(ScreenQuad(left, top, right, bottom, 0xFFFFFFFF));
    device->SetTexture(0, nullptr);
  }
  // Stage 0 shows its texture, colour and alpha.
  void SelectTexture() {
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }
  // Only what has some alpha is drawn.
  void AlphaAboveZero() {
    State(D3DRS_ALPHATESTENABLE, TRUE);
    State(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    State(D3DRS_ALPHAREF, 0);
  }
  // Stage 0 shows the diffuse colour.
  void SelectDiffuse() {
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  }

  // Assembles both programs and binds them (either may be null: fixed function on that side); they
  // are released with the case.
  void Shaders(const char *vertex, const char *pixel) {
    auto assemble = [](const char *text) -> ID3DXBuffer * {
      ID3DXBuffer *code = nullptr, *errors = nullptr;
      const HRESULT hr =
          D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0, &code, &errors);
      EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
      if (errors) errors->Release();
      return code;
    };
    if (vertex) Bind(assemble(vertex), false);
    if (pixel) Bind(assemble(pixel), true);
  }
  // Makes the shader of assembled code (released here) and binds it.
  void Bind(ID3DXBuffer *code, bool pixel) {
    if (code) {
      const auto *tokens = static_cast<const DWORD *>(code->GetBufferPointer());
      EXPECT_EQ(pixel ? device->CreatePixelShader(tokens, &m_ps) : device->CreateVertexShader(tokens, &m_vs), D3D_OK);
      code->Release();
    }
    if (pixel) device->SetPixelShader(m_ps);
    else device->SetVertexShader(m_vs);
  }

  void TearDown() override {
    if (device) {
      device->SetVertexShader(nullptr);
      device->SetPixelShader(nullptr);
      for (DWORD s = 0; s < 8; ++s) device->SetTexture(s, nullptr);
    }
    if (m_vs) m_vs->Release();
    if (m_ps) m_ps->Release();
    VisualTest::TearDown();
  }

 private:
  IDirect3DVertexShader9 *m_vs = nullptr;
  IDirect3DPixelShader9 *m_ps = nullptr;
};

// Every level its own colour: red, green, blue, yellow, then white.
D3DCOLOR LevelColour(UINT level, UINT, UINT) {
  static const D3DCOLOR colours[] = {kRed, kGreen, kBlue, kYellow, kWhite, kWhite, kWhite};
  return colours[level];
}

// Specular light only (white, power 1) from one directional light shining along `direction`, on a
// quad facing the viewer over clip x from `left` to `right`.
void SpecularOnly(ConformanceCase &c, D3DVECTOR direction, float left, float right) {
  c.State(D3DRS_LIGHTING, TRUE);
  c.State(D3DRS_SPECULARENABLE, TRUE);
  c.State(D3DRS_LOCALVIEWER, FALSE);  // the viewer straight ahead: the half vector is the same everywhere
  c.State(D3DRS_COLORVERTEX, FALSE);
  c.SelectDiffuse();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Specular = {1, 1, 1, 1};
  light.Direction = direction;
  c.Device()->SetLight(0, &light);
  c.Device()->LightEnable(0, TRUE);
  D3DMATERIAL9 material{};
  material.Diffuse = {0, 0, 0, 1};
  material.Specular = {1, 1, 1, 1};
  material.Power = 1;
  c.Device()->SetMaterial(&material);
  c.DrawWorld(WorldQuad(left, right, {0, 0, -1}, kWhite));
}

// Linear fog to red with start = end = 0.5: white quads at depth 0.3 (left) and 0.7 (right).
Draw FogStartEqualsEnd(D3DRENDERSTATETYPE mode) {
  return [=](ConformanceCase &c) {
    c.SelectDiffuse();
    c.State(D3DRS_FOGENABLE, TRUE);
    c.State(D3DRS_FOGCOLOR, kRed);
    c.State(mode, D3DFOG_LINEAR);
    c.State(D3DRS_FOGSTART, F(0.5f));
    c.State(D3DRS_FOGEND, F(0.5f));
    c.DrawWorld(WorldQuad(-1, 0, {0, 0, -1}, kWhite, 0.3f));
    c.DrawWorld(WorldQuad(0, 1, {0, 0, -1}, kWhite, 0.7f));
  };
}

// A 64x64 texture with a colour per level shown on a 64-pixel quad (level 0 where a mip filter
// would pick one) with the mip filter off; `states` names the level.
Draw LevelWithoutMipFilter(std::function<void(ConformanceCase &, IDirect3DTexture9 *)> states) {
  return [=](ConformanceCase &c) {
    IDirect3DTexture9 *t = c.MakeTexture(64, 64, 0, LevelColour);
    ASSERT_NE(t, nullptr);
    c.Device()->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    states(c, t);
    c.ShowTexture(t);
    t->Release();
  };
}

// Vertex fog to red over a vertex shader's green; `vertex` decides what reaches the fog factor.
Draw ShaderFog(const char *vertex) {
  return [=](ConformanceCase &c) {
    c.State(D3DRS_FOGENABLE, TRUE);
    c.State(D3DRS_FOGCOLOR, kRed);
    c.State(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    const float green[4] = {0, 1, 0, 1};
    c.Device()->SetVertexShaderConstantF(0, green, 1);
    c.Shaders(vertex, "ps_1_1\nmov r0, v0\n");
    c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kWhite));
  };
}

// Serves files from memory as many handlers do, each with a zero byte after its text.
class CZeroEndedFiles : public ID3DXInclude {
 public:
  HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID *data, UINT *bytes) override {
    static const std::string kMain = std::string("ps_2_0\n#include \"colour.inc\"\nmov oC0, c0\n") + '\0';
    static const std::string kColour = std::string("def c0, 0, 1, 0, 1\n") + '\0';
    const std::string *file = std::strcmp(name, "main.psh") == 0 ? &kMain : std::strcmp(name, "colour.inc") == 0 ? &kColour : nullptr;
    if (!file) return E_FAIL;
    *data = file->data();
    *bytes = static_cast<UINT>(file->size());
    ++opened;
    return S_OK;
  }
  HRESULT Close(LPCVOID) override { return S_OK; }
  int opened = 0;
};

// A 1x1 texture of `format` holding `bytes`, shown over the target (stage 0 selects it).
Draw FormatTexel(D3DFORMAT format, std::vector<BYTE> bytes) {
  return [=](ConformanceCase &c) {
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(c.Device()->CreateTexture(1, 1, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memcpy(lr.pBits, bytes.data(), bytes.size());
    t->UnlockRect(0);
    c.ShowTexture(t);
    t->Release();
  };
}

// Clears a 32x32 target to blue and draws red on its left half; the back buffer is the target again after.
void RedOnBlue(ConformanceCase &c, IDirect3DSurface9 *target) {
  IDirect3DSurface9 *back = nullptr;
  c.Device()->GetRenderTarget(0, &back);
  c.Device()->SetRenderTarget(0, target);
  c.Device()->SetDepthStencilSurface(nullptr);
  c.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
  c.SelectDiffuse();
  c.DrawScreen(ScreenQuad(0, 0, 16, 32, kRed));
  c.Device()->SetRenderTarget(0, back);
  back->Release();
}

// A 32x32 render-target texture of `format` drawn red on blue, then shown over the back buffer.
Draw IntoTarget(D3DFORMAT format) {
  return [=](ConformanceCase &c) {
    IDirect3D9 *d3d = nullptr;
    c.Device()->GetDirect3D(&d3d);
    ASSERT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format),
              D3D_OK);
    d3d->Release();
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(c.Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
    IDirect3DSurface9 *level = nullptr;
    t->GetSurfaceLevel(0, &level);
    RedOnBlue(c, level);
    c.ShowTexture(t);
    level->Release();
    t->Release();
  };
}

// Screen vertices with two coordinate sets of three components.
struct TwoSetVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u0, v0, q0, u1, v1, q1;
};
constexpr DWORD kTwoSetFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) |
                             D3DFVF_TEXCOORDSIZE3(1);

// A quad over pixels [left, right) x [0, 64) whose coordinate sets are the same everywhere.
void TwoSetQuad(ConformanceCase &c, float left, float right, const float (&set0)[3], const float (&set1)[3]) {
  TwoSetVertex q[4];
  const float xs[2] = {left - 0.5f, right - 0.5f}, ys[2] = {-0.5f, 63.5f};
  for (int i = 0; i < 4; ++i)
    q[i] = {xs[i & 1], ys[i >> 1], 0.5f, 1, 0xFFFFFFFF, set0[0], set0[1], set0[2], set1[0], set1[1], set1[2]};
  ASSERT_EQ(c.Device()->SetFVF(kTwoSetFvf), D3D_OK);
  ASSERT_EQ(c.Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]), D3D_OK);
}

// A 1x1 V8U8 texture of offset (du, dv) in bytes.
IDirect3DTexture9 *BumpTexel(ConformanceCase &c, BYTE du, BYTE dv) {
  IDirect3DTexture9 *t = nullptr;
  EXPECT_EQ(c.Device()->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  if (!t) return nullptr;
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  static_cast<BYTE *>(lr.pBits)[0] = du;
  static_cast<BYTE *>(lr.pBits)[1] = dv;
  t->UnlockRect(0);
  return t;
}

// Image files made here, little-endian as on disk.
void Put32(std::vector<BYTE> *file, std::size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// A 32-bit BI_RGB bitmap; `texels` (A8R8G8B8, top row first) give each pixel's B, G, R and fourth byte.
std::vector<BYTE> Bitmap32(UINT width, const std::vector<DWORD> &texels) {
  const UINT height = static_cast<UINT>(texels.size()) / width;
  std::vector<BYTE> file(54 + 4 * texels.size(), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(&file, 2, static_cast<DWORD>(file.size()));
  Put32(&file, 10, 54);
  Put32(&file, 14, 40);
  Put32(&file, 18, width);
  Put32(&file, 22, height);
  file[26] = 1;   // planes
  file[28] = 32;  // bits a pixel
  for (UINT y = 0; y < height; ++y)  // bottom row first
    for (UINT x = 0; x < width; ++x) Put32(&file, 54 + 4 * ((height - 1 - y) * width + x), texels[y * width + x]);
  return file;
}

struct Masks {
  DWORD r, g, b, a;
  DWORD kind = 0x40;  // DDPF_RGB; DDPF_LUMINANCE is 0x20000
};
constexpr Masks kArgb8 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// A DDS of `bits`-bit texels with the masks given, `width` x `height` at the top. Every texel of level l is
// levelTexels[l][0], or with one value a texel, the texels of level 0 left to right, top to bottom. The mip count
// is written with or without DDSD_MIPMAPCOUNT.
std::vector<BYTE> DdsFile(UINT width, UINT height, UINT bits, const std::vector<std::vector<DWORD>> &levelTexels,
                          Masks masks, bool countFlag = true) {
  constexpr DWORD kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                  kMipCount = 0x20000, kAlphaPixels = 0x1, kComplex = 0x8, kTexture = 0x1000, kMipmap = 0x400000;
  const UINT levels = static_cast<UINT>(levelTexels.size()), bytes = bits / 8;
  std::vector<BYTE> file(128, 0);
  std::memcpy(file.data(), "DDS ", 4);
  Put32(&file, 4, 124);
  Put32(&file, 8, kCaps | kHeight | kWidth | kPitch | kPixelFormat | (countFlag ? kMipCount : 0));
  Put32(&file, 12, height);
  Put32(&file, 16, width);
  Put32(&file, 20, width * bytes);
  Put32(&file, 28, levels);
  Put32(&file, 76, 32);
  Put32(&file, 80, masks.kind | (masks.a ? kAlphaPixels : 0));
  Put32(&file, 88, bits);
  Put32(&file, 92, masks.r);
  Put32(&file, 96, masks.g);
  Put32(&file, 100, masks.b);
  Put32(&file, 104, masks.a);
  Put32(&file, 108, kTexture | (levels > 1 ? kComplex | kMipmap : 0));
  for (UINT l = 0; l < levels; ++l) {
    const UINT count = std::max(1u, width >> l) * std::max(1u, height >> l);
    for (UINT i = 0; i < count; ++i) {
      const DWORD texel = levelTexels[l].size() == count ? levelTexels[l][i] : levelTexels[l][0];
      for (UINT b = 0; b < bytes; ++b) file.push_back(static_cast<BYTE>(texel >> (8 * b)));
    }
  }
  return file;
}

// A square DDS of 32-bit texels, every texel of level l being levelTexels[l].
std::vector<BYTE> Dds32(UINT side, const std::vector<DWORD> &levelTexels, Masks masks, bool countFlag = true) {
  std::vector<std::vector<DWORD>> levels;
  for (DWORD t : levelTexels) levels.push_back({t});
  return DdsFile(side, side, 32, levels, masks, countFlag);
}

IDirect3DTexture9 *TextureFromFile(ConformanceCase &c, const std::vector<BYTE> &file) {
  IDirect3DTexture9 *t = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(c.Device(), file.data(), static_cast<UINT>(file.size()), &t), D3D_OK);
  return t;
}

// Level `level` of a file's texture over pixels [left, right) with the mip filter off.
void ShowLevel(ConformanceCase &c, IDirect3DTexture9 *t, DWORD level, float left, float right) {
  c.Device()->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  c.Device()->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, level);
  c.ShowTexture(t, left, 0, right, 64);
}

// The mip filters D3DX takes and the strips of the picture they fill, left to right.
constexpr DWORD kMipFilters[] = {0, D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, D3DX_FILTER_BOX + 1, 99, D3DX_FILTER_BOX};
constexpr UINT kMipFilterStrip = 10;

// A row of red, green, blue and white texels (left to right).
IDirect3DTexture9 *ColourRow(ConformanceCase &c) {
  return c.MakeTexture(4, 1, 1, [](UINT, UINT x, UINT) {
    static const D3DCOLOR texels[4] = {kRed, kGreen, kBlue, kWhite};
    return texels[x];
  });
}

// One texel of each source D3DX loads into an A8R8G8B8 texture with a colour key, a strip of 8 pixels each.
struct KeyedTexel {
  D3DFORMAT format;
  DWORD texel;
  D3DCOLOR key;
};
constexpr KeyedTexel kKeyedTexels[] = {
    {D3DFMT_R5G6B5, 0xF81F, 0x00FF00FF},      // no alpha in the source: the key's alpha 0 is not compared
    {D3DFMT_A4R4G4B4, 0x8F0F, 0x88FF00FF},    // matched at four bits
    {D3DFMT_A1R5G5B5, 0xFC1F, 0xFFFF00FF},    // matched at five bits
    {D3DFMT_A4L4, 0xF8, 0xFF888888},          // luminance at four bits
    {D3DFMT_R3G3B2, 0xE3, 0xFFFF00FF},        // three and two bits
    {D3DFMT_X8R8G8B8, 0x00FF00FF, 0x80FF00FF},  // the X byte is no alpha
    {D3DFMT_A8R8G8B8, 0x80FF00FF, 0xFFFF00FF},  // real alpha differs: kept
    {D3DFMT_A8R8G8B8, 0x80FF00FF, 0x80FF00FF},  // and matches
};

// A wide render target drawn red on blue, read back into system memory where its texels keep their bits, then
// copied into a texture of the same format and shown: every step of a target of that format.
Draw ReadBackThroughMemory(D3DFORMAT format, std::uint64_t red, std::uint64_t blue) {
  return [=](ConformanceCase &c) {
    const UINT bytes = format == D3DFMT_A16B16G16R16 ? 8 : 4;
    IDirect3DTexture9 *target = nullptr, *shown = nullptr;
    IDirect3DSurface9 *level = nullptr, *memory = nullptr, *shownLevel = nullptr;
    ASSERT_EQ(c.Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    ASSERT_EQ(c.Device()->CreateOffscreenPlainSurface(32, 32, format, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
    ASSERT_EQ(c.Device()->CreateTexture(32, 32, 1, 0, format, D3DPOOL_DEFAULT, &shown, nullptr), D3D_OK);
    target->GetSurfaceLevel(0, &level);
    shown->GetSurfaceLevel(0, &shownLevel);
    RedOnBlue(c, level);
    EXPECT_EQ(c.Device()->GetRenderTargetData(level, memory), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(memory->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint64_t left = 0, right = 0;
    std::memcpy(&left, static_cast<const BYTE *>(lr.pBits) + 8 * lr.Pitch + 8 * bytes, bytes);
    std::memcpy(&right, static_cast<const BYTE *>(lr.pBits) + 8 * lr.Pitch + 24 * bytes, bytes);
    memory->UnlockRect();
    EXPECT_EQ(left, red) << std::hex << left;
    EXPECT_EQ(right, blue) << std::hex << right;
    EXPECT_EQ(c.Device()->UpdateSurface(memory, nullptr, shownLevel, nullptr), D3D_OK);
    c.ShowTexture(shown);
    for (IUnknown *u : std::initializer_list<IUnknown *>{shownLevel, memory, level, shown, target}) u->Release();
  };
}

// A point from a vertex shader that writes the size given, in green at the centre.
Draw ShaderPoint(const char *size) {
  return [=](ConformanceCase &c) {
    const float green[4] = {0, 1, 0, 1};
    c.Device()->SetVertexShaderConstantF(0, green, 1);
    const std::string vs =
        std::string("vs_1_1\ndcl_position v0\ndef c1, ") + size + ", 0, 0, 0\nmov oPos, v0\nmov oD0, c0\nmov oPts, c1.x\n";
    c.Shaders(vs.c_str(), nullptr);
    c.SelectDiffuse();
    const WorldVertex centre = {0, 0, 0.5f, 0, 0, -1, kWhite, 0, 0};
    ASSERT_EQ(c.Device()->SetFVF(kWorldFvf), D3D_OK);
    ASSERT_EQ(c.Device()->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &centre, sizeof centre), D3D_OK);
  };
}

std::vector<Probe> MipFilterProbes() {
  std::vector<Probe> probes;
  for (UINT i = 0; i < std::size(kMipFilters); ++i) probes.push_back({i * kMipFilterStrip + 5, 32, 0xFF808080});
  return probes;
}

const Case kCases[] = {
    // With the default stage states (colour MODULATE texture by current, alpha SELECTARG1 texture)
    // and no texture, the vertex colour and alpha come through: blending and the alpha test see them.
    {"UntexturedStageKeepsTheVertexAlphaForBlending",
     [](ConformanceCase &c) {
       c.State(D3DRS_ALPHABLENDENABLE, TRUE);
       c.State(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
       c.State(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, 0x80FF0000));
     },
     {{8, 8, 0xBFA02020}, {48, 8, kBack}}},
    {"UntexturedStageKeepsTheVertexAlphaForTheAlphaTest",
     [](ConformanceCase &c) {
       c.State(D3DRS_ALPHATESTENABLE, TRUE);
       c.State(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
       c.State(D3DRS_ALPHAREF, 0x80);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, 0x40FF0000));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, 0xC000FF00));
     },
     {{8, 8, kBack}, {48, 8, 0xC000FF00}}},
    {"UntexturedStagePassesTheOtherArgumentOfAnAdd",
     [](ConformanceCase &c) {
       c.Stage(0, D3DTSS_COLOROP, D3DTOP_ADD);
       c.Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
       c.Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
       c.Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
       c.Stage(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, 0x60204080));
     },
     {{30, 30, 0x60204080}}},

    // Specular light needs the light in front of the surface (N.L > 0), not only N.H > 0: a light
    // grazing from behind (left) leaves no highlight, one from the front (right) a full one.
    {"NoSpecularFromALightBehindTheSurface",
     [](ConformanceCase &c) {
       SpecularOnly(c, {-0.9f, 0, -0.4359f}, -1, 0);
       SpecularOnly(c, {0, 0, 1}, 0, 1);
     },
     {{16, 32, kBlack}, {48, 32, kWhite}}},

    // Linear fog with start = end: nothing before that depth is fogged, everything beyond it is.
    {"TableFogWithStartEqualToEnd", FogStartEqualsEnd(D3DRS_FOGTABLEMODE), {{16, 32, kWhite}, {48, 32, kRed}}},
    {"VertexFogWithStartEqualToEnd", FogStartEqualsEnd(D3DRS_FOGVERTEXMODE), {{16, 32, kWhite}, {48, 32, kRed}}},

    // A vertex shader that writes no oFog, drawn with vertex fog: the factor reads 0 (all fog), the
    // same on every run; one that writes 1 is not fogged.
    {"VertexFogWithoutAShaderFogOutputReadsZero", ShaderFog("vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oD0, c0\n"),
     {{16, 32, kRed}, {48, 32, kRed}}},
    {"VertexFogFromAShaderFogOutput",
     ShaderFog("vs_1_1\ndcl_position v0\ndef c1, 1, 1, 1, 1\nmov oPos, v0\nmov oD0, c0\nmov oFog, c1.x\n"),
     {{16, 32, kGreen}}},

    // Without a mip filter MAXMIPLEVEL (or the texture's LOD) names the level sampled.
    {"MaxMipLevelWithoutMipFilterPicksTheLevel",
     LevelWithoutMipFilter(
         [](ConformanceCase &c, IDirect3DTexture9 *) { c.Device()->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2); }),
     {{8, 8, kBlue}, {56, 56, kBlue}}},
    {"SetLodWithoutMipFilterPicksTheLevel",
     LevelWithoutMipFilter([](ConformanceCase &, IDirect3DTexture9 *t) { t->SetLOD(1); }), {{8, 8, kGreen}}},
    {"NoMipFilterAndNoMaxLevelSamplesTheTopLevel", LevelWithoutMipFilter([](ConformanceCase &, IDirect3DTexture9 *) {}),
     {{8, 8, kRed}}},

    // Point sprites replace the texture coordinates for a pixel shader too (top-left is (0, 0)).
    {"PointSpriteCoordinatesReachAPixelShader",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 2, 1, Checker);
       c.Device()->SetTexture(0, t);
       c.State(D3DRS_POINTSPRITEENABLE, TRUE);
       c.State(D3DRS_POINTSIZE, F(32.0f));
       c.Shaders(nullptr, "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n");
       c.DrawScreen({{32, 32, 0.5f, 1, kWhite, 0.9f, 0.9f}}, D3DPT_POINTLIST);
       t->Release();
     },
     {{24, 24, kRed}, {40, 24, kGreen}, {24, 40, kBlue}, {40, 40, kWhite}}},

    // POINTSIZE_MAX clamps the size a vertex shader writes; a point of size 0 draws nothing.
    {"PointSizeFromAVertexShaderIsClamped",
     [](ConformanceCase &c) {
       c.State(D3DRS_POINTSIZE_MAX, F(8.0f));
       ShaderPoint("32")(c);
     },
     {{32, 32, kGreen}, {34, 32, kGreen}, {38, 32, kBack}, {24, 32, kBack}}},
    {"PointOfSizeZeroDrawsNothing",
     [](ConformanceCase &c) {
       c.State(D3DRS_POINTSIZE_MIN, F(0.0f));
       c.State(D3DRS_POINTSIZE, F(0.0f));
       c.SelectDiffuse();
       c.DrawScreen({{32, 32, 0.5f, 1, kGreen, 0, 0}}, D3DPT_POINTLIST);
       c.State(D3DRS_POINTSIZE, F(1.0f));
       c.DrawScreen({{16, 16, 0.5f, 1, kGreen, 0, 0}}, D3DPT_POINTLIST);
     },
     {{32, 32, kBack}, {16, 16, kGreen}}},

    // D3DTTFF_COUNT1 shapes what fixed-function stages read; a pixel shader gets the coordinates whole.
    {"CountOneLeavesThePixelShadersCoordinatesWhole",
     [](ConformanceCase &c) {
       c.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT1);
       c.Shaders(nullptr, "ps_2_0\ndcl t0\ndef c0, 0, 0, 0, 1\nmov r0, c0\nmov r0.xy, t0\nmov oC0, r0\n");
       auto quad = WorldQuad(-1, 1, {0, 0, -1}, kWhite);
       for (WorldVertex &v : quad) v.u = 0.25f, v.v = 0.75f;
       c.DrawWorld(quad);
     },
     {{32, 32, 0xFF40BF00}}},

    // A shader input the vertices lack reads 0 in every component (the fixed-function diffuse
    // colour alone reads white).
    {"MissingShaderInputReadsZero",
     [](ConformanceCase &c) {
       c.Shaders("vs_2_0\ndcl_position v0\ndcl_texcoord3 v1\nmov oPos, v0\nmov oD0, v1\n",
                 "ps_2_0\ndcl v0\nmov oC0, v0\n");
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kWhite));
     },
     {{32, 32, 0x00000000}}},
    // A pixel shader assembled from a file that only the include handler knows, whose texts end in
    // a zero byte: the handler serves the main file and its include.
    {"ShaderAssembledThroughAnIncludeHandler",
     [](ConformanceCase &c) {
       CZeroEndedFiles files;
       ID3DXBuffer *code = nullptr, *errors = nullptr;
       EXPECT_EQ(D3DXAssembleShaderFromFileA("main.psh", nullptr, &files, 0, &code, &errors), D3D_OK)
           << (errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
       if (errors) errors->Release();
       EXPECT_EQ(files.opened, 2);
       ASSERT_NE(code, nullptr);
       c.Bind(code, true);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kWhite));
     },
     {{32, 32, kGreen}}},
    // Texels loaded by D3DX: a colour key matched at the 16-bit source's precision leaves a hole
    // (left); a signed V8U8 texel without offset comes out as the middle grey of an unsigned format.
    {"D3DXKeysAtTheSourcePrecisionAndBiasesSignedTexels",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *t = nullptr;
       ASSERT_EQ(c.Device()->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
       IDirect3DSurface9 *level = nullptr;
       t->GetSurfaceLevel(0, &level);
       const WORD magenta = 0xF81F, noOffset = 0;
       const RECT one = {0, 0, 1, 1}, left = {0, 0, 1, 1}, right = {1, 0, 2, 1};
       EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &left, &magenta, D3DFMT_R5G6B5, 2, nullptr, &one,
                                           D3DX_FILTER_NONE, 0xFFFF00FF),
                 D3D_OK);
       EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &right, &noOffset, D3DFMT_V8U8, 2, nullptr, &one,
                                           D3DX_FILTER_NONE, 0),
                 D3D_OK);
       level->Release();
       c.AlphaAboveZero();
       c.ShowTexture(t);
       t->Release();
     },
     {{16, 32, kBack}, {48, 32, 0xFF8080FF}}},
    // A 32-bit bitmap whose fourth bytes are set keeps them as alpha: red at alpha 0x80 blends over the
    // grey (top left); one whose fourth bytes are all zero is opaque (bottom).
    {"D3DXBitmapAlphaBlendsOverTheBackground",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *alpha = TextureFromFile(c, Bitmap32(2, {0x80FF0000, 0xFF00FF00}));
       IDirect3DTexture9 *opaque = TextureFromFile(c, Bitmap32(2, {0x00FF0000, 0x0000FF00}));
       ASSERT_TRUE(alpha && opaque);
       D3DSURFACE_DESC d{};
       alpha->GetLevelDesc(0, &d);
       EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
       c.State(D3DRS_ALPHABLENDENABLE, TRUE);
       c.State(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
       c.State(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
       c.ShowTexture(alpha, 0, 0, 64, 32);
       c.ShowTexture(opaque, 0, 32, 64, 64);
       alpha->Release();
       opaque->Release();
     },
     // 0xFF * 128/255 + 0x40 * 127/255 = 159.9 and 0x40 * 127/255 = 31.9; the target's alpha blends too:
     // 128/255 * 128/255 + 127/255 = 0.75.
     {{16, 16, 0xBFA02020}, {48, 16, kGreen}, {16, 48, kRed}, {48, 48, kGreen}}},
    // D3DX reads a DDS whose red mask is the low ten bits as A2R10G10B10 and keeps the bits where they
    // stand, so those bits show as blue (left); the other ten-bit masks make A2B10G10R10, where they are red.
    {"D3DXDdsTenBitMasksAreReadAsD3DXReadsThem",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *low = TextureFromFile(c, Dds32(1, {0xC00003FF}, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}));
       IDirect3DTexture9 *high = TextureFromFile(c, Dds32(1, {0xC00003FF}, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}));
       ASSERT_TRUE(low && high);
       c.ShowTexture(low, 0, 0, 32, 64);
       c.ShowTexture(high, 32, 0, 64, 64);
       low->Release();
       high->Release();
     },
     {{16, 32, kBlue}, {48, 32, kRed}}},
    // A DDS that counts its three levels without DDSD_MIPMAPCOUNT keeps them: level 1 is its green
    // (left) and level 2 its blue (right), not filtered down from the red top.
    {"D3DXDdsMipCountWithoutItsFlagKeepsTheLevels",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *t = TextureFromFile(c, Dds32(4, {kRed, kGreen, kBlue}, kArgb8, false));
       ASSERT_NE(t, nullptr);
       ShowLevel(c, t, 1, 0, 32);
       ShowLevel(c, t, 2, 32, 64);
       t->Release();
     },
     {{16, 32, kGreen}, {48, 32, kBlue}}},
    // D3DX never fails on the mip filter: what names no filter filters with the box, so the 1x1 level
    // of red, green, blue and white is their mean whichever is given (one strip each).
    {"D3DXMipFiltersThatNameNoFilterUseTheBox",
     [](ConformanceCase &c) {
       const std::vector<BYTE> file = Bitmap32(2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
       for (UINT i = 0; i < std::size(kMipFilters); ++i) {
         SCOPED_TRACE(kMipFilters[i]);
         IDirect3DTexture9 *t = nullptr;
         ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(c.Device(), file.data(), static_cast<UINT>(file.size()),
                                                       D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                                       D3DPOOL_MANAGED, D3DX_FILTER_NONE, kMipFilters[i], 0, nullptr,
                                                       nullptr, &t),
                   D3D_OK);
         EXPECT_EQ(t->GetLevelCount(), 2u);
         ShowLevel(c, t, 1, float(i * kMipFilterStrip), float((i + 1) * kMipFilterStrip));
         t->Release();
       }
     },
     MipFilterProbes()},
    // Every format the adapter offers is sampled as Direct3D defines it, signed ones signed (a
    // negative channel shows as 0); what has no form here is refused.
    {"TextureV8U8SamplesSigned", FormatTexel(D3DFMT_V8U8, {0x40, 0xC0}), {{30, 30, 0xFF8000FF}}},
    {"TextureQ8W8V8U8SamplesSigned", FormatTexel(D3DFMT_Q8W8V8U8, {0x7F, 0x81, 0x40, 0x7F}), {{30, 30, 0xFFFF0080}}},
    {"TextureV16U16SamplesSigned", FormatTexel(D3DFMT_V16U16, {0xFF, 0x3F, 0x01, 0x80}), {{30, 30, 0xFF8000FF}}},
    {"TextureG16R16", FormatTexel(D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x80}), {{30, 30, 0xFFFF80FF}}},
    {"TextureA16B16G16R16", FormatTexel(D3DFMT_A16B16G16R16, {0, 0, 0xFF, 0xFF, 0, 0, 0x00, 0x80}),
     {{30, 30, 0x8000FF00}}},
    {"TextureL16", FormatTexel(D3DFMT_L16, {0x80, 0x80}), {{30, 30, 0xFF808080}}},
    {"TextureA2R10G10B10", FormatTexel(D3DFMT_A2R10G10B10, {0x00, 0x02, 0xF0, 0xFF}), {{30, 30, 0xFFFF0080}}},
    {"TextureA2B10G10R10", FormatTexel(D3DFMT_A2B10G10R10, {0xFF, 0x03, 0x00, 0xE0}), {{30, 30, 0xFFFF0080}}},
    {"RenderIntoG16R16", IntoTarget(D3DFMT_G16R16), {{8, 8, 0xFFFF00FF}, {48, 8, 0xFF0000FF}}},
    {"RenderIntoA2R10G10B10", IntoTarget(D3DFMT_A2R10G10B10), {{8, 8, kRed}, {48, 8, kBlue}}},
    {"RenderIntoA16B16G16R16", IntoTarget(D3DFMT_A16B16G16R16), {{8, 8, kRed}, {48, 8, kBlue}}},
    {"FormatsWithoutAFormHereAreRefused",
     [](ConformanceCase &c) {
       IDirect3D9 *d3d = nullptr;
       c.Device()->GetDirect3D(&d3d);
       for (D3DFORMAT f : {D3DFMT_L6V5U5, D3DFMT_X8L8V8U8, D3DFMT_UYVY, D3DFMT_YUY2})
         EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f),
                   D3DERR_NOTAVAILABLE)
             << f;
       for (D3DFORMAT f : {D3DFMT_V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16, D3DFMT_L16, D3DFMT_G16R16})
         EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f), D3D_OK) << f;
       d3d->Release();
     },
     {{30, 30, kBack}}},
    // ps_1_1 lookups of a stage D3DTTFF_PROJECTED marks divide by the coordinate its count names:
    // (0.75, 2.25, 3) reads (0.25, 0.75), the blue texel (unprojected and clamped it would be white).
    {"Ps11TexDividesAProjectedStage",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 2, 1, Checker);
       c.Device()->SetTexture(0, t);
       c.Device()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
       c.Device()->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
       c.Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
       c.Shaders(nullptr, "ps_1_1\ntex t0\nmov r0, t0\n");
       TwoSetQuad(c, 0, 64, {0.75f, 2.25f, 3}, {0, 0, 1});
       t->Release();
     },
     {{32, 32, kBlue}}},
    // texbem moves stage 1's coordinate by the bump matrix times the signed V8U8 texel: half a
    // texture to the right (left half: red becomes blue), none for a zero texel (right half: red).
    {"Ps11TexbemOffsetsByTheSignedTexel",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *row = ColourRow(c);
       IDirect3DTexture9 *half = BumpTexel(c, 0x40, 0x00), *none = BumpTexel(c, 0x00, 0x00);
       ASSERT_TRUE(row && half && none);
       c.Stage(1, D3DTSS_BUMPENVMAT00, F(1));
       c.Stage(1, D3DTSS_BUMPENVMAT11, F(1));
       c.Device()->SetTexture(1, row);
       c.Shaders(nullptr, "ps_1_1\ntex t0\ntexbem t1, t0\nmov r0, t1\n");
       c.Device()->SetTexture(0, half);
       TwoSetQuad(c, 0, 32, {0.5f, 0.5f, 1}, {0.125f, 0.5f, 1});
       c.Device()->SetTexture(0, none);
       TwoSetQuad(c, 32, 64, {0.5f, 0.5f, 1}, {0.125f, 0.5f, 1});
       row->Release();
       half->Release();
       none->Release();
     },
     {{16, 32, kBlue}, {48, 32, kRed}}},
    // A texbem stage D3DTTFF_PROJECTED marks divides its coordinate before the (here zero) offset:
    // (0.75, 1, 2) reads 0.375 of the row, its green texel (undivided it would be blue).
    {"Ps11TexbemDividesAProjectedStage",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *row = ColourRow(c), *none = BumpTexel(c, 0x00, 0x00);
       ASSERT_TRUE(row && none);
       c.Stage(1, D3DTSS_BUMPENVMAT00, F(1));
       c.Stage(1, D3DTSS_BUMPENVMAT11, F(1));
       c.Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
       c.Device()->SetTexture(0, none);
       c.Device()->SetTexture(1, row);
       c.Shaders(nullptr, "ps_1_1\ntex t0\ntexbem t1, t0\nmov r0, t1\n");
       TwoSetQuad(c, 0, 64, {0.5f, 0.5f, 1}, {0.75f, 1, 2});
       row->Release();
       none->Release();
     },
     {{32, 32, kGreen}}},
    // texbeml scales the looked-up colour by the bump texel's third component times BUMPENVLSCALE plus
    // BUMPENVLOFFSET: 1 x 0.5 + 0 on the left, 1 x 0.25 + 0.5 on the right (alpha kept at 1 by the shader).
    {"Ps11TexbemlScalesByTheLuminance",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *row = ColourRow(c), *bump = nullptr;
       ASSERT_EQ(c.Device()->CreateTexture(1, 1, 1, 0, D3DFMT_Q8W8V8U8, D3DPOOL_MANAGED, &bump, nullptr), D3D_OK);
       D3DLOCKED_RECT lr{};
       ASSERT_EQ(bump->LockRect(0, &lr, nullptr, 0), D3D_OK);
       const BYTE texel[4] = {0x00, 0x00, 0x7F, 0x7F};  // u, v, w (the luminance), q
       std::memcpy(lr.pBits, texel, 4);
       bump->UnlockRect(0);
       c.Device()->SetTexture(0, bump);
       c.Device()->SetTexture(1, row);
       c.Shaders(nullptr, "ps_1_1\ndef c0, 1, 1, 1, 0\ndef c1, 0, 0, 0, 1\ntex t0\ntexbeml t1, t0\nmad r0, t1, c0, c1\n");
       c.Stage(1, D3DTSS_BUMPENVLSCALE, F(0.5f));
       c.Stage(1, D3DTSS_BUMPENVLOFFSET, F(0));
       TwoSetQuad(c, 0, 32, {0.5f, 0.5f, 1}, {0.125f, 0.5f, 1});
       c.Stage(1, D3DTSS_BUMPENVLSCALE, F(0.25f));
       c.Stage(1, D3DTSS_BUMPENVLOFFSET, F(0.5f));
       TwoSetQuad(c, 32, 64, {0.5f, 0.5f, 1}, {0.125f, 0.5f, 1});
       row->Release();
       bump->Release();
     },
     {{16, 32, 0xFF800000}, {48, 32, 0xFFBF0000}}},
    // POINTSIZE_MIN raises the size a vertex shader writes as POINTSIZE_MAX lowers it.
    {"PointSizeFromAVertexShaderIsRaisedToTheMinimum",
     [](ConformanceCase &c) {
       c.State(D3DRS_POINTSIZE_MIN, F(8.0f));
       ShaderPoint("1")(c);
     },
     {{32, 32, kGreen}, {34, 32, kGreen}, {29, 32, kGreen}, {38, 32, kBack}, {24, 32, kBack}}},
    // Colour keys by D3DX, one texel a strip (kKeyedTexels): the key's alpha counts only where the source has
    // alpha, and the match is made at the source's own precision. Keyed texels are transparent black.
    {"D3DXKeysMatchAtTheSourcePrecisionAndOnlyWithItsAlpha",
     [](ConformanceCase &c) {
       IDirect3DTexture9 *t = nullptr;
       ASSERT_EQ(c.Device()->CreateTexture(8, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
       IDirect3DSurface9 *level = nullptr;
       t->GetSurfaceLevel(0, &level);
       for (LONG i = 0; i < LONG(std::size(kKeyedTexels)); ++i) {
         const KeyedTexel &k = kKeyedTexels[i];
         const RECT one = {0, 0, 1, 1}, at = {i, 0, i + 1, 1};
         EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &at, &k.texel, k.format, 4, nullptr, &one,
                                             D3DX_FILTER_NONE, k.key),
                   D3D_OK)
             << i;
       }
       level->Release();
       c.AlphaAboveZero();
       c.ShowTexture(t);
       t->Release();
     },
     {{4, 32, kBack}, {12, 32, kBack}, {20, 32, kBack}, {28, 32, kBack}, {36, 32, kBack}, {44, 32, kBack},
      {52, 32, 0x80FF00FF}, {60, 32, kBack}}},
    // Files without alpha loaded with a colour key and no format asked for move to the format with alpha, so
    // their keyed texels (left) become transparent: X8R8G8B8 (top), X1R5G5B5 (middle), L8 (bottom).
    {"D3DXKeyedFilesMoveToAFormatWithAlpha",
     [](ConformanceCase &c) {
       struct File {
         std::vector<BYTE> bytes;
         D3DFORMAT expected;
         D3DCOLOR key;
       } files[] = {
           {DdsFile(2, 1, 32, {{0x00FF00FF, 0x0000FF00}}, {0xFF0000, 0xFF00, 0xFF, 0}), D3DFMT_A8R8G8B8, 0xFFFF00FF},
           {DdsFile(2, 1, 16, {{0x7C1F, 0x03E0}}, {0x7C00, 0x3E0, 0x1F, 0}), D3DFMT_A1R5G5B5, 0xFFFF00FF},
           {DdsFile(2, 1, 8, {{0x80, 0xFF}}, {0xFF, 0, 0, 0, 0x20000}), D3DFMT_A8L8, 0xFF808080},
       };
       c.AlphaAboveZero();
       for (int i = 0; i < 3; ++i) {
         IDirect3DTexture9 *t = nullptr;
         ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(c.Device(), files[i].bytes.data(), UINT(files[i].bytes.size()),
                                                       D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                       D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                       files[i].key, nullptr, nullptr, &t),
                   D3D_OK)
             << i;
         D3DSURFACE_DESC d{};
         t->GetLevelDesc(0, &d);
         EXPECT_EQ(d.Format, files[i].expected) << i;
         c.ShowTexture(t, 0, float(i * 20), 64, float(i * 20 + 20));
         t->Release();
       }
     },
     {{16, 10, kBack}, {48, 10, kGreen}, {16, 30, kBack}, {48, 30, kGreen}, {16, 50, kBack}, {48, 50, kWhite}}},
    // D3DX converts unsigned texels into signed formats as 2x - 1: the source's 0x80 is about 0 and its 0 is
    // -1 (both show as 0), its 0xFF is +1. Left V8U8, middle V16U16, right Q8W8V8U8 (whose q, from alpha 0, is -1).
    {"D3DXUnsignedToSignedTexelsAreBiased",
     [](ConformanceCase &c) {
       const D3DFORMAT formats[] = {D3DFMT_V8U8, D3DFMT_V16U16, D3DFMT_Q8W8V8U8};
       const DWORD source = 0x008000FF;
       for (int i = 0; i < 3; ++i) {
         IDirect3DTexture9 *t = nullptr;
         ASSERT_EQ(c.Device()->CreateTexture(1, 1, 1, 0, formats[i], D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
         IDirect3DSurface9 *level = nullptr;
         t->GetSurfaceLevel(0, &level);
         const RECT one = {0, 0, 1, 1};
         EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, &source, D3DFMT_A8R8G8B8, 4, nullptr, &one,
                                             D3DX_FILTER_NONE, 0),
                   D3D_OK)
             << formats[i];
         level->Release();
         c.ShowTexture(t, float(i * 20), 0, float(i * 20 + 20), 64);
         t->Release();
       }
     },
     {{10, 32, 0xFF0000FF}, {30, 32, 0xFF0000FF}, {50, 32, 0x000000FF}}},
    // The cube creator takes every mip filter too: the 1x1 level of each face is the mean of the image.
    {"D3DXCubeMipFiltersThatNameNoFilterUseTheBox",
     [](ConformanceCase &c) {
       const std::vector<BYTE> file = Bitmap32(2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
       c.SelectTexture();
       c.Device()->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
       c.Device()->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1);
       for (UINT i = 0; i < std::size(kMipFilters); ++i) {
         SCOPED_TRACE(kMipFilters[i]);
         IDirect3DCubeTexture9 *cube = nullptr;
         ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(c.Device(), file.data(), static_cast<UINT>(file.size()),
                                                           D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                           D3DX_FILTER_NONE, kMipFilters[i], 0, nullptr, nullptr,
                                                           &cube),
                   D3D_OK);
         EXPECT_EQ(cube->GetLevelCount(), 2u);
         c.Device()->SetTexture(0, cube);
         TwoSetQuad(c, float(i * kMipFilterStrip), float((i + 1) * kMipFilterStrip), {1, 0, 0}, {0, 0, 1});
         c.Device()->SetTexture(0, nullptr);
         cube->Release();
       }
     },
     MipFilterProbes()},
    // Targets of the wide formats are read back bit for bit and shown again from memory.
    {"ReadBackG16R16", ReadBackThroughMemory(D3DFMT_G16R16, 0x0000FFFF, 0), {{8, 8, 0xFFFF00FF}, {48, 8, 0xFF0000FF}}},
    {"ReadBackA2R10G10B10", ReadBackThroughMemory(D3DFMT_A2R10G10B10, 0xFFF00000, 0xC00003FF),
     {{8, 8, kRed}, {48, 8, kBlue}}},
    {"ReadBackA16B16G16R16", ReadBackThroughMemory(D3DFMT_A16B16G16R16, 0xFFFF00000000FFFFull, 0xFFFFFFFF00000000ull),
     {{8, 8, kRed}, {48, 8, kBlue}}},
    {"MissingFixedFunctionDiffuseReadsWhite",
     [](ConformanceCase &c) {
       c.SelectDiffuse();
       ASSERT_EQ(c.Device()->SetFVF(D3DFVF_XYZ), D3D_OK);
       const float quad[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
       ASSERT_EQ(c.Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
     },
     {{32, 32, kWhite}}},
};

TEST_P(ConformanceCase, ShowsItsPixels) {
  const Case &c = GetParam();
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  c.draw(*this);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ExpectProbes(ReadBack(), c.probes);
}

INSTANTIATE_TEST_SUITE_P(Table, ConformanceCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fernmoor::d3d9::testing
