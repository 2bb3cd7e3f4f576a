/*
 * Blurs a texture by drawing shifted, weighted copies of it and adding them up, over several
 * passes that alternate between two textures. The shifts come from one table of random offsets
 * that all blurs share. GetBlurredTexture saves the device's targets, runs RenderPass for each
 * pass and puts the targets back. Within a pass, ComputeOffsets prepares the shifts, and DrawTaps
 * or DrawTap draws them with the fixed-function pipeline. The work has to happen between
 * BeginScene and EndScene. A failure recorded in m_Valid makes later requests return null.
 */
#include "Engine/Graphics/Water/RandomBlur.h"

#include <cmath>
#include <cstdlib>

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr const char *kSource = "src/Graphics/BlurRender";

// Built on first use and shared by all blurs; rebuilding it changes the offsets of each one.
std::vector<D3DXVECTOR2> &OffsetTable() {
  static std::vector<D3DXVECTOR2> table;
  return table;
}
unsigned g_TableBuilds = 0;

// Packs a weight into all four channels, because DrawTaps needs it in alpha as well as in colour.
// It rounds to the nearest byte: 0.25 gives 64. Weights of 1 and above stop at 255, so a gain
// cannot brighten a tap beyond its source.
DWORD GreyFactor(float weight) {
  DWORD level = 255;
  if (weight < 1.0f) {
    const float scaled = weight * 255.0f + 0.5f;
    level = scaled <= 0.0f ? 0 : static_cast<DWORD>(scaled);
  }
  return D3DCOLOR_ARGB(level, level, level, level);
}

}  // namespace

int CRandomBlur::s_DefaultPasses = 5;
int CRandomBlur::s_DefaultTaps = 4;
float CRandomBlur::s_RadiusStep = 1e-4f;
int CRandomBlur::s_FullLevel = 5;

// Fills the table with normally distributed pairs by the Box-Muller method, using a separate pair
// of uniform values for each coordinate.
void CRandomBlur::BuildOffsetTable() {
  std::vector<D3DXVECTOR2> &table = OffsetTable();
  table.clear();
  table.reserve(OffsetCount);
  for (int k = 0; k < OffsetCount; ++k) {
    // The scale fits a rand() that tops out at 32767: the result runs from 0.0001 to about 0.9999,
    // so the logarithm below stays finite and negative. The angle's scale maps the same range onto
    // a full turn.
    const float u1 = static_cast<float>(std::rand()) * 3.0512405e-5f + 1e-4f;
    const float t1 = static_cast<float>(std::rand()) * 0.00019175345f;
    const float u2 = static_cast<float>(std::rand()) * 3.0512405e-5f + 1e-4f;
    const float t2 = static_cast<float>(std::rand()) * 0.00019175345f;
    const float x = std::sqrt(-2.0f * std::log(u2)) * std::cos(t2);
    const float y = std::sqrt(-2.0f * std::log(u1)) * std::cos(t1);
    table.emplace_back(x, y);
  }
  ++g_TableBuilds;
}

const std::vector<D3DXVECTOR2> &CRandomBlur::GetOffsetTable() { return OffsetTable(); }
unsigned CRandomBlur::GetOffsetTableBuilds() { return g_TableBuilds; }

// Nothing in these methods sets m_Valid back to true, so one call here disables the blur for good.
void CRandomBlur::Fail(unsigned line) {
  CLog::Print("Error in %s, line %u\n", kSource, line);
  m_Valid = false;
}

