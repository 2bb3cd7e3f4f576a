// Textures and cube textures: fitting the request to the device, creating them from image files, mip filtering
// and saving them.
#include <algorithm>
#include <cstring>
#include <functional>

#include "ImageData.h"
#include "ImageDevice.h"

namespace fernmoor::d3dx {

namespace {

// Rounds up to a power of two: 300 gives 512, 256 stays 256, and 0 gives 1. The loop bound at
// 0x80000000 stops the shift before it overflows to zero, which would otherwise loop forever for
// larger values.
UINT NextPow2(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Counts the levels down to 1x1. The longer side decides, because the shorter one is held at 1
// once it gets there: 256x64 gives 9 levels, the same as 256x256.
UINT FullChain(UINT w, UINT h) {
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++levels;
  }
  return levels;
}

bool IsDefaultFormat(D3DFORMAT f) { return f == D3DFMT_UNKNOWN || UINT(f) == D3DX_DEFAULT; }

// Formats to try, in order, when the device refuses the one asked for.
std::vector<D3DFORMAT> Fallbacks(D3DFORMAT f) {
  // The caller has already tried the requested format, so its appearing again in its own list
  // costs only a repeated query. Order is preference: the float groups try other float formats
  // first and end at eight bits per channel.
  switch (f) {
    case D3DFMT_A16B16G16R16F: case D3DFMT_A32B32G32R32F:
      return {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16, D3DFMT_A8R8G8B8};
    case D3DFMT_R16F: case D3DFMT_R32F: case D3DFMT_G16R16F: case D3DFMT_G32R32F:
      return {D3DFMT_R32F, D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_A8R8G8B8};
    case D3DFMT_L8: case D3DFMT_L16:
      return {D3DFMT_L8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8};
    case D3DFMT_A8L8: case D3DFMT_A4L4:
      return {D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    case D3DFMT_A8:
      return {D3DFMT_A8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    case D3DFMT_DXT1:
      return {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
    default:
      // Block-compressed formats other than DXT1 also land here, so they fall back to uncompressed
      // formats picked by whether they carry alpha.
      if (HasAlpha(f)) return {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8B8G8R8};
      return {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8};
  }
}

// Turns a request into sizes, level count and format that suit the device. Each pointer is both
// input and output and may be null, in which case that value counts as a default and isn't
// reported. Results are stored only at the end, so a failing call leaves the caller's values as
// they were.
HRESULT CheckRequirements(IDirect3DDevice9 *device, UINT *pW, UINT *pH, UINT *pLevels, DWORD usage,
                          D3DFORMAT *pFormat, D3DRESOURCETYPE type) {
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS9 caps{};
  if (FAILED(device->GetDeviceCaps(&caps))) return D3DERR_INVALIDCALL;
  UINT w = pW ? *pW : D3DX_DEFAULT, h = pH ? *pH : D3DX_DEFAULT;
  // Zero and the two top sentinel values all mean that no size was given. A side without a size
  // copies the other one, so 0x128 becomes 128x128, and with neither given the texture is 256x256.
  const bool wDefault = w == 0 || w >= D3DX_DEFAULT_NONPOW2, hDefault = h == 0 || h >= D3DX_DEFAULT_NONPOW2;
  if (wDefault && hDefault) w = h = 256;
  else if (wDefault) w = h;
  else if (hDefault) h = w;
  UINT levels = pLevels ? *pLevels : 0;

  const bool cube = type == D3DRTYPE_CUBETEXTURE;
  const DWORD pow2Cap = cube ? D3DPTEXTURECAPS_CUBEMAP_POW2 : D3DPTEXTURECAPS_POW2;
  // Devices with conditional support take sizes that aren't powers of two only for textures with a
  // single level. The test needs an explicit 1: a request for 0 levels means a full chain and so
  // gets rounded sizes.
  const bool conditional = !cube && (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && levels == 1;
  if ((caps.TextureCaps & pow2Cap) && !conditional) {
    w = NextPow2(w);
    h = NextPow2(h);
  }
  // Squaring comes after the rounding and takes the larger side, so the result is still a power of
  // two where one is needed: 512x256 becomes 512x512.
  if (cube || (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)) w = h = std::max(w, h);
  // A limit of zero in the caps is taken as no limit given; clamping to it would yield an empty
  // texture.
  if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
  if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
  // The two limits may differ, so clamping can pull the sides of a cube apart; the smaller one
  // satisfies both.
  if (cube) w = h = std::min(w, h);

  D3DFORMAT format = pFormat ? *pFormat : D3DFMT_UNKNOWN;
  if (IsDefaultFormat(format)) format = D3DFMT_A8R8G8B8;
  IDirect3D9 *d3d = nullptr;
  D3DDEVICE_CREATION_PARAMETERS created{};
  D3DDISPLAYMODE mode{};
  // If the Direct3D object, the creation parameters or the display mode can't be had, the format
  // goes through unchecked and the later create call decides.
  if (SUCCEEDED(device->GetDirect3D(&d3d)) && d3d) {
    if (SUCCEEDED(device->GetCreationParameters(&created)) && SUCCEEDED(device->GetDisplayMode(0, &mode))) {
      // Support depends on usage and resource type as well as format, so a format accepted for a
      // plain texture may be refused for a cube or a render target.
      auto supported = [&](D3DFORMAT f) {
        return SUCCEEDED(d3d->CheckDeviceFormat(created.AdapterOrdinal, created.DeviceType, mode.Format, usage, type, f));
      };
      // When no fallback is supported either, the requested format is kept and no error is
      // returned here.
      if (!supported(format))
        for (D3DFORMAT f : Fallbacks(format))
          if (supported(f)) {
            format = f;
            break;
          }
    }
    // GetDirect3D added a reference, which has to be given back whether or not the queries worked.
    d3d->Release();
  }
  // Compressed top levels are whole blocks.
  if (IsBlockCompressed(format)) {
    // Rounds up to a multiple of four: 30 becomes 32, and 32 stays 32. This has to wait until the
    // format is settled, since a compressed request may have fallen back to an uncompressed format
    // that needs no rounding.
    w = (w + 3) & ~3u;
    h = (h + 3) & ~3u;
  }
  // The chain is measured on the final size; measured earlier, it could allow a level count that
  // no longer fits after clamping or rounding.
  const UINT chain = FullChain(w, h);
  if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) && !(cube && (caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP)))
    levels = 1;
  else if (levels == 0 || levels == D3DX_DEFAULT || levels > chain)
    levels = chain;
  // When the device can generate mipmaps itself, the count worked out above is replaced by 0,
  // which leaves the sublevels to the runtime. Without that capability the computed count stands.
  if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = (caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) ? 0 : levels;

  if (pW) *pW = w;
  if (pH) *pH = h;
  if (pLevels) *pLevels = levels;
  if (pFormat) *pFormat = format;
  return D3D_OK;
}

// One texture or cube texture, seen level by level.
struct Levels {
  // The callbacks let the filling and filtering code treat both texture kinds alike. A plain
  // texture is simply one with a single face.
  UINT faces = 1;
  UINT count = 0;
  std::function<HRESULT(UINT level, D3DSURFACE_DESC *)> desc;
  std::function<HRESULT(UINT face, UINT level, D3DLOCKED_RECT *, DWORD flags)> lock;
  std::function<void(UINT face, UINT level)> unlock;
};

// The callbacks capture the bare pointer without adding a reference, so the texture must outlive
// the returned object. The face argument is ignored here.
Levels Of(IDirect3DTexture9 *t) {
  Levels l;
  l.count = t->GetLevelCount();
  l.desc = [t](UINT level, D3DSURFACE_DESC *d) { return t->GetLevelDesc(level, d); };
  l.lock = [t](UINT, UINT level, D3DLOCKED_RECT *r, DWORD flags) { return t->LockRect(level, r, nullptr, flags); };
  l.unlock = [t](UINT, UINT level) { t->UnlockRect(level); };
  return l;
}

Levels Of(IDirect3DCubeTexture9 *t) {
  Levels l;
  l.faces = 6;
  l.count = t->GetLevelCount();
  // All six faces share size and format at a given level, which is why the description needs no
  // face.
  l.desc = [t](UINT level, D3DSURFACE_DESC *d) { return t->GetLevelDesc(level, d); };
  l.lock = [t](UINT face, UINT level, D3DLOCKED_RECT *r, DWORD flags) {
    return t->LockRect(D3DCUBEMAP_FACES(face), level, r, nullptr, flags);
  };
  l.unlock = [t](UINT face, UINT level) { t->UnlockRect(D3DCUBEMAP_FACES(face), level); };
  return l;
}

// Writes one whole level from either source. A non-null raw wins and must already have the size
// and format in d, because its bytes are copied without conversion; otherwise img must be set and
// is converted to d.Format.
HRESULT WriteLevel(const Levels &t, UINT face, UINT level, const D3DSURFACE_DESC &d, const FloatImage *img,
                   const Surface *raw) {
  D3DLOCKED_RECT lr;
  HRESULT hr = t.lock(face, level, &lr, 0);
  // A failed lock leaves nothing to unlock, so returning at once is right; past this point every
  // path reaches the unlock.
  if (FAILED(hr)) return hr;
  BYTE *bits = static_cast<BYTE *>(lr.pBits);
  if (raw) {
    // Rows are copied one at a time because the locked pitch and the pitch of the source may
    // differ. Row length and row count come from the format, since a compressed format stores rows
    // of blocks rather than of pixels.
    const UINT row = RowPitch(d.Format, d.Width);
    for (UINT y = 0; y < RowCount(d.Format, d.Height); ++y)
      std::memcpy(bits + size_t(y) * lr.Pitch, raw->bits.data() + size_t(y) * raw->pitch, row);
  } else {
    const RECT all = {0, 0, LONG(d.Width), LONG(d.Height)};
    WritePixels(*img, bits, UINT(lr.Pitch), d.Format, all);
  }
  t.unlock(face, level);
  return D3D_OK;
}

// Only the low byte names the kind of filter, so flag bits above it pass through unexamined. Zero
// is refused because D3DX_FILTER_NONE is 1.
bool ValidFilter(DWORD filter) {
  // This must come first: the low byte of D3DX_DEFAULT is 0xFF, which the range test below would
  // refuse.
  if (filter == D3DX_DEFAULT) return true;
  const DWORD kind = filter & 0xFF;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX;
}

// Fills every level of every face from the file: levels the file has at the right size are taken as they are
// (in the same format, byte for byte), the rest are scaled from the file's top level or filtered down from the
// level above.
HRESULT FillFromFile(const Levels &t, const ImageSet &file, DWORD filter, DWORD mipFilter, D3DCOLOR key) {
  const PALETTEENTRY *palette = file.palette.empty() ? nullptr : file.palette.data();
  // D3DX never fails on the mip filter: what names no filter (0, D3DX_DEFAULT and its kin, kinds past
  // the box filter) filters with the box.
  const DWORD downFilter = mipFilter != D3DX_DEFAULT && ValidFilter(mipFilter) ? mipFilter : DWORD{D3DX_FILTER_BOX};
  for (UINT face = 0; face < t.faces; ++face) {
    // If the face counts differ, the file's first face is used throughout, so a plain image is
    // repeated on all six sides of a cube and a cube file gives a plain texture its first face.
    const UINT fileFace = file.faces == t.faces ? face : 0;
    // These three carry the level just written to the next one down. After a converted level prev
    // holds its pixels; after a byte copy prevRaw points into the file's surface and conversion is
    // put off until a smaller level needs it.
    FloatImage prev;
    bool prevValid = false;
    const Surface *prevRaw = nullptr;
    for (UINT level = 0; level < t.count; ++level) {
      D3DSURFACE_DESC d;
      HRESULT hr = t.desc(level, &d);
      if (FAILED(hr)) return hr;
      // Tested before the byte copy as well, so a format that can't be converted is refused even
      // when the file has the same one.
      if (!IsConvertible(d.Format)) return E_NOTIMPL;
      const Surface *src = nullptr;
      // Levels are matched by index and exact size. With a 256x256 file and a 128x128 texture,
      // level 1 of the file is 128x128 but level 1 of the texture is 64x64, so the file's smaller
      // levels go unused and the rest of the chain is filtered down from the scaled top.
      if (level < file.info.MipLevels) {
        const Surface &s = file.At(fileFace, level);
        if (s.width == d.Width && s.height == d.Height) src = &s;
      }
      // Level 0 gets a source whatever its size, so the filtering branch below runs only when a
      // level above has already been written.
      if (!src && level == 0) src = &file.At(fileFace, 0);
      // A byte copy avoids the loss of decoding and encoding again, which matters most for
      // compressed data. A colour key rules it out, because keyed texels have to be changed.
      if (src && src->format == d.Format && src->width == d.Width && src->height == d.Height && key == 0) {
        if (FAILED(hr = WriteLevel(t, face, level, d, nullptr, src))) return hr;
        prevRaw = src;
        prevValid = false;
        continue;
      }
      FloatImage img;
      if (src) {
        img = ToFloat(*src, palette);
        // Keying comes before any scaling. Afterwards, keyed texels would be blended with their
        // neighbours and would no longer match the key.
        ApplyColorKey(img, key, src->format);
        BiasForSignedness(img, src->format, d.Format);
        if (img.width != d.Width || img.height != d.Height) img = Resample(img, d.Width, d.Height, filter);
      } else {
        // The level above was copied as bytes, so its pixels are decoded now, for the first level
        // that has to be derived from it.
        if (!prevValid && prevRaw) prev = ToFloat(*prevRaw, palette);
        img = Resample(prev, d.Width, d.Height, downFilter);
      }
      if (FAILED(hr = WriteLevel(t, face, level, d, &img, nullptr))) return hr;
      // The next level is filtered from these float pixels rather than from what was stored, so
      // rounding to the texture's format doesn't build up down the chain.
      prev = std::move(img);
      prevValid = true;
      prevRaw = nullptr;
    }
  }
  return D3D_OK;
}

// What the caller asked for, sentinels included, until Resolve overwrites it with real values. The
// entry points fill it by position, so the order of the fields must match their brace lists.
struct Request {
  UINT width, height, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  // filter scales file pixels to a level's size; mipFilter makes the levels that the file doesn't
  // supply.
  DWORD filter, mipFilter;
  // Zero means no keying.
  D3DCOLOR key;
};

// Sizes, levels and format of a texture made from this file.
HRESULT Resolve(IDirect3DDevice9 *device, const ImageSet &file, Request *r, D3DRESOURCETYPE type) {
  // Both this flag and sizeFromFile record sentinels that the lines below overwrite, so they have
  // to be read first.
  const bool exact = r->format == D3DFMT_FROM_FILE;
  // Picks one side: a default rounds the file's size up to a power of two, while the other two
  // sentinels take it unchanged. For a 300x200 file, defaults give 512x256 and
  // D3DX_DEFAULT_NONPOW2 gives 300x200.
  auto side = [](UINT asked, UINT fromFile) {
    if (asked == 0 || asked == D3DX_DEFAULT) return NextPow2(fromFile);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return fromFile;
    return asked;
  };
  const bool sizeFromFile = r->width == D3DX_FROM_FILE && r->height == D3DX_FROM_FILE;
  r->width = side(r->width, file.info.Width);
  r->height = side(r->height, file.info.Height);
  if (r->levels == D3DX_FROM_FILE) r->levels = file.info.MipLevels;
  if (exact) r->format = file.info.Format;
  else if (IsDefaultFormat(r->format)) {
    r->format = TextureFormatFor(file.info.Format);
    // Keyed texels become transparent: they need a format with alpha.
    if (r->key != 0) r->format = AlphaFormatFor(r->format);
  }
  // With format and both sides taken from the file, the device fitting is skipped, so the create
  // call gets the file's own values and fails if the device can't take them.
  if (exact && sizeFromFile) return D3D_OK;
  D3DFORMAT f = r->format;
  UINT w = r->width, h = r->height, levels = r->levels;
  const HRESULT hr = CheckRequirements(device, &w, &h, &levels, r->usage, &f, type);
  if (FAILED(hr)) return hr;
  r->width = w;
  r->height = h;
  r->levels = levels;
  // A format demanded from the file is kept even if the check preferred another one; only sizes
  // and levels are adjusted then.
  if (!exact) r->format = f;
  return D3D_OK;
}

// Creates the texture with make(levels, usage, pool, out) and fills it from the file; default-pool textures are
// filled through a system-memory twin.
template <typename Texture, typename Make>
HRESULT CreateFilled(IDirect3DDevice9 *device, const ImageSet &file, const Request &r, Make make,
                     D3DXIMAGE_INFO *pInfo, PALETTEENTRY *pPalette, Texture **ppTexture) {
  // Owns the new texture until the end: each failure releases it, and the caller's pointer, info
  // and palette are written only on success.
  Texture *texture = nullptr;
  HRESULT hr = make(r.levels, r.usage, r.pool, &texture);
  if (FAILED(hr)) return hr;
  Texture *target = texture;
  // Textures in the default pool can't be locked unless they are dynamic, so their pixels have to
  // arrive through UpdateTexture.
  const bool staged = r.pool == D3DPOOL_DEFAULT && !(r.usage & D3DUSAGE_DYNAMIC);
  // The twin takes its level count from the texture that was really made, since r.levels may be 0,
  // and it drops the usage flags, which don't belong in system memory.
  if (staged && FAILED(hr = make(texture->GetLevelCount(), 0, D3DPOOL_SYSTEMMEM, &target))) {
    texture->Release();
    return hr;
  }
  // Without staging, target is the texture itself and is filled in place.
  hr = FillFromFile(Of(target), file, r.filter, r.mipFilter, r.key);
  if (staged) {
    if (SUCCEEDED(hr)) hr = device->UpdateTexture(target, texture);
    // The twin is released whether or not filling and uploading worked; its contents have been
    // handed over by then.
    target->Release();
  }
  if (FAILED(hr)) {
    texture->Release();
    return hr;
  }
  if (pInfo) *pInfo = file.info;
  // The caller's array must have room for the whole palette of the file. Files without a palette
  // leave it untouched.
  if (pPalette && !file.palette.empty()) std::copy(file.palette.begin(), file.palette.end(), pPalette);
  *ppTexture = texture;
  return D3D_OK;
}

// The request comes in by value, so Resolve can rewrite it without touching the caller's copy.
// Only the main filter is checked here, since an invalid mip filter is replaced by the box filter
// later.
HRESULT CreateFromImages(IDirect3DDevice9 *device, const ImageSet &file, Request r, D3DXIMAGE_INFO *pInfo,
                         PALETTEENTRY *pPalette, IDirect3DTexture9 **ppTexture) {
  if (!ValidFilter(r.filter)) return D3DERR_INVALIDCALL;
  const HRESULT hr = Resolve(device, file, &r, D3DRTYPE_TEXTURE);
  if (FAILED(hr)) return hr;
  // Size and format are captured after resolving and stay fixed, so the texture and its twin
  // differ only in levels, usage and pool, as UpdateTexture needs.
  auto make = [&](UINT levels, DWORD usage, D3DPOOL pool, IDirect3DTexture9 **out) {
    return device->CreateTexture(r.width, r.height, levels, usage, r.format, pool, out, nullptr);
  };
  return CreateFilled(device, file, r, make, pInfo, pPalette, ppTexture);
}

HRESULT CreateCubeFromImages(IDirect3DDevice9 *device, const ImageSet &file, Request r, D3DXIMAGE_INFO *pInfo,
                             PALETTEENTRY *pPalette, IDirect3DCubeTexture9 **ppCube) {
  if (!ValidFilter(r.filter)) return D3DERR_INVALIDCALL;
  const HRESULT hr = Resolve(device, file, &r, D3DRTYPE_CUBETEXTURE);
  if (FAILED(hr)) return hr;
  // The sides are equal after device fitting, but when everything comes from the file that step is
  // skipped and they may differ; the larger one then sets the edge.
  const UINT size = std::max(r.width, r.height);
  auto make = [&](UINT levels, DWORD usage, D3DPOOL pool, IDirect3DCubeTexture9 **out) {
    return device->CreateCubeTexture(size, levels, usage, r.format, pool, out, nullptr);
  };
  return CreateFilled(device, file, r, make, pInfo, pPalette, ppCube);
}

HRESULT DecodeFile(LPCVOID data, UINT size, ImageSet *images) {
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  return DecodeImage(static_cast<const BYTE *>(data), size, images, false);
}

// A bitmap resource is a DIB without its file header; the file header is put back in front.
std::vector<BYTE> BitmapFileFromDib(const BYTE *dib, DWORD size) {
  // An empty result means the header wasn't usable; ReadResource turns that into an error.
  std::vector<BYTE> file;
  if (size < 16) return file;
  const UINT headerSize = dib[0] | (dib[1] << 8) | (dib[2] << 16) | (UINT(dib[3]) << 24);
  if (headerSize < 12 || headerSize > size) return file;
  UINT bpp = 0, compression = 0, colours = 0;
  // The 12-byte core header has 16-bit sizes, so its bit depth sits at offset 10 instead of 14,
  // and it has no compression or colour count fields.
  if (headerSize == 12) {
    bpp = dib[10] | (dib[11] << 8);
  } else if (size >= 36) {
    bpp = dib[14] | (dib[15] << 8);
    compression = dib[16] | (dib[17] << 8) | (dib[18] << 16) | (UINT(dib[19]) << 24);
    colours = dib[32] | (dib[33] << 8) | (dib[34] << 16) | (UINT(dib[35]) << 24);
  }
  // A 40-byte header with compression 3 (bit fields) is followed by three 4-byte colour masks that
  // its own size doesn't include.
  UINT extra = (headerSize == 40 && compression == 3) ? 12 : 0;
  // A colour count of zero means a full palette for the bit depth. Entries take 3 bytes after a
  // core header and 4 after the others.
  if (bpp <= 8) extra += (colours ? std::min(colours, 256u) : (1u << bpp)) * (headerSize == 12 ? 3 : 4);
  // The file header must say where the pixels start. For an 8-bit image with a 40-byte header and
  // a full palette that is 14 + 40 + 256 * 4 = 1078.
  const UINT total = 14 + size, offBits = 14 + headerSize + extra;
  // Both numbers are stored with the low byte first; the four zero bytes between them are the
  // reserved fields.
  const BYTE h[14] = {'B', 'M', BYTE(total), BYTE(total >> 8), BYTE(total >> 16), BYTE(total >> 24), 0, 0, 0, 0,
                      BYTE(offBits), BYTE(offBits >> 8), BYTE(offBits >> 16), BYTE(offBits >> 24)};
  file.assign(h, h + 14);
  file.insert(file.end(), dib, dib + size);
  return file;
}

// Looks for raw data first and for a bitmap second. Raw data that is found but empty is an error
// and doesn't lead on to the bitmap lookup.
HRESULT ReadResource(HMODULE module, LPCSTR name, std::vector<BYTE> *out) {
  if (!name) return D3DERR_INVALIDCALL;
  if (HRSRC res = FindResourceA(module, name, RT_RCDATA)) {
    const BYTE *p = static_cast<const BYTE *>(LockResource(LoadResource(module, res)));
    const DWORD size = SizeofResource(module, res);
    if (!p || size == 0) return D3DXERR_INVALIDDATA;
    // The bytes are copied because the resource memory belongs to the module, which also means
    // that nothing has to be freed here.
    out->assign(p, p + size);
    return D3D_OK;
  }
  if (HRSRC res = FindResourceA(module, name, RT_BITMAP)) {
    const BYTE *p = static_cast<const BYTE *>(LockResource(LoadResource(module, res)));
    const DWORD size = SizeofResource(module, res);
    if (!p || size == 0) return D3DXERR_INVALIDDATA;
    *out = BitmapFileFromDib(p, size);
    return out->empty() ? D3DXERR_INVALIDDATA : D3D_OK;
  }
  return D3DXERR_INVALIDDATA;
}

// Handles only plain and cube textures: whatever isn't a cube is cast to a plain texture, so
// callers must check the type first. The face is ignored for plain textures.
HRESULT ReadLevel(IDirect3DBaseTexture9 *base, UINT face, UINT level, Surface *out) {
  IDirect3DSurface9 *s = nullptr;
  HRESULT hr;
  if (base->GetType() == D3DRTYPE_CUBETEXTURE)
    hr = static_cast<IDirect3DCubeTexture9 *>(base)->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &s);
  else
    hr = static_cast<IDirect3DTexture9 *>(base)->GetSurfaceLevel(level, &s);
  if (FAILED(hr)) return hr;
  hr = ReadSurface(s, out);
  // Fetching the surface added a reference, so it is released even when reading failed.
  s->Release();
  return hr;
}

}  // namespace

}  // namespace fernmoor::d3dx

using namespace fernmoor::d3dx;

// The pool has no influence on the result, so its parameter stays unnamed.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 pDevice, UINT *pWidth, UINT *pHeight,
                                            UINT *pNumMipLevels, DWORD Usage, D3DFORMAT *pFormat, D3DPOOL) {
  return CheckRequirements(pDevice, pWidth, pHeight, pNumMipLevels, Usage, pFormat, D3DRTYPE_TEXTURE);
}

