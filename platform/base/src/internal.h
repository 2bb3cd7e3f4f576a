// Helpers shared by the platform base's own sources.
#pragma once

#include <string>
#include <vector>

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

// One argument as Windows' command line quotes it: in double quotes when it holds blanks or quotes (or is empty),
// with quotes and the backslashes before them escaped.
std::string QuoteArgument(const std::string &argument);
// A command line split into its arguments by Windows' rules (see CreateProcessA); the first is the program.
std::vector<std::string> SplitCommandLine(const std::string &line);

}  // namespace fernmoor_platform

namespace fernmoor_platform {

// The XDG autostart entry that stands for a value of the current user's Run key: written for a command, removed
// for an empty one or another type (autostart.cpp). The Exec line of a command, for tests of the quoting.
void MirrorRunValue(const std::string &valueName, DWORD type, const std::string &data);
void RemoveRunValue(const std::string &valueName);
std::string AutostartExecLine(const std::string &commandLine);

}  // namespace fernmoor_platform
