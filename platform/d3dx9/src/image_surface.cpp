// Surfaces: loading pixels into a locked surface, and saving a surface as an image file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ImageData.h"
#include "ImageDevice.h"

namespace fernmoor::d3dx {

namespace {

// Rectangles are half-open, so right may equal w: on a 64 wide surface 60 to 64 passes and 60 to
// 65 fails. Empty and inverted ones are refused, and negative edges are ruled out before the
// unsigned casts.
bool InsideSurface(const RECT &r, UINT w, UINT h) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= w &&
         UINT(r.bottom) <= h;
}

// Compressed rectangles start on a block and end on one or at the surface's edge.
bool BlockAligned(const RECT &r, UINT w, UINT h) {
  // On a width of 6, a right edge of 6 counts as aligned, since the last block is cut off there;
  // on a width of 16 it does not.
  return r.left % 4 == 0 && r.top % 4 == 0 && (r.right % 4 == 0 || UINT(r.right) == w) &&
         (r.bottom % 4 == 0 || UINT(r.bottom) == h);
}

}  // namespace

std::string HostPath(LPCSTR path) {
  std::string p = path ? path : "";
  for (char &c : p)
    if (c == '\\') c = '/';
  return p;
}

// Reads in 64 KB pieces, so the length need not be known beforehand. An empty file succeeds with
// an empty vector, and out is left alone on failure.
HRESULT ReadWholeFile(LPCSTR path, std::vector<BYTE> *out) {
  if (!path) return D3DERR_INVALIDCALL;
  std::FILE *f = std::fopen(HostPath(path).c_str(), "rb");
  if (!f) return D3DERR_NOTFOUND;
  std::vector<BYTE> data;
  BYTE chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; ferror tells them apart, and it needs the
  // file still open.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return E_FAIL;
  *out = std::move(data);
  return D3D_OK;
}

HRESULT WriteWholeFile(LPCSTR path, const std::vector<BYTE> &data) {
  if (!path || !*path) return D3DERR_INVALIDCALL;
  const std::string host = HostPath(path);
  std::FILE *f = std::fopen(host.c_str(), "wb");
  if (!f) return E_FAIL;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed even after a short write. Its result matters
  // because buffered bytes may reach the disk only here.
  if (std::fclose(f) != 0 || !ok) {
    std::remove(host.c_str());  // no half-written image left behind
    return E_FAIL;
  }
  return D3D_OK;
}