// The texture may differ from the request, and the caller isn't told. On a device that needs
// powers of two, 300x200 with default levels becomes 512x256 with 10 levels.
HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE9 *ppTexture) {
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, D3DRTYPE_TEXTURE);
  if (FAILED(hr)) return hr;
  return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture, nullptr);
}

HRESULT WINAPI D3DXCreateCubeTexture(LPDIRECT3DDEVICE9 pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                                     D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DCUBETEXTURE9 *ppCubeTexture) {
  if (!pDevice || !ppCubeTexture) return D3DERR_INVALIDCALL;
  UINT w = Size, h = Size;
  HRESULT hr = CheckRequirements(pDevice, &w, &h, &MipLevels, Usage, &Format, D3DRTYPE_CUBETEXTURE);
  if (FAILED(hr)) return hr;
  // Fitting a cube leaves both sides equal, so either one serves as the edge.
  return pDevice->CreateCubeTexture(w, MipLevels, Usage, Format, Pool, ppCubeTexture, nullptr);
}

// The file and resource loaders for plain textures end up here. pSrcInfo receives the description
// of the source image, not of the texture, which may have another size or format.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO *pSrcInfo,
                                                   PALETTEENTRY *pPalette, LPDIRECT3DTEXTURE9 *ppTexture) {
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  ImageSet images;
  HRESULT hr = DecodeFile(pSrcData, SrcDataSize, &images);
  if (FAILED(hr)) return hr;
  return CreateFromImages(pDevice, images,
                          {Width, Height, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey}, pSrcInfo,
                          pPalette, ppTexture);
}

