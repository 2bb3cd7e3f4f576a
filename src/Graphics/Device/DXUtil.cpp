/*
 * Screen-space drawing, gamma, texture loading and projection helpers for Direct3D 9. Both
 * rectangle routines build pretransformed vertices, so no matrix touches them: one sends its
 * vertices from the stack and brackets its state changes with PushStates and PopStates, the other
 * keeps static managed buffers and leaves its states set. The gamma ramp is always derived from a
 * copy kept since the first call. The projection helpers treat points as row vectors, which
 * decides which matrix elements they combine.
 */
#include "Engine/Graphics/DXUtil.h"

#include <cmath>
#include <vector>

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Storage/MainStorage.h"

namespace {

// The field order and the packed size must match kQuadFvf: position with rhw (16 bytes), diffuse
// (4), one texture coordinate pair (8). The device reads raw memory by that layout, so a new field
// needs a matching FVF flag.
struct QuadVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 28);

struct RectVertex {
  float x, y, z, rhw;
  float u, v;
};
static_assert(sizeof(RectVertex) == 24);

constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kRectFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

}  // namespace

namespace DXUtil {

void DrawTexturedQuad(IDirect3DDevice9 *device, const RECT &rect, IDirect3DTexture9 *texture, BYTE alpha,
                      D3DBLEND srcBlend, D3DBLEND destBlend, bool blendEnable, D3DCOLOR color) {
  if (!device) return;
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels. A rect from 0 to 256 becomes -0.5 to 255.5 and still covers 256 pixels.
  const float l = static_cast<float>(rect.left) - 0.5f;
  const float t = static_cast<float>(rect.top) - 0.5f;
  const float r = static_cast<float>(rect.right) - 0.5f;
  const float b = static_cast<float>(rect.bottom) - 0.5f;
  // Both triangles run clockwise on the screen, which the default culling of counter-clockwise
  // faces lets through.
  const QuadVertex vertices[6] = {
      {l, t, 0, 1, color, 0, 0}, {r, t, 0, 1, color, 1, 0}, {r, b, 0, 1, color, 1, 1},
      {l, t, 0, 1, color, 0, 0}, {r, b, 0, 1, color, 1, 1}, {l, b, 0, 1, color, 0, 1},
  };
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->PushStates();
  rd->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  rd->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  rd->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  rd->SetRenderState(D3DRS_ZENABLE, 0);
  rd->SetRenderState(D3DRS_DEPTHBIAS, 0);
  rd->SetRenderState(D3DRS_FOGENABLE, 0);
  rd->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, blendEnable ? 1 : 0);
  rd->SetRenderState(D3DRS_SRCBLEND, srcBlend);
  rd->SetRenderState(D3DRS_DESTBLEND, destBlend);
  rd->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  // This blend yields 2 * source * destination, so a source near 0.5 leaves the destination as it
  // is. Stage 0 multiplies texture by vertex colour and texture alpha by the alpha argument; stage
  // 1 uses that alpha to mix the result with the grey factor. With alpha 0 the source is 127/255,
  // and the destination keeps about 99.6% of its value.
  if (srcBlend == D3DBLEND_DESTCOLOR && destBlend == D3DBLEND_SRCCOLOR) {
    // Modulate-twice: fade towards middle grey, the neutral colour of that blend.
    rd->SetRenderState(D3DRS_TEXTUREFACTOR, (static_cast<DWORD>(alpha) << 24) | 0x7F7F7F);
    rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rd->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    rd->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    rd->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    rd->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    rd->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    rd->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  } else {
    // Here the colour comes from the texture alone, so the color argument has no effect. Only the
    // factor's alpha byte counts: an alpha of 128 gives 0x80000000, which halves the texture's
    // alpha.
    rd->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(alpha) << 24);
    rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    rd->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    rd->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  device->SetTexture(0, texture);
  device->SetFVF(kQuadFvf);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(QuadVertex));
  rd->PopStates();
}

