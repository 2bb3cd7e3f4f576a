// The table of visual cases: each draws a small picture on a 64x64 back buffer (cleared to grey,
// depth 1, stencil 0; lighting and culling off) and names the pixels it must show.
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "d3dx9shader.h"
#include "visual_harness.h"

namespace fernmoor::d3d9::testing {
namespace {

// Draws small pictures with a Direct3D 9 device and compares chosen pixels with expected colours,
// one googletest case for each row of a table. A row joins a name, a drawing function and its
// probes; helpers such as Blend or StencilOp build drawing functions as lambdas that capture their
// parameters by value, because the rows are built before a device is there and run later. The test
// body opens a scene, runs the row's function on the fixture, closes the scene, reads the picture
// back and checks the probes. Drawing works through device state that stands until it is changed,
// so the order of calls inside a row matters: a second draw often shows what a first one left in
// the depth buffer, the stencil or another target.
class VisualCase;
using Draw = std::function<void(VisualCase &)>;

// One row of the table. It owns its drawing function and probes, so a row can be copied and run
// without the helper that built it.
struct Case {
  // Becomes the last part of the test's name, so googletest needs it to be unique and made of
  // letters, digits and underscores.
  const char *name;
  // Runs inside an open scene and must leave its picture in the back buffer, and the scene open,
  // when it returns.
  Draw draw;
  // These are the pixels handed to the check; whatever a case draws elsewhere is not compared.
  std::vector<Probe> probes;
};

// Failures name the case, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Grey of a given share of white, rounded to 8 bits: what filtering between texels whose channels are 0 and 255
// gives (within one step, the sampler's weights having 8 bits).
constexpr D3DCOLOR Grey(double white) {
  // Adding 0.5 before the cast rounds to the nearest step, as the cast itself cuts off the
  // fraction: Grey(0.5) is 127.5 + 0.5 = 128, or 0xFF808080. The share must lie in 0..1, or the
  // channels would spill into each other.
  const auto g = static_cast<D3DCOLOR>(white * 255 + 0.5);
  return 0xFF000000u | g << 16 | g << 8 | g;
}

// The fixture that drawing functions receive. It opens the base class's helpers to free functions
// and lambdas, which are not members, and adds short forms for setting state.
class VisualCase : public VisualTest, public ::testing::WithParamInterface<Case> {
 public:
  IDirect3DDevice9 *Device() { return device; }
  using VisualTest::DrawScreen;
  using VisualTest::DrawWorld;
  using VisualTest::MakeCube;
  using VisualTest::MakeTexture;
  using VisualTest::back;

  // Stage 0 passes the diffuse colour (or the texture) through unchanged.
  void SelectDiffuse() { Select(D3DTA_DIFFUSE); }
  // Takes alpha from the texture as well, so a probe of a textured quad also checks the alpha that
  // was sampled.
  void SelectTexture() { Select(D3DTA_TEXTURE); }
  // SELECTARG1 ignores the second argument and the incoming colour. Without it stage 0 would keep
  // Direct3D's default colour operation, which multiplies the texture by the current colour.
  // Colour and alpha are set together so that both come from one source.
  void Select(DWORD arg) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg);
  }
  // A full-target quad through a bound texture with point sampling.
  void TexturedQuad(IDirect3DBaseTexture9 *texture, float u0, float v0, float u1, float v1, float size = 64) {
    // No filter is set here: point sampling is the Direct3D 9 default, and a case that sets a
    // filter or address mode before the call keeps it. The texture is still bound on return.
    SelectTexture();
    device->SetTexture(0, texture);
    // The texture's rectangle u0..u1, v0..v1 is stretched over size x size pixels from the top
    // left corner, so a size below 64 shrinks the texture and leaves the rest of the target as it
    // was.
    DrawScreen(ScreenQuad(0, 0, size, size, kWhite, 0.5f, u0, v0, u1, v1));
  }
  void Sampler(D3DSAMPLERSTATETYPE type, DWORD value) { device->SetSamplerState(0, type, value); }
  void State(D3DRENDERSTATETYPE type, DWORD value) { device->SetRenderState(type, value); }
  // Direct3D takes float states as a DWORD holding the float's bits, not its value: F(1.0f) is
  // 0x3F800000, where a plain cast would give 1. Copying the bytes keeps clear of the aliasing
  // rules a pointer cast would break.
  static DWORD F(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
  }
};

// Every level its own colour.
D3DCOLOR LevelColour(UINT level, UINT, UINT) {
  // A 64x64 texture has seven levels (64, 32, 16, 8, 4, 2, 1), which is the length of this table.
  // The index is not checked, so a larger texture needs more entries.
  static const D3DCOLOR colours[] = {kRed, kGreen, kBlue, kYellow, kCyan, kWhite, kWhite};
  return colours[level];
}

// Builds a case that shows the texture beyond its 0..1 range. Only the u range is a parameter; v
// runs 0..2 in every use, also where u runs -1..1.
Draw AddressMode(DWORD mode, float u0, float u1) {
  return [=](VisualCase &c) {
    // As the probes show, the four texels are red and green in the upper row, blue and white in
    // the lower. Two units of u over 64 pixels make one repeat 32 pixels wide.
    IDirect3DTexture9 *t = c.MakeTexture(2, 2, 1, Checker);
    c.Sampler(D3DSAMP_ADDRESSU, mode);
    c.Sampler(D3DSAMP_ADDRESSV, mode);
    // Read in border mode alone; cyan is not among the texture's colours, so a border texel can't
    // be taken for a wrapped or clamped one.
    c.Sampler(D3DSAMP_BORDERCOLOR, kCyan);
    c.TexturedQuad(t, u0, 0, u1, 2);
    t->Release();
  };
}

// Builds a case that draws a shrunken mipmapped texture, where the colour tells which level was
// sampled. `states` changes the sampler for the case.
Draw Mip(std::function<void(VisualCase &)> states) {
  return [=](VisualCase &c) {
    // The cases sample levels 0, 2 and 3, so the chain has to reach down at least to 8x8.
    IDirect3DTexture9 *t = c.MakeTexture(64, 64, 0, LevelColour);
    c.Sampler(D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // Runs after the mip filter is set, so a case can replace it. From level 2 (blue), a filter of
    // NONE goes back to level 0 (red), a largest allowed level of 3 gives yellow, and a bias of 1
    // gives 2 + 1 = 3, yellow too.
    states(c);
    c.TexturedQuad(t, 0, 0, 1, 1, 16);  // 64 texels on 16 pixels: level 2
    t->Release();
  };
}

// Builds a case that blends one flat colour over the grey background. For 0x80FF0000 with source
// alpha, the share is 128/255 = 0.502: red is 0.502 * 255 + 0.498 * 64 = 160 (0xA0), green and
// blue 0.498 * 64 = 32 (0x20), alpha 0.502 * 128 + 0.498 * 255 = 191 (0xBF).
Draw Blend(DWORD src, DWORD dest, DWORD op, D3DCOLOR colour, std::function<void(VisualCase &)> more = nullptr) {
  return [=](VisualCase &c) {
    c.SelectDiffuse();
    c.State(D3DRS_ALPHABLENDENABLE, TRUE);
    c.State(D3DRS_SRCBLEND, src);
    c.State(D3DRS_DESTBLEND, dest);
    // REVSUBTRACT is target minus source: 0x40 - 0x20 = 0x20 in colour, 0xFF - 0xFF = 0 in alpha.
    // MIN and MAX compare channel by channel and take no notice of the factors.
    c.State(D3DRS_BLENDOP, op);
    // Last before the draw, so it can add states or replace those above. The check is needed
    // because calling an empty std::function throws.
    if (more) more(c);
    // Only the left half is drawn, so the right half still shows the background.
    c.DrawScreen(ScreenQuad(0, 0, 32, 64, colour));
  };
}


// Stage 0 combines a texture of one colour with the diffuse colour by `op`.
Draw StageOp(DWORD op, D3DCOLOR texel, D3DCOLOR diffuse, std::function<void(VisualCase &)> more = nullptr) {
  return [=](VisualCase &c) {
    // A single texel gives the same colour at whatever coordinates the quad carries, so the result
    // depends on the operation alone.
    IDirect3DTexture9 *t = c.MakeTexture(1, 1, 1, [=](UINT, UINT, UINT) { return texel; });
    c.Device()->SetTexture(0, t);
    // Argument 1 is the texture and argument 2 the diffuse colour, which matters where the
    // operation is not symmetric: SUBTRACT gives 0x80 - 0x40 = 0x40 in red. BLENDDIFFUSEALPHA with
    // alpha 0x40 takes a quarter of the red texel and three quarters of the blue diffuse, about
    // 0x3F and 0xBF.
    c.Device()->SetTextureStageState(0, D3DTSS_COLOROP, op);
    c.Device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    c.Device()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha bypasses `op` and comes from the diffuse colour, so a probe's alpha is that of the
    // vertices: 0x40 in the blend case.
    c.Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    c.Device()->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // Lets a case set up further stages or render states once stage 0 is complete.
    if (more) more(c);
    c.DrawScreen(ScreenQuad(0, 0, 64, 64, diffuse));
    // Unbinding first makes the device give up its reference, so the Release below gives back the
    // one this case holds.
    c.Device()->SetTexture(0, nullptr);
    t->Release();
  };
}

// A world quad over the whole target facing the viewer, lit by one directional light.
Draw Lit(float x, float y, float z, D3DCOLOR ambient) {
  // The direction is the way the light travels, and the quad's normals point to -z. The diffuse
  // share is the dot product of the normal and the reversed direction, cut off at 0: (0, 0, 1)
  // gives 1, (0, 0.866, 0.5) gives 0.5 and so red 0x80, (0, 0, -1) gives 0.
  return [=](VisualCase &c) {
    c.State(D3DRS_LIGHTING, TRUE);
    c.State(D3DRS_COLORVERTEX, FALSE);  // the material's colours, not the vertices' white
    // The global ambient is multiplied by the material's ambient, which is blue: 0xFF808080
    // becomes 0x000080, the colour left when the light comes from behind.
    c.State(D3DRS_AMBIENT, ambient);
    // Zeroed first, so the light's own ambient and specular colours add nothing.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {x, y, z};
    c.Device()->SetLight(0, &light);
    c.Device()->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 0, 0, 1};
    // Blue here against red above lets a probe tell the ambient share from the diffuse one by
    // channel.
    material.Ambient = {0, 0, 1, 1};
    c.Device()->SetMaterial(&material);
    c.Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    c.Device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    c.DrawWorld({{-1, 1, 0.5f, 0, 0, -1, kWhite, 0, 0},
                 {1, 1, 0.5f, 0, 0, -1, kWhite, 1, 0},
                 {-1, -1, 0.5f, 0, 0, -1, kWhite, 0, 1},
                 {1, -1, 0.5f, 0, 0, -1, kWhite, 1, 1}});
  };
}

