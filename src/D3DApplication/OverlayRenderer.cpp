// The DirectDraw overlay of the wallpaper: its set-up, showing and the per-frame packing.
#include "D3DApplication/OverlayRenderer.h"

#include <cstring>

#include "Engine/Utils/Log.h"

namespace {

// An empty mask gives 0, the same as a mask that starts at bit 0; BitCount tells the two apart.
int LowestBit(DWORD mask) {
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) return bit;
  return 0;
}

int BitCount(DWORD mask) {
  int count = 0;
  // Each pass clears the lowest set bit, so 0xF800 takes five passes and gives 5.
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

const char *TrueFalse(bool value) { return value ? "true" : "false"; }

// Clears the pointer too, so a repeated Release finds nothing left to free.
template <typename T>
void ReleaseInterface(T *&object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

// Splits each channel mask into position and size. A 16-bit format with red mask 0xF800 gives 2
// bytes per pixel and, for red, shift 11, width 5, largest 31 and loss 3; a channel with mask 0
// gets width 0, largest 0 and loss 8.
DDrawPixelFormat DDrawPixelFormat::FromMasks(DWORD bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
  DDrawPixelFormat format;
  format.bytesPerPixel = static_cast<int>(bitCount / 8);
  auto channel = [](DWORD mask) {
    Channel c;
    c.shift = LowestBit(mask);
    c.width = BitCount(mask);
    // Shifting a 32-bit value by 32 is undefined in C++, so a full mask is handled apart.
    c.largest = c.width >= 32 ? 0xFFFFFFFFu : (1u << c.width) - 1u;
    c.loss = 8 - c.width;
    return c;
  };
  format.red = channel(red);
  format.green = channel(green);
  format.blue = channel(blue);
  format.alpha = channel(alpha);
  return format;
}

OverlayRenderer::OverlayRenderer() = default;

OverlayRenderer::~OverlayRenderer() { Release(); }

// Frees the surfaces before the DirectDraw object that made them, and the library last, since the
// interfaces' code lives in it. Runs at destruction too and copes with a renderer that was set up
// only in part.
void OverlayRenderer::Release() {
  ReleaseInterface(m_pBackBuffer);
  ReleaseInterface(m_pOverlay);
  ReleaseInterface(m_pPrimary);
  ReleaseInterface(m_pDD);
  if (m_hDDraw != nullptr) FreeLibrary(m_hDDraw);
  m_hDDraw = nullptr;
  m_bInitialised = false;
}

// Bit 0 tells that set-up succeeded, bit 8 that packed input is on; with both, the value is 0x101.
DWORD OverlayRenderer::GetState() {
  return (m_bInitialised ? 1u : 0u) | (m_bPackedInput ? 0x100u : 0u);
}

void OverlayRenderer::SetPackedInput(bool packed) { m_bPackedInput = packed; }

// Fills the renderer step by step: library, DirectDraw object, primary surface, its pixel format,
// then the overlay. A failing step returns at once and leaves what was made so far in the members,
// for Release to free. The renderer must hold nothing on entry, since its pointers are
// overwritten.
HRESULT COverlay::InitDirectDraw(OverlayRenderer *renderer, int width, int height) {
  CLog::Print("Initializing overlay desktop renderer.\n");
  renderer->m_Width = width;
  renderer->m_Height = height;
  renderer->m_ScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
  renderer->m_ScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  renderer->m_bInitialised = false;

  renderer->m_hDDraw = LoadLibraryA("DDRAW.DLL");
  if (renderer->m_hDDraw == nullptr) {
    CLog::Print("Error at COverlay::InitDirectDraw failed to load DDRAW.DLL\n");
    return E_FAIL;
  }
  auto create = reinterpret_cast<LPDIRECTDRAWCREATEEX>(
      reinterpret_cast<void (*)()>(GetProcAddress(renderer->m_hDDraw, "DirectDrawCreateEx")));
  if (create == nullptr) {
    CLog::Print("Error failed to load function DirectDrawCreateEx from dll.\n");
    return E_FAIL;
  }
  void *object = nullptr;
  HRESULT hr = create(nullptr, &object, IID_IDirectDraw7, nullptr);
  if (FAILED(hr) || object == nullptr) {
    CLog::Print("Error failed to creat IID_IDirectDraw7.\n");
    // A success code without an object becomes E_FAIL, so a caller testing the result does not go
    // on with a null pointer.
    return FAILED(hr) ? hr : E_FAIL;
  }
  renderer->m_pDD = static_cast<IDirectDraw7 *>(object);
  // The normal level takes no exclusive mode, so the desktop and other programs' windows stay in
  // use.
  hr = renderer->m_pDD->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL);
  if (FAILED(hr)) {
    CLog::Print("Error failed to set cooperative level to DDSCL_NORMAL.\n");
    return hr;
  }
  DDSURFACEDESC2 primary{};
  primary.dwSize = sizeof(primary);
  primary.dwFlags = DDSD_CAPS;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  hr = renderer->m_pDD->CreateSurface(&primary, &renderer->m_pPrimary, nullptr);
  if (FAILED(hr)) {
    CLog::Print("Failed to creat surface.\n");
    return hr;
  }
  DDPIXELFORMAT format{};
  format.dwSize = sizeof(format);
  hr = renderer->m_pPrimary->GetPixelFormat(&format);
  if (FAILED(hr)) {
    CLog::Print("Failed to get pixel format from surface.\n");
    return hr;
  }
  renderer->m_PrimaryFormat = DDrawPixelFormat::FromMasks(format.dwRGBBitCount, format.dwRBitMask, format.dwGBitMask,
                                                          format.dwBBitMask, format.dwRGBAlphaBitMask);
  CLog::Print("Direct draw initialized correctly.\n");
  hr = renderer->CreateOverlay();
  if (SUCCEEDED(hr)) {
    CLog::Print("Overlay initialized correctly.\n");
    // Set last, once the overlay and its back buffer exist.
    renderer->m_bInitialised = true;
  }
  return hr;
}

HRESULT OverlayRenderer::CreateOverlay() {
  DDCAPS caps{};
  caps.dwSize = sizeof(caps);
  HRESULT hr = m_pDD->GetCaps(&caps, nullptr);
  if (FAILED(hr)) {
    CLog::Print("Failed to get overlay caps.\n");
    return hr;
  }
  m_bOverlaySupport = (caps.dwCaps & DDCAPS_OVERLAY) != 0;
  m_bOverlayStretch = (caps.dwCaps & DDCAPS_OVERLAYSTRETCH) != 0;
  m_bSourceColourKey = (caps.dwCKeyCaps & DDCKEYCAPS_SRCOVERLAY) != 0;
  m_bDestColourKey = (caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY) != 0;
  m_bColourControl = (caps.dwCaps2 & DDCAPS2_COLORCONTROLOVERLAY) != 0;
  m_bCopyFourCC = (caps.dwCaps2 & DDCAPS2_COPYFOURCC) != 0;
  m_bAlignSizeDest = (caps.dwCaps & DDCAPS_ALIGNSIZEDEST) != 0;
  m_bAlignSizeSrc = (caps.dwCaps & DDCAPS_ALIGNSIZESRC) != 0;
  m_bAlignBoundaryDest = (caps.dwCaps & DDCAPS_ALIGNBOUNDARYDEST) != 0;
  m_bAlignBoundarySrc = (caps.dwCaps & DDCAPS_ALIGNBOUNDARYSRC) != 0;
  m_AlignSizeDest = caps.dwAlignSizeDest;
  // DirectDraw reports stretch factors times 1000, so 1500 becomes 1.5.
  m_MinStretch = static_cast<float>(caps.dwMinOverlayStretch) * 0.001f;
  m_MaxStretch = static_cast<float>(caps.dwMaxOverlayStretch) * 0.001f;
  // All three are needed: Show stretches the overlay over the primary surface and lets it appear
  // where the desktop has the key colour.
  if (!m_bOverlaySupport || !m_bOverlayStretch || !m_bDestColourKey) {
    CLog::Print("Bad overlay caps.\n");
    CLog::Print("Overlay.Enabled (%s).\n", TrueFalse(m_bOverlaySupport));
    CLog::Print("Overlay.Stretch(%s).\n", TrueFalse(m_bOverlayStretch));
    CLog::Print("Overlay.DestCKey(%s).\n", TrueFalse(m_bDestColourKey));
    return E_FAIL;
  }
  const struct {
    DWORD fourCC;
    PackedYuvOrder order;
  } formats[] = {{MAKEFOURCC('U', 'Y', 'V', 'Y'), PackedYuvOrder::Uyvy}, {MAKEFOURCC('Y', 'U', 'Y', '2'), PackedYuvOrder::Yuy2}};
  // UYVY is tried first, then YUY2; the first surface that can be made settles the format.
  for (const auto &candidate : formats) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof(description);
    description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT;
    description.dwWidth = static_cast<DWORD>(m_Width);
    description.dwHeight = static_cast<DWORD>(m_Height);
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    description.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    description.ddpfPixelFormat.dwFourCC = candidate.fourCC;
    if (FAILED(m_pDD->CreateSurface(&description, &m_pOverlay, nullptr)) || m_pOverlay == nullptr) {
      m_pOverlay = nullptr;
      continue;
    }
    DDBLTFX fill{};
    fill.dwSize = sizeof(fill);
    fill.dwFillColor = 0;
    m_pOverlay->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill);
    m_OverlayFormat = description.ddpfPixelFormat;
    // The packing follows the format the overlay was made with.
    m_Order = candidate.order;
    // The back buffer was created along with the flipping overlay and is fetched here; if that
    // fails, its code becomes the result of the whole set-up.
    DDSCAPS2 back{};
    back.dwCaps = DDSCAPS_BACKBUFFER;
    return m_pOverlay->GetAttachedSurface(&back, &m_pBackBuffer);
  }
  CLog::Print("Error while creating overlay no overlay formats support.\n");
  CLog::Print("Failed to create overaly.\n");
  return E_FAIL;
}

