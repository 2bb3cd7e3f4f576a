/*
 * Draws into a texture: Init creates the colour texture and finds a depth buffer, Begin saves the
 * device's target, depth surface and viewport and switches to its own, and End puts the saved ones
 * back. Init must have succeeded, and each Begin needs its End. Depth buffers come from a cache
 * shared by the targets and matched by size and format. OnLostDevice drops the texture, the depth
 * buffer and the cache, and the next Begin creates what is missing from the remembered sizes.
 */
#include "Engine/Graphics/RenderToTexture.h"

#include <cmath>
#include <vector>

#include <dxerr.h>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Graphics/TextureUtils.h"
#include "Engine/Utils/Log.h"

namespace {

constexpr const char *kSource = "src/Graphics/RenderToTexture";

// Depth buffers shared by every render target; the cache holds one reference to each.
std::vector<IDirect3DSurface9 *> &DepthCache() {
  static std::vector<IDirect3DSurface9 *> cache;
  return cache;
}

bool IsPowerOfTwo(UINT value) {
  const float log2 = std::log(static_cast<float>(value)) * 1.442695f;
  return log2 - std::floor(log2) < 1e-6f;
}

// Begin clears stencil only if this is true; asking Clear for stencil on a buffer without it makes
// the whole call fail.
bool FormatHasStencil(D3DFORMAT format) {
  return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D24FS8;
}

// Limits each channel to 0 to 1 and rounds to the nearest byte: 0.5 * 255 + 0.5 is 128, so opaque
// half red packs to 0xFF800000.
D3DCOLOR ToColor(const D3DXCOLOR &c) {
  auto channel = [](float v) -> DWORD {
    if (v >= 1.0f) return 255;
    if (v <= 0.0f) return 0;
    return static_cast<DWORD>(v * 255.0f + 0.5f);
  };
  return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Render targets alive; the last one to go empties the depth cache, so that the cache never keeps the
// device alive after its users are gone.
int g_LiveTargets = 0;

}  // namespace

CRenderToTexture::CRenderToTexture() { ++g_LiveTargets; }

CRenderToTexture::~CRenderToTexture() {
  ReleaseResources();
  if (--g_LiveTargets == 0) EmptyDepthCache();
  SAFE_RELEASE(m_SavedTarget);
  SAFE_RELEASE(m_SavedDepth);
  SAFE_RELEASE(m_Device);
}

// Besides logging, this blocks the object: Begin and End return E_FAIL until a later Init
// succeeds. The number only marks the place of the failure in the log.
void CRenderToTexture::Fail(unsigned line) {
  m_Valid = false;
  CLog::Print("Error in %s, line %u\n", kSource, line);
}

// Gives up this object's references only; a cached depth surface lives on through the cache's own.
// Size, format and the depth request are kept for rebuilding.
void CRenderToTexture::ReleaseResources() {
  SAFE_RELEASE(m_Texture);
  SAFE_RELEASE(m_DepthSurface);
}

// Both references to a depth buffer, the target's and the cache's, must go before a device reset
// can succeed. Further targets then find the cache already empty.
void CRenderToTexture::OnLostDevice() {
  ReleaseResources();
  EmptyDepthCache();
}

void CRenderToTexture::EmptyDepthCache() {
  for (IDirect3DSurface9 *surface : DepthCache()) surface->Release();
  DepthCache().clear();
}

size_t CRenderToTexture::GetDepthCacheSize() { return DepthCache().size(); }

// A width or height of 0 and D3DFMT_UNKNOWN mean the values of the current render target. m_Valid
// turns true only at the very end, so every early return leaves the object unusable.
HRESULT CRenderToTexture::Init(IDirect3DDevice9 *device, bool useDepth, UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface9 *externalDepth) {
  m_Valid = false;
  m_CapsRead = false;
  m_RequiresPow2 = false;
  m_ExternalDepth = false;
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS9 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    m_CapsRead = true;
    m_RequiresPow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  }
  m_UseDepth = useDepth;
  ReleaseResources();
  if (m_Device != device) {
    SAFE_RELEASE(m_Device);
    m_Device = device;
    m_Device->AddRef();
  }

