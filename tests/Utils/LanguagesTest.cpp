#include "Engine/Utils/Languages.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Support/LogMark.h"
#include "../Support/TempDir.h"

namespace {

// The program's built-in document (the player's resource 111, the settings program's 11).
const WORD PLAYER_RESOURCE = 111;
const WORD MODULE_RESOURCE = 11;
const WORD MISSING_RESOURCE = 4242;

const char DIALOG_BLOCK[] = "Screensaver Settings Dialog";

class Languages : public ::testing::Test {
protected:
  void SetUp() override { m_Log.Reset(); }

  // A document of the tests' own, loaded from a file.
  std::string WriteDocument(const std::string &body) const {
    return m_Dir.Write("Languages.xml", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n"
                                        "<Languages>\r\n"
                                        "<Language Tag=\"ru\" Codepage=\"1251\" Name=\"Русский\"/>\r\n"
                                        "<Language Tag='en' Codepage='1252' Name='English'/>\r\n"
                                        "<Language Tag=\"de\" Codepage=\"1252\" Name=\"Deutsch\"/>\r\n"
                                        "<Language Tag=\"xx\" Name=\"No code page\"/>\r\n"
                                        "</Languages>\r\n" +
                                            body + "</Root>\r\n");
  }

  TempDir m_Dir;
  LogMark m_Log;
};

// Windows as a dialog holds them: texts by handle, children of each window in order.
class FakeWindows : public CLanguages::IWindowTexts {
public:
  std::string GetText(HWND window) override { return texts[window]; }
  void SetText(HWND window, const std::string &text) override {
    texts[window] = text;
    ++sets;
  }
  HWND FirstChild(HWND window) override {
    auto found = children.find(window);
    return found == children.end() || found->second.empty() ? nullptr : found->second.front();
  }
  HWND NextSibling(HWND child) override {
    for (auto &[parent, list] : children)
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == child) return i + 1 < list.size() ? list[i + 1] : nullptr;
    return nullptr;
  }

  std::map<HWND, std::string> texts;
  std::map<HWND, std::vector<HWND>> children;
  int sets = 0;
};

HWND Handle(int n) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1000 + n)); }

}  // namespace

