// The player's resources (its own list and the effect descriptions, packed as the player packs them): every
// resource that the player and the show load by name is there and not empty, and the storage opens the files
// by their names in any letter case.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Engine/Storage/ResourceStorage.h"

namespace {

struct ResourceCase {
  const char *type;  // a named type, or "#n" for RT_ n
  const char *name;  // a name, or "#n" for a number
};

const ResourceCase kResources[] = {
    // The shell: tuning file, languages file, logo, icon, build hash, overlay shader and fonts.
    {"CONTROLFILE", "#108"}, {"#10", "#111"}, {"#10", "#104"}, {"#3", "#100"}, {"#10", "BUILDHASH"},
    {"#10", "Overlay.psh"}, {"#10", "NewFont.fnt"}, {"#10", "RusFont.fnt"}, {"#10", "SmallFont.fnt"},
    // The show's sounds and music.
    {"#10", "Fernmoor_ambient.ogg"}, {"#10", "Witches_01_mono.ogg"}, {"#10", "Cauldron_low.ogg"},
    {"#10", "Fire_crackle.ogg"}, {"#10", "Owl_1.ogg"}, {"#10", "Owl_2.ogg"}, {"#10", "Owl_3.ogg"},
    {"#10", "Owl_4.ogg"}, {"#10", "Owl_5.ogg"}, {"#10", "Owl_6.ogg"}, {"#10", "Raven_01.ogg"},
    {"#10", "Raven_02.ogg"}, {"#10", "Raven_03.ogg"}, {"#10", "Raven_04.ogg"}, {"#10", "Raven_05.ogg"},
    {"#10", "Raven_06.ogg"}, {"#10", "Wolf_01.ogg"}, {"#10", "Wolf_02.ogg"}, {"#10", "Wolf_03.ogg"},
    {"#10", "Fernmoor.ogg"},
    // Textures looked up by name.
    {"#10", "SteamParticle.dds"}, {"#10", "FireParticle.dds"}, {"#10", "Firefly.dds"}, {"#10", "Light_halo01.png"},
    {"#10", "Environment.dds"}, {"#10", "fog_map.dds"}, {"#10", "Bump.dds"},
    // Effect descriptions the effect objects and the water load by name, and the scene's material set.
    {"#10", "PARTICLE.XML"}, {"#10", "FIREFLIES.XML"}, {"#10", "WATER.FX"}, {"#10", "WATERDEPTH.XML"},
    {"#10", "FM.BASIC_D.XML"},
};

LPCSTR Id(const char *text) {
  return text[0] == '#' ? MAKEINTRESOURCEA(std::stoi(text + 1)) : text;
}

class PlayerResource : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(PlayerResource, IsPackedAndNotEmpty) {
  const ResourceCase &c = GetParam();
  HRSRC found = FindResourceA(nullptr, Id(c.name), Id(c.type));
  ASSERT_NE(found, nullptr) << c.type << " " << c.name << " is missing";
  EXPECT_GT(SizeofResource(nullptr, found), 0u) << c.name;
  EXPECT_NE(LockResource(LoadResource(nullptr, found)), nullptr);
}

std::string CaseName(const ::testing::TestParamInfo<ResourceCase> &info) {
  std::string name = std::string(info.param.type) + "_" + info.param.name;
  for (char &ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerResource, ::testing::ValuesIn(kResources), CaseName);

TEST(PlayerResources, StorageOpensFilesByNameInAnyCase) {
  Storage::CResourceStorage storage(nullptr);
  for (const char *name : {"Owl_1.ogg", "OWL_1.OGG", "fog_map.dds", "Light_halo01.png", "Environment.dds"}) {
    Storage::IStorageFile *file = storage.Open(name);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_GT(file->GetSize(), 0u) << name;
    storage.Close(file);
  }
}

TEST(PlayerResources, BuildHashIsCommitAndCount) {
  HRSRC found = FindResourceA(nullptr, "BUILDHASH", RT_RCDATA);
  ASSERT_NE(found, nullptr);
  const std::string text(static_cast<const char *>(LockResource(LoadResource(nullptr, found))),
                         SizeofResource(nullptr, found));
  // The part after "_" becomes the last number of the version the program reports.
  const size_t cut = text.find('_');
  ASSERT_NE(cut, std::string::npos) << text;
  EXPECT_GT(cut, 0u) << text;
  EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), cut) << text;
  EXPECT_GT(text.size(), cut + 1) << text;
  EXPECT_EQ(text.find_first_not_of("0123456789", cut + 1), std::string::npos) << text;
}

}  // namespace
