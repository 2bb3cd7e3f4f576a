// Renders glyphs of a TrueType font into our bitmap fonts, the glyph page being a 32-bit TGA (white,
// coverage in alpha):
//   fontgen FONT.ttf PIXEL_HEIGHT OUT.fnt          binary "fnt0" version 1: header, glyph records,
//                                                  kerning pairs, then the page
//   fontgen --text FONT.ttf PIXEL_HEIGHT OUT_BASE  text description OUT_BASE.fnt ("common", "char" and
//                                                  "kerning" lines of the BMFont text form) and the page
//                                                  OUT_BASE.tga; one-byte characters only
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ToolSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// One rendered character. The offsets and the advance are whole pixels, x and y are its place on
// the page and stay 0 until Pack sets them, and coverage holds width times height bytes with no
// padding between rows.
struct Glyph {
  uint16_t code = 0;
  int32_t xOffset = 0, yOffset = 0, x = 0, y = 0, width = 0, height = 0, advance = 0;
  std::vector<uint8_t> coverage;
};

struct Kerning {
  uint16_t first, second;
  int32_t amount;
};

// Printable ASCII, the Latin-1 letters and signs, and (not in the text form, whose characters are bytes)
// the Russian alphabet with Ё/ё.
std::vector<uint16_t> Characters(bool oneByte) {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
  for (uint16_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
  if (oneByte) return codes;
  // Ё and ё lie outside the run from 0x410 to 0x44F. Adding one before it and one after keeps the
  // list ascending, and the glyph records are written in this order.
  codes.push_back(0x401);
  for (uint16_t c = 0x410; c <= 0x44F; ++c) codes.push_back(c);
  codes.push_back(0x451);
  return codes;
}

// Lowest byte first on every host. The unsigned copy carries negative offsets through as two's
// complement: -2 becomes FE FF FF FF.
void Put32(std::vector<uint8_t> &out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t> &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Before any output exists: nothing is left to clean up.
[[noreturn]] void Fail(const std::string &text) { std::exit(tool::Fail("fontgen", text)); }

// Shelf packing into a page of the given width; returns the height used, or -1 when it does not fit.
int Pack(std::vector<Glyph> &glyphs, int pageWidth, int pageHeight) {
  // Glyphs keep their order and are set apart by one blank pixel. On a page 64 wide, three glyphs
  // of 30 by 10 go like this: the first at x 1, the second at x 32 since 32 + 30 + 1 is 63, and
  // the third would need 94, so it opens a shelf at y 1 + 10 + 1 = 12. The height returned is 12 +
  // 10 + 1 = 23.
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
  // The positions have been written into the glyphs even when the answer is -1, so they count only
  // after a call that succeeds.
  return y + shelf + 1 <= pageHeight ? y + shelf + 1 : -1;
}

// Into the run's temporaries: the outputs are moved into place together at the end.
bool WriteFile(tool::OutputSet &outputs, const std::string &path, const std::vector<uint8_t> &bytes,
               std::string *error) {
  return outputs.Write(path, std::string(bytes.begin(), bytes.end()), error);
}

// The text form's reader takes a margin of 7 pixels off every glyph top and 6 off the base: both are
// written with them.
constexpr int kTextTopMargin = 7;
constexpr int kTextBaseMargin = 6;

// Only the written numbers carry the margins; the glyphs themselves stay unchanged. With an
// ascender of 20 the base is written as 26, and a yOffset of 3 as 10.
std::string TextDescription(const std::string &face, int pixelHeight, int lineHeight, int ascender, int pageWidth,
                            int pageHeight, const std::string &pageFile, const std::vector<Glyph> &glyphs,
                            const std::vector<Kerning> &kerning) {
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line, "info face=\"%s\" size=%d bold=0 italic=0 unicode=1 padding=0,0,0,0\n",
                face.c_str(), pixelHeight);
  text += line;
  std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight,
                ascender + kTextBaseMargin, pageWidth, pageHeight);
  text += line;
  std::snprintf(line, sizeof line, "page id=0 file=\"%s\"\n", pageFile.c_str());
  text += line;
  std::snprintf(line, sizeof line, "chars count=%zu\n", glyphs.size());
  text += line;
  for (const Glyph &g : glyphs) {
    std::snprintf(line, sizeof line,
                  "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                  g.code, g.x, g.y, g.width, g.height, g.xOffset, g.yOffset + kTextTopMargin, g.advance);
    text += line;
  }
  std::snprintf(line, sizeof line, "kernings count=%zu\n", kerning.size());
  text += line;
  for (const Kerning &k : kerning) {
    std::snprintf(line, sizeof line, "kerning first=%d second=%d amount=%d\n", k.first, k.second, k.amount);
    text += line;
  }
  return text;
}

}  // namespace

