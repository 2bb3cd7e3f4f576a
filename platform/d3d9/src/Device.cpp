// Device lifetime, swap chains, presentation, loss and reset.
#include "Device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "Adapters.h"
#include "DeviceStateAccess.h"

namespace fernmoor::d3d9 {

namespace {

// Direct3D 9 passes float render states as their bit pattern in a DWORD, so 1.0f is stored as
// 0x3F800000. Copying the bytes avoids reading a float through a DWORD pointer, which C++ does not
// allow.
inline DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

}  // namespace

// An unchecked downcast: the interface must be one that this implementation made.
CDevice9 *DeviceOf(IDirect3DDevice9 *device) { return static_cast<CDevice9 *>(device); }
// A null pointer stays null, which callers such as SetCursorProperties and FrontBufferData rely on
// when they test the result.
CSurface9 *SurfaceOf(IDirect3DSurface9 *surface) { return static_cast<CSurface9 *>(surface); }

// Takes a copy of the adapter's description, so the device keeps its facts for life. The order in
// the body matters: the default states bind the first chain's back buffer, so the chains must
// exist by then. params needs at least one entry.
CDevice9::CDevice9(CDirect3D9 *d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                   const std::vector<D3DPRESENT_PARAMETERS> &params)
    : m_d3d(d3d),
      m_adapterIndex(adapter),
      m_adapter(*d3d->Adapter(adapter)),
      m_caps(m_adapter.caps),
      m_type(type),
      m_focusWindow(focusWindow),
      m_behavior(behaviorFlags),
      m_backend(MakeChosenBackend()) {
  // The table's caps name one device type; the device reports the type it was created with.
  m_caps.DeviceType = type;
  // The device keeps the Direct3D object alive through this reference, and the destructor gives it
  // back as its last step.
  m_d3d->AddPublic();
  BuildSwapChains(params);
  SetDefaultStates();
}

// Takes things down in dependency order: the state lets go of the back buffer and depth surface
// before the chains are destroyed, and the Direct3D object is released when nothing here needs it
// any more.
CDevice9::~CDevice9() {
  m_destroying = true;
  m_cursorShown = FALSE;
  ApplyCursor();  // the display gets the system's cursor back
  UnbindAll();
  ReleaseSwapChains();
  m_d3d->ReleasePublic();
}

HRESULT CDevice9::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
    *object = static_cast<IDirect3DDevice9 *>(this);
    // The returned pointer carries a reference of its own, which the caller must release.
    AddPublic();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Makes one implicit chain per entry of params and, if asked for, the automatic depth surface. It
// appends to m_implicitChains, so Reset has to empty that list with ReleaseSwapChains first.
void CDevice9::BuildSwapChains(const std::vector<D3DPRESENT_PARAMETERS> &params) {
  m_params = params;
  // Numbering starts again at 0 for the implicit chains. An additional chain that still has id 3
  // then raises the next id to at least 4, so ids stay unique.
  m_nextChainId = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    // Entry 0 belongs to the device's own adapter, and entry i to the adapter of the same group
    // whose indexInGroup is i. If there is no such adapter, the chain falls back to the device's
    // own.
    UINT adapter = m_adapterIndex;
    if (i > 0)
      for (UINT a = 0; a < m_d3d->AdapterCount(); ++a)
        if (m_d3d->Adapter(a)->masterAdapter == m_adapterIndex && m_d3d->Adapter(a)->indexInGroup == i) adapter = a;
    m_implicitChains.push_back(std::make_unique<CSwapChain9>(this, params[i], adapter, NextSwapChainId(), true));
  }
  // Additional chains made before a reset keep their ids; new ones follow the implicit chains.
  for (CSwapChain9 *chain : m_additionalChains) m_nextChainId = std::max(m_nextChainId, chain->Id() + 1);
  // Only the first entry decides about the depth surface, which takes its size and multisampling
  // from that entry's back buffer.
  const D3DPRESENT_PARAMETERS &p = params[0];
  if (p.EnableAutoDepthStencil) {
    CSurface9::Desc desc;
    desc.width = p.BackBufferWidth;
    desc.height = p.BackBufferHeight;
    desc.format = p.AutoDepthStencilFormat;
    desc.usage = D3DUSAGE_DEPTHSTENCIL;
    desc.pool = D3DPOOL_DEFAULT;
    desc.multiSample = p.MultiSampleType;
    desc.multiSampleQuality = p.MultiSampleQuality;
    desc.lockable = GetFormatInfo(p.AutoDepthStencilFormat).lockableDepth;
    desc.discardDepth = (p.Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) != 0;
    // Made with no references of the program: the device's binding keeps it.
    m_autoDepthStencil = new CSurface9(this, desc, 0);
    m_autoDepthStencil->Register();
  }
}

