/*
 * Splits the text into lines and keeps those the file system knows as something other than a
 * directory.
 */
#include "Show/Scene/PlaylistFile.h"

#include <windows.h>

std::vector<std::string> ReadPlaylist(const std::string &text) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed runs to the text's end.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const DWORD attributes = GetFileAttributesA(line.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) paths.push_back(line);
  }
  return paths;
}
