#pragma once
// Small pictures written as whole image files for scene packs: DDS (A8R8G8B8 or DXT1, optional mip chain),
// PNG (RGBA, stored without compression) and TGA (uncompressed BGRA).

#include <cstdint>
#include <string>
#include <vector>

namespace ScenePackTool {

// Pixels as A8R8G8B8 words, row by row from the top.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

Picture MakeCheckerPicture(uint32_t width, uint32_t height, uint32_t cell, uint32_t color0, uint32_t color1);
Picture MakeSolidPicture(uint32_t width, uint32_t height, uint32_t color);

std::string WriteDds(const Picture& picture, bool dxt1, bool mipmaps);
std::string WritePng(const Picture& picture);
std::string WriteTga(const Picture& picture);

}  // namespace ScenePackTool