// The defaults round each side up to a power of two and ask for a full mip chain. The managed pool
// can be locked, so no system-memory twin is involved.
HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE9 *ppTexture) {
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO *pSrcInfo, PALETTEENTRY *pPalette,
                                            LPDIRECT3DTEXTURE9 *ppTexture) {
  if (!pDevice || !pSrcFile || !ppTexture) return D3DERR_INVALIDCALL;
  std::vector<BYTE> data;
  HRESULT hr = ReadWholeFile(pSrcFile, &data);
  if (FAILED(hr)) return hr;
  // Caught here so that an empty file counts as bad data; further on, a size of zero would be
  // reported as an invalid call.
  if (data.empty()) return D3DXERR_INVALIDDATA;
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, data.data(), UINT(data.size()), Width, Height, MipLevels,
                                             Usage, Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette,
                                             ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9 *ppTexture) {
  return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                      nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE9 pDevice, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                D3DCOLOR ColorKey, D3DXIMAGE_INFO *pSrcInfo, PALETTEENTRY *pPalette,
                                                LPDIRECT3DTEXTURE9 *ppTexture) {
  if (!pDevice || !pSrcResource || !ppTexture) return D3DERR_INVALIDCALL;
  std::vector<BYTE> data;
  // Bitmap resources come back with a file header in front, so the same decoder can read both
  // kinds of resource.
  HRESULT hr = ReadResource(hSrcModule, pSrcResource, &data);
  if (FAILED(hr)) return hr;
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, data.data(), UINT(data.size()), Width, Height, MipLevels,
                                             Usage, Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette,
                                             ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromResourceA(LPDIRECT3DDEVICE9 pDevice, HMODULE hSrcModule, LPCSTR pSrcResource,
                                              LPDIRECT3DTEXTURE9 *ppTexture) {
  return D3DXCreateTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, D3DX_DEFAULT, D3DX_DEFAULT,
                                          D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                          D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// The single size stands for both sides. With a default size each side is taken from the file
// separately, and fitting to the device then makes them equal.
HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData,
                                                       UINT SrcDataSize, UINT Size, UINT MipLevels, DWORD Usage,
                                                       D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                       DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO *pSrcInfo,
                                                       PALETTEENTRY *pPalette,
                                                       LPDIRECT3DCUBETEXTURE9 *ppCubeTexture) {
  if (!pDevice || !ppCubeTexture) return D3DERR_INVALIDCALL;
  ImageSet images;
  HRESULT hr = DecodeFile(pSrcData, SrcDataSize, &images);
  if (FAILED(hr)) return hr;
  return CreateCubeFromImages(pDevice, images,
                              {Size, Size, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey}, pSrcInfo,
                              pPalette, ppCubeTexture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                     LPDIRECT3DCUBETEXTURE9 *ppCubeTexture) {
  return D3DXCreateCubeTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 nullptr, nullptr, ppCubeTexture);
}

// Rebuilds the levels below SrcLevel from that level, face by face. A failure part way leaves the
// levels already written changed.
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 pBaseTexture, const PALETTEENTRY *pPalette, UINT SrcLevel,
                                 DWORD Filter) {
  // Unlike the mip filter given when loading, a filter of 0 is refused here instead of being
  // replaced.
  if (!pBaseTexture || !ValidFilter(Filter)) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = pBaseTexture->GetType();
  Levels t;
  if (type == D3DRTYPE_TEXTURE) t = Of(static_cast<IDirect3DTexture9 *>(pBaseTexture));
  else if (type == D3DRTYPE_CUBETEXTURE) t = Of(static_cast<IDirect3DCubeTexture9 *>(pBaseTexture));
  else return D3DERR_INVALIDCALL;
  if (SrcLevel == D3DX_DEFAULT) SrcLevel = 0;
  // Naming the last level is allowed: it is read, but there is nothing below it to write.
  if (SrcLevel >= t.count) return D3DERR_INVALIDCALL;
  const DWORD filter = Filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : Filter;
  for (UINT face = 0; face < t.faces; ++face) {
    D3DSURFACE_DESC d;
    HRESULT hr = t.desc(SrcLevel, &d);
    if (FAILED(hr)) return hr;
    if (!IsConvertible(d.Format)) return E_NOTIMPL;
    D3DLOCKED_RECT lr;
    // The source level is only read, and it is unlocked again before the smaller levels are locked
    // for writing.
    if (FAILED(hr = t.lock(face, SrcLevel, &lr, D3DLOCK_READONLY))) return hr;
    const RECT all = {0, 0, LONG(d.Width), LONG(d.Height)};
    FloatImage prev = ReadPixels(static_cast<const BYTE *>(lr.pBits), UINT(lr.Pitch), d.Format, d.Width, d.Height,
                                 all, pPalette);
    t.unlock(face, SrcLevel);
    for (UINT level = SrcLevel + 1; level < t.count; ++level) {
      if (FAILED(hr = t.desc(level, &d))) return hr;
      FloatImage img = Resample(prev, d.Width, d.Height, filter);
      if (FAILED(hr = WriteLevel(t, face, level, d, &img, nullptr))) return hr;
      // Each level is made from the one above it, kept as floats so that the rounding of stored
      // pixels isn't passed on.
      prev = std::move(img);
    }
  }
  return D3D_OK;
}

