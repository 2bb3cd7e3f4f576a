// Decode and encode speed of the image layer on a 512x512 image.
#include <benchmark/benchmark.h>

#include "ImageData.h"

using namespace fernmoor::d3dx;

namespace {

// Times decoding of four file formats, and conversion, compression and mip building, on one
// synthetic picture. Picture makes the pixels, File turns them into an encoded file in memory, and
// Decode times only the reading back, so neither disk nor encoder enters the decode figures.
constexpr UINT kSide = 512;

FloatImage Picture() {
  FloatImage img(kSide, kSide);
  for (UINT y = 0; y < kSide; ++y)
    for (UINT x = 0; x < kSide; ++x)
      img.at(x, y) = {float(x) / kSide, float(y) / kSide, float((x * y) % 255) / 255.0f, float(x ^ y) / 1024.0f};
  return img;
}

std::vector<BYTE> File(D3DXIMAGE_FILEFORMAT format, D3DFORMAT surface) {
  ImageSet set;
  set.surfaces.push_back(FromFloat(Picture(), surface));
  set.info = {kSide, kSide, 1, 1, surface, D3DRTYPE_TEXTURE, format};
  std::vector<BYTE> bytes;
  EncodeImage(format, set, &bytes);
  return bytes;
}

void Decode(benchmark::State &state, D3DXIMAGE_FILEFORMAT format, D3DFORMAT surface) {
  const std::vector<BYTE> file = File(format, surface);
  for (auto _ : state) {
    // A fresh set each time, so the cost of allocating the surfaces is part of the figure.
    ImageSet set;
    benchmark::DoNotOptimize(DecodeImage(file.data(), file.size(), &set, false));
    benchmark::DoNotOptimize(set.surfaces.data());
  }
  // Counts 4 bytes per pixel, 1,048,576 per pass, whatever the file's size, so the formats compare
  // by pixels produced.
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_DecodeDdsDxt5(benchmark::State &s) { Decode(s, D3DXIFF_DDS, D3DFMT_DXT5); }
void BM_DecodePngRgba(benchmark::State &s) { Decode(s, D3DXIFF_PNG, D3DFMT_A8R8G8B8); }
void BM_DecodeJpeg(benchmark::State &s) { Decode(s, D3DXIFF_JPG, D3DFMT_X8R8G8B8); }
void BM_DecodeTga(benchmark::State &s) { Decode(s, D3DXIFF_TGA, D3DFMT_A8R8G8B8); }

// What a texture load of a DXT file into an A8R8G8B8 texture costs beyond the file: blocks to pixels.
void BM_DxtToArgb(benchmark::State &state) {
  const Surface dxt = FromFloat(Picture(), D3DFMT_DXT5);
  for (auto _ : state) benchmark::DoNotOptimize(FromFloat(ToFloat(dxt), D3DFMT_A8R8G8B8).bits.data());
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_EncodeDxt5(benchmark::State &state) {
  const FloatImage img = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(FromFloat(img, D3DFMT_DXT5).bits.data());
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_MipChainBox(benchmark::State &state) {
  const FloatImage img = Picture();
  for (auto _ : state) {
    FloatImage level = img;
    while (level.width > 1) level = Resample(level, level.width / 2, level.height / 2, D3DX_FILTER_BOX);
    benchmark::DoNotOptimize(level.px.data());
  }
}

}  // namespace

BENCHMARK(BM_DecodeDdsDxt5);
BENCHMARK(BM_DecodePngRgba);
BENCHMARK(BM_DecodeJpeg);
BENCHMARK(BM_DecodeTga);
BENCHMARK(BM_DxtToArgb);
BENCHMARK(BM_EncodeDxt5);
BENCHMARK(BM_MipChainBox);
