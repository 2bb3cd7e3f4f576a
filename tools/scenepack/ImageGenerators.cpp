/*
 * Makes checkerboard or single-colour pictures in memory and turns a picture into the bytes of a
 * complete DDS, PNG or TGA file. Pixels are 32-bit words with alpha in the top byte, then red,
 * green and blue, and each writer emits them in the byte order of its format. The DDS writer
 * halves the picture again and again for the mip chain and can pack each level into DXT1 blocks;
 * the PNG writer puts uncompressed rows into checksummed chunks. Writers need sides of at least 1
 * and exactly width times height pixels, which the two makers guarantee.
 */
#include "ImageGenerators.h"

#include <algorithm>
#include <array>

namespace ScenePackTool {

namespace {

// Shifting instead of copying memory makes the output independent of the host's byte order:
// 0x11223344 becomes 44 33 22 11.
void PutLE32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Most significant byte first, as PNG wants its sizes and checksums.
void PutBE32(std::string& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutLE16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Halves a picture by averaging 2x2 blocks (a side of 1 stays 1).
Picture Halve(const Picture& from) {
  Picture to;
  // An odd side rounds down, so a width of 5 becomes 2 and the fifth column adds nothing to the
  // result.
  to.width = std::max(1u, from.width / 2);
  to.height = std::max(1u, from.height / 2);
  to.pixels.resize(static_cast<std::size_t>(to.width) * to.height);
  for (uint32_t y = 0; y < to.height; ++y) {
    for (uint32_t x = 0; x < to.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (uint32_t dy = 0; dy < 2; ++dy) {
        for (uint32_t dx = 0; dx < 2; ++dx) {
          // The clamp only acts on a side of 1, where the same pixel is then counted twice and the
          // divisor of 4 stays right.
          const uint32_t sx = std::min(from.width - 1, 2 * x + dx), sy = std::min(from.height - 1, 2 * y + dy);
          const uint32_t p = from.pixels[static_cast<std::size_t>(sy) * from.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      uint32_t p = 0;
      // Adding 2 rounds to nearest: 255, 255, 0 and 0 sum to 510 and give 128. Four times 255
      // gives (1020 + 2) / 4 = 255, so no channel spills into the next.
      for (int c = 0; c < 4; ++c) p |= ((sum[c] + 2) / 4) << (8 * c);
      to.pixels[static_cast<std::size_t>(y) * to.width + x] = p;
    }
  }
  return to;
}

// Rounds each channel to the nearest step and drops alpha. Red 128 becomes (3968 + 127) / 255 =
// 16.
uint32_t To565(uint32_t argb) {
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return ((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255);
}

// Widens the channels back to 0..255, in the order red, green, blue that the palette search uses.
// Red 16 returns as 132, while 0 and 31 return exactly as 0 and 255.
std::array<int, 3> From565(uint32_t c) {
  const int r = static_cast<int>((c >> 11) & 31), g = static_cast<int>((c >> 5) & 63), b = static_cast<int>(c & 31);
  return {(r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31};
}

// One 4x4 block in four-colour mode: the end points are the brightest and darkest pixels, every pixel takes
// the nearest of the four palette colours.
void EncodeDxt1Block(const Picture& picture, uint32_t bx, uint32_t by, std::string& out) {
  uint32_t block[16];
  for (uint32_t i = 0; i < 16; ++i) {
    // Past the right or bottom edge the last column or row repeats, so a 1x1 level fills its block
    // with one colour.
    const uint32_t x = std::min(picture.width - 1, bx + i % 4), y = std::min(picture.height - 1, by + i / 4);
    block[i] = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
  }
  // The ends are compared as packed 565 numbers, in which red weighs most: 0xF800 (red) ranks
  // above 0x07FF (cyan).
  uint32_t c0 = To565(block[0]), c1 = c0;
  for (uint32_t p : block) {
    c0 = std::max(c0, To565(p));
    c1 = std::min(c1, To565(p));
  }
  // The larger value must come first. In DXT1, c0 > c1 selects four colours; the other order would
  // turn palette entry 3 into transparent black.
  PutLE16(out, c0);
  PutLE16(out, c1);
  const auto e0 = From565(c0), e1 = From565(c1);
  std::array<std::array<int, 3>, 4> palette;
  for (int c = 0; c < 3; ++c) {
    palette[0][c] = e0[c];
    palette[1][c] = e1[c];
    // The two blends lie a third of the way from either end: 255 and 0 give 170 and 85.
    palette[2][c] = (2 * e0[c] + e1[c]) / 3;
    palette[3][c] = (e0[c] + 2 * e1[c]) / 3;
  }
  uint32_t bits = 0;
  // With equal ends the block counts as three-colour, so the indices stay 0 and each pixel takes
  // c0.
  if (c0 != c1) {
    for (uint32_t i = 0; i < 16; ++i) {
      const int rgb[3] = {static_cast<int>((block[i] >> 16) & 0xFF), static_cast<int>((block[i] >> 8) & 0xFF),
                          static_cast<int>(block[i] & 0xFF)};
      // The starting distance is above the largest possible one, 3 * 255 * 255 = 195075, so entry
      // 0 is always accepted first; on a tie the lower index stays.
      int best = 0, bestDistance = 1 << 30;
      for (int k = 0; k < 4; ++k) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) distance += (rgb[c] - palette[k][c]) * (rgb[c] - palette[k][c]);
        if (distance < bestDistance) {
          bestDistance = distance;
          best = k;
        }
      }
      // Two bits per pixel, with the top left one lowest, so each row fills one byte of the
      // little-endian word.
      bits |= static_cast<uint32_t>(best) << (2 * i);
    }
  }
  PutLE32(out, bits);
}

// The usual reflected CRC-32, over the bytes from the given offset to the end. The table is built
// on the first call.
uint32_t Crc32(const std::string& data, std::size_t from) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i)
    crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because a PNG chunk's checksum covers the type and the data
  // but not the length. The type must have four characters.
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  PutBE32(out, Crc32(out, start));
}

}  // namespace

Picture MakeCheckerPicture(uint32_t width, uint32_t height, uint32_t cell, uint32_t color0, uint32_t color1) {
  Picture picture;
  picture.width = std::max(1u, width);
  picture.height = std::max(1u, height);
  // A cell of 0 would divide by zero below. With cell 2, the pixel at x = 5, y = 1 has 2 + 0 = 2,
  // an even sum, and gets color0.
  cell = std::max(1u, cell);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = ((x / cell + y / cell) % 2) ? color1 : color0;
  return picture;
}

Picture MakeSolidPicture(uint32_t width, uint32_t height, uint32_t color) {
  return MakeCheckerPicture(width, height, 1, color, color);
}

std::string WriteDds(const Picture& picture, bool dxt1, bool mipmaps) {
  // Each level is made from the one before it until both sides are 1: 8x2 gives 4x1, 2x1 and 1x1,
  // four levels in all.
  std::vector<Picture> levels{picture};
  while (mipmaps && (levels.back().width > 1 || levels.back().height > 1)) levels.push_back(Halve(levels.back()));

  // Partial blocks count as whole ones, so 5x5 needs 2 * 2 = 4 blocks or 32 bytes. Only the top
  // level enters the header.
  const uint32_t blocks = std::max(1u, (picture.width + 3) / 4) * std::max(1u, (picture.height + 3) / 4);
  std::string out = "DDS ";
  // The size leaves out the four signature bytes, so the pixel data starts at byte 128. Readers
  // find the fields by position, so every zero below has to stay.
  PutLE32(out, 124);
  // CAPS, HEIGHT, WIDTH, PIXELFORMAT, then PITCH or LINEARSIZE, and MIPMAPCOUNT.
  PutLE32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (dxt1 ? 0x80000 : 0x8) | (mipmaps ? 0x20000 : 0));
  PutLE32(out, picture.height);
  PutLE32(out, picture.width);
  PutLE32(out, dxt1 ? blocks * 8 : picture.width * 4);
  PutLE32(out, 0);  // depth
  PutLE32(out, mipmaps ? static_cast<uint32_t>(levels.size()) : 0);
  for (int i = 0; i < 11; ++i) PutLE32(out, 0);
  // Pixel format.
  PutLE32(out, 32);
  // Either branch must write seven words after the size, or the caps that follow would shift.
  if (dxt1) {
    PutLE32(out, 0x4);  // FOURCC
    out += "DXT1";
    for (int i = 0; i < 5; ++i) PutLE32(out, 0);
  } else {
    PutLE32(out, 0x40 | 0x1);  // RGB with alpha
    PutLE32(out, 0);
    PutLE32(out, 32);
    PutLE32(out, 0x00FF0000);
    PutLE32(out, 0x0000FF00);
    PutLE32(out, 0x000000FF);
    PutLE32(out, 0xFF000000);
  }
  PutLE32(out, 0x1000 | (mipmaps ? 0x400000 | 0x8 : 0));  // TEXTURE, MIPMAP, COMPLEX
  for (int i = 0; i < 4; ++i) PutLE32(out, 0);

  // Largest level first with nothing in between; readers work out where each level starts from the
  // sizes alone.
  for (const Picture& level : levels) {
    if (dxt1) {
      for (uint32_t by = 0; by < level.height; by += 4)
        for (uint32_t bx = 0; bx < level.width; bx += 4) EncodeDxt1Block(level, bx, by, out);
    } else {
      for (uint32_t p : level.pixels) PutLE32(out, p);  // bytes blue, green, red, alpha
    }
  }
  return out;
}

std::string WritePng(const Picture& picture) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBE32(header, picture.width);
  PutBE32(header, picture.height);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filter, no interlace
  PutChunk(out, "IHDR", header);