// Height comes before width. The size of the source's top level is used unless both arguments are
// non-zero; if just one is given, it is ignored.
CRandomBlur::CRandomBlur(IDirect3DDevice9 *device, IDirect3DTexture9 *source, int height, int width, bool applyGain)
    : m_Device(device), m_Source(source), m_ApplyGain(applyGain) {
  m_Valid = device != nullptr;
  if (device) {
    IDirect3DSurface9 *surface = nullptr;
    if (FAILED(device->GetRenderTarget(0, &surface))) Fail(612);
    SAFE_RELEASE(surface);
    // Direct3D 9 reports a missing depth surface as a failure, so one must be bound during
    // construction. SaveTarget, by contrast, accepts its absence.
    if (FAILED(device->GetDepthStencilSurface(&surface))) Fail(619);
    SAFE_RELEASE(surface);
    D3DVIEWPORT9 viewport{};
    if (FAILED(device->GetViewport(&viewport))) m_Valid = false;
  }
  UINT w = 0, h = 0;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  if (source) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(source->GetLevelDesc(0, &desc))) {
      w = desc.Width;
      h = desc.Height;
      format = desc.Format;
    }
  }
  if (w == 0 || h == 0) CLog::Print("CRandomBlur constructor. Width: %u; Height: %u\n", w, h);
  if (height != 0 && width != 0) {
    h = static_cast<UINT>(std::abs(height));
    w = static_cast<UINT>(std::abs(width));
    if (w == 0 || h == 0) CLog::Print("CRandomBlur constructor. Width: %u; Height: %u\n", w, h);
  }
  // Two targets are needed because a pass cannot sample the texture it is drawing to.
  m_Textures[0] = TRefPtr<CManagedTexture>(new CManagedTexture(w, h, format));
  m_Textures[1] = TRefPtr<CManagedTexture>(new CManagedTexture(w, h, format));
  m_Rect = RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  m_Viewport = D3DVIEWPORT9{0, 0, w, h, 0.0f, 1.0f};
  if (w == 0 || h == 0) CLog::Print("CRandomBlur constructor. Width: %u; Height: %u\n", w, h);

  // One table for every blur: a second blur must not move the taps of one already drawing.
  if (OffsetTable().empty()) BuildOffsetTable();
  // These are shared statics, so a changed default lasts only until the next blur is constructed.
  s_DefaultPasses = 5;
  s_DefaultTaps = 4;
  s_RadiusStep = 1e-4f;
  s_FullLevel = 5;
  m_Gain = 1.0f;
  m_TextureUnits = 1;
  if (device) {
    D3DCAPS9 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) m_TextureUnits = static_cast<int>(caps.MaxSimultaneousTextures);
  }
  if (m_TextureUnits < 1) m_TextureUnits = 1;
  // A vertex format holds at most eight texture coordinate sets, and DrawTaps uses one per unit.
  if (m_TextureUnits > 8) m_TextureUnits = 8;
  // Room for the largest batch: six vertices of four position floats plus two per unit, so 120
  // floats with eight units. DrawTaps writes into it without resizing.
  m_Vertices.assign(static_cast<size_t>(6 * (4 + 2 * m_TextureUnits)), 0.0f);
  m_Force = false;
}

CRandomBlur::~CRandomBlur() = default;

// A changed value discards the kept result. Counts below 1 are stored as 0, which makes
// GetBlurredTexture hand back the source unblurred.
void CRandomBlur::SetParameters(int passes, int taps, float radius) {
  if (passes != m_Passes || taps != m_Taps || radius != m_Radius) m_ResultValid = false;
  m_Radius = radius;
  m_Passes = passes < 1 ? 0 : passes;
  m_Taps = taps < 1 ? 0 : taps;
}

// Turns a single strength into passes, taps and radius. With the defaults, level 3 gives 3 passes
// of 4 taps at radius 0.0003; level 30 stays at 5 passes and only the radius grows, to 0.003.
void CRandomBlur::ApplyLevel(int level) {
  m_Level = level;
  if (level <= 0) {
    SetParameters(0, s_DefaultTaps, 0.0f);
    return;
  }
  SetParameters(level < s_FullLevel ? level : s_DefaultPasses, s_DefaultTaps,
                static_cast<float>(level) * s_RadiusStep);
}

IDirect3DTexture9 *CRandomBlur::GetTarget(int i) { return m_Textures[i & 1] ? m_Textures[i & 1]->GetTexture() : nullptr; }

// The Get calls add references, so leftovers from an earlier save are released first. Restore, or
// the caller on failure, releases the new ones.
bool CRandomBlur::SaveTarget() {
  SAFE_RELEASE(m_SavedTarget);
  SAFE_RELEASE(m_SavedDepth);
  bool ok = true;
  if (FAILED(m_Device->GetRenderTarget(0, &m_SavedTarget))) ok = false;
  // Having no depth surface is a valid state here; Restore then sets null again.
  if (FAILED(m_Device->GetDepthStencilSurface(&m_SavedDepth))) m_SavedDepth = nullptr;
  if (FAILED(m_Device->GetViewport(&m_SavedViewport))) ok = false;
  if (!ok) m_Valid = false;
  return ok;
}

