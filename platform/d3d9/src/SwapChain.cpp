/*
 * Builds a swap chain's back buffers and front image, and answers queries from the stored
 * parameters and the adapter's desktop mode. Presenting and reading the front image are handed to
 * the device along with this chain. An implicit chain counts its references on the device; an
 * additional one has its own count and stays registered with the device until it is destroyed.
 */
#include "SwapChain.h"

#include "Device.h"

namespace fernmoor::d3d9 {

CSwapChain9::CSwapChain9(CDevice9 *device, const D3DPRESENT_PARAMETERS &params, UINT adapter, UINT id,
                         bool implicit)
    : CDeviceChild(device, implicit ? 0 : 1), m_params(params), m_adapter(adapter), m_id(id), m_implicit(implicit) {
  // Passing false keeps bindings of this chain from adding internal references to the device that
  // owns it.
  if (implicit) SetForward(device, false);
  CSurface9::Desc desc;
  desc.width = params.BackBufferWidth;
  desc.height = params.BackBufferHeight;
  desc.format = params.BackBufferFormat;
  desc.usage = D3DUSAGE_RENDERTARGET;
  desc.pool = D3DPOOL_DEFAULT;
  desc.multiSample = params.MultiSampleType;
  desc.multiSampleQuality = params.MultiSampleQuality;
  desc.lockable = (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  // A count of 0 still makes one buffer, but m_params keeps the 0, which GetPresentParameters then
  // reports.
  const UINT count = params.BackBufferCount == 0 ? 1 : params.BackBufferCount;
  for (UINT i = 0; i < count; ++i)
    m_backBuffers.push_back(std::make_unique<CSurface9>(device, desc, SurfaceOwner::SwapChain, this,
                                                        static_cast<IDirect3DSwapChain9 *>(this), 0, i, true));
  const AdapterDesc &a = device->Adapter();
  // A windowed chain's front image covers the whole desktop: a 1920x1080 mode takes 1920 * 1080 *
  // 4 = 8294400 bytes, whatever the back buffer's size.
  m_frontWidth = params.Windowed ? a.desktopMode.Width : params.BackBufferWidth;
  m_frontHeight = params.Windowed ? a.desktopMode.Height : params.BackBufferHeight;
  m_front.assign(static_cast<size_t>(m_frontWidth) * m_frontHeight * 4, 0);
  if (!implicit) device->RegisterSwapChain(this);
}

CSwapChain9::~CSwapChain9() {
  if (!m_implicit) Device()->UnregisterSwapChain(this);
}

HRESULT CSwapChain9::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DSwapChain9) {
    *object = static_cast<IDirect3DSwapChain9 *>(this);
    AddPublic();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

bool CSwapChain9::BackBufferHeld() const {
  // OwnRefs counts references taken through the buffer itself; PublicRefs on a forwarding object
  // would give its target's count.
  for (const auto &b : m_backBuffers)
    if (b->OwnRefs() > 0) return true;
  return false;
}

HRESULT CSwapChain9::Present(const RECT *sourceRect, const RECT *destRect, HWND, const RGNDATA *, DWORD flags) {
  return Device()->PresentChain(*this, sourceRect, destRect, flags);
}

HRESULT CSwapChain9::GetFrontBufferData(IDirect3DSurface9 *dest) { return Device()->FrontBufferData(*this, dest); }

HRESULT CSwapChain9::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **backBuffer) {
  if (!backBuffer || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  CSurface9 *surface = BackBuffer(index);
  if (!surface) return D3DERR_INVALIDCALL;
  surface->AddPublic();
  *backBuffer = surface;
  return D3D_OK;
}

HRESULT CSwapChain9::GetRasterStatus(D3DRASTER_STATUS *status) {
  if (!status) return D3DERR_INVALIDCALL;
  // The answer is fixed, so a loop waiting for vertical blank ends at its first query.
  status->InVBlank = TRUE;
  status->ScanLine = 0;
  return D3D_OK;
}

HRESULT CSwapChain9::GetDisplayMode(D3DDISPLAYMODE *mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  if (m_params.Windowed) {
    *mode = Device()->Adapter().desktopMode;
  } else {
    mode->Width = m_params.BackBufferWidth;
    mode->Height = m_params.BackBufferHeight;
    mode->Format = m_params.BackBufferFormat;
    // A stored rate of 0 falls back to the desktop's: 0 on a 60 Hz desktop reports 60.
    mode->RefreshRate = m_params.FullScreen_RefreshRateInHz ? m_params.FullScreen_RefreshRateInHz
                                                            : Device()->Adapter().desktopMode.RefreshRate;
  }
  return D3D_OK;
}

HRESULT CSwapChain9::GetPresentParameters(D3DPRESENT_PARAMETERS *params) {
  if (!params) return D3DERR_INVALIDCALL;
  *params = m_params;
  return D3D_OK;
}

}  // namespace fernmoor::d3d9
