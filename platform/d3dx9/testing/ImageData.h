// The image layer under the D3DX texture functions: pixel formats, conversion, scaling and the file codecs.
// None of it needs a device; the texture functions move its results into locked surfaces.
#pragma once

#include <cstddef>
#include <vector>

#include "d3dx9tex.h"

namespace fernmoor::d3dx {

// Images larger than this on a side are refused as damaged or hostile (Direct3D 9 devices stop at 8192 or 16384).
constexpr UINT kMaxImageSide = 16384;
// Decoders whose output can outgrow their input (RLE, deflate, JPEG) stop at this many bytes of pixels.
constexpr size_t kMaxDecodedBytes = size_t(256) << 20;

struct Color {
  float r, g, b, a;
};

struct Rgba8 {
  BYTE r, g, b, a;
};

// Pixels in memory in one Direct3D format; rows of blocks for the compressed formats.
struct Surface {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT pitch = 0;
  std::vector<BYTE> bits;
};

// Every image of a file, face-major: surfaces[face * info.MipLevels + level].
struct ImageSet {
  D3DXIMAGE_INFO info{};
  UINT faces = 1;
  std::vector<Surface> surfaces;
  std::vector<PALETTEENTRY> palette;  // for D3DFMT_P8 and D3DFMT_A8P8

  const Surface &At(UINT face, UINT level) const { return surfaces[face * info.MipLevels + level]; }
};

// Floating-point RGBA, row-major, the common ground of conversion and filtering.
struct FloatImage {
  UINT width = 0;
  UINT height = 0;
  std::vector<Color> px;

  FloatImage() = default;
  FloatImage(UINT w, UINT h) : width(w), height(h), px(size_t(w) * h, Color{0, 0, 0, 0}) {}
  Color &at(UINT x, UINT y) { return px[size_t(y) * width + x]; }
  const Color &at(UINT x, UINT y) const { return px[size_t(y) * width + x]; }
};

// ---------------------------------------------------------------------------------------------------------------------
// Pixel formats

bool IsBlockCompressed(D3DFORMAT format);
// Bytes of one pixel, or of one 4x4 block for the compressed formats; 0 for a format we cannot read.
UINT FormatUnitBytes(D3DFORMAT format);
bool IsConvertible(D3DFORMAT format);
bool HasAlpha(D3DFORMAT format);
// Bytes of one row of pixels (one row of blocks) and the number of such rows.
UINT RowPitch(D3DFORMAT format, UINT width);
UINT RowCount(D3DFORMAT format, UINT height);
size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height);
// A format the device is more likely to take for data of this format (R8G8B8 -> X8R8G8B8, P8 -> A8R8G8B8...).
D3DFORMAT TextureFormatFor(D3DFORMAT fileFormat);

Surface MakeSurface(D3DFORMAT format, UINT width, UINT height);

// Reads a rectangle of pixels (inside the image, block-aligned for the compressed formats except at the edges).
FloatImage ReadPixels(const BYTE *bits, UINT pitch, D3DFORMAT format, UINT width, UINT height, const RECT &rect,
                      const PALETTEENTRY *palette);
// Writes the image into a rectangle of pixels of the same size; compressed formats need a block-aligned rectangle.
void WritePixels(const FloatImage &image, BYTE *bits, UINT pitch, D3DFORMAT format, const RECT &rect);

FloatImage ToFloat(const Surface &surface, const PALETTEENTRY *palette = nullptr);
Surface FromFloat(const FloatImage &image, D3DFORMAT format);

// ---------------------------------------------------------------------------------------------------------------------
// Block compression (DXT1 to DXT5; DXT2 and DXT4 decode as DXT3 and DXT5)

void DecodeBlock(D3DFORMAT format, const BYTE *block, Rgba8 out[16]);
void EncodeBlock(D3DFORMAT format, const Rgba8 in[16], BYTE *block);

// ---------------------------------------------------------------------------------------------------------------------
// Filtering

// Scales to the given size with a D3DX_FILTER_* value (kind in the low byte, mirror and sRGB flags above it).
FloatImage Resample(const FloatImage &src, UINT width, UINT height, DWORD filter);
// Replaces every pixel equal to the colour key with transparent black. The image was read from
// `source`: the key is compared at that format's precision, its alpha only where the format has alpha.
void ApplyColorKey(FloatImage &image, D3DCOLOR key, D3DFORMAT source);
// Moves values read from `from` into the range of `to` where one is signed and the other is not.
void BiasForSignedness(FloatImage &image, D3DFORMAT from, D3DFORMAT to);
// The format with alpha that keyed texels need (X8R8G8B8 -> A8R8G8B8, L8 -> A8L8, ...); the format
// itself when it has alpha or no such twin.
D3DFORMAT AlphaFormatFor(D3DFORMAT format);
Rgba8 ToRgba8(const Color &c);

// ---------------------------------------------------------------------------------------------------------------------
// Files. Decoders return D3DXERR_INVALIDDATA for anything they cannot read and never read outside the data.

HRESULT DecodeImage(const BYTE *data, size_t size, ImageSet *out, bool infoOnly);
HRESULT DecodeDds(const BYTE *data, size_t size, ImageSet *out, bool infoOnly);
HRESULT DecodePng(const BYTE *data, size_t size, ImageSet *out, bool infoOnly);
HRESULT DecodeJpeg(const BYTE *data, size_t size, ImageSet *out, bool infoOnly);
HRESULT DecodeBmp(const BYTE *data, size_t size, ImageSet *out, bool infoOnly);
HRESULT DecodeTga(const BYTE *data, size_t size, ImageSet *out, bool infoOnly);

// DDS keeps every surface in its own format; the others write the first surface, converted.
HRESULT EncodeImage(D3DXIMAGE_FILEFORMAT format, const ImageSet &images, std::vector<BYTE> *out);
HRESULT EncodeDds(const ImageSet &images, std::vector<BYTE> *out);
HRESULT EncodePng(const FloatImage &image, bool alpha, std::vector<BYTE> *out);
HRESULT EncodeJpeg(const FloatImage &image, int quality, std::vector<BYTE> *out);
HRESULT EncodeBmp(const FloatImage &image, bool alpha, std::vector<BYTE> *out);
HRESULT EncodeTga(const FloatImage &image, bool alpha, std::vector<BYTE> *out);

}  // namespace fernmoor::d3dx
