// Stock brushes, stock cursors and icons, and reading a cursor's bitmaps; the cursor itself is SDL's.
#include <SDL.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "WindowTable.h"
#include "fernmoor_user.h"
#include "windows.h"
#include "dwmapi.h"

namespace {

// Hands out made-up handle values for stock brushes, cursors, icons and device contexts, and keeps
// pixels only for the masks that GetIconInfo makes. Those masks live in g_bitmaps under g_gdiLock,
// are read back through GetObjectA and GetDIBits, and stay until DeleteObject erases them.
// SetCursor only remembers the handle and shows or hides SDL's pointer.
struct Bitmap {
  LONG width = 0, height = 0;
  WORD bitsPixel = 1;
  std::vector<BYTE> bits;  // rows top-down, each width * bitsPixel / 8 bytes rounded up to 2
};

std::mutex g_gdiLock;
std::map<HGDIOBJ, std::shared_ptr<Bitmap>> g_bitmaps;
HCURSOR g_currentCursor = nullptr;

// Handle ranges that never meet: stock objects, device contexts, stock cursors and icons (by resource id, up to
// 0x10000 each), then bitmaps.
constexpr UINT_PTR kStockBase = 0x00020000;
constexpr UINT_PTR kDcValue = 0x00023000;
constexpr UINT_PTR kCursorBase = 0x00040000;
constexpr UINT_PTR kIconBase = 0x00050000;
// Moves on by one per mask, under g_gdiLock, so the value of a deleted handle is not given out
// again.
UINT_PTR g_nextObject = 0x00060000;

bool IsStockCursor(HCURSOR cursor) {
  const UINT_PTR v = reinterpret_cast<UINT_PTR>(cursor);
  return v >= kCursorBase && v < kIconBase;
}

// The arrow as a 32 x 32 monochrome cursor: 1 in the AND half is transparent; the XOR half holds the colour.
std::shared_ptr<Bitmap> ArrowMask() {
  auto mask = std::make_shared<Bitmap>();
  mask->width = 32;
  // Twice the cursor's height: rows 0 to 31 are the AND half, rows 32 to 63 the XOR half.
  mask->height = 64;
  mask->bits.assign(4 * 64, 0xFF);
  std::fill(mask->bits.begin() + 4 * 32, mask->bits.end(), 0x00);
  for (int y = 0; y < 17; ++y) {
    // The width grows from 1 to 12 over rows 0 to 11 and then shrinks: row 12 gives 12, row 16
    // gives 12 - 4 = 8.
    const int w = y < 12 ? y + 1 : 12 - (y - 12);
    for (int x = 0; x < w && x < 32; ++x) {
      // The leftmost pixel is the high bit: x = 10 clears 0x20 in the row's second byte.
      mask->bits[static_cast<size_t>(y * 4 + x / 8)] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
      // Edge pixels keep 0 in both halves and so are black; those inside get 1 in the XOR half and
      // are white.
      const bool edge = x == 0 || x == w - 1 || y == 16;
      if (!edge) mask->bits[static_cast<size_t>((32 + y) * 4 + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return mask;
}

}  // namespace

HGDIOBJ GetStockObject(int object) {
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return nullptr;
  return reinterpret_cast<HGDIOBJ>(kStockBase + static_cast<UINT_PTR>(object));
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object) return FALSE;
  const UINT_PTR v = reinterpret_cast<UINT_PTR>(object);
  // Stock handles have no entry in g_bitmaps, so deleting one succeeds and changes nothing.
  if (v >= kStockBase && v < kStockBase + 0x10) return TRUE;
  std::lock_guard<std::mutex> lock(g_gdiLock);
  return g_bitmaps.erase(object) ? TRUE : FALSE;
}

HDC GetDC(HWND) { return reinterpret_cast<HDC>(kDcValue); }
int ReleaseDC(HWND, HDC) { return 1; }
HDC CreateCompatibleDC(HDC) { return reinterpret_cast<HDC>(kDcValue + 1); }
BOOL DeleteDC(HDC dc) { return dc ? TRUE : FALSE; }

int GetObjectA(HANDLE object, int size, LPVOID buffer) {
  std::lock_guard<std::mutex> lock(g_gdiLock);
  auto it = g_bitmaps.find(object);
  if (it == g_bitmaps.end()) return 0;
  if (!buffer) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = it->second->width;
  bm.bmHeight = it->second->height;
  // Rows are rounded up to 16 bits: 32 pixels of 1 bit give (32 + 15) / 16 * 2 = 4 bytes.
  bm.bmWidthBytes = ((it->second->width * it->second->bitsPixel + 15) / 16) * 2;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = it->second->bitsPixel;
  std::memcpy(buffer, &bm, sizeof bm);
  return sizeof(BITMAP);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT) {
  if (!info) return 0;
  std::shared_ptr<Bitmap> bm;
  {
    std::lock_guard<std::mutex> lock(g_gdiLock);
    auto it = g_bitmaps.find(reinterpret_cast<HGDIOBJ>(bitmap));
    if (it == g_bitmaps.end()) return 0;
    // The shared pointer keeps the pixels alive once the lock is released, even if DeleteObject
    // erases the entry meanwhile.
    bm = it->second;
  }
  BITMAPINFOHEADER &h = info->bmiHeader;
  // Without a buffer the call only describes the bitmap, so that the caller can size one.
  if (!bits) {
    h.biWidth = bm->width;
    h.biHeight = bm->height;
    h.biPlanes = 1;
    h.biBitCount = bm->bitsPixel;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((bm->width * bm->bitsPixel + 31) / 32) * 4 * bm->height);
    return static_cast<int>(bm->height);
  }
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth != bm->width) return 0;
  // In a DIB header a positive height means that the bottom row comes first.
  const bool bottomUp = h.biHeight > 0;
  const LONG height = bottomUp ? h.biHeight : -h.biHeight;
  if (height != bm->height) return 0;
  const LONG stride = ((bm->width * bm->bitsPixel + 15) / 16) * 2;
  auto *out = static_cast<DWORD *>(bits);
  UINT copied = 0;
  for (UINT line = start; line < start + lines && static_cast<LONG>(line) < height; ++line, ++copied) {
    const LONG sourceRow = bottomUp ? height - 1 - static_cast<LONG>(line) : static_cast<LONG>(line);
    for (LONG x = 0; x < bm->width; ++x) {
      const BYTE byte = bm->bits[static_cast<size_t>(sourceRow * stride + x / 8)];
      const bool on = (byte & (0x80 >> (x % 8))) != 0;
      out[(line - start) * static_cast<UINT>(bm->width) + static_cast<UINT>(x)] = on ? 0x00FFFFFFu : 0u;
    }
  }
  return static_cast<int>(copied);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // An integer resource id fits in 16 bits, so the handle stays below kIconBase and IsStockCursor
  // accepts it.
  return reinterpret_cast<HCURSOR>(kCursorBase + reinterpret_cast<UINT_PTR>(name) % 0x10000);
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  const UINT_PTR id = IS_INTRESOURCE(name) ? reinterpret_cast<UINT_PTR>(name) : 1;
  return reinterpret_cast<HICON>(kIconBase + id % 0x10000);
}

BOOL DestroyIcon(HICON) { return TRUE; }

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  if (!info || !IsStockCursor(icon)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_gdiLock);
  const HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(g_nextObject++);
  g_bitmaps[handle] = ArrowMask();
  info->fIcon = FALSE;
  info->xHotspot = 0;
  info->yHotspot = 0;
  // Each call makes a new mask, which the caller must release with DeleteObject.
  info->hbmMask = reinterpret_cast<HBITMAP>(handle);
  info->hbmColor = nullptr;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_currentCursor;
  g_currentCursor = cursor;
  // While ShowCursor's count is negative the pointer is left alone, so a new cursor cannot bring
  // back a hidden one.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && fernmoor::platform::CursorShowCount() >= 0)
    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
  return previous;
}

HRESULT DwmEnableComposition(UINT action) {
  return action == DWM_EC_DISABLECOMPOSITION || action == DWM_EC_ENABLECOMPOSITION ? S_OK : E_INVALIDARG;
}

HRESULT DwmIsCompositionEnabled(BOOL *enabled) {
  if (!enabled) return E_INVALIDARG;
  *enabled = TRUE;
  return S_OK;
}