// Forgets the depth surface without releasing it, since its lifetime hangs on the state's binding.
// That is why UnbindAll comes first in both callers.
void CDevice9::ReleaseSwapChains() {
  m_implicitChains.clear();
  m_autoDepthStencil = nullptr;
}

// Drops the objects that the state refers to. Plain values such as render states and shader
// constants are left alone; SetDefaultStates rewrites them on a reset.
void CDevice9::UnbindAll() {
  for (UINT slot = 0; slot < kSamplerSlots; ++slot) {
    if (IDirect3DBaseTexture9 *t = m_state.textures[slot]) {
      // The slot is emptied before the release, so nothing that runs while the texture goes away
      // can find it still bound.
      m_state.textures[slot] = nullptr;
      ResourceOf(t)->ReleaseInternal();
    }
  }
  for (StreamSlot &s : m_state.streams) {
    s.buffer.Reset();
    s.offset = s.stride = 0;
    s.frequency = 1;
  }
  m_state.indices.Reset();
  m_state.declaration.Reset();
  m_state.vertexShader.Reset();
  m_state.pixelShader.Reset();
  for (auto &rt : m_state.renderTargets) rt.Reset();
  m_state.depthStencil.Reset();
}

// Brings the state to Direct3D's defaults, both for a new device and after a reset. It reads
// m_params and the first implicit chain, so BuildSwapChains must have run. Render states that are
// not named below stay 0 from the fill.
void CDevice9::SetDefaultStates() {
  DeviceState &s = m_state;
  const D3DPRESENT_PARAMETERS &p = m_params[0];
  s.renderStates.fill(0);
  auto rs = [&s](D3DRENDERSTATETYPE state, DWORD value) { s.renderStates[state] = value; };
  // Depth testing starts enabled only if the device made a depth surface of its own.
  rs(D3DRS_ZENABLE, p.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
  rs(D3DRS_FILLMODE, D3DFILL_SOLID);
  rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  rs(D3DRS_ZWRITEENABLE, TRUE);
  rs(D3DRS_LASTPIXEL, TRUE);
  rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
  rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  rs(D3DRS_CULLMODE, D3DCULL_CCW);
  rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_FOGSTART, FloatBits(0.0f));
  rs(D3DRS_FOGEND, FloatBits(1.0f));
  rs(D3DRS_FOGDENSITY, FloatBits(1.0f));
  rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
  rs(D3DRS_CLIPPING, TRUE);
  rs(D3DRS_LIGHTING, TRUE);
  rs(D3DRS_COLORVERTEX, TRUE);
  rs(D3DRS_LOCALVIEWER, TRUE);
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_POINTSIZE, FloatBits(1.0f));
  rs(D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
  rs(D3DRS_POINTSCALE_A, FloatBits(1.0f));
  rs(D3DRS_POINTSCALE_B, FloatBits(0.0f));
  rs(D3DRS_POINTSCALE_C, FloatBits(0.0f));
  rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu);
  rs(D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE);
  rs(D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE);
  // The only default taken from the adapter: 64 on the standard one, 1 on the weak one.
  rs(D3DRS_POINTSIZE_MAX, FloatBits(m_caps.MaxPointSize));
  rs(D3DRS_COLORWRITEENABLE, 0x0000000Fu);
  rs(D3DRS_TWEENFACTOR, FloatBits(0.0f));
  rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  rs(D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC);
  rs(D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR);
  rs(D3DRS_MINTESSELLATIONLEVEL, FloatBits(1.0f));
  rs(D3DRS_MAXTESSELLATIONLEVEL, FloatBits(1.0f));
  rs(D3DRS_ADAPTIVETESS_Z, FloatBits(1.0f));
  rs(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
  rs(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
  rs(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
  rs(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_COLORWRITEENABLE1, 0x0000000Fu);
  rs(D3DRS_COLORWRITEENABLE2, 0x0000000Fu);
  rs(D3DRS_COLORWRITEENABLE3, 0x0000000Fu);
  rs(D3DRS_BLENDFACTOR, 0xFFFFFFFFu);
  rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
  rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
  rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);

  for (UINT stage = 0; stage < kTextureStages; ++stage) {
    auto &t = s.stageStates[stage];
    t.fill(0);
    // Only stage 0 is active at the start, multiplying the texture's colour with the incoming one.
    // A disabled colour operation ends the chain of stages.
    t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set with its own number.
    t[D3DTSS_TEXCOORDINDEX] = stage;
    t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (auto &sampler : s.samplerStates) {
    sampler.fill(0);
    sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
  }
  s.transforms.fill(kIdentity);
  s.lights.clear();
  s.material = {};
  for (auto &plane : s.clipPlanes) plane.fill(0.0f);
  s.fvf = 0;
  for (auto &c : s.vsConstF) c.fill(0.0f);
  for (auto &c : s.vsConstI) c.fill(0);
  s.vsConstB.fill(FALSE);
  for (auto &c : s.psConstF) c.fill(0.0f);
  for (auto &c : s.psConstI) c.fill(0);
  s.psConstB.fill(FALSE);
  for (UINT i = 0; i < 256; ++i) {
    // The identity ramp: multiplying by 257 spreads 0 to 255 over the full 16 bits, so 255 gives
    // 65535 and 128 gives 32896.
    const WORD v = static_cast<WORD>(i * 257);
    s.gammaRamp.red[i] = s.gammaRamp.green[i] = s.gammaRamp.blue[i] = v;
  }
  s.softwareVertexProcessing = (m_behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  CSurface9 *backBuffer = m_implicitChains[0]->BackBuffer(0);
  s.renderTargets[0].Set(backBuffer);
  // After a reset without an automatic depth surface this is null, and no depth surface is bound.
  s.depthStencil.Set(m_autoDepthStencil);
  ResetViewportTo(*backBuffer);
}

// --- Registration -----------------------------------------------------------------------------

void CDevice9::Register(CResourceBase *resource) {
  // Puts the resource where Reset looks for leftovers, adds its size to the video memory in use
  // and tells the back end. Unregister undoes all three.
  m_resources.insert(resource);
  m_videoBytes += resource->VideoBytes();
  m_backend->ResourceCreated(*resource);
}

void CDevice9::Unregister(CResourceBase *resource) {
  m_resources.erase(resource);
  // The total is unsigned, so the amount taken off is capped: it can drop to zero but not wrap
  // round to a huge number.
  m_videoBytes -= std::min(m_videoBytes, resource->VideoBytes());
  m_backend->ResourceDestroyed(*resource);
  // Keeps the plain pointer from outliving the surface it points to.
  if (resource == m_autoDepthStencil) m_autoDepthStencil = nullptr;
}

// The set holds plain pointers and owns nothing, so a chain has to be taken out before it is
// destroyed.
void CDevice9::RegisterSwapChain(CSwapChain9 *chain) { m_additionalChains.insert(chain); }
void CDevice9::UnregisterSwapChain(CSwapChain9 *chain) { m_additionalChains.erase(chain); }

// Only tests whether the bytes would fit. The total itself grows in Register, once the resource
// exists.
HRESULT CDevice9::ReserveVideoMemory(UINT64 bytes) {
  const UINT64 total = static_cast<UINT64>(m_adapter.videoMemoryMB) << 20;
  if (m_videoBytes + bytes > total) return D3DERR_OUTOFVIDEOMEMORY;
  return D3D_OK;
}

// --- Simple queries ---------------------------------------------------------------------------

UINT CDevice9::GetAvailableTextureMem() {
  const UINT64 total = static_cast<UINT64>(m_adapter.videoMemoryMB) << 20;
  // Tests before subtracting, because the unsigned difference would wrap if more were in use than
  // the adapter has.
  const UINT64 left = total > m_videoBytes ? total - m_videoBytes : 0;
  // Reported in whole megabytes, as drivers do.
  const UINT64 rounded = (left >> 20) << 20;
  // The cap is the largest whole number of megabytes that fits in 32 bits, 4095. With exactly 4096
  // MB free the program is told 4095 MB.
  return rounded > 0xFFFFFFFFull ? 0xFFF00000u : static_cast<UINT>(rounded);
}

HRESULT CDevice9::EvictManagedResources() { return D3D_OK; }

HRESULT CDevice9::GetDirect3D(IDirect3D9 **d3d) {
  if (!d3d) return D3DERR_INVALIDCALL;
  m_d3d->AddPublic();
  *d3d = m_d3d;
  return D3D_OK;
}

HRESULT CDevice9::GetDeviceCaps(D3DCAPS9 *caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = m_caps;
  return D3D_OK;
}

HRESULT CDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE *mode) {
  if (swapChain >= m_implicitChains.size()) return D3DERR_INVALIDCALL;
  return m_implicitChains[swapChain]->GetDisplayMode(mode);
}

HRESULT CDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *params) {
  if (!params) return D3DERR_INVALIDCALL;
  params->AdapterOrdinal = m_adapterIndex;
  params->DeviceType = m_type;
  params->hFocusWindow = m_focusWindow;
  params->BehaviorFlags = m_behavior;
  return D3D_OK;
}

// Copies the picture out of the surface, so the program may change or release its bitmap
// afterwards. The old cursor stays in place if a check or the lock fails.
HRESULT CDevice9::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9 *cursorBitmap) {
  CSurface9 *surface = SurfaceOf(cursorBitmap);
  if (!surface || surface->Format() != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  // The hot spot has to lie on the picture: a width of 32 allows 0 to 31.
  if (hotSpotX >= surface->Width() || hotSpotY >= surface->Height()) return D3DERR_INVALIDCALL;
  const D3DDISPLAYMODE &mode = m_adapter.desktopMode;
  if (surface->Width() > mode.Width || surface->Height() > mode.Height) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  if (FAILED(cursorBitmap->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  DeviceCursor cursor;
  cursor.width = surface->Width();
  cursor.height = surface->Height();
  cursor.hotSpotX = hotSpotX;
  cursor.hotSpotY = hotSpotY;
  cursor.pixels.resize(static_cast<size_t>(cursor.width) * cursor.height);
  // Copies row by row because the locked rows may be further apart than the width needs, while the
  // stored picture is packed tightly.
  for (UINT y = 0; y < cursor.height; ++y)
    std::memcpy(&cursor.pixels[static_cast<size_t>(y) * cursor.width],
                static_cast<const BYTE *>(locked.pBits) + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch),
                cursor.width * sizeof(D3DCOLOR));
  cursorBitmap->UnlockRect();
  // The fields are set one by one so that the shown and onDisplay flags of m_cursor keep their
  // values until ApplyCursor updates them.
  m_cursor.width = cursor.width;
  m_cursor.height = cursor.height;
  m_cursor.hotSpotX = cursor.hotSpotX;
  m_cursor.hotSpotY = cursor.hotSpotY;
  m_cursor.pixels = std::move(cursor.pixels);
  ApplyCursor();
  return D3D_OK;
}

void CDevice9::SetCursorPosition(int, int, DWORD) {}

// Returns the visibility before the call, as Direct3D does, and not the new one.
BOOL CDevice9::ShowCursor(BOOL show) {
  const BOOL old = m_cursorShown;
  m_cursorShown = show ? TRUE : FALSE;
  ApplyCursor();
  return old;
}

// Rebuilds the SDL cursor from m_cursor and swaps it for the previous one. If the cursor is
// hidden, has no picture, or SDL's video is not running, no new one is made and the system's
// cursor returns. If there was no previous one either, SDL is left untouched.
void CDevice9::ApplyCursor() {
  m_cursor.shown = m_cursorShown != FALSE;
  SDL_Cursor *previous = static_cast<SDL_Cursor *>(m_sdlCursor);
  SDL_Cursor *next = nullptr;
  if (m_cursor.shown && !m_cursor.pixels.empty() && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // The SDL surface only borrows the pixels of m_cursor, whose packed rows are width times 4
    // bytes. SDL copies them into the cursor, so the surface can be freed straight away.
    if (SDL_Surface *picture = SDL_CreateRGBSurfaceWithFormatFrom(
            m_cursor.pixels.data(), static_cast<int>(m_cursor.width), static_cast<int>(m_cursor.height), 32,
            static_cast<int>(m_cursor.width * sizeof(D3DCOLOR)), SDL_PIXELFORMAT_ARGB8888)) {
      next = SDL_CreateColorCursor(picture, static_cast<int>(m_cursor.hotSpotX), static_cast<int>(m_cursor.hotSpotY));
      SDL_FreeSurface(picture);
    }
  }
  if (next) SDL_SetCursor(next);
  else if (previous) SDL_SetCursor(SDL_GetDefaultCursor());
  // Freed after its successor is set, so the display changes directly from one cursor to the
  // other.
  if (previous) SDL_FreeCursor(previous);
  m_sdlCursor = next;
  // Records the result, not the wish: a shown cursor that SDL could not make is not on the
  // display.
  m_cursor.onDisplay = next != nullptr;
}

DeviceCursor CDevice9::Cursor() const { return m_cursor; }

// --- Swap chains ------------------------------------------------------------------------------

HRESULT CDevice9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *params, IDirect3DSwapChain9 **swapChain) {
  if (!swapChain) return D3DERR_INVALIDCALL;
  *swapChain = nullptr;
  // Additional chains can only be windowed.
  if (!params || !params->Windowed) return D3DERR_INVALIDCALL;
  // Validation works on a copy, so the caller's parameters are written only when it succeeds.
  D3DPRESENT_PARAMETERS p = *params;
  const HRESULT hr = m_d3d->ValidatePresentParameters(m_adapterIndex, m_type, p);
  if (FAILED(hr)) return hr;
  *params = p;
  *swapChain = new CSwapChain9(this, p, m_adapterIndex, NextSwapChainId(), false);
  return D3D_OK;
}

HRESULT CDevice9::GetSwapChain(UINT swapChain, IDirect3DSwapChain9 **result) {
  if (!result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  if (swapChain >= m_implicitChains.size()) return D3DERR_INVALIDCALL;
  CSwapChain9 *chain = m_implicitChains[swapChain].get();
  chain->AddPublic();
  *result = chain;
  return D3D_OK;
}

// Additional chains are not counted, which matches GetSwapChain: it accepts only the indexes of
// implicit chains.
UINT CDevice9::GetNumberOfSwapChains() { return static_cast<UINT>(m_implicitChains.size()); }

HRESULT CDevice9::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9 **surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swapChain >= m_implicitChains.size()) return D3DERR_INVALIDCALL;
  return m_implicitChains[swapChain]->GetBackBuffer(backBuffer, type, surface);
}