void DrwaRect(IDirect3DDevice9 *device, UINT width, UINT height, IDirect3DTexture9 *texture) {
  if (!device) return;
  // One pair of buffers for the process.
  static ManagedVertexBufferPtr vertices =
      CVertexBufferManager::Instance()->CreateBuffer(4 * sizeof(RectVertex), kRectFvf,
                                                     D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true,
                                                     "DXUtil::DrwaRect");
  // The lambda runs once, on the first call that gets past the device check, so the index order is
  // written a single time. The vertices are rewritten on each call because the size can change.
  static ManagedIndexBufferPtr indices = [] {
    auto buffer = CIndexBufferManager::Instance()->CreateBuffer(6 * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                                D3DPOOL_DEFAULT, true, "DXUtil::DrwaRect");
    if (auto *data = reinterpret_cast<WORD *>(buffer->Lock(true))) {
      const WORD order[6] = {0, 1, 2, 1, 3, 2};
      for (int i = 0; i < 6; ++i) data[i] = order[i];
    }
    return buffer;
  }();

  const float w = static_cast<float>(width) - 0.5f;
  const float h = static_cast<float>(height) - 0.5f;
  if (auto *v = reinterpret_cast<RectVertex *>(vertices->Lock(true))) {
    v[0] = {-0.5f, -0.5f, 0, 1, 0, 0};
    v[1] = {w, -0.5f, 0, 1, 1, 0};
    v[2] = {-0.5f, h, 0, 1, 0, 1};
    v[3] = {w, h, 0, 1, 1, 1};
  }
  // Both buffers are updated before GetBuffer and GetOffset are read for the draw. If either has
  // no device buffer, the function returns before it changes any device state.
  vertices->Update();
  indices->Update();
  if (!vertices->GetBuffer() || !indices->GetBuffer()) return;

  CRenderDevice *rd = CRenderDevice::Instance();
  device->SetStreamSource(0, vertices->GetBuffer(), vertices->GetOffset(), sizeof(RectVertex));
  device->SetIndices(indices->GetBuffer());
  device->SetFVF(kRectFvf);
  // Only the vertex shader is cleared; a pixel shader bound by the caller stays in place for the
  // draw.
  device->SetVertexShader(nullptr);
  device->SetTexture(0, texture);
  device->SetTexture(1, nullptr);
  device->SetTexture(2, nullptr);
  rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  for (DWORD stage = 1; stage <= 2; ++stage) {
    rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  rd->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  rd->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  rd->SetRenderState(D3DRS_ZENABLE, 0);
  rd->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  rd->SetRenderState(D3DRS_FOGENABLE, 0);
  rd->SetRenderState(D3DRS_COLORVERTEX, 0);
  rd->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  // The vertex offset went to SetStreamSource in bytes, so the base vertex is 0. The index offset
  // must be given in indices instead: 24 bytes with 2-byte elements means start index 12.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, indices->GetOffset() / indices->GetElementSize(), 2);
}

// The product is cut towards zero and must stay within 65535 to fit the result: 40000 * 1.5 gives
// 60000.
WORD GammaScale(WORD entry, double factor) { return static_cast<WORD>(static_cast<int>(entry * factor)); }

// Works on the entry scaled to 0..1, so 0 and 65535 map to themselves for a positive gamma. A
// gamma above 1 brightens what lies between: 16384 with gamma 2 gives 32767.
WORD GammaPower(WORD entry, double gamma) {
  return static_cast<WORD>(static_cast<int>(std::pow(entry / 65535.0, 1.0 / gamma) * 65535.0));
}

void ApplyGammaRamp(IDirect3DDevice9 *device, double value, GammaMapping mapping) {
  if (!device || !mapping) return;
  static bool saved = false;
  static D3DGAMMARAMP savedRamp;
  if (!saved) {
    device->GetGammaRamp(0, &savedRamp);
    for (int i = 0; i < 256; ++i) {
      savedRamp.red[i] = static_cast<WORD>(savedRamp.red[i] << 8);
      savedRamp.green[i] = static_cast<WORD>(savedRamp.green[i] << 8);
      savedRamp.blue[i] = static_cast<WORD>(savedRamp.blue[i] << 8);
    }
    saved = true;
  }
  // Each call starts again from the saved ramp, so repeated calls replace one another and do not
  // add up. Entries 0 and 1 keep their saved values.
  D3DGAMMARAMP ramp = savedRamp;
  for (int i = 2; i < 256; ++i) {
    ramp.red[i] = mapping(savedRamp.red[i], value);
    ramp.green[i] = mapping(savedRamp.green[i], value);
    ramp.blue[i] = mapping(savedRamp.blue[i], value);
  }
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

IDirect3DTexture9 *LoadTexture(const char *name) {
  if (!name) return nullptr;
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage->Open(name);
  if (!file) return nullptr;
  std::vector<BYTE> bytes(file->GetSize());
  const bool read = bytes.empty() || file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != 0;
  storage->Close(file);
  if (!read || bytes.empty()) return nullptr;
  CRenderDevice *rd = CRenderDevice::Instance();
  IDirect3DTexture9 *texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFileInMemory(rd->m_Device, bytes.data(), static_cast<UINT>(bytes.size()), &texture)))
    return nullptr;
  const auto size = static_cast<int32_t>(CRenderDevice::GetTextureMemorySize(texture));
  rd->m_TotalMemory += size;
  rd->m_LoadedTextureMemory += size;
  return texture;
}

// Maps the divided x and y from -1..1 to pixels measured from the viewport's top left corner, with
// y flipped because screen y grows downwards. In an 800 by 600 viewport, a point at the centre of
// view gives (400, 300). The z result is the clip-space depth before the divide by w.
void ProjectToScreen(D3DXVECTOR3 *out, const D3DXVECTOR3 &point) {
  if (!out) return;
  CRenderDevice *rd = CRenderDevice::Instance();
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &rd->m_View, &rd->m_Projection);
  D3DXVECTOR4 p;
  D3DXVec3Transform(&p, &point, &viewProjection);
  D3DVIEWPORT9 viewport{};
  if (rd->m_Device) rd->m_Device->GetViewport(&viewport);
  out->x = (p.x / p.w + 1.0f) * 0.5f * static_cast<float>(viewport.Width);
  out->y = (0.5f - p.y / p.w * 0.5f) * static_cast<float>(viewport.Height);
  out->z = p.z;
}

// With row vectors, clip x, y, z and w are the point's products with columns 1 to 4. Each plane
// rewrites one clip test, such as -w <= x as column 4 + column 1 >= 0. The order is left, right,
// top, bottom, near, far, and inside is positive. The planes are not normalised, so a dot product
// gives the side but not a true distance.
void ExtractFrustumPlanes(D3DXPLANE out[6], const D3DXMATRIX &m) {
  out[0] = D3DXPLANE(m._14 + m._11, m._24 + m._21, m._34 + m._31, m._44 + m._41);
  out[1] = D3DXPLANE(m._14 - m._11, m._24 - m._21, m._34 - m._31, m._44 - m._41);
  out[2] = D3DXPLANE(m._14 - m._12, m._24 - m._22, m._34 - m._32, m._44 - m._42);
  out[3] = D3DXPLANE(m._14 + m._12, m._24 + m._22, m._34 + m._32, m._44 + m._42);
  out[4] = D3DXPLANE(m._13, m._23, m._33, m._43);
  out[5] = D3DXPLANE(m._14 - m._13, m._24 - m._23, m._34 - m._33, m._44 - m._43);
}

}  // namespace DXUtil