// White drawn at depth 0.5 under black linear fog from 0 to 1: half fogged.
Draw Fog(bool table) {
  // Linear fog keeps (end - depth) / (end - start) of the colour: (1 - 0.5) / (1 - 0) = 0.5, so
  // white over black fog comes out near 0x80.
  return [=](VisualCase &c) {
    c.SelectDiffuse();
    c.State(D3DRS_FOGENABLE, TRUE);
    c.State(D3DRS_FOGCOLOR, 0xFF000000);
    // One of the two modes is set and the other stays at its default of none. Vertex fog is
    // computed at the corners and table fog at each pixel; the quad has one depth throughout, so
    // both must give the same grey.
    c.State(table ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    // Fog start and end are float states and go in as bits.
    c.State(D3DRS_FOGSTART, VisualCase::F(0.0f));
    c.State(D3DRS_FOGEND, VisualCase::F(1.0f));
    c.DrawWorld({{-1, 1, 0.5f, 0, 0, -1, kWhite, 0, 0},
                 {1, 1, 0.5f, 0, 0, -1, kWhite, 1, 0},
                 {-1, -1, 0.5f, 0, 0, -1, kWhite, 0, 1},
                 {1, -1, 0.5f, 0, 0, -1, kWhite, 1, 1}});
  };
}

// The layout must follow the vertex format set before drawing: position with rhw (16 bytes),
// colour (4), then three texture coordinates (12). Its size of 32 bytes is passed as the stride,
// so a field can't be moved or added without changing the format.
struct CubeVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v, w;
};

// Shaders assembled from text: a vertex program passing clip-space positions and a colour from
// c4, a pixel program multiplying it by its own c0.
void AssembledShaders(VisualCase &c, const char *vertex, const char *pixel,
                      std::vector<WorldVertex> quad = {{-1, 1, 0.5f, 0, 0, -1, kWhite, 0, 0},
                                                       {0, 1, 0.5f, 0, 0, -1, kWhite, 1, 0},
                                                       {-1, -1, 0.5f, 0, 0, -1, kWhite, 0, 1},
                                                       {0, -1, 0.5f, 0, 0, -1, kWhite, 1, 1}}) {
  // Returns the assembled code, which the caller releases, or null on failure. It reports with
  // EXPECT because googletest's ASSERT macros return without a value and so can't stand in a
  // function that returns one.
  auto assemble = [](const char *text) {
    ID3DXBuffer *code = nullptr, *errors = nullptr;
    // The length leaves out the terminating zero.
    const HRESULT hr = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0, &code, &errors);
    // The error buffer is there only when the assembler had something to say, so the null case
    // prints an empty text in its place.
    EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char *>(errors->GetBufferPointer()) : "");
    if (errors) errors->Release();
    return code;
  };
  ID3DXBuffer *vsCode = assemble(vertex), *psCode = assemble(pixel);
  // Stops before the buffers are used below. This leaves the helper alone, not the function that
  // called it.
  ASSERT_TRUE(vsCode && psCode);
  IDirect3DVertexShader9 *vs = nullptr;
  IDirect3DPixelShader9 *ps = nullptr;
  ASSERT_EQ(c.Device()->CreateVertexShader(static_cast<const DWORD *>(vsCode->GetBufferPointer()), &vs), D3D_OK);
  ASSERT_EQ(c.Device()->CreatePixelShader(static_cast<const DWORD *>(psCode->GetBufferPointer()), &ps), D3D_OK);
  // The shader objects are made by now, so the code buffers can go before the draw.
  vsCode->Release();
  psCode->Release();
  // The identity matrix equals its own transpose, so it makes no difference whether the shader
  // reads rows or columns. m4x4 in the vertex program then passes positions through as clip-space
  // ones.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The pixel program's product is (1 * 0.5, 0.5 * 1, 0 * 1, 1 * 1) = (0.5, 0.5, 0, 1), which is
  // 0xFF808000 within rounding. Both factors differ from 1 somewhere, so losing either constant
  // changes the result.
  const float colour[4] = {1, 0.5f, 0, 1}, scale[4] = {0.5f, 1, 1, 1};
  // Counts are in registers of four floats: the matrix fills c0 to c3, and the colour follows in
  // c4.
  c.Device()->SetVertexShaderConstantF(0, identity, 4);
  c.Device()->SetVertexShaderConstantF(4, colour, 1);
  // Pixel shader constants are a bank of their own, so this c0 does not overwrite the first row of
  // the vertex shader's matrix.
  c.Device()->SetPixelShaderConstantF(0, scale, 1);
  c.Device()->SetVertexShader(vs);
  c.Device()->SetPixelShader(ps);
  c.DrawWorld(quad);  // by default the left half of clip space
  // Goes back to fixed-function drawing for whatever the caller draws next, and unbinds the
  // shaders before they are released.
  c.Device()->SetVertexShader(nullptr);
  c.Device()->SetPixelShader(nullptr);
  vs->Release();
  ps->Release();
}


// Lighting on with one white directional light shining along +z and a material of the given diffuse.
void DirectionalLight(VisualCase &c, D3DCOLORVALUE diffuse) {
  // Lighting replaces the diffuse colour that stage 0 then passes on, so the lit result reaches
  // the target unchanged.
  c.SelectDiffuse();
  c.State(D3DRS_LIGHTING, TRUE);
  // Takes the colours from the material. A case that wants the vertex colours turns this on again
  // after the call.
  c.State(D3DRS_COLORVERTEX, FALSE);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  // Meets a normal of (0, 0, -1) head on, for a share of 1, and one of (0, 0, 1) from behind, for
  // a share of 0.
  light.Direction = {0, 0, 1};
  c.Device()->SetLight(0, &light);
  c.Device()->LightEnable(0, TRUE);
  // Ambient, specular and emissive stay zero, so before a case adds more only the diffuse share
  // lights the surface.
  D3DMATERIAL9 material{};
  material.Diffuse = diffuse;
  c.Device()->SetMaterial(&material);
}

// Stage 0 shows a red texture; `later` sets the stages after it.
Draw Stages(std::function<void(VisualCase &)> later) {
  return [=](VisualCase &c) {
    IDirect3DTexture9 *t = c.MakeTexture(1, 1, 1, [](UINT, UINT, UINT) { return kRed; });
    // Comes before `later`, which may then set up stage 0 anew; what it leaves alone, such as the
    // alpha operation, still reads the texture.
    c.SelectTexture();
    c.Device()->SetTexture(0, t);
    later(c);
    // The diffuse alpha is 0x40 while the texture's is 0xFF, so a probe's alpha tells which of the
    // two came through.
    c.DrawScreen(ScreenQuad(0, 0, 64, 64, 0x40FFFFFF));
    t->Release();
  };
}

// Sets the colour half of a stage and leaves its alpha operation as it was. Stages after 0 start
// disabled, and the chain ends at the first disabled one, so setting an operation here is also
// what switches the stage on.
void SetStage(VisualCase &c, DWORD stage, DWORD op, DWORD arg1, DWORD arg2) {
  c.Device()->SetTextureStageState(stage, D3DTSS_COLOROP, op);
  c.Device()->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
  c.Device()->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
}


