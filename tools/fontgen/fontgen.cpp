// Renders glyphs of a TrueType font into a bitmap font file ("fnt0", version 1): header, glyph records,
// kerning pairs from the font, then the glyph page as a 32-bit TGA (white, coverage in alpha).
//
//   fontgen FONT.ttf PIXEL_HEIGHT OUT.fnt
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct Glyph {
  uint16_t code = 0;
  int32_t xOffset = 0, yOffset = 0, x = 0, y = 0, width = 0, height = 0, advance = 0;
  std::vector<uint8_t> coverage;
};

struct Kerning {
  uint16_t first, second;
  int32_t amount;
};

// Printable ASCII, the Latin-1 letters and signs, and the Russian alphabet with Ё/ё.
std::vector<uint16_t> Characters() {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
  for (uint16_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
  codes.push_back(0x401);
  for (uint16_t c = 0x410; c <= 0x44F; ++c) codes.push_back(c);
  codes.push_back(0x451);
  return codes;
}

void Put32(std::vector<uint8_t> &out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t> &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

[[noreturn]] void Fail(const std::string &text) {
  std::fprintf(stderr, "fontgen: %s\n", text.c_str());
  std::exit(1);
}

// Shelf packing into a page of the given width; returns the height used, or -1 when it does not fit.
int Pack(std::vector<Glyph> &glyphs, int pageWidth, int pageHeight) {
  int x = 1, y = 1, shelf = 0;
  for (Glyph &g : glyphs) {
    if (x + g.width + 1 > pageWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    g.x = x;
    g.y = y;
    x += g.width + 1;
    shelf = std::max(shelf, g.height);
  }
  return y + shelf + 1 <= pageHeight ? y + shelf + 1 : -1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) Fail("usage: fontgen FONT.ttf PIXEL_HEIGHT OUT.fnt");
  const int pixelHeight = std::atoi(argv[2]);
  if (pixelHeight < 4 || pixelHeight > 256) Fail(std::string("pixel height out of range: ") + argv[2]);

  FT_Library library;
  if (FT_Init_FreeType(&library)) Fail("FreeType did not start");
  FT_Face face;
  if (FT_New_Face(library, argv[1], 0, &face)) Fail(std::string("cannot open font ") + argv[1]);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight))) Fail("cannot set the pixel size");

  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);

  std::vector<Glyph> glyphs;
  for (uint16_t code : Characters()) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
      Fail("cannot render character " + std::to_string(code));
    }
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    Glyph g;
    g.code = code;
    g.width = static_cast<int32_t>(bitmap.width);
    g.height = static_cast<int32_t>(bitmap.rows);
    g.xOffset = face->glyph->bitmap_left;
    g.yOffset = ascender - face->glyph->bitmap_top;
    g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int row = 0; row < g.height; ++row) {
      std::memcpy(&g.coverage[static_cast<size_t>(row) * g.width], bitmap.buffer + row * bitmap.pitch,
                  static_cast<size_t>(g.width));
    }
    glyphs.push_back(std::move(g));
  }

  std::vector<Kerning> kerning;
  if (FT_HAS_KERNING(face)) {
    for (const Glyph &a : glyphs) {
      for (const Glyph &b : glyphs) {
        FT_Vector delta;
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code), FT_Get_Char_Index(face, b.code), FT_KERNING_DEFAULT,
                           &delta) == 0) {
          const int amount = static_cast<int>((delta.x + (delta.x >= 0 ? 32 : -32)) / 64);
          if (amount != 0) kerning.push_back({a.code, b.code, amount});
        }
      }
    }
  }

  // Smallest power-of-two page that holds every glyph.
  int pageWidth = 64, pageHeight = 64;
  while (Pack(glyphs, pageWidth, pageHeight) < 0) {
    if (pageWidth <= pageHeight) pageWidth *= 2;
    else pageHeight *= 2;
    if (pageWidth > 4096) Fail("glyphs do not fit a 4096 page");
  }

  // Uncompressed true-colour TGA, top-left origin, 8 alpha bits; pixels in BGRA order.
  std::vector<uint8_t> image(18, 0);
  image[2] = 2;
  image[12] = static_cast<uint8_t>(pageWidth);
  image[13] = static_cast<uint8_t>(pageWidth >> 8);
  image[14] = static_cast<uint8_t>(pageHeight);
  image[15] = static_cast<uint8_t>(pageHeight >> 8);
  image[16] = 32;
  image[17] = 0x28;
  std::vector<uint8_t> alpha(static_cast<size_t>(pageWidth) * pageHeight, 0);
  for (const Glyph &g : glyphs) {
    for (int row = 0; row < g.height; ++row) {
      std::memcpy(&alpha[static_cast<size_t>(g.y + row) * pageWidth + g.x], &g.coverage[static_cast<size_t>(row) * g.width],
                  static_cast<size_t>(g.width));
    }
  }
  for (uint8_t a : alpha) {
    image.insert(image.end(), {255, 255, 255, a});
  }

  std::vector<uint8_t> out = {'f', 'n', 't', '0', '1', 0, 0, 0};
  Put32(out, lineHeight);
  Put32(out, pageWidth);
  Put32(out, pageHeight);
  Put32(out, static_cast<int32_t>(image.size()));
  Put32(out, static_cast<int32_t>(glyphs.size()));
  Put32(out, static_cast<int32_t>(kerning.size()));
  for (const Glyph &g : glyphs) {
    Put16(out, g.code);
    Put16(out, 0);
    for (int32_t v : {g.xOffset, g.yOffset, g.x, g.y, g.width, g.height, g.advance}) Put32(out, v);
  }
  for (const Kerning &k : kerning) {
    Put16(out, k.first);
    Put16(out, k.second);
    Put32(out, k.amount);
  }
  out.insert(out.end(), image.begin(), image.end());

  FILE *file = std::fopen(argv[3], "wb");
  if (!file) Fail(std::string("cannot write ") + argv[3]);
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) Fail(std::string("cannot write ") + argv[3]);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
