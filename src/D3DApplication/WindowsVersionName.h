// The display name of the running Windows, as the system log writes it.
#pragma once

#include <string>

#include <windows.h>

// What the name is made from.
struct WindowsVersionFacts {
  bool versionRead = false;
  OSVERSIONINFOEXA version{};
  DWORD productType = 0;  // GetProductInfo's edition
  WORD architecture = 0;  // PROCESSOR_ARCHITECTURE_*
  int serverR2 = 0;       // GetSystemMetrics (SM_SERVERR2)
};

std::string ComposeWindowsVersionName(const WindowsVersionFacts &facts);
// Reads the facts of this system and composes its name.
std::string GetWindowsVersionName();
