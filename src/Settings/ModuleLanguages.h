// The module's one languages object (its own resource 11) and the step from the language's code page to the
// code page the controls and message boxes take.
#pragma once

#include <string>

#include "Engine/Utils/Languages.h"

CLanguages &ModuleLanguages();

// A translation (in the current language's code page) as the process's own code page.
std::string InterfaceText(const std::string &codepageText);
// Translate, then InterfaceText.
std::string Tr(const std::string &english);

// Translates the dialog's caption and its controls' texts, each set in the process's code page.
void TranslateDialog(HWND dialog);

// A message box with MB_ICONERROR and the translated caption "Error!".
void ShowError(HWND owner, const std::string &text);

// The box that tells a failed registry write.
void ShowRegistryWriteError(HWND owner);
