/*
 * Checks CutDdsMipLevels directly on DDS files built in memory, then loads damaged files through
 * whole maps. The first test compares the cut file with the original's bytes; the second expects
 * an empty result where a cut does not apply or the header claims more than the file holds. The
 * third puts such files into diffuse, alpha and environment maps, with a size modifier fixed at 16
 * so that the record's width decides whether a cut is asked.
 */
#include <string>
#include <vector>

#include "DdsFiles.h"
#include "Engine/Graphics/TexMap/AlphaMap.h"
#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "Engine/Graphics/TexMap/EnvironmentMap.h"
#include "TexMapFixture.h"

using DdsFiles::Compressed;
using DdsFiles::Get32;
using DdsFiles::Header;

TEST(DdsCut, TopLevelsLeaveWithTheirBytes) {
  struct Case {
    const char *what;
    std::string file;
    UINT skip;
    uint32_t width, height, mipCount;  // of the cut file
    // Size of the levels removed. DXT1 takes half a byte a pixel, so levels of 256x256 and 128x128
    // are 32768 + 8192 = 40960 bytes; DXT3 and DXT5 take a whole byte.
    size_t cutBytes;
  };
  const Case cases[] = {
      {"DXT1 256x256, 9 levels, 2 cut", Compressed("DXT1", 256, 256, 9), 2, 64, 64, 7, 256 * 256 / 2 + 128 * 128 / 2},
      {"DXT5 counts 16 bytes a block", Compressed("DXT5", 64, 32, 7), 1, 32, 16, 6, 64 * 32},
      {"DXT3 non-square", Compressed("DXT3", 16, 64, 7), 2, 4, 16, 5, 16 * 64 + 8 * 32},
      // The cut stops at the last level; the small levels still hold whole 4x4 blocks.
      {"more levels asked than there are", Compressed("DXT1", 4, 4, 3), 5, 1, 1, 1, 8 + 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> cut = CutDdsMipLevels(c.file, c.skip);
    // Asserted, since the reads at fixed offsets below would run past the end of an empty result.
    ASSERT_EQ(cut.size(), c.file.size() - c.cutBytes);
    // Offsets count from the file's start, magic included, and a DDS header stores the height
    // before the width.
    EXPECT_EQ(Get32(cut.data(), 12), c.height);
    EXPECT_EQ(Get32(cut.data(), 16), c.width);
    EXPECT_EQ(Get32(cut.data(), 28), c.mipCount);
    // The rest of the header is the file's own; the data starts at the first level kept.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(cut.data()) + 84, 4), c.file.substr(84, 4));
    // 128 is the 4-byte magic plus the 124-byte header. For DXT5 64x32 with one level cut, the
    // data must match the file from 128 + 2048 = 2176 on.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(cut.data()) + 128, cut.size() - 128),
              c.file.substr(128 + c.cutBytes));
  }
}

TEST(DdsCut, FilesWithNothingToCutOrALyingHeaderAreUsedAsTheyAre) {
  const std::string good = Compressed("DXT1", 16, 16, 5);
  std::string notDds = good;
  notDds[0] = 'X';
  struct Row {
    const char *what;
    std::string file;
    UINT skip;
  };
  // The claimed sizes are picked for 32-bit arithmetic: 65536 * 65536 wraps to 0, and 0xFFFFFFFF +
  // 3, the rounding up to whole blocks, wraps to 2, which gives 0 blocks.
  const Row rows[] = {
      {"no levels to cut", good, 0},
      {"empty file", std::string(), 2},
      {"shorter than its header", good.substr(0, 127), 1},
      {"a header alone", good.substr(0, 128), 1},
      {"not a DDS file", notDds, 1},
      {"uncompressed pixels", Header(nullptr, 4, 4, 3) + std::string(64 + 16 + 4, '\1'), 1},
      {"cube file", Header("DXT1", 4, 4, 3, DdsFiles::kCaps2CubeAllFaces) + std::string(6 * 24, '\1'), 1},
      {"one level", Compressed("DXT1", 16, 16, 1), 1},
      {"no level count", Compressed("DXT1", 16, 16, 1).replace(28, 4, 4, '\0'), 1},
      {"zero width", Header("DXT1", 0, 16, 3) + std::string(64, '\1'), 1},
      // Levels that the file does not hold.
      {"truncated data", good.substr(0, good.size() - 130), 1},
      {"cut would leave the header alone", Header("DXT1", 4, 4, 2) + std::string(8, '\1'), 1},
      // Sizes whose product wraps 32 bits, or whose block count does: no wrapped small cut.
      {"65536 x 65536 claimed", Header("DXT1", 65536, 65536, 17) + std::string(4096, '\1'), 1},
      {"4G x 4G claimed", Header("DXT5", 0xFFFFFFFFu, 0xFFFFFFFFu, 32) + std::string(4096, '\1'), 31},
      {"all levels of a huge claim", Header("DXT1", 0x80000000u, 2, 32) + std::string(4096, '\1'), 0xFFFFFFFFu},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // An empty result means that no cut was made and the caller keeps the original file.
    EXPECT_TRUE(CutDdsMipLevels(r.file, r.skip).empty());
  }
}