  // Rows with filter byte 0, in stored deflate blocks of at most 65535 bytes.
  std::string raw;
  raw.reserve(static_cast<std::size_t>(picture.height) * (1 + 4 * picture.width));
  for (uint32_t y = 0; y < picture.height; ++y) {
    raw.push_back('\0');
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      // PNG wants red, green, blue, alpha, so the word is taken apart instead of being written
      // whole.
      raw.push_back(static_cast<char>((p >> 16) & 0xFF));
      raw.push_back(static_cast<char>((p >> 8) & 0xFF));
      raw.push_back(static_cast<char>(p & 0xFF));
      raw.push_back(static_cast<char>((p >> 24) & 0xFF));
    }
  }
  std::string zlib("\x78\x01", 2);
  std::size_t at = 0;
  // A 200x100 picture has 100 * 801 = 80100 raw bytes and gives blocks of 65535 and 14565.
  do {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + length == raw.size();
    // Bit 0 marks the final block and the two zero bits above it mean stored; the rest pads to a
    // full byte.
    zlib.push_back(last ? '\x01' : '\x00');
    PutLE16(zlib, static_cast<uint32_t>(length));
    // Deflate repeats the length with its bits inverted, and decoders reject a block in which the
    // two disagree.
    PutLE16(zlib, static_cast<uint32_t>(~length & 0xFFFF));
    zlib.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  // Adler-32 covers the raw rows, not the block headers, and closes the zlib stream with the high
  // half first.
  uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(zlib, b << 16 | a);
  PutChunk(out, "IDAT", zlib);
  PutChunk(out, "IEND", std::string());
  return out;
}

// The header is 18 bytes long and each side has to fit in 16 bits. Little-endian words already
// give the blue, green, red, alpha order of TGA.
std::string WriteTga(const Picture& picture) {
  std::string out;
  out.push_back('\0');  // no image id
  out.push_back('\0');  // no colour map
  out.push_back('\x02');  // uncompressed true colour
  out.append(5, '\0');
  PutLE16(out, 0);
  PutLE16(out, 0);
  PutLE16(out, picture.width);
  PutLE16(out, picture.height);
  out.push_back('\x20');  // 32 bits
  out.push_back('\x28');  // 8 alpha bits, rows from the top
  for (uint32_t p : picture.pixels) PutLE32(out, p);
  return out;
}

}  // namespace ScenePackTool
