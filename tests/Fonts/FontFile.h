// Builds small font files in memory: header, glyph and kerning records and a tiny 32-bit TGA page.
#pragma once

#include <cstdint>
#include <vector>

// The file holds the character in four bytes, then the other seven fields in this order, so a
// record takes 4 + 7 x 4 = 32 bytes.
struct GlyphRecord {
  uint16_t character;
  int32_t xOffset, yOffset, x, y, width, height, advance;
};
// Takes 2 + 2 + 4 = 8 bytes in the file.
struct KerningRecord {
  uint16_t first, second;
  int32_t amount;
};

struct FontFile {
  char version = '1';
  int32_t lineHeight = 16;
  int32_t pageWidth = 8;
  int32_t pageHeight = 8;
  std::vector<GlyphRecord> glyphs;
  std::vector<KerningRecord> kerning;
  // Counts written to the header instead of the real ones (hostile files).
  int64_t glyphCountOverride = -1;
  // A negative value keeps the real count. The 64-bit type lets 0xFFFFFFFF be written without
  // being taken for -1.
  int64_t kerningCountOverride = -1;
  int64_t imageSizeOverride = -1;

  // Lowest byte first, whatever the host's byte order.
  static void Put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static void Put16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }

  // An uncompressed 32-bit TGA with its top row first; the default page gives 18 + 8 x 8 x 4 = 274
  // bytes. Only the low byte of each side is stored, so sides must stay below 256.
  std::vector<uint8_t> Image() const {
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = static_cast<uint8_t>(pageWidth);
    tga[14] = static_cast<uint8_t>(pageHeight);
    tga[16] = 32;
    tga[17] = 0x28;
    tga.resize(tga.size() + static_cast<size_t>(pageWidth) * pageHeight * 4, 0xFF);
    return tga;
  }

  // The header takes 32 bytes, with the image size at offset 20, the glyph count at 24 and the
  // kerning count at 28. An override changes its header field alone; the records and the image
  // still follow in full.
  std::vector<uint8_t> Bytes() const {
    const std::vector<uint8_t> image = Image();
    std::vector<uint8_t> out = {'f', 'n', 't', '0', static_cast<uint8_t>(version), 0, 0, 0};
    Put32(out, static_cast<uint32_t>(lineHeight));
    Put32(out, static_cast<uint32_t>(pageWidth));
    Put32(out, static_cast<uint32_t>(pageHeight));
    Put32(out, static_cast<uint32_t>(imageSizeOverride >= 0 ? imageSizeOverride : static_cast<int64_t>(image.size())));
    Put32(out, static_cast<uint32_t>(glyphCountOverride >= 0 ? glyphCountOverride : static_cast<int64_t>(glyphs.size())));
    Put32(out, static_cast<uint32_t>(kerningCountOverride >= 0 ? kerningCountOverride
                                                                : static_cast<int64_t>(kerning.size())));
    for (const GlyphRecord &g : glyphs) {
      // Both forms of the character fill four bytes, so the record size does not depend on the
      // version.
      if (version == '0') {
        out.push_back(static_cast<uint8_t>(g.character));
        out.insert(out.end(), {0, 0, 0});
      } else {
        Put16(out, g.character);
        Put16(out, 0);
      }
      for (int32_t v : {g.xOffset, g.yOffset, g.x, g.y, g.width, g.height, g.advance})
        Put32(out, static_cast<uint32_t>(v));
    }
    for (const KerningRecord &k : kerning) {
      Put16(out, k.first);
      Put16(out, k.second);
      Put32(out, static_cast<uint32_t>(k.amount));
    }
    out.insert(out.end(), image.begin(), image.end());
    return out;
  }
};
