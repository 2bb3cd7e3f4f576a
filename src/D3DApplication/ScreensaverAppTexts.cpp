// The application's texts: translation, the language choice, the build hash and the names of its keys.
#include "D3DApplication/ScreensaverApp.h"

#include "Engine/Utils/Languages.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace {

// Supplies translated texts, registry key names and the build hash, each worked out from the
// program's resources, names or registry. The language is settled on the first translation and
// kept, so a later change in the registry has no effect on this run.
const char *const BUILD_HASH_RESOURCE = "BUILDHASH";
const WORD LANGUAGES_RESOURCE = 111;
const char *const TEXT_BLOCK = "Screensaver";

}  // namespace

CLanguages &PlayerLanguages() {
  // The program's own document: no file name, so always its resource.
  static CLanguages languages("", LANGUAGES_RESOURCE);
  return languages;
}

std::string CScreensaverApp::GetProductFileName() const {
  return m_strProductFileName.empty() ? m_strScreensaverTitle : m_strProductFileName;
}

std::string CScreensaverApp::GetSettingsKey() const { return "Software\\Veltmark\\" + m_strScreensaverTitle; }

std::string CScreensaverApp::Translate(const std::string &text) {
  CLanguages &languages = PlayerLanguages();
  if (!m_bLanguageChosen) {
    m_bLanguageChosen = true;
    languages.SelectLanguage(GetLanguage());
    languages.SelectTextBlock(TEXT_BLOCK);
  }
  return languages.Translate(text);
}

std::string CScreensaverApp::GetLanguage() {
  std::string value;
  // This key is built from the product file name, while GetSettingsKey uses the title; the two
  // differ when a separate file name is set.
  const std::string key = "Software\\Veltmark\\" + GetProductFileName();
  if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), "Language", value, false))) return "en";
  // The stored text carries a prefix: "3: de" gives "de". Any other value falls back to English.
  for (const char *language : {"de", "fr", "ru"})
    if (value == std::string("3: ") + language) return language;
  return "en";
}

std::string CScreensaverApp::GetBuildHash() {
  // Only a non-empty hash is kept, so a missing resource is looked up again on each call.
  if (m_strBuildHash.empty()) {
    HRSRC found = FindResourceA(nullptr, BUILD_HASH_RESOURCE, RT_RCDATA);
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void *data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(nullptr, found) : 0;
    if (data != nullptr && size > 0) {
      // The length comes from the resource's size because its bytes need not end in a zero.
      std::string text(static_cast<const char *>(data), size);
      // The file that carries it may end in a line break.
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0')) text.pop_back();
      m_strBuildHash = text;
    }
    if (loaded != nullptr) FreeResource(loaded);
  }
  return m_strBuildHash;
}
