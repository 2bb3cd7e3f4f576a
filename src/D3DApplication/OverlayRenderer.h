// The wallpaper's hardware video overlay: DirectDraw, the primary surface and a flipping YUV overlay that the
// display shows wherever the desktop has the key colour; each frame's 32-bit pixels packed into it.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include "D3DApplication/YuvPacking.h"

// What the desktop's renderers share: nothing of their own yet.
class DesktopRenderer {
public:
  virtual ~DesktopRenderer() = default;
};

// A surface's pixel format in shifts and widths.
struct DDrawPixelFormat {
  struct Channel {
    int shift = 0;
    int width = 0;
    unsigned int largest = 0;
    int loss = 8;
  };
  int bytesPerPixel = 0;
  Channel red, green, blue, alpha;

  static DDrawPixelFormat FromMasks(DWORD bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha);
};

class OverlayRenderer : public DesktopRenderer {
public:
  OverlayRenderer();
  ~OverlayRenderer() override;
  OverlayRenderer(const OverlayRenderer &) = delete;
  OverlayRenderer &operator=(const OverlayRenderer &) = delete;

  // One frame of width x height pixels (blue, green, red, unused), rows `pitch` bytes apart.
  virtual HRESULT Draw(const BYTE *pixels, int pitch);
  // Shows the overlay where the desktop has the key colour.
  virtual HRESULT Show(DWORD colourKey);
  // Non-zero once initialised; bit 8 the packed input.
  virtual DWORD GetState();
  // The pixels arrive already converted by the overlay shader.
  virtual void SetPackedInput(bool packed);

  // Releases the DirectDraw objects (the application's clean-up).
  void Release();

  bool IsInitialised() const { return m_bInitialised; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  PackedYuvOrder GetOrder() const { return m_Order; }

protected:
  friend struct COverlay;
  // The overlay surface in UYVY, else YUY2, with its back buffer; the DirectDraw object must exist.
  HRESULT CreateOverlay();

  bool m_bInitialised = false;
  bool m_bPackedInput = false;
  int m_Width = 0;
  int m_Height = 0;
  int m_ScreenWidth = 0;
  int m_ScreenHeight = 0;
  bool m_bOverlaySupport = false;
  bool m_bOverlayStretch = false;
  bool m_bSourceColourKey = false;
  bool m_bDestColourKey = false;
  bool m_bColourControl = false;
  bool m_bCopyFourCC = false;
  bool m_bAlignSizeDest = false;
  bool m_bAlignSizeSrc = false;
  bool m_bAlignBoundaryDest = false;
  bool m_bAlignBoundarySrc = false;
  DWORD m_AlignSizeDest = 0;
  float m_MinStretch = 0.0f;
  float m_MaxStretch = 0.0f;
  DDrawPixelFormat m_PrimaryFormat;
  DDPIXELFORMAT m_OverlayFormat{};
  PackedYuvOrder m_Order = PackedYuvOrder::Uyvy;
  HMODULE m_hDDraw = nullptr;
  IDirectDraw7 *m_pDD = nullptr;
  IDirectDrawSurface7 *m_pPrimary = nullptr;
  IDirectDrawSurface7 *m_pOverlay = nullptr;
  IDirectDrawSurface7 *m_pBackBuffer = nullptr;
  float m_Scale = 1.0f;
  DWORD m_ColourKey = 0;
};

struct COverlay {
  static HRESULT InitDirectDraw(OverlayRenderer *renderer, int width, int height);
};

// Locks a surface for writing; its pixels and pitch, or null.
BYTE *DDrawLockSurface(IDirectDrawSurface7 *surface, LONG *pitch);