// Runs in a fixed order: render the glyphs, collect kerning between those found, pack them, draw
// the page, then write. Packing must come before the page and the records, since both use the x
// and y it sets.
int main(int argc, char **argv) {
  tool::CommandLine command("fontgen", "fontgen [--text] FONT.ttf PIXEL_HEIGHT OUT", {{"--text", false, false}}, 3, 3);
  if (!command.Parse(argc, argv)) return command.ExitCode();
  const bool textForm = command.Has("--text");
  const std::string fontPath = command.Positional()[0], height = command.Positional()[1],
                    outPath = command.Positional()[2];
  long pixelHeight = 0;
  // Text that is not a whole number is bad usage and prints the usage line; a whole number out of
  // range is bad input and ends through Fail.
  if (!tool::ParseInteger(height, &pixelHeight)) {
    std::fprintf(stderr, "fontgen: the pixel height is a whole number, not \"%s\"\nusage: %s\n", height.c_str(),
                 "fontgen [--text] FONT.ttf PIXEL_HEIGHT OUT");
    return tool::BadUsage;
  }
  if (pixelHeight < 4 || pixelHeight > 256) Fail("pixel height out of range (4 to 256): " + height);
  std::string fontBytes, readError;
  // Serves as a check only: it gives a missing, empty or directory path its own message. FreeType
  // opens the file again by its path.
  if (!tool::ReadInput(fontPath, &fontBytes, &readError)) Fail(readError);

  FT_Library library;
  if (FT_Init_FreeType(&library)) Fail("FreeType did not start");
  FT_Face face;
  if (FT_New_Face(library, fontPath.c_str(), 0, &face)) Fail(fontPath + ": not a font FreeType can read");
  // A width of 0 tells FreeType to use the same size as the height.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight))) Fail("cannot set the pixel size");

  // FreeType gives these metrics in 64ths of a pixel, so the shift by 6 leaves whole pixels.
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);

  std::vector<Glyph> glyphs;
  for (uint16_t code : Characters(textForm)) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 means the font has no such character. It gets no record, so the glyph count can be
    // lower than the character list.
    if (index == 0) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
      Fail("cannot render character " + std::to_string(code));
    }
    // This bitmap belongs to the face's single glyph slot and the next load overwrites it, which
    // is why its pixels are copied out within this pass.
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    Glyph g;
    g.code = code;
    g.width = static_cast<int32_t>(bitmap.width);
    g.height = static_cast<int32_t>(bitmap.rows);
    g.xOffset = face->glyph->bitmap_left;
    // bitmap_top counts up from the baseline, while yOffset counts down from the ascender line:
    // ascender 18 and top 14 give 4. A glyph that rises above the ascender gets a negative value.
    g.yOffset = ascender - face->glyph->bitmap_top;
    // Adding 32, half a pixel, rounds to the nearest: 610 is 9.53 pixels, and 642 >> 6 gives 10.
    g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int row = 0; row < g.height; ++row) {
      // Source rows lie pitch bytes apart, which may be more than the width, so they are copied
      // one at a time. An empty bitmap, such as a space, has no rows and skips the loop.
      std::memcpy(&g.coverage[static_cast<size_t>(row) * g.width], bitmap.buffer + row * bitmap.pitch,
                  static_cast<size_t>(g.width));
    }
    glyphs.push_back(std::move(g));
  }

  std::vector<Kerning> kerning;
  if (FT_HAS_KERNING(face)) {
    // Tries every ordered pair, a glyph with itself included, as the amount for "AV" need not be
    // that for "VA". The work grows with the square of the glyph count.
    for (const Glyph &a : glyphs) {
      for (const Glyph &b : glyphs) {
        FT_Vector delta;
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code), FT_Get_Char_Index(face, b.code), FT_KERNING_DEFAULT,
                           &delta) == 0) {
          // Rounds to the nearest pixel alike on both sides of zero: 40 gives 72 / 64 = 1, -40
          // gives -72 / 64 = -1, and 20 gives 0 and is dropped. A shift in place of the division
          // would pull negative amounts down.
          const int amount = static_cast<int>((delta.x + (delta.x >= 0 ? 32 : -32)) / 64);
          if (amount != 0) kerning.push_back({a.code, b.code, amount});
        }
      }
    }
  }

  // Smallest power-of-two page that holds every glyph.
  int pageWidth = 64, pageHeight = 64;
  // The page grows 64x64, 128x64, 128x128, 256x128 and so on, and each try places all glyphs anew.
  // 4096x4096 is the last size tried; the next doubling of the width ends the run.
  while (Pack(glyphs, pageWidth, pageHeight) < 0) {
    if (pageWidth <= pageHeight) pageWidth *= 2;
    else pageHeight *= 2;
    if (pageWidth > 4096) Fail("glyphs do not fit a 4096 page");
  }

  // Uncompressed true-colour TGA, top-left origin, 8 alpha bits; pixels in BGRA order.
  std::vector<uint8_t> image(18, 0);
  image[2] = 2;
  // Width and height are 16-bit fields, low byte first.
  image[12] = static_cast<uint8_t>(pageWidth);
  image[13] = static_cast<uint8_t>(pageWidth >> 8);
  image[14] = static_cast<uint8_t>(pageHeight);
  image[15] = static_cast<uint8_t>(pageHeight >> 8);
  image[16] = 32;
  // 0x20 puts the first row at the top and 0x08 is the count of alpha bits. Without the first,
  // readers would show the page upside down.
  image[17] = 0x28;
  // Starts at zero, so the gaps between glyphs and the unused rest of the page stay fully
  // transparent.
  std::vector<uint8_t> alpha(static_cast<size_t>(pageWidth) * pageHeight, 0);
  for (const Glyph &g : glyphs) {
    for (int row = 0; row < g.height; ++row) {
      std::memcpy(&alpha[static_cast<size_t>(g.y + row) * pageWidth + g.x], &g.coverage[static_cast<size_t>(row) * g.width],
                  static_cast<size_t>(g.width));
    }
  }
  for (uint8_t a : alpha) {
    // Colour is white even where alpha is 0, so filtering at a glyph's edge blends coverage only
    // and brings in no dark fringe.
    image.insert(image.end(), {255, 255, 255, a});
  }

  // From here on errors return instead of calling the local Fail: std::exit would skip the
  // destructor of outputs and leave the temporaries on disk.
  tool::OutputSet outputs;
  std::string writeError;
  if (textForm) {
    const std::string outBase = outPath;
    // The description names the page without its directory: "out/menu" gives "menu.tga". With no
    // slash find_last_of returns npos, and adding 1 wraps to 0, so the whole name is kept.
    const std::string pageFile = outBase.substr(outBase.find_last_of('/') + 1) + ".tga";
    const std::string description = TextDescription(face->family_name ? face->family_name : "", pixelHeight,
                                                    lineHeight, ascender, pageWidth, pageHeight, pageFile, glyphs,
                                                    kerning);
    if (!WriteFile(outputs, outBase + ".tga", image, &writeError) ||
        !WriteFile(outputs, outBase + ".fnt", std::vector<uint8_t>(description.begin(), description.end()),
                   &writeError))
      return tool::Fail("fontgen", writeError);
  } else {
    std::vector<uint8_t> out = {'f', 'n', 't', '0', '1', 0, 0, 0};
    Put32(out, lineHeight);
    Put32(out, pageWidth);
    Put32(out, pageHeight);
    // The size counts the 18 header bytes as well: a 64x64 page is 18 + 4 * 4096 = 16402.
    Put32(out, static_cast<int32_t>(image.size()));
    Put32(out, static_cast<int32_t>(glyphs.size()));
    Put32(out, static_cast<int32_t>(kerning.size()));
    for (const Glyph &g : glyphs) {
      Put16(out, g.code);
      // Fills the record to 2 + 2 + 7 * 4 = 32 bytes and keeps its 32-bit fields on multiples of
      // four.
      Put16(out, 0);
      for (int32_t v : {g.xOffset, g.yOffset, g.x, g.y, g.width, g.height, g.advance}) Put32(out, v);
    }
    for (const Kerning &k : kerning) {
      Put16(out, k.first);
      Put16(out, k.second);
      Put32(out, k.amount);
    }
    out.insert(out.end(), image.begin(), image.end());
    if (!WriteFile(outputs, outPath, out, &writeError)) return tool::Fail("fontgen", writeError);
  }
  if (!outputs.Commit(&writeError)) return tool::Fail("fontgen", writeError);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return tool::Done;
}
