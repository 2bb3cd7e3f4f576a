// Reading and writing the registry's string values, and the WOW64 question.
#pragma once

#include <string>

#include <windows.h>

// True when this is a 32-bit process on 64-bit Windows; asked anew at each call.
bool IsWow64();

// Reads a REG_SZ value. S_OK, or E_FAIL for a missing key or value, another type or a failing call;
// `text` changes only on success with a value that is not empty.
HRESULT ReadRegistryString(HKEY root, const char *subKey, const char *valueName, std::string &text,
                           bool use64BitView);

// Creates or opens the key and stores the text as REG_SZ, its terminating zero included. S_OK or E_FAIL.
HRESULT WriteRegistryString(HKEY root, const char *subKey, const char *valueName, const std::string &text,
                            bool use64BitView);
