// Helpers shared by the platform base's own sources.
#pragma once

#include <string>

#include "wintypes.h"

namespace fernmoor_platform {

// A path as the system gives it ('\' or '/' separators) in the form the Linux calls take ('/').
std::string NativePath(const char *path);

// The Win32 error code that stands for a POSIX errno value.
DWORD ErrorFromErrno(int error);

// The error of a missing `path` (native form): Windows tells a missing file from a missing folder on its way.
DWORD MissingError(const std::string &path);

// ASCII letter case folding, as names of files, resources and registry keys compare.
char FoldCase(char c);
bool EqualsNoCase(const std::string &a, const std::string &b);
bool LessNoCase(const std::string &a, const std::string &b);
std::string UpperCase(std::string text);

// Copies text into a caller's buffer of `size` characters with Windows' rules: on success the length without
// the terminator; when it does not fit the size needed including the terminator, and nothing is written.
DWORD CopyOut(const std::string &text, DWORD size, char *buffer);

}  // namespace fernmoor_platform
