/*
 * Checks how image bytes are recognised and measured: by their leading signature, by the extension
 * of a name, and by ReadImageInfo, which holds the two against each other. The images come from
 * the generators, so the expected sizes follow from the picture arguments. A good image gives its
 * type and size, a bad one gives false and an error text. Both ReadImageInfo tests loop over a
 * table, and SCOPED_TRACE puts the failing row's name into the output.
 */
#include "Engine/Scene/ImagePayload.h"

#include <gtest/gtest.h>

#include "ImageGenerators.h"

namespace {

ScenePack::TextureImage Image(const std::string& name, const std::string& data) {
  ScenePack::TextureImage image;
  image.set_name(name);
  image.set_data(data);
  return image;
}

}  // namespace

TEST(ImagePayload, KindsBySignatureAndName) {
  using ScenePack::ImageFileType;
  const ScenePackTool::Picture picture = ScenePackTool::MakeSolidPicture(4, 4, 0xFF00FF00);
  EXPECT_EQ(ScenePack::DetectImageFileType(ScenePackTool::WriteDds(picture, false, false)), ImageFileType::Dds);
  EXPECT_EQ(ScenePack::DetectImageFileType(ScenePackTool::WritePng(picture)), ImageFileType::Png);
  // TGA has no leading signature, so the bytes alone give Unknown. The name has to settle it,
  // which is why "x.tga" maps to Tga below and why ReadImageInfo accepts "d.tga" but reports its
  // size as 0 by 0.
  EXPECT_EQ(ScenePack::DetectImageFileType(ScenePackTool::WriteTga(picture)), ImageFileType::Unknown);
  EXPECT_EQ(ScenePack::DetectImageFileType("\xFF\xD8\xFF\xE0"), ImageFileType::Jpeg);
  EXPECT_EQ(ScenePack::DetectImageFileType("BM...."), ImageFileType::Bmp);
  EXPECT_EQ(ScenePack::DetectImageFileType(""), ImageFileType::Unknown);

  EXPECT_EQ(ScenePack::GetImageFileTypeFromName("Bark01.DDS"), ImageFileType::Dds);
  EXPECT_EQ(ScenePack::GetImageFileTypeFromName("a.b.png"), ImageFileType::Png);
  EXPECT_EQ(ScenePack::GetImageFileTypeFromName("logo.jpg"), ImageFileType::Jpeg);
  EXPECT_EQ(ScenePack::GetImageFileTypeFromName("noextension"), ImageFileType::Unknown);
  EXPECT_EQ(ScenePack::GetImageFileTypeFromName("x.tga"), ImageFileType::Tga);
}

TEST(ImagePayload, ReadsSizesOfGeneratedImages) {
  const ScenePackTool::Picture picture = ScenePackTool::MakeCheckerPicture(64, 128, 8, 0xFFFFFFFF, 0xFF000000);
  struct Case {
    const char* name;
    std::string data;
    ScenePack::ImageFileType type;
    uint32_t width, height;
  };
  const Case cases[] = {
      {"a.dds", ScenePackTool::WriteDds(picture, true, true), ScenePack::ImageFileType::Dds, 64, 128},
      {"b.dds", ScenePackTool::WriteDds(picture, false, false), ScenePack::ImageFileType::Dds, 64, 128},
      {"c.png", ScenePackTool::WritePng(picture), ScenePack::ImageFileType::Png, 64, 128},
      {"d.tga", ScenePackTool::WriteTga(picture), ScenePack::ImageFileType::Tga, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenePack::ImageInfo info;
    std::string error;
    ASSERT_TRUE(ScenePack::ReadImageInfo(Image(c.name, c.data), info, &error)) << error;
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
  }
  // DXT1 with a full mip chain: 128 header bytes, then 8 bytes a 4x4 block on every level down to 1x1.
  const std::string dds = ScenePackTool::WriteDds(picture, true, true);
  // The 64 by 128 picture has 16 by 32 blocks on the top level. Levels smaller than 4 pixels still
  // take a whole block, hence the last three ones. That makes 685 blocks, so the file is 128 +
  // 5480 = 5608 bytes.
  const std::size_t blocks = 16 * 32 + 8 * 16 + 4 * 8 + 2 * 4 + 1 * 2 + 1 + 1 + 1;
  EXPECT_EQ(dds.size(), 128 + 8 * blocks);
}

TEST(ImagePayload, RejectsImagesThatAreNotWhatTheyClaim) {
  const ScenePackTool::Picture picture = ScenePackTool::MakeSolidPicture(4, 4, 0xFF00FF00);
  const std::string dds = ScenePackTool::WriteDds(picture, false, false);
  // Both files are valid here, so each row below fails for one reason. Cutting the DDS to 100
  // bytes or the PNG to 20 keeps the signature but ends inside the header; 20 bytes of PNG stop
  // just before the height.
  const std::string png = ScenePackTool::WritePng(picture);
  struct Case {
    const char* name;
    std::string data;
    const char* reason;
  };
  const Case cases[] = {
      {"empty.dds", "", "no data"},
      {"text.dds", "hello", "not an image file"},
      {"swapped.dds", png, "named as DDS but holds PNG"},
      {"swapped.png", dds, "named as PNG but holds DDS"},
      {"short.dds", dds.substr(0, 100), "DDS header cut short"},
      {"short.png", png.substr(0, 20), "PNG header cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenePack::ImageInfo info;
    std::string error;
    EXPECT_FALSE(ScenePack::ReadImageInfo(Image(c.name, c.data), info, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
  }
}
