#pragma once
// The whole image files that scene packs carry: what kind of file each is and how large.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Scene/Scene.pb.h"

namespace ScenePack {

enum class ImageFileType { Unknown, Dds, Png, Tga, Jpeg, Bmp };

const char* GetImageFileTypeName(ImageFileType type);

// The kind of file by its own signature; TGA files have none and come out Unknown.
ImageFileType DetectImageFileType(std::string_view data);

// The kind of file that a name's extension stands for, compared without regard to letter case.
ImageFileType GetImageFileTypeFromName(std::string_view name);

struct ImageInfo {
  ImageFileType type = ImageFileType::Unknown;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Checks an image record: it has data, its header is complete, and the content is of the kind its name's
// extension says (TGA is taken on its extension alone). Gives the kind and, for DDS and PNG, the pixel size.
bool ReadImageInfo(const TextureImage& image, ImageInfo& info, std::string* error = nullptr);

}  // namespace ScenePack
