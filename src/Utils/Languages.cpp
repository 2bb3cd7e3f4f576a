#include "Engine/Utils/Languages.h"

#include <cstdlib>
#include <map>
#include <vector>

#include <tinyxml.h>

#include "Engine/Utils/Log.h"

namespace {

// Conversions through UTF-16 (UTF-32 here) in buffers of the size each text needs, so no text is cut.
std::wstring ToWide(UINT codePage, const std::string &text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
  return wide;
}

std::string FromWide(UINT codePage, const std::wstring &wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
  return text;
}

// An attribute compared as the document holds it: same length, same bytes; a missing attribute never matches.
bool AttributeIs(const TiXmlElement *element, const char *name, const std::string &value) {
  const char *attribute = element->Attribute(name);
  return attribute != nullptr && value == attribute;
}

std::string AttributeOf(const TiXmlElement *element, const char *name) {
  const char *value = element != nullptr ? element->Attribute(name) : nullptr;
  return value != nullptr ? value : std::string();
}

// Windows' own window functions: the text, the first child and the next sibling.
class CWindowFunctions : public CLanguages::IWindowTexts {
public:
  std::string GetText(HWND window) override {
    char buffer[1024] = {};
    const int length = GetWindowTextA(window, buffer, 1023);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  void SetText(HWND window, const std::string &text) override { SetWindowTextA(window, text.c_str()); }
  HWND FirstChild(HWND window) override { return GetTopWindow(window); }
  HWND NextSibling(HWND child) override { return GetWindow(child, GW_HWNDNEXT); }
};

}  // namespace

CLanguages::CLanguages(const std::string &fileName, WORD resourceId)
    : m_CurrentLanguage(m_Languages.end()), m_CurrentTextBlock(m_TextBlocks.end()) {
  Load(fileName, resourceId);
  if (!SelectLanguage("en") && !m_Languages.empty()) m_CurrentLanguage = m_Languages.begin();
}

CLanguages::~CLanguages() = default;

void CLanguages::Load(const std::string &fileName, WORD resourceId) {
  auto document = std::make_unique<TiXmlDocument>("Languages.xml");
  m_CurrentLanguage = m_Languages.end();
  m_CurrentTextBlock = m_TextBlocks.end();

  bool loaded = false;
  if (!fileName.empty() && GetFileAttributesA(fileName.c_str()) != INVALID_FILE_ATTRIBUTES)
    loaded = document->LoadFile(fileName.c_str(), TIXML_ENCODING_UNKNOWN);
  if (!loaded) {
    document = std::make_unique<TiXmlDocument>("Languages.xml");
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(resourceId), RT_RCDATA);
    if (resource == nullptr) return;
    HGLOBAL handle = LoadResource(nullptr, resource);
    const DWORD size = SizeofResource(nullptr, resource);
    const void *bytes = handle != nullptr ? LockResource(handle) : nullptr;
    if (size == 0 || bytes == nullptr) {
      if (handle != nullptr) FreeResource(handle);
      return;
    }
    const std::string text(static_cast<const char *>(bytes), size);
    try {
      document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    } catch (...) {
      // The document's own error state decides below.
    }
    FreeResource(handle);
    if (document->Error()) return;
  }

  const TiXmlElement *root = document->FirstChildElement("Root");
  if (root == nullptr) return;
  const TiXmlElement *languages = root->FirstChildElement("Languages");
  const TiXmlElement *language = languages != nullptr ? languages->FirstChildElement("Language") : nullptr;
  if (language == nullptr) return;

  for (; language != nullptr; language = language->NextSiblingElement("Language")) m_Languages.push_back(language);
  m_CurrentLanguage = m_Languages.begin();
  for (const TiXmlElement *block = root->FirstChildElement("TextBlock"); block != nullptr;
       block = block->NextSiblingElement("TextBlock"))
    m_TextBlocks.push_back(block);
  m_CurrentTextBlock = m_TextBlocks.begin();
  m_Documents.push_back(std::move(document));
}