TEST_F(Languages, AFreshObjectOverTheBuiltInDocumentIsEnglishInTheFirstBlock) {
  for (WORD id : {PLAYER_RESOURCE, MODULE_RESOURCE}) {
    CLanguages languages("", id);
    EXPECT_EQ(languages.GetLanguageTag(), "en") << id;
    EXPECT_EQ(languages.GetLanguageName(), "English");
    EXPECT_EQ(languages.GetCodepage(), 1252u);
    EXPECT_EQ(languages.Translate("Cancel"), "Cancel");
    EXPECT_TRUE(languages.SelectTextBlock(DIALOG_BLOCK)) << "the first block is the dialogs'";
  }
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(Languages, TranslationsComeInTheLanguagesCodePage) {
  CLanguages languages("", PLAYER_RESOURCE);
  struct Case {
    const char *language;
    const char *block;
    const char *text;
    std::string expected;
  };
  const Case cases[] = {
      {"de", DIALOG_BLOCK, "Off", "Aus"},
      {"de", DIALOG_BLOCK, "Sounds:", "Kl\xe4nge:"},
      {"ru", DIALOG_BLOCK, "Cancel", "\xce\xf2\xec\xe5\xed\xe0"},
      {"ru", "Screensaver", "Settings...", "\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8..."},
      {"fr", "Screensaver", "Settings...", "Param\xe8tres..."},
      {"en", "Screensaver", "Settings...", "Settings..."},
      {"de", "Screensaver", "Loading... %.1i%%", "Laden... %.1i%%"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(languages.SelectLanguage(c.language));
    ASSERT_TRUE(languages.SelectTextBlock(c.block));
    std::string out;
    EXPECT_TRUE(languages.TryTranslate(c.text, out)) << c.language << " " << c.text;
    EXPECT_EQ(out, c.expected) << c.language << " " << c.text;
  }
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(Languages, AQuoteEntityMatchesALiteralQuote) {
  CLanguages languages("", PLAYER_RESOURCE);
  ASSERT_TRUE(languages.SelectLanguage("de"));
  EXPECT_EQ(languages.Translate("5:4 (most LCDs 17-19\")"), "5:4 (die meisten LCDs 17-19\")");
  EXPECT_EQ(languages.Translate("4:3 (CRT, most LCDs 15, 20-21\")"), "4:3 (R\xf6hre, die meisten LCDs 15, 20-21\")");
  // The website link: literal angle brackets and quotes inside an attribute.
  const std::string link = "<a href=\"https://veltmark.example/\">veltmark.example</a>";
  std::string out;
  EXPECT_TRUE(languages.TryTranslate(link, out));
  EXPECT_EQ(out, link);
}

TEST_F(Languages, SelectionsAreExact) {
  CLanguages languages("", PLAYER_RESOURCE);
  ASSERT_TRUE(languages.SelectLanguage("de"));
  for (const char *code : {"es", "EN", "d", "de ", ""}) {
    EXPECT_FALSE(languages.SelectLanguage(code)) << "'" << code << "'";
    EXPECT_EQ(languages.GetLanguageTag(), "de");
  }
  EXPECT_FALSE(languages.SelectTextBlock("screensaver"));
  EXPECT_TRUE(languages.SelectTextBlock("Screensaver"));
  EXPECT_FALSE(languages.SelectTextBlock("Missing"));
  EXPECT_EQ(languages.Translate("Enable music"), "Musik einschalten") << "the block stays as it was";
}

TEST_F(Languages, AMissIsReturnedUnchangedAndLoggedOncePerCall) {
  CLanguages languages("", PLAYER_RESOURCE);
  ASSERT_TRUE(languages.SelectLanguage("ru"));
  EXPECT_EQ(languages.Translate("Cancel "), "Cancel ") << "a trailing blank does not match";
  EXPECT_EQ(m_Log.Count("Can't translate string \"Cancel \"\n"), 1u) << m_Log.Text();
  std::string out = "before";
  EXPECT_FALSE(languages.TryTranslate("No such text", out));
  EXPECT_EQ(out, "No such text");
  EXPECT_EQ(m_Log.Count("Can't translate string"), 2u);
}

TEST_F(Languages, TheEmptyTextMatchesTheEmptyVarOfEitherBlock) {
  CLanguages languages("", PLAYER_RESOURCE);
  for (const char *block : {DIALOG_BLOCK, "Screensaver"}) {
    ASSERT_TRUE(languages.SelectTextBlock(block));
    std::string out = "before";
    EXPECT_TRUE(languages.TryTranslate("", out)) << block;
    EXPECT_EQ(out, "");
  }
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(Languages, EveryEntryOfTheBuiltInDocumentHasAllFourLanguagesAndEnglishRepeatsItsTag) {
  CLanguages languages("", PLAYER_RESOURCE);
  // Through the wide look-up, which takes the document's own bytes.
  for (const char *block : {DIALOG_BLOCK, "Screensaver"}) {
    ASSERT_TRUE(languages.SelectTextBlock(block));
    for (const char *code : {"ru", "en", "de", "fr"}) {
      ASSERT_TRUE(languages.SelectLanguage(code));
      for (const char *text : {"Error!", ""})
        EXPECT_NE(languages.TranslateWide(text), L"translate me!") << block << " " << code << " '" << text << "'";
    }
  }
  ASSERT_TRUE(languages.SelectLanguage("en"));
  ASSERT_TRUE(languages.SelectTextBlock(DIALOG_BLOCK));
  for (const char *text : {"Antialiasing:", "%s %s Settings", "Multi-monitor: %s master", "Playlist Files"})
    EXPECT_EQ(languages.Translate(text), text);
}

TEST_F(Languages, WideLookUpsAndTheirCodePageForm) {
  CLanguages languages("", PLAYER_RESOURCE);
  ASSERT_TRUE(languages.SelectLanguage("ru"));
  EXPECT_EQ(languages.TranslateWide("Cancel"), L"Отмена");
  EXPECT_EQ(languages.TranslateToCodepage("Cancel"), "\xce\xf2\xec\xe5\xed\xe0");
  EXPECT_EQ(languages.TranslateWide("Unknown"), L"translate me!");
  EXPECT_EQ(languages.TranslateToCodepage("Unknown"), "translate me!");
  EXPECT_EQ(languages.TranslateToCodepage(""), "") << "the empty entry's empty translation";
  EXPECT_TRUE(m_Log.Empty()) << "the wide forms log nothing: " << m_Log.Text();
}

TEST_F(Languages, AFileTakesThePlaceOfTheResource) {
  const std::string path = WriteDocument(
      "<TextBlock Tag=\"Only\">\r\n"
      "<Var Tag=\"Two&#xa;lines\"><String Lang=\"de\" Text=\"Zwei&#xa;Zeilen\"/></Var>\r\n"
      "<Var Tag=\"Twice\"><String Lang=\"de\" Text=\"first\"/><String Lang=\"de\" Text=\"second\"/></Var>\r\n"
      "<Var Tag=\"Gap\"><String Lang=\"ru\" Text=\"ru only\"/></Var>\r\n"
      "<Var Tag=\"Gap\"><String Lang=\"de\" Text=\"the second Var\"/></Var>\r\n"
      "<Var Tag=\"Umlaut\"><String Lang=\"de\" Text=\"Gr\xc3\xbc\xc3\x9f" "e\"/>"
      "<String Lang=\"xx\" Text=\"Gr\xc3\xbc\xc3\x9f" "e\"/></Var>\r\n"
      "</TextBlock>\r\n");
  CLanguages languages(path, PLAYER_RESOURCE);
  EXPECT_EQ(languages.GetLanguageTag(), "en");
  EXPECT_FALSE(languages.SelectTextBlock("Screensaver")) << "the resource was not read";
  ASSERT_TRUE(languages.SelectLanguage("de"));
  EXPECT_EQ(languages.Translate("Two\nlines"), "Zwei\nZeilen");
  EXPECT_EQ(languages.Translate("Twice"), "second") << "a later String of the same language counts";
  EXPECT_EQ(languages.Translate("Gap"), "the second Var") << "a Var without the language is passed over";
  EXPECT_EQ(languages.Translate("Umlaut"), "Gr\xfc\xdf" "e");
  // A language without a code page converts to the system's (UTF-8 here).
  ASSERT_TRUE(languages.SelectLanguage("xx"));
  EXPECT_EQ(languages.GetCodepage(), 0u);
  EXPECT_EQ(languages.Translate("Umlaut"), "Gr\xc3\xbc\xc3\x9f" "e");
  // A block without an empty Var logs the empty text as a miss.
  std::string out;
  EXPECT_FALSE(languages.TryTranslate("", out));
  EXPECT_EQ(m_Log.Count("Can't translate string \"\"\n"), 1u) << m_Log.Text();
}

TEST_F(Languages, WithoutADocumentEveryTextStaysAsItIsAndNothingIsLogged) {
  const std::string broken = m_Dir.Write("broken.xml", "<Root><Languages><Language Tag=\"en\"");
  const std::string noRoot = m_Dir.Write("noroot.xml", "<Other><Languages><Language Tag=\"en\"/></Languages></Other>");
  const std::string noLanguage = m_Dir.Write("nolanguage.xml", "<Root><Languages/><TextBlock Tag=\"A\"/></Root>");
  const std::string empty = m_Dir.Write("empty.xml", "");
  for (const std::string &file : {broken, noRoot, noLanguage, empty, std::string()}) {
    CLanguages languages(file, MISSING_RESOURCE);
    EXPECT_EQ(languages.GetLanguageTag(), "") << file;
    EXPECT_EQ(languages.GetCodepage(), 0u);
    std::string out;
    EXPECT_FALSE(languages.TryTranslate("Cancel", out));
    EXPECT_EQ(out, "Cancel");
    EXPECT_FALSE(languages.SelectLanguage("en"));
    EXPECT_EQ(languages.TranslateWide("Cancel"), L"translate me!");
  }
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
}

TEST_F(Languages, ABrokenFileFallsBackToTheResource) {
  const std::string broken = m_Dir.Write("broken.xml", "<Root><Languages>");
  CLanguages languages(broken, PLAYER_RESOURCE);
  EXPECT_EQ(languages.GetLanguageTag(), "en");
  EXPECT_TRUE(languages.SelectTextBlock("Screensaver"));
}

TEST_F(Languages, ASecondLoadAddsItsLanguagesAndBlocks) {
  CLanguages languages("", PLAYER_RESOURCE);
  const std::string path =
      WriteDocument("<TextBlock Tag=\"Extra\"><Var Tag=\"Cancel\"><String Lang=\"de\" Text=\"Nein\"/></Var>"
                    "</TextBlock>\r\n");
  languages.Load(path, MISSING_RESOURCE);
  EXPECT_EQ(languages.GetLanguageTag(), "ru") << "the first language of the whole list is current";
  EXPECT_TRUE(languages.SelectLanguage("xx"));
  ASSERT_TRUE(languages.SelectLanguage("de"));
  ASSERT_TRUE(languages.SelectTextBlock("Extra"));
  EXPECT_EQ(languages.Translate("Cancel"), "Nein");
  ASSERT_TRUE(languages.SelectTextBlock("Screensaver"));
  EXPECT_EQ(languages.Translate("Exit"), "Beenden") << "the first document stays loaded";
}

TEST_F(Languages, TranslatingAWindowReachesItAndItsDirectChildrenOnly) {
  CLanguages languages("", PLAYER_RESOURCE);
  ASSERT_TRUE(languages.SelectLanguage("de"));
  FakeWindows windows;
  windows.texts = {{Handle(0), "Playlist"}, {Handle(1), "OK"},    {Handle(2), "Cancel"},
                   {Handle(3), ""},         {Handle(4), "12345"}, {Handle(5), "Remove"}};
  windows.children[Handle(0)] = {Handle(1), Handle(2), Handle(3), Handle(4)};
  windows.children[Handle(2)] = {Handle(5)};  // a grandchild
  languages.TranslateWindow(Handle(0), windows);
  EXPECT_EQ(windows.texts[Handle(0)], "Wiedergabeliste");
  EXPECT_EQ(windows.texts[Handle(1)], "OK");
  EXPECT_EQ(windows.texts[Handle(2)], "Abbrechen");
  EXPECT_EQ(windows.texts[Handle(3)], "");
  EXPECT_EQ(windows.texts[Handle(4)], "12345");
  EXPECT_EQ(windows.texts[Handle(5)], "Remove") << "grandchildren are not visited";
  EXPECT_EQ(windows.sets, 4) << "translated texts (the empty one too) are set; the miss is not";
  EXPECT_EQ(m_Log.Count("Can't translate string"), 1u) << m_Log.Text();
  EXPECT_TRUE(m_Log.Has("\"12345\""));
}
