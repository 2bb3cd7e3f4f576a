/*
 * Follows a texture from a scene record to a Direct3D texture. The loader takes the bytes from the
 * scene's embedded images or else from the main storage, picks a format from the map's kind, the
 * file extension and the display, and creates the texture at the requested size. It may then turn
 * grey into alpha, and it keeps the result in a cache keyed by path and kind. Tests that load one
 * file repeatedly under different conditions clear that cache first, or they would get the earlier
 * texture back.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Graphics/TexMap/AlphaMap.h"
#include "Engine/Graphics/TexMap/DiffuseMap.h"
#include "Engine/Storage/MainStorage.h"
#include "TexMapFixture.h"

using ScenePackTool::WriteDds;
using ScenePackTool::WritePng;
using ScenePackTool::WriteTga;

TEST_F(TexMapTest, CacheSharesByPathAndKind) {
  AddImage("bark.tga", WriteTga(Solid(4, 0xFF336699)));
  const ScenePack::TextureMap record = Record({"bark.tga"}, 4, 4);

  DiffuseMap first, second, prefixed;
  LightMap light;
  LoadInto(first, record);
  LoadInto(second, record);
  LoadInto(light, record);
  // The prefix changes the map's name and so the cache key, but the image is still found under its
  // bare name.
  LoadInto(prefixed, record, "other");

  ASSERT_EQ(first.m_Textures.size(), 1u);
  ASSERT_EQ(second.m_Textures.size(), 1u);
  // Same file, same kind: one texture, and the second map did not make it.
  EXPECT_EQ(first.m_Textures[0], second.m_Textures[0]);
  EXPECT_TRUE(first.m_CreatedTexture);
  EXPECT_FALSE(second.m_CreatedTexture);
  // Same file, another kind (or another prefix): a texture of its own.
  ASSERT_EQ(light.m_Textures.size(), 1u);
  EXPECT_NE(light.m_Textures[0], first.m_Textures[0]);
  EXPECT_TRUE(light.m_CreatedTexture);
  EXPECT_NE(prefixed.m_Textures[0], first.m_Textures[0]);
  EXPECT_EQ(prefixed.m_Name, "otherbark.tga");
  EXPECT_EQ(first.m_Name, "bark.tga");
  // The three entries are bark.tga as diffuse, bark.tga as light, and otherbark.tga as diffuse.
  EXPECT_EQ(m_Context.textureCache.Size(), 3u);
  EXPECT_EQ(m_Context.textureCache.Find("bark.tga", MAP_KIND_DIFFUSE), first.m_Textures[0]);
  EXPECT_EQ(m_Context.textureCache.Find("bark.tga", MAP_KIND_LIGHT), light.m_Textures[0]);
  EXPECT_EQ(m_Context.textureCache.Find("bark.tga", MAP_KIND_ALPHA), nullptr);
  // The texture-memory counters and the resource manager saw each created texture once.
  EXPECT_EQ(m_RD->m_LoadedTextureMemory, 3 * 4 * 4 * 4);
}

TEST_F(TexMapTest, CacheOwnsOneReferenceOfEachTexture) {
  IDirect3DTexture9 *first = MakeTexture(4, 1, D3DFMT_A8R8G8B8, 0);
  IDirect3DTexture9 *second = MakeTexture(4, 1, D3DFMT_A8R8G8B8, 0);
  // The cache takes over these references; the test keeps one more of each.
  first->AddRef();
  second->AddRef();
  {
    CTextureCache cache;
    cache.Insert("a.tga", MAP_KIND_DIFFUSE, first);
    cache.Insert("a.tga", MAP_KIND_DIFFUSE, first);  // the same texture again: still one reference
    // AddRef returns the new count, which makes it a probe: one for the cache, one for the test
    // and one for the probe itself give 3. The Release that follows undoes the probe.
    EXPECT_EQ(first->AddRef(), 3u);
    first->Release();
    // Another texture under the key releases the earlier one.
    cache.Insert("a.tga", MAP_KIND_DIFFUSE, second);
    // The cache has dropped its reference, so the test's own and the probe remain.
    EXPECT_EQ(first->AddRef(), 2u);
    first->Release();
    EXPECT_EQ(cache.Find("a.tga", MAP_KIND_DIFFUSE), second);
    EXPECT_EQ(cache.Find("a.tga", MAP_KIND_LIGHT), nullptr);
    // The path is compared with its case.
    EXPECT_EQ(cache.Find("A.tga", MAP_KIND_DIFFUSE), nullptr);
  }
  // The cache went with its reference.
  EXPECT_EQ(second->AddRef(), 2u);
  second->Release();
  // The test's reference was the last one, so a count of 0 proves that nothing leaked.
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(TexMapTest, FlipBookFramesKeepTheirOrderAndMissingFilesAreSkipped) {
  AddImage("f0.tga", WriteTga(Solid(4, 0xFF000001)));
  AddImage("f2.tga", WriteTga(Solid(4, 0xFF000002)));
  DiffuseMap map;
  LoadInto(map, Record({"f0.tga", "missing.tga", "f2.tga"}, 4, 4));
  // A missing file leaves no gap: f2.tga moves up from place 2 to index 1, and the flip-book has
  // two frames instead of three.
  ASSERT_EQ(map.m_Textures.size(), 2u);
  EXPECT_EQ(Texel(map.m_Textures[0], 0, 0), 0xFF000001u);
  EXPECT_EQ(Texel(map.m_Textures[1], 0, 0), 0xFF000002u);
  EXPECT_NE(LogText().find("FAILED to find and load texture: missing.tga\n"), std::string::npos);
  EXPECT_TRUE(map.m_CreatedTexture);
}

namespace {

// Files in memory that count what is still open.
class MemoryFile : public Storage::IStorageFile {
public:
  explicit MemoryFile(const std::string &bytes) : m_Bytes(bytes) {}
  unsigned int GetSize() override { return static_cast<unsigned int>(m_Bytes.size()); }
  // A read is all or nothing. With 10 bytes and the position at 8, asking for 4 returns 0, copies
  // nothing and leaves the position at 8.
  int Read(void *destination, unsigned int count) override {
    if (m_Position + count > m_Bytes.size()) return 0;
    std::memcpy(destination, m_Bytes.data() + m_Position, count);
    m_Position += count;
    return 1;
  }
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = position; }
  // No direct view of the bytes is offered, so a reader has to go through Read.
  const void *GetData(unsigned int) override { return nullptr; }
  void ReleaseData() override {}

private:
  std::string m_Bytes;
  unsigned int m_Position = 0;
};

// A storage over a table of names and contents that counts its open files. A file returned by Open
// must come back through Close, which deletes it and lowers the count.
class MemoryStorage : public Storage::IStorage {
public:
  explicit MemoryStorage(std::map<std::string, std::string> files) : m_Files(std::move(files)) {}
  Storage::IStorageFile *Open(const std::string &name) override {
    const auto found = m_Files.find(name);
    // An unknown name returns null and does not count as open, so it must not be closed.
    if (found == m_Files.end()) return nullptr;
    ++m_Open;
    return new MemoryFile(found->second);
  }
  void Close(Storage::IStorageFile *file) override {
    --m_Open;
    delete file;
  }
  bool FindFiles(const std::string &, std::vector<std::string> *) override { return false; }
  int OpenCount() const { return m_Open; }

private:
  std::map<std::string, std::string> m_Files;
  int m_Open = 0;
};

}  // namespace

TEST_F(TexMapTest, FilesNotEmbeddedComeFromTheMainStorageWhichClosesThem) {
  MemoryStorage disk({{"leaf.tga", WriteTga(Solid(4, 0xFF00AA00))}, {"both.tga", WriteTga(Solid(4, 0xFF0000AA))}});
  // The main storage is a singleton and is handed the address of a local object, so the object has
  // to be removed again before this test ends.
  Storage::CMainStorage::Instance()->AddStorage(&disk, true);
  AddImage("both.tga", WriteTga(Solid(4, 0xFFAA0000)));
  DiffuseMap map;
  LoadInto(map, Record({"leaf.tga", "both.tga"}, 4, 4));
  // This comes before the first ASSERT, because a failing ASSERT leaves the test at once and the
  // singleton would keep a pointer to a dead object.
  Storage::CMainStorage::Instance()->RemoveStorage(&disk);
  ASSERT_EQ(map.m_Textures.size(), 2u);
  EXPECT_EQ(Texel(map.m_Textures[0], 0, 0), 0xFF00AA00u);
  // The scene's embedded image wins over a stored file of the same name.
  EXPECT_EQ(Texel(map.m_Textures[1], 0, 0), 0xFFAA0000u);
  // The count falls back to 0 when each opened file has been closed again; the green texel above
  // shows that leaf.tga really was read from here.
  EXPECT_EQ(disk.OpenCount(), 0);
}

TEST_F(TexMapTest, UnreadableImageGivesNoTextureAndALogLine) {
  // The length is given because the literal contains zero bytes. The 16 bytes are the 8-byte PNG
  // signature, the length of the first chunk and its name, and the data ends where the chunk's
  // contents should begin.
  AddImage("broken.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  DiffuseMap map;
  LoadInto(map, Record({"broken.png"}, 16, 16));
  EXPECT_TRUE(map.m_Textures.empty());
  // A failed load leaves no cache entry.
  EXPECT_EQ(m_Context.textureCache.Size(), 0u);
  EXPECT_NE(LogText().find("Error loading texture broken.png: D3DXERR_INVALIDDATA\n"), std::string::npos);
}

namespace {

// One row of the format table: a map kind and file name loaded under a given desktop format, and
// the texture format that must result.
struct FormatCase {
  const char *what;
  int kind;
  const char *name;
  D3DFORMAT display;
  D3DFORMAT expected;
};

}  // namespace

TEST_F(TexMapTest, FormatChosenByKindExtensionAndDisplay) {
  // On a 16-bit display the alpha format drops to A4R4G4B4 for the diffuse, diffuse-alpha and
  // alpha kinds, while the light map keeps A8R8G8B8. The extension check is exact for a diffuse
  // .png, but a diffuse-alpha .DDS is recognised in upper case.
  const FormatCase cases[] = {
      {"diffuse png takes an alpha format", MAP_KIND_DIFFUSE, "a.png", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"diffuse tga takes an alpha format", MAP_KIND_DIFFUSE, "a.tga", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"upper-case PNG is no exact match", MAP_KIND_DIFFUSE, "a.PNG", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
      {"other files are opaque", MAP_KIND_DIFFUSE, "a.bmp", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
      {"dds keeps the file's format", MAP_KIND_DIFFUSE, "a.dds", D3DFMT_X8R8G8B8, D3DFMT_DXT1},
      {"16-bit display: alpha format A4R4G4B4", MAP_KIND_DIFFUSE, "a.tga", D3DFMT_R5G6B5, D3DFMT_A4R4G4B4},
      {"16-bit display: opaque still X8R8G8B8", MAP_KIND_DIFFUSE, "a.bmp", D3DFMT_R5G6B5, D3DFMT_X8R8G8B8},
      {"projection as diffuse", MAP_KIND_PROJECTION, "a.tga", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"diffuse-alpha", MAP_KIND_DIFFUSE_ALPHA, "a.bmp", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"diffuse-alpha on a 16-bit display", MAP_KIND_DIFFUSE_ALPHA, "a.tga", D3DFMT_R5G6B5, D3DFMT_A4R4G4B4},
      {"diffuse-alpha DDS in any case", MAP_KIND_DIFFUSE_ALPHA, "a.DDS", D3DFMT_X8R8G8B8, D3DFMT_DXT1},
      {"light map", MAP_KIND_LIGHT, "a.tga", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"light map on a 16-bit display", MAP_KIND_LIGHT, "a.tga", D3DFMT_R5G6B5, D3DFMT_A8R8G8B8},
      {"alpha map", MAP_KIND_ALPHA, "a.bmp", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {"alpha map on a 16-bit display", MAP_KIND_ALPHA, "a.bmp", D3DFMT_R5G6B5, D3DFMT_A4R4G4B4},
  };
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Some rows repeat a name and kind under another display, such as the diffuse a.tga, and would
    // otherwise find the earlier texture. Clearing also drops textures of the old device before
    // UseDisplayFormat replaces it.
    m_Context.textureCache.Clear();
    UseDisplayFormat(c.display);
    const std::string name = c.name;
    const bool dds = name.size() > 4 && (name.substr(name.size() - 3) == "dds" || name.substr(name.size() - 3) == "DDS");
    // TGA has no signature: the reader takes it whatever the name says.
    m_Context.images.clear();
    // The bytes follow the name in lower case: a.PNG therefore receives TGA data, as does a.bmp.
    AddImage(name, dds ? WriteDds(Solid(8, 0xFF808080), true, false)
                       : name.find(".png") != std::string::npos ? WritePng(Solid(8, 0xFF808080))
                                                                 : WriteTga(Solid(8, 0xFF808080)));
    DiffuseMap diffuse;
    ProjectionMap projection(1024, 768);
    DiffuseAlphaMap diffuseAlpha;
    LightMap light;
    AlphaMap alpha;
    // The array is indexed by kind number: 0 diffuse, 5 alpha, 6 light, 7 diffuse-alpha and 9
    // projection. The other places are null, so a row with a kind not set up here stops at the
    // ASSERT.
    Map *maps[] = {&diffuse, nullptr, nullptr, nullptr, nullptr, &alpha, &light, &diffuseAlpha, nullptr, &projection};
    Map *map = maps[c.kind];
    ASSERT_NE(map, nullptr);
    LoadInto(*map, Record({name}, 8, 8));
    ASSERT_EQ(map->m_Textures.size(), 1u);
    EXPECT_EQ(TopFormat(map->m_Textures[0]), c.expected);
  }
}

TEST_F(TexMapTest, FormatChecksFollowTheAdapterAndFallBackToNone) {
  fernmoor::d3d9::AdapterDesc adapter = fernmoor::d3d9::StandardAdapter();
  // None of these three is accepted as an alpha format, DXT1 included, so the alpha choice ends in
  // D3DFMT_UNKNOWN. For opaque textures R5G6B5 is taken ahead of X1R5G5B5.
  adapter.textureFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_DXT1};
  CreateDevice(adapter);
  EXPECT_EQ(ChooseAlphaFormat(m_Device), D3DFMT_UNKNOWN);
  EXPECT_EQ(ChooseOpaqueFormat(m_Device), D3DFMT_R5G6B5);
  EXPECT_TRUE(CheckTextureFormat(m_Device, D3DFMT_DXT1));
  EXPECT_FALSE(CheckTextureFormat(m_Device, D3DFMT_A8R8G8B8));
  // A new device is asked afresh, whatever was fetched before.
  CreateDevice(fernmoor::d3d9::StandardAdapter());
  EXPECT_EQ(ChooseAlphaFormat(m_Device), D3DFMT_A8R8G8B8);
}

TEST_F(TexMapTest, GreyLevelsBecomeAlpha) {
  // Grey (r + g + b) / 3: 4, 5, 4, 100.
  const ScenePackTool::Picture picture = Pixels(4, 1, {0xFF040404, 0xFF050505, 0xFF030405, 0xFFC86400});
  AddImage("grey.TGA", WriteTga(picture));  // not exactly ".tga": the file is taken to have no alpha
  // These are the same colours with an alpha of their own, so the last case can tell file alpha
  // from grey alpha.
  AddImage("keep.tga", WriteTga(Pixels(4, 1, {0x11040404, 0x22050505, 0x33030405, 0x44C86400})));
  struct Case {
    const char *what;
    bool alphaKind;
    const char *file;
    int addressModes;
    uint32_t alpha[4];
  };
  // The threshold lies between grey 4 and grey 5: 4 gives 0x00 and 5 gives 0xFF. The third texel
  // has a blue of 5 but averages (3 + 4 + 5) / 3 = 4 and stays at 0x00, so the average decides and
  // not the brightest channel. The last averages (200 + 100 + 0) / 3 = 100, or 0x64.
  const Case cases[] = {
      {"diffuse-alpha, thresholded by bit 0", false, "grey.TGA", 1, {0x00, 0xFF, 0x00, 0xFF}},
      {"diffuse-alpha, grey as alpha", false, "grey.TGA", 0, {0x04, 0x05, 0x04, 0x64}},
      {"alpha map never thresholds", true, "grey.TGA", 1, {0x04, 0x05, 0x04, 0x64}},
      {"a tga keeps its own alpha", false, "keep.tga", 1, {0x11, 0x22, 0x33, 0x44}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases load the same file for the same kind and differ in the address bits,
    // which are not part of the cache key. Without this the second would get the thresholded
    // texture.
    m_Context.textureCache.Clear();
    DiffuseAlphaMap diffuseAlpha;
    AlphaMap alpha;
    Map &map = c.alphaKind ? static_cast<Map &>(alpha) : diffuseAlpha;
    LoadInto(map, Record({c.file}, 4, 1, c.addressModes));
    ASSERT_EQ(map.m_Textures.size(), 1u);
    ASSERT_EQ(TopFormat(map.m_Textures[0]), D3DFMT_A8R8G8B8);
    for (UINT x = 0; x < 4; ++x) {
      const uint32_t texel = Texel(map.m_Textures[0], x, 0);
      EXPECT_EQ(texel >> 24, c.alpha[x]) << "texel " << x;
      // The conversion must write the alpha byte alone, so the colour is compared with the source
      // picture.
      EXPECT_EQ(texel & 0xFFFFFF, picture.pixels[x] & 0xFFFFFF) << "colour kept, texel " << x;
    }
  }
}

TEST_F(TexMapTest, GreyToAlphaInSixteenBitsAndUnsupportedFormats) {
  // A4R4G4B4 texels of grey 4 and 5 (4-bit channels): thresholded to 0 and 0xF.
  IDirect3DTexture9 *low = MakeTexture(2, 2, D3DFMT_A4R4G4B4, 0x0444);
  IDirect3DTexture9 *high = MakeTexture(2, 2, D3DFMT_A4R4G4B4, 0x0555);
  MakeAlphaFromGrey(low, true);
  MakeAlphaFromGrey(high, true);
  // Reads the first 16-bit texel of a level; Texel from the fixture would read four bytes.
  auto texel16 = [](IDirect3DTexture9 *texture, UINT level) {
    D3DLOCKED_RECT rect{};
    texture->LockRect(level, &rect, nullptr, D3DLOCK_READONLY);
    uint16_t value;
    std::memcpy(&value, rect.pBits, 2);
    texture->UnlockRect(level);
    return value;
  };
  // The threshold is applied to the 4-bit channel values as they stand, and to both mip levels.
  for (UINT level = 0; level < 2; ++level) {
    EXPECT_EQ(texel16(low, level), 0x0444);
    EXPECT_EQ(texel16(high, level), 0xF555);
  }
  // A format the table does not describe is left alone with a log line.
  IDirect3DTexture9 *compressed = MakeTexture(4, 1, D3DFMT_DXT1, 0);
  MakeAlphaFromGrey(compressed, false);
  EXPECT_NE(LogText().find("Error in src/Graphics/TexMap/TextureLoading.cpp, line 482\n"), std::string::npos);
  low->Release();
  high->Release();
  compressed->Release();
}

TEST_F(TexMapTest, SkipLevelsFromRecordAndRequestWidths) {
  struct Case {
    UINT record, request, skip;
  };
  // The result is the number of times the record's width can be halved without falling below the
  // request. 1024 / 341 is just over 3, so one halving; 1000 / 1 lies between 512 and 1024, so
  // nine. A request larger than the record, or a 0 on either side, skips nothing.
  const Case cases[] = {{1024, 512, 1}, {1024, 1024, 0}, {1024, 341, 1}, {1024, 256, 2}, {1024, 128, 3},
                        {256, 1024, 0}, {1024, 0, 0},    {0, 64, 0},      {1000, 1, 9},   {4096, 1, 12}};
  for (const Case &c : cases)
    EXPECT_EQ(ComputeSkipLevels(c.record, c.request), c.skip) << c.record << " / " << c.request;
}

namespace {

// Halves both sides of each requested size in place and notes the file names it was asked about.
class HalvingModifier : public Map::CTextureSizeModifier {
public:
  void ModifyTextureSize(const std::string &fileName, UINT &width, UINT &height) override {
    names.push_back(fileName);
    width /= 2;
    height /= 2;
  }
  std::vector<std::string> names;
};

// A DXT1 file whose every mip level is one solid colour of its own (R5G6B5 words).
std::string LevelColouredDxt1(uint32_t size, const std::vector<uint16_t> &colours) {
  // Starts from a valid file with its full mip chain and overwrites the blocks in place, so the
  // header and the file size stay right.
  std::string file = ScenePackTool::WriteDds(ScenePackTool::MakeSolidPicture(size, size, 0), true, true);
  // The level data follows the 128-byte DDS header.
  size_t offset = 128;
  uint32_t edge = size;
  for (size_t level = 0; offset < file.size(); ++level) {
    // A level smaller than 4 texels still takes one whole block. From a size of 64 the counts are
    // 256, 64, 16, 4, 1, 1 and 1.
    const uint32_t blocks = std::max(1u, edge / 4) * std::max(1u, edge / 4);
    // Levels past the end of the list repeat the last colour, so `colours` must not be empty.
    const uint16_t colour = colours[std::min(level, colours.size() - 1)];
    for (uint32_t b = 0; b < blocks; ++b) {
      // A DXT1 block is two 16-bit end colours and then 32 bits of indices. Indices of zero pick
      // the first colour for all 16 texels.
      char block[8] = {};
      std::memcpy(block, &colour, 2);
      std::memcpy(block + 2, &colour, 2);
      file.replace(offset + b * 8, 8, block, 8);
    }
    offset += blocks * 8;
    edge = std::max(1u, edge / 2);
  }
  return file;
}

}  // namespace

TEST_F(TexMapTest, SizeModifierShrinksTheRequestAndCutsDdsLevels) {
  HalvingModifier modifier;
  // The map code holds a pointer to this local object; the fixture's TearDown takes it out again
  // before another test loads anything.
  Map::SetTextureSizeModifier(&modifier);
  GetTextureMipLevels().diffuse = 0;  // full chains
  // Level colours: red, green, blue, then white.
  AddImage("moss.dds", LevelColouredDxt1(64, {0xF800, 0x07E0, 0x001F, 0xFFFF}));
  DiffuseMap map;
  LoadInto(map, Record({"moss.dds"}, 64, 64), "prefix-");
  ASSERT_EQ(map.m_Textures.size(), 1u);
  EXPECT_EQ(modifier.names, std::vector<std::string>{"moss.dds"});  // the bare name
  IDirect3DTexture9 *texture = map.m_Textures[0];
  EXPECT_EQ(LevelDesc(texture).Width, 32u);
  // A 64-texel chain has seven levels, 64 down to 1. Halving the request to 32 drops the first and
  // leaves six.
  EXPECT_EQ(texture->GetLevelCount(), 6u);
  EXPECT_EQ(TopFormat(texture), D3DFMT_DXT1);
  // The file's first level was cut: the texture's top level is the file's green second level.
  D3DLOCKED_RECT rect{};
  ASSERT_EQ(texture->LockRect(0, &rect, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint16_t colour;
  // The first two bytes of the first block are its first end colour, which is the level's solid
  // colour.
  std::memcpy(&colour, rect.pBits, 2);
  texture->UnlockRect(0);
  EXPECT_EQ(colour, 0x07E0);
}

TEST_F(TexMapTest, HalfSizeRetryOfLargeTextures) {
  AddImage("sky.png", WritePng(Pixels(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF})));
  struct Case {
    const char *what;
    int width, height;
    UINT refusedEdge;
    UINT expectedWidth;  // 0: no texture
    bool retried;
    bool retrySucceeded;
  };
  // Edges of refusedEdge or more are refused, and 0 refuses none. A refused 4096x16 is tried again
  // at half size, and 2048 is below the limit of 4096. The 8x2048 row shows that either side can
  // earn the retry and that both are halved, to 4x1024. An edge of 1024 is too small for a second
  // attempt.
  const Case cases[] = {
      {"4096 refused, 2048 made", 4096, 16, 4096, 2048, true, true},
      {"a tall 8x2048 is retried too", 8, 2048, 2048, 4, true, true},
      {"2048 refused as well: no texture", 4096, 16, 2048, 0, true, false},
      {"1024 is not retried", 1024, 16, 1024, 0, false, false},
      {"nothing refused", 4096, 16, 0, 4096, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The same file and kind load in each row, so a texture left in the cache would hide the
    // refusal.
    m_Context.textureCache.Clear();
    // The log keeps growing across rows; this marks where the present row's lines begin.
    const size_t logStart = LogText().size();
    fernmoor::d3d9::RefuseTexturesFrom(c.refusedEdge);
    DiffuseMap map;
    LoadInto(map, Record({"sky.png"}, c.width, c.height));
    if (c.expectedWidth == 0) {
      EXPECT_TRUE(map.m_Textures.empty());
    } else {
      ASSERT_EQ(map.m_Textures.size(), 1u);
      EXPECT_EQ(LevelDesc(map.m_Textures[0]).Width, c.expectedWidth);
    }
    const std::string log = LogText().substr(logStart);
    // The first failure is logged whenever a size is refused, even if the retry then succeeds.
    EXPECT_EQ(log.find("Error loading texture sky.png: E_OUTOFMEMORY\n") != std::string::npos, c.refusedEdge != 0);
    EXPECT_EQ(log.find("Trying to load half sized texture: SUCCEEDED\n") != std::string::npos, c.retrySucceeded);
    const bool failedRetry = c.retried && !c.retrySucceeded;
    EXPECT_EQ(log.find("Trying to load half sized texture: FAILED\n") != std::string::npos, failedRetry);
    // A retry that fails writes its own error as well; a row without a retry must show neither
    // line.
    EXPECT_EQ(log.find("Error: E_OUTOFMEMORY\n") != std::string::npos, failedRetry);
  }
}