  HRESULT hr = device->GetViewport(&m_SavedViewport);
  if (FAILED(hr)) return hr;
  IDirect3DSurface9 *target = nullptr;
  hr = device->GetRenderTarget(0, &target);
  if (FAILED(hr)) return hr;
  hr = target->GetDesc(&m_TargetDesc);
  target->Release();
  if (FAILED(hr)) return hr;
  m_Format = format != D3DFMT_UNKNOWN ? format : m_TargetDesc.Format;
  IDirect3DSurface9 *currentDepth = nullptr;
  // Direct3D reports an error when no depth surface is bound, so Init needs one on the device even
  // with useDepth false.
  hr = device->GetDepthStencilSurface(&currentDepth);
  if (FAILED(hr)) return hr;
  D3DSURFACE_DESC depthDesc{};
  currentDepth->GetDesc(&depthDesc);
  currentDepth->Release();

  m_Width = width ? width : m_TargetDesc.Width;
  m_Height = height ? height : m_TargetDesc.Height;
  // Comes before the depth buffer because it may change m_Width and m_Height, and the depth buffer
  // has to match the final size.
  hr = CreateTargetTexture();
  if (FAILED(hr)) return hr;

  if (m_UseDepth) {
    D3DSURFACE_DESC externalDesc{};
    if (externalDepth && SUCCEEDED(externalDepth->GetDesc(&externalDesc)) && externalDesc.Width == m_Width &&
        externalDesc.Height == m_Height) {
      m_DepthSurface = externalDepth;
      m_DepthSurface->AddRef();
      m_ExternalDepth = true;
      // Remembered so that after a device loss the target gets a depth buffer of its own back.
      m_DepthRequestValid = true;
      m_DepthRequestWidth = m_Width;
      m_DepthRequestHeight = m_Height;
      m_DepthRequestFormat = externalDesc.Format;
      CLog::Print(" RenderToTexture: using external depth buffer  %u x %u x %s\n", m_Width, m_Height,
                  GetFormatName(depthDesc.Format));
      m_DepthHasStencil = FormatHasStencil(externalDesc.Format);
    } else {
      hr = RequestDepth(m_Width, m_Height, depthDesc.Format);
      // The second call overwrites the remembered format, so after a loss Begin asks for D16
      // directly.
      if (FAILED(hr)) hr = RequestDepth(m_Width, m_Height, D3DFMT_D16);
      if (FAILED(hr)) {
        Fail(333);
        SAFE_RELEASE(m_Texture);
        return hr;
      }
      D3DSURFACE_DESC chosen{};
      m_DepthSurface->GetDesc(&chosen);
      m_DepthHasStencil = FormatHasStencil(chosen.Format);
    }
  }

  m_Viewport = D3DVIEWPORT9{0, 0, m_Width, m_Height, 0.0f, 1.0f};
  m_Valid = true;
  return S_OK;
}

