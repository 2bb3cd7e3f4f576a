/*
 * Finds an image's file type and, for DDS and PNG, its width and height, without decoding pixels.
 * ReadImageInfo lets the leading bytes decide the type and uses the name's extension as a
 * cross-check, and as the only sign of a TGA. Failures go through Reject, which fills the message
 * if the caller wants one and returns false for direct return.
 */
#include "Engine/Scene/ImagePayload.h"

#include <algorithm>
#include <cctype>

namespace ScenePack {

namespace {

uint32_t LoadLE32(const unsigned char* p) {
  // Widening before the shift keeps a high byte out of the sign bit of int; the caller must have
  // four readable bytes. 00 01 00 00 reads as 256 here and as 65536 in LoadBE32.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t LoadBE32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool StartsWith(std::string_view data, std::string_view prefix) {
  return data.size() >= prefix.size() && data.compare(0, prefix.size(), prefix) == 0;
}

bool Reject(std::string* error, const std::string& name, const std::string& reason) {
  if (error) *error = "image \"" + name + "\": " + reason;
  return false;
}

constexpr std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t DdsHeaderSize = 4 + 124;  // magic and DDS_HEADER
constexpr std::size_t PngHeaderSize = 8 + 8 + 13;  // signature, IHDR length and type, IHDR data

}  // namespace

const char* GetImageFileTypeName(ImageFileType type) {
  switch (type) {
    case ImageFileType::Dds: return "DDS";
    case ImageFileType::Png: return "PNG";
    case ImageFileType::Tga: return "TGA";
    case ImageFileType::Jpeg: return "JPEG";
    case ImageFileType::Bmp: return "BMP";
    case ImageFileType::Unknown: break;
  }
  return "unknown";
}

ImageFileType DetectImageFileType(std::string_view data) {
  if (StartsWith(data, "DDS ")) return ImageFileType::Dds;
  if (StartsWith(data, PngSignature)) return ImageFileType::Png;
  if (StartsWith(data, "\xFF\xD8\xFF")) return ImageFileType::Jpeg;
  if (StartsWith(data, "BM")) return ImageFileType::Bmp;
  // A TGA file has no leading signature, so it ends up here too.
  return ImageFileType::Unknown;
}

ImageFileType GetImageFileTypeFromName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ImageFileType::Unknown;
  // Only the text after the last dot counts, in any letter case: "wall.old.PNG" is a PNG.
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "dds") return ImageFileType::Dds;
  if (extension == "png") return ImageFileType::Png;
  if (extension == "tga") return ImageFileType::Tga;
  if (extension == "jpg" || extension == "jpeg") return ImageFileType::Jpeg;
  if (extension == "bmp") return ImageFileType::Bmp;
  return ImageFileType::Unknown;
}

bool ReadImageInfo(const TextureImage& image, ImageInfo& info, std::string* error) {
  info = ImageInfo{};
  const std::string_view data = image.data();
  if (data.empty()) return Reject(error, image.name(), "no data");

  const ImageFileType named = GetImageFileTypeFromName(image.name());
  const ImageFileType content = DetectImageFileType(data);
  if (named == ImageFileType::Tga && content == ImageFileType::Unknown) {
    info.type = ImageFileType::Tga;
    return true;
  }
  if (content == ImageFileType::Unknown) return Reject(error, image.name(), "not an image file of a known kind");
  // An unknown or missing extension is accepted; only a known one must agree with the content.
  if (named != ImageFileType::Unknown && named != content)
    return Reject(error, image.name(),
                  std::string("named as ") + GetImageFileTypeName(named) + " but holds " +
                      GetImageFileTypeName(content));

  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  info.type = content;
  if (content == ImageFileType::Dds) {
    if (data.size() < DdsHeaderSize) return Reject(error, image.name(), "DDS header cut short");
    if (LoadLE32(bytes + 4) != 124) return Reject(error, image.name(), "DDS header of the wrong size");
    // DDS stores height before width.
    info.height = LoadLE32(bytes + 12);
    info.width = LoadLE32(bytes + 16);
  } else if (content == ImageFileType::Png) {
    // IHDR must be the first chunk: its type follows the 8-byte signature and a 4-byte length,
    // hence offset 12.
    if (data.size() < PngHeaderSize || data.compare(12, 4, "IHDR") != 0)
      return Reject(error, image.name(), "PNG header cut short");
    info.width = LoadBE32(bytes + 16);
    info.height = LoadBE32(bytes + 20);
  }
  // For JPEG and BMP only the type is set; width and height stay as ImageInfo{} left them.
  return true;
}

}  // namespace ScenePack