// The three D3DXLoadSurface functions below end here. The source rectangle is turned into float
// pixels, adjusted and resized in memory before the destination is locked, so a refused argument
// leaves no lock behind.
HRESULT LoadPixelsIntoSurface(IDirect3DSurface9 *dest, const RECT *pDestRect, const BYTE *src, D3DFORMAT srcFormat,
                              UINT srcPitch, UINT srcWidth, UINT srcHeight, const PALETTEENTRY *srcPalette,
                              const RECT &srcRect, DWORD filter, D3DCOLOR colorKey) {
  D3DSURFACE_DESC desc;
  if (FAILED(dest->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  const RECT all = {0, 0, LONG(desc.Width), LONG(desc.Height)};
  const RECT rect = pDestRect ? *pDestRect : all;
  if (!InsideSurface(rect, desc.Width, desc.Height) || !InsideSurface(srcRect, srcWidth, srcHeight))
    return D3DERR_INVALIDCALL;
  if (!IsConvertible(srcFormat) || !IsConvertible(desc.Format)) return E_NOTIMPL;
  // The low byte picks the filter and higher bits carry flags, so only that byte is compared.
  // D3DX_DEFAULT has all bits set and would fail the comparison, hence its own check.
  if (filter != D3DX_DEFAULT && (filter & 0xFF) > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;

  FloatImage pixels = ReadPixels(src, srcPitch, srcFormat, srcWidth, srcHeight, srcRect, srcPalette);
  // Keying comes before resampling so that it works on the source's own colours, not on blends of
  // neighbours.
  ApplyColorKey(pixels, colorKey, srcFormat);
  BiasForSignedness(pixels, srcFormat, desc.Format);
  const UINT w = UINT(rect.right - rect.left), h = UINT(rect.bottom - rect.top);
  if (pixels.width != w || pixels.height != h) pixels = Resample(pixels, w, h, filter);

  // A default-pool surface that cannot be locked is filled through a system-memory copy.
  IDirect3DSurface9 *target = dest;
  IDirect3DSurface9 *staging = nullptr;
  D3DLOCKED_RECT lr;
  // A null rectangle locks the whole surface, so lr.pBits is its top-left corner and the
  // rectangles passed to WritePixels are in surface coordinates.
  if (FAILED(dest->LockRect(&lr, nullptr, 0))) {
    IDirect3DDevice9 *device = nullptr;
    if (FAILED(dest->GetDevice(&device))) return D3DERR_INVALIDCALL;
    HRESULT hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                     &staging, nullptr);
    device->Release();
    if (FAILED(hr)) return hr;
    if (FAILED(hr = staging->LockRect(&lr, nullptr, 0))) {
      staging->Release();
      return hr;
    }
    target = staging;
  }
  BYTE *bits = static_cast<BYTE *>(lr.pBits);
  const UINT pitch = UINT(lr.Pitch);
  // Block formats are written in whole 4x4 blocks. A rectangle from 2 to 7 on a width of 16 widens
  // to 0 to 8, and pixels lands in merged at offset 2. On a width of 6, a right edge of 5 rounds
  // up to 8 and is clamped to 6.
  if (IsBlockCompressed(desc.Format) && !BlockAligned(rect, desc.Width, desc.Height)) {
    // Blocks the rectangle only partly covers keep their other pixels.
    const RECT outer = {rect.left & ~LONG(3), rect.top & ~LONG(3),
                        std::min(LONG(desc.Width), LONG((rect.right + 3) & ~LONG(3))),
                        std::min(LONG(desc.Height), LONG((rect.bottom + 3) & ~LONG(3)))};
    FloatImage merged = ReadPixels(bits, pitch, desc.Format, desc.Width, desc.Height, outer, nullptr);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) 
        merged.at(x + UINT(rect.left - outer.left), y + UINT(rect.top - outer.top)) = pixels.at(x, y);
    WritePixels(merged, bits, pitch, desc.Format, outer);
  } else {
    WritePixels(pixels, bits, pitch, desc.Format, rect);
  }
  target->UnlockRect();
  if (staging) {
    IDirect3DDevice9 *device = nullptr;
    HRESULT hr = dest->GetDevice(&device);
    if (SUCCEEDED(hr)) {
      const POINT at = {rect.left, rect.top};
      hr = device->UpdateSurface(staging, &rect, dest, &at);
      device->Release();
    }
    staging->Release();
    return hr;
  }
  return D3D_OK;
}

// Copies the surface's pixels out, through a system-memory copy when the surface itself cannot be locked.
HRESULT ReadSurface(IDirect3DSurface9 *surface, Surface *out) {
  D3DSURFACE_DESC desc;
  if (FAILED(surface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  IDirect3DSurface9 *source = surface;
  IDirect3DSurface9 *staging = nullptr;
  D3DLOCKED_RECT lr;
  if (FAILED(surface->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
    IDirect3DDevice9 *device = nullptr;
    if (FAILED(surface->GetDevice(&device))) return D3DERR_INVALIDCALL;
    HRESULT hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                     &staging, nullptr);
    // GetRenderTargetData wants a system-memory surface of the same size and format, which is why
    // staging is created from desc.
    if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(surface, staging);
    device->Release();
    if (SUCCEEDED(hr)) hr = staging->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
      if (staging) staging->Release();
      return hr;
    }
    source = staging;
  }
  *out = MakeSurface(desc.Format, desc.Width, desc.Height);
  // lr.Pitch may include padding after each row, so rows are copied one by one, each side with its
  // own step, and only this many bytes from each.
  const UINT row = RowPitch(desc.Format, desc.Width);
  for (UINT y = 0; y < RowCount(desc.Format, desc.Height); ++y)
    std::memcpy(out->bits.data() + size_t(y) * out->pitch, static_cast<const BYTE *>(lr.pBits) + size_t(y) * lr.Pitch,
                row);
  source->UnlockRect();
  if (staging) staging->Release();
  return D3D_OK;
}

// A rectangle of a surface in its own format when it can stay so, else as A8R8G8B8.
Surface CropSurface(const Surface &s, const RECT &r) {
  // r must already lie inside s; nothing here checks it. An unaligned compressed rectangle cannot
  // be cut out by copying blocks, so it is decoded, and the result's format then differs from
  // s.format.
  const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
  if (r.left == 0 && r.top == 0 && w == s.width && h == s.height) return s;
  if (IsBlockCompressed(s.format) && !BlockAligned(r, s.width, s.height)) {
    return FromFloat(ReadPixels(s.bits.data(), s.pitch, s.format, s.width, s.height, r, nullptr),
                     D3DFMT_A8R8G8B8);
  }
  Surface out = MakeSurface(s.format, w, h);
  const UINT unit = FormatUnitBytes(s.format);
  // For compressed formats, left and top are counted in blocks of four pixels: with 8-byte blocks,
  // left 8 skips 2 blocks or 16 bytes, and top 12 starts at block row 3. With 4-byte pixels the
  // same corner skips 32 bytes and starts at row 12.
  const UINT skip = IsBlockCompressed(s.format) ? UINT(r.left) / 4 * unit : UINT(r.left) * unit;
  const UINT firstRow = IsBlockCompressed(s.format) ? UINT(r.top) / 4 : UINT(r.top);
  for (UINT y = 0; y < RowCount(s.format, h); ++y)
    std::memcpy(out.bits.data() + size_t(y) * out.pitch, s.bits.data() + size_t(firstRow + y) * s.pitch + skip,
                out.pitch);
  return out;
}

}  // namespace fernmoor::d3dx

using namespace fernmoor::d3dx;

HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY * /*pDestPalette*/,
                                         const RECT *pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                         UINT SrcPitch, const PALETTEENTRY *pSrcPalette, const RECT *pSrcRect,
                                         DWORD Filter, D3DCOLOR ColorKey) {
  if (!pDestSurface || !pSrcMemory || !pSrcRect) return D3DERR_INVALIDCALL;
  // Checked here, before right and bottom are cast to unsigned sizes. pSrcMemory addresses pixel
  // (0, 0), not the rectangle's corner: 8 to 24 is read as a 24 wide image with its first 8
  // columns left out.
  if (pSrcRect->left < 0 || pSrcRect->top < 0 || pSrcRect->right <= pSrcRect->left ||
      pSrcRect->bottom <= pSrcRect->top)
    return D3DERR_INVALIDCALL;
  // The caller's memory holds the rectangle; its extent is all we know of it.
  return LoadPixelsIntoSurface(pDestSurface, pDestRect, static_cast<const BYTE *>(pSrcMemory), SrcFormat, SrcPitch,
                               UINT(pSrcRect->right), UINT(pSrcRect->bottom), pSrcPalette, *pSrcRect, Filter,
                               ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY *pDestPalette,
                                          const RECT *pDestRect, LPDIRECT3DSURFACE9 pSrcSurface,
                                          const PALETTEENTRY *pSrcPalette, const RECT *pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey) {
  (void)pDestPalette;
  if (!pDestSurface || !pSrcSurface) return D3DERR_INVALIDCALL;
  Surface src;
  // The source is copied and unlocked before the destination is locked, so both may be the same
  // surface.
  const HRESULT hr = ReadSurface(pSrcSurface, &src);
  if (FAILED(hr)) return hr;
  const RECT all = {0, 0, LONG(src.width), LONG(src.height)};
  return LoadPixelsIntoSurface(pDestSurface, pDestRect, src.bits.data(), src.format, src.pitch, src.width,
                               src.height, pSrcPalette, pSrcRect ? *pSrcRect : all, Filter, ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY *pDestPalette,
                                               const RECT *pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                               const RECT *pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                               D3DXIMAGE_INFO *pSrcInfo) {
  (void)pDestPalette;
  if (!pDestSurface || !pSrcData || SrcDataSize == 0) return D3DERR_INVALIDCALL;
  ImageSet images;
  HRESULT hr = DecodeImage(static_cast<const BYTE *>(pSrcData), SrcDataSize, &images, false);
  if (FAILED(hr)) return hr;
  const Surface &s = images.surfaces[0];
  const RECT all = {0, 0, LONG(s.width), LONG(s.height)};
  hr = LoadPixelsIntoSurface(pDestSurface, pDestRect, s.bits.data(), s.format, s.pitch, s.width, s.height,
                             images.palette.empty() ? nullptr : images.palette.data(), pSrcRect ? *pSrcRect : all,
                             Filter, ColorKey);
  // Written only once the pixels are in place. It describes the file, so a grey JPEG reports L8
  // though its decoded surface is X8R8G8B8.
  if (SUCCEEDED(hr) && pSrcInfo) *pSrcInfo = images.info;
  return hr;
}

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DSURFACE9 pSrcSurface, const PALETTEENTRY *pSrcPalette,
                                      const RECT *pSrcRect) {
  if (!pDestFile || !pSrcSurface) return D3DERR_INVALIDCALL;
  Surface whole;
  HRESULT hr = ReadSurface(pSrcSurface, &whole);
  if (FAILED(hr)) return hr;
  const RECT all = {0, 0, LONG(whole.width), LONG(whole.height)};
  const RECT r = pSrcRect ? *pSrcRect : all;
  if (!InsideSurface(r, whole.width, whole.height)) return D3DERR_INVALIDCALL;
  ImageSet images;
  images.surfaces.push_back(CropSurface(whole, r));
  const Surface &s = images.surfaces[0];
  // Taken from the cropped surface, whose size and sometimes format differ from those of the whole
  // one.
  images.info = {s.width, s.height, 1, 1, s.format, D3DRTYPE_TEXTURE, DestFormat};
  // A given palette must hold 256 entries, as that many are read.
  if (pSrcPalette) images.palette.assign(pSrcPalette, pSrcPalette + 256);
  std::vector<BYTE> file;
  // Encoding finishes in memory before the file is opened, so an encoding failure leaves an
  // existing file untouched.
  if (FAILED(hr = EncodeImage(DestFormat, images, &file))) return hr;
  return WriteWholeFile(pDestFile, file);
}