HRESULT CRenderToTexture::CreateTargetTexture() {
  const UINT pw = NearestPowerOfTwo(m_Width);
  const UINT ph = NearestPowerOfTwo(m_Height);
  if (m_CapsRead && m_RequiresPow2 && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))) {
    m_Width = pw;
    m_Height = ph;
  }
  CRenderDevice *rd = CRenderDevice::Instance();
  CLog::Print(" RenderToTexture: Creating render target %u x %u x %s... ", m_Width, m_Height, GetFormatName(m_Format));
  HRESULT hr = rd->CreateRenderTargetTexture(m_Width, m_Height, m_Format, &m_Texture);
  if (FAILED(hr) || !m_Texture) {
    m_Texture = nullptr;
    CLog::Print("error %x - %s\n", static_cast<unsigned>(hr), DXGetErrorStringA(hr));
    Fail(559);
    return FAILED(hr) ? hr : E_FAIL;
  }
  D3DSURFACE_DESC desc{};
  m_Texture->GetLevelDesc(0, &desc);
  CLog::Print("real params %u x %u\n", desc.Width, desc.Height);
  // Each side may come back as requested or as the power of two worked out above; anything else
  // leads to one retry with the power-of-two size.
  if ((desc.Width != m_Width && desc.Width != pw) || (desc.Height != m_Height && desc.Height != ph)) {
    m_Width = pw;
    m_Height = ph;
    SAFE_RELEASE(m_Texture);
    CLog::Print(" RenderToTexture:  adjusting params to %u x %u x %s... ", m_Width, m_Height, GetFormatName(m_Format));
    hr = rd->CreateRenderTargetTexture(m_Width, m_Height, m_Format, &m_Texture);
    if (FAILED(hr) || !m_Texture) {
      m_Texture = nullptr;
      CLog::Print("error %x\n", static_cast<unsigned>(hr));
      Fail(583);
      return FAILED(hr) ? hr : E_FAIL;
    }
    m_Texture->GetLevelDesc(0, &desc);
    CLog::Print("real params %u x %u\n", desc.Width, desc.Height);
  }
  // The real size wins, and Init then takes the depth request and the viewport from it.
  m_Width = desc.Width;
  m_Height = desc.Height;
  CResourceManager::Instance()->AddTexture(m_Texture);
  return S_OK;
}

HRESULT CRenderToTexture::RequestDepth(UINT width, UINT height, D3DFORMAT format) {
  CLog::Print(" RenderToTexture:  creating depth buffer %u x %u x %s... ", width, height, GetFormatName(format));
  m_DepthRequestValid = true;
  m_DepthRequestWidth = width;
  m_DepthRequestHeight = height;
  m_DepthRequestFormat = format;
  for (IDirect3DSurface9 *surface : DepthCache()) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(surface->GetDesc(&desc)) && desc.Width == width && desc.Height == height && desc.Format == format) {
      CLog::Print("found in cache\n");
      surface->AddRef();
      SAFE_RELEASE(m_DepthSurface);
      m_DepthSurface = surface;
      return S_OK;
    }
  }
  IDirect3DSurface9 *surface = nullptr;
  // Discard is TRUE, so depth contents are not kept once another depth surface is set; targets
  // sharing this buffer cannot count on values from an earlier pass.
  const HRESULT hr = m_Device ? m_Device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                                    &surface, nullptr)
                              : D3DERR_INVALIDCALL;
  if (FAILED(hr) || !surface) {
    CLog::Print("error %x\n", static_cast<unsigned>(hr));
    return FAILED(hr) ? hr : E_FAIL;
  }
  CRenderDevice *rd = CRenderDevice::Instance();
  // A 1024 x 768 D24S8 buffer adds 1024 * 768 * 4 = 3145728 bytes; one found in the cache was
  // counted at its creation and adds none.
  const auto bytes = static_cast<int32_t>(width * height * CRenderDevice::GetBytesPerPixel(format));
  rd->m_TotalMemory += bytes;
  rd->m_CreatedTextureMemory += bytes;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  CLog::Print("real params %u x %u\n", desc.Width, desc.Height);
  // Two owners need two references: the one from creation goes to m_DepthSurface and this one to
  // the cache.
  surface->AddRef();
  DepthCache().push_back(surface);
  SAFE_RELEASE(m_DepthSurface);
  m_DepthSurface = surface;
  return S_OK;
}

// After a loss this makes a new texture with no image in it yet, or returns null if that fails.
IDirect3DTexture9 *CRenderToTexture::GetTexture() {
  if (!m_Texture) CreateTargetTexture();
  return m_Texture;
}

