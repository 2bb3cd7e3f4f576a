/*
 * Turns a Windows cursor into a 32-bit picture and hands it to the Direct3D device.
 * SetDeviceCursor takes the cursor's bitmaps, ReadRows converts them to 32-bit rows, and mask and
 * colour are merged into one ARGB surface with the transparency in its alpha. CursorBitmaps holds
 * the bitmaps and device contexts, so an early return still frees them; the surface is released by
 * hand.
 */
#include "D3DApplication/DeviceCursor.h"

#include <vector>

namespace {

// Frees what reading the cursor took, on every way out.
struct CursorBitmaps {
  // GetIconInfo creates these bitmaps for the caller, who must delete them; they stay null until
  // filled, so the destructor also suits a return between steps.
  ICONINFO info{};
  HDC screen = nullptr;
  HDC memory = nullptr;
  ~CursorBitmaps() {
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
};

// A bitmap's rows as 32-bit pixels, bottom row first.
bool ReadRows(HDC dc, HBITMAP bitmap, LONG width, LONG height, std::vector<DWORD> *rows) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  // The positive height makes the rows come bottom first; a negative one would turn them over and
  // break the row arithmetic below.
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  rows->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // Fewer rows than asked for count as failure, so a half-filled buffer is not used.
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), rows->data(), &bi, DIB_RGB_COLORS) == height;
}

}  // namespace

HRESULT SetDeviceCursor(IDirect3DDevice9 *device, HCURSOR cursor) {
  if (!device) return E_FAIL;
  CursorBitmaps bitmaps;
  if (!GetIconInfo(cursor, &bitmaps.info)) return E_FAIL;
  BITMAP mask{};
  if (GetObjectA(bitmaps.info.hbmMask, sizeof mask, &mask) == 0 || mask.bmWidth <= 0 || mask.bmHeight <= 0)
    return E_FAIL;
  // Without a colour bitmap the cursor is monochrome: the mask's upper half is the AND mask, its lower the colour.
  const bool monochrome = bitmaps.info.hbmColor == nullptr;
  const LONG width = mask.bmWidth;
  const LONG height = monochrome ? mask.bmHeight / 2 : mask.bmHeight;
  if (height <= 0) return E_FAIL;

  bitmaps.screen = GetDC(nullptr);
  bitmaps.memory = CreateCompatibleDC(bitmaps.screen);
  std::vector<DWORD> andRows, colourRows;
  if (!ReadRows(bitmaps.memory, bitmaps.info.hbmMask, width, mask.bmHeight, &andRows)) return E_FAIL;
  if (!monochrome && !ReadRows(bitmaps.memory, bitmaps.info.hbmColor, width, height, &colourRows)) return E_FAIL;

  IDirect3DSurface9 *surface = nullptr;
  HRESULT hr = device->CreateOffscreenPlainSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                                   D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = surface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) {
    surface->Release();
    return hr;
  }
  // Rows come bottom first; the surface's row 0 is the top.
  for (LONG row = 0; row < height; ++row) {
    auto *out = reinterpret_cast<DWORD *>(static_cast<BYTE *>(locked.pBits) +
                                          static_cast<size_t>(height - 1 - row) * static_cast<size_t>(locked.Pitch));
    for (LONG x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x);
      // In a bottom-first buffer the upper half follows the lower one: a 32 x 64 mask gives height
      // 32, and the AND value for index 0 sits at 32 * 32 = 1024.
      const DWORD andBit = monochrome ? andRows[at + static_cast<size_t>(height) * static_cast<size_t>(width)]
                                      : andRows[at];
      const DWORD colour = monochrome ? andRows[at] : colourRows[at];
      // A set AND value makes the pixel fully transparent; otherwise it is opaque, whatever the
      // colour's top byte held.
      out[x] = andBit ? 0u : ((colour & 0x00FFFFFFu) | 0xFF000000u);
    }
  }
  surface->UnlockRect();
  hr = device->SetCursorProperties(bitmaps.info.xHotspot, bitmaps.info.yHotspot, surface);
  surface->Release();
  return hr;
}
