// Picks the codec by the file's own signature; TGA, which has none, comes last.
#include <cstring>

#include "ImageData.h"

namespace fernmoor::d3dx {

// Moves images between raw file bytes and the shared ImageSet. Decoding compares the leading
// bytes, hands the buffer to one codec and moves a local result into the caller's set only on
// success, so a failed load leaves that set as it was. Encoding gives the DDS writer the whole
// set, while the other writers get surface 0 alone, as floating-point RGBA.
HRESULT DecodeImage(const BYTE *data, size_t size, ImageSet *out, bool infoOnly) {
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  ImageSet result;
  HRESULT hr;
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) hr = DecodeDds(data, size, &result, infoOnly);
  else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) hr = DecodePng(data, size, &result, infoOnly);
  else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) hr = DecodeJpeg(data, size, &result, infoOnly);
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M') hr = DecodeBmp(data, size, &result, infoOnly);
  else hr = DecodeTga(data, size, &result, infoOnly);
  if (FAILED(hr)) return hr;
  *out = std::move(result);
  return D3D_OK;
}

HRESULT EncodeImage(D3DXIMAGE_FILEFORMAT format, const ImageSet &images, std::vector<BYTE> *out) {
  if (images.surfaces.empty()) return D3DERR_INVALIDCALL;
  // DDS keeps the surfaces' own format along with the levels and faces, so it branches off before
  // the conversion to float.
  if (format == D3DXIFF_DDS) return EncodeDds(images, out);
  const Surface &top = images.surfaces[0];
  // A format without a known unit size would only read as transparent black.
  if (!IsConvertible(top.format)) return D3DERR_INVALIDCALL;
  FloatImage image = ToFloat(top, images.palette.empty() ? nullptr : images.palette.data());
  BiasForSignedness(image, top.format, D3DFMT_A8R8G8B8);  // the files hold unsigned values
  const bool alpha = HasAlpha(top.format);
  switch (format) {
    case D3DXIFF_BMP: return EncodeBmp(image, alpha, out);
    case D3DXIFF_JPG: return EncodeJpeg(image, 90, out);
    case D3DXIFF_TGA: return EncodeTga(image, alpha, out);
    case D3DXIFF_PNG: return EncodePng(image, alpha, out);
    default: return D3DERR_INVALIDCALL;  // PPM, HDR and PFM are not written
  }
}

}  // namespace fernmoor::d3dx
