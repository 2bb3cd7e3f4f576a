/*
 * Gives the module its translated texts, converted for the ANSI window functions. All lookups go
 * through the one object in ModuleLanguages, built on the first call, so a text block selected by
 * one dialog is in force for later callers too. InterfaceText does the code page step for single
 * strings as well as for whole dialogs.
 */
#include "ModuleLanguages.h"

#include <vector>

#include <windows.h>

#include "ModuleNames.h"

CLanguages &ModuleLanguages() {
  static CLanguages languages("", IDR_LANGUAGES);
  return languages;
}

// Converts by way of UTF-16, calling each Windows function once to measure and once to fill. Text
// comes back unchanged when it is empty, when no other code page is set or when a conversion
// fails. Characters the process's code page lacks are replaced, so the result is for display and
// not for converting back.
std::string InterfaceText(const std::string &text) {
  const UINT codepage = ModuleLanguages().GetCodepage();
  if (text.empty() || codepage == 0 || codepage == CP_ACP) return text;
  const int wide = MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return text;
  std::vector<WCHAR> buffer(static_cast<size_t>(wide));
  MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  // Both lengths were passed explicitly, so `bytes` counts no terminating zero and the string
  // needs no trimming.
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, buffer.data(), wide, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string Tr(const std::string &english) { return InterfaceText(ModuleLanguages().Translate(english)); }

namespace {

// The window functions, with the translation turned into the process's code page on its way in.
class InterfaceWindowTexts final : public CLanguages::IWindowTexts {
public:
  // Texts longer than 1023 bytes are cut, as the buffer also holds the terminating zero. An empty
  // or failed read gives an empty string.
  std::string GetText(HWND window) override {
    char buffer[1024];
    const int n = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
  }
  void SetText(HWND window, const std::string &text) override { SetWindowTextA(window, InterfaceText(text).c_str()); }
  HWND FirstChild(HWND window) override { return GetWindow(window, GW_CHILD); }
  HWND NextSibling(HWND child) override { return GetWindow(child, GW_HWNDNEXT); }
};

}  // namespace

void TranslateDialog(HWND dialog) {
  InterfaceWindowTexts texts;
  ModuleLanguages().TranslateWindow(dialog, texts);
}

void ShowError(HWND owner, const std::string &text) {
  MessageBoxA(owner, text.c_str(), Tr("Error!").c_str(), MB_ICONERROR);
}

void ShowRegistryWriteError(HWND owner) {
  ShowError(owner, Tr("Error writing to the system registry. Please NOTE: You need to have sufficient "
                      "administrative rights to run this program successfully."));
}
