// Draws the show's shared textures (Pictures.h) and writes them as DDS with full mip chains (DXT1, DXT5 or
// A8R8G8B8; the environment as a cube), PNG, TGA, JPEG or an icon file.
// Usage: texgen [--font FILE] LIST OUTPUT_DIR   (the list format is described at the top of the list)
// Every line is checked before any picture is drawn, and all files are moved into place together.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ImageData.h"
#include "Pictures.h"
#include "ToolSupport.h"

namespace {

using namespace fernmoor::d3dx;

constexpr const char *Tool = "texgen";

struct Texture {
  std::string name, kind, format;
  unsigned size = 0;
};

// The length is compared first, because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The file ending each format is written with.
std::string ExtensionOf(const std::string &format) {
  if (format == "dxt1" || format == "dxt5" || format == "argb") return ".dds";
  if (format == "png" || format == "tga" || format == "ico") return "." + format;
  if (format == "jpeg") return ".jpg";
  // The empty result doubles as the test for an unknown format in ReadTexture.
  return "";
}

// Parses one line into *t and checks it, stopping at the first problem. The fields are stored
// before they are checked, so *t is usable only when the result is true.
bool ReadTexture(const std::string &line, Texture *t, std::string *problem) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  // Fields are split at white space, so a file name cannot contain any.
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() != 4) {
    *problem = "a texture line has four fields, this one " + std::to_string(fields.size());
    return false;
  }
  t->name = fields[0], t->kind = fields[1], t->format = fields[3];
  long size = 0;
  if (!tool::ParseInteger(fields[2], &size) || size < 16 || size > 4096) {
    *problem = "the size must be a whole number from 16 to 4096, not \"" + fields[2] + "\"";
    return false;
  }
  // The range check above makes this narrowing from long lossless.
  t->size = static_cast<unsigned>(size);
  const std::vector<std::string> &kinds = texgen::Kinds();
  if (std::find(kinds.begin(), kinds.end(), t->kind) == kinds.end()) {
    std::string known;
    for (const std::string &k : kinds) known += (known.empty() ? "" : ", ") + k;
    *problem = "the kind is one of " + known + ", not \"" + t->kind + "\"";
    return false;
  }
  const std::string extension = ExtensionOf(t->format);
  if (extension.empty()) {
    *problem = "the format is dxt1, dxt5, argb, png, tga, jpeg or ico, not \"" + t->format + "\"";
    return false;
  }
  std::string lower = t->name;
  // Only this copy is lowered for the comparison; the file keeps the case given in the list. The
  // unsigned char parameter matters, since tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!EndsWith(lower, extension)) {
    *problem = "a " + t->format + " file is named with \"" + extension + "\"";
    return false;
  }
  // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is 296.
  if (extension == ".dds" && (t->size & (t->size - 1)) != 0) {
    *problem = "a DDS side is a power of two, so that its mip chain runs down to 1";
    return false;
  }
  // The other encoders write just the first image, so five of the six faces would be lost.
  if (t->kind == "environment" && extension != ".dds") {
    *problem = "the environment is a cube and only DDS holds one";
    return false;
  }
  if (t->name.find('/') != std::string::npos) {
    *problem = "a texture's name is a file name, without folders";
    return false;
  }
  return true;
}

