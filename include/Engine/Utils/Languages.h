// The languages file: the interface languages with their code pages and, in named text blocks, the translation of
// every English text that the program shows. The player and the settings program read it with this one class.
#pragma once

#include <list>
#include <memory>
#include <string>

#include <windows.h>

class TiXmlDocument;
class TiXmlElement;

class CLanguages {
public:
  // What translating a window needs of it: its own text and the texts of its direct children. The default form
  // goes through the window functions; tests and dialogs of their own hand over another.
  class IWindowTexts {
  public:
    virtual ~IWindowTexts() = default;
    virtual std::string GetText(HWND window) = 0;
    virtual void SetText(HWND window, const std::string &text) = 0;
    // The first direct child, then the next one after a child; null when there is none.
    virtual HWND FirstChild(HWND window) = 0;
    virtual HWND NextSibling(HWND child) = 0;
  };

  // Loads the document from the file when it exists, else from the RT_RCDATA resource; then the language "en"
  // (else the first) and the first text block are current.
  CLanguages(const std::string &fileName, WORD resourceId);
  ~CLanguages();
  CLanguages(const CLanguages &) = delete;
  CLanguages &operator=(const CLanguages &) = delete;

  // Adds the document's languages and text blocks; afterwards the first language and text block are current (none
  // when the document gave none). Reports nothing.
  void Load(const std::string &fileName, WORD resourceId);

  // Exact comparisons (same length, same bytes); false and no change when nothing matches.
  bool SelectLanguage(const std::string &code);
  bool SelectTextBlock(const std::string &name);

  std::string GetLanguageTag() const;
  std::string GetLanguageName() const;
  // The current language's code page; 0 (the system's) when it has none or it is not a number.
  unsigned GetCodepage() const;

  // `text` is in the system's code page; the translation comes in the current language's. False (and `out` the text
  // unchanged) when there is no translation; a miss is logged once.
  bool TryTranslate(const std::string &text, std::string &out);
  std::string Translate(const std::string &text);

  // Translates the window's text and those of its direct children in place.
  void TranslateWindow(HWND window);
  void TranslateWindow(HWND window, IWindowTexts &texts);

  // The translation looked up as given (no code-page conversion); "translate me!" when there is none.
  std::wstring TranslateWide(const std::string &text);
  // TranslateWide converted to the current language's code page; empty when TranslateWide gave nothing.
  std::string TranslateToCodepage(const std::string &text);

private:
  const TiXmlElement *CurrentLanguage() const;
  const TiXmlElement *CurrentTextBlock() const;
  void TranslateOne(HWND window, IWindowTexts &texts);

  std::list<std::unique_ptr<TiXmlDocument>> m_Documents;
  std::list<const TiXmlElement *> m_Languages;
  std::list<const TiXmlElement *> m_TextBlocks;
  std::list<const TiXmlElement *>::const_iterator m_CurrentLanguage;
  std::list<const TiXmlElement *>::const_iterator m_CurrentTextBlock;
};
