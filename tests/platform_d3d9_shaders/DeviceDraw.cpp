/*
 * Draws one shader case as a quad through a real device on the OpenGL back end and hands back the
 * pixels of its back buffer. The tokens come in as a pair, vertex then pixel; an empty vertex
 * stream is replaced by a pass-through shader made from the pixel stage's inputs, an empty pixel
 * stream by fixed-function stage 0. Constants, textures and vertices are then copied from the case
 * to the device before the single draw. Failures return false with a text in error, and holder
 * objects release what was made so far.
 */
#include "DeviceDraw.h"

#include <cstring>
#include <utility>

#include "../Support/ReadBack.h"
#include "../platform_d3d9/DeviceFixture.h"
#include "d3d9backend.h"

namespace fernmoor::d3d9::testing {

namespace {

// The position in this list is the D3DDECLUSAGE value, so it serves both to look up a name and to
// find a usage.
const char *const kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",   "PSIZE",
                               "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                               "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};

// "TEXCOORD3" as usage and index; false for other names.
bool ParseUsage(const std::string &name, BYTE *usage, BYTE *index) {
  // Walks back over the trailing digits and ends at the length of the name part: 8 for
  // "TEXCOORD3".
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  // An index is required, so plain "POSITION" is refused. At most two digits keeps the number
  // within a BYTE.
  if (digits == name.size() || name.size() - digits > 2) return false;
  for (BYTE u = 0; u < 14; ++u)
    if (name.compare(0, digits, kUsages[u]) == 0 && std::strlen(kUsages[u]) == digits) {
      *usage = u;
      *index = static_cast<BYTE>(std::stoi(name.substr(digits)));
      return true;
    }
  return false;
}

std::string Lower(const char *text) {
  std::string s(text);
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A vertex shader that hands the quad's attributes to what the pixel stage reads.
std::string PassThroughVertexShader(const GlslStage &pixel) {
  // Version 3 shaders declare their outputs by usage, while version 2 writes to the fixed
  // registers oPos, oD and oT.
  const bool sm3 = D3DSHADER_VERSION_MAJOR(pixel.version) >= 3;
  std::string text = sm3 ? "vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n" : "vs_2_0\ndcl_position v0\nmov oPos, v0\n";
  // Register 0 holds the position, so the pixel inputs start at v1. For a 2.0 shader whose first
  // input is TEXCOORD3 the text becomes "dcl_texcoord3 v1" and "mov oT3, v1".
  unsigned reg = 1;
  for (const GlslStage::Var &v : pixel.inputs) {
    const std::string usage = Lower(kUsages[v.usage]) + std::to_string(v.usageIndex);
    const std::string in = "v" + std::to_string(reg);
    text += "dcl_" + usage + " " + in + "\n";
    if (sm3) {
      const std::string out = "o" + std::to_string(reg);
      text += "dcl_" + usage + " " + out + "\nmov " + out + ", " + in + "\n";
    } else if (v.usage == D3DDECLUSAGE_COLOR) {
      text += "mov oD" + std::to_string(v.usageIndex) + ", " + in + "\n";
    } else {
      text += "mov oT" + std::to_string(v.usageIndex) + ", " + in + "\n";
    }
    ++reg;
  }
  return text;
}

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// Owns one COM reference and releases it at the end of the scope. Taking the address gives the
// inner pointer, so a holder can be passed as an out parameter; it should be empty then, as an old
// pointer is overwritten without a release. A copy would release the same reference twice.
template <typename T>
struct Released {
  T *p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  T **operator&() { return &p; }
  T *operator->() const { return p; }
  operator T *() const { return p; }
};

// Switches the process-wide back end and adapter table for one scope and puts the defaults back on
// every way out.
struct BackendChoice {
  BackendChoice() {
    SetBackendKind(BackendKind::OpenGL);
    SetAdapterTable({StandardAdapter()});
  }
  ~BackendChoice() {
    UseSystemAdapters();
    UseDefaultBackend();
  }
};

// Returns a new reference that the caller owns, or null if the texture could not be made.
IDirect3DBaseTexture9 *MakeTexture(IDirect3DDevice9 *device, const HarnessTexture &t) {
  const UINT w = t.width, h = t.height;
  if (t.kind == SamplerKind::Cube) {
    IDirect3DCubeTexture9 *cube = nullptr;
    if (FAILED(device->CreateCubeTexture(w, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr))) return nullptr;
    for (UINT face = 0; face < 6; ++face) {
      D3DLOCKED_RECT r{};
      cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &r, nullptr, 0);
      // Faces lie one after another in the texels, so row y of a face starts at (face * h + y) *
      // w. With 4 by 4 faces, row 1 of face 2 starts at texel 36.
      for (UINT y = 0; y < h; ++y)
        std::memcpy(static_cast<BYTE *>(r.pBits) + y * r.Pitch, t.texels.data() + (face * h + y) * w, w * 4);
      cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    return cube;
  }
  if (t.kind == SamplerKind::Volume) return nullptr;  // the device makes no volume textures
  IDirect3DTexture9 *texture = nullptr;
  if (FAILED(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
  D3DLOCKED_RECT r{};
  texture->LockRect(0, &r, nullptr, 0);
  // Rows are copied one at a time because the pitch may be larger than w * 4 bytes.
  for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<BYTE *>(r.pBits) + y * r.Pitch, t.texels.data() + y * w, w * 4);
  texture->UnlockRect(0);
  return texture;
}

}  // namespace

bool DrawThroughDevice(const ShaderCase &c, const std::vector<DWORD> (&tokens)[2], const GlslStage &pixelStage,
                       std::vector<D3DCOLOR> *pixels, std::string *error) {
  // Declared first and so destroyed last, after the device and the d3d object have been released.
  BackendChoice choice;
  Released<IDirect3D9> d3d;
  d3d.p = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p = WindowedParams(kHarnessSize, kHarnessSize, D3DFMT_UNKNOWN);
  p.BackBufferFormat = D3DFMT_A8R8G8B8;
  Released<IDirect3DDevice9> device;
  if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
    *error = "no device";
    return false;
  }
  // Without this check a device on another back end would go on to draw, and its pixels would be
  // taken for the result of the GL one.
  if (GetBackendKind(device) != BackendKind::OpenGL) {
    *error = "the device has no GL context";
    return false;
  }

  // Shaders; a missing pixel shader leaves stage 0 showing the diffuse colour.
  std::vector<DWORD> vertexTokens = tokens[0];
  if (vertexTokens.empty()) {
    const std::string text = PassThroughVertexShader(pixelStage);
    if (!BuildShader({text, "", ""}, &vertexTokens, error)) return false;
  }
  Released<IDirect3DVertexShader9> vs;
  Released<IDirect3DPixelShader9> ps;
  if (FAILED(device->CreateVertexShader(vertexTokens.data(), &vs))) {
    *error = "CreateVertexShader failed";
    return false;
  }
  device->SetVertexShader(vs);
  if (!tokens[1].empty()) {
    if (FAILED(device->CreatePixelShader(tokens[1].data(), &ps))) {
      *error = "CreatePixelShader failed";
      return false;
    }
    device->SetPixelShader(ps);
  } else {
    // Colour and alpha both pass argument 1 through unchanged, so the picture shows what the
    // vertex shader wrote as diffuse.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }

  // Constants and stage states.
  const HarnessDraw &d = c.draw;
  // The whole register ranges are uploaded, 256 float vectors for the vertex stage and 224 for the
  // pixel stage, whichever of them the shader reads.
  device->SetVertexShaderConstantF(0, d.vertexFloats[0].data(), 256);
  device->SetPixelShaderConstantF(0, d.pixelFloats[0].data(), 224);
  device->SetVertexShaderConstantI(0, d.vertexInts[0].data(), 16);
  device->SetPixelShaderConstantI(0, d.pixelInts[0].data(), 16);
  // The device reads an array of BOOL, which is an int, so the flags are copied over one by one.
  BOOL bools[2][16];
  for (int i = 0; i < 16; ++i) bools[0][i] = d.vertexBools[static_cast<std::size_t>(i)], bools[1][i] = d.pixelBools[static_cast<std::size_t>(i)];
  device->SetVertexShaderConstantB(0, bools[0], 16);
  device->SetPixelShaderConstantB(0, bools[1], 16);
  for (DWORD s = 0; s < 8; ++s) {
    const auto &m = d.bumpMatrix[s];
    const auto &l = d.bumpLuminance[s];
    device->SetTextureStageState(s, D3DTSS_BUMPENVMAT00, FloatBits(m[0]));
    device->SetTextureStageState(s, D3DTSS_BUMPENVMAT01, FloatBits(m[1]));
    device->SetTextureStageState(s, D3DTSS_BUMPENVMAT10, FloatBits(m[2]));
    device->SetTextureStageState(s, D3DTSS_BUMPENVMAT11, FloatBits(m[3]));
    device->SetTextureStageState(s, D3DTSS_BUMPENVLSCALE, FloatBits(l[0]));
    device->SetTextureStageState(s, D3DTSS_BUMPENVLOFFSET, FloatBits(l[1]));
  }
  // Made at full size at once, so the holders are never moved while they own textures.
  std::vector<Released<IDirect3DBaseTexture9>> textures(d.textures.size());
  std::size_t made = 0;
  for (const auto &[unit, texture] : d.textures) {
    // Units 0 to 15 are pixel samplers and those from 16 on are vertex samplers, so unit 17
    // becomes D3DVERTEXTEXTURESAMPLER0 + 1.
    const DWORD sampler = unit < 16 ? unit : D3DVERTEXTEXTURESAMPLER0 + (unit - 16);
    textures[made].p = MakeTexture(device, texture);
    if (!textures[made].p) {
      *error = "texture of unit " + std::to_string(unit) + " not made";
      return false;
    }
    device->SetTexture(sampler, textures[made]);
    const DWORD filter = texture.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    for (D3DSAMPLERSTATETYPE a : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
      device->SetSamplerState(sampler, a, D3DTADDRESS_CLAMP);
    ++made;
  }
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);

  // The quad from a declaration of its attributes, four floats each, as a clockwise strip.
  std::vector<D3DVERTEXELEMENT9> elements;
  for (const auto &[name, corners] : d.attributes) {
    BYTE usage = 0, index = 0;
    if (!ParseUsage(name, &usage, &index)) {
      *error = "attribute " + name + " is not a usage";
      return false;
    }
    // Each attribute takes 16 bytes, so its offset follows from the number already added: the
    // third one starts at byte 32.
    elements.push_back({0, static_cast<WORD>(16 * elements.size()), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, usage, index});
  }
  elements.push_back(D3DDECL_END());
  Released<IDirect3DVertexDeclaration9> declaration;
  if (FAILED(device->CreateVertexDeclaration(elements.data(), &declaration))) {
    *error = "CreateVertexDeclaration failed";
    return false;
  }
  device->SetVertexDeclaration(declaration);
  const std::size_t floatsPerVertex = 4 * d.attributes.size();
  std::vector<float> vertices(4 * floatsPerVertex);
  std::size_t a = 0;
  // Walks the attributes in the same order as the declaration above, so number a lands at the byte
  // offset 16 * a declared for it.
  for (const auto &[name, corners] : d.attributes) {
    // Attributes are interleaved per vertex. With two of them a vertex has 8 floats, and the
    // second attribute of vertex 3 starts at float 3 * 8 + 4 = 28.
    for (std::size_t v = 0; v < 4; ++v) std::memcpy(&vertices[v * floatsPerVertex + 4 * a], corners[v].data(), 16);
    ++a;
  }

  device->Clear(0, nullptr, D3DCLEAR_TARGET, d.clear, 1.0f, 0);
  device->BeginScene();
  const HRESULT drawn = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(),
                                                static_cast<UINT>(floatsPerVertex * sizeof(float)));
  device->EndScene();
  // The result is looked at only after EndScene, so the scene is closed after a failed draw too.
  if (FAILED(drawn)) {
    *error = "DrawPrimitiveUP failed";
    return false;
  }

  Released<IDirect3DSurface9> back;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  Picture picture;
  // A failed GetBackBuffer leaves the holder null, so this one test covers both that call and the
  // read.
  if (!back || !ReadTarget(device, back, &picture)) {
    *error = "GetRenderTargetData failed";
    return false;
  }
  *pixels = std::move(picture.pixels);
  return true;
}

}  // namespace fernmoor::d3d9::testing
