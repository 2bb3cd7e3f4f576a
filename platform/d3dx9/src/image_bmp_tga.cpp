// Windows bitmaps and Truevision TGA files, uncompressed and run-length encoded.
#include <algorithm>
#include <cstring>

#include "ImageData.h"

namespace fernmoor::d3dx {

namespace {

// Little-endian and read byte by byte, so p needs no alignment: the bytes 34 12 give 0x1234.
UINT Get16(const BYTE *p) { return p[0] | (p[1] << 8); }
// The top byte is widened to UINT before the shift, since as an int it could be shifted into the
// sign bit.
UINT Get32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (UINT(p[3]) << 24); }
void Put16(std::vector<BYTE> &v, UINT x) { v.push_back(BYTE(x)); v.push_back(BYTE(x >> 8)); }
void Put32(std::vector<BYTE> &v, UINT x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }

// Describes a single 2D image with one mip level. format is what the file holds and may differ
// from the stored surface: a 24-bit bitmap reports R8G8B8 but is stored with four bytes per pixel.
void FillInfo(ImageSet *out, UINT w, UINT h, D3DFORMAT format, D3DXIMAGE_FILEFORMAT file) {
  out->info.Width = w;
  out->info.Height = h;
  out->info.Depth = 1;
  out->info.MipLevels = 1;
  out->info.Format = format;
  out->info.ResourceType = D3DRTYPE_TEXTURE;
  out->info.ImageFileFormat = file;
  out->faces = 1;
}

// Gives 5 for 0x7E0. Testing mask first makes an empty mask return 0 instead of looping forever.
int LowestBit(UINT mask) {
  int s = 0;
  while (mask && !(mask & 1)) { mask >>= 1; ++s; }
  return s;
}

// Each step clears the lowest set bit, so the loop runs once per set bit: 6 times for 0x7E0.
int BitCount(UINT mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

// The channel under mask, scaled to 8 bits.
BYTE Channel(UINT v, UINT mask) {
  if (!mask) return 0;
  const UINT x = (v & mask) >> LowestBit(mask);
  const int bits = BitCount(mask);
  // Wide channels keep their top 8 bits: 1023 in a 10-bit channel becomes 255.
  if (bits >= 8) return BYTE(x >> (bits - 8));
  // Rounds to the nearest value so that full scale reaches 255. With five bits, 31 gives 255 and
  // 16 gives (4080 + 15) / 31 = 132.
  return BYTE((x * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// BMP

HRESULT DecodeBmp(const BYTE *data, size_t size, ImageSet *out, bool infoOnly) {
  // 26 bytes cover the 14-byte file header and the smallest info header of 12 bytes, so the size
  // fields read next are in range.
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return D3DXERR_INVALIDDATA;
  const UINT offBits = Get32(data + 10);
  const UINT dibSize = Get32(data + 14);
  if (dibSize != 12 && dibSize != 40 && dibSize != 52 && dibSize != 56 && dibSize != 108 && dibSize != 124)
    return D3DXERR_INVALIDDATA;
  if (size < 14 + size_t(dibSize)) return D3DXERR_INVALIDDATA;
  const BYTE *dib = data + 14;
  long width, height;
  UINT bpp, compression = 0, colours = 0;
  // The 12-byte header has 16-bit dimensions and no fields for compression or palette length, so
  // both stay 0.
  if (dibSize == 12) {
    width = long(Get16(dib + 4));
    height = long(Get16(dib + 6));
    bpp = Get16(dib + 10);
  } else {
    width = long(INT32(Get32(dib + 4)));
    height = long(INT32(Get32(dib + 8)));
    bpp = Get16(dib + 14);
    compression = Get32(dib + 16);
    colours = Get32(dib + 32);
  }
  // A negative height means that the rows are stored from the top down.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > long(kMaxImageSide) || height > long(kMaxImageSide))
    return D3DXERR_INVALIDDATA;
  constexpr UINT BI_RGB = 0, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
  UINT rMask = 0, gMask = 0, bMask = 0, aMask = 0;
  if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
    if (bpp != 16 && bpp != 32) return D3DXERR_INVALIDDATA;
    // Masks follow a 40-byte header, or sit inside the longer ones.
    const size_t at = 14 + 40;
    const size_t count = (dibSize > 40 || compression == BI_ALPHABITFIELDS) ? 4 : 3;
    if (size < at + 4 * count) return D3DXERR_INVALIDDATA;
    rMask = Get32(data + at);
    gMask = Get32(data + at + 4);
    bMask = Get32(data + at + 8);
    if (count == 4) aMask = Get32(data + at + 12);
  } else if (compression != BI_RGB) {
    return D3DXERR_INVALIDDATA;  // RLE bitmaps are not read
  } else if (bpp == 16) {
    // Five bits per channel is the layout when no masks are given. aMask stays 0, so the top bit
    // is not taken for alpha.
    rMask = 0x7C00; gMask = 0x3E0; bMask = 0x1F;
  } else if (bpp == 32 || bpp == 24) {
    rMask = 0xFF0000; gMask = 0xFF00; bMask = 0xFF;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return D3DXERR_INVALIDDATA;

  const UINT w = UINT(width), h = UINT(height);
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
  // 3 words, or 12 bytes.
  const size_t rowBytes = ((size_t(w) * bpp + 31) / 32) * 4;
  // offBits is tested first so that size - offBits cannot wrap around.
  if (offBits > size || rowBytes * h > size - offBits) return D3DXERR_INVALIDDATA;
  if (bpp == 32 && compression == BI_RGB) {
    // The fourth byte is unused by the format, but a bitmap that fills it holds real alpha.
    for (UINT y = 0; y < h && !aMask; ++y)
      for (UINT x = 0; x < w; ++x)
        if (data[offBits + rowBytes * y + 4 * x + 3] != 0) {
          // Setting aMask also ends the outer loop; the break leaves only the inner one.
          aMask = 0xFF000000;
          break;
        }
  }

  D3DFORMAT format;
  if (bpp <= 8) format = D3DFMT_P8;
  else if (bpp == 24) format = D3DFMT_R8G8B8;
  else if (bpp == 16) format = (gMask == 0x7E0) ? D3DFMT_R5G6B5 : aMask ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
  else format = aMask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;

  std::vector<PALETTEENTRY> palette;
  if (bpp <= 8) {
    // A count of 0 stands for the full table, and larger counts are cut to what the index can
    // reach, 16 entries for 4 bits.
    const UINT entries = colours ? std::min(colours, 1u << bpp) : (1u << bpp);
    const size_t entrySize = dibSize == 12 ? 3 : 4;
    const size_t at = 14 + size_t(dibSize) + (compression == BI_BITFIELDS ? 12 : 0);
    // The table has to end before the pixels begin. As offBits is known to lie within the data,
    // the entry reads below do too.
    if (at + entries * entrySize > offBits) return D3DXERR_INVALIDDATA;
    // All 256 entries are filled, so an index past the file's own table finds opaque black.
    palette.assign(256, PALETTEENTRY{0, 0, 0, 255});
    for (UINT i = 0; i < entries; ++i) {
      const BYTE *e = data + at + i * entrySize;
      // The file stores blue, green, red; a fourth byte, if there is one, is ignored and the entry
      // is opaque.
      palette[i] = PALETTEENTRY{e[2], e[1], e[0], 255};
    }
  }
  FillInfo(out, w, h, format, D3DXIFF_BMP);
  // By now the headers, the pixel range and the palette have been checked; the surfaces and
  // palette in out are left untouched.
  if (infoOnly) return D3D_OK;

  // Stored as 8-bit indices or 8-bit BGRA (the 16-bit forms keep their own layout).
  const D3DFORMAT stored = bpp <= 8 ? D3DFMT_P8 : bpp == 16 ? format : aMask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  Surface s = MakeSurface(stored, w, h);
  for (UINT y = 0; y < h; ++y) {
    // Surface rows run from the top, so a bottom-up file is read from its end: with h = 4, y = 0
    // takes stored row 3.
    const BYTE *row = data + offBits + rowBytes * (topDown ? y : h - 1 - y);
    BYTE *dst = s.bits.data() + size_t(y) * s.pitch;
    for (UINT x = 0; x < w; ++x) {
      if (bpp <= 8) {
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 gives bit 12: byte 1,
        // shifted by 8 - 4 - 4 = 0, the low half.
        const UINT bit = x * bpp;
        dst[x] = BYTE((row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1));
      } else if (bpp == 16) {
        UINT v = Get16(row + 2 * x);
        if (format == D3DFMT_R5G6B5 || gMask == 0x3E0) {
          dst[2 * x] = BYTE(v);
          dst[2 * x + 1] = BYTE(v >> 8);
        } else {  // other 16-bit masks: re-pack as X1R5G5B5
          v = (UINT(Channel(v, rMask)) >> 3 << 10) | (UINT(Channel(v, gMask)) >> 3 << 5) | (Channel(v, bMask) >> 3);
          dst[2 * x] = BYTE(v);
          dst[2 * x + 1] = BYTE(v >> 8);
        }
      } else {
        const UINT v = bpp == 24 ? (row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16)) : Get32(row + 4 * x);
        dst[4 * x] = Channel(v, bMask);
        dst[4 * x + 1] = Channel(v, gMask);
        dst[4 * x + 2] = Channel(v, rMask);
        dst[4 * x + 3] = aMask ? Channel(v, aMask) : 0xFF;
      }
    }
  }
  out->surfaces.clear();
  out->surfaces.push_back(std::move(s));
  out->palette = std::move(palette);
  return D3D_OK;
}

// Writes 24-bit pixels behind a 40-byte header, or 32-bit pixels with channel masks behind a
// 108-byte one, so the pixels start at byte 54 or 122.
HRESULT EncodeBmp(const FloatImage &image, bool alpha, std::vector<BYTE> *out) {
  const UINT w = image.width, h = image.height;
  const UINT bpp = alpha ? 32 : 24;
  const UINT dibSize = alpha ? 108 : 40;  // the longer header carries the alpha mask
  const size_t rowBytes = ((size_t(w) * bpp + 31) / 32) * 4;
  const UINT offBits = 14 + dibSize;
  std::vector<BYTE> v;
  v.reserve(offBits + rowBytes * h);
  v.push_back('B'); v.push_back('M');
  Put32(v, UINT(offBits + rowBytes * h));
  Put32(v, 0);
  Put32(v, offBits);
  Put32(v, dibSize);
  Put32(v, w);
  Put32(v, h);  // bottom-up
  Put16(v, 1);
  Put16(v, bpp);
  Put32(v, alpha ? 3u : 0u);  // BI_BITFIELDS : BI_RGB
  Put32(v, UINT(rowBytes * h));
  Put32(v, 2835); Put32(v, 2835);  // 72 dpi
  Put32(v, 0); Put32(v, 0);
  if (alpha) {
    Put32(v, 0xFF0000); Put32(v, 0xFF00); Put32(v, 0xFF); Put32(v, 0xFF000000);
    Put32(v, 0x73524742);  // 'sRGB'
    // 74 bytes are written so far; the zeros fill the header up to byte 122, where offBits places
    // the pixels.
    v.resize(14 + dibSize, 0);
  }
  // Counting down inside the test lets the unsigned y reach row 0 and still end the loop.
  for (UINT y = h; y-- > 0;) {
    const size_t start = v.size();
    for (UINT x = 0; x < w; ++x) {
      const Rgba8 p = ToRgba8(image.at(x, y));
      v.push_back(p.b); v.push_back(p.g); v.push_back(p.r);
      if (alpha) v.push_back(p.a);
    }
    // Pads the row with zeros to rowBytes, counted from start because v also holds the header and
    // earlier rows. Three 24-bit pixels push 9 bytes and get 3 more.
    v.resize(start + rowBytes, 0);
  }
  *out = std::move(v);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------------
// TGA

HRESULT DecodeTga(const BYTE *data, size_t size, ImageSet *out, bool infoOnly) {
  if (size < 18) return D3DXERR_INVALIDDATA;
  const UINT idLength = data[0], mapType = data[1], type = data[2];
  const UINT mapFirst = Get16(data + 3), mapLength = Get16(data + 5), mapBits = data[7];
  const UINT w = Get16(data + 12), h = Get16(data + 14), bpp = data[16], descriptor = data[17];
  const bool rle = type >= 9;
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3: colour-mapped, true colour and
  // grey. Any other type falls out at the next check, 12 for example as base 4.
  const UINT base = rle ? type - 8 : type;
  if (mapType > 1 || (base != 1 && base != 2 && base != 3) || w == 0 || h == 0) return D3DXERR_INVALIDDATA;
  if (w > kMaxImageSide || h > kMaxImageSide) return D3DXERR_INVALIDDATA;
  if ((base == 1) != (mapType == 1)) return D3DXERR_INVALIDDATA;

  D3DFORMAT format;
  D3DFORMAT stored;
  if (base == 1) {
    if (bpp != 8 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)) return D3DXERR_INVALIDDATA;
    format = stored = D3DFMT_P8;
  } else if (base == 3) {
    if (bpp != 8 && bpp != 16) return D3DXERR_INVALIDDATA;
    format = stored = bpp == 8 ? D3DFMT_L8 : D3DFMT_A8L8;
  } else if (bpp == 32) {
    format = stored = D3DFMT_A8R8G8B8;
  } else if (bpp == 24) {
    format = D3DFMT_R8G8B8;
    stored = D3DFMT_R8G8B8;
  } else if (bpp == 16 || bpp == 15) {
    // The low four descriptor bits give the number of alpha bits; with none, the top bit of a
    // 16-bit pixel carries no meaning.
    format = stored = (bpp == 16 && (descriptor & 15)) ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
  } else {
    return D3DXERR_INVALIDDATA;
  }

  size_t at = 18 + size_t(idLength);
  std::vector<PALETTEENTRY> palette;
  if (mapType == 1) {
    const size_t entryBytes = (mapBits + 7) / 8;
    if (at + mapLength * entryBytes > size) return D3DXERR_INVALIDDATA;
    if (base == 1) {
      palette.assign(256, PALETTEENTRY{0, 0, 0, 255});
      for (UINT i = 0; i < mapLength; ++i) {
        const BYTE *e = data + at + i * entryBytes;
        const UINT index = mapFirst + i;
        // The map may start above index 0; entries that land at 256 or higher cannot be reached by
        // an 8-bit pixel.
        if (index >= 256) break;
        if (entryBytes == 2) {
          const UINT v = Get16(e);
          // 15-bit entries also take two bytes but have no alpha, so a clear top bit means
          // transparent only when mapBits is 16.
          palette[index] = PALETTEENTRY{Channel(v, 0x7C00), Channel(v, 0x3E0), Channel(v, 0x1F),
                                        BYTE(mapBits == 16 && !(v & 0x8000) ? 0 : 255)};
        } else {
          palette[index] = PALETTEENTRY{e[2], e[1], e[0], BYTE(entryBytes == 4 ? e[3] : 255)};
        }
      }
    }
    at += mapLength * entryBytes;
  }
  // Catches an id field that runs past the data; the size - at differences below rely on at not
  // being larger than size.
  if (at > size) return D3DXERR_INVALIDDATA;

  const UINT pixelBytes = (bpp + 7) / 8;
  const size_t total = size_t(w) * h;
  if (!rle && total * pixelBytes > size - at) return D3DXERR_INVALIDDATA;
  // A run packet of 1 + pixelBytes bytes makes at most 128 pixels: refuse what the data cannot hold.
  if (rle && (total + 127) / 128 * (1 + pixelBytes) > size - at) return D3DXERR_INVALIDDATA;
  FillInfo(out, w, h, format, D3DXIFF_TGA);
  if (infoOnly) return D3D_OK;

  std::vector<BYTE> pixels(total * pixelBytes);
  if (!rle) {
    std::memcpy(pixels.data(), data + at, pixels.size());
  } else {
    size_t n = 0;
    while (n < total) {
      if (at >= size) return D3DXERR_INVALIDDATA;
      const UINT header = data[at++];
      // The low seven bits hold the length less one, so 0x83 is a run of 4 pixels. count is cut to
      // the pixels still missing, which keeps the last packet from writing past the image.
      const size_t count = std::min<size_t>((header & 0x7F) + 1, total - n);
      if (header & 0x80) {
        if (pixelBytes > size - at) return D3DXERR_INVALIDDATA;
        for (size_t i = 0; i < count; ++i) std::memcpy(&pixels[(n + i) * pixelBytes], data + at, pixelBytes);
        at += pixelBytes;
      } else {
        // A raw packet must be present in full, and is skipped in full, even when count was cut.
        if (((header & 0x7F) + 1) * size_t(pixelBytes) > size - at) return D3DXERR_INVALIDDATA;
        std::memcpy(&pixels[n * pixelBytes], data + at, count * pixelBytes);
        at += ((header & 0x7F) + 1) * size_t(pixelBytes);
      }
      n += count;
    }
  }

  // The origin is the lower left corner unless bit 5 says top; bit 4 mirrors the rows.
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  Surface s = MakeSurface(stored, w, h);
  for (UINT y = 0; y < h; ++y) {
    const BYTE *row = &pixels[size_t(topDown ? y : h - 1 - y) * w * pixelBytes];
    BYTE *dst = s.bits.data() + size_t(y) * s.pitch;
    for (UINT x = 0; x < w; ++x) {
      const BYTE *p = row + size_t(rightToLeft ? w - 1 - x : x) * pixelBytes;
      BYTE *d = dst + size_t(x) * pixelBytes;
      std::memcpy(d, p, pixelBytes);
      // Sets the undefined top bit, which lies in the second byte of the little-endian pixel.
      if (bpp == 16 && format == D3DFMT_X1R5G5B5) d[1] |= 0x80;
    }
  }
  out->surfaces.clear();
  out->surfaces.push_back(std::move(s));
  out->palette = std::move(palette);
  return D3D_OK;
}

HRESULT EncodeTga(const FloatImage &image, bool alpha, std::vector<BYTE> *out) {
  const UINT w = image.width, h = image.height;
  // The header has only 16 bits for each dimension.
  if (w > 0xFFFF || h > 0xFFFF) return D3DERR_INVALIDCALL;
  std::vector<BYTE> v(18, 0);
  v[2] = 2;  // uncompressed true colour
  v[12] = BYTE(w); v[13] = BYTE(w >> 8);
  v[14] = BYTE(h); v[15] = BYTE(h >> 8);
  v[16] = alpha ? 32 : 24;
  // The loop below writes rows from the top, which 0x20 declares. With alpha the byte becomes
  // 0x28, the 8 being the number of alpha bits.
  v[17] = BYTE(0x20 | (alpha ? 8 : 0));  // top-left origin, alpha bits
  v.reserve(18 + size_t(w) * h * (alpha ? 4 : 3));
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) {
      const Rgba8 p = ToRgba8(image.at(x, y));
      v.push_back(p.b); v.push_back(p.g); v.push_back(p.r);
      if (alpha) v.push_back(p.a);
    }
  *out = std::move(v);
  return D3D_OK;
}

}  // namespace fernmoor::d3dx