HRESULT WINAPI D3DXSaveTextureToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY *pSrcPalette) {
  if (!pDestFile || !pSrcTexture) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = pSrcTexture->GetType();
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) return D3DERR_INVALIDCALL;
  // Only DDS gets the whole texture. For the other formats just the top level is written, and for
  // a cube just its first face.
  const bool all = DestFormat == D3DXIFF_DDS;
  ImageSet images;
  images.faces = all && type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  const UINT levels = all ? pSrcTexture->GetLevelCount() : 1;
  // Surfaces are added face by face, each with its levels from largest to smallest, so the first
  // one is the top level that describes the image below.
  for (UINT face = 0; face < images.faces; ++face)
    for (UINT level = 0; level < levels; ++level) {
      Surface s;
      const HRESULT hr = ReadLevel(pSrcTexture, face, level, &s);
      if (FAILED(hr)) return hr;
      images.surfaces.push_back(std::move(s));
    }
  const Surface &top = images.surfaces[0];
  images.info = {top.width, top.height, 1, levels, top.format,
                 images.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, DestFormat};
  // The caller's palette is read as exactly 256 entries, whatever the texture's format.
  if (pSrcPalette) images.palette.assign(pSrcPalette, pSrcPalette + 256);
  std::vector<BYTE> file;
  const HRESULT hr = EncodeImage(DestFormat, images, &file);
  if (FAILED(hr)) return hr;
  return WriteWholeFile(pDestFile, file);
}