std::string Bytes(const std::vector<BYTE> &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each face with every level down to 1×1.
bool EncodeDdsChain(const std::vector<FloatImage> &faces, D3DFORMAT format, std::string *out) {
  ImageSet set;
  UINT levels = 0;
  // Counts the halvings of the longer side down to 1, so 256 gives 9 levels. A logo of 256×96 also
  // gets 9, its height staying at 1 for the last ones.
  for (UINT s = std::max(faces[0].width, faces[0].height); s; s /= 2) ++levels;
  set.info = {faces[0].width, faces[0].height, 1, levels, format,
              faces.size() == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  set.faces = static_cast<UINT>(faces.size());
  // Surfaces are stored face by face, each with its levels from large to small, so level l of face
  // f sits at f * levels + l.
  for (const FloatImage &face : faces) {
    FloatImage level = face;
    for (UINT l = 0; l < levels; ++l) {
      set.surfaces.push_back(FromFloat(level, format));
      // The next level is made from the float image, not from the surface just converted, so
      // rounding and compression losses do not add up along the chain.
      if (l + 1 < levels) level = texgen::HalfSize(level);
    }
  }
  std::vector<BYTE> bytes;
  if (FAILED(EncodeDds(set, &bytes))) return false;
  *out = Bytes(bytes);
  return true;
}

// Both helpers write the low byte first by shifting, so the result does not depend on the byte
// order of the machine.
void PutU16(std::string &o, unsigned v) { o += static_cast<char>(v & 0xFF), o += static_cast<char>((v >> 8) & 0xFF); }
void PutU32(std::string &o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An icon file of the image and its half size: 32-bit device-independent bitmaps with an empty AND mask.
std::string EncodeIcon(const FloatImage &large) {
  // The larger image comes first, and the directory and the bodies below keep this order.
  const std::vector<FloatImage> images = {large, texgen::HalfSize(large)};
  std::vector<std::string> bodies;
  for (const FloatImage &image : images) {
    std::string b;
    // The height is doubled because the bitmap counts the colour rows and the mask rows together:
    // 48 pixels are announced as 96.
    PutU32(b, 40), PutU32(b, image.width), PutU32(b, image.height * 2), PutU16(b, 1), PutU16(b, 32);
    // Six zero fields of 4 bytes bring the header from 16 to the 40 bytes it declares.
    PutU32(b, 0), PutU32(b, 0), PutU32(b, 0), PutU32(b, 0), PutU32(b, 0), PutU32(b, 0);
    // The test comes before the decrement, so the unsigned y runs from height - 1 to 0 and the
    // loop ends without wrapping.
    for (UINT y = image.height; y-- > 0;)  // bottom-up rows of BGRA
      for (UINT x = 0; x < image.width; ++x) {
        const Rgba8 c = ToRgba8(image.at(x, y));
        b += static_cast<char>(c.b), b += static_cast<char>(c.g), b += static_cast<char>(c.r), b += static_cast<char>(c.a);
      }
    // The mask holds one bit per pixel, with rows padded to 4 bytes: 48 pixels take 8 bytes, not
    // 6.
    const UINT maskRow = ((image.width + 31) / 32) * 4;
    b.append(static_cast<size_t>(maskRow) * image.height, '\0');
    bodies.push_back(b);
  }
  std::string o;
  PutU16(o, 0), PutU16(o, 1), PutU16(o, static_cast<unsigned>(images.size()));
  // The bodies follow the 6-byte header and one 16-byte entry per image, so with two images the
  // first body starts at byte 38.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // One byte cannot hold 256, which the format writes as 0.
    o += static_cast<char>(images[i].width >= 256 ? 0 : images[i].width);
    o += static_cast<char>(images[i].height >= 256 ? 0 : images[i].height);
    // Appended as characters on purpose: an empty string literal would add no byte and shift the
    // rest of the entry.
    o += '\0', o += '\0';
    PutU16(o, 1), PutU16(o, 32), PutU32(o, static_cast<uint32_t>(bodies[i].size())), PutU32(o, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const std::string &b : bodies) o += b;
  return o;
}

bool Encode(const Texture &t, const std::vector<FloatImage> &images, std::string *out) {
  std::vector<BYTE> bytes;
  if (t.format == "dxt1") return EncodeDdsChain(images, D3DFMT_DXT1, out);
  if (t.format == "dxt5") return EncodeDdsChain(images, D3DFMT_DXT5, out);
  if (t.format == "argb") return EncodeDdsChain(images, D3DFMT_A8R8G8B8, out);
  if (t.format == "ico") {
    *out = EncodeIcon(images[0]);
    return true;
  }
  // Starts as a failure, so a format that matches no branch is reported instead of giving an empty
  // file.
  HRESULT hr = E_FAIL;
  if (t.format == "png") hr = EncodePng(images[0], true, &bytes);
  else if (t.format == "tga") hr = EncodeTga(images[0], true, &bytes);
  else if (t.format == "jpeg") hr = EncodeJpeg(images[0], 92, &bytes);
  if (FAILED(hr)) return false;
  *out = Bytes(bytes);
  return true;
}

}  // namespace

// Works in three passes: read and check the whole list, draw and encode each texture, then commit
// the outputs. An error in any pass returns before Commit is reached.
int main(int argc, char **argv) {
  tool::CommandLine command(Tool, "texgen [--font FILE] LIST OUTPUT_DIR", {{"--font", true, false}}, 2, 2);
  if (!command.Parse(argc, argv)) return command.ExitCode();
  const std::string listPath = command.Positional()[0], outputDir = command.Positional()[1];
  const std::string font = command.Has("--font") ? command.Value("--font") : "";
  std::string text, error;
  if (!tool::ReadInput(listPath, &text, &error)) return tool::Fail(Tool, error);

  std::vector<std::pair<Texture, int>> textures;
  std::istringstream list(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(list, line)) {
    ++lineNumber;
    // Lists with Windows line ends leave a carriage return here. Without this step a blank line
    // would count as a texture line with no fields.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    Texture t;
    std::string problem;
    if (!ReadTexture(line, &t, &problem)) {
      // The name is read again from the line, because t stays empty when the number of fields was
      // wrong.
      std::istringstream record(line);
      std::string name;
      record >> name;
      return tool::Fail(Tool, tool::Where(listPath, lineNumber, name, problem));
    }
    // The line number travels with the texture, so that errors while drawing or encoding can still
    // point into the list.
    textures.emplace_back(t, lineNumber);
  }
  if (textures.empty()) return tool::Fail(Tool, listPath + ": lists no texture");

  tool::OutputSet outputs;
  for (const auto &[t, at] : textures) {
    std::string problem;
    // The file name is the seed: renaming a texture that uses noise changes its picture, and two
    // names of one kind look different.
    const std::vector<FloatImage> images = texgen::Draw(t.kind, t.size, t.name, font, &problem);
    if (images.empty()) return tool::Fail(Tool, tool::Where(listPath, at, t.name, problem));
    std::string bytes;
    if (!Encode(t, images, &bytes)) return tool::Fail(Tool, tool::Where(listPath, at, t.name, "cannot encode it as " + t.format));
    if (!outputs.Write(outputDir + "/" + t.name, bytes, &error)) return tool::Fail(Tool, error);
  }
  // Reached only after every texture has been drawn, encoded and handed over without an error.
  if (!outputs.Commit(&error)) return tool::Fail(Tool, error);
  return tool::Done;
}
