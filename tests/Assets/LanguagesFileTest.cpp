// The languages file as shipped: it parses, names its four languages with their code pages, gives every entry
// of every block a text in each language, and translates every text the player shows in each of them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "D3DApplication/ErrorMessages.h"
#include "Engine/Utils/Languages.h"

namespace {

// PlayerLanguage runs once for each of these. The entry test below spells out its own lists of
// languages, so a new language has to be added in both places.
const char *const kLanguages[] = {"ru", "en", "de", "fr"};

// Every text the player passes through its translation: the tray menu and its balloon, the loading screen,
// the hot-key help, the missing-resources box and the frame's error boxes.
const char *const kPlayerTexts[] = {
    "Start", "Stop", "Restart", "Enable sounds", "Enable music", "Settings...", "Run at Windows startup", "Exit",
    "Wallpaper has been stopped.", "Loading... %.1i%%", "- Help", "- Show FPS", "- Mute",
    "- Take a screenshot to My Pictures", "- Open settings", "- Start/stop video recording", "Error!",
    "Can't find the resource file! Please reinstall screensaver.", "This screensaver will now exit.", "",
};

// The codes whose box text is translated.
const HRESULT kTranslatedErrors[] = {static_cast<HRESULT>(0x8007000E), D3DAPPERR_NOCOMPATIBLEDEVICES,
                                     D3DAPPERR_NOHARDWAREDEVICE, D3DAPPERR_WALLPAPERFAILED,
                                     static_cast<HRESULT>(0x8876017C)};

// Binary mode keeps the bytes as they are on disk, which the check of the mark needs. A file that
// cannot be opened gives an empty string.
std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LanguagesFile, IsUtf8WithItsMarkAndDeclaration) {
  const std::string text = Slurp(FERNMOOR_LANGUAGES_FILE);
  // Must stop a shorter text here, because substr throws when its start lies past the end.
  ASSERT_GT(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // The declaration is 38 characters long and has to follow the three bytes of the mark directly.
  EXPECT_EQ(text.substr(3, 38), "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
}

TEST(LanguagesFile, EveryEntryHasOneTextInEachLanguage) {
  TiXmlDocument document;
  ASSERT_TRUE(document.LoadFile(FERNMOOR_LANGUAGES_FILE)) << document.ErrorDesc();
  const TiXmlElement *root = document.FirstChildElement("Root");
  ASSERT_NE(root, nullptr);
  // Keyed by tag, so the order of the languages in the file does not matter, but an extra or
  // absent one fails the comparison.
  std::map<std::string, std::string> codepages;
  for (const TiXmlElement *l = root->FirstChildElement("Languages")->FirstChildElement("Language"); l;
       l = l->NextSiblingElement("Language"))
    codepages[l->Attribute("Tag")] = l->Attribute("Codepage");
  EXPECT_EQ(codepages, (std::map<std::string, std::string>{{"de", "1252"}, {"en", "1252"}, {"fr", "1252"}, {"ru", "1251"}}));
  std::set<std::string> blocks;
  for (const TiXmlElement *block = root->FirstChildElement("TextBlock"); block;
       block = block->NextSiblingElement("TextBlock")) {
    blocks.insert(block->Attribute("Tag"));
    std::set<std::string> tags;
    for (const TiXmlElement *var = block->FirstChildElement("Var"); var; var = var->NextSiblingElement("Var")) {
      ASSERT_NE(var->Attribute("Tag"), nullptr);
      const std::string tag = var->Attribute("Tag");
      // The second part of insert's result is false when the tag was there already. Tags are
      // collected anew for each block, so two blocks may use the same one.
      EXPECT_TRUE(tags.insert(tag).second) << "\"" << tag << "\" is listed twice";
      // Counts the texts by language, so one comparison finds both faults: an absent language has
      // no key, and a repeated one has the count 2.
      std::map<std::string, int> texts;
      for (const TiXmlElement *s = var->FirstChildElement("String"); s; s = s->NextSiblingElement("String")) {
        ASSERT_NE(s->Attribute("Lang"), nullptr) << tag;
        ASSERT_NE(s->Attribute("Text"), nullptr) << tag;
        ++texts[s->Attribute("Lang")];
        // The English text is also the key the player looks up, so rewording it means changing the
        // tag and the text in the program together.
        if (std::string(s->Attribute("Lang")) == "en") {
          EXPECT_EQ(s->Attribute("Text"), tag);
        }
        // The entry with the empty tag is the one that may have empty texts; the player's list
        // above contains such a text.
        if (!tag.empty()) {
          EXPECT_FALSE(std::string(s->Attribute("Text")).empty()) << tag;
        }
      }
      EXPECT_EQ(texts, (std::map<std::string, int>{{"de", 1}, {"en", 1}, {"fr", 1}, {"ru", 1}})) << tag;
    }
  }
  EXPECT_EQ(blocks, (std::set<std::string>{"Screensaver Settings Dialog", "Screensaver"}));
}

class PlayerLanguage : public ::testing::TestWithParam<const char *> {};

// Uses the player's own lookup instead of reading the XML, so it also covers the choice of
// language, block and code page.
TEST_P(PlayerLanguage, TranslatesEveryTextThePlayerShows) {
  CLanguages languages(FERNMOOR_LANGUAGES_FILE, 0);
  ASSERT_TRUE(languages.SelectLanguage(GetParam()));
  ASSERT_TRUE(languages.SelectTextBlock("Screensaver"));
  EXPECT_EQ(languages.GetCodepage(), std::string(GetParam()) == "ru" ? 1251u : 1252u);
  std::vector<std::string> texts(std::begin(kPlayerTexts), std::end(kPlayerTexts));
  // The error texts are taken from GetErrorText, not copied here, so a reworded message without a
  // matching entry in the file fails this test.
  for (HRESULT code : kTranslatedErrors) {
    const ErrorText error = GetErrorText(code);
    ASSERT_TRUE(error.translated);
    texts.push_back(error.text);
  }
  for (const std::string &text : texts) {
    std::string out;
    // The result is checked apart from the text, because for the empty string an empty output says
    // nothing about whether an entry was found.
    EXPECT_TRUE(languages.TryTranslate(text, out)) << GetParam() << ": \"" << text << "\"";
    if (std::string(GetParam()) == "en") {
      EXPECT_EQ(out, text);
    }
    if (!text.empty()) {
      EXPECT_FALSE(out.empty()) << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerLanguage, ::testing::ValuesIn(kLanguages));

}  // namespace