bool CRandomBlur::Restore() {
  bool ok = true;
  if (FAILED(m_Device->SetRenderTarget(0, m_SavedTarget)) || FAILED(m_Device->SetDepthStencilSurface(m_SavedDepth))) {
    Fail(1065);
    ok = false;
  }
  // The viewport goes last because SetRenderTarget resets it to the full size of the new target.
  if (FAILED(m_Device->SetViewport(&m_SavedViewport))) {
    Fail(1071);
    ok = false;
  }
  SAFE_RELEASE(m_SavedTarget);
  SAFE_RELEASE(m_SavedDepth);
  return ok;
}

// Returns the source itself when there is nothing to blur, or null on failure. Both the drawing
// path and the reuse path restore the device before returning.
IDirect3DTexture9 *CRandomBlur::GetBlurredTexture() {
  if (!m_Valid) return nullptr;
  if (!SaveTarget()) {
    SAFE_RELEASE(m_SavedTarget);
    SAFE_RELEASE(m_SavedDepth);
    return nullptr;
  }
  if (m_Taps >= 1 && m_Passes >= 1 && std::fabs(m_Radius) >= 1e-7f && m_Source) {
    // With m_KeepResult set, the passes are skipped until m_ResultValid is cleared or m_Force asks
    // for one redraw. New content in the source alone does not trigger them.
    if (!m_KeepResult || !m_ResultValid || m_Force) {
      m_Force = false;
      if (!RenderPass(0, m_Source, GetTarget(0))) {
        Fail(1104);
        Restore();
        return nullptr;
      }
      for (int i = 1; i < m_Passes; ++i) {
        // Pass 0 reads the source and writes target 0, pass 1 reads 0 and writes 1, and so on.
        // After 5 passes the result is in target (5 - 1) % 2 = 0.
        if (!RenderPass(i, GetTarget((i + 1) % 2), GetTarget(i % 2))) {
          Fail(1113);
          Restore();
          return nullptr;
        }
      }
      if (!Restore()) return nullptr;
      m_ResultValid = true;
    } else if (!Restore()) {
      return nullptr;
    }
    return GetTarget((m_Passes - 1) % 2);
  }
  Restore();
  return m_Source;
}

// Needs at least one tap, as it divides by the count. Each pass takes the next run of table
// entries: with 4 taps, pass 2 uses entries 8 to 11, wrapping at OffsetCount.
void CRandomBlur::ComputeOffsets(int pass) {
  const std::vector<D3DXVECTOR2> &table = OffsetTable();
  const int e = m_Taps;
  float meanX = 0.0f, meanY = 0.0f;
  for (int k = 0; k < e; ++k) {
    const D3DXVECTOR2 &s = table[static_cast<size_t>((pass * e + k) % OffsetCount)];
    meanX += m_HorizontalScale * s.x;
    meanY += s.y;
  }
  // Subtracting the mean centres the taps, so the picture does not drift from pass to pass. A lone
  // tap therefore ends up with no shift at all.
  meanX /= static_cast<float>(e);
  meanY /= static_cast<float>(e);
  m_PassOffsets.resize(static_cast<size_t>(e));
  // Direct3D 9 places pixel centres on whole coordinates, so half a pixel is added to hit texel
  // centres: 0.5 / 512 for a width of 512.
  const float halfX = m_Rect.right ? 0.5f / static_cast<float>(m_Rect.right) : 0.0f;
  const float halfY = m_Rect.bottom ? 0.5f / static_cast<float>(m_Rect.bottom) : 0.0f;
  for (int k = 0; k < e; ++k) {
    const D3DXVECTOR2 &s = table[static_cast<size_t>((pass * e + k) % OffsetCount)];
    m_PassOffsets[static_cast<size_t>(k)] =
        D3DXVECTOR2((m_HorizontalScale * s.x - meanX) * m_Radius + halfX, (s.y - meanY) * m_Radius + halfY);
  }
}