namespace {

// Makes the first element whose "Tag" is the value current.
bool SelectByTag(const std::list<const TiXmlElement *> &list, const std::string &value,
                 std::list<const TiXmlElement *>::const_iterator &current) {
  for (auto it = list.cbegin(); it != list.cend(); ++it) {
    if (AttributeIs(*it, "Tag", value)) {
      current = it;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CLanguages::SelectLanguage(const std::string &code) { return SelectByTag(m_Languages, code, m_CurrentLanguage); }

bool CLanguages::SelectTextBlock(const std::string &name) {
  return SelectByTag(m_TextBlocks, name, m_CurrentTextBlock);
}

const TiXmlElement *CLanguages::CurrentLanguage() const {
  return m_CurrentLanguage != m_Languages.end() ? *m_CurrentLanguage : nullptr;
}

const TiXmlElement *CLanguages::CurrentTextBlock() const {
  return m_CurrentTextBlock != m_TextBlocks.end() ? *m_CurrentTextBlock : nullptr;
}

std::string CLanguages::GetLanguageTag() const { return AttributeOf(CurrentLanguage(), "Tag"); }

std::string CLanguages::GetLanguageName() const { return AttributeOf(CurrentLanguage(), "Name"); }

unsigned CLanguages::GetCodepage() const {
  const std::string codePage = AttributeOf(CurrentLanguage(), "Codepage");
  if (codePage.empty() || codePage[0] < '0' || codePage[0] > '9') return 0;
  return static_cast<unsigned>(std::strtoul(codePage.c_str(), nullptr, 10));
}

bool CLanguages::TryTranslate(const std::string &text, std::string &out) {
  out = text;
  const TiXmlElement *language = CurrentLanguage();
  const TiXmlElement *block = CurrentTextBlock();
  if (language == nullptr || block == nullptr) return false;
  try {
    const std::string key = FromWide(CP_UTF8, ToWide(CP_ACP, text));
    const std::string tag = AttributeOf(language, "Tag");
    for (const TiXmlElement *var = block->FirstChildElement("Var"); var != nullptr;
         var = var->NextSiblingElement("Var")) {
      if (!AttributeIs(var, "Tag", key)) continue;
      // The last String of a language counts.
      std::map<std::string, const TiXmlElement *> strings;
      for (const TiXmlElement *string = var->FirstChildElement("String"); string != nullptr;
           string = string->NextSiblingElement("String")) {
        const char *lang = string->Attribute("Lang");
        if (lang != nullptr) strings[lang] = string;
      }
      auto found = strings.find(tag);
      if (found == strings.end()) continue;
      out = FromWide(GetCodepage(), ToWide(CP_UTF8, AttributeOf(found->second, "Text")));
      return true;
    }
  } catch (...) {
    out = text;
    return false;
  }
  CLog::Print("Can't translate string \"%s\"\n", text.c_str());
  return false;
}

std::string CLanguages::Translate(const std::string &text) {
  std::string out;
  TryTranslate(text, out);
  return out;
}

void CLanguages::TranslateOne(HWND window, IWindowTexts &texts) {
  std::string translated;
  if (TryTranslate(texts.GetText(window), translated)) texts.SetText(window, translated);
}

void CLanguages::TranslateWindow(HWND window) {
  CWindowFunctions functions;
  TranslateWindow(window, functions);
}

void CLanguages::TranslateWindow(HWND window, IWindowTexts &texts) {
  TranslateOne(window, texts);
  for (HWND child = texts.FirstChild(window); child != nullptr; child = texts.NextSibling(child))
    TranslateOne(child, texts);
}

std::wstring CLanguages::TranslateWide(const std::string &text) {
  const TiXmlElement *language = CurrentLanguage();
  const TiXmlElement *block = CurrentTextBlock();
  if (language != nullptr && block != nullptr) {
    const std::string tag = AttributeOf(language, "Tag");
    for (const TiXmlElement *var = block->FirstChildElement("Var"); var != nullptr;
         var = var->NextSiblingElement("Var")) {
      if (!AttributeIs(var, "Tag", text)) continue;
      for (const TiXmlElement *string = var->FirstChildElement("String"); string != nullptr;
           string = string->NextSiblingElement("String")) {
        if (AttributeIs(string, "Lang", tag)) return ToWide(CP_UTF8, AttributeOf(string, "Text"));
      }
    }
  }
  return L"translate me!";
}

std::string CLanguages::TranslateToCodepage(const std::string &text) {
  const std::wstring wide = TranslateWide(text);
  return wide.empty() ? std::string() : FromWide(GetCodepage(), wide);
}
