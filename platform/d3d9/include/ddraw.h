// DirectDraw 7, as far as a hardware video overlay needs it: the object, its surfaces and the records they take.
// This platform has no DirectDraw hardware: "DDRAW.DLL" loads, and DirectDrawCreateEx answers
// DDERR_NODIRECTDRAWHW, so no object of these interfaces is ever made by the platform.
#pragma once

#include "windows.h"
#include "unknwn.h"

// ORing the low 16 bits into 0x88760000 sets the top bit, so each code fails FAILED(); 450 (0x1C2)
// gives 0x887601C2. A code above 0xFFFF would spill into the facility bits.
#define MAKE_DDHRESULT(code) static_cast<HRESULT>(0x88760000u | static_cast<unsigned>(code))
#define DD_OK S_OK
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_NODIRECTDRAWHW MAKE_DDHRESULT(575)
#define DDERR_UNSUPPORTED E_NOTIMPL

#ifndef MAKEFOURCC
// The guard lets another header define the macro first. The first character lands in the lowest
// byte, so 'Y','U','Y','2' gives 0x32595559, and the BYTE casts stop a negative char from
// sign-extending over the other bytes.
#define MAKEFOURCC(a, b, c, d)                                                                             \
  (static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |          \
   (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24))
#endif

// Cooperative levels, surface description members and capabilities.
#define DDSCL_NORMAL 0x00000008
// The DDSD bits go in DDSURFACEDESC2::dwFlags and say which members hold a value; a member whose
// bit is clear is ignored, whatever it contains.
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_BACKBUFFERCOUNT 0x00000020
#define DDSD_PIXELFORMAT 0x00001000
#define DDSCAPS_BACKBUFFER 0x00000004
// A flipping chain takes COMPLEX and FLIP together plus a back buffer count: with a count of 1,
// one CreateSurface call makes the front surface and one back buffer attached to it.
#define DDSCAPS_COMPLEX 0x00000008
#define DDSCAPS_FLIP 0x00000010
#define DDSCAPS_OVERLAY 0x00000080
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDPF_FOURCC 0x00000004
#define DDPF_RGB 0x00000040
// The four ALIGN bits tell whether the matching dwAlign members of DDCAPS apply. Test the bit
// before rounding an overlay position or size, since an unset limit may be 0 and must not be used
// as a divisor.
#define DDCAPS_ALIGNBOUNDARYDEST 0x00000002
#define DDCAPS_ALIGNSIZEDEST 0x00000004
#define DDCAPS_ALIGNBOUNDARYSRC 0x00000008
#define DDCAPS_ALIGNSIZESRC 0x00000010
#define DDCAPS_OVERLAY 0x00000800
#define DDCAPS_OVERLAYSTRETCH 0x00004000
#define DDCAPS2_COPYFOURCC 0x00008000
#define DDCAPS2_COLORCONTROLOVERLAY 0x00000040
#define DDCKEYCAPS_DESTOVERLAY 0x00000200
#define DDCKEYCAPS_SRCOVERLAY 0x00020000
// Blits, locks, flips and overlay updates.
#define DDBLT_COLORFILL 0x00000400
#define DDBLT_WAIT 0x01000000
#define DDLOCK_WAIT 0x00000001
#define DDLOCK_WRITEONLY 0x00000020
#define DDFLIP_WAIT 0x00000001
#define DDOVER_KEYDESTOVERRIDE 0x00000200
#define DDOVER_SHOW 0x00004000

// An inclusive range of raw pixel values in the surface's own format. A single colour is written
// to both members.
typedef struct _DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
} DDCOLORKEY;

typedef struct _DDSCAPS {
  DWORD dwCaps;
} DDSCAPS;

typedef struct _DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
} DDSCAPS2, *LPDDSCAPS2;

// dwFlags selects the members that count: with DDPF_FOURCC it is dwFourCC, with DDPF_RGB the bit
// count and masks. Comparing masks without checking the flags first can mistake a YUV format for
// an RGB one.
typedef struct _DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
} DDPIXELFORMAT, *LPDDPIXELFORMAT;

// One record serves both directions: the caller describes a surface to create, and Lock fills in
// the address and pitch of an existing one. Set dwSize to sizeof and zero the rest before each
// use.
typedef struct _DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  // Bytes from one row to the next, which may exceed the width times the pixel size. Step rows by
  // this value, or the picture shears on surfaces with padded rows.
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwMipMapCount;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  // The pointer makes the record's size depend on the target's pointer width, so take dwSize from
  // sizeof and not from a fixed number. The address holds only between Lock and Unlock.
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
} DDSURFACEDESC2, *LPDDSURFACEDESC2;

