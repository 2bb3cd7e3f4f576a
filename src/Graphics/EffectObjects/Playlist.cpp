#include "Engine/Graphics/EffectObjects/Playlist.h"

#include <windows.h>

namespace {
bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace

bool ParsePlaylist(std::vector<std::string> &files, const std::string &baseDirectory, const std::string &text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string joined = baseDirectory + line;
    if (Exists(joined))
      files.push_back(joined);
    else if (Exists(line))
      files.push_back(line);
  }
  return !files.empty();
}