HRESULT CDevice9::GetRasterStatus(UINT swapChain, D3DRASTER_STATUS *status) {
  if (swapChain >= m_implicitChains.size()) return D3DERR_INVALIDCALL;
  return m_implicitChains[swapChain]->GetRasterStatus(status);
}

// --- Presentation -----------------------------------------------------------------------------

HRESULT CDevice9::PresentChain(CSwapChain9 &chain, const RECT *sourceRect, const RECT *destRect, DWORD flags) {
  if (m_inScene) return D3DERR_INVALIDCALL;
  // Only a chain with the copy swap effect can present part of its back buffer or fill part of the
  // window.
  if ((sourceRect || destRect) && chain.Params().SwapEffect != D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (IsLost()) return D3DERR_DEVICELOST;
  // A call that does not want to wait uses up one busy answer. With a count of 2, two such calls
  // are told that drawing goes on and the third presents; calls without the flag leave the count
  // alone.
  if ((flags & D3DPRESENT_DONOTWAIT) && m_presentBusy > 0) {
    --m_presentBusy;
    return D3DERR_WASSTILLDRAWING;
  }
  m_backend->Present(chain, sourceRect, destRect);
  return D3D_OK;
}

HRESULT CDevice9::Present(const RECT *sourceRect, const RECT *destRect, HWND, const RGNDATA *) {
  if (m_inScene) return D3DERR_INVALIDCALL;
  // Asked before the chains are tried, so a lost device reports the loss even when the rectangles
  // are not allowed. PresentChain itself checks the rectangles first.
  if (IsLost()) return D3DERR_DEVICELOST;
  // The device presents every chain of its adapter group.
  for (auto &chain : m_implicitChains) {
    // No flags are passed, so the busy count does not affect this path. The first failure ends the
    // loop, and chains before it have already been presented.
    const HRESULT hr = PresentChain(*chain, sourceRect, destRect, 0);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

HRESULT CDevice9::FrontBufferData(CSwapChain9 &chain, IDirect3DSurface9 *dest) {
  CSurface9 *surface = SurfaceOf(dest);
  // The target must be an unlocked A8R8G8B8 surface in system memory with exactly the front
  // buffer's size; nothing is scaled or converted here. These checks come before the one for a
  // lost device.
  if (!surface || surface->Pool() != D3DPOOL_SYSTEMMEM || surface->Format() != D3DFMT_A8R8G8B8 ||
      surface->Width() != chain.FrontWidth() || surface->Height() != chain.FrontHeight() || surface->IsLocked())
    return D3DERR_INVALIDCALL;
  if (IsLost()) return D3DERR_DEVICELOST;
  m_backend->ReadFrontBuffer(chain, *surface);
  return D3D_OK;
}

HRESULT CDevice9::GetFrontBufferData(UINT swapChain, IDirect3DSurface9 *dest) {
  if (swapChain >= m_implicitChains.size()) return D3DERR_INVALIDCALL;
  return FrontBufferData(*m_implicitChains[swapChain], dest);
}

// --- Loss and reset ---------------------------------------------------------------------------

void CDevice9::Lose(UINT lostAnswers) {
  // lostAnswers is how often TestCooperativeLevel will still answer that the device is lost. Zero
  // skips that phase, and the device can be reset at once.
  m_lost = lostAnswers > 0 ? LossState::Lost : LossState::NotReset;
  m_lostAnswers = lostAnswers;
}

HRESULT CDevice9::TestCooperativeLevel() {
  switch (m_lost) {
    case LossState::Ok:
      return D3D_OK;
    case LossState::Lost:
      // The answer that uses up the count is itself still a loss. With a count of 2, the first two
      // calls return D3DERR_DEVICELOST and the third D3DERR_DEVICENOTRESET.
      if (m_lostAnswers > 0 && --m_lostAnswers == 0) m_lost = LossState::NotReset;
      return D3DERR_DEVICELOST;
    case LossState::NotReset:
      return D3DERR_DEVICENOTRESET;
  }
  return D3D_OK;
}

// Checks everything that can refuse the reset before it takes anything down, so a refusal leaves
// chains, bindings and states in place and changes only m_lost. params must hold one entry for
// each implicit chain.
HRESULT CDevice9::Reset(D3DPRESENT_PARAMETERS *params) {
  if (!params) return D3DERR_INVALIDCALL;
  // A device in this state has to be polled with TestCooperativeLevel until it asks for a reset.
  if (m_lost == LossState::Lost) return D3DERR_DEVICELOST;
  // Everything in the default pool must be gone, the device's own back buffers and depth surface
  // included; a reset that is refused leaves the device waiting for another.
  bool blocked = false;
  // Only default pool resources that the program still holds stand in the way. Resources in other
  // pools survive the reset.
  for (CResourceBase *r : m_resources)
    if (r->Pool() == D3DPOOL_DEFAULT && r->HeldByProgram()) blocked = true;
  for (CSwapChain9 *chain : m_additionalChains)
    if (chain->HeldByProgram()) blocked = true;
  for (auto &chain : m_implicitChains)
    if (chain->BackBufferHeld() || chain->OwnRefs() > 0) blocked = true;
  if (blocked) {
    m_lost = LossState::NotReset;
    return D3DERR_INVALIDCALL;
  }
  const size_t count = m_implicitChains.size();
  std::vector<D3DPRESENT_PARAMETERS> all(params, params + count);
  for (size_t i = 0; i < count; ++i) {
    const UINT adapter = m_implicitChains[i]->Adapter();
    const HRESULT hr = m_d3d->ValidatePresentParameters(adapter, m_type, all[i]);
    if (FAILED(hr)) {
      m_lost = LossState::NotReset;
      return hr;
    }
  }
  // The order is fixed: bindings go before the chains they refer to, new chains come before the
  // states that bind them, and an open scene ends without EndScene.
  m_inScene = false;
  UnbindAll();
  ReleaseSwapChains();
  BuildSwapChains(all);
  SetDefaultStates();
  // Hands the validated parameters back to the program, and only on success.
  std::copy(all.begin(), all.end(), params);
  m_lost = LossState::Ok;
  return D3D_OK;
}

// --- Test hooks -------------------------------------------------------------------------------

BackendKind GetBackendKind(IDirect3DDevice9 *device) { return DeviceOf(device)->Backend().Kind(); }

BackendStats GetBackendStats(IDirect3DDevice9 *device) { return DeviceOf(device)->Backend().Stats(); }

// Stats gives a reference, so the assignment clears the back end's own counters.
void ResetBackendStats(IDirect3DDevice9 *device) { DeviceOf(device)->Backend().Stats() = BackendStats{}; }

void LoseDevice(IDirect3DDevice9 *device, UINT lostAnswers) { DeviceOf(device)->Lose(lostAnswers); }

void SetPresentBusy(IDirect3DDevice9 *device, UINT busyAnswers) { DeviceOf(device)->SetPresentBusy(busyAnswers); }

// Refers to the live state: it changes with later calls and must not be used after the device is
// gone. The cursor below is returned as a copy.
const DeviceState &GetDeviceState(IDirect3DDevice9 *device) { return DeviceOf(device)->State(); }
DeviceCursor GetDeviceCursor(IDirect3DDevice9 *device) { return DeviceOf(device)->Cursor(); }

}  // namespace fernmoor::d3d9