// Although const, this overwrites m_PassOffsets, the array RenderPass draws from. The tap must be
// below m_Taps.
D3DXVECTOR2 CRandomBlur::GetTapOffset(int pass, int tap) const {
  const_cast<CRandomBlur *>(this)->ComputeOffsets(pass);
  return m_PassOffsets[static_cast<size_t>(tap)];
}

bool CRandomBlur::RenderPass(int pass, IDirect3DTexture9 *sampled, IDirect3DTexture9 *target) {
  if (!sampled || !target) return false;
  IDirect3DSurface9 *level = nullptr;
  if (FAILED(target->GetSurfaceLevel(0, &level))) {
    Fail(785);
    return false;
  }
  // The depth surface is detached because it has to be at least as large as the render target, and
  // the blur does not use depth.
  const bool set = SUCCEEDED(m_Device->SetRenderTarget(0, level)) && SUCCEEDED(m_Device->SetDepthStencilSurface(nullptr));
  // The device holds its own reference to a bound target, so this one can go at once, whether or
  // not binding worked.
  level->Release();
  if (!set) {
    Fail(785);
    return false;
  }
  if (FAILED(m_Device->SetViewport(&m_Viewport))) {
    CLog::Print("ViewPort.W = %i, ViewPort.H = %i \n", static_cast<int>(m_Rect.right), static_cast<int>(m_Rect.bottom));
    D3DSURFACE_DESC desc{};
    if (m_Source) m_Source->GetLevelDesc(0, &desc);
    CLog::Print(" Texture.W = %i, Texture.H = %i \n", static_cast<int>(desc.Width), static_cast<int>(desc.Height));
    Fail(801);
    return false;
  }
  // The taps are added to what is already there, so the target must start black.
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->PushStates();
  rd->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  rd->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  rd->SetRenderState(D3DRS_ZENABLE, FALSE);
  rd->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  rd->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  ComputeOffsets(pass);
  float weight = 1.0f / static_cast<float>(m_Taps);
  // The gain applies in every pass and so compounds: 0.9 over 5 passes leaves about 0.59 of the
  // brightness.
  if (m_ApplyGain) weight *= m_Gain;
  bool ok = true;
  int k = 0;
  // Taps are grouped by texture unit: 5 taps on 4 units make one draw of four and one of a single
  // tap. A failed draw ends the loop, but PopStates still runs.
  while (k < m_Taps && ok) {
    const int remaining = m_Taps - k;
    if (remaining < 2 || m_TextureUnits < 2) {
      ok = SUCCEEDED(DrawTap(m_PassOffsets[static_cast<size_t>(k)], sampled, weight));
      ++k;
    } else {
      const int n = remaining < m_TextureUnits ? remaining : m_TextureUnits;
      ok = SUCCEEDED(DrawTaps(k, n, pass, sampled, weight));
      k += n;
    }
  }
  rd->PopStates();
  return ok;
}