// The stencil of the left half after `set` and one draw there over a buffer cleared to `initial`,
// shown by drawing green wherever the stencil equals `expected`.
Draw StencilOp(DWORD initial, std::function<void(VisualCase &)> set, DWORD expected) {
  return [=](VisualCase &c) {
    c.SelectDiffuse();
    // Clears the stencil alone; the colour and depth of the fresh back buffer stay.
    ASSERT_EQ(c.Device()->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, initial), D3D_OK);
    c.State(D3DRS_STENCILENABLE, TRUE);
    // The test passes by default, so the pass operation is the one that runs. `set` follows and
    // may replace the function.
    c.State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // The first draw is to leave its mark in the stencil, not in the picture.
    c.State(D3DRS_COLORWRITEENABLE, 0);
    set(c);
    c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed));
    // Turns on all four channels again for the draw that shows the result.
    c.State(D3DRS_COLORWRITEENABLE, 0xF);
    // A case may have set the depth test to fail, and the first draw may have written depth; from
    // here on the stencil alone decides.
    c.State(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    c.State(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    // With KEEP for each outcome the showing draw reads the stencil without changing it.
    c.State(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    c.State(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    c.State(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    // The masks go back to all eight bits, so the comparison sees the whole value even after a
    // case narrowed the write mask.
    c.State(D3DRS_STENCILMASK, 0xFF);
    c.State(D3DRS_STENCILWRITEMASK, 0xFF);
    c.State(D3DRS_STENCILREF, expected);
    // Covers the right half too, which still holds `initial`: it turns green when `initial` equals
    // `expected`. That is why the two cases where saturation leaves the value as it was probe the
    // left half only.
    c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen));
  };
}
Draw StencilPass(DWORD initial, DWORD op, DWORD expected) {
  // The value the operation writes is `expected` on the left: INCR on 255 wraps to 0 and turns
  // green, while the right half keeps 255 and stays grey.
  return StencilOp(initial, [=](VisualCase &c) { c.State(D3DRS_STENCILPASS, op); }, expected);
}

// A 1x1 texture of `format` holding the bytes of `texel` (little-endian), shown over the target.
Draw FormatTexel(D3DFORMAT format, DWORD texel, UINT bytes) {
  return [=](VisualCase &c) {
    IDirect3DTexture9 *t = nullptr;
    // The managed pool allows the texture to be locked and filled by the processor.
    ASSERT_EQ(c.Device()->CreateTexture(1, 1, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Copies the low `bytes` bytes, which must be the size of one texel and at most 4. For
    // A4R4G4B4, 0x80F0 holds alpha 8, red 0, green F and blue 0; each 4-bit value is widened by
    // repeating it, giving 0x8800FF00.
    std::memcpy(lr.pBits, &texel, bytes);
    t->UnlockRect(0);
    c.TexturedQuad(t, 0, 0, 1, 1);
    // Lets go of the device's reference before the texture is released.
    c.Device()->SetTexture(0, nullptr);
    t->Release();
  };
}

// A render target of the back buffer's size; `draw` runs with it bound as target `index`, and its
// right half is then copied over the back buffer's.
// Looks a cube up by three-component coordinates: +x on the left half, -z on the right; releases the cube.
void DrawCubeHalves(VisualCase &c, IDirect3DCubeTexture9 *cube) {
  c.SelectTexture();
  c.Device()->SetTexture(0, cube);
  // TEXCOORDSIZE3(0) makes the first coordinate set three floats wide, as in CubeVertex; the
  // default is two.
  c.Device()->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
  // All four corners carry the same direction, so a half shows one texel's colour throughout.
  auto quad = [&](float left, float right, float u, float v, float w) {
    // Direct3D 9 puts pixel centres on whole coordinates, so the edges move back by half a pixel:
    // the left quad runs from -0.5 to 31.5 and covers pixels 0 to 31.
    const CubeVertex q[4] = {{left - 0.5f, -0.5f, 0.5f, 1, kWhite, u, v, w},
                             {right - 0.5f, -0.5f, 0.5f, 1, kWhite, u, v, w},
                             {left - 0.5f, 63.5f, 0.5f, 1, kWhite, u, v, w},
                             {right - 0.5f, 63.5f, 0.5f, 1, kWhite, u, v, w}};
    c.Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(CubeVertex));
  };
  // The component with the largest magnitude picks the face: 1 in x gives +x. The small 0.1 values
  // keep the lookup off the exact middle of the face.
  quad(0, 32, 1, 0.1f, 0.1f);
  quad(32, 64, 0.1f, 0.1f, -1);
  c.Device()->SetTexture(0, nullptr);
  // Gives up the reference passed in, so the caller must not use or release the cube after this
  // call.
  cube->Release();
}

void ThroughTarget(VisualCase &c, DWORD index, const std::function<void(IDirect3DSurface9 *)> &draw) {
  IDirect3DSurface9 *target = nullptr;
  ASSERT_EQ(c.Device()->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
            D3D_OK);
  // With index 1 the back buffer stays bound as target 0, and a draw can write to both.
  ASSERT_EQ(c.Device()->SetRenderTarget(index, target), D3D_OK);
  // Runs with the target bound; binding a depth surface that suits it, and putting the old one
  // back, is left to the callback.
  draw(target);
  // Direct3D 9 does not accept null for target 0, so the back buffer takes its place again; other
  // targets are unbound with null.
  if (index == 0) c.Device()->SetRenderTarget(0, c.back);
  else c.Device()->SetRenderTarget(index, nullptr);
  // Only the right half is copied, so the left half of the back buffer still shows what was there:
  // the background, or what target 0 received in the same draw.
  const RECT right = {32, 0, 64, 64};
  EXPECT_EQ(c.Device()->StretchRect(target, &right, c.back, &right, D3DTEXF_NONE), D3D_OK);
  target->Release();
}

// Twelve bytes of position, then the colour at offset 12, as both vertex declarations of the
// byte-order case state. The colour stays a raw DWORD, because the declaration decides how its
// bytes are read.
struct ColourVertex {
  float x, y, z;
  DWORD colour;
};


// A 32x32 render-target texture of `format` cleared to `clear`; `draw` runs with it bound, and it
// is then shown over the back buffer (colour and alpha from the texture).
void IntoTexture(VisualCase &c, D3DFORMAT format, D3DCOLOR clear, const std::function<void()> &draw) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(c.Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
  IDirect3DSurface9 *level = nullptr;
  t->GetSurfaceLevel(0, &level);
  // Binding target 0 also sets the viewport to the whole of it, here 32x32, so the callback's
  // screen coordinates run from 0 to 32.
  c.Device()->SetRenderTarget(0, level);
  // Without a depth surface no depth test takes part. It stays unbound for the rest of this
  // function, the final quad included.
  c.Device()->SetDepthStencilSurface(nullptr);
  c.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1, 0);
  draw();
  // The texture must stop being the target before it can be sampled below. This also brings the
  // viewport back to 64x64.
  c.Device()->SetRenderTarget(0, c.back);
  // The callback may have left blending on, which would mix the texture with the grey background
  // and hide its alpha.
  c.State(D3DRS_ALPHABLENDENABLE, FALSE);
  // Each texel covers 2x2 pixels: pixel 8 shows texel 4, from the part the callbacks draw, and
  // pixel 40 shows texel 20, which keeps the clear colour.
  c.TexturedQuad(t, 0, 0, 1, 1);
  c.Device()->SetTexture(0, nullptr);
  // The level and the texture were each handed out with a reference, so both are released.
  level->Release();
  t->Release();
}

// Building the rows only stores captured values and needs no device; the drawing functions run
// when a test does. A new row needs a fresh name and probes that would change if the feature it
// tests did not work.
const Case kCases[] = {
    // Blending over the grey background (0x40 in every channel, alpha 0xFF).
    {"BlendSourceAlpha", Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x80FF0000),
     {{8, 8, 0xBFA02020}, {48, 8, kBack}}},
    {"BlendReverseSubtract", Blend(D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0xFF202020), {{8, 8, 0x00202020}}},
    {"BlendMin", Blend(D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0xFF800000), {{8, 8, 0xFF400000}}},
    {"BlendMax", Blend(D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFF800000), {{8, 8, 0xFF804040}}},
    {"BlendSeparateAlphaKeepsTheTargetAlpha",
     Blend(D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x00FF0000,
           [](VisualCase &c) {
             // Without this the factors ONE and ZERO would apply to alpha as well and write the
             // source's alpha of 0. With alpha factors of its own the target keeps 0xFF, and the
             // colour becomes plain red.
             c.State(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
             c.State(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
             c.State(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
           }),
     {{8, 8, kRed}}},
    {"BlendFactor",
     Blend(D3DBLEND_BLENDFACTOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, kWhite,
           [](VisualCase &c) { c.State(D3DRS_BLENDFACTOR, 0x80808080); }),
     {{8, 8, 0x80808080}}},
    {"ColourWriteMaskKeepsMaskedChannels",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // Red becomes 0xFF and alpha 0 from the quad's 0x00FFFFFF, while green and blue keep the
       // background's 0x40.
       c.State(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, 0x00FFFFFF));
     },
     {{30, 30, 0x00FF4040}}},
    {"ScissorLimitsTheDraw",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // The right and bottom edges are exclusive: pixels 8 to 23 are drawn, and 24 is the first
       // one outside.
       const RECT r = {8, 8, 24, 24};
       c.Device()->SetScissorRect(&r);
       // The rectangle has no effect until the test is switched on.
       c.State(D3DRS_SCISSORTESTENABLE, TRUE);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen));
     },
     {{8, 8, kGreen}, {23, 23, kGreen}, {24, 24, kBack}, {7, 8, kBack}}},

    // Depth: the quads sit at their own depths over a buffer cleared to 1.
    {"DepthKeepsTheNearer",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kGreen, 0.3f));
       // Drawn second and over the whole target: on the left 0.6 loses against 0.3, on the right
       // it passes against the cleared 1.
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kRed, 0.6f));
     },
     {{8, 8, kGreen}, {48, 8, kRed}}},
    {"DepthWriteOffLetsLaterDrawsThrough",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // Green passes and is drawn, but leaves 1 in the depth buffer, so the red quad at 0.6 later
       // covers it although it lies farther away.
       c.State(D3DRS_ZWRITEENABLE, FALSE);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kGreen, 0.3f));
       c.State(D3DRS_ZWRITEENABLE, TRUE);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kRed, 0.6f));
     },
     {{8, 8, kRed}}},
    {"DepthFunctionGreater",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen, 0.5f));
       // The background must hold 0.5 before the function is turned round: then 0.7 passes on the
       // left and 0.2 fails on the right.
       c.State(D3DRS_ZFUNC, D3DCMP_GREATER);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed, 0.7f));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kBlue, 0.2f));
     },
     {{8, 8, kRed}, {48, 8, kGreen}}},
    {"DepthBiasPullsAnEqualDepthForward",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen, 0.5f));
       // The default function also accepts equal depths and would let the blue quad through. LESS
       // rejects it, so the bias alone makes the red one pass.
       c.State(D3DRS_ZFUNC, D3DCMP_LESS);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kBlue, 0.5f));
       // The bias is added to the depth: 0.5 - 0.01 = 0.49, which is less than the stored 0.5.
       c.State(D3DRS_DEPTHBIAS, VisualCase::F(-0.01f));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kRed, 0.5f));
     },
     {{8, 8, kGreen}, {48, 8, kRed}}},

    // Stencil over a buffer cleared to 0.
    {"StencilReplaceThenEqual",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_STENCILENABLE, TRUE);
       c.State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
       // Writes the reference value 1 into the left half; the right half keeps 0.
       c.State(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
       c.State(D3DRS_STENCILREF, 1);
       // The first draw marks the stencil and leaves the picture grey.
       c.State(D3DRS_COLORWRITEENABLE, 0);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed));
       c.State(D3DRS_COLORWRITEENABLE, 0xF);
       // The reference is still 1, so the test now passes on the marked left half only.
       c.State(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
       c.State(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
       // The marking draw also wrote its depth. With ALWAYS the outcome of the second draw rests
       // on the stencil alone.
       c.State(D3DRS_ZFUNC, D3DCMP_ALWAYS);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen));
     },
     {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilTwoSidedCountsBackFacesApart",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_ZFUNC, D3DCMP_ALWAYS);
       c.State(D3DRS_STENCILENABLE, TRUE);
       // Clockwise triangles now use the plain stencil states and counter-clockwise ones the CCW
       // states. Culling has to be off, or one of the two quads would not reach the stencil.
       c.State(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
       c.State(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
       c.State(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
       // The value 2 differs from the 1 that counting up leaves on the right, so the halves can be
       // told apart if a face used the wrong set of states.
       c.State(D3DRS_STENCILREF, 2);
       c.State(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
       c.State(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_INCR);
       c.State(D3DRS_COLORWRITEENABLE, 0);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed));      // clockwise: set to 2
       c.DrawScreen(ScreenQuadCcw(32, 0, 64, 64, kRed));  // counter-clockwise: 0 + 1
       c.State(D3DRS_COLORWRITEENABLE, 0xF);
       // The showing quad goes back to a single set of states, the one changed below.
       c.State(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
       c.State(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
       c.State(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
       // Matches the right half (0 + 1) and not the left one (2).
       c.State(D3DRS_STENCILREF, 1);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen));
     },
     {{8, 8, kBack}, {48, 8, kGreen}}},

    // Culling: a clockwise quad on the left, a counter-clockwise one on the right.
    {"CullNoneDrawsBothWindings",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kGreen));
       c.DrawScreen(ScreenQuadCcw(32, 0, 64, 64, kBlue));
     },
     {{8, 8, kGreen}, {48, 8, kBlue}}},
    {"CullClockwise",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // The value names the winding that is removed, not the one that is kept: CW takes away the
       // left quad.
       c.State(D3DRS_CULLMODE, D3DCULL_CW);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kGreen));
       c.DrawScreen(ScreenQuadCcw(32, 0, 64, 64, kBlue));
     },
     {{8, 8, kBack}, {48, 8, kBlue}}},
    {"CullCounterClockwise",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_CULLMODE, D3DCULL_CCW);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kGreen));
       c.DrawScreen(ScreenQuadCcw(32, 0, 64, 64, kBlue));
     },
     {{8, 8, kGreen}, {48, 8, kBack}}},

    // A world-space quad over the whole target through identity transforms.
    {"ClipPlaneInWorldSpaceKeepsThePositiveSide",
     [](VisualCase &c) {
       c.SelectDiffuse();
       const float plane[4] = {1, 0, 0, 0};  // keeps x >= 0: the right half
       // A point is kept where a * x + b * y + c * z + d >= 0. With fixed-function drawing the
       // plane is given in world space.
       c.Device()->SetClipPlane(0, plane);
       c.State(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
       c.DrawWorld({{-1, 1, 0.5f, 0, 0, -1, kGreen, 0, 0},
                    {1, 1, 0.5f, 0, 0, -1, kGreen, 1, 0},
                    {-1, -1, 0.5f, 0, 0, -1, kGreen, 0, 1},
                    {1, -1, 0.5f, 0, 0, -1, kGreen, 1, 1}});
     },
     {{8, 32, kBack}, {56, 32, kGreen}}},
    {"ClipPlaneFollowsTheView",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // The view moves the world left by a half: world x >= 1 lands right of pixel 48.
       D3DMATRIX view{};
       // Vectors are rows here, so a translation stands in the fourth row and _41 moves x.
       view._11 = view._22 = view._33 = view._44 = 1;
       view._41 = -0.5f;
       c.Device()->SetTransform(D3DTS_VIEW, &view);
       // World x = 1 becomes 0.5 after the view, which is pixel (0.5 + 1) * 32 = 48. A plane
       // applied after the view instead would ask for x >= 1 there and leave nothing of the
       // target.
       const float plane[4] = {1, 0, 0, -1};  // world x >= 1
       c.Device()->SetClipPlane(0, plane);
       c.State(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
       // World x from -1 to 2 becomes -1.5 to 1.5 and covers the target, so the grey at pixel 40
       // comes from the plane and not from the quad's own edge.
       c.DrawWorld({{-1, 1, 0.5f, 0, 0, -1, kGreen, 0, 0},
                    {2, 1, 0.5f, 0, 0, -1, kGreen, 1, 0},
                    {-1, -1, 0.5f, 0, 0, -1, kGreen, 0, 1},
                    {2, -1, 0.5f, 0, 0, -1, kGreen, 1, 1}});
     },
     {{40, 32, kBack}, {52, 32, kGreen}}},

    // Fill modes and primitive types.
    {"WireframeLeavesTheInsideEmpty",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
       // The outline lies along 8 and 56. Both probes are away from it and would turn green if the
       // quad were filled.
       c.DrawScreen(ScreenQuad(8, 8, 56, 56, kGreen));
     },
     {{20, 20, kBack}, {44, 44, kBack}}},
    {"PointsCoverTheirSize",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // A size of 4 around 32 reaches from 30 to 34, so pixels 31 and 33 are inside, 29 and 35
       // outside.
       c.State(D3DRS_POINTSIZE, VisualCase::F(4.0f));
       c.DrawScreen({{32, 32, 0.5f, 1, kGreen, 0, 0}}, D3DPT_POINTLIST);
     },
     {{31, 31, kGreen}, {33, 33, kGreen}, {29, 32, kBack}, {35, 32, kBack}}},  // edges fall on pixel centres
    {"LinesDrawTheirRow",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // A line list takes vertices in pairs, so these four give two separate lines and nothing
       // between rows 20 and 40.
       c.DrawScreen({{4, 20, 0.5f, 1, kGreen, 0, 0}, {60, 20, 0.5f, 1, kGreen, 0, 0},
                     {4, 40, 0.5f, 1, kBlue, 0, 0}, {60, 40, 0.5f, 1, kBlue, 0, 0}},
                    D3DPT_LINELIST);
     },
     {{30, 20, kGreen}, {30, 40, kBlue}, {30, 30, kBack}}},
    {"TriangleFanAndList",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // The first vertex is the centre shared by the fan's triangles. The last repeats (0, 0) to
       // close the square: six vertices make four triangles, and without the repeat there would be
       // three.
       std::vector<ScreenVertex> fan = {{16, 16, 0.5f, 1, kGreen, 0, 0}, {0, 0, 0.5f, 1, kGreen, 0, 0},
                                        {32, 0, 0.5f, 1, kGreen, 0, 0}, {32, 32, 0.5f, 1, kGreen, 0, 0},
                                        {0, 32, 0.5f, 1, kGreen, 0, 0}, {0, 0, 0.5f, 1, kGreen, 0, 0}};
       c.DrawScreen(fan, D3DPT_TRIANGLEFAN);
       // The long side runs where x + y = 104, so pixel (42, 42) is inside and (60, 60) outside.
       c.DrawScreen({{40, 40, 0.5f, 1, kBlue, 0, 0}, {64, 40, 0.5f, 1, kBlue, 0, 0}, {40, 64, 0.5f, 1, kBlue, 0, 0}},
                    D3DPT_TRIANGLELIST);
     },
     {{4, 28, kGreen}, {28, 4, kGreen}, {42, 42, kBlue}, {60, 60, kBack}}},

    // Sampler address modes on a 2x2 texture over u, v = 0..2 (a texel is 16 pixels wide).
    {"AddressWrap", AddressMode(D3DTADDRESS_WRAP, 0, 2), {{8, 8, kRed}, {24, 8, kGreen}, {40, 8, kRed}, {40, 24, kBlue}}},
    {"AddressMirror", AddressMode(D3DTADDRESS_MIRROR, 0, 2), {{8, 8, kRed}, {40, 8, kGreen}, {56, 8, kRed}, {40, 40, kWhite}}},
    {"AddressClamp", AddressMode(D3DTADDRESS_CLAMP, 0, 2), {{8, 8, kRed}, {40, 8, kGreen}, {56, 56, kWhite}}},
    {"AddressBorder", AddressMode(D3DTADDRESS_BORDER, 0, 2), {{8, 8, kRed}, {24, 24, kWhite}, {40, 8, kCyan}, {8, 40, kCyan}}},
    {"AddressMirrorOnce", AddressMode(D3DTADDRESS_MIRRORONCE, -1, 1), {{8, 8, kGreen}, {24, 8, kRed}, {40, 8, kRed}, {56, 8, kGreen}}},

    // Filtering: magnification and the choice of mip level (64 texels over 16 pixels is level 2).
    {"MagnifyPointKeepsTexels",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 1, 1, [](UINT, UINT x, UINT) { return x ? kWhite : 0xFF000000; });
       c.Sampler(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
       c.TexturedQuad(t, 0, 0, 1, 1);
       t->Release();
     },
     {{30, 8, 0xFF000000}, {33, 8, kWhite}}},
    {"MagnifyLinearBlends",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 1, 1, [](UINT, UINT x, UINT) { return x ? kWhite : 0xFF000000; });
       // With the default wrapping, the outer quarter on either side would blend with the texel of
       // the opposite edge. Pixel 4 lies at texel position 2 * 4.5 / 64 - 0.5 = -0.36 and must
       // stay pure black.
       c.Sampler(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
       // The texture is stretched from 2 texels to 64 pixels, so the magnification filter is the
       // one that applies.
       c.Sampler(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
       c.TexturedQuad(t, 0, 0, 1, 1);
       t->Release();
     },
     // Pixel 32's centre lies at texel position 2 * 32.5 / 64 - 0.5 = 0.515625: that share of the white texel.
     {{4, 8, 0xFF000000}, {32, 8, Grey(2 * 32.5 / 64 - 0.5), 1}, {60, 8, kWhite}}},
    {"MipLevelBySize", Mip([](VisualCase &) {}), {{8, 8, kBlue}, {20, 20, kBack}}},
    {"MipFilterNoneUsesTheTopLevel", Mip([](VisualCase &c) { c.Sampler(D3DSAMP_MIPFILTER, D3DTEXF_NONE); }),
     {{8, 8, kRed}}},
    {"MaxMipLevelSkipsLargerLevels", Mip([](VisualCase &c) { c.Sampler(D3DSAMP_MAXMIPLEVEL, 3); }), {{8, 8, kYellow}}},
    {"MipLodBiasMovesDownALevel",
     Mip([](VisualCase &c) { c.Sampler(D3DSAMP_MIPMAPLODBIAS, VisualCase::F(1.0f)); }), {{8, 8, kYellow}}},

    // Fixed-function stage operations: texture (arg 1) with diffuse (arg 2).
    {"StageAdd", StageOp(D3DTOP_ADD, 0xFF402000, 0xFF804000), {{30, 30, 0xFFC06000}}},
    {"StageSubtract", StageOp(D3DTOP_SUBTRACT, 0xFF808080, 0xFF402000), {{30, 30, 0xFF406080}}},
    {"StageModulate2x", StageOp(D3DTOP_MODULATE2X, 0xFF808080, 0xFF8040FF), {{30, 30, 0xFF8040FF, 4}}},
    {"StageAddSigned", StageOp(D3DTOP_ADDSIGNED, 0xFF808080, 0xFFC04080), {{30, 30, 0xFFC04080, 4}}},
    {"StageBlendDiffuseAlpha", StageOp(D3DTOP_BLENDDIFFUSEALPHA, 0xFFFF0000, 0x400000FF), {{30, 30, 0x403F00BF, 4}}},
    {"SecondStageAddsTheTextureFactor",
     StageOp(D3DTOP_SELECTARG1, 0xFF400000, kWhite,
             [](VisualCase &c) {
               c.State(D3DRS_TEXTUREFACTOR, 0xFF004000);
               // Switches on stage 1, which is off by default. CURRENT is stage 0's result, the
               // red texel 0x400000, and the factor adds 0x004000, giving 0x404000.
               c.Device()->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
               c.Device()->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
               c.Device()->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
             }),
     {{30, 30, 0xFF404000}}},

    // Lighting: material diffuse red, ambient blue under the global ambient.
    {"LightFacingTheSurface", Lit(0, 0, 1, 0), {{30, 30, kRed}}},
    {"LightAtSixtyDegrees", Lit(0, 0.8660254f, 0.5f, 0), {{30, 30, 0xFF800000, 4}}},
    {"LightFromBehindLeavesAmbient", Lit(0, 0, -1, 0xFF808080), {{30, 30, 0xFF000080, 4}}},

    {"VertexFogLinear", Fog(false), {{30, 30, 0xFF808080, 4}}},
    {"TableFogLinear", Fog(true), {{30, 30, 0xFF808080, 4}}},
    {"AlphaTestDiscardsBelowTheReference",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_ALPHATESTENABLE, TRUE);
       // The alpha tested is the one stage 0 puts out, here that of the vertices: 0x7F is below
       // 0x80 and discarded, 0x80 equals it and is kept.
       c.State(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
       c.State(D3DRS_ALPHAREF, 0x80);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, 0x7FFF0000));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, 0x80FF0000));
     },
     {{8, 8, kBack}, {48, 8, 0x80FF0000}}},

    // A cube map looked up by three-component coordinates: +x on the left, -z on the right.
    {"CubeMapFaces",
     [](VisualCase &c) {
       // Faces follow Direct3D's order +x, -x, +y, -y, +z, -z, so +x is red and -z white.
       const D3DCOLOR faces[6] = {kRed, kGreen, kBlue, kYellow, kCyan, kWhite};
       IDirect3DCubeTexture9 *cube = c.MakeCube(4, faces);
       // Takes over the reference to the cube, so there is no Release here.
       DrawCubeHalves(c, cube);
     },
     {{8, 8, kRed}, {48, 8, kWhite}}},

    // Programmable drawing with constants on both sides.
    {"ShaderModel2",
     [](VisualCase &c) {
       // The default quad covers the left half only, so the right half stays grey. The pixel
       // program declares its colour input and writes oC0, as model 2 asks.
       AssembledShaders(c, "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n",
                        "ps_2_0\ndcl v0\nmul r0, v0, c0\nmov oC0, r0\n");
     },
     {{8, 8, 0xFF808000, 3}, {48, 8, kBack}}},
    {"ShaderModel1",
     [](VisualCase &c) {
       // In model 1 the pixel program needs no declaration for v0, and its result is whatever r0
       // holds at the end. The arithmetic and the expected colour are those of model 2.
       AssembledShaders(c, "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n",
                        "ps_1_1\nmul r0, v0, c0\n");
     },
     {{8, 8, 0xFF808000, 3}, {48, 8, kBack}}},

    // Render to texture: drawn into a render-target texture, then sampled from it.
    {"RenderToTexture",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = nullptr;
       // A render target has to be in the default pool.
       ASSERT_EQ(c.Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
                 D3D_OK);
       IDirect3DSurface9 *level = nullptr;
       t->GetSurfaceLevel(0, &level);
       // Binding the level also sets the viewport to its 32x32 pixels, so the green quad up to x =
       // 16 fills half of the texture.
       c.Device()->SetRenderTarget(0, level);
       c.Device()->SetDepthStencilSurface(nullptr);
       c.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
       c.SelectDiffuse();
       c.DrawScreen(ScreenQuad(0, 0, 16, 32, kGreen));
       // The texture must be off the device as a target before it is sampled. Stretched to 64
       // pixels, its green half ends at pixel 31.
       c.Device()->SetRenderTarget(0, c.back);
       c.TexturedQuad(t, 0, 0, 1, 1);
       level->Release();
       t->Release();
     },
     {{8, 8, kGreen}, {40, 40, kBlue}}},
    // Fixed-function material sources, table fog, TEMP and argument modifiers, coordinate generation.
    {"LightingTakesTheDiffuseFromTheVertex",
     [](VisualCase &c) {
       // The material is red on purpose of the probe: red in the picture would mean that the
       // material was used in place of the vertex colour.
       DirectionalLight(c, {1, 0, 0, 1});
       // The diffuse source is the vertex colour by default as soon as vertex colours are allowed.
       // The ambient source is the material by default, so it is set below.
       c.State(D3DRS_COLORVERTEX, TRUE);
       // Ambient gives 0xC0 * 0x40 / 0xFF = 0x30. With the full diffuse share that is 0xC0 + 0x30
       // = 0xF0 on the left, and 0x30 alone on the right.
       c.State(D3DRS_AMBIENT, 0xFF404040);
       c.State(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
       c.DrawWorld(WorldQuad(-1, 0, {0, 0, -1}, 0xFF00C000));  // diffuse + ambient from the vertex
       c.DrawWorld(WorldQuad(0, 1, {0, 0, 1}, 0xFF00C000));    // facing away: the ambient share only
     },
     {{16, 32, 0xFF00F000}, {48, 32, 0xFF003000}}},
    {"FogTableExpByDepth",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_FOGENABLE, TRUE);
       c.State(D3DRS_FOGCOLOR, kRed);
       c.State(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
       // The kept share is e^-(density * depth) = e^-0.5 = 0.607: green 0.607 * 255 = 155 (0x9B),
       // and the red fog takes the rest, 0.393 * 255 = 100 (0x64).
       c.State(D3DRS_FOGDENSITY, VisualCase::F(1));
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kGreen, 0.5f));  // e^-0.5 of green
     },
     {{32, 32, 0xFF649B00}}},
    {"StageTempCarriesAColourPastAStage",
     Stages([](VisualCase &c) {
       c.State(D3DRS_TEXTUREFACTOR, 0xFF808080);
       SetStage(c, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
       // Stage 0 now writes to TEMP, so CURRENT still holds the diffuse white when stage 1 begins.
       c.Device()->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
       SetStage(c, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
       c.Device()->SetTexture(1, nullptr);  // no texture: the stage passes its input on
       // Grey from TEMP times white from CURRENT gives 0x80 per channel. Had stage 0 not gone to
       // TEMP, its grey would not be there to multiply.
       SetStage(c, 2, D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_CURRENT);
     }),
     {{32, 32, 0x40808080}}},  // alpha: the diffuse one, as stage 0 wrote its alpha to TEMP
    {"StageComplementAndAlphaReplicate",
     Stages([](VisualCase &c) {
       // The complement of red is (0, 1, 1), and the diffuse alpha 0x40 stands in for all three
       // colour channels of argument 2: the product is 0x004040. Alpha is still the texture's
       // 0xFF.
       SetStage(c, 0, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
     }),
     {{32, 32, 0xFF004040}}},
    {"TexGenCameraSpacePositionThroughATextureMatrix",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 2, 1, Checker);
       c.SelectTexture();
       c.Device()->SetTexture(0, t);
       // The coordinates come from the vertex's position in view space; those stored in the vertex
       // are not used.
       c.Device()->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
       // Without this flag the texture matrix would not be applied; COUNT2 passes on two
       // coordinates.
       c.Device()->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
       D3DMATRIX m{};  // x, y in -1..1 to u, v in 0..1 with v down
       // u = 0.5 * x + 0.5 and v = -0.5 * y + 0.5: the top left corner (-1, 1) gives (0, 0), the
       // bottom right one (1, -1) gives (1, 1). The offsets stand in the fourth row, as vectors
       // are rows.
       m._11 = 0.5f, m._22 = -0.5f, m._33 = 1, m._44 = 1, m._41 = 0.5f, m._42 = 0.5f;
       c.Device()->SetTransform(D3DTS_TEXTURE0, &m);
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kWhite));
       t->Release();
     },
     {{16, 16, kRed}, {48, 16, kGreen}, {16, 48, kBlue}, {48, 48, kWhite}}},
    {"TexGenReflectionIntoACube",
     [](VisualCase &c) {
       const D3DCOLOR faces[6] = {kRed, kGreen, kBlue, kYellow, kCyan, kWhite};  // +x -x +y -y +z -z
       IDirect3DCubeTexture9 *cube = c.MakeCube(4, faces);
       c.SelectTexture();
       c.Device()->SetTexture(0, cube);
       // With no local viewer the view direction is (0, 0, 1) everywhere, so the reflection
       // depends on the normal alone and is the same over a whole quad.
       c.State(D3DRS_LOCALVIEWER, FALSE);
       c.Device()->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
       c.DrawWorld(WorldQuad(-1, 0, {0, 0, -1}, kWhite));                   // back at the viewer: -z
       // Reflecting (0, 0, 1) about this normal gives (0, 0, 1) + 2 * 0.7071 * (0.7071, 0,
       // -0.7071) = (1, 0, 0), the +x face.
       c.DrawWorld(WorldQuad(0, 1, {0.7071068f, 0, -0.7071068f}, kWhite));  // turned right: +x
       cube->Release();
     },
     {{16, 32, kWhite}, {48, 32, kRed}}},
    {"PointSpriteShowsItsTextureFromTheTopLeft",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 2, 1, Checker);
       c.SelectTexture();
       c.Device()->SetTexture(0, t);
       // The coordinates then run from 0 to 1 across the point. Without it the whole point would
       // use the vertex's own (0, 0) and be red.
       c.State(D3DRS_POINTSPRITEENABLE, TRUE);
       // A size of 32 around 32 reaches from 16 to 48, so a texel is 16 pixels wide and each probe
       // lies in the middle of one.
       c.State(D3DRS_POINTSIZE, VisualCase::F(32.0f));
       c.DrawScreen({{32, 32, 0.5f, 1, kWhite, 0, 0}}, D3DPT_POINTLIST);
       t->Release();
     },
     {{24, 24, kRed}, {40, 24, kGreen}, {24, 40, kBlue}, {40, 40, kWhite}}},

    // Stencil operations, wrapping and saturating, and the masks.
    {"StencilIncrSatStopsAtTheTop", StencilPass(255, D3DSTENCILOP_INCRSAT, 255), {{8, 8, kGreen}}},
    {"StencilIncrWrapsToZero", StencilPass(255, D3DSTENCILOP_INCR, 0), {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilDecrSatStopsAtZero", StencilPass(0, D3DSTENCILOP_DECRSAT, 0), {{8, 8, kGreen}}},
    {"StencilDecrWrapsToTheTop", StencilPass(0, D3DSTENCILOP_DECR, 255), {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilInvertFlipsTheBits", StencilPass(0x0F, D3DSTENCILOP_INVERT, 0xF0), {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilZeroClears", StencilPass(5, D3DSTENCILOP_ZERO, 0), {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilFailOpRunsWhenTheTestFails",
     StencilOp(0,
               [](VisualCase &c) {
                 // The failing test must run the fail operation, which writes 7. The pass
                 // operation is set to ZERO, so running the wrong one would leave 0.
                 c.State(D3DRS_STENCILFUNC, D3DCMP_NEVER);
                 c.State(D3DRS_STENCILFAIL, D3DSTENCILOP_REPLACE);
                 c.State(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
                 c.State(D3DRS_STENCILREF, 7);
               },
               7),
     {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilZFailOpRunsWhenDepthFails",
     StencilOp(3,
               [](VisualCase &c) {
                 // The stencil test passes and the depth test fails, so the operation is ZFAIL: 3
                 // + 1 = 4. A wrongly run pass operation would leave 0.
                 c.State(D3DRS_ZFUNC, D3DCMP_NEVER);
                 c.State(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR);
                 c.State(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
               },
               4),
     {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilWriteMaskKeepsTheMaskedBits",
     StencilOp(0x30,
               [](VisualCase &c) {
                 c.State(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
                 c.State(D3DRS_STENCILREF, 0xFF);
                 // Only the low four bits may change: (0x30 & 0xF0) | (0xFF & 0x0F) = 0x3F.
                 c.State(D3DRS_STENCILWRITEMASK, 0x0F);
               },
               0x3F),
     {{8, 8, kGreen}, {48, 8, kBack}}},
    {"StencilMaskComparesOnlyTheMaskedBits",
     [](VisualCase &c) {
       c.SelectDiffuse();
       ASSERT_EQ(c.Device()->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0x03), D3D_OK);
       c.State(D3DRS_STENCILENABLE, TRUE);
       c.State(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
       c.State(D3DRS_STENCILREF, 0x13);
       // The mask applies to both sides of the comparison: 0x13 & 0x0F and 0x03 & 0x0F are both 3,
       // so the green quad passes.
       c.State(D3DRS_STENCILMASK, 0x0F);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kGreen));
       // With the full mask 0x13 and 0x03 differ, and the red quad is rejected.
       c.State(D3DRS_STENCILMASK, 0xFF);
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kRed));
     },
     {{8, 8, kGreen}, {48, 8, kBack}}},

    // Depth runs from 0 at the near plane (z / w of clip space): a world quad behind it is clipped,
    // one at clip z 0.5 leaves 0.5 in the buffer.
    {"WorldDepthRunsFromZeroAtTheNearPlane",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // Lies in front of the near plane and must vanish. If it were drawn, its depth would keep
       // out the green quad that follows.
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kRed, -0.25f));
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kGreen, 0.5f));
       // The two screen quads bracket the stored depth: 0.6 fails and 0.4 passes against 0.5.
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed, 0.6f));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kBlue, 0.4f));
     },
     {{8, 8, kGreen}, {48, 8, kBlue}}},
    {"DepthOffIgnoresTheBuffer",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kGreen, 0.3f));
       // With depth off there is neither a test nor a write, so red covers the nearer green.
       c.State(D3DRS_ZENABLE, D3DZB_FALSE);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed, 0.6f));
       c.State(D3DRS_ZENABLE, D3DZB_TRUE);
       // Green's 0.3 is still in the buffer on the right, and 0.6 fails against it.
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kBlue, 0.6f));
     },
     {{8, 8, kRed}, {48, 8, kGreen}}},
    {"ADepthSurfaceOfItsOwnServesItsTarget",
     [](VisualCase &c) {
       IDirect3DSurface9 *depth = nullptr, *autoDepth = nullptr;
       ASSERT_EQ(c.Device()->CreateDepthStencilSurface(64, 64, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
                 D3D_OK);
       // Hands out a reference of its own, which is released at the end.
       c.Device()->GetDepthStencilSurface(&autoDepth);
       ThroughTarget(c, 0, [&](IDirect3DSurface9 *) {
         // Bound here, after the helper has bound its target, so that the two belong together
         // while drawing.
         c.Device()->SetDepthStencilSurface(depth);
         // Cleared to 0.5, not 1, so the outcome shows which surface is in use: 0.3 passes, while
         // 0.7 fails and leaves the blue clear colour.
         c.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 0.5f, 0);
         c.SelectDiffuse();
         c.DrawScreen(ScreenQuad(32, 0, 48, 64, kGreen, 0.3f));
         c.DrawScreen(ScreenQuad(48, 0, 64, 64, kRed, 0.7f));
         // Puts the back buffer's own depth surface back before the helper returns to the back
         // buffer.
         c.Device()->SetDepthStencilSurface(autoDepth);
       });
       depth->Release();
       autoDepth->Release();
     },
     {{8, 8, kBack}, {40, 8, kGreen}, {56, 8, kBlue}}},
    {"StretchRectCopiesDepthBetweenDepthSurfaces",
     [](VisualCase &c) {
       IDirect3DSurface9 *depth = nullptr, *autoDepth = nullptr;
       ASSERT_EQ(c.Device()->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
                 D3D_OK);
       c.Device()->GetDepthStencilSurface(&autoDepth);
       c.Device()->SetDepthStencilSurface(depth);
       // A value of 0.2 can only reach the back buffer's depth surface through the copy, as that
       // one was cleared to 1.
       c.Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.2f, 0);
       c.Device()->SetDepthStencilSurface(autoDepth);
       ASSERT_EQ(c.Device()->EndScene(), D3D_OK);  // depth copies happen outside a scene
       EXPECT_EQ(c.Device()->StretchRect(depth, nullptr, autoDepth, nullptr, D3DTEXF_NONE), D3D_OK);
       // The test body closes the scene after the case, so one has to be open again when this
       // returns, and the draws below need it too.
       ASSERT_EQ(c.Device()->BeginScene(), D3D_OK);
       c.SelectDiffuse();
       // Against the copied 0.2, the red quad at 0.5 fails and the green one at 0.1 passes.
       // Against the old 1 both would pass.
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed, 0.5f));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kGreen, 0.1f));
       depth->Release();
       autoDepth->Release();
     },
     {{8, 8, kBack}, {48, 8, kGreen}}},

    // Culling judges world geometry by its winding on the target (counter-clockwise culled by default).
    {"CullingJudgesWorldGeometryAsSeen",
     [](VisualCase &c) {
       c.SelectDiffuse();
       c.State(D3DRS_CULLMODE, D3DCULL_CCW);
       c.DrawWorld(WorldQuad(-1, 0, {0, 0, -1}, kGreen));
       std::vector<WorldVertex> mirrored = WorldQuad(0, 1, {0, 0, -1}, kRed);
       // Exchanging the strip's second and third corners keeps the outline but turns round the
       // winding, so this quad is culled.
       std::swap(mirrored[1], mirrored[2]);
       c.DrawWorld(mirrored);
     },
     {{16, 32, kGreen}, {48, 32, kBack}}},
    {"RenderToTextureKeepsTheWinding",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = nullptr;
       ASSERT_EQ(c.Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
                 D3D_OK);
       IDirect3DSurface9 *level = nullptr;
       t->GetSurfaceLevel(0, &level);
       c.Device()->SetRenderTarget(0, level);
       c.Device()->SetDepthStencilSurface(nullptr);
       c.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1, 0);
       c.SelectDiffuse();
       // The winding must be judged the same way in a texture as on the back buffer: the clockwise
       // green quad stays, the other goes and leaves the blue clear colour.
       c.State(D3DRS_CULLMODE, D3DCULL_CCW);
       c.DrawScreen(ScreenQuad(0, 0, 16, 32, kGreen));
       c.DrawScreen(ScreenQuadCcw(16, 0, 32, 32, kRed));
       // Keeps culling out of the quad that shows the texture, whose winding is not what is
       // tested.
       c.State(D3DRS_CULLMODE, D3DCULL_NONE);
       c.Device()->SetRenderTarget(0, c.back);
       c.TexturedQuad(t, 0, 0, 1, 1);
       c.Device()->SetTexture(0, nullptr);
       level->Release();
       t->Release();
     },
     {{8, 8, kGreen}, {40, 8, kBlue}}},

    // Clip planes: two at once keep where both hold; with a vertex shader they are in clip space
    // (the view transform does not apply).
    {"TwoClipPlanesKeepWhereBothHold",
     [](VisualCase &c) {
       c.SelectDiffuse();
       const float right[4] = {1, 0, 0, 0}, top[4] = {0, 1, 0, 0};
       c.Device()->SetClipPlane(0, right);
       // Planes 0 and 3 leave a gap between them, so the enable bits have to be matched to the
       // plane numbers and not counted.
       c.Device()->SetClipPlane(3, top);
       c.State(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0 | D3DCLIPPLANE3);
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kGreen));
     },
     {{48, 16, kGreen}, {16, 16, kBack}, {48, 48, kBack}, {16, 48, kBack}}},
    {"ClipPlanesWithAVertexShaderAreInClipSpace",
     [](VisualCase &c) {
       D3DMATRIX view{};
       // This view moves x by -0.5 and must have no effect: the vertex program takes its matrix
       // from c0 to c3 and the plane is compared with its output.
       view._11 = view._22 = view._33 = view._44 = 1;
       view._41 = -0.5f;
       c.Device()->SetTransform(D3DTS_VIEW, &view);
       const float plane[4] = {1, 0, 0, -0.5f};  // clip x >= 0.5: right of pixel 48
       c.Device()->SetClipPlane(0, plane);
       c.State(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
       AssembledShaders(c, "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n",
                        "ps_2_0\ndcl v0\nmul r0, v0, c0\nmov oC0, r0\n", WorldQuad(-1, 1, {0, 0, -1}, kWhite));
     },
     {{44, 32, kBack}, {52, 32, 0xFF808000, 3}}},

    // Pixel centres on whole coordinates in world space too: an edge a third of a pixel past pixel
    // 32's centre takes that pixel and not the next (right and bottom edges).
    {"WorldEdgesMeetPixelCentresAsDirect3DPutsThem",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // Gives 0.009375, which lands on (0.009375 + 1) * 32 = 32.3 in pixels. With centres on
       // whole numbers pixel 32 is inside and 33 outside; with centres at a half, pixel 32 would
       // be left out.
       const float edge = 32.3f / 32.0f - 1.0f;
       c.DrawWorld({{-1, 1, 0.5f, 0, 0, -1, kGreen, 0, 0},
                    {edge, 1, 0.5f, 0, 0, -1, kGreen, 1, 0},
                    {-1, -edge, 0.5f, 0, 0, -1, kGreen, 0, 1},
                    {edge, -edge, 0.5f, 0, 0, -1, kGreen, 1, 1}});
     },
     {{32, 16, kGreen}, {33, 16, kBack}, {16, 32, kGreen}, {16, 33, kBack}, {0, 0, kGreen}}},

    // Every face of a cube by its axis, and drawing into a face of a render-target cube.
    {"CubeMapEveryFace",
     [](VisualCase &c) {
       const D3DCOLOR faces[6] = {kRed, kGreen, kBlue, kYellow, kCyan, kWhite};  // +x -x +y -y +z -z
       IDirect3DCubeTexture9 *cube = c.MakeCube(4, faces);
       c.SelectTexture();
       c.Device()->SetTexture(0, cube);
       c.Device()->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
       const float axes[6][3] = {{1, 0.1f, 0.1f}, {-1, 0.1f, 0.1f}, {0.1f, 1, 0.1f},
                                 {0.1f, -1, 0.1f}, {0.1f, 0.1f, 1}, {0.1f, 0.1f, -1}};
       // Draws six strips 10 pixels wide, one per face: strip 2 runs from 19.5 to 29.5 and covers
       // pixels 20 to 29. The last four columns stay undrawn.
       for (int f = 0; f < 6; ++f) {
         const float left = static_cast<float>(f * 10) - 0.5f, right = left + 10;
         const float *a = axes[f];
         const CubeVertex q[4] = {{left, -0.5f, 0.5f, 1, kWhite, a[0], a[1], a[2]},
                                  {right, -0.5f, 0.5f, 1, kWhite, a[0], a[1], a[2]},
                                  {left, 63.5f, 0.5f, 1, kWhite, a[0], a[1], a[2]},
                                  {right, 63.5f, 0.5f, 1, kWhite, a[0], a[1], a[2]}};
         c.Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(CubeVertex));
       }
       c.Device()->SetTexture(0, nullptr);
       cube->Release();
     },
     {{5, 8, kRed}, {15, 8, kGreen}, {25, 8, kBlue}, {35, 8, kYellow}, {45, 8, kCyan}, {55, 8, kWhite}}},
    {"RenderIntoACubeFace",
     [](VisualCase &c) {
       IDirect3DCubeTexture9 *cube = nullptr;
       // The cube has one level of 8x8 per face, and being a render target it lives in the default
       // pool.
       ASSERT_EQ(c.Device()->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
                 D3D_OK);
       c.Device()->SetDepthStencilSurface(nullptr);
       // Apart from -z the faces start red, a colour neither probe expects, so a lookup of a wrong
       // face shows.
       const D3DCOLOR clears[6] = {kRed, kRed, kRed, kRed, kRed, kBlue};
       for (UINT f = 0; f < 6; ++f) {
         IDirect3DSurface9 *face = nullptr;
         cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 0, &face);
         c.Device()->SetRenderTarget(0, face);
         c.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, clears[f], 1, 0);
         // The quad goes into +x alone and turns that face from red to green, which proves that a
         // draw, and not just a clear, reaches a face.
         if (f == D3DCUBEMAP_FACE_POSITIVE_X) {
           c.SelectDiffuse();
           c.DrawScreen(ScreenQuad(0, 0, 8, 8, kGreen));
         }
         // Gives back the reference taken in this round; the device holds its own to the bound
         // target.
         face->Release();
       }
       // The last face is still bound as the target, so the back buffer must return before the
       // cube is sampled.
       c.Device()->SetRenderTarget(0, c.back);
       DrawCubeHalves(c, cube);
     },
     {{8, 8, kGreen}, {48, 8, kBlue}}},

    // Two render targets at once, each taking its own output; a target's part copied by StretchRect.
    {"TwoRenderTargetsTakeTheirOwnColours",
     [](VisualCase &c) {
       ThroughTarget(c, 1, [&](IDirect3DSurface9 *) {
         // The pixel program writes green to oC0 and blue to oC1 from constants it defines itself.
         // Target 0 is the back buffer, which turns green, and the blue of target 1 then replaces
         // its right half.
         AssembledShaders(c, "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n",
                          "ps_2_0\ndef c1, 0, 1, 0, 1\ndef c2, 0, 0, 1, 1\nmov oC0, c1\nmov oC1, c2\n",
                          WorldQuad(-1, 1, {0, 0, -1}, kWhite));
       });
     },
     {{8, 8, kGreen}, {48, 8, kBlue}}},

    // Filtering a minified texture and blending two mip levels; address modes apart per axis.
    {"MinifyLinearAveragesNeighbours",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(64, 1, 1, [](UINT, UINT x, UINT) { return (x & 1) ? kWhite : 0xFF000000; });
       // Two texels fall on one pixel, so the minification filter applies. Pixel 10 lies at texel
       // position 10.5 * 2 - 0.5 = 20.5, halfway between two texels; point sampling would give
       // pure black or white.
       c.Sampler(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
       c.TexturedQuad(t, 0, 0, 1, 1, 32);
       t->Release();
     },
     // 64 texels on 32 pixels: every pixel's centre lies halfway between a black and a white texel.
     {{10, 8, Grey(0.5), 1}, {21, 20, Grey(0.5), 1}}},
    {"MipFilterLinearBlendsTwoLevels",
     Mip([](VisualCase &c) {
       // Replaces the point filter that the helper has set just before.
       c.Sampler(D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
       // Adds half a level to level 2, giving 2.5, so levels 2 and 3 count equally.
       c.Sampler(D3DSAMP_MIPMAPLODBIAS, VisualCase::F(0.5f));
     }),
     {{8, 8, Grey(0.5), 1}}},  // half blue (level 2), half yellow (level 3): 127.5 in every channel
    {"AddressModesApartPerAxis",
     [](VisualCase &c) {
       IDirect3DTexture9 *t = c.MakeTexture(2, 2, 1, Checker);
       // Pixel 40 is at 1.27 in both directions. u wraps to the first column and v stays at the
       // last row, so (40, 40) is blue; wrapping both would give red, clamping both white.
       c.Sampler(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
       c.Sampler(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
       c.TexturedQuad(t, 0, 0, 2, 2);
       t->Release();
     },
     {{40, 8, kRed}, {40, 40, kBlue}, {56, 56, kWhite}}},

    // Texture formats sample as Direct3D defines them (missing alpha 1, A8 black, L8 grey).
    {"TextureR5G6B5", FormatTexel(D3DFMT_R5G6B5, 0xF800, 2), {{30, 30, kRed}}},
    {"TextureX8R8G8B8HasOpaqueAlpha", FormatTexel(D3DFMT_X8R8G8B8, 0x0000FF00, 4), {{30, 30, kGreen}}},
    {"TextureA1R5G5B5", FormatTexel(D3DFMT_A1R5G5B5, 0x7C00, 2), {{30, 30, 0x00FF0000}}},
    {"TextureA4R4G4B4", FormatTexel(D3DFMT_A4R4G4B4, 0x80F0, 2), {{30, 30, 0x8800FF00}}},
    {"TextureA8", FormatTexel(D3DFMT_A8, 0x80, 1), {{30, 30, 0x80000000}}},
    {"TextureL8", FormatTexel(D3DFMT_L8, 0x80, 1), {{30, 30, 0xFF808080}}},
    {"TextureA8L8", FormatTexel(D3DFMT_A8L8, 0x4080, 2), {{30, 30, 0x40808080}}},

    // A D3DCOLOR vertex element reads its bytes as B, G, R, A; UBYTE4N reads them in order.
    {"VertexColourByteOrder",
     [](VisualCase &c) {
       const D3DVERTEXELEMENT9 colour[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                           {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                           D3DDECL_END()};
       // Differs from the declaration above in the element's type alone, so the two quads feed the
       // same bytes to the same shader and any difference comes from the type.
       const D3DVERTEXELEMENT9 bytes[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_UBYTE4N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
       IDirect3DVertexDeclaration9 *asColour = nullptr, *asBytes = nullptr;
       ASSERT_EQ(c.Device()->CreateVertexDeclaration(colour, &asColour), D3D_OK);
       ASSERT_EQ(c.Device()->CreateVertexDeclaration(bytes, &asBytes), D3D_OK);
       ID3DXBuffer *vsCode = nullptr, *psCode = nullptr;
       // Positions are handed on untouched, so the vertices are given in clip space. The missing w
       // of a FLOAT3 is filled with 1.
       const char vsText[] = "vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n";
       const char psText[] = "ps_2_0\ndcl v0\nmov oC0, v0\n";
       // The size of an array of characters counts the terminating zero, which is taken off here.
       ASSERT_EQ(D3DXAssembleShader(vsText, sizeof vsText - 1, nullptr, nullptr, 0, &vsCode, nullptr), D3D_OK);
       ASSERT_EQ(D3DXAssembleShader(psText, sizeof psText - 1, nullptr, nullptr, 0, &psCode, nullptr), D3D_OK);
       IDirect3DVertexShader9 *vs = nullptr;
       IDirect3DPixelShader9 *ps = nullptr;
       c.Device()->CreateVertexShader(static_cast<const DWORD *>(vsCode->GetBufferPointer()), &vs);
       c.Device()->CreatePixelShader(static_cast<const DWORD *>(psCode->GetBufferPointer()), &ps);
       vsCode->Release();
       psCode->Release();
       // Stands in for checking the results of the two create calls, as a failed one leaves its
       // pointer null.
       ASSERT_TRUE(vs && ps);
       c.Device()->SetVertexShader(vs);
       c.Device()->SetPixelShader(ps);
       auto quad = [&](IDirect3DVertexDeclaration9 *decl, float left, float right) {
         // As a D3DCOLOR this is alpha FF, red 0, green 0, blue FF: blue. Read in order as R, G,
         // B, A the same bytes give red FF and blue 0: red.
         const DWORD value = 0xFF0000FF;  // bytes FF 00 00 FF
         const ColourVertex q[4] = {{left, 1, 0.5f, value}, {right, 1, 0.5f, value},
                                    {left, -1, 0.5f, value}, {right, -1, 0.5f, value}};
         c.Device()->SetVertexDeclaration(decl);
         c.Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ColourVertex));
       };
       quad(asColour, -1, 0);
       quad(asBytes, 0, 1);
       c.Device()->SetVertexShader(nullptr);
       c.Device()->SetPixelShader(nullptr);
       vs->Release();
       ps->Release();
       asColour->Release();
       asBytes->Release();
     },
     {{16, 32, kBlue}, {48, 32, kRed}}},

    // A target without alpha: its alpha reads as 1 when sampled and as the destination of a blend,
    // whatever alpha was cleared or drawn into it.
    {"TargetWithoutAlphaSamplesOpaque",
     [](VisualCase &c) {
       // Both the clear colour (alpha 0) and the quad (alpha 0x20) carry an alpha that the format
       // can't store, so the probes expect 0xFF in its place.
       IntoTexture(c, D3DFMT_X8R8G8B8, 0x000000FF, [&] {
         c.SelectDiffuse();
         c.DrawScreen(ScreenQuad(0, 0, 16, 32, 0x2000FF00));
       });
     },
     {{8, 8, kGreen}, {40, 40, kBlue}}},
    {"TargetWithoutAlphaBlendsWithDestinationAlphaOne",
     [](VisualCase &c) {
       IntoTexture(c, D3DFMT_X8R8G8B8, 0x000000FF, [&] {
         c.SelectDiffuse();
         c.State(D3DRS_ALPHABLENDENABLE, TRUE);
         // The target's alpha counts as 1: the source is taken in full and the target at 1 - 1 =
         // 0, so the quad is plain red although its own alpha is 0.
         c.State(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
         c.State(D3DRS_DESTBLEND, D3DBLEND_INVDESTALPHA);
         c.DrawScreen(ScreenQuad(0, 0, 16, 32, 0x00FF0000));
       });
     },
     {{8, 8, kRed}, {40, 40, kBlue}}},
    {"TargetWithAlphaBlendsWithItsAlpha",
     [](VisualCase &c) {
       // The counterpart with a stored alpha of 0: the source counts 0 and the target 1, so the
       // quad changes nothing and both probes see the clear colour, alpha 0 included.
       IntoTexture(c, D3DFMT_A8R8G8B8, 0x000000FF, [&] {
         c.SelectDiffuse();
         c.State(D3DRS_ALPHABLENDENABLE, TRUE);
         c.State(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
         c.State(D3DRS_DESTBLEND, D3DBLEND_INVDESTALPHA);
         c.DrawScreen(ScreenQuad(0, 0, 16, 32, 0xFFFF0000));
       });
     },
     {{8, 8, 0x000000FF}, {40, 40, 0x000000FF}}},

    {"CopiesThroughATargetWithoutAlphaComeOutOpaque",
     [](VisualCase &c) {
       IDirect3DSurface9 *withAlpha = nullptr, *without = nullptr;
       ASSERT_EQ(c.Device()->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &withAlpha, nullptr),
                 D3D_OK);
       ASSERT_EQ(c.Device()->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &without, nullptr),
                 D3D_OK);
       // Alpha 0 at the start means that an opaque result can only come from passing through the
       // format without alpha.
       ASSERT_EQ(c.Device()->ColorFill(withAlpha, nullptr, 0x00FF0000), D3D_OK);
       EXPECT_EQ(c.Device()->StretchRect(withAlpha, nullptr, without, nullptr, D3DTEXF_NONE), D3D_OK);
       const RECT right = {32, 0, 64, 64};
       // Copies the right half alone, so the left half of the back buffer shows that nothing else
       // was touched.
       EXPECT_EQ(c.Device()->StretchRect(without, &right, c.back, &right, D3DTEXF_NONE), D3D_OK);
       withAlpha->Release();
       without->Release();
     },
     {{8, 8, kBack}, {48, 8, kRed}}},

    // The viewport: screen vertices stay in target pixels and are cut to it; its depth range
    // scales the depth of world geometry.
    {"ScreenVerticesKeepTargetPixelsUnderAnOffsetViewport",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // The viewport covers pixels 16 to 47 in both directions, with the full depth range.
       const D3DVIEWPORT9 vp = {16, 16, 32, 32, 0, 1};
       c.Device()->SetViewport(&vp);
       c.DrawScreen(ScreenQuad(0, 0, 64, 64, kRed));
       // Must appear at 20 to 23. If the viewport's origin were added to screen vertices, it would
       // land at 36 and pixel 20 would be red.
       c.DrawScreen(ScreenQuad(20, 20, 24, 24, kGreen));
     },
     {{10, 10, kBack}, {16, 16, kRed}, {47, 47, kRed}, {48, 48, kBack}, {20, 20, kGreen}, {23, 23, kGreen}, {24, 24, kRed}}},
    {"ViewportDepthRangeScalesWorldDepth",
     [](VisualCase &c) {
       c.SelectDiffuse();
       // Depth becomes MinZ + z * (MaxZ - MinZ): for z = 0 in the upper half that is 0.5 + 0 * 0.5
       // = 0.5.
       const D3DVIEWPORT9 upperHalf = {0, 0, 64, 64, 0.5f, 1}, whole = {0, 0, 64, 64, 0, 1};
       c.Device()->SetViewport(&upperHalf);
       c.DrawWorld(WorldQuad(-1, 1, {0, 0, -1}, kGreen, 0));  // clip depth 0: 0.5 in the buffer
       // The full range is back before the screen quads, so their 0.6 and 0.4 are compared with
       // the stored 0.5 as they stand.
       c.Device()->SetViewport(&whole);
       c.DrawScreen(ScreenQuad(0, 0, 32, 64, kRed, 0.6f));
       c.DrawScreen(ScreenQuad(32, 0, 64, 64, kBlue, 0.4f));
     },
     {{8, 8, kGreen}, {48, 8, kBlue}}},
};

// Runs one row of the table. The fixture object itself is handed to the drawing function, which is
// how a free function gets at the device.
TEST_P(VisualCase, ShowsItsPixels) {
  const Case &c = GetParam();
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // An ASSERT that fails in here leaves the drawing function only; the failure is recorded, and
  // this body goes on to close the scene and check the probes.
  c.draw(*this);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // The picture is read after the scene is closed, when drawing is complete.
  ExpectProbes(ReadBack(), c.probes);
}

// Makes one test of each row and names it after the row, so a single case can be picked with a
// googletest filter.
INSTANTIATE_TEST_SUITE_P(Table, VisualCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fernmoor::d3d9::testing