HRESULT CRenderToTexture::Begin(bool clear) {
  if (!m_Valid || !m_Device) {
    Fail(368);
    return E_FAIL;
  }
  HRESULT hr = S_OK;
  if (!m_Texture) {
    hr = CreateTargetTexture();
    if (FAILED(hr)) return hr;
  }
  hr = m_Device->GetViewport(&m_SavedViewport);
  if (FAILED(hr)) {
    Fail(379);
    return hr;
  }
  // Still set only if the last Begin was not followed by End; without this the getter would
  // overwrite the pointer and leak a surface.
  SAFE_RELEASE(m_SavedTarget);
  hr = m_Device->GetRenderTarget(0, &m_SavedTarget);
  if (FAILED(hr)) {
    Fail(386);
    return hr;
  }
  SAFE_RELEASE(m_SavedDepth);
  hr = m_Device->GetDepthStencilSurface(&m_SavedDepth);
  if (FAILED(hr)) {
    Fail(393);
    return hr;
  }
  IDirect3DSurface9 *level = nullptr;
  hr = m_Texture->GetSurfaceLevel(0, &level);
  if (FAILED(hr)) {
    Fail(414);
    return hr;
  }
  // After a loss an external buffer is not asked for again: the target uses one from RequestDepth
  // with the same size and format, which Begin may then clear. If that fails, drawing goes on
  // without depth.
  if (m_UseDepth && !m_DepthSurface) {
    m_ExternalDepth = false;
    if (SUCCEEDED(RequestDepth(m_DepthRequestWidth, m_DepthRequestHeight, m_DepthRequestFormat))) {
      D3DSURFACE_DESC chosen{};
      m_DepthSurface->GetDesc(&chosen);
      m_DepthHasStencil = FormatHasStencil(chosen.Format);
    }
  }
  hr = m_Device->SetRenderTarget(0, level);
  if (SUCCEEDED(hr)) hr = m_Device->SetDepthStencilSurface(m_UseDepth ? m_DepthSurface : nullptr);
  level->Release();
  if (FAILED(hr)) {
    Fail(414);
    return hr;
  }
  // Has to follow SetRenderTarget, which resets the viewport to the whole target.
  hr = m_Device->SetViewport(&m_Viewport);
  if (FAILED(hr)) {
    m_Device->SetRenderTarget(0, m_SavedTarget);
    m_Device->SetDepthStencilSurface(m_SavedDepth);
    m_Device->SetViewport(&m_SavedViewport);
    Fail(427);
    return hr;
  }
  if (clear) {
    DWORD flags = D3DCLEAR_TARGET;
    // The depth values of an external buffer are kept, so the drawing can be tested against what
    // is already there.
    if (m_UseDepth && m_DepthSurface && !m_ExternalDepth) flags |= D3DCLEAR_ZBUFFER;
    if (m_DepthSurface && m_DepthHasStencil) flags |= D3DCLEAR_STENCIL;
    m_Device->Clear(0, nullptr, flags, ToColor(m_ClearColor), 1.0f, 0);
  }
  return S_OK;
}

HRESULT CRenderToTexture::End() {
  if (!m_Valid || !m_Device) return E_FAIL;
  // The viewport is restored after this, for the same reason as in Begin. Without a Begin
  // m_SavedTarget is null, which Direct3D refuses for target 0, so the object becomes invalid.
  HRESULT hr = m_Device->SetRenderTarget(0, m_SavedTarget);
  if (SUCCEEDED(hr)) hr = m_Device->SetDepthStencilSurface(m_SavedDepth);
  SAFE_RELEASE(m_SavedTarget);
  SAFE_RELEASE(m_SavedDepth);
  if (FAILED(hr)) {
    Fail(454);
    return hr;
  }
  hr = m_Device->SetViewport(&m_SavedViewport);
  if (FAILED(hr)) {
    Fail(464);
    return hr;
  }
  return S_OK;
}