HRESULT OverlayRenderer::Show(DWORD colourKey) {
  if (m_pOverlay == nullptr || m_pPrimary == nullptr) return E_FAIL;
  RECT source{0, 0, m_Width, m_Height};
  DDOVERLAYFX effect{};
  effect.dwSize = sizeof(effect);
  effect.dckDestColorkey.dwColorSpaceLowValue = colourKey;
  effect.dckDestColorkey.dwColorSpaceHighValue = colourKey;
  // Kept so that Draw can show the overlay again after a loss.
  m_ColourKey = colourKey;
  // The null rectangle stands for the whole primary surface; the override flag takes the key from
  // effect instead of the surface's own.
  return m_pOverlay->UpdateOverlay(&source, m_pPrimary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &effect);
}

HRESULT OverlayRenderer::Draw(const BYTE *pixels, int pitch) {
  if (pixels == nullptr || m_pBackBuffer == nullptr) return E_FAIL;
  bool lost = false;
  // The order matters: restoring the overlay brings back its attached back buffer, which cannot be
  // restored by itself, so the overlay has to come first.
  for (IDirectDrawSurface7 *surface : {m_pPrimary, m_pOverlay, m_pBackBuffer}) {
    if (surface == nullptr || surface->IsLost() != DDERR_SURFACELOST) continue;
    lost = true;
    if (FAILED(surface->Restore())) return E_FAIL;
  }
  // Restoring returns the surfaces' memory; this call sets the overlay's place and key again.
  if (lost) Show(m_ColourKey);
  LONG destinationPitch = 0;
  BYTE *destination = DDrawLockSurface(m_pBackBuffer, &destinationPitch);
  if (destination == nullptr) return E_FAIL;
  // Rows are placed by the surface's own pitch, which may be larger than a row's bytes.
  PackYuvRows(pixels, pitch, destination, destinationPitch, m_Width, m_Height, m_bPackedInput, m_Order);
  // A locked surface cannot be flipped, so the unlock comes first.
  m_pBackBuffer->Unlock(nullptr);
  m_pOverlay->Flip(nullptr, DDFLIP_WAIT);
  return S_OK;
}

// Returns null on failure and then leaves pitch untouched; after any other result the caller must
// unlock the surface. A null pitch is allowed.
BYTE *DDrawLockSurface(IDirectDrawSurface7 *surface, LONG *pitch) {
  if (surface == nullptr) return nullptr;
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof(description);
  if (FAILED(surface->Lock(nullptr, &description, DDLOCK_WRITEONLY, nullptr))) return nullptr;
  if (pitch != nullptr) *pitch = description.lPitch;
  return static_cast<BYTE *>(description.lpSurface);
}
