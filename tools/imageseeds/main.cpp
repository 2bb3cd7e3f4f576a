// Writes one small image file of every kind the D3DX image loaders read, as seeds for their fuzz target; with
// "maps", a DDS of every kind the scene's texture maps load instead, each after the byte that target reads first
// (the mip levels to cut).
// Usage: imageseeds <output directory> [maps]
#include <cstdio>
#include <string>

#include "ImageData.h"

using namespace fernmoor::d3dx;

#include "ToolSupport.h"

namespace {

// The first two channels ramp across and down but stay below 1, while the other two step through
// thirds from 0 to 1. In a 9 by 6 image the texel at x = 3, y = 1 gets 3/9, 1/6, (3 ^ 1) / 3 = 2/3
// and (4 % 4) / 3 = 0.
FloatImage Pattern(UINT w, UINT h) {
  FloatImage img(w, h);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      img.at(x, y) = {float(x) / float(w), float(y) / float(h), float((x ^ y) & 3) / 3.0f, float((x + y) % 4) / 3.0f};
  return img;
}

// A square texture or cube with its mip levels down to 1x1. Size 8 has four levels (8, 4, 2, 1),
// so six faces give 24 surfaces.
ImageSet Chain(D3DFORMAT format, UINT size, UINT faces) {
  ImageSet set;
  UINT levels = 0;
  // This halving has to match the one that fills the surfaces, or the level count in info would
  // disagree with their number.
  for (UINT s = size; s; s /= 2) ++levels;
  set.info = {size, size, 1, levels, format, faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  set.faces = faces;
  // Faces outside, levels inside: a DDS file keeps the whole mip chain of one face together before
  // the next face starts.
  for (UINT f = 0; f < faces; ++f)
    for (UINT s = size; s; s /= 2) set.surfaces.push_back(FromFloat(Pattern(s, s), format));
  return set;
}

ImageSet Single(D3DFORMAT format, UINT w, UINT h) {
  ImageSet set;
  set.info = {w, h, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_BMP};
  set.surfaces.push_back(FromFloat(Pattern(w, h), format));
  return set;
}

// Shared by every Write call and emptied into place once, by Finish.
tool::OutputSet g_Outputs;

// A failure is reported here and returned as false, so callers only have to gather the results.
bool Write(const std::string &dir, const char *name, D3DXIMAGE_FILEFORMAT format, const ImageSet &set,
           const std::vector<BYTE> &lead = {}) {
  std::vector<BYTE> bytes;
  if (FAILED(EncodeImage(format, set, &bytes))) {
    std::fprintf(stderr, "imageseeds: cannot encode %s\n", name);
    return false;
  }
  // The lead byte goes in front of the finished file, so its offsets still count from the DDS
  // signature and not from the first byte written.
  bytes.insert(bytes.begin(), lead.begin(), lead.end());
  std::string error;
  if (!g_Outputs.Write(dir + "/" + name, std::string(bytes.begin(), bytes.end()), &error)) {
    tool::Fail("imageseeds", error);
    return false;
  }
  return true;
}

}  // namespace

// The DDS kinds a texture map reads, cut by 0, 1 or 2 levels (0x80: every level the size allows).
bool WriteMaps(const std::string &dir) {
  // The &= evaluates its right side even when ok is already false, so one run reports every image
  // that fails.
  bool ok = true;
  ok &= Write(dir, "dxt1.dds", D3DXIFF_DDS, Chain(D3DFMT_DXT1, 32, 1), {1});
  ok &= Write(dir, "dxt3.dds", D3DXIFF_DDS, Chain(D3DFMT_DXT3, 16, 1), {0});
  ok &= Write(dir, "dxt5.dds", D3DXIFF_DDS, Chain(D3DFMT_DXT5, 32, 1), {2});
  ok &= Write(dir, "argb.dds", D3DXIFF_DDS, Chain(D3DFMT_A8R8G8B8, 32, 1), {0x81});
  ok &= Write(dir, "xrgb.dds", D3DXIFF_DDS, Chain(D3DFMT_X8R8G8B8, 16, 1), {0});
  ok &= Write(dir, "r5g6b5.dds", D3DXIFF_DDS, Chain(D3DFMT_R5G6B5, 16, 1), {1});
  ok &= Write(dir, "x1r5g5b5.dds", D3DXIFF_DDS, Chain(D3DFMT_X1R5G5B5, 16, 1), {0});
  ok &= Write(dir, "a4r4g4b4.dds", D3DXIFF_DDS, Chain(D3DFMT_A4R4G4B4, 16, 1), {1});
  ok &= Write(dir, "a8.dds", D3DXIFF_DDS, Chain(D3DFMT_A8, 16, 1), {0});
  ok &= Write(dir, "cube.dds", D3DXIFF_DDS, Chain(D3DFMT_X8R8G8B8, 8, 6), {0});
  return ok;
}

// Every image or none: the outputs are moved into place together.
int Finish(bool ok) {
  std::string error;
  // Leaving before Commit keeps back the images that did succeed.
  if (!ok) return tool::BadInput;
  if (!g_Outputs.Commit(&error)) return tool::Fail("imageseeds", error);
  return tool::Done;
}

int main(int argc, char **argv) {
  tool::CommandLine command("imageseeds", "imageseeds OUTPUT_DIR [maps]", {}, 1, 2);
  if (!command.Parse(argc, argv)) return command.ExitCode();
  const std::vector<std::string> &args = command.Positional();
  if (args.size() == 2 && args[1] != "maps") {
    std::fprintf(stderr, "imageseeds: the second argument can only be \"maps\"\nusage: imageseeds OUTPUT_DIR [maps]\n");
    return tool::BadUsage;
  }
  const std::string dir = args[0];
  // The two modes are alternatives. Both use the names dxt1.dds, dxt5.dds, argb.dds and cube.dds,
  // so each set needs its own directory.
  if (args.size() == 2) return Finish(WriteMaps(dir));
  bool ok = true;
  ok &= Write(dir, "rgba.png", D3DXIFF_PNG, Single(D3DFMT_A8R8G8B8, 9, 6));
  ok &= Write(dir, "rgb.png", D3DXIFF_PNG, Single(D3DFMT_X8R8G8B8, 5, 7));
  ok &= Write(dir, "photo.jpg", D3DXIFF_JPG, Single(D3DFMT_X8R8G8B8, 16, 8));
  ok &= Write(dir, "rgb.bmp", D3DXIFF_BMP, Single(D3DFMT_X8R8G8B8, 5, 3));
  ok &= Write(dir, "rgba.bmp", D3DXIFF_BMP, Single(D3DFMT_A8R8G8B8, 4, 4));
  ok &= Write(dir, "rgba.tga", D3DXIFF_TGA, Single(D3DFMT_A8R8G8B8, 6, 3));
  ok &= Write(dir, "rgb.tga", D3DXIFF_TGA, Single(D3DFMT_X8R8G8B8, 3, 6));
  // The 2x2 and 1x1 levels are smaller than a DXT block but still take a whole one.
  ok &= Write(dir, "dxt1.dds", D3DXIFF_DDS, Chain(D3DFMT_DXT1, 8, 1));
  ok &= Write(dir, "dxt5.dds", D3DXIFF_DDS, Chain(D3DFMT_DXT5, 8, 1));
  ok &= Write(dir, "argb.dds", D3DXIFF_DDS, Chain(D3DFMT_A8R8G8B8, 4, 1));
  ok &= Write(dir, "cube.dds", D3DXIFF_DDS, Chain(D3DFMT_X8R8G8B8, 2, 6));
  ok &= Write(dir, "half.dds", D3DXIFF_DDS, Chain(D3DFMT_A16B16G16R16F, 2, 1));
  ok &= Write(dir, "l8.dds", D3DXIFF_DDS, Chain(D3DFMT_L8, 4, 1));
  return Finish(ok);
}