// Draws one tap as two triangles in screen coordinates. Each vertex has six floats, which is the
// stride of 24 bytes.
HRESULT CRandomBlur::DrawTap(const D3DXVECTOR2 &offset, IDirect3DTexture9 *texture, float weight) {
  CRenderDevice *rd = CRenderDevice::Instance();
  const float l = 0.0f, t = 0.0f, r = static_cast<float>(m_Rect.right), b = static_cast<float>(m_Rect.bottom);
  const float corners[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {r, b, 1, 1}, {l, t, 0, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
  float vertices[6 * 6];
  for (int i = 0; i < 6; ++i) {
    float *v = vertices + i * 6;
    v[0] = corners[i][0];
    v[1] = corners[i][1];
    v[2] = 0.0f;
    v[3] = 1.0f;
    v[4] = offset.x + corners[i][2];
    v[5] = offset.y + corners[i][3];
  }
  // Offsets push coordinates past the edges; mirroring fills those samples from the nearby picture
  // instead of the opposite side.
  rd->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  rd->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  rd->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  rd->SetRenderState(D3DRS_TEXTUREFACTOR, GreyFactor(weight));
  // At full weight the texture passes through unchanged and the factor is not needed.
  if (std::fabs(1.0f - weight) < 1e-5f) {
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  } else {
    rd->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  }
  rd->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  rd->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  rd->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  rd->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  rd->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  rd->SetRenderState(D3DRS_FOGENABLE, FALSE);
  rd->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  rd->SetRenderState(D3DRS_ZENABLE, FALSE);
  rd->SetRenderState(D3DRS_DEPTHBIAS, 0);
  // Null shaders select the fixed-function pipeline, which the stage states above depend on.
  m_Device->SetVertexShader(nullptr);
  m_Device->SetPixelShader(nullptr);
  m_Device->SetTexture(0, texture);
  m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  ++m_DrawCount;
  return m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, 24);
}

// Adds several taps in one draw, one texture stage per tap. ComputeOffsets must already have run
// for this pass, and count may not exceed the units m_Vertices was sized for.
HRESULT CRandomBlur::DrawTaps(int first, int count, int, IDirect3DTexture9 *texture, float weight) {
  if (count < 2 || count > m_TextureUnits) return E_FAIL;
  CRenderDevice *rd = CRenderDevice::Instance();
  const float l = 0.0f, t = 0.0f, r = static_cast<float>(m_Rect.right), b = static_cast<float>(m_Rect.bottom);
  const float corners[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {r, b, 1, 1}, {l, t, 0, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
  const int floats = 4 + 2 * count;
  for (int i = 0; i < 6; ++i) {
    float *v = m_Vertices.data() + i * floats;
    v[0] = corners[i][0];
    v[1] = corners[i][1];
    v[2] = 0.0f;
    v[3] = 1.0f;
    for (int j = 0; j < count; ++j) {
      const D3DXVECTOR2 &o = m_PassOffsets[static_cast<size_t>(first + j)];
      v[4 + 2 * j] = o.x + corners[i][2];
      v[5 + 2 * j] = o.y + corners[i][3];
    }
  }
  rd->SetRenderState(D3DRS_TEXTUREFACTOR, GreyFactor(weight));
  for (int j = 0; j < count; ++j) {
    const DWORD stage = static_cast<DWORD>(j);
    m_Device->SetTexture(stage, texture);
    rd->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    rd->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    rd->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    if (j == 0) {
      rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
      rd->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      rd->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    } else {
      // This operation yields arg1 colour + arg1 alpha * arg2 colour. Every stage keeps the weight
      // in its alpha, so each adds weight * texture to the running sum; three taps give w*t0 +
      // w*t1 + w*t2.
      rd->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
      rd->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_CURRENT);
      rd->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    }
    rd->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    rd->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  }
  // With eight taps there is no further stage to switch off.
  if (count < 8) {
    rd->SetTextureStageState(static_cast<DWORD>(count), D3DTSS_COLOROP, D3DTOP_DISABLE);
    rd->SetTextureStageState(static_cast<DWORD>(count), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  rd->SetRenderState(D3DRS_FOGENABLE, FALSE);
  rd->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  m_Device->SetVertexShader(nullptr);
  m_Device->SetPixelShader(nullptr);
  m_Device->SetFVF(GetTextureFVF(count));
  ++m_DrawCount;
  const HRESULT hr = m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, m_Vertices.data(), static_cast<UINT>(floats * 4));
  // The sampled texture may be the target of the next pass, so the upper stages let go of it.
  // Stage 0 is set again by the next draw.
  for (int j = 1; j < count; ++j) m_Device->SetTexture(static_cast<DWORD>(j), nullptr);
  return hr;
}

// The count sits in its own bit field: 4 becomes 0x400, the same as D3DFVF_TEX4. A count out of
// range is logged and gives a format with position only.
DWORD CRandomBlur::GetTextureFVF(int textureCount) {
  if (textureCount == 0) return D3DFVF_XYZRHW;
  if (textureCount < 0 || textureCount > 8) {
    CLog::Print("CRandomBlur::GetTextureFVF bad texture count %d.\n", textureCount);
    return D3DFVF_XYZRHW;
  }
  return D3DFVF_XYZRHW | (static_cast<DWORD>(textureCount) << D3DFVF_TEXCOUNT_SHIFT);
}