// DirectDraw 7's capability record (380 bytes).
typedef struct _DDCAPS_DX7 {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwAlphaBltConstBitDepths;
  DWORD dwAlphaBltPixelBitDepths;
  DWORD dwAlphaBltSurfaceBitDepths;
  DWORD dwAlphaOverlayConstBitDepths;
  DWORD dwAlphaOverlayPixelBitDepths;
  DWORD dwAlphaOverlaySurfaceBitDepths;
  DWORD dwZBufferBitDepths;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwMaxVisibleOverlays;
  DWORD dwCurrVisibleOverlays;
  DWORD dwNumFourCCCodes;
  DWORD dwAlignBoundarySrc;
  DWORD dwAlignSizeSrc;
  DWORD dwAlignBoundaryDest;
  DWORD dwAlignSizeDest;
  DWORD dwAlignStrideAlign;
  // One bit for each of the 256 raster operations, 8 x 32 bits; the other Rops arrays use the same
  // layout for their own kind of copy.
  DWORD dwRops[8];
  DDSCAPS ddsOldCaps;
  // Stretch factors are scaled by 1000: 1000 means actual size, and a minimum of 2000 means the
  // overlay must be shown at least twice as large as its source.
  DWORD dwMinOverlayStretch;
  DWORD dwMaxOverlayStretch;
  DWORD dwMinLiveVideoStretch;
  DWORD dwMaxLiveVideoStretch;
  DWORD dwMinHwCodecStretch;
  DWORD dwMaxHwCodecStretch;
  DWORD dwReserved1;
  DWORD dwReserved2;
  DWORD dwReserved3;
  DWORD dwSVBCaps;
  DWORD dwSVBCKeyCaps;
  DWORD dwSVBFXCaps;
  DWORD dwSVBRops[8];
  DWORD dwVSBCaps;
  DWORD dwVSBCKeyCaps;
  DWORD dwVSBFXCaps;
  DWORD dwVSBRops[8];
  DWORD dwSSBCaps;
  DWORD dwSSBCKeyCaps;
  DWORD dwSSBFXCaps;
  DWORD dwSSBRops[8];
  DWORD dwMaxVideoPorts;
  DWORD dwCurrVideoPorts;
  DWORD dwSVBCaps2;
  DWORD dwNLVBCaps;
  DWORD dwNLVBCaps2;
  DWORD dwNLVBCKeyCaps;
  DWORD dwNLVBFXCaps;
  DWORD dwNLVBRops[8];
  DDSCAPS2 ddsCaps;
} DDCAPS_DX7, DDCAPS, *LPDDCAPS;
// The record is 95 DWORDs, 95 x 4 = 380 bytes. Adding, dropping or widening a member breaks the
// build here instead of shifting the later members unnoticed.
static_assert(sizeof(DDCAPS) == 380, "DDCAPS keeps DirectDraw 7's size");

// For a colour fill only dwSize and dwFillColor matter, but the record should still be zeroed
// first.
typedef struct _DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  DWORD dwZDestConst;
  DWORD dwZSrcConstBitDepth;
  DWORD dwZSrcConst;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  // A raw pixel in the destination's format, not a COLORREF: pure red is 0xF800 on a 5-6-5 surface
  // and 0x00FF0000 on an X8R8G8B8 one.
  DWORD dwFillColor;
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
} DDBLTFX, *LPDDBLTFX;

typedef struct _DDOVERLAYFX {
  DWORD dwSize;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  // Read when UpdateOverlay gets DDOVER_KEYDESTOVERRIDE; it then replaces the destination
  // surface's own key. The overlay shows only where the destination's pixels match it, so the
  // window has to be painted in that colour.
  DDCOLORKEY dckDestColorkey;
  DDCOLORKEY dckSrcColorkey;
  DWORD dwDDFX;
  DWORD dwFlags;
} DDOVERLAYFX, *LPDDOVERLAYFX;

struct IDirectDrawSurface7 : public IUnknown {
  // With DDBLT_COLORFILL the source and its rectangle are null and the colour comes from fx. A
  // null destRect means the whole surface.
  virtual HRESULT Blt(RECT *destRect, IDirectDrawSurface7 *source, RECT *sourceRect, DWORD flags, LPDDBLTFX fx) = 0;
  virtual HRESULT Flip(IDirectDrawSurface7 *target, DWORD flags) = 0;
  // The surface returned carries a reference that the caller must release.
  virtual HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface7 **surface) = 0;
  virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
  // Answers DD_OK or DDERR_SURFACELOST. After a loss, Restore gives the surface its memory back
  // but not its contents, so the picture must be drawn again.
  virtual HRESULT IsLost() = 0;
  // Each successful Lock needs an Unlock with the same rectangle, null for the whole surface,
  // before the surface can be flipped.
  virtual HRESULT Lock(RECT *rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT Unlock(RECT *rect) = 0;
  virtual HRESULT UpdateOverlay(RECT *sourceRect, IDirectDrawSurface7 *destination, RECT *destRect, DWORD flags,
                                LPDDOVERLAYFX fx) = 0;
};
typedef IDirectDrawSurface7 *LPDIRECTDRAWSURFACE7;

struct IDirectDraw7 : public IUnknown {
  // Call SetCooperativeLevel first; surface creation fails without it. outer must be null, as
  // aggregation is not supported.
  virtual HRESULT CreateSurface(LPDDSURFACEDESC2 description, IDirectDrawSurface7 **surface, IUnknown *outer) = 0;
  // Set dwSize in each record before the call; either pointer may be null if that half is not
  // wanted.
  virtual HRESULT GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
};
typedef IDirectDraw7 *LPDIRECTDRAW7;

// {15E65EC0-3B9C-11D2-B92F-00609797EA5B}
inline constexpr IID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

// The type to cast the address of DirectDrawCreateEx to when it is looked up at run time. iid must
// be IID_IDirectDraw7, and the object comes back through an untyped pointer.
typedef HRESULT(WINAPI *LPDIRECTDRAWCREATEEX)(GUID *guid, LPVOID *object, REFIID iid, IUnknown *outer);
