/*
 * Fills, copies and scales rectangles directly in surface memory, row by row through each
 * surface's own pitch. Colours pass through a pair of per-format encode and decode switches with
 * D3DCOLOR as the common form, so scaling between two formats is a read followed by a write. Depth
 * fills and same-format copies work on the stored bytes and skip that step. Nothing here clips:
 * callers must pass rectangles that already lie inside the surfaces.
 */
#include "PixelOps.h"

#include <algorithm>
#include <cstring>

namespace fernmoor::d3d9 {

namespace {

inline BYTE A(D3DCOLOR c) { return static_cast<BYTE>(c >> 24); }
inline BYTE R(D3DCOLOR c) { return static_cast<BYTE>(c >> 16); }
inline BYTE G(D3DCOLOR c) { return static_cast<BYTE>(c >> 8); }
inline BYTE B(D3DCOLOR c) { return static_cast<BYTE>(c); }
// Scales a field of the given width to 0..255, rounding to nearest: 16 in 5 bits gives (16 * 255 +
// 15) / 31 = 132, and 31 gives 255. A width of 0 returns 255, which also avoids dividing by zero.
inline DWORD Expand(DWORD v, int bits) { return bits == 0 ? 255 : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); }

// Goes through memcpy because a pixel address is only a BYTE pointer, with no alignment or type
// that a direct WORD access could rely on.
inline void Store16(BYTE *p, DWORD v) {
  const WORD w = static_cast<WORD>(v);
  std::memcpy(p, &w, 2);
}
inline DWORD Load16(const BYTE *p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}
inline void Store32(BYTE *p, DWORD v) { std::memcpy(p, &v, 4); }
inline DWORD Load32(const BYTE *p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

UINT BytesPerPixel(D3DFORMAT format) { return GetFormatInfo(format).bitsPerPixel / 8; }

}  // namespace

// This list has to agree with the switches in WritePixel and ReadPixel. A format named here but
// not there would be silently skipped on writing and read as 0.
bool HasColorAccess(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A8L8:
      return true;
    default:
      return false;
  }
}

void WritePixel(BYTE *p, D3DFORMAT format, D3DCOLOR c) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: Store32(p, c); break;
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
      // Alpha and green stay in place while red and blue trade ends: 0x80112233 is stored as
      // 0x80332211.
      Store32(p, (c & 0xFF00FF00u) | (static_cast<DWORD>(R(c))) | (static_cast<DWORD>(B(c)) << 16));
      break;
    case D3DFMT_R8G8B8: p[0] = B(c); p[1] = G(c); p[2] = R(c); break;
    // Low bits are cut off, not rounded: 0xFFFF8040 becomes 31, 32 and 8, stored as 0xFC08.
    case D3DFMT_R5G6B5: Store16(p, ((R(c) >> 3) << 11) | ((G(c) >> 2) << 5) | (B(c) >> 3)); break;
    case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
      // The single alpha bit is set from alpha 128 upwards. The X format stores it too, but
      // ReadPixel ignores it there.
      Store16(p, ((A(c) >> 7) << 15) | ((R(c) >> 3) << 10) | ((G(c) >> 3) << 5) | (B(c) >> 3));
      break;
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      Store16(p, ((A(c) >> 4) << 12) | ((R(c) >> 4) << 8) | ((G(c) >> 4) << 4) | (B(c) >> 4));
      break;
    case D3DFMT_A8: p[0] = A(c); break;
    // Luminance is taken from red alone, so green and blue have no influence.
    case D3DFMT_L8: p[0] = R(c); break;
    case D3DFMT_A8L8: p[0] = R(c); p[1] = A(c); break;
    default: break;
  }
}