namespace {

// Loads every file at 16x16, so that a larger record width asks for a cut.
class Sixteen : public Map::CTextureSizeModifier {
public:
  void ModifyTextureSize(const std::string &, UINT &width, UINT &height) override { width = height = 16; }
};

}  // namespace

TEST_F(TexMapTest, TruncatedAndHostileDdsFilesGiveNoTextureAndKeepTheRest) {
  Sixteen sixteen;
  Map::SetTextureSizeModifier(&sixteen);
  // Its levels take 128 + 32 + 8 + 8 + 8 = 184 bytes, so the rows below that keep 40 bytes of data
  // lack even a whole first level.
  const std::string good = Compressed("DXT1", 16, 16, 5);
  struct Case {
    const char *what;
    std::string file;
    int recordWidth;  // loaded at 16: 32 and 64 ask for a cut
  };
  const Case cases[] = {
      {"header cut short", good.substr(0, 100), 16},
      {"header cut short, with a cut asked", good.substr(0, 100), 64},
      {"levels missing", good.substr(0, 128 + 40), 16},
      {"levels missing, with a cut asked", good.substr(0, 128 + 40), 32},
      {"huge claimed size", Header("DXT1", 65536, 65536, 17) + std::string(256, '\1'), 16},
      {"huge claimed size, with a cut asked", Header("DXT1", 65536, 65536, 17) + std::string(256, '\1'), 64},
      {"wrapping claimed size", Header("DXT5", 0xFFFFFFFFu, 0xFFFFFFFFu, 32) + std::string(256, '\1'), 64},
      {"zero size", Header("DXT1", 0, 0, 1) + std::string(8, '\1'), 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reuses the same two file names, so a texture or image left from the case before
    // could be found instead of the new one.
    m_Context.textureCache.Clear();
    m_Context.images.clear();
    AddImage("bad.dds", c.file);
    AddImage("good.tga", ScenePackTool::WriteTga(Solid(16, 0xFF204060)));
    const size_t logStart = LogText().size();
    DiffuseMap diffuse;
    AlphaMap alpha;
    for (Map *map : {static_cast<Map *>(&diffuse), static_cast<Map *>(&alpha)}) {
      // The bad file fails alone: the map keeps the good frame after it.
      LoadInto(*map, Record({"bad.dds", "good.tga"}, c.recordWidth, 16));
      // The failed file leaves no empty entry, so the good frame sits at index 0.
      ASSERT_EQ(map->m_Textures.size(), 1u);
      EXPECT_EQ(LevelDesc(map->m_Textures[0]).Width, 16u);
    }
    EXPECT_EQ(m_Context.textureCache.Find("bad.dds", MAP_KIND_DIFFUSE), nullptr);
    EXPECT_NE(LogText().find("Error loading texture bad.dds: ", logStart), std::string::npos);

    // The bad file is the only one in this record, so there is neither a cube nor a plain image to
    // fall back on.
    EnvironmentMap environment;
    LoadInto(environment, Record({"bad.dds"}, 16, 16));
    EXPECT_EQ(environment.m_CubeTexture, nullptr);
    EXPECT_EQ(environment.GetCurrentTexture(), nullptr);
    EXPECT_NE(LogText().find("Error creating EnvironmentMap bad.dds: ", logStart), std::string::npos);
  }
}
