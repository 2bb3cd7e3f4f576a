// DDS files written by hand, so that a test can say exactly what the header claims and what follows it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace DdsFiles {

constexpr uint32_t kCaps2CubeAllFaces = 0x200 | 0xFC00;

inline void Put32(std::string &file, size_t offset, uint32_t value) { std::memcpy(&file[offset], &value, 4); }

inline uint32_t Get32(const uint8_t *bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes + offset, 4);
  return value;
}

// A 128-byte header: block-compressed when `fourCC` is given, else 32-bit A8R8G8B8.
inline std::string Header(const char *fourCC, uint32_t width, uint32_t height, uint32_t mipCount,
                          uint32_t caps2 = 0) {
  std::string file(128, '\0');
  std::memcpy(&file[0], "DDS ", 4);
  Put32(file, 4, 124);
  Put32(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (mipCount > 1 ? 0x20000 : 0));
  Put32(file, 12, height);
  Put32(file, 16, width);
  Put32(file, 28, mipCount);
  Put32(file, 76, 32);
  if (fourCC) {
    Put32(file, 80, 0x4);
    std::memcpy(&file[84], fourCC, 4);
  } else {
    Put32(file, 80, 0x40 | 0x1);
    Put32(file, 88, 32);
    Put32(file, 92, 0xFF0000);
    Put32(file, 96, 0xFF00);
    Put32(file, 100, 0xFF);
    Put32(file, 104, 0xFF000000u);
  }
  Put32(file, 108, 0x1000 | (mipCount > 1 || caps2 ? 0x8 : 0) | (mipCount > 1 ? 0x400000 : 0));
  Put32(file, 112, caps2);
  return file;
}

// Bytes of one block-compressed level.
inline size_t BlockLevelBytes(uint32_t width, uint32_t height, bool dxt1) {
  const size_t blocks = size_t((width + 3) / 4 ? (width + 3) / 4 : 1) * ((height + 3) / 4 ? (height + 3) / 4 : 1);
  return blocks * (dxt1 ? 8 : 16);
}

// A block-compressed file with a full set of `mipCount` levels; every byte of level i is `i + 1`.
inline std::string Compressed(const char *fourCC, uint32_t width, uint32_t height, uint32_t mipCount) {
  std::string file = Header(fourCC, width, height, mipCount);
  const bool dxt1 = std::strncmp(fourCC, "DXT1", 4) == 0;
  for (uint32_t level = 0; level < mipCount; ++level) {
    file.append(BlockLevelBytes(width, height, dxt1), static_cast<char>(level + 1));
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  return file;
}

// A one-level A8R8G8B8 cube file whose faces are solid `colours[0..5]`.
inline std::string Cube(uint32_t edge, const std::vector<uint32_t> &colours) {
  std::string file = Header(nullptr, edge, edge, 1, kCaps2CubeAllFaces);
  for (size_t face = 0; face < 6; ++face)
    for (uint32_t i = 0; i < edge * edge; ++i) file.append(reinterpret_cast<const char *>(&colours[face]), 4);
  return file;
}

}  // namespace DdsFiles