D3DCOLOR ReadPixel(const BYTE *p, D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return Load32(p);
    // The X byte may hold anything in memory, so it is forced to opaque.
    case D3DFMT_X8R8G8B8: return Load32(p) | 0xFF000000u;
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8: {
      const DWORD v = Load32(p);
      const DWORD alpha = format == D3DFMT_X8B8G8R8 ? 0xFF000000u : (v & 0xFF000000u);
      return alpha | (v & 0x0000FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
    }
    case D3DFMT_R8G8B8: return D3DCOLOR_XRGB(p[2], p[1], p[0]);
    case D3DFMT_R5G6B5: {
      const DWORD v = Load16(p);
      return D3DCOLOR_XRGB(Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
    }
    case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: {
      const DWORD v = Load16(p);
      const DWORD alpha = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 255 : 0;
      return D3DCOLOR_ARGB(alpha, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
    }
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: {
      const DWORD v = Load16(p);
      const DWORD alpha = format == D3DFMT_X4R4G4B4 ? 255 : Expand(v >> 12, 4);
      return D3DCOLOR_ARGB(alpha, Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
    }
    case D3DFMT_A8: return static_cast<D3DCOLOR>(p[0]) << 24;
    case D3DFMT_L8: return D3DCOLOR_XRGB(p[0], p[0], p[0]);
    case D3DFMT_A8L8: return D3DCOLOR_ARGB(p[1], p[0], p[0], p[0]);
    default: return 0;
  }
}

// The colour is encoded once and the bytes are then repeated. Four bytes are enough for every
// format that HasColorAccess admits; other formats are left untouched, and an empty rectangle
// writes nothing.
void FillRect(CSurface9 &surface, const RECT &rect, D3DCOLOR color) {
  const D3DFORMAT format = surface.Format();
  if (!HasColorAccess(format)) return;
  const UINT bpp = BytesPerPixel(format);
  BYTE pixel[4] = {};
  WritePixel(pixel, format, color);
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    BYTE *row = surface.Bits() + static_cast<size_t>(y) * surface.Pitch();
    for (LONG x = rect.left; x < rect.right; ++x) std::memcpy(row + static_cast<size_t>(x) * bpp, pixel, bpp);
  }
}

// Writes only the parts that flags name, and ignores stencil for formats without it. z is expected
// in 0..1, since it is scaled straight to an unsigned integer.
void FillDepth(CSurface9 &surface, const RECT &rect, DWORD flags, float z, DWORD stencil) {
  const D3DFORMAT format = surface.Format();
  const bool depth = (flags & D3DCLEAR_ZBUFFER) != 0;
  const bool sten = (flags & D3DCLEAR_STENCIL) != 0;
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    BYTE *row = surface.Bits() + static_cast<size_t>(y) * surface.Pitch();
    for (LONG x = rect.left; x < rect.right; ++x) {
      switch (format) {
        case D3DFMT_D16: case D3DFMT_D16_LOCKABLE:
          // Rounds to nearest: 0.5 becomes 32768 and 1.0 becomes 65535.
          if (depth) Store16(row + x * 2, static_cast<DWORD>(z * 65535.0f + 0.5f));
          break;
        case D3DFMT_D32F_LOCKABLE:
          if (depth) std::memcpy(row + x * 4, &z, 4);
          break;
        case D3DFMT_D32: case D3DFMT_D32_LOCKABLE:
          // Needs double: a float cannot hold 4294967295 and would round it up to a value that no
          // longer fits a DWORD.
          if (depth) Store32(row + x * 4, static_cast<DWORD>(static_cast<double>(z) * 4294967295.0 + 0.5));
          break;
        case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: {
          // Depth and stencil share one DWORD, stencil in the low 8 bits, so the old value is
          // loaded to keep whichever part is not being cleared.
          DWORD v = Load32(row + x * 4);
          if (depth) v = (v & 0xFFu) | (static_cast<DWORD>(z * 16777215.0f + 0.5f) << 8);
          if (sten) v = (v & 0xFFFFFF00u) | (stencil & 0xFFu);
          Store32(row + x * 4, v);
          break;
        }
        default:
          break;
      }
    }
  }
}

// Only the source format is looked up, so both surfaces must share it. The size comes from the
// source rectangle, and the destination needs room for all of it.
void CopyRect(const CSurface9 &source, const RECT &r, CSurface9 &dest, POINT p) {
  const FormatInfo info = GetFormatInfo(source.Format());
  if (info.compressed()) {
    // Partial blocks at the edge count as whole ones: a width of 10 gives (10 + 3) / 4 = 3 blocks.
    // The origins are divided by 4 below, so they should sit on block corners.
    const UINT blocksWide = (static_cast<UINT>(r.right - r.left) + 3) / 4;
    const UINT rows = (static_cast<UINT>(r.bottom - r.top) + 3) / 4;
    for (UINT by = 0; by < rows; ++by) {
      const BYTE *s = source.Bits() + static_cast<size_t>(r.top / 4 + by) * source.Pitch() +
                      static_cast<size_t>(r.left / 4) * info.blockBytes;
      BYTE *d = dest.Bits() + static_cast<size_t>(p.y / 4 + by) * dest.Pitch() +
                static_cast<size_t>(p.x / 4) * info.blockBytes;
      std::memcpy(d, s, blocksWide * info.blockBytes);
    }
    return;
  }
  const UINT bpp = info.bitsPerPixel / 8;
  const size_t rowBytes = static_cast<size_t>(r.right - r.left) * bpp;
  for (LONG y = 0; y < r.bottom - r.top; ++y) {
    const BYTE *s = source.Bits() + static_cast<size_t>(r.top + y) * source.Pitch() + static_cast<size_t>(r.left) * bpp;
    BYTE *d = dest.Bits() + static_cast<size_t>(p.y + y) * dest.Pitch() + static_cast<size_t>(p.x) * bpp;
    std::memmove(d, s, rowBytes);
  }
}

void StretchPoint(const CSurface9 &source, const RECT &sr, CSurface9 &dest, const RECT &dr) {
  const D3DFORMAT sf = source.Format(), df = dest.Format();
  const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  // An unscaled copy within one format also serves formats without colour access, such as DXT;
  // past this point those are left undone.
  if (sf == df && sw == dw && sh == dh) {
    CopyRect(source, sr, dest, POINT{dr.left, dr.top});
    return;
  }
  if (!HasColorAccess(sf) || !HasColorAccess(df)) return;
  const UINT sbpp = BytesPerPixel(sf), dbpp = BytesPerPixel(df);
  for (LONG y = 0; y < dh; ++y) {
    // Maps by truncation: 4 source rows onto 2 pick rows 0 and 2, and 2 onto 4 pick 0, 0, 1, 1.
    // The 64-bit product keeps large sizes from overflowing.
    const LONG sy = sr.top + static_cast<LONG>(static_cast<int64_t>(y) * sh / dh);
    const BYTE *srow = source.Bits() + static_cast<size_t>(std::min(sy, sr.bottom - 1)) * source.Pitch();
    BYTE *drow = dest.Bits() + static_cast<size_t>(dr.top + y) * dest.Pitch();
    for (LONG x = 0; x < dw; ++x) {
      const LONG sx = sr.left + static_cast<LONG>(static_cast<int64_t>(x) * sw / dw);
      const D3DCOLOR c = ReadPixel(srow + static_cast<size_t>(std::min(sx, sr.right - 1)) * sbpp, sf);
      WritePixel(drow + static_cast<size_t>(dr.left + x) * dbpp, df, c);
    }
  }
}

}  // namespace fernmoor::d3d9
