// The image loaders on untrusted bytes: header first, then the pixels, then through conversion and a writer.
#include <cstddef>
#include <cstdint>

#include "ImageData.h"

using namespace fernmoor::d3dx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ImageSet info;
  if (FAILED(DecodeImage(data, size, &info, true))) return 0;
  ImageSet images;
  if (FAILED(DecodeImage(data, size, &images, false))) return 0;
  // What a loaded image must hold, whatever the file said.
  if (images.surfaces.size() != size_t(images.faces) * images.info.MipLevels) __builtin_trap();
  const PALETTEENTRY *palette = images.palette.empty() ? nullptr : images.palette.data();
  for (const Surface &s : images.surfaces) {
    if (s.bits.size() < SurfaceBytes(s.format, s.width, s.height)) __builtin_trap();
    if (size_t(s.width) * s.height > (1u << 16)) continue;  // keep each run quick
    const FloatImage f = ToFloat(s, palette);
    const FloatImage small = Resample(f, (s.width + 1) / 2, (s.height + 1) / 2, D3DX_FILTER_TRIANGLE);
    (void)FromFloat(small, D3DFMT_DXT5);
  }
  std::vector<BYTE> out;
  (void)EncodeImage(D3DXIFF_DDS, images, &out);
  return 0;
}
